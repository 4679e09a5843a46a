// The editor on a CTe of a fresh demo database, as a user opens it with "Altera", and its picture.
#include "platform/db/query.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/db_text.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

using namespace ui::testing;

namespace {

class CteEditorDemoTest : public CteEditorTest {
protected:
    void SetUp() override
    {
        banco_ = QStringLiteral("t_cte_editor_demo_%1").arg(getpid());
        ASSERT_EQ(
            QProcess::execute(QStringLiteral(CTE_SOURCE_DIR "/database/create-db"), {banco_, QStringLiteral("--demo")}),
            0);
        conn = std::make_unique<db::Connection>(QStringLiteral("dbname=") + banco_);
        conn->execScript(
            QStringLiteral("SET ROLE talmo_user; CALL talmo.set_nls_parameters(); CALL pkg_talmo.set_empresa(1)"));
        frame::DBSync(conn.get());
        session = std::make_unique<UiSession>();
    }
    void TearDown() override
    {
        CteTest::TearDown();
        QProcess::execute(QStringLiteral("dropdb"), {QStringLiteral("--if-exists"), banco_});
    }
    // Where the pictures go: $CTE_TEST_PICTURES when set (to look at them), else a folder of the test's own.
    QString picture(const QString& name)
    {
        const QString kept = qEnvironmentVariable("CTE_TEST_PICTURES");
        if (!kept.isEmpty()) {
            QDir().mkpath(kept);
            return QDir(kept).filePath(name);
        }
        return pasta_.filePath(name);
    }

