#pragma once
// The bar-code types of a bank (TALMO_FIN.TIPO_CODBAR).
#include <QVariant>

namespace finance {

// The ID_TIPO_CODBAR of the bank's default bar-code type; 0 when the bank has none (or no bank is given).
qint64 TipoCodBarPadraoBanco(const QVariant& CodigoBanco);

} // namespace finance
