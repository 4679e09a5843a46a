// The shipment's SMP at the risk-management service: its send (recorded before it goes), its look-up and its
// cancellation, each through the service client of integrations/apisul.
#include "frame/routines/log_routines.h"
#include "integrations/apisul/smp_cliente.h"
#include "integrations/monitoring/consultas_romaneio.h"
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "integrations/registry/registro_envio.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/net/service_error.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/memo.h"
#include <QRegularExpression>

namespace integrations {

namespace {

using apisul::Mensagem;
namespace tipos = apisul::tipos;
using frame::preto;
using frame::verde;
using frame::vermelho;

// Blue marks notices that are neither a success nor a failure: a shipment without SMP, the
// service's warnings, the clearing of an SMP.
QColor azul() { return ui::colorFromName(QStringLiteral("clBlue")); }

// The send and the cancellation are recorded under different names because their keys differ: the
// send is keyed by the shipment, the cancellation by the SMP's "number/year".
const QString kServicoRegistro = QStringLiteral("Apisul SMP");
const QString kServicoCancelamento = QStringLiteral("Apisul cancelamento SMP");

using monitoramento::abrir;
using monitoramento::campo;

// A list of one item.
std::vector<Mensagem> umItem(Mensagem m)
{
    // Built with push_back because a braced initializer list has const elements and would copy the
    // message instead of moving it.
    std::vector<Mensagem> l;
    l.push_back(std::move(m));
    return l;
}

// A list element set only when it has items.
void listaSeHouver(Mensagem& m, const char* nome, std::vector<Mensagem> itens)
{
    // With no rows the setter is not called at all, so the request does not receive an empty list.
    if (!itens.empty())
        m.setLista(nome, std::move(itens));
}

// An integer column's value; a text that is not one is a conversion error.
qint64 inteiroDe(db::Query& q, const char* coluna)
{
    // A null column counts as 0, but a blank text is not null and raises the error. " 12 " gives
    // 12; "12.5" and "" throw.
    db::Field& f = q.fieldByName(QLatin1String(coluna));
    if (f.isNull())
        return 0;
    bool ok = false;
    const qint64 v = f.asString().trimmed().toLongLong(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("%1: \"%2\" não é um número inteiro válido")
                                     .arg(QLatin1String(coluna), f.asString())
                                     .toStdString());
    return v;
}

// The counterpart of inteiroDe for a text already read. There is no null case here, so an empty
// text throws: a shipment with an SMP number but no year stops in chaveSMP before its request goes
// out.
qint64 inteiroDoTexto(const QString& texto, const char* nome)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("%1: \"%2\" não é um número inteiro válido").arg(QLatin1String(nome), texto).toStdString());
    return v;
}

// The failure's own text: a fault's string, else the message.
QString textoFalha(const std::exception& e)
{
    // Only a fault with a non-empty text is quoted by that text. Timeouts, network errors and
    // faults without text fall back to the error's message, and exceptions of other types to
    // what().
    if (const auto* s = dynamic_cast<const net::ServiceError*>(&e))
        return s->kind() == net::ServiceError::Kind::Fault && !s->faultText().isEmpty() ? s->faultText() : s->message();
    return QString::fromUtf8(e.what());
}

// The departure as the service reads it: the date, "T", the time of day (00:00:00 without one), local time.
QString dataInicioViagem(db::Query& q)
{
    // Two columns make one moment: only the day of DATA_SAIDA and only the time of HORARIO_SAIDA
    // are used. A date of 2024-03-05 with a time of 14:30 gives "2024-03-05T14:30:00".
    const QDateTime data = q.fieldByName(QStringLiteral("DATA_SAIDA")).asDateTime();
    const QDateTime hora = q.fieldByName(QStringLiteral("HORARIO_SAIDA")).asDateTime();
    return (data.isValid() ? data.date().toString(QStringLiteral("yyyy-MM-dd")) : QString()) + u'T'
           + (hora.isValid() ? hora.time().toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("00:00:00"));
}

