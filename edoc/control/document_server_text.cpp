#include "edoc/api/document_server.h"
#include <cstring>
#include <stdexcept>

namespace edoc {

QString codificarURL(const QString& texto)
{
    static const char* const hex = "0123456789ABCDEF";
    const QByteArray bytes = texto.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')
            || (b != 0 && std::strchr("!$'()*-.@_", b)))
            out += QLatin1Char(char(b));
        else if (b == ' ')
            out += u'+';
        else
        {
            out += u'%';
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0x0F]);
        }
    }
    return out;
}

std::optional<QString> mensagemExceptionManager(const QString& retorno, const QString& delimitador)
{
    if (!retorno.contains(QLatin1String("EXCEPTION"), Qt::CaseInsensitive))
        return std::nullopt;
    // Up to the first delimiter goes (nothing without one); the field up to the next one, a blank and the
    // rest make the message (an empty field when no delimiter follows). The whole delimiter goes, however
    // many characters it has.
    const qsizetype primeiro = delimitador.isEmpty() ? -1 : retorno.indexOf(delimitador);
    const QString resto = primeiro < 0 ? retorno : retorno.mid(primeiro + delimitador.size());
    const qsizetype segundo = delimitador.isEmpty() ? -1 : resto.indexOf(delimitador);
    if (segundo < 0)
        return u' ' + resto;
    return resto.left(segundo) + u' ' + resto.mid(segundo + delimitador.size());
}

void validaException(const QString& retorno, const QString& delimitador)
{
    if (const auto mensagem = mensagemExceptionManager(retorno, delimitador))
        throw std::runtime_error(mensagem->toStdString());
}

bool validaExceptionSemRetornarExcecao(const QString& retorno)
{
    return retorno.contains(QLatin1String("EXCEPTION"), Qt::CaseInsensitive);
}

} // namespace edoc
