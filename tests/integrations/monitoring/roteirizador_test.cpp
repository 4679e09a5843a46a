// The trip-monitoring window's route-planner road against the fake: the listed orders registered with what
// they need (customer type, state, city, customer, products, the order, its items), and the planned routes
// returned as new shipments with their orders.
#include "frame/routines/database_routines.h"
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "platform/db/value_conversion.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/integrations/data_base_suite.h"
#include "tests/peers/fake_trip_monitoring.h"

using namespace integrations;
using RespostaRoteirizador = peers::FakeTripMonitoring::Answer;

namespace {

const QColor kVerdeRoteirizador = ui::colorFromName(QStringLiteral("clGreen"));
const QColor kVermelhoRoteirizador = ui::colorFromName(QStringLiteral("clRed"));
const QColor kDestaqueRoteirizador = ui::colorFromName(QStringLiteral("clHighlight"));
const QString kPonteiroRotas = QStringLiteral("08/04/2025 10:00:00");

class Roteirizador : public integrationstest::DataBaseSuite {
protected:
    void SetUp() override
    {
        ajustes_.escrever();
        tests::execSql(QStringLiteral(
            "delete from talmo_ven.retorno_roteirizador_pedido where codigo_empresa = 4;"
            "delete from talmo_ven.retorno_roteirizador_inconsis where codigo_empresa = 4;"
            "delete from talmo_ven.pedido_integracao where sequencial_pedido between 95000 and 95099;"
            "delete from talmo_ven.item_pedido where sequencial_pedido between 95000 and 95099;"
            "delete from talmo_ven.pedido where sequencial_pedido between 95000 and 95099;"
            "delete from talmo_ven.romaneio where codigo_empresa = 4 and id_retorno_roteirizador is not null;"
            "delete from talmo_ven.romaneio where sequencial_romaneio = 9590;"
            "delete from talmo_ven.retorno_roteirizador where codigo_empresa = 4;"
            "delete from talmo_fro.equipamento where codigo_equipamento = 9501;"
            "delete from talmo_fin.local_entrega where sequencial_local_entrega = 9502;"
            "delete from talmo_fin.cliente where codigo_cliente between 9501 and 9504;"
            "delete from talmo_fin.tipo_cliente where sequencial_tipo_cliente in (9501, 9502);"
            "delete from talmo_ven.produto where sequencial_produto in (9501, 9502);"
            "delete from talmo_ven.entidade where id_entidade between 9501 and 9504;"
            "delete from talmo_mat.integracao_log where id_integracao_recurso in (select id_integracao_recurso"
            " from talmo_mat.integracao_recurso where id_integracao_api = 82);"
            "delete from talmo_mat.integracao_recurso where id_integracao_api = 82;"
            "delete from talmo_mat.integracao_api where id_integracao_api = 82;"
            "insert into talmo_mat.integracao_api (id_integracao_api, nome, url, usuario, senha) values"
            " (82, 'Ravex', '%1/ravex', 'usuario.rx', 'senha.rx');"
            "insert into talmo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure,"
            " ponteiro_integracao) values"
            " (821, 82, 'Authenticate', '/token', null), (822, 82, 'obterEstado', '/estado/:pais/:sigla', null),"
            " (823, 82, 'obterCidade', '/estado/:estadoId/cidade/:nome', null),"
            " (824, 82, 'enviarGrupoReferencia', '/grupo-referencia', null),"
            " (825, 82, 'enviarPontoReferencia', '/ponto-referencia', null), (826, 82, 'enviarProdutos', '/produto', null),"
            " (827, 82, 'enviarPedido', '/pedido', null), (828, 82, 'enviarItensPedido', '/pedido/:id_pedido/item', null),"
            " (829, 82, 'obterRotas', '/roteirizacao?', '%2'),"
            " (830, 82, 'obterItensRota', '/roteirizacao/:id_rota/pedidos', null);"
            "insert into talmo_fis.empresa (codigo_empresa, razao_social) values (4, 'EMPRESA 4') on conflict do nothing;"
            "insert into talmo_fis.empresa (codigo_empresa, razao_social) values (1, 'EMPRESA 1') on conflict do nothing;"
            "delete from talmo_ven.parametros where codigo_empresa = 4;"
            "insert into talmo_ven.parametros (codigo_empresa, layout_integracao, id_api_ravex, id_empresa_ravex, id_embarcador_ravex)"
            " values (4, 'X', 82, 501, 601);"
            "insert into talmo_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, telefone, email) values"
            " (9501, 9501, 'MERCADO UM', '11', '(67) 3333-4444', 'um@mercado.test'), (9502, 9502, 'MERCADO DOIS', '22', null, null),"
            " (9503, 9503, 'ATACADO TRES', '33', null, null), (9504, 9504, 'MERCADO QUATRO', '44', null, null);"
            "insert into talmo_fin.tipo_cliente (sequencial_tipo_cliente, descricao, id_integracao_ravex) values"
            " (9501, 'VAREJO', '88'), (9502, 'ATACADO NOVO', null);"
            "insert into talmo_fin.cliente (codigo_cliente, id_entidade, codigo_empresa, razao_social, cgc, endereco, numero, bairro,"
            " cep, uf, cidade, sequencial_tipo_cliente, id_integracao_ravex, id_uf_ravex, id_cidade_ravex) values"
            " (9501, 9501, 4, 'MERCADO UM', '11.111.111/0001-11', 'RUA A', '10', 'CENTRO', '79000-000', 'MS', 'CAMPO GRANDE', 9501,"
            "  '7001', '12', '5002'),"
            " (9502, 9502, 4, 'MERCADO DOIS', '22', 'RUA B', null, null, null, 'MS', 'CAMPO GRANDE', 9501, null, null, null),"
            " (9503, 9503, 4, 'ATACADO TRES', '33', 'RUA C', '3', 'MOOCA', '03100-000', 'SP', 'SAO PAULO', 9502, null, null, null),"
            " (9504, 9504, 4, 'MERCADO QUATRO', '44', 'RUA D', '4', 'CENTRO', null, 'SP', 'VILA SEM CADASTRO', 9501, null, '25',"
            "  null);"
            "insert into talmo_fin.local_entrega (sequencial_local_entrega, codigo_cliente, endereco, numero, bairro, cidade, uf, cep,"
            " id_uf_ravex) values (9502, 9502, 'AV DO LOCAL', '200', 'KOBRASOL', 'São José', 'SC', '88102-000', '24');"
            "insert into talmo_ven.produto (sequencial_produto, codigo_produto, descricao, unidade_medida_indea, peso_liquido,"
            " peso_bruto, id_integracao_ravex) values (9501, 501, 'PICANHA', 'KG', 1, 1, '5101'),"
            " (9502, 502, 'CAIXA CORTES', 'u', 12.5, 13.25, null);"
            "insert into talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, situacao, data_emissao,"
            " data_entrega, observacao, sequencial_local_entrega, id_integracao_ravex) values"
            " (95001, 4, 1, 9501, 'F', '2026-12-10 08:00:00', '2026-12-12 00:00:00', 'OBS', null, '6001'),"
            " (95002, 4, 2, 9502, 'F', '2026-12-10 08:00:00', '2026-12-13 00:00:00', 'ENTREGAR CEDO', 9502, null),"
            " (95003, 4, 3, 9503, 'F', '2026-12-10 08:00:00', null, null, null, null),"
            " (95004, 4, 4, 9504, 'F', '2026-12-10 08:00:00', null, null, null, null),"
            " (95011, 4, 11, 9501, 'C', null, null, null, null, null), (95012, 4, 12, 9501, 'F', null, null, null, null, null),"
            " (95013, 1, 13, 9501, 'F', null, null, null, null, null), (95014, 4, 14, 9501, 'F', null, null, null, null, null);"
            "insert into talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,"
            " valor_unitario, id_integracao_ravex) values (950011, 95001, 9501, 10, 20.5, '6101'),"
            " (950021, 95002, 9502, 3, 7.25, null), (950022, 95002, 9502, 2, 7.25, null);"
            "insert into talmo_fro.equipamento (codigo_equipamento, descricao, numero_placa, ativo_inativo) values"
            " (9501, 'TRUCK', 'ABC 1D23', 'A');")
                           .arg(fake_.address(), kPonteiroRotas));
        frame::LimpaClausulaIn(1);
        session_ = std::make_unique<ui::testing::ScriptedSession>(
            [](const QString& problem) { ADD_FAILURE() << problem.toStdString(); });
    }
    void TearDown() override
    {
        frame::LimpaClausulaIn(1);
        session_.reset();
    }

