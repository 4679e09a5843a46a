// The editor on a CTe of a fresh demo database, as a user opens it with "Altera", and its picture.
#include "frame/routines/control_routines.h"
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
#include "tests/support/test_database.h"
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
        ASSERT_TRUE(tests::makeDemoDatabase(banco_));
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

// A save that keeps the editor open (before a detail row) leaves the register's row as a re-read of the list
// shows it: the looked-up columns filled, nothing pending, nothing to ask on leaving.
TEST_F(CteEditorDemoTest, ASaveWithTheEditorOpenShowsTheRowsLookedUpColumnsInTheRegister)
{
    auto w = openRegister();
    const char* const lookedUp[] = {"DESC_ORIGEM", "NOME_REMETENTE_ENT", "TOMADOR_GRID", "PLACA_VEICULO",
                                    "NOME_MOTORISTA", "DESC_CATEGORIA_CTE", "ESPECIE", "SITUACAO_DESCRICAO"};
    // the row as a fresh read of the list gives it
    // read through the demo database's own connection
    const auto read = [](const QString& sql) {
        db::Query q;
        q.setSql(sql);
        q.open();
        return q.isEmpty() ? QString() : q.field(0).asString();
    };
    const auto reread = [&read](qint64 id, const char* column) {
        return read(QStringLiteral("SELECT %1 FROM (SELECT 0 sel, c.*, "
                                    "  (SELECT m.nome FROM talmo_fis.cte_motorista m WHERE m.id_cte = c.id_cte "
                                    "    ORDER BY m.id_cte_motorista LIMIT 1) nome_motorista, "
                                    "  (SELECT v.placa_veiculo FROM talmo_fis.cte_veiculo v WHERE v.id_cte = c.id_cte "
                                    "    ORDER BY v.id_cte_veiculo LIMIT 1) placa_veiculo, "
                                    "  DECODE(c.origem, 'M', 'Manual', 'V', 'Viagem', 'I', 'Importação') desc_origem, "
                                    "  rem.nome nome_remetente_ent, rem.nome tomador_grid, cat.descricao desc_categoria_cte, "
                                    "  TRIM(SUBSTR(PKG_CTE.DESCRICAO_SITUACAO(c.situacao), 1, 100)) situacao_descricao "
                                    "  FROM talmo_fis.cte c "
                                    "  LEFT JOIN talmo_ven.entidade rem ON rem.id_entidade = c.remetente_id_entidade "
                                    "  LEFT JOIN talmo_fis.categoria_cte cat ON cat.id_categoria_cte = c.id_categoria_cte "
                                    " WHERE c.id_cte = %2) l")
                         .arg(QLatin1String(column))
                         .arg(id));
    };
    const auto shown = [&w](const char* column) {
        return w->MainTable->fieldByName(QLatin1String(column)).asString();
    };
    qint64 id = 0;
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        id = field(ed, "ID_CTE").asInteger();
        typeAndLeave(ed.edtCodigoCategoria, QStringLiteral("1"));
        typeAndLeave(ed.edtRemetenteEntidade, QStringLiteral("2")); // the sender takes the service
        ed.saveCteFirst();
        ASSERT_EQ(read(QStringLiteral("SELECT count(*) FROM talmo_fis.cte WHERE id_cte = %1").arg(id)), "1")
            << session->dialogs.messages().join(u'|').toStdString();
        // the vehicle and driver dialogs' rows, then the next save before a detail row
        conn->execScript(QStringLiteral("INSERT INTO talmo_fis.cte_veiculo (id_cte_veiculo, id_cte, codigo_equipamento, "
                            "placa_veiculo, uf) VALUES (nextval('talmo_fis.sq_cte_veiculo'), %1, 100, 'ABC1D23', 'MS');"
                            "INSERT INTO talmo_fis.cte_motorista (id_cte_motorista, id_cte, codigo_motorista, cpf, nome) "
                            "VALUES (nextval('talmo_fis.sq_cte_motorista'), %1, 10, '12345678909', 'MOTORISTA DA LINHA')")
                 .arg(id));
        ed.saveCteFirst();
        ASSERT_EQ(w->MainTable->fieldByName(QStringLiteral("ID_CTE")).asInteger(), id);
        for (const char* column : lookedUp)
            EXPECT_EQ(shown(column), reread(id, column)) << column;
        EXPECT_EQ(shown("DESC_ORIGEM"), QStringLiteral("Manual"));
        EXPECT_EQ(shown("TOMADOR_GRID"), QStringLiteral("FRIGORIFICO BOA CARNE S/A"));
        EXPECT_EQ(shown("PLACA_VEICULO"), QStringLiteral("ABC1D23"));
        EXPECT_EQ(shown("NOME_MOTORISTA"), QStringLiteral("MOTORISTA DA LINHA"));
        EXPECT_EQ(shown("ESPECIE"), QStringLiteral("CTe"));
        // what the grid draws for the row
        ui::GridView& g = *w->cxgCTeDBTableView1;
        int row = -1;
        for (int r = 0; r < g.rowCount(); ++r)
            if (g.rowValue(r, QStringLiteral("ID_CTE")).toLongLong() == id)
                row = r;
        ASSERT_GE(row, 0);
        EXPECT_EQ(g.rowText(row, g.columnByField(QStringLiteral("NOME_MOTORISTA"))), QStringLiteral("MOTORISTA DA LINHA"));
        // written in place: the row is not changed by it
        EXPECT_FALSE(w->MainTable->updatesPending());
        EXPECT_FALSE(frame::RegistroAlterado(ed.MainTable));
        closeEditor(ed);
    });
    EXPECT_TRUE(session->dialogs.messages().isEmpty()) << session->dialogs.messages().join(u'|').toStdString();
}

} // namespace

// The register's default emitter has its series: "Novo" warns nothing and the CTe is stored.
TEST_F(CteEditorDemoTest, TheDefaultEmittersNewCteStartsInItsSeriesAndIsStored)
{
    auto w = openRegister();
    db::Query maior;
    maior.setSql(QStringLiteral("SELECT max(numero_documento) + 1 n FROM talmo_fis.cte "
                                "WHERE emitente_id_entidade = 1 AND serie = 1 AND especie = 'CTe'"));
    maior.open();
    const QString seguinte = maior.fieldByName(QStringLiteral("n")).asString();
    qint64 id = 0;
    QString numero;
    // As the clerk types it: the fixture's "novo" would give the row a series and a number of its own (its
    // key) before the editor's series rule ran, and the save keeps a free typed number.
    session->modal.once<cte::TF_CteDetalhe>([&](cte::TF_CteDetalhe& ed) {
        id = field(ed, "ID_CTE").asInteger();
        EXPECT_EQ(field(ed, "EMITENTE_ID_ENTIDADE").asInteger(), 1);
        // no series nor number before the category
        EXPECT_TRUE(field(ed, "NUMERO_DOCUMENTO").isNull());
        typeAndLeave(ed.edtCodigoCategoria, QStringLiteral("1"));
        EXPECT_EQ(field(ed, "SERIE").asString(), QStringLiteral("1"));
        numero = field(ed, "NUMERO_DOCUMENTO").asString();
        // the series' next number, past the stored ones
        EXPECT_EQ(numero, seguinte);
        EXPECT_EQ(ed.dbeNumeroNota->text(), seguinte);
        makeSaveable(*ed.MainTable);
        click(ed.B_Grava);
        closeEditor(ed);
    });
    w->B_Novo->click();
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
