#pragma once
// Statements of the managers' MDFe lists: the MDFe tab, a send's selection and the MDFe of a shipment or a trip.
#include <QStringList>

namespace edoc::manager_sql {

QStringList mdfe();              // Q_MDFe: the closed MDFe of list 16
QStringList mdfeSelecionado();   // Q_MDFeSelecionado: the MDFe of list 1 with their stored XML
QStringList mdfeRomaneioViagem(); // Q_MDFeRomaneioViagem: the closed MDFe of a master shipment or a trip
QStringList verificaFatViaMdfe(); // Q_VerificaFatVia_MDFe: the MDFe of a master shipment or a trip

} // namespace edoc::manager_sql
