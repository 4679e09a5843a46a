#pragma once
// Statements of the managers' note lists: a note, a purchase order's notes, a send's selection, the imported
// note, a pre-printed invoice's note and items, and the duplicates of the documents button.
#include <QStringList>

namespace edoc::manager_sql {

QStringList notaFiscal();        // Q_NFe: one note (:id_nota_fiscal, :codigo_pais)
QStringList ordemCompra();       // Q_OrdemCompra: the notes of one cattle purchase order
QStringList notasDestinadas();   // Q_NotasDestinadas: one imported entry note
QStringList nfeSelecionada();    // Q_NFeSelecionada: the notes of list 1
// Q_NotaFiscal and Q_ItemNota: a note and its items as its pre-printed invoice layout prints them (the note
// twice as :id_nota_fiscal, its items once); the columns are the fields a layout offers.
QStringList notaFiscalImpressao();
QStringList itemNotaImpressao();
// The customer duplicate routines' choice: the titles of the exit notes of list 8 with the customer (each
// row one duplicate; the due date is the original one where the collection kind prints it).
QStringList impressaoDuplicata();        // Q_Impressao_Duplicata: collection kinds "CA", the city from the post code
QStringList impressaoDuplicataMetodoC(); // Q_Impressao_Duplicata_MetodoC: every title of the notes
QStringList duplicataSemTitulo();        // Q_DuplicataSemTitulo: the notes' payment condition instalments
QStringList duplicataMarchant();         // Q_Duplicata_Marchant: one duplicate per note, "<note>-1", the total
QStringList verificaMarchant();          // Q_VerificaMarchant: orders of :SEQUENCIAL_ROMANEIO, agent type 3

} // namespace edoc::manager_sql
