#pragma once
#include "platform/fiscal/core/fiscal_component.h"
#include <QByteArray>
#include <QHash>
#include <QString>

namespace fiscal {

// What the NFe (model 55) and NFCe (model 65) components share: the folder of the authorised files, the
// 4.00 web-service call and the service status of the component's UF.
class NfeCore : public FiscalComponent {
public:
    // Folder of the authorised files (key + "-nfe.xml", key + "-caneve.xml" …).
    QString DiretorioXmlDestinatario() const { return config_.diretorioXml; }
    void setDiretorioXmlDestinatario(const QString& dir) { config_.diretorioXml = dir; }

    struct ArquivoCancelamento {
        QString arquivo; // key + "-caneve.xml" written
        QString erro;    // why a registered cancellation's file was not written
    };
    // What the last cancellation or consultation did with a key's "-caneve.xml"; empty when it has not seen one.
    ArquivoCancelamento UltimoArquivoCancelamento(const QString& chave) const { return cancelamentos_.value(chave); }

    struct ArquivoInutilizacao {
        QString id;       // the range's Id without "ID" (cUF, year, CNPJ, model, series, first, last)
        QString arquivo;  // id + "-inu.xml" written (ProcInutNFe)
        QString erro;     // why a voided range's file was not written
        bool pendente = false; // sent, answer unknown: the signed request is kept as id + "-inu-assinado.xml"
    };
    // What the last voiding did.
    ArquivoInutilizacao UltimoArquivoInutilizacao() const { return inutilizacao_; }

protected:
    // The cancellation event (110111) of an authorised note: one signed evento 1.00 (Id "ID110111" + key + the
    // sequence in two digits, detEvento "Cancelamento", nProt, xJust) in an envEvento checked against
    // envEventoCancNFe_v1.00.xsd, sent to NFeRecepcaoEvento4 of the authoriser; the retEnvEvento handed back.
    // For a registered event (135, 155) key + "-caneve.xml" is written (procEventoNFe, checked against
    // procEventoCancNFe_v1.00.xsd). dataHora is the event's local time ("yyyy-MM-ddTHH:mm:ss"), fuso its offset.
    QString cancelamentoAt(const QString& authoriser, const QString& chave, const QString& protocolo,
                           const QString& justificativa, const QString& dataHora, int sequencia,
                           const QString& fuso, const QString& lote);
    // consSitNFe 4.00 of a key at the authoriser; a registered cancellation the reply lists writes the key's
    // "-caneve.xml" the same way (the road after a lost event answer).
    QByteArray consultaAt(const QString& authoriser, const QString& key);
    // inutNFe 4.00 (Id "ID" + cUF + year + CNPJ + model + series + first + last), signed and checked against
    // inutNFe_v4.00.xsd, kept as id + "-inu-assinado.xml" before it is sent to NFeInutilizacao4 of the
    // authoriser; the retInutNFe handed back. A 102 writes id + "-inu.xml" (ProcInutNFe, checked against
    // procInutNFe_v4.00.xsd) and drops the kept copy; so does a 256 for the range of a kept copy (an attempt
    // whose answer was lost voided it: the file pairs that request with the 256). Another refusal drops the
    // copy; a lost answer leaves it (UltimoArquivoInutilizacao().pendente).
    QString inutilizacaoAt(const QString& authoriser, const QString& ano, const QString& cnpj, const QString& modelo,
                           const QString& serie, const QString& inicio, const QString& fim,
                           const QString& justificativa);
    // The 44 digits of a key, else FiscalError.
    static QString checkedKey(const QString& chave);

    // One call of an NFe 4.00 service (nfeDadosMsg of its WSDL namespace) at an authoriser of the server list.
    QByteArray callNfe(const QString& service, const QString& method, const QString& reply,
                       const QString& authoriser, const QByteArray& message);
    // consStatServ 4.00 of the component's UF, checked against its schema, sent to NFeStatusServico4 of the
    // authoriser; the authority's retConsStatServ.
    QString statusAt(const QString& authoriser);

private:
    // key + "-caneve.xml" from a registered cancellation (signed evento and its retEvento, in scope).
    void storeCancellation(const QString& key, const QByteArray& evento, const QByteArray& retEvento);
    // A request and its answer under root (of that versao), checked against the schema and written to file.
    void writeRecord(const QString& file, const char* root, const char* versao, const QByteArray& request,
                     const QByteArray& answer, const QString& schema) const;
    // id + "-inu.xml" of a voided range: the signed inutNFe and the retInutNFe (in scope).
    void storeVoiding(const QByteArray& inutNFe, const QByteArray& retInutNFe);
    QHash<QString, ArquivoCancelamento> cancelamentos_;
    ArquivoInutilizacao inutilizacao_;
};

} // namespace fiscal
