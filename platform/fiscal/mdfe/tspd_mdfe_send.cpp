// The MDFe component's exchanges with the authority: the synchronous reception, the query and the status.
#include "platform/fiscal/core/authority_service.h"
#include "platform/fiscal/core/certificate.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/core/server_list.h"
#include "platform/fiscal/core/stored_files.h"
#include "platform/fiscal/core/xml_failure.h"
#include "platform/fiscal/mdfe/mdfe_tx2.h"
#include "platform/fiscal/mdfe/tspd_mdfe.h"
#include "platform/xml/document.h"
#include "platform/xml/element.h"
#include "platform/xml/schema.h"
#include "platform/xml/xml_error.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace fiscal {

namespace {

// Returns the key without surrounding spaces, so callers must go on with the result and not with
// their argument. The error quotes the text as it was given.
QString checkedMdfeKey(const QString& chave)
{
    static const QRegularExpression keyPattern(QStringLiteral("^[0-9]{44}$"));
    const QString key = chave.trimmed();
    if (!keyPattern.match(key).hasMatch())
        throw FiscalError(QStringLiteral("Chave de acesso do MDFe inválida: \"%1\" (44 dígitos)").arg(chave));
    return key;
}

// The protMDFe of a reply that authorises the key (cStat 100), or none.
xml::Node authorisingMdfeProtocol(const xml::Node& root, const QString& key)
{
    const xml::Node prot = root.child(QStringLiteral("protMDFe"));
    const xml::Node info = prot.child(QStringLiteral("infProt"));
    // The key is compared as well as the status, so a protocol that belongs to another manifest is
    // not accepted as this one's authorisation.
    if (info && info.child(QStringLiteral("cStat")).text().trimmed() == QLatin1String("100")
        && info.child(QStringLiteral("chMDFe")).text().trimmed() == key)
        return prot;
    // The empty node tests as false, which is how EnviarMDFeSincrono tells that there was no
    // authorisation.
    return {};
}

// A reception's answer that settles the key short of an authorisation (a rejection, a denial): what was kept
// is not needed any more. 204 (already authorised) and 103/104/105 (not settled) keep it.
bool mdfeSettledWithoutAuthorisation(const QString& cStat)
{
    static const QStringList open = {QStringLiteral("100"), QStringLiteral("103"), QStringLiteral("104"),
                                     QStringLiteral("105"), QStringLiteral("204")};
    // An empty status counts as unsettled, so a reply without a cStat keeps the copy. 100 is in
    // the list because a reply can carry it and still have no accepted protocol for the key; that
    // copy is kept too. "204" gives false, while a code outside the list gives true and the copy
    // is removed.
    return !cStat.isEmpty() && !open.contains(cStat);
}

} // namespace

// The common way out for reception, query, status and events. It looks up the address from the
// state, the environment and the service name, and hands the request to callAuthority with the
// component's configuration and certificate.
QByteArray TspdMDFe::call(const QString& service, const QString& method, const QString& reply, const QString& uf,
                          const QByteArray& message, bool compressed)
{
    ServiceCall c;
    c.kind = QStringLiteral("mdfe");
    c.service = service;
    c.method = method;
    c.replyElement = reply;
    // The contingency keeps the authoriser: only the manifest's tpEmis differs.
    c.url = servers().address(serverFor(uf, {}), tpAmb(), service);
    c.message = message;
    c.compressed = compressed;
    return callAuthority(c, config_, certificate());
}

QString TspdMDFe::xmlFile(const QString& key, const char* suffix) const
{
    return QDir(DiretorioXmlDestinatario()).filePath(key + QLatin1String(suffix));
}

