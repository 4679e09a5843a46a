#pragma once
// What the collection-file tests share: the fixture files, a file's bytes, the message a call raises.
#include "finance/slips/engine/boleto_erro.h"
#include "frame/routines/conversion_error.h"
#include <QFile>
#include <QString>
#include <functional>

namespace cnabtest {

inline QString fixture(const char* nome)
{
    return QString::fromUtf8(CTE_SOURCE_DIR) + QStringLiteral("/tests/finance/slips/cnab/fixtures/")
           + QString::fromLatin1(nome);
}

inline QByteArray bytes(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString mensagem(const std::function<void()>& f)
{
    try {
        f();
    } catch (const finance::slips::ErroBoleto& e) {
        return e.message();
    } catch (const frame::ConversionError& e) {
        return e.message();
    }
    return QStringLiteral("(nothing raised)");
}

} // namespace cnabtest
