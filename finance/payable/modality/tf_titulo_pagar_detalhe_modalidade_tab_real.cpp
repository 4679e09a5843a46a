// The Banco Real tab (bank 356): launch form and value, the favoured party, the sub-tabs credit, slip (with the
// FGTS box), tax and "Ipva"; the nineteen launch forms with their defaults.
#include "finance/common/campos_editor.h"
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/modality/listas_abas.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

namespace {

// item, code, favoured bank, account emptied, contributor cleared, purpose (only a new line?), favoured
// party emptied.
const FormaAba kFormasReal[] = {
    {"Crédito em Conta Corrente", "01", 356, false, true, nullptr, false, false, nullptr},
    {"Cheque Pagamento / Administrativo", "02", 0, true, true, nullptr, false, false, nullptr},
    {"DOC / TED", "03", 0, false, true, nullptr, false, false, nullptr},
    {"Recibo (OP à Disposição)", "10", 356, true, true, nullptr, false, false, nullptr},
    {"Pagamento de Contas e Tributos com Código de Barras", "11", 0, false, false, "22", true, false, nullptr},
    {"Tributo - DARF Normal", "16", 0, false, false, "22", true, true, nullptr},
    {"Tributo - GPS (Guia da Previdência Social)", "17", 0, false, false, "22", true, true, nullptr},
    {"Tributo - DARF Simples", "18", 0, false, false, "22", true, true, nullptr},
    {"Pagamento com Autenticação", "20", 0, false, false, nullptr, false, true, nullptr},
    {"Tributo - GARE SP ICMS", "22", 0, false, false, "22", true, true, nullptr},
    {"Tributo - GARE SP DR", "23", 0, false, false, "22", true, true, nullptr},
    {"Tributo - GARE SP ITCMD", "24", 0, false, false, "22", true, true, nullptr},
    {"Tributo - IPVA SP", "25", 0, false, false, "22", true, true, nullptr},
    {"Tributo - Licenciamento SP", "26", 0, false, false, "22", false, true, nullptr},
    {"Tributo - DPVAT SP", "27", 0, false, false, "22", false, true, nullptr},
    {"Liquidação de Títulos do Próprio Banco", "30", 0, false, false, "98", false, false, nullptr},
    {"Pagamento de Títulos de Outros Bancos", "31", 0, false, true, "98", false, false, nullptr},
    {"TED - Outra Titularidade", "41", 0, false, true, nullptr, false, false, nullptr},
    {"TED - Mesma Titularidade", "43", 0, false, true, nullptr, false, false, nullptr},
};

// These codes land in FINALIDADE_DOC, the same field that formaLancamentoRealChange presets. The
// values written there, "20", "22" and "98", all have an entry in this list, so the group can show
// a preset as a selected option. A new default purpose needs an entry here as well.
const ValorLista kServicosCreditoReal[] = {
    {"03", "Bloqueto Eletrônico"},
    {"10", "Pagamento Dividendos"},
    {"14", "Consulta de Tributos a pagar"},
    {"20", "Pagamento Fornecedor"},
    {"22", "Pagamento de Contas, Tributos e Impostos"},
    {"29", "Alegação do Sacado"},
    {"30", "Pagamento Salários"},
    {"50", "Pagamento Sinistros Segurados"},
    {"60", "Pagamento Despesas Viajante em Trânsito"},
    {"70", "Pagamento Autorizado"},
    {"75", "Pagamento Credenciados"},
    {"80", "Pagamento Representantes/Vendedores Autorizados"},
    {"90", "Pagamento Benefícios"},
    {"98", "Pagamentos Diversos"},
};

// The stored code is not the instalment number: the two single-payment options take 1 and 2, so
// instalment n is stored as n + 2. Instalment 4, for example, is saved as "6" in
// NUMERO_PARCELA_NOTIFICACAO.
const ValorLista kParcelasIpvaReal[] = {
    {"1", "Parcela Única com Desconto"}, {"2", "Parcela Única sem Desconto"}, {"3", "Parcela Nº 1"},
    {"4", "Parcela Nº 2"},               {"5", "Parcela Nº 3"},               {"6", "Parcela Nº 4"},
    {"7", "Parcela Nº 5"},               {"8", "Parcela Nº 6"},
};

} // namespace

