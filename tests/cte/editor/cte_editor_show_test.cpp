// Opening the editor on a new and on an existing CTe, the emitter it takes, and saving the observations.
#include "platform/db/query.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/group_box.h"
#include "platform/ui/page_control.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"
#include <algorithm>

using namespace ui::testing;

namespace {

// Drives the CTe editor through the register window and checks what it shows on opening and what
// reaches talmo_fis.cte on saving. Each test opens a register and passes novo or altera a callback
// that works on the open editor; what must hold after closing is checked once that call returns.
// The main row lives in the editor's MainTable and the two observation texts in the register's
// Q_Observacoes, yet both end in the same row of talmo_fis.cte, so a save has two datasets to
// write. Ids given inside a callback are captured by reference for the later queries.
class CteEditorShowTest : public CteEditorTest {
protected:
    // The detail queries a new CTe must have open. The set is kept by hand: a query left out here
    // is not checked, and nothing reports it.
    static std::vector<db::Query*> detailLists(cte::TF_CteDetalhe& ed)
    {
        return {ed.Q_CteCarga,
                ed.Q_CteComplemento,
                ed.Q_CteDocumentosNFe,
                ed.Q_CteDocumentosNotaFiscal,
                ed.Q_CteDocumentosOutros,
                ed.Q_CteSeguro,
                ed.Q_CteServicoComponente,
                ed.Q_CteValePedagio,
                ed.Q_CteTituloReceber,
                ed.Q_SubContratacao,
                ed.Q_CteVeiculo,
                ed.Q_CteMotorista,
                ed.Q_documentoAnterior,
                ed.Q_PagamentoFrete};
    }
    // The observations as the user types them on their tab.
    static void typeObservations(cte::TF_CteDetalhe& ed, const QString& gerais, const QString& fisco)
    {
        // The memos are filled the way a user does it, so their page is brought to the front
        // before the typing.
        selectPage(ed.tbsObservacao);
        typeText(ed.memObservacoesGerais, gerais);
        typeText(ed.memObservacoesFisco, fisco);
    }
    // Joins both texts, the general one first: "Carga frágil" and "Isento" give "Carga
    // frágil|Isento". concat_ws skips nulls, so a missing text drops its bar too instead of making
    // the whole value null.
    static QString observations(qint64 id)
    {
        return value(QStringLiteral("SELECT concat_ws('|', observacoes_gerais, observacoes_fisco) FROM talmo_fis.cte "
                                    "WHERE id_cte = %1")
                         .arg(id));
    }
};

TEST_F(CteEditorShowTest, ANewCteOpensEveryDetailListEmptyOnItsKeyAndItsFirstSaveStoresTheTypedObservations)
{
    auto w = openRegister();
    qint64 id = 0;
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        // The key is there before the first save, so the detail lists can be bound to a CTe that
        // has no stored row yet.
        id = field(ed, "ID_CTE").asInteger();
        for (db::Query* q : detailLists(ed)) {
            SCOPED_TRACE(q->name.toStdString());
            EXPECT_TRUE(q->active());
            EXPECT_TRUE(q->isEmpty());
            EXPECT_TRUE(q->cachedUpdates());
            // Without a data source the list does not follow a master row. It finds its CTe
            // through the ID_CTE parameter alone, which therefore must already hold the new key.
            EXPECT_EQ(q->dataSource(), nullptr);
            EXPECT_EQ(q->paramByName(QStringLiteral("ID_CTE")).value().toLongLong(), id);
        }
        db::Query& obs = *w->Q_Observacoes;
        EXPECT_EQ(obs.state(), db::DatasetState::Edit);
        // Both texts start as a single blank, neither null nor empty. The typed text has to
        // replace it, since the stored value is expected without a leading blank.
        EXPECT_EQ(obs.fieldByName(QStringLiteral("OBSERVACOES_GERAIS")).asString(), QStringLiteral(" "));
        EXPECT_EQ(obs.fieldByName(QStringLiteral("OBSERVACOES_FISCO")).asString(), QStringLiteral(" "));
        EXPECT_EQ(obs.fieldByName(QStringLiteral("ID_CTE")).asInteger(), id);
        // the window's first pages, and "Geral" of "Transporte"
        EXPECT_EQ(ed.pcPrincipal->activePage(), ed.tbsDados);
        EXPECT_EQ(ed.pcDados->activePage(), ed.tbsGeral);
        EXPECT_EQ(ed.pcTransporte->activePage(), ed.tbsTransporteGeral);
        EXPECT_EQ(ed.pcTransporteGeral->activePage(), ed.tbsVeiculo);
        typeObservations(ed, QStringLiteral("Carga frágil"), QStringLiteral("Isento"));
        // One click has to store both the row and the observations; the test posts neither dataset
        // itself.
        click(ed.B_Grava);
    });
    // id keeps its initial 0 when the callback never ran or no key was given; stopping here keeps
    // the queries below from searching for CTe 0.
    ASSERT_GT(id, 0);
    EXPECT_EQ(count(QStringLiteral("talmo_fis.cte WHERE id_cte = %1").arg(id)), 1);
    EXPECT_EQ(observations(id), QStringLiteral("Carga frágil|Isento"));
}

