// The trip-monitoring window on the route planner's road against the fake: the invoiced trip, its deliveries,
// invoices and items sent once each, what ends the walk, and the cancellation that clears every stored id.
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "platform/net/http_transport.h"
#include "platform/sys/json.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/integrations/data_base_suite.h"
#include "tests/peers/fake_trip_monitoring.h"
#include <QElapsedTimer>
#include <QRegularExpression>

using namespace integrations;
using RespostaRavex = peers::FakeTripMonitoring::Answer;

namespace {

// The window tells its outcomes apart by colour: green for a finished step, red for a failure, and
// the highlight colour for a remark such as something already sent or not found.
const QColor kVerdeRavex = ui::colorFromName(QStringLiteral("clGreen"));
const QColor kVermelhoRavex = ui::colorFromName(QStringLiteral("clRed"));
const QColor kDestaqueRavex = ui::colorFromName(QStringLiteral("clHighlight"));
// Used to fill the SQL of SetUp and the window's shipment. ids() and several statements in the
// tests write 9400 out, so changing the number here alone would make them read another shipment.
constexpr int kRomaneioRavex = 9400;

// Each test has a fake of its own, whose count of ids begins again at 15. That is why the tests
// can expect exact ids such as 15 for the trip; an extra or missing request would shift the ones
// after it.
class MonitoramentoRavex : public integrationstest::DataBaseSuite {
protected:
    void SetUp() override
    {
        ajustes_.escrever();
        // Longer than the ten seconds the window waits, so a stalled answer cannot arrive in time
        // to be taken.
        fake_.setStall(std::chrono::milliseconds(13000));
        // Rows are deleted children first and then inserted anew, which also empties every stored
        // id. Order 94001 has invoice 9401 with two items; order 94002 has invoice 9402 with one
        // item and the CTe. Item 94012 is three boxes of a product weighing 2.5, hence the 7.5 in
        // its body. The API's address is filled in here because the fake's changes with each test.
        tests::execSql(QStringLiteral(
            "delete from talmo_fis.cte_viagem_pedido where id_cte_viagem = 9400;"
            "delete from talmo_fis.cte_viagem where id_cte_viagem = 9400;"
            "update talmo_fis.cte set situacao = 'D' where id_cte = 9400;"
            "delete from talmo_fis.cte where id_cte = 9400;"
            "delete from talmo_nfe.item_nota where id_nota_fiscal in (9401, 9402);"
            "delete from talmo_mat.nota_saida where sequencial_romaneio = %2;"
            "delete from talmo_nfe.nota_fiscal where id_nota_fiscal in (9401, 9402);"
            "delete from talmo_ven.pedido where sequencial_romaneio = %2;"
            "delete from talmo_ven.romaneio where sequencial_romaneio = %2;"
            "delete from talmo_fro.equipamento where codigo_equipamento = 9400;"
            "delete from talmo_fro.tipo_frota where codigo_tipo = 9400;"
            "delete from talmo_fro.proprietario where codigo_proprietario = 9400;"
            "delete from talmo_fin.cliente where codigo_cliente in (9401, 9402);"
            "delete from talmo_fin.tipo_cliente where sequencial_tipo_cliente = 9401;"
            "delete from talmo_ven.produto where sequencial_produto in (9401, 9402);"
            "delete from talmo_ven.entidade where id_entidade in (9401, 9402);"
            "delete from talmo_mat.integracao_log where id_integracao_recurso in (select id_integracao_recurso"
            " from talmo_mat.integracao_recurso where id_integracao_api = 80);"
            "delete from talmo_mat.integracao_recurso where id_integracao_api = 80;"
            "delete from talmo_mat.integracao_api where id_integracao_api = 80;"
            "insert into talmo_mat.integracao_api (id_integracao_api, nome, url, usuario, senha) values"
            " (80, 'Ravex', '%1/ravex', 'usuario.rx', 'senha.rx');"
            "insert into talmo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure) values"
            " (801, 80, 'Authenticate', '/token'), (802, 80, 'localizarViagemFaturadaIdentificador', '/viagem/'),"
            " (803, 80, 'enviarViagemFaturada', '/viagem'),"
            " (804, 80, 'localizarEntrega', '/viagem/:id_viagem_monitoramento/entrega/:id_integracao_ravex_pedido'),"
            " (805, 80, 'enviarEntregas', '/viagem/:id_viagem_monitoramento/entrega'),"
            " (806, 80, 'enviarNotasFiscais', '/viagem/:id_viagem_monitoramento/entrega/:id_entrega_monitoramento/nota'),"
            " (807, 80, 'enviarItensNotasFiscais',"
            "  '/viagem/:id_viagem_monitoramento/entrega/:id_entrega_monitoramento/nota/:id_integracao_monitoramento_nota/item'),"
            " (808, 80, 'cancelarViagemFaturada', '/viagem/:id_viagem_monitoramento/cancelar'),"
            " (809, 80, 'enviarTipoVeiculo', '/tipoveiculo'), (810, 80, 'localizarTransportadora', '/transportadora/'),"
            " (811, 80, 'enviarVeiculo', '/veiculo'), (812, 80, 'cancelarRota', '/roteirizacao/:roteiro_integracao_ravex/cancelar'),"
            " (813, 80, 'cancelarPedido', '/roteirizacao/:roteiro_integracao_ravex/pedidos/cancelar');"
            "insert into talmo_fis.empresa (codigo_empresa, razao_social) values (4, 'EMPRESA 4') on conflict do nothing;"
            "delete from talmo_ven.parametros where codigo_empresa = 4;"
            "insert into talmo_ven.parametros (codigo_empresa, layout_integracao, id_api_ravex, id_empresa_ravex, id_embarcador_ravex)"
            " values (4, 'X', 80, 501, 601);"
            "insert into talmo_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge) values"
            " (9201, 9201, 'SAO PAULO', 'SP', 3550308) on conflict do nothing;"
            "insert into talmo_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, uf, id_cidade) values"
            " (9401, 9401, 'MERCADO UM', '11', 'SP', 9201), (9402, 9402, 'MERCADO DOIS', '22', 'SP', 9201);"
            "insert into talmo_fin.tipo_cliente (sequencial_tipo_cliente, descricao, id_integracao_ravex) values (9401, 'VAREJO', '88');"
            "insert into talmo_fin.cliente (codigo_cliente, id_entidade, codigo_empresa, razao_social, bairro, latitude, longitude,"
            " sequencial_tipo_cliente, id_integracao_ravex) values"
            " (9401, 9401, 4, 'MERCADO UM', 'CENTRO', '-23.5', '-46.6', 9401, '7001'),"
            " (9402, 9402, 4, 'MERCADO DOIS', 'MOOCA', '-23.55', '-46.59', 9401, '7002/B');"
            "insert into talmo_fro.proprietario (codigo_proprietario, descricao, id_integracao_ravex) values (9400, 'FROTA', '4001');"
            "insert into talmo_fro.tipo_frota (codigo_tipo, descricao, capacidade_m3, capacidade_kg) values (9400, 'BAU', 42.5, 12000);"
            "insert into talmo_fro.equipamento (codigo_equipamento, descricao, numero_placa, codigo_proprietario, id_integracao_ravex,"
            " codigo_tipo_frota, numero_patrimonio, tara_kg, tipo_rodado) values (9400, 'TRUCK', 'RVX1A23', 9400, '3001', 9400, 'F-12',"
            " 5200, 2);"
            "insert into talmo_ven.produto (sequencial_produto, codigo_produto, descricao, peso_bruto, id_integracao_ravex) values"
            " (9401, 101, 'CARNE', 1, '5101'), (9402, 102, 'CAIXA', 2.5, '5102');"
            "insert into talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, codigo_veiculo, km_final) values (%2, 4, 9400, 350);"
            "insert into talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, sequencial_romaneio,"
            " ordem_carregamento) values (94001, 4, 901, 9401, %2, 1), (94002, 4, 902, 9402, %2, 2);"
            "insert into talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, numero_documento, serie, situacao) values"
            " (9401, 4, 1001, 1, 'A'), (9402, 4, 1002, 1, 'A');"
            "insert into talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, sequencial_romaneio, sequencial_pedido,"
            " id_nota_fiscal, peso_bruto, peso_liquido, valor_total, quantidade_volumes) values"
            " (94001, 4, 1001, %2, 94001, 9401, 1234.5, 1200, 800.25, 10),"
            " (94002, 4, 1002, %2, 94002, 9402, 100, 90, 434.25, 5);"
            "insert into talmo_nfe.item_nota (id_item_nota, id_nota_fiscal, codigo_produto, descricao, unidade, quantidade, valor_unitario)"
            " values (94011, 9401, '101', 'CARNE', 'KG', 12.5, 20.5), (94012, 9401, '102', 'CAIXA', 'CX', 3, 7),"
            " (94021, 9402, '101', 'CARNE', 'KG', 1, 20.5);"
            "insert into talmo_fis.cte (id_cte, codigo_empresa, situacao, serie, numero_documento, data_emissao, valor_total_carga)"
            " values (9400, 4, 'A', 1, 9400, '2026-12-16 08:30:00', 434.25);"
            "insert into talmo_fis.cte_viagem (id_cte_viagem, codigo_empresa) values (9400, 4);"
            "insert into talmo_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, id_cte, sequencial_nota_saida)"
            " values (9400, 9400, 9400, 94002)")
                           .arg(fake_.address())
                           .arg(kRomaneioRavex));
        // Problems the session reports, such as a dialog no test has answered in advance, become
        // failures of the running test.
        session_ = std::make_unique<ui::testing::ScriptedSession>(
            [](const QString& problem) { ADD_FAILURE() << problem.toStdString(); });
    }
    void TearDown() override { session_.reset(); }