// Builds the controls only; the launch forms and the change handler are attached in ligaAbaReal.
// Everything is bound to DS_Titulo_Modalidade, whose pointer is read once at the start, so the
// data source has to exist before this runs. Control names matter here, because other methods find
// the controls by these strings.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabReal()
{
    ui::TabSheet* t = TabReal = criaAba("TabReal", "Banco Real");
    auto* ds = DS_Titulo_Modalidade;
    // ligaAbaReal and formaLancamentoRealChange look the combo up by this exact name, so a rename
    // has to be made in all three places.
    criaFormaLancamento(t, "cbFormaLancReal");
    criaBlocosFavorecido(t, QStringLiteral("Real"));
    auto* pg = new ui::PageControl(t, QStringLiteral("pgFormaLancReal"));
    // Client alignment gives the sub-tabs whatever room the launch form and favoured-party blocks
    // leave on the tab.
    pg->setAlign(ui::Align::Client);
    auto* credito = new ui::TabSheet(pg, QStringLiteral("TabCreditoCCReal"), QStringLiteral("Crédito em Conta Corrente"));
    auto* boleto = new ui::TabSheet(pg, QStringLiteral("TabDupBancariaReal"),
                                    QStringLiteral("Liquidação de Títulos em Carteira de Cobrança"));
    auto* tributo = new ui::TabSheet(pg, QStringLiteral("TabTributoReal"), QStringLiteral("Tributo "));
    auto* ipva = new ui::TabSheet(pg, QStringLiteral("TabIpvaReal"), QStringLiteral("Ipva"));
    criaContaFavorecido(credito, QStringLiteral("Real"), "dbeCodBancoFornReal", "psqBancoReal1");
    grupoValores(credito, "rgCamaraCompensacaoReal", "Câmara de Compensação", kCamaraDocTed, ds, "CODIGO_COMPENSACAO", 2);
    credito->addSpace();
    credito->newRow();
    grupoValores(credito, "rgTipoServicoReal", "Tipo do Serviço / Tipo do Pagamento", kServicosCreditoReal, ds,
                 "FINALIDADE_DOC", 3);
    criaBoleto(boleto, "TabReal");
    criaServicoBoleto(boleto, "rgTipoServicoDupReal");
    criaPagamentoFgts(boleto, "ckPagFGTSReal");
    // Has to run before the two renames below, which look up controls by their suffixed names and
    // use the result without a null check.
    criaPaineisTributo(tributo, QStringLiteral("Real"), kContribuintesCnpj1, kServicosBoleto);
    // Real's period panel and label carry no suffix.
    find<ui::Panel>(QStringLiteral("pnlDataExercicioReal"))->setName(QStringLiteral("pnlDataExercicio"));
    // From here on the label is found only as lblExercicio; a lookup with the suffixed name no
    // longer matches it.
    find<ui::Label>(QStringLiteral("lblExercicioReal"))->setName(QStringLiteral("lblExercicio"));
    auto* referencia = new ui::Panel(tributo, QStringLiteral("pnlNumReferenciaReal"));
    referencia->setBevelOuter(ui::Bevel::None);
    rotuloCampo(referencia, "lblReferenciaTributo", QStringLiteral("Nº Referência (Tributo)"), 180);
    campoEdit(referencia, "dbeReferenciaTributo", "NUMERO_REFERENCIA_TRIBUTO", ds, 160)->setCharCase(ui::CharCase::Upper);
    referencia->addSpace();

    grupoValores(ipva, "rgTipoContribuinteIpvaReal", "Tipo de Identificação do Contribuinte", kContribuintesCnpj1, ds,
                 "TIPO_CONTRIBUINTE", 4);
    ipva->newRow();
    // One row per text field of the sub-tab: label name, caption, edit name, bound column and edit
    // width. The RENAVAM row, for example, yields lblRenavamReal and a 120-wide dbeRenavamReal. A
    // further field needs only another row.
    const struct {
        const char* rotulo;
        const char* legenda;
        const char* edit;
        const char* campo;
        int largura;
    } campos[] = {
        {"lblCodReceitaIpvaReal", "Código Receita (Tributo)", "dbeCodReceitaIpvaReal", "CODIGO_RECEITA_TRIBUTO", 70},
        {"lblIdContribuinteIpvaReal", "Identificação Contribuinte", "dbeIdContribuinteIpvaReal", "ID_CONTRIBUINTE", 160},
        {"lblExercicioIpvaReal", "Exercício/Ano Base (AAAA)", "dbeExercicioIpvaReal", "EXERCICIO", 60},
        {"lblRenavamReal", "Renavam", "dbeRenavamReal", "RENAVAM", 120},
        {"lblUfIpvaReal", "Unidade Federativa", "dbeUfIpvaReal", "UNIDADE_FEDERATIVA", 40},
        {"lblMunicipioIpvaReal", "Código Município", "dbeMunicipioIpvaReal", "CODIGO_MUNICIPIO", 80},
        {"lblPlacaReal", "Placa", "dbePlacaReal", "PLACA", 80},
        {"lblNomeContribuinteIpvaReal", "Nome Contribuinte", "dbeNomeContribuinteIpvaReal", "NOME_CONTRIBUINTE", 380},
    };
    for (const auto& c : campos) {
        // Captions contain accented letters, so they are decoded as UTF-8; the control and column
        // names are plain ASCII.
        rotuloCampo(ipva, c.rotulo, QString::fromUtf8(c.legenda), 180);
        campoEdit(ipva, c.edit, c.campo, ds, c.largura)->setCharCase(ui::CharCase::Upper);
        ipva->addSpace();
        ipva->newRow();
    }
    auto* parcela = new ui::Panel(ipva, QStringLiteral("pnlParcelaIpvaReal"));
    parcela->setBevelOuter(ui::Bevel::None);
    grupoValores(parcela, "rgParcelaIpvaReal", "Parcela", kParcelasIpvaReal, ds, "NUMERO_PARCELA_NOTIFICACAO", 4);
    parcela->addSpace();
}