    QString banco_;
    QTemporaryDir pasta_;
};

TEST_F(CteEditorDemoTest, ATypedDemoCteOpensWithItsDataOnEveryTab)
{
    auto w = openRegister();
    ASSERT_TRUE(idSet(*w).contains(1));
    altera(*w, 1, [&](cte::TF_CteDetalhe& ed) {
        processEvents();
        // at its opening size every top tab shows, without scroll arrows
        EXPECT_GE(ed.pcPrincipal->width(), ed.pcPrincipal->tabsWidth());
        grab(&ed, picture(QStringLiteral("cte_editor_abertura.png")));
        EXPECT_EQ(ed.txtEmitenteRazaoSocial->caption(), QStringLiteral("TRANSPORTES DEMONSTRACAO LTDA"));
        EXPECT_TRUE(ed.lcbEmpresa->text().contains(QStringLiteral("TRANSPORTES DEMONSTRACAO LTDA")));
        EXPECT_EQ(ed.txtDescCategoria->caption(), QStringLiteral("FRETE RODOVIARIO"));
        EXPECT_EQ(ed.dbeNumeroNota->text(), QStringLiteral("1001"));
        EXPECT_EQ(ed.dbeModal->text(), QStringLiteral("Rodoviário"));
        EXPECT_EQ(ed.dbeTipoServico->text(), QStringLiteral("Normal"));
        EXPECT_EQ(ed.dbeFinalidadeEmissao->text(), QStringLiteral("CT-e Normal"));
        EXPECT_EQ(ed.dbeFormaPagamento->text(), QStringLiteral("Pago"));
        EXPECT_EQ(ed.txtRota->caption(), QStringLiteral("DOURADOS - SAO PAULO"));
        EXPECT_EQ(ed.Q_CteCarga->recordCount(), 2);
        EXPECT_EQ(ed.Q_CteServicoComponente->recordCount(), 2);
        EXPECT_EQ(ed.Q_CteDocumentosNFe->recordCount(), 1);
        EXPECT_EQ(ed.Q_CteVeiculo->recordCount(), 2);
        EXPECT_TRUE(ed.TabSheetCobranca->tabVisible());
        EXPECT_EQ(ed.b_Fechar->caption(), QStringLiteral("Liberar Emissão"));
        const QImage geral = grab(&ed, picture(QStringLiteral("cte_editor_geral.png")));
        EXPECT_FALSE(isBlank(geral));
        // as wide as its tabs need (at least the designed 900), 589 high
        EXPECT_GE(geral.width(), 900);
        EXPECT_EQ(geral.height(), 589);

        selectPage(ed.tbsObservacao);
        EXPECT_EQ(ed.pcPrincipal->activePage(), ed.tbsObservacao);
        EXPECT_EQ(ed.memObservacoesGerais->text(), QStringLiteral("CTe de demonstração 1001."));
        EXPECT_FALSE(isBlank(grab(&ed, picture(QStringLiteral("cte_editor_observacao.png")))));
        selectPage(ed.tbsServicosImpostos);
        selectPage(ed.tbsImpostosGeral);
        selectPage(ed.tbDifal);
        EXPECT_EQ(ed.pcPrincipal->activePage(), ed.tbsServicosImpostos);
        EXPECT_EQ(ed.pgcImpostos->activePage(), ed.tbDifal);
        grab(&ed, picture(QStringLiteral("cte_editor_difal.png")));
        closeEditor(ed);
    });
    // a released one is closed for input
    altera(*w, 2, [&](cte::TF_CteDetalhe& ed) {
        EXPECT_EQ(ed.b_Fechar->caption(), QStringLiteral("Retornar Digitação"));
        EXPECT_FALSE(ed.dbeNumeroNota->enabled());
        grab(&ed, picture(QStringLiteral("cte_editor_liberado.png")));
        closeEditor(ed);
    });
}

TEST_F(CteEditorDemoTest, TheTransportTabShowsTheVehiclesDriversAndCiot)
{
    auto w = openRegister();
    altera(*w, 1, [&](cte::TF_CteDetalhe& ed) {
        selectPage(ed.tbsTransporte);
        selectPage(ed.tbsTransporteGeral);
        selectPage(ed.tbsVeiculo);
        processEvents();
        EXPECT_EQ(ed.grdVeiculo->rowCount(), 2);
        EXPECT_EQ(ed.lblMaximoVeiculos->caption(), QStringLiteral("* Permitido no Máximo 4 Veículos"));
        EXPECT_FALSE(isBlank(grab(&ed, picture(QStringLiteral("cte_editor_transporte_veiculo.png")))));
        selectPage(ed.tbsMotorista);
        EXPECT_EQ(ed.grdMotorista->rowCount(), ed.Q_CteMotorista->recordCount());
        grab(&ed, picture(QStringLiteral("cte_editor_transporte_motorista.png")));
        closeEditor(ed);
    });
}

TEST_F(CteEditorDemoTest, ThePlacesAndThePartyTabsShowTheDemoCtesData)
{
    auto w = openRegister();
    altera(*w, 1, [&](cte::TF_CteDetalhe& ed) {
        processEvents();
        EXPECT_EQ(ed.txtLocalEmissaoCidade->caption(), QStringLiteral("CAMPO GRANDE"));
        EXPECT_EQ(ed.txtLocalInicioPrestacaoCidade->caption(), QStringLiteral("DOURADOS"));
        EXPECT_EQ(ed.txtLocalFinalPrestacaoUf->caption(), QStringLiteral("SP"));
        EXPECT_FALSE(isBlank(grab(&ed, picture(QStringLiteral("cte_editor_geral_locais.png")))));

        selectPage(ed.tbsRementente);
        processEvents();
        EXPECT_EQ(ed.edtRemetenteEntidade->text(), QStringLiteral("2"));
        EXPECT_EQ(ed.find<ui::DBText>(QStringLiteral("txtNomeRemetente"))->caption(),
                  QStringLiteral("FRIGORIFICO BOA CARNE S/A"));
        EXPECT_EQ(ed.find<ui::DBEdit>(QStringLiteral("edtRemetenteLogradouro"))->text(),
                  QStringLiteral("RUA HAYEL BON FAKER"));
        EXPECT_EQ(ed.edtRemetenteCep->text(), QStringLiteral("79800-000"));
        // the sender's address is typed over; its CEP and number open only for a new delivery place
        EXPECT_FALSE(ed.find<ui::DBEdit>(QStringLiteral("edtRemetenteLogradouro"))->readOnly());
        EXPECT_TRUE(ed.edtRemetenteCep->readOnly());
        EXPECT_TRUE(ed.edtRemetenteNumero->readOnly());
        EXPECT_FALSE(isBlank(grab(&ed, picture(QStringLiteral("cte_editor_remetente.png")))));

        selectPage(ed.tbsDestinatario);
        processEvents();
        EXPECT_EQ(ed.find<ui::DBText>(QStringLiteral("txtNomeDestinatario"))->caption(),
                  QStringLiteral("SUPERMERCADOS PAULISTA LTDA"));
        EXPECT_TRUE(ed.edtDestinatarioCep->readOnly());
        grab(&ed, picture(QStringLiteral("cte_editor_destinatario.png")));

        // a dispatcher in MG typed on its tab
        selectPage(ed.tbsxpedidor);
        typeAndLeave(ed.edtExpedidorEntidade, QStringLiteral("12"));
        processEvents();
        EXPECT_EQ(ed.find<ui::DBEdit>(QStringLiteral("edtExpedidorCidade"))->text(), QStringLiteral("BELO HORIZONTE"));
        EXPECT_EQ(ed.find<ui::DBEdit>(QStringLiteral("edtExpedidorUf"))->text(), QStringLiteral("MG"));
        grab(&ed, picture(QStringLiteral("cte_editor_expedidor.png")));

        // the receiving party's tab keeps the route below its data
        selectPage(ed.tbsRecebedor);
        processEvents();
        EXPECT_GE(ed.pnlRota->y(), ed.find<ui::DBEdit>(QStringLiteral("edtRecebedorPais"))->geometry().bottom());
        grab(&ed, picture(QStringLiteral("cte_editor_recebedor.png")));

        // the sender pays: no taker of its own
        selectPage(ed.tbsTomador);
        processEvents();
        EXPECT_EQ(ed.rdgPapelTomador->itemIndex(), 0);
        EXPECT_FALSE(ed.pnlDadosTomador->enabled());
        grab(&ed, picture(QStringLiteral("cte_editor_tomador.png")));
        closeEditor(ed);
    });
}

} // namespace