TEST_F(CteEditorShowTest, TheSaveBeforeADetailStoresTheNewCteAndLeavesItInEdit)
{
    auto w = openRegister();
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        const qint64 id = field(ed, "ID_CTE").asInteger();
        field(ed, "PRODUTO_PREDOMINANTE").setAsString(QStringLiteral("SOJA"));
        ed.saveCteFirst();
        // Chained arg calls fill the lowest marker left, so the id must come first for %1 and the
        // product second for %2.
        const QString produto = QStringLiteral("talmo_fis.cte WHERE id_cte = %1 AND produto_predominante = '%2'");
        EXPECT_EQ(count(produto.arg(id).arg(QStringLiteral("SOJA"))), 1);
        // Edit with nothing pending means the typed values are in the database and the user can go
        // on typing in the same window.
        EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Edit);
        EXPECT_FALSE(ed.MainTable->updatesPending());
        EXPECT_FALSE(w->Q_Observacoes->updatesPending());
        // the next save is a change of the stored row, not a second insert
        field(ed, "PRODUTO_PREDOMINANTE").setAsString(QStringLiteral("MILHO"));
        click(ed.B_Grava);
        EXPECT_EQ(count(produto.arg(id).arg(QStringLiteral("MILHO"))), 1);
    });
    // Counted without an id, so a second row inserted under another key would show up here as
    // well.
    EXPECT_EQ(count(QStringLiteral("talmo_fis.cte")), 1);
}

// A save whose observation write fails leaves nothing stored and the typed values in the window; once the
// cause is gone, saving again stores the row and the observations, once.
TEST_F(CteEditorShowTest, AFailedObservationWriteRollsBackTheRowAndTheRetryStoresBoth)
{
    // The trigger fires on an UPDATE that sets observacoes_gerais, not on an INSERT. The new row
    // can thus go in before the observation write fails, and only a rollback of both brings the
    // count back to 0.
    exec(QStringLiteral(R"SQL(
CREATE FUNCTION talmo_fis.teste_recusa_observacao() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION 'observação recusada';
END $$;
CREATE TRIGGER tg_teste_recusa_observacao BEFORE UPDATE OF observacoes_gerais ON talmo_fis.cte
  FOR EACH ROW EXECUTE FUNCTION talmo_fis.teste_recusa_observacao();
)SQL"));
    // Cleans up even when an assertion ends the test early. IF EXISTS is needed because the test
    // drops the trigger itself on the way, and the function goes last because the trigger depends
    // on it. Being declared before the register, it runs after the register is destroyed.
    struct Drop {
        ~Drop()
        {
            exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_teste_recusa_observacao ON talmo_fis.cte;"
                                "DROP FUNCTION talmo_fis.teste_recusa_observacao();"));
        }
    } drop;
    auto w = openRegister();
    qint64 id = 0;
    session->errorsExpected = true;
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        id = field(ed, "ID_CTE").asInteger();
        field(ed, "PRODUTO_PREDOMINANTE").setAsString(QStringLiteral("SOJA"));
        typeObservations(ed, QStringLiteral("Entregar pela manhã"), QStringLiteral("Sem ICMS"));
        click(ed.B_Grava);
        // A failing ASSERT inside the callback leaves only the callback; the checks after novo
        // still run.
        ASSERT_EQ(session->errors.size(), 1);
        EXPECT_TRUE(session->errors.at(0).contains(QStringLiteral("observação recusada")))
            << session->errors.at(0).toStdString();
        EXPECT_TRUE(ed.isVisible());
        EXPECT_EQ(count(QStringLiteral("talmo_fis.cte")), 0);
        EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Edit);
        EXPECT_EQ(field(ed, "PRODUTO_PREDOMINANTE").asString(), QStringLiteral("SOJA"));
        EXPECT_EQ(w->Q_Observacoes->fieldByName(QStringLiteral("OBSERVACOES_GERAIS")).asString(),
                  QStringLiteral("Entregar pela manhã"));
        EXPECT_EQ(ed.memObservacoesFisco->text(), QStringLiteral("Sem ICMS"));

        // Only the trigger goes, the function is left to Drop. Nothing is typed again before the
        // second click, so the retry depends on the values the window kept.
        exec(QStringLiteral("DROP TRIGGER tg_teste_recusa_observacao ON talmo_fis.cte"));
        click(ed.B_Grava);
    });
    // Still the single error of the first save: the retry added none.
    EXPECT_EQ(session->errors.size(), 1);
    EXPECT_EQ(count(QStringLiteral("talmo_fis.cte")), 1);
    EXPECT_EQ(observations(id), QStringLiteral("Entregar pela manhã|Sem ICMS"));
    EXPECT_EQ(value(QStringLiteral("SELECT produto_predominante FROM talmo_fis.cte WHERE id_cte = %1").arg(id)),
              QStringLiteral("SOJA"));
}

