#pragma once
#include "platform/report/document.h"
#include "platform/ui/form.h"

namespace report {
class PreviewWidget;
class Report;
} // namespace report
namespace ui {
class ComboBox;
class Edit;
class Label;
class MenuItem;
class Panel;
class PopupMenu;
class SpeedButton;
class ToolBar;
} // namespace ui

namespace frame {

// The report viewer: pages through a report, zooms and prints. The caller creates it, calls Execute and
// frees it afterwards.
class TF_Preview : public ui::Form {
public:
    explicit TF_Preview(ui::Form* owner = nullptr);

    ui::ToolBar* ToolBar1 = nullptr;
    ui::SpeedButton* B_Sair = nullptr;
    ui::SpeedButton* B_Imprime = nullptr;
    ui::SpeedButton* SpeedButton3 = nullptr; // first page
    ui::SpeedButton* SpeedButton4 = nullptr; // previous page
    ui::SpeedButton* SpeedButton5 = nullptr; // next page
    ui::SpeedButton* SpeedButton6 = nullptr; // last page
    ui::Label* Label1 = nullptr;             // "Paginação"
    ui::Edit* NumEdit1 = nullptr;            // page number
    ui::Label* Label2 = nullptr;             // "Zoom"
    ui::ComboBox* AdrockComboBox1 = nullptr;
    report::PreviewWidget* ppViewer1 = nullptr;
    ui::Panel* Panel2 = nullptr;
    ui::Label* L_Status = nullptr;
    ui::PopupMenu* PopupMenu1 = nullptr;
    ui::MenuItem* Imprime1 = nullptr;
    ui::MenuItem* Irparapgina1 = nullptr;
    ui::MenuItem* Zoom1 = nullptr;
    ui::MenuItem* Sair1 = nullptr;

    bool Executed = false; // the report was generated for the page field in this showing

    // Lays the report out, shows its pages and waits until the window closes.
    void Execute(report::Report& Report);
    // The same for pages already rendered.
    void Execute(const report::Document& Document);

    const report::Document& document() const { return document_; }

    void FormShow();
    void B_SairClick();
    void B_ImprimeClick();
    void AdrockComboBox1Change();
    void NumEdit1Enter();
    void NumEdit1Exit();
    void NumEdit1KeyDown(int& Key, ui::ShiftState Shift);
    void Irparapgina1Click();
    void Zoom1Click();

private:
    void renderReport();
    void goToTypedPage();
    report::Report* report_ = nullptr;
    report::Document document_;
    bool rendered_ = false;
};

extern TF_Preview* F_Preview;

} // namespace frame
