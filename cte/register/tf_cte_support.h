#pragma once
// Texts and small routines shared by the register's source files.
#include "platform/ui/abort.h"
#include "platform/ui/messages.h"
#include <QString>

namespace cte::detail {

inline const QString kEmitterRequired = QStringLiteral("Atenção! Informe o Emitente!");
inline const QString kAll = QStringLiteral("<Todos>");
constexpr int kEdocList = 15; // selection list of the CTe handed to the manager
inline const QString kChangedByAnotherStation = QStringLiteral(
    "O CTe foi alterado por outra estação depois que a lista foi lida (situação, chave de acesso, protocolo, "
    "forma de emissão ou liberação para emissão). Nada foi gravado: saia sem gravar para ler a lista "
    "novamente.");

inline void warn(const QString& text) { ui::messageDlg(text, ui::mtWarning, ui::mbOK); }

inline void inform(const QString& text) { ui::messageDlg(text, ui::mtInformation, ui::mbOK); }

// Refusal: the message, then the silent abort.
[[noreturn]] inline void refuse(const QString& text, ui::MsgKind kind = ui::mtWarning)
{
    ui::messageDlg(text, kind, ui::mbOK);
    ui::abort();
}

} // namespace cte::detail
