// The document-server manager's MDFe tab: the service status, against the fake document server on 127.0.0.1.
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/timer.h"
#include "tests/edoc/server/servidor_fixture.h"

namespace {

using edoctest::ServerManagerTest;
using edoc::TF_eDoc;

class ServidorMDFe : public ServerManagerTest {
protected:
    void SetUp() override
    {
        ServerManagerTest::SetUp();
        servidorDaEmpresa();
        mdfe(97160);
    }
    void TearDown() override
    {
        tests::execSql(QStringLiteral("DELETE FROM talmo_fis.mdfe WHERE id_mdfe = 97160"));
        ServerManagerTest::TearDown();
    }
    void naAbaMDFe(std::function<void(TF_eDoc&)> look)
    {
        whileServerShown(std::move(look));
        lista(16, {97160});
        manager()->gerenciarMDFe();
    }
};

// A status asked after an operation (the entry's status waits for it) takes away only its own lines: the
// operation's result stays for the user to read.
TEST_F(ServidorMDFe, TheStatusLeavesTheLinesOfAnOperationBeforeIt)
{
    naAbaMDFe([&](TF_eDoc& w) {
        w.RichProgresso_->clear();
        w.exibirLog(QStringLiteral("Documento não encontrado: 5000"), ui::colorFromName(QStringLiteral("clRed")));
        w.btnAtualizaStatus->setEnabled(true);
        w.atualizarStatusMDFe();
        EXPECT_EQ(w.RichProgresso_->lines(), QStringList{QStringLiteral("Documento não encontrado: 5000")});
        EXPECT_EQ(w.RichProgresso_->lineColor(0), ui::colorFromName(QStringLiteral("clRed")));
    });
}

TEST_F(ServidorMDFe, TheStatusFillsTheLabelsAndTheModeInAnyLetterCase)
{
    const struct {
        const char* modo;
        int ambiente;
        const char* rotuloAmbiente;
        int item;
        bool motivo;
    } casos[] = {
        {"NORMAL", 2, "Homologação", 0, false},
        {"CONTINGENCIA", 1, "Produção", 1, true},
        {"Normal", 2, "Homologação", 0, false},
    };
    naAbaMDFe([&](TF_eDoc& w) {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.modo);
            fake->setMode(QStringLiteral("mdfe"), QLatin1String(c.modo));
            fake->setEnvironment(c.ambiente);
            const int antes = fake->count(QStringLiteral("mdfe"), QStringLiteral("status"));
            w.btnAtualizaStatus->setEnabled(true);
            w.atualizarStatusMDFe();
            EXPECT_EQ(fake->count(QStringLiteral("mdfe"), QStringLiteral("status")), antes + 1);
            EXPECT_EQ(w.lblAmbiente->caption(), QString::fromUtf8(c.rotuloAmbiente));
            EXPECT_EQ(w.lblSefaz->caption(), QStringLiteral("Serviço em Operação"));
            EXPECT_EQ(w.comboModo->itemIndex(), c.item);
            EXPECT_EQ(w.GroupBoxMotivoContingencia->visible(), c.motivo);
            EXPECT_TRUE(w.TimerAtualizaStatus->enabled());
            EXPECT_TRUE(w.RichProgresso_->lines().join(QString()).trimmed().isEmpty());
            // Asked again before the timer gives the button back: no second request.
            w.atualizarStatusMDFe();
            EXPECT_EQ(fake->count(QStringLiteral("mdfe"), QStringLiteral("status")), antes + 1);
        }
        // the closing and the export shown, the further driver hidden on this tab
        EXPECT_TRUE(w.btnEncerra->visible());
        EXPECT_TRUE(w.btnExporta->visible());
        EXPECT_FALSE(w.btnInserirCondutor->visible());
    });
    EXPECT_TRUE(fake->problems().isEmpty()) << fake->problems().join('\n').toStdString();
}

} // namespace
