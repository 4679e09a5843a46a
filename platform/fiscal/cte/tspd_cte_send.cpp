/*
 * Sends signed CTe documents and their events to the tax authority (SEFAZ) and files what comes
 * back. Messages go out through call(), which picks the address by state, emission mode and
 * environment. A send first keeps the signed bytes on disk; storeAuthorised() later joins them
 * with the protocol that authorises them, whether it arrives in the reception's reply or through
 * ConsultarCT(). Events take a shorter path: build, validate, then sendEvent(). arquivo_ and
 * evento_ hold the outcome of the local filing beside the returned reply, so the two can be told
 * apart.
 */
#include "platform/fiscal/core/authority_service.h"
#include "platform/fiscal/core/certificate.h"
#include "platform/fiscal/cte/cte_tx2.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/core/server_list.h"
#include "platform/fiscal/core/stored_files.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/fiscal/core/xml_failure.h"
#include "platform/xml/document.h"
#include "platform/xml/element.h"
#include "platform/xml/schema.h"
#include "platform/xml/xml_error.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace fiscal {

namespace {

// Supplies the mode's name for the refusal message of EnviarCTSincrono(); a mode without a case of
// its own reads as Normal.
const char* modeName(TModoOperacao mode)
{
    switch (mode) {
    case moFSDA: return "FS-DA";
    case moEPEC: return "EPEC";
    case moNFF: return "NFF";
    case moSVCRS: return "SVC-RS";
    case moSVCSP: return "SVC-SP";
    case moSVCAN: return "SVC-AN";
    case moContingencia: return "Contingência";
    default: return "Normal";
    }
}

// Trims the key and accepts 44 ASCII digits, nothing else. The callers put the result into XML,
// file names and the state lookup without further escaping, so a key given from outside has to
// pass here first.
QString checkedKey(const QString& chave)
{
    static const QRegularExpression keyPattern(QStringLiteral("^[0-9]{44}$"));
    const QString key = chave.trimmed();
    if (!keyPattern.match(key).hasMatch())
        throw FiscalError(QStringLiteral("Chave de acesso do CTe inválida: \"%1\" (44 dígitos)").arg(chave));
    return key;
}

// The protCTe of a reply that authorises the key (cStat 100), or none.
xml::Node authorisingProtocol(const xml::Node& root, const QString& key)
{
    const xml::Node prot = root.child(QStringLiteral("protCTe"));
    const xml::Node info = prot.child(QStringLiteral("infProt"));
    // Both tests are needed: a refused protocol can name the right key, and cStat 100 counts for
    // this document only when chCTe matches as well.
    if (info && info.child(QStringLiteral("cStat")).text().trimmed() == QLatin1String("100")
        && info.child(QStringLiteral("chCTe")).text().trimmed() == key)
        return prot;
    return {};
}

// A reception's answer that settles the key short of an authorisation: no kept copy is needed any more.
bool settledWithoutAuthorisation(const QString& cStat)
{
    // These codes leave the key open, so the kept copy must survive them. A 100 without a matching
    // protCTe, for instance, has given nothing to pair the copy with yet. An empty cStat settles
    // nothing either.
    static const QStringList open = {QStringLiteral("100"), QStringLiteral("103"), QStringLiteral("104"),
                                     QStringLiteral("105"), QStringLiteral("204")};
    return !cStat.isEmpty() && !open.contains(cStat);
}

} // namespace

QString TspdCTe::authoriserFor(const QString& uf)
{
    // The two SVC modes name their contingency server; in the other modes the empty string leaves
    // the choice to serverFor().
    return serverFor(uf, ModoOperacao() == moSVCRS ? QStringLiteral("SVC-RS") : ModoOperacao() == moSVCSP ? QStringLiteral("SVC-SP") : QString());
}

// Fills one ServiceCall and posts it with the component's certificate. uf is the state whose
// server is asked: callers that have a key take it from the key's first two digits, the status
// query takes the component's own UF().
QByteArray TspdCTe::call(const QString& service, const QString& method, const QString& reply, const QString& uf,
                         const QByteArray& message, bool compressed)
{
    ServiceCall c;
    c.service = service;
    c.method = method;
    c.replyElement = reply;
    c.url = servers().address(authoriserFor(uf), tpAmb(), service);
    c.message = message;
    c.compressed = compressed;
    return callAuthority(c, config_, certificate());
}

void TspdCTe::checkXmlFolder() const { FiscalComponent::checkXmlFolder("DiretorioXmlTomadorServico"); }

