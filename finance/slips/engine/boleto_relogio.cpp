/*
 * Keeps one replaceable clock function in a function-local static, created on first use, which
 * setter and reader share.
 */
#include "finance/slips/engine/boleto_relogio.h"

namespace finance::slips {
namespace {
std::function<QDateTime()>& relogio()
{
    static std::function<QDateTime()> r;
    return r;
}
} // namespace

QDateTime agoraBoleto() { return relogio() ? relogio()() : QDateTime::currentDateTime(); }

void definirRelogioBoleto(std::function<QDateTime()> r) { relogio() = std::move(r); }

} // namespace finance::slips
