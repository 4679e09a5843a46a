/*
 * Checks the due dates vencimentosParcelas returns by comparing its whole list, order and length
 * included, with each row of a table.
 */
#include "finance/common/instalment_dates.h"
#include <gtest/gtest.h>

using finance::ModoVencimento;

TEST(VencimentoParcelas, SeriesByMode)
{
    struct Caso {
        QDate base;
        // Zero and negative counts must both give an empty list.
        int quantidade;
        ModoVencimento modo;
        // Ignored under Fixo: those rows pass 30 yet expect the base date repeated.
        int dias;
        QList<QDate> esperadas;
    };
    // In ProjecaoDias, instalment n falls n * dias after the base, so 2025-12-20 with 15 starts at
    // 2026-01-04.
    const QList<Caso> casos{
        // across February of a common year: 30 days each, counted from the base, not from the previous one
        {QDate(2026, 1, 10), 3, ModoVencimento::ProjecaoDias, 30,
         {QDate(2026, 2, 9), QDate(2026, 3, 11), QDate(2026, 4, 10)}},
        {QDate(2024, 1, 31), 2, ModoVencimento::ProjecaoDias, 29, {QDate(2024, 2, 29), QDate(2024, 3, 29)}},
        {QDate(2025, 12, 20), 2, ModoVencimento::ProjecaoDias, 15, {QDate(2026, 1, 4), QDate(2026, 1, 19)}},
        {QDate(2026, 3, 5), 3, ModoVencimento::Fixo, 30, {QDate(2026, 3, 5), QDate(2026, 3, 5), QDate(2026, 3, 5)}},
        {QDate(2026, 3, 5), 2, ModoVencimento::ProjecaoDias, 0, {QDate(2026, 3, 5), QDate(2026, 3, 5)}},
        {QDate(2026, 3, 5), 0, ModoVencimento::ProjecaoDias, 30, {}},
        {QDate(2026, 3, 5), -2, ModoVencimento::Fixo, 30, {}},
    };
    // EXPECT_EQ doesn't stop the loop, so one run reports every failing row.
    for (const Caso& c : casos)
        EXPECT_EQ(finance::vencimentosParcelas(c.base, c.quantidade, c.modo, c.dias), c.esperadas)
            << c.base.toString(Qt::ISODate).toStdString() << " x" << c.quantidade << " " << c.dias;
}
