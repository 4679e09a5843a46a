// The Banco do Brasil tab (bank 1): launch form and value; the favoured party with its identification; the
// sub-tabs credit (account and service type), slip (slip entry) and tax (its panels by launch form).
#include "finance/common/campos_editor.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/modality/listas_abas.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/data_source.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/db_text.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

// Clearing house codes for CODIGO_COMPENSACAO. The Banrisul tab uses the same two and adds one for
// PIX in its own list.
const ValorLista kCamaraDocTed[2] = {{"700", "DOC"}, {"018", "TED"}};

namespace {

// Stored in FINALIDADE_DOC, the column that the slip and tax pages also write. "22", "90" and "98"
// appear in kServicosBoleto too, while a code such as "20" has no button on those pages.
const ValorLista kServicosCreditoBB[] = {
    {"20", "Pagamento Fornecedor"},
    {"30", "Pagamento Salários"},
    {"50", "Pagamento Sinistros Segurados"},
    {"60", "Pagamento Despesas Viajante em Trânsito"},
    {"70", "Pagamento Autorizado"},
    {"75", "Pagamento Credenciados"},
    {"80", "Pagto Representantes/Vendedores Autorizados"},
    {"90", "Pagamento Benefícios"},
    {"98", "Pagamento Diversos"},
    {"22", "Pagamento de Contas, Tributos e Impostos"},
};

} // namespace

// The slip and tax service types of Banco do Brasil and Real.
const ValorLista kServicosBoleto[4] = {
    {"14", "Consulta de Tributos a pagar"},
    {"22", "Pagamento de Contas, Tributos e Impostos"},
    {"90", "Pagamento Benefícios"},
    {"98", "Pagamentos Diversos"},
};

// Contributor types numbered 1 CNPJ / 2 CPF (Banco do Brasil, Real) and 1 CPF / 2 CNPJ (Unibanco).
const ValorLista kContribuintesCnpj1[8] = {
    {"1", "CNPJ"}, {"2", "CPF"}, {"3", "NIT / PIS / PASEP"}, {"4", "CEI"},
    {"6", "NB"},   {"7", "Nº do Título"}, {"8", "DEBCAD"}, {"9", "REFERÊNCIA"},
};
// Only "1" and "2" are swapped against kContribuintesCnpj1. Passing the wrong list to a tab would
// turn a stored CNPJ type into a CPF one with nothing visible going wrong.
const ValorLista kContribuintesCpf1[8] = {
    {"1", "CPF"}, {"2", "CNPJ"}, {"3", "NIT / PIS / PASEP"}, {"4", "CEI"},
    {"6", "NB"},  {"7", "Nº do Título"}, {"8", "DEBCAD"}, {"9", "REFERÊNCIA"},
};