QString textoDecimal(db::Query& q, const char* coluna)
{
    db::Field& f = q.fieldByName(QLatin1String(coluna));
    // A point without invoiced orders has no value: 0, the one value the service takes for it.
    if (f.isNull())
        return QStringLiteral("0");
    // The field's text is tried first and its raw value only if the text does not parse. When both
    // fail the error names the column, so a bad value stops the send instead of going out as 0.
    db::Decimal d;
    if (db::Decimal::parse(f.asString(), d) || db::toDecimal(f.value(), d))
        return d.toString();
    throw std::runtime_error(
        QStringLiteral("%1: valor inválido \"%2\"").arg(QLatin1String(coluna), f.asString()).toStdString());
}

// The request of the send (steps 4 to 7).
Mensagem requisicaoSMP(TF_IntegracaoMonitoramentoViagens& w)
{
    // Builds the whole request from the shipment's queries and sends nothing. Q_Parametros must
    // already be open, since it is read here without being opened; the other queries are opened
    // here. Any bad value throws, and because btnApisulEnviaClick calls this before it reserves
    // the send, such an error leaves no reservation behind.
    Mensagem smp(tipos::SMPModeloIntegracao);
    db::Query& r = *w.Q_RomaneioApisul;
    abrir(r, w.vCodigoEmpresa, w.vSequencialRomaneio);
    if (r.isEmpty())
        throw std::runtime_error(QStringLiteral("Romaneio %1 não encontrado na empresa %2")
                                     .arg(qint64(w.vSequencialRomaneio))
                                     .arg(w.vCodigoEmpresa)
                                     .toStdString());
    smp.setTexto("DataInicioViagem", dataInicioViagem(r));
    // This query depends on the shipment's row, so it can only run after Q_RomaneioApisul is open.
    // It is closed first so that it runs again with this shipment's operation type.
    db::Query& t = *w.Q_TipoOPeracaoApisul;
    t.close();
    t.paramByName(QStringLiteral("ID_TIPO_OPERACAO_TRANSP")).setAsInteger(inteiroDe(r, "ID_TIPO_OPERACAO_TRANSP"));
    t.open();
    // An operation type that the query does not find is sent as 0 rather than stopping the send.
    smp.setInteiro("IdTipoOperacao", t.isEmpty() ? 0 : inteiroDe(t, "CODIGO_INTEGRACAO_APISULLOG"));
    smp.setTexto("CNPJEmbarcador", campo(*w.Q_Parametros, "CNPJ_EMBARCADOR_APISULLOG"));
    smp.setTexto("CNPJTransportadora", campo(r, "TRANSPORTADORA_CNPJ"));
    smp.setTexto("Observacao", campo(r, "OBSERVACOES"));

    db::Query& v = *w.Q_VeiculoApisul;
    abrir(v, w.vCodigoEmpresa, w.vSequencialRomaneio);
    std::vector<Mensagem> veiculos;
    for (v.first(); !v.eof(); v.next()) {
        const QString tipo = campo(v, "TIPO");
        const QString cnpj = campo(v, "TRANSPORTADORA_CNPJ");
        Mensagem veiculo(tipos::VeiculoModeloIntegracao);
        // TIPO decides the classification: "PLACA_VEICULO" gives 1 and any other value gives 2.
        // The profile, the billing type and Autonomo are the same for each vehicle.
        veiculo.setTexto("EmitenteCNPJ", cnpj)
            .setInteiro("IdTipoClassificacao", tipo == QLatin1String("PLACA_VEICULO") ? 1 : 2)
            .setTexto("TipoVeiculo", campo(v, "TIPOFROTA"))
            .setInteiro("IdPerfil", 1)
            .setInteiro("IdTipoFaturamento", 2)
            .setTexto("Placa", campo(v, "PLACA"))
            .setBooleano("Autonomo", true);
        // Only the "PLACA_VEICULO" row carries a tracker. A shipment with one such row and one row
        // of another TIPO sends two vehicles, the first with a one-item Rastreadores list and the
        // second without that list.
        if (tipo == QLatin1String("PLACA_VEICULO")) {
            Mensagem rastreador(tipos::RastreadorModeloIntegracao);
            rastreador.setInteiro("IdFabricante", inteiroDe(v, "ID_FABRICANTE"))
                .setTexto("EmitenteCNPJ", cnpj)
                .setTexto("Numero", campo(v, "RASTREADOR"))
                .setInteiro("IdTipoComunicacao", inteiroDe(v, "ID_TIPO_COMUNICACAO"));
            veiculo.setLista("Rastreadores", umItem(std::move(rastreador)));
        }
        veiculos.push_back(std::move(veiculo));
    }
    listaSeHouver(smp, "Veiculos", std::move(veiculos));

    db::Query& m = *w.Q_MotoristaApisul;
    abrir(m, w.vCodigoEmpresa, w.vSequencialRomaneio);
    std::vector<Mensagem> motoristas;
    for (m.first(); !m.eof(); m.next()) {
        // Despite its name, the TIPOMOTORISTA column fills the document type; the driver type sent
        // is the constant 1.
        Mensagem motorista(tipos::MotoristaModeloIntegracao);
        motorista.setTexto("Nome", campo(m, "MOTORISTA_NOME"))
            .setInteiro("IdTipoMotorista", 1)
            .setTexto("NumeroDocumento", campo(m, "CPF_CNPJ_MOTO"))
            .setInteiro("IdTipoDocumento", inteiroDe(m, "TIPOMOTORISTA"));
        motoristas.push_back(std::move(motorista));
    }
    listaSeHouver(smp, "Motoristas", std::move(motoristas));

    db::Query& p = *w.Q_LocalEntregaApisul;
    abrir(p, w.vCodigoEmpresa, w.vSequencialRomaneio);
    std::vector<Mensagem> pontos;
    for (p.first(); !p.eof(); p.next()) {
        // The first row is recognised by the list still being empty, so this must be read before
        // the push_back at the end of the loop. The row order of Q_LocalEntregaApisul therefore
        // decides which place becomes the type 1 point: three rows give types 1, 2 and 2.
        const bool primeiro = pontos.empty();
        const QString nome = campo(p, "NOME_FANTASIA");
        Mensagem ponto(tipos::SMPPontoModeloIntegracao);
        // The first point's address joins street and number, as in "Rua A,100"; the later points
        // send ENDERECO alone.
        ponto.setTexto("Identificador", campo(p, "CODIGO_CLIENTE") + QStringLiteral(" - ") + nome)
            .setTexto("Apelido", nome)
            .setTexto("Endereco", primeiro ? campo(p, "ENDERECO") + u',' + campo(p, "NUMERO")
                                           : campo(p, "ENDERECO"))
            .setTexto("Cidade", campo(p, "MUNICIPIO"))
            .setTexto("Estado", campo(p, "ESTADO"))
            .setTexto("Pais", QStringLiteral("BR"))
            .setTexto("CEP", campo(p, "CEP"))
            .setInteiro("TempoPermanencia", 1)
            .setInteiro("IdTipoPontoSMP", primeiro ? 1 : 2);
        // Each point after the first carries exactly one cargo; the first has none, so its VALOR
        // is not read.
        if (!primeiro) {
            Mensagem carga(tipos::SMPPontoCargaModeloIntegracao);
            carga.setTexto("Projeto", campo(p, "PROJETO"))
                .setTexto("TipoCarga", campo(p, "TIPO_CARGA"))
                .setTexto("ValorCarga", textoDecimal(p, "VALOR"));
            ponto.setLista("Cargas", umItem(std::move(carga)));
        }
        pontos.push_back(std::move(ponto));
    }
    listaSeHouver(smp, "Pontos", std::move(pontos));
    return smp;
}

