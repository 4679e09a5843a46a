#pragma once
// The own-number range of a bank account: after a slip took its number, a warning when the account's range is
// used up, or nearly so when the account asks for the early warning. It only warns; the slip is made anyway.
#include <QString>
#include <QVariant>

namespace finance::slips {

// True when the range is used up (the next number lies beyond its end). Any failure: false, no message.
bool VerificarFaixaNossoNumero(const QVariant& CodigoBanco, const QVariant& ContaCorrente);
// The warning window with the message, shown modally and released.
void MostrarMensagemNossoNumero(const QString& Mensagem, const QVariant& ContaCorrente = {});

} // namespace finance::slips
