/*
 * Makes the CTe and event XML, signs it and checks it against the schemas. TX2 text is converted
 * and signed in separate calls, GerarXMLporTX2 and then AssinarCT. An event starts from its detail
 * element, which montarEvento wraps in an eventoCTe and signs in one call. Both validators work in
 * two stages: the main schema first, then a second schema picked by the name of the element inside
 * infModal or detEvento. Signing and schema calls run inside asFiscalError, so that callers deal
 * with one kind of error.
 */
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/fiscal/core/certificate.h"
#include "platform/fiscal/cte/cte_tx2.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/core/server_list.h"
#include "platform/fiscal/core/xml_failure.h"
#include "platform/xml/document.h"
#include "platform/xml/element.h"
#include "platform/xml/schema.h"
#include "platform/xml/signature.h"
#include "platform/xml/xml_error.h"
#include <QRegularExpression>

namespace fiscal {

namespace {

// Modal part of infModal (left unchecked by the CTe schema) -> its own schema.
QString modalSchema(const QString& element)
{
    static const std::pair<const char*, const char*> schemas[] = {
        {"rodo", "cteModalRodoviario_v4.00.xsd"},  {"aereo", "cteModalAereo_v4.00.xsd"},
        {"aquav", "cteModalAquaviario_v4.00.xsd"}, {"ferrov", "cteModalFerroviario_v4.00.xsd"},
        {"duto", "cteModalDutoviario_v4.00.xsd"},  {"multimodal", "cteMultiModal_v4.00.xsd"},
    };
    for (const auto& [name, file] : schemas)
        if (element == QLatin1String(name))
            return QString::fromLatin1(file);
    // An empty name means the modal is unknown. validarCTe tests for it before calling schemaFile
    // and reports the element's name and line.
    return {};
}

// Detail element of detEvento -> its own schema. An event type without a row here is refused by
// validarEvento, so a new type needs its row as well as its schema file.
QString eventSchema(const QString& element)
{
    static const std::pair<const char*, const char*> schemas[] = {
        {"evCancCTe", "evCancCTe_v4.00.xsd"},
        {"evCCeCTe", "evCCeCTe_v4.00.xsd"},
    };
    for (const auto& [name, file] : schemas)
        if (element == QLatin1String(name))
            return QString::fromLatin1(file);
    return {};
}

} // namespace

TspdCTe::TspdCTe() = default;
TspdCTe::~TspdCTe() = default;

QString TspdCTe::GerarXMLporTX2(const QString& tx2)
{
    const auto qr = [this](const QString& cUF, const QString& tpAmb) {
        return servers().qrCodeAddress(ufSigla(cUF), tpAmb.toInt());
    };
    // The contingency servers take only their own emission form; FS-DA and EPEC need the QR code's sign=,
    // which the component does not make.
    const auto emission = [this](const QString& tpEmis) {
        // Forms 7 and 8 are each tied to one mode: tpEmis 7 passes in moSVCRS, while in moSVCSP or
        // any other mode it throws with "SVC-RS" as the mode to use. The two-value arg fills both
        // %2 places at once.
        if ((tpEmis == QLatin1String("7") && ModoOperacao() != moSVCRS)
            || (tpEmis == QLatin1String("8") && ModoOperacao() != moSVCSP))
            throw FiscalError(QStringLiteral("O CTe de tpEmis %1 (%2) só é gerado com o componente no modo %2")
                                  .arg(tpEmis, tpEmis == QLatin1String("7") ? QStringLiteral("SVC-RS")
                                                                            : QStringLiteral("SVC-SP")));
        if (tpEmis == QLatin1String("4") || tpEmis == QLatin1String("5"))
            throw FiscalError(QStringLiteral("O CTe de tpEmis %1 (%2) precisa da assinatura do QR Code (sign=), "
                                             "que o componente ainda não gera; nada foi gerado")
                                  .arg(tpEmis, tpEmis == QLatin1String("4") ? QStringLiteral("EPEC")
                                                                            : QStringLiteral("FS-DA")));
    };
    return QString::fromUtf8(convertCteTx2(tx2, qr, emission));
}

QString TspdCTe::AssinarCT(const QString& xmlText)
{
    // Fetched outside asFiscalError, so a failure to get the certificate or its key leaves this
    // method as it was thrown.
    const xml::SigningKey& key = certificate().key();
    return QString::fromUtf8(
        asFiscalError([&] { return xml::signElement(xmlText.toUtf8(), QStringLiteral("infCte"), key); }));
}

// Gives the bare detail element, neither wrapped nor signed; montarEvento takes such a detail as
// its detalhe.
QString TspdCTe::GerarXMLCCeporTX2(const QString& tx2) { return QString::fromUtf8(convertCceTx2(tx2)); }

void TspdCTe::validarCTe(const QByteArray& cte)
{
    const QString main = schemaFile(QStringLiteral("cte_v4.00.xsd"));
    const auto modalFile = [this](const QString& modal) {
        const QString file = modalSchema(modal);
        return file.isEmpty() ? file : schemaFile(file);
    };
    // Read once as it is checked; a CTe that fails is read into a tree to tell why.
    if (asFiscalError([&] { return xml::Schemas::passWithPart(cte, main, QStringLiteral("infModal"), modalFile); }))
        return;
    asFiscalError([&] {
        xml::Document doc = xml::Document::parse(cte, QStringLiteral("CTe"));
        xml::Schemas::validate(doc, main, QStringLiteral("CTe"));
        xml::Node modal = doc.root().find(QStringLiteral("infModal")).firstChild();
        // The main schema leaves this part unchecked, so it needs its own pass. An infModal
        // without a child element gets no second check.
        if (modal) {
            const QString file = modalSchema(modal.name());
            if (file.isEmpty())
                throw FiscalError(QStringLiteral("Falha no schema XML do CTe: modal \"%1\" desconhecido (linha %2)")
                                      .arg(modal.name())
                                      .arg(modal.line()));
            xml::Schemas::validateElement(modal, schemaFile(file), QStringLiteral("modal do CTe"));
        }
        // The value is not used; it only gives asFiscalError a result to hand back, as it does for
        // the signing calls.
        return 0;
    });
}

void TspdCTe::validarEvento(const QByteArray& evento)
{
    const QString main = schemaFile(QStringLiteral("eventoCTe_v4.00.xsd"));
    asFiscalError([&] {
        xml::Document doc = xml::Document::parse(evento, QStringLiteral("evento do CTe"));
        xml::Schemas::validate(doc, main, QStringLiteral("evento do CTe"));
        xml::Node detail = doc.root().find(QStringLiteral("detEvento")).firstChild();
        const QString file = eventSchema(detail.name());
        // Tested before schemaFile is called, so an unknown detail is reported by its element name
        // and not as a problem with a schema file.
        if (file.isEmpty())
            throw FiscalError(
                QStringLiteral("Falha no schema XML do evento: detalhe \"%1\" desconhecido").arg(detail.name()));
        xml::Schemas::validateElement(detail, schemaFile(file), QStringLiteral("detalhe do evento"));
        return 0;
    });
}

// Checks the key, sequence and author first, then writes the elements in a fixed order and signs
// last. The certificate is not touched until the input has passed.
QByteArray TspdCTe::montarEvento(const QString& chave, const QString& tpEvento, const QString& sequencia,
                                 const QString& dataHoraEvento, const QByteArray& detalhe)
{
    static const QRegularExpression keyPattern(QStringLiteral("^[0-9]{44}$"));
    if (!keyPattern.match(chave).hasMatch())
        throw FiscalError(QStringLiteral("Chave de acesso do CTe inválida para o evento: \"%1\"").arg(chave));
    bool ok = false;
    const int seq = sequencia.trimmed().toInt(&ok);
    // The upper limit keeps the sequence within the three digits it has in the Id. " 2 " is
    // accepted as 2; "0", "1000", "abc" and an empty text are refused.
    if (!ok || seq < 1 || seq > 999)
        throw FiscalError(QStringLiteral("Sequência do evento inválida: \"%1\"").arg(sequencia));
    const QString cnpj = CNPJ();
    if (cnpj.isEmpty())
        throw FiscalError(QStringLiteral("CNPJ do autor do evento não informado (propriedade CNPJ do componente)"));
    // For tpEvento 110110 and sequence 2 this gives "ID110110", the 44 digits of the key and
    // "002". The Id pads the sequence with zeros, whereas nSeqEvento below carries the plain
    // number 2.
    const QString id = QStringLiteral("ID%1%2%3").arg(tpEvento, chave).arg(seq, 3, 10, QLatin1Char('0'));
    QByteArray out(xml::declaration);
    out +=
        "<eventoCTe xmlns=\"" + QByteArray(cteNamespace) + "\" versao=\"4.00\"><infEvento Id=\"" + id.toUtf8() + "\">";
    // The key begins with the state code, so a key starting with 35 gives cOrgao 35.
    out += "<cOrgao>" + chave.left(2).toUtf8() + "</cOrgao>";
    out += "<tpAmb>" + QByteArray::number(tpAmb()) + "</tpAmb>";
    // The length alone decides: 11 characters are written as a CPF, any other length as a CNPJ.
    out += (cnpj.size() == 11 ? "<CPF>" + xml::escape(cnpj) + "</CPF>" : "<CNPJ>" + xml::escape(cnpj) + "</CNPJ>");
    out += "<chCTe>" + chave.toUtf8() + "</chCTe>";
    out += "<dhEvento>" + xml::escape(dataHoraEvento.trimmed()) + "</dhEvento>";
    out += "<tpEvento>" + tpEvento.toUtf8() + "</tpEvento>";
    out += "<nSeqEvento>" + QByteArray::number(seq) + "</nSeqEvento>";
    // The detail goes in as markup, unescaped. Its own XML declaration has to come off because XML
    // allows one only at the start of a document.
    out += "<detEvento versaoEvento=\"4.00\">" + xml::withoutDeclaration(detalhe) + "</detEvento>";
    out += "</infEvento></eventoCTe>";
    const xml::SigningKey& key = certificate().key();
    // Must stay the last step: a change to the signed content afterwards would no longer match its
    // digest. The id passed here is the one written on infEvento.
    return asFiscalError([&] { return xml::signEnveloped(out, id, key); });
}

} // namespace fiscal
