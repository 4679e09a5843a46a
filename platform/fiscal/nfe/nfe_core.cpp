/*
 * Talks to the tax authorities' NFe web services: service status, note consultation, cancellation
 * events and the voiding of number ranges. Each operation builds its XML as bytes, signs it where
 * the message carries a signature, validates it against a schema and only then sends it through
 * callNfe. When a reply reports a registered cancellation or a voided range, writeRecord joins
 * request and answer into one record file. The outcome of that file goes into cancelamentos_ or
 * inutilizacao_ instead of being thrown, because by then the authority has already decided.
 */
#include "platform/fiscal/nfe/nfe_core.h"
#include "platform/fiscal/core/authority_service.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/nfe/nfe_tx2.h"
#include "platform/fiscal/core/server_list.h"
#include "platform/fiscal/core/xml_failure.h"
#include "platform/fiscal/core/certificate.h"
#include "platform/fiscal/core/stored_files.h"
#include "platform/xml/document.h"
#include "platform/xml/element.h"
#include "platform/xml/schema.h"
#include "platform/xml/signature.h"
#include "platform/xml/xml_error.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace fiscal {

// The address depends on three things: the authoriser, the environment in tpAmb() and the service
// name. The message goes out as it stands, so callers validate it first.
QByteArray NfeCore::callNfe(const QString& service, const QString& method, const QString& reply,
                            const QString& authoriser, const QByteArray& message)
{
    ServiceCall c;
    c.kind = QStringLiteral("nfe");
    c.service = service;
    c.method = method;
    c.replyElement = reply;
    c.url = servers().address(authoriser, tpAmb(), service);
    c.message = message;
    return callAuthority(c, config_, certificate());
}

QString NfeCore::statusAt(const QString& authoriser)
{
    // The code is looked up before anything is built, so an unknown UF ends here with a clear
    // message instead of as a schema error about an empty cUF.
    const QString code = ufCode(UF());
    if (code.isEmpty())
        throw FiscalError(QStringLiteral("UF do componente inválida: \"%1\"").arg(UF()));
    const QByteArray message = "<consStatServ xmlns=\"" + QByteArray(nfeNamespace) + "\" versao=\"4.00\"><tpAmb>"
                               + QByteArray::number(tpAmb()) + "</tpAmb><cUF>" + code.toLatin1()
                               + "</cUF><xServ>STATUS</xServ></consStatServ>";
    const QString schema = schemaFile(QStringLiteral("consStatServ_v4.00.xsd"));
    // Validation runs before the call, so a malformed message raises an error here and never
    // reaches the authority. The same order holds for consultation, cancellation and voiding.
    asFiscalError([&] {
        xml::Schemas::validate(message, schema, QStringLiteral("consulta do status do serviço"));
        return 0;
    });
    return QString::fromUtf8(callNfe(QStringLiteral("NFeStatusServico4"), QStringLiteral("nfeStatusServicoNF"),
                                     QStringLiteral("retConsStatServ"), authoriser, message));
}

// Surrounding blanks are dropped and exactly 44 ASCII digits must remain. The error quotes the
// text as the caller gave it, blanks included. Later code relies on this form when it cuts the key
// by position and compares it with the keys in a reply.
QString NfeCore::checkedKey(const QString& chave)
{
    static const QRegularExpression keyPattern(QStringLiteral("^[0-9]{44}$"));
    const QString key = chave.trimmed();
    if (!keyPattern.match(key).hasMatch())
        throw FiscalError(QStringLiteral("Chave de acesso da NFe inválida: \"%1\" (44 dígitos)").arg(chave));
    return key;
}

namespace {

// Only the value is escaped; the name is written twice as given, so it must be a valid element
// name. Free text such as a justification has to pass through here, or a "&" in it would break the
// XML.
QByteArray tag(const char* name, const QString& value)
{
    return "<" + QByteArray(name) + ">" + xml::escape(value) + "</" + QByteArray(name) + ">";
}

// A registered cancellation: 135, or 155 (registered out of time).
bool cancellationRegistered(const QString& cStat) { return cStat == QLatin1String("135") || cStat == QLatin1String("155"); }

} // namespace

