// Trafegus's operations: the look-ups of the shipment's vehicle, driver, first delivery assistant and carrier
// (each registered when the service does not know it), the trip with its places and CTe, its update and its
// cancellation. Every request carries the installation's application code (enviar).
#include "integrations/monitoring/monitoramento_log.h"
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "integrations/registry/registro_envio.h"
#include "integrations/registry/registro_integracoes.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/net/http_transport.h"
#include "platform/net/service_error.h"
#include "platform/sys/json.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"

namespace integrations {

namespace {

QColor pretoTrafegus() { return ui::colorFromName(QStringLiteral("clBlack")); }
QColor verdeTrafegus() { return ui::colorFromName(QStringLiteral("clGreen")); }
QColor vermelhoTrafegus() { return ui::colorFromName(QStringLiteral("clRed")); }

// Reads a column as text and gives an empty string when the query is closed or has no rows.
// Callers therefore can't tell a missing row from a blank column, and a method that relies on an
// already open query goes on with empty values instead of failing when nobody opened it.
QString campoTrafegus(db::Query& q, const char* coluna)
{
    return q.active() && !q.isEmpty() ? q.fieldByName(QLatin1String(coluna)).asString() : QString();
}

// Reopens a query on one shipment. The close comes first so that the new parameters take effect
// even if the query was open on another shipment. The keys arrive as doubles and are cut to whole
// numbers. The query's SQL must declare both parameters.
void abrirTrafegus(db::Query& q, double empresa, double romaneio)
{
    q.close();
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(qint64(empresa));
    q.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsInteger(qint64(romaneio));
    q.open();
}

sys::json::Value textoJson(const QString& s) { return sys::json::Value::string(s); }

// The place names as the service takes them: "Ç", "Ã", "Õ" without their marks.
QString semCedilhaTil(QString s)
{
    s.replace(u'Ç', u'C');
    s.replace(u'Ã', u'A');
    s.replace(u'Õ', u'O');
    return s;
}

// A registration's refusal: the "error" member found anywhere, or the top-level "error" as JSON text.
QString erroTrafegus(const QString& resposta, bool topo, bool exigeLista)
{
    if (!topo)
        return getCamposJsonString(resposta, QStringLiteral("error"));
    sys::json::Value doc;
    try {
        doc = sys::json::parse(resposta.toUtf8());
    } catch (const sys::json::ParseError&) {
        return {};
    }
    const sys::json::Value* erro = doc.isObject() ? doc.find(QStringLiteral("error")) : nullptr;
    if (!erro)
        return {};
    // With exigeLista an "error" of any other JSON type raises FalhaIntegracao carrying the whole
    // reply, so the caller's lines after the call don't run.
    if (exigeLista && !erro->isArray())
        throw FalhaIntegracao(QStringLiteral("error não é uma lista: ") + resposta);
    return erro->isString() ? erro->text() : QString::fromUtf8(sys::json::write(*erro));
}

// ISO 8601 local time with milliseconds and the offset ("Z" when it is zero).
QString dataHoraTrafegus(const QDateTime& t)
{
    const int segundos = t.offsetFromUtc();
    QString fuso = QStringLiteral("Z");
    if (segundos != 0) {
        const int minutos = std::abs(segundos) / 60;
        fuso = QStringLiteral("%1%2:%3")
                   .arg(QChar(segundos < 0 ? u'-' : u'+'))
                   .arg(minutos / 60, 2, 10, QLatin1Char('0'))
                   .arg(minutos % 60, 2, 10, QLatin1Char('0'));
    }
    return t.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + fuso;
}

} // namespace

// Stores the code the service gave in our own row for the vehicle or employee. Table and column
// names can't be bound as parameters, so they are spliced into the SQL; pass literals there, as
// the callers do, and keep data in valor and codigo, which are bound. The number of rows changed
// isn't checked, so a key that matches nothing passes silently.
void TF_IntegracaoMonitoramentoViagens::codigoTrafegus(const char* tabela, const char* coluna, const char* chave,
                                                       const QString& valor, const QString& codigo)
{
    db::Query q(QStringLiteral("Q_CodigoTrafegus"));
    q.setSql(QStringLiteral("UPDATE %1 SET %2 = :CODIGO WHERE %3 = :CHAVE")
                 .arg(QLatin1String(tabela), QLatin1String(coluna), QLatin1String(chave)));
    q.paramByName(QStringLiteral("CODIGO")).setAsString(codigo);
    q.paramByName(QStringLiteral("CHAVE")).setAsString(valor);
    q.execSql();
}

// ---- the look-ups

struct TF_IntegracaoMonitoramentoViagens::BuscaTrafegus {
    QString linha, rotulo, chaveUrl;
    // Chooses how a resource missing from the configuration ends: true raises FalhaIntegracao with
    // the message, false shows the message and aborts.
    bool relancaNaoRegistrado = false;
    // When vMsgRetorno is cleared: after the status check, before the request, or not at all. With
    // Intocada the look-up writes neither "Sucesso" nor "Falha", so the message of an earlier step
    // survives.
    enum class Msg { DepoisDoStatus, AntesDeEnviar, Intocada } msg = Msg::AntesDeEnviar;
    QString linhaAchou;
    QColor corAchou;
    QString identificadorLog, chaveLog;
    bool logSempre = false; // a row for every reply past the status check, before the "codigo" test
    std::function<void(const QString& codigo)> gravar;
    QString linhaNaoAchou;
    QColor corNaoAchou;
    std::function<bool()> registrar;
    // When true, the look-up returns what registrar returned. Otherwise it returns true once
    // registrar has come back, and a refused registration has to be read from the state that
    // registrar left.
    bool usaResultadoRegistro = false;
    QString textoFalha, identificadorFalha, envioFalha;
};

// Loads the resource's configuration, asks the service for the key and then either stores the code
// found or registers the record. A registration runs inside the same try, so an exception from it
// is also reported under this look-up's labels before it goes on to the caller.
bool TF_IntegracaoMonitoramentoViagens::buscarTrafegus(double AIdAPI, const QString& ARecurso, const BuscaTrafegus& b)
{
    exibirLog(b.linha, pretoTrafegus());
    recursoEmCurso_ = ARecurso;
    Q_ParametrosIntegracao->close();
    Q_ParametrosIntegracao->paramByName(QStringLiteral("ID_INTEGRACAO_API")).setAsInteger(qint64(AIdAPI));
    Q_ParametrosIntegracao->paramByName(QStringLiteral("NOME_RECURSO")).setAsString(ARecurso);
    Q_ParametrosIntegracao->open();
    // Notes which API and resource Q_ParametrosIntegracao now holds. It must change together with
    // the query, or the note would describe another row.
    recursoLido_ = {AIdAPI, ARecurso};
    // A query without a row also reads as empty credentials here, so that case stops at this test
    // and doesn't reach the name check below.
    if (campoTrafegus(*Q_ParametrosIntegracao, "USUARIO").isEmpty() || campoTrafegus(*Q_ParametrosIntegracao, "SENHA").isEmpty()) {
        falhaRegistrada(b.rotulo, QStringLiteral("Autenticação Pendente"),
                        QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração"));
        ui::abort();
    }
    // The name read back is compared with the upper-case form: "BuscarVeiculo" must come back as
    // "BUSCARVEICULO". A row holding the name in mixed case counts as not configured.
    if (campoTrafegus(*Q_ParametrosIntegracao, "NOME_RECURSO") != ARecurso.toUpper()) {
        const QString mensagem = QStringLiteral("Atenção, recurso ") + ARecurso + QStringLiteral(" não parametrizado na API ")
                                 + QString::number(qint64(AIdAPI)) + QStringLiteral(", verifique no console de Integração.");
        // Nothing has been sent yet, so 999 is a local status and not one from the service. The
        // failure fields are filled before both exits, the throw and the abort, so whoever handles
        // either finds them set.
        vStatusCode = 999;
        vRecurso = b.rotulo;
        vJsonEnvio.clear();
        vIdentificador = QStringLiteral("Recurso Pendente");
        if (b.relancaNaoRegistrado)
            throw FalhaIntegracao(mensagem);
        exibirLog(mensagem, vermelhoTrafegus());
        ui::abort();
    }
    // RECURSO is used as a prefix and no separator is added, so the configured address must
    // already end with whatever comes before the key. The key is encoded as one path segment,
    // which keeps a slash in a document number from splitting the path: "12/34" goes as "12%2F34".
    const QString url = campoTrafegus(*Q_ParametrosIntegracao, "RECURSO") + net::encodePathSegment(b.chaveUrl);
    if (b.msg == BuscaTrafegus::Msg::AntesDeEnviar)
        vMsgRetorno.clear();
    Resposta resposta;
    try {
        resposta = enviar("GET", url, "{}", "application/json");
        // Stands before the reply is read, so that when it throws, no code is stored, nothing is
        // registered and the catch below does the reporting.
        ValidaStatusRetorno(resposta.status);
        if (b.msg == BuscaTrafegus::Msg::DepoisDoStatus)
            vMsgRetorno.clear();
        // Together with the !logSempre test further down this writes at most one row per look-up.
        // With logSempre a reply without "codigo" is logged too; without it only a found record
        // leaves a row here.
        if (b.logSempre)
            GravarLogIntegracao(ARecurso, 2, b.identificadorLog, resposta.texto, url, b.chaveLog, resposta.status, AIdAPI);
        const QString codigo = getCamposJsonString(resposta.texto, QStringLiteral("codigo"));
        if (!codigo.isEmpty()) {
            exibirLog(b.linhaAchou, b.corAchou);
            if (b.msg != BuscaTrafegus::Msg::Intocada)
                vMsgRetorno = QStringLiteral("Sucesso");
            if (!b.logSempre)
                GravarLogIntegracao(ARecurso, 2, b.identificadorLog, resposta.texto, url, b.chaveLog, resposta.status, AIdAPI);
            // Runs after the log row is written, so an error while storing the code still leaves
            // the service's reply on record.
            b.gravar(codigo);
            return true;
        }
        exibirLog(b.linhaNaoAchou, b.corNaoAchou);
        // vMsgRetorno isn't given a result on this path; the registration sets its own outcome.
        const bool registrado = b.registrar();
        return b.usaResultadoRegistro ? registrado : true;
    } catch (const std::exception& e) {
        // Set again so that the failure is reported under this look-up's resource even when the
        // exception came out of registrar. The status below is likewise that of the look-up's own
        // reply, and keeps its initial value when enviar threw.
        recursoEmCurso_ = ARecurso;
        vStatusCode = resposta.status;
        vRecurso = b.rotulo;
        vJsonEnvio = b.envioFalha;
        vIdentificador = b.identificadorFalha;
        if (b.msg != BuscaTrafegus::Msg::Intocada)
            vMsgRetorno = QStringLiteral("Falha");
        // The transport's message is used only when there is no reply text to show. A later
        // exception, such as one from the status check, shows the reply itself, which says more
        // about the refusal.
        const auto* transporte = dynamic_cast<const net::ServiceError*>(&e);
        exibirLog(b.textoFalha + (transporte && resposta.texto.isEmpty() ? transporte->message() : resposta.texto),
                  vermelhoTrafegus());
        throw;
    }
}

// Q_Romaneio must already be open on the shipment, because this look-up doesn't open it and a
// closed query would give an empty plate. The plate is the key sent to the service, while the row
// updated in our tables is found by CODIGO_VEICULO.
bool TF_IntegracaoMonitoramentoViagens::BuscarVeiculoTrafegus(double AIdAPI, const QString& ARecurso)
{
    const QString placa = campoTrafegus(*Q_Romaneio, "PLACA_VEICULO");
    BuscaTrafegus b;
    b.linha = QStringLiteral("Buscando veículo");
    b.rotulo = QStringLiteral("BuscarVeiculo");
    b.chaveUrl = placa;
    b.msg = BuscaTrafegus::Msg::DepoisDoStatus;
    b.linhaAchou = QStringLiteral("Veículo encontrado, iniciando atualização do veículo");
    b.corAchou = verdeTrafegus();
    b.identificadorLog = QStringLiteral("BuscarVeiculo Placa: ") + placa;
    b.chaveLog = chaveRomaneio();
    // CODIGO_VEICULO is read when the code arrives and not captured beforehand, so Q_Romaneio must
    // stay on the same shipment for the whole look-up.
    b.gravar = [this](const QString& codigo) {
        codigoTrafegus("TALMO_FRO.EQUIPAMENTO", "ID_INTEGRACAO_TRAFEGUS", "CODIGO_EQUIPAMENTO",
                       campoTrafegus(*Q_Romaneio, "CODIGO_VEICULO"), codigo);
    };
    b.linhaNaoAchou = QStringLiteral("Veículo não encontrado, iniciando inclusão do veículo");
    b.corNaoAchou = pretoTrafegus();
    b.registrar = [this, AIdAPI] { return EnviarVeiculoTrafegus(AIdAPI, QStringLiteral("EnviarVeiculo")); };
    // Passes the registration's result on to the caller; the driver and assistant look-ups leave
    // this false and return true after registering.
    b.usaResultadoRegistro = true;
    b.textoFalha = QStringLiteral("Atenção! Falha na Busca de Veículo - ");
    b.identificadorFalha = QStringLiteral("BuscarVeiculo Placa: ") + placa;
    return buscarTrafegus(AIdAPI, ARecurso, b);
}

// Needs Q_Romaneio open on the shipment. The driver is asked for by CPF_CNPJ_MOTORISTA, but the
// code is stored by ID_ENTIDADE_MOTORISTA, which is copied into the lambda and also serves as the
// log key.
bool TF_IntegracaoMonitoramentoViagens::BuscarMotorista(double AIdAPI, const QString& ARecurso)
{
    const QString entidade = campoTrafegus(*Q_Romaneio, "ID_ENTIDADE_MOTORISTA");
    BuscaTrafegus b;
    b.linha = QStringLiteral("Buscando motorista");
    b.rotulo = QStringLiteral("BuscarMotorista");
    b.chaveUrl = campoTrafegus(*Q_Romaneio, "CPF_CNPJ_MOTORISTA");
    // A missing configuration leaves as an exception here, where the vehicle and assistant
    // look-ups show the message and abort.
    b.relancaNaoRegistrado = true;
    b.linhaAchou = QStringLiteral("Motorista encontrado, iniciando atualização do motorista");
    b.corAchou = verdeTrafegus();
    b.identificadorLog = QStringLiteral("BuscarMotorista Romaneio: ") + chaveRomaneio();
    b.chaveLog = entidade;
    b.gravar = [this, entidade](const QString& codigo) {
        codigoTrafegus("TALMO_RH.FUNCIONARIO", "ID_MOTORISTA_TRAFEGUS", "ID_ENTIDADE", entidade, codigo);
    };
    b.linhaNaoAchou = QStringLiteral("Motorista não encontrado, iniciando inclusão do motorista");
    b.corNaoAchou = pretoTrafegus();
    b.registrar = [this, AIdAPI] { return EnviarMotorista(AIdAPI, QStringLiteral("EnviarMotorista")); };
    b.textoFalha = QStringLiteral("Atenção! Falha na Busca de Motorista - ");
    b.identificadorFalha = QStringLiteral("BuscarMotorista Romaneio: ") + chaveRomaneio();
    return buscarTrafegus(AIdAPI, ARecurso, b);
}

// Works on the current row of Q_BuscaAjudanteRomaneio, which the caller must have opened and
// positioned. The code goes into the same employee column as a driver's, ID_MOTORISTA_TRAFEGUS, so
// one person who serves in both roles has a single stored code and the last one written stays.
bool TF_IntegracaoMonitoramentoViagens::BuscarAjudante(double AIdAPI, const QString& ARecurso)
{
    const QString entidade = campoTrafegus(*Q_BuscaAjudanteRomaneio, "ID_ENTIDADE_ENTREGADOR");
    BuscaTrafegus b;
    b.linha = QStringLiteral("Buscando Ajudante");
    b.rotulo = QStringLiteral("BuscarAjudante");
    b.chaveUrl = campoTrafegus(*Q_BuscaAjudanteRomaneio, "CPF_CNPJ_ENTREGADOR");
    // Keeps the assistant's result out of vMsgRetorno, so a message left by the driver or vehicle
    // step isn't replaced by this one.
    b.msg = BuscaTrafegus::Msg::Intocada;
    b.linhaAchou = QStringLiteral("Ajudante encontrado, iniciando atualização do ajudante");
    b.corAchou = pretoTrafegus();
    b.identificadorLog = QStringLiteral("BuscarAjudante Romaneio:") + chaveRomaneio();
    b.chaveLog = entidade;
    b.logSempre = true;
    b.gravar = [this, entidade](const QString& codigo) {
        codigoTrafegus("TALMO_RH.FUNCIONARIO", "ID_MOTORISTA_TRAFEGUS", "ID_ENTIDADE", entidade, codigo);
    };
    b.linhaNaoAchou = QStringLiteral("Ajudante não encontrado, iniciando inclusão do ajudante");
    b.corNaoAchou = verdeTrafegus();
    b.registrar = [this, AIdAPI] { return EnviarAjudante(AIdAPI, QStringLiteral("EnviarAjudante")); };
    b.textoFalha = QStringLiteral("Atenção! Falha na Busca do Ajudante - ");
    b.identificadorFalha = QStringLiteral("BuscarAjudante Romaneio:") + chaveRomaneio();
    b.envioFalha = QStringLiteral("{}");
    return buscarTrafegus(AIdAPI, ARecurso, b);
}

// ---- the common operation's rows

bool TF_IntegracaoMonitoramentoViagens::BuscarTransportador(double AIdAPI, const QString& ARecurso)
{
    const QString romaneio = chaveRomaneio();
    exibirLog(QStringLiteral("Buscando Transportador"), pretoTrafegus());
    // Opened here because both the document below and the data that EnviarTransportador sends come
    // from this query. Moving this line away would register a carrier with empty fields.
    abrirTrafegus(*Q_InserirViagemTrafegus, vCodigoEmpresa, vSequencialRomaneio);
    vMsgRetorno.clear();
    const QString documento = campoTrafegus(*Q_InserirViagemTrafegus, "DOCUMENTO_TRANSPORTADOR");
    OperacaoRest op;
    op.rotuloConfiguracao = QStringLiteral("BuscarTransportador");
    op.sufixoUrl = documento;
    op.metodo = "GET";
    op.envioEhUrl = true;
    op.validaStatus = true;
    op.membroCodigo = QStringLiteral("codigo");
    op.codigoOperacao = 2;
    op.chave = documento;
    op.identificadorLog = QStringLiteral("BuscarTransportador Romaneio: ") + romaneio;
    op.linhaSucesso = [this] {
        exibirLog(QStringLiteral("Transportador encontrado"), verdeTrafegus());
        vMsgRetorno = QStringLiteral("Sucesso");
    };
    // The registration's return value isn't used: this branch gives true in either case, and a
    // refusal shows in vErro and vMsgRetorno, which EnviarTransportador sets. Unlike the driver
    // and vehicle, the carrier has no step here that stores its code in our tables.
    op.senao = [this, AIdAPI](int, const QString&) {
        exibirLog(QStringLiteral("Transportador não encontrado, iniciando inclusão do transportador"), verdeTrafegus());
        EnviarTransportador(AIdAPI, QStringLiteral("EnviarTransportador"));
        return true;
    };
    op.rotuloFalha = QStringLiteral("BuscarTransportador");
    op.identificadorFalha = QStringLiteral("BuscarTransportador Romaneio: ") + romaneio;
    op.msgFalha = true;
    op.textoFalha = QStringLiteral("Atenção! Falha na Busca do Transportador - ");
    op.fim = OperacaoRest::Fim::Relancar;
    return executarOperacao(AIdAPI, ARecurso, op);
}

// Registers the carrier from the current row of Q_InserirViagemTrafegus without opening it.
// BuscarTransportador opens that query first; any other caller has to do the same.
bool TF_IntegracaoMonitoramentoViagens::EnviarTransportador(double AIdAPI, const QString& ARecurso)
{
    const QString romaneio = chaveRomaneio();
    const QString documento = campoTrafegus(*Q_InserirViagemTrafegus, "DOCUMENTO_TRANSPORTADOR");
    const QString razao = campoTrafegus(*Q_InserirViagemTrafegus, "RAZAO_SOCIAL");
    sys::json::Value t = sys::json::Value::object();
    t.insert(QStringLiteral("documento_transportador"), textoJson(documento));
    t.insert(QStringLiteral("tipo_pessoa"), textoJson(QStringLiteral("pjur")));
    t.insert(QStringLiteral("nome"), textoJson(razao));
    t.insert(QStringLiteral("razao_social"), textoJson(razao));
    // The service takes registrations as a list under the record's name, so even one carrier is
    // wrapped: {"transportador": [{...}]}. The driver, assistant and vehicle registrations build
    // the same shape.
    sys::json::Value lista = sys::json::Value::array();
    lista.append(std::move(t));
    sys::json::Value corpo = sys::json::Value::object();
    corpo.insert(QStringLiteral("transportador"), std::move(lista));

    vMsgRetorno.clear();
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Enviando Transportador");
    op.rotuloConfiguracao = QStringLiteral("EnviarTransportador");
    op.corpo = sys::json::write(corpo);
    op.membroCodigo = QStringLiteral("codigo_transportador");
    op.chave = documento;
    op.identificadorLog = QStringLiteral("EnviarTransportador Romaneio: ") + romaneio;
    op.linhaSucesso = [this] {
        exibirLog(QStringLiteral("Transportador enviado com sucesso!"), verdeTrafegus());
        vMsgRetorno = QStringLiteral("Sucesso");
    };
    // A copy of the body taken before the lambda is built, so the log in the refusal branch has
    // its own text and needn't reach back into op, which owns the lambda.
    const QString envio = QString::fromUtf8(op.corpo);
    op.senao = [=, this](int status, const QString& resposta) {
        Q_UNUSED(status);
        exibirLog(QStringLiteral("Falha! ") + erroTrafegus(resposta, false, false), vermelhoTrafegus());
        // A refusal is signalled through vErro and vMsgRetorno, since the branch itself returns
        // true. The row is then logged with 999 in place of the status received, which is why that
        // argument is unused.
        vErro = true;
        vMsgRetorno = QStringLiteral("Falha");
        GravarLogIntegracao(ARecurso, 0, QStringLiteral("EnviarTransportador Romaneio: ") + romaneio, resposta, envio, documento,
                            999, AIdAPI);
        return true;
    };
    op.rotuloFalha = QStringLiteral("EnviarTransportador");
    op.identificadorFalha = QStringLiteral("EnviarTransportador Romaneio: ") + romaneio;
    op.msgFalha = true;
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio do Transportador - ");
    op.detalheFalha = [](const QString& resposta) { return erroTrafegus(resposta, false, false); };
    return executarOperacao(AIdAPI, ARecurso, op);
}

// Registers the driver with the document and name from Q_Romaneio, which must be open. The same
// ID_ENTIDADE_MOTORISTA is the log key and the key of the row that receives the code.
bool TF_IntegracaoMonitoramentoViagens::EnviarMotorista(double AIdAPI, const QString& ARecurso)
{
    const QString romaneio = chaveRomaneio();
    const QString entidade = campoTrafegus(*Q_Romaneio, "ID_ENTIDADE_MOTORISTA");
    sys::json::Value m = sys::json::Value::object();
    m.insert(QStringLiteral("cpf_motorista"), textoJson(campoTrafegus(*Q_Romaneio, "CPF_CNPJ_MOTORISTA")));
    m.insert(QStringLiteral("nome"), textoJson(campoTrafegus(*Q_Romaneio, "NOME")));
    sys::json::Value lista = sys::json::Value::array();
    lista.append(std::move(m));
    sys::json::Value corpo = sys::json::Value::object();
    corpo.insert(QStringLiteral("motorista"), std::move(lista));

    vMsgRetorno.clear();
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Enviando Motorista");
    op.rotuloConfiguracao = QStringLiteral("EnviarMotorista");
    op.corpo = sys::json::write(corpo);
    op.membroCodigo = QStringLiteral("codigo_motorista");
    op.chave = entidade;
    op.identificadorLog = QStringLiteral("EnviarMotorista Romaneio: ") + romaneio;
    // codigoRetornado is called when this step runs, not when it is defined, because the code is
    // known only after the reply has been read.
    op.gravar = [this, entidade] {
        codigoTrafegus("TALMO_RH.FUNCIONARIO", "ID_MOTORISTA_TRAFEGUS", "ID_ENTIDADE", entidade, codigoRetornado());
    };
    op.linhaSucesso = [this] {
        exibirLog(QStringLiteral("Motorista enviado com sucesso!"), verdeTrafegus());
        vMsgRetorno = QStringLiteral("Sucesso");
    };
    const QString envio = QString::fromUtf8(op.corpo);
    op.senao = [=, this](int, const QString& resposta) {
        // The driver's refusal is expected as a top-level list. If "error" is present in another
        // form, erroTrafegus throws on this line, so vErro, the message and the log row below
        // aren't set by this branch.
        exibirLog(QStringLiteral("Falha! ") + erroTrafegus(resposta, true, true), vermelhoTrafegus());
        vErro = true;
        vMsgRetorno = QStringLiteral("Falha");
        GravarLogIntegracao(ARecurso, 0, QStringLiteral("EnviarMotorista Romaneio: ") + romaneio, resposta, envio, entidade, 999,
                            AIdAPI);
        return true;
    };
    op.rotuloFalha = QStringLiteral("EnviarMotorista");
    op.identificadorFalha = QStringLiteral("EnviarMotorista Romaneio: ") + romaneio;
    op.msgFalha = true;
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio do Motorista - ");
    // Here the list isn't required, so an "error" given as plain text or an object is still shown.
    // Exceptions are turned into an empty detail, since this text is only an addition to a failure
    // already being reported.
    op.detalheFalha = [](const QString& resposta) {
        try {
            return erroTrafegus(resposta, true, false);
        } catch (const std::exception&) {
            return QString();
        }
    };
    return executarOperacao(AIdAPI, ARecurso, op);
}

// Registers the assistant from the current row of Q_BuscaAjudanteRomaneio. In step with
// BuscarAjudante, its callbacks leave vMsgRetorno alone, and a refusal is shown and logged with
// 999 without setting vErro, so a refused assistant doesn't by itself mark the shipment as failed.
bool TF_IntegracaoMonitoramentoViagens::EnviarAjudante(double AIdAPI, const QString& ARecurso)
{
    const QString romaneio = chaveRomaneio();
    const QString entidade = campoTrafegus(*Q_BuscaAjudanteRomaneio, "ID_ENTIDADE_ENTREGADOR");
    sys::json::Value a = sys::json::Value::object();
    a.insert(QStringLiteral("cpf_ajudante"), textoJson(campoTrafegus(*Q_BuscaAjudanteRomaneio, "CPF_CNPJ_ENTREGADOR")));
    a.insert(QStringLiteral("nome"), textoJson(campoTrafegus(*Q_BuscaAjudanteRomaneio, "ENTREGADOR_NOME")));
    sys::json::Value lista = sys::json::Value::array();
    lista.append(std::move(a));
    sys::json::Value corpo = sys::json::Value::object();
    corpo.insert(QStringLiteral("ajudante"), std::move(lista));

    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Enviando ajudante");
    op.rotuloConfiguracao = QStringLiteral("EnviarAjudante");
    op.corpo = sys::json::write(corpo);
    // The assistant's code comes back under "codigo_embarcador", a different member from the
    // driver's "codigo_motorista". AtualizarAjudante reads the same name, so the two should change
    // together.
    op.membroCodigo = QStringLiteral("codigo_embarcador");
    op.logAntesDoTeste = true;
    op.chave = entidade;
    op.identificadorLog = QStringLiteral("EnviarAjudante Romaneio: ") + romaneio;
    op.gravar = [this, entidade] {
        codigoTrafegus("TALMO_RH.FUNCIONARIO", "ID_MOTORISTA_TRAFEGUS", "ID_ENTIDADE", entidade, codigoRetornado());
    };
    op.linhaSucesso = [this] { exibirLog(QStringLiteral("Ajudante enviado com sucesso!"), verdeTrafegus()); };
    const QString envio = QString::fromUtf8(op.corpo);
    op.senao = [=, this](int, const QString& resposta) {
        exibirLog(QStringLiteral("Falha! ") + erroTrafegus(resposta, false, false), vermelhoTrafegus());
        GravarLogIntegracao(ARecurso, 0, QStringLiteral("EnviarAjudante Romaneio: ") + romaneio, resposta, envio, entidade, 999,
                            AIdAPI);
        return true;
    };
    op.rotuloFalha = QStringLiteral("EnviarAjudante");
    op.identificadorFalha = QStringLiteral("EnviarAjudante Romaneio: ") + romaneio;
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio do Ajudante - ");
    op.detalheFalha = [](const QString& resposta) { return erroTrafegus(resposta, false, false); };
    return executarOperacao(AIdAPI, ARecurso, op);
}

// Registers the vehicle with the plate and TIPO_RODADO from Q_Romaneio, which must be open. Its
// result matters to the caller, because BuscarVeiculoTrafegus returns it as its own.
bool TF_IntegracaoMonitoramentoViagens::EnviarVeiculoTrafegus(double AIdAPI, const QString& ARecurso)
{
    const QString placa = campoTrafegus(*Q_Romaneio, "PLACA_VEICULO");
    sys::json::Value v = sys::json::Value::object();
    v.insert(QStringLiteral("placa"), textoJson(placa));
    v.insert(QStringLiteral("tipo_veiculo"), textoJson(campoTrafegus(*Q_Romaneio, "TIPO_RODADO")));
    sys::json::Value lista = sys::json::Value::array();
    lista.append(std::move(v));
    sys::json::Value corpo = sys::json::Value::object();
    corpo.insert(QStringLiteral("veiculo"), std::move(lista));

    vMsgRetorno.clear();
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Enviando veículo");
    op.rotuloConfiguracao = QStringLiteral("EnviarVeiculo");
    op.corpo = sys::json::write(corpo);
    op.membroCodigo = QStringLiteral("codigo_veiculo");
    op.identificadorLog = QStringLiteral("EnviarVeiculo Placa: ") + placa;
    op.logAntesDaLinha = true;
    op.gravar = [this] {
        codigoTrafegus("TALMO_FRO.EQUIPAMENTO", "ID_INTEGRACAO_TRAFEGUS", "CODIGO_EQUIPAMENTO",
                       campoTrafegus(*Q_Romaneio, "CODIGO_VEICULO"), codigoRetornado());
        // Set after the code has been stored, so "Sucesso" isn't reported when the database update
        // throws.
        vMsgRetorno = QStringLiteral("Sucesso");
    };
    op.linhaSucesso = [this] { exibirLog(QStringLiteral("Veículo enviado com sucesso!"), verdeTrafegus()); };
    // Sets the error state and shows the refusal but writes no log row itself, unlike the driver
    // and carrier registrations.
    op.senao = [this](int, const QString& resposta) {
        exibirLog(QStringLiteral("Falha! ") + erroTrafegus(resposta, true, false), vermelhoTrafegus());
        vErro = true;
        vMsgRetorno = QStringLiteral("Falha");
        return true;
    };
    op.rotuloFalha = QStringLiteral("BuscarVeiculo");
    op.identificadorFalha = QStringLiteral("EnviarVeiculo Placa: ") + placa;
    op.msgFalha = true;
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio de Veículo - ");
    op.detalheFalha = [](const QString& resposta) { return erroTrafegus(resposta, true, false); };
    return executarOperacao(AIdAPI, ARecurso, op);
}

// Moves a trip already sent to its next status in the service. It needs the trip's id in our
// table, so it comes after InserirViagem, and it gives the id as the value of the :id_viagem
// placeholder.
bool TF_IntegracaoMonitoramentoViagens::AtualizarViagem(double AIdAPI, const QString& ARecurso)
{
    exibirLog(QStringLiteral("Efetivando Viagem"), pretoTrafegus());
    // The reopening matters: InserirViagem writes ID_VIAGEM_TRAFEGUS through a query of its own,
    // so a Q_Romaneio opened before that would still hold the old id.
    abrirTrafegus(*Q_Romaneio, vCodigoEmpresa, vSequencialRomaneio);
    const QString romaneio = chaveRomaneio();
    OperacaoRest op;
    op.rotuloConfiguracao = QStringLiteral("AtualizarViagem");
    op.valores = {{QStringLiteral(":id_viagem"), campoTrafegus(*Q_Romaneio, "ID_VIAGEM_TRAFEGUS")}};
    op.metodo = "PUT";
    op.corpo = QByteArrayLiteral(R"( {"status_viagem": {"id_novo_status": 1}})");
    // Only 201 counts as done; a 200 is treated as a refusal here, while the record updates below
    // accept 200 and nothing else. gravarStatus gets 2 in this case and 3 on a cancellation.
    op.sucesso = [](int status, const sys::json::Value*) { return status == 201; };
    op.gravar = [this] { gravarStatus(2); };
    op.linhaSucesso = [this] {
        exibirLog(QStringLiteral("Viagem Efetivada com sucesso!"), verdeTrafegus());
        vMsgRetorno = QStringLiteral("Sucesso");
    };
    op.identificadorLog = QStringLiteral("Efetivando viagem");
    const QString envio = QString::fromUtf8(op.corpo);
    op.senao = [=, this](int status, const QString& resposta) {
        exibirLog(resposta, vermelhoTrafegus());
        vMsgRetorno = QStringLiteral("Falha");
        // This refusal is logged with the status received, not with the 999 that the registrations
        // use.
        GravarLogIntegracao(ARecurso, 0, QStringLiteral("Efetivando viagem"), resposta, envio, romaneio, status, AIdAPI);
        return true;
    };
    op.rotuloFalha = QStringLiteral("efetivarviagem");
    op.identificadorFalha = QStringLiteral("Efetivando viagem Pendente");
    op.msgFalha = true;
    op.textoFalha = QStringLiteral("Atenção! Falha na efetivação da viagem - ");
    return executarOperacao(AIdAPI, ARecurso, op);
}

// Updates a driver the service already knows. The body is the bare object, without the list that
// EnviarMotorista wraps around it, and the driver is addressed by the service's own code. That
// code is read from Q_Romaneio as it stands, so the query must have been opened after the code was
// stored.
bool TF_IntegracaoMonitoramentoViagens::AtualizarMotorista(double AIdAPI, const QString& ARecurso)
{
    const QString entidade = campoTrafegus(*Q_Romaneio, "ID_ENTIDADE_MOTORISTA");
    sys::json::Value corpo = sys::json::Value::object();
    corpo.insert(QStringLiteral("cpf_motorista"), textoJson(campoTrafegus(*Q_Romaneio, "CPF_CNPJ_MOTORISTA")));
    corpo.insert(QStringLiteral("nome"), textoJson(campoTrafegus(*Q_Romaneio, "NOME")));
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Atualizando motorista");
    op.rotuloConfiguracao = QStringLiteral("AtualizarMotorista");
    op.sufixoUrl = campoTrafegus(*Q_Romaneio, "ID_MOTORISTA_TRAFEGUS");
    op.metodo = "PUT";
    op.corpo = sys::json::write(corpo);
    op.sucesso = [](int status, const sys::json::Value*) { return status == 200; };
    op.gravar = [this, entidade] {
        exibirLog(QStringLiteral("Atualizando motorista"), pretoTrafegus());
        codigoTrafegus("TALMO_RH.FUNCIONARIO", "ID_MOTORISTA_TRAFEGUS", "ID_ENTIDADE", entidade, codigoRetornado());
    };
    op.membroGravado = QStringLiteral("codigo");
    op.codigoOperacao = 1;
    op.identificadorLog = chaveRomaneio();
    op.chave = entidade;
    // Any status other than 200 is passed over: this branch shows nothing and leaves vErro and
    // vMsgRetorno as they were.
    op.senao = [](int, const QString&) { return true; };
    op.rotuloFalha = QStringLiteral("AtualizarMotorista");
    op.identificadorFalha = chaveRomaneio();
    op.textoFalha = QStringLiteral("Atenção! Falha na Atualização do Motorista - ");
    return executarOperacao(AIdAPI, ARecurso, op);
}

// The assistant is addressed by document number, not by the stored service code as the driver is,
// so this update doesn't depend on the code having been saved before. The body is again the bare
// object, and a status other than 200 is passed over by op.senao.
bool TF_IntegracaoMonitoramentoViagens::AtualizarAjudante(double AIdAPI, const QString& ARecurso)
{
    const QString entidade = campoTrafegus(*Q_BuscaAjudanteRomaneio, "ID_ENTIDADE_ENTREGADOR");
    const QString cpf = campoTrafegus(*Q_BuscaAjudanteRomaneio, "CPF_CNPJ_ENTREGADOR");
    sys::json::Value corpo = sys::json::Value::object();
    corpo.insert(QStringLiteral("cpf_ajudante"), textoJson(cpf));
    corpo.insert(QStringLiteral("nome"), textoJson(campoTrafegus(*Q_BuscaAjudanteRomaneio, "ENTREGADOR_NOME")));
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Atualizando judante");
    op.rotuloConfiguracao = QStringLiteral("AtualizarAjudante");
    op.sufixoUrl = cpf;
    op.metodo = "PUT";
    op.corpo = sys::json::write(corpo);
    op.sucesso = [](int status, const sys::json::Value*) { return status == 200; };
    op.gravar = [this, entidade] {
        exibirLog(QStringLiteral("Atualizando judante"), pretoTrafegus());
        codigoTrafegus("TALMO_RH.FUNCIONARIO", "ID_MOTORISTA_TRAFEGUS", "ID_ENTIDADE", entidade, codigoRetornado());
    };
    op.membroGravado = QStringLiteral("codigo_embarcador");
    op.codigoOperacao = 1;
    op.identificadorLog = chaveRomaneio();
    op.chave = entidade;
    op.senao = [](int, const QString&) { return true; };
    op.rotuloFalha = QStringLiteral("AtualizarAjudante");
    op.identificadorFalha = chaveRomaneio();
    op.textoFalha = QStringLiteral("Atenção! Falha na Atualização do Ajudante - ");
    return executarOperacao(AIdAPI, ARecurso, op);
}

// The vehicle is addressed by its plate, which is also repeated in the body. Q_Romaneio must be
// open on the shipment, and stay on it until the answer comes, because CODIGO_VEICULO is read from
// it at that moment.
bool TF_IntegracaoMonitoramentoViagens::AtualizarVeiculo(double AIdAPI, const QString& ARecurso)
{
    const QString placa = campoTrafegus(*Q_Romaneio, "PLACA_VEICULO");
    sys::json::Value corpo = sys::json::Value::object();
    corpo.insert(QStringLiteral("placa"), textoJson(placa));
    corpo.insert(QStringLiteral("tipo_veiculo"), textoJson(campoTrafegus(*Q_Romaneio, "TIPO_RODADO")));
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Atualizando veículo");
    op.rotuloConfiguracao = QStringLiteral("AtualizarVeiculo");
    op.sufixoUrl = placa;
    op.metodo = "PUT";
    op.corpo = sys::json::write(corpo);
    op.sucesso = [](int status, const sys::json::Value*) { return status == 200; };
    op.gravar = [this] {
        exibirLog(QStringLiteral("Atualizando veículo"), pretoTrafegus());
        codigoTrafegus("TALMO_FRO.EQUIPAMENTO", "ID_INTEGRACAO_TRAFEGUS", "CODIGO_EQUIPAMENTO",
                       campoTrafegus(*Q_Romaneio, "CODIGO_VEICULO"), codigoRetornado());
    };
    op.membroGravado = QStringLiteral("codigo");
    // The other two updates don't set this; for the vehicle the "codigo" to store is accepted at
    // any depth of the reply.
    op.membroGravadoEmQualquerNivel = true;
    op.codigoOperacao = 1;
    op.identificadorLog = placa;
    op.senao = [](int, const QString&) { return true; };
    op.rotuloFalha = QStringLiteral("AtualizarVeiculo");
    op.identificadorFalha = chaveRomaneio();
    op.textoFalha = QStringLiteral("Atenção! Falha na Busca de Veículo - ");
    return executarOperacao(AIdAPI, ARecurso, op);
}

// Cancels the trip with the same request as AtualizarViagem but with 2 as the new status. It
// reopens Q_Romaneio for the same reason: the id must be the one last stored.
bool TF_IntegracaoMonitoramentoViagens::CancelarViagem(double AIdAPI, const QString& ARecurso)
{
    exibirLog(QStringLiteral("CancelarViagem"), pretoTrafegus());
    abrirTrafegus(*Q_Romaneio, vCodigoEmpresa, vSequencialRomaneio);
    OperacaoRest op;
    op.rotuloConfiguracao = QStringLiteral("CancelarViagem");
    op.valores = {{QStringLiteral(":id_viagem"), campoTrafegus(*Q_Romaneio, "ID_VIAGEM_TRAFEGUS")}};
    op.metodo = "PUT";
    op.corpo = QByteArrayLiteral(R"( {"status_viagem": {"id_novo_status": 2}})");
    op.envioLog = QStringLiteral("{}");
    op.sucesso = [](int status, const sys::json::Value*) { return status == 201; };
    op.gravar = [this] {
        // Put in place before gravarStatus, so the status is already there while that call runs.
        // 201 is the one status op.sucesso accepts, so the literal equals what was received.
        vStatusCode = 201;
        gravarStatus(3);
    };
    op.linhaSucesso = [this] { exibirLog(QStringLiteral("Viagem Cancelada com sucesso!"), verdeTrafegus()); };
    op.identificadorLog = QStringLiteral("Cancelamento viagem");
    // Shows the reply and returns true without touching vErro or vMsgRetorno, so a refused
    // cancellation is seen in the displayed line and not in that state.
    op.senao = [this](int, const QString& resposta) {
        exibirLog(resposta, vermelhoTrafegus());
        return true;
    };
    op.rotuloFalha = QStringLiteral("cancelarViagem");
    op.identificadorFalha = QStringLiteral("Cancelamento viagem Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no cancelamento da viagem - ");
    op.fechoFalha = QStringLiteral(", verique no console de integração");
    // BuscarTransportador asks for Relancar at this point, whereas a failed cancellation is to end
    // in a false result, which the caller has to test.
    op.fim = OperacaoRest::Fim::Falso;
    return executarOperacao(AIdAPI, ARecurso, op);
}

// ---- the trip

QByteArray TF_IntegracaoMonitoramentoViagens::MensagemViagemTrafegus()
{
    using sys::json::Value;
    // The time is read once so that the planned start and end are counted from the same instant.
    // relogioViagem, when set, replaces the system clock and makes the message repeatable.
    const QDateTime agora = relogioViagem ? relogioViagem() : QDateTime::currentDateTime();
    // These six need the company and shipment alone. The CTe and invoice queries are opened
    // further down, the ones for a delivery place and for a CTe because they also need that row's
    // key.
    for (db::Query* q : {Q_InserirViagemTrafegus, Q_VeiculoTrafegus, Q_MotoristaTrafegus, Q_OrigemEmpresaTrafegus,
                         Q_ClienteUltimaEntregaTrafegus, Q_LocalEntregaTrafegus})
        abrirTrafegus(*q, vCodigoEmpresa, vSequencialRomaneio);

    // The CTe of a place: each with its invoices in the shipment.
    const auto conhecimentos = [this](db::Query& ctes) {
        Value lista = Value::array();
        for (ctes.first(); !ctes.eof(); ctes.next()) {
            Value cte = Value::object();
            cte.insert(QStringLiteral("vlco_numero"), textoJson(campoTrafegus(ctes, "NUMERO_DOCUMENTO")));
            cte.insert(QStringLiteral("vlco_valor"), textoJson(campoTrafegus(ctes, "VALOR_PRESTACAO_SERVICO_TOTAL")));
            // One invoice query serves all the CTe, so its rows must be copied into nfes before
            // the next CTe reopens it. abrirTrafegus sets the two shared keys; the close and open
            // after it are what make ID_CTE take effect.
            db::Query& notas = *Q_NFeConhecimentosTrafegus;
            abrirTrafegus(notas, vCodigoEmpresa, vSequencialRomaneio);
            notas.close();
            notas.paramByName(QStringLiteral("ID_CTE")).setAsInteger(ctes.fieldByName(QStringLiteral("ID_CTE")).asInteger());
            notas.open();
            Value nfes = Value::array();
            // No first() is needed, since the query has just been opened and stands on its first
            // row. A CTe without invoices gets an empty "notas_fiscais" list, not a missing
            // member.
            for (; !notas.eof(); notas.next()) {
                Value nfe = Value::object();
                nfe.insert(QStringLiteral("vnfi_numero"), textoJson(campoTrafegus(notas, "NOTA_SAIDA")));
                nfe.insert(QStringLiteral("vnfi_pedido"), textoJson(campoTrafegus(notas, "NUMERO_PEDIDO")));
                nfe.insert(QStringLiteral("vnfi_valor"), textoJson(campoTrafegus(notas, "VALOR_TOTAL")));
                nfes.append(std::move(nfe));
            }
            cte.insert(QStringLiteral("notas_fiscais"), std::move(nfes));
            lista.append(std::move(cte));
        }
        return lista;
    };
    // The place fields; the destination's street goes alone.
    const auto local = [](db::Query& q, bool destino) {
        Value l = Value::object();
        l.insert(QStringLiteral("vloc_descricao"), textoJson(semCedilhaTil(campoTrafegus(q, "NOME_FANTAZIA")).left(30)));
        const QString rua = semCedilhaTil(campoTrafegus(q, "ENDERECO"));
        const QString numero = campoTrafegus(q, "NUMERO").trimmed();
        // For a delivery place, street, comma and number are kept within 50 characters by
        // shortening the street: with number "1234" the street keeps 45, and 45 + 1 + 4 = 50. The
        // max with 0 matters when the number is longer than 49, because QString::left returns the
        // whole string for a negative length.
        l.insert(QStringLiteral("logradouro"),
                 textoJson(destino ? rua : rua.trimmed().left(std::max<qsizetype>(0, 49 - numero.size())) + u',' + numero));
        l.insert(QStringLiteral("complemento"), textoJson(QString()));
        l.insert(QStringLiteral("cep"), textoJson(campoTrafegus(q, "CEP")));
        l.insert(QStringLiteral("numero"), textoJson(campoTrafegus(q, "NUMERO")));
        l.insert(QStringLiteral("bairro"), textoJson(campoTrafegus(q, "BAIRRO").left(30)));
        l.insert(QStringLiteral("cida_descricao_ibge"), textoJson(campoTrafegus(q, "CODIGO_MUNICIPIO_IBGE")));
        l.insert(QStringLiteral("sigla_estado"), textoJson(campoTrafegus(q, "UF")));
        l.insert(QStringLiteral("pais"), textoJson(QString()));
        // Cut to ten characters, sign and point included, without rounding: "-23.5505199" becomes
        // "-23.550519".
        l.insert(QStringLiteral("refe_latitude"), textoJson(campoTrafegus(q, "LATITUDE").left(10)));
        l.insert(QStringLiteral("refe_longitude"), textoJson(campoTrafegus(q, "LONGITUDE").left(10)));
        return l;
    };

    Value viagens = Value::array();
    db::Query& v = *Q_InserirViagemTrafegus;
    for (v.first(); !v.eof(); v.next()) {
        Value viagem = Value::object();
        viagem.insert(QStringLiteral("viag_codigo_externo"), textoJson(campoTrafegus(v, "SEQUENCIAL_ROMANEIO")));
        viagem.insert(QStringLiteral("viag_ttra_codigo"), textoJson(campoTrafegus(v, "VIAG_TTRA_CODIGO")));
        viagem.insert(QStringLiteral("viag_pgpg_codigo"), textoJson(campoTrafegus(v, "CODIGO_PGR_PADRAO")));
        viagem.insert(QStringLiteral("documento_transportador"), textoJson(campoTrafegus(v, "DOCUMENTO_TRANSPORTADOR")));
        QString valor = campoTrafegus(v, "VIAG_VALOR_CARGA");
        // The decimal comma becomes a point: "1500,75" goes as "1500.75". Only the first comma is
        // changed, so the column must come without thousands separators.
        if (const qsizetype virgula = valor.indexOf(u','); virgula >= 0)
            valor[virgula] = u'.';
        viagem.insert(QStringLiteral("viag_valor_carga"), textoJson(valor));
        Value veiculos = Value::array();
        // The rewind is needed because this query was opened once, before the loop, and is read
        // again for each row of the trip query. The drivers' loop does the same.
        for (Q_VeiculoTrafegus->first(); !Q_VeiculoTrafegus->eof(); Q_VeiculoTrafegus->next()) {
            Value placa = Value::object();
            placa.insert(QStringLiteral("placa"), textoJson(campoTrafegus(*Q_VeiculoTrafegus, "NUMERO_PLACA")));
            veiculos.append(std::move(placa));
        }
        viagem.insert(QStringLiteral("veiculos"), std::move(veiculos));
        Value motoristas = Value::array();
        for (Q_MotoristaTrafegus->first(); !Q_MotoristaTrafegus->eof(); Q_MotoristaTrafegus->next()) {
            Value cpf = Value::object();
            cpf.insert(QStringLiteral("cpf_moto"), textoJson(campoTrafegus(*Q_MotoristaTrafegus, "CPF_MOTO")));
            motoristas.append(std::move(cpf));
        }
        viagem.insert(QStringLiteral("motoristas"), std::move(motoristas));
        // 600 seconds puts the planned start ten minutes after agora, and 24 * 3600 = 86400
        // seconds puts the planned end one day after it, not one day after the start.
        viagem.insert(QStringLiteral("viag_previsao_inicio"), textoJson(dataHoraTrafegus(agora.addSecs(600))));
        viagem.insert(QStringLiteral("viag_previsao_fim"), textoJson(dataHoraTrafegus(agora.addSecs(24 * 3600))));
        viagem.insert(QStringLiteral("coordenadas"), textoJson(campoTrafegus(*Q_Romaneio, "POLYLINE_ROTEIRIZADOR")));

        // The origin comes from the current row of its query and is sent as read, without the cut
        // lengths and replaced letters that local applies to the other places.
        db::Query& o = *Q_OrigemEmpresaTrafegus;
        Value origem = Value::object();
        origem.insert(QStringLiteral("vloc_descricao"), textoJson(campoTrafegus(o, "NOME_FANTASIA")));
        origem.insert(QStringLiteral("logradouro"), textoJson(campoTrafegus(o, "ENDERECO")));
        origem.insert(QStringLiteral("complemento"), textoJson(QString()));
        origem.insert(QStringLiteral("cep"), textoJson(campoTrafegus(o, "CEP")));
        origem.insert(QStringLiteral("numero"), textoJson(campoTrafegus(o, "NUMERO")));
        origem.insert(QStringLiteral("bairro"), textoJson(campoTrafegus(o, "BAIRRO")));
        origem.insert(QStringLiteral("cida_descricao_ibge"), textoJson(campoTrafegus(o, "CIDADE")));
        origem.insert(QStringLiteral("sigla_estado"), textoJson(campoTrafegus(o, "UF")));
        origem.insert(QStringLiteral("pais"), textoJson(QString()));
        origem.insert(QStringLiteral("refe_latitude"), textoJson(campoTrafegus(o, "LATITUDE")));
        origem.insert(QStringLiteral("refe_longitude"), textoJson(campoTrafegus(o, "LONGITUDE")));
        viagem.insert(QStringLiteral("origem"), std::move(origem));

        Value locais = Value::array();
        db::Query& l = *Q_LocalEntregaTrafegus;
        for (l.first(); !l.eof(); l.next()) {
            Value lugar = local(l, false);
            db::Query& c = *Q_ConhecimentosTrafegus;
            // Sets company and shipment; the query is then closed and opened again so that
            // CODIGO_CLIENTE limits the CTe to this delivery place. The rows are used up before
            // the next place reopens the query.
            abrirTrafegus(c, vCodigoEmpresa, vSequencialRomaneio);
            c.close();
            c.paramByName(QStringLiteral("CODIGO_CLIENTE")).setAsInteger(l.fieldByName(QStringLiteral("CODIGO_CLIENTE")).asInteger());
            c.open();
            // A place without CTe goes without the "conhecimentos" member, not with an empty list.
            // The destination follows the same rule.
            if (!c.isEmpty())
                lugar.insert(QStringLiteral("conhecimentos"), conhecimentos(c));
            locais.append(std::move(lugar));
        }
        viagem.insert(QStringLiteral("locais"), std::move(locais));

        Value destino = local(*Q_ClienteUltimaEntregaTrafegus, true);
        db::Query& u = *Q_ConhecimentoUltimaEntregaTrafegus;
        abrirTrafegus(u, vCodigoEmpresa, vSequencialRomaneio);
        if (!u.isEmpty())
            destino.insert(QStringLiteral("conhecimentos"), conhecimentos(u));
        viagem.insert(QStringLiteral("destino"), std::move(destino));
        viagens.append(std::move(viagem));
    }
    Value mensagem = Value::object();
    mensagem.insert(QStringLiteral("viagem"), std::move(viagens));
    return sys::json::write(mensagem, sys::json::Format::Indented);
}

// Sends the trip so that a repeated call doesn't create a second one after a lost answer. A
// refusal with a readable reply ends in true with vErro set, so callers must look at vErro and
// vMsgRetorno; exceptions are reported here and thrown on.
bool TF_IntegracaoMonitoramentoViagens::InserirViagem(double AIdAPI, const QString& ARecurso)
{
    exibirLog(QStringLiteral("Enviando Viagem"), pretoTrafegus());
    recursoEmCurso_ = ARecurso;
    if (!recursoConfigurado(AIdAPI, ARecurso, QStringLiteral("InserirViagem")))
        ui::abort();
    const QString url = campoTrafegus(*Q_ParametrosIntegracao, "RECURSO");
    const QString romaneio = chaveRomaneio();
    // Declared outside the try because the catch reports all three: the body sent, the service's
    // messages and the status. Each still has its initial value if the failure comes before it is
    // filled.
    QByteArray corpo;
    QString lista;
    Resposta resposta;
    // The trip is recorded before it goes; one sent before whose answer was lost is asked for by its
    // external code (the shipment) and posted again only when the service does not hold it.
    RegistroEnvio registro(QStringLiteral("Trafegus viagem"), romaneio);
    // Shared by a new trip and one found already in the service. The success line, message and
    // vViagemFaturada come after the update, so they aren't set when the database write throws.
    const auto gravarViagem = [&](const QString& codigo) {
        db::Query q(QStringLiteral("Q_GravaViagemTrafegus"));
        q.setSql(QStringLiteral("UPDATE TALMO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = '1', ID_VIAGEM_TRAFEGUS = :ID"
                                " WHERE SEQUENCIAL_ROMANEIO = :ROMANEIO"));
        q.paramByName(QStringLiteral("ID")).setAsString(codigo);
        q.paramByName(QStringLiteral("ROMANEIO")).setAsInteger(qint64(vSequencialRomaneio));
        q.execSql();
        exibirLog(QStringLiteral("Viagem enviado com sucesso!"), verdeTrafegus());
        vMsgRetorno = QStringLiteral("Sucesso");
        vViagemFaturada = true;
    };
    try {
        // Built before the send is reserved, so an error while reading the shipment's data leaves
        // no record of a send that never took place.
        corpo = MensagemViagemTrafegus();
        vMsgRetorno.clear();
        if (!registro.reservar()) {
            exibirLog(QStringLiteral("Viagem do romaneio %1 enviada antes sem resposta: consultando o serviço").arg(romaneio),
                      pretoTrafegus());
            // The address is the configured one plus "/externo/" and the shipment, for example
            // ".../externo/1234", matching the viag_codigo_externo sent in the body. If this
            // request throws, nothing is posted and the send stays unanswered, so the next attempt
            // asks again.
            const Resposta consulta = enviar("GET", url + QStringLiteral("/externo/") + net::encodePathSegment(romaneio), {},
                                             "application/json");
            const QString existente = getCamposJsonString(consulta.texto, QStringLiteral("cod_viagem"));
            // The status is tested here without ValidaStatusRetorno, because a reply such as 404
            // is an expected answer: it means the trip isn't there, and the code goes on to post
            // it.
            if (consulta.status >= 200 && consulta.status <= 299 && !existente.isEmpty()) {
                vStatusCode = consulta.status;
                // The trip's id is stored before the record is closed as Conciliado. In the
                // opposite order, a failed update would leave a closed record and no id in our
                // table.
                gravarViagem(existente);
                registro.responder(SituacaoEnvio::Conciliado, existente);
                GravarLogIntegracao(ARecurso, 0, QStringLiteral("InserirViagem Romaneio: ") + romaneio, consulta.texto,
                                    QString::fromUtf8(corpo), romaneio, consulta.status, AIdAPI);
                return true;
            }
        }
        try {
            resposta = enviar("POST", url, corpo, "application/json");
        } catch (const net::ServiceError& e) {
            // Refused before it went: nothing there. Any other failure may have left the trip there.
            if (e.kind() == net::ServiceError::Kind::ConnectFailed || e.kind() == net::ServiceError::Kind::Untrusted)
                registro.responder(SituacaoEnvio::Recusado, {}, e.message());
            throw;
        }
        sys::json::Value doc;
        // A reply that isn't JSON isn't an error at this point: lista stays empty, and the status
        // check and the search for "cod_viagem" decide the outcome.
        try {
            doc = sys::json::parse(resposta.texto.toUtf8());
        } catch (const sys::json::ParseError&) {
        }
        // A "mensagem" list is preferred, and "error" is tried when there is none. If neither is a
        // list, no text is taken.
        const sys::json::Value* mensagens = doc.isObject() ? doc.find(QStringLiteral("mensagem")) : nullptr;
        if (!mensagens || !mensagens->isArray())
            mensagens = doc.isObject() ? doc.find(QStringLiteral("error")) : nullptr;
        if (mensagens && mensagens->isArray())
            lista = QString::fromUtf8(sys::json::write(*mensagens));
        // Comes after lista is filled on purpose: when this throws, the catch has the service's
        // own messages to show and to store with the refusal.
        ValidaStatusRetorno(resposta.status);
        const QString codigo = getCamposJsonString(resposta.texto, QStringLiteral("cod_viagem"));
        if (!codigo.isEmpty()) {
            vStatusCode = resposta.status;
            gravarViagem(codigo);
            registro.responder(SituacaoEnvio::Respondido, codigo);
            GravarLogIntegracao(ARecurso, 0, QStringLiteral("InserirViagem Romaneio: ") + romaneio, resposta.texto,
                                QString::fromUtf8(corpo), romaneio, resposta.status, AIdAPI);
        } else {
            // An accepted status without "cod_viagem" counts as a refusal. The send's record keeps
            // the real status and the messages, while the log row below carries 999.
            registro.responder(SituacaoEnvio::Recusado, QString::number(resposta.status), lista);
            exibirLog(lista, vermelhoTrafegus());
            vErro = true;
            vMsgRetorno = QStringLiteral("Falha");
            GravarLogIntegracao(ARecurso, 0, QStringLiteral("InserirViagem Romaneio: ") + romaneio, resposta.texto,
                                QString::fromUtf8(corpo), romaneio, 999, AIdAPI);
        }
        return true;
    } catch (const std::exception&) {
        // The service answered (a refusal): a later send is a new one.
        if (resposta.status > 0 && registro.situacao() == SituacaoEnvio::SemResposta)
            registro.responder(SituacaoEnvio::Recusado, QString::number(resposta.status), lista);
        recursoEmCurso_ = ARecurso;
        vStatusCode = resposta.status;
        vRecurso = QStringLiteral("enviarViagem");
        vJsonEnvio = QString::fromUtf8(corpo);
        vIdentificador = QStringLiteral("InserirViagem Romaneio: ") + romaneio;
        vMsgRetorno = QStringLiteral("Falha");
        exibirLog(QStringLiteral("Atenção! Falha no Envio de Viagem - ") + lista, vermelhoTrafegus());
        throw;
    }
}

} // namespace integrations
