#pragma once
// What the managers' report layouts share: their queries read whole, the A4 page and the watermark.
#include "edoc/printing/relatorios_gerenciador.h"
#include "platform/fiscal/print/print_canvas.h"
#include "platform/report/document.h"
#include <QVariant>
#include <initializer_list>
#include <utility>

namespace edoc::relatorios {

using fiscal::printing::Canvas;
using fiscal::printing::kLeft;
using fiscal::printing::kPageH;
using fiscal::printing::kRight;
using fiscal::printing::kWidth;

// The rows of a query of the report, its parameters set by name.
Registros consultar(const QString& nome, QStringView sql,
                    std::initializer_list<std::pair<const char*, QVariant>> params = {});
// A new A4 page at the end of the document.
report::Page& novaPagina(report::Document& doc);
// Large light lines across the page from topo down.
void marcaDagua(Canvas& c, const QStringList& linhas, double topo);

// Q_DanfeConferenciaFatura: the note's duplicates with a positive value.
inline constexpr QStringView kDanfeConferenciaFatura = uR"sql(
    SELECT F.NUMERO_FATURA NDUP, TO_CHAR(F.DATA_VENCIMENTO, 'DD/MM/YYYY') DATA_VENCIMENTO, F.VALOR_DUPLICATA VDUP
      FROM TALMO_NFE.VW_FATURA2 F
     WHERE F.ID_NOTA_FISCAL = :ID_NOTA_FISCAL AND F.VALOR_DUPLICATA > 0
     ORDER BY F.DATA_VENCIMENTO, F.ID_NOTA_FISCAL_DUPLICATA
    )sql";

inline const QString kMoeda = QStringLiteral("#,##0.00");

} // namespace edoc::relatorios
