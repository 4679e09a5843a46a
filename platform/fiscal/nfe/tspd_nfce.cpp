/*
 * Points the shared NfeCore requests for status, consultation and cancellation at the NFCe section
 * of the server list, with the section name worked out anew on each call.
 */
#include "platform/fiscal/nfe/tspd_nfce.h"

namespace fiscal {

// A state whose authoriser is "SP" gives "SP-NFCe"; the tpAmb part of the section name is not
// added here.
QString TspdNFCe::autorizadorNFCe() { return serverFor(UF(), {}) + QStringLiteral("-NFCe"); }

QString TspdNFCe::StatusDoServico() { return statusAt(autorizadorNFCe()); }

QString TspdNFCe::CancelarNF(const QString& aChave, const QString& aNumProtocolo, const QString& aIdLote,
                            const QString& aFusoHorario, int aSequenciaEvento, const QString& aDataHoraEvento,
                            const QString& aJustificativa)
{
    return cancelamentoAt(autorizadorNFCe(), checkedKey(aChave), aNumProtocolo, aJustificativa, aDataHoraEvento,
                          aSequenciaEvento, aFusoHorario, aIdLote);
}

QString TspdNFCe::ConsultarNF(const QString& aChave)
{
    return QString::fromUtf8(consultaAt(autorizadorNFCe(), checkedKey(aChave)));
}

} // namespace fiscal
