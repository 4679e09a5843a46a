#pragma once
// The default receipt of one open title at a base date: gross = open value, net = updated value, additions
// fed by fine and interest when late, discounts by the early-payment percentage (up to and including the
// discount date) and by the abatement, each as the company's receipt parameters say. Exact decimals.
#include "platform/db/decimal.h"
#include <QDate>

namespace finance {

struct TituloRecebimento {
    db::Decimal valorAberto, valorAtualizado, valorMulta, valorMora;
    int diasAtraso = 0;
    QDate dataDesconto;        // invalid: no discount date (long past)
    db::Decimal desconto;      // a percentage of the gross
    db::Decimal abatimento;
};

// The eight flags of TALMO_FIN.PARAMETROS that feed the amounts (1 = on).
struct RegrasRecebimento {
    bool acrescimo1Multa = false, acrescimo1Mora = false, acrescimo2Multa = false, acrescimo2Mora = false;
    bool desconto1DescontoAte = false, desconto1Abatimento = false;
    bool desconto2DescontoAte = false, desconto2Abatimento = false;
};

struct ValoresRecebimento {
    db::Decimal bruto, liquido, acrescimo1, acrescimo2, desconto1, desconto2;
};

// An integral return receives nothing: every amount 0.
ValoresRecebimento RecebimentoPadrao(const TituloRecebimento& titulo, const RegrasRecebimento& regras,
                                     const QDate& dataBase, bool devolucaoIntegral);

} // namespace finance
