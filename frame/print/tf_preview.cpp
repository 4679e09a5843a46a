/*
 * Shows a report, or a document already rendered, in a modal window with paging, zoom and
 * printing. Each Execute records its source and blocks in showModal; FormShow then renders if that
 * is still to be done. The result stays in document_, which is what the viewer shows and what
 * printing sends, so a print does not render again. Tool bar, popup menu and page box all drive
 * the one viewer, whose signals update the page number and the status line.
 */
#include "frame/print/tf_preview.h"
#include "platform/report/document_output.h"
#include "platform/report/preview_widget.h"
#include "platform/report/report.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>

namespace frame {

TF_Preview* F_Preview = nullptr;

namespace {

// The engine's page view as a control of the window.
class PageView : public ui::Control {
public:
    PageView(ui::Control* parent, const QString& name)
        : ui::Control(parent, name)
    {
        viewer = new report::PreviewWidget(this);
        // Hidden but still in use: the viewer's own zoom combo supplies the entries of
        // AdrockComboBox1 and carries out the choice.
        viewer->setToolBarVisible(false);
        // The window shows the status in its own line.
        if (auto* status = viewer->findChild<QLabel*>(QStringLiteral("status")))
            status->hide();
        setInner(viewer);
    }
    ui::ControlKind kind() const override { return ui::ControlKind::Other; }
    report::PreviewWidget* viewer;
};

} // namespace

TF_Preview::TF_Preview(ui::Form* owner)
    : ui::Form(owner, QStringLiteral("F_Preview"))
{
    setCaption(QStringLiteral("Visualização"));
    setPosition(ui::Position::ScreenCenter);
    keyPreview = true;

    ToolBar1 = new ui::ToolBar(this, QStringLiteral("ToolBar1"));
    ToolBar1->setAlign(ui::Align::Top);
    ToolBar1->setHeight(50);
    B_Sair = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
    B_Sair->setHint(QStringLiteral("Fechar a janela"));
    B_Imprime = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"));
    B_Imprime->setHint(QStringLiteral("Imprimir o relatório"));
    ToolBar1->addSpace(12);
    SpeedButton3 = new ui::SpeedButton(ToolBar1, QStringLiteral("SpeedButton3"), QStringLiteral("|<"));
    SpeedButton3->setHint(QStringLiteral("Primeira página"));
    SpeedButton4 = new ui::SpeedButton(ToolBar1, QStringLiteral("SpeedButton4"), QStringLiteral("<"));
    SpeedButton4->setHint(QStringLiteral("Página anterior"));
    SpeedButton5 = new ui::SpeedButton(ToolBar1, QStringLiteral("SpeedButton5"), QStringLiteral(">"));
    SpeedButton5->setHint(QStringLiteral("Próxima página"));
    SpeedButton6 = new ui::SpeedButton(ToolBar1, QStringLiteral("SpeedButton6"), QStringLiteral(">|"));
    SpeedButton6->setHint(QStringLiteral("Última página"));
    Label1 = new ui::Label(ToolBar1, QStringLiteral("Label1"), QStringLiteral("Paginação"));
    NumEdit1 = new ui::Edit(ToolBar1, QStringLiteral("NumEdit1"));
    NumEdit1->setKeyFilter(ui::KeyFilter::Digits);
    NumEdit1->setTextAlign(ui::TextAlign::Center);
    NumEdit1->setHint(QStringLiteral("Ir para a página ..."));
    NumEdit1->setWidth(60);
    ToolBar1->addSpace(12);
    Label2 = new ui::Label(ToolBar1, QStringLiteral("Label2"), QStringLiteral("Zoom"));
    AdrockComboBox1 = new ui::ComboBox(ToolBar1, QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setStyle(ui::ComboStyle::DropDownList);
    AdrockComboBox1->setHint(QStringLiteral("Zoom"));
    ToolBar1->addSpace(0);

    auto* pageView = new PageView(this, QStringLiteral("ppViewer1"));
    pageView->setAlign(ui::Align::Client);
    ppViewer1 = pageView->viewer;
    // The viewer's own zoom entries.
    QStringList zoom;
    // Copied in the same order, because AdrockComboBox1Change hands over only the index; sorting
    // or filtering this list would select the wrong zoom.
    for (int i = 0; i < ppViewer1->zoomCombo()->count(); ++i)
        zoom << ppViewer1->zoomCombo()->itemText(i);
    AdrockComboBox1->setItems(zoom);

    Panel2 = new ui::Panel(this, QStringLiteral("Panel2"));
    Panel2->setAlign(ui::Align::Bottom);
    L_Status = new ui::Label(Panel2, QStringLiteral("L_Status"));

    PopupMenu1 = new ui::PopupMenu(this, QStringLiteral("PopupMenu1"));
    Imprime1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("Imprime"));
    Imprime1->setShortCut("Ctrl+P");
    new ui::MenuItem(PopupMenu1, QStringLiteral("N1"), QStringLiteral("-"));
    Irparapgina1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."));
    Irparapgina1->setShortCut("Ctrl+G");
    Zoom1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Zoom1"), QStringLiteral("Zoom"));
    Zoom1->setShortCut("Ctrl+Z");
    new ui::MenuItem(PopupMenu1, QStringLiteral("N2"), QStringLiteral("-"));
    Sair1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("Sair"));
    Sair1->setShortCut("Esc");
    setFormPopupMenu(PopupMenu1);

