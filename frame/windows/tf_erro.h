#pragma once
#include "platform/ui/form.h"
#include <exception>

namespace ui {
class Image;
class Memo;
class MenuItem;
class PopupMenu;
class SpeedButton;
} // namespace ui

namespace frame {

// The error window: every exception an event handler leaves unhandled ends here (Translate is the
// application's exception handler). It shows the text the database gives for the technical message and
// keeps the technical message for "Copiar informações técnicas". An accounting failure (a message naming
// "CTB_ONLINE") lists the accounting inconsistencies instead. One shared instance, F_Erro.
class TF_Erro : public ui::Form {
public:
    explicit TF_Erro(ui::Form* owner = nullptr);

    ui::Image* Image2;
    ui::Memo* Memo1;
    ui::SpeedButton* SpeedButton1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Copiarinformaestcnicas1;
    ui::MenuItem* Fechar1;

    // Technical message of the last translated exception.
    QString sMensagemTecnica;

    // The exception handler (ui::Application::onException). Silent aborts show nothing. Never lets an
    // error of its own translation escape: when the translation query fails, the technical message is
    // shown.
    void Translate(std::exception_ptr E);

    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

    // The clipboard text of "Copiar informações técnicas" for the texts shown.
    static QString InformacoesTecnicas(const QString& mensagemExibida, const QString& mensagemTecnica);

private:
    static QString translateMessage(const QString& mensagem);
    void processInconsistencies();
};

extern TF_Erro* F_Erro;

} // namespace frame
