// The trip-monitoring window on the risk-management provider's road against the fake: the look-ups and
// registrations, the trip message and its insertion, the update and the cancellation, the application code.
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "platform/sys/json.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/integrations/data_base_suite.h"
#include "tests/integrations/monitoring/trafegus_dados.h"
#include "tests/peers/fake_trip_monitoring.h"

using namespace integrations;
using RespostaTrafegus = peers::FakeTripMonitoring::Answer;

namespace {

// Given both to the API's row and to the fake, so the login matches. semSenha() searches the log
// for it inside a LIKE pattern, so it must be a text no ordinary message contains, without LIKE
// wildcards or apostrophes.
const QString kSenhaTrafegus = QStringLiteral("senha-tf-secreta");
// Compared with the colour linha() returns; a missing line gives an invalid QColor, which equals
// neither this nor the red, so a colour check also proves that the line was written.
const QColor kVerdeTrafegus = ui::colorFromName(QStringLiteral("clGreen"));
const QColor kVermelhoTrafegus = ui::colorFromName(QStringLiteral("clRed"));
// The expected texts below spell this number out ("Romaneio: 9300"), and the CTe has the same
// number by a separate literal in the data. Changing it here means changing those texts, but not
// the CTe's.
constexpr int kRomaneioTrafegus = 9300;
// 54 characters.
const QString kRua54 = QStringLiteral("RODOVIA ANHANGUERA KM 98 GALPÃO DA DISTRIBUIÇÃO CENTRO");

// Ties together four things that must agree: the settings file with the application code, the fake
// service, the database rows and the windows under test. A test scripts the fake or alters rows,
// opens a window with janela(), presses a button, and then reads the outcome from three sides: the
// shipment's row, the log rows and the requests the fake kept. SetUp() runs before each test, so
// shipment, log and settings start afresh.
class MonitoramentoTrafegus : public integrationstest::DataBaseSuite {
protected:
    void SetUp() override
    {
        // The length matters to the expected message: with ",1200" appended, the limit of 50
        // leaves room for 45 characters of street, so the constant has to be longer than that. A
        // changed street stops here instead of failing in a long comparison.
        ASSERT_EQ(kRua54.size(), 54);
        // Has to equal the third value given to setTrafegus() below; the test without an
        // application code overwrites this file before opening its windows.
        ajustes_.escrever("[Trafegus]\nApplicationCode=101\n");
        fake_.setStall(std::chrono::milliseconds(13000));
        // User and password repeat those of the API's row that dadosTrafegus() writes. If the two
        // drift apart, the sends end as refused credentials.
        fake_.setTrafegus({QStringLiteral("usuario.tf"), kSenhaTrafegus, QStringLiteral("101")});
        // An upsert, because company 3 may already exist. The conflict branch sets the fields the
        // trip's origin is compared with; razao_social is left out of it, so an existing company
        // keeps its own and no test should rely on that text.
        tests::execSql(QStringLiteral(
            "insert into talmo_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, endereco, numero, bairro, cidade, uf, cep)"
            " values (3, 'EMPRESA 3 LTDA', 'EMPRESA TRÊS', '11.222.333/0003-43', 'AV INDUSTRIAL', '3400', 'DISTRITO',"
            " 'CAMPO GRANDE', 'MS', '79610000') on conflict (codigo_empresa) do update set cgc = excluded.cgc,"
            " nome_fantasia = excluded.nome_fantasia, endereco = excluded.endereco, numero = excluded.numero,"
            " bairro = excluded.bairro, cidade = excluded.cidade, uf = excluded.uf, cep = excluded.cep;"));
        // The fake is a member and exists by now, so its address can go into the API's url.
        // Company 3 is the one janela() gives the window and the one just written above.
        integrationstest::dadosTrafegus(fake_.address(), kSenhaTrafegus, kRua54, kRomaneioTrafegus, 3);
        // Whatever the session reports as a problem becomes a non-fatal failure of the running
        // test, so the rest of the test still runs and reports.
        session_ = std::make_unique<ui::testing::ScriptedSession>(
            [](const QString& problem) { ADD_FAILURE() << problem.toStdString(); });
    }
    // The windows are locals of the test bodies and are gone by now; the session ends next, while
    // the fake and the settings file still exist.
    void TearDown() override { session_.reset(); }

