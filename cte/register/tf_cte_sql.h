#pragma once
// Statements of the CTe register's own queries and searches.
#include <QStringList>

namespace cte::register_sql {

// Q_Empresa: the companies the user may see.
QStringList companies();
// Q_Parametros: the company's default emitter (parameter codigo_empresa) and its CND settings.
QStringList companyParameters();
// The CPF and CNPJ edit masks of the installation.
QString maskSettings();

// The filter searches (their first column is the code) and the look-ups of a typed code.
QString carrierSearch();
QString freightLetterSearch();
QStringList freightLetterLookup();        // :numero_carta_frete
QString cteSearch();                      // :CODIGO_EMPRESA (0: every company)
QStringList cteLookup();                  // :numero_documento, :codigo_empresa (0: every company)
QString vehicleSearch();
QStringList vehicleLookup();              // :codigo_equipamento

// Rows that tie the CTe (:id_cte) to a trip holding other CTe.
QStringList tripWithOtherCte();
// Closes or reopens a CTe for emission (:p_id_cte).
QString closeOrReopenCte();

} // namespace cte::register_sql
