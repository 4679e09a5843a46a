/*
 * Declares the Banco Safra rule, which overrides the name, the own number's digit, the free field
 * and the printed texts, and leaves the rest to RegraBanco.
 */
#pragma once
#include "finance/slips/engine/bank_rules.h"

namespace finance::slips {

class TgbBanco422 : public RegraBanco {
public:
    QString GetNomeBanco() const override;
    QString GetCampoLivreCodigoBarra(const TgbTitulo& ATitulo) const override;
    QString CalcularDigitoNossoNumero(const TgbTitulo& ATitulo) const override;
    void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
};

} // namespace finance::slips
