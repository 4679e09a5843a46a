// Where the document server's invoicing hooks differ from the native window's: the carrier's notification
// without the notes' files, the undo without the closed consignment-remittance stop, and the trip sent to its
// monitoring after a send for layout "A" too. Everything else is the base's.
#include "edoc/server/tf_edoc.h"

namespace edoc {

bool TF_eDoc::anexaNotasEmailTransportadora() const { return false; }

bool TF_eDoc::verificaRemessaFechadaAoDesfazer() const { return false; }

QStringList TF_eDoc::layoutsMonitoramentoAposEnvio() const { return {QStringLiteral("T"), QStringLiteral("A")}; }

} // namespace edoc
