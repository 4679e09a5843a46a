/*
 * Calls one text function of an outside library and returns its answer. callTextSendLibrary checks
 * the path, loads the file, looks up the export, converts the arguments with latin1WithReferences
 * and copies the answer while its local library object still exists. A step that fails throws
 * TextSendLibraryError with the kind of that step.
 */
#include "platform/sys/text_send_library.h"
#include "platform/sys/dynamic_library.h"
#include <QFileInfo>

namespace sys {

TextSendLibraryError::TextSendLibraryError(Kind kind, const QString& detail)
    : std::runtime_error(detail.toStdString())
    , kind_(kind)
    , detail_(detail)
{
}

QByteArray latin1WithReferences(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        char32_t c = it->unicode();
        if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate()) {
            // A surrogate pair is one character and must give one reference: D83D DE00 is U+1F600,
            // written as "&#128512;".
            c = QChar::surrogateToUcs4(*it, *(it + 1));
            ++it;
        }
        if (c <= 0xFF)
            out += char(c);
        else
            out += "&#" + QByteArray::number(uint(c)) + ';';
    }
    return out;
}

QString callTextSendLibrary(const QString& path, const char* exportName, const std::array<QString, 4>& arguments)
{
    const QFileInfo info(path);
    // A relative name would make the loader search its library path.
    if (!info.isAbsolute() || !info.isFile())
        throw TextSendLibraryError(TextSendLibraryError::Kind::Missing, path);
    DynamicLibrary library(info.absoluteFilePath());
    if (!library.isLoaded())
        throw TextSendLibraryError(TextSendLibraryError::Kind::Load, library.errorString());
    void* f = library.symbol(exportName);
    if (!f)
        throw TextSendLibraryError(TextSendLibraryError::Kind::Call,
                                   QStringLiteral("%1 not found in %2").arg(QLatin1String(exportName), path));
    // The converted texts are held here until the call returns, because the export receives
    // pointers into them.
    std::array<QByteArray, 4> t;
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = latin1WithReferences(arguments[i]);
    using Export = const char* (*)(const char*, const char*, const char*, const char*);
    // A symbol carries no types, so the cast alone sets the signature: the export must take four
    // texts and return one.
    const char* resposta = reinterpret_cast<Export>(f)(t[0].constData(), t[1].constData(), t[2].constData(),
                                                        t[3].constData());
    if (!resposta)
        throw TextSendLibraryError(TextSendLibraryError::Kind::Call,
                                   QStringLiteral("%1 gave no answer").arg(QLatin1String(exportName)));
    // Copied while the library is still loaded.
    return QString::fromLatin1(resposta);
}

} // namespace sys
