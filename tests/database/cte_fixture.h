#pragma once
#include <QString>

namespace tests {
class RawConnection;

// A company, a carrier entity and a CTe of it with one row in each of the usual detail tables.
void insertCte(const RawConnection& conn, int idCte, const QString& situacao, int fechado = 0);
// Number of detail rows (cargo, documents, vehicles, drivers, insurance, service components) of a CTe.
int detailRows(const RawConnection& conn, int idCte);

} // namespace tests