    // Gives a new window at each call. A second send in a test therefore knows what was sent only
    // from the database and the service, not from fields of the earlier window.
    ui::FormPtr<TF_IntegracaoMonitoramentoViagens> janela()
    {
        auto w = ui::makeForm<TF_IntegracaoMonitoramentoViagens>();
        w->vCodigoEmpresa = 4;
        w->vSequencialRomaneio = kRomaneioRavex;
        // The clock is fixed so that the bodies can be compared as whole texts: the trip starts at
        // 09:30 and is estimated to end at the same time on the next day.
        w->relogioViagem = [] { return QDateTime(QDate(2026, 12, 17), QTime(9, 30, 0), Qt::LocalTime); };
        w->FormShow();
        return w;
    }
    static QString ids()
    {
        // Joins the stored ids as trip|deliveries|invoices|items, with "-" for one not stored:
        // "15|17,16|18,21|19,20,22" after a full send. Deliveries stand in order of the order's
        // key, not of sending, so the first one sent, 16, comes second. The nulls are replaced
        // because one null would make the whole text null.
        return tests::queryValue(QStringLiteral(
            "select coalesce((select id_viagem_monitoramento from talmo_ven.romaneio where sequencial_romaneio = 9400), '-') || '|' ||"
            " (select string_agg(coalesce(id_entrega_monitoramento, '-'), ',' order by sequencial_pedido) from talmo_ven.pedido"
            "  where sequencial_romaneio = 9400) || '|' ||"
            " (select string_agg(coalesce(id_integracao_monitoramento, '-'), ',' order by id_nota_fiscal) from talmo_nfe.nota_fiscal"
            "  where id_nota_fiscal in (9401, 9402)) || '|' ||"
            " (select string_agg(coalesce(id_integracao_monitoramento::text, '-'), ',' order by id_item_nota) from talmo_nfe.item_nota"
            "  where id_nota_fiscal in (9401, 9402))"));
    }
    // Returns the first line that contains the text. The colour is invalid when there is none, so
    // comparing the colour with an expected one also proves that the line exists.
    static std::pair<QString, QColor> linha(TF_IntegracaoMonitoramentoViagens& w, const QString& contem)
    {
        const QStringList l = w.memoRetorno_->lines();
        for (int i = 0; i < l.size(); ++i)
            if (l[i].contains(contem))
                return {l[i], w.memoRetorno_->lineColor(i)};
        return {};
    }
    // Returns copies in the order of arrival, taken from the start of the test. After a second
    // send the list still holds the first one's requests, so tests compare sizes or use back().
    std::vector<peers::MonitoringRequest> pedidos(const QString& operacao) const
    {
        std::vector<peers::MonitoringRequest> r;
        for (const peers::MonitoringRequest& p : fake_.requests())
            if (p.operation == operacao)
                r.push_back(p);
        return r;
    }
    static QStringList log()
    {
        // The token requests are left out, since whether one is needed depends on a token being
        // stored already. Each entry reads resource|identifier|situation|key, oldest first.
        return tests::queryColumn(QStringLiteral(
            "select r.nome_recurso || '|' || l.identificador || '|' || l.situacao || '|' || coalesce(l.chave, '')"
            " from talmo_mat.integracao_log l join talmo_mat.integracao_recurso r on r.id_integracao_recurso = l.id_integracao_recurso"
            " where r.id_integracao_api = 80 and r.nome_recurso <> 'Authenticate' order by l.id_integracao_log"));
    }

