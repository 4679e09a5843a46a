// The net value of a payable title: charges after the due date (with the Monday rule for weekend due dates),
// the fixed and daily discounts and how an abatement chooses between them, the slip fee; no rounding.
#include "finance/payable/valor_liquido_titulo.h"
#include <gtest/gtest.h>

namespace {

using finance::ValoresTitulo;

// Text that does not parse fails the test and names itself, but the run goes on with v as it was
// left, so one bad literal does not hide the other cases.
db::Decimal d(const char* texto)
{
    db::Decimal v;
    EXPECT_TRUE(db::Decimal::parse(QString::fromLatin1(texto), v)) << texto;
    return v;
}

} // namespace

// The cases are collected first and compared in one loop at the end. The day is passed in as hoje,
// so the result does not depend on the clock.
TEST(ValorLiquidoTitulo, ChargesDiscountsAbatementAndFeeAsTheDaysFall)
{
    // The weekend cases need these exact weekdays: with the 14th a Monday, the 12th is the
    // Saturday and the 13th the Sunday before it.
    const QDate segunda(2026, 12, 14), terca(2026, 12, 15);
    ASSERT_EQ(segunda.dayOfWeek(), Qt::Monday);
    // The base title falls due on 31 December, after both days used as today, so a case bears no
    // late charge unless it moves the due date.
    const auto titulo = [](const char* valor) {
        ValoresTitulo v;
        v.valor = d(valor);
        v.tipoDesconto = QStringLiteral("$");
        v.vencimentoOriginal = QDate(2026, 12, 31);
        return v;
    };
    struct Caso {
        const char* nome;
        ValoresTitulo v;
        QDate hoje;
        const char* esperado;
    };
    std::vector<Caso> casos;
    // fine 20.00 and 1.00 a day after the first due date
    static const auto cobra = [](ValoresTitulo& v, const QDate& vencimento) {
        v.vencimentoOriginal = vencimento;
        v.multa = d("20.00");
        v.moraDiaria = d("1.00");
    };
    const auto caso = [&](const char* nome, QDate hoje, const char* esperado, auto&& ajusta) {
        ValoresTitulo v = titulo("1000.00");
        ajusta(v);
        casos.push_back({nome, v, hoje, esperado});
    };
    caso("settled", segunda, "0", [](ValoresTitulo& v) {
        v.liquidado = true;
        v.multa = d("20");
    });
    caso("not due", segunda, "1000.00", [](ValoresTitulo&) {});
    // 10 to 14 December is four days: 1000.00 + 20.00 + 4 x 1.00 = 1024.00. cobra is static, so
    // these lambdas call it without a capture.
    caso("four days late: fine and 1.00 a day", segunda, "1024.00", [](ValoresTitulo& v) { cobra(v, QDate(2026, 12, 10)); });
    caso("Monday, due Saturday: no charge", segunda, "1000.00", [](ValoresTitulo& v) { cobra(v, QDate(2026, 12, 12)); });
    caso("Monday, due Sunday: no charge", segunda, "1000.00", [](ValoresTitulo& v) { cobra(v, QDate(2026, 12, 13)); });
    // Once Monday has passed the weekend counts in full: 12 to 15 December is three days, 1000.00
    // + 20.00 + 3.00.
    caso("Tuesday, due Saturday: three days late", terca, "1023.00", [](ValoresTitulo& v) { cobra(v, QDate(2026, 12, 12)); });
    caso("no due date: the fine counts from 1899", segunda, "1020.00", [](ValoresTitulo& v) {
        v.vencimentoOriginal = QDate();
        v.multa = d("20.00");
    });
    caso("interest value", segunda, "1015.50", [](ValoresTitulo& v) { v.valorJuros = d("15.50"); });
    caso("discount 5 %", segunda, "950.00", [](ValoresTitulo& v) {
        v.desconto = d("5");
        v.tipoDesconto = QStringLiteral("%");
        v.dataDesconto = QDate(2026, 12, 20);
    });
    // The limit day itself still earns the discount; the next case, with its limit one day
    // earlier, loses it.
    caso("discount in money until today", segunda, "987.66", [segunda](ValoresTitulo& v) {
        v.desconto = d("12.34");
        v.dataDesconto = segunda;
    });
    caso("discount date past", segunda, "1000.00", [](ValoresTitulo& v) {
        v.desconto = d("12.34");
        v.dataDesconto = QDate(2026, 12, 13);
    });
    // 14 to 31 December is 17 days, and 17 x 0.50 = 8.50 comes off.
    caso("daily discount, 17 days before the due date", segunda, "991.50", [](ValoresTitulo& v) {
        v.descontoDiario = d("0.50");
    });
    caso("both discounts without abatement", segunda, "941.50", [](ValoresTitulo& v) {
        v.desconto = d("50.00");
        v.dataDesconto = QDate(2026, 12, 20);
        v.descontoDiario = d("0.50");
    });
    // 1000.00 - 100.00 - 50.00; the 8.50 of the daily discount is left out.
    caso("abatement takes the fixed discount only", segunda, "850.00", [](ValoresTitulo& v) {
        v.abatimento = d("100.00");
        v.desconto = d("50.00");
        v.dataDesconto = QDate(2026, 12, 20);
        v.descontoDiario = d("0.50");
    });
    caso("abatement without a fixed discount takes the daily one", segunda, "891.50", [](ValoresTitulo& v) {
        v.abatimento = d("100.00");
        v.descontoDiario = d("0.50");
    });
    caso("slip fee", segunda, "1003.45", [](ValoresTitulo& v) { v.taxaBoleto = d("3.45"); });
    // 10 % is 123.456, so the third decimal must survive in 1111.104.
    casos.push_back({"cents kept: 10 % of 1234.56", [] {
                         ValoresTitulo v;
                         v.valor = d("1234.56");
                         v.desconto = d("10");
                         v.tipoDesconto = QStringLiteral("%");
                         v.dataDesconto = QDate(2026, 12, 20);
                         v.vencimentoOriginal = QDate(2026, 12, 31);
                         return v;
                     }(),
                     segunda, "1111.104"});
    for (const Caso& c : casos)
        EXPECT_EQ(finance::CalculaValorLiquidoTitulo(c.v, c.hoje), d(c.esperado))
            << c.nome << ": " << finance::CalculaValorLiquidoTitulo(c.v, c.hoje).toString().toStdString();
}