// Puts the launch form and the favoured party above a page control with the credit, slip and tax
// pages. The slip and tax pages are filled mostly by helpers that take a name or suffix, so other
// tabs can reuse them under their own object names.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabBrasil()
{
    ui::TabSheet* t = TabBrasil = criaAba("TabBrasil", "Banco do Brasil");
    criaFormaLancamento(t, "dbFormaLancamento");
    auto* ds = DS_Titulo_Modalidade;
    // Has the structure and names that criaBlocosFavorecido produces for the suffix "BB"; a change
    // to that layout has to be repeated here.
    auto* favorecido = new ui::Panel(t, QStringLiteral("pnlFavorecidoBB"));
    favorecido->setBevelOuter(ui::Bevel::None);
    rotuloCampo(favorecido, "lblFavorecidoBB", QStringLiteral("Favorecido"), 130);
    campoEdit(favorecido, "dbRazaoFavorecidoBB", "RAZAO_SOCIAL_FAVORECIDO", ds, 300)->setCharCase(ui::CharCase::Upper);
    // Nested inside the party panel, so the CNPJ/CPF and person type can be hidden while the name
    // stays visible.
    auto* dados = new ui::Panel(favorecido, QStringLiteral("pnlDadosFavorecidoBB"));
    dados->setBevelOuter(ui::Bevel::None);
    rotuloCampo(dados, "lblCnpjFavorecidoBB", QStringLiteral("CNPJ/CPF"), 70);
    campoEdit(dados, "dbCnpjFavorecidoBB", "CNPJ_CPF_FAVORECIDO", ds, 140);
    grupoPessoaFavorecido(dados, QStringLiteral("rgPessoaFavorecidoBB"));
    dados->addSpace();
    favorecido->addSpace();
    t->newRow();

    auto* pg = new ui::PageControl(t, QStringLiteral("pgFormaLancBB"));
    pg->setAlign(ui::Align::Client);
    auto* credito = new ui::TabSheet(pg, QStringLiteral("TabCreditoCCBB"), QStringLiteral("Crédito em Conta Corrente"));
    auto* boleto = new ui::TabSheet(pg, QStringLiteral("TabDupBancariaBB"),
                                    QStringLiteral("Liquidação de Títulos em Carteira de Cobrança"));
    auto* tributo = new ui::TabSheet(pg, QStringLiteral("TabTributoBB"), QStringLiteral("Tributo"));

    criaContaFavorecido(credito, QStringLiteral("BB"), "dbeCodBancoForn", "psqBancoBB1");
    grupoValores(credito, "rgCamaraCompensacaoBB", "Câmara de Compensação", kCamaraDocTed, ds, "CODIGO_COMPENSACAO", 2);
    credito->addSpace();
    credito->newRow();
    // A panel of its own lets the service type be shown or hidden apart from the account rows.
    auto* servico = new ui::Panel(credito, QStringLiteral("pnlTipoServPagBB"));
    servico->setBevelOuter(ui::Bevel::None);
    grupoValores(servico, "rgTipoServicoBB", "Tipo do Serviço / Tipo do Pagamento", kServicosCreditoBB, ds,
                 "FINALIDADE_DOC", 3);
    servico->addSpace();

    criaBoleto(boleto, "TabBrasil");
    criaServicoBoleto(boleto, "rgTipoServicoDupBB");
    criaPagamentoFgts(boleto, "ckPagFGTSBB");

    // Both lists are given, so this page gets the contributor block and a radio group for the
    // service type.
    criaPaineisTributo(tributo, QStringLiteral("BB"), kContribuintesCnpj1, kServicosBoleto);
}

// The tick is stored as "1" or "0" in PAGAMENTO_FGTS, and each click runs pagamentoFgtsClick,
// which relies on that "1".
void TF_Titulo_Pagar_Detalhe_Modalidade::criaPagamentoFgts(ui::Container* pai, const char* nome)
{
    auto* fgts = new ui::DBCheckBox(pai, QLatin1String(nome), QStringLiteral("Pagamento de FGTS"));
    fgts->setDataSource(DS_Titulo_Modalidade);
    fgts->setDataField(QStringLiteral("PAGAMENTO_FGTS"));
    fgts->valueChecked = QStringLiteral("1");
    fgts->valueUnchecked = QStringLiteral("0");
    fgts->onClick = [this] { pagamentoFgtsClick(); };
    pai->addSpace();
    pai->newRow();
}

// Ignored unless the line is in edit or insert state. A tick on a new line sets TIPO_CONTRIBUINTE
// to 2; on an existing line the stored type is kept, and clearing the tick does not restore an
// earlier one. The launch form display is refreshed in both states.
void TF_Titulo_Pagar_Detalhe_Modalidade::pagamentoFgtsClick()
{
    db::Query& q = linha();
    if (q.state() != db::DatasetState::Edit && q.state() != db::DatasetState::Insert)
        return;
    if (q.state() == db::DatasetState::Insert && q.fieldByName(QStringLiteral("PAGAMENTO_FGTS")).asInteger() == 1)
        q.fieldByName(QStringLiteral("TIPO_CONTRIBUINTE")).setValue(2);
    MostraFormaLancamento();
}

// Offers kServicosBoleto on a slip page. It writes FINALIDADE_DOC, so it shares its value with the
// service types of the credit and tax pages.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaServicoBoleto(ui::Container* boleto, const char* nome)
{
    grupoValores(boleto, nome, "Tipo do Serviço / Tipo do Pagamento", kServicosBoleto, DS_Titulo_Modalidade,
                 "FINALIDADE_DOC", 4);
    boleto->addSpace();
    boleto->newRow();
}