// Joins the signed manifest and its protocol into the mdfeProc file. FiscalError and XmlError end
// up in arquivo_.erro instead of reaching the caller, because the authorisation stands whether or
// not the file could be written. Callers clear arquivo_ beforehand.
void TspdMDFe::storeAuthorised(const QString& key, const QByteArray& signedMdfe, const QByteArray& reply,
                               const xml::Node& protocol)
{
    const QString file = xmlFile(key, "-mdfe.xml");
    const auto failed = [&](const QString& why) {
        arquivo_.erro = QStringLiteral("MDFe %1 autorizado, mas %2 não foi gravado: %3").arg(key, file, why);
    };
    try {
        const QByteArray prot = xml::Document::elementInScope(reply, protocol);
        if (prot.isEmpty())
            throw FiscalError(QStringLiteral("O protMDFe da resposta não pôde ser separado"));
        QByteArray proc(xml::declaration);
        proc += "<mdfeProc xmlns=\"" + QByteArray(mdfeNamespace) + "\" versao=\"3.00\">";
        proc += xml::withoutDeclaration(signedMdfe);
        proc += prot;
        proc += "</mdfeProc>";
        // Checked before the write, so a combined document that fails its schema does not become
        // the authorised file.
        xml::Schemas::validate(proc, schemaFile(QStringLiteral("procMDFe_v3.00.xsd")), QStringLiteral("mdfeProc"));
        writeAtomically(file, proc);
        // The kept copy goes only after the final file is in place. If the check or the write
        // throws, the copy stays and a later ConsultarMDFe can still build the file from it.
        QFile::remove(xmlFile(key, "-mdfe-assinado.xml"));
        arquivo_.arquivo = file;
    } catch (const FiscalError& e) {
        failed(e.message());
    } catch (const xml::XmlError& e) {
        failed(e.message());
    }
}

// Checks the manifest locally, keeps the signed bytes on disk, posts them and then acts on the
// answer: an authorisation is stored, a settled refusal drops the kept copy, and anything else
// leaves it for a query. The reply is returned in each of these cases.
QString TspdMDFe::EnviarMDFeSincrono(const QString& xmlAssinado)
{
    checkXmlFolder("DiretorioXmlDestinatario");
    const QByteArray bytes = xmlAssinado.toUtf8();
    validarMDFe(bytes);
    QString key, ambiente;
    asFiscalError([&] {
        xml::Document doc = xml::Document::parse(bytes, QStringLiteral("MDFe"));
        // The Id is "MDFe" followed by the key, so skipping four characters leaves the 44 digits.
        // The schema check above has already passed by now.
        key = doc.root().child(QStringLiteral("infMDFe")).attribute(QStringLiteral("Id")).mid(4);
        ambiente = doc.root().findText(QStringLiteral("tpAmb"));
        if (!doc.root().child(QStringLiteral("Signature")))
            throw FiscalError(QStringLiteral("O MDFe %1 não está assinado; nada foi enviado").arg(key));
        return 0;
    });
    // Stops a manifest made for one environment from going to the other, for example tpAmb 2 while
    // the component is set to 1.
    if (ambiente != QString::number(tpAmb()))
        throw FiscalError(
            QStringLiteral("O MDFe %1 é do ambiente tpAmb %2 e o componente está no ambiente %3; nada foi enviado")
                .arg(key, ambiente)
                .arg(tpAmb()));

    // A kept copy of another content is what an unanswered send of the key carried: nothing else goes out
    // under the key until a query settles it.
    certificate();
    // Cleared before the kept copy is examined, so that a refusal or a failed call below does not
    // leave an earlier manifest's file showing as the result.
    arquivo_ = {};
    const QString keptFile = xmlFile(key, "-mdfe-assinado.xml");
    if (QFileInfo::exists(keptFile)) {
        const QString kept = asFiscalError([&] { return digestOf(readAll(keptFile), keptFile); });
        const QString sending = asFiscalError([&] { return digestOf(bytes, QStringLiteral("MDFe")); });
        // Equal digests mean the same content is being sent again, which is allowed. With
        // different digests the earlier content may already be authorised under this key, and
        // overwriting its copy would lose the bytes needed to pair it with the protocol.
        if (kept != sending)
            throw FiscalError(QStringLiteral("O MDFe %1 tem um envio anterior sem resposta da SEFAZ, de outro conteúdo "
                                             "(guardado em %2): resolva o MDFe (consulta na SEFAZ) antes de enviá-lo "
                                             "novamente; nada foi enviado")
                                  .arg(key, keptFile));
    }
    // Written before the post: if the answer is lost, these bytes are what ConsultarMDFe joins
    // with the protocol. A failure to write therefore has to stop the send.
    writeAtomically(keptFile, bytes);
    if (aoPostar_)
        aoPostar_(key);
    const QByteArray reply = call(QStringLiteral("MDFeRecepcaoSinc"), QStringLiteral("mdfeRecepcao"),
                                  QStringLiteral("retMDFe"), ufSigla(key.left(2)), bytes, true);
    asFiscalError([&] {
        xml::Document doc = xml::Document::parse(reply, QStringLiteral("resposta da recepção do MDFe"));
        // The protocol is looked at before the reply's own cStat. If reading the reply throws,
        // neither branch runs and the kept copy remains.
        if (xml::Node prot = authorisingMdfeProtocol(doc.root(), key))
            storeAuthorised(key, bytes, reply, prot);
        else if (mdfeSettledWithoutAuthorisation(doc.root().child(QStringLiteral("cStat")).text().trimmed()))
            QFile::remove(keptFile);
        return 0;
    });
    return QString::fromUtf8(reply);
}

