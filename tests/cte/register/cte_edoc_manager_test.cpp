// The register's e&Doc press through the real factory and the real native manager window.
#include "edoc/api/component_setup.h"
#include "edoc/api/install_windows.h"
#include "edoc/api/native_manager.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/sys/printers.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/page_control.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/cte_fixture.h"
#include "tests/sys/test_files.h"
#include <QPointer>
#include <QTemporaryDir>

namespace {

// Prepares what the manager window reads: component settings in a temporary folder, company 1's
// certificate path and two CTe categories. The settings folder and printer source are
// process-wide, so TearDown resets both.
class CteEdocManagerTest : public CteTest {
protected:
    void SetUp() override
    {
        CteTest::SetUp();
        edoc::installWindows();
        // An empty printer list makes the outcome independent of the printers installed on the
        // machine.
        sys::setPrinterNamesSource([] { return QStringList(); });
        // One settings file for each document kind, written before the folder is announced to the
        // managers.
        for (const char* name : {"nfeConfig.ini", "cteConfig.ini", "mdfeConfig.ini"})
            tests::writeFile(dir.filePath(QLatin1String(name)), "[Componente]\r\nAmbiente=1\r\n");
        edoc::setPastaConfiguracaoComponentes(dir.path());
        // The test reads this certificate path back from the CTe component. The categories differ
        // in documento_manual: 0 for 9901, 1 for 9902.
        exec(QStringLiteral(
            "UPDATE talmo_nfe.parametros SET caminho_certificado = '/certificados/empresa1.pfx' WHERE codigo_empresa = 1;"
            "INSERT INTO talmo_fis.categoria_cte (id_categoria_cte, descricao, documento_manual)"
            " VALUES (9901, 'NORMAL', 0), (9902, 'MANUAL', 1)"));
    }
    void TearDown() override
    {
        // Lets deferred deletions finish while the settings and the connection are still in place.
        ui::testing::processEvents();
        edoc::setPastaConfiguracaoComponentes({});
        sys::setPrinterNamesSource({});
        // The CTes are detached first, so none is left naming a deleted category. This needs the
        // connection, so it precedes the base tear-down.
        exec(QStringLiteral("UPDATE talmo_fis.cte SET id_categoria_cte = NULL WHERE id_categoria_cte IN (9901, 9902);"
                            "DELETE FROM talmo_fis.categoria_cte WHERE id_categoria_cte IN (9901, 9902)"));
        CteTest::TearDown();
    }
    QTemporaryDir dir;
};

TEST_F(CteEdocManagerTest, TheRegistersPressOpensTheManagerOnTheTickedCteWithTheCompanysComponents)
{
    addCte(9921, {{QStringLiteral("numero_documento"), QStringLiteral("1")},
                  {QStringLiteral("id_categoria_cte"), QStringLiteral("9901")}});
    addCte(9922, {{QStringLiteral("numero_documento"), QStringLiteral("2")},
                  {QStringLiteral("id_categoria_cte"), QStringLiteral("9902")}});
    // Has no category and stays unticked, so it must not appear in the manager's list.
    addCte(9923, {{QStringLiteral("numero_documento"), QStringLiteral("3")}});
    auto w = openRegister();
    // Ticks 9921 and 9922 by skipping 9923.
    for (int r = 0; r < w->cxgCTeDBTableView1->rowCount(); ++r)
        if (w->cxgCTeDBTableView1->rowValue(r, QStringLiteral("ID_CTE")).toLongLong() != 9923)
            w->cxgCTeDBTableView1->toggleCheck(r, w->cxgCTeDBTableView1->columnByField(QStringLiteral("SEL")));

    // The QPointer turns null when the window is destroyed, which is how its release is checked.
    // The other values are copied out because the window cannot be read after the press.
    QPointer<edoc::TF_eDoc_Nativo> manager;
    QString cnpj, uf, certificado, aba;
    QList<QPair<qint64, int>> linhas;
    // The company's certificate file is not on this machine: the expiry warning says so.
    session->dialogs.answer(ui::mrOk, QStringLiteral("Não foi possível localizar o certificado digital."));
    // Runs inside the B_eDoc press, while the manager is shown modally.
    session->modal.once("TF_eDoc_Nativo", [&](ui::Form& f) {
        auto& m = static_cast<edoc::TF_eDoc_Nativo&>(f);
        manager = &m;
        cnpj = m.spdCTe().CNPJ();
        uf = m.spdCTe().UF();
        certificado = m.spdCTe().CaminhoCertificado();
        aba = m.PageControl1->activePage()->name();
        for (int r = 0; r < m.cxGridDBTCTeAvulso->rowCount(); ++r)
            linhas << qMakePair(m.cxGridDBTCTeAvulso->rowValue(r, QStringLiteral("ID_CTE")).toLongLong(),
                                m.cxGridDBTCTeAvulso->rowValue(r, QStringLiteral("SEL")).toInt());
        // Leaves through the window's own exit handler so that the modal call, and with it the
        // press, can return.
        m.B_SairClick();
    });
    w->B_eDoc->click();
    EXPECT_EQ(cnpj, QStringLiteral("11222333000181"));
    EXPECT_EQ(uf, QStringLiteral("MS"));
    EXPECT_EQ(certificado, QStringLiteral("/certificados/empresa1.pfx"));
    EXPECT_EQ(aba, QStringLiteral("TabSheetCTe"));
    // closed by the press, so listed; the manual category's typing CTe unticked
    EXPECT_EQ(linhas, (QList<QPair<qint64, int>>{{9921, 1}, {9922, 0}}));
    // The window's deletion may wait for the event loop, so events are processed before the
    // pointer is checked.
    ui::testing::processEvents();
    EXPECT_TRUE(manager.isNull());
    EXPECT_EQ(edoc::activeNativeManager(), nullptr);
}

} // namespace
