#include "tests/peers/fake_mdfe_authority.h"
#include "platform/xml/document.h"
#include "platform/xml/element.h"
#include "platform/xml/schema.h"
#include "tests/support/reference_files.h"

namespace peers {

namespace {

const QByteArray ns = " xmlns=\"http://www.portalfiscal.inf.br/mdfe\"";
const QByteArray verAplic = "<verAplic>RS20260101</verAplic>";

QByteArray head(const QString& tpAmb) { return "<tpAmb>" + tpAmb.toUtf8() + "</tpAmb>"; }

QString textOf(const xml::Node& parent, const char* name) { return parent.child(QLatin1String(name)).text(); }

} // namespace

QByteArray MdfeAuthority::answer(const QString& service, const QByteArray& message, const Context& context)
{
    if (service == QLatin1String("MDFeRecepcaoSinc"))
        return reception(message, context);
    if (service == QLatin1String("MDFeConsulta"))
        return query(message);
    return status(message, context);
}

QByteArray MdfeAuthority::reception(const QByteArray& message, const Context& context)
{
    QString key, cUF = QStringLiteral("50"), tpAmb = QStringLiteral("2"), digest;
    int cStat = 0;
    QByteArray motivo;
    try {
        xml::Document doc = xml::Document::parse(message, QStringLiteral("MDFe"));
        const xml::Node inf = doc.root().child(QStringLiteral("infMDFe"));
        const xml::Node ide = inf.child(QStringLiteral("ide"));
        const QString id = inf.attribute(QStringLiteral("Id"));
        key = id.mid(4);
        tpAmb = textOf(ide, "tpAmb");
        cUF = textOf(ide, "cUF");
        digest = doc.root().child(QStringLiteral("Signature")).findText(QStringLiteral("DigestValue"));
        try {
            xml::Schemas::validate(doc, tests::mdfeSchemaDir() + QStringLiteral("/mdfe_v3.00.xsd"), QStringLiteral("MDFe"));
        } catch (const std::exception& e) {
            cStat = 215;
            motivo = "Rejeição: Falha no schema XML [" + QByteArray(e.what()) + "]";
        }
        if (!cStat && !context.signatureVerified) {
            cStat = 297;
            motivo = "Rejeição: Assinatura difere do calculado";
        }
        if (!cStat && context.servedEnvironment != 0 && tpAmb != QString::number(context.servedEnvironment)) {
            cStat = 252;
            motivo = "Rejeição: Ambiente informado diverge do Ambiente de recebimento";
        }
        const QString dhEmi = textOf(ide, "dhEmi");
        const QString composed = cUF.rightJustified(2, '0') + dhEmi.mid(2, 2) + dhEmi.mid(5, 2)
                                 + textOf(inf.child(QStringLiteral("emit")), "CNPJ").rightJustified(14, '0')
                                 + textOf(ide, "mod").rightJustified(2, '0') + textOf(ide, "serie").rightJustified(3, '0')
                                 + textOf(ide, "nMDF").rightJustified(9, '0') + textOf(ide, "tpEmis")
                                 + textOf(ide, "cMDF").rightJustified(8, '0');
        const QString cDV = textOf(ide, "cDV");
        if (!cStat && (!id.startsWith(QLatin1String("MDFe")) || key.left(43) != composed || key.mid(43) != cDV)) {
            cStat = 227;
            motivo = "Rejeição: Erro na composição do Campo ID (a chave não é a composição dos campos do MDF-e)";
        }
        if (!cStat && cDV != authorityKeyDigit(composed)) {
            cStat = 253;
            motivo = "Rejeição: Dígito Verificador da chave de acesso composta inválido";
        }
    } catch (const std::exception&) {
        cStat = 215;
        motivo = "Rejeição: Falha no schema XML (a mensagem não é um MDF-e legível)";
    }
    const QString memoryKey = tpAmb + '|' + key;
    if (!cStat && authorised.contains(memoryKey)) {
        const Authorised& a = authorised[memoryKey];
        cStat = 204;
        motivo = "Rejeição: Duplicidade de MDF-e [nProt:" + a.nProt.toUtf8() + "][dhAut:" + a.dhRecbto.toUtf8() + "]";
    }
    // 539: the emitter, model, series and number (key characters 7 to 34) authorised under another key.
    if (!cStat && key.size() == 44)
        for (auto it = authorised.constBegin(); it != authorised.constEnd(); ++it) {
            const QString other = it.key().section(u'|', 1);
            if (it.key().section(u'|', 0, 0) == tpAmb && other != key && other.mid(6, 28) == key.mid(6, 28)) {
                cStat = 539;
                motivo = "Rejeição: Duplicidade de MDF-e, com diferença na Chave de Acesso [chMDFe:" + other.toUtf8()
                         + "][nProt:" + it->nProt.toUtf8() + "]";
                break;
            }
        }
    if (!cStat) {
        static const QMap<int, QByteArray> reasons = {
            {100, "Autorizado o uso do MDF-e"},
            {110, "Uso Denegado"},
            {103, "Arquivo recebido com sucesso"},
            {104, "Arquivo processado"},
            {215, "Rejeição: Falha no schema XML"},
            {678, "Rejeição: Consumo Indevido"},
        };
        cStat = receptionStatus;
        motivo = reasons.value(receptionStatus, "Rejeição (código programado no teste)");
    }
    QByteArray r = "<retMDFe versao=\"3.00\"" + ns + ">" + head(tpAmb) + "<cUF>" + cUF.toUtf8() + "</cUF>" + verAplic
                   + "<cStat>" + QByteArray::number(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo>";
    const bool withProtocol = cStat == 100 || cStat == 110;
    const QString nProt = withProtocol ? QString::number(qlonglong(++protocol_)) : QString();
    QByteArray prot;
    if (withProtocol) {
        prot = "<protMDFe versao=\"3.00\"" + ns + "><infProt>" + head(tpAmb) + verAplic + "<chMDFe>" + key.toUtf8()
               + "</chMDFe><dhRecbto>" + context.now.toUtf8() + "</dhRecbto><nProt>" + nProt.toUtf8()
               + "</nProt><digVal>" + digest.toUtf8() + "</digVal><cStat>" + QByteArray::number(cStat)
               + "</cStat><xMotivo>" + motivo + "</xMotivo></infProt></protMDFe>";
        r += prot;
    }
    r += "</retMDFe>";
    if (!key.isEmpty())
        answered[memoryKey] = cStat;
    if (cStat == 110)
        denied[memoryKey] = prot;
    if (cStat == 100)
        authorised[memoryKey] = {message, digest, prot, nProt, context.now};
    return r;
}

QByteArray MdfeAuthority::query(const QByteArray& message)
{
    QString key, tpAmb = QStringLiteral("2");
    QByteArray refusal;
    try {
        xml::Document doc = xml::Document::parse(message, QStringLiteral("consSitMDFe"));
        tpAmb = doc.root().findText(QStringLiteral("tpAmb"));
        key = doc.root().findText(QStringLiteral("chMDFe"));
        xml::Schemas::validate(doc, tests::mdfeSchemaDir() + QStringLiteral("/consSitMDFe_v3.00.xsd"),
                               QStringLiteral("consSitMDFe"));
    } catch (const std::exception& e) {
        refusal = "<cStat>215</cStat><xMotivo>Rejeição: Falha no schema XML [" + QByteArray(e.what()) + "]</xMotivo>";
    }
    const QByteArray cUF = "<cUF>" + (key.size() == 44 ? key.left(2).toUtf8() : QByteArray("43")) + "</cUF>";
    QByteArray r = "<retConsSitMDFe versao=\"3.00\"" + ns + ">" + head(tpAmb) + verAplic;
    const QString memoryKey = tpAmb + '|' + key;
    if (!refusal.isEmpty())
        r += refusal + cUF;
    else if (authorised.contains(memoryKey))
        r += "<cStat>100</cStat><xMotivo>Autorizado o uso do MDF-e</xMotivo>" + cUF + authorised[memoryKey].protocol;
    else if (denied.contains(memoryKey))
        r += "<cStat>110</cStat><xMotivo>Uso Denegado</xMotivo>" + cUF + denied[memoryKey];
    else
        r += "<cStat>217</cStat><xMotivo>Rejeição: MDF-e não consta na base de dados da SEFAZ</xMotivo>" + cUF;
    return r + "</retConsSitMDFe>";
}

QByteArray MdfeAuthority::status(const QByteArray& message, const Context& context)
{
    static const QMap<int, QByteArray> reasons = {
        {107, "Serviço em Operação"},
        {108, "Serviço Paralisado Momentaneamente (curto prazo)"},
        {109, "Serviço Paralisado sem Previsão"},
    };
    QString tpAmb = QStringLiteral("2");
    int cStat = context.statusService;
    QByteArray motivo = reasons.value(cStat, "Rejeição");
    try {
        xml::Document doc = xml::Document::parse(message, QStringLiteral("consStatServMDFe"));
        tpAmb = doc.root().findText(QStringLiteral("tpAmb"));
        xml::Schemas::validate(doc, tests::mdfeSchemaDir() + QStringLiteral("/consStatServMDFe_v3.00.xsd"),
                               QStringLiteral("consStatServMDFe"));
    } catch (const std::exception& e) {
        cStat = 215;
        motivo = "Rejeição: Falha no schema XML [" + QByteArray(e.what()) + "]";
    }
    if (cStat != 215 && context.servedEnvironment != 0 && tpAmb != QString::number(context.servedEnvironment)) {
        cStat = 252;
        motivo = "Rejeição: Ambiente informado diverge do Ambiente de recebimento";
    }
    return "<retConsStatServMDFe versao=\"3.00\"" + ns + ">" + head(tpAmb) + verAplic + "<cStat>"
           + QByteArray::number(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo><cUF>43</cUF><dhRecbto>"
           + context.now.toUtf8() + "</dhRecbto><tMed>1</tMed></retConsStatServMDFe>";
}

} // namespace peers