    // Gives a new window on the same shipment, so what one send left behind reaches the next
    // through the database and the fake, not through the window's fields. Company, shipment and
    // clock are set before FormShow(), which is called by hand here.
    ui::FormPtr<TF_IntegracaoMonitoramentoViagens> janela()
    {
        auto w = ui::makeForm<TF_IntegracaoMonitoramentoViagens>();
        w->vCodigoEmpresa = 3;
        w->vSequencialRomaneio = kRomaneioTrafegus;
        // A fixed clock with an explicit offset in seconds (-4 * 3600 = -14400), so the expected
        // times do not depend on the machine's zone. From 10:00 the message gives a start of 10:10
        // and an end at 10:00 on the following day.
        w->relogioViagem = [] { return QDateTime(QDate(2026, 12, 17), QTime(10, 0), Qt::OffsetFromUTC, -4 * 3600); };
        w->FormShow();
        return w;
    }
    // The query must contain %1 where the shipment goes; the number is filled in here.
    static QString valor(const QString& sql) { return tests::queryValue(sql.arg(kRomaneioTrafegus)); }
    static QString status()
    {
        // A null status reads as "-", which sets a shipment with no accepted trip apart from one
        // with a stored state. As the tests show, "1" is a scheduled trip, "2" an effective one
        // and "3" a cancelled one.
        return valor(QStringLiteral("select coalesce(status_monitoramento, '-') from talmo_ven.romaneio where sequencial_romaneio = %1"));
    }
    // Writes the state, where the overload without arguments reads it. It distinguishes a null
    // QString from an empty one: status(QString()) writes SQL null, while an empty text would be
    // stored as ''. The trip's code is set to 9001 in both cases, even when the state is cleared.
    static void status(const QString& s)
    {
        tests::execSql(QStringLiteral("update talmo_ven.romaneio set status_monitoramento = %1, id_viagem_trafegus = 9001"
                                      " where sequencial_romaneio = %2")
                           .arg(s.isNull() ? QStringLiteral("null") : QStringLiteral("'%1'").arg(s))
                           .arg(kRomaneioTrafegus));
    }
    // Finds the first line of the window's log that contains the text and returns it whole with
    // its colour. Without a match both parts are defaults, an empty text and an invalid colour, so
    // a caller that needs the line to exist checks one of them. As the first match wins, the text
    // sought should be specific.
    static std::pair<QString, QColor> linha(TF_IntegracaoMonitoramentoViagens& w, const QString& contem)
    {
        const QStringList l = w.memoRetorno_->lines();
        for (int i = 0; i < l.size(); ++i)
            if (l[i].contains(contem))
                return {l[i], w.memoRetorno_->lineColor(i)};
        return {};
    }
    // Returns the log rows of API 70 in the order of their ids, as
    // resource|identifier|situation|message. Only the message is guarded against null: a null
    // identifier or situation would turn the whole joined text into null. The inner join also
    // drops a row whose resource no longer exists.
    static QStringList log()
    {
        return tests::queryColumn(QStringLiteral(
            "select r.nome_recurso || '|' || l.identificador || '|' || l.situacao || '|' || coalesce(l.mensagem_retorno, '')"
            " from talmo_mat.integracao_log l join talmo_mat.integracao_recurso r on r.id_integracao_recurso = l.id_integracao_recurso"
            " where r.id_integracao_api = 70 order by l.id_integracao_log"));
    }
    // Returns how many log rows contain the password in the sent text, the received text or the
    // message, so 0 is the result the tests want. The coalesces are needed because one null column
    // would make the joined text null and hide a match in the others.
    static int semSenha()
    {
        // In '%%1%' the first percent sign stays as the LIKE wildcard and %1 is replaced, which
        // gives the password between two wildcards.
        return tests::queryValue(QStringLiteral("select count(*) from talmo_mat.integracao_log l join talmo_mat.integracao_recurso r"
                                                " on r.id_integracao_recurso = l.id_integracao_recurso where r.id_integracao_api = 70"
                                                " and (coalesce(l.json_envio, '') || coalesce(l.json_retorno, '')"
                                                " || coalesce(l.mensagem_retorno, '')) like '%%1%'")
                                     .arg(kSenhaTrafegus))
            .toInt();
    }
    // Filters what the fake received by the fake's own operation names, keeping the order. A
    // look-up has a name of its own: "ajudante" is the registration, "busca-ajudante" the question
    // before it. The requests are copied, so the result stays as it was when later sends add more;
    // `antes` counts rely on that.
    std::vector<peers::MonitoringRequest> pedidos(const QString& operacao) const
    {
        std::vector<peers::MonitoringRequest> r;
        for (const peers::MonitoringRequest& p : fake_.requests())
            if (p.operation == operacao)
                r.push_back(p);
        return r;
    }
    // The trip message's members, compact, as the fake received it.
    QString viagemEnviada() const
    {
        // The last trip posted counts, which matters where a test sends more than one; with none
        // posted the result is an empty text.
        const auto v = pedidos(QStringLiteral("viagem"));
        // Parsing and writing again removes the indentation but keeps the members' order, so the
        // comparison is still sensitive to order. The raw layout needs a check on the body itself.
        return v.empty() ? QString() : QString::fromUtf8(sys::json::write(sys::json::parse(v.back().body)));
    }

    integrationstest::AjustesInstalacao ajustes_;
    peers::FakeTripMonitoring fake_{{QStringLiteral("OPER"), QStringLiteral("pf"), QStringLiteral("uuid")},
                                    {QStringLiteral("rx"), QStringLiteral("rx")}};
    // Declared last, so it would also be destroyed before the fake and the settings if TearDown()
    // did not reset it. Its dialogs take the answers prepared for confirmations.
    std::unique_ptr<ui::testing::ScriptedSession> session_;
};

} // namespace

