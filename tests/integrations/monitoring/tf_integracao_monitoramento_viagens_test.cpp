// The trip-monitoring window on PathFind's road against the fake providers: the gates of the parameters
// and of the shipment's progress, the login and its token cache, the four operations with their lines,
// states and log rows, and what the managers rely on.
#include "edoc/api/integracoes_faturamento.h"
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "platform/ui/memo.h"
#include "platform/ui/abort.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/integrations/data_base_suite.h"
#include "tests/peers/fake_trip_monitoring.h"
#include <QElapsedTimer>

using namespace integrations;
using RespostaMonitoramento = peers::FakeTripMonitoring::Answer;

namespace {

const QString kUuid = QStringLiteral("9f1c-uuid-secreto");
const QColor verde = ui::colorFromName(QStringLiteral("clGreen"));
const QColor vermelho = ui::colorFromName(QStringLiteral("clRed"));
const QColor destaque = ui::colorFromName(QStringLiteral("clHighlight"));
constexpr int kRomaneio = 9100;

class MonitoramentoPathFind : public integrationstest::DataBaseSuite {
protected:
    void SetUp() override
    {
        ajustes_.escrever();
        fake_.setStall(std::chrono::milliseconds(13000));
        tests::execSql(QStringLiteral(
            "delete from talmo_mat.integracao_log where id_integracao_recurso in (select id_integracao_recurso"
            " from talmo_mat.integracao_recurso where id_integracao_api = 50);"
            "delete from talmo_mat.integracao_recurso where id_integracao_api = 50;"
            "delete from talmo_mat.integracao_api where id_integracao_api = 50;"
            "insert into talmo_mat.integracao_api (id_integracao_api, nome, url, usuario, senha, dominio) values"
            " (50, 'PathFind', '%1/pathfind', 'usuario.pf', '%2', ' OPER-7 ');"
            "insert into talmo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure) values"
            " (501, 50, 'Authenticate', '/token'), (502, 50, 'confirmarCarregamento', '/confirmar'),"
            " (503, 50, 'consultarliberacaoViagem', '/liberar/:idRoute'), (504, 50, 'liberarViagem', '/liberar/:idRoute'),"
            " (505, 50, 'consultaliberacaoViagem', '/consultar/:idRoute'), (506, 50, 'reverterliberacaoViagem', '/reverter/:idRoute');"
            "insert into talmo_fis.empresa (codigo_empresa, razao_social) values (2, 'EMPRESA 2') on conflict do nothing;"
            "delete from talmo_ven.parametros where codigo_empresa = 2;"
            "insert into talmo_ven.parametros (codigo_empresa, layout_integracao, id_api_carga_pathfind) values (2, 'P', 50);"
            "insert into talmo_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj) values"
            " (9100, 9100, 'JOSÉ MOTORISTA', '12345678909') on conflict do nothing;"
            "insert into talmo_fro.equipamento (codigo_equipamento, descricao, numero_placa) values"
            " (9100, 'CAVALO', 'ABC 1D23') on conflict do nothing;"
            "delete from talmo_ven.pedido where sequencial_romaneio = %3;"
            "delete from talmo_ven.romaneio where sequencial_romaneio = %3;"
            "insert into talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, codigo_veiculo, codigo_motorista)"
            " values (%3, 2, 9100, 9100);"
            "insert into talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, sequencial_romaneio,"
            " rota_monitoramento_id, rota_monitoramento_poi) values"
            " (91001, 2, 501, %3, 77, 'POI ÁGUA'), (91002, 2, 502, %3, 77, 'POI-B')")
                           .arg(fake_.address(), kUuid)
                           .arg(kRomaneio));
        session_ = std::make_unique<ui::testing::ScriptedSession>(
            [](const QString& problem) { ADD_FAILURE() << problem.toStdString(); });
    }
    void TearDown() override { session_.reset(); }