    integrationstest::AjustesInstalacao ajustes_;
    // The second pair repeats the user and password of API 80 in SetUp; the two have to be changed
    // together.
    peers::FakeTripMonitoring fake_{{QStringLiteral("OPER"), QStringLiteral("pf"), QStringLiteral("uuid")},
                                    {QStringLiteral("usuario.rx"), QStringLiteral("senha.rx")}};
    std::unique_ptr<ui::testing::ScriptedSession> session_;
};

} // namespace

TEST_F(MonitoramentoRavex, TheTripItsDeliveriesInvoicesAndItemsAreSentOnceEach)
{
    auto w = janela();
    EXPECT_EQ(w->caption(), QStringLiteral("Integração Monioramento de Viagem - Ravex"));
    ui::testing::click(w->btn_Envia);
    // Trip 15; deliveries by descending loading order (order 94002 first: 16, then 94001: 17); invoices in
    // number order, each followed by its items.
    EXPECT_EQ(ids(), QStringLiteral("15|17,16|18,21|19,20,22")) << w->memoRetorno().toStdString();
    // The ids come from one count across the kinds: 15 for the trip, 16 and 17 for the deliveries,
    // 18 for the first invoice, 19 and 20 for its items, 21 for the second invoice and 22 for its
    // item.
    EXPECT_EQ(linha(*w, QStringLiteral("Notas Fiscal Concluída")).second, kVerdeRavex);
    // The trip is looked up by its identifier before it is posted, so on a first send the answer
    // that there is none is a remark and not a failure.
    EXPECT_EQ(linha(*w, QStringLiteral("Viagem Faturada não encontrada")).second, kDestaqueRavex);
    EXPECT_FALSE(w->vViagemFaturada);

    // Takes the body of request number i of one operation, counted from 0. at() throws when there
    // are fewer, so a request that was not sent ends the test instead of reading past the list.
    const auto corpo = [this](const char* operacao, size_t i) {
        return QString::fromUtf8(pedidos(QLatin1String(operacao)).at(i).body).toStdString();
    };
    // The totals are sums over the shipment's two invoices: gross weight 1234.5 + 100 = 1334.5,
    // net 1200 + 90 = 1290, value 800.25 + 434.25 = 1234.5 and boxes 10 + 5 = 15. They are sent as
    // text with a decimal point and without trailing zeros.
    EXPECT_EQ(corpo("viagem", 0),
              R"({"identificador":"9400","estimativaInicio":"2026-12-17T09:30:00.000Z","estimativaFim":"2026-12-18T09:30:00.000Z",)"
              R"("temperaturaMinima":"0","temperaturaMaxima":"0","produto":"","observacoes":"","tipo":"DIS",)"
              R"("pesoBrutoTotal":"1334.5","pesoLiquidoTotal":"1290","valor":"1234.5","numeroOrdemCarregamento":"",)"
              R"("kmEstimado":"350","quantidadeCaixas":"15","possuiOrdemEspecial":false,"divisaoEmpresarial":"0",)"
              R"("computarIndicador":true,"origemId":"0","destinoId":"0","tabelaFreteId":"0","motoristaId":"0",)"
              R"("embarcadorId":"601","unidadeId":"501","cooperativaId":"4001","transportadoraId":"4001","veiculoId":"3001",)"
              R"("viagemPlanejadaId":"0","projetoId":"0"})");
    // The first delivery sent is that of order 902, which has the higher loading order, yet it
    // goes as sequence 1: the sequence counts the deliveries as they are sent. Its reference point
    // is the id stored on the customer.
    EXPECT_EQ(corpo("entrega", 0),
              R"({"sequencia":"1","quantidadeEstimadaNotasFiscais":"1","latitude":"-23.55","longitude":"-46.59",)"
              R"("dataEstimadaInicioEntrega":null,"dataEstimadaFimEntrega":null,"pesoBruto":"100","pesoLiquido":"90",)"
              R"("cubagem":0,"tipoCliente":"VAREJO","cidade":"SAO PAULO/SP","bairro":"MOOCA","pontoReferenciaId":"7002/B",)"
              R"("agendamentoDataHora":null})");
    // Without and with its CTe.
    EXPECT_EQ(corpo("nota", 0),
              R"({"sequencia":"1","numero":"1001","serie":"1","tipoOperacao":"E","estimativaInicio":null,"estimativaFim":null,)"
              R"("pesoBruto":"1234.5","pesoLiquido":"1200","cubagem":0,"valor":"800.25","quantidadeCaixas":"10",)"
              R"("observacoes":null,"numeroOrdem":null,"ordemEspecial":false,"remetenteId":"601","quantidadeEstimadaItens":"10",)"
              R"("gerenteId":0,"supervisorId":0,"vendedorId":0,"numeroPedido":"17"})");
    // The three CTe members appear in this body only because outgoing note 94002 is tied to CTe
    // 9400; the invoice without one leaves them out altogether. The sequence is 1 again, since it
    // counts within a delivery, and numeroPedido carries the delivery's id, 16, not the order's
    // number.
    EXPECT_EQ(corpo("nota", 1),
              R"({"sequencia":"1","numero":"1002","serie":"1","tipoOperacao":"E","estimativaInicio":null,"estimativaFim":null,)"
              R"("pesoBruto":"100","pesoLiquido":"90","cubagem":0,"valor":"434.25","quantidadeCaixas":"5",)"
              R"("observacoes":null,"numeroOrdem":null,"ordemEspecial":false,"numeroCte":"9400",)"
              R"("dataEmissaoCte":"2026-12-16T08:30:00.000Z","valorCte":"434.25","remetenteId":"601","quantidadeEstimadaItens":"5",)"
              R"("gerenteId":0,"supervisorId":0,"vendedorId":0,"numeroPedido":"16"})");
    // A unit other than "KG": the quantity times the product's weight.
    EXPECT_EQ(corpo("item", 1),
              R"({"sequencia":"2","referenciaItem":"102","descricaoItem":"CAIXA","unidade":"CX","valorUnitario":"7",)"
              R"("quantidade":"3","pesoBruto":"7.5","pesoLiquido":"7.5","prioridade":"2","validoAte":null,"dataFabricacao":null,)"
              R"("produtoId":"5102"})");
    // Each invoice under its own order's delivery; the reference point encoded as one segment.
    EXPECT_EQ(pedidos(QStringLiteral("item")).at(0).path, QStringLiteral("/ravex/viagem/15/entrega/17/nota/18/item"));
    // The slash in "7002/B" becomes %2F. Sent as it is, it would split the id into two path
    // segments and address something else.
    EXPECT_EQ(pedidos(QStringLiteral("busca-entrega")).at(0).path, QStringLiteral("/ravex/viagem/15/entrega/7002%2FB"));
    // The log rows follow the order of sending, so 902 comes before 901. Deliveries are logged
    // under the order's number, while the trip's row has an empty key.
    EXPECT_EQ(log().mid(0, 3), (QStringList{
                                   QStringLiteral("enviarViagemFaturada|Confirmação de Envio de Viagem Faturada Concluído INCLUSÃO|Integração Concluida|"),
                                   QStringLiteral("enviarEntregas|Confirmação de Envio de Entrega Concluído INCLUSÃO|Integração Concluida|902"),
                                   QStringLiteral("enviarEntregas|Confirmação de Envio de Entrega Concluído INCLUSÃO|Integração Concluida|901")}));

    // A second send finds everything sent: only look-ups and highlight lines, then the closing line.
    const std::size_t antes = fake_.requests().size();
    // The number of requests is taken before the new window is used, so the loop below looks just
    // at what this second send adds.
    auto s = janela();
    ui::testing::click(s->btn_Envia);
    for (std::size_t i = antes; i < fake_.requests().size(); ++i)
        EXPECT_EQ(fake_.requests()[i].method, QStringLiteral("GET")) << fake_.requests()[i].path.toStdString();
    EXPECT_EQ(linha(*s, QStringLiteral("Viagem Faturada encontrada")).second, kVerdeRavex);
    EXPECT_EQ(linha(*s, QStringLiteral("Viagem já está integrado com Ravex")).second, kDestaqueRavex);
    EXPECT_EQ(linha(*s, QStringLiteral("Entrega do pedido: 902 já está integrado com Ravex")).second, kDestaqueRavex);
    // The item is named by its key in the database, 94012, whereas the body sent to the service
    // names it by the product code.
    EXPECT_EQ(linha(*s, QStringLiteral("Item Nota Fiscal: 94012 já está integrado com Ravex")).second, kDestaqueRavex);
    EXPECT_EQ(linha(*s, QStringLiteral("Notas Fiscal Concluída")).second, kVerdeRavex);
    // The ids are unchanged, so finding the trip again did not overwrite what was stored.
    EXPECT_EQ(ids(), QStringLiteral("15|17,16|18,21|19,20,22"));
}

