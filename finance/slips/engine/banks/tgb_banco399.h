#pragma once
#include "finance/slips/engine/bank_rules.h"
#include <QDate>

namespace finance::slips {

class TgbBanco399 : public RegraBanco {
public:
    QString GetNomeBanco() const override;
    QString GetCampoLivreCodigoBarra(const TgbTitulo& ATitulo) const override;
    QString CalcularDigitoNossoNumero(const TgbTitulo& ATitulo) const override;
    void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
    // The Julian form of a date as DataJuliana carries it: day of the year (three digits) and the last digit
    // of the year, read as a number (2025-03-15 gives 0745, that is 745).
    static int DataJuliano(const QDate& DT);
};

} // namespace finance::slips