    ui::FormPtr<TF_IntegracaoMonitoramentoViagens> janela()
    {
        auto w = ui::makeForm<TF_IntegracaoMonitoramentoViagens>();
        w->vCodigoEmpresa = 4;
        w->vSequencialRomaneio = 9590;
        w->FormShow();
        return w;
    }
    static QStringList linhas(TF_IntegracaoMonitoramentoViagens& w)
    {
        QStringList l = w.memoRetorno_->lines();
        l.removeAll(QString());
        return l;
    }
    static QColor cor(TF_IntegracaoMonitoramentoViagens& w, const QString& contem)
    {
        const QStringList l = w.memoRetorno_->lines();
        for (int i = 0; i < l.size(); ++i)
            if (l[i].contains(contem))
                return w.memoRetorno_->lineColor(i);
        return {};
    }
    std::vector<peers::MonitoringRequest> pedidos(const QString& operacao) const
    {
        std::vector<peers::MonitoringRequest> r;
        for (const peers::MonitoringRequest& p : fake_.requests())
            if (p.operation == operacao)
                r.push_back(p);
        return r;
    }
    QStringList operacoes() const
    {
        QStringList r;
        for (const peers::MonitoringRequest& p : fake_.requests())
            if (p.operation != QLatin1String("token"))
                r << p.operation;
        return r;
    }
    static QStringList log()
    {
        return tests::queryColumn(QStringLiteral(
            "select r.nome_recurso || '|' || l.identificador || '|' || coalesce(l.chave, '')"
            " from talmo_mat.integracao_log l join talmo_mat.integracao_recurso r on r.id_integracao_recurso = l.id_integracao_recurso"
            " where r.id_integracao_api = 82 and r.nome_recurso <> 'Authenticate' order by l.id_integracao_log"));
    }
    static QString valor(const QString& sql) { return tests::queryValue(sql); }
    static QString integrados()
    {
        return valor(QStringLiteral("select coalesce(string_agg(sequencial_pedido || situacao_integracao, ',' order by"
                                    " sequencial_pedido), '') from talmo_ven.pedido_integracao"
                                    " where sequencial_pedido between 95000 and 95099"));
    }
    void rotas(const QString& json) { fake_.script(QStringLiteral("rotas"), QString(), {RespostaRoteirizador::reply(200, json)}); }
    void itensRota(const QString& rota, const QString& json)
    {
        fake_.script(QStringLiteral("itens-rota"), rota, {RespostaRoteirizador::reply(200, json)});
    }
    static QString ponteiro()
    {
        return valor(QStringLiteral("select coalesce(ponteiro_integracao, '') from talmo_mat.integracao_recurso"
                                    " where id_integracao_recurso = 829"));
    }

