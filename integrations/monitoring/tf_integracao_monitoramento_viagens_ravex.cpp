// Ravex's invoiced trip: the trip, its deliveries (one per order), the authorised invoices and their items,
// each sent once (a row with a Ravex id is not sent again), and the trip's cancellation, which clears the ids.
#include "frame/routines/database_routines.h"
#include "integrations/monitoring/monitoramento_log.h"
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/sys/json.h"
#include "platform/ui/abort.h"
#include <QRegularExpression>
#include "platform/ui/color_names.h"

namespace integrations {

namespace {

// The colours carry meaning in the log: black for a step in progress, green for success, red for a
// refusal or an error, and the highlight colour for something not found or already held by the
// service.
QColor pretoRavex() { return ui::colorFromName(QStringLiteral("clBlack")); }
QColor verdeRavex() { return ui::colorFromName(QStringLiteral("clGreen")); }
QColor vermelhoRavex() { return ui::colorFromName(QStringLiteral("clRed")); }
QColor destaqueRavex() { return ui::colorFromName(QStringLiteral("clHighlight")); }

// Gives the column's text on the current row, or an empty string when the query is closed, empty
// or past its end. Callers can therefore read a field without testing the query, but cannot tell a
// missing row from an empty value.
QString campoRavex(db::Query& q, const char* coluna)
{
    return q.active() && !q.isEmpty() && !q.eof() ? q.fieldByName(QLatin1String(coluna)).asString() : QString();
}

// A missing row counts as null, matching the empty text of campoRavex. Only a real null counts
// otherwise: a stored "0" is not null here, which is why the trip's id gets its own test against
// "0" in enviarViagemRavex.
bool nuloRavex(db::Query& q, const char* coluna)
{
    return !q.active() || q.isEmpty() || q.eof() || q.fieldByName(QLatin1String(coluna)).isNull();
}

// Closes, binds and opens again, so the rows are read afresh and show ids stored since the last
// opening. The cursor's old place is lost, and a caller in the middle of a walk must find its row
// again. The keys arrive as double and are cut to whole numbers, 1234.0 becoming 1234.
void abrirRavex(db::Query& q, double empresa, double romaneio)
{
    q.close();
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(qint64(empresa));
    q.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsInteger(qint64(romaneio));
    q.open();
}

// Writes or clears one id in one row. With the delivery's arguments the statement reads UPDATE
// TALMO_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = :ID WHERE SEQUENCIAL_PEDIDO = :CHAVE. Table and
// column names cannot be bound as parameters, so they are put into the text and must stay literals
// from the code; the two values are bound.
void idRavex(const char* tabela, const char* coluna, const char* chave, const QVariant& valor, const QVariant& id)
{
    db::Query q(QStringLiteral("Q_IdRavex"));
    q.setSql(QStringLiteral("UPDATE %1 SET %2 = :ID WHERE %3 = :CHAVE")
                 .arg(QLatin1String(tabela), QLatin1String(coluna), QLatin1String(chave)));
    // A default QVariant is null and clears the column, which is how the cancellation makes a row
    // look unsent to nuloRavex. Binding an empty string instead would depend on the database
    // treating it as null.
    if (id.isNull())
        q.paramByName(QStringLiteral("ID")).clear();
    else
        q.paramByName(QStringLiteral("ID")).setAsString(id.toString());
    q.paramByName(QStringLiteral("CHAVE")).setAsInteger(valor.toLongLong());
    q.execSql();
}

// The id in the service's refusal of an invoice or item it already holds (409, "… já cadastrad… (Id N)"),
// empty for any other answer.
QString idJaRecebido(int status, const QString& resposta)
{
    // Static, so the expression is compiled once. "já cadastrada na entrega (Id 812)" gives 812,
    // and "já cadastrado na nota (Id 57)" gives 57. The match is case sensitive and needs the
    // accent, so a change in the service's wording ends the recovery of ids.
    static const QRegularExpression tido(QStringLiteral("já cadastrad[ao] n[ao] (?:entrega|nota) \\(Id ([0-9]+)\\)"));
    // The status is tested before the text, so the same words under another status do not count as
    // an invoice or item already held.
    if (status != 409)
        return {};
    return tido.match(resposta).captured(1);
}

} // namespace

// The process name chooses what is opened: "EnviaPedidoRavex" opens the order and its customer,
// "MonitoramentoRavex" the trip, its deliveries and its invoices, and another name opens nothing.
// The second choice resets all three cursors, so it must not be called inside a walk over one of
// them unless the row is looked for again.
void TF_IntegracaoMonitoramentoViagens::openQuerys(const QString& vProcesso)
{
    if (vProcesso == QLatin1String("EnviaPedidoRavex")) {
        // The order, then its customer with the customer's type.
        abrirPedidoRavex(*Q_Pedido);
        Q_ValidaClienteRavex->close();
        // Without an order the customer code is bound as 0, so the parameter does not keep the
        // code of an order handled before.
        Q_ValidaClienteRavex->paramByName(QStringLiteral("CODIGO_CLIENTE"))
            .setAsInteger(Q_Pedido->isEmpty() ? 0 : Q_Pedido->fieldByName(QStringLiteral("CODIGO_CLIENTE")).asInteger());
        Q_ValidaClienteRavex->open();
        // Text that is empty converts to 0, so a customer that is not found resets both members
        // instead of leaving the previous customer's values in them.
        vCodigoCliente = campoRavex(*Q_ValidaClienteRavex, "CODIGO_CLIENTE").toDouble();
        vSequencialTipoCliente = campoRavex(*Q_ValidaClienteRavex, "SEQUENCIAL_TIPO_CLIENTE").toDouble();
        return;
    }
    if (vProcesso != QLatin1String("MonitoramentoRavex"))
        return;
    // These three queries share the same two parameters. The items query is not among them because
    // it also needs an invoice, and abrirItensRavex opens it for one invoice at a time.
    for (db::Query* q : {Q_ViagemFaturada, Q_Entregas, Q_NotasFiscais})
        abrirRavex(*q, vCodigoEmpresa, vSequencialRomaneio);
}

// ---- the walk of "Envia"

void TF_IntegracaoMonitoramentoViagens::enviarViagemRavex(double AIdAPI)
{
    // The walk goes from trip to deliveries to invoices with their items, because the addresses of
    // the later calls are built from ids stored by the earlier ones. Each id is written as soon as
    // it is known, so a walk that stops halfway can be started again and passes over the rows that
    // already have one. A step that returns false ends the walk at once.
    abrirRavex(*Q_ViagemFaturada, vCodigoEmpresa, vSequencialRomaneio);
    // A cancelled shipment, a transshipment or one with a returned invoice: nothing to send.
    if (Q_ViagemFaturada->isEmpty()) {
        exibirLog(QStringLiteral("Atenção, o romaneio ") + chaveRomaneio()
                      + QStringLiteral(" não é uma viagem faturada (cancelado, transbordo ou com nota devolvida)"),
                  vermelhoRavex());
        vErro = true;
        return;
    }
    // The lookup comes before the send because it may store the id of a trip the service already
    // has. Sending first could create that trip twice.
    if (!localizarViagemFaturadaIdentificador(AIdAPI, QStringLiteral("localizarViagemFaturadaIdentificador")))
        return;
    // Opened again because the lookup may have just written the id to the table, and the rows read
    // before it would still show none.
    abrirRavex(*Q_ViagemFaturada, vCodigoEmpresa, vSequencialRomaneio);
    const QString idAntes = campoRavex(*Q_ViagemFaturada, "ID_MONITORAMENTO");
    // Both "0" and an empty value mean that the trip has no id yet. An id such as "4711" skips the
    // send and goes straight on to the deliveries.
    if (idAntes == QLatin1String("0") || idAntes.isEmpty()) {
        if (!enviarViagemFaturada(AIdAPI, QStringLiteral("enviarViagemFaturada")))
            return;
    } else {
        exibirLog(QStringLiteral("Viagem já está integrado com Ravex"), destaqueRavex());
    }
    // When the service refuses the trip, the callback of enviarViagemFaturada sets vErro and
    // answers true, so the return value alone does not show the refusal.
    if (vErro)
        return;

    // Brings in the trip id stored a moment ago. localizarEntrega and enviarEntrega read it from
    // Q_ViagemFaturada to build their addresses.
    openQuerys(QStringLiteral("MonitoramentoRavex"));
    db::Query& e = *Q_Entregas;
    for (e.first(); !e.eof(); e.next()) {
        // Kept in a member because the callback in enviarEntrega uses it as the key of the order
        // that receives the delivery's id. It must be set before the send.
        vSequencialPedido = e.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).asFloat();
        const QString numero = campoRavex(e, "NUMERO_PEDIDO");
        exibirLog(QStringLiteral("Localizando Entrega: ") + numero, pretoRavex());
        if (!localizarEntrega(AIdAPI, QStringLiteral("localizarEntrega")))
            return;
        exibirLog(QStringLiteral("Enviando Entrega"), pretoRavex());
        if (!nuloRavex(e, "ID_ENTREGA_MONITORAMENTO") || vErro) {
            exibirLog(numero.isEmpty() || numero == QLatin1String("0")
                          ? QStringLiteral("Entrega já está integrado com Ravex")
                          : QStringLiteral("Entrega do pedido: ") + numero + QStringLiteral(" já está integrado com Ravex"),
                      destaqueRavex());
            continue;
        }
        exibirLog(QStringLiteral("Entrega do pedido: ") + numero, pretoRavex());
        if (!enviarEntrega(AIdAPI, QStringLiteral("enviarEntregas")))
            return;
    }
    // Invoices hang on the deliveries, so an error left by a delivery stops the walk before the
    // first invoice goes out.
    if (vErro)
        return;