    B_Sair->onClick = [this] { B_SairClick(); };
    B_Imprime->onClick = [this] { B_ImprimeClick(); };
    SpeedButton3->onClick = [this] { ppViewer1->firstPage(); };
    SpeedButton4->onClick = [this] { ppViewer1->priorPage(); };
    SpeedButton5->onClick = [this] { ppViewer1->nextPage(); };
    SpeedButton6->onClick = [this] { ppViewer1->lastPage(); };
    AdrockComboBox1->onChange = [this] { AdrockComboBox1Change(); };
    NumEdit1->onEnter = [this] { NumEdit1Enter(); };
    NumEdit1->onExit = [this] { NumEdit1Exit(); };
    NumEdit1->onKeyDown = [this](int& key, ui::ShiftState shift) { NumEdit1KeyDown(key, shift); };
    Imprime1->onClick = [this] { B_ImprimeClick(); };
    Irparapgina1->onClick = [this] { Irparapgina1Click(); };
    Zoom1->onClick = [this] { Zoom1Click(); };
    Sair1->onClick = [this] { B_SairClick(); };
    // The form is the context object of both connections, so Qt drops them when the form is
    // destroyed.
    QObject::connect(ppViewer1, &report::PreviewWidget::statusChanged, this,
                     [this](const QString& text) { L_Status->setCaption(text); });
    QObject::connect(ppViewer1, &report::PreviewWidget::pageChanged, this, [this](int page) {
        // The box follows the viewer's signal, so the page buttons and the forwarded keys need not
        // update it themselves.
        NumEdit1->setText(QString::number(page));
        L_Status->setCaption(ppViewer1->statusText());
    });
    onShow = [this] { FormShow(); };
}

void TF_Preview::Execute(report::Report& Report)
{
    // Only the address is kept, so the report must outlive the call. Clearing rendered_ leaves the
    // rendering to the window's showing and lets one form serve several reports in turn.
    report_ = &Report;
    rendered_ = false;
    showModal();
}

void TF_Preview::Execute(const report::Document& Document)
{
    report_ = nullptr;
    document_ = Document;
    // Marks the work as done, so renderReport leaves this document in place instead of replacing
    // it with an empty one for lack of a report.
    rendered_ = true;
    ppViewer1->setDocument(document_);
    showModal();
}

void TF_Preview::renderReport()
{
    if (rendered_)
        return;
    // Set before rendering, so a call arriving meanwhile returns at once. If render throws, the
    // flag stays set and nothing is retried until the next Execute.
    rendered_ = true;
    document_ = report_ ? report_->render() : report::Document();
    ppViewer1->setDocument(document_);
}

