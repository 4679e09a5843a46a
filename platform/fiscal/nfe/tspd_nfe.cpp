/*
 * Takes a TX2 batch through conversion, signing and sending, and joins each signed note to the
 * protocol the authority returns. EnviarNF writes the signed copy "-nfe-assinado.xml" before it
 * posts; settle later pairs that copy with a protNFe from the batch reply, the receipt or the
 * consultation and then removes it. In EPEC mode an event is registered instead, and the component
 * makes up a receipt of its own that ConsultarRecibo answers from memory. What became of a note's
 * file is left in arquivos_ under its key, apart from the reply text handed to the caller.
 */
#include "platform/fiscal/nfe/tspd_nfe.h"
#include "platform/fiscal/core/authority_service.h"
#include "platform/fiscal/core/certificate.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/nfe/nfe_tx2.h"
#include "platform/fiscal/core/server_list.h"
#include "platform/fiscal/core/stored_files.h"
#include "platform/fiscal/core/tx2_reader.h"
#include "platform/fiscal/core/xml_failure.h"
#include "platform/xml/document.h"
#include "platform/xml/element.h"
#include "platform/xml/schema.h"
#include "platform/xml/signature.h"
#include "platform/xml/xml_error.h"
#include <QDateTime>
#include <algorithm>
#include <cstdlib>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace fiscal {

namespace {

// Protocol answers that give a note its file: authorised (100, 150 out of time) or denied.
bool withFile(const QString& cStat)
{
    // settle deletes the kept signed copy for a code outside this list, so a further code that
    // gives a note its file has to be entered here.
    static const QStringList codes = {QStringLiteral("100"), QStringLiteral("150"), QStringLiteral("110"),
                                      QStringLiteral("205"), QStringLiteral("301"), QStringLiteral("302"),
                                      QStringLiteral("303")};
    return codes.contains(cStat);
}

// The NFe elements of a batch, each with the namespaces in scope where it stood.
std::vector<QByteArray> notesOf(const QByteArray& batch, const xml::Document& doc)
{
    // The namespace usually stands on enviNFe; a note cut out without it would no longer parse
    // alone as an NFe, and its signature is computed with that namespace.
    return xml::Document::childrenInScope(batch, doc.root(), QStringLiteral("NFe"));
}

// The current instant in the offset of a layout time ("2026-12-01T09:30:00-04:00"), as the layout writes it.
QString nowInOffsetOf(const QString& layoutTime)
{
    // An empty or unreadable time falls back to this machine's offset; registerEpec relies on that
    // when it passes {}.
    const QDateTime reference = QDateTime::fromString(layoutTime.trimmed(), Qt::ISODate);
    const int offset = reference.isValid() ? reference.offsetFromUtc() : QDateTime::currentDateTime().offsetFromUtc();
    const QDateTime now = QDateTime::currentDateTimeUtc().toOffsetFromUtc(offset);
    // The sign is written apart, so the arithmetic runs on the absolute offset: -14400 seconds
    // gives 240 minutes and "-04:00", -12600 gives 210 and "-03:30".
    const int minutes = std::abs(offset) / 60;
    return now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? u'-' : u'+')
           + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// EPEC answers that register the event (135 linked, 136 not linked to a note yet).
bool epecRegistered(const QString& cStat) { return cStat == QLatin1String("135") || cStat == QLatin1String("136"); }

} // namespace

// Goes out as verAplic in the EPEC event and in the replies registerEpec composes.
const char* const TspdNFe::versaoAplicativo = "TALMO-NFE 4.00";

TspdNFe::TspdNFe() = default;
TspdNFe::~TspdNFe() = default;

// The converted notes stay in convertido_ beside the returned string, which lets AssinarNota sign
// them without parsing the batch again; the next conversion replaces them. The unnamed last
// argument has no effect.
QString TspdNFe::ConverterLoteParaXml(const QString& lote, TTipoLayout layout, const QString& versaoEsquema, bool)
{
    if (layout != lkTXTDataSet)
        throw FiscalError(QStringLiteral("Leiaute do lote não suportado; o componente lê só lkTXTDataSet"));
    if (versaoEsquema.compare(QLatin1String("pl_009o"), Qt::CaseInsensitive) != 0)
        throw FiscalError(
            QStringLiteral("Pacote de schemas \"%1\" não suportado; o componente gera o pl_009o (NFe 4.00)").arg(versaoEsquema));
    std::vector<NfeConvertida> notes = convertNfeTx2Batch(lote);
    std::vector<QByteArray> xmls;
    xmls.reserve(notes.size());
    for (NfeConvertida& n : notes) {
        // Kept by key because the settings are not in the XML; goesToAuthoriser looks them up when
        // the note is sent.
        configuracoes_.insert(n.chave, n.configuracoes);
        xmls.push_back(std::move(n.nfe));
    }
    // Has to be built before xmls is moved into notas on the next line, or the batch would come
    // out empty.
    convertido_.lote = QString::fromUtf8(nfeBatch(QStringLiteral("1"), xmls));
    convertido_.notas = std::move(xmls);
    return convertido_.lote;
}

