/*
 * Sends real mouse events and button clicks to the CTe register to check when the editor opens,
 * and what a save does when the row has changed in the database meanwhile. The mouse helpers turn
 * a place in the grid into a point and send the full double click sequence there; session->modal
 * then tells whether an editor appeared. The concurrency tests depend on order: the register reads
 * its list, a second connection changes the row, and then the editor saves. Such a save must fail
 * and leave the stored row alone, unless the list was read again in between.
 */
#include "cte/editor/tf_cte_detalhe.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/cte_fixture.h"
#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>

namespace {

class CteAlteraTest : public CteTest {
protected:
    // A user's double click at a point of a widget (press, release, double click, release).
    static void doubleClickAt(QWidget* widget, QPoint pos)
    {
        const QPoint global = widget->mapToGlobal(pos);
        auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
            // The button argument names the one that changed, while buttons gives those still
            // held, which is why the releases pass none.
            QMouseEvent e(type, QPointF(pos), QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &e);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        // Reactions that were posted rather than run directly are handled here, before the caller
        // looks for an editor.
        ui::testing::processEvents();
    }
    static void doubleClickBelowTheRows(cte::TF_Cte& w)
    {
        QWidget* vp = w.cxgCTeDBTableView1->table()->viewport();
        // Five pixels above the lower edge is free space only while the rows do not fill the grid,
        // so tests using this keep the list short.
        doubleClickAt(vp, QPoint(vp->width() / 2, vp->height() - 5));
    }
    static void doubleClickTitle(cte::TF_Cte& w, const QString& field)
    {
        QHeaderView* h = w.cxgCTeDBTableView1->table()->horizontalHeader();
        ui::GridColumn* c = w.cxgCTeDBTableView1->columnByField(field);
        // The header wants an index, not a column object, so the column is searched by identity.
        // If it is not found, -1 stops the helper before a point is computed from it.
        int logical = -1;
        for (int i = 0; i < w.cxgCTeDBTableView1->columnCount(); ++i)
            if (w.cxgCTeDBTableView1->column(i) == c)
                logical = i;
        ASSERT_GE(logical, 0);
        // The middle of the section is used because the header treats double clicks near a
        // section's edge as a resize request.
        doubleClickAt(h->viewport(),
                      QPoint(h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2, h->height() / 2));
    }
    static void doubleClickRow(cte::TF_Cte& w, int row)
    {
        ui::testing::doubleClickCell(w.cxgCTeDBTableView1, row,
                                     w.cxgCTeDBTableView1->columnByField(QStringLiteral("NUMERO_DOCUMENTO")));
        ui::testing::processEvents();
    }
    static QString column(qint64 id, const QString& expression)
    {
        return value(QStringLiteral("SELECT %1 FROM talmo_fis.cte WHERE id_cte = %2").arg(expression).arg(id));
    }
};

} // namespace

TEST_F(CteAlteraTest, ADoubleClickOnARowCellOpensTheEditorOnThatRow)
{
    addCte(9101);
    addCte(9102);
    auto w = openRegister();
    ASSERT_EQ(ids(*w), (QList<qint64>{9101, 9102}));
    // Zero is no stored id, so the last check also fails if the handler never ran.
    qint64 editado = 0;
    session->modal.once<cte::TF_CteDetalhe>([&w, &editado](cte::TF_CteDetalhe& ed) {
        EXPECT_EQ(w->MainTable->state(), db::DatasetState::Edit);
        editado = w->MainTable->fieldByName(QStringLiteral("ID_CTE")).asInteger();
        ed.close();
    });
    // Row 1 is the second row, 9102. Seeing that id in the editor shows that the click moved the
    // current row before the editor opened.
    doubleClickRow(*w, 1);
    EXPECT_EQ(session->modal.shown(), QStringList{QStringLiteral("TF_CteDetalhe")});
    EXPECT_EQ(editado, 9102);
}

