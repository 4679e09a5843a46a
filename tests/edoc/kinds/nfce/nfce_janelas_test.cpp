// Both managers, opened on the demo company, build the same coupon text through their own connection to the
// point of sale's document server (the fake one), each from its own environment label.
#include "edoc/api/component_setup.h"
#include "edoc/api/install_windows.h"
#include "edoc/conexao/conexao_pdv.h"
#include "edoc/kinds/nfce/nfce_tx2_builder.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "edoc/server/tf_edoc.h"
#include "platform/db/database.h"
#include "platform/ui/label.h"
#include "tests/edoc/demo_cte_fixture.h"
#include "tests/edoc/native/envio_cte_ambiente.h"
#include "tests/peers/fake_document_server.h"
#include "tests/peers/fake_tax_authority.h"
#include "tests/sys/test_files.h"
#include "tests/edoc/kinds/nfce/pdv_na_conexao.h"
#include <gtest/gtest.h>

namespace {

const QString kCnpjJanelas = QStringLiteral("11222333000181");

class NfceJanelasTest : public edoctest::DemoCTeTest {
protected:
    void SetUp() override
    {
        abrirBanco(QStringLiteral("nfce_janelas"));
        pdv = std::make_unique<nfcetest::PdvNaConexao>(*conn);
        oldSettings = qgetenv("CTE_INSTALLATION_SETTINGS");
        qputenv("CTE_INSTALLATION_SETTINGS",
                tests::writeFile(tmp.filePath(QStringLiteral("installation.ini")),
                                 QByteArray("[DocumentServer]\r\nConnectTimeout=2\r\nReplyTimeout=2\r\n"))
                    .toLocal8Bit());
        servidorPdv = std::make_unique<peers::FakeDocumentServer>(
            peers::ManagerAccount{kCnpjJanelas, QStringLiteral("DEMO"), QStringLiteral("demo.edoc"),
                                  QStringLiteral("demo-edoc-2026")},
            QStringLiteral("|"));
        exec(QStringLiteral("UPDATE talmo_pdv.parametros SET edoc_porta = %1 WHERE codigo_empresa = 1").arg(servidorPdv->port()));
        edoc::installWindows();
        abrirSessao();
    }
    void TearDown() override
    {
        fecharSessao();
        edoc::setPastaConfiguracaoComponentes({});
        qputenv("CTE_INSTALLATION_SETTINGS", oldSettings);
        exec(QStringLiteral("UPDATE talmo_pdv.parametros SET edoc_porta = 18089 WHERE codigo_empresa = 1"));
        servidorPdv.reset();
        pdv.reset();
        fecharBanco();
    }
    // The coupon's text as the window builds it once the point of sale set its connection up.
    static QStringList texto(edoc::TF_eDoc_Base& w, QString& rotulo)
    {
        w.conexao().setarParametrosEDocNFCe(1, edoc::tcDBE, edoc::oePDV, 1);
        rotulo = w.lblAmbiente->caption();
        edoc::TNFCe d;
        d.id_NFCe = 3101;
        edoc::gerarTX2NFCe(d, edoc::contextoTX2NFCe(w));
        return d.NFCe;
    }

    std::unique_ptr<nfcetest::PdvNaConexao> pdv;
    std::unique_ptr<peers::FakeDocumentServer> servidorPdv;
    QByteArray oldSettings;
};

TEST_F(NfceJanelasTest, BothWindowsGiveTheSameTextForTheSameCoupon)
{
    const int id = copia(); // the windows open on a CTe of the company
    QStringList nativo, servidor;
    QString rotuloNativo, rotuloServidor;
    {
        peers::FakeTaxAuthority autoridade;
        edoctest::AmbienteEnvio ambiente(autoridade.baseUrl());
        exec(ambiente.sqlEmpresa() + QStringLiteral("; UPDATE talmo_nfe.parametros SET mensageiro = 'N' WHERE codigo_empresa = 1"));
        edoc::setPastaConfiguracaoComponentes(ambiente.pasta());
        naJanela<edoc::TF_eDoc_Nativo>(*session, "TF_eDoc_Nativo", {id}, [&](edoc::TF_eDoc_Nativo& w) {
            nativo = texto(w, rotuloNativo);
        });
        edoc::setPastaConfiguracaoComponentes({});
    }
    {
        peers::FakeDocumentServer manager(
            peers::ManagerAccount{kCnpjJanelas, QStringLiteral("GRUPO1"), QStringLiteral("usuario.edoc"),
                                  QStringLiteral("s3nha-janelas")},
            QStringLiteral("|"));
        manager.setCertificateExpiry(QDateTime::currentDateTime().addDays(365), kCnpjJanelas);
        exec(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = 'M', edoc_host = '127.0.0.1', edoc_porta = %1,"
                            " edoc_grupo = 'GRUPO1', edoc_usuario = 'usuario.edoc', edoc_senha = 's3nha-janelas',"
                            " edoc_delimitador = '|' WHERE codigo_empresa = 1")
                 .arg(manager.port()));
        naJanela<edoc::TF_eDoc>(*session, "TF_eDoc", {id}, [&](edoc::TF_eDoc& w) { servidor = texto(w, rotuloServidor); });
    }
    EXPECT_EQ(rotuloNativo, QStringLiteral("Homologação"));
    EXPECT_EQ(rotuloServidor, QStringLiteral("Homologação"));
    ASSERT_GT(nativo.size(), 100);
    EXPECT_EQ(nativo, servidor);
    EXPECT_TRUE(nativo.contains(QStringLiteral("Impressora=CAIXA01")));
    EXPECT_TRUE(servidorPdv->problems().isEmpty()) << servidorPdv->problems().join(u';').toStdString();
}

} // namespace
