/*
 * Works the register's filter edits as a user would: F3 or a button opens a search window, leaving
 * an edit looks its code up, and the label beside it or a dialog tells the outcome. SetUp adds one
 * CTe and freight letter that the look-ups find and one CTe they refuse. A handler or dialog
 * answer has to be queued before the action that opens the window, since that action returns only
 * once the window is closed. The last test calls the search and description routines directly, on
 * controls of its own bound to the list's row.
 */
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/data_source.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_text.h"
#include "platform/ui/keys.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/cte_fixture.h"

using ui::testing::pressKey;

namespace {

class CteFilterTest : public CteTest {
protected:
    void SetUp() override
    {
        CteTest::SetUp();
        // The CTe that the look-ups find. Values go into the statement as SQL text, so a string
        // such as 'A' brings its own quotes. The sender's name returns in the CTe label as its
        // taker, the sub-contractor's in the freight letter label.
        addCte(9901, {{QStringLiteral("numero_documento"), QStringLiteral("77")},
                      {QStringLiteral("situacao"), QStringLiteral("'A'")},
                      {QStringLiteral("remetente_id_entidade"), QString::number(fx::kRemetente)},
                      {QStringLiteral("subcontratado_id_entidade"), QString::number(fx::kSubcontratado)}});
        // Number 78 exists, but in company 2, so with company 1 chosen it has to be refused when
        // typed and be absent from the search.
        addCte(9902, {{QStringLiteral("numero_documento"), QStringLiteral("78")},
                      {QStringLiteral("codigo_empresa"), QStringLiteral("2")}});
        // Letter 8801 leads through CTe 9901 to the sub-contractor's name; 8802 is left out on
        // purpose and serves as the unknown letter.
        exec(QStringLiteral("INSERT INTO talmo_fis.cte_carta_frete (sequencial_carta_frete, id_cte, numero_carta_frete)"
                            " VALUES (1, 9901, 8801)"));
    }

    // The search window picks the row whose column has the value (1-based column), after recording
    // what it was opened with.
    struct Aberta {
        QString sql;
        // The -1 stays when the handler never ran, so it cannot be mistaken for a recorded
        // position, which is an item index plus one.
        int coluna = -1, operador = -1;
    };
    // `coluna` is the result column in which the value is looked for, not the column offered by
    // the window's combo box; that one is recorded in `aberta`. The handler keeps a reference to
    // `aberta`, which must therefore live until the search has been opened.
    void picks(int coluna, const QVariant& valor, Aberta& aberta)
    {
        session->modal.once<frame::TF_PesquisaGlobal5>([coluna, valor, &aberta](frame::TF_PesquisaGlobal5& s) {
            aberta.sql = s.Query->sqlText();
            aberta.coluna = s.ComboBox1->itemIndex() + 1;
            aberta.operador = s.ComboBox2->itemIndex() + 1;
            bool achou = false;
            // Stops with the query on the matching row, which is the row OK then takes. Columns
            // are counted from 1 here and fields from 0, so column 1 reads field(0).
            for (s.Query->first(); !s.Query->eof(); s.Query->next())
                if (s.Query->field(coluna - 1).value() == valor) {
                    achou = true;
                    break;
                }
            // An EXPECT and not an ASSERT: a failed ASSERT would leave the handler before OK is
            // pressed.
            EXPECT_TRUE(achou) << valor.toString().toStdString();
            s.B_OKClick();
        });
    }
};

} // namespace

TEST_F(CteFilterTest, F3InEachFilterOpensItsOwnSearchAndTheChoiceIsLookedUp)
{
    auto w = openRegister();
    const struct {
        ui::Edit* edit;
        ui::Label* label;
        // Looked for in the first column of the search's result; the same code must afterwards
        // stand in the edit, as 77 does for the CTe.
        QVariant escolha;
        const char* trechoSql;
        // Positions preselected in the two combo boxes, counted from 1: the emitter search starts
        // on its second column with the first operator, the vehicle search on the third column
        // with the third operator.
        int coluna, operador;
        QString texto, rotulo;
    } casos[] = {
        {w->edtEmitente, w->lblEmitenteNome, qint64(fx::kCodEmitente2), "GERAR_CONHECIMENTO_TRANSPORTE = 1", 2, 1,
         QString::number(fx::kCodEmitente2), QStringLiteral("TRANSPORTADORA TESTE DOIS")},
        {w->edtCTe, w->lbnCTe, qint64(77), "\"Chave Acesso\"", 1, 3, QStringLiteral("77"),
         QStringLiteral("Série: 1 -  Chave: 9901 -  Tomador: REMETENTE ENTIDADE")},
        {w->edtVeiculo, w->lbnVeiculo, qint64(fx::kCavalo), "\"Placa\"", 3, 3, QStringLiteral("300"),
         QStringLiteral("AAA 1111")},
        {w->edtCarta, w->lbnCarta, qint64(8801), "\"Sub-Contratado\"", 1, 3, QStringLiteral("8801"),
         QStringLiteral("SUBCONTRATADO ENTIDADE")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.edit->name().toStdString());
        Aberta aberta;
        picks(1, c.escolha, aberta);
        ui::testing::activate(*w); // back from the last search
        ui::testing::focus(c.edit);
        pressKey(ui::VK_F3, 0, c.edit);
        // If F3 opened no search, the handler would still be queued, holding a reference to this
        // round's `aberta`; the test ends here instead of going on to the next case.
        ASSERT_EQ(session->modal.pending(), 0);
        EXPECT_TRUE(aberta.sql.contains(QLatin1String(c.trechoSql))) << aberta.sql.toStdString();
        EXPECT_EQ(aberta.coluna, c.coluna);
        EXPECT_EQ(aberta.operador, c.operador);
        EXPECT_EQ(c.edit->text(), c.texto);
        EXPECT_EQ(c.label->caption(), c.rotulo);
    }
    // the CTe search keeps to the chosen company (bound, not written into the text)
    Aberta aberta;
    // This handler only reads the numbers offered and cancels. CTe 78 of company 2 would appear
    // beside 77 if the company were not applied.
    session->modal.once<frame::TF_PesquisaGlobal5>([&aberta](frame::TF_PesquisaGlobal5& s) {
        QList<qint64> numeros;
        for (s.Query->first(); !s.Query->eof(); s.Query->next())
            numeros << s.Query->field(0).asInteger();
        EXPECT_EQ(numeros, QList<qint64>{77});
        s.B_CancelaClick();
    });
    w->btnCTe->click();
    EXPECT_EQ(w->edtCTe->text(), QStringLiteral("77")); // cancelled: the edit keeps its number
}

