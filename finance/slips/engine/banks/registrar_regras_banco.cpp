// The 29 banks' rule classes, registered once under their class names in a fixed order.
#include "finance/slips/engine/bank_rules.h"
#include "finance/slips/engine/banks/tgb_banco001.h"
#include "finance/slips/engine/banks/tgb_banco004.h"
#include "finance/slips/engine/banks/tgb_banco021.h"
#include "finance/slips/engine/banks/tgb_banco033.h"
#include "finance/slips/engine/banks/tgb_banco094.h"
#include "finance/slips/engine/banks/tgb_banco104.h"
#include "finance/slips/engine/banks/tgb_banco212.h"
#include "finance/slips/engine/banks/tgb_banco224.h"
#include "finance/slips/engine/banks/tgb_banco237.h"
#include "finance/slips/engine/banks/tgb_banco246.h"
#include "finance/slips/engine/banks/tgb_banco274.h"
#include "finance/slips/engine/banks/tgb_banco275.h"
#include "finance/slips/engine/banks/tgb_banco329.h"
#include "finance/slips/engine/banks/tgb_banco341.h"
#include "finance/slips/engine/banks/tgb_banco347.h"
#include "finance/slips/engine/banks/tgb_banco356.h"
#include "finance/slips/engine/banks/tgb_banco399.h"
#include "finance/slips/engine/banks/tgb_banco409.h"
#include "finance/slips/engine/banks/tgb_banco422.h"
#include "finance/slips/engine/banks/tgb_banco453.h"
#include "finance/slips/engine/banks/tgb_banco457.h"
#include "finance/slips/engine/banks/tgb_banco479.h"
#include "finance/slips/engine/banks/tgb_banco604.h"
#include "finance/slips/engine/banks/tgb_banco643.h"
#include "finance/slips/engine/banks/tgb_banco653.h"
#include "finance/slips/engine/banks/tgb_banco707.h"
#include "finance/slips/engine/banks/tgb_banco745.h"
#include "finance/slips/engine/banks/tgb_banco748.h"
#include "finance/slips/engine/banks/tgb_banco756.h"

namespace finance::slips {
namespace {

// Ties a class to the name it is looked up by. The compiler does not compare the two, so a wrong
// name here would give one bank the rules of another. Regra must be a concrete class derived from
// RegraBanco with a default constructor.
template <class Regra>
void registrar(const char* nome)
{
    // The creator captures nothing and builds a new object on each call; the result converts to a
    // pointer to the base, whose virtual destructor lets it be deleted through that type.
    registrarRegraBanco(QString::fromLatin1(nome), [] { return std::make_unique<Regra>(); });
}

} // namespace

void registrarRegrasBanco()
{
    // The flag records that this function ran, not what the registry holds. A class taken out with
    // removerRegraBanco is not brought back by a second call, and one replaced after the first
    // call stays replaced.
    static bool registradas = false;
    if (registradas)
        return;
    registradas = true;
    // The order of these lines is what regrasBancoRegistradas returns; it does not affect lookups,
    // since the names are distinct.
    registrar<TgbBanco707>("TgbBanco707");
    registrar<TgbBanco237>("TgbBanco237");
    registrar<TgbBanco001>("TgbBanco001");
    registrar<TgbBanco004>("TgbBanco004");
    registrar<TgbBanco275>("TgbBanco275");
    registrar<TgbBanco356>("TgbBanco356");
    registrar<TgbBanco033>("TgbBanco033");
    registrar<TgbBanco341>("TgbBanco341");
    registrar<TgbBanco453>("TgbBanco453");
    registrar<TgbBanco422>("TgbBanco422");
    registrar<TgbBanco399>("TgbBanco399");
    registrar<TgbBanco479>("TgbBanco479");
    registrar<TgbBanco409>("TgbBanco409");
    registrar<TgbBanco347>("TgbBanco347");
    registrar<TgbBanco653>("TgbBanco653");
    registrar<TgbBanco745>("TgbBanco745");
    registrar<TgbBanco748>("TgbBanco748");
    registrar<TgbBanco756>("TgbBanco756");
    registrar<TgbBanco104>("TgbBanco104");
    registrar<TgbBanco246>("TgbBanco246");
    registrar<TgbBanco212>("TgbBanco212");
    registrar<TgbBanco643>("TgbBanco643");
    registrar<TgbBanco224>("TgbBanco224");
    // The leading zero belongs to the name: code "21" is fitted to "021" before the search, so
    // "TgbBanco21" would never be found.
    registrar<TgbBanco021>("TgbBanco021");
    registrar<TgbBanco604>("TgbBanco604");
    registrar<TgbBanco329>("TgbBanco329");
    registrar<TgbBanco457>("TgbBanco457");
    registrar<TgbBanco094>("TgbBanco094");
    // A further bank needs its own line with the three-digit name; until then regraBanco raises
    // the semClasse message for its code and regraBancoSeHouver returns null.
    registrar<TgbBanco274>("TgbBanco274");
}

} // namespace finance::slips
