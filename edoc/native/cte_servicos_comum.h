#pragma once
// Small pieces the CTe cancellation and the after-send services of the native manager share.
#include "platform/db/query.h"
#include "platform/ui/color_names.h"
#include "platform/ui/messages.h"
#include <QColor>
#include <functional>

namespace edoc::servicos {

inline QColor vermelho() { return ui::colorFromName(QStringLiteral("clRed")); }
inline QColor verde() { return ui::colorFromName(QStringLiteral("clGreen")); }
inline QColor preto() { return ui::colorFromName(QStringLiteral("clBlack")); }

inline void aviso(const QString& texto) { ui::messageDlg(texto, ui::mtWarning, ui::mbOK); }

// One bound statement on the main connection.
inline void executar(const QString& sql, const std::function<void(db::Query&)>& parametros)
{
    db::Query q(QStringLiteral("Q_ServicoCTe"));
    q.setSql(sql);
    parametros(q);
    q.execSql();
}

} // namespace edoc::servicos