// Signs the infNFe of each note and wraps the results in a new batch. Both paths end in
// validarLote, so a batch that breaks the schema is thrown, not returned.
QString TspdNFe::AssinarNota(const QString& xmlLote)
{
    const xml::SigningKey& key = certificate().key();
    // Compares the string data's address, not its text: a caller that edits its copy detaches it
    // and takes the parsing path below, as does an equal string built elsewhere. Two null strings
    // count as shared, so without the isNull test a null input before a conversion would sign an
    // empty list.
    if (xmlLote.isSharedWith(convertido_.lote) && !xmlLote.isNull()) {
        // The string handed out by the conversion, unchanged: its notes are known.
        const QByteArray signedBatch = asFiscalError([&] {
            // Each note gets a declaration to be a document of its own for signing and loses it
            // again afterwards, since XML allows a declaration at the start of a document but not
            // inside enviNFe.
            std::vector<QByteArray> notes;
            for (const QByteArray& n : convertido_.notas)
                notes.push_back(
                    xml::withoutDeclaration(xml::signElement(xml::declaration + n, QStringLiteral("infNFe"), key)));
            return nfeBatch(QStringLiteral("1"), notes);
        });
        validarLote(signedBatch);
        return QString::fromUtf8(signedBatch);
    }
    const QByteArray batch = xmlLote.toUtf8();
    const QByteArray signedBatch = asFiscalError([&] {
        xml::Document doc = xml::Document::parse(batch, QStringLiteral("lote de NFe"));
        // An nfeProc also has an NFe child, so without this test a note already joined to its
        // protocol would be signed again into a new batch.
        if (doc.root().name() != QLatin1String("enviNFe"))
            throw FiscalError(QStringLiteral("O XML a assinar não é um lote enviNFe (elemento %1)").arg(doc.root().name()));
        std::vector<QByteArray> notes;
        for (const QByteArray& n : notesOf(batch, doc))
            notes.push_back(
                xml::withoutDeclaration(xml::signElement(xml::declaration + n, QStringLiteral("infNFe"), key)));
        // The idLote of the text is carried over, while the shortcut above uses the "1" the
        // conversion wrote.
        return nfeBatch(doc.root().child(QStringLiteral("idLote")).text().trimmed(), notes);
    });
    validarLote(signedBatch);
    return QString::fromUtf8(signedBatch);
}

// Called on what AssinarNota returns and again on what EnviarNF receives, because the text passes
// through the caller's hands in between.
void TspdNFe::validarLote(const QByteArray& lote)
{
    const QString schema = schemaFile(QStringLiteral("enviNFe_v4.00.xsd"));
    asFiscalError([&] {
        xml::Schemas::validate(lote, schema, QStringLiteral("lote de NFe"));
        return 0;
    });
}

// The SVC modes name their contingency service; the other modes, moEPEC included, pass an empty
// string and so get the state's own authoriser.
QString TspdNFe::authoriserFor(const QString& uf)
{
    return serverFor(uf, ModoOperacao() == moSVCRS ? QStringLiteral("SVC-RS") : ModoOperacao() == moSVCAN ? QStringLiteral("SVC-AN") : QString());
}

// An empty authoriser means it is chosen from uf and the operating mode; registerEpec names "AN"
// and leaves uf empty.
QByteArray TspdNFe::call(const QString& service, const QString& method, const QString& reply, const QString& uf,
                         const QByteArray& message, const QString& authoriser)
{
    return callNfe(service, method, reply, authoriser.isEmpty() ? authoriserFor(uf) : authoriser, message);
}

void TspdNFe::checkXmlFolder() const { FiscalComponent::checkXmlFolder("DiretorioXmlDestinatario"); }

// The suffix tells a note's state in the folder: "-nfe-assinado.xml" is sent and not settled,
// "-nfe.xml" is the final file or the contingency note, "-epec.xml" is the registered event with
// its answer.
QString TspdNFe::xmlFile(const QString& key, const char* suffix) const
{
    return QDir(DiretorioXmlDestinatario()).filePath(key + QLatin1String(suffix));
}

