// The editors' guard against a row another station changed after it was read (finance::LinhasLidas), on a
// payable title and two connections: what refuses the save, what does not, and a save of our own, committed or
// rolled back, before the next one.
#include "finance/common/versao_linha.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "tests/finance/payable/titulo_pagar_fixture.h"
#include "tests/support/test_database.h"
#include <atomic>
#include <thread>

namespace {

// Plays both sides of a conflict on one title: abreLinha and the guard's le() stand for opening
// the editor, salva for pressing save, and exec or a second connection for the other station.
class LinhasLidasTest : public TitulosPagarTest {
protected:
    // The version covers VALOR and DATA_VENCIMENTO and nothing else. The last argument is the
    // refusal text the tests compare with, so the two must stay the same.
    static finance::LinhasLidas guarda()
    {
        return finance::LinhasLidas({QStringLiteral("TALMO_FIN.TITULO_PAGAR"), QStringLiteral("SEQUENCIAL_TITULO_PAGAR"),
                                     {QStringLiteral("VALOR"), QStringLiteral("DATA_VENCIMENTO")}},
                                    QStringLiteral("alterado por outra estação"));
    }
    // The row as a list shows it.
    static void abreLinha(db::Query& q, qint64 chave)
    {
        // OBSERVACAO is selected although the version does not cover it, so a test can see that
        // le() leaves such a field as the list read it.
        q.setSql(QStringLiteral("SELECT SEQUENCIAL_TITULO_PAGAR, VALOR, DATA_VENCIMENTO, OBSERVACAO"
                                "  FROM TALMO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE"));
        q.params().setValue(QStringLiteral("CHAVE"), chave);
        q.open();
    }
    // Our save: the guard, our write, the version after it, then COMMIT or ROLLBACK; the refusal or empty.
    static QString salva(finance::LinhasLidas& g, qint64 chave, const char* fim)
    {
        db::Connection& con = db::Database::byName(QStringLiteral("Data_Base")).connection();
        con.execScript(QStringLiteral("BEGIN"));
        try {
            // The check runs inside the transaction and before the write, so a refusal leaves
            // nothing of ours behind.
            g.confere(con, chave);
            // Adding 1 to valor changes a covered column on purpose: the guard has to tell our own
            // write from another station's.
            con.execScript(QStringLiteral("UPDATE talmo_fin.titulo_pagar SET observacao = 'NOSSA', valor = valor + 1"
                                          " WHERE sequencial_titulo_pagar = %1")
                               .arg(chave));
            // Called after the write and before the transaction ends, when it is not yet settled
            // whether the new values will stay; the guard must cope with either end.
            g.gravada(con, chave);
            con.execScript(QString::fromLatin1(fim));
            return {};
        } catch (const db::DatabaseError& e) {
            // Ends the transaction that BEGIN opened, so the connection can take the next save.
            con.execScript(QStringLiteral("ROLLBACK"));
            return e.message();
        }
    }
};

TEST_F(LinhasLidasTest, AChangeOfACoveredColumnSinceTheReadRefusesTheSaveAndWritesNothing)
{
    // "valor = valor" writes the row again without changing its content, so the last case holds
    // the guard to comparing values and not the mere fact of an update.
    const struct {
        const char* caso;
        const char* outra; // the other station's change after our read
        bool recusa;
    } casos[] = {
        {"value", "valor = 900.00", true},
        {"due date", "data_vencimento = data_vencimento + 1", true},
        {"a column the version does not cover", "despesas = 3.00", false},
        {"the same value written again", "valor = valor", false},
    };
    // A connection of its own with no BEGIN, so the other station's change is committed before our
    // save starts.
    db::Connection outra(tests::conninfo());
    for (const auto& c : casos) {
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar"));
        addTitulo(840, {{QStringLiteral("valor"), QStringLiteral("780.00")}});
        finance::LinhasLidas g = guarda();
        db::Query linha(QStringLiteral("Q_Linha"));
        abreLinha(linha, 840);
        ASSERT_TRUE(g.le(linha, 840)) << c.caso;
        outra.execScript(QStringLiteral("UPDATE talmo_fin.titulo_pagar SET %1 WHERE sequencial_titulo_pagar = 840")
                             .arg(QLatin1String(c.outra)));
        // Taken after the other station's change: a refused save must leave exactly this, with
        // neither the 1 added to valor nor 'NOSSA'.
        const QString depoisDaOutra = coluna(840, "concat_ws('|', valor, observacao)");
        const QString recusa = salva(g, 840, "COMMIT");
        if (c.recusa) {
            EXPECT_EQ(recusa, QStringLiteral("alterado por outra estação")) << c.caso;
            EXPECT_EQ(coluna(840, "concat_ws('|', valor, observacao)"), depoisDaOutra) << c.caso;
        } else {
            EXPECT_TRUE(recusa.isEmpty()) << c.caso << ": " << recusa.toStdString();
            EXPECT_EQ(coluna(840, "observacao"), QStringLiteral("NOSSA")) << c.caso;
        }
    }
}

TEST_F(LinhasLidasTest, TheReadTakesTheStoredValuesTheListDidNotShowYet)
{
    addTitulo(841, {{QStringLiteral("valor"), QStringLiteral("780.00")}});
    db::Query linha(QStringLiteral("Q_Linha"));
    abreLinha(linha, 841);
    // The list still holds 780.00 while the table now says 900.00; le() has to bring the covered
    // field up to date and take its version from the stored row.
    exec(QStringLiteral("UPDATE talmo_fin.titulo_pagar SET valor = 900.00, observacao = 'OUTRA'"
                        " WHERE sequencial_titulo_pagar = 841"));
    finance::LinhasLidas g = guarda();
    ASSERT_TRUE(g.le(linha, 841));
    // the covered value is the stored one; what the version does not cover is left as the list read it
    EXPECT_EQ(linha.fieldByName(QStringLiteral("VALOR")).asDecimal().toDouble(), 900.0);
    EXPECT_EQ(linha.fieldByName(QStringLiteral("OBSERVACAO")).asString(), QString());
    // Passes because the version was taken from the 900.00 in the table, not from the list's old
    // value.
    EXPECT_EQ(salva(g, 841, "COMMIT"), QString());
    exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar WHERE sequencial_titulo_pagar = 841"));
    // With the row gone, le() reports false instead of keeping the earlier version.
    EXPECT_FALSE(g.le(linha, 841));
}

TEST_F(LinhasLidasTest, OurOwnSaveCommittedOrRolledBackLetsTheNextOneThrough)
{
    for (const char* fim : {"COMMIT", "ROLLBACK"}) {
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar"));
        addTitulo(842, {{QStringLiteral("valor"), QStringLiteral("780.00")}});
        finance::LinhasLidas g = guarda();
        db::Query linha(QStringLiteral("Q_Linha"));
        abreLinha(linha, 842);
        ASSERT_TRUE(g.le(linha, 842));
        EXPECT_EQ(salva(g, 842, fim), QString()) << fim;
        EXPECT_EQ(salva(g, 842, "COMMIT"), QString()) << fim;
        // From 780.00, two committed saves give 782.00. When the first is rolled back, only the
        // second counts and the result is 781.00.
        EXPECT_EQ(coluna(842, "valor"), QLatin1String(qstrcmp(fim, "COMMIT") == 0 ? "782.00" : "781.00")) << fim;
        // and another station's change after both is still seen
        exec(QStringLiteral("UPDATE talmo_fin.titulo_pagar SET valor = 1.00 WHERE sequencial_titulo_pagar = 842"));
        EXPECT_EQ(salva(g, 842, "COMMIT"), QStringLiteral("alterado por outra estação")) << fim;
    }
}

TEST_F(LinhasLidasTest, ASaveWaitsForAnotherStationHoldingTheRowAndIsRefusedOnceItCommits)
{
    addTitulo(843, {{QStringLiteral("valor"), QStringLiteral("780.00")}});
    finance::LinhasLidas g = guarda();
    db::Query linha(QStringLiteral("Q_Linha"));
    abreLinha(linha, 843);
    ASSERT_TRUE(g.le(linha, 843));
    std::atomic<bool> pronto{false};
    std::thread estacao = outraEstacaoPagar(
        pronto,
        {QStringLiteral("BEGIN"),
         QStringLiteral("UPDATE talmo_fin.titulo_pagar SET valor = 900.00 WHERE sequencial_titulo_pagar = 843")},
        {QStringLiteral("COMMIT")}, 1000);
    // Our save must not start before the other station holds the row, or it could get through
    // first and the wait would not be tested.
    esperaPronto(pronto);
    const QString recusa = salva(g, 843, "COMMIT");
    // Joined before the checks, so the other transaction is over when the row is read; a
    // std::thread destroyed unjoined would also end the program.
    estacao.join();
    EXPECT_EQ(recusa, QStringLiteral("alterado por outra estação"));
    // concat_ws leaves out a null, so the bare 900.00 shows that valor is the other station's and
    // observacao was never written.
    EXPECT_EQ(coluna(843, "concat_ws('|', valor, observacao)"), QStringLiteral("900.00"));
}

} // namespace