    integrationstest::AjustesInstalacao ajustes_;
    peers::FakeTripMonitoring fake_{{QStringLiteral("OPER"), QStringLiteral("pf"), QStringLiteral("uuid")},
                                    {QStringLiteral("usuario.rx"), QStringLiteral("senha.rx")}};
    std::unique_ptr<ui::testing::ScriptedSession> session_;
};

} // namespace

TEST_F(Roteirizador, NoListedOrderSendsAndLogsNothing)
{
    auto w = janela();
    w->btnEnviaPedidosClick();
    EXPECT_TRUE(operacoes().isEmpty()) << operacoes().join(u',').toStdString();
    EXPECT_TRUE(log().isEmpty()) << log().join(u'\n').toStdString();
    EXPECT_EQ(integrados(), QString());
}

TEST_F(Roteirizador, AnOrderRegisteredWholeOnlyWritesItsIntegrationRow)
{
    frame::InsereClausulaIn(1, QList<qint64>{95001});
    auto w = janela();
    // The window keeps the route planner's buttons hidden; shown here, pressed by mouse.
    EXPECT_FALSE(w->btnEnviaPedidos->visible());
    EXPECT_FALSE(w->btnProcessaRetorno->visible());
    w->btnEnviaPedidos->setVisible(true);
    ui::testing::click(w->btnEnviaPedidos);
    EXPECT_EQ(linhas(*w), (QStringList{QStringLiteral("Executando Autenticação"), QStringLiteral("Integrando Pedido 95001..."),
                                       QStringLiteral("Cidade e Estado já parametrizados..."),
                                       QStringLiteral("Pedido 95001 integrado com sucesso..."), QString(36, u'.')}));
    EXPECT_EQ(cor(*w, QStringLiteral("integrado com sucesso")), kVerdeRoteirizador);
    EXPECT_TRUE(operacoes().isEmpty()) << operacoes().join(u',').toStdString();
    EXPECT_EQ(integrados(), QStringLiteral("95001E"));

    // A second pass, or a row left at another state, keeps one row per order.
    tests::execSql(QStringLiteral("update talmo_ven.pedido_integracao set situacao_integracao = 'P' where sequencial_pedido = 95001"));
    auto s = janela();
    s->btnEnviaPedidosClick();
    EXPECT_EQ(integrados(), QStringLiteral("95001E"));
}

