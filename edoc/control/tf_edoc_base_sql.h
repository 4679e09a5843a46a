#pragma once
// Statements of the manager windows' lists and parameter queries.
#include <QStringList>

namespace edoc::manager_sql {

QStringList notaFiscal();        // Q_NFe: one note (:id_nota_fiscal, :codigo_pais)
QStringList cte();               // Q_Cte: the released CTe of list 15
QStringList nfse();              // Q_NFSe: the service notes of the list :id_nota_fiscal
QStringList romaneio();          // Q_Romaneio: the invoices of the shipments of list 14
QStringList ordemCompra();       // Q_OrdemCompra: the notes of one cattle purchase order
QStringList viagem();            // Q_Viagem: the CTe of the trips of list 14
QStringList mdfe();              // Q_MDFe: the closed MDFe of list 16
QStringList notasDestinadas();   // Q_NotasDestinadas: one imported entry note
QStringList parametros();        // Q_Parametros (:codigo_empresa)
QStringList parametrosVendas();  // Q_ParametrosVendas (:CODIGO_EMPRESA)
QStringList utilizaNFe();        // the issuing switch (:CODIGO_EMPRESA)
QStringList ordemCompraDaNota(); // the cattle purchase order of the settlement that holds an entry note

} // namespace edoc::manager_sql
