/*
 * Declares a bank rule that supplies its own name, digit, free field and slip layout, on top of
 * RegraBanco wrapped in SemArquivosCobranca. The four overrides are const and return results by
 * value or through reference parameters.
 */
#pragma once
#include "finance/slips/engine/banks/bank_rule_families.h"

namespace finance::slips {

class TgbBanco094 : public SemArquivosCobranca<RegraBanco> {
public:
    QString GetNomeBanco() const override;
    QString GetCampoLivreCodigoBarra(const TgbTitulo& ATitulo) const override;
    QString CalcularDigitoNossoNumero(const TgbTitulo& ATitulo) const override;
    void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
};

} // namespace finance::slips
