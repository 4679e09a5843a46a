#pragma once
// The cargo-insurance endorsement of a CTe: the answer of the insurer's endorsement service and the slot
// through which the outside-service integrations send an endorsement (or its cancellation).
#include <QString>
#include <functional>

namespace edoc {

enum class TTipoRetorno { trAverbado, trErroAverbacao, trTeste, trNaoUtilizaWebService, trNaoPossuiSeguradora };

struct TXMLAverbacao {
    QString XML;
    QString NumDoc;
    QString SerieDoc;
    QString FilialDoc;
    QString CNPJEmissor;
    QString DataAverbacao;
    QString HoraAverbacao;
    QString ProtocoloAverbacao;
    QString CodigoErro;
    QString ValorEnviado;
    QString ValorEsperado;
    QString Limite;
    QString DescCompletaErro;
    TTipoRetorno tipoRetorno = TTipoRetorno::trNaoPossuiSeguradora;
};

// Sends the CTe's endorsement (its cancellation when cancelamento) and reads the insurer's answer into retorno.
using AverbacaoCTe = std::function<void(bool cancelamento, TXMLAverbacao& retorno, double id_cte)>;

// The slot the integrations fill; empty until then.
AverbacaoCTe& averbacaoCTe();

// Through the slot; without one it raises "O serviço de averbação do seguro do CTe não está disponível.".
void AverbarCTe(bool cancelamento, TXMLAverbacao& retorno, double id_cte);

} // namespace edoc
