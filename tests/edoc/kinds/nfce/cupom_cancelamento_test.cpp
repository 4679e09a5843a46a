// The coupon's cancellation store of the managers' base on the demo coupons: the coupon's columns, its receipts
// by the payment forms, the cash-closing check, the date text in any desktop locale.
#include "edoc/control/tf_edoc_base.h"
#include "platform/db/transaction.h"
#include "tests/edoc/demo_cte_fixture.h"
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Calls the static cancellation functions directly, without a window, and reads the coupon, its
// receipts and the cash closings back by SQL. Coupon 3001 is the usual subject, with 3002 as the
// untouched neighbour or as the target of the locale test. The tests expect the demo state at
// their start, so TearDown undoes what the store and the tests change before it closes the
// database.
class CupomCancelamentoTest : public edoctest::DemoCTeTest {
public:
    void SetUp() override { abrirBanco(QStringLiteral("cupom_cancelamento")); }
    void TearDown() override
    {
        // The default locale holds for the whole process, so one left behind by the locale test
        // would reach the tests that run later.
        QLocale::setDefault(QLocale::system());
        // Restores the columns the store writes and the forms' active flag, but not a changed
        // payment code; a test that alters the code has to put it back itself.
        exec(QStringLiteral(
            "UPDATE talmo_pdv.cupom SET situacao = 'A', cancelamento_data = NULL, cancelamento_motivo = NULL,"
            " cancelamento_user = NULL, situacao_ws_offline = NULL WHERE id_cupom IN (3001, 3002);"
            "UPDATE talmo_pdv.cupom_recebimento SET recebimento_enviado = 1 WHERE id_cupom IN (3001, 3002);"
            "UPDATE talmo_pdv.forma_pagamento SET ativo = 1;"
            "DELETE FROM talmo_pdv.fechamento WHERE id_fechamento BETWEEN 9001 AND 9009"));
        fecharBanco();
    }
    QString cupom(const char* coluna, int id = 3001)
    {
        // The column may be any SQL expression, such as a to_char call. NULL comes back as an
        // empty text, so the two cannot be told apart here.
        return value(QStringLiteral("SELECT coalesce(%1::text, '') FROM talmo_pdv.cupom WHERE id_cupom = %2")
                         .arg(QLatin1String(coluna))
                         .arg(id));
    }
    QString enviados(int id = 3001)
    {
        // Joins the flags of all receipts in the order of their ids, so 0,0 stands for two
        // receipts that are both marked as not sent.
        return value(QStringLiteral("SELECT string_agg(recebimento_enviado::text, ',' ORDER BY id_cupom_recebimento)"
                                    " FROM talmo_pdv.cupom_recebimento WHERE id_cupom = %1")
                         .arg(id));
    }
};

TEST_F(CupomCancelamentoTest, TheCouponIsCancelledWithItsDateReasonAndUserAndTheReceiptsByTheStoreCreditForm)
{
    const struct {
        const char* nome;
        const char* formas; // statement on the payment forms before the call
        // The store clears the sent flag only when an active form with code 05 exists; without one
        // both receipts keep their 1.
        const char* recebimentos;
    } casos[] = {
        {"active code 05", "", "0,0"},
        {"code 05 inactive", "UPDATE talmo_pdv.forma_pagamento SET ativo = 0 WHERE codigo_forma_pgto_sefaz = '05'", "1,1"},
        {"no code 05", "UPDATE talmo_pdv.forma_pagamento SET codigo_forma_pgto_sefaz = '99' WHERE codigo_forma_pgto_sefaz = '05'",
         "1,1"},
    };
    for (const auto& c : casos) {
        // GoogleTest runs these only around the whole test, so each pass calls them itself;
        // otherwise the coupon cancelled by one case would be the start of the next.
        TearDown();
        SetUp();
        if (*c.formas)
            exec(QString::fromUtf8(c.formas));
        edoc::TF_eDoc_Base::setarCupomCancelado(QStringLiteral("01/12/2026 18:05:09"), QStringLiteral("Cliente desistiu"),
                                                QStringLiteral("CAIXA01"), 3001);
        EXPECT_EQ(cupom("situacao"), "C") << c.nome;
        EXPECT_EQ(cupom("to_char(cancelamento_data, 'DD/MM/YYYY HH24:MI:SS')"), "01/12/2026 18:05:09") << c.nome;
        EXPECT_EQ(cupom("cancelamento_motivo"), "Cliente desistiu") << c.nome;
        EXPECT_EQ(cupom("cancelamento_user"), "CAIXA01") << c.nome;
        EXPECT_EQ(cupom("situacao_ws_offline"), "P") << c.nome;
        EXPECT_EQ(enviados(), QString::fromLatin1(c.recebimentos)) << c.nome;
        EXPECT_EQ(cupom("situacao", 3002), "A") << c.nome; // the other coupon untouched
        EXPECT_EQ(enviados(3002), "1") << c.nome;
        // The code is restored through the form's own key, since in the third case no row carries
        // 05 any more. Without this the later passes and tests would lack the store credit form.
        if (*c.formas)
            exec(QStringLiteral("UPDATE talmo_pdv.forma_pagamento SET codigo_forma_pgto_sefaz = '05' WHERE codigo_forma_pagamento = 5"));
    }
}

