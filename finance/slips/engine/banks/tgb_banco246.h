/*
 * Declares bank 246 as bank 212 under another name.
 */
#pragma once
#include "finance/slips/engine/banks/tgb_banco212.h"

namespace finance::slips {

class TgbBanco246 : public TgbBanco212 {
public:
    QString GetNomeBanco() const override;
};

} // namespace finance::slips