TEST_F(Roteirizador, APlaceWithAStateIdAsksOnlyItsCityAndTheOrderGoesWhole)
{
    frame::InsereClausulaIn(1, QList<qint64>{95002});
    auto w = janela();
    w->btnEnviaPedidosClick();
    // One product of two items registered once; the city's name whole and encoded in its segment.
    EXPECT_EQ(operacoes(), (QStringList{QStringLiteral("cidade"), QStringLiteral("ponto-referencia"), QStringLiteral("produto"),
                                        QStringLiteral("pedido"), QStringLiteral("item-pedido"), QStringLiteral("item-pedido")}))
        << w->memoRetorno().toStdString();
    EXPECT_EQ(pedidos(QStringLiteral("cidade")).at(0).path, QStringLiteral("/ravex/estado/24/cidade/S%C3%A3o%20Jos%C3%A9"));
    EXPECT_EQ(pedidos(QStringLiteral("cidade")).at(0).route, QStringLiteral("São José"));
    EXPECT_EQ(valor(QStringLiteral("select id_cidade_ravex from talmo_fin.local_entrega where sequencial_local_entrega = 9502")),
              QStringLiteral("4216"));
    EXPECT_EQ(cor(*w, QStringLiteral("Cidade encontrado com sucesso...")), kVerdeRoteirizador);
    const auto corpo = [this](const char* operacao, size_t i = 0) {
        return QString::fromUtf8(pedidos(QLatin1String(operacao)).at(i).body).toStdString();
    };
    // The delivery place's address, the customer's other data; the system's commas in the product's weights.
    EXPECT_EQ(corpo("ponto-referencia"),
              QStringLiteral(R"({"codigo":"9502","tipoPessoa":"F","cnPjCpf":"22","numeroIdentificacao":"","nome":"MERCADO DOIS",)"
                             R"("telefone":"","email":"","contato":"","endereco":"AV DO LOCAL, 200","complemento":"",)"
                             R"("bairro":"KOBRASOL","cep":"88102000","latitude":"0","longitude":"0","grupoReferenciaId":"88",)"
                             R"("cidadeId":"4216"})").toStdString());
    EXPECT_EQ(corpo("produto"),
              QStringLiteral(R"({"codigo":"502","descricao":"CAIXA CORTES","unidade":"u","pesoLiquido":"12,5","pesoBruto":"13,25"})")
                  .toStdString());
    // 5 units of 12.5 kg; the items' value 5 × 7.25.
    EXPECT_EQ(corpo("pedido"),
              QStringLiteral(R"({"numero":"95002","estimativaEntrega":"2026-12-13T00:00:00.000Z","dataPedido":"2026-12-10T08:00:00.000Z",)"
                             R"("pesoBruto":"62.50","pesoLiquido":"62.50","valorPedido":"36.25","observacoes":"ENTREGAR CEDO",)"
                             R"("unidadeId":"501","pontoReferenciaId":"15"})").toStdString());
    const QString idPedido = valor(QStringLiteral("select id_integracao_ravex from talmo_ven.pedido where sequencial_pedido = 95002"));
    EXPECT_EQ(pedidos(QStringLiteral("item-pedido")).at(1).path, QStringLiteral("/ravex/pedido/%1/item").arg(idPedido));
    EXPECT_EQ(corpo("item-pedido", 0), QStringLiteral(R"({"quantidade":"3","valorUnitario":"7.25","produtoId":"16"})").toStdString());
    EXPECT_EQ(valor(QStringLiteral("select string_agg(id_integracao_ravex, ',' order by sequencial_item_pedido) from"
                                   " talmo_ven.item_pedido where sequencial_pedido = 95002")),
              QStringLiteral("18,19"));
    EXPECT_EQ(integrados(), QStringLiteral("95002E"));
    EXPECT_TRUE(log().contains(QStringLiteral("obterCidade|ObterCidade INCLUSÃO|95002"))) << log().join(u'\n').toStdString();
}

