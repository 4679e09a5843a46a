#pragma once
// Readers of the tax authority's XML replies (NFe, CTe and MDFe layouts) into the reply record, the table
// of status codes and the small date and tag routines the managers use with them.
//
// A reader parses the text, visits the root's child elements in document order and, inside a named group,
// that group's child elements; elements are matched by local name, whatever their namespace. When a tag
// occurs more than once on a walk the last one wins. Dates go through converterDataHoraISO. A text that is
// not well-formed XML raises xml::XmlError.
#include "frame/api/retorno_manager.h"
#include <QDateTime>
#include <QString>

namespace edoc {

// Root cStat to situacao, xMotivo to descricaoRetorno.
frame::TRetornoManager lerRetornoStatusServico(const QString& XML);
// Batch submission or receipt query: the root's cStat and xMotivo (both required), recibo of infRec, key,
// protocol and date of protCTe or protMDFe.
frame::TRetornoManager lerRetornoConsultaRecibo(const QString& XML);
// CTe event answer (correction letter).
frame::TRetornoManager lerRetornoEventoCTe(const QString& XML);
// Document query: authorisation, cancellation and events of NFe, CTe and MDFe. An event group without
// tpEvento raises.
frame::TRetornoManager lerRetornoDocumento(const QString& XML);
// A document query's answer for the key asked: an answer lerRetornoDocumento refuses is read tag by tag when it
// has a cStat (the code stays the code; the conversion gives its letter), the key from tagChave when one is named
// ("chNFe"), else the key asked; an answer without cStat gives an empty record.
frame::TRetornoManager lerRetornoConsultaDocumento(const QString& XML, const QString& chave,
                                                   const QString& tagChave = {});
// NFe receipt query: Quantidade entries, filled in document order by the protNFe groups (surplus ignored).
frame::TRetornoRecibo lerRetornoLoteNFe(const QString& XML, int Quantidade);
// Cancellation event answer of NFe, CTe or MDFe.
frame::TRetornoManager lerRetornoEnvioEvento(const QString& XML);
// The procEventoCTe or procEventoMDFe of an event type (tpEvento) a document query lists, as it stands with the namespaces in
// scope; empty when the query lists none.
QString procEventoDaConsulta(const QString& XML, const QString& tpEvento);
// Number-range voiding answer (infInut).
frame::TRetornoManager lerRetornoInutilizacao(const QString& XML);

// The situation letter of a status code: A authorised, C cancelled, P processing, G denied, E closed,
// X improper use, D anything else.
QString situacaoPorCStat(int cStat);
// The same for an NFe's answer: 150 (authorised out of time) "A"; 110, 301, 302 and 303 (denied) "G".
QString situacaoPorCStatNFe(int cStat);
// "2024-03-05T14:07:09-03:00" to "05/03/2024 14:07:09"; no validation (a short text gives the pieces it has).
QString converterDataHoraISO(const QString& Texto);
// "yyyy-mm-ddThh:nn:ss" followed by Fuso when it is not empty.
QString formatarDataHoraISO(const QString& Fuso, const QDateTime& DataHora);
// The text between the first TagInicio (plus the one character after it, the ">") and the first TagFim,
// found by plain search; callers pass "<cStat" and "</cStat". Empty when TagInicio is absent or the count
// is not positive.
QString extrairValorTag(const QString& XML, const QString& TagInicio, const QString& TagFim);

} // namespace edoc
