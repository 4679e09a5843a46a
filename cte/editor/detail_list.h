#pragma once
#include <QObject>
#include <QString>
#include <functional>

namespace ui {
class CustomGrid;
class MenuItem;
class PopupMenu;
class SpeedButton;
} // namespace ui

namespace cte {

class TF_CteDetalhe;

// One detail list of the CTe editor: its insert, alter and delete buttons, the popup menu of its grid
// ("&Adiciona" Ins, "&Modifica" Enter, "&Exclui" Ctrl+Del) and the grid's double click (alter) run the
// same three actions. An action does nothing while its button is disabled; an action the list marks as
// saving the CTe first stores the CTe being typed (TF_CteDetalhe::saveCteFirst) before it runs. The
// actions are the list dialog's entry operations on the list query (NovoRegistro, AlteraRegistro,
// ExcluiRegistro with its question); the dialog stores each row in a transaction of its own. Owned by the
// editor.
//   auto* cargo = new DetailList(*this, {btnInserirCarga, btnAlterarCarga, btnExcluirCarga},
//                                DetailList::Insert | DetailList::Alter | DetailList::Delete);
//   cargo->onInsert = [this] { F_CteDetalheCarga->NovoRegistro(Q_CteCarga); };
class DetailList : public QObject {
public:
    enum Action { Insert = 1, Alter = 2, Delete = 4 };
    struct Buttons {
        ui::SpeedButton* insert = nullptr;
        ui::SpeedButton* alter = nullptr;
        ui::SpeedButton* remove = nullptr;
    };

    // savesCteFirst: the actions (Insert | Alter | Delete) that store the CTe before they run.
    DetailList(TF_CteDetalhe& editor, const Buttons& buttons, int savesCteFirst);

    std::function<void()> onInsert, onAlter, onDelete;

    // Gives the grid the list's popup menu (created under popupName) and its double click.
    ui::PopupMenu* attachGrid(ui::CustomGrid* grid, const QString& popupName);

    void insert();
    void alter();
    void remove();

    const Buttons& buttons() const { return buttons_; }
    bool savesCteFirst(Action action) const { return (savesFirst_ & action) != 0; }

private:
    void run(ui::SpeedButton* button, Action action, const std::function<void()>& dialog);

    TF_CteDetalhe& editor_;
    Buttons buttons_;
    int savesFirst_;
};

} // namespace cte