// The key plus a suffix names a file: -cte-assinado.xml is the copy kept while a send is open,
// -cte.xml the authorised document, -cce.xml the correction letter.
QString TspdCTe::xmlFile(const QString& key, const char* suffix) const
{
    return QDir(DiretorioXmlTomadorServico()).filePath(key + QLatin1String(suffix));
}

// Builds the cteProc from the signed CTe and the protocol, then files it. Failures of the two
// caught types go to arquivo_.erro instead of being thrown, because the CTe is already authorised
// and the caller must still get the reply.
void TspdCTe::storeAuthorised(const QString& key, const QByteArray& signedCte, const QByteArray& reply,
                              const xml::Node& protocol)
{
    const QString file = xmlFile(key, "-cte.xml");
    try {
        // The protocol keeps the namespaces it was read (and signed) under.
        const QByteArray prot = xml::Document::elementInScope(reply, protocol);
        if (prot.isEmpty())
            throw FiscalError(QStringLiteral("O protCTe da resposta não pôde ser separado"));
        QByteArray proc(xml::declaration);
        proc += "<cteProc xmlns=\"" + QByteArray(cteNamespace) + "\" versao=\"4.00\">";
        // The signed bytes go in as they are, less their XML declaration, which may stand only at
        // the start of a document. Parsing and rewriting them could break the signature.
        proc += xml::withoutDeclaration(signedCte);
        proc += prot;
        proc += "</cteProc>";
        // The order matters: nothing is written unless the cteProc passes its schema, and the kept
        // copy goes only once the new file is in place. A failure at either step leaves the signed
        // copy for another pairing.
        xml::Schemas::validate(proc, schemaFile(QStringLiteral("procCTe_v4.00.xsd")), QStringLiteral("cteProc"));
        writeAtomically(file, proc);
        QFile::remove(xmlFile(key, "-cte-assinado.xml"));
        arquivo_.arquivo = file;
    } catch (const FiscalError& e) {
        arquivo_.erro = QStringLiteral("CTe %1 autorizado, mas %2 não foi gravado: %3").arg(key, file, e.message());
    } catch (const xml::XmlError& e) {
        arquivo_.erro = QStringLiteral("CTe %1 autorizado, mas %2 não foi gravado: %3").arg(key, file, e.message());
    }
}

// Sends one signed CTe and returns the authority's reply as text. The refusals up to the kept-copy
// check throw before anything is sent; after the post, the reply also decides what happens to the
// kept copy.
QString TspdCTe::EnviarCTSincrono(const QString& xmlAssinado)
{
    if (ModoOperacao() == moFSDA || ModoOperacao() == moEPEC || ModoOperacao() == moNFF)
        throw FiscalError(QStringLiteral("O modo de emissão %1 ainda não é atendido pelo componente; nada foi enviado")
                              .arg(QString::fromLatin1(modeName(ModoOperacao()))));
    // Checked before the send, as both the signed copy and the authorised file go to this folder.
    checkXmlFolder();
    const QByteArray bytes = xmlAssinado.toUtf8();
    validarCTe(bytes);
    QString key, ambiente;
    asFiscalError([&] {
        xml::Document doc = xml::Document::parse(bytes, QStringLiteral("CTe"));
        // The Id is "CTe" followed by the key, so mid(3) leaves the 44 digits.
        key = doc.root().child(QStringLiteral("infCte")).attribute(QStringLiteral("Id")).mid(3);
        ambiente = doc.root().findText(QStringLiteral("tpAmb"));
        if (!doc.root().child(QStringLiteral("Signature")))
            throw FiscalError(QStringLiteral("O CTe %1 não está assinado; nada foi enviado").arg(key));
        return 0;
    });
    // The environment is part of the signed content and cannot be adjusted here: with tpAmb 2 in
    // the CTe and 1 in the component, the send stops.
    if (ambiente != QString::number(tpAmb()))
        throw FiscalError(
            QStringLiteral("O CTe %1 é do ambiente tpAmb %2 e o componente está no ambiente %3; nada foi enviado")
                .arg(key, ambiente)
                .arg(tpAmb()));

    // A wrong password is refused before anything is kept; the signed bytes are kept before the post, so a
    // reply lost after an authorisation can be paired with the protocol of a later query.
    // A kept copy of another content is what an unanswered send of the key carried: it stays until a query
    // settles the key, and nothing else goes out under that key.
    certificate();
    arquivo_ = {};
    const QString keptFile = xmlFile(key, "-cte-assinado.xml");
    if (QFileInfo::exists(keptFile)) {
        // The same content may be sent again: equal digests pass, and the file is simply rewritten
        // below.
        const QString kept = asFiscalError([&] { return digestOf(readAll(keptFile), keptFile); });
        const QString sending = asFiscalError([&] { return digestOf(bytes, QStringLiteral("CTe")); });
        if (kept != sending)
            throw FiscalError(QStringLiteral("O CTe %1 tem um envio anterior sem resposta da SEFAZ, de outro conteúdo "
                                             "(guardado em %2): resolva o CTe (consulta na SEFAZ) antes de enviá-lo "
                                             "novamente; nada foi enviado")
                                  .arg(key, keptFile),
                              true);
    }
    writeAtomically(keptFile, bytes);
    // The hook runs once the copy is on disk and before the network call, so the key it gets
    // already has its kept file.
    if (aoPostar_)
        aoPostar_(key);
    const QByteArray reply = call(QStringLiteral("CTeRecepcaoSincV4"), QStringLiteral("cteRecepcao"),
                                  QStringLiteral("retCTe"), ufSigla(key.left(2)), bytes, true);
    asFiscalError([&] {
        xml::Document doc = xml::Document::parse(reply, QStringLiteral("resposta da recepção do CTe"));
        // Three outcomes: a matching authorisation files the cteProc, a settling cStat drops the
        // kept copy, and an open one such as 204 leaves it for ConsultarCT().
        if (xml::Node prot = authorisingProtocol(doc.root(), key))
            storeAuthorised(key, bytes, reply, prot);
        else if (settledWithoutAuthorisation(doc.root().child(QStringLiteral("cStat")).text().trimmed()))
            QFile::remove(keptFile);
        return 0;
    });
    return QString::fromUtf8(reply);
}