// Checks the whole batch first, then keeps the signed copies, then posts. A refusal in the checks
// comes before the first note file is written, so the batch can be corrected and sent again.
QString TspdNFe::EnviarNF(const QString& numeroLote, const QString& xmlLoteAssinado, bool sincrono)
{
    // Comes first because the signed copies must have a place on disk before the post.
    checkXmlFolder();
    const QByteArray batch = xmlLoteAssinado.toUtf8();
    validarLote(batch);
    std::vector<Note> notes;
    asFiscalError([&] {
        xml::Document doc = xml::Document::parse(batch, QStringLiteral("lote de NFe"));
        // elements[i] and nodes[i] are the same note: both lists hold the root's NFe children in
        // document order. The bytes are what is sent and kept, the nodes serve for reading.
        const std::vector<QByteArray> elements = notesOf(batch, doc);
        const std::vector<xml::Node> nodes = doc.root().children(QStringLiteral("NFe"));
        for (size_t i = 0; i < nodes.size(); ++i) {
            const xml::Node inf = nodes[i].child(QStringLiteral("infNFe"));
            // Id is "NFe" followed by the 44 digits of the key, so dropping three characters
            // leaves the key.
            const QString key = inf.attribute(QStringLiteral("Id")).mid(3);
            if (!nodes[i].child(QStringLiteral("Signature")))
                throw FiscalError(QStringLiteral("A NFe %1 não está assinada; nada foi enviado").arg(key));
            const QString ambiente = inf.child(QStringLiteral("ide")).child(QStringLiteral("tpAmb")).text();
            if (ambiente != QString::number(tpAmb()))
                throw FiscalError(
                    QStringLiteral("A NFe %1 é do ambiente tpAmb %2 e o componente está no ambiente %3; nada foi enviado")
                        .arg(key, ambiente)
                        .arg(tpAmb()));
            notes.push_back({key, elements[i]});
        }
        return 0;
    });
    if (notes.empty())
        throw FiscalError(QStringLiteral("O lote não traz nenhuma NFe; nada foi enviado"));
    // The key opens with the state's code, "35" for SP. A batch goes to one authoriser, hence the
    // refusal of mixed states below.
    const QString uf = ufSigla(notes.front().key.left(2));
    for (const Note& n : notes)
        if (n.key.left(2) != notes.front().key.left(2))
            throw FiscalError(QStringLiteral("O lote mistura NFe de UF %1 e %2; nada foi enviado")
                                  .arg(notes.front().key.left(2), n.key.left(2)));
    // A batch must be all of one kind. With three notes, a count of 0 registers three events, 3
    // falls through to the ordinary send, and 1 or 2 is refused.
    if (ModoOperacao() == moEPEC) {
        const auto toAuthoriser =
            std::count_if(notes.begin(), notes.end(), [this](const Note& n) { return goesToAuthoriser(n); });
        // Returns before any signed copy is kept; registerEpec writes its own files and answers
        // with a receipt, so the caller goes on to ConsultarRecibo as after an ordinary send.
        if (toAuthoriser == 0)
            return QString::fromUtf8(registerEpec(notes, numeroLote));
        if (std::size_t(toAuthoriser) != notes.size())
            throw FiscalError(QStringLiteral("O lote mistura NFe para o evento EPEC (tpEmis 4, sem EPEC registrado) e NFe "
                                             "para a autorizadora; envie-as em lotes separados; nada foi enviado"));
    }

    // Each note's signed bytes are kept before the post, so that a protocol of a later receipt or
    // consultation can be paired with them; a kept copy of another content belongs to an unanswered send.
    certificate();
    // All notes are compared before the next loop overwrites a copy, so a refusal over the third
    // note leaves the copies of the first two as they were.
    for (const Note& n : notes) {
        const QString kept = xmlFile(n.key, "-nfe-assinado.xml");
        if (!QFileInfo::exists(kept))
            continue;
        // The signature's digest covers infNFe, so sending the same content again passes even if
        // the bytes around it differ.
        const QString keptDigest = asFiscalError([&] { return digestOf(readAll(kept), kept); });
        const QString sending = asFiscalError([&] { return digestOf(n.bytes, QStringLiteral("NFe")); });
        if (keptDigest != sending)
            throw FiscalError(QStringLiteral("A NFe %1 tem um envio anterior sem resposta da SEFAZ, de outro conteúdo "
                                             "(guardado em %2): consulte a NFe na SEFAZ antes de enviá-la "
                                             "novamente; nada foi enviado")
                                  .arg(n.key, kept),
                              true);
    }
    std::vector<QByteArray> elements;
    for (const Note& n : notes) {
        writeAtomically(xmlFile(n.key, "-nfe-assinado.xml"), xml::declaration + n.bytes);
        elements.push_back(n.bytes);
        // The outcome of an earlier attempt is dropped, so it can't be taken for the result of
        // this send.
        arquivos_.remove(n.key);
    }
    QByteArray message = nfeBatch(numeroLote.trimmed(), elements);
    // The search text must match what nfeBatch writes to the letter; if it doesn't, nothing is
    // replaced and the batch goes out as asynchronous. Text inside a note can't match, since "<"
    // is escaped there.
    if (sincrono)
        message.replace("<indSinc>0</indSinc>", "<indSinc>1</indSinc>");
    // If this throws, the signed copies stay: the authority may have taken the notes, and the
    // digest check above depends on those copies at the next attempt.
    const QByteArray reply = call(QStringLiteral("NFeAutorizacao4"), QStringLiteral("nfeAutorizacaoLote"),
                                  QStringLiteral("retEnviNFe"), uf, message);
    // An answer without a cStat matches none of the branches and leaves the copies in place, as
    // the fate of the notes is still open.
    asFiscalError([&] {
        xml::Document doc = xml::Document::parse(reply, QStringLiteral("resposta da recepção do lote"));
        const QString cStat = doc.root().child(QStringLiteral("cStat")).text().trimmed();
        if (cStat == QLatin1String("103")) {
            // The state is remembered by receipt number because ConsultarRecibo is given the
            // number alone and must ask the same state's authoriser.
            recibos_.insert(doc.root().findText(QStringLiteral("nRec")).trimmed(), uf);
        } else if (cStat == QLatin1String("104")) {
            // The batch was processed at once, so the protocols are already in this reply and
            // there is no receipt to consult.
            for (const xml::Node& p : doc.root().children(QStringLiteral("protNFe")))
                settle(reply, p);
        } else if (!cStat.isEmpty()) {
            // the batch was refused as a whole: none of its notes was taken
            for (const Note& n : notes)
                QFile::remove(xmlFile(n.key, "-nfe-assinado.xml"));
        }
        return 0;
    });
    return QString::fromUtf8(reply);
}