// Builds the optional contributor block and then one panel per tax field. Without contribuintes
// the contributor fields and the uppercase pass are skipped; without servicos the service type
// becomes a plain edit. With the suffix "BB" the first panel is pnlFGTSBB, its label lblFGTSBB and
// its edit dbpnlFGTSBB, the edit's name being "db" plus the panel's full name.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaPaineisTributo(ui::Container* tributo, const QString& sufixo,
                                                            std::span<const ValorLista> contribuintes,
                                                            std::span<const ValorLista> servicos)
{
    // Returns the Latin-1 bytes by value, so constData() is valid only within the call that uses
    // it.
    const auto nome = [&sufixo](const char* base) { return (QLatin1String(base) + sufixo).toLatin1(); };
    auto* ds = DS_Titulo_Modalidade;
    if (!contribuintes.empty()) {
        grupoValores(tributo, nome("rgTipoContribuinte").constData(), "Tipo de Identificação do Contribuinte",
                     contribuintes, ds, "TIPO_CONTRIBUINTE", 4);
        tributo->newRow();
        rotuloCampo(tributo, nome("lblCodReceita").constData(), QStringLiteral("Código Receita (Tributo)"), 180);
        campoEdit(tributo, nome("dbeCodReceita").constData(), "CODIGO_RECEITA_TRIBUTO", ds, 70);
        rotuloCampo(tributo, nome("lblIdContribuinte").constData(), QStringLiteral("Identificação Contribuinte"), 160);
        campoEdit(tributo, nome("dbeIdContribuinte").constData(), "ID_CONTRIBUINTE", ds, 160);
        tributo->addSpace();
        tributo->newRow();
        rotuloCampo(tributo, nome("lblNomeContribuinte").constData(), QStringLiteral("Nome Contribuinte"), 180);
        campoEdit(tributo, nome("dbeNomeContribuinte").constData(), "NOME_CONTRIBUINTE", ds, 380);
        tributo->addSpace();
        tributo->newRow();
    }
    // The tax panels, each with its column.
    const struct {
        // Base of the panel's object name and, prefixed with "db" or "rg", of the control inside
        // it.
        const char* painel;
        const char* rotulo;
        const char* legenda;
        const char* campo;
    } paineis[] = {
        {"pnlFGTS", "lblFGTS", "Identificação do FGTS", "ID_FGTS"},
        {"pnlDataExercicio", "lblExercicio", "Exercício (MMAAAA)", "EXERCICIO"},
        {"pnlParcelaTributo", "lblParcelaTributo", "Número da Parcela / Notificação", "NUMERO_PARCELA_NOTIFICACAO"},
        {"pnlReceitaTributo", "lblReceitaTributo", "Valor Receita Bruta Acumulada", "VALOR_RECEITA_BRUTA_ACUMULADA"},
        {"pnlValorOutrasEntidades", "lblOutrasEntidades", "Valor Outras Entidades", "VALOR_OUTRAS_ENTIDADES"},
        {"pnlIeTributo", "lblIeTributo", "Inscrição Estadual / Cód. Município / N° Declaração", "INSCRICAO_ESTADUAL"},
        {"pnlDividaAtivaTributo", "lblDividaAtiva", "Código Dívida Ativa / N° Etiqueta", "CODIGO_DIVIDA_ATIVA"},
        {"pnlTipoServicoTributo", "lblTipoServicoTributo", "Tipo do Serviço / Tipo do Pagamento", "FINALIDADE_DOC"},
    };
    for (const auto& p : paineis) {
        const QString n = QLatin1String(p.painel) + sufixo;
        auto* painel = new ui::Panel(tributo, n);
        painel->setBevelOuter(ui::Bevel::None);
        // The service row is recognised by its column, so another row bound to FINALIDADE_DOC
        // would also become a radio group.
        const bool servico = QLatin1String(p.campo) == QLatin1String("FINALIDADE_DOC") && !servicos.empty();
        // A row with a single line of edits gets a fixed height; the radio group needs more room
        // and its panel is left unfixed.
        if (!servico)
            painel->setHeight(30);
        if (servico) {
            grupoValores(painel, (QStringLiteral("rg") + n).toLatin1().constData(), p.legenda, servicos, ds, p.campo, 4);
        } else {
            rotuloCampo(painel, (QLatin1String(p.rotulo) + sufixo).toLatin1().constData(), QString::fromUtf8(p.legenda), 240);
            campoEdit(painel, (QStringLiteral("db") + n).toLatin1().constData(), p.campo, ds, 160);
        }
        // The FGTS panel also carries the seal number and its digit, which are stored in two
        // separate columns.
        if (QLatin1String(p.painel) == QLatin1String("pnlFGTS")) {
            rotuloCampo(painel, nome("lblLacreConectividade").constData(), QStringLiteral("Lacre Conectividade Social"), 160);
            campoEdit(painel, nome("dbeLacreConectividade").constData(), "NUMERO_LACRE_CONECT_SOCIAL", ds, 100);
            rotuloCampo(painel, nome("lblDigLacreConectividade").constData(), QStringLiteral("-"), 10);
            campoEdit(painel, nome("dbeDigLacreConectividade").constData(), "DIGITO_LACRE_CONECT_SOCIAL", ds, 30);
        }
        painel->addSpace();
        // Starts the row on the page and not in the panel, so each panel can be hidden without
        // disturbing a neighbour on the same line.
        tributo->newRow();
    }
    // Must come after the loop, because maiusculas reaches only the controls that exist when it is
    // called.
    if (!contribuintes.empty())
        maiusculas(tributo);
}