// Asks the authority about a key and uses the answer to finish a send whose reply was lost.
// Without a configured folder or a kept copy it is a plain query.
QString TspdCTe::ConsultarCT(const QString& chave)
{
    const QString key = checkedKey(chave);
    QByteArray message = "<consSitCTe xmlns=\"" + QByteArray(cteNamespace) + "\" versao=\"4.00\"><tpAmb>"
                         + QByteArray::number(tpAmb()) + "</tpAmb><xServ>CONSULTAR</xServ><chCTe>" + key.toUtf8()
                         + "</chCTe></consSitCTe>";
    const QString schema = schemaFile(QStringLiteral("consSitCTe_v4.00.xsd"));
    asFiscalError([&] {
        xml::Schemas::validate(message, schema, QStringLiteral("consulta do CTe"));
        return 0;
    });
    // Cleared before the call, so that whatever it holds afterwards comes from this query.
    arquivo_ = {};
    const QByteArray reply = call(QStringLiteral("CTeConsultaV4"), QStringLiteral("cteConsultaCT"),
                                  QStringLiteral("retConsSitCTe"), ufSigla(key.left(2)), message, false);
    const QString keptFile = DiretorioXmlTomadorServico().isEmpty() ? QString() : xmlFile(key, "-cte-assinado.xml");
    if (keptFile.isEmpty() || !QFileInfo::exists(keptFile))
        return QString::fromUtf8(reply);
    // the store writes its own failure; a copy that is not the authorised one says why
    const QString naoPareado = pairKeptWithProtocol(
        reply, keptFile, key, QStringLiteral("CTe"), QStringLiteral(": a SEFAZ guarda outro documento com essa chave"), authorisingProtocol,
        [&](const QByteArray& kept, const xml::Node& prot) { storeAuthorised(key, kept, reply, prot); });
    // Assigned only when there is text; otherwise an error just left by storeAuthorised() would be
    // wiped.
    if (!naoPareado.isEmpty())
        arquivo_.erro = naoPareado;
    return QString::fromUtf8(reply);
}

QString TspdCTe::StatusDoServico()
{
    // The message carries the numeric state code, while call() is given UF() as configured. An
    // unknown state is refused before any message is built.
    const QString code = ufCode(UF());
    if (code.isEmpty())
        throw FiscalError(QStringLiteral("UF do componente inválida: \"%1\"").arg(UF()));
    QByteArray message = "<consStatServCTe xmlns=\"" + QByteArray(cteNamespace) + "\" versao=\"4.00\"><tpAmb>"
                         + QByteArray::number(tpAmb()) + "</tpAmb><cUF>" + code.toUtf8()
                         + "</cUF><xServ>STATUS</xServ></consStatServCTe>";
    const QString schema = schemaFile(QStringLiteral("consStatServCTe_v4.00.xsd"));
    asFiscalError([&] {
        xml::Schemas::validate(message, schema, QStringLiteral("consulta do status do serviço"));
        return 0;
    });
    return QString::fromUtf8(call(QStringLiteral("CTeStatusServicoV4"), QStringLiteral("cteStatusServicoCT"),
                                  QStringLiteral("retConsStatServCTe"), UF(), message, false));
}

