// The Unibanco tab (bank 409): launch form and value, the favoured party, the sub-tabs credit (account, clearing
// and service type), slip (slip entry) and tax (contributor, panels, document type with the GPS search, revenue
// code); the nine launch forms with their defaults.
#include "finance/common/campos_editor.h"
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/modality/listas_abas.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

namespace {

// item, code, favoured bank, account emptied, contributor cleared, purpose (only a new line?), favoured
// party emptied, contributor type.
const FormaAba kFormasUnibanco[] = {
    {"Crédito em Conta Corrente de Outros Bancos (DOC / TED)", "01", 0, false, true, "2", true, false, nullptr},
    {"Crédito em Conta Corrente do Unibanco", "02", 409, false, true, "2", true, false, nullptr},
    {"OCT (Ordem de Créd. por Teleprocessamento)/Cobrança Especial", "03", 409, false, true, "", false, false, nullptr},
    {"Ordem Pagamento/Cheque Administrativo", "04", 409, false, true, "7", true, false, nullptr},
    {"Liquidação de Títulos do Próprio Banco", "30", 0, false, true, nullptr, false, false, nullptr},
    {"Pagamento de Títulos de Outros Bancos", "31", 0, false, true, "9", false, false, nullptr},
    {"Tributo - DARF Simples", "05", 0, false, false, "6", false, false, "1"},
    {"Tributo - DARF Normal", "06", 0, false, false, "6", false, false, "1"},
    {"Tributo - GPS (Guia da Previdência Social)", "07", 0, false, false, "6", false, false, "1"},
};

// Code 5, DOC, is what formaLancamentoUnibancoChange puts into CODIGO_COMPENSACAO of a new line,
// so it has to remain in this list for the default to show as a selected button.
const ValorLista kCamaraUnibanco[] = {{"5", "DOC"}, {"7", "TED"}, {"8", "TED Especial"}};

// "Seviços" as the bank's list spells it.
const ValorLista kServicosUnibanco[] = {
    {"1", "Pagamento Salários"}, {"2", "Pagamento de Fornecedores"}, {"3", "Pagamento de Terceiros"},
    {"4", "Seviços"},            {"7", "Ordem de Pagamento"},        {"8", "Cheque Administrativo"},
};

} // namespace

