#pragma once
// What every settlement of receivable titles does first inside its transaction: lock the titles in key order
// (a second station settling one of them waits here) and read their open amounts again. The answer is the
// refusal to show, or empty when every title still holds what its work row takes.
#include "platform/db/decimal.h"
#include <QString>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace finance {

struct TituloLiquidado {
    qint64 chave = 0;
    db::Decimal bruto; // the gross amount the work row takes
    // the open amount listed when the work row was made: a gross typed above it (more received than owed)
    // needs only that much still open
    std::optional<db::Decimal> abertoNaSelecao;
};

enum class ConferenciaAberto {
    AteOAberto, // the gross may be any part of what is open
    Integral,   // the whole open amount is settled (a conversion): it must not have changed
};

// The work rows of this connection's settlement (every row of TALMO_FIN.WORK_RECEBIMENTO): title and gross.
std::vector<TituloLiquidado> titulosDoTrabalho(db::Connection& con);

// Settled (or missing) titles are named first, "Título(s) já liquidado(s): … !\rProcessamento Cancelado.";
// else those whose open amount is now below the gross, or what was open at the selection when less (Integral:
// differs from the gross).
QString travaTitulosReceber(db::Connection& con, const std::vector<TituloLiquidado>& titulos,
                            ConferenciaAberto conferencia = ConferenciaAberto::AteOAberto);

} // namespace finance
