#pragma once
// The CNAB 400 remittance and return of banks 341 and 653 (one layout, with the bank's code and name).
#include <QString>
#include <QStringList>

namespace finance::slips {
class TgbCobranca;
}

namespace finance::slips::cnab {

bool gerarRemessaCnab400Itau(TgbCobranca& cobranca, QStringList& remessa, const QString& banco, const QString& nome);
bool lerRetornoCnab400Itau(TgbCobranca& cobranca, const QStringList& retorno, const QString& banco,
                           const QString& nome);

} // namespace finance::slips::cnab
