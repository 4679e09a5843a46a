#pragma once
// Bank 104's CNAB 400 remittance and return.
#include <QStringList>

namespace finance::slips {
class TgbCobranca;
}

namespace finance::slips::cnab {

bool GerarRemessaCNAB400(TgbCobranca& cobranca, QStringList& remessa);
bool LerRetornoCNAB400(TgbCobranca& cobranca, const QStringList& retorno);

} // namespace finance::slips::cnab
