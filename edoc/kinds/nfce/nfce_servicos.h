#pragma once
// The point of sale's services after a send, the same in both windows: the cancellation's request, its reply
// and its store.
#include "edoc/api/server_manager.h"
#include "frame/routines/retorno_manager.h"
#include <QString>

namespace edoc {

class TF_eDoc_Base;

// The cancellation posted to the kind's route: the key and justification, then the point of sale's CNPJ and
// group, every value encoded. The server's reply as it came.
QString cancelarNFCeManager(TF_eDoc_Base& janela, const QString& chave, const QString& justificativa,
                            TTipoEnvioNFCe TipoEnvio);
// "protocol|code|text": the protocol, the code and the rest of the text; without a delimiter the whole answer
// is the text.
frame::TRetornoManager lerRetornoCancelamentoNFCe(const QString& retorno, const QString& delimitador);
// "protocol|code|text" of a voiding: the protocol, the code, the rest; the whole reply kept.
frame::TRetornoManager lerRetornoInutilizacaoNFCe(const QString& retorno, const QString& delimitador);
// A voiding reply that reports a failure ("EXCEPTION", a rejection in any letter case) raises its text after
// the second delimiter (the whole reply when it has fewer); "|102|", the homologated voiding, is a success.
void validarRejeicaoInutilizacao(const QString& retorno, const QString& delimitador);
// The coupon's row locked on "Data_Base" (inside the caller's transaction), where its cancellation is written,
// and its situation read again; empty for an unknown coupon.
QString travarSituacaoCupom(double idCupom);
// CANCELAMENTO_PROTOCOLO of the coupon, committed on its own.
void gravarProtocoloCancelamentoCupom(double idCupom, const QString& protocolo);

} // namespace edoc
