// The launch-form display rules of Itaú, Bradesco CNAB 240 and Bradesco PagFor, each told as tables read by
// small interpreters that write the state model (and, for a new PagFor line, two defaults of the line).
#include "finance/payable/modality/formas_lancamento.h"
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/modality/listas_abas.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/db_radio_group.h"
#include <span>

namespace finance {

// Which sub-tab a launch-form class shows and what it does to the favoured blocks.
enum class BlocoFavorecido { Mostra, Esconde, Mantem };

// One row per class of launch forms. regrasSubAba applies the first row whose formas holds the
// line's form and ignores the rest, so a form belongs in one row of a table only.
struct RegraSubAba {
    const char* formas;     // the class's launch forms
    const char* ativa;      // the sub-tab shown and made active
    // May name the active sub-tab as well, since regrasSubAba skips it; this lets several rows
    // share one list.
    const char* escondidas; // the sub-tabs hidden (comma separated); the others keep their state
    BlocoFavorecido favorecido;
    BlocoFavorecido identificacao;
    // Work beyond tabs and panels: Boleto builds the slip field grid, Tributo sets the tax panels
    // from kTributos, and Contas switches the bar-code layout to "B".
    enum Extra { Nada, Boleto, Tributo, Contas } extra;
};

// The options of a service-type group: option → the launch forms that enable it. Options not listed are
// never touched.
struct OpcaoServico {
    // Position of the item in the radio group, not its stored value; the slip groups below are
    // looked up by value instead.
    int opcao;
    const char* formas;
};

// The slip service-type groups, by the option's value.
struct ValorServico {
    const char* valor;
    const char* formas;
};

namespace {

using Bloco = BlocoFavorecido;

// The tax panels of Itaú and Bradesco CNAB 240, by suffix; Itaú's payment-code panel carries none.
struct RegraTributo {
    // A single form compared for equality, not a list as in the other tables.
    const char* forma;
    // The positions must stay in step with the array of panel names built in regrasSubAba; adding
    // or moving a panel means changing both and the loop bound.
    bool paineis[10]; // period, instalment, gross revenue, other entities, state registration, active debt, fees,
                      // payment code, service type, reference
    const char* rotulo;
};

// Holds one row for each form of the sub-tab rows marked Tributo (16, 17, 18, 22). Form 17, for
// instance, shows period, other entities and service type, hides the other seven panels and labels
// the period "Exercício (MMAAAA)".
const RegraTributo kTributos[] = {
    {"16", {true, false, false, true, false, false, false, true, true, true}, "Exercício (DDMMAAAA)"},
    {"17", {true, false, false, true, false, false, false, false, true, false}, "Exercício (MMAAAA)"},
    {"18", {true, false, true, true, false, false, false, false, true, false}, "Exercício (DDMMAAAA)"},
    {"22", {true, true, false, false, true, true, true, false, true, false}, "Exercício (MMAAAA)"},
};

// Itaú's rgTipoServicoItau. Option 8 is decided twice in a row by the old window; the second rule is the one
// that holds, so only it is told here.
const OpcaoServico kServicoItau[] = {
    {0, "01, 02, 03, 05, 10, 41"},
    {1, "01, 02, 03, 10, 41"},
    {2, "01, 02, 03, 05, 06, 07, 10, 13, 30, 31, 41, 43"},
    {3, "16, 17, 18, 19, 21, 22, 25, 27, 28, 29"},
    {4, "01, 02, 03, 10, 41, 60"},
    {5, "01, 02, 03, 05, 10, 41"},
    {6, "01, 02, 03, 10, 41"},
    {7, "01, 02, 03, 10, 41"},
    {8, "01, 02, 03, 05, 06, 07, 10, 13, 30, 31, 41, 43"},
};

// Close to Itaú's table but not interchangeable: option 2 lacks 06, 07 and 13, option 3 lacks 28
// and 29, option 4 has 04 in place of 60, and option 8 lacks 07 and 13.
const OpcaoServico kServicoBradesco[] = {
    {0, "01, 02, 03, 05, 10, 41"},
    {1, "01, 02, 03, 10, 41"},
    {2, "01, 02, 03, 05, 10, 30, 31, 41, 43"},
    {3, "16, 17, 18, 19, 21, 22, 25, 27"},
    {4, "01, 02, 03, 04, 10, 41"},
    {5, "01, 02, 03, 05, 10, 41"},
    {6, "01, 02, 03, 10, 41"},
    {7, "01, 02, 03, 10, 41"},
    {8, "01, 02, 03, 05, 06, 10, 30, 31, 41, 43"},
};

// The two banks differ only in form 13: Itaú enables both "20" and "98" for it, Bradesco only
// "98".
const ValorServico kServicoDupItau[] = {{"20", "13, 30, 31"}, {"98", "13, 30, 31"}, {"22", "19, 28"}};
const ValorServico kServicoDupBradesco[] = {{"20", "30, 31"}, {"98", "13, 30, 31"}, {"22", "19, 28"}};
// The slip groups' options in this order when the group does not say its values.
const char* const kValoresDup[] = {"20", "98", "22"};

// A form found in no row, such as 21 or 29, changes no sub-tab even though the service-type table
// above lists it.
const RegraSubAba kSubAbasItau[] = {
    {"01, 02, 03, 05, 06, 07, 10, 41, 43, 60", "TabCreditoCCItau", "TabDupBancariaItau, TabTributoItau, TabIpvaItau, tbPIX",
     Bloco::Mostra, Bloco::Mostra, RegraSubAba::Nada},
    {"13, 19, 28, 30, 31", "TabDupBancariaItau", "TabCreditoCCItau, TabTributoItau, TabIpvaItau, tbPIX", Bloco::Mostra,
     Bloco::Mostra, RegraSubAba::Boleto},
    {"16, 17, 18, 22", "TabTributoItau", "TabDupBancariaItau, TabIpvaItau, tbPIX", Bloco::Mostra, Bloco::Esconde,
     RegraSubAba::Tributo},
    {"25, 27", "TabIpvaItau", "TabCreditoCCItau, TabDupBancariaItau, TabTributoItau, tbPIX", Bloco::Mostra,
     Bloco::Esconde, RegraSubAba::Nada},
};

// All the Bradesco sub-tabs except TabPix. The names are compared and looked up as text, so their
// spelling must stay the same here and in the rows' active sub-tab.
const char kOutrasBradesco[] =
    "TabCreditoCCBradesco, TabDupBancariaBradesco, TabTributoBradesco, TabIpvaBradeco, TabContasTributosComCodigoBarras";

const RegraSubAba kSubAbasBradesco[] = {
    {"01, 02, 03, 04, 05, 10, 41, 43", "TabCreditoCCBradesco", kOutrasBradesco, Bloco::Mostra, Bloco::Mostra,
     RegraSubAba::Nada},
    {"11", "TabContasTributosComCodigoBarras", kOutrasBradesco, Bloco::Mostra, Bloco::Mostra, RegraSubAba::Contas},
    {"19, 30, 31", "TabDupBancariaBradesco", kOutrasBradesco, Bloco::Mostra, Bloco::Mostra, RegraSubAba::Boleto},
    {"16, 17, 18, 22", "TabTributoBradesco", kOutrasBradesco, Bloco::Mostra, Bloco::Esconde, RegraSubAba::Tributo},
    {"25, 27", "TabIpvaBradeco", kOutrasBradesco, Bloco::Mostra, Bloco::Esconde, RegraSubAba::Nada},
};


// Each row covers exactly one form; one that has no row leaves the PagFor pages as they were.
struct RegraPagFor {
    const char* forma;
    // False does not hide PageControl2; it only leaves its visibility alone.
    bool mostraControle; // PageControl2 shown
    int ativa;           // page made active (-1: unchanged)
    const char* legenda; // caption of the active page (nullptr: unchanged)
    // Needs five characters, because the interpreter reads positions 0 to 4 unchecked. "--+-."
    // hides pages 0, 1 and 3, shows page 2 and leaves page 4 as it is.
    const char* paginas; // per page 0-4: '+' shown, '-' hidden, '.' unchanged
    // Written only while the line is being inserted, so editing an existing line keeps its stored
    // value; nullptr means no default.
    const char* campoNovo; // a default of a new line: column
    const char* valorNovo;
};

// Forms 03, 07 and 08 share page 1, so each brings its own caption; without one, the page would
// keep the caption of the form chosen before.
const RegraPagFor kRegrasPagFor[] = {
    {"01", false, 0, "Crédito em Conta Corrente", "+----", "TIPO_DOCUMENTO", "05"},
    {"02", true, 3, nullptr, "---+-", nullptr, nullptr},
    {"03", true, 1, "DOC - Documento de Ordem de Crédito", "-+---", nullptr, nullptr},
    {"05", true, 0, "Crédito em Conta Corrente Real Time", "+----", nullptr, nullptr},
    {"07", true, 1, "TED CIP", "-+---", "CAMPO_LIVRE", "C"},
    {"08", true, 1, "TED STR", "-+---", nullptr, nullptr},
    {"31", true, -1, nullptr, "--+-.", nullptr, nullptr},
    {"30", true, 4, "Rastreamento de Titulos (DDA)", "----+", nullptr, nullptr},
};

// Splits on a comma followed by one space. A list written without that space would come back as a
// single name that matches no control.
QStringList nomes(const char* lista) { return QString::fromLatin1(lista).split(QStringLiteral(", ")); }

} // namespace

// Applies the one row that fits the form mp, and changes nothing when none does. The sufixo
// completes the control names, so the same code serves pnlFavorecidoItau and
// pnlFavorecidoBradesco. Visibility goes into the state model, and reaches the controls when
// aplicaEstado runs.
void TF_Titulo_Pagar_Detalhe_Modalidade::regrasSubAba(const char* pageControl, const QString& sufixo,
                                                     std::span<const RegraSubAba> regras, const QString& mp)
{
    for (const RegraSubAba& r : regras) {
        if (!pertenceListaFormas(QLatin1String(r.formas), mp))
            continue;
        for (const QString& a : nomes(r.escondidas))
            if (a != QLatin1String(r.ativa))
                estado.setVisivel(a, false);
        estado.setVisivel(QLatin1String(r.ativa), true);
        estado.setPaginaAtiva(QLatin1String(pageControl), QLatin1String(r.ativa));
        // Mantem writes nothing, so the block keeps whatever state an earlier step gave it.
        if (r.favorecido != Bloco::Mantem)
            estado.setVisivel(QStringLiteral("pnlFavorecido") + sufixo, r.favorecido == Bloco::Mostra);
        if (r.identificacao != Bloco::Mantem)
            estado.setVisivel(QStringLiteral("pnlDadosFavorecido") + sufixo, r.identificacao == Bloco::Mostra);
        switch (r.extra) {
        case RegraSubAba::Boleto:
            MontaGridCamposBoleto();
            break;
        case RegraSubAba::Contas:
            AlternaLayoutCodBar(QStringLiteral("B"));
            break;
        case RegraSubAba::Tributo:
            for (const RegraTributo& t : kTributos) {
                if (mp != QLatin1String(t.forma))
                    continue;
                // Same order as RegraTributo::paineis. The payment-code panel is the exception in
                // naming: pnlCodigoPagamento for Itaú, but pnlCodigoPagamentoBradesco for
                // Bradesco.
                const QString paineis[10] = {
                    QStringLiteral("pnlDataExercicio") + sufixo,     QStringLiteral("pnlParcelaTributo") + sufixo,
                    QStringLiteral("pnlReceitaTributo") + sufixo,    QStringLiteral("pnlValorOutrasEntidades") + sufixo,
                    QStringLiteral("pnlIeTributo") + sufixo,         QStringLiteral("pnlDividaAtivaTributo") + sufixo,
                    QStringLiteral("pnlHonorario") + sufixo,
                    sufixo == QLatin1String("Itau") ? QStringLiteral("pnlCodigoPagamento")
                                                    : QStringLiteral("pnlCodigoPagamento") + sufixo,
                    QStringLiteral("pnlTipoServicoTributo") + sufixo, QStringLiteral("pnlNumReferencia") + sufixo};
                // Every panel is written, hidden ones too, so none stays visible from the tax form
                // chosen before.
                for (int p = 0; p < 10; ++p)
                    estado.setVisivel(paineis[p], t.paineis[p]);
                estado.setLegenda(QStringLiteral("lblExercicio") + sufixo, QString::fromUtf8(t.rotulo));
            }
            break;
        case RegraSubAba::Nada:
            break;
        }
        // Ends at the first matching row, which is why the order of rows would matter if two of
        // them shared a form.
        return;
    }
}

// Sets what depends on the form but not on the sub-tab: the favoured account fields, the
// service-type options and the slip service-type options. Both CNAB rule methods call it last, for
// PIX forms as well.
void TF_Titulo_Pagar_Detalhe_Modalidade::regrasContaServico(const QString& sufixo, const QString& mp,
                                                           std::span<const OpcaoServico> opcoes,
                                                           std::span<const ValorServico> dup)
{
    // The favoured account's agency and account, unless the launch form needs none.
    const bool conta = mp != QLatin1String("02") && mp != QLatin1String("10");
    // Enabled as well as disabled on each call, so going from form 02 back to 01 opens the account
    // fields again.
    for (const char* base : {"dbAgForn", "dbDigAgForn", "dbCcForn", "dbDigCcForn", "lblAgForn", "lblDigAgForn",
                             "lblContaForn", "lblDigContaForn"})
        estado.setHabilitado(QLatin1String(base) + sufixo, conta);
    const QString grupo = QStringLiteral("rgTipoServico") + sufixo;
    for (const OpcaoServico& o : opcoes)
        estado.setItemHabilitado(grupo, o.opcao, pertenceListaFormas(QLatin1String(o.formas), mp));
    const QString grupoDup = QStringLiteral("rgTipoServicoDup") + sufixo;
    QStringList valores;
    // The group's own values decide the option positions when it has them; a missing group or one
    // without values falls back to the order of kValoresDup.
    if (auto* rg = find<ui::DBRadioGroup>(grupoDup); rg && !rg->values.isEmpty())
        valores = rg->values;
    else
        for (const char* v : kValoresDup)
            valores << QLatin1String(v);
    // Turns each value into its position. With the fallback order, Bradesco's form 13 disables
    // option 0 ("20"), enables option 1 ("98") and disables option 2 ("22").
    for (const ValorServico& d : dup) {
        const int opcao = int(valores.indexOf(QLatin1String(d.valor)));
        // A value the group does not offer gives -1 and is skipped.
        if (opcao >= 0)
            estado.setItemHabilitado(grupoDup, opcao, pertenceListaFormas(QLatin1String(d.formas), mp));
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::escolheItemGrupo(const char* grupo, int item)
{
    // A purpose group put on an item: its value written into the line's column.
    auto* rg = find<ui::DBRadioGroup>(QLatin1String(grupo));
    // A window without this group, a group with too few values or one bound to no column leaves
    // the line as it is. For the PIX purpose groups the values come from ligaPix.
    if (!rg || item >= rg->values.size() || rg->dataField().isEmpty())
        return;
    gravaCampoLinha(rg->dataField().toLatin1().constData(), rg->values.at(item));
}

// The sub-tab rows run first; the payer panel and PIX steps then refine their result.
void TF_Titulo_Pagar_Detalhe_Modalidade::regrasItau()
{
    const QString mp = campoLinha("MODALIDADE_PAGAMENTO");
    regrasSubAba("pgFormaLancItau", QStringLiteral("Itau"), kSubAbasItau, mp);
    // Among the slip forms the payer panel shows for 30 and 31 and hides for 13, 19 and 28. Other
    // forms do not touch it here; FormShow hides it at the start.
    if (pertenceListaFormas(QStringLiteral("13, 19, 28, 30, 31"), mp))
        estado.setVisivel(QStringLiteral("pnlPagadorItau"), mp == QLatin1String("30") || mp == QLatin1String("31"));
    if (mp == kFormaPixTransferencia || mp == kFormaPixQrCode) {
        estado.setVisivel(QStringLiteral("tbPIX"), true);
        for (const char* a : {"TabDupBancariaItau", "TabTributoItau", "TabIpvaItau"})
            estado.setVisivel(QLatin1String(a), false);
        // Key and QR code exclude each other: a transfer opens the key type and key, the QR-code
        // form opens only the QR-code field.
        const bool chave = mp == kFormaPixTransferencia;
        estado.setHabilitado(QStringLiteral("memoQRCode"), !chave);
        estado.setHabilitado(QStringLiteral("cxTipoChave"), chave);
        estado.setHabilitado(QStringLiteral("memoChave"), chave);
        // Counts from zero, so this writes the group's third value to the line.
        escolheItemGrupo("cxDBRG_itau_pix", 2);
    }
    regrasContaServico(QStringLiteral("Itau"), mp, kServicoItau, kServicoDupItau);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::regrasBradescoCnab240()
{
    const QString mp = campoLinha("MODALIDADE_PAGAMENTO");
    regrasSubAba("pgFormaLancBradesco", QStringLiteral("Bradesco"), kSubAbasBradesco, mp);
    if (mp == kFormaPixTransferencia || mp == kFormaPixQrCode) {
        // Nothing needs skipping here, because the list does not contain TabPix, the one sub-tab
        // PIX shows.
        for (const QString& a : nomes(kOutrasBradesco))
            estado.setVisivel(a, false);
        estado.setVisivel(QStringLiteral("TabPix"), true);
        estado.setPaginaAtiva(QStringLiteral("pgFormaLancBradesco"), QStringLiteral("TabPix"));
        const bool chave = mp == kFormaPixTransferencia;
        estado.setHabilitado(QStringLiteral("cxDBRG_tipo_chave_pix"), chave);
        estado.setHabilitado(QStringLiteral("DBM_chave_pix"), chave);
        estado.setHabilitado(QStringLiteral("DBM_pix_qrcode"), !chave);
        escolheItemGrupo("cxDBRG_tipo_do_pagamento", 0);
    }
    regrasContaServico(QStringLiteral("Bradesco"), mp, kServicoBradesco, kServicoDupBradesco);
}

// Finds the form's single row in kRegrasPagFor, sets the pages and the active page from it, and
// fills the column default of a new line.
void TF_Titulo_Pagar_Detalhe_Modalidade::regrasPagForDespacho()
{
    db::Query& q = linha();
    const QString mp = campoLinha("MODALIDADE_PAGAMENTO");
    for (const RegraPagFor& r : kRegrasPagFor) {
        if (mp != QLatin1String(r.forma))
            continue;
        if (r.mostraControle)
            estado.setVisivel(QStringLiteral("PageControl2"), true);
        for (int p = 0; p < 5; ++p)
            if (r.paginas[p] != '.')
                estado.setVisivel(QLatin1String(kPaginasPagFor[p]), r.paginas[p] == '+');
        // The caption belongs to the page made active, so a row with -1 sets neither.
        if (r.ativa >= 0) {
            estado.setPaginaAtiva(QStringLiteral("PageControl2"), QLatin1String(kPaginasPagFor[r.ativa]));
            if (r.legenda)
                estado.setLegenda(QLatin1String(kPaginasPagFor[r.ativa]), QString::fromUtf8(r.legenda));
        }
        if (r.campoNovo && q.state() == db::DatasetState::Insert)
            gravaCampoLinha(r.campoNovo, QLatin1String(r.valorNovo));
        // Panel14 shows only for a filled bank code other than 237: "341" shows it, while "237" or
        // blanks hide it. The text test keeps an empty code from passing as a different bank.
        if (mp == QLatin1String("30")) {
            const db::Field& banco = q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
            estado.setVisivel(QStringLiteral("Panel14"), !banco.asString().trimmed().isEmpty() && banco.asInteger() != 237);
        }
        return;
    }
}

} // namespace finance
