// The trip export to the SOAP monitoring service against its fake: the trip message as the service receives
// it, the send and the cancellation with what they store, and their refusals.
#include "integrations/trips/integracao_monitoramento.h"
#include "platform/xml/document.h"
#include "tests/integrations/data_base_suite.h"
#include "tests/peers/fake_ravex_soap.h"
#include "tests/peers/test_ca.h"
#include "platform/net/soap_client.h"
#include <QElapsedTimer>
#include <QLocale>

using namespace integrations;
using RespostaSoap = peers::FakeRavexSoap::Answer;

namespace {

// The main trip: an ordinary one with a weighing, a driver with a phone and a second trip
// transshipped into it. Some calls and SQL texts write 43101 out instead of using the constant, so
// a new number has to be changed there and in SetUp too.
constexpr int kViagem = 43101;

// Gives each test freshly built rows and its own fake service. GoogleTest constructs a new fixture
// object per test, so trips taken by one test are unknown to the next, and the first trip a new
// fake accepts gets Id 57, the number many checks below expect.
class ViagemSoap : public integrationstest::DataBaseSuite {
protected:
    void SetUp() override
    {
        // Plain settings with nothing added; the TLS test calls this again with a CaFile line.
        ajustes_.escrever();
        // The record of earlier sends decides how a repeated send is judged. A leftover row saying
        // that trip 43101 was sent without an answer would let a test settle that old send instead
        // of making a first one.
        tests::execSql(QStringLiteral("delete from talmo_mat.integracao_registro_envio"));
        // Deletes run from the dependent rows up to their parents and inserts the other way round.
        // The numbers 431, 4311, 43101 and up, and 431000 to 431999 are this suite's own. Invoice
        // items are deleted by invoice, which also catches the items numbered from 432001. Trip
        // 43102 has transbordo_carga 1 and 43101 as its master, so its invoices travel in the
        // master's message. Invoice 431019 has status G where the others have I. The single %1 is
        // the fake's address, so no other percent marker may enter this text.
        tests::execSql(QStringLiteral(
            "delete from talmo_ven.item_pedido_lote where id_item_pedido_lote between 431000 and 431999;"
            "delete from talmo_ven.item_pedido where sequencial_item_pedido between 431000 and 431999;"
            "delete from talmo_ven.item_saida_produto where sequencial_nota_saida between 431000 and 431999;"
            "delete from talmo_mat.nota_saida where sequencial_nota_saida between 431000 and 431999;"
            "delete from talmo_ven.pedido where sequencial_pedido between 431000 and 431999;"
            "delete from talmo_ven.romaneio where sequencial_romaneio between 43100 and 43199;"
            "delete from talmo_fin.local_entrega where sequencial_local_entrega = 43102;"
            "delete from talmo_fin.cliente where codigo_cliente between 43101 and 43103;"
            "delete from talmo_rh.funcionario where codigo_funcionario in (43101, 43102);"
            "delete from talmo_fin.representante where codigo_representante = 43101;"
            "delete from talmo_ven.entidade where id_entidade between 43101 and 43109;"
            "delete from talmo_fro.equipamento where codigo_equipamento = 43101;"
            "delete from talmo_ven.produto where sequencial_produto in (43101, 43102);"
            "delete from talmo_ven.unidade_medida where id_unidade_medida = 43101;"
            "delete from talmo_ven.pesagem where id_pesagem = 43101;"
            "delete from talmo_ven.regiao_venda where sequencial_regiao_venda = 4311;"
            "delete from talmo_fin.cep where cep = '79002-431';"
            "insert into talmo_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge) values"
            " (43101, 43101, 'CAMPO GRANDE', 'MS', 5002704) on conflict do nothing;"
            "insert into talmo_fin.cep (cep, logradouro, codigo_cidade, bairro) values ('79002-431', 'RUA X', 43101, 'CENTRO');"
            "insert into talmo_fis.empresa (codigo_empresa, razao_social, cgc, cep) values (431, 'FRIGORIFICO 431', '11.222.333/0431-00',"
            " '79002431') on conflict (codigo_empresa) do update set cgc = excluded.cgc, cep = excluded.cep;"
            "delete from talmo_ven.parametros where codigo_empresa = 431;"
            "insert into talmo_ven.parametros (codigo_empresa, utiliza_monitoramento_viagem, layout_integracao, web_service_url,"
            " web_service_usuario, web_service_senha, codigo_cancelamento, temperatura_minima, temperatura_maxima, tipo_monitoramento)"
            " values (431, 1, 'R', '%1/sivirafull/Service.asmx', 'usuario.sv', 'senha-sv-secreta', 'CANC01', -2, 4, 'REFRIGERADO');"
            "insert into talmo_ven.regiao_venda (sequencial_regiao_venda, descricao) values (4311, 'REGIAO SUL');"
            "insert into talmo_ven.pesagem (id_pesagem, peso_bruto) values (43101, 18500.5);"
            "insert into talmo_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, telefone, email) values"
            " (43101, 43101, 'MOTORISTA UM', '1', '(67) 99999-0001', null), (43102, 43102, 'MOTORISTA SEM FONE', '2', null, null),"
            " (43103, 43103, 'MERCADO A', '11.111.111/0001-91', null, null), (43104, 43104, 'MERCADO B', '22', null, null),"
            " (43105, 43105, 'REPRESENTANTE', '33', '(67) 3333-0000', 'rep@demo.test'), (43106, 43106, 'MERCADO C', '44', null, null);"
            "insert into talmo_rh.funcionario (codigo_funcionario, id_entidade, nome) values (43101, 43101, 'MOTORISTA UM'),"
            " (43102, null, 'MOTORISTA SEM PARTE');"
            "insert into talmo_fin.representante (codigo_representante, id_entidade, razao_social) values (43101, 43105, 'REP LTDA');"
            "insert into talmo_fin.cliente (codigo_cliente, id_entidade, codigo_empresa, razao_social, cgc, endereco, numero, bairro,"
            " cidade, latitude, longitude) values"
            " (43101, 43103, 431, 'MERCADO A', '11.111.111/0001-91', 'RUA A', '1', 'CENTRO', 'CAMPO GRANDE', '-20.5', '-54.6'),"
            " (43102, 43104, 431, 'MERCADO B', '22', 'RUA B', '2', 'VILA', 'DOURADOS', null, null),"
            " (43103, 43106, 431, 'MERCADO C', '44', 'RUA C', '3', 'SUL', 'CORUMBA', null, null);"
            "insert into talmo_fin.local_entrega (sequencial_local_entrega, codigo_cliente, codigo_local, endereco, numero, bairro,"
            " cidade, latitude, longitude) values (43102, 43102, 7, 'AV DO LOCAL', '700', 'PARQUE', 'DOURADOS', '-22.2', '-54.8');"
            "insert into talmo_fro.equipamento (codigo_equipamento, descricao, numero_placa) values (43101, 'TRUCK', 'SVR1A31');"
            "insert into talmo_ven.unidade_medida (id_unidade_medida, descricao) values (43101, 'QUILO');"
            "insert into talmo_ven.produto (sequencial_produto, codigo_produto, descricao, id_unidade_medida, embalagem_individual,"
            " quantidade_embalagem, peso_embalagem, tara_producao) values (43101, 4311, 'COSTELA', 43101, 0.2, 5, 0.5, 0.1),"
            " (43102, 4312, 'ACEM', 43101, null, null, null, null);"
            "insert into talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, codigo_veiculo, codigo_motorista, id_transportadora,"
            " sequencial_regiao_venda, id_pesagem, status_monitoramento, transbordo_carga, sequencial_romaneio_mestre) values"
            " (43101, 431, 43101, 43101, 9001, 4311, 43101, 'P', 0, null),"
            " (43102, 431, 43101, 43101, 9001, 4311, null, 'P', 1, 43101),"
            " (43103, 431, 43101, 43102, 9001, null, null, 'P', 0, null),"
            " (43104, 431, 43101, 43102, 9001, 4311, null, 'P', 0, null);"
            "insert into talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, sequencial_romaneio,"
            " ordem_carregamento, sequencial_local_entrega, codigo_representante, data_entrega) values"
            " (431011, 431, 1, 43103, 43101, 1, null, 43101, '2026-12-18 08:00:00'),"
            " (431012, 431, 2, 43103, 43101, 1, null, 43101, '2026-12-18 09:30:00'),"
            " (431013, 431, 3, 43104, 43101, 2, 43102, null, null),"
            " (431021, 431, 4, 43106, 43102, 3, null, null, null),"
            " (431041, 431, 5, 43106, 43104, 1, null, null, null),"
            // the place's owner without place, in the transshipped trip: a delivery of its own
            " (431022, 431, 6, 43104, 43102, 4, null, null, null);"
            "insert into talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, sequencial_romaneio,"
            " sequencial_pedido, situacao, peso_bruto, peso_liquido, valor_total, data_saida, observacoes_corpo) values"
            " (431011, 431, 5011, '1', 43101, 431011, 'I', 520.25, 500, 1000.50, '2026-12-17 07:00:00', 'OBS'),"
            " (431012, 431, 5012, '1', 43101, 431012, 'I', 100, 95, 234.06, '2026-12-17 07:00:00', null),"
            " (431013, 431, 5013, '2', 43101, 431013, 'I', 80, 78, 99.99, '2026-12-17 07:00:00', null),"
            " (431019, 431, 5019, '1', 43101, 431013, 'G', 1, 1, 1, null, null),"
            " (431021, 431, 5021, '1', 43102, 431021, 'I', 10, 9, 50, '2026-12-17 07:00:00', null),"
            " (431041, 431, 5041, '1', 43104, 431041, 'I', 10, 9, 50, '2026-12-17 07:00:00', null),"
            " (431022, 431, 5022, '1', 43102, 431022, 'I', 2, 2, 5, '2026-12-17 07:00:00', null);"
            "insert into talmo_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, sequencial_produto, quantidade,"
            " valor_unitario, peso) values (431011, 431011, 43101, 10, 50.025, 500), (431012, 431011, 43102, 2, 250, 20);"
            "insert into talmo_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, sequencial_produto, quantidade,"
            " valor_unitario, peso) select 432000 + g, 431013, 43102, 1, 0.39, 0.3 from generate_series(1, 256) g;"
            // the order's items with their batches: weighed batches for the first product, weightless for the second
            "insert into talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,"
            " modo_expedicao, quantidade_peso, quantidade_faturar, quantidade_bruta) values"
            " (431011, 431011, 43101, 10, 'A', 498, 10, null), (431012, 431011, 43102, 2, 'B', 20, 2, 21.5);"
            "insert into talmo_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, sequencial_produto, peso, quantidade,"
            " tara_total, data_producao, data_validade) values"
            " (431011, 431011, 43101, 250, 5, 4, '2026-12-01 00:00:00', '2027-01-10 00:00:00'),"
            " (431012, 431011, 43101, 249, 5, 4.5, '2026-12-02 00:00:00', '2027-01-05 00:00:00'),"
            " (431013, 431012, 43102, 0, 2, null, '2026-12-03 00:00:00', null)")
                           .arg(fake_.address()));
    }

