#pragma once
// "Detalhes Recebimento Título": the receipt of one title, the current row of the settlement window's work
// query: gross or net amount, two additions and two discounts with their ledger accounts (editable as the
// company's receipt parameters allow), date and observation. Run through AlteraRegistro; Tag 1 after a
// confirmed save. In return mode it saves nothing: only the confirmation reaches the caller.
#include "frame/bases/tf_detail_grid2.h"

namespace db {
class DataSource;
}

namespace frame {
class LookupField;
}

namespace ui {
class DBDateEdit;
class DBEdit;
class DBMemo;
class DBText;
class RadioButton;
} // namespace ui

namespace finance {

class TF_Recebimento_Titulo;

class TF_Recebimento_Titulo_Banco_Detalhe : public frame::TF_DetailGrid2 {
public:
    // liquidacao: the settlement window; owner: who frees the editor; fonte: the row edited (the window's
    // work query unless given: a stored receipt whose accounts change).
    explicit TF_Recebimento_Titulo_Banco_Detalhe(TF_Recebimento_Titulo* liquidacao, ui::Form* owner = nullptr,
                                                 db::DataSource* fonte = nullptr);

    TF_Recebimento_Titulo* F_Liquidacao;
    ui::DBText* txtEspecie;
    ui::DBText* txtNumero;
    ui::DBText* txtVencimento;
    ui::DBText* txtValor;
    ui::DBText* txtValorAberto;
    ui::DBDateEdit* DBEditData;
    ui::RadioButton* rbBruto;   // "Bruto", chosen at start
    ui::RadioButton* rbLiquido; // "Líquido"
    ui::DBEdit* DBEdit1;        // VALOR_BRUTO
    ui::DBEdit* DBEdit6;        // VALOR_LIQUIDO
    ui::DBEdit* DBEdit7;        // ACRESCIMO1
    ui::DBEdit* DBEdit8;        // ACRESCIMO2
    ui::DBEdit* DBEdit9;        // DESCONTO1
    ui::DBEdit* DBEdit10;       // DESCONTO2
    frame::LookupField* fldCA1; // CONTA_CA1 (DBEdit11, b_ca1)
    frame::LookupField* fldCA2;
    frame::LookupField* fldCD1;
    frame::LookupField* fldCD2;
    ui::DBMemo* DBMemo1;        // OBSERVACAO

    // The settlement date may be changed (per-title settlements); off by default.
    void habilitaData(bool on) { dataHabilitada_ = on; }
    // Settled movements: only the accounts change.
    void somenteContas(bool on) { somenteContas_ = on; }

    void FormShow() override;
    void FormClose(ui::CloseAction& Action) override;
    void B_GravaClick() override;
    void B_SairClick() override;
    void Verifica_Opcao();
    // Net from gross (or gross from net) and the additions and discounts, exactly.
    void Atualiza_Valor();
    // An account field's search (F3 or its button): the accounts of the local company or its branches.
    void PesquisaConta(frame::LookupField* campo);

private:
    bool devolucao() const;
    bool dataHabilitada_ = false;
    bool somenteContas_ = false;
    db::DataSource* fonte_;
};

} // namespace finance
