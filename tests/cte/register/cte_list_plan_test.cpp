#include "platform/ui/speed_button.h"
#include "tests/cte/cte_fixture.h"
#include <QRegularExpression>

namespace {

using CteListPlanTest = CteTest;

// The server's plan for the register's list as the register binds it: with sequential scans priced out,
// a scan of the CTe table that still reads it whole means a parameter made the server cast the key.
TEST_F(CteListPlanTest, BothBranchesReadTheCteTableByIndex)
{
    addCte(9001);
    auto w = openRegister();
    const struct {
        const char* caso;
        double retorno; // the return key the register holds as a double
        int ramos;      // branches left once the server has read the values (":ID_CTE = 0" false drops one)
    } casos[] = {{"list of the filters", 0, 2}, {"one CTe by its key", 9001, 1}};
    conn->execScript(QStringLiteral("SET enable_seqscan = off"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        w->v_id_cte_retorno = c.retorno;
        w->B_Localiza->click();
        db::Query plan(QStringLiteral("Q_Plano"));
        plan.setSql(QStringList{QStringLiteral("EXPLAIN")} + w->MainTable->sql());
        plan.params().assignValues(w->MainTable->params());
        plan.open();
        QStringList linhas;
        for (plan.first(); !plan.eof(); plan.next())
            linhas << plan.field(0).asString();
        const QString texto = linhas.join(u'\n');
        // "Index Scan using pk_cte on cte c", "Bitmap Heap Scan on cte c_1", "Seq Scan on cte c"
        static const QRegularExpression scanOfCte(QStringLiteral("(\\w[\\w ]*Scan)(?: using \\w+)? on cte (c\\w*)"));
        QStringList scans;
        for (auto m = scanOfCte.globalMatch(texto); m.hasNext();) {
            const auto hit = m.next();
            scans << hit.captured(1).trimmed();
        }
        EXPECT_EQ(scans.size(), c.ramos) << texto.toStdString();
        EXPECT_FALSE(scans.contains(QStringLiteral("Seq Scan"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("(c_1.id_cte)::numeric"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("(c.id_cte)::numeric"))) << texto.toStdString();
    }
    conn->execScript(QStringLiteral("RESET enable_seqscan"));
}

// The filters by shipped invoice, vehicle and freight letter have indexes of their own to start from.
TEST_F(CteListPlanTest, FiltersByDetailRowsHaveTheirIndexes)
{
    addCte(9001);
    auto w = openRegister();
    const struct {
        const char* caso;
        ui::Edit* edit;
        int valor;
        const char* indice;
    } casos[] = {{"shipped invoice", w->edtNotaEmbarcada, 12345, "ix_cte_documento_nota"},
                 {"vehicle", w->edtVeiculo, fx::kCavalo, "ix_cte_veiculo_equipamento"},
                 {"freight letter", w->edtCarta, 8801, "ix_cte_carta_frete_numero"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        for (ui::Edit* e : {w->edtNotaEmbarcada, w->edtVeiculo, w->edtCarta})
            e->setText(QStringLiteral("0"));
        c.edit->setText(QString::number(c.valor));
        w->B_Localiza->click();
        db::Query plan(QStringLiteral("Q_Plano"));
        plan.setSql(QStringList{QStringLiteral("EXPLAIN")} + w->MainTable->sql());
        plan.params().assignValues(w->MainTable->params());
        conn->execScript(QStringLiteral("SET enable_seqscan = off"));
        plan.open();
        QString texto;
        for (plan.first(); !plan.eof(); plan.next())
            texto += plan.field(0).asString() + u'\n';
        conn->execScript(QStringLiteral("RESET enable_seqscan"));
        EXPECT_TRUE(texto.contains(QLatin1String(c.indice))) << texto.toStdString();
    }
}

} // namespace