    static QString valor(const QString& sql) { return tests::queryValue(sql); }
    // The second parameter is any SQL expression, so several columns can be joined and compared as
    // one text. In SQL one null makes the whole joined text null, which is why callers wrap
    // columns that may be null in coalesce. The expression must hold no marker such as %2, because
    // the id is filled in after it.
    static QString romaneio(int id, const char* colunas)
    {
        return valor(QStringLiteral("select %1 from talmo_ven.romaneio where sequencial_romaneio = %2").arg(QLatin1String(colunas)).arg(id));
    }
    // The last trip the service accepted, as a document.
    xml::Document ultimaViagem() const
    {
        const auto v = fake_.viagens();
        // With no accepted trip, back() on the empty list would be undefined. An empty root
        // element is parsed instead, so the value checks of a test fail in the usual way.
        return xml::Document::parse(v.empty() ? QByteArray("<vazio/>") : v.back(), QStringLiteral("viagem"));
    }

    integrationstest::AjustesInstalacao ajustes_;
    // The login must equal web_service_usuario and web_service_senha as SetUp stores them, or the
    // service refuses each request. The fake is built before SetUp runs, since SetUp writes its
    // address into the company's parameters.
    peers::FakeRavexSoap fake_{QStringLiteral("usuario.sv"), QStringLiteral("senha-sv-secreta")};
};

QStringList textos(const xml::Node& pai, const QString& nome)
{
    QStringList l;
    for (const xml::Node& n : pai.children(nome))
        l << n.text();
    return l;
}

} // namespace

