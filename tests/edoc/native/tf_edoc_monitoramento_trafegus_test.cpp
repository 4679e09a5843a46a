// The native manager's trip hook over the real trip-monitoring window, against the risk-management provider's
// fake: the window's lines reach the manager's progress box and its "invoiced trip" answer is read back.
#include "edoc/api/integracoes_faturamento.h"
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "platform/ui/color_names.h"
#include "platform/ui/rich_log.h"
#include "tests/edoc/native/native_manager_fixture.h"
#include "tests/integrations/data_base_suite.h"
#include "tests/integrations/monitoring/trafegus_dados.h"
#include "tests/peers/fake_trip_monitoring.h"

namespace monitoramento_gerenciador_test {

using edoc::TF_eDoc_Nativo;

// Drives one shipment through the manager's trip integration twice, once accepted by the
// provider's fake and once refused. SetUp seeds the shipment, its invoices and a CTe, passe() runs
// the integration while the window is modal and returns the progress lines tagged by colour, and
// estado() reads back what the shipment row holds afterwards. The tests check both the box and the
// row, so a message that disagrees with the database is caught. kRomaneio ties the seeded rows,
// the list entry and the cleanup together.
const QColor kVerdeGerenciador = ui::colorFromName(QStringLiteral("clGreen"));
const QColor kVermelhoGerenciador = ui::colorFromName(QStringLiteral("clRed"));
constexpr int kRomaneio = 97380;

class MonitoramentoNoGerenciador : public edoctest::NativeManagerTest {
protected:
    void SetUp() override
    {
        NativeManagerTest::SetUp();
        // The code 101 here and the password handed to dadosTrafegus below repeat what setTrafegus
        // gives the fake, so they have to be changed together.
        ajustes_.escrever("[Trafegus]\nApplicationCode=101\n");
        fake_.setTrafegus({QStringLiteral("usuario.tf"), QStringLiteral("senha-tf"), QStringLiteral("101")});
        integrationstest::dadosTrafegus(fake_.address(), QStringLiteral("senha-tf"),
                                        QStringLiteral("RUA DO GALPAO CENTRAL"), kRomaneio, 901);
        // A single arg() fills both %1 marks. The status starts at '0', the value the refusal test
        // expects to find untouched.
        tests::execSql(QStringLiteral("UPDATE talmo_ven.parametros SET utiliza_nfe = 1, utiliza_monitoramento_viagem = 1"
                                      " WHERE codigo_empresa = 901;"
                                      "UPDATE talmo_mat.nota_saida SET situacao = 'I' WHERE sequencial_romaneio = %1;"
                                      "UPDATE talmo_ven.romaneio SET status_monitoramento = '0' WHERE sequencial_romaneio = %1")
                           .arg(kRomaneio));
        integrations::instalarMonitoramentoViagens();
        frame::InsereClausulaIn(14, kRomaneio);
        // A document for the manager to manage.
        cte(97381, QStringLiteral("D"), 1);
        // passe() enters through gerenciarCTe, which warns and shows no window when list 15 yields
        // no row.
        lista(15, {97381});
        nota(97381, 901);
        tests::execSql(QStringLiteral("INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida,"
                                      " id_nota_fiscal, sequencial_romaneio, situacao, id_entidade)"
                                      " VALUES (97381, 901, 97381, 97381, %1, 'I', 9204)")
                           .arg(kRomaneio));
        frame::InsereClausulaIn(1, 97381);
    }
    void TearDown() override
    {
        // The hook is global to the process, so it is emptied here to keep the real window out of
        // later tests.
        edoc::criacaoMonitoramentoViagens() = {};
        frame::LimpaClausulaIn(1);
        // Dependent rows go first: the trip's links before the trip, the invoices and orders
        // before the shipment.
        tests::execSql(QStringLiteral("DELETE FROM talmo_fis.cte_viagem_pedido WHERE id_cte_viagem = 9300;"
                                      "DELETE FROM talmo_fis.cte_viagem WHERE id_cte_viagem = 9300;"
                                      "UPDATE talmo_fis.cte SET situacao = 'D' WHERE id_cte = 9300;"
                                      "DELETE FROM talmo_fis.cte WHERE id_cte = 9300;"
                                      "DELETE FROM talmo_mat.nota_saida WHERE sequencial_romaneio = %1;"
                                      "DELETE FROM talmo_ven.pedido WHERE sequencial_romaneio = %1;"
                                      "DELETE FROM talmo_ven.romaneio WHERE sequencial_romaneio = %1")
                           .arg(kRomaneio));
        NativeManagerTest::TearDown();
    }
    // The action is registered before gerenciarCTe opens the window and runs it, so linhas is
    // filled by the time that call returns.
    QStringList passe()
    {
        QStringList linhas;
        whileShown([&](TF_eDoc_Nativo& w) {
            // Emptying the box first makes index 0 the integration's own first line.
            w.RichProgresso_->clear();
            w.enviarIntegracaoViagem();
            const QStringList l = w.RichProgresso_->lines();
            // The colour becomes a prefix: green is "v ", red is "r ", and whatever else is "p ".
            // A red "Erro: x" is returned as "r Erro: x".
            for (int i = 0; i < l.size(); ++i)
                linhas << (w.RichProgresso_->lineColor(i) == kVerdeGerenciador      ? QStringLiteral("v ")
                           : w.RichProgresso_->lineColor(i) == kVermelhoGerenciador ? QStringLiteral("r ")
                                                                                   : QStringLiteral("p "))
                              + l[i];
        });
        manager()->gerenciarCTe();
        return linhas;
    }
    // In SQL a null makes the whole concatenation null, hence the '-' for each side: status 0
    // without a trip id reads "0|-".
    static QString estado()
    {
        return tests::queryValue(QStringLiteral("SELECT COALESCE(status_monitoramento, '-') || '|' || COALESCE(id_viagem_trafegus::text, '-')"
                                                " FROM talmo_ven.romaneio WHERE sequencial_romaneio = %1")
                                     .arg(kRomaneio));
    }

