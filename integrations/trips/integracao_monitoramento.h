#pragma once
// The trip export to the SOAP monitoring service (layout "R"): the trip sent as ImportarViagem and cancelled as
// CancelarViagem, each outcome stored on the trip row with copies of the request (password left empty) and the
// answer. The proxy is one client per call, with the installation's time-outs; no shared number format is
// touched (the message's decimals are written with a point by their own writer).
#include "edoc/api/integracoes_faturamento.h"
#include <QString>

namespace integrations {

enum class TServico { ImportarViagem, CancelarViagem };

edoc::EnvioViagemRavex EnviarViagemRavex(double CodigoEmpresa, double SequencialRomaneio, bool Gravar);
edoc::CancelamentoViagemRavex CancelarViagemRavex(int IdViagem, const QString& Identificador, const QString& Cnpj,
                                                  double CodigoEmpresa, bool Gravar);
void GravarEnvioViagem(const QString& xmlEnvio, const QString& xmlRetorno, int protocolo, double SequencialRomaneio);
void GravarCancelamentoViagem(int protocolo, double SequencialRomaneio);

// The service's namespace: the scheme and host (and port) of the address, then "/sivirafull/Service.asmx".
QString namespaceServico(const QString& url);

// Fills the managers' two slots.
void instalarViagemRavex();

} // namespace integrations