// Sends the main trip once and compares the message the fake kept with the rows of SetUp. Totals,
// grouping and dates are worked out from those rows, so changing a number there means working out
// the expected texts again.
TEST_F(ViagemSoap, TheTripMessageAsTheServiceReceivesIt)
{
    const edoc::EnvioViagemRavex r = EnviarViagemRavex(431, kViagem, true);
    // The returned code is the Id the service gave the trip. The test stops here on failure,
    // because there would be no trip message to read.
    ASSERT_EQ(r.codigo, 57) << r.mensagem.toStdString();
    const xml::Document doc = ultimaViagem();
    const xml::Node v = doc.root();
    EXPECT_EQ(v.child(QStringLiteral("Identificador")).text(), QStringLiteral("43101"));
    EXPECT_EQ(v.child(QStringLiteral("CNPJUnidade")).text(), QStringLiteral("11.222.333/0431-00"));
    // The company's city is found through its postal code. The company row holds 79002431 and the
    // cep row 79002-431, so reaching city 43101 and its municipality code means matching the two
    // spellings.
    EXPECT_EQ(v.child(QStringLiteral("CodigoOrigem")).text(), QStringLiteral("5002704"));
    EXPECT_EQ(v.child(QStringLiteral("Destino")).text(), QStringLiteral("REGIAO SUL"));
    EXPECT_EQ(v.child(QStringLiteral("TemperaturaMinima")).text(), QStringLiteral("-2"));
    EXPECT_EQ(v.child(QStringLiteral("FoneMotorista")).text(), QStringLiteral("(67) 99999-0001"));
    // The gross weight of weighing 43101, not the sum of the invoices, which would be 520.25 + 100
    // + 80 + 10 + 2 = 712.25.
    EXPECT_EQ(v.child(QStringLiteral("Peso")).text(), QStringLiteral("18500.5"));
    // Unset texts and date-times are left out.
    EXPECT_TRUE(v.child(QStringLiteral("NumeroOrdemCarregamento")).isNull());
    EXPECT_TRUE(v.child(QStringLiteral("InicioCarregamento")).isNull());
    // Two orders of one customer without place: one delivery by its CNPJ; the place's delivery by its code;
    // the transshipped trip's invoices under their own customers (the place's owner without place apart from it).
    const std::vector<xml::Node> entregas = v.child(QStringLiteral("Entregas")).children(QStringLiteral("Entrega"));
    // Two deliveries come from trip 43101 and two from the transshipped 43102. The test must stop
    // if the count differs, since the list is indexed up to 3 below.
    ASSERT_EQ(entregas.size(), 4u);
    QStringList codigos, valores, pesos;
    for (const xml::Node& e : entregas) {
        codigos << e.child(QStringLiteral("Codigo")).text();
        valores << e.child(QStringLiteral("Valor")).text();
        pesos << e.child(QStringLiteral("Peso")).text();
    }
    // The sequence agrees with ordem_carregamento: orders 1 and 2 share position 1, then come
    // positions 2, 3 and 4. MERCADO B appears twice, as 7 for its delivery place and as 22 for the
    // order that names no place.
    EXPECT_EQ(codigos, (QStringList{QStringLiteral("11.111.111/0001-91"), QStringLiteral("7"), QStringLiteral("44"),
                                    QStringLiteral("22")}));
    // 1000.50 + 234.06 = 1234.56 at one place; the pending note of the place does not count.
    EXPECT_EQ(valores, (QStringList{QStringLiteral("1234.6"), QStringLiteral("100"), QStringLiteral("50"), QStringLiteral("5")}));
    // The first delivery weighs 520.25 + 100 = 620.25 and must read 620.3, so an exact half goes
    // up; rounding to the even digit would give 620.2. Whole numbers carry no decimal, hence 80
    // and not 80.0. Counting the pending invoice would make the second one 81.
    EXPECT_EQ(pesos, (QStringList{QStringLiteral("620.3"), QStringLiteral("80"), QStringLiteral("10"), QStringLiteral("2")}));
    // The trip's value is 1234.56 + 99.99 + 50 + 5 = 1389.55, shown at one place. Adding the
    // already rounded deliveries also gives 1389.6, so this check does not tell the two ways
    // apart.
    EXPECT_EQ(v.child(QStringLiteral("Valor")).text(), QStringLiteral("1389.6"));
    // Each invoice once: the place's delivery holds only the place's.
    EXPECT_EQ(entregas[1].child(QStringLiteral("NotasFiscais")).children(QStringLiteral("NotaFiscal")).size(), 1u);
    // Invoice 5022 belongs to the same customer as the place's delivery but comes from trip 43102.
    // Grouping by customer alone would put it into delivery 7 and leave this one out.
    EXPECT_EQ(entregas[3].child(QStringLiteral("NotasFiscais")).child(QStringLiteral("NotaFiscal"))
                  .child(QStringLiteral("Numero")).text(),
              QStringLiteral("5022"));
    // The latest delivery date of the trip, marked UTC as the database holds it.
    EXPECT_EQ(entregas[0].child(QStringLiteral("EstimativaInicio")).text(), QStringLiteral("2026-12-18T09:30:00Z"));
    // The delivery's two orders are due at 08:00 and 09:30, and the other orders have no date. The
    // trip's end therefore takes the later hour, the same one the first delivery shows as its
    // start.
    EXPECT_EQ(v.child(QStringLiteral("EstimativaFim")).text(), QStringLiteral("2026-12-18T09:30:00Z"));

    const std::vector<xml::Node> notasA = entregas[0].child(QStringLiteral("NotasFiscais")).children(QStringLiteral("NotaFiscal"));
    ASSERT_EQ(notasA.size(), 2u);
    // The two invoices may come in either order, so they are told apart by number: 5011 has items
    // and 5012 has none.
    const xml::Node primeira = notasA[0].child(QStringLiteral("Numero")).text() == QLatin1String("5011") ? notasA[0] : notasA[1];
    const xml::Node semItens = notasA[0].child(QStringLiteral("Numero")).text() == QLatin1String("5011") ? notasA[1] : notasA[0];
    // The stored note is OBS without a blank. The message adds one after it, and the comparison is
    // exact, so trimming the text would fail here.
    EXPECT_EQ(primeira.child(QStringLiteral("Observacoes")).text(), QStringLiteral("OBS "));
    // The name is the representative's own razao_social, not the name REPRESENTANTE of its party
    // 43105. The e-mail below does come from that party.
    EXPECT_EQ(primeira.child(QStringLiteral("NomeVendedor")).text(), QStringLiteral("REP LTDA"));
    EXPECT_EQ(primeira.child(QStringLiteral("EmailVendedor")).text(), QStringLiteral("rep@demo.test"));
    EXPECT_EQ(primeira.child(QStringLiteral("TipoOperacao")).text(), QStringLiteral("E"));
    // An invoice without item rows still goes out, with nothing inside its item list.
    EXPECT_TRUE(semItens.child(QStringLiteral("Itens")).firstChild().isNull());
    const std::vector<xml::Node> itens = primeira.child(QStringLiteral("Itens")).children(QStringLiteral("Item"));
    ASSERT_EQ(itens.size(), 2u);
    // Weighed batches: their tare and weight (4 + 4.5 + 250 + 249); weightless ones: what was shipped ("B": gross).
    EXPECT_EQ(itens[0].child(QStringLiteral("PesoTotalBruto")).text(), QStringLiteral("507.5"));
    // The batch of this product weighs 0, so the weight comes from the order item. Its mode B
    // picks quantidade_bruta, 21.5, and not quantidade_peso, 20. The first product has weighed
    // batches, so neither the 498 of its order item nor the 500 of its invoice item is used.
    EXPECT_EQ(itens[1].child(QStringLiteral("PesoTotalBruto")).text(), QStringLiteral("21.5"));
    // Unit prices keep their three decimals, unlike the totals above, which are cut to one place.
    EXPECT_EQ(itens[0].child(QStringLiteral("ValorUnitario")).text(), QStringLiteral("50.025"));
    EXPECT_EQ(itens[0].child(QStringLiteral("Unidade")).text(), QStringLiteral("QUILO"));
    // Each date is the earliest among the item's batches, taken on its own. The expiry comes from
    // the second batch, 5 January against 10 January, and the production date below from the
    // first, 1 December against 2 December.
    EXPECT_EQ(itens[0].child(QStringLiteral("ValidoAte")).text(), QStringLiteral("2027-01-05T00:00:00Z"));
    EXPECT_EQ(itens[0].child(QStringLiteral("FabricadoEm")).text(), QStringLiteral("2026-12-01T00:00:00Z"));

    // The 256th item of an invoice: its sequence kept to 8 bits.
    const xml::Node notaB = entregas[1].child(QStringLiteral("NotasFiscais")).child(QStringLiteral("NotaFiscal"));
    const std::vector<xml::Node> itensB = notaB.child(QStringLiteral("Itens")).children(QStringLiteral("Item"));
    // SetUp gives this invoice 256 items, one more than the highest sequence that fits in 8 bits.
    ASSERT_EQ(itensB.size(), 256u);
    // Index 254 is the 255th item, the last whose sequence equals its position. The next is 256
    // modulo 256 = 0, which a counter that stopped at 255 or went on to 256 would not give.
    EXPECT_EQ(itensB[254].child(QStringLiteral("Sequencia")).text(), QStringLiteral("255"));
    EXPECT_EQ(itensB[255].child(QStringLiteral("Sequencia")).text(), QStringLiteral("0"));
    EXPECT_EQ(notaB.child(QStringLiteral("Serie")).text(), QStringLiteral("2"));
}

