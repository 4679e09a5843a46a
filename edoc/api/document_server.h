#pragma once
// What every caller of the document server shares, the correction letters included: the URL encoding of
// form values and texts, and the error convention of its replies.
#include <QString>
#include <optional>

namespace edoc {

// Letters, digits and !$'()*-.@_ stay; a blank becomes "+"; every other byte of the UTF-8 form becomes
// "%" and two upper-case hexadecimal digits.
QString codificarURL(const QString& texto);

// The message of an error reply: a reply holding "EXCEPTION" in any letter case anywhere. The message is
// the field after the first delimiter, a blank and everything after the second (further delimiters
// included); with one delimiter a blank and the text after it; with none a blank and the reply. nullopt
// for any other reply.
std::optional<QString> mensagemExceptionManager(const QString& retorno, const QString& delimitador);
// Raises std::runtime_error with that message when the reply is an error.
void validaException(const QString& retorno, const QString& delimitador);
// Whether the reply is an error.
bool validaExceptionSemRetornarExcecao(const QString& retorno);

} // namespace edoc