// Nothing is registered at the fake beforehand, so this is the longest road: four look-ups that
// find nothing, four registrations, the trip and its update. Later tests vary one part of it.
TEST_F(MonitoramentoTrafegus, ASendRegistersWhatTheServiceDoesNotKnowPostsTheTripAndUpdatesIt)
{
    auto w = janela();
    EXPECT_EQ(w->caption(), QStringLiteral("Integração Monioramento de Viagem - Trafegus"));
    ui::testing::click(w->btn_Envia);
    // "2" needs both steps, the accepted trip and the update after it; a trip without its update
    // stays at "1". The window's log is printed on failure, as it usually says which step stopped.
    EXPECT_EQ(status(), QStringLiteral("2")) << w->memoRetorno().toStdString();
    EXPECT_TRUE(w->vViagemFaturada);
    EXPECT_FALSE(w->vErro);
    EXPECT_EQ(valor(QStringLiteral("select id_viagem_trafegus from talmo_ven.romaneio where sequencial_romaneio = %1")),
              QStringLiteral("9001"));
    // Each registration's code stored on its row (the vehicle first, then driver, assistant, carrier).
    EXPECT_EQ(tests::queryValue(QStringLiteral("select id_integracao_trafegus from talmo_fro.equipamento where codigo_equipamento = 9200")),
              QStringLiteral("55"));
    // The fake hands out codes in the order of registration: 55 went to the vehicle, so driver and
    // assistant get 56 and 57. A change in the order of the sends would show here as swapped
    // codes.
    EXPECT_EQ(tests::queryValue(QStringLiteral("select string_agg(id_motorista_trafegus, ',' order by codigo_funcionario)"
                                               " from talmo_rh.funcionario where codigo_funcionario in (9201, 9202)")),
              QStringLiteral("56,57"));
    // The whole conversation is compared as one list, so an extra, missing or reordered request
    // fails. No request goes to /login, although that resource is registered for the API.
    QStringList caminhos;
    for (const peers::MonitoringRequest& p : fake_.requests()) {
        caminhos << p.method + u' ' + p.path;
        EXPECT_EQ(p.appCode, QStringLiteral("101")) << p.path.toStdString();
    }
    // The plate travels without its blank, while the carrier's CNPJ keeps its punctuation; its
    // slash must be encoded as %2F, or it would split the path into another segment.
    EXPECT_EQ(caminhos, (QStringList{QStringLiteral("GET /trafegus/veiculo/ABC1D23"), QStringLiteral("POST /trafegus/veiculo"),
                                     QStringLiteral("GET /trafegus/motorista/11122233344"), QStringLiteral("POST /trafegus/motorista"),
                                     QStringLiteral("GET /trafegus/ajudante/55566677788"), QStringLiteral("POST /trafegus/ajudante"),
                                     QStringLiteral("GET /trafegus/transportador/72.345.678%2F0001-17"),
                                     QStringLiteral("POST /trafegus/transportador"), QStringLiteral("POST /trafegus/viagem"),
                                     QStringLiteral("PUT /trafegus/viagem/9001")}));
    // Compared byte by byte, the leading blank included, because this body is not passed through
    // the JSON parser. Status 1 makes the trip effective; the cancellation sends 2 in the same
    // shape.
    EXPECT_EQ(pedidos(QStringLiteral("atualizar")).at(0).body, QByteArray(R"( {"status_viagem": {"id_novo_status": 1}})"));
    // Seven rows for ten requests: the fruitless look-ups of vehicle, driver and carrier leave
    // none, while the assistant's does. The texts are exact, down to the missing blank in
    // "Romaneio:9300" for the assistant's look-up.
    EXPECT_EQ(log(), (QStringList{
                         QStringLiteral("EnviarVeiculo|EnviarVeiculo Placa: ABC1D23 INCLUSÃO|Integração Concluida|Sucesso"),
                         QStringLiteral("EnviarMotorista|EnviarMotorista Romaneio: 9300 INCLUSÃO|Integração Concluida|Sucesso"),
                         QStringLiteral("BuscarAjudante|BuscarAjudante Romaneio:9300 CONSULTA|Integração Concluida|Sucesso"),
                         QStringLiteral("EnviarAjudante|EnviarAjudante Romaneio: 9300 INCLUSÃO|Integração Concluida|Sucesso"),
                         QStringLiteral("EnviarTransportador|EnviarTransportador Romaneio: 9300 INCLUSÃO|Integração Concluida|Sucesso"),
                         QStringLiteral("InserirViagem|InserirViagem Romaneio: 9300 INCLUSÃO|Integração Concluida|Sucesso"),
                         QStringLiteral("AtualizarViagem|Efetivando viagem INCLUSÃO|Integração Concluida|Sucesso")}));
    EXPECT_EQ(linha(*w, QStringLiteral("Viagem enviado com sucesso!")).second, kVerdeTrafegus);
    EXPECT_EQ(linha(*w, QStringLiteral("Viagem Efetivada com sucesso!")).second, kVerdeTrafegus);

    // The message: every value a text, members in order, indented; the street of 54 characters with its
    // number cut to 50, the destination's street whole; only the place with an authorised CTe names it; the
    // order abroad left out; the cargo value with a point, the CTe's and invoices' values in the system's
    // number format.
    const QByteArray corpo = pedidos(QStringLiteral("viagem")).at(0).body;
    // Checked on the raw body, since viagemEnviada() would have removed the line breaks and
    // indentation.
    EXPECT_TRUE(corpo.startsWith("{\n  \"viagem\": [\n")) << corpo.left(40).toStdString();
    // The first order has no delivery place, so the client's address is used. The name is cut to
    // 30 characters, with Ç and Ã made plain but Í kept. The number is trimmed when joined to the
    // street and keeps its blanks in its own member. Digits after the sixth decimal of the
    // coordinates are dropped: -23.532912345 becomes -23.532912.
    const QString local1 = QStringLiteral(
        R"({"vloc_descricao":"PAULISTA CONCEICAO GUARACAÍ PO","logradouro":"RUA BARAO DE JAGUARA,1450","complemento":"",)"
        R"("cep":"01010000","numero":" 1450 ","bairro":"CENTRO","cida_descricao_ibge":"3550308","sigla_estado":"SP","pais":"",)"
        R"("refe_latitude":"-23.532912","refe_longitude":"-46.639500"})");
    // The amount 350.00 loses its decimals and 434.25 is written with a comma. vnfi_pedido is the
    // order's number, 802, and not its key, 93002.
    const QString cte = QStringLiteral(
        R"("conhecimentos":[{"vlco_numero":"9300","vlco_valor":"350","notas_fiscais":[{"vnfi_numero":"5002","vnfi_pedido":"802","vnfi_valor":"434,25"}]}])");
    // Everything here comes from the delivery place, not from the client's "RUA X". The street
    // gives way so that the number survives: 45 characters plus ",1200" make 50. The district is
    // cut to 30 characters, which leaves a blank at its end, and unlike the name and street it
    // keeps its accents.
    const QString local2 = QStringLiteral(
        R"({"vloc_descricao":"DISTRICAMP GALPAO","logradouro":"RODOVIA ANHANGUERA KM 98 GALPAO DA DISTRIBUIC,1200",)"
        R"("complemento":"","cep":"13045000","numero":"1200","bairro":"JARDIM SÃO JOSÉ DOS CAMPOS DO ","cida_descricao_ibge":"3509502",)"
        R"("sigla_estado":"SP","pais":"","refe_latitude":"-22.9056","refe_longitude":"-47.0608",)") + cte + u'}';
    // The destination repeats the first order's place, with the street untrimmed and without the
    // number appended, yet carries the CTe's block that belongs to the second place.
    const QString destino = QStringLiteral(
        R"({"vloc_descricao":"PAULISTA CONCEICAO GUARACAÍ PO","logradouro":"  RUA BARAO DE JAGUARA  ","complemento":"",)"
        R"("cep":"01010000","numero":" 1450 ","bairro":"CENTRO","cida_descricao_ibge":"3550308","sigla_estado":"SP","pais":"",)"
        R"("refe_latitude":"-23.532912","refe_longitude":"-46.639500",)") + cte + u'}';
    // Type 1 because both invoices stay within MS. The origin takes its address from the company's
    // row, with the city's name where the other places have the IBGE code, and its coordinates
    // equal those of client 9210.
    const QString esperado =
              QStringLiteral(R"({"viagem":[{"viag_codigo_externo":"9300","viag_ttra_codigo":"1","viag_pgpg_codigo":"3011",)"
                             R"("documento_transportador":"72.345.678/0001-17","viag_valor_carga":"1234.50",)"
                             R"("veiculos":[{"placa":"ABC1D23"}],"motoristas":[{"cpf_moto":"11122233344"}],)"
                             R"("viag_previsao_inicio":"2026-12-17T10:10:00.000-04:00","viag_previsao_fim":"2026-12-18T10:00:00.000-04:00",)"
                             R"("coordenadas":"abc~xyz","origem":{"vloc_descricao":"EMPRESA TRÊS","logradouro":"AV INDUSTRIAL",)"
                             R"("complemento":"","cep":"79610000","numero":"3400","bairro":"DISTRITO","cida_descricao_ibge":"CAMPO GRANDE",)"
                             R"("sigla_estado":"MS","pais":"","refe_latitude":"-20.7849","refe_longitude":"-51.7007"},)"
                             R"("locais":[)")
                  + local1 + u',' + local2 + QStringLiteral(R"(],"destino":)") + destino + QStringLiteral("}]}");
    EXPECT_EQ(viagemEnviada().toStdString(), esperado.toStdString());
    EXPECT_EQ(semSenha(), 0);
}

