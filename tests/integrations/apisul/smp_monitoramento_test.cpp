// The trip-monitoring window on the risk-management SMP road of the demo's company 5 against the stand-in: the
// request a shipment makes, what an answer stores and logs, the look-up and the cancellation, lost answers.
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/memo.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "platform/xml/document.h"
#include "tests/integrations/data_base_suite.h"
#include "tests/integrations/monitoring/linhas_progresso.h"
#include "tests/peers/fake_apisul_smp.h"

namespace smp_monitoramento_test {

using integrations::TF_IntegracaoMonitoramentoViagens;
using Answer = peers::FakeApisulSmp::Answer;

constexpr int kToken = 775533;
const QString kPlaca = QStringLiteral("QAB1D23");

// The demo's rows of the SMP road, made again for each test.
void recarregarDemo()
{
    // Rows go before the rows they belong to: log before resource, resource before API, invoices
    // before orders, and entities near the end. The ranges 4600 to 4609 keep the deletes to the
    // demo's own rows, which the script below inserts again.
    tests::execSql(QStringLiteral(
        "delete from talmo_mat.integracao_registro_envio where servico like 'Apisul%';"
        "delete from talmo_mat.integracao_log where id_integracao_recurso = 510;"
        "delete from talmo_mat.integracao_recurso where id_integracao_api = 51;"
        "delete from talmo_mat.integracao_api where id_integracao_api = 51;"
        "delete from talmo_mat.nota_saida where sequencial_nota_saida between 4600 and 4609;"
        "delete from talmo_ven.pedido where sequencial_pedido between 4600 and 4609;"
        "delete from talmo_ven.romaneio where sequencial_romaneio between 4600 and 4609;"
        "delete from talmo_fin.cliente where codigo_cliente between 4600 and 4609;"
        "delete from talmo_ven.transportadora where id_entidade between 4600 and 4609;"
        "delete from talmo_rh.funcionario where codigo_funcionario between 4600 and 4609;"
        "delete from talmo_ven.entidade where id_entidade between 4600 and 4609;"
        "delete from talmo_fro.equipamento where codigo_equipamento = 4600;"));
    QFile demo(QStringLiteral(CTE_SOURCE_DIR "/database/demo/411_integracao_apisul.sql"));
    // A fatal assertion leaves only this helper, not the calling test. If the script is missing,
    // the failure reported here comes first and the test goes on without its rows.
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    tests::execSql(QString::fromUtf8(demo.readAll()));
}

// The request's element at a path of local names ("Veiculos/2/Placa": the second item's), or null.
xml::Node no(const xml::Node& de, const QString& caminho)
{
    xml::Node n = de;
    for (const QString& parte : caminho.split(u'/')) {
        bool indice = false;
        // The conversion's success flag, not its value, decides whether this part of the path is a
        // position or an element name.
        const int i = parte.toInt(&indice);
        if (indice) {
            xml::Node item = n.firstChild();
            // Positions count from 1. For "Veiculos/2" the walk starts at the first child and
            // moves once. A position past the end runs out of siblings and leaves a null node.
            for (int k = 1; item && k < i; ++k)
                item = item.next();
            n = item;
        } else {
            n = n.child(parte);
        }
        // Stops at the first missing step, so a caller can test the result for null to learn that
        // an element was not sent.
        if (!n)
            return {};
    }
    return n;
}

class MonitoramentoSMP : public integrationstest::DataBaseSuite {
protected:
    void SetUp() override
    {
        recarregarDemo();
        ajustes_.escrever("[Apisul]\nAddress=" + fake_.address().toUtf8() + "\n");
        // Long enough that a stalled call ends in the client's timeout; the tests of lost answers
        // depend on that.
        fake_.setStall(std::chrono::milliseconds(2500));
        // A problem the scripted session reports fails the test, so an unexpected dialog does not
        // pass unnoticed.
        session_ = std::make_unique<ui::testing::ScriptedSession>(
            [](const QString& problem) { ADD_FAILURE() << problem.toStdString(); });
    }
    void TearDown() override { session_.reset(); }

