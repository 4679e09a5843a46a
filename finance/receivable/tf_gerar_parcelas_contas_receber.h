#pragma once
// "Gerar Parcelas Contas Receber": further instalments of the register's current title, each a copy of it
// with its own key, number and due date. Created by the title editor and shown from its "G&erar Parcelas".
#include "frame/bases/tf_single_form.h"
#include "platform/db/decimal.h"
#include <QDate>
#include <QString>

namespace ui {
class Edit;
class Label;
class RadioGroup;
class SpeedButton;
} // namespace ui

namespace finance {

class TF_Titulo_Receber_Novo_Detalhe;

class TF_GerarParcelasContasReceber : public frame::TF_Single_Form {
public:
    explicit TF_GerarParcelasContasReceber(TF_Titulo_Receber_Novo_Detalhe* owner);

    TF_Titulo_Receber_Novo_Detalhe* F_Detalhe;
    QString v_numero_titulo;      // the number of the instalment being created
    double v_new_sequencial = 0;  // the key of the last instalment created (0: none)

    ui::SpeedButton* B_OK;
    ui::Label* lblParcelas;
    ui::Edit* Edit1;                    // the count
    ui::RadioGroup* AdrockRadioGroup1;  // "Fixo", "Projeção Dias"
    ui::Label* lblPrazo;
    ui::Edit* Edit2;                    // days
    ui::Label* Label3;                  // the base due date (mode "Fixo")
    ui::Label* lblValorParcela;
    ui::Label* Label7;                  // the title's value
    ui::Label* lblValorContrato;        // contract mode only
    ui::Label* lblValorContratoValor;
    ui::Label* lblValorTotalParcela;
    ui::Label* lblValorTotalParcelaValor;

    void FormShow() override;
    void Edit1Exit();
    void AdrockRadioGroup1Click();
    void B_OKClick();

    // Contract mode: shown by a contract window hosting the editor (none in this module).
    bool modoContrato() const;
    db::Decimal valorContrato;
    // The count times the title's value equals the contract's value, exactly (money is no double).
    bool fechaComContrato(int parcelas) const;

private:
    // The count typed: -1 when it is empty or no whole number.
    int quantidade() const;
};

extern TF_GerarParcelasContasReceber* F_GerarParcelasContasReceber;

} // namespace finance
