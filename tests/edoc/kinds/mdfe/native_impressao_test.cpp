// "Imprime" and "Preview" on the native manager's MDFe tab: the DAMDFE of each manifest authorised, closed,
// cancelled or issued in contingency, printed on the printer the dialog gives or merged into "MDFe…pdf" and
// opened; the others named in the closing message.
#include "platform/sys/desktop.h"
#include "platform/ui/button.h"
#include "tests/edoc/abastecimento_janela.h"
#include "tests/edoc/kinds/mdfe/envio_mdfe_fixture.h"
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using edoc::TF_eDoc_Nativo;
using edoctest::EnvioMDFeTest;
namespace ab = edoctest::abastecimento;

class ImpressaoMDFeTest : public EnvioMDFeTest {
protected:
    void SetUp() override
    {
        EnvioMDFeTest::SetUp();
        ab::impressoraDeTeste(pasta.path());
        ab::abridorDeTeste(pasta.path());
        sys::setPrinterNamesSource([] { return QStringList{QStringLiteral("Epson")}; });
    }
    void TearDown() override
    {
        exec(QStringLiteral("DELETE FROM talmo_fis.mdfe WHERE id_mdfe = 603"));
        sys::Desktop::setPrintCommand({});
        sys::Desktop::setOpenCommand({});
        sys::setPrinterNamesSource({});
        EnvioMDFeTest::TearDown();
    }
    QString arquivoDe(const char* nome) const { return QDir(pasta.path()).filePath(QLatin1String(nome)); }
    QString registro() const { return QString::fromUtf8(tests::readFile(arquivoDe("registro"))); }
    QTemporaryDir pasta;
};

// Three manifests: "A", "D" in normal emission, "D" in contingency (form 2, its file kept): two DAMDFE printed
// on the window's printer and two previewed; the one in typing named, the others said printed.
TEST_F(ImpressaoMDFeTest, TheAuthorisedAndTheContingencyManifestsPrintAndTheOneInTypingIsNamed)
{
    naJanelaMDFe({601, 602}, [&](TF_eDoc_Nativo& w) { ui::testing::click(w.btnEnvia); });
    ASSERT_EQ(mdfe(601, "situacao"), QStringLiteral("A"));
    ASSERT_EQ(mdfe(602, "situacao"), QStringLiteral("A"));
    // 603: a copy of 601 in typing, without its file; 602 back in typing in contingency, its file kept
    exec(QStringLiteral("INSERT INTO talmo_fis.mdfe SELECT (jsonb_populate_record(m, jsonb_build_object('id_mdfe', 603,"
                        " 'numero_mdfe', 603, 'situacao', 'D', 'arquivo_mdfe', NULL, 'chave_acesso', NULL))).*"
                        " FROM talmo_fis.mdfe m WHERE id_mdfe = 601;"
                        "UPDATE talmo_fis.mdfe SET situacao = 'D', forma_emissao = 2 WHERE id_mdfe = 602"));
    const QString aviso = QStringLiteral("Os Documentos 603 não serão impressos pois não se encontram Autorizados, Cancelados "
                                         "ou Denegados!\rOS outros Documentos Selecionados foram %1!");
    naJanelaMDFe({601, 602, 603}, [&](TF_eDoc_Nativo& w) {
        w.FNomeImpressora = QStringLiteral("Epson");
        session->dialogs.answer(ui::mrOk, aviso.arg(QStringLiteral("impressos")));
        ui::testing::click(w.btnImprime);
        session->dialogs.answer(ui::mrOk, aviso.arg(QStringLiteral("visualizados")));
        ui::testing::click(w.btnPreview);
        EXPECT_TRUE(w.btnImprime->enabled());
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_TRUE(registro().startsWith(QStringLiteral("-d|Epson|"))) << registro().toStdString();
    const QString impresso = ab::textoPdf(arquivoDe("impresso.pdf"));
    EXPECT_EQ(ab::paginasPdf(arquivoDe("impresso.pdf")), 2);
    EXPECT_TRUE(impresso.contains(QStringLiteral("DAMDFE"))) << impresso.toStdString();

    // the preview: the merged file of the temporary folder, named "MDFe" + ddMMyyyyhhmmss + ".pdf"
    const QString aberto = QString::fromUtf8(tests::readFile(arquivoDe("abertos"))).trimmed();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/MDFe\\d{14}\\.pdf$")).match(aberto).hasMatch()) << aberto.toStdString();
    EXPECT_EQ(ab::paginasPdf(arquivoDe("aberto.pdf")), 2);
    QString grupos;
    for (int i = 0; i < 44; i += 4)
        grupos += chaveMDFe(602).mid(i, 4) + u' ';
    EXPECT_TRUE(ab::textoPdf(arquivoDe("aberto.pdf")).simplified().contains(grupos.trimmed()));
}

// Everything printable: the print says so; nothing selected: the warning, nothing printed.
TEST_F(ImpressaoMDFeTest, AllPrintedSaysSoAndNothingSelectedWarns)
{
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) { ui::testing::click(w.btnEnvia); });
    ASSERT_EQ(mdfe(601, "situacao"), QStringLiteral("A"));
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("Documentos impressos na impressora padrão!"));
        ui::testing::click(w.btnImprime);
        ui::testing::click(w.btnPreview); // no message when all were shown
        w.b_DesmarcarTodosClick();
        session->dialogs.answer(ui::mrOk, QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"));
        ui::testing::click(w.btnImprime);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(ab::paginasPdf(arquivoDe("impresso.pdf")), 1);
    EXPECT_EQ(ab::paginasPdf(arquivoDe("aberto.pdf")), 1);
}

} // namespace
