#pragma once

namespace ui {

// Qt's own dialogs (file and folder choosers, the print dialog, the standard buttons) in Brazilian
// Portuguese: the installed Qt translations (qtbase_pt_BR) loaded into the application. False when they are
// not installed; the dialogs then stay in English.
bool carregarTraducoesQt();

} // namespace ui