TEST_F(MonitoramentoRavex, WhatEndsTheWalk)
{
    // The trip refused without an HTTP error: its answer in red, vErro, no delivery sent.
    fake_.script(QStringLiteral("viagem"), QString(), {RespostaRavex::reply(200, QStringLiteral(R"({"success":false,"message":"veículo inválido"})"))});
    // The HTTP status is 200 here, so the refusal shows in the success member alone. A check of
    // the status by itself would let the walk go on without a trip id.
    auto w = janela();
    ui::testing::click(w->btn_Envia);
    EXPECT_EQ(linha(*w, QStringLiteral("veículo inválido")).second, kVermelhoRavex) << w->memoRetorno().toStdString();
    EXPECT_TRUE(w->vErro);
    EXPECT_TRUE(pedidos(QStringLiteral("busca-entrega")).empty());
    // Nothing is stored at any level, so the next send begins again with the trip.
    EXPECT_EQ(ids(), QStringLiteral("-|-,-|-,-|-,-,-"));

    // A nested success is a success; the second invoice refused: its red line, no closing line, the first
    // invoice's items sent.
    fake_.script(QStringLiteral("viagem"), QString(), {RespostaRavex::reply(200, QStringLiteral(R"({"result":{"success":true,"data":15}})"))});
    // Answers are used in turn: the first invoice is accepted with id 18, the second gets a server
    // error. 18 is also the id of a delivery in this run, which does no harm, as deliveries and
    // invoices keep their ids in separate tables.
    fake_.script(QStringLiteral("nota"), QString(),
                 {RespostaRavex::reply(200, QStringLiteral(R"({"success":true,"data":18})")),
                  RespostaRavex::reply(500, QStringLiteral(R"({"success":false,"message":"indisponível"})"))});
    auto n = janela();
    ui::testing::click(n->btn_Envia);
    // The line is compared whole because the service's raw answer stands between fixed texts, so
    // the user sees the reason and where to look further.
    EXPECT_EQ(linha(*n, QStringLiteral("Atenção! Falha no Envio de Notas Fiscais - ")).first,
              QStringLiteral(R"(Atenção! Falha no Envio de Notas Fiscais - {"success":false,"message":"indisponível"}, verique no console de integração)"))
        << n->memoRetorno().toStdString();
    EXPECT_TRUE(linha(*n, QStringLiteral("Notas Fiscal Concluída")).first.isEmpty());
    // Trip 15 (scripted), the deliveries and items from the fake's own count, the first invoice 18 (scripted).
    EXPECT_EQ(ids(), QStringLiteral("15|18,17|18,-|20,21,-")) << n->memoRetorno().toStdString();

    // A cancelled shipment is not an invoiced trip: said, nothing asked or posted.
    tests::execSql(QStringLiteral("update talmo_ven.romaneio set situacao = 'C', id_viagem_monitoramento = null where sequencial_romaneio = 9400"));
    // Two counts are kept: one for trips posted and one for requests of any kind. The trip's id
    // was cleared along with the cancelled situation, so it is the situation that stops the send
    // and not a trip already sent.
    const std::size_t viagens = pedidos(QStringLiteral("viagem")).size();
    const std::size_t todos = fake_.requests().size();
    auto c = janela();
    ui::testing::click(c->btn_Envia);
    EXPECT_EQ(pedidos(QStringLiteral("viagem")).size(), viagens) << c->memoRetorno().toStdString();
    EXPECT_EQ(linha(*c, QStringLiteral("não é uma viagem faturada")).second, kVermelhoRavex) << c->memoRetorno().toStdString();
    EXPECT_EQ(fake_.requests().size(), todos) << "the stored token is reused; nothing else is asked";
}

