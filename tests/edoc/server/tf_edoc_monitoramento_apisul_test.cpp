// The document-server manager's trip hook over the real trip-monitoring window on the SMP road, against the
// SMP stand-in: the window's lines go to the manager's progress box, the window's own box stays empty.
#include "edoc/api/integracoes_faturamento.h"
#include "frame/routines/database_routines.h"
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "platform/ui/color_names.h"
#include "platform/ui/rich_log.h"
#include "tests/edoc/server/servidor_fixture.h"
#include "tests/integrations/data_base_suite.h"
#include "tests/peers/fake_apisul_smp.h"
#include <QFile>

namespace monitoramento_apisul_servidor_test {

using edoc::TF_eDoc;
using edoctest::ServerManagerTest;

class MonitoramentoApisulNoServidor : public ServerManagerTest {
protected:
    void SetUp() override
    {
        ServerManagerTest::SetUp();
        // The demo's SMP road (company 5), its shipment 4601 managed here under the manager's company.
        if (tests::queryValue(QStringLiteral("SELECT count(*) FROM talmo_ven.romaneio WHERE sequencial_romaneio = 4601")) == QLatin1String("0")) {
            // Loaded only when shipment 4601 is absent, so a database that already holds it does
            // not get the script twice. A failed open ends SetUp at once, and the test body is
            // then skipped.
            QFile demo(QStringLiteral(CTE_SOURCE_DIR "/database/demo/411_integracao_apisul.sql"));
            ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
            tests::execSql(QString::fromUtf8(demo.readAll()));
        }
        // Status '0' and a null integration id are the known start: the '7' and '1234/' checked at
        // the end can then only have been written by this test's own send.
        tests::execSql(QStringLiteral(
            "UPDATE talmo_ven.romaneio SET codigo_empresa = 901, status_monitoramento = '0', id_integracao_apisul = NULL"
            " WHERE sequencial_romaneio = 4601;"
            "UPDATE talmo_ven.parametros SET layout_integracao = 'A', id_api_apisul = 51, utiliza_monitoramento_viagem = 1,"
            " cnpj_embarcador_apisullog = '11222333000505' WHERE codigo_empresa = 901;"
            "DELETE FROM talmo_mat.integracao_registro_envio WHERE servico LIKE 'Apisul%'"));
        ajustes_.escrever("[Apisul]\nAddress=" + apisul_.address().toUtf8() + "\n");
        integrations::instalarMonitoramentoViagens();
    }
    void TearDown() override
    {
        // This hook lives outside the fixture object and would outlast the test, so it is emptied
        // here for the tests that follow.
        edoc::criacaoMonitoramentoViagens() = {};
        // Gives the shipment back to company 5. The row itself stays, so the next SetUp finds it
        // and skips the demo script.
        tests::execSql(QStringLiteral("UPDATE talmo_ven.romaneio SET codigo_empresa = 5 WHERE sequencial_romaneio = 4601;"
                                      "UPDATE talmo_ven.parametros SET layout_integracao = NULL, utiliza_monitoramento_viagem = 0"
                                      " WHERE codigo_empresa = 901"));
        ServerManagerTest::TearDown();
    }

    integrationstest::AjustesInstalacao ajustes_;
    peers::FakeApisulSmp apisul_{775533};
};

TEST_F(MonitoramentoApisulNoServidor, TheWindowsLinesAreTheManagersAndTheSmpIsStored)
{
    cteDaFilial(97181);
    lista(15, {97181});
    QStringList linhas;
    QList<QColor> cores;
    // This only registers the callback, which runs once gerenciarCTe shows the window. Lines and
    // colours are copied out because closing the window clears its log.
    whileServerShown([&](TF_eDoc& w) {
        frame::InsereClausulaIn(14, 4601);
        w.RichProgresso_->clear();
        w.enviarIntegracaoViagem();
        const QStringList l = w.RichProgresso_->lines();
        // Text and colour are added in step, so an index found in linhas is also valid in cores.
        for (int i = 0; i < l.size(); ++i) {
            linhas << l[i];
            cores << w.RichProgresso_->lineColor(i);
        }
    });
    manager()->gerenciarCTe();
    const QString texto = linhas.join(u'\n');
    const int enviando = int(linhas.indexOf(QStringLiteral("Enviando Romaneio:4601")));
    ASSERT_GE(enviando, 0) << texto.toStdString();
    const int inserido = int(linhas.indexOf(QStringLiteral("SMP Inserido")));
    // A missing line gives index -1, which fails here before cores[inserido] is read. Being
    // greater than enviando also proves the order: sending first, stored after.
    ASSERT_GT(inserido, enviando) << texto.toStdString();
    EXPECT_EQ(cores[inserido], ui::colorFromName(QStringLiteral("clGreen")));
    // The window's own box is empty: the manager's closing line carries nothing after "Erro: ".
    EXPECT_EQ(linhas.last(), QStringLiteral("Erro: ")) << texto.toStdString();
    // Exactly one insert request, so a shipment sent twice would fail here.
    EXPECT_EQ(apisul_.requests(QStringLiteral("InsereSMP")).size(), 1u);
    // Both columns are joined into one text; if either were NULL the whole result would be NULL
    // and the prefix would not match. What follows "1234/" is left open.
    EXPECT_TRUE(tests::queryValue(QStringLiteral("SELECT status_monitoramento || '|' || id_integracao_apisul FROM talmo_ven.romaneio"
                                                 " WHERE sequencial_romaneio = 4601"))
                    .startsWith(QStringLiteral("7|1234/")));
}

} // namespace monitoramento_apisul_servidor_test