    // Shipment 4601 has no SMP yet, 4602 holds 1234/2024, and 4603 holds a number without its
    // year. The fields are filled before FormShow, so that it runs for this company and shipment.
    ui::FormPtr<TF_IntegracaoMonitoramentoViagens> janela(int romaneio = 4601)
    {
        auto w = ui::makeForm<TF_IntegracaoMonitoramentoViagens>();
        w->vCodigoEmpresa = 5;
        w->vSequencialRomaneio = romaneio;
        w->FormShow();
        return w;
    }
    // The last SMP sent: its parameter element (valid while the document lives).
    xml::Node enviada()
    {
        const auto r = fake_.requests(QStringLiteral("InsereSMP"));
        // With nothing sent the result is a null node, because back() on an empty list would be
        // undefined.
        if (r.empty())
            return {};
        // Each call parses again and replaces the document, so nodes from an earlier call must not
        // be kept.
        documento_ = xml::Document::parse(r.back().body, QStringLiteral("teste"));
        // From the envelope to Body, to the operation, to its smp element. This works because the
        // request has no Header in front of Body.
        return documento_.root().firstChild().firstChild().child(QStringLiteral("smp"));
    }
    QString texto(const QString& caminho) { return no(enviada(), caminho).text(); }
    // Gives the stored state as "status|SMP": "7|1234/2024" for a shipment that holds one, "0|"
    // for one that does not. A null status would show as "-", so it cannot be mistaken for 0.
    static QString smp(int romaneio = 4601)
    {
        return tests::queryValue(QStringLiteral("select coalesce(status_monitoramento, '-') || '|' || coalesce(id_integracao_apisul, '')"
                                                " from talmo_ven.romaneio where sequencial_romaneio = %1")
                                     .arg(romaneio));
    }
    static QStringList log()
    {
        // Sorted by id, so the last entry is the newest and whole lists can be compared.
        return tests::queryColumn(QStringLiteral("select identificador || '|' || situacao from talmo_mat.integracao_log"
                                                 " where id_integracao_recurso = 510 order by id_integracao_log"));
    }
    // The separate record of what was sent. A send whose answer was lost reads "enviado, sem
    // resposta|", with nothing after the bar because the number is not known yet.
    static QString registro(const QString& servico = QStringLiteral("Apisul SMP"))
    {
        return tests::queryValue(QStringLiteral("select situacao || '|' || coalesce(identificador, '') from"
                                                " talmo_mat.integracao_registro_envio where servico = '%1'")
                                     .arg(servico));
    }
    // Gives the text and colour of a progress line containing the words. The tests also use it for
    // absence: without such a line the colour is invalid.
    static std::pair<QString, QColor> linha(TF_IntegracaoMonitoramentoViagens& w, const QString& contem)
    {
        return integrationstest::linhaDoProgresso(w, contem);
    }
    // Every SMP the stand-in took cancelled there: the next send of the same trip is a new one.
    void liberar()
    {
        for (const peers::FakeApisulSmp::Held& h : fake_.held())
            fake_.setStatus(QStringLiteral("%1/%2").arg(h.numero).arg(h.ano), QStringLiteral("Cancelada"));
    }
    void segurar(const QString& status, int romaneio = 4602)
    {
        fake_.hold({1234, 2024, status, kPlaca, QStringLiteral("2024-05-10T06:00:00"), QStringLiteral("11222333000505")});
        ASSERT_EQ(smp(romaneio), QStringLiteral("7|1234/2024"));
    }

