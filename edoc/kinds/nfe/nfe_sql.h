#pragma once
// Statements of the managers' note lists: a note, a purchase order's notes, a send's selection, the imported
// note, and a pre-printed invoice's note and items.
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

} // namespace edoc::manager_sql
