#pragma once
#include "frame/bases/tool_bar_frame.h"
#include "platform/sys/printers.h"
#include "platform/ui/form.h"
#include <functional>

namespace ui {
class MenuItem;
class PopupMenu;
class SpeedButton;
class ToolBar;
} // namespace ui

namespace frame {

// The printer set-up of the print dialogs: the printer chosen for the next print (empty: the default).
struct DialogoImpressora {
    QString Impressora;
    int Copias = 1;       // the copies chosen with the printer (0 counts as 1)
    QString ArquivoSaida; // "print to file": the PDF to write instead of printing
    // Asks for the printer, the copies or the file; false when the user cancels.
    bool Execute();
    sys::PrinterChoice Escolha() const;
};

// What the two print dialog bases share: the tool bar "&Visualiza", "&Imprime", "&Sair", the printer
// set-up, Enter as Tab and the guard that ignores a click on "Visualiza" or "Imprime" while one of them
// still runs. A child binds its handlers by overriding B_VisualizaClick and B_ImprimeClick (or by binding
// the buttons' onClick in its constructor); FormCreate then puts the guard around them.
class FormImpressao : public ui::Form, public ToolBarFrame {
public:
    FormImpressao(ui::Form* owner, const QString& name);

    ui::SpeedButton* B_Visualiza = nullptr;
    ui::SpeedButton* B_Imprime = nullptr;
    ui::SpeedButton* B_Sair = nullptr;
    DialogoImpressora PrintDialog1;

    bool BotaoClicado = false; // a guarded click is running
    std::function<void()> EventoVisualizaFilho;
    std::function<void()> EventoImprimeFilho;

    // Installs the guard. A child with a creation handler of its own calls this first.
    virtual void FormCreate();
    virtual void B_VisualizaClick(ui::Component* Sender);
    virtual void B_ImprimeClick(ui::Component* Sender);
    void B_ConfiguraClick(ui::Component* Sender);
    void B_SairClick(ui::Component* Sender);
    void FormKeyPress(QChar& Key);

    void VisualizaComTrava();
    void ImprimeComTrava();

protected:
    // Memos keep their Enter (the 5 family).
    bool memosKeepEnter_ = false;

private:
    void runExclusively(const std::function<void()>& evento);
};

} // namespace frame