// Call after criaTabReal, since the combo is looked up by name and used at once.
void TF_Titulo_Pagar_Detalhe_Modalidade::ligaAbaReal()
{
    auto* cb = find<ui::DBComboBox>(QStringLiteral("cbFormaLancReal"));
    // Fill the combo from the same table that formaLancamentoRealChange searches, so that each
    // item offered can be resolved to its row.
    itensFormas(cb, kFormasReal);
    cb->onChange = [this] { formaLancamentoRealChange(); };
}

// Applies the chosen form to the current line in layers: general defaults, then the table row,
// then exceptions for single forms. Each layer may overwrite the one before, so the order decides
// the final values.
void TF_Titulo_Pagar_Detalhe_Modalidade::formaLancamentoRealChange()
{
    // With no matching form the line stays untouched and the display is not refreshed.
    const FormaAba* f = escolheFormaAba("cbFormaLancReal", kFormasReal);
    if (!f)
        return;
    db::Query& q = linha();
    const auto campo = [&q](const char* nome) -> db::Field& { return q.fieldByName(QLatin1String(nome)); };
    // Guards the defaults below, so that changing the form on an already saved line does not
    // replace its contributor type, purpose or revenue code with them.
    const bool nova = q.state() == db::DatasetState::Insert;
    if (nova) {
        campo("TIPO_CONTRIBUINTE").setValue(2);
        campo("FINALIDADE_DOC").setAsString(QStringLiteral("20"));
    }
    // Runs after the general defaults so that the row's own settings win: on a new line, form "30"
    // ends with purpose "98" instead of "20".
    aplicaFormaAba(q, *f);
    const QString mp = QLatin1String(f->codigo);
    // Must follow aplicaFormaAba, whose table purpose for form "11" is "22". A new line without
    // the FGTS mark ends with "98"; with the mark it keeps what the table gave.
    if (nova && mp == QLatin1String("11") && campo("PAGAMENTO_FGTS").asInteger() == 0)
        campo("FINALIDADE_DOC").setAsString(QStringLiteral("98"));
    if (nova && mp == QLatin1String("18")) {
        campo("CODIGO_RECEITA_TRIBUTO").setAsString(QStringLiteral("6106"));
        campo("VALOR_RECEITA_BRUTA_ACUMULADA").setValue(0);
    }
    // Unlike the defaults above, this is not limited to new lines: choosing form "27" replaces the
    // instalment code on an existing line too.
    if (mp == QLatin1String("27"))
        campo("NUMERO_PARCELA_NOTIFICACAO").setAsString(QStringLiteral("5"));
    // Comes last so that the display is refreshed from the final field values.
    MostraFormaLancamento();
}

} // namespace finance