Mensagem chaveSMP(const apisul::TipoMensagem& tipo, const QString& numero, const QString& ano)
{
    // The look-up and the cancellation identify an SMP by the same two members, so one builder
    // serves both and the type passed in tells them apart.
    Mensagem chave(tipo);
    chave.setInteiro("AnoSMP", inteiroDoTexto(ano, "AnoSMP"));
    chave.setInteiro("NumeroSMP", inteiroDoTexto(numero, "NumeroSMP"));
    return chave;
}

// Number 4521 and year 2024 give "4521/2024". smpJaCadastrada returns the same shape, so gravarSMP
// stores one format whichever way the SMP was learned.
QString textoSMP(qint64 numero, qint64 ano) { return QString::number(numero) + u'/' + QString::number(ano); }

// What the service said was not allowed, one red line each.
void linhasErro(TF_IntegracaoMonitoramentoViagens& w, const Mensagem& resposta)
{
    for (const Mensagem& e : resposta.lista("MensagensErro"))
        w.exibirLog(QStringLiteral("Código: ") + QString::number(e.inteiro("Codigo")) + QStringLiteral(" - Mensagem: ")
                        + e.texto("Mensagem"),
                    vermelho());
}

QString errosDe(const Mensagem& resposta)
{
    // One line for the send record, such as "12 - first text; 15 - second text"; empty when the
    // reply has no error messages.
    QStringList l;
    for (const Mensagem& e : resposta.lista("MensagensErro"))
        l << QString::number(e.inteiro("Codigo")) + QStringLiteral(" - ") + e.texto("Mensagem");
    return l.join(QStringLiteral("; "));
}

