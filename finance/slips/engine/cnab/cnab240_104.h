#pragma once
// Bank 104's CNAB 240 remittance and return.
#include <QStringList>

namespace finance::slips {
class TgbCobranca;
}

namespace finance::slips::cnab {

bool GerarRemessaCNAB240(TgbCobranca& cobranca, QStringList& remessa);
bool LerRetornoCNAB240(TgbCobranca& cobranca, const QStringList& retorno);

} // namespace finance::slips::cnab
