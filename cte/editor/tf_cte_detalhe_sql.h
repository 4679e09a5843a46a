#pragma once
// Statements of the CTe editor's own queries.
#include "frame/bases/lookup_field.h"
#include <QStringList>

namespace cte::editor_sql {

// The detail lists of one CTe (parameter ID_CTE).
QStringList cargo();
QStringList valueComplements();
QStringList nfeDocuments();
QStringList paperInvoices();
QStringList otherDocuments();
QStringList insurance();
QStringList serviceComponents();
QStringList tollVouchers();
QStringList receivableTitles();
QStringList subcontractingExpenses();
QStringList vehicles();
QStringList drivers();
QStringList previousDocuments();
QStringList freightPayments();

// Code lists of the combo boxes.
QStringList paymentForms();
QStringList modals(); // parameter ORIGEM: every modal only for an imported CTe
QStringList finalities();
QStringList serviceTypes();
QStringList documentModels();
QStringList substituteDocumentModels();
// The trip and order of a CTe (parameter ID_CTE).
QStringList tripDetails();

// The company's own carrier (parameter codigo_empresa).
QStringList companyCarrier();
// The fiscal-data rules of the company's NF-e documents (parameter codigo_empresa).
QStringList fiscalDataRules();

// The code fields of the header (the emitter and the parties are the catalogue's, cte/lookups/cte_lookups.h).
frame::LookupEntity category();
// The cities of the places of the service (code CODIGO of TALMO_FIN.CIDADE).
frame::LookupEntity city();
// The emitter's data and carrier flag (parameter codigo_entidade; only generating carriers).
QStringList emitterData();

} // namespace cte::editor_sql