// The SMP the service already holds for the request, as its refusal of a second one names it ("SMP N/A já
// cadastrada …"); empty when the refusal is another.
QString smpJaCadastrada(const Mensagem& resposta)
{
    // The match depends on the service's exact wording: "SMP 4521/2024 já cadastrada" gives
    // "4521/2024". If that wording changes, the result is empty and btnApisulEnviaClick handles
    // the reply as an ordinary refusal. The first message that matches wins.
    static const QRegularExpression forma(QStringLiteral(R"(SMP (\d+)/(\d+) já cadastrada)"));
    for (const Mensagem& e : resposta.lista("MensagensErro"))
        if (const QRegularExpressionMatch m = forma.match(e.texto("Mensagem")); m.hasMatch())
            return m.captured(1) + u'/' + m.captured(2);
    return {};
}

bool statusLiberaSMP(const QString& status)
{
    // The states in which an SMP no longer holds the shipment: the look-up then clears it, and a
    // repeated send does not adopt it. The comparison is exact, including case and accents; the
    // accented text is a QStringLiteral because QLatin1String would misread its UTF-8 bytes.
    return status == QLatin1String("Cancelada") || status == QStringLiteral("Não aprovada")
           || status == QLatin1String("Recusada");
}

// A failure that may have left the request at the service: the answer never came or could not be read.
bool talvezRecebido(const std::exception& e)
{
    // Decides whether a send record may be closed. An exception that is not a ServiceError, or one
    // of another kind such as a fault, counts as a definite failure; the three kinds below leave
    // the outcome unknown.
    const auto* s = dynamic_cast<const net::ServiceError*>(&e);
    if (!s)
        return false;
    using K = net::ServiceError::Kind;
    return s->kind() == K::Timeout || s->kind() == K::Network || s->kind() == K::BadReply;
}

} // namespace

void TF_IntegracaoMonitoramentoViagens::HTTPRIOBeforeExecute(const QString&, const QByteArray& SOAPRequest)
{
    // The token is the API's credential: the copy (shown, logged) never holds it.
    static const QRegularExpression token(QStringLiteral("(<token>)[^<]*(</token>)"));
    // Only the content between the two tags is replaced, so a token of 123 shows as ****. The
    // pattern expects the tag without prefix or attributes and must follow any change in how the
    // envelope writes it. The send's log rows take their request text from this memo.
    mmRequest->setText(QString::fromUtf8(SOAPRequest).replace(token, QStringLiteral("\\1****\\2")));
}