QString NfeCore::cancelamentoAt(const QString& authoriser, const QString& chave, const QString& protocolo,
                                const QString& justificativa, const QString& dataHora, int sequencia,
                                const QString& fuso, const QString& lote)
{
    // All arguments with a fixed form are checked before signing: the key, the sequence (1 to 99,
    // since the Id has two places for it) and the offset.
    const QString key = checkedKey(chave);
    if (sequencia < 1 || sequencia > 99)
        throw FiscalError(QStringLiteral("Sequência do evento inválida: %1 (1 a 99)").arg(sequencia));
    static const QRegularExpression zone(QStringLiteral("^[+-][0-9]{2}:[0-9]{2}$"));
    if (!zone.match(fuso.trimmed()).hasMatch())
        throw FiscalError(QStringLiteral("Fuso horário do evento inválido: \"%1\" (±hh:mm)").arg(fuso));
    // The Id pads the sequence to two digits while nSeqEvento carries the plain number: sequence 3
    // gives "03" in the Id and "3" in the element.
    const QString seq = QString::number(sequencia).rightJustified(2, u'0');
    const QString id = QStringLiteral("ID110111") + key + seq;
    QByteArray evento(xml::declaration);
    evento += "<evento xmlns=\"" + QByteArray(nfeNamespace) + "\" versao=\"1.00\"><infEvento Id=\"" + id.toLatin1() + "\">";
    // The key is cut by position: its first two digits are the state code, and the fourteen digits
    // from offset 6 are the emitter's number.
    evento += tag("cOrgao", key.left(2)) + tag("tpAmb", QString::number(tpAmb()));
    evento += tag("CNPJ", key.mid(6, 14)); // the emitter of the key is the event's author
    // The event time is the local time with the offset appended: "2024-05-10T14:30:00" and
    // "-03:00" become "2024-05-10T14:30:00-03:00".
    evento += tag("chNFe", key) + tag("dhEvento", dataHora.trimmed() + fuso.trimmed());
    evento += "<tpEvento>110111</tpEvento>" + tag("nSeqEvento", QString::number(sequencia)) + "<verEvento>1.00</verEvento>";
    evento += "<detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento>" + tag("nProt", protocolo.trimmed())
              + tag("xJust", justificativa.trimmed()) + "</detEvento></infEvento></evento>";
    // The signature covers the element whose Id is passed, so nothing inside the event may change
    // afterwards. The declaration comes off because the signed event is placed inside another
    // document, where a second declaration would be ill-formed.
    const QByteArray signedEvent =
        asFiscalError([&] { return xml::withoutDeclaration(xml::signEnveloped(evento, id, certificate().key())); });
    // The signed bytes are inserted unchanged. A blank lote becomes "1", so idLote is never empty.
    const QByteArray message = "<envEvento xmlns=\"" + QByteArray(nfeNamespace) + "\" versao=\"1.00\">"
                               + tag("idLote", lote.trimmed().isEmpty() ? QStringLiteral("1") : lote.trimmed())
                               + signedEvent + "</envEvento>";
    const QString schema = schemaFile(QStringLiteral("envEventoCancNFe_v1.00.xsd"));
    asFiscalError([&] {
        xml::Schemas::validate(message, schema, QStringLiteral("evento de cancelamento da NFe"));
        return 0;
    });
    // The earlier result for this key is forgotten only once the new message is valid and about to
    // go out. If the call fails or the event is refused, no stale file result is left to be read
    // as the outcome of this attempt.
    cancelamentos_.remove(key);
    const QByteArray reply = callNfe(QStringLiteral("NFeRecepcaoEvento4"), QStringLiteral("nfeRecepcaoEvento"),
                                     QStringLiteral("retEnvEvento"), authoriser, message);
    asFiscalError([&] {
        xml::Document doc = xml::Document::parse(reply, QStringLiteral("resposta do evento de cancelamento"));
        for (const xml::Node& ret : doc.root().children(QStringLiteral("retEvento"))) {
            const xml::Node info = ret.child(QStringLiteral("infEvento"));
            // Both conditions are needed: the answer must be for this key and must report
            // registration. A refused event writes no file, and the caller learns of it from the
            // returned reply.
            if (info.child(QStringLiteral("chNFe")).text().trimmed() == key
                && cancellationRegistered(info.child(QStringLiteral("cStat")).text().trimmed()))
                storeCancellation(key, signedEvent, xml::Document::elementInScope(reply, ret));
        }
        return 0;
    });
    return QString::fromUtf8(reply);
}

