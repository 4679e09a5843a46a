#pragma once
#include "platform/fiscal/fiscal_component.h"
#include <QByteArray>

namespace fiscal {

// The CTe component: converts TX2 text into CTe 4.00 XML, signs it, checks it against the schemas and
// exchanges it with the tax authority's web services (reception, query, status, events).
class TspdCTe : public FiscalComponent {
public:
    TspdCTe();
    ~TspdCTe() override;

    PrintSettings& DacteSettings() { return dacte_; }

    // Folder of the authorised files (key + "-cte.xml", key + "-cce.xml").
    QString DiretorioXmlTomadorServico() const { return config_.diretorioXml; }
    void setDiretorioXmlTomadorServico(const QString& dir) { config_.diretorioXml = dir; }

    // CTe XML from TX2 text that begins with "Formato=tx2" and holds one "incluirCTe" block (layout 4.00).
    QString GerarXMLporTX2(const QString& tx2);
    // The CTe signed on its infCte with the component's certificate.
    QString AssinarCT(const QString& xml);
    // The evCCeCTe detail of a correction letter from its TX2 text (beginning with "INCLUIR").
    QString GerarXMLCCeporTX2(const QString& tx2);

    // Schema checks of the messages the component sends (the CTe with its modal part; an event with its
    // detail). Throw FiscalError naming element and line.
    void validarCTe(const QByteArray& cte);
    void validarEvento(const QByteArray& evento);

    // The signed eventoCTe of one event: Id "ID" + type + key + 3-digit sequence, cOrgao the key's state,
    // author the component's CNPJ; detalhe is the event's detail element.
    QByteArray montarEvento(const QString& chave, const QString& tpEvento, const QString& sequencia,
                            const QString& dataHoraEvento, const QByteArray& detalhe);

private:
    PrintSettings dacte_;
};

} // namespace fiscal
