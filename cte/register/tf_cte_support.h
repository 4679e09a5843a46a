#pragma once
// Texts and small routines shared by the register's source files.
#include "platform/ui/abort.h"
#include "platform/ui/messages.h"
#include <QString>
#include <QVariant>

namespace cte::detail {

inline const QString kInformeEmitente = QStringLiteral("Atenção! Informe o Emitente!");
inline const QString kTodos = QStringLiteral("<Todos>");
constexpr int kListaCteEdoc = 15;   // selection list of the CTe handed to the manager

inline void aviso(const QString& texto)
{
    ui::messageDlg(texto, ui::mtWarning, ui::mbOK);
}

inline void informacao(const QString& texto)
{
    ui::messageDlg(texto, ui::mtInformation, ui::mbOK);
}

// Refusal: the message, then the silent abort.
[[noreturn]] inline void recusa(const QString& texto, ui::MsgKind kind = ui::mtWarning)
{
    ui::messageDlg(texto, kind, ui::mbOK);
    ui::abort();
}

} // namespace cte::detail