    // A window as the managers make it: unshown, prepared, then the button.
    ui::FormPtr<TF_IntegracaoMonitoramentoViagens> janela()
    {
        auto w = ui::makeForm<TF_IntegracaoMonitoramentoViagens>();
        w->vCodigoEmpresa = 2;
        w->vSequencialRomaneio = kRomaneio;
        w->FormShow();
        return w;
    }
    static QString status()
    {
        return tests::queryValue(QStringLiteral("select coalesce(status_monitoramento, '-') from talmo_ven.romaneio"
                                                " where sequencial_romaneio = %1").arg(kRomaneio));
    }
    static void status(const QString& s)
    {
        tests::execSql(QStringLiteral("update talmo_ven.romaneio set status_monitoramento = %1 where sequencial_romaneio = %2")
                           .arg(s.isNull() ? QStringLiteral("null") : QStringLiteral("'%1'").arg(s))
                           .arg(kRomaneio));
    }
    static std::pair<QString, QColor> linha(TF_IntegracaoMonitoramentoViagens& w, const QString& contem)
    {
        const QStringList l = w.memoRetorno_->lines();
        for (int i = 0; i < l.size(); ++i)
            if (l[i].contains(contem))
                return {l[i], w.memoRetorno_->lineColor(i)};
        return {};
    }
    static QStringList log()
    {
        return tests::queryColumn(QStringLiteral(
            "select r.nome_recurso || '|' || l.identificador || '|' || l.situacao from talmo_mat.integracao_log l"
            " join talmo_mat.integracao_recurso r on r.id_integracao_recurso = l.id_integracao_recurso"
            " where r.id_integracao_api = 50 order by l.id_integracao_log"));
    }

    integrationstest::AjustesInstalacao ajustes_;
    peers::FakeTripMonitoring fake_{{QStringLiteral("OPER-7"), QStringLiteral("usuario.pf"), kUuid},
                                    {QStringLiteral("usuario.rx"), QStringLiteral("senha.rx")}};
    std::unique_ptr<ui::testing::ScriptedSession> session_;
};

} // namespace

TEST_F(MonitoramentoPathFind, TheSendConfirmsTheLoadingThenAsksTheReleaseAndTheResolveEndsIt)
{
    auto w = janela();
    EXPECT_EQ(w->caption(), QStringLiteral("Integração Monioramento de Viagem - PathFind"));
    ui::testing::click(w->btn_Envia);
    EXPECT_EQ(status(), QStringLiteral("2")) << w->memoRetorno().toStdString();
    EXPECT_EQ(linha(*w, QStringLiteral("Carregamento de Pedidos confirmado")).second, verde);
    EXPECT_EQ(linha(*w, QStringLiteral("Liberação de Viagem enviada")).second, destaque);
    const std::vector<peers::MonitoringRequest> pedidos = fake_.requests();
    ASSERT_EQ(pedidos.size(), 3u);
    // The login's JSON grant, the route's points as texts, the route id in the path.
    EXPECT_EQ(pedidos[0].body, QByteArray(R"({"operationCode":"OPER-7","userCode":"usuario.pf","uuid":")") + kUuid.toUtf8() + "\"}");
    EXPECT_EQ(QString::fromUtf8(pedidos[1].body), QStringLiteral(R"([{"idRoute":"77","pois":["POI ÁGUA","POI-B"]}])"));
    EXPECT_EQ(pedidos[1].authorization, QStringLiteral("Bearer pf-1"));
    EXPECT_EQ(pedidos[2].path, QStringLiteral("/pathfind/liberar/77"));
    EXPECT_EQ(log(), (QStringList{QStringLiteral("Authenticate|Atualização Token INCLUSÃO|Integração Concluida"),
                                  QStringLiteral("confirmarCarregamento|Confirmação de Careregamento Concluído INCLUSÃO|Integração Concluida"),
                                  QStringLiteral("consultarliberacaoViagem|Liberação de Viagem Concluído INCLUSÃO|Integração Concluida")}));
    // No uuid or token in any row.
    EXPECT_EQ(tests::queryValue(QStringLiteral("select count(*) from talmo_mat.integracao_log l join talmo_mat.integracao_recurso r"
                                               " on r.id_integracao_recurso = l.id_integracao_recurso where r.id_integracao_api = 50"
                                               " and (l.json_envio || l.json_retorno || l.mensagem_retorno) ~ '%1|pf-1'")
                                    .arg(kUuid)),
              QStringLiteral("0"));

    // Resolve at 2: the consultation answered "DONE" → 3; the stored token is reused.
    auto r = janela();
    ui::testing::click(r->btnCorrige);
    EXPECT_EQ(status(), QStringLiteral("3")) << r->memoRetorno().toStdString();
    EXPECT_EQ(linha(*r, QStringLiteral("Processo de Liberação de Viagem Concluído")).second, verde);
    EXPECT_EQ(fake_.tokens().size(), 1);
}