void TspdNFe::settle(const QByteArray& reply, const xml::Node& protocol)
{
    const xml::Node info = protocol.child(QStringLiteral("infProt"));
    const QString key = info.child(QStringLiteral("chNFe")).text().trimmed();
    const QString cStat = info.child(QStringLiteral("cStat")).text().trimmed();
    // The consultations also work with no folder set; there is then no signed copy to pair and
    // nothing to write.
    if (key.isEmpty() || DiretorioXmlDestinatario().isEmpty())
        return;
    const QString keptFile = xmlFile(key, "-nfe-assinado.xml");
    if (!withFile(cStat)) {
        QFile::remove(keptFile); // a rejected note: nothing of it stays at the authority
        return;
    }
    const QString file = xmlFile(key, "-nfe.xml");
    ArquivoAutorizado& result = arquivos_[key];
    result = {};
    // Used just to word the error messages below.
    const QString what = cStat == QLatin1String("100") || cStat == QLatin1String("150") ? QStringLiteral("autorizada")
                                                                                          : QStringLiteral("denegada");
    try {
        if (!QFileInfo::exists(keptFile))
            throw FiscalError(QStringLiteral("não há cópia assinada da NFe em %1").arg(keptFile));
        const QByteArray kept = readAll(keptFile);
        const QString digest = digestOf(kept, keptFile);
        const QString digVal = info.child(QStringLiteral("digVal")).text().trimmed();
        // digVal is the digest of the note the authority received. If it differs, the copy has
        // other content under the same key, and joining them would give a protocol to a note it
        // doesn't cover. The isEmpty test matters when both values are missing, as they would
        // otherwise compare equal.
        if (digest.isEmpty() || digest != digVal)
            throw FiscalError(QStringLiteral("a NFe guardada em %1 não é a que a SEFAZ recebeu com essa chave "
                                             "(DigestValue %2, digVal do protocolo %3)")
                                  .arg(keptFile, digest, digVal.isEmpty() ? QStringLiteral("ausente") : digVal));
        const QByteArray prot = xml::Document::elementInScope(reply, protocol);
        if (prot.isEmpty())
            throw FiscalError(QStringLiteral("o protNFe da resposta não pôde ser separado"));
        // Joined as text and not written out again from a parsed tree, so the signed bytes stay
        // exactly as they were sent.
        QByteArray proc(xml::declaration);
        proc += "<nfeProc xmlns=\"" + QByteArray(nfeNamespace) + "\" versao=\"4.00\">";
        proc += xml::withoutDeclaration(kept);
        proc += prot;
        proc += "</nfeProc>";
        // The order protects the signed copy: it is removed after the file has passed the schema
        // and been written, so a failure in either step leaves it for a later consultation to pair
        // again.
        xml::Schemas::validate(proc, schemaFile(QStringLiteral("procNFe_v4.00.xsd")), QStringLiteral("nfeProc"));
        writeAtomically(file, proc);
        QFile::remove(keptFile);
        result.arquivo = file;
    } catch (const FiscalError& e) {
        result.erro = QStringLiteral("NFe %1 %2, mas %3 não foi gravado: %4").arg(key, what, file, e.message());
    } catch (const xml::XmlError& e) {
        result.erro = QStringLiteral("NFe %1 %2, mas %3 não foi gravado: %4").arg(key, what, file, e.message());
    }
}

