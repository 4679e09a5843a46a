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
#include "tests/edoc/kinds/nfce/pdv_demo_fixture.h"
#include <gtest/gtest.h>

namespace {


class NfceJanelasTest : public nfcetest::PdvDemoTest {
protected:
    void SetUp() override { abrirPdv(QStringLiteral("nfce_janelas"), 2); }
    void TearDown() override { fecharPdv(); }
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

};

TEST_F(NfceJanelasTest, BothWindowsGiveTheSameTextForTheSameCoupon)
{
    const int id = copia(); // the windows open on a CTe of the company
    QStringList nativo, servidor;
    QString rotuloNativo, rotuloServidor;
    naJanelaPdv(true, id, [&](edoc::TF_eDoc_Base& w) { nativo = texto(w, rotuloNativo); });
    naJanelaPdv(false, id, [&](edoc::TF_eDoc_Base& w) { servidor = texto(w, rotuloServidor); });
    EXPECT_EQ(rotuloNativo, QStringLiteral("Homologação"));
    EXPECT_EQ(rotuloServidor, QStringLiteral("Homologação"));
    ASSERT_GT(nativo.size(), 100);
    EXPECT_EQ(nativo, servidor);
    EXPECT_TRUE(nativo.contains(QStringLiteral("Impressora=CAIXA01")));
    EXPECT_TRUE(servidorPdv->problems().isEmpty()) << servidorPdv->problems().join(u';').toStdString();
}

} // namespace