    // Read again so that the invoice rows come from after the deliveries were stored; their
    // columns fill the trip and delivery parts of the invoice address.
    openQuerys(QStringLiteral("MonitoramentoRavex"));
    exibirLog(QStringLiteral("Enviando Notas Fiscais"), pretoRavex());
    db::Query& n = *Q_NotasFiscais;
    for (n.first(); !n.eof(); n.next()) {
        const QString nota = QStringLiteral("Nota Fiscal Documento: ") + campoRavex(n, "NUMERO") + QStringLiteral(" Série: ")
                             + campoRavex(n, "SERIE");
        vSequencialNota = n.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat();
        // An invoice without an id is sent, and enviarNotasFiscais then sends its items too. One
        // that has an id is not sent again, but its items are still checked further down.
        if (nuloRavex(n, "ID_MONITORAMENTO_NOTA")) {
            exibirLog(nota, pretoRavex());
            // The send reopens the trip queries for the items: the walk goes on after this invoice.
            const qint64 esta = qint64(vSequencialNota);
            if (!enviarNotasFiscais(AIdAPI, QStringLiteral("enviarNotasFiscais")))
                return;
            // The body is empty on purpose: the loop only moves the cursor. With invoices 10, 11
            // and 12, sending 11 puts the reopened query back on 10; the loop stops on 11, and the
            // outer next() goes on to 12. Without it, the walk would depend on wherever the send
            // left the cursor.
            for (n.first(); !n.eof() && n.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger() != esta; n.next()) {
            }
            continue;
        }
        exibirLog(nota + QStringLiteral(" já está integrado com Ravex"), destaqueRavex());
        // An earlier walk may have stopped between an invoice and its last item. This sends the
        // items that still have no id, so that such an invoice is completed on the next run.
        if (!itensPendentesRavex(AIdAPI, QStringLiteral("Verificando Itens Pendentes de Nota Fiscal Integrada")))
            return;
    }
    exibirLog(QStringLiteral("Notas Fiscal Concluída"), verdeRavex());
}

