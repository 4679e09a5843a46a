/*
 * Supplies the bank name for a rule otherwise inherited from TgbBanco274.
 */
#include "finance/slips/engine/banks/tgb_banco457.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
QString TgbBanco457::GetNomeBanco() const { return u"UY3"_s; }

} // namespace finance::slips