TEST_F(MonitoramentoPathFind, AReleaseAnsweredWithoutItsStatusAndAPendingConsultation)
{
    status(QStringLiteral("1"));
    fake_.confirmPathFindRoute(QStringLiteral("77")); // the loading the shipment's status says was confirmed
    fake_.script(QStringLiteral("liberar"), QString(), {RespostaMonitoramento::reply(200, QStringLiteral("{\"message\":\"ok\"}"))});
    auto w = janela();
    ui::testing::click(w->btnCorrige);
    EXPECT_EQ(status(), QStringLiteral("1"));
    EXPECT_EQ(linha(*w, QStringLiteral("Atenção! Falha na Liberação da Viagem - {\"message\":\"ok\"}")).second, vermelho)
        << w->memoRetorno().toStdString();
    // The failure row under the resource pressed, with the URL only.
    EXPECT_EQ(log().last(), QStringLiteral("liberarViagem|Liberação de Viagem Pendente INCLUSÃO|Integração Concluida"));
    EXPECT_EQ(tests::queryValue(QStringLiteral("select json_envio from talmo_mat.integracao_log order by id_integracao_log desc limit 1")),
              QStringLiteral("Apenas url: ") + fake_.address() + QStringLiteral("/pathfind/liberar/77"));

    status(QStringLiteral("2"));
    fake_.script(QStringLiteral("consultar"), QString(), {RespostaMonitoramento::reply(200, QStringLiteral("{\"status\":\"WAITING\"}"))});
    const int linhas = log().size();
    auto c = janela();
    ui::testing::click(c->btnCorrige);
    EXPECT_EQ(status(), QStringLiteral("2"));
    EXPECT_EQ(linha(*c, QStringLiteral("Processo de Liberação Viagem pendente no Pathfind")).second, destaque);
    EXPECT_EQ(log().size(), linhas) << "no row for a pending release";
}

// The stand-in refuses the release of a route whose loading it never confirmed, as PathFind does: the
// Resolve's red line carries its answer and the shipment stays where it was.
TEST_F(MonitoramentoPathFind, TheReleaseOfARouteNeverConfirmedIsRefused)
{
    status(QStringLiteral("1"));
    auto w = janela();
    ui::testing::click(w->btnCorrige);
    EXPECT_EQ(status(), QStringLiteral("1"));
    const auto l = linha(*w, QStringLiteral("Rota 77 não confirmada"));
    EXPECT_EQ(l.second, vermelho) << w->memoRetorno().toStdString();
    EXPECT_TRUE(l.first.startsWith(QStringLiteral("Atenção! Falha na Liberação da Viagem - "))) << l.first.toStdString();
    ASSERT_FALSE(fake_.requests().empty());
    EXPECT_EQ(fake_.requests().back().status, 409);
}

TEST_F(MonitoramentoPathFind, TheCancellationAsksAndRevertsTheRelease)
{
    status(QStringLiteral("3"));
    auto w = janela();
    session_->dialogs.answer(ui::mrNo, QStringLiteral("Atenção! Confirma o cancelamento?!"));
    ui::testing::click(w->btnCancela);
    EXPECT_TRUE(fake_.requests().empty());
    EXPECT_TRUE(w->memoRetorno().isEmpty());

    session_->dialogs.answer(ui::mrYes, QStringLiteral("Atenção! Confirma o cancelamento?!"));
    ui::testing::click(w->btnCancela);
    EXPECT_EQ(status(), QStringLiteral("0"));
    EXPECT_EQ(linha(*w, QStringLiteral("Liberação de Viagem Cancelada")).second, verde);

    // Another answer: its status and text in red, the shipment as it was.
    status(QStringLiteral("3"));
    fake_.script(QStringLiteral("reverter"), QString(), {RespostaMonitoramento::reply(200, QStringLiteral("{\"status\":\"ACTIVE\"}"))});
    auto o = janela();
    session_->dialogs.answer(ui::mrYes, QStringLiteral("Atenção! Confirma o cancelamento?!"));
    ui::testing::click(o->btnCancela);
    EXPECT_EQ(status(), QStringLiteral("3"));
    EXPECT_EQ(linha(*o, QStringLiteral("statuscode: 200 error: {\"status\":\"ACTIVE\"}")).second, vermelho)
        << o->memoRetorno().toStdString();
    // Not released yet: the gate refuses before any request.
    status(QStringLiteral("1"));
    const std::size_t antes = fake_.requests().size();
    auto n = janela();
    session_->dialogs.answer(ui::mrYes, QStringLiteral("Atenção! Confirma o cancelamento?!"));
    ui::testing::click(n->btnCancela);
    EXPECT_EQ(linha(*n, QStringLiteral("Atenção viagem não liberada!")).second, vermelho);
    EXPECT_EQ(fake_.requests().size(), antes);
}

