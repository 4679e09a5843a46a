#pragma once
#include <QString>

namespace finance::slips {

class TgbTitulo;

// The bank code the title's lookup messages name: the account's code fitted to three digits, 237 for 229.
QString codigoBancoNaMensagem(const TgbTitulo& titulo);

} // namespace finance::slips
