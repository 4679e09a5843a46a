/*
 * Generates further instalments from the receivable title open in the detail window that owns this
 * form. The user gives a count and a due-date mode; B_OKClick validates them, saves pending edits
 * of the title, obtains the list of due dates and writes one instalment per date through
 * gravaParcela. The title's row is read straight from the owner's Q_Titulo_Receber, so that
 * dataset must stay on the title while the form is in use. The result goes back through
 * v_new_sequencial, and a contract mode, switched by a label's visibility, adds a check of the
 * total.
 */
#include "finance/receivable/tf_gerar_parcelas_contas_receber.h"
#include "finance/common/instalment_dates.h"
#include "finance/common/instalment_window.h"
#include "finance/receivable/parcelas_titulo.h"
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "frame/routines/database_routines.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace finance {

TF_GerarParcelasContasReceber* F_GerarParcelasContasReceber = nullptr;

namespace {

using frame::ConexaoPrincipal;

} // namespace

TF_GerarParcelasContasReceber::TF_GerarParcelasContasReceber(TF_Titulo_Receber_Novo_Detalhe* owner)
    : frame::TF_Single_Form(owner, QStringLiteral("F_GerarParcelasContasReceber"))
    , F_Detalhe(owner)
{
    setCaption(QStringLiteral("Gerar Parcelas Contas Receber"));
    B_OK = BotaoOKParcelas(ToolBar1, B_Sair);
    B_OK->onClick = [this] { B_OKClick(); };
    ui::Panel* corpo = CorpoParcelas(this);
    lblParcelas = RotuloParcelas(corpo, "lblParcelas", "Parcelas", 90);
    Edit1 = new ui::Edit(corpo, QStringLiteral("Edit1"));
    Edit1->setWidth(60);
    Edit1->onExit = [this] { Edit1Exit(); };
    lblParcelas->setFocusControl(Edit1);
    corpo->addSpace();
    corpo->newRow();
    AdrockRadioGroup1 = new ui::RadioGroup(corpo, QStringLiteral("AdrockRadioGroup1"), QStringLiteral("Vencimento"));
    AdrockRadioGroup1->setItems({QStringLiteral("Fixo"), QStringLiteral("Projeção Dias")});
    AdrockRadioGroup1->setColumns(2);
    AdrockRadioGroup1->setWidth(260);
    AdrockRadioGroup1->onClick = [this] { AdrockRadioGroup1Click(); };
    corpo->addSpace();
    corpo->newRow();
    lblPrazo = RotuloParcelas(corpo, "lblPrazo", "Prazo", 90);
    Edit2 = new ui::Edit(corpo, QStringLiteral("Edit2"));
    Edit2->setWidth(60);
    // Preset for the "Projeção Dias" mode selected below; B_OKClick passes this number to
    // vencimentosParcelas as the days.
    Edit2->setText(QStringLiteral("30"));
    lblPrazo->setFocusControl(Edit2);
    Label3 = RotuloParcelas(corpo, "Label3", "", 90);
    corpo->addSpace();
    corpo->newRow();
    lblValorParcela = RotuloParcelas(corpo, "lblValorParcela", "Valor Parcela", 90);
    Label7 = RotuloParcelas(corpo, "Label7", "", 120);
    corpo->addSpace();
    corpo->newRow();
    lblValorContrato = RotuloParcelas(corpo, "lblValorContrato", "Valor Contrato", 90);
    lblValorContratoValor = RotuloParcelas(corpo, "lblValorContratoValor", "", 120);
    corpo->addSpace();
    corpo->newRow();
    lblValorTotalParcela = RotuloParcelas(corpo, "lblValorTotalParcela", "Valor Total Parcela", 90);
    lblValorTotalParcelaValor = RotuloParcelas(corpo, "lblValorTotalParcelaValor", "", 120);
    corpo->addSpace();
    // Hiding these is more than layout: modoContrato reads the visibility of lblValorContrato, so
    // the form starts outside contract mode until that label is shown.
    for (ui::Label* l : {lblValorContrato, lblValorContratoValor, lblValorTotalParcela, lblValorTotalParcelaValor})
        l->setVisible(false);
    AdrockRadioGroup1->setItemIndex(1);
    setActiveControl(Edit1);
    setSize(360, 0);
}

