#pragma once
// Statements of the CTe editor's taxes.
#include "cte/editor/cte_taxes.h"
#include "frame/bases/lookup_field.h"
#include <QVariant>
#include <QStringList>

namespace cte::taxes_sql {

// ICMS situations.
frame::LookupEntity icmsSituation();
// PIS/COFINS situations of exits.
frame::LookupEntity pisCofinsSituation();
// Tax type and reduction type of an ICMS situation (parameter codigo).
QStringList icmsSituationTypes();
// Tax type of a PIS/COFINS situation (parameter codigo).
QStringList pisCofinsSituationType();
// The candidates of the emitter's ICMS parameters, in the order of choice (parameters uf_origem, uf_destino,
// id_entidade, id_categoria).
QStringList icmsParameters();
// Description of an ICMS situation (parameter codigo).
QStringList icmsSituationDescription();
// The carrier's PIS/COFINS settings (parameter id_entidade; carriers that issue CTe).
QStringList carrierPisCofins();
// The server's totals of a CTe (parameter id_cte), with or without the service totals.
QStringList totals(bool serviceTotals);
// The transitional sharing by year.
QStringList transitionalYears();

// The ICMS parameter look-up applied to values: the Simples regime's "090" (its description read) and the
// first candidate of icmsParameters() for the end state (none for an empty one), by applyIcmsParameter.
void applyIcmsParameters(taxes::IcmsParameterValues& values, const QString& ufInicio, const QString& ufFim,
                         bool simples, const QVariant& idEntidade, const QVariant& idCategoria);

} // namespace cte::taxes_sql