// ---- the operations

bool TF_IntegracaoMonitoramentoViagens::localizarViagemFaturadaIdentificador(double AIdAPI, const QString& ARecurso)
{
    // The lookup goes by the shipment's own identifier, which is known even when the Ravex id
    // never arrived. It expects Q_ViagemFaturada to be open on the shipment.
    const QString identificador = campoRavex(*Q_ViagemFaturada, "IDENTIFICADOR");
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Localizando Viagem Faturada");
    op.rotuloConfiguracao = QStringLiteral("localizarViagemFaturadaIdentificador");
    op.configuracaoFalsoErro = true;
    op.sufixoUrl = identificador;
    op.metodo = "GET";
    op.envioEhUrl = true;
    op.sucessoTexto = sucessoRavex;
    // The trip the service holds (an earlier send whose answer was lost) is written back, so that it is not
    // posted a second time.
    op.membroGravado = QStringLiteral("data");
    op.membroGravadoEmQualquerNivel = true;
    // Writes the same column as the callback of enviarViagemFaturada, so enviarViagemRavex need
    // not know whether the id came from a lookup or from a send.
    op.gravar = [this] {
        idRavex("TALMO_VEN.ROMANEIO", "ID_VIAGEM_MONITORAMENTO", "SEQUENCIAL_ROMANEIO", qint64(vSequencialRomaneio),
                codigoRetornado());
    };
    op.linhaSucesso = [this] { exibirLog(QStringLiteral("Viagem Faturada encontrada"), verdeRavex()); };
    op.identificadorLog = QStringLiteral("Localiza Viagem Faturada");
    op.chave = identificador;
    // Not finding the trip is the normal case for a first send. The callback answers true and
    // leaves vErro alone, and the caller then sees an empty id and sends the trip.
    op.senao = [this](int, const QString&) {
        exibirLog(QStringLiteral("Viagem Faturada não encontrada"), destaqueRavex());
        return true;
    };
    op.rotuloFalha = QStringLiteral("localizarViagemFaturadaIdentificador");
    op.identificadorFalha = QStringLiteral("Localiza Viagem Faturada Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Localiza Viagem Faturada - ");
    op.fechoFalha = QStringLiteral(", verifique no console de integração");
    // The trip and delivery operations end with FalsoErro and also set configuracaoFalsoErro. The
    // invoice, item and cancellation operations use Falso and leave that setting at its default.
    op.fim = OperacaoRest::Fim::FalsoErro;
    return executarOperacao(AIdAPI, ARecurso, op);
}

