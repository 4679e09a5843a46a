#pragma once
#include "platform/fiscal/core/email_settings.h"
#include "platform/fiscal/core/fiscal_component.h"
#include <QByteArray>
#include <functional>

namespace xml {
class Node;
}

namespace fiscal {

// The MDFe component: its set-up (configuration, company, certificate, printing settings), the conversion of
// a manifest's TX2 text, its signature and the exchanges with the authority's MDFe web services (synchronous
// reception, query, status), all of them at the authoriser the server list gives the manifest's state.
class TspdMDFe : public FiscalComponent {
public:
    // The unsigned MDFe 3.00 XML of the TX2 text ("Formato=tx2" and one manifest's groups), its QR code from the
    // server list, checked against the MDFe schema (the signature aside, which is not made yet) and its road
    // part against the road schema. Throws FiscalError naming the line and field, or the path of a schema fault;
    // also when tpEmis is not the component's mode (1 normal, 2 contingency).
    QString ConverterTx2ParaXml(const QString& tx2);
    // The MDFe signed on its infMDFe with the component's certificate.
    QString AssinarMDFe(const QString& xml);
    // Sends a signed MDFe (after its schema check) to MDFeRecepcaoSinc, GZip + Base64, and hands back the
    // authority's retMDFe as it arrived. Before the post the signed bytes are kept as key + "-mdfe-assinado.xml"
    // in DiretorioXmlDestinatario; a kept copy of another digest (an earlier send of the key without its
    // answer) refuses the send until a query settles the key. For cStat 100 it writes key + "-mdfe.xml", the
    // mdfeProc of the signed bytes and the protMDFe (checked against procMDFe_v3.00.xsd) through a temporary
    // file and a rename, and drops the kept copy; a definite answer other than an authorisation drops it too.
    // A file that cannot be written after an authorisation does not fail the call (UltimoArquivoAutorizado()).
    QString EnviarMDFeSincrono(const QString& xmlAssinado);
    // Called with the key when the reception's post starts, after every local check passed.
    void setAoPostar(std::function<void(const QString& chave)> aoPostar) { aoPostar_ = std::move(aoPostar); }
    // The authority's retConsSitMDFe for a key. With the authorising protMDFe (cStat 100) of the key and a
    // kept signed MDFe whose DigestValue is the protocol's digVal, it writes key + "-mdfe.xml" from the two (a
    // reply lost after an authorisation); 217 drops the kept copy.
    QString ConsultarMDFe(const QString& chave);
    // The authority's retConsStatServMDFe (the same authoriser in both modes).
    QString StatusDoServico() override;

    // The cancellation (110111, evCancMDFe) and the closing (110112, evEncMDFe: the closing date yyyy-mm-dd, the
    // state's IBGE code and the municipality's) of an authorised MDFe: the eventoMDFe 3.00 (Id "ID" + type + key +
    // two-digit sequence, cOrgao the key's state, author the component's CNPJ), signed on infEvento, checked
    // against eventoMDFe_v3.00.xsd and the detail's schema, posted to MDFeRecepcaoEvento; the retEventoMDFe
    // comes back unchanged. dataHoraEvento without an offset takes fuso ("-04:00"). A registered event (135)
    // leaves its procEventoMDFe in UltimoEventoRegistrado().
    QString CancelarMDFe(const QString& chave, const QString& protocolo, const QString& justificativa,
                         const QString& dataHoraEvento, const QString& sequencia, const QString& fuso);
    QString EncerrarMDFe(const QString& chave, const QString& protocolo, const QString& dataHoraEvento,
                         const QString& sequencia, const QString& dataEncerramento, const QString& codigoUF,
                         const QString& codigoMunicipio, const QString& fuso, const QString& reservado);
    struct EventoRegistrado {
        QByteArray procEvento; // the signed eventoMDFe sent and the retEventoMDFe (procEventoMDFe_v3.00.xsd)
        QString erro;          // why the file could not be made
    };
    const EventoRegistrado& UltimoEventoRegistrado() const { return evento_; }
    void validarEvento(const QByteArray& evento);

    struct ArquivoAutorizado {
        QString arquivo; // the key + "-mdfe.xml" written; empty when none
        QString erro;    // why an authorised MDFe's file could not be written or paired
    };
    const ArquivoAutorizado& UltimoArquivoAutorizado() const { return arquivo_; }

    // The DAMDFE of an authorised MDFe (the mdfeProc; a procEventoMDFe of its cancellation in the same text marks
    // it "CANCELADO"): to a printer (empty: the default one) or, format 1, to a PDF file. A template name is
    // refused: the layout is the component's own.
    void ImprimirMDFe(const QString& aXml, const QString& aModelo, const QString& aImpressora);
    void ExportarMDFe(const QString& aXml, const QString& aModelo, int aFormato, const QString& aArquivo);
    PrintSettings& DAMDFESettings() { return damdfe_; }
    TEmailSettings& EmailSettings() { return email_; }
    // One message with EmailSettings' body to the address (it replaces the settings' recipients), the XML and
    // the PDF attached (empty names skipped); no copy goes to anyone else. Throws FiscalError, never naming the
    // password.
    void EnviaEmailXMLMDFe(const QString& aArquivoXml, const QString& aArquivoPdf, const QString& aEndereco);
    // Folder of the authorised files (key + "-mdfe.xml").
    QString DiretorioXmlDestinatario() const { return config_.diretorioXml; }
    void setDiretorioXmlDestinatario(const QString& dir) { config_.diretorioXml = dir; }

    // The whole MDFe against mdfe_v3.00.xsd and its road part against the road schema. The manifest last found
    // valid, signed since, is not read again (its signature's values are all that differ).
    void validarMDFe(const QByteArray& mdfe);

protected:
    PrintSettings* printSettings() override { return &damdfe_; }
    TEmailSettings* emailSettings() override { return &email_; }

private:
    QByteArray call(const QString& service, const QString& method, const QString& reply, const QString& uf,
                    const QByteArray& message, bool compressed);
    QString xmlFile(const QString& key, const char* suffix) const;
    void storeAuthorised(const QString& key, const QByteArray& signedMdfe, const QByteArray& reply,
                         const xml::Node& protocol);

    QByteArray montarEvento(const QString& chave, const QString& tpEvento, const QString& sequencia,
                            const QString& dataHoraEvento, const QByteArray& detalhe);
    QByteArray sendEvent(const QString& key, const QByteArray& event);

    PrintSettings damdfe_;
    TEmailSettings email_;
    ArquivoAutorizado arquivo_;
    EventoRegistrado evento_;
    std::function<void(const QString&)> aoPostar_;
    struct Conferido {
        QByteArray texto; // the manifest last found valid (a signed one in its placeholder form)
        QString esquema, modal;
    } conferido_;
};

} // namespace fiscal