TEST_F(Roteirizador, ANewCustomerTypeStateAndCityAreRegisteredAndAnOrderWithoutItemsGetsItsRow)
{
    frame::InsereClausulaIn(1, QList<qint64>{95003});
    auto w = janela();
    w->btnEnviaPedidosClick();
    EXPECT_EQ(operacoes(), (QStringList{QStringLiteral("grupo-referencia"), QStringLiteral("estado"), QStringLiteral("cidade"),
                                        QStringLiteral("ponto-referencia"), QStringLiteral("pedido")}))
        << w->memoRetorno().toStdString();
    EXPECT_EQ(QString::fromUtf8(pedidos(QStringLiteral("grupo-referencia")).at(0).body), QStringLiteral(R"({"nome":"ATACADO NOVO"})"));
    EXPECT_EQ(pedidos(QStringLiteral("estado")).at(0).path, QStringLiteral("/ravex/estado/Brasil/SP"));
    EXPECT_EQ(valor(QStringLiteral("select id_integracao_ravex from talmo_fin.tipo_cliente where sequencial_tipo_cliente = 9502")),
              QStringLiteral("15"));
    EXPECT_EQ(valor(QStringLiteral("select id_uf_ravex || '/' || id_cidade_ravex || '/' || id_integracao_ravex from talmo_fin.cliente"
                                   " where codigo_cliente = 9503")),
              QStringLiteral("25/3550/16"));
    EXPECT_EQ(integrados(), QStringLiteral("95003E"));
}

TEST_F(Roteirizador, ACityUnknownToThePlannerEndsTheRunBeforeTheCustomer)
{
    frame::InsereClausulaIn(1, QList<qint64>{95004, 95001});
    auto w = janela();
    w->btnEnviaPedidosClick();
    EXPECT_EQ(operacoes(), QStringList{QStringLiteral("cidade")}) << w->memoRetorno().toStdString();
    EXPECT_EQ(cor(*w, QStringLiteral("Cidade não encontrada")), kDestaqueRoteirizador);
    EXPECT_EQ(cor(*w, QStringLiteral("cidadeId não encontrada, verifique")), kVermelhoRoteirizador);
    EXPECT_FALSE(w->memoRetorno().contains(QStringLiteral("Integrando Pedido 95001")));
    EXPECT_EQ(integrados(), QString());
}

TEST_F(Roteirizador, AFailingProductEndsTheRunAndEarlierOrdersKeepTheirRows)
{
    fake_.script(QStringLiteral("produto"), QString(), {RespostaRoteirizador::reply(200, QStringLiteral(R"({"success":false})"))});
    frame::InsereClausulaIn(1, QList<qint64>{95001, 95002});
    auto w = janela();
    w->btnEnviaPedidosClick();
    EXPECT_EQ(cor(*w, QStringLiteral("Atenção! Falha no Envio do Produto - {\"success\":false}")), kVermelhoRoteirizador)
        << w->memoRetorno().toStdString();
    EXPECT_TRUE(pedidos(QStringLiteral("pedido")).empty());
    EXPECT_EQ(integrados(), QStringLiteral("95001E"));
}