// Can be repeated while the authority is still working: an answer without protNFe settles nothing
// and the signed copies stay for the next call.
QString TspdNFe::ConsultarRecibo(const QString& recibo)
{
    // With digits alone let through, the number can go into the message below without escaping.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{15}$"));
    const QString nRec = recibo.trimmed();
    if (!pattern.match(nRec).hasMatch())
        throw FiscalError(QStringLiteral("Número do recibo inválido: \"%1\" (15 dígitos)").arg(recibo));
    const QByteArray message = "<consReciNFe xmlns=\"" + QByteArray(nfeNamespace) + "\" versao=\"4.00\"><tpAmb>"
                               + QByteArray::number(tpAmb()) + "</tpAmb><nRec>" + nRec.toLatin1()
                               + "</nRec></consReciNFe>";
    const QString schema = schemaFile(QStringLiteral("consReciNFe_v4.00.xsd"));
    asFiscalError([&] {
        xml::Schemas::validate(message, schema, QStringLiteral("consulta do recibo"));
        return 0;
    });
    // Looked up after the format check, so the component's own receipts need the 15 digits too,
    // and before the post, because no authority knows these numbers.
    if (const auto own = recibosEpec_.constFind(nRec); own != recibosEpec_.constEnd())
        return QString::fromUtf8(*own); // the component's receipt of EPEC events: nothing to ask
    // A receipt this component didn't record is asked for at the configured state.
    const QString uf = recibos_.value(nRec, UF());
    const QByteArray reply = call(QStringLiteral("NFeRetAutorizacao4"), QStringLiteral("nfeRetAutorizacaoLote"),
                                  QStringLiteral("retConsReciNFe"), uf, message);
    asFiscalError([&] {
        xml::Document doc = xml::Document::parse(reply, QStringLiteral("resposta da consulta do recibo"));
        for (const xml::Node& p : doc.root().children(QStringLiteral("protNFe")))
            settle(reply, p);
        return 0;
    });
    return QString::fromUtf8(reply);
}

// Also the way out when a send got no answer: whichever branch applies below, the kept copy is
// paired or removed, and the note can move on.
QString TspdNFe::ConsultarNF(const QString& chave)
{
    const QString key = checkedKey(chave);
    const QByteArray reply = consultaAt(authoriserFor(ufSigla(key.left(2))), key);
    asFiscalError([&] {
        xml::Document doc = xml::Document::parse(reply, QStringLiteral("resposta da consulta da NFe"));
        // A protocol settles the note as a receipt would. Without one, 217 (note not found) drops
        // the kept copy, which would otherwise block sending the key with changed content; other
        // answers leave it alone.
        if (const xml::Node p = doc.root().child(QStringLiteral("protNFe")))
            settle(reply, p);
        else if (doc.root().child(QStringLiteral("cStat")).text().trimmed() == QLatin1String("217")
                 && !DiretorioXmlDestinatario().isEmpty())
            QFile::remove(xmlFile(key, "-nfe-assinado.xml")); // the authority never had it
        return 0;
    });
    return QString::fromUtf8(reply);
}

QString TspdNFe::CancelarNFeEvento(const QString& aNotaID, const QString& aNumProtocolo, const QString& aJustificativa,
                                   const QString& aDataHoraEvento, int aSequenciaEvento, const QString& aFusoHorario,
                                   const QString& aIdLote)
{
    // The state is read from the key, so a note "35…" is cancelled through SP even when UF() is
    // another state.
    const QString key = checkedKey(aNotaID);
    return cancelamentoAt(authoriserFor(ufSigla(key.left(2))), key, aNumProtocolo, aJustificativa, aDataHoraEvento,
                          aSequenciaEvento, aFusoHorario, aIdLote);
}

