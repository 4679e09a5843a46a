#pragma once
// The reply record from the fiscal components' readers into the managers' convention, the contingency
// rules of the emission mode in force, and the progress-log line of one document's outcome.
#include "frame/api/retorno_manager.h"
#include <QColor>
#include <QString>

namespace edoc {

// The reader's record (situacao the cStat, descricaoSituacao the xMotivo, XML the reply) in the manager's
// convention: key pieces, EPEC (model 55 only), code and reason, the situation letter and its description.
// Raises "Atenção! O Manager eDoc encontrou problemas com este documento! Verifique! " + CR + the message.
frame::TRetornoManager converterRetornoSefaz(const frame::TRetornoManager& retorno, double id_documento);

// Whether a reply text tells a document accepted in the contingency of the mode ("FS-DA", "CONTINGENCIA",
// "DPEC", "EPEC"; any other mode: never).
bool retornoEmContingencia(const QString& texto, const QString& modo);

// Fills resultado from the converted record (the fields both managers hand on), then the EPEC wait text
// of a 468 and, when emContingencia, the contingency replacements of the mode.
void aplicarRetornoManager(const frame::TRetornoManager& convertido, const QString& modo, bool emContingencia,
                           frame::TRetornoManager& resultado);

// The native manager's interpretation of a reader's record; consultar has no effect. resultado is written
// also when it fails, which raises "Atenção! O Manager eDoc encontrou problemas com esta NFe! Verifique! "
// + CR + the message.
void interpretarRetornoManager(int id_documento, const frame::TRetornoManager& retorno, const QString& modo,
                               bool consultar, frame::TRetornoManager& resultado);

// The progress-log line of one document (tipo "NFe", "NFS-e") and its colour.
struct LinhaRetorno {
    QString texto;
    QColor cor;
};
LinhaRetorno linhaRetornoDocumento(const frame::TRetornoManager& retorno, const QString& tipo);

} // namespace edoc
