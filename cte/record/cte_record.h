#pragma once
// The CTe row of talmo_fis.cte as the register reads and writes it: the list query of the register and
// the statements of its update objects.
#include <QStringList>

namespace cte {

// The register's list (MainTable): a filtered branch and the return-CTe branch, in an ordered select.
QStringList sqlMainTable();
// One CTe (parameter ID_CTE) as the list shows it: the list's statement restricted to that row.
QStringList sqlMainTableRow();
// Statements of UPD_MainTable. The modify statement leaves a row alone whose status, access key,
// protocol, emission form or close flag changed since it was read: it then touches no row.
QStringList sqlInsertCte();
QStringList sqlModifyCte();
QStringList sqlDeleteCte();

// The observations of one CTe (Q_Observacoes, parameter ID_CTE), two blanks while it does not exist,
// and the one statement of UPD_Observacoes.
QStringList sqlObservacoes();
QStringList sqlUpdateObservacoes();

} // namespace cte