// Asks for the state of a key and, when a signed copy of it was kept, uses the answer to finish
// what an unanswered send left open. Without such a copy the reply is just returned.
QString TspdMDFe::ConsultarMDFe(const QString& chave)
{
    const QString key = checkedMdfeKey(chave);
    // The key goes in unescaped because checkedMdfeKey has limited it to digits.
    const QByteArray message = "<consSitMDFe xmlns=\"" + QByteArray(mdfeNamespace) + "\" versao=\"3.00\"><tpAmb>"
                               + QByteArray::number(tpAmb()) + "</tpAmb><xServ>CONSULTAR</xServ><chMDFe>"
                               + key.toUtf8() + "</chMDFe></consSitMDFe>";
    const QString schema = schemaFile(QStringLiteral("consSitMDFe_v3.00.xsd"));
    asFiscalError([&] {
        xml::Schemas::validate(message, schema, QStringLiteral("consulta do MDFe"));
        return 0;
    });
    arquivo_ = {};
    const QByteArray reply = call(QStringLiteral("MDFeConsulta"), QStringLiteral("mdfeConsultaMDF"),
                                  QStringLiteral("retConsSitMDFe"), ufSigla(key.left(2)), message, false);
    // With no folder set, the name would be relative to the current directory, so the lookup is
    // skipped instead of finding a file there by chance.
    const QString keptFile = DiretorioXmlDestinatario().isEmpty() ? QString() : xmlFile(key, "-mdfe-assinado.xml");
    if (keptFile.isEmpty() || !QFileInfo::exists(keptFile))
        return QString::fromUtf8(reply);
    // the store writes its own failure; a copy that is not the authorised one says why
    const QString naoPareado = pairKeptWithProtocol(
        reply, keptFile, key, QStringLiteral("MDFe"), QString(), authorisingMdfeProtocol,
        [&](const QByteArray& kept, const xml::Node& prot) { storeAuthorised(key, kept, reply, prot); });
    // Assigned only when there is something to say; an unconditional assignment would wipe an
    // error storeAuthorised had just recorded.
    if (!naoPareado.isEmpty())
        arquivo_.erro = naoPareado;
    return QString::fromUtf8(reply);
}

// There is no key to take the state from here, so the component's own UF picks the authoriser and
// is checked first.
QString TspdMDFe::StatusDoServico()
{
    if (ufCode(UF()).isEmpty())
        throw FiscalError(QStringLiteral("UF do componente inválida: \"%1\"").arg(UF()));
    const QByteArray message = "<consStatServMDFe xmlns=\"" + QByteArray(mdfeNamespace) + "\" versao=\"3.00\"><tpAmb>"
                               + QByteArray::number(tpAmb()) + "</tpAmb><xServ>STATUS</xServ></consStatServMDFe>";
    const QString schema = schemaFile(QStringLiteral("consStatServMDFe_v3.00.xsd"));
    // A request that does not fit its schema is stopped here, before the authority is contacted.
    asFiscalError([&] {
        xml::Schemas::validate(message, schema, QStringLiteral("consulta do status do serviço do MDFe"));
        return 0;
    });
    return QString::fromUtf8(call(QStringLiteral("MDFeStatusServico"), QStringLiteral("mdfeStatusServicoMDF"),
                                  QStringLiteral("retConsStatServMDFe"), UF(), message, false));
}

} // namespace fiscal