// Cancels a CTe through an event. The distribution XML stays in evento_.procEvento; unlike
// EnviarCCe(), this method writes no file.
QString TspdCTe::CancelarCTEvento(const QString& chave, const QString& protocolo, const QString& sequencia,
                                  const QString& dataHoraEvento, const QString& justificativa)
{
    const QString key = checkedKey(chave);
    // The caller's two texts are escaped because they are pasted into markup: a bare & in the
    // reason would make the XML malformed.
    const QByteArray detail = "<evCancCTe xmlns=\"" + QByteArray(cteNamespace)
                              + "\"><descEvento>Cancelamento</descEvento><nProt>" + xml::escape(protocolo.trimmed())
                              + "</nProt><xJust>" + xml::escape(justificativa.trimmed()) + "</xJust></evCancCTe>";
    const QByteArray event = montarEvento(key, QStringLiteral("110111"), sequencia, dataHoraEvento, detail);
    validarEvento(event);
    return QString::fromUtf8(sendEvent(key, event));
}

// Posts an event that the caller has already built and validated, and prepares its distribution
// XML in memory. The reply is returned whether or not the event was accepted; evento_ tells if
// procEvento was made.
QByteArray TspdCTe::sendEvent(const QString& key, const QByteArray& event)
{
    evento_ = {};
    const QByteArray reply = call(QStringLiteral("CTeRecepcaoEventoV4"), QStringLiteral("cteRecepcaoEvento"),
                                  QStringLiteral("retEventoCTe"), ufSigla(key.left(2)), event, false);
    asFiscalError([&] {
        xml::Document doc = xml::Document::parse(reply, QStringLiteral("resposta do evento"));
        const QString cStat = doc.root().child(QStringLiteral("infEvento")).child(QStringLiteral("cStat")).text().trimmed();
        // Just these two answers count as registered. For another cStat evento_ stays empty, and
        // the reply alone tells the reason.
        if (cStat != QLatin1String("135") && cStat != QLatin1String("136"))
            return 0;
        // The distribution file: the event as signed and sent, and the authority's answer.
        QByteArray proc(xml::declaration);
        proc += "<procEventoCTe xmlns=\"" + QByteArray(cteNamespace) + "\" versao=\"4.00\">";
        proc += xml::withoutDeclaration(event);
        proc += xml::withoutDeclaration(reply);
        proc += "</procEventoCTe>";
        try {
            xml::Schemas::validate(proc, schemaFile(QStringLiteral("procEventoCTe_v4.00.xsd")),
                                   QStringLiteral("procEventoCTe"));
            // Set after validation, so a filled procEvento has passed its schema; EnviarCCe()
            // writes its file only in that case.
            evento_.procEvento = proc;
        } catch (const xml::XmlError& e) {
            evento_.erro = QStringLiteral("Evento do CTe %1 registrado, mas o procEventoCTe não foi montado: %2")
                               .arg(key, e.message());
        }
        return 0;
    });
    return reply;
}

// Sends a correction letter whose detail element the caller supplies as XML, where
// CancelarCTEvento() builds its own.
QString TspdCTe::EnviarCCe(const QString& aChaveCTe, const QString& aDataHoraEvento, const QString& aSequenciaEvento,
                           const QString& aXmlEvento)
{
    const QString key = checkedKey(aChaveCTe);
    checkXmlFolder();
    const QByteArray detail = aXmlEvento.toUtf8();
    // The root name is checked first, so the detail of another kind of event is refused before it
    // is wrapped and sent as a 110110.
    asFiscalError([&] {
        if (xml::Document::parse(detail, QStringLiteral("carta de correção")).root().name()
            != QLatin1String("evCCeCTe"))
            throw FiscalError(QStringLiteral("O XML da carta de correção não é um evCCeCTe"));
        return 0;
    });
    const QByteArray event = montarEvento(key, QStringLiteral("110110"), aSequenciaEvento, aDataHoraEvento, detail);
    validarEvento(event);
    const QByteArray reply = sendEvent(key, event);
    // The authority holds the letter now: a file that cannot be written is said apart, the reply comes back.
    if (!evento_.procEvento.isEmpty()) {
        try {
            writeAtomically(xmlFile(key, "-cce.xml"), evento_.procEvento);
        } catch (const FiscalError& e) {
            evento_.erro = QStringLiteral("Carta de correção do CTe %1 registrada, mas o arquivo não foi gravado: %2")
                               .arg(key, e.message());
        }
    }
    return QString::fromUtf8(reply);
}

} // namespace fiscal
