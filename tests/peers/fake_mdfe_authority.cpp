/*
 * Plays the authority's side of the MDF-e services: answer() picks a handler by service name, and
 * the handler parses the message, checks it and writes its reply as concatenated XML. In
 * reception() and event() a cStat of 0 means "not refused so far": the first check to fail sets it
 * and the later ones skip themselves. Their results go into maps keyed by environment and access
 * key, which query() reads back, so a manifest must be received before an event or a query can
 * find it. Both handlers draw protocol numbers from the one counter protocol_, while status() uses
 * no memory at all.
 */
#include "tests/peers/fake_mdfe_authority.h"
#include "platform/xml/document.h"
#include "platform/xml/element.h"
#include "platform/xml/schema.h"
#include "tests/support/reference_files.h"
#include <functional>

namespace peers {

namespace {

// The leading space lets it follow an attribute directly inside a start tag.
const QByteArray ns = " xmlns=\"http://www.portalfiscal.inf.br/mdfe\"";
const QByteArray verAplic = "<verAplic>RS20260101</verAplic>";

QByteArray head(const QString& tpAmb) { return "<tpAmb>" + tpAmb.toUtf8() + "</tpAmb>"; }

QString textOf(const xml::Node& parent, const char* name) { return parent.child(QLatin1String(name)).text(); }

// The message's own checks, in the published order: the schema (215, `valida` raising), the signature (297), the
// environment (252). False with cStat and motivo set on the first refusal.
bool passesOwnChecks(const std::function<void()>& valida, const QString& tpAmb, const MdfeAuthority::Context& context,
                     int& cStat, QByteArray& motivo)
{
    // The exception ends here and becomes a code, so the caller goes on with the fields it has
    // already read and can still name the key and environment in its refusal.
    try {
        valida();
    } catch (const std::exception& e) {
        cStat = 215;
        motivo = "Rejeição: Falha no schema XML [" + QByteArray(e.what()) + "]";
        return false;
    }
    if (!context.signatureVerified) {
        cStat = 297;
        motivo = "Rejeição: Assinatura difere do calculado";
        return false;
    }
    // Compared as text: a served environment of 1 accepts only "1", and 0 turns the check off.
    if (context.servedEnvironment != 0 && tpAmb != QString::number(context.servedEnvironment)) {
        cStat = 252;
        motivo = "Rejeição: Ambiente informado diverge do Ambiente de recebimento";
        return false;
    }
    return true;
}

} // namespace

// The query gets no context, so neither the signature nor the served environment plays a part in
// its answer.
QByteArray MdfeAuthority::answer(const QString& service, const QByteArray& message, const Context& context)
{
    if (service == QLatin1String("MDFeRecepcaoSinc"))
        return reception(message, context);
    if (service == QLatin1String("MDFeConsulta"))
        return query(message);
    if (service == QLatin1String("MDFeRecepcaoEvento"))
        return event(message, context);
    // Any other service name is answered as a status request.
    return status(message, context);
}

QByteArray MdfeAuthority::reception(const QByteArray& message, const Context& context)
{
    // These defaults fill the reply when the message cannot be parsed far enough to give its own
    // values.
    QString key, cUF = QStringLiteral("50"), tpAmb = QStringLiteral("2"), digest;
    int cStat = 0;
    QByteArray motivo;
    try {
        xml::Document doc = xml::Document::parse(message, QStringLiteral("MDFe"));
        const xml::Node inf = doc.root().child(QStringLiteral("infMDFe"));
        const xml::Node ide = inf.child(QStringLiteral("ide"));
        const QString id = inf.attribute(QStringLiteral("Id"));
        // Drops the four letters of "MDFe"; whether they really were that prefix is checked with
        // the composition below.
        key = id.mid(4);
        tpAmb = textOf(ide, "tpAmb");
        cUF = textOf(ide, "cUF");
        digest = doc.root().child(QStringLiteral("Signature")).findText(QStringLiteral("DigestValue"));
        // The returned bool is not needed, since cStat carries the outcome. The reading below runs
        // even after a refusal, and only the checks on it are skipped.
        passesOwnChecks(
            [&] {
                xml::Schemas::validate(doc, tests::mdfeSchemaDir() + QStringLiteral("/mdfe_v3.00.xsd"), QStringLiteral("MDFe"));
            },
            tpAmb, context, cStat, motivo);
        const QString dhEmi = textOf(ide, "dhEmi");
        // Rebuilds the first 43 characters of the key: state 2, year and month 4, CNPJ 14, model
        // 2, series 3, number 9, emission type 1, code 8. A dhEmi starting "2026-01" gives "2601",
        // and a series "1" is padded to "001", because the XML carries these numbers without the
        // key's leading zeros.
        const QString composed = cUF.rightJustified(2, '0') + dhEmi.mid(2, 2) + dhEmi.mid(5, 2)
                                 + textOf(inf.child(QStringLiteral("emit")), "CNPJ").rightJustified(14, '0')
                                 + textOf(ide, "mod").rightJustified(2, '0') + textOf(ide, "serie").rightJustified(3, '0')
                                 + textOf(ide, "nMDF").rightJustified(9, '0') + textOf(ide, "tpEmis")
                                 + textOf(ide, "cMDF").rightJustified(8, '0');
        const QString cDV = textOf(ide, "cDV");
        // mid(43) takes everything after the 43rd character, so a key that is too long fails here
        // as well as one with another digit.
        if (!cStat && (!id.startsWith(QLatin1String("MDFe")) || key.left(43) != composed || key.mid(43) != cDV)) {
            cStat = 227;
            motivo = "Rejeição: Erro na composição do Campo ID (a chave não é a composição dos campos do MDF-e)";
        }
        // Reached only when the key and cDV agree, so this tells a digit that is wrong in both
        // places from a key that does not match its fields.
        if (!cStat && cDV != authorityKeyDigit(composed)) {
            cStat = 253;
            motivo = "Rejeição: Dígito Verificador da chave de acesso composta inválido";
        }
    } catch (const std::exception&) {
        // Replaces whatever code was set before the exception; the key may still be empty at this
        // point.
        cStat = 215;
        motivo = "Rejeição: Falha no schema XML (a mensagem não é um MDF-e legível)";
    }
    // The environment is part of the memory key, so the same access key can be authorised once in
    // each environment without being a duplicate.
    const QString memoryKey = tpAmb + '|' + key;
    if (!cStat && authorised.contains(memoryKey)) {
        const Authorised& a = authorised[memoryKey];
        cStat = 204;
        motivo = "Rejeição: Duplicidade de MDF-e [nProt:" + a.nProt.toUtf8() + "][dhAut:" + a.dhRecbto.toUtf8() + "]";
    }
    // 539: the emitter, model, series and number (key characters 7 to 34) authorised under another key.
    if (!cStat && key.size() == 44)
        for (auto it = authorised.constBegin(); it != authorised.constEnd(); ++it) {
            // The part after the bar is the access key. Its 28 characters from index 6 are CNPJ
            // 14, model 2, series 3 and number 9, so keys that differ only in state, month,
            // emission type, code or check digit still collide.
            const QString other = it.key().section(u'|', 1);
            if (it.key().section(u'|', 0, 0) == tpAmb && other != key && other.mid(6, 28) == key.mid(6, 28)) {
                cStat = 539;
                motivo = "Rejeição: Duplicidade de MDF-e, com diferença na Chave de Acesso [chMDFe:" + other.toUtf8()
                         + "][nProt:" + it->nProt.toUtf8() + "]";
                break;
            }
        }
    // The scripted code applies only to a manifest that passed every check, so a test cannot
    // script an authorisation for a broken one. A code without an entry gets the generic reason.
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
    // Only an authorisation or a denial uses up a protocol number, the first being
    // 950260000000101. Scripted answers such as 103 or 104 carry none and leave nothing for the
    // query to find.
    const bool withProtocol = cStat == 100 || cStat == 110;
    const QString nProt = withProtocol ? QString::number(qlonglong(++protocol_)) : QString();
    QByteArray prot;
    if (withProtocol) {
        // Built apart from the reply because the same bytes are also stored, and query() must
        // return the protocol exactly as it was first sent. It declares its own namespace, so it
        // stands alone in either place.
        prot = "<protMDFe versao=\"3.00\"" + ns + "><infProt>" + head(tpAmb) + verAplic + "<chMDFe>" + key.toUtf8()
               + "</chMDFe><dhRecbto>" + context.now.toUtf8() + "</dhRecbto><nProt>" + nProt.toUtf8()
               + "</nProt><digVal>" + digest.toUtf8() + "</digVal><cStat>" + QByteArray::number(cStat)
               + "</cStat><xMotivo>" + motivo + "</xMotivo></infProt></protMDFe>";
        r += prot;
    }
    r += "</retMDFe>";
    // Refusals are noted here too, each overwriting the key's previous answer. An unreadable
    // message has no key to file it under.
    if (!key.isEmpty())
        answered[memoryKey] = cStat;
    // A denial does not block the key: the duplicate checks above look only at authorised, so the
    // same manifest can be sent again and judged anew.
    if (cStat == 110)
        denied[memoryKey] = prot;
    // The values follow the member order of Authorised. The time is the one written into the
    // protocol, so a later 204 quotes the same dhAut.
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
        // Both fields are read before the schema check, so a 215 answer still names the
        // environment and state of the request when they could be read.
        tpAmb = doc.root().findText(QStringLiteral("tpAmb"));
        key = doc.root().findText(QStringLiteral("chMDFe"));
        xml::Schemas::validate(doc, tests::mdfeSchemaDir() + QStringLiteral("/consSitMDFe_v3.00.xsd"),
                               QStringLiteral("consSitMDFe"));
    } catch (const std::exception& e) {
        refusal = "<cStat>215</cStat><xMotivo>Rejeição: Falha no schema XML [" + QByteArray(e.what()) + "]</xMotivo>";
    }
    // A key of full length gives its first two digits, "50" for one that begins with 50; any other
    // length falls back to 43.
    const QByteArray cUF = "<cUF>" + (key.size() == 44 ? key.left(2).toUtf8() : QByteArray("43")) + "</cUF>";
    QByteArray r = "<retConsSitMDFe versao=\"3.00\"" + ns + ">" + head(tpAmb) + verAplic;
    const QString memoryKey = tpAmb + '|' + key;
    if (!refusal.isEmpty())
        r += refusal + cUF;
    else if (authorised.contains(memoryKey)) {
        // Cancellation is looked for first, but the order decides nothing between the two types,
        // as event() refuses a closing after a cancellation and the reverse.
        const QByteArray estado = registeredEvent(memoryKey, QStringLiteral("110111"))
                                      ? "<cStat>101</cStat><xMotivo>Cancelamento de MDF-e homologado</xMotivo>"
                                  : registeredEvent(memoryKey, QStringLiteral("110112"))
                                      ? "<cStat>132</cStat><xMotivo>Encerramento de MDF-e homologado</xMotivo>"
                                      : "<cStat>100</cStat><xMotivo>Autorizado o uso do MDF-e</xMotivo>";
        r += estado + cUF + authorised[memoryKey].protocol;
        // The stored event may begin with an XML declaration, which is not allowed inside another
        // element, so it is stripped before nesting. Each event is followed by the reply it got.
        for (const Event& e : events.value(memoryKey))
            r += "<procEventoMDFe versao=\"3.00\">" + xml::withoutDeclaration(e.evento) + e.retEvento + "</procEventoMDFe>";
    }
    else if (denied.contains(memoryKey))
        r += "<cStat>110</cStat><xMotivo>Uso Denegado</xMotivo>" + cUF + denied[memoryKey];
    else
        r += "<cStat>217</cStat><xMotivo>Rejeição: MDF-e não consta na base de dados da SEFAZ</xMotivo>" + cUF;
    return r + "</retConsSitMDFe>";
}

