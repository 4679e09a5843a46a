/*
 * Builds the 44-digit bar code of a collection slip and converts it to its typed line and back.
 * The factor and the amount come out as fixed-width texts, MontarCodigoBarras joins them with the
 * bank and the free field, and the general digit is computed over those 43 digits before it goes
 * into fifth place. The two line functions move the same digits between the two orders, and no
 * function keeps state between calls.
 */
#include "finance/slips/engine/codigo_barras.h"
#include "finance/slips/engine/boleto_erro.h"
#include "finance/slips/engine/boleto_texto.h"
#include "frame/routines/check_digits.h"
#include "platform/db/decimal.h"

using namespace Qt::StringLiterals;

namespace finance::slips {

QString FatorVencimento(const QDate& data)
{
    // The federation started counting again at 1000 on 2025-02-22; the next reset (after 9999, in 2049) belongs
    // here when it is published.
    static const QDate kBase1997(1997, 10, 7);
    static const QDate kBase2025(2025, 2, 22);
    // A null date is day 0 of the calendar the factor was kept in (1899-12-30).
    const QDate dia = data.isValid() ? data : QDate(1899, 12, 30);
    // 2025-02-21 is still day 9999 of the first count; 2025-02-22 gives 0 + 1000 = 1000.
    const qint64 fator = dia >= kBase2025 ? kBase2025.daysTo(dia) + 1000 : kBase1997.daysTo(dia);
    if (fator < 0)
        return u"-"_s + AjustarCampo(QString::number(-fator), 3, false, u'0');
    return AjustarCampo(QString::number(fator), 4, false, u'0');
}

QString FatorVencimento(const QDateTime& data) { return FatorVencimento(data.date()); }

QString ValorCodigoBarras(const db::Decimal& valor)
{
    const db::Decimal centavos = (valor * db::Decimal(100)).rounded(0, db::Decimal::Rounding::HalfAwayFromZero);
    const qint64 c = centavos.toInt64();
    // The field has ten places and a minus sign takes one, hence the smaller negative limit.
    // 123.45 becomes 12345 cents, then 0000012345.
    if (!centavos.fitsInt64() || c > 9999999999LL || c < -999999999LL)
        throw ErroBoleto(u"Valor do documento excede o limite do código de barras"_s);
    if (c < 0)
        return u"-"_s + QString::number(-c).rightJustified(9, u'0');
    return QString::number(c).rightJustified(10, u'0');
}

QString DigitoGeralCodigoBarras(const QString& codigo43) { return QString::number(frame::DigitoGeralBoleto(codigo43)); }

QString MontarCodigoBarras(const QString& banco, const QString& fator, const QString& valor, const QString& campoLivre)
{
    // 3 + 1 + 4 + 10 + 25 characters make 43, so a free field of another length fails the size
    // check below.
    const QString semDigito = AjustarCampo(banco, 3, false, u'0') + u"9"_s + fator + valor + campoLivre;
    const QString codigo = semDigito.left(4) + DigitoGeralCodigoBarras(semDigito) + semDigito.mid(4);
    if (codigo.size() != 44)
        throw ErroBoleto(u"O código de barras %1 não tem 44 dígitos"_s.arg(codigo));
    return codigo;
}

QString LinhaDigitavelCodigoBarras(const QString& codigo)
{
    // The free field starts at index 19 and is split 5, 10 and 10 over the three fields.
    const QString c1 = codigo.mid(0, 4) + codigo.mid(19, 5);
    const QString f1 = c1 + DigitoModulo10(c1);
    const QString c2 = codigo.mid(24, 10);
    const QString f2 = c2 + DigitoModulo10(c2);
    const QString c3 = codigo.mid(34, 10);
    const QString f3 = c3 + DigitoModulo10(c3);
    return f1.left(5) + u"."_s + f1.mid(5) + u" "_s + f2.left(5) + u"."_s + f2.mid(5) + u" "_s + f3.left(5) + u"."_s
           + f3.mid(5) + u" "_s + codigo.mid(4, 1) + u" "_s + codigo.mid(5, 14);
}

QString CodigoBarrasLinhaDigitavel(const QString& linha)
{
    QString d;
    for (QChar c : linha) {
        if (c.isDigit())
            d += c;
        else if (c != u'.' && c != u' ')
            return {};
    }
    if (d.size() != 47 || !frame::ValidaLinhaDigitavel(d))
        return {};
    // Indexes 9, 20 and 31 hold the field check digits and are dropped.
    const QString c1 = d.mid(0, 9), c2 = d.mid(10, 10), c3 = d.mid(21, 10);
    return c1.left(4) + d.mid(32, 1) + d.mid(33, 14) + c1.mid(4) + c2 + c3;
}

} // namespace finance::slips
