// The Itaú tab (bank 341): launch form and value, favoured party, payer and drawer; the sub-tabs credit, slip,
// tax, vehicle levy and PIX. Also the pieces the Santander and Bradesco CNAB 240 tabs share with it: the tax
// page's fees, payment code and reference, the vehicle-levy page, and the common frame of the four lists'
// launch-form change with the PIX transfer and QR-code steps.
#include "finance/common/campos_editor.h"
#include "finance/payable/modality/formas_lancamento.h"
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "frame/bases/lookup_field.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

// Holds the Itaú page and the code that several banks' CNAB 240 pages share. criaTabItau builds
// the header and passes a set of control names to criaPaginasItauBradesco and criaPaginaPix, which
// create the sub-tabs. ligaAbas240 then fills four launch-form combos from formasLista240 and
// sends their changes to formaLancamento240Change. That method puts the line into edit, runs the
// bank's preparation, writes the chosen row and its side effects, and finishes with
// MostraFormaLancamento. Several sub-tabs edit the same fields of the line, so what one page
// writes shows in the others.
const ValorLista kServicosItau[11] = {
    {"10", "Dividendos"},          {"15", "Debêntures "},           {"20", "Fornecedores"},
    {"22", "Tributos"},            {"30", "Salários"},              {"40", "Fundos De Investimentos"},
    {"50", "Sinistros De Seguros"}, {"60", "Despesas Viajante Em Trânsito"}, {"80", "Representantes Autorizados"},
    {"90", "Benefícios"},          {"98", "Diversos"},
};

// The slip and tax service types of Itaú and Bradesco CNAB 240.
const ValorLista kServicosBoletoItauBradesco[3] = {{"20", "Pagamento Fornecedores"}, {"98", "Pagamentos Diversos"}, {"22", "Tributos"}};
// Bound to FINALIDADE_DOC like the credit and slip lists, but with different members: "90" exists
// here and not in the slip list, "20" the other way round.
const ValorLista kServicosTributoItauBradesco[3] = {
    {"22", "Pagamento de Tributos"}, {"90", "Pagamento Benefícios"}, {"98", "Pagamentos Diversos"}};

// formaPix240 copies the supplier's TIPO_CHAVE into the line unchanged, so the supplier record has
// to use these same codes.
const ValorLista kTiposChavePix[4] = {{"01", "Telefone"}, {"02", "E-mail"}, {"03", "CPF/CNPJ"}, {"04", "Chave Aleatória"}};
// These are two-digit codes in TIPO_CONTA, while the HSBC page stores "1" and "2" in the same
// field; the two lists are not interchangeable.
const ValorLista kTiposContaPix[3] = {{"01", "Conta Corrente"}, {"02", "Conta Pagamento"}, {"03", "Conta Poupança"}};

namespace {

// The combo shows the rows in this order and the change handler uses the item index as the row
// index, so sorting by code is not needed but both must come from this one list. The flag on 02
// and 10 is `limpaConta`: neither pays into an account, so the favoured agency and account are
// emptied.
const FormaLista240 kFormasItau[] = {
    {"CRÉDITO EM CONTA CORRENTE NO ITAÚ", "01"},
    {"CHEQUE PAGAMENTO/ADMINISTRATIVO", "02", true},
    {"DOC \"C\"", "03"},
    {"CRÉDITO EM CONTA POUPANÇA NO ITAÚ", "05"},
    {"CRÉDITO EM CONTA CORRENTE DE MESMA TITULARIDADE", "06"},
    {"DOC \"D\"", "07"},
    {"ORDEM DE PAGAMENTO À DISPOSIÇÃO", "10", true},
    {"PAGAMENTO DE CONCESSIONÁRIAS", "13"},
    {"DARF NORMAL", "16"},
    {"GPS - GUIA DA PREVIDÊNCIA SOCIAL", "17"},
    {"DARF SIMPLES", "18"},
    {"IPTU", "19"},
    {"GARE - SP ICMS", "22"},
    {"IPVA", "25"},
    {"DPVAT", "27"},
    {"GR-PR - COM CÓDIGO DE BARRAS", "28"},
    {"PAGAMENTO DE TÍTULOS EM COBRANÇA NO ITAÚ", "30"},
    {"PAGAMENTO DE TÍTULOS EM COBRANÇA EM OUTROS BANCOS", "31"},
    {"TED - OUTRO TITULAR", "41"},
    {"TED - MESMO TITULAR", "43"},
    {"CARTÃO SALÁRIO", "60"},
    {"PIX TRANSFERÊNCIA", "45"},
    {"PIX QR-CODE", "47"},
};

// IPVA instalment of the Itaú and Bradesco vehicle-levy pages.
const ValorLista kParcelasIpva[] = {
    {"0", "Pagamento de DPVAT"}, {"1", "Parcela Única com Desconto"}, {"2", "Parcela Única sem Desconto"},
    {"3", "Parcela Nº 1"},       {"4", "Parcela Nº 2"},               {"5", "Parcela Nº 3"},
    {"6", "Parcela Nº 4"},       {"7", "Parcela Nº 5"},               {"8", "Parcela Nº 6"},
};


} // namespace