void TF_IntegracaoMonitoramentoViagens::abrirStatusRomaneio()
{
    abrir(*Q_ValidaStatusRomaneio, vCodigoEmpresa, vSequencialRomaneio);
}

bool TF_IntegracaoMonitoramentoViagens::smpDoRomaneio(QString& numero, QString& ano)
{
    abrirStatusRomaneio();
    // Both outputs are filled even when the result is false. Only the number decides the result;
    // the year is checked later, when chaveSMP converts it.
    numero = campo(*Q_ValidaStatusRomaneio, "NUMERO_SMP");
    ano = campo(*Q_ValidaStatusRomaneio, "ANO_SMP");
    if (numero.isEmpty())
        exibirLog(QStringLiteral("Romaneio não possui SMP, necessita ser enviado"), azul());
    return !numero.isEmpty();
}

void TF_IntegracaoMonitoramentoViagens::gravarSMP(const QString& smp, int status)
{
    // Status and SMP go in a single UPDATE so that they change together. The callers use two
    // pairs: 7 with "number/year" once the service holds an SMP, and 0 with an empty text to
    // release the shipment.
    db::Query q(QStringLiteral("Q_GravaSMP"));
    q.setSql(QStringLiteral("UPDATE TALMO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = :STATUS, ID_INTEGRACAO_APISUL = :SMP"
                            " WHERE SEQUENCIAL_ROMANEIO = :ROMANEIO"));
    q.paramByName(QStringLiteral("STATUS")).setAsString(QString::number(status));
    q.paramByName(QStringLiteral("SMP")).setAsString(smp);
    q.paramByName(QStringLiteral("ROMANEIO")).setAsInteger(qint64(vSequencialRomaneio));
    q.execSql();
}

int TF_IntegracaoMonitoramentoViagens::tokenApisul()
{
    bool ok = false;
    // Q_ParametrosIntegracao must already be open on the API's row. A blank token, or one above
    // 2147483647, does not convert to int and throws here, before the service is called.
    const int t = campo(*Q_ParametrosIntegracao, "TOKEN").trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("O token da API %1 não é um número inteiro; verifique no Console de Integração.")
                                     .arg(vIdApi)
                                     .toStdString());
    token = t;
    return t;
}

void TF_IntegracaoMonitoramentoViagens::falhaChamadaSMP(const QString& identificador, int status, const std::exception& e)
{
    // The line and the log row are written before the abort, because nothing after ui::abort()
    // runs. Callers rely on this not returning: they go on to read a reply that was never filled
    // if it did.
    const QString texto = QStringLiteral("Erro: ") + textoFalha(e);
    exibirLog(texto, vermelho());
    GravarLogIntegracao(campo(*Q_ParametrosIntegracao, "NOME_RECURSO"), 0, identificador, texto, QString(),
                        chaveRomaneio(), status, campo(*Q_ParametrosIntegracao, "ID_INTEGRACAO_API").toDouble());
    vIdentificador = identificador;
    vStatusCode = status;
    ui::abort();
}

