#pragma once
// Statements of the managers' CTe lists: the CTe tab, the trips, a send's selection and its freight letters,
// the trips of a shipment's invoices.
#include <QStringList>

namespace edoc::manager_sql {

QStringList cte();               // Q_Cte: the released CTe of list 15
QStringList viagem();            // Q_Viagem: the CTe of the trips of list 14
QStringList viagemCteNfe();      // Q_ViagemCteNfe: the trip CTe of a shipment's invoices (:sequencial_romaneio)
QStringList cteSelecionado();    // Q_CTeSelecionado: the CTe of list 1, by id
QStringList verificaFatNfeCte(); // Q_VerificaFat_NFe_CTe: the trips of a shipment's invoices that have CTe
// Q_CartaFrete (list 6) and Q_CartaFreteImpressa (list 5): the freight letters of the CTe of list 1 also in
// that print list, but the own fleet's
QStringList cartaFrete(int lista);

} // namespace edoc::manager_sql