// The key goes in unescaped and is compared exactly with the reply, so it must already be in the
// trimmed form that checkedKey returns.
QByteArray NfeCore::consultaAt(const QString& authoriser, const QString& key)
{
    const QByteArray message = "<consSitNFe xmlns=\"" + QByteArray(nfeNamespace) + "\" versao=\"4.00\"><tpAmb>"
                               + QByteArray::number(tpAmb()) + "</tpAmb><xServ>CONSULTAR</xServ><chNFe>"
                               + key.toLatin1() + "</chNFe></consSitNFe>";
    const QString schema = schemaFile(QStringLiteral("consSitNFe_v4.00.xsd"));
    asFiscalError([&] {
        xml::Schemas::validate(message, schema, QStringLiteral("consulta da NFe"));
        return 0;
    });
    const QByteArray reply = callNfe(QStringLiteral("NFeConsultaProtocolo4"), QStringLiteral("nfeConsultaNF"),
                                     QStringLiteral("retConsSitNFe"), authoriser, message);
    asFiscalError([&] {
        xml::Document doc = xml::Document::parse(reply, QStringLiteral("resposta da consulta da NFe"));
        for (const xml::Node& proc : doc.root().children(QStringLiteral("procEventoNFe"))) {
            const xml::Node evento = proc.child(QStringLiteral("evento"));
            const xml::Node ret = proc.child(QStringLiteral("retEvento"));
            const xml::Node info = ret.child(QStringLiteral("infEvento"));
            // The kind of event is read from the request half and its status from the answer half,
            // so other events listed for the note are passed over. An entry in cancelamentos_
            // changes only when a registered cancellation is found here.
            if (evento.child(QStringLiteral("infEvento")).child(QStringLiteral("tpEvento")).text().trimmed() == QLatin1String("110111")
                && info.child(QStringLiteral("chNFe")).text().trimmed() == key
                && cancellationRegistered(info.child(QStringLiteral("cStat")).text().trimmed()))
                storeCancellation(key, xml::Document::elementInScope(reply, evento), xml::Document::elementInScope(reply, ret));
        }
        return 0;
    });
    return reply;
}

// Both parts lose their own declaration, because one is allowed only at the very start. The joined
// document is validated before it is written, so a record that fails the schema leaves no file.
// Errors are thrown; storeCancellation and storeVoiding turn them into an erro text.
void NfeCore::writeRecord(const QString& file, const char* root, const char* versao, const QByteArray& request,
                          const QByteArray& answer, const QString& schema) const
{
    QByteArray proc(xml::declaration);
    proc += "<" + QByteArray(root) + " xmlns=\"" + QByteArray(nfeNamespace) + "\" versao=\"" + versao + "\">";
    proc += xml::withoutDeclaration(request) + xml::withoutDeclaration(answer) + "</" + QByteArray(root) + ">";
    xml::Schemas::validate(proc, schemaFile(schema), QString::fromLatin1(root));
    writeAtomically(file, proc);
}

void NfeCore::storeCancellation(const QString& key, const QByteArray& evento, const QByteArray& retEvento)
{
    // This is a reference into the hash, so nothing may insert into cancelamentos_ while it is in
    // use. Resetting it first keeps arquivo and erro from mixing two attempts.
    ArquivoCancelamento& result = cancelamentos_[key];
    result = {};
    const QString file = QDir(DiretorioXmlDestinatario()).filePath(key + QStringLiteral("-caneve.xml"));
    try {
        checkXmlFolder("DiretorioXmlDestinatario");
        writeRecord(file, "procEventoNFe", "1.00", evento, retEvento, QStringLiteral("procEventoCancNFe_v1.00.xsd"));
        result.arquivo = file;
    } catch (const std::exception& e) {
        result.erro = QStringLiteral("Cancelamento da NFe %1 registrado, mas %2 não foi gravado: %3")
                          .arg(key, file, QString::fromUtf8(e.what()));
    }
}