TEST_F(MonitoramentoRavex, TheDeliveriesSendWithoutItsCredentialsAndTheCancellation)
{
    // The delivery's resource without credentials: its lines, vErro, false, nothing sent for it.
    tests::execSql(QStringLiteral("delete from talmo_mat.integracao_recurso where id_integracao_recurso = 805"));
    auto w = janela();
    ui::testing::click(w->btn_Envia);
    // The missing resource is reported like a missing login, because its path and credentials are
    // read together from the console's tables.
    EXPECT_EQ(linha(*w, QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração")).second, kVermelhoRavex)
        << w->memoRetorno().toStdString();
    EXPECT_TRUE(w->vErro);
    // The trip has been posted by then; what must be missing is the post of a delivery. Look-ups
    // of deliveries are counted under "busca-entrega" and would not show here.
    EXPECT_TRUE(pedidos(QStringLiteral("entrega")).empty());
    tests::execSql(QStringLiteral("insert into talmo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso,"
                                  " stored_procedure) values (805, 80, 'enviarEntregas', '/viagem/:id_viagem_monitoramento/entrega')"));
    // The trip is found again with id 15 and no post of a delivery used up a number in between, so
    // the ids come out the same as in an uninterrupted send.
    auto e = janela();
    ui::testing::click(e->btn_Envia);
    EXPECT_EQ(ids(), QStringLiteral("15|17,16|18,21|19,20,22")) << e->memoRetorno().toStdString();

    // Refused: its answer in red, the ids kept.
    fake_.script(QStringLiteral("cancelar"), QString(), {RespostaRavex::reply(200, QStringLiteral(R"({"success":false,"message":"em rota"})")),
                                                         RespostaRavex::reply(200, QStringLiteral(R"({"success":true})"))});
    auto r = janela();
    // The click asks for confirmation while it runs, so the answer has to be placed before it,
    // with the exact text of the question.
    session_->dialogs.answer(ui::mrYes, QStringLiteral("Atenção! Confirma o cancelamento?!"));
    ui::testing::click(r->btnCancela);
    EXPECT_EQ(linha(*r, QStringLiteral("em rota")).second, kVermelhoRavex) << r->memoRetorno().toStdString();
    // The ids must survive a refusal: the trip still exists at the service, and its id is needed
    // for the next attempt, which the second half of the test makes.
    EXPECT_EQ(ids(), QStringLiteral("15|17,16|18,21|19,20,22"));
    // Accepted: every id cleared, the row with the body as request.
    auto c = janela();
    session_->dialogs.answer(ui::mrYes, QStringLiteral("Atenção! Confirma o cancelamento?!"));
    ui::testing::click(c->btnCancela);
    EXPECT_EQ(linha(*c, QStringLiteral("Viagem Faturada cancelada com sucesso")).second, kVerdeRavex) << c->memoRetorno().toStdString();
    // The trip, both deliveries, both invoices and the three items are cleared together. An id
    // left behind would make a later send skip that record as already sent.
    EXPECT_EQ(ids(), QStringLiteral("-|-,-|-,-|-,-,-"));
    // The path is built with id 15 although the database no longer holds it, so the request has to
    // be made before the ids are cleared. back() takes the second attempt, as the refused one is
    // in the list too.
    EXPECT_EQ(pedidos(QStringLiteral("cancelar")).back().path, QStringLiteral("/ravex/viagem/15/cancelar"));
    EXPECT_EQ(pedidos(QStringLiteral("cancelar")).back().body, QByteArray(R"({"motivoId":20020})"));
    EXPECT_EQ(tests::queryValue(QStringLiteral("select l.json_envio from talmo_mat.integracao_log l where l.id_integracao_recurso = 808"
                                               " order by l.id_integracao_log desc limit 1")),
              QStringLiteral(R"({"motivoId":20020})"));
}

TEST_F(MonitoramentoRavex, ARefusedItemLetsTheNextInvoiceGoOnAndASecondSendCompletesIt)
{
    // The answers fall to the items in the order sent: 94011 gets 30, 94012 is refused and 94021
    // gets 32. A refusal the service has answered does not hold back what follows.
    fake_.script(QStringLiteral("item"), QString(),
                 {RespostaRavex::reply(200, QStringLiteral(R"({"success":true,"data":30})")),
                  RespostaRavex::reply(200, QStringLiteral(R"({"success":false,"message":"produto sem cadastro"})")),
                  RespostaRavex::reply(200, QStringLiteral(R"({"success":true,"data":32})"))});
    auto w = janela();
    ui::testing::click(w->btn_Envia);
    EXPECT_EQ(linha(*w, QStringLiteral("produto sem cadastro")).second, kVermelhoRavex) << w->memoRetorno().toStdString();
    // The closing line is green although an item is missing. It tells that the walk over the
    // invoices reached its end, not that each item was accepted.
    EXPECT_EQ(linha(*w, QStringLiteral("Notas Fiscal Concluída")).second, kVerdeRavex);
    EXPECT_EQ(ids(), QStringLiteral("15|17,16|18,21|30,-,32"));

    // The second send asks for the refused item only.
    fake_.script(QStringLiteral("item"), QString(), {RespostaRavex::reply(200, QStringLiteral(R"({"success":true,"data":33})"))});
    const std::size_t antes = fake_.requests().size();
    auto s = janela();
    ui::testing::click(s->btn_Envia);
    // Look-ups are made again at each send, so the POST requests are picked out. Exactly one is
    // expected, on invoice 18 under delivery 17, since the other items have their ids stored.
    std::vector<QString> envios;
    for (std::size_t i = antes; i < fake_.requests().size(); ++i)
        if (fake_.requests()[i].method == QLatin1String("POST"))
            envios.push_back(fake_.requests()[i].path);
    EXPECT_EQ(envios, std::vector<QString>{QStringLiteral("/ravex/viagem/15/entrega/17/nota/18/item")});
    // 94012 takes the new id 33 while 30 and 32 keep theirs, so completing a send does not touch
    // its neighbours.
    EXPECT_EQ(ids(), QStringLiteral("15|17,16|18,21|30,33,32"));
}

TEST_F(MonitoramentoRavex, TheCargoRegistersItsTypeCarrierAndVehicle)
{
    // One round per owner. The expectations on the look-up, the stored id and the progress line
    // are all worked out from these three fields, so a new row needs no further code.
    struct Caso {
        QString cnpj;          // the owner's
        bool conhecida;        // the route planner knows the carrier
        bool veiculoEnviado;
    };
    // Without a number no carrier is looked up, and the vehicle goes without one. A known carrier
    // has its id stored and no vehicle is sent in that round. An unknown one gives a line in the
    // progress box, and the vehicle is still sent.
    const std::vector<Caso> casos{{QString(), false, true},
                                  {QStringLiteral("72.345.678/0001-17"), true, false},
                                  {QStringLiteral("83.456.789/0001-17"), false, true}};
    // The number is registered with its dots, slash and dash, just as the database holds it,
    // because the window sends it without removing them.
    fake_.registerRavex(QStringLiteral("transportadora"), QStringLiteral("72.345.678/0001-17"), QStringLiteral("4555"));
    for (const Caso& c : casos) {
        // The stored ids of owner, vehicle and vehicle type are cleared in each round; left in
        // place, those of the round before would make the window treat them as registered.
        tests::execSql(QStringLiteral("update talmo_fro.proprietario set cnpj_cpf = %1, id_integracao_ravex = null"
                                      " where codigo_proprietario = 9400;"
                                      "update talmo_fro.equipamento set id_integracao_ravex = null where codigo_equipamento = 9400;"
                                      "update talmo_fro.tipo_frota set id_integracao_ravex = null where codigo_tipo = 9400")
                           .arg(c.cnpj.isEmpty() ? QStringLiteral("null") : QStringLiteral("'%1'").arg(c.cnpj)));
        // The fake keeps the requests of the earlier rounds, so each check compares with the size
        // before the click, not with 0 or 1.
        const std::size_t veiculos = pedidos(QStringLiteral("veiculo")).size();
        const std::size_t buscas = pedidos(QStringLiteral("busca-transportadora")).size();
        auto w = janela();
        w->btnEnviaCargaClick();
        EXPECT_FALSE(tests::queryValue(QStringLiteral("select id_integracao_ravex from talmo_fro.tipo_frota where codigo_tipo = 9400"))
                         .isEmpty())
            << w->memoRetorno().toStdString();
        EXPECT_EQ(pedidos(QStringLiteral("busca-transportadora")).size(), buscas + (c.cnpj.isEmpty() ? 0 : 1));
        EXPECT_EQ(pedidos(QStringLiteral("veiculo")).size(), veiculos + (c.veiculoEnviado ? 1 : 0)) << c.cnpj.toStdString();
        EXPECT_EQ(tests::queryValue(QStringLiteral("select coalesce(id_integracao_ravex, '-') from talmo_fro.proprietario"
                                                   " where codigo_proprietario = 9400")),
                  c.conhecida ? QStringLiteral("4555") : QStringLiteral("-"));
        // The colour is used just to ask whether the line is there. It must appear when a look-up
        // was made and found nothing, so in the third round and not in the first, which makes no
        // look-up.
        EXPECT_EQ(linha(*w, QStringLiteral("Transportadora não localizada")).second.isValid(), !c.cnpj.isEmpty() && !c.conhecida);
    }
    EXPECT_EQ(QString::fromUtf8(pedidos(QStringLiteral("tipoveiculo")).at(0).body).toStdString(),
              QStringLiteral(R"({"nome":"FROTA","peso":"42.5","cubagem":"12000","tara":"5200","descricao":"","ehCavalo":false})").toStdString());
    // This is the vehicle of the first round, whose owner has no number, hence the empty
    // transportadoraId. The vehicle type's id 15 is the one the service gave a moment before, so
    // the type has to be sent before the vehicle.
    EXPECT_EQ(QString::fromUtf8(pedidos(QStringLiteral("veiculo")).at(0).body).toStdString(),
              QStringLiteral(R"({"transportadoraId":"","tipoVeiculoId":"15","frota":"F-12","placa":"RVX1A23","peso":"42.5",)"
                             R"("cubagem":"12000","tara":"5200","eixos":"2","spot":false,"estrangeiro":false})").toStdString());
    // at(0) is the second round, as the first makes no look-up. The slash in the number is
    // encoded, or the service would read two path segments.
    EXPECT_EQ(pedidos(QStringLiteral("busca-transportadora")).at(0).path, QStringLiteral("/ravex/transportadora/72.345.678%2F0001-17"));
}

TEST_F(MonitoramentoRavex, ARouteIsCancelledOnlyWhenOneIsChosen)
{
    auto w = janela();
    // No route was set on this window, so the handler must stop with its red line before any
    // request or log row.
    w->btnCancelaRotaClick();
    EXPECT_EQ(linha(*w, QStringLiteral("nenhuma roteirização selecionada")).second, kVermelhoRavex) << w->memoRetorno().toStdString();
    EXPECT_TRUE(pedidos(QStringLiteral("cancelar-rota")).empty());
    EXPECT_TRUE(log().filter(QStringLiteral("cancelar")).isEmpty());

    auto r = janela();
    // Setting the field takes the place of choosing a route. The number ends up in both paths and
    // as the identifier of both log rows.
    r->vidRetornoRoteirizador = 77;
    r->btnCancelaRotaClick();
    EXPECT_EQ(linha(*r, QStringLiteral("Roteirização Cancelada com sucesso...")).second, kVerdeRavex) << r->memoRetorno().toStdString();
    EXPECT_EQ(pedidos(QStringLiteral("cancelar-rota")).at(0).path, QStringLiteral("/ravex/roteirizacao/77/cancelar"));
    EXPECT_EQ(pedidos(QStringLiteral("cancelar-pedidos")).at(0).path, QStringLiteral("/ravex/roteirizacao/77/pedidos/cancelar"));
    // The row for the route's orders comes before that for the route itself. Both have the
    // shipment, 9400, as key, and the route, 77, as identifier.
    EXPECT_EQ(log().filter(QStringLiteral("cancelar")),
              (QStringList{QStringLiteral("cancelarPedido|77 INCLUSÃO|Integração Concluida|9400"),
                           QStringLiteral("cancelarRota|77 INCLUSÃO|Integração Concluida|9400")}));
}

// What the route planner's stand-in refuses, replayed with the bodies the window sent: each a row of its
// table, in order (the trip cancelled half-way), with its status and message.
TEST_F(MonitoramentoRavex, TheStandInRefusesWhatTheRoutePlannerRefuses)
{
    auto w = janela();
    ui::testing::click(w->btn_Envia);
    // The paths and messages in the table below are built on these ids, so the test stops here
    // when the first send went wrong.
    ASSERT_EQ(ids(), QStringLiteral("15|17,16|18,21|19,20,22")) << w->memoRetorno().toStdString();
    // Copies are taken before the replay, because the requests it makes are added to the same
    // list.
    const auto enviado = [this](const char* operacao) { return pedidos(QLatin1String(operacao)).at(0); };
    const peers::MonitoringRequest viagem = enviado("viagem"), entrega = enviado("entrega"), nota = enviado("nota"),
                                   item = enviado("item");
    // Replaces the value of one member, turning "identificador":"9400" into "identificador":"". It
    // matches members whose value is a quoted string; for a number, true or null the body would
    // come back unchanged and the case would test nothing.
    const auto trocar = [](QByteArray corpo, const char* membro, const char* valor) {
        const QRegularExpression m(QStringLiteral("\"%1\":\"[^\"]*\"").arg(QLatin1String(membro)));
        return QString::fromUtf8(corpo).replace(m, QStringLiteral("\"%1\":\"%2\"").arg(QLatin1String(membro), QLatin1String(valor))).toUtf8();
    };
    struct Caso {
        const char* nome;
        QByteArray metodo;
        QString caminho;
        QByteArray corpo, tipo;
        int status;
        QString mensagem;
    };
    const QByteArray json = "application/json";
    // The order counts. The rows before the cancellation need the trip alive, those after it need
    // it cancelled. The item on the cancelled trip gets sequence 9, since with 1 it could be
    // refused as one already held. The last row repeats the trip's body that got 409 earlier and
    // is now accepted, as a cancelled trip no longer holds its identifier.
    const Caso casos[] = {
        {"form content type", "POST", viagem.path, viagem.body, "application/x-www-form-urlencoded", 415,
         QStringLiteral("Content-Type não suportado: application/x-www-form-urlencoded")},
        {"empty identifier", "POST", viagem.path, trocar(viagem.body, "identificador", ""), json, 400,
         QStringLiteral("identificador: vazio")},
        {"start not a date", "POST", viagem.path, trocar(viagem.body, "estimativaInicio", "ontem"), json, 400,
         QStringLiteral("estimativaInicio: data inválida")},
        {"end without its time", "POST", viagem.path, trocar(viagem.body, "estimativaFim", "2026-12-18"), json, 400,
         QStringLiteral("estimativaFim: data inválida")},
        {"a trip it holds", "POST", viagem.path, viagem.body, json, 409, QStringLiteral("Viagem 9400 já cadastrada (Id 15)")},
        {"an invoice its delivery holds", "POST", nota.path, nota.body, json, 409,
         QStringLiteral("Nota 1001/1 já cadastrada na entrega (Id 18)")},
        {"the CTe's date not a date", "POST", pedidos(QStringLiteral("nota")).at(1).path, trocar(pedidos(QStringLiteral("nota")).at(1).body, "dataEmissaoCte", "16/12/2026"),
         json, 400, QStringLiteral("dataEmissaoCte: data inválida")},
        {"an item its invoice holds", "POST", item.path, item.body, json, 409, QStringLiteral("Item 1 já cadastrado na nota (Id 19)")},
        {"the cancellation", "PUT", QStringLiteral("/ravex/viagem/15/cancelar"), R"({"motivoId":20020})", json, 200, QString()},
        {"a second cancellation", "PUT", QStringLiteral("/ravex/viagem/15/cancelar"), R"({"motivoId":20020})", json, 409,
         QStringLiteral("Viagem 15 já cancelada")},
        {"a delivery on a cancelled trip", "POST", entrega.path, entrega.body, json, 400, QStringLiteral("Viagem 15 cancelada")},
        {"an item on a cancelled trip", "POST", item.path, trocar(item.body, "sequencia", "9"), json, 400,
         QStringLiteral("Viagem 15 cancelada")},
        {"a cancelled trip's identifier again", "POST", viagem.path, viagem.body, json, 200, QString()},
    };
    // The requests go out through the transport itself, without the window, which would not send
    // bodies such as these.
    net::CurlTransport transporte;
    for (const Caso& c : casos) {
        net::HttpRequest r;
        r.service = QStringLiteral("Ravex");
        r.url = fake_.address() + c.caminho;
        // The token of the window's own request is used again, so no row fails for want of a login
        // and the status is due to the content.
        r.headers = {{"Authorization", viagem.authorization.toUtf8()}, {"Content-Type", c.tipo}};
        r.body = c.corpo;
        const net::HttpResponse resposta = transporte.send(c.metodo, r);
        EXPECT_EQ(resposta.status, c.status) << c.nome << ": " << resposta.body.toStdString();
        const sys::json::Value v = sys::json::parse(resposta.body);
        // The answer must agree with its status: success is true with 200 and false with the
        // refusals. The message is checked for refusals only, since the accepted rows name none.
        EXPECT_EQ(v.find(QStringLiteral("success"))->toBool(), c.status == 200) << c.nome;
        if (c.status != 200)
            EXPECT_EQ(v.find(QStringLiteral("message"))->text(), c.mensagem) << c.nome;
    }
}

// An invoice's answer cut off after the service took it: the walk ends there; the next send posts it again,
// the service's refusal of the invoice it holds gives its id, which is written back, and the walk goes on to
// its items and the other invoice: the ids are those of a send that was never cut.
TEST_F(MonitoramentoRavex, ALostInvoiceAnswerIsSettledByTheNextSendWithTheIdTheServiceHolds)
{
    // The fake takes the invoice and gives it an id, but the connection ends without an answer, so
    // the window cannot know whether it arrived.
    fake_.script(QStringLiteral("nota"), QString(), {RespostaRavex::drop()});
    auto w = janela();
    ui::testing::click(w->btn_Envia);
    // One post was made and its id is unknown. The items need that id in their path, so none is
    // sent, and the second invoice is not tried either.
    EXPECT_EQ(ids(), QStringLiteral("15|17,16|-,-|-,-,-")) << w->memoRetorno().toStdString();

    // An empty script gives the fake back its own answers. Without this the drop would go on, as
    // the last scripted answer is repeated for further requests.
    fake_.script(QStringLiteral("nota"), QString(), {});
    auto s = janela();
    ui::testing::click(s->btn_Envia);
    // The first invoice gets 18, the number it was given when its answer was lost, so the items
    // and the second invoice go on from 19 as in a send that was not cut.
    EXPECT_EQ(ids(), QStringLiteral("15|17,16|18,21|19,20,22")) << s->memoRetorno().toStdString();
    EXPECT_EQ(linha(*s, QStringLiteral("Nota Fiscal já recebida pela Ravex (Id 18)")).second, kDestaqueRavex);
    // Three posts over the two sends: the first invoice lost, the same one refused with 409, then
    // the second invoice. The equal bodies show that the repeat was for the very same invoice.
    const auto notas = pedidos(QStringLiteral("nota"));
    ASSERT_EQ(notas.size(), 3u);
    EXPECT_EQ(notas[1].status, 409);
    EXPECT_EQ(notas[1].body, notas[0].body);
}

// Items' answers cut off: the next send posts each again and takes the id the service holds; the item never
// sent goes as new.
TEST_F(MonitoramentoRavex, LostItemAnswersAreSettledByTheNextSendWithTheIdsTheServiceHolds)
{
    // One scripted drop serves for each item posted in this send, because the last answer of a
    // script is repeated.
    fake_.script(QStringLiteral("item"), QString(), {RespostaRavex::drop()});
    auto w = janela();
    ui::testing::click(w->btn_Envia);
    // The first item was taken as 19 without the window knowing. The second item of that invoice
    // is not tried, the next invoice gets 20, and its item is taken as 21, again unknown to the
    // window.
    EXPECT_EQ(ids(), QStringLiteral("15|17,16|18,20|-,-,-")) << w->memoRetorno().toStdString();

    fake_.script(QStringLiteral("item"), QString(), {});
    auto s = janela();
    ui::testing::click(s->btn_Envia);
    // 19 and 21 come from the service's refusals of items it holds. The item sent for the first
    // time gets 22, the next free number, though it stands between the two.
    EXPECT_EQ(ids(), QStringLiteral("15|17,16|18,20|19,22,21")) << s->memoRetorno().toStdString();
    EXPECT_EQ(linha(*s, QStringLiteral("Item Nota Fiscal já recebido pela Ravex (Id 19)")).second, kDestaqueRavex);
    EXPECT_EQ(linha(*s, QStringLiteral("Item Nota Fiscal já recebido pela Ravex (Id 21)")).second, kDestaqueRavex);
    std::vector<int> estados;
    for (const peers::MonitoringRequest& r : pedidos(QStringLiteral("item")))
        estados.push_back(r.status);
    // The two cut answers count as status 0. In the second send 94011 is refused as held, 94012 is
    // accepted as new and 94021 is refused as held, and both refusals end with the id stored.
    EXPECT_EQ(estados, (std::vector<int>{0, 0, 409, 200, 409}));
}

TEST_F(MonitoramentoRavex, AStalledTripAndADroppedItemEndTheWalk)
{
    // The trip's answer never comes: the window's ten seconds, the transport's text in red, vErro.
    fake_.script(QStringLiteral("viagem"), QString(), {RespostaRavex::stall()});
    auto w = janela();
    QElapsedTimer relogio;
    relogio.start();
    ui::testing::click(w->btn_Envia);
    // The fake stalls for 13 seconds, so staying under 12 shows that the window gave up on its
    // own; the two seconds above its limit leave room for the rest of the walk.
    EXPECT_LT(relogio.elapsed(), 12000);
    const auto l = linha(*w, QStringLiteral("Atenção! Falha no Envio de Viagem Faturada - "));
    EXPECT_EQ(l.second, kVermelhoRavex) << w->memoRetorno().toStdString();
    // The wording of the transport's text may vary, so just its presence is checked: the line must
    // be longer than the same sentence with nothing between the dash and the comma.
    EXPECT_GT(l.first.size(), QStringLiteral("Atenção! Falha no Envio de Viagem Faturada - , verique no console de integração").size());
    EXPECT_TRUE(w->vErro);
    EXPECT_TRUE(pedidos(QStringLiteral("entrega")).empty());

    // The service kept the stalled trip: the next send finds it by its identifier, writes its id back and
    // posts no second trip. An item's answer cut off: its red line, that invoice's other items wait for the
    // next send, the next invoice goes on and the walk closes.
    fake_.script(QStringLiteral("viagem"), QString(), {});
    // Just the items are cut this time; trip, deliveries and invoices get the fake's own answers.
    fake_.script(QStringLiteral("item"), QString(), {RespostaRavex::drop()});
    auto d = janela();
    ui::testing::click(d->btn_Envia);
    EXPECT_EQ(linha(*d, QStringLiteral("Atenção! Falha no Envio de Itens da Nota Fiscal - ")).second, kVermelhoRavex)
        << d->memoRetorno().toStdString();
    EXPECT_EQ(linha(*d, QStringLiteral("Notas Fiscal Concluída")).second, kVerdeRavex);
    // The start and the end of the text are checked apart: the trip's id is the one given during
    // the stalled call, and no item has an id.
    EXPECT_TRUE(ids().startsWith(QStringLiteral("15|"))) << ids().toStdString();
    EXPECT_EQ(linha(*d, QStringLiteral("Viagem já está integrado com Ravex")).second, kDestaqueRavex);
    // The count covers both sends, so the single post is the stalled one and the second send added
    // none.
    EXPECT_EQ(pedidos(QStringLiteral("viagem")).size(), 1u);
    EXPECT_TRUE(ids().endsWith(QStringLiteral("|-,-,-"))) << ids().toStdString();
    // Both invoices were posted although the first one's item had failed, so a lost item answer
    // does not stop the walk the way a lost invoice answer does.
    EXPECT_EQ(pedidos(QStringLiteral("nota")).size(), 2u);
}