// Places where a double click must not start the editor, on a list with rows.
TEST_F(CteAlteraTest, ADoubleClickElsewhereOrWhileAlteraIsDisabledOpensNothing)
{
    addCte(9201);
    const struct {
        const char* where;
        std::function<void(cte::TF_Cte&)> act;
    } cases[] = {
        {"below the rows", [](cte::TF_Cte& w) { doubleClickBelowTheRows(w); }},
        {"on a column title", [](cte::TF_Cte& w) { doubleClickTitle(w, QStringLiteral("NUMERO_DOCUMENTO")); }},
        {"on a row while Altera is disabled",
         [](cte::TF_Cte& w) {
             w.B_Altera->setEnabled(false);
             doubleClickRow(w, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // Each case gets a fresh form, so the button disabled by the last one cannot influence
        // another.
        auto w = openRegister();
        ASSERT_EQ(ids(*w), QList<qint64>{9201});
        c.act(*w);
        EXPECT_TRUE(session->modal.shown().isEmpty());
        EXPECT_EQ(w->MainTable->state(), db::DatasetState::Browse);
        EXPECT_FALSE(w->MainTable->updatesPending());
    }
}

TEST_F(CteAlteraTest, ADoubleClickOnAnEmptyListOpensNoEditorAndMakesNoRow)
{
    auto w = openRegister();
    ASSERT_TRUE(w->MainTable->isEmpty());
    // With nothing to change the button is disabled, and the double click must respect that
    // instead of starting a new row.
    ASSERT_FALSE(w->B_Altera->enabled());
    doubleClickBelowTheRows(*w);
    doubleClickAt(w->cxgCTeDBTableView1->table()->viewport(), QPoint(20, 10)); // where a first row would be
    EXPECT_TRUE(session->modal.shown().isEmpty());
    EXPECT_EQ(w->MainTable->state(), db::DatasetState::Browse);
    EXPECT_EQ(w->MainTable->recordCount(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte")), QStringLiteral("0"));
}

TEST_F(CteAlteraTest, AlteraReadsTheListAgainAlsoAfterAnError)
{
    addCte(9301);
    auto w = openRegister();
    addCte(9302); // stored meanwhile by another connection
    // The exception leaves the editor itself and passes through the command, so only cleanup that
    // also runs on errors can reread the list.
    session->modal.once<cte::TF_CteDetalhe>([](cte::TF_CteDetalhe&) { throw std::runtime_error("falha do editor"); });
    EXPECT_THROW(w->B_Altera->click(), std::runtime_error);
    // The presence of 9302, stored after the list was opened, proves the second reading; the
    // position must still be on 9301.
    EXPECT_EQ(idSet(*w), (QSet<qint64>{9301, 9302}));
    EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("ID_CTE")).asInteger(), 9301);
    EXPECT_EQ(w->MainTable->state(), db::DatasetState::Browse);
}

// The list is read at this station; another station (a connection of its own) stores one of the columns
// the document managers own; the save here must leave the stored row as it is.
TEST_F(CteAlteraTest, ASaveNeverOverwritesWhatAnotherStationStoredSinceTheListWasRead)
{
    // The SQL quotes are part of the text, because it is pasted straight into the UPDATE
    // statements below.
    const QString chave = QStringLiteral("'50240111222333000181570010000000011000000019'");
    const struct {
        const char* what;
        const char* set;
        // The parts are situation, access key, protocol, emission form and closed flag. The bars
        // are joined in with concat, so a null keeps its empty place: a changed emission form
        // alone gives D|||4|0.
        const char* stored; // concat of the guarded columns after the other station's change
    } cases[] = {
        {"authorised", "situacao = 'A', chave_acesso = %1, numero_protocolo = '150240000000001', fechado = 1",
         "A|50240111222333000181570010000000011000000019|150240000000001|1|1"},
        {"access key only", "chave_acesso = %1", "D|50240111222333000181570010000000011000000019||1|0"},
        {"protocol only", "numero_protocolo = '150240000000002'", "D||150240000000002|1|0"},
        {"emission form", "forma_emissao = 4", "D|||4|0"},
        {"released for emission", "fechado = 1", "D|||1|1"},
    };
    db::Connection outraEstacao(tests::conninfo());
    int id = 9400;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new id per case, from 9401 on, keeps the changes of earlier cases out of the row under
        // test.
        ++id;
        addCte(id, {{QStringLiteral("forma_emissao"), QStringLiteral("1")},
                    {QStringLiteral("produto_predominante"), QStringLiteral("'SOJA'")}});
        auto w = openRegister();
        gotoCte(*w, id);
        // The update runs after the register has read the row and before the editor opens, so the
        // register holds outdated values. The key is put into the SET text first; otherwise its %1
        // would take the id.
        outraEstacao.execScript(QStringLiteral("UPDATE talmo_fis.cte SET %1 WHERE id_cte = %2")
                                    .arg(QString::fromLatin1(c.set).replace(QStringLiteral("%1"), chave))
                                    .arg(id));
        // Errors collect over the cases, so the list is emptied to make the count of one refer to
        // this save.
        session->errors.clear();
        session->errorsExpected = true;
        session->modal.once<cte::TF_CteDetalhe>([this, &w](cte::TF_CteDetalhe& ed) {
            w->MainTable->fieldByName(QStringLiteral("PRODUTO_PREDOMINANTE")).setAsString(QStringLiteral("MILHO"));
            ui::testing::click(ed.B_Grava);
            // A failed save must keep the editor open with the typed change. Closing it then asks
            // whether to save, and the answer no drops the change.
            EXPECT_FALSE(ed.modalEnded());
            session->dialogs.answer(ui::mrNo, QStringLiteral("Deseja gravar o registro?"));
            ed.close();
        });
        ui::testing::click(w->B_Altera);
        ASSERT_EQ(session->errors.size(), 1);
        EXPECT_TRUE(session->errors.at(0).startsWith(QStringLiteral("O CTe foi alterado por outra estação")))
            << session->errors.at(0).toStdString();
        EXPECT_EQ(column(id, QStringLiteral("concat(situacao, '|', chave_acesso, '|', numero_protocolo, '|', "
                                            "forma_emissao, '|', fechado)")),
                  QString::fromLatin1(c.stored));
        // The changed product must not have been stored either: the save is refused as a whole,
        // not just for the columns that differ.
        EXPECT_EQ(column(id, QStringLiteral("produto_predominante")), QStringLiteral("SOJA"));
        // the list was read again: this station now sees what the other one stored
        ASSERT_EQ(w->MainTable->fieldByName(QStringLiteral("ID_CTE")).asInteger(), id);
        // The first part of the expected text is the situation, so the authorised case must now
        // show A in the list.
        EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("SITUACAO")).asString(),
                  QString::fromLatin1(c.stored).section(u'|', 0, 0));
        EXPECT_FALSE(w->MainTable->updatesPending());
    }
}

TEST_F(CteAlteraTest, ASaveAfterTheListIsReadAgainStoresTheChange)
{
    addCte(9501);
    auto w = openRegister();
    db::Connection outraEstacao(tests::conninfo());
    outraEstacao.execScript(QStringLiteral("UPDATE talmo_fis.cte SET fechado = 1 WHERE id_cte = 9501"));
    // Searching again loads the other station's change, so the same kind of save that failed above
    // now finds the row as it was read.
    w->B_Localiza->click();
    gotoCte(*w, 9501);
    session->modal.once<cte::TF_CteDetalhe>([&w](cte::TF_CteDetalhe& ed) {
        w->MainTable->fieldByName(QStringLiteral("PRODUTO_PREDOMINANTE")).setAsString(QStringLiteral("MILHO"));
        ed.B_Grava->click();
    });
    w->B_Altera->click();
    // The closed flag stays at 1 beside the new product, so the save kept the other station's
    // value.
    EXPECT_EQ(column(9501, QStringLiteral("concat_ws('|', produto_predominante, fechado, situacao)")),
              QStringLiteral("MILHO|1|D"));
}