void TF_Preview::FormShow()
{
    maximize();
    Executed = false;
    AdrockComboBox1->setItemIndex(0);
    // Each showing starts at page width, whatever zoom the previous one ended with.
    ppViewer1->setZoomMode(report::PreviewWidget::ZoomMode::PageWidth);
    renderReport();
    NumEdit1->setText(QString::number(ppViewer1->currentPage()));
    L_Status->setCaption(ppViewer1->statusText());
}

void TF_Preview::B_SairClick() { close(); }

void TF_Preview::B_ImprimeClick()
{
    // With nothing rendered the user is not even asked for a printer.
    if (document_.isEmpty())
        return;
    // A new choice for each print: neither an earlier print from this window nor the set-up of a
    // print dialog carries over.
    sys::PrinterChoice escolha;
    if (!ui::choosePrinter(escolha))
        return;
    report::DocumentOutput::print(document_, report::DocumentOutput::optionsFor(escolha));
}

void TF_Preview::AdrockComboBox1Change()
{
    const int i = AdrockComboBox1->itemIndex();
    // A negative index means that no entry is selected.
    if (i < 0)
        return;
    // Qt emits activated only for a user's pick, not for an index set by code, so it is emitted by
    // hand to make the viewer react as if entry i had been picked in its own combo.
    emit ppViewer1->zoomCombo()->activated(i);
    // Back to the page box, whose key handler passes the paging keys to the viewer; left in the
    // combo, those keys would change the zoom.
    NumEdit1->setFocus();
}

void TF_Preview::NumEdit1Enter()
{
    // Whichever comes first, this or FormShow, does the rendering, and rendered_ turns the other
    // call into a no-op. Executed spares later entries the call until the next showing resets it.
    if (!Executed) {
        renderReport();
        Executed = true;
    }
}

void TF_Preview::goToTypedPage()
{
    bool ok = false;
    const int page = NumEdit1->text().toInt(&ok);
    // Empty text or a number too large for int fails the conversion and leaves the page alone.
    if (ok)
        ppViewer1->setPage(page);
    // Rewritten in either case from the viewer's real position: clearing the box on page 3 and
    // pressing Enter brings back the 3.
    NumEdit1->setText(QString::number(ppViewer1->currentPage()));
}

// Leaving the box acts like Enter, so a number typed before tabbing away still takes effect.
void TF_Preview::NumEdit1Exit() { goToTypedPage(); }

void TF_Preview::NumEdit1KeyDown(int& Key, ui::ShiftState Shift)
{
    if (Key == ui::VK_RETURN) {
        goToTypedPage();
        // The key comes in by reference; zero reports it as used up.
        Key = 0;
        return;
    }
    // Paging and scrolling keys act on the page view, as there.
    static const int forwarded[] = {ui::VK_PRIOR, ui::VK_NEXT, ui::VK_END,   ui::VK_HOME,
                                    ui::VK_LEFT,  ui::VK_UP,   ui::VK_RIGHT, ui::VK_DOWN};
    // Other keys, digits among them, go on to the box unchanged. The listed ones do not: Left,
    // Right, Home and End move the page view and not the caret.
    if (std::find(std::begin(forwarded), std::end(forwarded), Key) == std::end(forwarded))
        return;
    // Only Ctrl is carried over, so Shift+End reaches the viewer as plain End.
    const Qt::KeyboardModifiers mods = (Shift & ui::ssCtrl) ? Qt::ControlModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, ui::qtKey(Key), mods);
    // sendEvent delivers before it returns, which is why an event on the stack will do; postEvent
    // would need one on the heap.
    QCoreApplication::sendEvent(ppViewer1, &press);
    Key = 0;
}

// Focus is enough: the number typed next is applied by Enter or on leaving the box.
void TF_Preview::Irparapgina1Click() { NumEdit1->setFocus(); }

void TF_Preview::Zoom1Click() { AdrockComboBox1->setFocus(); }

} // namespace frame