QString TspdNFe::InutilizarNF(const QString&, const QString& aAno, const QString& aCNPJ, const QString& aModelo,
                              const QString& aSerie, const QString& aNumeroInicial, const QString& aNumeroFinal,
                              const QString& aJustificativa)
{
    // A number range has no key to read a state from, so UF() decides; the first parameter is not
    // used.
    return inutilizacaoAt(authoriserFor(UF()), aAno, aCNPJ, aModelo, aSerie, aNumeroInicial, aNumeroFinal,
                          aJustificativa);
}

// Tells an ordinary send from one that needs an EPEC event first. The "ignorarmodo" setting wins
// over the key and the folder; a key with no kept settings skips the loop.
bool TspdNFe::goesToAuthoriser(const Note& note) const
{
    for (const auto& [name, value] : configuracoes_.value(note.key))
        if (name.compare(QLatin1String("ignorarmodo"), Qt::CaseInsensitive) == 0
            && value.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
    // Position 34 is tpEmis: state 2, year and month 4, document 14, model 2, series 3 and number
    // 9 digits come before it.
    if (note.key.mid(34, 1) != QLatin1String("4"))
        return true; // another form (FS-DA's 5 included) is sent as in normal mode
    // The event file is the proof of registration, so sending the same note a second time takes it
    // to its authoriser.
    return QFileInfo::exists(xmlFile(note.key, "-epec.xml"));
}

// Builds and signs the event from the note's own fields and returns it without a declaration,
// ready to sit inside envEvento. The note's digest goes out through the pointer for the protNFe
// registerEpec composes.
QByteArray TspdNFe::epecEvent(const Note& note, QString* digest)
{
    return asFiscalError([&] {
        xml::Document doc = xml::Document::parse(xml::declaration + note.bytes, QStringLiteral("NFe"));
        const xml::Node inf = doc.root().child(QStringLiteral("infNFe"));
        const xml::Node ide = inf.child(QStringLiteral("ide"));
        const xml::Node emitter = inf.child(QStringLiteral("emit"));
        const xml::Node dest = inf.child(QStringLiteral("dest"));
        const xml::Node totals = inf.child(QStringLiteral("total")).child(QStringLiteral("ICMSTot"));
        if (!dest)
            throw FiscalError(QStringLiteral("A NFe %1 não tem destinatário: o evento EPEC não pode ser montado").arg(note.key));
        *digest = digestOf(note.bytes, QStringLiteral("NFe"));
        const auto element = [](const char* name, const QString& value) {
            return "<" + QByteArray(name) + ">" + xml::escape(value.trimmed()) + "</" + QByteArray(name) + ">";
        };
        // Takes the first of the three that is present, for the emitter and the recipient alike.
        // With none, nothing is written and the gap is left to registerEpec's schema check.
        const auto document = [&](const xml::Node& party) {
            for (const char* name : {"CNPJ", "CPF", "idEstrangeiro"})
                if (const xml::Node n = party.child(QLatin1String(name)))
                    return element(name, n.text());
            return QByteArray();
        };
        const QString dhEmi = ide.child(QStringLiteral("dhEmi")).text();
        // "ID", the event type 110140, the 44-digit key and the sequence 01 make 54 characters.
        // The type and sequence must agree with tpEvento and nSeqEvento below, and the signature
        // refers to this same id.
        const QString id = QStringLiteral("ID110140") + note.key + QStringLiteral("01");
        QByteArray out(xml::declaration);
        out += "<evento xmlns=\"" + QByteArray(nfeNamespace) + "\" versao=\"1.00\"><infEvento Id=\"" + id.toUtf8() + "\">";
        // 91 is the national environment, which matches the "AN" authoriser registerEpec posts to;
        // the emitter's state goes in cOrgaoAutor instead.
        out += "<cOrgao>91</cOrgao>" + element("tpAmb", ide.child(QStringLiteral("tpAmb")).text()) + document(emitter);
        out += element("chNFe", note.key) + element("dhEvento", nowInOffsetOf(dhEmi));
        out += "<tpEvento>110140</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>";
        out += "<detEvento versao=\"1.00\"><descEvento>EPEC</descEvento>"
               + element("cOrgaoAutor", ide.child(QStringLiteral("cUF")).text()) + "<tpAutor>1</tpAutor>"
               + element("verAplic", QString::fromLatin1(versaoAplicativo)) + element("dhEmi", dhEmi)
               + element("tpNF", ide.child(QStringLiteral("tpNF")).text())
               + element("IE", emitter.child(QStringLiteral("IE")).text());
        // The children follow the schema's sequence: UF, document, the optional IE, then the three
        // totals. Moving one would make the message fail validation.
        out += "<dest>" + element("UF", dest.child(QStringLiteral("enderDest")).child(QStringLiteral("UF")).text())
               + document(dest);
        if (const xml::Node ie = dest.child(QStringLiteral("IE")))
            out += element("IE", ie.text());
        out += element("vNF", totals.child(QStringLiteral("vNF")).text())
               + element("vICMS", totals.child(QStringLiteral("vICMS")).text())
               + element("vST", totals.child(QStringLiteral("vST")).text()) + "</dest></detEvento></infEvento></evento>";
        return xml::withoutDeclaration(xml::signEnveloped(out, id, certificate().key()));
    });
}

// Registers the events and then answers as an asynchronous send would: a retEnviNFe with cStat 103
// and a receipt whose retConsReciNFe is stored in recibosEpec_. The caller learns each note's
// result from that receipt, through ConsultarRecibo.
QByteArray TspdNFe::registerEpec(const std::vector<Note>& notes, const QString& numeroLote)
{
    const QString lote = numeroLote.trimmed().isEmpty() ? QStringLiteral("1") : numeroLote.trimmed();
    struct Pending {
        const Note* note;
        QByteArray event;
        QString digest;
    };
    std::vector<Pending> pending;
    // Every event is built and signed before the first post, so a note without a recipient stops
    // the batch while nothing is registered yet.
    for (const Note& n : notes) {
        Pending p {&n, {}, {}};
        p.event = epecEvent(n, &p.digest);
        pending.push_back(std::move(p));
    }
    const QByteArray head = "<tpAmb>" + QByteArray::number(tpAmb()) + "</tpAmb><verAplic>" + versaoAplicativo
                            + "</verAplic>";
    const QString eventSchema = schemaFile(QStringLiteral("envEPEC_v1.00.xsd"));
    const QString procSchema = schemaFile(QStringLiteral("procEPEC_v1.00.xsd"));
    QByteArray protocols;
    // Starts as the local time and takes each registration time as it comes; a note without one
    // shows the latest value known.
    QString lastTime = nowInOffsetOf({});
    // The event service takes at most 20 events a message.
    for (std::size_t start = 0; start < pending.size(); start += 20) {
        // 45 notes make the ranges 0–20, 20–40 and 40–45, so three messages, all with the same
        // idLote.
        const std::size_t end = std::min(pending.size(), start + 20);
        QByteArray message = "<envEvento xmlns=\"" + QByteArray(nfeNamespace) + "\" versao=\"1.00\"><idLote>"
                             + xml::escape(lote) + "</idLote>";
        for (std::size_t i = start; i < end; ++i)
            message += pending[i].event;
        message += "</envEvento>";
        asFiscalError([&] {
            xml::Schemas::validate(message, eventSchema, QStringLiteral("lote de eventos EPEC"));
            return 0;
        });
        const QByteArray reply = call(QStringLiteral("NFeRecepcaoEvento4"), QStringLiteral("nfeRecepcaoEvento"),
                                      QStringLiteral("retEnvEvento"), {}, message, QStringLiteral("AN"));
        asFiscalError([&] {
            xml::Document doc = xml::Document::parse(reply, QStringLiteral("resposta do evento EPEC"));
            const QString batchStat = doc.root().child(QStringLiteral("cStat")).text().trimmed();
            const QString batchReason = doc.root().child(QStringLiteral("xMotivo")).text().trimmed();
            const std::vector<xml::Node> answers = doc.root().children(QStringLiteral("retEvento"));
            // Answers are matched by key, not by position. A note without a retEvento of its own
            // takes the status and reason of the whole message, as when the message is refused
            // before its events are looked at.
            for (std::size_t i = start; i < end; ++i) {
                const Note& n = *pending[i].note;
                QString cStat = batchStat, motivo = batchReason, nProt;
                const xml::Node* answer = nullptr;
                for (const xml::Node& a : answers)
                    if (a.child(QStringLiteral("infEvento")).child(QStringLiteral("chNFe")).text().trimmed() == n.key)
                        answer = &a;
                if (answer) {
                    const xml::Node info = answer->child(QStringLiteral("infEvento"));
                    cStat = info.child(QStringLiteral("cStat")).text().trimmed();
                    motivo = info.child(QStringLiteral("xMotivo")).text().trimmed();
                    nProt = info.child(QStringLiteral("nProt")).text().trimmed();
                    if (const QString at = info.child(QStringLiteral("dhRegEvento")).text().trimmed(); !at.isEmpty())
                        lastTime = at;
                }
                // Needs the note's own answer: a status of the whole message doesn't prove this
                // event was registered, and the code below dereferences answer.
                const bool registered = answer && epecRegistered(cStat);
                if (registered) {
                    // the note stays in the folder as sent in contingency, the event with its answer beside it
                    ArquivoAutorizado& result = arquivos_[n.key];
                    result = {};
                    const QString file = xmlFile(n.key, "-nfe.xml");
                    // The event is already registered here, so a failure to store it is noted in
                    // result.erro and the remaining notes still get their turn.
                    try {
                        QByteArray proc(xml::declaration);
                        proc += "<procEventoNFe xmlns=\"" + QByteArray(nfeNamespace) + "\" versao=\"1.00\">";
                        proc += pending[i].event + xml::Document::elementInScope(reply, *answer) + "</procEventoNFe>";
                        xml::Schemas::validate(proc, procSchema, QStringLiteral("procEventoNFe"));
                        // "-epec.xml" is written last because goesToAuthoriser takes its presence
                        // as the sign that the note may go to the authoriser.
                        writeAtomically(file, xml::declaration + n.bytes);
                        writeAtomically(xmlFile(n.key, "-epec.xml"), proc);
                        result.arquivo = file;
                    } catch (const std::exception& e) {
                        result.erro = QStringLiteral("EPEC da NFe %1 registrado, mas %2 não foi gravado: %3")
                                          .arg(n.key, file, QString::fromUtf8(e.what()));
                    }
                    // The authority's code has to be put into the text before cStat changes: 135
                    // becomes cStat 124 with "(135 …)" kept in xMotivo.
                    motivo = QStringLiteral("124 - EPEC RECEBIDO PELO SISTEMA DE EVENTOS (%1 %2)").arg(cStat, motivo);
                    cStat = QStringLiteral("124");
                }
                protocols += "<protNFe versao=\"4.00\"><infProt>" + head + "<chNFe>" + n.key.toLatin1() + "</chNFe><dhRecbto>"
                             + xml::escape(lastTime) + "</dhRecbto>";
                if (registered && !nProt.isEmpty())
                    protocols += "<nProt>" + xml::escape(nProt) + "</nProt>";
                // 999 stands in when the answer had no status. The reason is cut to 255 characters
                // before escaping, so an entity such as "&amp;" can't be split.
                protocols += "<digVal>" + pending[i].digest.toLatin1() + "</digVal><cStat>"
                             + xml::escape(cStat.isEmpty() ? QStringLiteral("999") : cStat) + "</cStat><xMotivo>"
                             + xml::escape(motivo.left(255)) + "</xMotivo></infProt></protNFe>";
            }
            return 0;
        });
    }
    // The component's receipt: the state, a 9 the authorities' receipts do not carry there, a running number.
    static qint64 last = 0;
    // Shared by all instances in the process. Two calls within one second still differ: if the
    // clock says 1800000000 both times, the second gets 1800000001.
    last = std::max(last + 1, QDateTime::currentSecsSinceEpoch());
    const QString cUF = notes.front().key.left(2);
    // Two digits of state, the 9 and twelve of the number, as in "359001800000000", give the 15
    // digits ConsultarRecibo insists on.
    const QString nRec = cUF + QStringLiteral("9") + QString::number(last).rightJustified(12, u'0').right(12);
    const QByteArray ns = " xmlns=\"" + QByteArray(nfeNamespace) + "\" versao=\"4.00\"";
    // 104 says the batch was processed; whether a note was registered is told by the cStat in its
    // own protNFe.
    recibosEpec_.insert(nRec, "<retConsReciNFe" + ns + ">" + head + "<nRec>" + nRec.toLatin1()
                                  + "</nRec><cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>" + cUF.toLatin1()
                                  + "</cUF><dhRecbto>" + xml::escape(lastTime) + "</dhRecbto>" + protocols
                                  + "</retConsReciNFe>");
    // Stays 103 even if no event was registered, since the refusals are listed in the receipt's
    // answer.
    return "<retEnviNFe" + ns + ">" + head + "<cStat>103</cStat><xMotivo>Lote recebido com sucesso</xMotivo><cUF>"
           + cUF.toLatin1() + "</cUF><dhRecbto>" + xml::escape(lastTime) + "</dhRecbto><infRec><nRec>" + nRec.toLatin1()
           + "</nRec><tMed>1</tMed></infRec></retEnviNFe>";
}

// In an SVC mode this asks the contingency service and not the state's own, as a send would.
QString TspdNFe::StatusDoServico() { return statusAt(authoriserFor(UF())); }

} // namespace fiscal