void TF_IntegracaoMonitoramentoViagens::btnApisulEnviaClick(ui::Button*)
{
    abrirStatusRomaneio();
    // A year already on the shipment means it has an SMP, and the click ends without contacting
    // the service. This is what keeps a second click from sending the trip again.
    if (!campo(*Q_ValidaStatusRomaneio, "ANO_SMP").isEmpty()) {
        exibirLog(QStringLiteral("Romaneio já possui SMP"), verde());
        return;
    }
    const QString romaneio = chaveRomaneio();
    exibirLog(QStringLiteral("Enviando Romaneio:") + romaneio, preto());
    // Resource, API and identifier are read before the try because the catch block needs them for
    // its log row.
    const QString recurso = campo(*Q_ParametrosIntegracao, "NOME_RECURSO");
    const double idApi = campo(*Q_ParametrosIntegracao, "ID_INTEGRACAO_API").toDouble();
    const QString identificador = QStringLiteral("InsereSMP");
    try {
        const int chave = tokenApisul();
        // The token and the request are prepared before the reservation, so a bad token or column
        // fails without marking the shipment as sent.
        const Mensagem smp = requisicaoSMP(*this);
        // The send passes HTTPRIO so that its request reaches HTTPRIOBeforeExecute and, through
        // it, the request memo that the log rows quote.
        const std::unique_ptr<apisul::ISMP> servico = apisul::GetISMP(HTTPRIO);
        // Recorded before it goes. A send whose answer was lost goes again only to be told, by the service's
        // refusal of a second SMP for the trip, which one it holds; that one is then read back before it is kept.
        RegistroEnvio registro(kServicoRegistro, romaneio);
        // A false result is taken as an earlier send still without an answer. The request goes out
        // in both cases; the flag only changes how a refusal is read below.
        const bool semResposta = !registro.reservar();
        if (semResposta)
            exibirLog(QStringLiteral("SMP do romaneio %1 enviada antes sem resposta: consultando o serviço").arg(romaneio),
                      preto());
        Mensagem resposta(tipos::RetornoInsereSMP);
        try {
            resposta = servico->InsereSMP(chave, smp);
        } catch (const std::exception& e) {
            // A definite failure closes the record as refused. After a timeout, a network error or
            // an unreadable reply the record is left unanswered, so the next click takes the path
            // of a send without response. The rethrow leaves the red line and the log row to the
            // outer catch.
            if (!talvezRecebido(e))
                registro.responder(SituacaoEnvio::Recusado, {}, textoFalha(e));
            throw;
        }
        // A refusal naming an existing SMP is followed up only after an unanswered send. On a
        // first send the same message is a plain refusal, since nothing suggests that the SMP came
        // from this shipment's own request.
        const QString existente = semResposta && !resposta.booleano("TransacaoOk") ? smpJaCadastrada(resposta) : QString();
        if (!existente.isEmpty()) {
            // The text is split back at the slash: "4521/2024" gives number 4521 and year 2024. If
            // this look-up throws, the outer catch reports it and no answer is recorded here.
            const Mensagem busca = apisul::GetISMP()->BuscaSMP(
                chave, chaveSMP(tipos::BuscaSMPModeloIntegracao, existente.section(u'/', 0, 0), existente.section(u'/', 1, 1)));
            const Mensagem* achada = busca.mensagem("SMP");
            // The SMP is adopted only if the look-up succeeds, returns it and its status still
            // holds. Otherwise control falls to the refusal below, because reaching this point
            // already means TransacaoOk was false.
            if (busca.booleano("TransacaoOk") && achada && !statusLiberaSMP(achada->texto("Status"))) {
                // The shipment is updated before the record is closed, so if the update throws,
                // the record is not yet marked as reconciled.
                gravarSMP(existente, 7);
                registro.responder(SituacaoEnvio::Conciliado, existente);
                exibirLog(QStringLiteral("SMP %1 já registrada no serviço para o romaneio").arg(existente), verde());
                exibirLog(QStringLiteral("SMP Inserido"), verde());
                GravarLogIntegracao(recurso, 0, identificador, memoRetorno(), mmRequest->text(), romaneio, 200, idApi);
                return;
            }
        }
        // A refusal arrives as a normal reply, not as an exception, so it is recorded and logged
        // here. The red lines come before the log row because the row takes memoRetorno() as its
        // reply text.
        if (!resposta.booleano("TransacaoOk")) {
            registro.responder(SituacaoEnvio::Recusado, {}, errosDe(resposta));
            linhasErro(*this, resposta);
            GravarLogIntegracao(recurso, 0, identificador, memoRetorno(), mmRequest->text(), romaneio, 400, idApi);
            return;
        }
        const QString numero = textoSMP(resposta.inteiro("NumeroSMP"), resposta.inteiro("AnoSMP"));
        registro.responder(SituacaoEnvio::Respondido, numero);
        const std::vector<Mensagem>& sucessos = resposta.lista("MensagensSucesso");
        if (!sucessos.empty()) {
            for (const Mensagem& s : sucessos)
                exibirLog(QStringLiteral("Código: ") + QString::number(s.inteiro("Codigo")) + QStringLiteral(" - ")
                              + s.texto("Mensagem"),
                          verde());
            gravarSMP(numero, 7);
        }
        for (const Mensagem& a : resposta.lista("MensagensAviso"))
            exibirLog(QStringLiteral("Código: ") + QString::number(a.inteiro("Codigo")) + QStringLiteral(" - ")
                          + a.texto("Mensagem"),
                      azul());
        exibirLog(QStringLiteral("SMP Inserido"), verde());
        GravarLogIntegracao(recurso, 0, identificador, memoRetorno(), mmRequest->text(), romaneio, 200, idApi);
    } catch (const std::exception& e) {
        // Failures end here without a rethrow, so the click returns normally, whereas the look-up
        // and the cancellation abort. The 200, 400 and 500 in the log rows are chosen by this
        // method, not read from the service's reply.
        const QString texto = QStringLiteral("Erro: ") + textoFalha(e);
        exibirLog(texto, vermelho());
        GravarLogIntegracao(recurso, 0, identificador, texto, mmRequest->text(), romaneio, 500, idApi);
    }
}

