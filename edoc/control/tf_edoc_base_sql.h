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
QStringList mdfeSelecionado();   // Q_MDFeSelecionado: the MDFe of list 1 with their stored XML
QStringList viagemCteNfe();      // Q_ViagemCteNfe: the trip CTe of a shipment's invoices (:sequencial_romaneio)
QStringList mdfeRomaneioViagem(); // Q_MDFeRomaneioViagem: the closed MDFe of a master shipment or a trip
QStringList notasDestinadas();   // Q_NotasDestinadas: one imported entry note
QStringList parametros();        // Q_Parametros (:codigo_empresa)
QStringList parametrosVendas();  // Q_ParametrosVendas (:CODIGO_EMPRESA)
QStringList utilizaNFe();        // the issuing switch (:CODIGO_EMPRESA)
QStringList ordemCompraDaNota(); // the cattle purchase order of the settlement that holds an entry note
QStringList nfeSelecionada();    // Q_NFeSelecionada: the notes of list 1
QStringList cteSelecionado();    // Q_CTeSelecionado: the CTe of list 1, by id
QStringList verificaFatNfeCte(); // Q_VerificaFat_NFe_CTe: the trips of a shipment's invoices that have CTe
QStringList verificaFatViaMdfe(); // Q_VerificaFatVia_MDFe: the MDFe of a master shipment or a trip
QStringList situacaoDataFaturamento(); // a billing date's situation (:data_faturamento, :codigo_empresa)
QStringList informarGuiaRecolhimento(); // whether a company requires collection guides
QStringList guiasRecolhimento(); // the guides of a cattle purchase order
QStringList lotesApuracaoFechada(); // an order's slaughter batches in a closed inspection tally
QStringList observacoes();       // Q_Observacoes: the observation of a note, a CTe or an MDFe
QStringList registraLog();       // one row of talmo.log_talmo
QStringList documentosFinanceiros(); // Q_Documentos_Financeiros: the output notes of the NFe of list 7
QStringList notasPlugBoleto();   // Q_NotasPlugBoleto: the authorised output notes of the NFe of list 13
QStringList notaSaidaPlugBoleto(); // Q_NotaSaidaPlugBoleto: the titles of one NFe's output note (:ID_NOTA_FISCAL)
QStringList solicitaPlugBoleto(); // Q_SolicitaPlugBoleto: the titles of list 12 with their company's CNPJ
QStringList homologacaoBoletos(); // the species and account pairs of the titles of the NFe of list 7
QStringList tipoRemessaConta();  // an account's remittance type, "PG" for the web service (:SEQUENCIAL_CONTA_CORRENTE)
// Q_CartaFrete (list 6) and Q_CartaFreteImpressa (list 5): the freight letters of the CTe of list 1 also in
// that print list, but the own fleet's
QStringList cartaFrete(int lista);
// Q_NotaFiscal and Q_ItemNota: a note and its items as its pre-printed invoice layout prints them (the note
// twice as :id_nota_fiscal, its items once); the columns are the fields a layout offers.
QStringList notaFiscalImpressao();
QStringList itemNotaImpressao();

} // namespace edoc::manager_sql