// Posts the trip from the current row of Q_ViagemFaturada and stores the returned id on the
// shipment. It does not reopen the query, so the row in memory still lacks the new id when the
// method returns; the caller reopens before using it.
bool TF_IntegracaoMonitoramentoViagens::enviarViagemFaturada(double AIdAPI, const QString& ARecurso)
{
    using sys::json::Value;
    db::Query& v = *Q_ViagemFaturada;
    // relogioViagem, when set, replaces the server's clock, so a caller can fix the time. The
    // clock is read once, which keeps the two estimates exactly one calendar day apart: a start at
    // 08:00 today gives an end at 08:00 tomorrow.
    const QDateTime agora = relogioViagem ? relogioViagem() : frame::DataHoraServidor();
    // Every column read through this helper goes out as a JSON string, weights, values and ids
    // included. A field that needs a JSON number, boolean or null has to be inserted without it,
    // as possuiOrdemEspecial is.
    const auto texto = [&v](const char* c) { return Value::string(campoRavex(v, c)); };
    Value corpo = Value::object();
    corpo.insert(QStringLiteral("identificador"), texto("IDENTIFICADOR"));
    corpo.insert(QStringLiteral("estimativaInicio"), Value::string(dataRavex(agora)));
    corpo.insert(QStringLiteral("estimativaFim"), Value::string(dataRavex(agora.addDays(1))));
    corpo.insert(QStringLiteral("temperaturaMinima"), texto("TEMPERATURAMINIMA"));
    corpo.insert(QStringLiteral("temperaturaMaxima"), texto("TEMPERATURAMAXIMA"));
    // No column feeds this field, nor observacoes and numeroOrdemCarregamento. They are sent as
    // empty strings, while the unfilled fields of deliveries, invoices and items are sent as
    // Value().
    corpo.insert(QStringLiteral("produto"), Value::string(QString()));
    corpo.insert(QStringLiteral("observacoes"), Value::string(QString()));
    corpo.insert(QStringLiteral("tipo"), texto("TIPO"));
    corpo.insert(QStringLiteral("pesoBrutoTotal"), texto("PESOBRUTOTOTAL"));
    corpo.insert(QStringLiteral("pesoLiquidoTotal"), texto("PESOLIQUIDOTOTAL"));
    corpo.insert(QStringLiteral("valor"), texto("VALOR"));
    corpo.insert(QStringLiteral("numeroOrdemCarregamento"), Value::string(QString()));
    corpo.insert(QStringLiteral("kmEstimado"), texto("KMESTIMADO"));
    corpo.insert(QStringLiteral("quantidadeCaixas"), texto("QUANTIDADECAIXAS"));
    corpo.insert(QStringLiteral("possuiOrdemEspecial"), Value::boolean(false));
    corpo.insert(QStringLiteral("divisaoEmpresarial"), texto("DIVISAOEMPRESARIAL"));
    corpo.insert(QStringLiteral("computarIndicador"), Value::boolean(true));
    corpo.insert(QStringLiteral("origemId"), texto("ORIGEMID"));
    corpo.insert(QStringLiteral("destinoId"), texto("DESTINOID"));
    corpo.insert(QStringLiteral("tabelaFreteId"), texto("TABELAFRETEID"));
    corpo.insert(QStringLiteral("motoristaId"), texto("MOTORISTAID"));
    corpo.insert(QStringLiteral("embarcadorId"), texto("ID_EMBARCADOR_RAVEX"));
    corpo.insert(QStringLiteral("unidadeId"), texto("UNIDADEID"));
    corpo.insert(QStringLiteral("cooperativaId"), texto("COOPERATIVAID"));
    corpo.insert(QStringLiteral("transportadoraId"), texto("TRANSPORTADORAID"));
    corpo.insert(QStringLiteral("veiculoId"), texto("VEICULOID"));
    corpo.insert(QStringLiteral("viagemPlanejadaId"), texto("VIAGEMPLANEJADAID"));
    corpo.insert(QStringLiteral("projetoId"), texto("PROJETOID"));

    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Enviando Viagem Faturada");
    op.rotuloConfiguracao = QStringLiteral("enviarViagemFaturada");
    op.configuracaoFalsoErro = true;
    op.corpo = sys::json::write(corpo);
    op.sucessoTexto = sucessoRavex;
    // "data" is the member of the reply that holds the new id. The lookup above and the sends
    // below name the same member, and their gravar callbacks all take the id from
    // codigoRetornado().
    op.membroGravado = QStringLiteral("data");
    op.membroGravadoEmQualquerNivel = true;
    op.gravar = [this] {
        idRavex("TALMO_VEN.ROMANEIO", "ID_VIAGEM_MONITORAMENTO", "SEQUENCIAL_ROMANEIO", qint64(vSequencialRomaneio),
                codigoRetornado());
    };
    op.linhaSucesso = [this] { exibirLog(QStringLiteral("Viagem Faturada enviada com sucesso"), verdeRavex()); };
    op.identificadorLog = QStringLiteral("Confirmação de Envio de Viagem Faturada Concluído");
    op.chave = QString();
    // The reply is shown as it came and vErro is set. The true returned here does not mean that
    // the trip was accepted, so a caller has to check vErro as well.
    op.senao = [this](int, const QString& resposta) {
        exibirLog(resposta, vermelhoRavex());
        vErro = true;
        return true;
    };
    op.rotuloFalha = QStringLiteral("enviarViagemFaturada");
    op.identificadorFalha = QStringLiteral("Envio de Viagem Faturada Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio de Viagem Faturada - ");
    op.fechoFalha = QStringLiteral(", verique no console de integração");
    op.fim = OperacaoRest::Fim::FalsoErro;
    return executarOperacao(AIdAPI, ARecurso, op);
}

// Asks whether the service has a delivery for this trip at the order's reference point. It only
// reports the answer in the log: there is no gravar here, so the order's id column stays as it is,
// unlike in the trip lookup.
bool TF_IntegracaoMonitoramentoViagens::localizarEntrega(double AIdAPI, const QString& ARecurso)
{
    OperacaoRest op;
    op.rotuloConfiguracao = QStringLiteral("localizarEntrega");
    op.configuracaoFalsoErro = true;
    // The two values come from different queries: the trip id from Q_ViagemFaturada, the reference
    // point from the current row of Q_Entregas. Both must be open and placed before the call.
    op.valores = {{QStringLiteral(":id_viagem_monitoramento"), campoRavex(*Q_ViagemFaturada, "ID_MONITORAMENTO")},
                  {QStringLiteral(":id_integracao_ravex_pedido"), campoRavex(*Q_Entregas, "PONTOREFERENCIAID")}};
    op.metodo = "GET";
    op.envioEhUrl = true;
    op.sucessoTexto = sucessoRavex;
    op.linhaSucesso = [this] { exibirLog(QStringLiteral("Entrega encontrada"), verdeRavex()); };
    op.identificadorLog = QStringLiteral("Localiza Entrega");
    op.chave = campoRavex(*Q_ViagemFaturada, "IDENTIFICADOR");
    op.senao = [this](int, const QString&) {
        exibirLog(QStringLiteral("Entrega não encontrada"), destaqueRavex());
        return true;
    };
    op.rotuloFalha = QStringLiteral("localizarEntrega");
    op.identificadorFalha = QStringLiteral("Localiza Entrega Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Localiza Entrega - ");
    op.fechoFalha = QStringLiteral(", verifique no console de integração");
    op.fim = OperacaoRest::Fim::FalsoErro;
    return executarOperacao(AIdAPI, ARecurso, op);
}

