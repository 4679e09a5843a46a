/*
 * Queries the service status under the state's server name plus "-NFCe".
 */
#include "platform/fiscal/tspd_nfce.h"

namespace fiscal {

QString TspdNFCe::autorizadorNFCe() { return serverFor(UF(), {}) + QStringLiteral("-NFCe"); }

QString TspdNFCe::StatusDoServico() { return statusAt(autorizadorNFCe()); }

} // namespace fiscal
