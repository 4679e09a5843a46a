#pragma once
// "Detalhes Recebimento": one destination title of a conversion, the current row of the conversion dialog's
// list. Saving keeps the title in the list (the dialog's "&OK" writes it with the conversion).
#include "frame/bases/tf_detail_grid2.h"

namespace db {
class Dataset;
}

namespace frame {
class LookupField;
}

namespace ui {
class DBDateEdit;
class DBEdit;
class DBMemo;
class DBText;
class Label;
} // namespace ui

namespace finance {

class TF_Recebimento_Titulo_Conversao;

class TF_Recebimento_Titulo_Conversao_Detalhe : public frame::TF_DetailGrid2 {
public:
    explicit TF_Recebimento_Titulo_Conversao_Detalhe(TF_Recebimento_Titulo_Conversao* conversao);

    TF_Recebimento_Titulo_Conversao* F_Conversao;
    int plano_contas_unificado = 0;

    ui::DBText* txtChave;
    ui::DBText* txtOrigem;
    frame::LookupField* fldLocal;
    frame::LookupField* fldEmpresa;
    frame::LookupField* fldEspecie;
    ui::DBEdit* edtNumero;
    frame::LookupField* fldRepresentante;
    ui::DBText* txtCliente;
    ui::Label* lblCliente;
    ui::Label* lblEmpenho; // "Empenho" or "Conta Contábil"
    frame::LookupField* fldEmpenho;
    frame::LookupField* fldEspecieCobranca;
    frame::LookupField* fldBanco;
    ui::DBDateEdit* edtEmissao;
    ui::DBDateEdit* edtVencimentoOriginal;
    ui::DBDateEdit* edtVencimento;
    frame::LookupField* fldIndice;
    ui::DBEdit* edtValor;
    ui::DBEdit* edtMulta;
    ui::DBEdit* edtMoraDiaria;
    ui::DBEdit* edtDesconto;
    ui::DBDateEdit* edtDataDesconto;
    ui::DBEdit* edtNumeroBanco;
    ui::DBEdit* edtDespesas;
    ui::DBMemo* DBMemo1;

    void FormShow() override;
    void FormClose(ui::CloseAction& Action) override;
    // Into the dialog's list only.
    void Grava() override;
    // The commitment of a destination title: of a revenue or non-operating group; with the unified chart, an
    // active financial commitment whose ledger account is the company's (or a branch's) and has no children.
    void verificaEmpenho(db::Dataset& titulo);
    void VencimentoOriginalExit();
    void DescontoEnter();
    void DataDescontoEnter();
};

} // namespace finance
