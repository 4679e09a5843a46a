#pragma once
// "Gerar Parcelas Contas Pagar": further instalments of the register's current payable title, each a copy of it
// with its own key, number, due date, value and origin, and a copy of its cost distribution. Created by the
// title editor and shown from its "G&erar Parcelas".
#include "frame/bases/tf_single_form.h"
#include <QString>

namespace db {
class Connection;
class Decimal;
} // namespace db

namespace ui {
class DateEdit;
class Edit;
class Label;
class Panel;
class RadioGroup;
class SpeedButton;
} // namespace ui

namespace finance {

class TF_Titulo_Pagar_Detalhe;

class TF_GerarParcelasContasPagar : public frame::TF_Single_Form {
public:
    explicit TF_GerarParcelasContasPagar(TF_Titulo_Pagar_Detalhe* owner);

    TF_Titulo_Pagar_Detalhe* F_Detalhe;
    QString v_numero_titulo;     // the number of the instalment being created
    double v_new_sequencial = 0; // the key of the last instalment created (0: none, or the last one failed)

    ui::SpeedButton* B_OK;
    ui::Label* lblParcelas;
    ui::Edit* Edit1; // the count
    ui::Label* lblValorParcela;
    ui::Label* Label7;                 // the instalment value
    ui::RadioGroup* AdrockRadioGroup1; // "Data Fixa", "Dia Fixo", "Projeção Dias"
    ui::DateEdit* edtData;             // the base date ("Data Fixa")
    ui::Label* lblDia;
    ui::Edit* edtDia; // day of the month ("Dia Fixo")
    ui::Label* lblPrazo;
    ui::Edit* Edit2;               // days ("Projeção Dias")
    ui::RadioGroup* cxRadioGroup1; // "Manter  Origem", "Previsão"
    ui::Panel* pnlPrevisao;
    ui::Edit* EditEmpresaLocal;
    ui::SpeedButton* B_Local;
    ui::Label* lblNomeLocal;
    ui::DateEdit* edtEmissao;

    void FormShow() override;
    void AdrockRadioGroup1Click();
    void cxRadioGroup1Click();
    void Edit1Exit();
    void B_LocalClick();
    void EditEmpresaLocalExit();
    void B_OKClick();

    // The source's cost rows copied to the new title (only when it has none), the last one read (by key) taking
    // what makes them add up to the instalment's value. Inside the caller's transaction.
    static void CopiaCustoTitulo(db::Connection& c, const db::Decimal& TotalTitulo, double NovoSequencial,
                                 double SequencialOrigem);
};

} // namespace finance
