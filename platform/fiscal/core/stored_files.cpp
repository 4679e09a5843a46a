#include "platform/fiscal/core/stored_files.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/xml/document.h"
#include <QFile>
#include <QSaveFile>

namespace fiscal {

void writeAtomically(const QString& file, const QByteArray& bytes)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw FiscalError(QStringLiteral("Não foi possível gravar %1: %2").arg(file, out.errorString()));
}

QByteArray readAll(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

QString digestOf(const QByteArray& signedDocument, const QString& what)
{
    return xml::Document::parse(signedDocument, what)
        .root()
        .child(QStringLiteral("Signature"))
        .findText(QStringLiteral("DigestValue"))
        .trimmed();
}

} // namespace fiscal