// Posts the current row of Q_Entregas under the trip's id. The caller must have set
// vSequencialPedido to the same row, because the body comes from the query but the key for storing
// the id comes from the member.
bool TF_IntegracaoMonitoramentoViagens::enviarEntrega(double AIdAPI, const QString& ARecurso)
{
    using sys::json::Value;
    db::Query& e = *Q_Entregas;
    const auto texto = [&e](const char* c) { return Value::string(campoRavex(e, c)); };
    Value corpo = Value::object();
    corpo.insert(QStringLiteral("sequencia"), texto("SEQUENCIA"));
    corpo.insert(QStringLiteral("quantidadeEstimadaNotasFiscais"), texto("QUANTIDADEESTIMADANOTASFISCAIS"));
    corpo.insert(QStringLiteral("latitude"), texto("LATITUDE"));
    corpo.insert(QStringLiteral("longitude"), texto("LONGITUDE"));
    // The estimated times and the scheduling date have no source column and go as a default Value,
    // not through texto, which would send them as strings.
    corpo.insert(QStringLiteral("dataEstimadaInicioEntrega"), Value());
    corpo.insert(QStringLiteral("dataEstimadaFimEntrega"), Value());
    corpo.insert(QStringLiteral("pesoBruto"), texto("PESO_BRUTO"));
    corpo.insert(QStringLiteral("pesoLiquido"), texto("PESO_LIQUIDO"));
    corpo.insert(QStringLiteral("cubagem"), Value::number(qint64(0)));
    corpo.insert(QStringLiteral("tipoCliente"), texto("TIPOCLIENTE"));
    corpo.insert(QStringLiteral("cidade"), texto("CIDADE"));
    corpo.insert(QStringLiteral("bairro"), texto("BAIRRO"));
    corpo.insert(QStringLiteral("pontoReferenciaId"), texto("PONTOREFERENCIAID"));
    corpo.insert(QStringLiteral("agendamentoDataHora"), Value());

    OperacaoRest op;
    op.rotuloConfiguracao = QStringLiteral("enviarEntrega");
    op.configuracaoFalsoErro = true;
    op.valores = {{QStringLiteral(":id_viagem_monitoramento"), campoRavex(*Q_ViagemFaturada, "ID_MONITORAMENTO")}};
    op.corpo = sys::json::write(corpo);
    op.sucessoTexto = sucessoRavex;
    op.membroGravado = QStringLiteral("data");
    op.membroGravadoEmQualquerNivel = true;
    // The id lands on the order, one delivery per order. On a later run it is what makes nuloRavex
    // report the delivery as already sent.
    op.gravar = [this] {
        idRavex("TALMO_VEN.PEDIDO", "ID_ENTREGA_MONITORAMENTO", "SEQUENCIAL_PEDIDO", qint64(vSequencialPedido),
                codigoRetornado());
    };
    op.linhaSucesso = [this] { exibirLog(QStringLiteral("Entrega enviada com sucesso"), verdeRavex()); };
    op.identificadorLog = QStringLiteral("Confirmação de Envio de Entrega Concluído");
    op.chave = campoRavex(e, "NUMERO_PEDIDO");
    // As with the trip, a refusal is logged, marked in vErro and answered with true. The walk
    // reads vErro after the last delivery and does not go on to the invoices.
    op.senao = [this](int, const QString& resposta) {
        exibirLog(resposta, vermelhoRavex());
        vErro = true;
        return true;
    };
    op.rotuloFalha = QStringLiteral("enviarEntrega");
    op.identificadorFalha = QStringLiteral("Envio de Entrega Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio de Entrega - ");
    op.fechoFalha = QStringLiteral(", verique no console de integração");
    op.fim = OperacaoRest::Fim::FalsoErro;
    return executarOperacao(AIdAPI, ARecurso, op);
}