TEST_F(CteEditorShowTest, TheEmitterComesFromTheRegistersFilterAndTheCompanysCarrierByItsCode)
{
    addCte(9101, {{QStringLiteral("id_categoria_cte"), QString::number(kCategoriaReceber)}});
    // the company requires the fiscal data of its NF-e documents
    exec(QStringLiteral("UPDATE talmo_ven.parametros SET obrigatorio_dados_doc_fiscal = 1 WHERE codigo_empresa = 1"));
    // The UPDATE has no WHERE, so it sets the flag back to 0 for every company, also when the
    // ASSERT_EQ below ends the test.
    struct Reset {
        ~Reset() { exec(QStringLiteral("UPDATE talmo_ven.parametros SET obrigatorio_dados_doc_fiscal = 0")); }
    } reset;
    auto w = openRegister();
    // Precondition for the rest: the filter already holds this emitter, so the editor can take it
    // from there.
    ASSERT_EQ(w->edtEmitente->text(), QString::number(fx::kCodEmitente1));
    altera(*w, 9101, [&](cte::TF_CteDetalhe& ed) {
        EXPECT_EQ(field(ed, "EMITENTE_CODIGO_ENTIDADE").asInteger(), fx::kCodEmitente1);
        EXPECT_EQ(ed.edtEmitente->text(), QString::number(fx::kCodEmitente1));
        // On an existing CTe the emitter is locked in both ways a user could change it, by typing
        // and by searching.
        EXPECT_TRUE(ed.edtEmitente->readOnly());
        EXPECT_FALSE(ed.btnPesquisaEntidade->enabled());
        EXPECT_TRUE(ed.ObrigaDadosFiscais);
        // the company's own carrier fills an emitter left empty: its code, not its id
        field(ed, "EMITENTE_CODIGO_ENTIDADE").clear();
        ed.carregaEmitentePadrao();
        EXPECT_EQ(field(ed, "EMITENTE_CODIGO_ENTIDADE").asInteger(), fx::kCodEmitente1);
        // Old and new category start out equal, both holding the one the CTe was stored with.
        EXPECT_EQ(ed.old_categoria_transporte.toInt(), kCategoriaReceber);
        EXPECT_EQ(ed.new_categoria_transporte.toInt(), kCategoriaReceber);
        closeEditor(ed);
    });
    // a new CTe takes the filter's emitter too, and may still change it
    exec(QStringLiteral("UPDATE talmo_ven.parametros SET obrigatorio_dados_doc_fiscal = 0"));
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        // The register is still the one opened while the flag was 1, so a false here shows that
        // the setting was read again after the update.
        EXPECT_FALSE(ed.ObrigaDadosFiscais);
        EXPECT_EQ(field(ed, "EMITENTE_CODIGO_ENTIDADE").asInteger(), fx::kCodEmitente1);
        EXPECT_FALSE(ed.edtEmitente->readOnly());
        EXPECT_TRUE(ed.btnPesquisaEntidade->enabled());
        closeEditor(ed);
    });
}

TEST_F(CteEditorShowTest, TheTripOfTheCteIsShownAndTheResizeGivesTheGeneralObservationsHalfTheTab)
{
    addCte(9111);
    // Both rows are needed: cte_viagem_pedido links CTe 9111 to trip 77. Number and date shown
    // come from the trip, while 7701 is the key of the linking row.
    exec(QStringLiteral("INSERT INTO talmo_fis.cte_viagem (id_cte_viagem, codigo_empresa, data_emissao) VALUES "
                        "(77, 1, DATE '2024-03-05');"
                        "INSERT INTO talmo_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, id_cte) "
                        "VALUES (7701, 77, 9111);"));
    auto w = openRegister();
    altera(*w, 9111, [&](cte::TF_CteDetalhe& ed) {
        EXPECT_EQ(ed.dbeNumeroViagem->text(), QStringLiteral("77"));
        EXPECT_EQ(ed.dbePedidoViagem->text(), QStringLiteral("7701"));
        EXPECT_TRUE(ed.dbeDataViagem->text().startsWith(QStringLiteral("05/03/2024")))
            << ed.dbeDataViagem->text().toStdString();
        // Lets waiting layout events run, so that the sizes read below are the settled ones.
        processEvents();
        selectPage(ed.tbsObservacao);
        // wide enough for every top tab, 589 high
        EXPECT_GE(ed.width(), std::max(900, ed.pcPrincipal->tabsWidth()));
        EXPECT_EQ(ed.height(), 589);
        // Integer division: a page 551 high would give the box 275, the odd pixel going to the
        // rest of the page.
        EXPECT_EQ(ed.gbObservacoesGerais->height(), ed.tbsObservacao->height() / 2);
        ed.resize(1100, 801);
        processEvents();
        EXPECT_EQ(ed.size(), QSize(1100, 801));
        // Halving alone would also hold on a page that had not grown, so its new height is checked
        // on its own.
        EXPECT_GT(ed.tbsObservacao->height(), 550);
        EXPECT_EQ(ed.gbObservacoesGerais->height(), ed.tbsObservacao->height() / 2);
        closeEditor(ed);
    });
}

} // namespace
