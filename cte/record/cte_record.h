#pragma once
// The CTe row of talmo_fis.cte as the register reads and writes it: its stored columns, the list query
// of the register and the statements of its update objects.
#include <QStringList>

namespace cte {

// Every stored column the register lists and edits, in table order.
const QStringList& colunasCte();
// Columns the register writes: the insert also stores ORIGEM, which only the insert writes; neither
// writes FECHADO, ESPECIE, DATA_CRIACAO, the trip and invoice links, the protocol, authorisation and
// cancellation data, the PIS/COFINS bases and values or the observations.
QStringList colunasInsertCte();
QStringList colunasModifyCte();

// The register's list (MainTable): a filtered branch and the return-CTe branch, in an ordered select.
QStringList sqlMainTable();
// Statements of UPD_MainTable.
QStringList sqlInsertCte();
QStringList sqlModifyCte();
QStringList sqlDeleteCte();

// The observations of one CTe (Q_Observacoes, parameter ID_CTE), two blanks while it does not exist,
// and the one statement of UPD_Observacoes.
QStringList sqlObservacoes();
QStringList sqlUpdateObservacoes();

} // namespace cte