// There is no separate flag for the mode. Hiding the label for a visual reason would also turn off
// the total check and the count reduction in B_OKClick.
bool TF_GerarParcelasContasReceber::modoContrato() const { return lblValorContrato->isVisible(); }

// The comparison is exact, with no tolerance for rounding: 12 x 100.00 matches a contract of
// 1200.00, but 3 x 33.33 = 99.99 does not match 100.00. A null VALOR counts as zero.
bool TF_GerarParcelasContasReceber::fechaComContrato(int parcelas) const
{
    const db::Field& valor = F_Detalhe->Registro->Q_Titulo_Receber->fieldByName(QStringLiteral("VALOR"));
    return valorContrato == db::Decimal(qint64(parcelas)) * (valor.isNull() ? db::Decimal() : valor.asDecimal());
}

void TF_GerarParcelasContasReceber::FormShow()
{
    TF_Single_Form::FormShow();
    // Zero means that no instalment has been written since the form was shown, so a key from an
    // earlier run is not taken for a new one.
    v_new_sequencial = 0;
    // Called directly so that the Prazo row agrees with the selected mode from the start, without
    // depending on a click.
    AdrockRadioGroup1Click();
}

void TF_GerarParcelasContasReceber::AdrockRadioGroup1Click()
{
    const bool fixo = AdrockRadioGroup1->itemIndex() == 0;
    Label3->setVisible(fixo);
    // Hiding the edit keeps its text, so the days reappear when the user switches back.
    Edit2->setVisible(!fixo);
}