TEST_F(Roteirizador, AnEmptyReturnAsksTheDayFromThePointerAndMovesIt)
{
    auto w = janela();
    w->btnProcessaRetornoClick();
    ASSERT_EQ(pedidos(QStringLiteral("rotas")).size(), 1u) << w->memoRetorno().toStdString();
    EXPECT_EQ(pedidos(QStringLiteral("rotas")).at(0).query,
              QStringLiteral("pDataInicial=2025-04-08T10:00:00.000Z&pDataFinal=2025-04-09T10:00:00.000Z"));
    EXPECT_EQ(cor(*w, QStringLiteral("Nenhuma Roteirização Disponível...")), kDestaqueRoteirizador);
    EXPECT_EQ(log(), QStringList{QStringLiteral("obterRotas|Roteirização id:  concluída... INCLUSÃO|")});
    const QDateTime movido = db::parseDateTime(ponteiro());
    EXPECT_LT(std::abs(movido.secsTo(QDateTime::currentDateTime())), 120) << ponteiro().toStdString();
}

TEST_F(Roteirizador, ARouteBecomesAShipmentWithItsValidOrders)
{
    rotas(QStringLiteral(R"({"success":true,"data":[{"id":3101,"distanciaAjustadaemMetros":12345,"veiculo":{"Placa":"ABC-1D23"}}]})"));
    itensRota(QStringLiteral("3101"), QStringLiteral(R"({"success":true,"data":[{"pedido":{"numero":95011,"ordemCarregamento":2}},)"
                                                     R"({"pedido":{"numero":95012,"ordemCarregamento":null}}]})"));
    auto w = janela();
    w->btnProcessaRetorno->setVisible(true);
    ui::testing::click(w->btnProcessaRetorno);
    EXPECT_EQ(cor(*w, QStringLiteral("Roteirização id: 3101 concluída...")), kVerdeRoteirizador) << w->memoRetorno().toStdString();
    EXPECT_EQ(cor(*w, QStringLiteral("O Pedido 95011 está cancelado e não será vinculado ao Romaneio")), kVermelhoRoteirizador);
    const QString romaneio = valor(QStringLiteral("select sequencial_romaneio from talmo_ven.romaneio where id_integracao_ravex = '3101'"));
    ASSERT_FALSE(romaneio.isEmpty());
    EXPECT_EQ(qint64(w->vSequencialRomaneio), romaneio.toLongLong());
    EXPECT_EQ(valor(QStringLiteral("select km_final || '|' || km_total_viagem_roteirizacao || '|' || codigo_veiculo || '|' ||"
                                   " liberado || '|' || tipo_transporte || '|' || codigo_modalidade_frete || '|' || usuario_visto"
                                   " from talmo_ven.romaneio where sequencial_romaneio = %1").arg(romaneio)),
              QStringLiteral("12.345|12.345|9501|1|PR|0|") + frame::UsuarioBanco());
    // Only the valid order, with the loading order carried over from the one before.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(sequencial_pedido || ':' || coalesce(sequencial_romaneio::text, '-'), ','"
                                   " order by sequencial_pedido) from talmo_ven.pedido where sequencial_pedido in (95011, 95012)")),
              QStringLiteral("95011:-,95012:%1").arg(romaneio));
    EXPECT_EQ(valor(QStringLiteral("select string_agg(sequencial_pedido || '/' || ordem_carregamento || '/' || placa, ',')"
                                   " from talmo_ven.retorno_roteirizador_pedido where codigo_empresa = 4")),
              QStringLiteral("95012/2/ABC-1D23"));
    EXPECT_EQ(valor(QStringLiteral("select nome_arquivo || '|' || situacao from talmo_ven.retorno_roteirizador where codigo_empresa = 4")),
              QStringLiteral("Retorno Integração RAVEX|F"));
    EXPECT_NE(ponteiro(), kPonteiroRotas);
}

