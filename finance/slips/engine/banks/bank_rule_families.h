#pragma once
// Rule classes whose own-number digit and free field several banks share; each bank adds its name and texts.
#include "finance/slips/engine/bank_rules.h"

namespace finance::slips {

// Banks 212, 224, 246, 604, 643 and 707: modulo 10 over agency, portfolio and own number; agency, portfolio,
// agreement, own number and digit in the free field.
class RegraAgenciaCarteiraConvenio : public RegraBanco {
public:
    QString GetCampoLivreCodigoBarra(const TgbTitulo& ATitulo) const override;
    QString CalcularDigitoNossoNumero(const TgbTitulo& ATitulo) const override;
};

// Banks 274, 329 and 457: the Bradesco rule over portfolio and own number; agency, portfolio, own number,
// account and "0" in the free field.
class RegraCarteiraNossoNumeroConta : public RegraBanco {
public:
    QString GetCampoLivreCodigoBarra(const TgbTitulo& ATitulo) const override;
    QString CalcularDigitoNossoNumero(const TgbTitulo& ATitulo) const override;
};

// A bank whose remittance and return files the engine does not process: both do nothing, and no file is written.
template <class Base>
class SemArquivosCobranca : public Base {
public:
    bool LerRetorno(TgbCobranca&, const QStringList&) const override { return false; }
    bool GerarRemessa(TgbCobranca&, QStringList&) const override { return false; }
};

} // namespace finance::slips