TEST_F(MonitoramentoTrafegus, TheLookUpsFindOrRegisterAndTheirRefusals)
{
    // Known to the service: the vehicle's code sits in a nested object and is stored; the driver's and the
    // carrier's are found; the assistant's registration is refused (two rows, the send goes on).
    fake_.registerTrafegus(QStringLiteral("veiculo"), QStringLiteral("ABC1D23"), QStringLiteral("77"));
    // The key must be written just as the window asks for it: the CPF in digits here, the CNPJ
    // with its punctuation below.
    fake_.registerTrafegus(QStringLiteral("motorista"), QStringLiteral("11122233344"), QStringLiteral("88"));
    fake_.registerTrafegus(QStringLiteral("transportador"), QStringLiteral("72.345.678/0001-17"), QStringLiteral("99"));
    fake_.script(QStringLiteral("ajudante"), QString(),
                 {RespostaTrafegus::reply(400, QStringLiteral(R"({"error":"CPF inválido"})"))});
    auto w = janela();
    ui::testing::click(w->btn_Envia);
    EXPECT_EQ(status(), QStringLiteral("2")) << w->memoRetorno().toStdString();
    EXPECT_EQ(tests::queryValue(QStringLiteral("select id_integracao_trafegus from talmo_fro.equipamento where codigo_equipamento = 9200")),
              QStringLiteral("77"));
    EXPECT_EQ(tests::queryValue(QStringLiteral("select id_motorista_trafegus from talmo_rh.funcionario where codigo_funcionario = 9201")),
              QStringLiteral("88"));
    // The refused registration leaves the assistant's code null, and the send still reached "2"
    // above.
    EXPECT_EQ(tests::queryValue(QStringLiteral("select coalesce(id_motorista_trafegus, '-') from talmo_rh.funcionario"
                                               " where codigo_funcionario = 9202")),
              QStringLiteral("-"));
    EXPECT_EQ(linha(*w, QStringLiteral("Veículo encontrado")).second, kVerdeTrafegus);
    EXPECT_EQ(linha(*w, QStringLiteral("Falha! ")).first, QStringLiteral("Falha! CPF inválido"));
    // "veiculo" and "transportador" name the registrations, so this says that a successful look-up
    // is not followed by a POST.
    EXPECT_TRUE(pedidos(QStringLiteral("veiculo")).empty());
    EXPECT_TRUE(pedidos(QStringLiteral("transportador")).empty());
    const QStringList l = log();
    // Stops before the comparison if rows are missing. The rows of the trip and its update follow
    // the first six and are left out of this check.
    ASSERT_GE(l.size(), 6);
    // A look-up that finds its subject writes a CONSULTA row, unlike the fruitless ones of the
    // test above. The refusal's two rows differ in their situation, but both carry the message
    // "Sucesso".
    EXPECT_EQ(l.mid(0, 6), (QStringList{
                               QStringLiteral("BuscarVeiculo|BuscarVeiculo Placa: ABC1D23 CONSULTA|Integração Concluida|Sucesso"),
                               QStringLiteral("BuscarMotorista|BuscarMotorista Romaneio: 9300 CONSULTA|Integração Concluida|Sucesso"),
                               QStringLiteral("BuscarAjudante|BuscarAjudante Romaneio:9300 CONSULTA|Integração Concluida|Sucesso"),
                               QStringLiteral("EnviarAjudante|EnviarAjudante Romaneio: 9300 INCLUSÃO|Integração Pendente (Cliente)|Sucesso"),
                               QStringLiteral("EnviarAjudante|EnviarAjudante Romaneio: 9300 INCLUSÃO|Integração Pendente (Falha)|Sucesso"),
                               QStringLiteral("BuscarTransportador|BuscarTransportador Romaneio: 9300 CONSULTA|Integração Concluida|Sucesso")}));

    // A shipment without assistants asks for none (sent anew: a new run of the service).
    tests::execSql(QStringLiteral("update talmo_ven.romaneio set id_entregador1 = null, status_monitoramento = null"
                                  " where sequencial_romaneio = %1").arg(kRomaneioTrafegus));
    // The fake refuses a second trip under a shipment it already holds, so its trips have to be
    // dropped before the same shipment is sent again.
    fake_.forgetTrafegusTrips();
    // Taken before the second send, because the first one did ask for the assistant; an unchanged
    // count is what proves that the second did not.
    const std::size_t antes = pedidos(QStringLiteral("busca-ajudante")).size();
    auto s = janela();
    ui::testing::click(s->btn_Envia);
    EXPECT_EQ(status(), QStringLiteral("2")) << s->memoRetorno().toStdString();
    EXPECT_EQ(pedidos(QStringLiteral("busca-ajudante")).size(), antes);
}