// Creates the controls and leaves the launch-form combo without items or handler; ligaAbaUnibanco
// adds those later and finds the combo by the name given here. The shared blocks receive the
// suffix Unb, which keeps their control names apart from those of the other tabs.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabUnibanco()
{
    ui::TabSheet* t = TabUnibanco = criaAba("TabUnibanco", "Unibanco");
    auto* ds = DS_Titulo_Modalidade;
    criaFormaLancamento(t, "cbFormaLancUnb");
    criaBlocosFavorecido(t, QStringLiteral("Unb"));
    auto* pg = new ui::PageControl(t, QStringLiteral("pgFormaLancUnb"));
    pg->setAlign(ui::Align::Client);
    auto* credito = new ui::TabSheet(pg, QStringLiteral("TabCreditoCCUnb"), QStringLiteral("Crédito em Conta Corrente"));
    auto* boleto = new ui::TabSheet(pg, QStringLiteral("TabDupBancariaUnb"),
                                    QStringLiteral("Liquidação de Títulos em Carteira de Cobrança"));
    auto* tributo = new ui::TabSheet(pg, QStringLiteral("TabTributoUnb"), QStringLiteral("Tributo "));
    criaContaFavorecido(credito, QStringLiteral("Unb"), "dbeCodBancoFornUnb", "psqBancoUnb1");
    grupoValores(credito, "rgCamaraCompensacaoUnb", "Câmara de Compensação", kCamaraUnibanco, ds, "CODIGO_COMPENSACAO", 3);
    credito->addSpace();
    credito->newRow();
    // The purpose code lives in FINALIDADE_DOC, the same field the form table presets: choosing
    // form 04 on a new line gives 7, Ordem de Pagamento.
    grupoValores(credito, "rgTipoServicoUnb", "Tipo do Serviço / Tipo do Pagamento", kServicosUnibanco, ds,
                 "FINALIDADE_DOC", 3);
    criaBoleto(boleto, "TabUnibanco");
    // Has to come before the loop below, which looks up the revenue code controls by name and uses
    // the result without a test.
    criaPaineisTributo(tributo, QStringLiteral("Unb"), kContribuintesCpf1, kServicosBoleto);
    // the revenue code is typed in the GPS field below, beside its search
    for (const char* n : {"lblCodReceitaUnb", "dbeCodReceitaUnb"})
        find<ui::Control>(QLatin1String(n))->setVisible(false);
    rotuloCampo(tributo, "lblCodPagGPSUnb", QStringLiteral("Código Receita"), 180);
    // Writes to CODIGO_RECEITA_TRIBUTO, the field that also receives the default 6106 for DARF
    // Simples, so that default becomes visible here.
    campoEdit(tributo, "dbeCodPagGPSUnb", "CODIGO_RECEITA_TRIBUTO", ds, 70)->setCharCase(ui::CharCase::Upper);
    auto* gps = new ui::SpeedButton(tributo, QStringLiteral("psqCodPagGPSUnb"), QStringLiteral("..."));
    gps->setWidth(24);
    gps->setHint(QStringLiteral("Pesquisa Código de Pagamento GPS"));
    tributo->addSpace();
    tributo->newRow();
    auto* documento = new ui::Panel(tributo, QStringLiteral("pnlTipoDocumentoTribUnb"));
    documento->setBevelOuter(ui::Bevel::None);
    rotuloCampo(documento, "lblTipoDocumentoTribUnb", QStringLiteral("Tipo Documento"), 180);
    campoEdit(documento, "dbeTipoDocumentoTribUnb", "TIPO_DOCUMENTO", ds, 60)->setCharCase(ui::CharCase::Upper);
    auto* documentoGps = new ui::SpeedButton(documento, QStringLiteral("psqTipoDocumentoTribUnb"), QStringLiteral("..."));
    documentoGps->setWidth(24);
    documentoGps->setHint(QStringLiteral("Pesquisa Tipo Documento GPS"));
    documento->addSpace();
    tributo->newRow();
    rotuloCampo(tributo, "lblReferenciaTributoUnb", QStringLiteral("Nº Referência (Tributo)"), 180);
    auto* referencia = campoEdit(tributo, "dbeReferenciaTributoUnb", "NUMERO_REFERENCIA_TRIBUTO", ds, 160);
    referencia->setCharCase(ui::CharCase::Upper);
    // The reference number starts out disabled: the stored value is shown but cannot be typed over
    // until something enables the control.
    referencia->setEnabled(false);
    tributo->addSpace();
    // The GPS searches are the window's (the document type and the revenue code); until one is wired it says so.
    for (ui::SpeedButton* b : {gps, documentoGps})
        b->onClick = opcaoNaoDisponivel;
}

// Needs the combo made by criaTabUnibanco, so it must run after it. The items come from the same
// table that the change handler searches, which keeps the captions and the rows in step; add or
// reorder forms in the table and not in the combo.
void TF_Titulo_Pagar_Detalhe_Modalidade::ligaAbaUnibanco()
{
    auto* cb = find<ui::DBComboBox>(QStringLiteral("cbFormaLancUnb"));
    itensFormas(cb, kFormasUnibanco);
    cb->onChange = [this] { formaLancamentoUnibancoChange(); };
}

// Applies the chosen row to the current line in layers: first the clearing default, then the row,
// then the one default that depends on the form code. Defaults guarded by nova leave a line under
// edit as the user stored it.
void TF_Titulo_Pagar_Detalhe_Modalidade::formaLancamentoUnibancoChange()
{
    const FormaAba* f = escolheFormaAba("cbFormaLancUnb", kFormasUnibanco);
    // Without a matching row nothing is written and the display is not refreshed, so the line
    // keeps its previous form data.
    if (!f)
        return;
    db::Query& q = linha();
    // Read once before any write, so that both defaults below rest on the same answer.
    const bool nova = q.state() == db::DatasetState::Insert;
    // Set before the row is applied, so that whatever the row brings for this field would take
    // precedence over the general default.
    if (nova)
        q.fieldByName(QStringLiteral("CODIGO_COMPENSACAO")).setAsString(QStringLiteral("5"));
    aplicaFormaAba(q, *f);
    // Form 05 is DARF Simples. Its revenue code is filled in after aplicaFormaAba, so the row's
    // own clearing or presets cannot wipe it; forms 06 and 07 get no such default.
    if (nova && QLatin1String(f->codigo) == QLatin1String("05"))
        q.fieldByName(QStringLiteral("CODIGO_RECEITA_TRIBUTO")).setAsString(QStringLiteral("6106"));
    // Comes last so that the display is built from the line's final values.
    MostraFormaLancamento();
}

} // namespace finance