std::span<const FormaLista240> formasItau() { return kFormasItau; }

// The one place that links a bank number to its list, used both to fill the combos and to read the
// choice, so the indexes agree. An unknown bank gets an empty span, and the change handler then
// finds no row to write.
std::span<const FormaLista240> formasLista240(int banco)
{
    switch (banco) {
    case 745: return formasCitibank();
    case 341: return formasItau();
    case 33: return formasSantander();
    case 237: return formasBradescoCnab240();
    default: return {};
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabItau()
{
    ui::TabSheet* t = TabItau = criaAba("TabItau", "Itaú");
    auto* ds = DS_Titulo_Modalidade;
    criaFormaLancamento(t, "cbFormaLancItau");
    criaBlocosFavorecido(t, QStringLiteral("Itau"));
    // Builds one person row from a suffix. "Pagador" gives the controls edtRazaoPagadorItau and
    // edtCnpjPagadorItau and the fields RAZAO_SOCIAL_PAGADOR, CNPJ_CPF_PAGADOR and
    // TIPO_PESSOA_PAGADOR, so the suffix must match the column names once in upper case.
    const auto pessoa = [&](const char* painel, const char* legenda, const char* sufixo) {
        auto* p = new ui::Panel(t, QLatin1String(painel));
        p->setBevelOuter(ui::Bevel::None);
        const QByteArray s(sufixo);
        rotuloCampo(p, ("lbl" + s + "Itau").constData(), QString::fromUtf8(legenda), 130);
        campoEdit(p, ("edtRazao" + s + "Itau").constData(), ("RAZAO_SOCIAL_" + s.toUpper()).constData(), ds, 300)
            ->setCharCase(ui::CharCase::Upper);
        rotuloCampo(p, ("lblCnpj" + s + "Itau").constData(), QStringLiteral("CNPJ/CPF"), 70);
        campoEdit(p, ("edtCnpj" + s + "Itau").constData(), ("CNPJ_CPF_" + s.toUpper()).constData(), ds, 140);
        // The group comes from the favoured party's helper, so its items and data field are
        // replaced here; without the second call it would not be bound to this person's type.
        auto* g = grupoPessoaFavorecido(p, QLatin1String("rgPessoa" + s + "Itau"));
        g->setItems({QStringLiteral("Física "), QStringLiteral("Jurídica")});
        g->setDataField(QLatin1String("TIPO_PESSOA_" + s.toUpper()));
        p->addSpace();
        t->newRow();
        return p;
    };
    // Only the payer's panel is kept in a member; the drawer's can be reached by its name.
    pnlPagadorItau = pessoa("pnlPagadorItau", "Pagador", "Pagador");
    pessoa("pnlSacadorItau", "Sacador", "Sacador");

    auto* pg = new ui::PageControl(t, QStringLiteral("pgFormaLancItau"));
    pg->setAlign(ui::Align::Client);
    // The braces fill PaginasItauBradesco by position, so the order of the names has to follow the
    // struct.
    criaPaginasItauBradesco(pg, {"Itau", "TabItau", "TabIpvaItau", "dbeCodBancoFornItau", "psqBancoItau1", kServicosItau, 4,
                                 kContribuintesCpf1, "pnlCodigoPagamento", "dbtCodigoPagamentoItau",
                                 "psqCodigoPagamentoItau"});
    // formaPix240 shows and activates this page by the name tbPIX, inside pgFormaLancItau.
    auto* pix = new ui::TabSheet(pg, QStringLiteral("tbPIX"), QStringLiteral("Pix"));
    // the service types come from the PIX binder
    criaPaginaPix(pix, "Itau", {"cxTipoChave", "memoChave", "cxDBRG_tipo_conta_itau", "cxDBRG_itau_pix", "memoQRCode"});
}

// Creates the four sub-tabs Itaú and Bradesco have in common: credit, slip, tax and vehicle levy.
// Everything that differs between the banks comes in `p`, mainly control names, the service list
// and the taxpayer list. Controls are laid out in the order of the calls.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaPaginasItauBradesco(ui::PageControl* pg, const PaginasItauBradesco& p)
{
    auto* ds = DS_Titulo_Modalidade;
    const QString sufixo = QLatin1String(p.sufixo);
    auto* credito = new ui::TabSheet(pg, QStringLiteral("TabCreditoCC") + sufixo, QStringLiteral("Crédito em Conta Corrente"));
    auto* boleto = new ui::TabSheet(pg, QStringLiteral("TabDupBancaria") + sufixo,
                                    QStringLiteral("Liquidação de Títulos em Carteira de Cobrança"));
    auto* tributo = new ui::TabSheet(pg, QStringLiteral("TabTributo") + sufixo, QStringLiteral("Tributo "));
    auto* ipva = new ui::TabSheet(pg, QLatin1String(p.ipva), QStringLiteral("Ipva"));
    criaContaFavorecido(credito, sufixo, p.bancoCredito, p.pesquisaCredito);
    // This group and the slip's below both edit FINALIDADE_DOC with different lists. With Itaú,
    // "10" (Dividendos) can be chosen here but has no button on the slip page.
    grupoValores(credito, ("rgTipoServico" + QByteArray(p.sufixo)).constData(), "Tipo do Serviço / Tipo do Pagamento",
                 p.servicos, ds, "FINALIDADE_DOC", p.colunasServicos);
    credito->newRow();
    criaBoleto(boleto, p.aba);
    grupoValores(boleto, ("rgTipoServicoDup" + QByteArray(p.sufixo)).constData(), "Tipo do Serviço / Tipo do Pagamento",
                 kServicosBoletoItauBradesco, ds, "FINALIDADE_DOC", 3);
    boleto->newRow();
    criaPaineisTributo(tributo, sufixo, p.contribuintes, kServicosTributoItauBradesco);
    criaExtrasTributo(tributo, sufixo, p.painelPagamento, p.codigoPagamento, p.pesquisaPagamento);
    // The two flags ask for the instalment group and leave out the Novo Renavam field.
    criaPaginaIpva(ipva, sufixo, true, false);
}

// Lays out the PIX page one row per field, with label names made from a base and the suffix
// ("lblChavePix" plus "Itau") and the input names taken from `n`. It returns the key's edit so
// that a caller can attach more to it; the Itaú tab ignores the result.
ui::DBEdit* TF_Titulo_Pagar_Detalhe_Modalidade::criaPaginaPix(ui::Container* pix, const char* sufixo, const NomesPix& n)
{
    auto* ds = DS_Titulo_Modalidade;
    const auto rotulo = [&](const char* base, const char* legenda, int largura) {
        rotuloCampo(pix, (QByteArray(base) + sufixo).constData(), QString::fromUtf8(legenda), largura);
    };
    const auto fimLinha = [pix] {
        pix->addSpace();
        pix->newRow();
    };
    rotulo("lblTipoChave", "Tipo Chave", 130);
    grupoValores(pix, n.tipo, "", kTiposChavePix, ds, "TIPO_CHAVE", 4);
    fimLinha();
    rotulo("lblChavePix", "Chave Pix", 130);
    auto* chave = campoEdit(pix, n.chave, "CHAVE_PIX", ds, 380);
    fimLinha();
    rotulo("lblTipoContaPix", "Tipo Conta", 130);
    // Shares TIPO_CONTA with other pages, but with the two-digit codes of kTiposContaPix.
    grupoValores(pix, n.conta, "", kTiposContaPix, ds, "TIPO_CONTA", 3);
    fimLinha();
    rotulo("lblTipoPagamentoPix", "Tipo do Serviço / Tipo do Pagamento", 230);
    // Created with no items; until they are filled, the group has nothing to choose.
    grupoValores(pix, n.finalidade, "", {}, ds, "FINALIDADE_DOC", 3);
    fimLinha();
    rotulo("lblQrCodePix", "Pix QRCode", 130);
    // A memo and not an edit, as the QR code's text can be long. formaPix240 keeps this field for
    // the QR-code form and empties it for a transfer.
    auto* qr = new ui::DBMemo(pix, QLatin1String(n.qr));
    qr->setDataSource(ds);
    qr->setDataField(QStringLiteral("PIX_QRCODE"));
    qr->setSize(520, 80);
    return chave;
}

// Wires the launch-form combos of four banks and the payment code fields of two. All of these tabs
// must exist by now, since the results of find are used without a null test.
void TF_Titulo_Pagar_Detalhe_Modalidade::ligaAbas240()
{
    const std::pair<const char*, int> combos[] = {
        {"cbFormaLancCtb", 745}, {"cbFormaLancItau", 341}, {"dbFormaLancamentoSantander", 33}, {"cbFormaLancBradesco", 237}};
    for (const auto& [nome, banco] : combos) {
        auto* cb = find<ui::DBComboBox>(QLatin1String(nome));
        QStringList itens;
        for (const FormaLista240& f : formasLista240(banco))
            itens << QString::fromUtf8(f.item);
        cb->setItems(itens);
        // The bank number is copied into the handler, so each combo keeps its own after the loop
        // has ended.
        cb->onChange = [this, banco = banco] { formaLancamento240Change(banco); };
    }
    // The payment codes of the Itaú and Bradesco tax pages; F3 only while the search is enabled and shows.
    for (const auto& [codigo, pesquisa] : {std::pair{"dbtCodigoPagamentoItau", "psqCodigoPagamentoItau"},
                                           std::pair{"dbtCodigoPagamentoBradesco", "psqCodigoPagamentoBradesco"}}) {
        // Held as a QString and captured by value, so the exit and the click handlers each own the
        // name of the field they serve.
        const QString campo = QLatin1String(codigo);
        auto* e = find<ui::DBEdit>(campo);
        auto* b = find<ui::SpeedButton>(QLatin1String(pesquisa));
        e->onExit = [this, campo] { codigoPagamentoExit(campo); };
        b->onClick = [this, campo] { pesquisaCodigoPagamentoClick(campo); };
        e->onKeyDown = [b](int& key, ui::ShiftState) {
            if (b->enabled() && b->visible())
                frame::runSearchOnF3(key, b);
        };
    }
}

// Adds the reference number, the fee and the payment code to a tax page. Each sits in a panel of
// its own, so that one can be shown or hidden without the others.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaExtrasTributo(ui::Container* tributo, const QString& sufixo,
                                                          const char* painelPagamento, const char* codigo,
                                                          const char* pesquisa)
{
    auto* ds = DS_Titulo_Modalidade;
    // Returns a QByteArray by value; the constData() pointers taken from it below last only to the
    // end of the call they are passed to.
    const auto nome = [&sufixo](const char* base) { return (QLatin1String(base) + sufixo).toLatin1(); };
    const auto painel = [&](const QString& n) {
        auto* p = new ui::Panel(tributo, n);
        p->setBevelOuter(ui::Bevel::None);
        p->setHeight(30);
        return p;
    };
    auto* ref = painel(QStringLiteral("pnlNumReferencia") + sufixo);
    rotuloCampo(ref, nome("lblReferenciaTributo").constData(), QStringLiteral("Nº Referência (Tributo)"), 240);
    campoEdit(ref, nome("dbeReferenciaTributo").constData(), "NUMERO_REFERENCIA_TRIBUTO", ds, 160);
    ref->addSpace();
    tributo->newRow();
    auto* hon = painel(QStringLiteral("pnlHonorario") + sufixo);
    rotuloCampo(hon, nome("lblHonorario").constData(), QStringLiteral("Valor Honorário"), 240);
    campoEdit(hon, nome("dbeHonorario").constData(), "VALOR_HONORARIO", ds, 160);
    hon->addSpace();
    tributo->newRow();
    auto* pag = painel(QLatin1String(painelPagamento));
    rotuloCampo(pag, nome("lblCodigoPagamento").constData(), QStringLiteral("Código Pagamento"), 240);
    // The code does not survive every change of launch form: formaLancamento240Change clears it
    // for Itaú, Bradesco and Santander unless the form is 16.
    campoEdit(pag, codigo, "CODIGO_PARAMETRO_PAG_INSS", ds, 70);
    auto* b = new ui::SpeedButton(pag, QLatin1String(pesquisa), QStringLiteral("..."));
    b->setWidth(24);
    b->setHint(QStringLiteral("Pesquisa Código Pagamento"));
    campoTexto(pag, nome("txtDescricaoPagamento").constData(), "DESCRICAO_PARAMETRO_PAG_INSS", ds, 300);
    pag->addSpace();
    tributo->newRow();
    // Called last because it takes the whole container, which by now holds all the fields added
    // above.
    maiusculas(tributo);
}

// Builds the vehicle-levy page from a table of fields, one per row. `parcela` adds the instalment
// group and `novoRenavam` the Novo Renavam field, so banks with different layouts can use the same
// code.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaPaginaIpva(ui::Container* ipva, const QString& sufixo, bool parcela,
                                                       bool novoRenavam)
{
    auto* ds = DS_Titulo_Modalidade;
    const auto nome = [&sufixo](const char* base) { return (QLatin1String(base) + sufixo).toLatin1(); };
    grupoValores(ipva, nome("rgTipoContribuinteIpva").constData(), "Tipo de Identificação do Contribuinte",
                 kContribuintesCnpj1, ds, "TIPO_CONTRIBUINTE", 4);
    ipva->newRow();
    // `base` is shared by the label and the edit. "PlacaIpva" with the suffix "Itau" gives
    // lblPlacaIpvaItau and dbePlacaIpvaItau, the latter bound to PLACA.
    const struct {
        const char* base;
        const char* legenda;
        const char* campo;
        int largura;
    } campos[] = {
        {"CodReceitaIpva", "Código Receita (Tributo)", "CODIGO_RECEITA_TRIBUTO", 70},
        {"IdContribuinteIpva", "Identificação Contribuinte", "ID_CONTRIBUINTE", 160},
        {"ExercicioIpva", "Exercício/Ano Base (AAAA)", "EXERCICIO", 60},
        {"RenavamIpva", "Renavam", "RENAVAM", 120},
        {"NovoRenavamIpva", "Novo Renavam", "NOVO_RENAVAM", 120},
        {"UfIpva", "Unidade Federativa", "UNIDADE_FEDERATIVA", 40},
        {"MunicipioIpva", "Código Município", "CODIGO_MUNICIPIO", 80},
        {"PlacaIpva", "Placa", "PLACA", 90},
        {"NomeContribuinteIpva", "Nome Contribuinte", "NOME_CONTRIBUINTE", 380},
    };
    for (const auto& c : campos) {
        // Skips the whole row, label included, so no gap is left in the layout.
        if (!novoRenavam && QLatin1String(c.campo) == QLatin1String("NOVO_RENAVAM"))
            continue;
        rotuloCampo(ipva, nome((QByteArray("lbl") + c.base).constData()).constData(), QString::fromUtf8(c.legenda), 180);
        campoEdit(ipva, nome((QByteArray("dbe") + c.base).constData()).constData(), c.campo, ds, c.largura);
        ipva->addSpace();
        ipva->newRow();
    }
    if (parcela) {
        // The instalment is stored in NUMERO_PARCELA_NOTIFICACAO; "0" stands for a DPVAT payment
        // and "3" for the first instalment, so the code is not the instalment's number.
        grupoValores(ipva, nome("rgParcelaIpva").constData(), "Parcela", kParcelasIpva, ds, "NUMERO_PARCELA_NOTIFICACAO", 3);
        ipva->newRow();
    }
    maiusculas(ipva);
}