// Posts the current invoice, stores its id and then sends its items. vSequencialNota must match
// the current row. The trip queries are reopened on the way, so the caller's cursor is moved, and
// true is returned once the invoice itself has gone through.
bool TF_IntegracaoMonitoramentoViagens::enviarNotasFiscais(double AIdAPI, const QString& ARecurso)
{
    using sys::json::Value;
    db::Query& n = *Q_NotasFiscais;
    const auto texto = [&n](const char* c) { return Value::string(campoRavex(n, c)); };
    Value corpo = Value::object();
    corpo.insert(QStringLiteral("sequencia"), texto("SEQUENCIA"));
    corpo.insert(QStringLiteral("numero"), texto("NUMERO"));
    corpo.insert(QStringLiteral("serie"), texto("SERIE"));
    corpo.insert(QStringLiteral("tipoOperacao"), texto("TIPOOCORRENCIA"));
    corpo.insert(QStringLiteral("estimativaInicio"), Value());
    corpo.insert(QStringLiteral("estimativaFim"), Value());
    corpo.insert(QStringLiteral("pesoBruto"), texto("PESOBRUTO"));
    corpo.insert(QStringLiteral("pesoLiquido"), texto("PESOLIQUIDO"));
    corpo.insert(QStringLiteral("cubagem"), Value::number(qint64(0)));
    corpo.insert(QStringLiteral("valor"), texto("VALOR"));
    corpo.insert(QStringLiteral("quantidadeCaixas"), texto("QUANTIDADECAIXAS"));
    corpo.insert(QStringLiteral("observacoes"), Value());
    corpo.insert(QStringLiteral("numeroOrdem"), Value());
    corpo.insert(QStringLiteral("ordemEspecial"), Value::boolean(false));
    // The three CT-e fields go together or not at all. Without a number they are left out of the
    // body instead of being sent empty, and the issue date is converted only when there is a CT-e.
    if (!nuloRavex(n, "NUMEROCTE")) {
        corpo.insert(QStringLiteral("numeroCte"), texto("NUMEROCTE"));
        corpo.insert(QStringLiteral("dataEmissaoCte"),
                     Value::string(dataRavex(n.fieldByName(QStringLiteral("DATAEMISSAOCTE")).asDateTime())));
        corpo.insert(QStringLiteral("valorCte"), texto("VALORCTE"));
    }
    corpo.insert(QStringLiteral("remetenteId"), texto("REMETENDEID"));
    corpo.insert(QStringLiteral("quantidadeEstimadaItens"), texto("QUANTIDADEESTIMADAITENS"));
    // No column feeds the manager, supervisor and seller ids; all three are sent as the number 0.
    corpo.insert(QStringLiteral("gerenteId"), Value::number(qint64(0)));
    corpo.insert(QStringLiteral("supervisorId"), Value::number(qint64(0)));
    corpo.insert(QStringLiteral("vendedorId"), Value::number(qint64(0)));
    corpo.insert(QStringLiteral("numeroPedido"), texto("NUMEROPEDIDO"));

    OperacaoRest op;
    op.rotuloConfiguracao = QStringLiteral("enviarNotasFiscais");
    // The invoice goes to its own order's delivery.
    op.valores = {{QStringLiteral(":id_viagem_monitoramento"), campoRavex(n, "ID_VIAGEM_MONITORAMENTO")},
                  {QStringLiteral(":id_entrega_monitoramento"), campoRavex(n, "NUMEROPEDIDO")}};
    op.corpo = sys::json::write(corpo);
    op.sucessoTexto = sucessoRavex;
    op.membroGravado = QStringLiteral("data");
    op.membroGravadoEmQualquerNivel = true;
    op.gravar = [this] {
        idRavex("TALMO_NFE.NOTA_FISCAL", "ID_INTEGRACAO_MONITORAMENTO", "ID_NOTA_FISCAL", qint64(vSequencialNota),
                codigoRetornado());
    };
    op.linhaSucesso = [this] { exibirLog(QStringLiteral("Nota Fiscal enviada com sucesso"), verdeRavex()); };
    // An invoice the delivery already holds (an earlier send whose answer was lost): its id is written back and
    // the walk goes on to its items; any other refusal ends it as before.
    op.senao = [this](int status, const QString& resposta) {
        const QString id = idJaRecebido(status, resposta);
        // The lines below rely on abort() not returning. If it did, an empty id would be written
        // to the invoice and the refusal would be logged as a receipt.
        if (id.isEmpty())
            ui::abort();
        // The same update as in gravar, so the code after executarOperacao finds the invoice's id
        // in the table whichever way it was obtained.
        idRavex("TALMO_NFE.NOTA_FISCAL", "ID_INTEGRACAO_MONITORAMENTO", "ID_NOTA_FISCAL", qint64(vSequencialNota), id);
        exibirLog(QStringLiteral("Nota Fiscal já recebida pela Ravex (Id ") + id + u')', destaqueRavex());
        return true;
    };
    op.identificadorLog = QStringLiteral("Confirmação de Envio de Nota Fiscal Concluído");
    op.chave = QString::number(qint64(vSequencialNota));
    op.rotuloFalha = QStringLiteral("enviarNotasFiscais");
    op.identificadorFalha = QStringLiteral("Envio de Notas Fiscais Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio de Notas Fiscais - ");
    op.fechoFalha = QStringLiteral(", verique no console de integração");
    op.fim = OperacaoRest::Fim::Falso;
    if (!executarOperacao(AIdAPI, ARecurso, op))
        return false;

    // Its items, now that the invoice has its id.
    openQuerys(QStringLiteral("MonitoramentoRavex"));
    // Moves back to this invoice after the reopening. The item addresses take the trip, delivery
    // and invoice ids from the current row of Q_NotasFiscais, and on another row the items would
    // be sent to another invoice.
    for (n.first(); !n.eof() && n.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger() != qint64(vSequencialNota); n.next()) {
    }
    itensPendentesRavex(AIdAPI, QStringLiteral("Enviando Itens da Nota Fiscal"));
    return true;
}