// Covers the two ways missing data shows in a message: single values fall back to 0 or an empty
// element, while a missing sales region leaves the whole trip empty.
TEST_F(ViagemSoap, ATripWithoutWeighingPartyOrSalesRegion)
{
    // Trip 43104: a driver without a party and no weighing.
    ASSERT_GT(EnviarViagemRavex(431, 43104, false).codigo, 0);
    const xml::Document semPesagem = ultimaViagem();
    // Trip 43104 has a null id_pesagem, and the weight is then sent as 0 rather than as the
    // invoice's 10.
    EXPECT_EQ(semPesagem.root().child(QStringLiteral("Peso")).text(), QStringLiteral("0"));
    EXPECT_EQ(semPesagem.root().child(QStringLiteral("FoneMotorista")).text(), QString());
    // In Qt a null and an empty QString compare equal, so the text check above cannot show that
    // the element exists. This one does: a missing phone is sent as an empty element, not left
    // out.
    EXPECT_FALSE(semPesagem.root().child(QStringLiteral("FoneMotorista")).isNull());

    // Trip 43103 names no sales region: an empty message still goes, and the service refuses it.
    const size_t antes = fake_.viagens().size();
    const edoc::EnvioViagemRavex r = EnviarViagemRavex(431, 43103, false);
    EXPECT_EQ(r.codigo, 0);
    // Messages are the service's Id, a dash and its text; an Id of 0 marks a refusal.
    EXPECT_EQ(r.mensagem, QStringLiteral("0 - Viagem sem Identificador"));
    ASSERT_FALSE(fake_.requests().empty());
    // The fake lists refused requests here too, whereas viagens() holds just the trips it
    // accepted. That is how the test sees both that the message went out and that nothing was
    // taken.
    EXPECT_EQ(fake_.requests().back().operacao, QStringLiteral("ImportarViagem"));
    EXPECT_TRUE(fake_.requests().back().identificador.isEmpty());
    EXPECT_TRUE(fake_.requests().back().body.contains("<Entregas/>"));
    EXPECT_EQ(fake_.viagens().size(), antes);
}

