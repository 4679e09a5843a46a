#pragma once
#include "platform/fiscal/core/email_settings.h"
#include "platform/fiscal/core/fiscal_component.h"
#include <QByteArray>
#include <QStringList>
#include <functional>

namespace xml {
class Node;
}

namespace fiscal {

// The CTe component: converts TX2 text into CTe 4.00 XML, signs it, checks it against the schemas and
// exchanges it with the tax authority's web services (reception, query, status, events).
class TspdCTe : public FiscalComponent {
public:
    TspdCTe();
    ~TspdCTe() override;

    PrintSettings& DacteSettings() { return dacte_; }
    TEmailSettings& EmailSettings() { return email_; }

    // Folder of the authorised files (key + "-cte.xml", key + "-cce.xml").
    QString DiretorioXmlTomadorServico() const { return config_.diretorioXml; }
    void setDiretorioXmlTomadorServico(const QString& dir) { config_.diretorioXml = dir; }

    // CTe XML from TX2 text that begins with "Formato=tx2" and holds one "incluirCTe" block (layout 4.00).
    QString GerarXMLporTX2(const QString& tx2);
    // The CTe signed on its infCte with the component's certificate.
    QString AssinarCT(const QString& xml);
    // Sends a signed CTe to the reception (after its schema check) and hands back the authority's retCTe.
    // Before the post it keeps the signed bytes as key + "-cte-assinado.xml" in DiretorioXmlTomadorServico;
    // a kept copy of another digest is never replaced: while it is there (an earlier send of the key without
    // its answer) the send is refused, as maybe arrived, until a query settles the key. A definite answer
    // other than an authorisation, or a query that finds the key unknown (217), drops the kept copy;
    // for an authorised CTe (cStat 100) it writes key + "-cte.xml", the cteProc of the signed bytes and the
    // protocol (checked against procCTe_v4.00.xsd), and drops the kept copy. A file that cannot be written
    // after an authorisation does not fail the call: the reply comes back and UltimoArquivoAutorizado()
    // says why. Refuses the modes FS-DA, EPEC and NFF, and refuses to send while the folder is not set.
    QString EnviarCTSincrono(const QString& xmlAssinado);
    // Called with the key when the reception's post starts, after every local check passed.
    void setAoPostar(std::function<void(const QString& chave)> aoPostar) { aoPostar_ = std::move(aoPostar); }
    // The authority's retConsSitCTe for an access key. When it carries the authorising protCTe (cStat 100)
    // of that key and a kept signed CTe of the key has the protocol's digVal as its DigestValue, it writes
    // key + "-cte.xml" from the two (a reply lost after an authorisation); a kept CTe of another digest is
    // not paired (UltimoArquivoAutorizado().erro says so).
    QString ConsultarCT(const QString& chave);

    // What the last EnviarCTSincrono or ConsultarCT did with the authorised file: the key + "-cte.xml"
    // written (empty when none), or why an authorised CTe's file could not be written or paired.
    struct ArquivoAutorizado {
        QString arquivo;
        QString erro;
    };
    const ArquivoAutorizado& UltimoArquivoAutorizado() const { return arquivo_; }
    // The last event the authority registered through CancelarCTEvento or EnviarCCe: its procEventoCTe (the
    // signed eventoCTe sent and the retEventoCTe, checked against procEventoCTe_v4.00.xsd), empty when the
    // last event was not registered; erro: why the file could not be made or written.
    struct EventoRegistrado {
        QByteArray procEvento;
        QString erro;
    };
    const EventoRegistrado& UltimoEventoRegistrado() const { return evento_; }
    // The authority's retConsStatServCTe for the component's UF (the contingency server in an SVC mode).
    QString StatusDoServico() override;
    // The signed cancellation event (type 110111) sent; the authority's retEventoCTe unchanged.
    // A registered event (cStat 135 or 136) leaves its distribution file in UltimoEventoRegistrado().
    QString CancelarCTEvento(const QString& chave, const QString& protocolo, const QString& sequencia,
                             const QString& dataHoraEvento, const QString& justificativa);
    // The evCCeCTe detail of a correction letter from its TX2 text (beginning with "INCLUIR").
    QString GerarXMLCCeporTX2(const QString& tx2);
    // The correction letter (type 110110) wrapped in a signed eventoCTe, checked and sent; for a registered
    // event (cStat 135) it writes key + "-cce.xml" (procEventoCTe). Hands back the authority's retEventoCTe;
    // a file that cannot be written after a registration does not fail the call (UltimoEventoRegistrado().erro).
    QString EnviarCCe(const QString& aChaveCTe, const QString& aDataHoraEvento, const QString& aSequenciaEvento,
                      const QString& aXmlEvento);

    // The DACTE of an authorised CTe (cteProc, or the CTe with its protCTe): to a printer (empty: the
    // default one) or, in format 1, to a PDF file. The documents are drawn with the component's own layout:
    // a template name is refused, as is any format but 1.
    void ImprimirDACTE(const QString& aXml, const QString& aArquivoRtm, const QString& aImpressora);
    void ExportarDACTEParaPDF(const QString& aXml, const QString& aArquivoRtm, int aFormato, const QString& aArquivo);
    // The correction letter of a procEventoCTe (type 110110), with the same rules.
    void ImprimirCCe(const QString& aXmlCCe, const QString& ArquivoRtm, const QString& aImpressora);
    void ExportarCCe(const QString& aXmlCCe, const QString& ArquivoRtm, int aFormataExportacao,
                     const QString& FileName);
    // One message with EmailSettings' body and the files attached (XML, PDF, then the others; empty names
    // skipped), sent through the SMTP server. Throws FiscalError naming the server and its answer.
    void EnviarConhecimentoTomadorAnexos(const QString& aCaminhoXML, const QString& aCaminhoPDF,
                                         const QStringList& aAnexos = {});

    // Schema checks of the messages the component sends (the CTe with its modal part; an event with its
    // detail). Throw FiscalError naming element and line.
    void validarCTe(const QByteArray& cte);
    void validarEvento(const QByteArray& evento);

    // The signed eventoCTe of one event: Id "ID" + type + key + 3-digit sequence, cOrgao the key's state,
    // author the component's CNPJ; detalhe is the event's detail element.
    QByteArray montarEvento(const QString& chave, const QString& tpEvento, const QString& sequencia,
                            const QString& dataHoraEvento, const QByteArray& detalhe);

protected:
    PrintSettings* printSettings() override { return &dacte_; }
    TEmailSettings* emailSettings() override { return &email_; }

private:
    QString authoriserFor(const QString& uf);
    QByteArray call(const QString& service, const QString& method, const QString& reply, const QString& uf,
                    const QByteArray& message, bool compressed);
    void checkXmlFolder() const;
    QString xmlFile(const QString& key, const char* suffix) const;
    // Writes key + "-cte.xml" from a signed CTe and the protCTe of a reply; failures go to arquivo_.
    void storeAuthorised(const QString& key, const QByteArray& signedCte, const QByteArray& reply,
                         const xml::Node& protocol);

    // Sends an event; a registration (135, 136) leaves its procEventoCTe in evento_.
    QByteArray sendEvent(const QString& key, const QByteArray& event);

    PrintSettings dacte_;
    TEmailSettings email_;
    ArquivoAutorizado arquivo_;
    EventoRegistrado evento_;
    std::function<void(const QString&)> aoPostar_;
};

} // namespace fiscal