TEST_F(MonitoramentoPathFind, TheGatesOfTheShipmentsProgress)
{
    struct Caso {
        QString status;
        const char* botao;
        QString linha; // empty: the gate passes
    };
    const std::vector<Caso> casos{
        {QString(), "Resolve", QStringLiteral("Atenção, viagem não enviada, utilize o botão Envia")},
        {QStringLiteral("3"), "Envia", QStringLiteral("Viagem Liberada")},
        {QStringLiteral("3"), "Resolve", QStringLiteral("Viagem Liberada")},
        {QStringLiteral("2"), "Envia", QStringLiteral("Viagem em Liberação, utilize a opção Resolve")},
        {QStringLiteral("1"), "Cancela", QStringLiteral("Atenção viagem não liberada!")},
        {QStringLiteral("3"), "Cancela", QString()},
        // a letter written by the SOAP export reads as 0
        {QStringLiteral("P"), "Resolve", QStringLiteral("Atenção, viagem não enviada, utilize o botão Envia")},
        {QStringLiteral("P"), "Envia", QString()},
    };
    for (const Caso& c : casos) {
        status(c.status);
        auto w = janela();
        w->actionButton = QLatin1String(c.botao);
        EXPECT_EQ(w->ValidaParametrizacao(50, QStringLiteral("P")), c.linha.isEmpty()) << c.botao << " " << c.status.toStdString();
        if (!c.linha.isEmpty()) {
            EXPECT_EQ(linha(*w, c.linha).second, vermelho) << w->memoRetorno().toStdString();
            EXPECT_EQ(w->vStatusCode, 999);
        }
    }
    // Two orders without a route: one line naming the first; the points' check is skipped.
    status(QString());
    tests::execSql(QStringLiteral("update talmo_ven.pedido set rota_monitoramento_id = null where sequencial_romaneio = %1")
                       .arg(kRomaneio));
    auto w = janela();
    w->actionButton = QStringLiteral("Envia");
    EXPECT_FALSE(w->ValidaParametrizacao(50, QStringLiteral("P")));
    EXPECT_EQ(w->memoRetorno_->lines().filter(QStringLiteral("não possui")),
              QStringList{QStringLiteral("Atenção, pedido 91001 não possui id de monitoramento informado ")});
    // Ravex has only its API check.
    status(QStringLiteral("3"));
    EXPECT_TRUE(w->ValidaParametrizacao(50, QStringLiteral("X")) == false);
    tests::execSql(QStringLiteral("update talmo_ven.parametros set id_api_ravex = 60 where codigo_empresa = 2"));
    auto x = janela();
    x->actionButton = QStringLiteral("Envia");
    EXPECT_TRUE(x->ValidaParametrizacao(60, QStringLiteral("X")));
}