// Follows what the trip row holds after an acceptance and after a refusal. Both leave copies of
// the two messages, but only the acceptance fills in the protocol, the user and the date.
TEST_F(ViagemSoap, AnAcceptedSendIsStoredWithItsCopiesAndARefusedOneStaysPending)
{
    const edoc::EnvioViagemRavex r = EnviarViagemRavex(431, kViagem, true);
    EXPECT_EQ(r.mensagem, QStringLiteral("57 - Viagem importada"));
    // Four facts in one text: the status, the service's Id as protocol, the database session's
    // user and a date being set. PostgreSQL writes a boolean joined to text as true or false.
    EXPECT_EQ(romaneio(kViagem, "status_monitoramento || '|' || protocolo_envio_moni || '|' || (usuario_envio_monitoramento = session_user)"
                                " || '|' || (data_envio_monitoramento is not null)"),
              QStringLiteral("A|57|true|true"));
    // The stored copy must keep the login but show an empty password element, although the service
    // received the real password.
    const QString envio = romaneio(kViagem, "xml_envio_monitoramento");
    EXPECT_TRUE(envio.contains(QStringLiteral("<Login>usuario.sv</Login><Senha/><Viagem><Identificador>43101</Identificador>")))
        << envio.left(400).toStdString();
    EXPECT_TRUE(envio.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope")));
    EXPECT_TRUE(envio.contains(QStringLiteral("<ImportarViagem xmlns=\"%1\">").arg(fake_.namespaceUri())));
    EXPECT_TRUE(romaneio(kViagem, "xml_retorno_monitoramento")
                    .contains(QStringLiteral("<ImportarViagemResponse><Id>57</Id><Mensagem>Viagem importada</Mensagem>")));
    // Searches both copies in the whole table, not just this trip, for the password. The text goes
    // straight to the query without arg(), so its percent signs remain plain LIKE wildcards.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from talmo_ven.romaneio where xml_envio_monitoramento like '%senha-sv-secreta%'"
                                   " or xml_retorno_monitoramento like '%senha-sv-secreta%'")),
              QStringLiteral("0"));
    // The copy handed back to the caller is the stored one, so its password is blanked as well.
    EXPECT_EQ(r.xmlEnvio, envio);

    // Answers are scripted by trip number. Another trip is used because the service already holds
    // 43101 and would refuse it for that reason.
    fake_.script(QStringLiteral("43104"), RespostaSoap::refuse(QStringLiteral("Placa sem rastreador")));
    const edoc::EnvioViagemRavex recusa = EnviarViagemRavex(431, 43104, true);
    EXPECT_EQ(recusa.codigo, 0);
    EXPECT_EQ(recusa.mensagem, QStringLiteral("0 - Placa sem rastreador"));
    // After a refusal the trip stays at P without protocol, user or date, yet both messages are
    // kept so the reason can be looked up. Without coalesce the expected nulls would make the
    // whole text null.
    EXPECT_EQ(romaneio(43104, "status_monitoramento || '|' || coalesce(protocolo_envio_moni::text, '-') || '|' ||"
                              " coalesce(usuario_envio_monitoramento, '-') || '|' || coalesce(data_envio_monitoramento::text, '-') || '|' ||"
                              " (xml_envio_monitoramento <> '') || '|' || (xml_retorno_monitoramento <> '')"),
              QStringLiteral("P|-|-|-|true|true"));
}

// Breaks one setting at a time and checks that sending and cancelling both stop before the service
// is called, with the same code and the same message.
TEST_F(ViagemSoap, TheSettingsRefuseInOrderAndNothingIsSentOrStored)
{
    struct Caso {
        // The SET part of an update on the company's parameters. It is put into the statement as
        // it stands.
        const char* ajuste;
        int codigo;
        QString mensagem;
    };
    // The first two cases, another layout and monitoring switched off, expect -1 with no message.
    // The missing address, user and password each have their own text, and an empty user counts as
    // missing just like a null one.
    const std::vector<Caso> casos{
        {"layout_integracao = 'P'", -1, QString()},
        {"utiliza_monitoramento_viagem = 0", -1, QString()},
        {"web_service_url = null", -1, QStringLiteral("URL do webservice não está parametrizado!")},
        {"web_service_usuario = ''", -1, QStringLiteral("O Usuário do webservice não está parametrizado!")},
        {"web_service_senha = null", -1, QStringLiteral("A Senha do webservice não está parametrizado!")},
    };
    for (const Caso& c : casos) {
        tests::execSql(QStringLiteral("update talmo_ven.parametros set %1 where codigo_empresa = 431").arg(QLatin1String(c.ajuste)));
        const edoc::EnvioViagemRavex r = EnviarViagemRavex(431, kViagem, true);
        EXPECT_EQ(r.codigo, c.codigo) << c.ajuste;
        EXPECT_EQ(r.mensagem, c.mensagem) << c.ajuste;
        EXPECT_TRUE(r.xmlEnvio.isEmpty() && r.xmlRetorno.isEmpty());
        // The trip need not exist at the service, because the settings are expected to stop the
        // call first.
        const edoc::CancelamentoViagemRavex k = CancelarViagemRavex(57, QStringLiteral("43101"), QString(), 431, true);
        EXPECT_EQ(k.codigo, c.codigo);
        EXPECT_EQ(k.mensagem, c.mensagem);
        // Puts back every setting a case may have changed, so the next case again differs in one
        // setting alone. A new case that touches another column needs that column added here.
        tests::execSql(QStringLiteral("update talmo_ven.parametros set utiliza_monitoramento_viagem = 1, layout_integracao = 'R',"
                                      " web_service_url = '%1/sivirafull/Service.asmx', web_service_usuario = 'usuario.sv',"
                                      " web_service_senha = 'senha-sv-secreta' where codigo_empresa = 431")
                           .arg(fake_.address()));
    }
    // Checked after the loop, so it covers the sends and the cancellations of all cases.
    EXPECT_TRUE(fake_.requests().empty());
    EXPECT_EQ(romaneio(kViagem, "status_monitoramento || '|' || coalesce(xml_envio_monitoramento, '-')"), QStringLiteral("P|-"));
}

