#pragma once
// "Detalhes Recebimento": the receipt of the settlement window's work rows with pre-dated cheques. The work
// rows with their net total, the deposit account, and the cheques typed or read in the cheque editor. The
// whole receipt (cheques, receipt rows and their links) lives in one transaction opened when the dialog is
// shown (a savepoint when the caller has one open, as the merchandise return does): "&OK" checks that the cheques add up to the net total, writes one cheque receipt per work row and
// one link per work row and cheque, and commits; "&Cancela" (or any other close) rolls it all back and
// empties the work rows. Only "&OK" and "&Cancela" leave it. A receipt of several titles takes one cheque.
#include "finance/receivable/tf_recebimento_titulo_dialogos.h"
#include "frame/bases/tfilter.h"
#include "platform/db/transaction.h"
#include <optional>

namespace db {
class Decimal;
class Query;
} // namespace db

namespace ui {
enum class CloseAction;
class DBGrid;
class Edit;
class Label;
class MenuItem;
class PopupMenu;
class SpeedButton;
} // namespace ui

namespace finance {

class TF_Recebimento_Titulo_Banco_Detalhe;
class TF_Recebimento_Titulo_Cheque_Detalhe;

class TF_Recebimento_Titulo_Cheque : public frame::TFilter {
public:
    explicit TF_Recebimento_Titulo_Cheque(TF_Recebimento_Titulo* liquidacao);

    TF_Recebimento_Titulo* F_Liquidacao;
    TF_Recebimento_Titulo_Banco_Detalhe* F_Detalhe = nullptr;        // the work rows
    TF_Recebimento_Titulo_Cheque_Detalhe* F_Cheque_Detalhe = nullptr; // the cheques
    QString operacao = QStringLiteral("N");        // "N" a new cheque, "A" a cheque changed
    QString operacao_cheque = QStringLiteral("N"); // "N" a new receipt; anything else views it
    // OK went through: the receipt is committed.
    bool confirmado = false;

    ui::Edit* Edit3;           // deposit account
    ui::SpeedButton* b_conta;
    ui::Label* Label12;        // account name
    ui::Label* Label6;         // bank code
    ui::Label* Label22;        // bank name
    ui::Label* Label16;        // agency code
    ui::Label* Label11;        // agency name
    ui::DBGrid* DBGrid1;       // work rows
    ui::Label* lbTotal;        // Q_Total
    ui::SpeedButton* b_modifica;
    ui::SpeedButton* b_exclui;
    ui::DBGrid* DBGrid2;       // cheques
    ui::Label* lbTotalCheque;
    ui::SpeedButton* SpeedButton1; // "Adiciona"
    ui::SpeedButton* SpeedButton2; // "Modifica"
    ui::SpeedButton* SpeedButton3; // "Exclui"
    ui::PopupMenu* PopupMenu1;     // cheques
    ui::MenuItem* Adiciona1;
    ui::MenuItem* Modifica1;
    ui::MenuItem* Exclui1;
    ui::PopupMenu* PopupMenu2;     // work rows
    ui::MenuItem* Modifica2;
    ui::MenuItem* Exclui2;
    db::Query* Q_Total;
    db::Query* Q_Sequence;

    void FormCreate();
    void FormDestroy();
    void FormShow();
    void FormClose(ui::CloseAction& Action);
    // The account check; avisa: a refusal is said (a user's action).
    void Edit3Exit(bool avisa = true);
    void b_contaClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void b_modificaClick();
    void b_excluiClick();
    void B_OKClick() override;
    void B_CancelaClick() override;
    // The sum of the cheques into lbTotalCheque.
    void Valor_Total_Cheque();
    // "Adiciona" off once a receipt of several titles has its cheque.
    void habilitaAdiciona();
    // The net total of the work rows.
    db::Decimal totalRecebimentos() const;

    // The receipt's transaction, begun when it is not; false (nothing opened) for a list without rows.
    bool emOperacao(const db::Query* lista);

private:
    db::Decimal totalCheques() const;
    void mostraTotal();
    QString codigoTipo() const;
    // Rolls the receipt back and empties the work rows and the cheque list (once).
    void Cancelar_Operacao();
    bool saindo_ = false;
    bool desfeito_ = false;
    std::optional<db::NestedTransaction> operacao_;
};

} // namespace finance