TEST_F(MonitoramentoTrafegus, RefusedCredentialsAndAResourceTheApiLacks)
{
    // The service echoes what it was given in its 401: no password in any line or row.
    fake_.setTrafegus({QStringLiteral("usuario.tf"), QStringLiteral("outra"), QStringLiteral("101"), true});
    auto w = janela();
    ui::testing::click(w->btn_Envia);
    // The 401 comes on the vehicle's look-up, the first request of a send, and gives two lines:
    // the advice on the credentials and the failure of that look-up.
    EXPECT_EQ(linha(*w, QStringLiteral("Acesso não Autorizado, verifique as Credenciais no Cadastro de API")).second, kVermelhoTrafegus)
        << w->memoRetorno().toStdString();
    EXPECT_FALSE(linha(*w, QStringLiteral("Atenção! Falha na Busca de Veículo - ")).first.isEmpty());
    EXPECT_FALSE(w->memoRetorno().contains(kSenhaTrafegus)) << w->memoRetorno().toStdString();
    // One row in the whole log: the send stops at the vehicle. It is filed under the look-up's
    // resource although its identifier says INCLUSÃO.
    EXPECT_EQ(log(), QStringList{QStringLiteral("BuscarVeiculo|BuscarVeiculo Placa: ABC1D23 INCLUSÃO|Integração Pendente (Cliente)|Falha")});
    EXPECT_EQ(semSenha(), 0);
    EXPECT_EQ(status(), QStringLiteral("-"));

    // The driver's look-up unregistered: the credentials line, nothing asked for it, no row.
    fake_.setTrafegus({QStringLiteral("usuario.tf"), kSenhaTrafegus, QStringLiteral("101")});
    // The log rows go before the resource they refer to. Clearing the whole range also removes the
    // row of the refused login above.
    tests::execSql(QStringLiteral("delete from talmo_mat.integracao_log where id_integracao_recurso between 701 and 712;"
                                  "delete from talmo_mat.integracao_recurso where id_integracao_recurso = 704"));
    auto m = janela();
    ui::testing::click(m->btn_Envia);
    // The line speaks of the "login" resource although the one removed is the driver's look-up, so
    // the text does not tell which resource is absent.
    EXPECT_EQ(linha(*m, QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração")).second, kVermelhoTrafegus)
        << m->memoRetorno().toStdString();
    EXPECT_TRUE(pedidos(QStringLiteral("busca-motorista")).empty());
    EXPECT_TRUE(pedidos(QStringLiteral("viagem")).empty());
}

// With vehicle, driver, assistant and carrier all known, no registration is involved and what
// remains is the trip message itself.
TEST_F(MonitoramentoTrafegus, TheTripsStateTypeAndAnEmptyTrip)
{
    fake_.registerTrafegus(QStringLiteral("veiculo"), QStringLiteral("ABC1D23"), QStringLiteral("77"));
    fake_.registerTrafegus(QStringLiteral("motorista"), QStringLiteral("11122233344"), QStringLiteral("88"));
    fake_.registerTrafegus(QStringLiteral("ajudante"), QStringLiteral("55566677788"), QStringLiteral("89"));
    fake_.registerTrafegus(QStringLiteral("transportador"), QStringLiteral("72.345.678/0001-17"), QStringLiteral("99"));
    // One interstate invoice: type 2; a UTC clock writes "Z".
    tests::execSql(QStringLiteral("update talmo_mat.nota_saida set uf_dest = 'SP' where sequencial_nota_saida = 93002"));
    auto w = janela();
    // Replaced after FormShow() and still effective, since the clock is read during the send. Five
    // minutes before midnight on the last day of the year makes the ten minutes cross day, month
    // and year at once, and the 250 ms show that fractions are kept.
    w->relogioViagem = [] { return QDateTime(QDate(2026, 12, 31), QTime(23, 55, 1, 250), Qt::UTC); };
    ui::testing::click(w->btn_Envia);
    // Held by value: the parsed document is a temporary that ends with this statement, so a
    // reference into it would be left dangling.
    const sys::json::Value v = sys::json::parse(pedidos(QStringLiteral("viagem")).at(0).body).find(QStringLiteral("viagem"))->at(0);
    // Invoice 93001 still goes from MS to MS; one interstate invoice among the two is enough to
    // make the whole trip type 2.
    EXPECT_EQ(v.find(QStringLiteral("viag_ttra_codigo"))->text(), QStringLiteral("2"));
    EXPECT_EQ(v.find(QStringLiteral("viag_previsao_inicio"))->text(), QStringLiteral("2027-01-01T00:05:01.250Z"));
    EXPECT_EQ(v.find(QStringLiteral("viag_previsao_fim"))->text(), QStringLiteral("2027-01-01T23:55:01.250Z"));

    // No invoices: the empty trip is posted all the same; the service refuses it.
    tests::execSql(QStringLiteral("delete from talmo_fis.cte_viagem_pedido where id_cte_viagem = 9300;"
                                  "delete from talmo_mat.nota_saida where sequencial_romaneio = %1;"
                                  "update talmo_ven.romaneio set status_monitoramento = null where sequencial_romaneio = %1")
                       .arg(kRomaneioTrafegus));
    auto e = janela();
    // The steps are called directly, without the button, so that the exception thrown by the
    // insertion reaches the test. The field and the authentication are therefore set up by hand
    // first.
    e->actionButton = QStringLiteral("Envia");
    ASSERT_TRUE(e->Autenticacao(70, QStringLiteral("Authenticate")));
    EXPECT_THROW(e->InserirViagem(70, QStringLiteral("InserirViagem")), std::exception);
    // The earlier full trip was also posted to this fake; viagemEnviada() reads the last one,
    // which is the empty one.
    EXPECT_EQ(viagemEnviada(), QStringLiteral(R"({"viagem":[]})"));
    EXPECT_EQ(linha(*e, QStringLiteral("Atenção! Falha no Envio de Viagem - ")).first,
              QStringLiteral(R"(Atenção! Falha no Envio de Viagem - ["viagem: nenhuma viagem informada"])"));
    // This label differs from the registered name "InserirViagem" that was passed in, which is why
    // a failed insertion's row cannot be filed by it.
    EXPECT_EQ(e->vRecurso, QStringLiteral("enviarViagem"));
    EXPECT_EQ(e->vStatusCode, 400);
    EXPECT_EQ(status(), QStringLiteral("-"));
    EXPECT_FALSE(e->vViagemFaturada);
}

TEST_F(MonitoramentoTrafegus, ARefusedTripAndAnUpdateAnsweredWithoutItsStatus)
{
    // HTTP 200 alone does not count as acceptance: the answer has an empty trip code and an error
    // list, and the window has to treat it as refused.
    fake_.script(QStringLiteral("viagem"), QString(),
                 {RespostaTrafegus::reply(200, QStringLiteral(R"({"cod_viagem":"","error":[{"campo":"viag_pgpg_codigo"}]})"))});
    auto w = janela();
    ui::testing::click(w->btn_Envia);
    // The error array is shown as JSON text, just as it came, and the pair checks text and colour
    // together.
    EXPECT_EQ(linha(*w, QStringLiteral("viag_pgpg_codigo")), std::make_pair(QStringLiteral(R"([{"campo":"viag_pgpg_codigo"}])"),
                                                                           kVermelhoTrafegus));
    EXPECT_TRUE(w->vErro);
    EXPECT_FALSE(w->vViagemFaturada);
    EXPECT_EQ(log().last(), QStringLiteral("InserirViagem|InserirViagem Romaneio: 9300 INCLUSÃO|Integração Pendente (Falha)|Falha"));
    // Without a trip code there is nothing to make effective, so the update must not be sent.
    EXPECT_TRUE(pedidos(QStringLiteral("atualizar")).empty());
    EXPECT_EQ(status(), QStringLiteral("-"));

    // Refused with a client error: the failure label names no resource, so the row goes under the insertion's.
    fake_.script(QStringLiteral("viagem"), QString(),
                 {RespostaTrafegus::reply(422, QStringLiteral(R"({"error":["viag_pgpg_codigo inexistente"]})"))});
    auto c = janela();
    ui::testing::click(c->btn_Envia);
    EXPECT_EQ(linha(*c, QStringLiteral("Atenção! Falha no Envio de Viagem - ")).first,
              QStringLiteral(R"(Atenção! Falha no Envio de Viagem - ["viag_pgpg_codigo inexistente"])"));
    // Compare the situation with the refusal above: an error inside a 200 is filed as "Integração
    // Pendente (Falha)", this 422 as "ERRO DESCONHECIDO".
    EXPECT_EQ(log().last(), QStringLiteral("InserirViagem|InserirViagem Romaneio: 9300 INCLUSÃO|ERRO DESCONHECIDO|Falha"));
    EXPECT_EQ(status(), QStringLiteral("-"));

    // Accepted trip, update answered 200: the answer in red, its row with 200, the trip stays scheduled;
    // "Resolve" at 1 updates it.
    fake_.script(QStringLiteral("viagem"), QString(), {});
    // Two answers used in turn: the 200 goes to the update that follows the trip, the 201 to the
    // one "Resolve" sends later. The update succeeds with 201, so the 200 is a refusal here.
    fake_.script(QStringLiteral("atualizar"), QString(),
                 {RespostaTrafegus::reply(200, QStringLiteral(R"({"mensagem":["aguarde"]})")),
                  RespostaTrafegus::reply(201, QStringLiteral(R"({"mensagem":["ok"]})"))});
    auto u = janela();
    ui::testing::click(u->btn_Envia);
    EXPECT_EQ(status(), QStringLiteral("1")) << u->memoRetorno().toStdString();
    EXPECT_EQ(linha(*u, QStringLiteral("aguarde")), std::make_pair(QStringLiteral(R"({"mensagem":["aguarde"]})"), kVermelhoTrafegus));
    // The two columns disagree on purpose of the expectation: the situation says concluded, while
    // the message says "Falha".
    EXPECT_EQ(log().last(), QStringLiteral("AtualizarViagem|Efetivando viagem INCLUSÃO|Integração Concluida|Falha"));
    auto r = janela();
    ui::testing::click(r->btnCorrige);
    EXPECT_EQ(status(), QStringLiteral("2")) << r->memoRetorno().toStdString();
    // a second "Resolve" on the effective trip has nothing to send, and says so
    auto s = janela();
    ui::testing::click(s->btnCorrige);
    EXPECT_EQ(status(), QStringLiteral("2"));
    EXPECT_EQ(linha(*s, QStringLiteral("não há o que resolver")).first,
              QStringLiteral("Viagem já efetivada na Trafegus: não há o que resolver."))
        << s->memoRetorno().toStdString();
    // The two are the 200 and the 201 scripted above; the refused trips earlier in this test sent
    // no update.
    EXPECT_EQ(pedidos(QStringLiteral("atualizar")).size(), 2u) << "no update sent again";
}

TEST_F(MonitoramentoTrafegus, ALostTripAnswerIsAskedForByTheShipmentBeforeTheTripGoesAgain)
{
    fake_.registerTrafegus(QStringLiteral("veiculo"), QStringLiteral("ABC1D23"), QStringLiteral("77"));
    // Reads the send register, a table apart from the integration log, keyed by service and
    // shipment. It joins state and trip code, with "-" while no code is known.
    const auto registro = [] {
        return tests::queryValue(QStringLiteral("select situacao || ' ' || coalesce(identificador, '-')"
                                                " from talmo_mat.integracao_registro_envio"
                                                " where servico = 'Trafegus viagem' and chave = '%1'")
                                     .arg(kRomaneioTrafegus));
    };
    // dadosTrafegus() does not touch this table, so an entry for the same shipment from an earlier
    // test could otherwise be what registro() reads.
    tests::execSql(QStringLiteral("delete from talmo_mat.integracao_registro_envio"));
    fake_.script(QStringLiteral("viagem"), QString(), {RespostaTrafegus::drop()});
    auto w = janela();
    ui::testing::click(w->btn_Envia);
    EXPECT_NE(status(), QStringLiteral("2"));
    // The entry marks the trip as sent without an answer. It is what lets the next send tell a
    // lost answer from a trip that was not yet posted.
    EXPECT_EQ(registro(), QStringLiteral("enviado, sem resposta -"));
    EXPECT_EQ(pedidos(QStringLiteral("viagem")).size(), 1u);

    // The next send asks by the shipment, finds the trip the service made and posts nothing again.
    fake_.script(QStringLiteral("viagem"), QString(), {});
    auto p = janela();
    ui::testing::click(p->btn_Envia);
    EXPECT_EQ(status(), QStringLiteral("2")) << p->memoRetorno().toStdString();
    // Still one post in total. A second would have been refused by the service, which already
    // holds a trip for this shipment.
    EXPECT_EQ(pedidos(QStringLiteral("viagem")).size(), 1u);
    ASSERT_EQ(pedidos(QStringLiteral("busca-viagem")).size(), 1u);
    EXPECT_EQ(pedidos(QStringLiteral("busca-viagem")).at(0).route, QString::number(kRomaneioTrafegus));
    EXPECT_EQ(tests::queryValue(QStringLiteral("select id_viagem_trafegus from talmo_ven.romaneio where sequencial_romaneio = %1")
                                    .arg(kRomaneioTrafegus)),
              QStringLiteral("9001"));
    // The code learnt by asking closes the entry and is also stored on the shipment, so the update
    // can address trip 9001.
    EXPECT_EQ(registro(), QStringLiteral("conciliado 9001"));
}

TEST_F(MonitoramentoTrafegus, TheServiceRefusesASecondTripOfOneShipmentAndARepeatedRegistration)
{
    fake_.registerTrafegus(QStringLiteral("veiculo"), QStringLiteral("ABC1D23"), QStringLiteral("77"));
    auto w = janela();
    ui::testing::click(w->btn_Envia);
    ASSERT_EQ(status(), QStringLiteral("2")) << w->memoRetorno().toStdString();
    // The shipment sent again as new (its answer had come): the service holds its trip and says so.
    status(QString());
    auto s = janela();
    ui::testing::click(s->btn_Envia);
    EXPECT_FALSE(linha(*s, QStringLiteral("Viagem com código externo %1 já cadastrada (cod_viagem 9001)").arg(kRomaneioTrafegus))
                     .first.isEmpty())
        << s->memoRetorno().toStdString();
    // The first answer did arrive, so there is no unanswered send to ask about; the trip is posted
    // straight away and the service's refusal is shown. The test above has the opposite case.
    EXPECT_EQ(pedidos(QStringLiteral("busca-viagem")).size(), 0u);
}

TEST_F(MonitoramentoTrafegus, TheCancellationByTheTripsState)
{
    // One round of the cancellation: the state before, the service's scripted answer, the state
    // afterwards and the window's line. An empty line means that none is checked.
    struct Caso {
        QString status;
        RespostaTrafegus resposta;
        QString depois;
        QString linha; // what the window says
    };
    // At "0" and "3" no request is sent, so their answers go unused and the state stays. At "1" a
    // 201 leads to "3". At "2" a 200 is not a success: the state stays and the body is shown.
    const std::vector<Caso> casos{
        {QStringLiteral("0"), RespostaTrafegus::reply(201, QString()), QStringLiteral("0"), QString()},
        {QStringLiteral("1"), RespostaTrafegus::reply(201, QStringLiteral("{}")), QStringLiteral("3"),
         QStringLiteral("Viagem Cancelada com sucesso!")},
        {QStringLiteral("2"), RespostaTrafegus::reply(200, QStringLiteral(R"({"mensagem":["em trânsito"]})")), QStringLiteral("2"),
         QStringLiteral(R"({"mensagem":["em trânsito"]})")},
        {QStringLiteral("3"), RespostaTrafegus::reply(201, QString()), QStringLiteral("3"), QStringLiteral("Atenção, Viagem Cancelada")},
    };
    fake_.registerTrafegus(QStringLiteral("veiculo"), QStringLiteral("ABC1D23"), QStringLiteral("77"));
    // A trip the fake knows.
    status(QString());
    // A real send, so that the fake holds trip 9001 and the shipment stores its code; the rounds
    // below change only the state.
    janela()->btn_EnviaClick();
    for (const Caso& c : casos) {
        tests::execSql(QStringLiteral("update talmo_ven.romaneio set status_monitoramento = '%1' where sequencial_romaneio = %2")
                           .arg(c.status)
                           .arg(kRomaneioTrafegus));
        fake_.script(QStringLiteral("cancelar"), QString(), {c.resposta});
        const std::size_t antes = pedidos(QStringLiteral("cancelar")).size();
        auto w = janela();
        // Prepared before the click, because the confirmation is asked while the click is being
        // handled.
        session_->dialogs.answer(ui::mrYes, QStringLiteral("Atenção! Confirma o cancelamento?!"));
        ui::testing::click(w->btnCancela);
        EXPECT_EQ(status(), c.depois) << c.status.toStdString() << w->memoRetorno().toStdString();
        // The comparison adds 1 or 0: one more request for a trip at "1" or "2", none for the
        // others.
        EXPECT_EQ(pedidos(QStringLiteral("cancelar")).size(), antes + (c.status == QLatin1String("1") || c.status == QLatin1String("2")));
        if (!c.linha.isEmpty())
            EXPECT_FALSE(linha(*w, c.linha).first.isEmpty()) << c.status.toStdString() << w->memoRetorno().toStdString();
    }
    // Index 0 is the request of the round at "1", the first that sends one. Status 2 means cancel
    // here, while 1 in the update's body makes the trip effective.
    EXPECT_EQ(pedidos(QStringLiteral("cancelar")).at(0).body, QByteArray(R"( {"status_viagem": {"id_novo_status": 2}})"));
    EXPECT_EQ(pedidos(QStringLiteral("cancelar")).at(0).path, QStringLiteral("/trafegus/viagem/9001/cancelamento"));
}

TEST_F(MonitoramentoTrafegus, WithoutTheApplicationCodeNothingIsSent)
{
    // An empty file, a code with a letter and one of four digits; the code the other tests use is
    // 101.
    for (const QByteArray& ajuste : {QByteArray(), QByteArray("[Trafegus]\nApplicationCode=10a\n"),
                                     QByteArray("[Trafegus]\nApplicationCode=1010\n")}) {
        // Written before the window is created, so the window finds this text and not the one from
        // SetUp().
        ajustes_.escrever(ajuste);
        auto w = janela();
        ui::testing::click(w->btn_Envia);
        EXPECT_EQ(linha(*w, QStringLiteral("Atenção, código de aplicação Trafegus não configurado")).second, kVermelhoTrafegus)
            << ajuste.toStdString() << w->memoRetorno().toStdString();
        // Not an answer of the service, since no request was made; the window sets this value
        // itself.
        EXPECT_EQ(w->vStatusCode, 999);
    }
    EXPECT_TRUE(fake_.requests().empty());
    // One row for each of the three attempts, as the log is not cleared between them: the failure
    // is recorded even though nothing left the window.
    EXPECT_EQ(log().size(), 3);
}
