#pragma once
#include "frame/print/form_impressao.h"

namespace frame {

// Base of the older print dialogs: "&Visualiza", "&Imprime" and "&Sair", printer set-up, the second-click
// guard; the print buttons follow the user's print right on the window.
class TF_Print_Form : public FormImpressao {
public:
    explicit TF_Print_Form(ui::Form* owner = nullptr, const QString& name = QStringLiteral("F_Print_Form"));

    ui::PopupMenu* PopupMenu1 = nullptr;
    ui::MenuItem* Visualiza1 = nullptr;
    ui::MenuItem* Imprime1 = nullptr;
    ui::MenuItem* Sair1 = nullptr;

    void FormShow();
};

} // namespace frame