// The register's default emitter has its series: "Novo" warns nothing and the CTe is stored.
TEST_F(CteEditorDemoTest, TheDefaultEmittersNewCteStartsInItsSeriesAndIsStored)
{
    auto w = openRegister();
    qint64 id = 0;
    QString numero;
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        id = field(ed, "ID_CTE").asInteger();
        EXPECT_EQ(field(ed, "EMITENTE_ID_ENTIDADE").asInteger(), 1);
        EXPECT_EQ(field(ed, "SERIE").asString(), QStringLiteral("1"));
        numero = field(ed, "NUMERO_DOCUMENTO").asString();
        EXPECT_GT(numero.toLongLong(), 0);
        click(ed.B_Grava);
        closeEditor(ed);
    });
    EXPECT_TRUE(session->dialogs.messages().isEmpty()) << session->dialogs.messages().join(u'|').toStdString();
    db::Query q;
    q.setSql(QStringLiteral("SELECT concat_ws('/', serie, especie, numero_documento) v FROM talmo_fis.cte "
                            "WHERE id_cte = %1")
                 .arg(id));
    q.open();
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.fieldByName(QStringLiteral("v")).asString(), QStringLiteral("1/CTe/") + numero);
}

TEST_F(CteEditorDemoTest, AManualCategorysCteIsStoredInItsSpeciesAndKeepsItsNumber)
{
    auto w = openRegister();
    qint64 id = 0;
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        id = field(ed, "ID_CTE").asInteger();
        // "DOCUMENTO MANUAL": series 900 of species "NFST"
        typeAndLeave(ed.edtCodigoCategoria, QStringLiteral("3"));
        EXPECT_EQ(field(ed, "SERIE").asString() + u'/' + field(ed, "ESPECIE").asString(), QStringLiteral("900/NFST"));
        EXPECT_EQ(field(ed, "NUMERO_DOCUMENTO").asString(), QStringLiteral("1"));
        click(ed.B_Grava);
    });
    // read through the demo database's own connection
    const auto stored = [id] {
        db::Query q;
        q.setSql(QStringLiteral("SELECT concat_ws('/', serie, especie, numero_documento) v FROM talmo_fis.cte "
                                "WHERE id_cte = %1")
                     .arg(id));
        q.open();
        return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("v")).asString();
    };
    ASSERT_EQ(stored(), QStringLiteral("900/NFST/1"));
    ASSERT_TRUE(idSet(*w).contains(id));
    altera(*w, id, [&](cte::TF_CteDetalhe& ed) {
        // another start of the service runs the series rule again: same series and species, same number
        typeAndLeave(ed.dbeLocalInicioPrestacaoCidade, QStringLiteral("3"));
        EXPECT_EQ(field(ed, "NUMERO_DOCUMENTO").asString(), QStringLiteral("1"));
        click(ed.B_Grava);
    });
    EXPECT_EQ(stored(), QStringLiteral("900/NFST/1"));
}