void TF_IntegracaoMonitoramentoViagens::btnApisulBuscaClick(ui::Button*)
{
    QString numero, ano;
    // The shipment is checked before the token, so one without SMP gets only the blue notice even
    // if the token is invalid.
    if (!smpDoRomaneio(numero, ano))
        return;
    const QString romaneio = chaveRomaneio();
    exibirLog(QStringLiteral("Iniciando Busca Romaneio:") + romaneio, preto());
    const int chave = tokenApisul();
    const Mensagem busca = chaveSMP(tipos::BuscaSMPModeloIntegracao, numero, ano);
    const QString recurso = campo(*Q_ParametrosIntegracao, "NOME_RECURSO");
    const double idApi = campo(*Q_ParametrosIntegracao, "ID_INTEGRACAO_API").toDouble();
    const QString identificador = QStringLiteral("BuscaSMP");
    // Declared outside the try so that it can be read after it; falhaChamadaSMP does not return,
    // so the code below runs only with a real reply.
    Mensagem resposta(tipos::RetornoBuscaSMP);
    try {
        resposta = apisul::GetISMP()->BuscaSMP(chave, busca);
    } catch (const std::exception& e) {
        falhaChamadaSMP(identificador, 500, e);
    }
    if (!resposta.booleano("TransacaoOk")) {
        linhasErro(*this, resposta);
        GravarLogIntegracao(recurso, 0, identificador, memoRetorno(), QString(), romaneio, 400, idApi);
        return;
    }
    const Mensagem* smp = resposta.mensagem("SMP");
    // A successful reply without an SMP gives an empty status, which matches none of the releasing
    // states and leaves the shipment unchanged.
    const QString status = smp ? smp->texto("Status") : QString();
    exibirLog(status, verde());
    // For example, "Recusada" clears the stored SMP and sets the status to 0, while a status
    // outside the three releasing ones is only shown and logged.
    if (statusLiberaSMP(status)) {
        exibirLog(QStringLiteral("Executando update para reutilização do SMP"), azul());
        gravarSMP(QString(), 0);
        exibirLog(QStringLiteral("Update concluído"), verde());
    }
    GravarLogIntegracao(recurso, 0, identificador, memoRetorno(), QString(), romaneio, 200, idApi);
}