// Gives -1 for text that is empty, negative, not whole or too large for an int: " 12 " gives 12,
// "2,5" gives -1. Zero passes here and is stopped later, in B_OKClick, by the test on novas.
int TF_GerarParcelasContasReceber::quantidade() const
{
    bool ok = false;
    const int n = Edit1->text().trimmed().toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

void TF_GerarParcelasContasReceber::Edit1Exit()
{
    if (quantidade() < 0) {
        ui::messageDlg(QStringLiteral("Digite a quantidade de parcelas !"), ui::mtError, ui::mbOK);
        Edit1->setFocus();
        return;
    }
    lblValorParcela->setVisible(true);
    Label7->setVisible(true);
    const db::Field& valor = F_Detalhe->Registro->Q_Titulo_Receber->fieldByName(QStringLiteral("VALOR"));
    const db::Decimal total = db::Decimal(qint64(quantidade())) * (valor.isNull() ? db::Decimal() : valor.asDecimal());
    // The total is refreshed before the contract check, so the user sees the figure that the
    // message below refers to.
    if (lblValorTotalParcelaValor->isVisible())
        lblValorTotalParcelaValor->setCaption(total.format(QStringLiteral("##,###,##0.00")));
    if (modoContrato() && !fechaComContrato(quantidade())) {
        ui::messageDlg(QStringLiteral("Valor total parcelas diferente do valor do contrato !"), ui::mtError, ui::mbOK);
        Edit1->setFocus();
    }
}

void TF_GerarParcelasContasReceber::B_OKClick()
{
    // a count that is no whole number is refused like an empty one
    const int n = quantidade();
    if (n < 0) {
        ui::messageDlg(QStringLiteral("Digite a quantidade de parcelas !"), ui::mtError, ui::mbOK);
        Edit1->setFocus();
        return;
    }
    db::Query& lista = *F_Detalhe->Registro->Q_Titulo_Receber;
    // the instalments are dated from the title's first due date (its due date when it has none)
    const auto base = [&lista] {
        // The row is read again at each call, so a call made after Grava sees the title as it then
        // stands.
        const db::Field& original = lista.fieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL"));
        return (original.isNull() ? lista.fieldByName(QStringLiteral("DATA_VENCIMENTO")) : original).asDateTime().date();
    };
    const auto semVencimento = [this] {
        ui::messageDlg(QStringLiteral("Não é possível gerar as parcelas: o título não tem vencimento. Informe o "
                                      "\"Vencimento Original\" do título!"),
                       ui::mtError, ui::mbOK);
    };
    // Tested before the question and the save, so a title without a due date is neither confirmed
    // nor written.
    if (!base().isValid()) {
        semVencimento();
        return;
    }
    if (ui::messageDlg(QStringLiteral("Confirma a criação das parcelas?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // The numbering and gravaParcela receive the title's key, not its dataset, so pending edits
    // must be saved before they run.
    if (lista.state() == db::DatasetState::Insert || lista.state() == db::DatasetState::Edit)
        F_Detalhe->Grava();
    // Grava may have changed the row, so the date is tested once more before it is used.
    if (!base().isValid()) {
        semVencimento();
        return;
    }
    int novas = n;
    if (modoContrato()) {
        // Edit1Exit only warns about a mismatch; this test is what stops the generation. It runs
        // after Grava, so a refusal here leaves the title's edits saved.
        if (!fechaComContrato(n)) {
            ui::messageDlg(QStringLiteral("Valor total parcelas diferente do valor do contrato !"), ui::mtError,
                           ui::mbOK);
            return;
        }
        novas = n - 1; // the current title is the first instalment
    }
    // Reached with a count of 0, or with 1 in contract mode, where the current title already
    // covers the contract. With 12 in contract mode 11 are created; outside it, all 12.
    if (novas <= 0) {
        ui::messageDlg(QStringLiteral("Nenhuma parcela foi gerada."), ui::mtWarning, ui::mbOK);
        Edit1->setFocus();
        return;
    }
    const double origem = lista.fieldByName(QStringLiteral("CHAVE")).asFloat();
    const ModoVencimento modo = AdrockRadioGroup1->itemIndex() == 0 ? ModoVencimento::Fixo : ModoVencimento::ProjecaoDias;
    const int dias = Edit2->text().trimmed().toInt();
    const QList<QDate> vencimentos = vencimentosParcelas(base(), novas, modo, dias);

    db::Connection& c = ConexaoPrincipal();
    const NumeracaoParcela numeracao = numeracaoParcela(c, origem);
    // The starting number is fetched once and then counted in memory: from 4, three instalments
    // take 4, 5 and 6.
    int parcela = numeracao.proxima;
    double ultima = 0; // the last instalment written: the editor shows it afterwards
    for (const QDate& vencimento : vencimentos) {
        v_numero_titulo = frame::NumeroTituloReceberFormatado(numeracao.prefixo, QString(), QString(),
                                                               numeracao.codigoEmpresa, parcela);
        v_new_sequencial = frame::ProximoValorSequencia(QStringLiteral("TALMO_FIN.SQ_TITULO_RECEBER"));
        bool gravada = false;
        try {
            gravada = gravaParcela(c, origem, v_new_sequencial, v_numero_titulo, vencimento);
        } catch (...) {
            // The key was drawn but its row was not written, so it is cleared before the error
            // goes on to the caller.
            v_new_sequencial = 0;
            throw;
        }
        if (!gravada) {
            // A refused duplicate ends the run. If the third of five is refused, this goes back to
            // the second one's key, and this method does not undo the first two; if the first is
            // refused, it becomes 0.
            v_new_sequencial = ultima;
            ui::messageDlg(QStringLiteral("Operação não permitida! Já existe um título a receber com este mesmo "
                                          "número, cliente, data emissão, espécie e empresa!"),
                           ui::mtWarning, ui::mbOK);
            return;
        }
        ultima = v_new_sequencial;
        ++parcela;
    }
    ui::messageDlg(QStringLiteral("Parcelas geradas com sucesso !"), ui::mtWarning, ui::mbOK);
    Edit1->setFocus();
}

} // namespace finance