// Walks the control tree depth first and sets uppercase on the DBEdit controls it meets; others
// are passed over but their children are still visited. That is how it reaches edits inside the
// tax panels. A control without children ends the recursion.
void TF_Titulo_Pagar_Detalhe_Modalidade::maiusculas(ui::Control* pai)
{
    for (ui::Control* c : pai->controls()) {
        if (auto* e = dynamic_cast<ui::DBEdit*>(c))
            e->setCharCase(ui::CharCase::Upper);
        maiusculas(c);
    }
}

// Builds the favoured party in two nested panels, so that the identification can be hidden while
// the name remains. Names are a fixed base plus the suffix, e.g. rgPessoaFavorecidoBradesco, which
// ligaAbasBancos looks up.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaBlocosFavorecido(ui::Container* pai, const QString& sufixo)
{
    auto* favorecido = new ui::Panel(pai, QStringLiteral("pnlFavorecido") + sufixo);
    favorecido->setBevelOuter(ui::Bevel::None);
    rotuloCampo(favorecido, (QStringLiteral("lblFavorecido") + sufixo).toLatin1().constData(), QStringLiteral("Favorecido"), 130);
    campoEdit(favorecido, (QStringLiteral("dbRazaoFavorecido") + sufixo).toLatin1().constData(), "RAZAO_SOCIAL_FAVORECIDO",
              DS_Titulo_Modalidade, 300)
        ->setCharCase(ui::CharCase::Upper);
    auto* dados = new ui::Panel(favorecido, QStringLiteral("pnlDadosFavorecido") + sufixo);
    dados->setBevelOuter(ui::Bevel::None);
    rotuloCampo(dados, (QStringLiteral("lblCnpjFavorecido") + sufixo).toLatin1().constData(), QStringLiteral("CNPJ/CPF"), 70);
    campoEdit(dados, (QStringLiteral("dbCnpjFavorecido") + sufixo).toLatin1().constData(), "CNPJ_CPF_FAVORECIDO",
              DS_Titulo_Modalidade, 140);
    grupoPessoaFavorecido(dados, QStringLiteral("rgPessoaFavorecido") + sufixo);
    dados->addSpace();
    favorecido->addSpace();
    pai->newRow();
}

// Builds the bank row and then the branch and account row. banco and pesquisa are complete object
// names, while the other controls get base plus suffix: "BB" gives dbAgFornBB. A caller that needs
// the bank edit afterwards has to find it by the name it passed.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaContaFavorecido(ui::Container* pai, const QString& sufixo, const char* banco,
                                                            const char* pesquisa)
{
    const auto nome = [&sufixo](const char* base) { return (QLatin1String(base) + sufixo).toLatin1(); };
    rotuloCampo(pai, nome("lblBancoForn").constData(), QStringLiteral("Banco do Fornecedor"), 130);
    campoEdit(pai, banco, "CODIGO_BANCO_FORNECEDOR", DS_Titulo_Modalidade, 60);
    auto* psq = new ui::SpeedButton(pai, QLatin1String(pesquisa), QStringLiteral("..."));
    psq->setWidth(24);
    psq->setHint(QStringLiteral("Operação ainda não disponível"));
    // Default handler: it only shows a message and leaves the line unchanged.
    psq->onClick = [] {
        ui::messageBox(QStringLiteral("Operação ainda não disponível"), QStringLiteral(".:: Opção Não Disponível ::."),
                       ui::mtInformation, ui::mbOK);
    };
    campoTexto(pai, nome("txtBancoCredito").constData(), "BANCO_CREDITO", DS_Titulo_Modalidade, 220);
    pai->addSpace();
    pai->newRow();
    // The names point into temporary byte arrays that last until this call ends, so criaLinhaConta
    // may use them but must not store them.
    criaLinhaConta(pai, sufixo,
                   {nome("dbAgForn").constData(), nome("dbDigAgForn").constData(), nome("dbCcForn").constData(),
                    nome("dbDigCcForn").constData()},
                   QStringLiteral("Agência do Fornecedor"), QStringLiteral("C/C Fornecedor"));
}