// Common handler of the four combos. The steps before the table run even when no item is selected;
// the code, the clearing of fields and the PIX steps need a valid row. Values set by the row come
// after the bank's preparation and therefore win over it.
void TF_Titulo_Pagar_Detalhe_Modalidade::formaLancamento240Change(int banco)
{
    const char* combo = banco == 745 ? "cbFormaLancCtb"
                        : banco == 341 ? "cbFormaLancItau"
                        : banco == 33  ? "dbFormaLancamentoSantander"
                                       : "cbFormaLancBradesco";
    db::Query& q = linha();
    // Without an open line there is nothing to write to, and the fields below could not be used.
    if (!q.active())
        return;
    // The writes below need a line in edit or insert; a line that is only being viewed is switched
    // to edit first.
    if (!q.editing())
        q.edit();
    const auto campo = [&q](const char* nome) -> db::Field& { return q.fieldByName(QLatin1String(nome)); };
    // Marks a line being inserted. Defaults are given only to such lines, so changing the form of
    // a stored line does not reset its person type or purpose.
    const bool nova = q.state() == db::DatasetState::Insert;
    const int i = find<ui::DBComboBox>(QLatin1String(combo))->itemIndex();
    const std::span<const FormaLista240> formas = formasLista240(banco);
    // before the table
    switch (banco) {
    case 745:
        // Citibank starts from empty INSS, purpose and clearing fields at each change. The
        // clearing code must be emptied here, before the table, because the chosen row may set it
        // again.
        for (const char* c : {"CODIGO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS", "FINALIDADE_DOC", "CODIGO_COMPENSACAO"})
            campo(c).clear();
        if (nova)
            pessoaFisicaSeVazia(q);
        break;
    case 341:
    case 237:
        if (nova) {
            pessoaFisicaSeVazia(q);
            // On a new line the taxpayer type and purpose are set again at every change of form,
            // whatever was chosen before.
            campo("TIPO_CONTRIBUINTE").setValue(2);
            campo("FINALIDADE_DOC").setAsString(QLatin1String(banco == 341 ? "20" : "01"));
        }
        break;
    case 33:
        // Gets the raw index, which may be -1 when nothing is selected.
        antesFormaSantander(i);
        break;
    }
    // The size is cast to int so that an index of -1 is compared as a negative number and not as a
    // huge unsigned one.
    if (i >= 0 && i < int(formas.size())) {
        const FormaLista240& f = formas[std::size_t(i)];
        const QString mp = QLatin1String(f.codigo);
        campo("MODALIDADE_PAGAMENTO").setAsString(mp);
        // Agency and account are emptied together with their check digits, so no digit is left
        // without its number.
        if (f.limpaConta)
            for (const char* c : {"CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR",
                                  "DIGITO_CONTA_FORNECEDOR"})
                campo(c).clear();
        // Changing the form drops the Citibank branch unless the row keeps it, as Cheque
        // administrativo does.
        if (banco == 745 && !f.mantemFilial)
            campo("CODIGO_FILIAL").clear();
        // Null in the row leaves the clearing code as it stands, which for Citibank means empty
        // after the step above.
        if (f.compensacao)
            campo("CODIGO_COMPENSACAO").setAsString(QLatin1String(f.compensacao));
        if (banco == 341 || banco == 237) {
            // Runs after the payment code is stored and before the INSS fields are cleared; the
            // second argument tells the transfer from the QR code.
            if (mp == kFormaPixTransferencia || mp == kFormaPixQrCode)
                formaPix240(banco, mp == kFormaPixTransferencia);
        }
        // after the table
        if (banco != 745 && mp != QLatin1String("16")) {
            // Only form 16 keeps the payment code. Going from 16 to 17, for example, empties both
            // the code and its id. Citibank is left out because it has already cleared them.
            campo("CODIGO_PARAMETRO_PAG_INSS").clear();
            campo("ID_PARAMETRO_PAGAMENTO_INSS").clear();
        }
        // Santander's second step comes last, so it sees the line with the new code already
        // written and may override what the table set.
        if (banco == 33)
            depoisFormaSantander(i, mp);
    }
    // Runs even when no row matched, so the page is refreshed after the bank's preparation too.
    MostraFormaLancamento();
}