// Cancels a trip without sending it first, so the accepted state has to be set on both sides: in
// the trip row and in the fake.
TEST_F(ViagemSoap, TheCancellationStoresItsOutcomeAndAWrongLoginIsTheServicesRefusal)
{
    tests::execSql(QStringLiteral("update talmo_ven.romaneio set status_monitoramento = 'A', protocolo_envio_moni = 57"
                                  " where sequencial_romaneio = 43101"));
    // Makes the fake hold trip 43101 under Id 57, the protocol just written to the row. It refuses
    // to cancel an Id it does not know.
    fake_.hold(QStringLiteral("43101"), 57);
    const edoc::CancelamentoViagemRavex k = CancelarViagemRavex(57, QStringLiteral("43101"), QString(), 431, true);
    EXPECT_EQ(k.codigo, 57) << k.mensagem.toStdString();
    EXPECT_EQ(romaneio(kViagem, "status_monitoramento || '|' || (usuario_cancelamento_moni = session_user) || '|' ||"
                                " (data_cancelamento_moni is not null)"),
              QStringLiteral("C|true|true"));
    const peers::RavexSoapRequest pedido = fake_.requests().back();
    EXPECT_EQ(pedido.operacao, QStringLiteral("CancelarViagem"));
    // SOAP 1.1 sends the action as a quoted header value: the namespace, a slash and the
    // operation. The quotes are part of the compared text.
    EXPECT_EQ(pedido.soapAction, QLatin1Char('"') + fake_.namespaceUri() + QStringLiteral("/CancelarViagem\""));
    // Cnpj is empty because the call passes an empty QString for it. CANC01 is the company's
    // codigo_cancelamento, so the caller does not supply it.
    EXPECT_TRUE(pedido.body.contains("<IdViagem>57</IdViagem><Identificador>43101</Identificador><Cnpj/><Anomalia>CANC01</Anomalia>"))
        << pedido.body.toStdString();

    fake_.script(QStringLiteral("43101"), RespostaSoap::refuse(QStringLiteral("Viagem em andamento")));
    const edoc::CancelamentoViagemRavex recusa = CancelarViagemRavex(57, QStringLiteral("43101"), QString(), 431, true);
    EXPECT_EQ(recusa.mensagem, QStringLiteral("0 - Viagem em andamento"));
    // A refused cancellation leaves status and user null, even though the accepted one before it
    // had set them to C and the session's user.
    EXPECT_EQ(romaneio(kViagem, "coalesce(status_monitoramento, '-') || '|' || coalesce(usuario_cancelamento_moni, '-')"),
              QStringLiteral("-|-"));

    // Changes the password on the company's side alone; the fake still expects the one it was
    // built with. The request therefore does reach the service, and the refusal comes back as an
    // answer with code 0, not as a failed call with -1.
    tests::execSql(QStringLiteral("update talmo_ven.parametros set web_service_senha = 'outra' where codigo_empresa = 431"));
    const edoc::EnvioViagemRavex login = EnviarViagemRavex(431, 43104, true);
    EXPECT_EQ(login.codigo, 0);
    EXPECT_EQ(login.mensagem, QStringLiteral("0 - Usuário ou senha inválidos"));
}

// Reads the record of one operation on one trip as its state and the service's Id, with a dash
// while no Id is known. Both arguments go into a single arg() call, so a percent sign in the key
// is not taken for a marker.
QString registroViagem(const char* servico, const QString& chave)
{
    return tests::queryValue(QStringLiteral("select situacao || ' ' || coalesce(identificador, '-') from talmo_mat.integracao_registro_envio"
                                " where servico = '%1' and chave = '%2'")
                     .arg(QLatin1String(servico), chave));
}

// Plays a send whose answer is lost after the service has taken the trip. The sender cannot tell
// whether it arrived, so the next send must end with the Id the service already gave, without
// creating a second trip.
TEST_F(ViagemSoap, ALostAnswerLeavesOneTripAtTheServiceAndTheNextSendSettlesIt)
{
    // The sender has to give up before these 2500 ms pass; otherwise the late answer would still
    // arrive and the first send would not return -1.
    fake_.setStall(std::chrono::milliseconds(2500));
    for (const RespostaSoap& perdida : {RespostaSoap::drop(), RespostaSoap::stall(), RespostaSoap::html()}) {
        // The fake, the send record and the trip row are all cleared for each kind of loss.
        // Leaving any of them would turn the first send of the next round into a repeated one.
        fake_.forget();
        tests::execSql(QStringLiteral("delete from talmo_mat.integracao_registro_envio;"
                                      "update talmo_ven.romaneio set status_monitoramento = 'P', protocolo_envio_moni = null"
                                      " where sequencial_romaneio = 43101"));
        fake_.script(QStringLiteral("43101"), perdida);
        EXPECT_EQ(EnviarViagemRavex(431, kViagem, true).codigo, -1);
        // Read from the fake, because the sender never learned it. A value above 0 shows that the
        // trip was taken although the call returned -1.
        const int tomada = fake_.tripId(QStringLiteral("43101"));
        ASSERT_GT(tomada, 0);
        // The dash means the record holds no Id yet. This state is what separates the next send
        // from an ordinary duplicate.
        EXPECT_EQ(registroViagem("ImportarViagem", QStringLiteral("43101")), QStringLiteral("enviado, sem resposta -"));

        fake_.script(QStringLiteral("43101"), RespostaSoap::accept());
        // Counted before the second send, so that the comparison below shows no trip was added.
        const size_t viagens = fake_.viagens().size();
        const edoc::EnvioViagemRavex r = EnviarViagemRavex(431, kViagem, true);
        EXPECT_EQ(r.codigo, tomada) << r.mensagem.toStdString();
        // Still one trip there, and the trip row holds the service's first Id.
        EXPECT_EQ(fake_.viagens().size(), viagens);
        EXPECT_EQ(fake_.tripId(QStringLiteral("43101")), tomada);
        EXPECT_EQ(romaneio(kViagem, "status_monitoramento || '|' || protocolo_envio_moni"),
                  QStringLiteral("A|%1").arg(tomada));
        // The record now carries the Id and a state of its own, distinct from a plain refusal,
        // which reads recusado 0.
        EXPECT_EQ(registroViagem("ImportarViagem", QStringLiteral("43101")), QStringLiteral("conciliado %1").arg(tomada));
    }
}

