#pragma once
// The reply record: one answer of the tax authority or of the document server about a document, as every
// subsystem passes it around.
#include <QString>
#include <QStringList>
#include <vector>

namespace frame {

struct TRetornoManager {
    double id_documento = 0; // the document row the reply belongs to (set by the caller)
    QString recibo;          // nRec of a submitted batch
    QString protocolo;       // authorisation or voiding protocol
    QString chaveAcesso;
    QString digitoChaveAcesso;
    QString formaEmissao;
    QString modeloDocumento;
    QString codigoRetorno; // status code as text
    QString descricaoRetorno;
    QString situacao; // the situation letter (the readers leave the raw cStat here)
    QString descricaoSituacao;
    QString eMailEnviado;
    QString destinatariosEmail;
    QString descricaoFormaEmissao;
    QString dataCancelamento; // "dd/mm/yyyy hh:nn:ss"
    QString dataAutorizacao;  // "dd/mm/yyyy hh:nn:ss"
    QString numero_documento;
    QString serie_documento;
    QString protocoloCancelamento;
    QString xmlDestinatario;
    QString dataEncerramento; // "dd/mm/yyyy hh:nn:ss"
    QString protocoloEncerramento;
    QString retorno_completo;
    bool EPEC = false;
    QStringList XML; // the reply text (the readers: one item, as received)
};

using TArrayRetornoSefaz = std::vector<TRetornoManager>;

// The reply to a batch receipt query.
struct TRetornoRecibo {
    QString nRec;
    QString cStat;
    QString xMotivo;
    QString cUF;
    QString dhRecbto;
    TArrayRetornoSefaz protNFe; // one entry per note of the batch
};

} // namespace frame
