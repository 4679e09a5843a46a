#pragma once
#include <QString>
// The queries of the payment receipts of payable titles (titles of list 0 of talmo.clausula_in).

namespace finance::recibo_sql {

extern const char* const kEmpresaReport;
extern const char* const kFirma;
extern const char* const kRecibo;
QString pagamento();
QString formaPagamento();
QString historicoPagamento();
extern const char* const kReciboLayoutA;
extern const char* const kUltimaDataPagamento;

} // namespace finance::recibo_sql