// Control names come complete in n, label names are built from sufixo. A null n.conta leaves out
// the account and its digit, as on the PagFor cheque page; if n.conta is given, n.digitoConta must
// be given too.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaLinhaConta(ui::Container* pai, const QString& sufixo, const NomesConta& n,
                                                       const QString& agencia, const QString& conta)
{
    const auto nome = [&sufixo](const char* base) { return (QLatin1String(base) + sufixo).toLatin1(); };
    auto* ds = DS_Titulo_Modalidade;
    rotuloCampo(pai, nome("lblAgForn").constData(), agencia, 150);
    campoEdit(pai, n.agencia, "CODIGO_AGENCIA_FORNECEDOR", ds, 60);
    rotuloCampo(pai, nome("lblDigAgForn").constData(), QStringLiteral("Dígito"), 40);
    campoEdit(pai, n.digitoAgencia, "DIGITO_AGENCIA_FORNECEDOR", ds, 30);
    if (n.conta) {
        rotuloCampo(pai, nome("lblContaForn").constData(), conta, 170);
        campoEdit(pai, n.conta, "CONTA_CORRENTE_FORNECEDOR", ds, 90);
        rotuloCampo(pai, nome("lblDigContaForn").constData(), QStringLiteral("Dígito"), 40);
        campoEdit(pai, n.digitoConta, "DIGITO_CONTA_FORNECEDOR", ds, 30);
    }
    pai->addSpace();
    pai->newRow();
}

} // namespace finance

namespace finance {

// Turns the drop-down position into an entry of formas, so the items must stand in the same order
// as that table. It stores the entry's code and returns a pointer into the caller's table, valid
// only as long as the table is. With no valid selection it returns null and the line is untouched;
// callers must check for that.
const FormaAba* TF_Titulo_Pagar_Detalhe_Modalidade::escolheFormaAba(const char* combo, std::span<const FormaAba> formas)
{
    const int i = find<ui::DBComboBox>(QLatin1String(combo))->itemIndex();
    if (i < 0 || i >= int(formas.size()))
        return nullptr;
    const FormaAba& f = formas[std::size_t(i)];
    gravaCampoLinha("MODALIDADE_PAGAMENTO", QString::fromLatin1(f.codigo));
    db::Query& q = linha();
    // The INSS parameter belongs to the earlier choice, so its code and its id are cleared
    // together whenever a form is chosen.
    q.fieldByName(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS")).clear();
    q.fieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS")).clear();
    // The old tabs made every new line a person on each choice; a chosen "Jurídica" now stays.
    if (q.state() == db::DatasetState::Insert)
        pessoaFisicaSeVazia(q);
    return &f;
}

// Connects the bank tabs after they have been created. The handlers find their controls by name,
// and the lookups below use the result directly, so running this before the tabs are built would
// fail.
void TF_Titulo_Pagar_Detalhe_Modalidade::ligaAbasBancos()
{
    ligaAbaBradesco();
    ligaAbaHsbc();
    ligaAbaReal();
    ligaAbaUnibanco();
    ligaAbasLista();
    ligaAbas240();
    // The person type of these tabs reads "Física " with its blank.
    for (const char* nome : {"rgPessoaFavorecidoBB", "rgPessoaFavorecidoReal", "rgPessoaFavorecidoUnb",
                             "rgPessoaFavorecidoHSBC", "rgPessoaFavorecidoCtb", "rgPessoaFavorecidoItau",
                             "rgPessoaFavorecidoSantander", "rgPessoaFavorecidoBradesco"})
        find<ui::DBRadioGroup>(QLatin1String(nome))->setItems({QStringLiteral("Física "), QStringLiteral("Jurídica")});
}

} // namespace finance