// Returns the first event of that type, or null when the manifest has none. The pointer leads into
// the list held in events, so it must not be kept across a change to that map.
const MdfeAuthority::Event* MdfeAuthority::registeredEvent(const QString& memoryKey, const QString& tpEvento) const
{
    const auto it = events.constFind(memoryKey);
    if (it == events.constEnd())
        return nullptr;
    for (const Event& e : *it)
        if (e.tpEvento == tpEvento)
            return &e;
    return nullptr;
}

// Runs the checks in order, with the first refusal standing, and stores the event with its own
// reply only when none refused it.
QByteArray MdfeAuthority::event(const QByteArray& message, const Context& context)
{
    QString key, tpAmb = QStringLiteral("2"), tpEvento, cOrgao = QStringLiteral("50");
    int nSeq = 0, cStat = 0;
    QByteArray motivo;
    try {
        xml::Document doc = xml::Document::parse(message, QStringLiteral("eventoMDFe"));
        const xml::Node inf = doc.root().child(QStringLiteral("infEvento"));
        key = textOf(inf, "chMDFe");
        tpAmb = textOf(inf, "tpAmb");
        tpEvento = textOf(inf, "tpEvento");
        cOrgao = textOf(inf, "cOrgao");
        nSeq = textOf(inf, "nSeqEvento").toInt();
        // The type's own element is the first child of detEvento; the second schema check and the
        // protocol comparison both use it.
        const xml::Node detail = inf.child(QStringLiteral("detEvento")).firstChild();
        passesOwnChecks(
            [&] {
                xml::Schemas::validate(doc, tests::mdfeSchemaDir() + QStringLiteral("/eventoMDFe_v3.00.xsd"),
                                       QStringLiteral("eventoMDFe"));
                // An unknown type gets no detail schema here. It passes on the envelope alone and
                // is refused by its own code 629 further down.
                const char* schema = tpEvento == QLatin1String("110111")   ? "/evCancMDFe_v3.00.xsd"
                                     : tpEvento == QLatin1String("110112") ? "/evEncMDFe_v3.00.xsd"
                                                                           : nullptr;
                if (schema)
                    xml::Schemas::validateElement(detail, tests::mdfeSchemaDir() + QLatin1String(schema),
                                                  QStringLiteral("detalhe do evento"));
            },
            tpAmb, context, cStat, motivo);
        if (!cStat && cOrgao != key.left(2)) {
            cStat = 677;
            motivo = "Rejeição: Órgão de recepção do evento (cOrgao) não é a UF da chave de acesso";
        }
        const QString id = inf.attribute(QStringLiteral("Id"));
        // The sequence is accepted with two digits or three: for nSeqEvento 1 the Id may end in
        // "01" or "001" after the type and key.
        if (!cStat && id != QStringLiteral("ID%1%2%3").arg(tpEvento, key).arg(nSeq, 2, 10, QLatin1Char('0'))
            && id != QStringLiteral("ID%1%2%3").arg(tpEvento, key).arg(nSeq, 3, 10, QLatin1Char('0'))) {
            cStat = 628;
            motivo = "Rejeição: Erro Atributo ID do evento não corresponde à concatenação dos campos (ID + tpEvento + "
                     "chave + nSeqEvento)";
        }
        if (!cStat && tpEvento != QLatin1String("110111") && tpEvento != QLatin1String("110112")) {
            cStat = 629;
            motivo = "Rejeição: Tipo de evento não é aceito por este serviço";
        }
        if (!cStat && textOf(inf, "CNPJ") != key.mid(6, 14)) {
            cStat = 632;
            motivo = "Rejeição: O autor do evento (CNPJ) não é o emitente do MDF-e";
        }
        const QString memoryKey = tpAmb + '|' + key;
        const auto found = authorised.constFind(memoryKey);
        if (!cStat && found == authorised.constEnd()) {
            cStat = 217;
            motivo = "Rejeição: MDF-e não consta na base de dados da SEFAZ";
        }
        // found is dereferenced only while cStat is 0, which the check above guarantees to mean
        // that it is not the end iterator.
        if (!cStat && detail.child(QStringLiteral("nProt")).text() != found->nProt) {
            cStat = 222;
            motivo = "Rejeição: Protocolo de Autorização de Uso difere do cadastrado";
        }
        // 135 and 155 are the two outcomes that register, so only other scripted values act as
        // refusals.
        if (!cStat && eventStatus != 135 && eventStatus != 155) {
            cStat = eventStatus;
            motivo = "Rejeição (código programado no teste)";
        }
        // Type and sequence must both match, so a second event of the same type under another
        // sequence is not a duplicate.
        if (!cStat)
            for (const Event& e : events.value(memoryKey))
                if (e.tpEvento == tpEvento && e.nSeqEvento == nSeq) {
                    cStat = 631;
                    motivo = "Rejeição: Duplicidade de evento [nProt:" + e.nProt.toUtf8() + "][dhRegEvento:"
                             + e.dhRegEvento.toUtf8() + "]";
                }
        if (!cStat && tpEvento == QLatin1String("110111") && registeredEvent(memoryKey, QStringLiteral("110112"))) {
            cStat = 609;
            motivo = "Rejeição: MDF-e encerrado não pode ser cancelado";
        }
        if (!cStat && tpEvento == QLatin1String("110112") && registeredEvent(memoryKey, QStringLiteral("110111"))) {
            cStat = 218;
            motivo = "Rejeição: MDF-e já está cancelado na base de dados da SEFAZ";
        }
    } catch (const std::exception&) {
        cStat = 215;
        motivo = "Rejeição: Falha no schema XML (o evento não é legível)";
    }
    // Taken before cStat receives its success code, because from then on 0 no longer marks
    // acceptance.
    const bool registra = !cStat;
    // A scripted 155 concerns cancellations only; a closing under the same script is answered 135.
    if (registra && eventStatus == 155 && tpEvento == QLatin1String("110111")) {
        // registered all the same, past the cancellation's deadline
        cStat = 155;
        motivo = "Cancelamento homologado fora de prazo";
    } else if (registra) {
        cStat = 135;
        motivo = "Evento registrado e vinculado a MDF-e";
    }
    const QString nProt = registra ? QString::number(qlonglong(++protocol_)) : QString();
    QByteArray r = "<retEventoMDFe versao=\"3.00\"" + ns + "><infEvento>" + head(tpAmb) + verAplic + "<cOrgao>"
                   + cOrgao.toUtf8() + "</cOrgao><cStat>" + QByteArray::number(cStat) + "</cStat><xMotivo>" + motivo
                   + "</xMotivo>";
    // Other types were refused above, so whatever is not a cancellation here is a closing.
    if (registra)
        r += "<chMDFe>" + key.toUtf8() + "</chMDFe><tpEvento>" + tpEvento.toUtf8() + "</tpEvento><xEvento>"
             + (tpEvento == QLatin1String("110111") ? "Cancelamento" : "Encerramento") + "</xEvento><nSeqEvento>"
             + QByteArray::number(nSeq) + "</nSeqEvento><dhRegEvento>" + context.now.toUtf8() + "</dhRegEvento><nProt>"
             + nProt.toUtf8() + "</nProt>";
    r += "</infEvento></retEventoMDFe>";
    // Stored once the reply is complete, as query() sends it back whole. The first event of a
    // manifest creates its list.
    if (registra)
        events[tpAmb + '|' + key].push_back({tpEvento, nSeq, nProt, context.now, message, r});
    return r;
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
    // A schema refusal stands, since tpAmb may then be only the default and says nothing about the
    // sender's environment.
    if (cStat != 215 && context.servedEnvironment != 0 && tpAmb != QString::number(context.servedEnvironment)) {
        cStat = 252;
        motivo = "Rejeição: Ambiente informado diverge do Ambiente de recebimento";
    }
    return "<retConsStatServMDFe versao=\"3.00\"" + ns + ">" + head(tpAmb) + verAplic + "<cStat>"
           + QByteArray::number(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo><cUF>43</cUF><dhRecbto>"
           + context.now.toUtf8() + "</dhRecbto><tMed>1</tMed></retConsStatServMDFe>";
}

} // namespace peers
