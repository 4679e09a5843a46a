#pragma once
// Small pieces the CTe cancellation and the after-send services of the native manager share.
#include "platform/db/query.h"
#include "frame/routines/log_routines.h"
#include <functional>

namespace edoc::servicos {

using frame::aviso;
using frame::preto;
using frame::verde;
using frame::vermelho;

// One bound statement on the main connection.
inline void executar(const QString& sql, const std::function<void(db::Query&)>& parametros)
{
    db::Query q(QStringLiteral("Q_ServicoCTe"));
    q.setSql(sql);
    parametros(q);
    q.execSql();
}

} // namespace edoc::servicos