// Prepares the line for a PIX form and brings its page forward. A transfer needs a key and no QR
// code; the QR-code form is the reverse. Both drop the bank, agency and account. The line must
// already be in edit, which formaLancamento240Change sees to.
void TF_Titulo_Pagar_Detalhe_Modalidade::formaPix240(int banco, bool transferencia)
{
    db::Query& q = linha();
    const auto campo = [&q](const char* nome) -> db::Field& { return q.fieldByName(QLatin1String(nome)); };
    if (transferencia) {
        // the supplier's key, only into empty fields
        db::Query f(QStringLiteral("Q_ChavePixFornecedor"));
        f.setSql(QStringLiteral("SELECT /*PRG #6018 */ F.CHAVE_PIX, F.TIPO_CHAVE FROM TALMO_MAT.FORNECEDOR F "
                                "WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"));
        // The supplier is taken from the open title, not from the payment line.
        f.paramByName(QStringLiteral("CODIGO_FORNECEDOR"))
            .setValue(Registro->Q_TituloPagar->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value());
        f.open();
        // With no supplier found, the key and its type stay as they are on the line.
        if (!f.isEmpty()) {
            // Key and type are tested one by one, so a value already on the line is kept even when
            // the other is filled in from the supplier.
            if (campo("CHAVE_PIX").asString().isEmpty())
                campo("CHAVE_PIX").setValue(f.fieldByName(QStringLiteral("CHAVE_PIX")).value());
            if (campo("TIPO_CHAVE").asString().isEmpty())
                campo("TIPO_CHAVE").setValue(f.fieldByName(QStringLiteral("TIPO_CHAVE")).value());
        }
    } else {
        campo("TIPO_CHAVE").clear();
        campo("CHAVE_PIX").clear();
    }
    // PIX_QRCODE is last in the list and is cleared only for a transfer. For the QR-code form it
    // is skipped, so a code already entered survives choosing the form again.
    for (const char* c : {"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
                          "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR", "PIX_QRCODE"})
        if (transferencia || QLatin1String(c) != QLatin1String("PIX_QRCODE"))
            campo(c).clear();
    // Only Itaú preselects an item in its PIX service group. criaPaginaPix creates that group
    // empty, so the items must have been filled before this has something to select.
    if (banco == 341)
        escolheItemGrupo("cxDBRG_itau_pix", 2);
    const char* pagina = banco == 341 ? "tbPIX" : "TabPix";
    // Page visibility and the active page are only recorded in estado here; the caller goes on to
    // MostraFormaLancamento afterwards. The Bradesco page has a different name and parent control.
    estado.setVisivel(QLatin1String(pagina), true);
    estado.setPaginaAtiva(QLatin1String(banco == 341 ? "pgFormaLancItau" : "pgFormaLancBradesco"), QLatin1String(pagina));
}

} // namespace finance
