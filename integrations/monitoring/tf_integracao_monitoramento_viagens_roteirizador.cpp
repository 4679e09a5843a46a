// The route planner's cargo registration ("Envia Carga": the vehicle's fleet type, its carrier, the vehicle) and
// the cancellation of a route-planner return with its orders ("Cancelar Rotas").
#include "integrations/monitoring/monitoramento_log.h"
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/sys/json.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"

namespace integrations {

namespace {

QColor verdeRoteirizador() { return ui::colorFromName(QStringLiteral("clGreen")); }
QColor vermelhoRoteirizador() { return ui::colorFromName(QStringLiteral("clRed")); }
QColor destaqueRoteirizador() { return ui::colorFromName(QStringLiteral("clHighlight")); }

QString campoRoteirizador(db::Query& q, const char* coluna)
{
    return q.active() && !q.isEmpty() && !q.eof() ? q.fieldByName(QLatin1String(coluna)).asString() : QString();
}

void abrirRoteirizador(db::Query& q, double empresa, double romaneio)
{
    q.close();
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(qint64(empresa));
    q.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsInteger(qint64(romaneio));
    q.open();
}

bool sucessoRoteirizador(int status, const QString& resposta)
{
    return status == 200 && getCamposJsonString(resposta, QStringLiteral("success")) == QLatin1String("true");
}

void idRoteirizador(const char* tabela, const char* chave, const QString& valor, const QString& id)
{
    db::Query q(QStringLiteral("Q_IdRoteirizador"));
    q.setSql(QStringLiteral("UPDATE %1 SET ID_INTEGRACAO_RAVEX = :ID WHERE %2 = :CHAVE").arg(QLatin1String(tabela), QLatin1String(chave)));
    q.paramByName(QStringLiteral("ID")).setAsString(id);
    q.paramByName(QStringLiteral("CHAVE")).setAsInteger(valor.toLongLong());
    q.execSql();
}

} // namespace

// ---- "Envia Carga"

void TF_IntegracaoMonitoramentoViagens::OperacaoEnviaCarga(double AIdAPI, const QString& AIntegracao)
{
    if (!ValidaParametrizacao(AIdAPI, AIntegracao) || !Autenticacao(AIdAPI, QStringLiteral("Authenticate")))
        return;
    // The cargo's vehicle is the shipment's.
    abrirRoteirizador(*Q_TipoVeiculo, vCodigoEmpresa, vSequencialRomaneio);
    if (Q_TipoVeiculo->isEmpty()) {
        exibirLog(QStringLiteral("Atenção, romaneio sem veículo para integração"), vermelhoRoteirizador());
        return;
    }
    if (campoRoteirizador(*Q_TipoVeiculo, "ID_INTEGRACAO_RAVEX").isEmpty()
        && !enviarTipoVeiculo(AIdAPI, QStringLiteral("enviarTipoVeiculo")))
        return;
    abrirRoteirizador(*Q_Veiculo, vCodigoEmpresa, vSequencialRomaneio);
    vExisteTransportadora = false;
    if (!campoRoteirizador(*Q_Veiculo, "CNPJ_CPF").isEmpty()) {
        if (!localizarTransportadora(AIdAPI, QStringLiteral("localizarTransportadora")))
            return;
        if (!vExisteTransportadora)
            exibirLog(QStringLiteral("Transportadora não localizada"), destaqueRoteirizador());
    }
    if (!vExisteTransportadora && campoRoteirizador(*Q_Veiculo, "EQUIPAMENTOID").isEmpty())
        enviarVeiculoRavex(AIdAPI, QStringLiteral("enviarVeiculo"));
}

bool TF_IntegracaoMonitoramentoViagens::enviarTipoVeiculo(double AIdAPI, const QString& ARecurso)
{
    using sys::json::Value;
    db::Query& t = *Q_TipoVeiculo;
    Value corpo = Value::object();
    corpo.insert(QStringLiteral("nome"), Value::string(campoRoteirizador(t, "NOME")));
    corpo.insert(QStringLiteral("peso"), Value::string(campoRoteirizador(t, "PESO")));
    corpo.insert(QStringLiteral("cubagem"), Value::string(campoRoteirizador(t, "CUBAGEM")));
    corpo.insert(QStringLiteral("tara"), Value::string(campoRoteirizador(t, "TARA")));
    corpo.insert(QStringLiteral("descricao"), Value::string(QString()));
    corpo.insert(QStringLiteral("ehCavalo"), Value::boolean(false));
    const QString tipo = campoRoteirizador(t, "CODIGO_TIPO");

    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Enviando Tipo Veículo...");
    op.rotuloConfiguracao = QStringLiteral("enviarTipoVeiculo");
    op.corpo = sys::json::write(corpo);
    op.sucessoTexto = sucessoRoteirizador;
    op.membroGravado = QStringLiteral("data");
    op.membroGravadoEmQualquerNivel = true;
    op.gravar = [this, tipo] { idRoteirizador("TALMO_FRO.TIPO_FROTA", "CODIGO_TIPO", tipo, codigoRetornado()); };
    op.linhaSucesso = [this] { exibirLog(QStringLiteral("Tipo Veículo enviado com sucesso..."), verdeRoteirizador()); };
    op.identificadorLog = QStringLiteral("Envio de Tipo Veículo Concluído");
    op.chave = tipo;
    op.rotuloFalha = QStringLiteral("enviarTipoVeiculo");
    op.identificadorFalha = QStringLiteral("Envio de Tipo Veículo Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio do Tipo Veículo - ");
    op.fechoFalha = QStringLiteral(", verifique no console de integração");
    return executarOperacao(AIdAPI, ARecurso, op);
}

bool TF_IntegracaoMonitoramentoViagens::localizarTransportadora(double AIdAPI, const QString& ARecurso)
{
    const QString proprietario = campoRoteirizador(*Q_Veiculo, "CODIGO_PROPRIETARIO");
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Localizando Transportadora...");
    op.rotuloConfiguracao = QStringLiteral("localizarTransportadora");
    op.sufixoUrl = campoRoteirizador(*Q_TipoVeiculo, "CNPJ_CPF");
    op.metodo = "GET";
    op.envioEhUrl = true;
    op.sucessoTexto = sucessoRoteirizador;
    op.membroGravado = QStringLiteral("id");
    op.membroGravadoEmQualquerNivel = true;
    op.gravar = [this, proprietario] {
        vExisteTransportadora = true;
        idRoteirizador("TALMO_FRO.PROPRIETARIO", "CODIGO_PROPRIETARIO", proprietario, codigoRetornado());
    };
    op.linhaSucesso = [this] {
        exibirLog(QStringLiteral("Atualização Transportadora enviado com sucesso..."), verdeRoteirizador());
    };
    op.identificadorEhCodigo = true;
    op.chave = proprietario;
    op.senao = [this](int, const QString&) {
        vExisteTransportadora = false;
        return true;
    };
    op.rotuloFalha = QStringLiteral("localizarTransportadora");
    op.identificadorFalha = QStringLiteral("Consulta de Transportadora Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha na Consulta da Transportadora - ");
    op.fechoFalha = QStringLiteral(", verifique no console de integração");
    return executarOperacao(AIdAPI, ARecurso, op);
}

// What the vehicle's registration and update share: the Ravex rule, the id stored on the equipment, the line
// and the log row named by the id.
void TF_IntegracaoMonitoramentoViagens::veiculoRoteirizador(OperacaoRest& op, const QString& equipamento)
{
    op.sucessoTexto = sucessoRoteirizador;
    op.membroGravado = QStringLiteral("data");
    op.membroGravadoEmQualquerNivel = true;
    op.gravar = [this, equipamento] {
        idRoteirizador("TALMO_FRO.EQUIPAMENTO", "CODIGO_EQUIPAMENTO", equipamento, codigoRetornado());
    };
    op.linhaSucesso = [this] { exibirLog(QStringLiteral("Veículo enviado com sucesso..."), verdeRoteirizador()); };
    op.identificadorEhCodigo = true;
    op.chave = equipamento;
    op.fechoFalha = QStringLiteral(", verifique no console de integração");
}

bool TF_IntegracaoMonitoramentoViagens::enviarVeiculoRavex(double AIdAPI, const QString& ARecurso)
{
    using sys::json::Value;
    db::Query& v = *Q_Veiculo;
    const auto texto = [&v](const char* c) { return Value::string(campoRoteirizador(v, c)); };
    Value corpo = Value::object();
    corpo.insert(QStringLiteral("transportadoraId"), texto("TRANSPORTADORID"));
    corpo.insert(QStringLiteral("tipoVeiculoId"), texto("TIPOVEICULOID"));
    corpo.insert(QStringLiteral("frota"), texto("FROTA"));
    corpo.insert(QStringLiteral("placa"), texto("PLACA"));
    corpo.insert(QStringLiteral("peso"), texto("PESO"));
    corpo.insert(QStringLiteral("cubagem"), texto("CUBAGEM"));
    corpo.insert(QStringLiteral("tara"), texto("TARA"));
    corpo.insert(QStringLiteral("eixos"), texto("TIPO_RODADO"));
    corpo.insert(QStringLiteral("spot"), Value::boolean(false));
    corpo.insert(QStringLiteral("estrangeiro"), Value::boolean(false));
    const QString equipamento = campoRoteirizador(v, "CODIGO_EQUIPAMENTO");

    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Enviando Veículo");
    op.rotuloConfiguracao = QStringLiteral("enviarVeiculo");
    op.corpo = sys::json::write(corpo);
    veiculoRoteirizador(op, equipamento);
    op.rotuloFalha = QStringLiteral("enviarVeiculo");
    op.identificadorFalha = QStringLiteral("Envio de Veículo Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio do Veículo - ");
    op.fechoFalha = QStringLiteral(", verifique no console de integração");
    return executarOperacao(AIdAPI, ARecurso, op);
}

bool TF_IntegracaoMonitoramentoViagens::alterarVeiculoRavex(double AIdAPI, const QString& ARecurso)
{
    using sys::json::Value;
    db::Query& v = *Q_Veiculo;
    Value corpo = Value::object();
    // The fleet type's Ravex id (the Part leaves its source to us).
    corpo.insert(QStringLiteral("tipoVeiculoId"), Value::string(campoRoteirizador(v, "TIPOVEICULOID")));
    corpo.insert(QStringLiteral("frota"), Value::string(campoRoteirizador(v, "FROTA")));
    corpo.insert(QStringLiteral("peso"), Value::string(campoRoteirizador(v, "PESO")));
    corpo.insert(QStringLiteral("cubagem"), Value::string(campoRoteirizador(v, "CUBAGEM")));
    corpo.insert(QStringLiteral("tara"), Value::string(campoRoteirizador(v, "TARA")));
    corpo.insert(QStringLiteral("spot"), Value::boolean(true));
    const QString equipamento = campoRoteirizador(v, "CODIGO_EQUIPAMENTO");

    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Enviando Atualização Veículo...");
    op.rotuloConfiguracao = QStringLiteral("alterarVeiculo");
    op.sufixoUrl = campoRoteirizador(v, "ID_INTEGRACAO_RAVEX");
    op.metodo = "PUT";
    op.corpo = sys::json::write(corpo);
    veiculoRoteirizador(op, equipamento);
    op.rotuloFalha = QStringLiteral("alterarVeiculo");
    op.identificadorFalha = QStringLiteral("Atualização de Veículo Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha na Atualização do Veículo - ");
    op.fechoFalha = QStringLiteral(", verifique no console de integração");
    return executarOperacao(AIdAPI, ARecurso, op);
}

// ---- "Cancelar Rotas"

void TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaRotas(double AIdAPI, const QString& AIntegracao)
{
    if (ValidaParametrizacao(AIdAPI, AIntegracao) && Autenticacao(AIdAPI, QStringLiteral("Authenticate")))
        cancelarRota(AIdAPI, QStringLiteral("cancelarRota"));
}

bool TF_IntegracaoMonitoramentoViagens::cancelarRota(double AIdAPI, const QString& ARecurso)
{
    // No return chosen: the provider is never asked to cancel route 0.
    if (qint64(vidRetornoRoteirizador) == 0) {
        exibirLog(QStringLiteral("Atenção, nenhuma roteirização selecionada para cancelamento"), vermelhoRoteirizador());
        return false;
    }
    abrirRoteirizador(*Q_Veiculo, vCodigoEmpresa, vSequencialRomaneio);
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Cancelando Rota...");
    op.rotuloConfiguracao = QStringLiteral("cancelarRota");
    op.valores = {{QStringLiteral(":roteiro_integracao_ravex"), QString::number(qint64(vidRetornoRoteirizador))}};
    op.metodo = "PUT";
    op.sucessoTexto = sucessoRoteirizador;
    op.membroGravado = QStringLiteral("data");
    op.membroGravadoEmQualquerNivel = true;
    // The route's row only once its orders are cancelled too.
    op.gravar = [this, AIdAPI] {
        vStatusCode = 200;
        const QString dados = codigoRetornado();
        if (!cancelarPedido(AIdAPI, QStringLiteral("cancelarPedido")))
            ui::abort();
        codigoRetornado_ = dados;
    };
    op.identificadorEhCodigo = true;
    op.chave = campoRoteirizador(*Q_Veiculo, "CODIGO_EQUIPAMENTO");
    op.rotuloFalha = QStringLiteral("cancelarRota");
    op.envioLog = QStringLiteral("{}");
    op.identificadorFalha = QStringLiteral("Cancelamento da Roteirização Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Cancelamento da Roteirização - ");
    op.fechoFalha = QStringLiteral(", verifique no console de integração");
    return executarOperacao(AIdAPI, ARecurso, op);
}

bool TF_IntegracaoMonitoramentoViagens::cancelarPedido(double AIdAPI, const QString& ARecurso)
{
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Cancelando Pedidos...");
    op.rotuloConfiguracao = QStringLiteral("cancelarPedido");
    op.valores = {{QStringLiteral(":roteiro_integracao_ravex"), QString::number(qint64(vidRetornoRoteirizador))}};
    op.metodo = "PUT";
    op.sucessoTexto = sucessoRoteirizador;
    op.membroGravado = QStringLiteral("data");
    op.membroGravadoEmQualquerNivel = true;
    op.gravar = [this] { vStatusCode = 200; };
    op.linhaSucesso = [this] { exibirLog(QStringLiteral("Roteirização Cancelada com sucesso..."), verdeRoteirizador()); };
    op.identificadorEhCodigo = true;
    op.chave = campoRoteirizador(*Q_Veiculo, "CODIGO_EQUIPAMENTO");
    op.rotuloFalha = QStringLiteral("cancelarPedido");
    op.envioLog = QStringLiteral("{}");
    op.identificadorFalha = QStringLiteral("Cancelamento da Roteirização Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha na Atualização do Veículo - ");
    op.fechoFalha = QStringLiteral(", verifique no console de integração");
    return executarOperacao(AIdAPI, ARecurso, op);
}

} // namespace integrations