TEST_F(MonitoramentoPathFind, TheTokenIsReusedWithinItsTimeAndAFailedRequestDatesNothing)
{
    const auto autentica = [this] {
        auto w = janela();
        w->actionButton = QStringLiteral("Envia");
        const bool ok = w->Autenticacao(50, QStringLiteral("Authenticate"));
        return std::make_pair(ok, w->accessToken);
    };
    EXPECT_EQ(autentica(), std::make_pair(true, QStringLiteral("pf-1")));
    // Valid up to and including 120 minutes after the last row of the login resource.
    tests::execSql(QStringLiteral("update talmo_mat.integracao_recurso set ponteiro_integracao ="
                                  " to_char(date_trunc('second', localtimestamp) - interval '120 minutes' + interval '2 seconds',"
                                  " 'DD/MM/YYYY HH24:MI:SS') where id_integracao_recurso = 501"));
    EXPECT_EQ(autentica(), std::make_pair(true, QStringLiteral("pf-1")));
    tests::execSql(QStringLiteral("update talmo_mat.integracao_recurso set ponteiro_integracao ="
                                  " to_char(date_trunc('second', localtimestamp) - interval '120 minutes' - interval '1 second',"
                                  " 'DD/MM/YYYY HH24:MI:SS') where id_integracao_recurso = 501"));
    EXPECT_EQ(autentica(), std::make_pair(true, QStringLiteral("pf-2")));
    // An empty pointer: asked every time.
    tests::execSql(QStringLiteral("update talmo_mat.integracao_recurso set ponteiro_integracao = null where id_integracao_recurso = 501"));
    EXPECT_EQ(autentica(), std::make_pair(true, QStringLiteral("pf-3")));

    // An answer without the token: red line, a failure row with 999, the old token still attached, and the
    // pointer not moved, so the next login asks again.
    tests::execSql(QStringLiteral("update talmo_mat.integracao_recurso set ponteiro_integracao = '01/01/2020 00:00:00'"
                                  " where id_integracao_recurso = 501"));
    auto w = janela();
    w->actionButton = QStringLiteral("Envia");
    ASSERT_TRUE(w->Autenticacao(50, QStringLiteral("Authenticate")));
    EXPECT_EQ(w->accessToken, QStringLiteral("pf-4"));
    tests::execSql(QStringLiteral("update talmo_mat.integracao_recurso set ponteiro_integracao = '01/01/2020 00:00:00'"
                                  " where id_integracao_recurso = 501"));
    fake_.script(QStringLiteral("token"), QString(), {RespostaMonitoramento::reply(200, QStringLiteral("{\"erro\":\"%1 bloqueado\"}").arg(kUuid))});
    EXPECT_FALSE(w->Autenticacao(50, QStringLiteral("Authenticate")));
    EXPECT_TRUE(w->vErro);
    EXPECT_EQ(w->accessToken, QStringLiteral("pf-4"));
    EXPECT_EQ(fake_.requests().back().status, 200);
    const auto l = linha(*w, QStringLiteral("Erro ao executar "));
    EXPECT_EQ(l.second, vermelho);
    EXPECT_FALSE(l.first.contains(kUuid)) << l.first.toStdString();
    EXPECT_EQ(log().last(), QStringLiteral("Authenticate|Atualização Token Falha INCLUSÃO|Integração Pendente (Falha)"));
    EXPECT_EQ(tests::queryValue(QStringLiteral("select ponteiro_integracao from talmo_mat.integracao_recurso where id_integracao_recurso = 501")),
              QStringLiteral("01/01/2020 00:00:00"));
    // vErro stops the next login of the same window with the silent abort.
    EXPECT_THROW(w->Autenticacao(50, QStringLiteral("Authenticate")), ui::Abort);
}

TEST_F(MonitoramentoPathFind, TheLoginsRequestIsMaskedAndPlainHttpToAnotherHostIsWarnedOnce)
{
    // The same stand-in named by "localhost": another host than the machine's own address.
    tests::execSql(QStringLiteral("update talmo_mat.integracao_api set url = replace(url, '127.0.0.1', 'localhost')"
                                  " where id_integracao_api = 50"));
    auto w = janela();
    w->actionButton = QStringLiteral("Envia");
    ASSERT_TRUE(w->Autenticacao(50, QStringLiteral("Authenticate")));
    EXPECT_FALSE(w->mmRequest->text().contains(kUuid)) << w->mmRequest->text().toStdString();
    EXPECT_TRUE(w->mmRequest->text().contains(QStringLiteral("\"userCode\":\"usuario.pf\"")));
    const auto [aviso, cor] = linha(*w, QStringLiteral("credenciais enviadas sem criptografia (http://) para localhost"));
    EXPECT_FALSE(aviso.isEmpty());
    EXPECT_EQ(cor, vermelho);
    // A second request to that host says nothing again.
    tests::execSql(QStringLiteral("update talmo_mat.integracao_api set token = null where id_integracao_api = 50;"
                                  "update talmo_mat.integracao_recurso set ponteiro_integracao = null where id_integracao_recurso = 501"));
    ASSERT_TRUE(w->Autenticacao(50, QStringLiteral("Authenticate")));
    EXPECT_EQ(w->memoRetorno().count(QStringLiteral("sem criptografia")), 1) << w->memoRetorno().toStdString();
}

