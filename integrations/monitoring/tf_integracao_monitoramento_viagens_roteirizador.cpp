// The route planner's cargo registration ("Envia Carga": the vehicle's fleet type, its carrier, the vehicle),
// the orders' registration ("Envia Pedidos": customer type, state and city, customer, products, order, items),
// the return of planned routes as new shipments ("Processa Retorno") and the cancellation of a route-planner
// return with its orders ("Cancelar Rotas").
#include "frame/routines/database_routines.h"
#include "integrations/monitoring/monitoramento_log.h"
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "platform/db/field.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/db/value_conversion.h"
#include "platform/net/http_transport.h"
#include "platform/sys/json.h"
#include <set>
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"

namespace integrations {

namespace {

QColor verdeRoteirizador() { return ui::colorFromName(QStringLiteral("clGreen")); }
QColor vermelhoRoteirizador() { return ui::colorFromName(QStringLiteral("clRed")); }
QColor destaqueRoteirizador() { return ui::colorFromName(QStringLiteral("clHighlight")); }

// Reads one column as text and falls back to an empty string when the query is closed, has no rows
// or has run past its last row. Callers can therefore test a missing row and an empty value with
// the same isEmpty() check, and a request body can be built without first testing the cursor.
QString campoRoteirizador(db::Query& q, const char* coluna)
{
    return q.active() && !q.isEmpty() && !q.eof() ? q.fieldByName(QLatin1String(coluna)).asString() : QString();
}

// Closes the query before setting its parameters so that the reopened result belongs to this
// company and shipment and not to an earlier run. Both keys arrive as double and are truncated to
// whole numbers, so 1520.0 is bound as 1520. The query passed in must have both parameters in its
// SQL.
void abrirRoteirizador(db::Query& q, double empresa, double romaneio)
{
    q.close();
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(qint64(empresa));
    q.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsInteger(qint64(romaneio));
    q.open();
}

QColor pretoRoteirizador() { return ui::colorFromName(QStringLiteral("clBlack")); }

// Counts a closed query, an empty result and a position past the end as null, and checks them
// before touching the field. The registration steps use it to ask whether an id is still lacking,
// so a lookup that finds no row leads to the same branch as a row whose id was never stored.
bool nuloRoteirizador(db::Query& q, const char* coluna)
{
    return !q.active() || q.isEmpty() || q.eof() || q.fieldByName(QLatin1String(coluna)).isNull();
}

// A value the body says is point-decimal: the system's text with its comma made a point.
QString pontoDecimal(const QString& texto) { return QString(texto).replace(u',', u'.'); }

// The transaction in importarRota and the savepoints in obterItensRota both take their connection
// from here. They have to stay on the same one, because a savepoint exists only inside the
// transaction of its own connection.
db::Connection& conexaoRoteirizador() { return db::Database::byName(QStringLiteral("Data_Base")).connection(); }

// Stores the id the provider gave to a local record, which is what later runs look at to skip a
// registration already done. A key text that is not a whole number becomes 0 in toLongLong, so
// callers pass the text of a numeric key.
void idRoteirizador(const char* tabela, const char* chave, const QString& valor, const QString& id)
{
    db::Query q(QStringLiteral("Q_IdRoteirizador"));
    // Table and key column cannot be bound as SQL parameters, so they are placed in the text; the
    // callers pass literals for both. The id and the key value, which vary at run time, stay bound
    // parameters.
    q.setSql(QStringLiteral("UPDATE %1 SET ID_INTEGRACAO_RAVEX = :ID WHERE %2 = :CHAVE").arg(QLatin1String(tabela), QLatin1String(chave)));
    q.paramByName(QStringLiteral("ID")).setAsString(id);
    q.paramByName(QStringLiteral("CHAVE")).setAsInteger(valor.toLongLong());
    q.execSql();
}

} // namespace

// ---- "Envia Carga"

void TF_IntegracaoMonitoramentoViagens::OperacaoEnviaCarga(double AIdAPI, const QString& AIntegracao)
{
    // The order of the two calls matters: validation runs first, and the short circuit means no
    // login is tried when it fails.
    if (!ValidaParametrizacao(AIdAPI, AIntegracao) || !Autenticacao(AIdAPI, QStringLiteral("Authenticate")))
        return;
    // The cargo's vehicle is the shipment's.
    abrirRoteirizador(*Q_TipoVeiculo, vCodigoEmpresa, vSequencialRomaneio);
    if (Q_TipoVeiculo->isEmpty()) {
        exibirLog(QStringLiteral("Atenção, romaneio sem veículo para integração"), vermelhoRoteirizador());
        return;
    }
    // A fleet type without a stored id is registered first, because the vehicle's body refers to
    // it by that id. If the registration fails the cargo stops here, and the vehicle is not sent
    // with an empty type.
    if (campoRoteirizador(*Q_TipoVeiculo, "ID_INTEGRACAO_RAVEX").isEmpty()
        && !enviarTipoVeiculo(AIdAPI, QStringLiteral("enviarTipoVeiculo")))
        return;
    // Opened after the fleet type step and not together with Q_TipoVeiculo, so that the row can
    // already show the id enviarTipoVeiculo has just stored. Opening it earlier would leave
    // enviarVeiculoRavex with the old, empty TIPOVEICULOID.
    abrirRoteirizador(*Q_Veiculo, vCodigoEmpresa, vSequencialRomaneio);
    // The flag is a member and may hold the result of an earlier shipment, so it is cleared before
    // the lookup. The gravar step of localizarTransportadora sets it to true and its senao step
    // sets it back to false.
    vExisteTransportadora = false;
    if (!campoRoteirizador(*Q_Veiculo, "CNPJ_CPF").isEmpty()) {
        // False from the lookup ends the operation. A carrier that simply is not found is a
        // different outcome: the call returns true with the flag still false, a line is written
        // and the flow goes on.
        if (!localizarTransportadora(AIdAPI, QStringLiteral("localizarTransportadora")))
            return;
        if (!vExisteTransportadora)
            exibirLog(QStringLiteral("Transportadora não localizada"), destaqueRoteirizador());
    }
    if (!vExisteTransportadora && campoRoteirizador(*Q_Veiculo, "EQUIPAMENTOID").isEmpty())
        enviarVeiculoRavex(AIdAPI, QStringLiteral("enviarVeiculo"));
}

// Builds its body from the current row of Q_TipoVeiculo and hands the exchange to executarOperacao
// through an OperacaoRest that describes the request, the success rule, what to store and what to
// log. It does not open the query, so the caller must have placed it on the shipment's fleet type.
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
    // Read once here and captured by value below. The update then targets the row the body was
    // built from, even if the query is reopened or moved before the lambda runs.
    const QString tipo = campoRoteirizador(t, "CODIGO_TIPO");

    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Enviando Tipo Veículo...");
    op.rotuloConfiguracao = QStringLiteral("enviarTipoVeiculo");
    op.corpo = sys::json::write(corpo);
    op.sucessoTexto = sucessoRavex;
    op.membroGravado = QStringLiteral("data");
    op.membroGravadoEmQualquerNivel = true;
    // codigoRetornado() is called inside the lambda because the new id exists only after the
    // provider has answered. Reading it here while the operation is being described would capture
    // the value of an earlier call.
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
    // The owner's code is the key under which the provider's carrier id will be stored, so it is
    // taken from the vehicle row before the request starts.
    const QString proprietario = campoRoteirizador(*Q_Veiculo, "CODIGO_PROPRIETARIO");
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Localizando Transportadora...");
    op.rotuloConfiguracao = QStringLiteral("localizarTransportadora");
    op.sufixoUrl = campoRoteirizador(*Q_TipoVeiculo, "CNPJ_CPF");
    op.metodo = "GET";
    op.envioEhUrl = true;
    op.sucessoTexto = sucessoRavex;
    op.membroGravado = QStringLiteral("id");
    op.membroGravadoEmQualquerNivel = true;
    // Finding the carrier has two effects: the flag that OperacaoEnviaCarga tests afterwards, and
    // the id written on the owner. Both belong in this step, since the flag without the id would
    // report a carrier that has no stored reference.
    op.gravar = [this, proprietario] {
        vExisteTransportadora = true;
        idRoteirizador("TALMO_FRO.PROPRIETARIO", "CODIGO_PROPRIETARIO", proprietario, codigoRetornado());
    };
    op.linhaSucesso = [this] {
        exibirLog(QStringLiteral("Atualização Transportadora enviado com sucesso..."), verdeRoteirizador());
    };
    op.identificadorEhCodigo = true;
    op.chave = proprietario;
    // A carrier that is not found does not count as a failure. Returning true lets
    // OperacaoEnviaCarga continue and read the outcome from the flag instead of from the return
    // value.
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
    // These assignments replace whatever the caller put in the same fields, so a caller that needs
    // a different value must set it after this call. The URL parts, the method, the body and the
    // failure labels are left to the caller, since they are what tells registration and update
    // apart.
    op.sucessoTexto = sucessoRavex;
    op.membroGravado = QStringLiteral("data");
    op.membroGravadoEmQualquerNivel = true;
    op.gravar = [this, equipamento] {
        idRoteirizador("TALMO_FRO.EQUIPAMENTO", "CODIGO_EQUIPAMENTO", equipamento, codigoRetornado());
    };
    op.linhaSucesso = [this] { exibirLog(QStringLiteral("Veículo enviado com sucesso..."), verdeRoteirizador()); };
    // The log row is identified by the id in the reply, so no fixed identificadorLog text is set
    // for vehicles, unlike the fleet type.
    op.identificadorEhCodigo = true;
    op.chave = equipamento;
    op.fechoFalha = QStringLiteral(", verifique no console de integração");
}

