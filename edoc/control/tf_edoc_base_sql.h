#pragma once
// Statements of the manager windows' shared lists and parameter queries; each kind's own lists are in its room
// (edoc/kinds/<kind>/<kind>_sql.h).
#include <QStringList>

namespace edoc::manager_sql {

QStringList romaneio();          // Q_Romaneio: the invoices of the shipments of list 14
QStringList parametros();        // Q_Parametros (:codigo_empresa)
QStringList parametrosVendas();  // Q_ParametrosVendas (:CODIGO_EMPRESA)
QStringList utilizaNFe();        // the issuing switch (:CODIGO_EMPRESA)
QStringList ordemCompraDaNota(); // the cattle purchase order of the settlement that holds an entry note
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

} // namespace edoc::manager_sql
