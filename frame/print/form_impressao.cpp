/*
 * Puts a re-entrancy guard around a print dialog's two action buttons. The constructor binds them
 * to the virtual click handlers; FormCreate later saves whatever is bound by then in the two
 * Evento fields and puts the locking wrappers in its place. Both wrappers go through
 * runExclusively and share one flag, so a running preview also blocks a print.
 */
#include "frame/print/form_impressao.h"
#include "frame/bases/enter_as_tab.h"
#include "platform/ui/application.h"
#include "platform/ui/messages.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include <QScopeGuard>

namespace frame {

bool DialogoImpressora::Execute()
{
    // The dialog opens with the last accepted choice; a cancel leaves all three fields as they
    // were.
    sys::PrinterChoice escolha = Escolha();
    if (!ui::choosePrinter(escolha))
        return false;
    Impressora = escolha.printer;
    Copias = escolha.copies;
    ArquivoSaida = escolha.outputFile;
    return true;
}

sys::PrinterChoice DialogoImpressora::Escolha() const
{
    sys::PrinterChoice escolha;
    escolha.printer = Impressora;
    escolha.copies = Copias;
    escolha.outputFile = ArquivoSaida;
    return escolha;
}

FormImpressao::FormImpressao(ui::Form* owner, const QString& name)
    : ui::Form(owner, name)
{
    buildToolBarFrame(this, QStringLiteral("Relatorio"), true);
    keyPreview = true;
    B_Visualiza = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"));
    B_Imprime = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"));
    B_Visualiza->onClick = [this] { B_VisualizaClick(B_Visualiza); };
    B_Imprime->onClick = [this] { B_ImprimeClick(B_Imprime); };

    onCreate = [this] { FormCreate(); };
    onKeyPress = [this](QChar& key) { FormKeyPress(key); };
}

void FormImpressao::FormCreate()
{
    ui::Application::instance().processMessages();
    // Must run once per form: a second call would save the wrappers as the child's handlers, and
    // each click would then stop at its own lock without doing any work.
    EventoVisualizaFilho = B_Visualiza->onClick;
    EventoImprimeFilho = B_Imprime->onClick;
    B_Visualiza->onClick = [this] { VisualizaComTrava(); };
    B_Imprime->onClick = [this] { ImprimeComTrava(); };
    BotaoClicado = false;
}

void FormImpressao::B_VisualizaClick(ui::Component*) { }

void FormImpressao::B_ImprimeClick(ui::Component*) { }

void FormImpressao::B_ConfiguraClick(ui::Component*) { PrintDialog1.Execute(); }

void FormImpressao::B_SairClick(ui::Component*) { close(); }

void FormImpressao::runExclusively(const std::function<void()>& evento)
{
    setActiveControl(nullptr);
    if (BotaoClicado)
        return;
    BotaoClicado = true;
    // Released on every way out, exceptions included; otherwise one failed print would leave both
    // buttons dead.
    const auto unlock = qScopeGuard([this] { BotaoClicado = false; });
    if (evento)
        evento();
}

void FormImpressao::VisualizaComTrava() { runExclusively(EventoVisualizaFilho); }

void FormImpressao::ImprimeComTrava() { runExclusively(EventoImprimeFilho); }

void FormImpressao::FormKeyPress(QChar& Key)
{
    EnterRules rules;
    rules.memos = memosKeepEnter_;
    enterAsTab(*this, Key, rules);
}

} // namespace frame
