#pragma once
// Statements of the CTe register's own queries and searches.
#include "frame/bases/lookup_field.h"
#include <QStringList>

namespace cte::register_sql {

// Q_Empresa: the companies the user may see.
QStringList companies();
// Q_Parametros: the company's default emitter (parameter codigo_empresa) and its CND settings.
QStringList companyParameters();
// The CPF and CNPJ edit masks of the installation.
QString maskSettings();

// The filter rows of freight letter and CTe number (parameter codigo_empresa, 0 for every company); the
// emitter and the vehicle are the catalogue's (cte/lookups/cte_lookups.h).
frame::LookupEntity freightLetter();
frame::LookupEntity cteNumber();

// Rows that tie the CTe (:id_cte) to a trip holding other CTe.
QStringList tripWithOtherCte();
// QryLocalEntrega: a new delivery place (the key also as the place's code).
QStringList deliveryPlace();
// Closes or reopens a CTe for emission (:p_id_cte).
QString closeOrReopenCte();

} // namespace cte::register_sql
