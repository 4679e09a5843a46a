#pragma once
#include "frame/bases/editor_core.h"
#include "frame/bases/tool_bar_frame.h"
#include "platform/ui/form.h"

namespace db {
class Query;
}

namespace ui {
class GridColumn;
class LangTable;
} // namespace ui

namespace frame {

// Editor window base ("5" family): edits one row of a register's query in a modal window with "&Novo"
// (save and start another row), "&Grava" (save and close) and "&Sair". Saving posts the row, applies
// the cache and calls OnCommit inside one transaction, then commits; on failure everything is rolled
// back and the row stays in edit mode with the typed values. Without the update right "Altera" opens the
// window read-only. Questions follow the active language (siLang_F_DetailGrid5).
//
// A descendant binds its controls to the register's data source, sets its design-time focus with
// setActiveControl (or FirstTabField) in its constructor and resets its fields in FormShow, which the
// base runs again after "&Novo":
//   class TF_RotaDetalhe : public TF_DetailGrid5 {
//       void FormShow() override { TF_DetailGrid5::FormShow(); /* … */ }
//   };
// Novo and Grava are plain methods here (TF_DetailGrid2 makes them virtual).
class TF_DetailGrid5 : public ui::Form, public ToolBarFrame, public EditorCore {
public:
    explicit TF_DetailGrid5(ui::Form* owner = nullptr, const QString& name = QStringLiteral("F_DetailGrid5"));

    ui::LangTable* siLang_F_DetailGrid5;

    // Entry operations, called by the register on its editor instance.
    void NovoRegistro(db::Query* MTable);
    void AlteraRegistro(db::Query* MTable);
    // Pergunta: ask "Deseja excluir registro?"; otherwise Retorno is taken as the answer (mrYes deletes).
    void ExcluiRegistro(db::Query* MTable, bool Pergunta, int Retorno);
    void ConsultaRegistro(db::Query* MTable);

    void Novo();
    void Altera();
    void Grava();
    void Cancela();
    void ExecutaOnExit();

    // Installs the empty hooks and takes the design-time active control as FirstTabField.
    void FormCreate() override;
    void FormShow() override;
    // Runs ExecutaOnExit while the row is being edited, then the close question.
    void FormClose(ui::CloseAction& Action) override;
    // ExecutaOnExit, Grava, Novo, then the window's show handler again.
    void B_NovoClick() override;
    // ExecutaOnExit, Grava, close.
    void B_GravaClick() override;
    // Title sort of a data grid of the editor, as the consult windows'.
    void CliqueTitulo(ui::GridColumn* Column);
};

} // namespace frame
