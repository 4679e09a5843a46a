#pragma once
// Consultation reply lines of the document server into the reply record, and the situation descriptions.
#include "frame/api/retorno_manager.h"
#include <QString>

namespace edoc {

// The kind of the manager tab in use when a reply is read (the trip tab reads as CTe).
enum class AbaManager { CTe, NFe, MDFe, NFSe };

// One line of a consultation reply, its fields separated by the delimiter in the order nprotenvio, chave,
// cstat, xmotivo, situacao, envemail, email, dtCancelamento, dtAutorizacao, number, serie, nprotcanc, then
// on the MDFe tab dtencerramento and nprotenc, otherwise the document's XML in CDATA. The situation word
// becomes its letter; descricaoSituacao is the letter's description (the word itself on NFSe). A failure
// raises "Atenção! O Manager eDoc encontrou problemas com este documento! Verifique! " + CR + its message;
// the fields read by then are in retorno.
void lerLinhaConsultaManager(const QString& linha, frame::TRetornoManager& retorno, double id_documento,
                             const QString& delimitador, AbaManager aba);
frame::TRetornoManager lerLinhaConsultaManager(const QString& linha, double id_documento, const QString& delimitador,
                                               AbaManager aba);

// The processed document cut out of an XML field ("<![CDATA[" + XML + "]]>"): up to and including
// "</cteProc>" on the CTe tab, "</nfeProc>" otherwise; empty when that closing tag is missing.
QString recortarXmlRetorno(const QString& texto, AbaManager aba);

// The first 100 characters of talmo_nfe.descricao_situacao for a situation letter (on "Data_Base").
QString consultarDescricaoSituacao(const QString& situacao);

} // namespace edoc
