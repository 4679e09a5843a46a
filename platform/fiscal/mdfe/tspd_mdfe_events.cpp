// The MDFe component's events: the cancellation and the closing of an authorised manifest.
#include "platform/fiscal/core/certificate.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/core/server_list.h"
#include "platform/fiscal/core/xml_failure.h"
#include "platform/fiscal/mdfe/mdfe_tx2.h"
#include "platform/fiscal/mdfe/tspd_mdfe.h"
#include "platform/xml/document.h"
#include "platform/xml/element.h"
#include "platform/xml/schema.h"
#include "platform/xml/signature.h"
#include "platform/xml/xml_error.h"
#include <QRegularExpression>

namespace fiscal {

namespace {

// Gives the event time an offset when it has none: "2024-05-10T08:30:00" with fuso "-04:00"
// becomes "2024-05-10T08:30:00-04:00". A time already ending in an offset or in Z is kept, and so
// is any time when fuso is blank. The result is not checked here; validarEvento does that on the
// finished event.
QString eventTime(const QString& dataHoraEvento, const QString& fuso)
{
    const QString t = dataHoraEvento.trimmed();
    static const QRegularExpression withOffset(QStringLiteral("([+-][0-9]{2}:[0-9]{2}|Z)$"));
    return withOffset.match(t).hasMatch() || fuso.trimmed().isEmpty() ? t : t + fuso.trimmed();
}

// Picks the schema by the name of the detail element. An empty result marks an unknown detail,
// which validarEvento turns into an error.
QString mdfeEventSchema(const QString& detail)
{
    if (detail == QLatin1String("evCancMDFe"))
        return QStringLiteral("evCancMDFe_v3.00.xsd");
    if (detail == QLatin1String("evEncMDFe"))
        return QStringLiteral("evEncMDFe_v3.00.xsd");
    return {};
}

} // namespace

// Checks the event in two passes: the whole document against the event schema, then the first
// child of detEvento against the schema its own name selects. The second pass is what ties a
// cancellation or a closing to its own fields.
void TspdMDFe::validarEvento(const QByteArray& evento)
{
    const QString main = schemaFile(QStringLiteral("eventoMDFe_v3.00.xsd"));
    asFiscalError([&] {
        xml::Document doc = xml::Document::parse(evento, QStringLiteral("evento do MDFe"));
        xml::Schemas::validate(doc, main, QStringLiteral("evento do MDFe"));
        xml::Node detail = doc.root().find(QStringLiteral("detEvento")).firstChild();
        const QString file = mdfeEventSchema(detail.name());
        if (file.isEmpty())
            throw FiscalError(
                QStringLiteral("Falha no schema XML do evento do MDFe: detalhe \"%1\" desconhecido").arg(detail.name()));
        xml::Schemas::validateElement(detail, schemaFile(file), QStringLiteral("detalhe do evento do MDFe"));
        return 0;
    });
}

// Builds the event around a detail and returns it signed. The key, sequence and author are checked
// before any XML is put together. The key is matched as given, so callers trim it first.
QByteArray TspdMDFe::montarEvento(const QString& chave, const QString& tpEvento, const QString& sequencia,
                                  const QString& dataHoraEvento, const QByteArray& detalhe)
{
    static const QRegularExpression keyPattern(QStringLiteral("^[0-9]{44}$"));
    if (!keyPattern.match(chave).hasMatch())
        throw FiscalError(QStringLiteral("Chave de acesso do MDFe inválida para o evento: \"%1\"").arg(chave));
    bool ok = false;
    const int seq = sequencia.trimmed().toInt(&ok);
    // The upper limit follows from the Id, which has room for two digits of sequence.
    if (!ok || seq < 1 || seq > 99)
        throw FiscalError(QStringLiteral("Sequência do evento do MDFe inválida: \"%1\" (1 a 99)").arg(sequencia));
    const QString cnpj = CNPJ();
    if (cnpj.isEmpty())
        throw FiscalError(QStringLiteral("CNPJ do autor do evento não informado (propriedade CNPJ do componente)"));
    // Type 110111, a 44-digit key and sequence 1 give "ID110111", the key and "01", 54 characters
    // in all. The sequence is padded with a zero here, while nSeqEvento below carries the plain
    // number 1.
    const QString id = QStringLiteral("ID%1%2%3").arg(tpEvento, chave).arg(seq, 2, 10, QLatin1Char('0'));
    QByteArray out(xml::declaration);
    out += "<eventoMDFe xmlns=\"" + QByteArray(mdfeNamespace) + "\" versao=\"3.00\"><infEvento Id=\"" + id.toUtf8()
           + "\">";
    // The first two digits of the key are its state code, so a key starting with 35 gives cOrgao
    // 35.
    out += "<cOrgao>" + chave.left(2).toUtf8() + "</cOrgao>";
    out += "<tpAmb>" + QByteArray::number(tpAmb()) + "</tpAmb>";
    // An author of 11 digits is a person's CPF; any other length is written as a CNPJ and left to
    // the schema check.
    out += (cnpj.size() == 11 ? "<CPF>" + xml::escape(cnpj) + "</CPF>" : "<CNPJ>" + xml::escape(cnpj) + "</CNPJ>");
    out += "<chMDFe>" + chave.toUtf8() + "</chMDFe>";
    out += "<dhEvento>" + xml::escape(dataHoraEvento) + "</dhEvento>";
    out += "<tpEvento>" + tpEvento.toUtf8() + "</tpEvento>";
    out += "<nSeqEvento>" + QByteArray::number(seq) + "</nSeqEvento>";
    // The detail goes in as it is, because it is already markup. Whoever builds it must have
    // escaped the values inside.
    out += "<detEvento versaoEvento=\"3.00\">" + detalhe + "</detEvento>";
    out += "</infEvento></eventoMDFe>";
    const xml::SigningKey& key = certificate().key();
    // The signature refers to infEvento by this id, so the id passed here must be the same string
    // written in the Id attribute. Any change to the signed element after this point would break
    // the signature.
    return asFiscalError([&] { return xml::signEnveloped(out, id, key); });
}

// Builds and signs the event, checks it, then sends it. Since validarEvento throws on a fault, an
// event that fails the schema is not posted.
QString TspdMDFe::CancelarMDFe(const QString& chave, const QString& protocolo, const QString& justificativa,
                               const QString& dataHoraEvento, const QString& sequencia, const QString& fuso)
{
    const QString key = chave.trimmed();
    // The justification goes through simplified(), which turns line breaks and runs of spaces into
    // single spaces, so a text typed over several lines goes out as one. The values are escaped
    // here because montarEvento inserts the detail unchanged.
    const QByteArray detail = "<evCancMDFe><descEvento>Cancelamento</descEvento><nProt>"
                              + xml::escape(protocolo.trimmed()) + "</nProt><xJust>"
                              + xml::escape(justificativa.simplified()) + "</xJust></evCancMDFe>";
    const QByteArray event = montarEvento(key, QStringLiteral("110111"), sequencia, eventTime(dataHoraEvento, fuso), detail);
    validarEvento(event);
    return QString::fromUtf8(sendEvent(key, event));
}

QString TspdMDFe::EncerrarMDFe(const QString& chave, const QString& protocolo, const QString& dataHoraEvento,
                               const QString& sequencia, const QString& dataEncerramento, const QString& codigoUF,
                               const QString& codigoMunicipio, const QString& fuso, const QString&)
{
    const QString key = chave.trimmed();
    // The closing date and the state and municipality codes are trimmed and escaped but not
    // otherwise examined. A wrong format is caught by the detail's schema in validarEvento, before
    // the post.
    const QByteArray detail = "<evEncMDFe><descEvento>Encerramento</descEvento><nProt>" + xml::escape(protocolo.trimmed())
                              + "</nProt><dtEnc>" + xml::escape(dataEncerramento.trimmed()) + "</dtEnc><cUF>"
                              + xml::escape(codigoUF.trimmed()) + "</cUF><cMun>" + xml::escape(codigoMunicipio.trimmed())
                              + "</cMun></evEncMDFe>";
    const QByteArray event = montarEvento(key, QStringLiteral("110112"), sequencia, eventTime(dataHoraEvento, fuso), detail);
    validarEvento(event);
    return QString::fromUtf8(sendEvent(key, event));
}

// Posts a signed event to the authoriser of the state in the key and returns the reply as it came.
// A registered event also leaves its combined document in evento_.
QByteArray TspdMDFe::sendEvent(const QString& key, const QByteArray& event)
{
    // Cleared before the post, so that a failed call or a refused event does not leave the
    // previous event's document to be taken for this one's.
    evento_ = {};
    const QByteArray reply = call(QStringLiteral("MDFeRecepcaoEvento"), QStringLiteral("mdfeRecepcaoEvento"),
                                  QStringLiteral("retEventoMDFe"), ufSigla(key.left(2)), event, false);
    asFiscalError([&] {
        xml::Document doc = xml::Document::parse(reply, QStringLiteral("resposta do evento do MDFe"));
        // Any status other than 135 ends here with evento_ still empty; the caller learns the
        // outcome from the returned reply.
        if (doc.root().child(QStringLiteral("infEvento")).child(QStringLiteral("cStat")).text().trimmed()
            != QLatin1String("135"))
            return 0;
        QByteArray proc(xml::declaration);
        proc += "<procEventoMDFe xmlns=\"" + QByteArray(mdfeNamespace) + "\" versao=\"3.00\">";
        // An XML declaration may stand only at the start of a document, so both parts lose theirs
        // before being placed inside procEventoMDFe. The rest of the signed event has to stay as
        // it was sent.
        proc += xml::withoutDeclaration(event);
        proc += xml::withoutDeclaration(reply);
        proc += "</procEventoMDFe>";
        try {
            xml::Schemas::validate(proc, schemaFile(QStringLiteral("procEventoMDFe_v3.00.xsd")),
                                   QStringLiteral("procEventoMDFe"));
            evento_.procEvento = proc;
        } catch (const xml::XmlError& e) {
            // The authority has already registered the event, so a schema fault in the combined
            // document is recorded rather than thrown. Throwing would make a registered event look
            // like a failed one and invite a second send.
            evento_.erro = QStringLiteral("Evento do MDFe %1 registrado, mas o procEventoMDFe não foi montado: %2")
                               .arg(key, e.message());
        }
        return 0;
    });
    return reply;
}

} // namespace fiscal