// Sends the items of invoice vSequencialNota that have no id yet. It serves both a new invoice,
// where usually all are pending, and one sent earlier, where only the rest are. Q_NotasFiscais
// must stand on the same invoice, and its cursor is not moved.
bool TF_IntegracaoMonitoramentoViagens::itensPendentesRavex(double AIdAPI, const QString& linha)
{
    db::Query& i = *Q_ItensNotasFiscais;
    abrirItensRavex(qint64(vSequencialNota));
    exibirLog(linha, pretoRavex());
    // There is no first() because the query has just been opened and stands on its first row.
    // Sending an item does not reopen this query, so next() simply goes on, unlike in the walk
    // over the invoices.
    for (; !i.eof(); i.next()) {
        const QString item = campoRavex(i, "ID_ITEM_NOTA");
        if (!nuloRavex(i, "ID_INTEGRACAO_MONITORAMENTO")) {
            exibirLog(QStringLiteral("Item Nota Fiscal: ") + item + QStringLiteral(" já está integrado com Ravex"), destaqueRavex());
            continue;
        }
        // The key under which the callbacks of enviarItensNotasFiscais store the id, so it must be
        // set before the call.
        vSequencialItemNota = i.fieldByName(QStringLiteral("ID_ITEM_NOTA")).asFloat();
        exibirLog(QStringLiteral("Item Nota Fiscal: ") + item, pretoRavex());
        if (!enviarItensNotasFiscais(AIdAPI, QStringLiteral("enviarItensNotasFiscais")))
            return false;
    }
    return true;
}

// Opens the items of one invoice of the current shipment, closing first so that the new invoice
// number takes effect. The invoice comes as an argument, but company and shipment are taken from
// the members, which must already be set.
void TF_IntegracaoMonitoramentoViagens::abrirItensRavex(qint64 nota)
{
    db::Query& i = *Q_ItensNotasFiscais;
    i.close();
    i.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(qint64(vCodigoEmpresa));
    i.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsInteger(qint64(vSequencialRomaneio));
    i.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(nota);
    i.open();
}

// Posts the current row of Q_ItensNotasFiscais. It depends on three things staying in step: the
// item's row, the invoice's row in Q_NotasFiscais and the key in vSequencialItemNota.
bool TF_IntegracaoMonitoramentoViagens::enviarItensNotasFiscais(double AIdAPI, const QString& ARecurso)
{
    using sys::json::Value;
    db::Query& i = *Q_ItensNotasFiscais;
    const auto texto = [&i](const char* c) { return Value::string(campoRavex(i, c)); };
    Value corpo = Value::object();
    corpo.insert(QStringLiteral("sequencia"), texto("SEQUENCIA"));
    corpo.insert(QStringLiteral("referenciaItem"), texto("REFERENCIAITEM"));
    corpo.insert(QStringLiteral("descricaoItem"), texto("DESCRICAOITEM"));
    corpo.insert(QStringLiteral("unidade"), texto("UNIDADE"));
    corpo.insert(QStringLiteral("valorUnitario"), texto("VALORUNITARIO"));
    corpo.insert(QStringLiteral("quantidade"), texto("QUANTIDADE"));
    corpo.insert(QStringLiteral("pesoBruto"), texto("PESOBRUTO"));
    corpo.insert(QStringLiteral("pesoLiquido"), texto("PESOLIQUIDO"));
    corpo.insert(QStringLiteral("prioridade"), texto("PRIORIDADE"));
    corpo.insert(QStringLiteral("validoAte"), Value());
    corpo.insert(QStringLiteral("dataFabricacao"), Value());
    corpo.insert(QStringLiteral("produtoId"), texto("PRODUTOID"));

    db::Query& n = *Q_NotasFiscais;
    OperacaoRest op;
    op.rotuloConfiguracao = QStringLiteral("enviarItensNotasFiscais");
    // All three levels come from the invoice's row, the last being the invoice's own Ravex id.
    // That id is there only if Q_NotasFiscais was read after the invoice had been stored.
    op.valores = {{QStringLiteral(":id_viagem_monitoramento"), campoRavex(n, "ID_VIAGEM_MONITORAMENTO")},
                  {QStringLiteral(":id_entrega_monitoramento"), campoRavex(n, "NUMEROPEDIDO")},
                  {QStringLiteral(":id_integracao_monitoramento_nota"), campoRavex(n, "ID_MONITORAMENTO_NOTA")}};
    op.corpo = sys::json::write(corpo);
    op.sucessoTexto = sucessoRavex;
    op.membroGravado = QStringLiteral("data");
    op.membroGravadoEmQualquerNivel = true;
    op.gravar = [this] {
        idRavex("TALMO_NFE.ITEM_NOTA", "ID_INTEGRACAO_MONITORAMENTO", "ID_ITEM_NOTA", qint64(vSequencialItemNota),
                codigoRetornado());
    };
    op.linhaSucesso = [this] { exibirLog(QStringLiteral("Itens da Nota Fiscal enviado com sucesso..."), verdeRavex()); };
    op.identificadorLog = QStringLiteral("Envio Itens da Nota Fiscal Concluído");
    op.chave = QString::number(qint64(vSequencialItemNota));
    // Unlike an invoice, a refused item does not abort or set vErro. The reply is logged and true
    // is returned, so the items after it can still be sent. The refused one keeps no id and is
    // therefore tried again on the next run.
    op.senao = [this](int status, const QString& resposta) {
        // An item the invoice already holds: its id written back.
        if (const QString id = idJaRecebido(status, resposta); !id.isEmpty()) {
            idRavex("TALMO_NFE.ITEM_NOTA", "ID_INTEGRACAO_MONITORAMENTO", "ID_ITEM_NOTA", qint64(vSequencialItemNota), id);
            exibirLog(QStringLiteral("Item Nota Fiscal já recebido pela Ravex (Id ") + id + u')', destaqueRavex());
            return true;
        }
        exibirLog(resposta, vermelhoRavex());
        return true;
    };
    op.rotuloFalha = QStringLiteral("enviarItensNotasFiscais");
    op.identificadorFalha = QStringLiteral("Envio de Itens da Nota Fiscal Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio de Itens da Nota Fiscal - ");
    op.fechoFalha = QStringLiteral(", verique no console de integração");
    op.fim = OperacaoRest::Fim::Falso;
    return executarOperacao(AIdAPI, ARecurso, op);
}

