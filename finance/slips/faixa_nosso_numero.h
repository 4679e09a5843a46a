#pragma once
// The title's own number and the own-number range of a bank account: after a slip took its number, a warning
// when the account's range is used up, or nearly so when the account asks for the early warning. It only warns;
// the slip is made anyway.
#include <QString>
#include <QVariant>

namespace finance::slips {

// The title's own number by pkg_titulo_receber.geranossonumero on the main connection: a block of its own when no
// transaction is open, else a savepoint in the caller's (left open). A number drawn for another account than the
// title's is drawn again. The package's failure is raised.
void GerarNossoNumeroTitulo(double SequencialTitulo);

// True when the range is used up (the next number lies beyond its end). Any failure: false, no message.
bool VerificarFaixaNossoNumero(const QVariant& CodigoBanco, const QVariant& ContaCorrente);
// The warning window with the message, shown modally and released.
void MostrarMensagemNossoNumero(const QString& Mensagem, const QVariant& ContaCorrente = {});

} // namespace finance::slips