TEST_F(CteFilterTest, FilterExitsShowTheirTextsOrRefuseAnUnknownCode)
{
    auto w = openRegister();
    // The cases share one window and run in this order, so an edit starts with what the case
    // before left in it. For the CTe and the vehicle an accepted value comes first, then a refused
    // one, then 0 or nothing, which means no filter.
    const struct {
        ui::Edit* edit;
        ui::Label* label;
        QString valor;
        QString rotulo;
        QString aviso; // empty: accepted
    } casos[] = {
        {w->edtCTe,
         w->lbnCTe,
         QStringLiteral("77"),
         QStringLiteral("Série: 1 -  Chave: 9901 -  Tomador: REMETENTE ENTIDADE"),
         {}},
        {w->edtCTe, w->lbnCTe, QStringLiteral("78"), QStringLiteral("<Todos>"),
         QStringLiteral("CTe inválido ou não cadastrado.")},
        {w->edtCTe, w->lbnCTe, QStringLiteral("0"), QStringLiteral("<Todos>"), {}},
        {w->edtCarta, w->lbnCarta, QStringLiteral("8801"), QStringLiteral("SUBCONTRATADO ENTIDADE"), {}},
        {w->edtCarta, w->lbnCarta, QStringLiteral("8802"), QStringLiteral("<Todos>"),
         QStringLiteral("Carta Frete invalida ou não embarcada.")},
        {w->edtVeiculo, w->lbnVeiculo, QStringLiteral("301"), QStringLiteral("BBB 2222"), {}},
        {w->edtVeiculo, w->lbnVeiculo, QStringLiteral("399"), QStringLiteral("<Todos>"),
         QStringLiteral("Veículo inválido ou não cadastrado.")},
        {w->edtVeiculo, w->lbnVeiculo, QString(), QStringLiteral("<Todos>"), {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE((c.edit->name() + QLatin1Char(' ') + c.valor).toStdString());
        c.label->setCaption(QStringLiteral("antes"));
        // Forgets the dialogs of earlier cases, so that the count of one below is this case's own
        // warning.
        session->dialogs.clear();
        if (!c.aviso.isEmpty())
            session->dialogs.answer(ui::mrOk, c.aviso);
        ui::testing::typeAndLeave(c.edit, c.valor);
        EXPECT_EQ(c.label->caption(), c.rotulo);
        if (!c.aviso.isEmpty()) {
            ASSERT_EQ(session->dialogs.shown().size(), 1u);
            EXPECT_EQ(session->dialogs.shown().at(0).text, c.aviso);
            EXPECT_EQ(session->dialogs.shown().at(0).kind, ui::MsgKind::Warning);
            // A refused code keeps the user in the edit.
            EXPECT_TRUE(c.edit->focused());
            c.edit->setText(QStringLiteral("0")); // so that leaving it now is accepted
        } else {
            EXPECT_TRUE(session->dialogs.shown().empty());
        }
    }
}

TEST_F(CteFilterTest, TheEmitterExitNamesACarrierAndRefusesAnInactiveOne)
{
    auto w = openRegister();
    ui::testing::typeAndLeave(w->edtEmitente, QString::number(fx::kCodEmitente2));
    EXPECT_EQ(w->lblEmitenteNome->caption(), QStringLiteral("TRANSPORTADORA TESTE DOIS"));
    // An entity that is no carrier only empties the name. The dialogs are not cleared in this
    // test, so the count of one further down also proves that this exit and the one before it
    // showed none.
    ui::testing::typeAndLeave(w->edtEmitente, QString::number(fx::kCodNaoTransportadora));
    EXPECT_EQ(w->lblEmitenteNome->caption(), QString());
    // The answer is queued with just a piece of the message; the whole text is compared
    // afterwards.
    session->dialogs.answer(ui::mrOk, QStringLiteral("inativado"));
    ui::testing::typeAndLeave(w->edtEmitente, QString::number(fx::kCodEmitenteInativo));
    ASSERT_EQ(session->dialogs.shown().size(), 1u);
    EXPECT_EQ(
        session->dialogs.shown().at(0).text,
        QStringLiteral("Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
    EXPECT_EQ(session->dialogs.shown().at(0).kind, ui::MsgKind::Error);
    EXPECT_TRUE(w->edtEmitente->focused());
    // none of the exits read the list again
    EXPECT_EQ(idSet(*w), QSet<qint64>{9901});
}

TEST_F(CteFilterTest, TheEditorRoutinesSearchAndDescribeACodeIntoTheRow)
{
    auto w = openRegister();
    gotoCte(*w, 9901);
    db::Query& t = *w->MainTable;
    // The edit and the text below are bound to fields of the current row, so what the routines
    // write can be read back from the query.
    ui::DBEdit& codigo = *new ui::DBEdit(w->pnlPesquisa, QStringLiteral("edtTesteCodigo"));
    codigo.setDataSource(w->DS_MainTable);
    codigo.setDataField(QStringLiteral("REMETENTE_ID_ENTIDADE"));
    ui::DBText& nome = *new ui::DBText(w->pnlPesquisa, QStringLiteral("txtTesteNome"));
    nome.setDataSource(w->DS_MainTable);
    nome.setDataField(QStringLiteral("REMETENTE_RAZAO_SOCIAL"));
    // Counts the runs of the edit's exit handler: a choice in the search must trigger it once, as
    // if the user had typed the code and left.
    int saidas = 0;
    codigo.onExit = [&saidas] { ++saidas; };

    Aberta aberta;
    // The entity is found by column 1, "Id", while the window is expected to open on column 2,
    // "Nome", with the third operator.
    picks(1, qint64(fx::kTomador), aberta);
    w->btnPesquisa(QStringLiteral("SELECT ID_ENTIDADE \"Id\", NOME \"Nome\" FROM TALMO_VEN.ENTIDADE"), &codigo, true);
    EXPECT_EQ(aberta.coluna, 2);
    EXPECT_EQ(aberta.operador, 3);
    EXPECT_EQ(t.fieldByName(QStringLiteral("REMETENTE_ID_ENTIDADE")).asInteger(), fx::kTomador);
    EXPECT_EQ(saidas, 1);

    // by a query of the caller's, by the one-column lookup, and cleared for an empty code
    w->DBEditOnExit({}, QStringLiteral("NOME"),
                    QStringLiteral("SELECT NOME FROM TALMO_VEN.ENTIDADE WHERE ID_ENTIDADE = :ID"), &nome, fx::kTomador,
                    {}, QStringLiteral("ID"));
    EXPECT_EQ(t.fieldByName(QStringLiteral("REMETENTE_RAZAO_SOCIAL")).asString(), QStringLiteral("TOMADOR ENTIDADE"));
    // Without a query of its own, the call names the table, the column to fetch, an extra
    // condition and the key column. The emitter is active, so its name replaces the one fetched
    // before.
    w->DBEditOnExit(QStringLiteral("TALMO_VEN.ENTIDADE"), QStringLiteral("NOME"), {}, &nome, fx::kCodEmitente1,
                    QStringLiteral("ATIVA = 1"), QStringLiteral("CODIGO_ENTIDADE"));
    EXPECT_EQ(t.fieldByName(QStringLiteral("REMETENTE_RAZAO_SOCIAL")).asString(),
              QStringLiteral("TRANSPORTADORA TESTE UM"));
    // The entity exists but fails ATIVA = 1, so nothing is found and the name of the previous call
    // must go, not stay beside a code it does not belong to.
    w->DBEditOnExit(QStringLiteral("TALMO_VEN.ENTIDADE"), QStringLiteral("NOME"), {}, &nome, fx::kCodEmitenteInativo,
                    QStringLiteral("ATIVA = 1"), QStringLiteral("CODIGO_ENTIDADE"));
    EXPECT_TRUE(t.fieldByName(QStringLiteral("REMETENTE_RAZAO_SOCIAL")).isNull());
    // The field is already null from the call before; with a text in it, the null checked below
    // can only come from the call with the empty code.
    t.fieldByName(QStringLiteral("REMETENTE_RAZAO_SOCIAL")).setAsString(QStringLiteral("x"));
    w->DBEditOnExit(QStringLiteral("TALMO_VEN.ENTIDADE"), QStringLiteral("NOME"), {}, &nome, QString(), {},
                    QStringLiteral("CODIGO_ENTIDADE"));
    EXPECT_TRUE(t.fieldByName(QStringLiteral("REMETENTE_RAZAO_SOCIAL")).isNull());
    // Drops the changes made to the row, so none of them is posted to CTe 9901.
    t.cancel();
}