// Asks the service to cancel the trip and, in gravar, clears the stored ids of the shipment, its
// orders, its invoices and their items. The send decides by those ids, so once they are null the
// shipment can go out again from the start.
bool TF_IntegracaoMonitoramentoViagens::cancelarViagemFaturada(double AIdAPI, const QString& ARecurso)
{
    abrirRavex(*Q_ViagemFaturada, vCodigoEmpresa, vSequencialRomaneio);
    sys::json::Value corpo = sys::json::Value::object();
    corpo.insert(QStringLiteral("motivoId"), sys::json::Value::number(qint64(20020)));
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Cancelando Viagem Faturada");
    op.rotuloConfiguracao = QStringLiteral("cancelarViagemFaturada");
    // Without a stored id the address receives "0" instead of an empty piece. The request is still
    // made, and the service's answer decides what follows.
    op.valores = {{QStringLiteral(":id_viagem_monitoramento"), campoRavex(*Q_ViagemFaturada, "ID_MONITORAMENTO").isEmpty()
                                                                   ? QStringLiteral("0")
                                                                   : campoRavex(*Q_ViagemFaturada, "ID_MONITORAMENTO")}};
    op.metodo = "PUT";
    op.corpo = sys::json::write(corpo);
    op.sucessoTexto = sucessoRavex;
    op.gravar = [this] {
        vStatusCode = 200;
        // Every id the send stored, each its own statement.
        idRavex("TALMO_VEN.ROMANEIO", "ID_VIAGEM_MONITORAMENTO", "SEQUENCIAL_ROMANEIO", qint64(vSequencialRomaneio), QVariant());
        // Gives fresh lists of the orders and invoices to clear. Each update runs in idRavex on a
        // query of its own, so the cursors walked here are not disturbed.
        openQuerys(QStringLiteral("MonitoramentoRavex"));
        for (Q_Entregas->first(); !Q_Entregas->eof(); Q_Entregas->next()) {
            vSequencialPedido = Q_Entregas->fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).asFloat();
            idRavex("TALMO_VEN.PEDIDO", "ID_ENTREGA_MONITORAMENTO", "SEQUENCIAL_PEDIDO", qint64(vSequencialPedido), QVariant());
        }
        // Each invoice is cleared first and then its items, which are opened by the invoice's
        // number and not by its Ravex id. The id just removed is therefore not needed to find
        // them.
        for (Q_NotasFiscais->first(); !Q_NotasFiscais->eof(); Q_NotasFiscais->next()) {
            vSequencialNota = Q_NotasFiscais->fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat();
            idRavex("TALMO_NFE.NOTA_FISCAL", "ID_INTEGRACAO_MONITORAMENTO", "ID_NOTA_FISCAL", qint64(vSequencialNota), QVariant());
            db::Query& i = *Q_ItensNotasFiscais;
            abrirItensRavex(qint64(vSequencialNota));
            for (; !i.eof(); i.next()) {
                vSequencialItemNota = i.fieldByName(QStringLiteral("ID_ITEM_NOTA")).asFloat();
                idRavex("TALMO_NFE.ITEM_NOTA", "ID_INTEGRACAO_MONITORAMENTO", "ID_ITEM_NOTA", qint64(vSequencialItemNota),
                        QVariant());
            }
        }
    };
    op.linhaSucesso = [this] { exibirLog(QStringLiteral("Viagem Faturada cancelada com sucesso"), verdeRavex()); };
    op.identificadorLog = QStringLiteral("Cancelamento Viagem Faturada Concluído");
    op.chave = QString();
    // The reply is logged only when its "success" member reads false; another answer leaves no
    // line from here. True is returned in both cases, so the result alone does not prove that the
    // trip was cancelled.
    op.senao = [this](int, const QString& resposta) {
        if (getCamposJsonString(resposta, QStringLiteral("success")) == QLatin1String("false"))
            exibirLog(resposta, vermelhoRavex());
        return true;
    };
    op.rotuloFalha = QStringLiteral("cancelarViagemFaturada");
    op.identificadorFalha = QStringLiteral("Cancelamento Viagem Faturada Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Cancelamento da Viagem Faturada - ");
    op.fechoFalha = QStringLiteral(", verique no console de integração");
    op.fim = OperacaoRest::Fim::Falso;
    return executarOperacao(AIdAPI, ARecurso, op);
}

} // namespace integrations
