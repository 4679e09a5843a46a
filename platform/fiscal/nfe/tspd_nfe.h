#pragma once
#include "platform/fiscal/core/email_settings.h"
#include "platform/fiscal/nfe/nfe_core.h"
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace xml {
class Node;
}

namespace fiscal {

// Layouts of the text ConverterLoteParaXml reads.
enum TTipoLayout { lkTXTDataSet };

// The NFe component: converts a TX2 batch into NFe 4.00, signs it, checks it against the schemas and
// exchanges it with the authority's web services (batch reception, receipt, consultation, status).
class TspdNFe : public NfeCore {
public:
    TspdNFe();
    ~TspdNFe() override;

    PrintSettings& DanfeSettings() { return danfe_; }
    TEmailSettings& EmailSettings() { return email_; }
    // DiretorioXmlDestinatario (NfeCore) also keeps the signed notes while their answer is awaited
    // (key + "-nfe-assinado.xml").

    // The batch's notes (one "INCLUIR" … "SALVAR" each, at most 50) as one enviNFe 4.00 (idLote 1, indSinc 0),
    // unsigned. Only the layout lkTXTDataSet and the schema package "pl_009o" are read. Each note's setting
    // lines (impressora, e-mail lines, ignorarmodo) are kept by key (ConfiguracoesNota). Throws FiscalError.
    QString ConverterLoteParaXml(const QString& lote, TTipoLayout layout, const QString& versaoEsquema,
                                 bool validar = false);
    // Each infNFe of the batch signed (Id "NFe" + key), the batch then checked against enviNFe_v4.00.xsd.
    QString AssinarNota(const QString& xmlLote);
    // Sends a signed batch (checked against its schema first) with that batch number; hands back the
    // authority's retEnviNFe. Before the post each note's signed bytes are kept as key + "-nfe-assinado.xml";
    // a kept copy of another digest refuses the batch (an earlier send without its answer) until a
    // consultation settles the key. A refused batch drops the copies; a receipt (103) keeps them for
    // ConsultarRecibo.
    // In moEPEC the notes of form 4 are not sent: each one's EPEC event (110140) is registered at the national
    // event service, the signed note left as key + "-nfe.xml" and the event with its answer as key +
    // "-epec.xml"; the reply is the component's own 103 with a receipt whose ConsultarRecibo answers, per note,
    // 124 "EPEC RECEBIDO" or the event's refusal. A note converted with "ignorarmodo=true", of another form,
    // or whose EPEC is already recorded in the folder goes to the authoriser whatever the mode; a batch
    // mixing both is refused.
    QString EnviarNF(const QString& numeroLote, const QString& xmlLoteAssinado, bool sincrono = false);
    // The authority's retConsReciNFe for a receipt. For each protNFe that authorises (100, 150) or denies
    // (110, 205, 301, 302, 303) a note whose kept copy carries the protocol's digVal it writes key +
    // "-nfe.xml" (nfeProc 4.00 of the signed bytes and the protocol, checked against procNFe_v4.00.xsd) and
    // drops the copy; a rejected note's copy is dropped.
    QString ConsultarRecibo(const QString& recibo);
    // The authority's retConsSitNFe for an access key, its protNFe paired with a kept copy the same way (a
    // receipt's answer lost); 217 (never received) drops the kept copy.
    QString ConsultarNF(const QString& chave);
    // The cancellation event (110111) of an authorised note at its key's authoriser (SVC-AN or SVC-RS in those
    // modes), see NfeCore::cancelamentoAt; key + "-caneve.xml" for a registered one. ConsultarNF writes the same
    // file from a registered cancellation its reply lists.
    QString CancelarNFeEvento(const QString& aNotaID, const QString& aNumProtocolo, const QString& aJustificativa,
                              const QString& aDataHoraEvento, int aSequenciaEvento, const QString& aFusoHorario,
                              const QString& aIdLote);
    // Voids a number range of the component's UF (aNotaID is not used); the authority's retInutNFe.
    QString InutilizarNF(const QString& aNotaID, const QString& aAno, const QString& aCNPJ, const QString& aModelo,
                         const QString& aSerie, const QString& aNumeroInicial, const QString& aNumeroFinal,
                         const QString& aJustificativa);
    // The authority's retConsStatServ for the component's UF (SVC-AN or SVC-RS in those modes).
    QString StatusDoServico() override;

    struct ArquivoAutorizado {
        QString arquivo; // key + "-nfe.xml" written
        QString erro;    // why an authorised or denied note's file was not written
    };
    // What the last receipt or consultation did with a key's file; empty when it has not seen the key.
    ArquivoAutorizado UltimoArquivoAutorizado(const QString& chave) const { return arquivos_.value(chave); }
    // The setting lines of a converted note (name, value), in the text's order.
    std::vector<std::pair<QString, QString>> ConfiguracoesNota(const QString& chave) const
    {
        return configuracoes_.value(chave);
    }

    // The DANFE of an nfeProc (or an NFe with its protNFe), drawn with the component's own layout: the
    // template a caller passes is accepted and not read. Outside homologation a note without its
    // authorising protocol is refused, as is any export format but 1 (PDF). aNumLote and aCnpjDeTerceiro are
    // kept for the callers.
    void ExportarDanfe(const QString& aNumLote, const QString& aLoteNotas, const QString& aArquivoModelo, int aFormato,
                       const QString& aExportarParaArquivo, bool aCnpjDeTerceiro = false);
    // The same DANFE to a printer (empty: the default one).
    void ImprimirDanfe(const QString& aNumLote, const QString& aLoteNotas, const QString& aArquivoModelo,
                       const QString& aImpressora);
    // One message with EmailSettings' body and the files attached (PDF, XML, then the others; empty names
    // skipped). Throws FiscalError naming the server and its answer.
    void EnviarNotaDestinatarioAnexos(const QString& aArquivoPDF, const QString& aArquivoXML,
                                      const QStringList& aOutros = {});

    void validarLote(const QByteArray& lote);
    // The version the component writes in the events' verAplic.
    static const char* const versaoAplicativo;

protected:
    PrintSettings* printSettings() override { return &danfe_; }
    TEmailSettings* emailSettings() override { return &email_; }

private:
    QString authoriserFor(const QString& uf);
    QByteArray call(const QString& service, const QString& method, const QString& reply, const QString& uf,
                    const QByteArray& message, const QString& authoriser = {});
    QString xmlFile(const QString& key, const char* suffix) const;
    void checkXmlFolder() const;
    // Pairs one protNFe of a reply with the key's kept copy.
    void settle(const QByteArray& reply, const xml::Node& protocol);
    struct Note {
        QString key;
        QByteArray bytes;
    };
    bool goesToAuthoriser(const Note& note) const;
    // Registers the notes' EPEC events; the component's receipt reply.
    QByteArray registerEpec(const std::vector<Note>& notes, const QString& numeroLote);
    QByteArray epecEvent(const Note& note, QString* digest);

    PrintSettings danfe_;
    TEmailSettings email_;
    QHash<QString, ArquivoAutorizado> arquivos_;
    QHash<QString, std::vector<std::pair<QString, QString>>> configuracoes_;
    // The last batch ConverterLoteParaXml handed out and its notes, so that signing that very string reads
    // no text again.
    struct Convertido {
        QString lote;
        std::vector<QByteArray> notas;
    } convertido_;
    QHash<QString, QString> recibos_; // receipt -> UF of its batch
    QHash<QString, QByteArray> recibosEpec_; // the component's own receipts -> their retConsReciNFe
};

} // namespace fiscal