// The counterpart of the lost answer: here the first send was answered, so the same reply about a
// trip already imported must stay a refusal, even though its text names a valid Id.
TEST_F(ViagemSoap, AlreadyImportedIsARefusalWhenNothingWasLost)
{
    ASSERT_EQ(EnviarViagemRavex(431, kViagem, true).codigo, 57);
    const edoc::EnvioViagemRavex segunda = EnviarViagemRavex(431, kViagem, true);
    EXPECT_EQ(segunda.codigo, 0);
    EXPECT_EQ(segunda.mensagem, QStringLiteral("0 - Viagem 43101 já importada (Id 57)"));
    EXPECT_EQ(registroViagem("ImportarViagem", QStringLiteral("43101")), QStringLiteral("recusado 0"));
    EXPECT_EQ(fake_.viagens().size(), 1u);
}

// Talks to the fake directly, past the sender, to pin down the rules the other tests lean on: what
// it refuses, in which words, and what a cancellation leaves behind.
TEST_F(ViagemSoap, TheServiceRefusesWhatItCannotTake)
{
    // "Operation members…": the members go inside the operation after the login.
    const auto pedir = [&](const QByteArray& pedido) {
        // The operation name ends at the first space and the rest is put into the body as it
        // stands. Each case must therefore hold a space and well-formed members.
        const QByteArray nome = pedido.left(pedido.indexOf(' '));
        const QByteArray membros = pedido.mid(pedido.indexOf(' ') + 1);
        net::soap::Endpoint e;
        e.service = QStringLiteral("teste");
        e.url = fake_.address() + QLatin1String(peers::FakeRavexSoap::kPath);
        net::soap::Client cliente(e);
        // The operation name is used three times, in the action, the opening tag and the closing
        // tag. The login matches the fixture's fake, so a refusal here is about the members.
        const net::soap::Reply r = cliente.post(net::soap::Version::Soap11, fake_.namespaceUri() + u'/' + QString::fromUtf8(nome),
                                                "<" + nome + " xmlns=\"" + fake_.namespaceUri().toUtf8()
                                                    + "\"><Login>usuario.sv</Login><Senha>senha-sv-secreta</Senha>" + membros
                                                    + "</" + nome + ">");
        // Joins Id and message with a bar so that one text covers both: 0 and a reason for a
        // refusal, the trip's Id for an acceptance.
        return r.body.findText(QStringLiteral("Id")) + u'|' + r.body.findText(QStringLiteral("Mensagem"));
    };
    // Trip 900 is there from the start, so importing it counts as a duplicate and cancelling Id 70
    // has something to cancel.
    fake_.hold(QStringLiteral("900"), 70);
    // The order matters. Importing 900 must come while it is still held, and the last case repeats
    // the cancellation before it to get the refusal for a trip already cancelled.
    const struct {
        const char* pedido;
        const char* resposta;
    } casos[] = {
        {"ImportarViagem <Viagem/>", "0|Viagem vazia"},
        {"ImportarViagem <Viagem><Peso>1</Peso></Viagem>", "0|Viagem sem Identificador"},
        {"ImportarViagem <Viagem><Identificador>901</Identificador><Peso>abc</Peso></Viagem>", "0|Peso inválido: abc"},
        {"ImportarViagem <Viagem><Identificador>900</Identificador></Viagem>", "0|Viagem 900 já importada (Id 70)"},
        {"CancelarViagem <IdViagem>99</IdViagem><Identificador>x</Identificador>", "0|Viagem 99 não encontrada"},
        {"CancelarViagem <IdViagem>70</IdViagem><Identificador>900</Identificador>", "70|Viagem importada"},
        {"CancelarViagem <IdViagem>70</IdViagem><Identificador>900</Identificador>", "0|Viagem 70 já cancelada"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(pedir(c.pedido), QString::fromUtf8(c.resposta)) << c.pedido;
    // None of the imports was accepted, and the cancelled trip is no longer found by its number.
    EXPECT_TRUE(fake_.viagens().empty());
    EXPECT_EQ(fake_.tripId(QStringLiteral("900")), 0);
}

// A call without a usable answer returns -1 with a fixed opening and a reason, and leaves the trip
// row untouched. A refusal differs: it returns 0 and keeps both messages.
TEST_F(ViagemSoap, FailuresOfTheCallAreItsMessageAndStoreNothing)
{
    struct Caso {
        RespostaSoap resposta;
        const char* trecho; // in the message after "Falha no envio do XML. Erro: "
    };
    // The fault's text repeats the password, which must reach the caller as three asterisks. The
    // other reasons are not fixed here: their empty text is contained in any message, so for them
    // the length check below does the work.
    const std::vector<Caso> casos{{RespostaSoap::fault(QStringLiteral("Erro interno senha-sv-secreta")), "Erro interno ***"},
                                  {RespostaSoap::stall(), ""},
                                  {RespostaSoap::drop(), ""},
                                  {RespostaSoap::html(), ""}};
    // Longer than the 3500 ms allowed below, so a sender that simply waited for the stalled answer
    // would fail the time check.
    fake_.setStall(std::chrono::milliseconds(4000));
    for (const Caso& c : casos) {
        // Each case a new run of the service: a lost answer leaves the trip taken there.
        fake_.forget();
        // Without this, the unanswered send of one case would be open when the next case starts,
        // and that case would no longer be a first send.
        tests::execSql(QStringLiteral("delete from talmo_mat.integracao_registro_envio"));
        fake_.script(QStringLiteral("43101"), c.resposta);
        QElapsedTimer relogio;
        relogio.start();
        const edoc::EnvioViagemRavex r = EnviarViagemRavex(431, kViagem, true);
        EXPECT_LT(relogio.elapsed(), 3500) << r.mensagem.toStdString();
        EXPECT_TRUE(r.mensagem.startsWith(QStringLiteral("Falha no envio do XML. Erro: "))) << r.mensagem.toStdString();
        EXPECT_GT(r.mensagem.size(), QStringLiteral("Falha no envio do XML. Erro: ").size());
        EXPECT_TRUE(r.mensagem.contains(QLatin1String(c.trecho))) << r.mensagem.toStdString();
        EXPECT_FALSE(r.mensagem.contains(QStringLiteral("senha-sv-secreta")));
        EXPECT_EQ(r.codigo, -1);
        EXPECT_EQ(romaneio(kViagem, "status_monitoramento || '|' || coalesce(xml_envio_monitoramento, '-')"), QStringLiteral("P|-"));
    }
}

// Sends and cancels through the slots in edoc instead of calling the integration directly. The
// slots take the flag before the trip and company, whereas the direct functions take it last.
TEST_F(ViagemSoap, TheManagersSlotsReachTheService)
{
    instalarViagemRavex();
    const edoc::EnvioViagemRavex r = edoc::EnviarViagemRavex(true, kViagem, 431);
    EXPECT_EQ(r.codigo, 57);
    const edoc::CancelamentoViagemRavex k = edoc::CancelarViagemRavex(57, QStringLiteral("43101"), QString(), true, 431);
    EXPECT_GT(k.codigo, 0);
    EXPECT_EQ(romaneio(kViagem, "status_monitoramento"), QStringLiteral("C"));
    // The slots outlive the test, so they are emptied for whatever runs after it in the same
    // process. The checks above are all EXPECT, which carry on after a failure, so this cleanup is
    // still reached.
    edoc::servicoEnvioViagemRavex() = {};
    edoc::servicoCancelamentoViagemRavex() = {};
}

// Runs the same send twice against a second fake that serves TLS with a certificate from a test
// authority, first without and then with that authority named in the settings.
TEST_F(ViagemSoap, OverTlsWithTheIntegrationsCaFile)
{
    peers::TestCa ca;
    const QString caFile = ajustes_.caminho(QStringLiteral("ca.pem"));
    ca.writeCertificate(caFile);
    peers::FakeRavexSoap tls(QStringLiteral("usuario.sv"), QStringLiteral("senha-sv-secreta"), &ca);
    // From here the company's requests go to the TLS fake; the fixture's own fake gets none.
    tests::execSql(QStringLiteral("update talmo_ven.parametros set web_service_url = '%1/sivirafull/Service.asmx'"
                                  " where codigo_empresa = 431")
                       .arg(tls.address()));
    // Without the CA the server is not trusted: an ordinary failure, nothing stored.
    const edoc::EnvioViagemRavex semCa = EnviarViagemRavex(431, kViagem, true);
    EXPECT_EQ(semCa.codigo, -1);
    EXPECT_TRUE(semCa.mensagem.startsWith(QStringLiteral("Falha no envio do XML. Erro: "))) << semCa.mensagem.toStdString();
    EXPECT_EQ(romaneio(kViagem, "status_monitoramento"), QStringLiteral("P"));

    // Written between two sends in one process, so the sender must pick up the new setting without
    // a restart.
    ajustes_.escrever("CaFile=" + caFile.toUtf8() + "\n");
    const edoc::EnvioViagemRavex r = EnviarViagemRavex(431, kViagem, true);
    EXPECT_GT(r.codigo, 0) << r.mensagem.toStdString();
    // One request in total: the first attempt broke off before a request reached the service.
    ASSERT_EQ(tls.requests().size(), 1u);
    EXPECT_EQ(tls.requests().front().soapAction, QLatin1Char('"') + tls.namespaceUri() + QStringLiteral("/ImportarViagem\""));
    EXPECT_EQ(romaneio(kViagem, "status_monitoramento"), QStringLiteral("A"));
}

TEST_F(ViagemSoap, TheProcessNumberFormatIsNeitherUsedNorChanged)
{
    // A comma as the process's decimal separator: the message keeps its points and the format stays a comma.
    const QLocale anterior;
    // With this default a number written in the process's format would read 18500,5 instead of
    // 18500.5.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const edoc::EnvioViagemRavex r = EnviarViagemRavex(431, kViagem, false);
    // A default-constructed QLocale copies the default of that moment. It has to be taken before
    // the old one is restored, or it would not show what the send left behind.
    const QLocale depois;
    // Restored ahead of the ASSERT, which would leave the test on failure and pass the comma on to
    // later tests.
    QLocale::setDefault(anterior);
    ASSERT_GT(r.codigo, 0) << r.mensagem.toStdString();
    EXPECT_EQ(depois.decimalPoint(), QStringLiteral(","));
    const xml::Document doc = ultimaViagem();
    const xml::Node v = doc.root();
    EXPECT_EQ(v.child(QStringLiteral("Peso")).text(), QStringLiteral("18500.5"));
    EXPECT_EQ(v.child(QStringLiteral("Valor")).text(), QStringLiteral("1389.6"));
    // and a point before stays a point
    QLocale::setDefault(QLocale::c());
    // The service already holds this trip, so the result is not checked; the call is made just to
    // see whether it changes the default format.
    EnviarViagemRavex(431, kViagem, false);
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral("."));
    QLocale::setDefault(anterior);
}
