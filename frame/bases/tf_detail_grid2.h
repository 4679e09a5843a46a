#pragma once
#include "frame/bases/editor_core.h"
#include "frame/bases/tool_bar_frame.h"
#include "platform/ui/form.h"

namespace db {
class Query;
}

namespace ui {
class Control;
class LangTable;
} // namespace ui

namespace frame {

// Editor window base (older family): the entry operations, saving pattern, read-only mode and close
// question of TF_DetailGrid5, with these differences: Novo and Grava are virtual (a descendant may
// override Grava), Grava first runs the focused data-bound edit's exit handler, the questions are always
// asked in Portuguese, FirstTabField is left to the descendant and a failure focusing it is ignored.
class TF_DetailGrid2 : public ui::Form, public ToolBarFrame, public EditorCore {
public:
    explicit TF_DetailGrid2(ui::Form* owner = nullptr, const QString& name = QStringLiteral("F_DetailGrid2"));

    ui::LangTable* siLang_F_DetailGrid2;
    ui::Control* CurrentComponent = nullptr;

    void NovoRegistro(db::Query* MTable);
    void AlteraRegistro(db::Query* MTable);
    // Always asks "Deseja excluir registro?".
    void ExcluiRegistro(db::Query* MTable);
    // Afterwards "&Novo", "&Grava" and their menu items are enabled.
    void ConsultaRegistro(db::Query* MTable);

    virtual void Novo();
    virtual void Grava();
    void Altera();
    void Cancela();
    void ExecutaOnExit();

    // Installs the empty hooks and empties the saved list.
    void FormCreate() override;
    void FormShow() override;
    void FormClose(ui::CloseAction& Action) override;
    // Grava, Novo, then the window's show handler again.
    void B_NovoClick() override;
    // Grava, close.
    void B_GravaClick() override;
};

} // namespace frame
