/*
 * Reuses the TgbBanco274 rules and replaces just the bank name.
 */
#pragma once
#include "finance/slips/engine/banks/tgb_banco274.h"

namespace finance::slips {

class TgbBanco457 : public TgbBanco274 {
public:
    QString GetNomeBanco() const override;
};

} // namespace finance::slips
