#pragma once
// The colours of the operation logs' lines, the plain warning box and an exception's text, shared by every
// window that writes such a log.

#include "platform/ui/color_names.h"
#include "platform/ui/messages.h"

#include <QColor>
#include <QString>
#include <exception>

namespace frame {

inline QColor vermelho() { return ui::colorFromName(QStringLiteral("clRed")); }
inline QColor verde() { return ui::colorFromName(QStringLiteral("clGreen")); }
inline QColor preto() { return ui::colorFromName(QStringLiteral("clBlack")); }

inline void aviso(const QString& texto) { ui::messageDlg(texto, ui::mtWarning, ui::mbOK); }

// The caption of the warning boxes of the printing windows.
inline const QString kAdvertencia = QStringLiteral(".:: Advertência ::.");

inline QString mensagemDe(const std::exception& e) { return QString::fromUtf8(e.what()); }

} // namespace frame
