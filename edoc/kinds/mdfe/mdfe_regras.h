#pragma once
// The manifest's rules both managers' MDFe tabs share: the selection in grid order and its checks, the state
// setters of a manifest row (talmo_fis.mdfe), the reply applied and stored, its progress-log line, and the
// observations button. Each setter is one bound statement on "Data_Base": alone it commits by itself, inside the
// caller's transaction it is part of it; a failure raises the setter's text, a carriage return and the database's
// message.
#include "frame/api/retorno_manager.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Query;
}

namespace edoc {

class TF_eDoc_Base;
struct TFormaEmissao;
struct TMDFe;

// One ticked manifest as the operations walk it.
struct MDFeSelecionado {
    int id_mdfe = 0;
    QString numero;
    QString chave;
};

// The manifests of the selection, each once, in the MDFe grid's display order (by ID_MDFE, so two manifests of
// one number in two series are two manifests).
QList<MDFeSelecionado> mdfesNaOrdemDaGrade(TF_eDoc_Base& janela, db::Query& selecao);
// The selection's manifests from its first row, in its order.
QList<MDFeSelecionado> mdfesDaSelecao(db::Query& selecao);

// The operation check ("E" send, "R" resolve): every check runs, each failing one shows its warning.
bool validarOperacaoMDFe(TF_eDoc_Base& janela, const QString& operacao);
// The shipment's notes of the selection's first manifest: false (with the warning) when one is neither
// authorised, nor printed, nor cancelled, nor typed in contingency (form 2).
bool verificarNotasRomaneioMDFe(db::Query& selecao);
// Every manifest's key has the mode's emission form (its 35th digit): false with a warning naming the first
// manifest that has not, before any row changes.
bool verificarFormaChavesMDFe(const QList<MDFeSelecionado>& mdfes, const TFormaEmissao& forma);

// FORMA_EMISSAO the mode's code; CONTINGENCIA_DATA (the server's clock) and CONTINGENCIA_JUSTIFICATIVA the
// reason for the contingency (code 2), both null for the normal mode; mdfe.descricaoFormaEmissao the mode's.
void setarFormaEmissaoMDFe(TMDFe& mdfe, const TFormaEmissao& forma, const QString& motivo);
// "P" and the transmitting user (the database user, trimmed); with soDeDigitacao only a row still in typing
// changes, and the answer says whether it did.
bool setarSituacaoMDFeProcessamento(int id_mdfe, bool soDeDigitacao = false);
// Only for the situation "A": "A", the authorisation time ("dd/mm/yyyy hh:nn:ss") and protocol.
void setarSituacaoMDFeAutorizado(const frame::TRetornoManager& retorno);
// "C", the cancelling user, the XML (the stored one kept when the lines are empty) and the date; replication mode.
void setarSituacaoMDFeCancelado(int id_mdfe, const QString& chave, const QStringList& xml,
                                const QString& dataCancelamento);
// "G", replication mode; a failure raises the database's message alone.
void setarSituacaoMDFeDenegado(int id_mdfe);
// "D" and emission form 1.
void setarSituacaoMDFeDigitacao(int id_mdfe);
// Only for the situation "E": "E", the closing time, its protocol, the closing user and the event's XML (the stored
// one kept when the lines are empty).
void setarSituacaoMDFeEncerrado(const frame::TRetornoManager& retorno, const QStringList& xml = {});
// ARQUIVO_MDFE := the lines; nothing for empty lines, blanks only into an empty column.
void setarXMLMDFe(int id_mdfe, const QStringList& xml);

// The setter of the reply's letter ("E", "A", "G", "C", "P"; "D" only when digitacao, a resolve).
void aplicarRetornoMDFe(const frame::TRetornoManager& retorno, bool digitacao);
// The reply's XML and state in one transaction (the caller's when one is open), the row locked and read again:
// a row no longer in processing (another station settled it) is left as it is, and the answer is false. antes
// runs inside, before anything is written.
bool gravarRetornoMDFe(const frame::TRetornoManager& retorno, bool digitacao, const QStringList& xml,
                       const std::function<void()>& antes = {});
// The result line of one manifest: green for "A", "E", "C" and a contingency "P", red for "P", "D", "G".
void exibirRetornoMDFe(TF_eDoc_Base& janela, const frame::TRetornoManager& retorno);

// The observations' check: a ticked manifest, every ticked one in typing (the window's btnObservacaoMDFeClick).
void verificaSelecaoObservacaoMDFe(db::Query& selecao);

} // namespace edoc
