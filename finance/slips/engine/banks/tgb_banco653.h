/*
 * Declares the Banco Indusval rule. Besides the slip overrides it replaces LerRetorno and
 * GerarRemessa, so a TgbCobranca can be filled from return lines or turned into remittance lines
 * under this bank's code.
 */
#pragma once
#include "finance/slips/engine/bank_rules.h"

namespace finance::slips {

class TgbBanco653 : public RegraBanco {
public:
    QString GetNomeBanco() const override;
    QString GetCampoLivreCodigoBarra(const TgbTitulo& ATitulo) const override;
    QString CalcularDigitoNossoNumero(const TgbTitulo& ATitulo) const override;
    void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
    bool LerRetorno(TgbCobranca& ACobranca, const QStringList& Retorno) const override;
    bool GerarRemessa(TgbCobranca& ACobranca, QStringList& Remessa) const override;
};

} // namespace finance::slips