// Values are bound: a quote in the reason is kept as typed.
TEST_F(CupomCancelamentoTest, AReasonWithQuotesIsStoredAsTyped)
{
    // Pasted into a statement, the quote after the d would end the literal and the rest would run
    // as a DELETE; the count of two coupons below shows that it stayed plain text.
    const QString motivo = QStringLiteral("Cliente d'Ávila'); DELETE FROM talmo_pdv.cupom; --");
    edoc::TF_eDoc_Base::setarCupomCancelado(QStringLiteral("01/12/2026 18:05:09"), motivo, QStringLiteral("CAIXA01"), 3001);
    EXPECT_EQ(cupom("cancelamento_motivo"), motivo);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_pdv.cupom WHERE id_cupom IN (3001, 3002)")), "2");
}

// The date of the database as the store reads it, also with the desktop in another locale.
TEST_F(CupomCancelamentoTest, TheServerDateTextIsReadBackExactlyInAnyLocale)
{
    // The United States and German locales write dates in another order or with other separators
    // than the dd/MM/yyyy text the store reads.
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::Portuguese, QLocale::Brazil)}) {
        QLocale::setDefault(locale);
        const QString texto = edoc::TF_eDoc_Base::dataHoraCancelamentoCupom();
        EXPECT_TRUE(QDateTime::fromString(texto, QStringLiteral("dd/MM/yyyy HH:mm:ss")).isValid())
            << locale.name().toStdString() << " " << texto.toStdString();
        edoc::TF_eDoc_Base::setarCupomCancelado(texto, QStringLiteral("Teste"), QStringLiteral("CAIXA01"), 3002);
        // The valid format alone would not show a swapped day and month; reading the stored value
        // back and comparing the whole text, seconds included, does.
        EXPECT_EQ(cupom("to_char(cancelamento_data, 'DD/MM/YYYY HH24:MI:SS')", 3002), texto) << locale.name().toStdString();
    }
}

// Inside the caller's transaction the store is part of it: a rollback leaves coupon and receipts as they were.
TEST_F(CupomCancelamentoTest, InsideTheCallersTransactionARollbackUndoesBothStatements)
{
    {
        // The transaction is never committed, so leaving the inner block rolls it back. The check
        // inside the block sees the coupon already cancelled, which proves there was something to
        // undo.
        db::Transaction t(*conn);
        edoc::TF_eDoc_Base::setarCupomCancelado(QStringLiteral("01/12/2026 18:05:09"), QStringLiteral("Teste"),
                                                QStringLiteral("CAIXA01"), 3001);
        EXPECT_EQ(cupom("situacao"), "C");
    }
    EXPECT_EQ(cupom("situacao"), "A");
    // The store writes coupon and receipts in separate statements, so both are checked after the
    // rollback.
    EXPECT_EQ(enviados(), "1,1");
    // A date the format does not read is the database's error, and nothing is written.
    EXPECT_THROW(edoc::TF_eDoc_Base::setarCupomCancelado(QStringLiteral("2026-12-01T18:05:09"), QStringLiteral("Teste"),
                                                         QStringLiteral("CAIXA01"), 3001),
                 std::exception);
    EXPECT_EQ(cupom("situacao"), "A");
}

TEST_F(CupomCancelamentoTest, ACashClosingOnOrAfterTheCouponsCreationIsFound)
{
    const struct {
        const char* nome;
        // Holds the row to insert as an SQL tuple of id, point of sale and date; an empty text
        // inserts nothing.
        const char* fechamentos;
        bool existe;
    } casos[] = {
        {"none", "", false},
        {"before the coupon", "(9001, 1, TIMESTAMP '2026-12-01 10:00:00')", false},
        {"at the coupon's creation", "(9002, 1, TIMESTAMP '2026-12-01 10:15:00')", true},
        {"after the coupon", "(9003, 1, TIMESTAMP '2026-12-01 20:00:00')", true},
        {"of another point of sale", "(9004, 2, TIMESTAMP '2026-12-01 20:00:00')", false},
    };
    for (const auto& c : casos) {
        // Closings would otherwise pile up: the row 9003 of the fourth case would still be found
        // in the fifth, which expects false for another point of sale.
        exec(QStringLiteral("DELETE FROM talmo_pdv.fechamento WHERE id_fechamento BETWEEN 9001 AND 9009"));
        if (*c.fechamentos)
            exec(QStringLiteral("INSERT INTO talmo_pdv.fechamento (id_fechamento, sequencial_pdv, data_fechamento) VALUES ")
                 + QString::fromUtf8(c.fechamentos));
        // The limit is inclusive: a closing at 10:15:00, the moment of the coupon's creation,
        // counts, while one at 10:00:00 on the same point of sale does not.
        EXPECT_EQ(edoc::TF_eDoc_Base::existeFechamentoCaixa(3001), c.existe) << c.nome;
    }
}

} // namespace