// Registers the vehicle on the current row of Q_Veiculo. The carrier and fleet type are sent as
// the provider's ids and not as local codes, which is why OperacaoEnviaCarga deals with both
// before it calls this.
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

// Updates a vehicle that the provider already knows. It works on the row Q_Veiculo stands on and
// does not open the query, so the caller must have loaded the shipment's vehicle. The plate and
// the carrier are not part of this body; the vehicle is identified by the id in the URL.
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
    // The provider's id for this vehicle completes the address of the PUT, so the equipment must
    // have been registered and its id stored before an update makes sense.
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
    // Opened for the equipment code, which is the log key both here and in cancelarPedido. That
    // method reads Q_Veiculo without opening it, so it depends on this line having run.
    abrirRoteirizador(*Q_Veiculo, vCodigoEmpresa, vSequencialRomaneio);
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Cancelando Rota...");
    op.rotuloConfiguracao = QStringLiteral("cancelarRota");
    // The same truncated number that was compared with 0 above goes into the URL, so the value
    // that was checked is exactly the value that is sent. cancelarPedido fills its own URL with
    // this id too.
    op.valores = {{QStringLiteral(":roteiro_integracao_ravex"), QString::number(qint64(vidRetornoRoteirizador))}};
    op.metodo = "PUT";
    op.sucessoTexto = sucessoRavex;
    op.membroGravado = QStringLiteral("data");
    op.membroGravadoEmQualquerNivel = true;
    // The route's row only once its orders are cancelled too.
    op.gravar = [this, AIdAPI] {
        vStatusCode = 200;
        // cancelarPedido runs a complete operation of its own and overwrites the returned code
        // with its own reply. The route's code is kept here and put back afterwards, because the
        // log row of this operation is identified by it.
        const QString dados = codigoRetornado();
        // By now the provider has accepted the cancellation of the route, and the orders are asked
        // for second. If they are refused, the abort leaves this step before the route's code is
        // restored, so the route does not go on to its success handling.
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

// Called from inside cancelarRota's gravar step, with the same return id and the equipment row
// already loaded there. Its result decides whether that step finishes or aborts, and the success
// line for the whole cancellation is written here, once both requests have gone through.
bool TF_IntegracaoMonitoramentoViagens::cancelarPedido(double AIdAPI, const QString& ARecurso)
{
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Cancelando Pedidos...");
    op.rotuloConfiguracao = QStringLiteral("cancelarPedido");
    op.valores = {{QStringLiteral(":roteiro_integracao_ravex"), QString::number(qint64(vidRetornoRoteirizador))}};
    op.metodo = "PUT";
    op.sucessoTexto = sucessoRavex;
    op.membroGravado = QStringLiteral("data");
    op.membroGravadoEmQualquerNivel = true;
    op.gravar = [this] { vStatusCode = 200; };
    op.linhaSucesso = [this] { exibirLog(QStringLiteral("Roteirização Cancelada com sucesso..."), verdeRoteirizador()); };
    op.identificadorEhCodigo = true;
    op.chave = campoRoteirizador(*Q_Veiculo, "CODIGO_EQUIPAMENTO");
    op.rotuloFalha = QStringLiteral("cancelarPedido");
    // The request carries no body, so the log is given an empty JSON object as the text that was
    // sent.
    op.envioLog = QStringLiteral("{}");
    op.identificadorFalha = QStringLiteral("Cancelamento da Roteirização Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha na Atualização do Veículo - ");
    op.fechoFalha = QStringLiteral(", verifique no console de integração");
    return executarOperacao(AIdAPI, ARecurso, op);
}

// ---- "Envia Pedidos"

void TF_IntegracaoMonitoramentoViagens::OperacaoEnviaPedido(double AIdAPI, const QString& AIntegracao)
{
    // Registration goes from what is referred to towards what refers to it: customer type, state,
    // city, customer, products, order, items. Each step stores the provider's id and is skipped
    // when that id already exists, so a run that stopped halfway can be started again and sends
    // just what is still lacking.
    if (!ValidaParametrizacao(AIdAPI, AIntegracao) || !Autenticacao(AIdAPI, QStringLiteral("Authenticate")))
        return;
    // The selected order numbers are copied to a list and the query goes out of scope before the
    // first order is processed. The long loop with its requests and reopened queries therefore
    // does not depend on a cursor that stays open over CLAUSULA_IN.
    QList<qint64> listados;
    {
        db::Query lista(QStringLiteral("Q_PedidosListados"));
        lista.setSql(QStringLiteral("SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 1"));
        lista.open();
        for (lista.first(); !lista.eof(); lista.next())
            listados << lista.fieldByName(QStringLiteral("NUMERO")).asInteger();
    }
    for (const qint64 pedido : listados) {
        // abrirPedidoRavex, gravarPedidoIntegracao and enviarPedido all take the order from this
        // member and not from an argument. It has to be set before anything below runs, or they
        // would work on the previous order.
        vSequencialPedido = double(pedido);
        exibirLog(QStringLiteral("Integrando Pedido ") + QString::number(pedido) + QStringLiteral("..."), pretoRoteirizador());
        openQuerys(QStringLiteral("EnviaPedidoRavex"));
        // An order that is not found is skipped and the loop goes on, while a failed step further
        // down returns and ends the whole run. With orders 10, 11 and 12, a missing 10 still lets
        // 11 be tried, but a refused product in 11 means 12 is not reached.
        if (Q_Pedido->isEmpty()) {
            exibirLog(QStringLiteral("Atenção, pedido ") + QString::number(pedido) + QStringLiteral(" não encontrado na empresa ")
                          + QString::number(qint64(vCodigoEmpresa)),
                      vermelhoRoteirizador());
            continue;
        }
        if (nuloRoteirizador(*Q_ValidaClienteRavex, "TIPO_CLIENTE_INTEGRACAO_RAVEX")) {
            if (!enviarGrupoReferencia(AIdAPI, QStringLiteral("enviarGrupoReferencia")))
                return;
            // Reloads the order's data so that the customer type id just stored is visible. The
            // customer's body sends GRUPOREFERENCIAID from Q_Pedido, which was read before that id
            // existed.
            openQuerys(QStringLiteral("EnviaPedidoRavex"));
        }
        // The city id alone decides whether a lookup is needed. When it is lacking, the state is
        // looked up first if its id is lacking too; when it is present, neither lookup runs.
        if (nuloRoteirizador(*Q_Pedido, "ID_CIDADE_RAVEX")) {
            if (nuloRoteirizador(*Q_Pedido, "ID_UF_RAVEX") && !ObterEstado(AIdAPI, QStringLiteral("obterEstado")))
                return;
            // The state id just stored is the city's key.
            openQuerys(QStringLiteral("EnviaPedidoRavex"));
            // Tested again because the query has just been reopened, so the value comes from the
            // current row and not from the check above.
            if (nuloRoteirizador(*Q_Pedido, "ID_CIDADE_RAVEX") && !ObterCidade(AIdAPI, QStringLiteral("obterCidade")))
                return;
        } else {
            exibirLog(QStringLiteral("Cidade e Estado já parametrizados..."), pretoRoteirizador());
        }
        if (nuloRoteirizador(*Q_ValidaClienteRavex, "CLIENTE_INTEGRACAO_RAVEX")) {
            // Brings in the city id that ObterCidade may have stored a moment ago.
            // enviarPontoReferencia aborts when that column is null, so with the old result it
            // would reject a city that has just been found.
            openQuerys(QStringLiteral("EnviaPedidoRavex"));
            if (!enviarPontoReferencia(AIdAPI, QStringLiteral("enviarPontoReferencia")))
                return;
        }
        abrirPedidoRavex(*Q_ItemPedido);
        // A product of two items is registered once.
        std::set<QString> produtosEnviados;
        for (Q_ItemPedido->first(); !Q_ItemPedido->eof(); Q_ItemPedido->next()) {
            const QString produto = campoRoteirizador(*Q_ItemPedido, "SEQUENCIAL_PRODUTO");
            // enviarProdutos builds its body from the current item row but takes the key for the
            // update and the log from this member. Both must point to the same product, so it is
            // set at the top of each pass.
            vSequencialProduto = produto.toDouble();
            // The item query is not reopened inside this loop, so a second item of the same
            // product still shows the null id it was loaded with. The set covers that case: for
            // items with products 7, 9 and 7 and no ids stored, 7 and 9 are sent and the third
            // pass is skipped.
            if (!nuloRoteirizador(*Q_ItemPedido, "PROD_INTEGRACAO_RAVEX") || produtosEnviados.count(produto))
                continue;
            if (!enviarProdutos(AIdAPI, QStringLiteral("enviarProdutos")))
                return;
            produtosEnviados.insert(produto);
        }
        // Reloaded after the customer and product steps, since enviarPedido reads
        // PONTOREFERENCIAID from Q_Pedido and needs the customer's id as it is now stored.
        openQuerys(QStringLiteral("EnviaPedidoRavex"));
        if (nuloRoteirizador(*Q_Pedido, "PED_INTEGRACAO_RAVEX") && !enviarPedido(AIdAPI, QStringLiteral("enviarPedido")))
            return;
        // The items are read again because enviarItensPedido needs two ids that may have been
        // stored since the first reading: that of the product in the body and that of the order in
        // the URL.
        abrirPedidoRavex(*Q_ItemPedido);
        // The expected number of items comes from the first row's TOTAL_REGISTRO. An order without
        // items has no row to read it from, so the total is set to 0.
        qint64 total = Q_ItemPedido->isEmpty() ? 0 : Q_ItemPedido->fieldByName(QStringLiteral("TOTAL_REGISTRO")).asInteger();
        qint64 andados = 0;
        for (Q_ItemPedido->first(); !Q_ItemPedido->eof(); Q_ItemPedido->next()) {
            vSequencialItemPedido = campoRoteirizador(*Q_ItemPedido, "SEQUENCIAL_ITEM_PEDIDO").toDouble();
            // An item that already has an id is not sent again but is still counted below. With
            // three items of which two were sent in an earlier run, one request goes out and the
            // counter still reaches 3.
            if (nuloRoteirizador(*Q_ItemPedido, "ITEM_INTEGRACAO_RAVEX")
                && !enviarItensPedido(AIdAPI, QStringLiteral("enviarItensPedido")))
                return;
            ++andados;
        }
        // The order is recorded as integrated when the number of items passed equals the total the
        // query reported. If the two differ, neither the integration row nor the success line is
        // written. With no items both are 0 and the order is recorded.
        if (andados == total) {
            gravarPedidoIntegracao();
            exibirLog(QStringLiteral("Pedido ") + QString::number(pedido) + QStringLiteral(" integrado com sucesso..."),
                      verdeRoteirizador());
        }
        exibirLog(QStringLiteral("...................................."), pretoRoteirizador());
    }
}

// Reopens a query for the current order, taking company and order from the members. It serves the
// items, the weight and the integration row, so each query given to it must have these two
// parameters. Closing first forces a new read, which the callers rely on to see ids stored
// meanwhile.
void TF_IntegracaoMonitoramentoViagens::abrirPedidoRavex(db::Query& q)
{
    q.close();
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(qint64(vCodigoEmpresa));
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsInteger(qint64(vSequencialPedido));
    q.open();
}

// The order's integration row, one per order whatever two stations do at once.
void TF_IntegracaoMonitoramentoViagens::gravarPedidoIntegracao()
{
    abrirPedidoRavex(*Q_PedidoIntegracao);
    // An order already marked E needs no second write, so the method stops here. With no row, or
    // with another status, it goes on to the statement below, which handles both cases.
    if (!Q_PedidoIntegracao->isEmpty()
        && Q_PedidoIntegracao->fieldByName(QStringLiteral("SITUACAO_INTEGRACAO")).asString() == QLatin1String("E"))
        return;
    db::Query q(QStringLiteral("Q_GravaPedidoIntegracao"));
    // ON CONFLICT needs a unique constraint or index on SEQUENCIAL_PEDIDO, and without one the
    // database rejects the statement. If another station inserts the row between the check above
    // and this insert, the insert turns into an update. That update changes the integration status
    // alone and leaves the other columns of the existing row as they are.
    q.setSql(db::sqlLines(uR"sql(
        INSERT INTO TALMO_VEN.PEDIDO_INTEGRACAO (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO,
                                                 SITUACAO_INTEGRACAO, NOME_ARQUIVO)
        VALUES (NEXTVAL('TALMO_VEN.SQ_PEDIDO_INTEGRACAO'), :SEQUENCIAL_PEDIDO, 'F', 'E', 'API')
        ON CONFLICT (SEQUENCIAL_PEDIDO) DO UPDATE SET SITUACAO_INTEGRACAO = 'E'
        )sql"));
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsInteger(qint64(vSequencialPedido));
    q.execSql();
}

// The state (estado) or city of the order's place: its Ravex id stored on the delivery place or the customer.
bool TF_IntegracaoMonitoramentoViagens::localRavex(double AIdAPI, const QString& ARecurso, bool estado)
{
    db::Query& p = *Q_Pedido;
    // The delivery place is used only when the row says the address came from it and its key is
    // present. With IDENTIFICAUF equal to localEntrega and place 45, the id goes to place 45; if
    // the place is null, it goes to the customer.
    const bool noLocal = campoRoteirizador(p, "IDENTIFICAUF") == QLatin1String("localEntrega")
                         && !nuloRoteirizador(p, "SEQUENCIAL_LOCAL_ENTREGA");
    // The key must be chosen by the same flag as the table and the key column in the update below.
    // Mixing them would write the id to an unrelated record that happens to have the same number.
    const QString chaveLocal = noLocal ? campoRoteirizador(p, "SEQUENCIAL_LOCAL_ENTREGA") : campoRoteirizador(p, "CODIGO_CLIENTE");
    const QString nome = estado ? QStringLiteral("Estado") : QStringLiteral("Cidade");
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Buscando ") + nome + QStringLiteral("...");
    op.progressoAposConfiguracao = !estado;
    op.rotuloConfiguracao = estado ? QStringLiteral("ObterEstado") : QStringLiteral("obterCidade");
    op.configuracaoFalsoErro = true;
    // The state is searched by its abbreviation and the country, the city by its name within the
    // state's provider id. A city search therefore needs ID_UF_RAVEX in the loaded row, which is
    // why the caller reopens the queries after ObterEstado.
    if (estado)
        op.valores = {{QStringLiteral(":sigla"), campoRoteirizador(p, "UF")}, {QStringLiteral(":pais"), QStringLiteral("Brasil")}};
    else
        op.valores = {{QStringLiteral(":estadoId"), campoRoteirizador(p, "ID_UF_RAVEX")},
                      {QStringLiteral(":nome"), campoRoteirizador(p, "CIDADE")}};
    op.metodo = "GET";
    op.sucessoTexto = sucessoRavex;
    op.membroGravado = QStringLiteral("id");
    op.membroGravadoEmQualquerNivel = true;
    // The flags and the key are captured by value, so the write follows the choice made from the
    // row that was read before the request.
    op.gravar = [this, noLocal, chaveLocal, estado] {
        vStatusCode = 200;
        db::Query q(QStringLiteral("Q_LocalRavex"));
        // One statement serves four cases, place or customer combined with state or city. The
        // inserted names are all literals chosen by the two flags, and the id and the key are
        // bound as parameters.
        q.setSql(QStringLiteral("UPDATE %1 SET %2 = :ID WHERE %3 = :CHAVE")
                     .arg(noLocal ? QStringLiteral("TALMO_FIN.LOCAL_ENTREGA") : QStringLiteral("TALMO_FIN.CLIENTE"),
                          estado ? QStringLiteral("ID_UF_RAVEX") : QStringLiteral("ID_CIDADE_RAVEX"),
                          noLocal ? QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA") : QStringLiteral("CODIGO_CLIENTE")));
        q.paramByName(QStringLiteral("ID")).setAsString(codigoRetornado());
        q.paramByName(QStringLiteral("CHAVE")).setAsInteger(chaveLocal.toLongLong());
        q.execSql();
    };
    op.linhaSucesso = [this, nome] { exibirLog(nome + QStringLiteral(" encontrado com sucesso..."), verdeRoteirizador()); };
    op.identificadorLog = estado ? QStringLiteral("ObterEstado") : QStringLiteral("ObterCidade");
    op.envioLog = QStringLiteral("{}");
    op.chave = campoRoteirizador(p, "SEQUENCIAL_PEDIDO");
    // Not finding the place writes a line and returns true, so the order's flow is not ended here.
    // The id stays null in that case, and enviarPontoReferencia checks for it before it registers
    // a customer.
    op.senao = [this, nome](int, const QString&) {
        exibirLog(nome + QStringLiteral(" não encontrada"), destaqueRoteirizador());
        return true;
    };
    op.rotuloFalha = op.rotuloConfiguracao;
    op.identificadorFalha = op.identificadorLog + QStringLiteral(" Pendente");
    op.textoFalha = estado ? QStringLiteral("Atenção! Falha no ObterEstado - ") : QStringLiteral("Atenção! Falha no Localiza Entrega - ");
    op.fechoFalha = QStringLiteral(", verifique no console de integração");
    op.fim = OperacaoRest::Fim::FalsoErro;
    return executarOperacao(AIdAPI, ARecurso, op);
}

bool TF_IntegracaoMonitoramentoViagens::ObterEstado(double AIdAPI, const QString& ARecurso)
{
    return localRavex(AIdAPI, ARecurso, true);
}

bool TF_IntegracaoMonitoramentoViagens::ObterCidade(double AIdAPI, const QString& ARecurso)
{
    return localRavex(AIdAPI, ARecurso, false);
}

// Registers the customer type as a group at the provider. The name comes from
// Q_ValidaClienteRavex, while the row that receives the id is found by vSequencialTipoCliente, so
// the member and the query must describe the same customer type when this is called.
bool TF_IntegracaoMonitoramentoViagens::enviarGrupoReferencia(double AIdAPI, const QString& ARecurso)
{
    using sys::json::Value;
    Value corpo = Value::object();
    // The customer type's own description names the group.
    corpo.insert(QStringLiteral("nome"), Value::string(campoRoteirizador(*Q_ValidaClienteRavex, "TIPO_CLIENTE_DESCRICAO")));
    const QString tipo = QString::number(qint64(vSequencialTipoCliente));
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Enviando Tipo de Cliente...");
    op.rotuloConfiguracao = QStringLiteral("enviarGrupoReferencia");
    op.corpo = sys::json::write(corpo);
    op.sucessoTexto = sucessoRavex;
    op.membroGravado = QStringLiteral("data");
    op.membroGravadoEmQualquerNivel = true;
    op.gravar = [this, tipo] { idRoteirizador("TALMO_FIN.TIPO_CLIENTE", "SEQUENCIAL_TIPO_CLIENTE", tipo, codigoRetornado()); };
    op.linhaSucesso = [this] { exibirLog(QStringLiteral("Tipo de Cliente enviado com sucesso..."), verdeRoteirizador()); };
    op.identificadorLog = QStringLiteral("Confirmação de Envio do Grupo de Referência Concluído");
    op.chave = campoRoteirizador(*Q_ValidaClienteRavex, "TIPO_CLIENTE_INTEGRACAO_RAVEX");
    op.senao = [](int, const QString&) { return true; };
    op.rotuloFalha = QStringLiteral("enviarGrupoReferencia");
    op.identificadorFalha = QStringLiteral("Envio de Grupo de Referência Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio do Grupo de Referência - ");
    op.fechoFalha = QStringLiteral(", verifique no console de integração");
    return executarOperacao(AIdAPI, ARecurso, op);
}

// Fills in the members that the customer's registration and update have in common, reading them
// from the current row of Q_Pedido. The city id is left out on purpose of the shared part:
// enviarPontoReferencia adds it after its own check, and alterarPontoReferencia sends the body
// without it.
void TF_IntegracaoMonitoramentoViagens::corpoClienteRavex(sys::json::Value& corpo)
{
    using sys::json::Value;
    db::Query& p = *Q_Pedido;
    const auto texto = [&p](const char* c) { return Value::string(campoRoteirizador(p, c)); };
    corpo.insert(QStringLiteral("codigo"), texto("CODIGO_CLIENTE"));
    corpo.insert(QStringLiteral("tipoPessoa"), Value::string(QStringLiteral("F")));
    corpo.insert(QStringLiteral("cnPjCpf"), texto("CGC"));
    corpo.insert(QStringLiteral("numeroIdentificacao"), texto("INSCRICAO_ESTADUAL"));
    corpo.insert(QStringLiteral("nome"), texto("RAZAO_SOCIAL"));
    corpo.insert(QStringLiteral("telefone"), texto("TELEFONE"));
    corpo.insert(QStringLiteral("email"), texto("E_MAIL"));
    corpo.insert(QStringLiteral("contato"), texto("E_MAIL"));
    corpo.insert(QStringLiteral("endereco"), texto("ENDERECO"));
    corpo.insert(QStringLiteral("complemento"), Value::string(QString()));
    corpo.insert(QStringLiteral("bairro"), texto("BAIRRO"));
    corpo.insert(QStringLiteral("cep"), texto("CEP"));
    corpo.insert(QStringLiteral("latitude"), texto("LATITUDE"));
    corpo.insert(QStringLiteral("longitude"), texto("LONGITUDE"));
    corpo.insert(QStringLiteral("grupoReferenciaId"), texto("GRUPOREFERENCIAID"));
}

bool TF_IntegracaoMonitoramentoViagens::enviarPontoReferencia(double AIdAPI, const QString& ARecurso)
{
    using sys::json::Value;
    // Written here and not through linhaProgresso, so that it appears before the city check below
    // can write its warning and abort.
    exibirLog(QStringLiteral("Enviando Ponto de Referencia..."), pretoRoteirizador());
    // ObterCidade can finish without storing an id when the city is not found, so the flow may
    // arrive here with the column still null. Stopping now gives the operator the reason, and no
    // request is sent with an empty cidadeId.
    if (nuloRoteirizador(*Q_Pedido, "ID_CIDADE_RAVEX")) {
        exibirLog(QStringLiteral("cidadeId não encontrada, verifique se a cidade informada do cliente possui cadastro na "
                                 "plataforma Ravex e envie novamente."),
                  vermelhoRoteirizador());
        ui::abort();
    }
    Value corpo = Value::object();
    corpoClienteRavex(corpo);
    corpo.insert(QStringLiteral("cidadeId"), Value::string(campoRoteirizador(*Q_Pedido, "ID_CIDADE_RAVEX")));
    // The update in the gravar step uses the customer in vCodigoCliente, while the body was read
    // from Q_Pedido. Both have to refer to the same customer, or the id would be stored on the
    // wrong one.
    const QString cliente = QString::number(qint64(vCodigoCliente));
    OperacaoRest op;
    op.rotuloConfiguracao = QStringLiteral("enviarPontoReferencia");
    op.corpo = sys::json::write(corpo);
    op.sucessoTexto = sucessoRavex;
    op.membroGravado = QStringLiteral("data");
    op.membroGravadoEmQualquerNivel = true;
    op.gravar = [this, cliente] { idRoteirizador("TALMO_FIN.CLIENTE", "CODIGO_CLIENTE", cliente, codigoRetornado()); };
    op.linhaSucesso = [this] { exibirLog(QStringLiteral("Ponto de Referência enviado com sucesso..."), verdeRoteirizador()); };
    op.identificadorLog = QStringLiteral("Envio de Ponto de Referência Concluído");
    op.chaveEhCodigo = true;
    op.rotuloFalha = QStringLiteral("enviarPontoReferencia");
    op.identificadorFalha = QStringLiteral("Envio de Ponto de Referência Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio do Ponto de Referência - ");
    op.fechoFalha = QStringLiteral(", verifique no console de integração");
    return executarOperacao(AIdAPI, ARecurso, op);
}

// Updates a customer that already exists at the provider. The address ends in the customer's
// provider id from Q_Pedido, so that row must be loaded and the customer registered before this is
// called.
bool TF_IntegracaoMonitoramentoViagens::alterarPontoReferencia(double AIdAPI, const QString& ARecurso)
{
    using sys::json::Value;
    Value corpo = Value::object();
    corpoClienteRavex(corpo);
    const QString cliente = QString::number(qint64(vCodigoCliente));
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Alterando Ponto de Referência...");
    op.rotuloConfiguracao = QStringLiteral("AlterarPontoReferencia");
    op.sufixoUrl = campoRoteirizador(*Q_Pedido, "PONTOREFERENCIAID");
    op.metodo = "PUT";
    op.corpo = sys::json::write(corpo);
    op.sucessoTexto = sucessoRavex;
    // The id is read from the member named id here, while the registration reads it from data. The
    // two calls therefore cannot share this setting.
    op.membroGravado = QStringLiteral("id");
    op.membroGravadoEmQualquerNivel = true;
    op.gravar = [this, cliente] { idRoteirizador("TALMO_FIN.CLIENTE", "CODIGO_CLIENTE", cliente, codigoRetornado()); };
    op.linhaSucesso = [this] { exibirLog(QStringLiteral("Ponto de Referência alterado com sucesso..."), verdeRoteirizador()); };
    op.identificadorLog = QStringLiteral("Update de Ponto de Referência Concluído");
    op.chaveEhCodigo = true;
    op.rotuloFalha = QStringLiteral("AlterarPontoReferencia");
    op.identificadorFalha = chaveRomaneio();
    op.textoFalha = QStringLiteral("Atenção! Falha na Alteração do Ponto de Referência - ");
    return executarOperacao(AIdAPI, ARecurso, op);
}

// Sends the product of the item row on which the caller's loop stands. It must not move or reopen
// Q_ItemPedido, because the loop in OperacaoEnviaPedido continues from that same cursor after the
// call.
bool TF_IntegracaoMonitoramentoViagens::enviarProdutos(double AIdAPI, const QString& ARecurso)
{
    using sys::json::Value;
    db::Query& i = *Q_ItemPedido;
    const auto texto = [&i](const char* c) { return Value::string(campoRoteirizador(i, c)); };
    Value corpo = Value::object();
    corpo.insert(QStringLiteral("codigo"), texto("CODIGO_PRODUTO"));
    corpo.insert(QStringLiteral("descricao"), texto("DESCRICAO"));
    corpo.insert(QStringLiteral("unidade"), texto("UNIDADE_MEDIDA_INDEA"));
    // The weights as the system writes them (decimal comma).
    corpo.insert(QStringLiteral("pesoLiquido"), texto("PESO_LIQUIDO"));
    corpo.insert(QStringLiteral("pesoBruto"), texto("PESO_BRUTO"));
    const QString produto = QString::number(qint64(vSequencialProduto));
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Enviando Produto: ") + produto;
    op.rotuloConfiguracao = QStringLiteral("enviarProdutos");
    op.corpo = sys::json::write(corpo);
    op.sucessoTexto = sucessoRavex;
    op.membroGravado = QStringLiteral("data");
    op.membroGravadoEmQualquerNivel = true;
    op.gravar = [this, produto] { idRoteirizador("TALMO_VEN.PRODUTO", "SEQUENCIAL_PRODUTO", produto, codigoRetornado()); };
    op.linhaSucesso = [this, produto] {
        exibirLog(QStringLiteral("Produto: ") + produto + QStringLiteral(" enviado com sucesso!"), verdeRoteirizador());
    };
    op.identificadorLog = QStringLiteral("Envio de Produto Concluído");
    op.chave = produto;
    op.rotuloFalha = QStringLiteral("enviarProdutos");
    op.identificadorFalha = QStringLiteral("Envio de Produto Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio do Produto - ");
    op.fechoFalha = QStringLiteral(", verifique no console de integração");
    op.fim = OperacaoRest::Fim::Falso;
    return executarOperacao(AIdAPI, ARecurso, op);
}

bool TF_IntegracaoMonitoramentoViagens::enviarPedido(double AIdAPI, const QString& ARecurso)
{
    using sys::json::Value;
    exibirLog(QStringLiteral("Enviando Pedido"), pretoRoteirizador());
    // The weight comes from a query of its own, opened here for the current order, because it is
    // not read from the Q_Pedido row like the rest of the body.
    abrirPedidoRavex(*Q_Peso);
    db::Query& p = *Q_Pedido;
    const auto texto = [&p](const char* c) { return Value::string(campoRoteirizador(p, c)); };
    // A null date is sent as an empty string. The test comes before the conversion so that no date
    // value is ever formatted from an empty field.
    const auto data = [&p](const char* c) {
        return Value::string(nuloRoteirizador(p, c) ? QString() : dataRavex(p.fieldByName(QLatin1String(c)).asDateTime()));
    };
    // Without a weight row the order is sent with 0.00, so the member is still a number. The same
    // value fills both the gross and the net weight below.
    const QString peso = Q_Peso->isEmpty() ? QStringLiteral("0.00") : campoRoteirizador(*Q_Peso, "PESO_BRUTO");
    Value corpo = Value::object();
    corpo.insert(QStringLiteral("numero"), texto("SEQUENCIAL_PEDIDO"));
    corpo.insert(QStringLiteral("estimativaEntrega"), data("DATA_ENTREGA"));
    corpo.insert(QStringLiteral("dataPedido"), data("DATA_EMISSAO"));
    corpo.insert(QStringLiteral("pesoBruto"), Value::string(peso));
    corpo.insert(QStringLiteral("pesoLiquido"), Value::string(peso));
    // The amount is read as system text and needs a decimal point in the request, so 980,5 is sent
    // as 980.5.
    corpo.insert(QStringLiteral("valorPedido"), Value::string(pontoDecimal(campoRoteirizador(p, "VALOR"))));
    corpo.insert(QStringLiteral("observacoes"), texto("OBSERVACAO"));
    corpo.insert(QStringLiteral("unidadeId"), Value::string(campoRoteirizador(*Q_Parametros, "ID_EMPRESA_RAVEX")));
    corpo.insert(QStringLiteral("pontoReferenciaId"), texto("PONTOREFERENCIAID"));
    const QString pedido = QString::number(qint64(vSequencialPedido));
    OperacaoRest op;
    op.rotuloConfiguracao = QStringLiteral("enviarPedido");
    op.corpo = sys::json::write(corpo);
    op.sucessoTexto = sucessoRavex;
    op.membroGravado = QStringLiteral("data");
    op.membroGravadoEmQualquerNivel = true;
    op.gravar = [this, pedido] { idRoteirizador("TALMO_VEN.PEDIDO", "SEQUENCIAL_PEDIDO", pedido, codigoRetornado()); };
    op.identificadorLog = QStringLiteral("Confirmação de Envio do Pedido Concluído");
    op.chaveEhCodigo = true;
    op.rotuloFalha = QStringLiteral("enviarPedido");
    op.identificadorFalha = QStringLiteral("Envio de Pedido Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio do Pedido - ");
    op.fechoFalha = QStringLiteral(", verique no console de integração");
    op.fim = OperacaoRest::Fim::Falso;
    return executarOperacao(AIdAPI, ARecurso, op);
}

// Sends the item on the current row of Q_ItemPedido. The order's provider id goes into the URL and
// the product's into the body, so both must have been stored and the query reopened before this
// runs; the caller does that just ahead of its item loop.
bool TF_IntegracaoMonitoramentoViagens::enviarItensPedido(double AIdAPI, const QString& ARecurso)
{
    using sys::json::Value;
    db::Query& i = *Q_ItemPedido;
    Value corpo = Value::object();
    corpo.insert(QStringLiteral("quantidade"), Value::string(campoRoteirizador(i, "QUANTIDADE")));
    corpo.insert(QStringLiteral("valorUnitario"), Value::string(pontoDecimal(campoRoteirizador(i, "VALOR_UNITARIO"))));
    corpo.insert(QStringLiteral("produtoId"), Value::string(campoRoteirizador(i, "PROD_INTEGRACAO_RAVEX")));
    const QString item = QString::number(qint64(vSequencialItemPedido));
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Enviando Item: ") + item;
    op.rotuloConfiguracao = QStringLiteral("enviarItensPedido");
    op.valores = {{QStringLiteral(":id_pedido"), campoRoteirizador(i, "PED_INTEGRACAO_RAVEX")}};
    op.corpo = sys::json::write(corpo);
    op.sucessoTexto = sucessoRavex;
    op.membroGravado = QStringLiteral("data");
    op.membroGravadoEmQualquerNivel = true;
    op.gravar = [this, item] { idRoteirizador("TALMO_VEN.ITEM_PEDIDO", "SEQUENCIAL_ITEM_PEDIDO", item, codigoRetornado()); };
    op.linhaSucesso = [this, item] {
        exibirLog(QStringLiteral("Itens do Pedido: ") + item + QStringLiteral(" enviado com sucesso..."), verdeRoteirizador());
    };
    op.identificadorLog = QStringLiteral("Confirmação de Envio de Itens do Pedido Concluído");
    op.chave = item;
    // Answers false, so the caller's loop ends the run at this item. The order is then not
    // recorded as integrated, and a later run resumes at the items that still have no id.
    op.senao = [](int, const QString&) { return false; };
    op.rotuloFalha = QStringLiteral("enviarItensPedido");
    op.identificadorFalha = QStringLiteral("Envio de Itens do Pedido Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio de Itens do Pedido - ");
    op.fechoFalha = QStringLiteral(", verifique no console de integração");
    op.fim = OperacaoRest::Fim::Falso;
    return executarOperacao(AIdAPI, ARecurso, op);
}

// ---- "Processa Retorno"

void TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorRetorno(double AIdAPI, const QString& AIntegracao)
{
    if (ValidaParametrizacao(AIdAPI, AIntegracao) && Autenticacao(AIdAPI, QStringLiteral("Authenticate")))
        obterRotas(AIdAPI, QStringLiteral("obterRotas"));
}

void TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaPedidos(double, const QString&) {}

// Asks for the routes of one day and turns each into a shipment. It makes the request itself
// instead of going through executarOperacao, because a single reply holds a list and every entry
// leads to further requests and a transaction of its own.
bool TF_IntegracaoMonitoramentoViagens::obterRotas(double AIdAPI, const QString& ARecurso)
{
    exibirLog(QStringLiteral("Localizando Rotas"), pretoRoteirizador());
    recursoEmCurso_ = ARecurso;
    if (!recursoConfigurado(AIdAPI, ARecurso, QStringLiteral("obterRotas")))
        ui::abort();
    // Kept now because obterItensRota calls recursoConfigurado for a different resource and then
    // reads that one's address from this same query. Reading the id after the loop would move the
    // pointer of the wrong resource.
    const qint64 idRecurso = Q_ParametrosIntegracao->fieldByName(QStringLiteral("ID_INTEGRACAO_RECURSO")).asInteger();
    // Declared outside the try block so that the handler can still read the status of the reply.
    Resposta resposta;
    try {
        // The period: the day that starts at the resource's pointer.
        const QDateTime inicio = db::parseDateTime(campoRoteirizador(*Q_ParametrosIntegracao, "DATAINICIAL"));
        // Without a valid start there is no period to ask for, so the run stops before any request
        // is sent.
        if (!inicio.isValid())
            throw FalhaIntegracao(QStringLiteral("Ponteiro de integração do recurso ") + ARecurso + QStringLiteral(" vazio"));
        // The period is one day long: a pointer at 08:00 on Monday asks for everything up to 08:00
        // on Tuesday. The parameter names are appended directly, so the configured address must
        // already end in the character that introduces them.
        const QString url = campoRoteirizador(*Q_ParametrosIntegracao, "RECURSO") + QStringLiteral("pDataInicial=")
                            + dataRavex(inicio) + QStringLiteral("&pDataFinal=") + dataRavex(inicio.addDays(1));
        resposta = enviar("GET", url, "{}", "application/json");
        const QString primeiroId = getCamposJsonString(resposta.texto, QStringLiteral("id"));
        if (!sucessoRavex(resposta.status, resposta.texto)) {
            GravarLogIntegracao(ARecurso, 0, QStringLiteral("Rotas Pendente"), resposta.texto, QStringLiteral("{}"), primeiroId,
                                resposta.status, AIdAPI);
            ui::abort();
        }
        vStatusCode = 200;
        const sys::json::Value doc = sys::json::parse(resposta.texto.toUtf8());
        const sys::json::Value* rotas = doc.isObject() ? doc.find(QStringLiteral("data")) : nullptr;
        QString resumo;
        // A missing data member, one that is not an array and an empty array are all treated as no
        // routes. None of them is a failure, so the log row and the pointer below are still
        // written.
        if (!rotas || !rotas->isArray() || rotas->size() == 0) {
            exibirLog(QStringLiteral("Nenhuma Roteirização Disponível..."), destaqueRoteirizador());
            resumo = QStringLiteral("Roteirização id: ") + vIdRota + QStringLiteral(" concluída...");
        } else {
            exibirLog(QStringLiteral("Rotas Localizadas"), pretoRoteirizador());
            for (int i = 0; i < rotas->size(); ++i) {
                // A refused order: the routes so far stay, the same period is asked again next time.
                if (!importarRota(AIdAPI, rotas->at(i), resposta.texto))
                    return true;
                resumo = QStringLiteral("Roteirização id: ") + vIdRota + QStringLiteral(" concluída...");
            }
        }
        // Reached when there were no routes or when the loop got through all of them. A refused
        // order has already returned from inside the loop, and therefore leaves neither this row
        // nor a moved pointer.
        GravarLogIntegracao(ARecurso, 0, resumo, resposta.texto, QStringLiteral("{}"), primeiroId, 200, AIdAPI);
        // The pointer is written last. An exception or a refused order earlier on leaves it
        // untouched, so the next run starts from the same point, and importarRota passes over the
        // routes that already have a shipment.
        db::Query ponteiro(QStringLiteral("Q_PonteiroRotas"));
        ponteiro.setSql(QStringLiteral("UPDATE TALMO_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :PONTEIRO"
                                       " WHERE ID_INTEGRACAO_RECURSO = :ID"));
        ponteiro.paramByName(QStringLiteral("PONTEIRO"))
            .setAsString(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        ponteiro.paramByName(QStringLiteral("ID")).setAsInteger(idRecurso);
        ponteiro.execSql();
        return true;
    } catch (const std::exception&) {
        // These members are filled before the abort, so that after it they describe the failed
        // call: the status received, the resource, the text sent and the identifier.
        vStatusCode = resposta.status;
        vRecurso = QStringLiteral("obterRotas");
        vJsonEnvio = QStringLiteral("{}");
        vIdentificador = QStringLiteral("Atualização de Rotas Pendente");
        exibirLog(QStringLiteral("Atenção! Falha na Atualização de Rotas"), vermelhoRoteirizador());
        ui::abort();
    }
}

// One route as a new shipment: its return row, the shipment and the orders linked, in one transaction of
// its own; false when an order of it was refused (what was linked is kept).
bool TF_IntegracaoMonitoramentoViagens::importarRota(double AIdAPI, const sys::json::Value& rota, const QString&)
{
    exibirLog(QStringLiteral("Iniciando Roteirização"), pretoRoteirizador());
    // The field search works on text, so this one route is written back to JSON. Searching the
    // whole reply instead could return a value that belongs to another route.
    const QString texto = QString::fromUtf8(sys::json::write(rota));
    const QString idRota = getCamposJsonString(texto, QStringLiteral("id"));
    {
        db::Query q(QStringLiteral("Q_RotaImportada"));
        // The same period can be asked for more than once, so a route that already has a shipment
        // in this company is passed over. It returns true, which lets obterRotas go on to the next
        // route; false would end the whole run.
        q.setSql(QStringLiteral("SELECT 1 FROM TALMO_VEN.ROMANEIO WHERE ID_INTEGRACAO_RAVEX = :ID AND CODIGO_EMPRESA = :EMPRESA"));
        q.paramByName(QStringLiteral("ID")).setAsString(idRota);
        q.paramByName(QStringLiteral("EMPRESA")).setAsInteger(qint64(vCodigoEmpresa));
        q.open();
        if (!q.isEmpty()) {
            exibirLog(QStringLiteral("Roteirização id: ") + idRota + QStringLiteral(" já importada"), destaqueRoteirizador());
            return true;
        }
    }
    // The default freight modality comes from a window this module never makes.
    const QString fretePadrao = QStringLiteral("0");
    // Replaces the current shipment in the member, from which obterItensRota later links the
    // orders. The number is drawn before the vehicle search so that an inconsistency row can carry
    // it, which means an unknown plate uses up a number without a shipment being created.
    vSequencialRomaneio = Sequence(QStringLiteral("TALMO_VEN.SQ_ROMANEIO"));
    // The plate is looked for inside the vehicle object alone, so a member with the same name
    // elsewhere in the route cannot be picked up. A route without a vehicle continues with an
    // empty plate and is dealt with by the vehicle search.
    const sys::json::Value* veiculo = rota.isObject() ? rota.find(QStringLiteral("veiculo")) : nullptr;
    const QString placa = veiculo ? getCamposJsonString(QString::fromUtf8(sys::json::write(*veiculo)), QStringLiteral("Placa"))
                                  : QString();
    const QString metros = getCamposJsonString(texto, QStringLiteral("distanciaAjustadaemMetros"));
    // Must stay ahead of the transaction below. For an unknown plate this call writes an
    // inconsistency row and aborts, and inside the transaction that row would be lost with the
    // rollback.
    const qint64 codigoVeiculo = BuscarVeiculoPlaca(placa, vCodigoEmpresa, vSequencialRomaneio);
    // Set before the items are requested, because obterItensRota builds its address and its error
    // text from this member.
    vIdRota = idRota;

    db::Transaction transacao(conexaoRoteirizador());
    // The return row is written first since both the shipment and the order rows carry its id.
    const double idRetorno = Sequence(QStringLiteral("TALMO_VEN.SQ_RETORNO_ROTEIRIZADOR"));
    db::Query retorno(QStringLiteral("Q_RetornoRoteirizador"));
    retorno.setSql(db::sqlLines(uR"sql(
        INSERT INTO TALMO_VEN.RETORNO_ROTEIRIZADOR (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, DATA_IMPORTACAO, NOME_ARQUIVO, SITUACAO)
        VALUES (:ID, :EMPRESA, :AGORA, 'Retorno Integração RAVEX', 'F')
        )sql"));
    // The server's time is read once, so the return row and the three dates of the shipment hold
    // exactly the same moment, independent of the clock of the workstation.
    const QDateTime agora = frame::DataHoraServidor();
    retorno.paramByName(QStringLiteral("ID")).setAsInteger(qint64(idRetorno));
    retorno.paramByName(QStringLiteral("EMPRESA")).setAsInteger(qint64(vCodigoEmpresa));
    retorno.paramByName(QStringLiteral("AGORA")).setAsDateTime(agora);
    retorno.execSql();
    db::Query romaneio(QStringLiteral("Q_RomaneioRoteirizador"));
    romaneio.setSql(db::sqlLines(uR"sql(
        INSERT INTO TALMO_VEN.ROMANEIO (ID_INTEGRACAO_RAVEX, ID_RETORNO_ROTEIRIZADOR, SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA,
                                        EXPORTACAO, EXPEDIDO, VALOR_FRETE, POSSUI_ROMANEIO_TRANSBORDO, KM_INICIAL, VALE, SOBRA,
                                        EM_EXPEDICAO, IMPRESSO_FATURAMENTO, IMPRESSO_ESTOQUE, NAO_POSSUI_BO, NAO_POSSUI_CHEQUE,
                                        PAGAR_DESCARGA, PAGAR_ENTREGA, DESPESA_ADICIONAL_FRETE, EXPEDICAO_PALM, VALOR_PEDAGIO,
                                        LIBERADO, TIPO_TRANSPORTE, LOCAL_EXPEDICAO, FRETE, CODIGO_MODALIDADE_FRETE, DATA,
                                        DATA_SAIDA, DATA_ROMANEIO, KM_FINAL, KM_TOTAL_VIAGEM_ROTEIRIZACAO, USUARIO_VISTO,
                                        CODIGO_VEICULO)
        VALUES (:ID_ROTA, :ID_RETORNO, :ROMANEIO, :EMPRESA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'PR', 'L', 'E',
                :FRETE_PADRAO, :AGORA, :AGORA, :AGORA, CAST(:METROS AS NUMERIC) / 1000, CAST(:METROS AS NUMERIC) / 1000,
                :USUARIO, :VEICULO)
        )sql"));
    romaneio.paramByName(QStringLiteral("ID_ROTA")).setAsString(idRota);
    romaneio.paramByName(QStringLiteral("ID_RETORNO")).setAsInteger(qint64(idRetorno));
    romaneio.paramByName(QStringLiteral("ROMANEIO")).setAsInteger(qint64(vSequencialRomaneio));
    romaneio.paramByName(QStringLiteral("EMPRESA")).setAsInteger(qint64(vCodigoEmpresa));
    romaneio.paramByName(QStringLiteral("FRETE_PADRAO")).setAsString(fretePadrao);
    romaneio.paramByName(QStringLiteral("AGORA")).setAsDateTime(agora);
    // The distance arrives in metres and is stored in kilometres: 12500 becomes 12.5 in both
    // KM_FINAL and KM_TOTAL_VIAGEM_ROTEIRIZACAO. An empty text cannot be cast to NUMERIC and would
    // fail the whole insert, so a missing distance is sent as 0.
    romaneio.paramByName(QStringLiteral("METROS")).setAsString(metros.isEmpty() ? QStringLiteral("0") : metros);
    romaneio.paramByName(QStringLiteral("USUARIO")).setAsString(frame::UsuarioBanco());
    romaneio.paramByName(QStringLiteral("VEICULO")).setAsInteger(codigoVeiculo);
    romaneio.execSql();
    // Runs inside the open transaction, because the order rows refer to the return row and
    // shipment just inserted, which are not committed yet. If it aborts, the commit below is not
    // reached.
    const bool ok = obterItensRota(AIdAPI, QStringLiteral("obterItensRota"), placa, idRetorno);
    // Committed whether or not an order was refused: the shipment keeps the orders that were
    // accepted. The result is examined afterwards and only tells obterRotas whether to continue.
    transacao.commit();
    if (!ok)
        return false;
    exibirLog(QStringLiteral("Roteirização id: ") + vIdRota + QStringLiteral(" concluída..."), verdeRoteirizador());
    return true;
}

// Fetches the orders of the route in vIdRota and links them to the shipment in
// vSequencialRomaneio. It expects importarRota's transaction to be open, since it sets savepoints
// in it. False means that at least one order was refused, while a reply that cannot be used ends
// in an abort.
bool TF_IntegracaoMonitoramentoViagens::obterItensRota(double AIdAPI, const QString& ARecurso, const QString& APlaca,
                                                       double idRetornoRoterizador)
{
    exibirLog(QStringLiteral("Localizando Ítens Rotas..."), pretoRoteirizador());
    recursoEmCurso_ = ARecurso;
    // This reloads Q_ParametrosIntegracao for the items resource. After it, the query no longer
    // describes the routes resource that obterRotas was using.
    if (!recursoConfigurado(AIdAPI, ARecurso, QStringLiteral("obterItensRotas")))
        ui::abort();
    Resposta resposta;
    try {
        QString url = campoRoteirizador(*Q_ParametrosIntegracao, "RECURSO");
        // The id becomes one segment of the path, so it is encoded; a slash or a question mark in
        // it would otherwise change the address.
        url.replace(QStringLiteral(":id_rota"), net::encodePathSegment(vIdRota));
        resposta = enviar("GET", url, "{}", "application/json");
        if (!sucessoRavex(resposta.status, resposta.texto))
            ui::abort();
        vStatusCode = 200;
        const QString primeiroId = getCamposJsonString(resposta.texto, QStringLiteral("id"));
        // Called once for each order handled, with a text for its outcome. All these rows repeat
        // the complete reply and its first id, so the identifier is what distinguishes them.
        const auto log = [&](const QString& identificador) {
            GravarLogIntegracao(ARecurso, 0, identificador, resposta.texto, QStringLiteral("{}"), primeiroId, 200, AIdAPI);
        };
        const sys::json::Value doc = sys::json::parse(resposta.texto.toUtf8());
        const sys::json::Value* itens = doc.isObject() ? doc.find(QStringLiteral("data")) : nullptr;
        bool resultado = true;
        qint64 ordem = 0; // a null loading order keeps the previous order's
        // If data is missing or is not an array the loop body does not run, and the method returns
        // true with no order linked.
        for (int i = 0; itens && itens->isArray() && i < itens->size(); ++i) {
            const sys::json::Value& item = itens->at(i);
            const sys::json::Value* pedido = item.isObject() ? item.find(QStringLiteral("pedido")) : nullptr;
            const sys::json::Value* numero = pedido && pedido->isObject() ? pedido->find(QStringLiteral("numero")) : nullptr;
            qint64 sequencial = 0;
            // An entry without a readable order number is treated as a broken reply and not as a
            // refused order: the exception leaves the loop, while a refusal moves on to the next
            // entry.
            if (!numero || !db::parseInteger(numero->text(), sequencial))
                throw FalhaIntegracao(QStringLiteral("Pedido sem número na rota ") + vIdRota);
            // With loading orders 1, null and 3 the rows receive 1, 1 and 3. The value is taken
            // before the checks, so a refused order still passes its position on to a following
            // entry that has none.
            if (const sys::json::Value* oc = pedido->find(QStringLiteral("ordemCarregamento")); oc && !oc->isNull())
                ordem = oc->text().toLongLong();
            // Gives each order its own point to return to inside the route's transaction, so that
            // refusing one leaves the return row, the shipment and the orders linked before it in
            // place.
            db::Savepoint ponto(conexaoRoteirizador(), "rota_pedido");
            // The company check is the one that notices an order without a row.
            // PedidoVinculadoRomaneio and PedidoCancelado both answer false in that case, so
            // without it an unknown order would go on to be inserted.
            if (PedidoNaoPertenceEmpresa(APlaca, vCodigoEmpresa, double(sequencial))
                || PedidoVinculadoRomaneio(APlaca, vCodigoEmpresa, double(sequencial))) {
                resultado = false;
                // Rolled back before the log call, so that whatever the log writes comes after the
                // savepoint and is not undone with it.
                ponto.rollback();
                log(QStringLiteral("Atualização de Ítens Rotas Pendente"));
                continue;
            }
            // A cancelled order is left out but does not change the result. The route still counts
            // as finished, and obterRotas goes on to the next one, unlike with the refusals above.
            if (PedidoCancelado(APlaca, vCodigoEmpresa, double(sequencial), vSequencialRomaneio)) {
                ponto.rollback();
                log(QStringLiteral("O Pedido ") + QString::number(sequencial) + QStringLiteral(" está cancelado e não será vinculado ao Romaneio ")
                    + chaveRomaneio());
                continue;
            }
            db::Query linha(QStringLiteral("Q_RetornoRoteirizadorPedido"));
            linha.setSql(db::sqlLines(uR"sql(
                INSERT INTO TALMO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO (ID_RETORNO_ROTEIRIZADOR_PEDIDO, ID_RETORNO_ROTEIRIZADOR,
                                                                   CODIGO_EMPRESA, PLACA, ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO)
                VALUES (NEXTVAL('TALMO_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO'), :ID_RETORNO, :EMPRESA, :PLACA, :ORDEM, :PEDIDO)
                )sql"));
            linha.paramByName(QStringLiteral("ID_RETORNO")).setAsInteger(qint64(idRetornoRoterizador));
            linha.paramByName(QStringLiteral("EMPRESA")).setAsInteger(qint64(vCodigoEmpresa));
            linha.paramByName(QStringLiteral("PLACA")).setAsString(APlaca);
            linha.paramByName(QStringLiteral("ORDEM")).setAsInteger(ordem);
            linha.paramByName(QStringLiteral("PEDIDO")).setAsInteger(sequencial);
            linha.execSql();
            db::Query vinculo(QStringLiteral("Q_PedidoRoteirizado"));
            // The company is part of the condition as well as the order number, in line with the
            // check that accepted the order. Linking overwrites the shipment column, which is why
            // PedidoVinculadoRomaneio has to come first.
            vinculo.setSql(db::sqlLines(uR"sql(
                UPDATE TALMO_VEN.PEDIDO
                   SET SEQUENCIAL_ROMANEIO = :ROMANEIO, USUARIO_INCLUSAO_ROMANEIO = :USUARIO, DATA_INCLUSAO_ROMANEIO = :AGORA
                 WHERE SEQUENCIAL_PEDIDO = :PEDIDO AND CODIGO_EMPRESA = :EMPRESA
                )sql"));
            vinculo.paramByName(QStringLiteral("ROMANEIO")).setAsInteger(qint64(vSequencialRomaneio));
            vinculo.paramByName(QStringLiteral("USUARIO")).setAsString(frame::UsuarioBanco());
            vinculo.paramByName(QStringLiteral("AGORA")).setAsDateTime(frame::DataHoraServidor());
            vinculo.paramByName(QStringLiteral("PEDIDO")).setAsInteger(sequencial);
            vinculo.paramByName(QStringLiteral("EMPRESA")).setAsInteger(qint64(vCodigoEmpresa));
            vinculo.execSql();
            // Released once both statements have succeeded. The rows then belong to the route's
            // transaction and become permanent with the commit in importarRota.
            ponto.release();
            log(QStringLiteral("Atualização de Ítens Rotas Concluído"));
        }
        return resultado;
    } catch (const std::exception&) {
        vStatusCode = resposta.status;
        vRecurso = QStringLiteral("obterRotas");
        vJsonEnvio = QStringLiteral("{}");
        vIdentificador = QStringLiteral("Atualização de Ítens Rotas Pendente");
        exibirLog(QStringLiteral("Atenção! Falha na Atualização de Ítens Rotas - ") + resposta.texto
                      + QStringLiteral(", verifique no console de integração"),
                  vermelhoRoteirizador());
        ui::abort();
    }
}

// Returns the equipment code for a plate, or records the inconsistency and aborts. There is no
// return after the abort, so the method relies on ui::abort() not coming back. Company and
// shipment do not narrow the search; they are written to the inconsistency row.
qint64 TF_IntegracaoMonitoramentoViagens::BuscarVeiculoPlaca(const QString& placa, double empresa, double romaneio)
{
    db::Query q(QStringLiteral("Q_VeiculoPlaca"));
    // Hyphens and blanks are removed on both sides, so ABC-1234 finds ABC 1234 and ABC1234; upper
    // and lower case are not evened out. Inactive equipment is ignored. If several active records
    // share a plate, the ordering makes the lowest code win each time.
    q.setSql(db::sqlLines(uR"sql(
        SELECT E.CODIGO_EQUIPAMENTO
          FROM TALMO_FRO.EQUIPAMENTO E
         WHERE E.ATIVO_INATIVO = 'A'
           AND REPLACE(REPLACE(E.NUMERO_PLACA, '-', ''), ' ', '') = REPLACE(REPLACE(:PLACA, '-', ''), ' ', '')
         ORDER BY E.CODIGO_EQUIPAMENTO
         LIMIT 1
        )sql"));
    q.paramByName(QStringLiteral("PLACA")).setAsString(placa);
    q.open();
    if (!q.isEmpty())
        return q.fieldByName(QStringLiteral("CODIGO_EQUIPAMENTO")).asInteger();
    // No transaction is open here: the row stays whatever follows.
    db::Query inconsistencia(QStringLiteral("Q_InconsistenciaRoteirizador"));
    inconsistencia.setSql(db::sqlLines(uR"sql(
        INSERT INTO TALMO_VEN.RETORNO_ROTEIRIZADOR_INCONSIS (ID_INCONSISTENCIA, SEQUENCIAL_ROMANEIO, DESCRICAO_INCONSISTENCIA,
                                                              CODIGO_EMPRESA, DATA_IMPORTACAO, SEQUENCIAL_PEDIDO, PLACA)
        VALUES (NEXTVAL('TALMO_VEN.SQ_RETORNO_ROTEIRIZADOR_INCON'), :ROMANEIO, 'Veículo não cadastrado.', :EMPRESA, :AGORA, 0,
                :PLACA)
        )sql"));
    inconsistencia.paramByName(QStringLiteral("ROMANEIO")).setAsInteger(qint64(romaneio));
    inconsistencia.paramByName(QStringLiteral("EMPRESA")).setAsInteger(qint64(empresa));
    inconsistencia.paramByName(QStringLiteral("AGORA")).setAsDateTime(frame::DataHoraServidor());
    inconsistencia.paramByName(QStringLiteral("PLACA")).setAsString(placa);
    inconsistencia.execSql();
    exibirLog(QStringLiteral("Atenção! Veículo não cadastrado, verifique no console de integração"), vermelhoRoteirizador());
    ui::abort();
}

namespace {

// Loads the order's check row for the three tests below, which share one query. Each test reopens
// it for its own arguments, so none depends on which of them ran before or on which order was left
// loaded.
void abrirVerificacao(db::Query& q, double empresa, double pedido)
{
    q.close();
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsInteger(qint64(pedido));
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(qint64(empresa));
    q.open();
}

} // namespace

// The query is filtered by company and order, so an empty result means that this company has no
// such order. True stands for a refusal, as in the two tests that follow.
bool TF_IntegracaoMonitoramentoViagens::PedidoNaoPertenceEmpresa(const QString&, double empresa, double pedido)
{
    abrirVerificacao(*qryVerificaRomaneio, empresa, pedido);
    if (!qryVerificaRomaneio->isEmpty())
        return false;
    exibirLog(QStringLiteral("Pedido não é da empresa corrente"), vermelhoRoteirizador());
    return true;
}

bool TF_IntegracaoMonitoramentoViagens::PedidoVinculadoRomaneio(const QString&, double empresa, double pedido)
{
    abrirVerificacao(*qryVerificaRomaneio, empresa, pedido);
    // No row and a null shipment both count as not linked, so this test alone does not show that
    // the order exists.
    if (nuloRoteirizador(*qryVerificaRomaneio, "SEQUENCIAL_ROMANEIO"))
        return false;
    exibirLog(QStringLiteral("Pedido já está vinculado a um romaneio"), vermelhoRoteirizador());
    return true;
}

bool TF_IntegracaoMonitoramentoViagens::PedidoCancelado(const QString&, double empresa, double pedido, double romaneio)
{
    abrirVerificacao(*qryVerificaRomaneio, empresa, pedido);
    // Blanks are trimmed because a fixed-width column would deliver the status padded, and "C "
    // would not equal "C". Both C and R count as cancelled here; a missing row gives an empty text
    // and therefore false.
    const QString situacao = campoRoteirizador(*qryVerificaRomaneio, "SITUACAO").trimmed();
    if (situacao != QLatin1String("C") && situacao != QLatin1String("R"))
        return false;
    exibirLog(QStringLiteral("O Pedido ") + QString::number(qint64(pedido)) + QStringLiteral(" está cancelado e não será vinculado ao Romaneio ")
                  + QString::number(qint64(romaneio)),
              vermelhoRoteirizador());
    return true;
}

} // namespace integrations