QString NfeCore::inutilizacaoAt(const QString& authoriser, const QString& ano, const QString& cnpj,
                                const QString& modelo, const QString& serie, const QString& inicio,
                                const QString& fim, const QString& justificativa)
{
    const QString cUF = ufCode(UF());
    if (cUF.isEmpty())
        throw FiscalError(QStringLiteral("UF do componente inválida: \"%1\"").arg(UF()));
    // Accepts one to max digits after trimming and returns the number without leading zeros, so
    // "007" becomes "7". With at most nine digits the conversion cannot overflow.
    const auto digits = [](const QString& name, const QString& value, int max) {
        static const QRegularExpression pattern(QStringLiteral("^[0-9]+$"));
        const QString v = value.trimmed();
        if (!pattern.match(v).hasMatch() || v.size() > max)
            throw FiscalError(QStringLiteral("%1 da inutilização inválido: \"%2\"").arg(name, value));
        return QString::number(v.toLongLong());
    };
    // Two-digit and four-digit years end up alike: "2024" and "24" both give "24", while "5" gives
    // "05".
    const QString year = digits(QStringLiteral("Ano"), ano, 4).right(2).rightJustified(2, u'0');
    // Punctuation is stripped, so a formatted CNPJ is accepted as long as fourteen digits remain.
    const QString doc = cnpj.trimmed().remove(QRegularExpression(QStringLiteral("[^0-9]")));
    if (doc.size() != 14)
        throw FiscalError(QStringLiteral("CNPJ da inutilização inválido: \"%1\" (14 dígitos)").arg(cnpj));
    const QString mod = digits(QStringLiteral("Modelo"), modelo, 2);
    const QString ser = digits(QStringLiteral("Série"), serie, 3), first = digits(QStringLiteral("Número inicial"), inicio, 9),
                  last = digits(QStringLiteral("Número final"), fim, 9);
    if (first.toLongLong() > last.toLongLong())
        throw FiscalError(QStringLiteral("Faixa da inutilização inválida: %1 a %2").arg(first, last));
    // The Id needs fixed widths, while the elements below carry the unpadded numbers. Series 1
    // with range 10 to 12 ends the Id in "001", "000000010" and "000000012", but serie is written
    // as "1" and nNFIni as "10".
    const QString id = QStringLiteral("ID") + cUF + year + doc + mod + ser.rightJustified(3, u'0')
                       + first.rightJustified(9, u'0') + last.rightJustified(9, u'0');
    QByteArray inut(xml::declaration);
    inut += "<inutNFe xmlns=\"" + QByteArray(nfeNamespace) + "\" versao=\"4.00\"><infInut Id=\"" + id.toLatin1() + "\">";
    inut += tag("tpAmb", QString::number(tpAmb())) + "<xServ>INUTILIZAR</xServ>" + tag("cUF", cUF) + tag("ano", year)
            + tag("CNPJ", doc) + tag("mod", mod) + tag("serie", ser) + tag("nNFIni", first) + tag("nNFFin", last)
            + tag("xJust", justificativa.trimmed()) + "</infInut></inutNFe>";
    const QByteArray message =
        asFiscalError([&] { return xml::withoutDeclaration(xml::signEnveloped(inut, id, certificate().key())); });
    const QString schema = schemaFile(QStringLiteral("inutNFe_v4.00.xsd"));
    asFiscalError([&] {
        xml::Schemas::validate(message, schema, QStringLiteral("inutilização de numeração da NFe"));
        return 0;
    });
    // The folder is checked before sending, so an error raised here stops the voiding while
    // nothing has reached the authority.
    checkXmlFolder("DiretorioXmlDestinatario");
    inutilizacao_ = {};
    // storeVoiding builds its file name from this id, so it must be set before the answer is
    // handled.
    inutilizacao_.id = id.mid(2);
    const QString kept = QDir(DiretorioXmlDestinatario()).filePath(inutilizacao_.id + QStringLiteral("-inu-assinado.xml"));
    const QByteArray earlier = readAll(kept); // an attempt whose answer was lost
    // A copy left by an earlier attempt is not overwritten, since that request may be the one the
    // authority accepted. A new copy is written before the call, so it exists even if the answer
    // never arrives.
    if (earlier.isEmpty())
        writeAtomically(kept, xml::declaration + message);
    // Set before the call and cleared only after the answer has been parsed, so an exception from
    // either step leaves it true and the kept copy in place.
    inutilizacao_.pendente = true;
    const QByteArray reply = callNfe(QStringLiteral("NFeInutilizacao4"), QStringLiteral("nfeInutilizacaoNF"),
                                     QStringLiteral("retInutNFe"), authoriser, message);
    const QString cStat = asFiscalError([&] {
        return xml::Document::parse(reply, QStringLiteral("resposta da inutilização")).root().findText(QStringLiteral("cStat")).trimmed();
    });
    inutilizacao_.pendente = false;
    if (cStat == QLatin1String("102"))
        storeVoiding(message, reply);
    else if (cStat == QLatin1String("256") && !earlier.isEmpty())
        storeVoiding(xml::withoutDeclaration(earlier), reply);
    QFile::remove(kept);
    return QString::fromUtf8(reply);
}

// Works on the id that inutilizacaoAt has just set. As with a cancellation, a failed write ends up
// in erro and is not thrown, because the range is already voided.
void NfeCore::storeVoiding(const QByteArray& inutNFe, const QByteArray& retInutNFe)
{
    const QString file = QDir(DiretorioXmlDestinatario()).filePath(inutilizacao_.id + QStringLiteral("-inu.xml"));
    try {
        // "ProcInutNFe": the root name the schema declares
        writeRecord(file, "ProcInutNFe", "4.00", inutNFe, retInutNFe, QStringLiteral("procInutNFe_v4.00.xsd"));
        inutilizacao_.arquivo = file;
    } catch (const std::exception& e) {
        inutilizacao_.erro = QStringLiteral("Inutilização %1 homologada, mas %2 não foi gravado: %3")
                                 .arg(inutilizacao_.id, file, QString::fromUtf8(e.what()));
    }
}

} // namespace fiscal
