/*
 * Replaces the bank name and leaves the rest to TgbBanco212.
 */
#include "finance/slips/engine/banks/tgb_banco246.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
QString TgbBanco246::GetNomeBanco() const { return u"ABC do Brasil"_s; }

} // namespace finance::slips