    integrationstest::AjustesInstalacao ajustes_;
    peers::FakeTripMonitoring fake_{{QStringLiteral("OPER"), QStringLiteral("pf"), QStringLiteral("uuid")},
                                    {QStringLiteral("rx"), QStringLiteral("rx")}};
};

TEST_F(MonitoramentoNoGerenciador, AnInvoicedTripIsTheManagersGreenLineWithTheWindowsOwn)
{
    const QStringList linhas = passe();
    const QString texto = linhas.join(u'\n');
    EXPECT_EQ(linhas.value(0), QStringLiteral("p Iniciando Integração"));
    EXPECT_TRUE(linhas.contains(QStringLiteral("v Envio da Integração Concluída!"))) << texto.toStdString();
    // The window's own lines come after it, in the manager's box.
    EXPECT_TRUE(texto.contains(QStringLiteral("Executando Autenticação"))) << texto.toStdString();
    // Exactly one trip request: neither skipped nor sent twice.
    EXPECT_EQ(fake_.count(QStringLiteral("viagem")), 1);
    EXPECT_EQ(estado().section(u'|', 0, 0), QStringLiteral("2")) << texto.toStdString();
    // Only the presence of a trip id is checked, not its value.
    EXPECT_NE(estado().section(u'|', 1, 1), QStringLiteral("-"));
}

TEST_F(MonitoramentoNoGerenciador, ARefusedTripIsTheShipmentsRedErrorLine)
{
    // The answer has to be scripted before passe(), which sends the request.
    fake_.script(QStringLiteral("viagem"), QString(),
                 {peers::FakeTripMonitoring::Answer::reply(400, QStringLiteral(R"({"error":["Placa sem rastreador"]})"))});
    const QStringList linhas = passe();
    const QString texto = linhas.join(u'\n');
    const QStringList erros = linhas.filter(QStringLiteral("r Erro: "));
    // An assertion that stops the test, since the later checks mean little without exactly one
    // error line.
    ASSERT_EQ(erros.size(), 1) << texto.toStdString();
    EXPECT_FALSE(linhas.contains(QStringLiteral("v Envio da Integração Concluída!")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Placa sem rastreador"))) << texto.toStdString();
    // A refusal leaves the row as SetUp made it: status '0' and no trip id.
    EXPECT_EQ(estado(), QStringLiteral("0|-"));
}

} // namespace monitoramento_gerenciador_test