TEST_F(MonitoramentoPathFind, FailuresThatReachTheSendButton)
{
    // 404: the fixed text, also as the failure row's reply.
    fake_.script(QStringLiteral("confirmar"), QString(), {RespostaMonitoramento::reply(404, QStringLiteral("{\"error\":\"sem rota\"}"))});
    auto w = janela();
    ui::testing::click(w->btn_Envia);
    EXPECT_EQ(linha(*w, QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API")).second, vermelho)
        << w->memoRetorno().toStdString();
    EXPECT_EQ(log().last(), QStringLiteral("confirmarCarregamento|Confirmação de Careregamento Pendente INCLUSÃO|Integração Pendente (Cliente)"));
    EXPECT_EQ(status(), QStringLiteral("-"));

    // A resource the API does not have: the credentials line, the silent abort, no failure row.
    tests::execSql(QStringLiteral("delete from talmo_mat.integracao_recurso where id_integracao_recurso = 502"));
    const int linhas = log().size();
    auto s = janela();
    ui::testing::click(s->btn_Envia);
    EXPECT_EQ(linha(*s, QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração")).second, vermelho)
        << s->memoRetorno().toStdString();
    EXPECT_EQ(log().size(), linhas);
}

TEST_F(MonitoramentoPathFind, AStalledProviderTimesOutWithinTheWindowsTenSeconds)
{
    fake_.script(QStringLiteral("confirmar"), QString(), {RespostaMonitoramento::stall()});
    auto w = janela();
    QElapsedTimer relogio;
    relogio.start();
    ui::testing::click(w->btn_Envia);
    EXPECT_LT(relogio.elapsed(), 12000);
    EXPECT_GE(relogio.elapsed(), 9000);
    EXPECT_EQ(linha(*w, QStringLiteral("Atenção! Falha na Confirmação do Carregamento de Pedidos - ")).second, vermelho)
        << w->memoRetorno().toStdString();
    EXPECT_EQ(status(), QStringLiteral("-"));
}

TEST_F(MonitoramentoPathFind, TheManagersCreationPointAndTheServerManagersLog)
{
    edoc::IMonitoramentoViagens* criada = edoc::criacaoMonitoramentoViagens() ? edoc::criacaoMonitoramentoViagens()(nullptr) : nullptr;
    instalarMonitoramentoViagens();
    criada = edoc::criacaoMonitoramentoViagens()(nullptr);
    ASSERT_NE(criada, nullptr);
    EXPECT_FALSE(criada->janela().isVisible());
    criada->vCodigoEmpresa = 2;
    criada->vSequencialRomaneio = kRomaneio;
    criada->FormShow();
    // While the server manager shows, the lines go there and the window's box stays empty.
    QStringList noGerenciador;
    edoc::logGerenciadorServidor() = [&](const QString& texto, const QColor&) {
        noGerenciador << texto;
        return true;
    };
    criada->btn_EnviaClick();
    edoc::logGerenciadorServidor() = {};
    EXPECT_TRUE(criada->memoRetorno().isEmpty());
    EXPECT_TRUE(noGerenciador.contains(QStringLiteral("Carregamento de Pedidos confirmado"))) << noGerenciador.join(u'\n').toStdString();
    EXPECT_FALSE(criada->vViagemFaturada);
    criada->janela().free();
}

TEST_F(MonitoramentoPathFind, TheRiskManagersGatesAndTheRoutePlannersFormGrant)
{
    // Trafegus: its API and plan, then the shipment's progress per button.
    tests::execSql(QStringLiteral("update talmo_ven.parametros set layout_integracao = 'T' where codigo_empresa = 2"));
    struct Caso {
        QString status;
        const char* botao;
        QStringList linhas;
    };
    const QString semApi = QStringLiteral("Atenção, API para comunicação com sistema de monitoramento não parametrizada. "
                                          "Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento");
    const std::vector<Caso> casos{
        {QStringLiteral("1"), "Envia", {semApi, QStringLiteral("Atenção Viagem Agendada, utilize a opção resolve!")}},
        {QStringLiteral("2"), "Envia", {semApi, QStringLiteral("Atenção Viagem Enviada!")}},
        {QStringLiteral("3"), "Cancela", {semApi, QStringLiteral("Atenção, Viagem Cancelada")}},
    };
    for (const Caso& c : casos) {
        status(c.status);
        auto w = janela();
        w->actionButton = QLatin1String(c.botao);
        EXPECT_FALSE(w->ValidaParametrizacao(0, QStringLiteral("T")));
        EXPECT_EQ(w->memoRetorno_->lines().filter(QStringLiteral("Atenção")), c.linhas) << w->memoRetorno().toStdString();
    }
    tests::execSql(QStringLiteral("update talmo_ven.parametros set id_api_carga_trafegus = 70 where codigo_empresa = 2"));
    auto p = janela();
    p->actionButton = QStringLiteral("Resolve");
    EXPECT_FALSE(p->ValidaParametrizacao(70, QStringLiteral("T")));
    EXPECT_FALSE(linha(*p, QStringLiteral("Código PGR Padrão para comunicação")).first.isEmpty()) << p->memoRetorno().toStdString();

    // Ravex: the password grant as a form; an answer holding the token counts whatever its status.
    tests::execSql(QStringLiteral(
        "update talmo_ven.parametros set layout_integracao = 'X', id_api_ravex = 60 where codigo_empresa = 2;"
        "delete from talmo_mat.integracao_recurso where id_integracao_api = 60;"
        "delete from talmo_mat.integracao_api where id_integracao_api = 60;"
        "insert into talmo_mat.integracao_api (id_integracao_api, nome, url, usuario, senha) values"
        " (60, 'Ravex', '%1/ravex', 'usuario.rx', 'senha.rx');"
        "insert into talmo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)"
        " values (601, 60, 'Authenticate', '/token')")
                       .arg(fake_.address()));
    fake_.script(QStringLiteral("token"), QString(),
                 {RespostaMonitoramento::reply(400, QStringLiteral("{\"access_token\":\"rx-aceito\",\"token_type\":\"bearer\"}"))});
    auto x = janela();
    EXPECT_EQ(x->caption(), QStringLiteral("Integração Monioramento de Viagem - Ravex"));
    EXPECT_TRUE(x->Autenticacao(60, QStringLiteral("Authenticate")));
    EXPECT_EQ(x->accessToken, QStringLiteral("rx-aceito"));
    const peers::MonitoringRequest pedido = fake_.requests().back();
    EXPECT_EQ(pedido.body, QByteArray("password=senha.rx&username=usuario.rx&grant_type=password"));
    EXPECT_TRUE(pedido.contentType.startsWith(QStringLiteral("application/x-www-form-urlencoded")));
    // The hidden request memo shows the grant with its password masked; over http to the machine's own
    // address there is no warning.
    EXPECT_FALSE(x->mmRequest->text().contains(QStringLiteral("senha.rx"))) << x->mmRequest->text().toStdString();
    EXPECT_TRUE(x->mmRequest->text().contains(QStringLiteral("username=usuario.rx")));
    EXPECT_TRUE(linha(*x, QStringLiteral("sem criptografia")).first.isEmpty());
    EXPECT_EQ(tests::queryValue(QStringLiteral("select l.situacao || '|' || l.json_envio || '|' || l.json_retorno from talmo_mat.integracao_log l"
                                               " where l.id_integracao_recurso = 601 order by l.id_integracao_log desc limit 1")),
              QStringLiteral("Integração Pendente (Cliente)|{}|{\"access_token\":\"****\",\"token_type\":\"bearer\"}"));
    tests::execSql(QStringLiteral("update talmo_ven.parametros set layout_integracao = 'P', id_api_ravex = null,"
                                  " id_api_carga_trafegus = null where codigo_empresa = 2"));
}