    integrationstest::AjustesInstalacao ajustes_;
    peers::FakeApisulSmp fake_{kToken};
    xml::Document documento_;
    std::unique_ptr<ui::testing::ScriptedSession> session_;
    // The window tells outcomes apart by colour: green for success, red for errors, blue for
    // warnings and notices.
    const QColor verde_ = ui::colorFromName(QStringLiteral("clGreen"));
    const QColor vermelho_ = ui::colorFromName(QStringLiteral("clRed"));
    const QColor azul_ = ui::colorFromName(QStringLiteral("clBlue"));
};

TEST_F(MonitoramentoSMP, ASendStoresTheSmpLogsTheMaskedRequestAndMakesTheRequestOfTheShipment)
{
    auto w = janela();
    EXPECT_EQ(w->caption(), QStringLiteral("Integração Monioramento de Viagem - ApisulLog"));
    ui::testing::click(w->btn_Envia);
    const QString ano = QString::number(fake_.held().back().ano);
    EXPECT_EQ(smp(), QStringLiteral("7|1234/") + ano) << w->memoRetorno().toStdString();
    EXPECT_EQ(linha(*w, QStringLiteral("Enviando Romaneio:4601")).second, ui::colorFromName(QStringLiteral("clBlack")));
    EXPECT_EQ(linha(*w, QStringLiteral("Código: 200 - SMP cadastrada com sucesso")).second, verde_);
    EXPECT_EQ(linha(*w, QStringLiteral("SMP Inserido")).second, verde_);
    EXPECT_EQ(log(), QStringList{QStringLiteral("InsereSMP INCLUSÃO|Integração Concluida")});
    EXPECT_EQ(registro(), QStringLiteral("respondido|1234/") + ano);
    // The service got the token; the copy shown and logged did not.
    EXPECT_EQ(fake_.requests().back().token, QString::number(kToken));
    // The mask replaces only the token's content. The element stays, so the copy still shows the
    // shape of the request.
    EXPECT_TRUE(w->mmRequest->text().contains(QStringLiteral("<token>****</token>"))) << w->mmRequest->text().toStdString();
    // Both request and reply are searched, with nulls turned into empty text: a null in either
    // column would make the whole expression null and the row would not be counted.
    EXPECT_EQ(tests::queryValue(QStringLiteral("select count(*) from talmo_mat.integracao_log where id_integracao_recurso = 510"
                                               " and (coalesce(json_envio, '') || coalesce(json_retorno, '')) like '%775533%'")),
              QStringLiteral("0"));
    // Apart from the token, the logged copy has to keep the request's contents, such as the plate.
    EXPECT_TRUE(tests::queryValue(QStringLiteral("select json_envio from talmo_mat.integracao_log where id_integracao_recurso = 510"))
                    .contains(QStringLiteral("<a:Placa>QAB1D23</a:Placa>")));

    // The message of the demo shipment.
    const QDate hoje = QDate::fromString(tests::queryValue(QStringLiteral("select to_char(current_date, 'YYYY-MM-DD')")), Qt::ISODate);
    // The trip's date is the database's current day, asked from the database so that a test
    // machine with another clock or time zone does not disagree near midnight.
    EXPECT_EQ(texto(QStringLiteral("DataInicioViagem")), hoje.toString(Qt::ISODate) + QStringLiteral("T07:30:00"));
    EXPECT_EQ(texto(QStringLiteral("IdTipoOperacao")), QStringLiteral("3"));
    EXPECT_EQ(texto(QStringLiteral("CNPJEmbarcador")), QStringLiteral("11222333000505"));
    // The carrier's number goes out with its punctuation while the shipper's above is digits only,
    // so the two must not be brought to one format without changing these checks.
    EXPECT_EQ(texto(QStringLiteral("CNPJTransportadora")), QStringLiteral("45.678.901/0001-75"));
    EXPECT_EQ(texto(QStringLiteral("Observacao")), QStringLiteral("CARGA REFRIGERADA, ESCOLTA DISPENSADA"));
    EXPECT_FALSE(no(enviada(), QStringLiteral("Status")));
    EXPECT_EQ(texto(QStringLiteral("Motoristas/1/Nome")), QStringLiteral("ROBERTO CARLOS DA SILVA"));
    EXPECT_EQ(texto(QStringLiteral("Motoristas/1/NumeroDocumento")), QStringLiteral("34.567.890/0001-30"));
    EXPECT_EQ(texto(QStringLiteral("Motoristas/1/IdTipoDocumento")), QStringLiteral("2"));
    EXPECT_EQ(texto(QStringLiteral("Motoristas/1/IdTipoMotorista")), QStringLiteral("1"));
}

TEST_F(MonitoramentoSMP, TheShipmentsEdgeCasesInTheRequest)
{
    struct Caso {
        const char* nome;
        QString sql; // applied to the demo's shipment 4601 before the send
        // Runs after the send and reads the request through the helpers below, which look at the
        // newest one.
        std::function<void()> conferir;
    };
    // The template for changes to the shipment itself: a case puts its assignments in place of %1.
    const QString r = QStringLiteral("update talmo_ven.romaneio set %1 where sequencial_romaneio = 4601;");
    const auto veiculo = [&](int i, const char* campo) { return texto(QStringLiteral("Veiculos/%1/%2").arg(i).arg(QLatin1String(campo))); };
    const auto ponto = [&](int i, const char* campo) { return texto(QStringLiteral("Pontos/%1/%2").arg(i).arg(QLatin1String(campo))); };
    const auto itens = [&](const QString& caminho) {
        int n = 0;
        for (xml::Node x = no(enviada(), caminho).firstChild(); x; x = x.next())
            ++n;
        return n;
    };
    const QString rua48 = QStringLiteral("RUA DOUTOR CAMILO ERMELINDO DA SILVA JARDIM ALTO");
    // The address cases depend on this exact length, and their expected values are cut from this
    // string.
    ASSERT_EQ(rua48.size(), 48);
    const Caso casos[] = {
        {"truck and two trailers", {}, [&] {
             ASSERT_EQ(itens(QStringLiteral("Veiculos")), 3);
             // The order is part of the check: the truck first, then the trailers in the order of
             // their columns.
             EXPECT_EQ(veiculo(1, "Placa") + u' ' + veiculo(2, "Placa") + u' ' + veiculo(3, "Placa"),
                       QStringLiteral("QAB1D23 QBC2E34 QCD3F45"));
             for (int i = 1; i <= 3; ++i) {
                 EXPECT_EQ(veiculo(i, "IdTipoClassificacao"), i == 1 ? QStringLiteral("1") : QStringLiteral("2"));
                 EXPECT_EQ(veiculo(i, "EmitenteCNPJ"), QStringLiteral("45.678.901/0001-75"));
                 // Three values read as one string: profile 1, billing type 2 and the flag true
                 // give "12true".
                 EXPECT_EQ(veiculo(i, "IdPerfil") + veiculo(i, "IdTipoFaturamento") + veiculo(i, "Autonomo"), QStringLiteral("12true"));
                 EXPECT_EQ(veiculo(i, "TipoVeiculo"), QStringLiteral("CAVALO MECANICO"));
                 // Only the truck has the tracker element. For the trailers it must be left out,
                 // not sent empty.
                 EXPECT_EQ(bool(no(enviada(), QStringLiteral("Veiculos/%1/Rastreadores").arg(i))), i == 1);
             }
             ASSERT_EQ(itens(QStringLiteral("Veiculos/1/Rastreadores")), 1);
             EXPECT_EQ(texto(QStringLiteral("Veiculos/1/Rastreadores/1/IdFabricante")) + u'|'
                           + texto(QStringLiteral("Veiculos/1/Rastreadores/1/Numero")) + u'|'
                           + texto(QStringLiteral("Veiculos/1/Rastreadores/1/IdTipoComunicacao")) + u'|'
                           + texto(QStringLiteral("Veiculos/1/Rastreadores/1/EmitenteCNPJ")),
                       QStringLiteral("12|889911|3|45.678.901/0001-75"));
         }},
        {"truck only", r.arg(QStringLiteral("reboque1_placa = null, reboque2_placa = ' - '")), [&] {
             // A null plate and one holding only " - " both count as no trailer, so neither
             // becomes a vehicle.
             EXPECT_EQ(itens(QStringLiteral("Veiculos")), 1);
             EXPECT_EQ(veiculo(1, "IdTipoClassificacao"), QStringLiteral("1"));
         }},
        {"vehicle that is no fleet equipment", r.arg(QStringLiteral("codigo_veiculo = 99999")),
         [&] { EXPECT_FALSE(no(enviada(), QStringLiteral("Veiculos"))); }},
        {"company point first, one point of two orders, abroad left out", {}, [&] {
             // Two orders for one customer make a single point behind the company's own, and the
             // order from abroad makes none.
             ASSERT_EQ(itens(QStringLiteral("Pontos")), 2);
             EXPECT_EQ(ponto(1, "Identificador"), QStringLiteral("5 - TRANSDEMO DOURADOS LTDA"));
             EXPECT_EQ(ponto(1, "Endereco"), QStringLiteral("RUA HAYEL BON FAKER,1850"));
             EXPECT_EQ(ponto(1, "IdTipoPontoSMP"), QStringLiteral("1"));
             // The company's point is where the trip starts and has no cargo element at all.
             EXPECT_FALSE(no(enviada(), QStringLiteral("Pontos/1/Cargas")));
             EXPECT_EQ(ponto(2, "Identificador"), QStringLiteral("4603 - MERCADOS CONCEICAO DO PANTANAL"));
             EXPECT_EQ(ponto(2, "Apelido"), QStringLiteral("MERCADOS CONCEICAO DO PANTANAL"));
             EXPECT_EQ(ponto(2, "Endereco"), QStringLiteral("AVENIDA AFONSO PENA,2200"));
             EXPECT_EQ(ponto(2, "CEP") + u'|' + ponto(2, "Cidade") + u'|' + ponto(2, "Estado") + u'|' + ponto(2, "Pais"),
                       QStringLiteral("79002000|CAMPO GRANDE|MS|BR"));
             // Two values read as one string: point type 2 and a stay of 1.
             EXPECT_EQ(ponto(2, "IdTipoPontoSMP") + ponto(2, "TempoPermanencia"), QStringLiteral("21"));
             ASSERT_EQ(itens(QStringLiteral("Pontos/2/Cargas")), 1);
             // The value is the sum of the point's two orders, 12500.4 + 8300.1 = 20800.5, sent
             // with a decimal point and no trailing zero. The next case shows the two parts
             // separately.
             EXPECT_EQ(texto(QStringLiteral("Pontos/2/Cargas/1/Projeto")) + u'|' + texto(QStringLiteral("Pontos/2/Cargas/1/TipoCarga"))
                           + u'|' + texto(QStringLiteral("Pontos/2/Cargas/1/ValorCarga")),
                       QStringLiteral("DEMAIS PERCURSOS|DIVERSOS|20800.5"));
         }},
        {"two loading orders, two points, the highest first",
         QStringLiteral("update talmo_ven.pedido set ordem_carregamento = 3 where sequencial_pedido = 4602;"), [&] {
             // With loading order 3 for one of the orders the customer appears twice. The point
             // with the highest loading order comes first, so 8300.1 precedes 12500.4.
             ASSERT_EQ(itens(QStringLiteral("Pontos")), 3);
             EXPECT_EQ(texto(QStringLiteral("Pontos/2/Cargas/1/ValorCarga")), QStringLiteral("8300.1"));
             EXPECT_EQ(texto(QStringLiteral("Pontos/3/Cargas/1/ValorCarga")), QStringLiteral("12500.4"));
         }},
        {"customer without state", QStringLiteral("update talmo_fin.cliente set uf = '' where codigo_cliente = 4603;"),
         [&] { EXPECT_EQ(itens(QStringLiteral("Pontos")), 1); }},
        {"48-character address with a three-digit number",
         QStringLiteral("update talmo_fin.cliente set endereco = '%1', numero = '123' where codigo_cliente = 4603;").arg(rua48), [&] {
             // Whole, the text would have 48 + 4 = 52 characters. The street is cut to 45 and the
             // number kept, which gives 45 + 4 = 49. The 40-character street of the next case
             // makes 44 and is not cut.
             EXPECT_EQ(ponto(2, "Endereco"), rua48.left(45) + QStringLiteral(",123"));
             EXPECT_EQ(ponto(2, "Endereco").size(), 49);
         }},
        {"40-character address sent whole",
         QStringLiteral("update talmo_fin.cliente set endereco = '%1', numero = '123' where codigo_cliente = 4603;").arg(rua48.left(40)),
         [&] { EXPECT_EQ(ponto(2, "Endereco"), rua48.left(40) + QStringLiteral(",123")); }},
        {"point without invoiced orders", QStringLiteral("delete from talmo_mat.nota_saida where sequencial_romaneio = 4601;"),
         [&] { EXPECT_EQ(texto(QStringLiteral("Pontos/2/Cargas/1/ValorCarga")), QStringLiteral("0")); }},
        {"empty time, no operation type", r.arg(QStringLiteral("horario_saida = null, id_tipo_operacao_transp = null")), [&] {
             // A missing departure time becomes midnight and a missing operation type becomes 0,
             // so the send goes ahead. A missing date, tested further down, stops it.
             EXPECT_TRUE(texto(QStringLiteral("DataInicioViagem")).endsWith(QStringLiteral("T00:00:00")));
             EXPECT_EQ(texto(QStringLiteral("IdTipoOperacao")), QStringLiteral("0"));
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Loaded again for each case, so that one case's SQL and the SMP stored by its send do not
        // carry over to the next.
        recarregarDemo();
        if (!c.sql.isEmpty())
            tests::execSql(c.sql);
        const size_t antes = fake_.requests(QStringLiteral("InsereSMP")).size();
        auto w = janela();
        ui::testing::click(w->btn_Envia);
        // Fatal, because without a new request the checks below would read the previous case's
        // message and could pass by accident.
        ASSERT_EQ(fake_.requests(QStringLiteral("InsereSMP")).size(), antes + 1) << w->memoRetorno().toStdString();
        EXPECT_TRUE(fake_.requests().back().problem.isEmpty()) << fake_.requests().back().problem.toStdString();
        c.conferir();
        // The next case's SMP is another one at the service.
        liberar();
    }
}

TEST_F(MonitoramentoSMP, WhatTheAnswerSaysIsWhatIsStoredAndLogged)
{
    // A held SMP, also without year: said so, no call, no row.
    for (int romaneio : {4602, 4603}) {
        auto w = janela(romaneio);
        ui::testing::click(w->btn_Envia);
        // A number without its year, as in shipment 4603, is enough to block a new send, although
        // it is not enough for a look-up later on.
        EXPECT_EQ(linha(*w, QStringLiteral("Romaneio já possui SMP")).second, verde_) << romaneio;
    }
    EXPECT_TRUE(fake_.requests(QStringLiteral("InsereSMP")).empty());
    EXPECT_TRUE(log().isEmpty());

    // Accepted without success message: its warnings and "SMP Inserido", row 200, nothing stored.
    fake_.script(kPlaca, Answer::acceptNoSuccess());
    {
        auto w = janela();
        ui::testing::click(w->btn_Envia);
        EXPECT_EQ(linha(*w, QStringLiteral("SMP Inserido")).second, verde_);
        // The service accepted the SMP, yet without a success message the shipment keeps "0|". The
        // log row below is a completed one all the same, so it does not prove that a number was
        // stored.
        EXPECT_EQ(smp(), QStringLiteral("0|"));
        EXPECT_EQ(log().value(0), QStringLiteral("InsereSMP INCLUSÃO|Integração Concluida"));
    }
    recarregarDemo();
    liberar();
    // Refused with two errors: both red, row 400, nothing stored.
    fake_.script(kPlaca, Answer::refuse());
    {
        auto w = janela();
        ui::testing::click(w->btn_Envia);
        EXPECT_EQ(linha(*w, QStringLiteral("Código: 1010 - Mensagem: Veículo sem rastreador homologado")).second, vermelho_);
        // The text searched for ends before the message, so only the code and the presence of a
        // second error line are checked.
        EXPECT_EQ(linha(*w, QStringLiteral("Código: 1020 - Mensagem: ")).second, vermelho_);
        EXPECT_EQ(smp(), QStringLiteral("0|"));
        EXPECT_EQ(log(), QStringList{QStringLiteral("InsereSMP INCLUSÃO|Integração Pendente (Cliente)")});
        // Only the part before the bar is compared; this test leaves the identifier open.
        EXPECT_EQ(registro().section(u'|', 0, 0), QStringLiteral("recusado"));
    }
    recarregarDemo();
    liberar();
    // A warning besides the success: blue.
    fake_.script(kPlaca, Answer::acceptWarning());
    {
        auto w = janela();
        ui::testing::click(w->btn_Envia);
        EXPECT_EQ(linha(*w, QStringLiteral("Código: 301 - Ponto sem coordenadas")).second, azul_);
        // Only the status is compared, because the year in the identifier depends on the day of
        // the run.
        EXPECT_TRUE(smp().startsWith(QStringLiteral("7|"))) << smp().toStdString();
    }
    recarregarDemo();
    // A fault and a malformed answer: one red "Erro: " line, row 500, nothing stored.
    for (const Answer& a : {Answer::fault(QStringLiteral("Falha interna do serviço")), Answer::malformed()}) {
        // Needed inside the loop, since each answer is expected to leave exactly one log row.
        recarregarDemo();
        liberar();
        fake_.script(kPlaca, a);
        auto w = janela();
        ui::testing::click(w->btn_Envia);
        const QStringList erros = w->memoRetorno_->lines().filter(QStringLiteral("Erro: "));
        // Exactly one error line, and fatal, because the first entry is read below.
        ASSERT_EQ(erros.size(), 1) << w->memoRetorno().toStdString();
        // Only a fault brings a text of its own to show. The wording for a malformed answer is
        // left open.
        if (a.kind == Answer::Kind::Fault) {
            EXPECT_EQ(erros[0], QStringLiteral("Erro: Falha interna do serviço"));
        }
        EXPECT_EQ(smp(), QStringLiteral("0|"));
        EXPECT_EQ(log(), QStringList{QStringLiteral("InsereSMP INCLUSÃO|Integração Pendente (Servidor)")});
    }
}

TEST_F(MonitoramentoSMP, AnInvalidDepartureFailsBeforeAnythingIsPosted)
{
    tests::execSql(QStringLiteral("update talmo_ven.romaneio set data_saida = null where sequencial_romaneio = 4601"));
    auto w = janela();
    ui::testing::click(w->btn_Envia);
    // No request of any kind, so not even a look-up goes out before the message has been built.
    EXPECT_TRUE(fake_.requests().empty());
    // No date before the time: not a date-time, refused as it is set.
    EXPECT_EQ(linha(*w, QStringLiteral("Erro: DataInicioViagem")).first,
              QStringLiteral("Erro: DataInicioViagem: data e hora inválida \"T07:30:00\""))
        << w->memoRetorno().toStdString();
    // The attempt is logged although nothing was posted, with the same row as a failure of the
    // server.
    EXPECT_EQ(log(), QStringList{QStringLiteral("InsereSMP INCLUSÃO|Integração Pendente (Servidor)")});
    // No send record may exist here. One reading "sent, without answer" would make the next
    // attempt look for an SMP that was not sent.
    EXPECT_TRUE(registro().isEmpty());
}

TEST_F(MonitoramentoSMP, ALostAnswerIsReconciledWithTheSmpTheServiceHoldsNeverASecondOne)
{
    fake_.script(kPlaca, Answer::stall());
    {
        auto w = janela();
        ui::testing::click(w->btn_Envia);
        EXPECT_EQ(linha(*w, QStringLiteral("Erro: ")).second, vermelho_);
    }
    EXPECT_EQ(smp(), QStringLiteral("0|"));
    // This record is what the second click relies on: it says that a request went out and that its
    // outcome is unknown.
    EXPECT_EQ(registro(), QStringLiteral("enviado, sem resposta|"));
    ASSERT_EQ(fake_.held().size(), 1u);
    // A second InsereSMP would now be accepted, so the single held SMP checked below shows that
    // none was sent.
    fake_.script(kPlaca, Answer::accept());
    auto w = janela();
    ui::testing::click(w->btn_Envia);
    const QString tomada = QStringLiteral("1234/%1").arg(fake_.held().front().ano);
    EXPECT_TRUE(linha(*w, QStringLiteral("enviada antes sem resposta")).first.contains(QStringLiteral("4601")));
    EXPECT_EQ(fake_.held().size(), 1u);
    EXPECT_EQ(smp(), QStringLiteral("7|") + tomada) << w->memoRetorno().toStdString();
    EXPECT_EQ(registro(), QStringLiteral("conciliado|") + tomada);
    // One look-up settles the doubt, and its result is stored as if the first answer had arrived.
    EXPECT_EQ(fake_.requests(QStringLiteral("BuscaSMP")).size(), 1u);
    EXPECT_EQ(log().last(), QStringLiteral("InsereSMP INCLUSÃO|Integração Concluida"));
    // Held now: the next send says so and posts nothing.
    const size_t envios = fake_.requests(QStringLiteral("InsereSMP")).size();
    ui::testing::click(w->btn_Envia);
    // The same window is used again, so it must notice the SMP it has just stored without being
    // opened anew.
    EXPECT_EQ(fake_.requests(QStringLiteral("InsereSMP")).size(), envios);
}

TEST_F(MonitoramentoSMP, ALookUpClearsTheSmpOnlyForTheThreeExactStatuses)
{
    // The comparison is exact, capital letters included: "Cancelada" clears the shipment,
    // "cancelada" does not.
    const std::pair<const char*, bool> casos[] = {
        {"Cancelada", true}, {"Não aprovada", true}, {"Recusada", true}, {"cancelada", false}, {"Em viagem", false}};
    for (const auto& [status, limpa] : casos) {
        SCOPED_TRACE(status);
        recarregarDemo();
        peers::FakeApisulSmp fake(kToken);
        ajustes_.escrever("[Apisul]\nAddress=" + fake.address().toUtf8() + "\n");
        // The statuses are plain byte strings with accents, so they are decoded as UTF-8 here and
        // again where the progress line is searched.
        fake.hold({1234, 2024, QString::fromUtf8(status), kPlaca, QStringLiteral("2024-05-10T06:00:00"), QStringLiteral("11222333000505")});
        auto w = janela(4602);
        ui::testing::click(w->btnCorrige);
        EXPECT_EQ(linha(*w, QString::fromUtf8(status)).second, verde_) << w->memoRetorno().toStdString();
        EXPECT_EQ(smp(4602), limpa ? QStringLiteral("0|") : QStringLiteral("7|1234/2024"));
        // The line about the update has to appear exactly when the shipment was cleared; a missing
        // line gives an invalid colour.
        EXPECT_EQ(bool(linha(*w, QStringLiteral("Update concluído")).second.isValid()), limpa);
        // The look-up itself succeeded, so its row is a completed one for every status, whether or
        // not the shipment was cleared.
        EXPECT_EQ(log(), QStringList{QStringLiteral("BuscaSMP INCLUSÃO|Integração Concluida")});
        EXPECT_EQ(fake.requests().back().smp, QStringLiteral("1234/2024"));
    }
    // Without year the shipment has no SMP to look up.
    auto w = janela(4603);
    ui::testing::click(w->btnCorrige);
    EXPECT_EQ(linha(*w, QStringLiteral("Romaneio não possui SMP, necessita ser enviado")).second, azul_);
}

TEST_F(MonitoramentoSMP, ALookUpOrCancellationCallFailureIsARedLineItsRowAndASilentAbort)
{
    segurar(QStringLiteral("Em viagem"));
    fake_.scriptLookup(QString(), Answer::fault(QStringLiteral("Busca indisponível")));
    fake_.scriptCancellation(QString(), Answer::fault(QStringLiteral("Cancelamento indisponível")));
    auto w = janela(4602);
    ui::testing::click(w->btnCorrige);
    EXPECT_EQ(linha(*w, QStringLiteral("Erro: Busca indisponível")).second, vermelho_);
    // The answer is queued before the click because the confirmation opens while the click is
    // still being handled.
    session_->dialogs.answer(ui::mrYes, QStringLiteral("Atenção! Confirma o cancelamento?!"));
    ui::testing::click(w->btnCancela);
    EXPECT_EQ(linha(*w, QStringLiteral("Erro: Cancelamento indisponível")).second, vermelho_);
    const QStringList l = log();
    // The two failures are filed differently: the look-up as pending at the server, the
    // cancellation below as pending at the client.
    EXPECT_TRUE(l.contains(QStringLiteral("BuscaSMP INCLUSÃO|Integração Pendente (Servidor)"))) << l.join(u'\n').toStdString();
    EXPECT_TRUE(l.contains(QStringLiteral("CancelamentoSMP INCLUSÃO|Integração Pendente (Cliente)"))) << l.join(u'\n').toStdString();
    EXPECT_EQ(smp(4602), QStringLiteral("7|1234/2024"));
    EXPECT_EQ(fake_.held().front().status, QStringLiteral("Em viagem"));
}

TEST_F(MonitoramentoSMP, ACancellationClearsTheSmpOnlyWhenTheServiceCancelledIt)
{
    segurar(QStringLiteral("Em viagem"));
    fake_.cancellationNotDone(QStringLiteral("1234/2024"));
    {
        auto w = janela(4602);
        session_->dialogs.answer(ui::mrYes, QStringLiteral("Atenção! Confirma o cancelamento?!"));
        ui::testing::click(w->btnCancela);
        EXPECT_FALSE(linha(*w, QStringLiteral("Cancelamento SMP Concluído")).second.isValid());
        // Not done means no row in the log either, neither completed nor pending.
        EXPECT_TRUE(log().filter(QStringLiteral("CancelamentoSMP")).isEmpty());
        EXPECT_EQ(smp(4602), QStringLiteral("7|1234/2024"));
    }
    peers::FakeApisulSmp outro(kToken);
    ajustes_.escrever("[Apisul]\nAddress=" + outro.address().toUtf8() + "\n");
    outro.hold({1234, 2024, QStringLiteral("Em viagem"), kPlaca, {}, QStringLiteral("11222333000505")});
    // Removes the record left by the first attempt, so this cancellation starts afresh and is not
    // taken as the continuation of an earlier one.
    tests::execSql(QStringLiteral("delete from talmo_mat.integracao_registro_envio where servico like 'Apisul%'"));
    auto w = janela(4602);
    session_->dialogs.answer(ui::mrYes, QStringLiteral("Atenção! Confirma o cancelamento?!"));
    ui::testing::click(w->btnCancela);
    EXPECT_EQ(linha(*w, QStringLiteral("Cancelamento SMP Concluído")).second, verde_);
    EXPECT_EQ(smp(4602), QStringLiteral("0|"));
    EXPECT_EQ(log().filter(QStringLiteral("CancelamentoSMP")), QStringList{QStringLiteral("CancelamentoSMP INCLUSÃO|Integração Concluida")});
    // Both sides are compared: the shipment was cleared and the service really holds the SMP as
    // cancelled.
    EXPECT_EQ(outro.held().front().status, QStringLiteral("Cancelada"));
    // A second cancellation is refused by the service as it would be: the SMP is not held here any more.
    auto x = janela(4602);
    session_->dialogs.answer(ui::mrYes, QStringLiteral("Atenção! Confirma o cancelamento?!"));
    ui::testing::click(x->btnCancela);
    EXPECT_EQ(linha(*x, QStringLiteral("Romaneio não possui SMP")).second, azul_);
}

TEST_F(MonitoramentoSMP, ALostCancellationAnswerIsLookedUpBeforeCancellingAgain)
{
    segurar(QStringLiteral("Em viagem"));
    fake_.scriptCancellation(QString(), Answer::stall());
    {
        auto w = janela(4602);
        session_->dialogs.answer(ui::mrYes, QStringLiteral("Atenção! Confirma o cancelamento?!"));
        ui::testing::click(w->btnCancela);
        EXPECT_EQ(linha(*w, QStringLiteral("Erro: ")).second, vermelho_);
    }
    // The service did cancel and only the answer was lost, so for now the two sides disagree: the
    // shipment still holds 1234/2024.
    EXPECT_EQ(fake_.held().front().status, QStringLiteral("Cancelada"));
    EXPECT_EQ(smp(4602), QStringLiteral("7|1234/2024"));
    // A repeated cancellation would now be answered, so the count at the end tells whether one was
    // sent.
    fake_.scriptCancellation(QString(), Answer::accept());
    auto w = janela(4602);
    session_->dialogs.answer(ui::mrYes, QStringLiteral("Atenção! Confirma o cancelamento?!"));
    ui::testing::click(w->btnCancela);
    EXPECT_EQ(linha(*w, QStringLiteral("Cancelamento SMP Concluído")).second, verde_) << w->memoRetorno().toStdString();
    EXPECT_EQ(smp(4602), QStringLiteral("0|"));
    // Still the one call from the first click. The second click found the SMP already cancelled
    // and cleared the shipment from that.
    EXPECT_EQ(fake_.requests(QStringLiteral("CancelaSMP")).size(), 1u);
    // Cancellations have a record under their own service name, so settling one does not touch the
    // record of the send.
    EXPECT_EQ(registro(QStringLiteral("Apisul cancelamento SMP")), QStringLiteral("conciliado|1234/2024"));
}

} // namespace smp_monitoramento_test
