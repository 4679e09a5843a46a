#pragma once
// "Recebimento Título": the bank receipt of the titles in the settlement window's work rows. One bank
// movement for their net total and one title receipt per work row, linked to it, in one transaction. The
// settlement window prefills it (date, total, document, history, index) and shows it modally. Only new
// movements (operation "N") are made: no caller asks for the edit of an existing movement, which is left out.
#include "finance/receivable/tf_recebimento_titulo_dialogos.h"
#include "frame/bases/tfilter.h"

namespace db {
class Decimal;
class Query;
} // namespace db

namespace ui {
enum class CloseAction;
class DateEdit;
class DBGrid;
class Edit;
class Label;
class MenuItem;
class PopupMenu;
class SpeedButton;
} // namespace ui

namespace finance {

class TF_Recebimento_Titulo_Banco_Detalhe;

class TF_Recebimento_Titulo_Banco : public frame::TFilter {
public:
    TF_Recebimento_Titulo_Banco(TF_Recebimento_Titulo* liquidacao, const PreparoRecebimentoBanco& preparo);

    TF_Recebimento_Titulo* F_Liquidacao;
    TF_Recebimento_Titulo_Banco_Detalhe* F_Detalhe = nullptr;
    double seq_conta = 0;
    double seq_movimento_bancario = 0;
    QString operacao = QStringLiteral("N");
    // OK went through: the movement and its receipts are committed.
    bool confirmado = false;

    ui::Edit* Edit3;              // "Conta"
    ui::SpeedButton* b_conta;
    ui::Label* lblNomeConta;
    ui::Label* lblBanco;
    ui::Label* lblAgencia;
    ui::Edit* Edit5;              // "Histórico"
    ui::SpeedButton* b_historico;
    ui::Label* lblHistorico;
    ui::Edit* Edit6;              // "Espécie"
    ui::SpeedButton* b_especie;
    ui::Edit* Edit7;              // "Documento"
    ui::DateEdit* Data;
    ui::Label* lblTotal;
    ui::Label* lblIndice;
    ui::DBGrid* DBGrid1;          // "Títulos Selecionados"
    ui::SpeedButton* b_modifica;
    ui::SpeedButton* b_exclui;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Modifica1;
    ui::MenuItem* Exclui1;
    db::Query* Q_Work_Recebimento;

    void FormCreate();
    void FormDestroy();
    void FormShow();
    void Edit3Exit();
    void b_contaClick();
    void Edit5Exit();
    void b_historicoClick();
    void b_especieClick();
    void Edit7Exit();
    void b_modificaClick();
    void b_excluiClick();
    void Modifica1Click();
    void Exclui1Click();
    void DBGrid1DblClick();
    void B_OKClick() override;
    void B_CancelaClick() override;

private:
    // The history's description and species; avisa: an empty field is said (a user's action).
    void historico(bool avisa);
    db::Decimal totalLiquido() const;
    void mostraTotal();
    bool documentoSequencial() const;
    QString codigoTipo() const;
    qint64 empresaConta_ = 0;
};

} // namespace finance
