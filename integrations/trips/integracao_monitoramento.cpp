/*
 * Sends a shipment's trip to the monitoring web service, or cancels one, and can store the outcome
 * on the shipment row. Both operations take the same path: load the company's parameters, build
 * the SOAP body, send it under a send record, then turn the answer into a code and a message. An
 * Id above zero means acceptance throughout, in the record, in the result and in the database. The
 * send record is what lets a repeat after a lost answer be settled instead of counted as refused.
 * At the end the two entry points are hooked into the edoc services.
 */
#include "integrations/trips/integracao_monitoramento.h"
#include "frame/routines/database_routines.h"
#include "integrations/registry/integration_settings.h"
#include "integrations/registry/registro_envio.h"
#include "integrations/trips/viagem_ravex.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/net/service_error.h"
#include "platform/net/soap_client.h"
#include "platform/xml/element.h"
#include <QRegularExpression>
#include <QUrl>

namespace integrations {

namespace {

// Defaults stand for a company without a parameter row: disabled, with blank texts.
struct Parametros {
    bool habilitado = false;
    QString url, usuario, senha, codigoCancelamento;
};

// Reads the parameters afresh on every call, so a change in the table takes effect with the next
// send. The company code arrives as a double and is cut to an integer for the key.
Parametros parametros(double empresa)
{
    db::Query q(QStringLiteral("Q_ParametrosViagemRavex"));
    q.setSql(db::sqlLines(uR"sql(
        SELECT COALESCE(P.UTILIZA_MONITORAMENTO_VIAGEM, 0) UTILIZA_MONITORAMENTO_VIAGEM,
               P.LAYOUT_INTEGRACAO, P.WEB_SERVICE_URL, P.WEB_SERVICE_USUARIO, P.WEB_SERVICE_SENHA, P.CODIGO_CANCELAMENTO
          FROM TALMO_VEN.PARAMETROS P
         WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
        )sql"));
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(qint64(empresa));
    q.open();
    Parametros p;
    if (q.isEmpty())
        return p;
    // Both conditions must hold: the flag is 1 (a null counts as 0) and the layout, without outer
    // blanks, is "R". A company with the flag on and another layout is therefore treated as
    // disabled.
    p.habilitado = q.fieldByName(QStringLiteral("UTILIZA_MONITORAMENTO_VIAGEM")).asInteger() == 1
                   && q.fieldByName(QStringLiteral("LAYOUT_INTEGRACAO")).asString().trimmed() == QLatin1String("R");
    // The URL is trimmed, so one made only of blanks is refused as missing; user and password keep
    // their blanks.
    p.url = q.fieldByName(QStringLiteral("WEB_SERVICE_URL")).asString().trimmed();
    p.usuario = q.fieldByName(QStringLiteral("WEB_SERVICE_USUARIO")).asString();
    p.senha = q.fieldByName(QStringLiteral("WEB_SERVICE_SENHA")).asString();
    p.codigoCancelamento = q.fieldByName(QStringLiteral("CODIGO_CANCELAMENTO")).asString();
    return p;
}

// The three refusals of the settings, in order; empty when all are there.
QString recusaParametros(const Parametros& p)
{
    // Only the first missing value is reported, so a company lacking both URL and password hears
    // of the URL first.
    if (p.url.isEmpty())
        return QStringLiteral("URL do webservice não está parametrizado!");
    if (p.usuario.isEmpty())
        return QStringLiteral("O Usuário do webservice não está parametrizado!");
    if (p.senha.isEmpty())
        return QStringLiteral("A Senha do webservice não está parametrizado!");
    return {};
}

// The company's settings for a call, or false (the refusal, if any, in the result) when no call is made; the
// result's code is -1 until an answer comes.
template <class Resultado>
bool ajustesDaChamada(double empresa, Parametros& p, Resultado& r)
{
    // Set before the early return, so that a disabled company also yields -1, with the message
    // left untouched.
    r.codigo = -1;
    p = parametros(empresa);
    if (!p.habilitado)
        return false;
    r.mensagem = recusaParametros(p);
    return r.mensagem.isEmpty();
}

// The service's answer. Id 0 is also what remains when the answer holds no readable number, and it
// counts as not accepted.
struct Retorno {
    int id = 0;
    QString mensagem, identificador;
};

// One proxy per call, released at its end.
Retorno chamar(const Parametros& p, const QString& operacao, const xml::Element& corpo)
{
    const IntegrationSettings ajustes = IntegrationSettings::installation();
    net::soap::Endpoint endpoint;
    endpoint.service = QStringLiteral("Monitoramento de viagens");
    endpoint.url = p.url;
    endpoint.timeouts = ajustes.timeouts;
    endpoint.caFile = ajustes.caFile;
    net::soap::Client cliente(endpoint);
    // The action is the service namespace, a slash and the operation, so it has to agree with the
    // xmlns that the callers put on the body.
    const net::soap::Reply reply = cliente.post(net::soap::Version::Soap11, namespaceServico(p.url) + u'/' + operacao,
                                                corpo.toBytes(), {p.senha});
    // The fields are looked up inside the operation's Result element, for example
    // ImportarViagemResult; when that is absent the whole body is searched.
    const xml::Node resultado = reply.body.find(operacao + QStringLiteral("Result"));
    const xml::Node origem = resultado ? resultado : reply.body;
    Retorno r;
    r.id = origem.findText(QStringLiteral("Id")).trimmed().toInt();
    r.mensagem = origem.findText(QStringLiteral("Mensagem"));
    r.identificador = origem.findText(QStringLiteral("Identificador"));
    return r;
}

// The stored copy: an envelope with its prefixes, the Body, the operation (or its answer) in the namespace.
QString GerarXMLServico(const QString& operacao, bool requisicao, const QString& ns, const QString& usuario,
                        const viagem::Mensagem* mensagem, const Retorno* retorno)
{
    xml::Element envelope(QStringLiteral("soap:Envelope"));
    envelope.setAttribute(QStringLiteral("xmlns:soap"), QStringLiteral("//schemas.xmlsoap.org/soap/envelope/"));
    envelope.setAttribute(QStringLiteral("xmlns:xsd"), QStringLiteral("//w3.org/2001/XMLSchema"));
    envelope.setAttribute(QStringLiteral("xmlns:xsi"), QStringLiteral("//w3.org/2001/XMLSchema-instance"));
    xml::Element& body = envelope.append(QStringLiteral("Body"));
    if (requisicao) {
        xml::Element& op = body.append(operacao);
        op.setAttribute(QStringLiteral("xmlns"), ns);
        op.append(QStringLiteral("Login"), usuario);
        // The password is left blank because this copy goes into the shipment row; the login is
        // kept.
        op.append(QStringLiteral("Senha"), QString());
        if (mensagem)
            viagem::escreverCopia(op, *mensagem);
    } else {
        xml::Element& op = body.append(operacao + QStringLiteral("Response"));
        op.setAttribute(QStringLiteral("xmlns"), ns);
        xml::Element& r = op.append(operacao + QStringLiteral("Response"));
        r.append(QStringLiteral("Id"), QString::number(retorno ? retorno->id : 0));
        r.append(QStringLiteral("Mensagem"), retorno ? retorno->mensagem : QString());
        r.append(QStringLiteral("Identificador"), retorno ? retorno->identificador : QString());
    }
    return QString::fromUtf8(envelope.toBytes(true));
}

// Sends one operation under its record: recorded before it goes; an answer lost after a send leaves it as
// sent. A send after one that got no answer is answered by the service's refusal of what it holds ("… (Id N)"),
// which settles it with that Id.
Retorno chamarRegistrado(const Parametros& p, const QString& operacao, const xml::Element& corpo, RegistroEnvio& registro,
                         int idCancelado = 0)
{
    // Reserving comes before the call, so that a send whose answer is lost still leaves its trace.
    // A false result means an earlier send of the same record is still without an answer.
    const bool semResposta = !registro.reservar();
    Retorno resposta;
    try {
        resposta = chamar(p, operacao, corpo);
    } catch (const net::ServiceError& e) {
        // These kinds close the record as refused. Any other service error leaves it open, since
        // the service may already have taken the message, and the next attempt then sees the
        // unanswered send. The error is rethrown in both cases.
        if (e.kind() == net::ServiceError::Kind::ConnectFailed || e.kind() == net::ServiceError::Kind::Untrusted
            || e.kind() == net::ServiceError::Kind::Configuration)
            registro.responder(SituacaoEnvio::Recusado, {}, e.message());
        throw;
    }
    // With "já importada (Id 57)" the first group is "importada" and the second "57"; the Id part
    // is optional.
    static const QRegularExpression jaTomada(QStringLiteral("já (importada|cancelada)(?: \\(Id ([0-9]+)\\))?"));
    const QRegularExpressionMatch m = jaTomada.match(resposta.mensagem);
    // All three conditions are needed. Without an earlier unanswered send, the same text is an
    // ordinary refusal and falls through to the code below.
    if (resposta.id <= 0 && semResposta && m.hasMatch()) {
        // An import takes the Id from the text, 57 in the example above; a cancellation takes the
        // trip Id that the caller passed in.
        resposta.id = m.captured(1) == QLatin1String("importada") ? m.captured(2).toInt() : idCancelado;
        registro.responder(SituacaoEnvio::Conciliado, QString::number(resposta.id), resposta.mensagem);
        return resposta;
    }
    registro.responder(resposta.id > 0 ? SituacaoEnvio::Respondido : SituacaoEnvio::Recusado, QString::number(resposta.id),
                       resposta.mensagem);
    return resposta;
}

// Builds the message shown for a failure, preferring the service error's own text to what().
QString textoFalha(const std::exception& e, const QString& senha)
{
    QString t = QString::fromUtf8(e.what());
    if (const auto* s = dynamic_cast<const net::ServiceError*>(&e))
        t = s->message();
    // Masks the password should the error text quote it. The check for empty matters: replacing an
    // empty text would insert the asterisks at every position.
    if (!senha.isEmpty())
        t.replace(senha, QStringLiteral("****"));
    return QStringLiteral("Falha no envio do XML. Erro: ") + t;
}

} // namespace

// Keeps scheme, host and port of the configured URL and puts a fixed path in place of the rest, so
// /x/y.asmx?wsdl becomes /sivirafull/Service.asmx. User information in the URL is dropped too.
QString namespaceServico(const QString& url)
{
    const QUrl u(url);
    return u.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString()
           + QStringLiteral("/sivirafull/Service.asmx");
}

// Parameters are read outside the try block, so a database error there reaches the caller; from
// then on standard exceptions become the result's message.
edoc::EnvioViagemRavex EnviarViagemRavex(double CodigoEmpresa, double SequencialRomaneio, bool Gravar)
{
    edoc::EnvioViagemRavex r;
    Parametros p;
    if (!ajustesDaChamada(CodigoEmpresa, p, r))
        return r;
    try {
        const QString ns = namespaceServico(p.url);
        viagem::Mensagem v = viagem::novaViagem();
        viagem::CarregarViagem(v, SequencialRomaneio);
        // The copy is made before the send, so the result carries it even when the call fails.
        r.xmlEnvio = GerarXMLServico(QStringLiteral("ImportarViagem"), true, ns, p.usuario, &v, nullptr);
        xml::Element corpo(QStringLiteral("ImportarViagem"));
        corpo.setAttribute(QStringLiteral("xmlns"), ns);
        corpo.append(QStringLiteral("Login"), p.usuario);
        corpo.append(QStringLiteral("Senha"), p.senha);
        viagem::escreverRequisicao(corpo, v);
        // The record is named by operation and shipment number, so that a repeat for the same
        // shipment meets the earlier one.
        RegistroEnvio registro(QStringLiteral("ImportarViagem"), QString::number(qint64(SequencialRomaneio)));
        const Retorno resposta = chamarRegistrado(p, QStringLiteral("ImportarViagem"), corpo, registro);
        r.xmlRetorno = GerarXMLServico(QStringLiteral("ImportarViagem"), false, ns, p.usuario, nullptr, &resposta);
        // Set before the database write: if that write fails, the code still holds the service's
        // Id while the message becomes the failure text.
        r.codigo = resposta.id;
        r.mensagem = QString::number(resposta.id) + QStringLiteral(" - ") + resposta.mensagem;
        // Refused answers are stored as well; an exception during the call skips this step.
        if (Gravar)
            GravarEnvioViagem(r.xmlEnvio, r.xmlRetorno, r.codigo, SequencialRomaneio);
    } catch (const std::exception& e) {
        r.mensagem = textoFalha(e, p.senha);
    }
    return r;
}

// Follows the same path as the send, but the result has no copy of the request, only the answer.
// The cancellation code from the parameters travels as Anomalia.
edoc::CancelamentoViagemRavex CancelarViagemRavex(int IdViagem, const QString& Identificador, const QString& Cnpj,
                                                  double CodigoEmpresa, bool Gravar)
{
    edoc::CancelamentoViagemRavex r;
    Parametros p;
    if (!ajustesDaChamada(CodigoEmpresa, p, r))
        return r;
    try {
        const QString ns = namespaceServico(p.url);
        xml::Element corpo(QStringLiteral("CancelarViagem"));
        corpo.setAttribute(QStringLiteral("xmlns"), ns);
        corpo.append(QStringLiteral("Login"), p.usuario);
        corpo.append(QStringLiteral("Senha"), p.senha);
        corpo.append(QStringLiteral("IdViagem"), QString::number(IdViagem));
        corpo.append(QStringLiteral("Identificador"), Identificador);
        corpo.append(QStringLiteral("Cnpj"), Cnpj);
        corpo.append(QStringLiteral("Anomalia"), p.codigoCancelamento);
        // The key joins shipment and trip, for example "1234/57", so cancelling another trip of
        // the same shipment gets a record of its own.
        RegistroEnvio registro(QStringLiteral("CancelarViagem"), Identificador + u'/' + QString::number(IdViagem));
        // The trip Id goes along so that a "já cancelada" reply to a repeated send can be settled
        // with it.
        const Retorno resposta = chamarRegistrado(p, QStringLiteral("CancelarViagem"), corpo, registro, IdViagem);
        r.retorno = GerarXMLServico(QStringLiteral("CancelarViagem"), false, ns, p.usuario, nullptr, &resposta);
        r.codigo = resposta.id;
        r.mensagem = QString::number(resposta.id) + QStringLiteral(" - ") + resposta.mensagem;
        // The identifier doubles as the shipment number here, so it has to be numeric; other text
        // converts to 0.
        if (Gravar)
            GravarCancelamentoViagem(r.codigo, Identificador.toDouble());
    } catch (const std::exception& e) {
        r.mensagem = textoFalha(e, p.senha);
    }
    return r;
}

// Stores both XML texts whatever the outcome, with status "A" for a protocol above zero and "P"
// otherwise.
void GravarEnvioViagem(const QString& xmlEnvio, const QString& xmlRetorno, int protocolo, double SequencialRomaneio)
{
    const bool aceita = protocolo > 0;
    db::Query q(QStringLiteral("Q_GravaEnvioViagem"));
    q.setSql(db::sqlLines(uR"sql(
        UPDATE TALMO_VEN.ROMANEIO
           SET XML_ENVIO_MONITORAMENTO = :XML_ENVIO,
               XML_RETORNO_MONITORAMENTO = :XML_RETORNO,
               STATUS_MONITORAMENTO = :STATUS,
               DATA_ENVIO_MONITORAMENTO = :DATA,
               USUARIO_ENVIO_MONITORAMENTO = :USUARIO,
               PROTOCOLO_ENVIO_MONI = :PROTOCOLO
         WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
        )sql"));
    q.paramByName(QStringLiteral("XML_ENVIO")).setAsString(xmlEnvio);
    q.paramByName(QStringLiteral("XML_RETORNO")).setAsString(xmlRetorno);
    q.paramByName(QStringLiteral("STATUS")).setAsString(aceita ? QStringLiteral("A") : QStringLiteral("P"));
    if (aceita) {
        q.paramByName(QStringLiteral("DATA")).setAsDateTime(frame::DataHoraServidor());
        q.paramByName(QStringLiteral("USUARIO")).setAsString(frame::UsuarioBanco());
        q.paramByName(QStringLiteral("PROTOCOLO")).setAsInteger(protocolo);
    } else {
        // Cleared rather than skipped: the statement sets these columns every time, so each
        // parameter needs a state in both branches.
        q.paramByName(QStringLiteral("DATA")).clear();
        q.paramByName(QStringLiteral("USUARIO")).clear();
        q.paramByName(QStringLiteral("PROTOCOLO")).clear();
    }
    q.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsInteger(qint64(SequencialRomaneio));
    q.execSql();
}

// Touches only the status and the cancellation columns; the XML texts and the protocol of the send
// stay as they are.
void GravarCancelamentoViagem(int protocolo, double SequencialRomaneio)
{
    const bool aceita = protocolo > 0;
    db::Query q(QStringLiteral("Q_GravaCancelamentoViagem"));
    q.setSql(db::sqlLines(uR"sql(
        UPDATE TALMO_VEN.ROMANEIO
           SET STATUS_MONITORAMENTO = :STATUS,
               DATA_CANCELAMENTO_MONI = :DATA,
               USUARIO_CANCELAMENTO_MONI = :USUARIO
         WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
        )sql"));
    if (aceita) {
        q.paramByName(QStringLiteral("STATUS")).setAsString(QStringLiteral("C"));
        q.paramByName(QStringLiteral("DATA")).setAsDateTime(frame::DataHoraServidor());
        q.paramByName(QStringLiteral("USUARIO")).setAsString(frame::UsuarioBanco());
    } else {
        q.paramByName(QStringLiteral("STATUS")).clear();
        q.paramByName(QStringLiteral("DATA")).clear();
        q.paramByName(QStringLiteral("USUARIO")).clear();
    }
    q.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsInteger(qint64(SequencialRomaneio));
    q.execSql();
}

// Has to run before the edoc services are used to reach this code.
void instalarViagemRavex()
{
    edoc::servicoEnvioViagemRavex() = [](bool gravar, double romaneio, double empresa) {
        // The argument order differs between hook and function. Shipment and company are both
        // doubles, so the compiler would not notice a swap.
        return EnviarViagemRavex(empresa, romaneio, gravar);
    };
    edoc::servicoCancelamentoViagemRavex() = [](int protocolo, const QString& romaneio, const QString& texto, bool gravar,
                                                double empresa) {
        // The shipment text is passed as Identificador and the free text as Cnpj.
        return CancelarViagemRavex(protocolo, romaneio, texto, empresa, gravar);
    };
}

} // namespace integrations