void TF_IntegracaoMonitoramentoViagens::btnApisulCancelaClick(ui::Button*)
{
    // Unlike in the look-up, the token is read first, so an invalid one raises its error even when
    // the shipment has no SMP.
    const int chave = tokenApisul();
    QString numero, ano;
    if (!smpDoRomaneio(numero, ano))
        return;
    const QString romaneio = chaveRomaneio();
    exibirLog(QStringLiteral("Cancelando Romaneio:") + romaneio, preto());
    const Mensagem cancela = chaveSMP(tipos::CancelaSMPModeloIntegracao, numero, ano);
    const QString recurso = campo(*Q_ParametrosIntegracao, "NOME_RECURSO");
    const double idApi = campo(*Q_ParametrosIntegracao, "ID_INTEGRACAO_API").toDouble();
    const QString identificador = QStringLiteral("CancelamentoSMP");
    const QString smpTexto = numero + u'/' + ano;
    // Shared by the two ways a cancellation can be confirmed: the service's reply now, or a
    // look-up showing that an earlier request had worked. The captures are references to locals,
    // so it must not outlive this call.
    const auto concluido = [&] {
        gravarSMP(QString(), 0);
        GravarLogIntegracao(recurso, 0, identificador, memoRetorno(), QString(), romaneio, 200, idApi);
        exibirLog(QStringLiteral("Cancelamento SMP Concluído"), verde());
    };
    Mensagem resposta(tipos::RetornoCancelaSMP);
    try {
        // Recorded before it goes: after a lost answer the SMP is looked up first, and a cancelled one is not
        // cancelled again.
        RegistroEnvio registro(kServicoCancelamento, smpTexto);
        if (!registro.reservar()) {
            exibirLog(QStringLiteral("Cancelamento da SMP %1 enviado antes sem resposta: consultando o serviço").arg(smpTexto),
                      preto());
            const Mensagem busca =
                apisul::GetISMP()->BuscaSMP(chave, chaveSMP(tipos::BuscaSMPModeloIntegracao, numero, ano));
            const Mensagem* smp = busca.mensagem("SMP");
            // Only "Cancelada" proves that the earlier request worked; the other releasing states
            // do not count here. With any other status, or without an SMP in the reply, the
            // cancellation is sent again below.
            if (busca.booleano("TransacaoOk") && smp && smp->texto("Status") == QLatin1String("Cancelada")) {
                registro.responder(SituacaoEnvio::Conciliado, smpTexto);
                concluido();
                return;
            }
        }
        try {
            resposta = apisul::GetISMP()->CancelaSMP(chave, cancela);
        } catch (const std::exception& e) {
            // Same rule as in the send: only a failure that surely left nothing pending closes the
            // record, and an uncertain one makes the next click look the SMP up first.
            if (!talvezRecebido(e))
                registro.responder(SituacaoEnvio::Recusado, {}, textoFalha(e));
            throw;
        }
        // Both flags must hold for the record to count as answered. A reply with TransacaoOk true
        // but SMPCancelada false is recorded as refused, and the shipment keeps its SMP.
        registro.responder(resposta.booleano("TransacaoOk") && resposta.booleano("SMPCancelada") ? SituacaoEnvio::Respondido
                                                                                                 : SituacaoEnvio::Recusado,
                           smpTexto, errosDe(resposta));
    } catch (const std::exception& e) {
        // This also covers a failed look-up and a failed update inside the try. Each is logged
        // with 400 and ends in the abort.
        falhaChamadaSMP(identificador, 400, e);
    }
    if (!resposta.booleano("TransacaoOk")) {
        linhasErro(*this, resposta);
        GravarLogIntegracao(recurso, 0, identificador, memoRetorno(), QString(), romaneio, 400, idApi);
        return;
    }
    if (resposta.booleano("SMPCancelada"))
        concluido();
}

} // namespace integrations