TEST_F(Roteirizador, AnOrderOfAnotherCompanyEndsTheReturnAndTheNextImportsNothingTwice)
{
    rotas(QStringLiteral(R"({"success":true,"data":[{"id":3201,"distanciaAjustadaemMetros":1000,"veiculo":{"Placa":"ABC1D23"}},)"
                         R"({"id":3202,"distanciaAjustadaemMetros":2000,"veiculo":{"Placa":"ABC1D23"}}]})"));
    itensRota(QStringLiteral("3201"), QStringLiteral(R"({"success":true,"data":[{"pedido":{"numero":95014,"ordemCarregamento":1}},)"
                                                     R"({"pedido":{"numero":95013,"ordemCarregamento":2}}]})"));
    auto w = janela();
    w->btnProcessaRetornoClick();
    EXPECT_EQ(cor(*w, QStringLiteral("Pedido não é da empresa corrente")), kVermelhoRoteirizador) << w->memoRetorno().toStdString();
    // The route and the order linked before stay; no second route, no summary, the pointer where it was.
    const QString romaneio = valor(QStringLiteral("select sequencial_romaneio from talmo_ven.romaneio where id_integracao_ravex = '3201'"));
    ASSERT_FALSE(romaneio.isEmpty());
    EXPECT_EQ(valor(QStringLiteral("select sequencial_romaneio from talmo_ven.pedido where sequencial_pedido = 95014")), romaneio);
    EXPECT_EQ(pedidos(QStringLiteral("itens-rota")).size(), 1u);
    EXPECT_EQ(ponteiro(), kPonteiroRotas);
    EXPECT_TRUE(log().filter(QStringLiteral("obterRotas|")).isEmpty()) << log().join(u'\n').toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("obterItensRota|Atualização de Ítens Rotas Pendente INCLUSÃO|")))
        << log().join(u'\n').toStdString();

    // The same period again: the route already imported is passed over, the other one comes.
    auto s = janela();
    s->btnProcessaRetornoClick();
    EXPECT_EQ(cor(*s, QStringLiteral("Roteirização id: 3201 já importada")), kDestaqueRoteirizador) << s->memoRetorno().toStdString();
    EXPECT_EQ(valor(QStringLiteral("select count(*) from talmo_ven.romaneio where id_integracao_ravex in ('3201', '3202')")),
              QStringLiteral("2"));
    EXPECT_NE(ponteiro(), kPonteiroRotas);
}

TEST_F(Roteirizador, AnUnknownPlateKeepsItsInconsistencyAndAnEmptyPointerAsksNothing)
{
    rotas(QStringLiteral(R"({"success":true,"data":[{"id":3301,"distanciaAjustadaemMetros":500,"veiculo":{"Placa":"ZZZ-9Z99"}}]})"));
    auto w = janela();
    w->btnProcessaRetornoClick();
    EXPECT_EQ(cor(*w, QStringLiteral("Atenção! Veículo não cadastrado, verifique no console de integração")), kVermelhoRoteirizador)
        << w->memoRetorno().toStdString();
    EXPECT_EQ(cor(*w, QStringLiteral("Atenção! Falha na Atualização de Rotas")), kVermelhoRoteirizador);
    EXPECT_EQ(valor(QStringLiteral("select descricao_inconsistencia || '|' || placa || '|' || sequencial_pedido || '|' ||"
                                   " (sequencial_romaneio = %1) from talmo_ven.retorno_roteirizador_inconsis where codigo_empresa = 4")
                        .arg(qint64(w->vSequencialRomaneio))),
              QStringLiteral("Veículo não cadastrado.|ZZZ-9Z99|0|true"));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from talmo_ven.romaneio where id_integracao_ravex = '3301'")), QStringLiteral("0"));
    EXPECT_EQ(ponteiro(), kPonteiroRotas);
    EXPECT_TRUE(log().contains(QStringLiteral("obterRotas|Atualização de Rotas Pendente INCLUSÃO|%1").arg(qint64(w->vSequencialRomaneio))))
        << log().join(u'\n').toStdString();

    tests::execSql(QStringLiteral("update talmo_mat.integracao_recurso set ponteiro_integracao = null where id_integracao_recurso = 829"));
    const std::size_t antes = pedidos(QStringLiteral("rotas")).size();
    auto s = janela();
    s->btnProcessaRetornoClick();
    EXPECT_EQ(pedidos(QStringLiteral("rotas")).size(), antes);
    EXPECT_EQ(cor(*s, QStringLiteral("Atenção! Falha na Atualização de Rotas")), kVermelhoRoteirizador) << s->memoRetorno().toStdString();
}
