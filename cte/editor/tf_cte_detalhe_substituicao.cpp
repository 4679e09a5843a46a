// The keys of the complement, annulment and substitute CTe, the page "CT-e Substituição" with the taker's
// options, and the release check of that page.
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "platform/db/query.h"
#include "platform/ui/group_box.h"
#include "platform/ui/radio_button.h"

namespace cte {

using namespace editor_detail;

namespace {

// Null, blank, or only the literals of an edit mask.
bool colunaSubstituicaoVazia(const db::Field& f)
{
    if (f.isNull())
        return true;
    // One letter or digit is enough to count as filled. A mask such as "  .   .   /    -  " is
    // empty, but the text "0" is not.
    for (const QChar c : f.asString())
        if (c.isLetterOrNumber())
            return false;
    return true;
}

// The seven columns of the taker's document.
constexpr const char* kDocumentoTomador[] = {"CTESUB_CNPJ",        "CTESUB_MODELO_DOCUMENTO", "CTESUB_SERIE",
                                             "CTESUB_SUBSERIE",    "CTESUB_NUMERO_DOCUMENTO", "CTESUB_VALOR_DOCUMENTO",
                                             "CTESUB_DATA_EMISSAO"};

// Changes read-only state and colour together, and leaves the enabled state to the callers, which
// set it on the input or on its group.
void openInput(ui::Control* input, bool on)
{
    input->setReadOnly(!on);
    input->setColor(colour(on ? "clWindow" : "clMenu"));
}

} // namespace

// Builds the contents of the complement, annulment and substitution tabs, bound to the CTe's
// current row. The three tab sheets must exist already. Each parent is filled in reading order,
// with newRow starting the next line, so moving a block moves it on the screen.
void TF_CteDetalhe::buildSubstitutionPage()
{
    db::DataSource* row = F_Cte.DS_MainTable;
    setUpSourceLoad();

    // This edit is not created here and must exist before the call. Its enter and exit handlers
    // work as a pair: enter keeps the old key, exit compares it with the new one.
    dbeChaveAcessoReferenciada->onEnter = [this] { dbeChaveAcessoReferenciadaEnter(); };
    dbeChaveAcessoReferenciada->onExit = [this] { dbeChaveAcessoReferenciadaExit(); };

    // "Ct-e Complemento Valores"
    label(tbsCteComplementoValores, "lblChaveAcessoComplemento", "Chave Acesso CT-e a ser Complementado");
    DBEdit100 = dbEdit(tbsCteComplementoValores, "DBEdit100", row, "CHAVE_ACESSO_COMPLEMENTO", 340);
    // An access key of these electronic documents has 44 digits, so the key edits on these tabs
    // take no more.
    DBEdit100->setMaxLength(44);
    DBEdit100->onEnter = [this] { DBEdit100Enter(); };
    DBEdit100->onExit = [this] { DBEdit100Exit(); };
    tbsCteComplementoValores->addSpace();
    tbsCteComplementoValores->newRow();

    // "Ct-e Anulação Valores"
    label(tbsCteAnulacaoValores, "lblChaveAcessoAnulado", "Chave Acesso CT-e a ser Anulado");
    dbeChaveAcessoAnulado =
        dbEdit(tbsCteAnulacaoValores, "dbeChaveAcessoAnulado", row, "CTEANU_CH_ACESSO_ANULADA", 340);
    dbeChaveAcessoAnulado->setMaxLength(44);
    dbeChaveAcessoAnulado->onEnter = [this] { dbeChaveAcessoAnuladoEnter(); };
    dbeChaveAcessoAnulado->onExit = [this] { dbeChaveAcessoAnuladoExit(); };
    tbsCteAnulacaoValores->addSpace();
    tbsCteAnulacaoValores->newRow();
    label(tbsCteAnulacaoValores, "lblDataDeclaraNaoICMS", "Data Emissão Declaração do Tomador Não Contribuinte  ICMS");
    dbeDataDeclaraNaoICMS = dbDate(tbsCteAnulacaoValores, "dbeDataDeclaraNaoICMS", row, "CTEANU_DATA_DECLARA_NAO_ICMS");
    tbsCteAnulacaoValores->addSpace();
    tbsCteAnulacaoValores->newRow();

    // "CT-e Substituição"
    ui::TabSheet* tab = tbsCteSubstituicao;
    label(tab, "lblChaveAcessoSubstituido", "Chave Acesso CT-e a ser Substituído (Original)");
    dbeChaveAcessoSubstituido = dbEdit(tab, "dbeChaveAcessoSubstituido", row, "CTESUB_CH_ACESSO_CTE_ORIGINAL", 340);
    dbeChaveAcessoSubstituido->setMaxLength(44);
    dbeChaveAcessoSubstituido->onEnter = [this] { dbeChaveAcessoSubstituidoEnter(); };
    dbeChaveAcessoSubstituido->onExit = [this] { dbeChaveAcessoSubstituidoExit(); };
    tab->addSpace();

    tab->newRow();
    rdbTomadorContribuinte = new ui::RadioButton(tab, QStringLiteral("rdbTomadorContribuinte"),
                                                 QStringLiteral("Tomador é Contribuinte ICMS"));
    tab->addSpace();
    tab->newRow();
    // The three document options live inside this group, so disabling it closes them together when
    // the taker is not a contributor. The details of the third option sit in a further group
    // nested within it.
    grpTomadorContribuinte = new ui::GroupBox(tab, QStringLiteral("grpTomadorContribuinte"));
    ui::GroupBox* g = grpTomadorContribuinte;
    rdbChaveAcessoCteTomador = new ui::RadioButton(g, QStringLiteral("rdbChaveAcessoCteTomador"),
                                                   QStringLiteral("Chave Acesso CT-e Emitido pelo Tomador"));
    rdbChaveAcessoCteTomador->setWidth(300);
    dbeChaveAcessoCteEmitidoTomador = dbEdit(g, "dbeChaveAcessoCteEmitidoTomador", row, "CTESUB_CH_ACESSO_CTE", 340);
    dbeChaveAcessoCteEmitidoTomador->setMaxLength(44);
    g->addSpace();
    g->newRow();
    rdbChaveAcessoNfeTomador = new ui::RadioButton(g, QStringLiteral("rdbChaveAcessoNfeTomador"),
                                                   QStringLiteral("Chave Acesso NF-e Emitido pelo Tomador"));
    rdbChaveAcessoNfeTomador->setWidth(300);
    dbeChaveAcessoNfeEmitidoTomador = dbEdit(g, "dbeChaveAcessoNfeEmitidoTomador", row, "CTESUB_CH_ACESSO_NFE", 340);
    dbeChaveAcessoNfeEmitidoTomador->setMaxLength(44);
    g->addSpace();
    g->newRow();
    rdbInfNfeCteTomador = new ui::RadioButton(g, QStringLiteral("rdbInfNfeCteTomador"),
                                              QStringLiteral("Informação NF ou CT Emitido pelo Tomador"));
    g->addSpace();
    g->newRow();
    grpInformacaoSubstuicaoTomador = new ui::GroupBox(g, QStringLiteral("grpInformacaoSubstuicaoTomador"));
    ui::GroupBox* d = grpInformacaoSubstuicaoTomador;
    lblCNPJEmitente = label(d, "lblCNPJEmitente", "CNPJ do Emitente");
    dbeCNPJEmitente = dbEdit(d, "dbeCNPJEmitente", row, "CTESUB_CNPJ", 140);
    dbeCNPJEmitente->onExit = [this] { dbeCNPJEmitenteExit(); };
    label(d, "lblModeloSubstiuicao", "Modelo");
    dbeModeloSubstiuicao =
        codeBox(d, "dbeModeloSubstiuicao", row, "CTESUB_MODELO_DOCUMENTO", DS_ModDocu_Sub, "CODIGO", "DESCRICAO", 220);
    d->addSpace();
    d->newRow();
    label(d, "lblSerieTomador", "Série");
    dbeSerieTomador = dbEdit(d, "dbeSerieTomador", row, "CTESUB_SERIE", 50);
    label(d, "lblSubSerieTomador", "Sub-Série");
    dbeSubSerieTomador = dbEdit(d, "dbeSubSerieTomador", row, "CTESUB_SUBSERIE", 50);
    label(d, "lblNumeroTomador", "Número");
    dbeNumeroTomador = dbEdit(d, "dbeNumeroTomador", row, "CTESUB_NUMERO_DOCUMENTO", 90);
    label(d, "lblValorTomador", "Valor");
    dbeValorTomador = dbEdit(d, "dbeValorTomador", row, "CTESUB_VALOR_DOCUMENTO", 100);
    label(d, "lblDataEmissaoTomador", "Data de Emissão");
    dbeDataEmissaoTomador = dbDate(d, "dbeDataEmissaoTomador", row, "CTESUB_DATA_EMISSAO");
    d->addSpace();
    g->addSpace();

    tab->newRow();
    rdbTomadorNaoContribuinte = new ui::RadioButton(tab, QStringLiteral("rdbTomadorNaoContribuinte"),
                                                    QStringLiteral("Tomador Não é Contribuinte ICMS"));
    tab->addSpace();
    tab->newRow();
    grpTomadorNaoContribuinte = new ui::GroupBox(tab, QStringLiteral("grpTomadorNaoContribuinte"));
    label(grpTomadorNaoContribuinte, "lblChaveAcessoCteAnulacao", "Chave Acesso CT-e de Anulação");
    dbeChaveAcessoCteAnulacao =
        dbEdit(grpTomadorNaoContribuinte, "dbeChaveAcessoCteAnulacao", row, "CTESUB_CH_ACESSO_ANULACAO", 340);
    dbeChaveAcessoCteAnulacao->setMaxLength(44);
    grpTomadorNaoContribuinte->addSpace();
    tab->addSpace();
    tab->newRow();
    tab->addSpace();

    // Attached once the controls exist, because one click reads and sets several buttons, groups
    // and edits, also those built after the clicked button.
    rdbTomadorContribuinte->onClick = [this] { rdbTomadorContribuinteClick(); };
    rdbTomadorNaoContribuinte->onClick = [this] { rdbTomadorNaoContribuinteClick(); };
    rdbChaveAcessoCteTomador->onClick = [this] { rdbChaveAcessoCteTomadorClick(); };
    rdbChaveAcessoNfeTomador->onClick = [this] { rdbChaveAcessoNfeTomadorClick(); };
    rdbInfNfeCteTomador->onClick = [this] { rdbInfNfeCteTomadorClick(); };
}

// ---- key memory and mirroring

void TF_CteDetalhe::rememberKey(const char* column)
{
    const db::Field& f = field(column);
    // "0" stands for no earlier key. mirrorKey tests for it to skip the question when a first key
    // is typed into an empty column.
    chaveAcessoEntrada = f.isNull() ? QStringLiteral("0") : f.asString();
}

void TF_CteDetalhe::dbeChaveAcessoReferenciadaEnter() { rememberKey("CHAVE_ACESSO_REFERENCIADO"); }

void TF_CteDetalhe::DBEdit100Enter() { rememberKey("CHAVE_ACESSO_COMPLEMENTO"); }

void TF_CteDetalhe::dbeChaveAcessoAnuladoEnter() { rememberKey("CTEANU_CH_ACESSO_ANULADA"); }

void TF_CteDetalhe::dbeChaveAcessoSubstituidoEnter() { rememberKey("CTESUB_CH_ACESSO_CTE_ORIGINAL"); }

// A changed key goes into the target column and loads its source; a key changed over a value asks first.
void TF_CteDetalhe::mirrorKey(const char* column, const char* target, bool ask)
{
    const db::Field& f = field(column);
    // Compares with the single key memory shared by the four key edits, so the result is right
    // only if the same edit's enter handler ran last. An unchanged key stops here and loads
    // nothing again.
    chaveAcessoSaida = f.isNull() ? QString() : f.asString();
    if (chaveAcessoSaida == chaveAcessoEntrada)
        return;
    // With ask set, replacing key A by key B shows the question, while going from null ("0") to B
    // does not. Any answer but Yes returns before the target is written and the source loaded; the
    // new key stays in its own column.
    if (ask && chaveAcessoEntrada != QLatin1String("0")
        && ui::messageDlg(QStringLiteral("A Chave de Acesso foi alterada. Deseja atualizar os dados do CTE?"),
                          ui::mtWarning, ui::mbYesNo)
               != ui::mrYes)
        return;
    field(target).setAsString(chaveAcessoSaida);
    dados_cte_origem(chaveAcessoSaida);
}

namespace {
// The finality the box shows (the row's current TIPO_CTE); -1 for none.
int finalityShown(const db::Field& tipo) { return tipo.isNull() ? -1 : int(tipo.asInteger()); }
} // namespace

// The referenced key feeds the original-CTe column for a substitute (3) and the complement column
// for a complement (1). Other finalities have no target here, so the key is neither copied nor
// used to load data. An emptied key returns early and leaves the target as it was.
void TF_CteDetalhe::dbeChaveAcessoReferenciadaExit()
{
    if (colunaSubstituicaoVazia(field("CHAVE_ACESSO_REFERENCIADO")))
        return;
    switch (finalityShown(field("TIPO_CTE"))) {
    case 3: mirrorKey("CHAVE_ACESSO_REFERENCIADO", "CTESUB_CH_ACESSO_CTE_ORIGINAL", true); break;
    case 1: mirrorKey("CHAVE_ACESSO_REFERENCIADO", "CHAVE_ACESSO_COMPLEMENTO", true); break;
    default: break;
    }
}

void TF_CteDetalhe::DBEdit100Exit()
{
    // The reverse direction of the referenced key's exit: for a complement, either edit updates
    // the other's column, so the two hold one key after an accepted change.
    if (!colunaSubstituicaoVazia(field("CHAVE_ACESSO_COMPLEMENTO")) && finalityShown(field("TIPO_CTE")) == 1)
        mirrorKey("CHAVE_ACESSO_COMPLEMENTO", "CHAVE_ACESSO_REFERENCIADO", true);
}

void TF_CteDetalhe::dbeChaveAcessoAnuladoExit()
{
    // An annulment hides the referenced key, so there is just this direction, and a changed key is
    // taken without a question. The focus test skips the exit of an edit that cannot take focus,
    // such as one on a closed page.
    if (dbeChaveAcessoAnulado->canFocus() && finalityShown(field("TIPO_CTE")) == 2
        && !colunaSubstituicaoVazia(field("CTEANU_CH_ACESSO_ANULADA")))
        mirrorKey("CTEANU_CH_ACESSO_ANULADA", "CHAVE_ACESSO_REFERENCIADO", false);
}

void TF_CteDetalhe::dbeChaveAcessoSubstituidoExit()
{
    // Counterpart of case 3 in the referenced key's exit, with the same question before an earlier
    // key is replaced.
    if (!colunaSubstituicaoVazia(field("CTESUB_CH_ACESSO_CTE_ORIGINAL")) && finalityShown(field("TIPO_CTE")) == 3)
        mirrorKey("CTESUB_CH_ACESSO_CTE_ORIGINAL", "CHAVE_ACESSO_REFERENCIADO", true);
}

// ---- the taker's options

bool TF_CteDetalhe::rowEditing() const
{
    // The option routines run both on a click and when stored flags are loaded for display. This
    // test lets them set the controls in any state, but write columns only while the row is being
    // inserted or edited.
    const db::DatasetState state = F_Cte.MainTable->state();
    return state == db::DatasetState::Insert || state == db::DatasetState::Edit;
}

// 1 or 0; an empty flag counts as 0, so that an unchanged row stays unchanged.
void TF_CteDetalhe::setFlag(const char* column, bool on)
{
    db::Field& f = field(column);
    // A null flag with on false compares 0 with 0 and writes nothing. A null flag with on true
    // compares 0 with 1 and stores 1.
    const int stored = f.isNull() ? 0 : int(f.asInteger());
    if (stored != (on ? 1 : 0))
        f.setValue(on ? 1 : 0);
}

void TF_CteDetalhe::clearOptionColumn(const char* column)
{
    db::Field& f = field(column);
    // A column that is already null is left alone, for the same reason as in setFlag: switching
    // options off must not alter a row that has nothing to clear.
    if (!f.isNull())
        f.clear();
}

void TF_CteDetalhe::rdbTomadorContribuinteClick()
{
    // A contributor needs one of the three documents, so the CTe key is taken as default when none
    // is chosen. An existing choice is kept.
    if (rdbTomadorContribuinte->checked() && !rdbChaveAcessoCteTomador->checked()
        && !rdbChaveAcessoNfeTomador->checked() && !rdbInfNfeCteTomador->checked())
        rdbChaveAcessoCteTomador->setChecked(true);
    // Both sides are applied whichever button changed, so that the side just left also gets its
    // flag set to 0 and its inputs closed.
    aplicaTomadorContribuinte();
    aplicaTomadorNaoContribuinte();
}

void TF_CteDetalhe::rdbTomadorNaoContribuinteClick()
{
    // The options have to be off before aplicaTomadorContribuinte runs, since it reads them. With
    // all three off, it clears the CTe key, the NF-e key and the seven document columns of a row
    // being edited.
    if (rdbTomadorNaoContribuinte->checked())
        for (ui::RadioButton* option : {rdbChaveAcessoCteTomador, rdbChaveAcessoNfeTomador, rdbInfNfeCteTomador})
            option->setChecked(false);
    aplicaTomadorNaoContribuinte();
    aplicaTomadorContribuinte();
}

void TF_CteDetalhe::rdbChaveAcessoCteTomadorClick()
{
    // Applies all three options from their current state, so the other two handlers simply call
    // this one. Choosing the NF-e key, for instance, opens its edit, sets its flag to 1, and
    // clears the CTe key and the document columns with their flags at 0.
    habilitaChaveCteTomador(rdbChaveAcessoCteTomador->checked());
    habilitaChaveNfeTomador(rdbChaveAcessoNfeTomador->checked());
    habilitaInfDocumentoTomador(rdbInfNfeCteTomador->checked());
}

void TF_CteDetalhe::rdbChaveAcessoNfeTomadorClick() { rdbChaveAcessoCteTomadorClick(); }

void TF_CteDetalhe::rdbInfNfeCteTomadorClick() { rdbChaveAcessoCteTomadorClick(); }

void TF_CteDetalhe::aplicaTomadorContribuinte()
{
    const bool on = rdbTomadorContribuinte->checked();
    if (rowEditing())
        setFlag("CTESUB_CONTRIBUINTE", on);
    grpTomadorContribuinte->setEnabled(on);
    // Reapplied after the group changes, because each option has its own flag, columns and colours
    // beyond the group's enabled state.
    rdbChaveAcessoCteTomadorClick();
}

void TF_CteDetalhe::aplicaTomadorNaoContribuinte()
{
    const bool on = rdbTomadorNaoContribuinte->checked();
    if (rowEditing()) {
        setFlag("CTESUB_NAO_CONTRIBUINTE", on);
        // The annulment key belongs to a taker who is not a contributor, so leaving that choice
        // drops it rather than keeping it behind a closed group.
        if (!on)
            clearOptionColumn("CTESUB_CH_ACESSO_ANULACAO");
    }
    grpTomadorNaoContribuinte->setEnabled(on);
    openInput(dbeChaveAcessoCteAnulacao, on);
}

void TF_CteDetalhe::habilitaChaveCteTomador(bool on)
{
    // The flag and the key go together: switching off sets the flag to 0 and removes the key, so
    // switching on again starts from an empty edit.
    if (rowEditing()) {
        setFlag("CTESUB_CHV_CTE_EMITIDO_TOMADOR", on);
        if (!on)
            clearOptionColumn("CTESUB_CH_ACESSO_CTE");
    }
    dbeChaveAcessoCteEmitidoTomador->setEnabled(on);
    openInput(dbeChaveAcessoCteEmitidoTomador, on);
}

void TF_CteDetalhe::habilitaChaveNfeTomador(bool on)
{
    // Same rule as for the CTe key, on the NF-e flag and key.
    if (rowEditing()) {
        setFlag("CTESUB_CHV_NFE_EMITIDO_TOMADOR", on);
        if (!on)
            clearOptionColumn("CTESUB_CH_ACESSO_NFE");
    }
    dbeChaveAcessoNfeEmitidoTomador->setEnabled(on);
    openInput(dbeChaveAcessoNfeEmitidoTomador, on);
}

void TF_CteDetalhe::habilitaInfDocumentoTomador(bool on)
{
    if (rowEditing()) {
        setFlag("CTESUB_INF_NFE_CTE_TOMADOR", on);
        if (!rdbInfNfeCteTomador->checked())
            for (const char* column : kDocumentoTomador)
                clearOptionColumn(column);
    }
    // Disabling the group alone would leave the inputs looking open, so each of the seven is also
    // made read-only and coloured.
    grpInformacaoSubstuicaoTomador->setEnabled(on);
    for (ui::Control* input :
         std::initializer_list<ui::Control*>{dbeCNPJEmitente, dbeModeloSubstiuicao, dbeSerieTomador, dbeSubSerieTomador,
                                             dbeNumeroTomador, dbeValorTomador, dbeDataEmissaoTomador})
        openInput(input, on);
}

// ---- the show's steps

void TF_CteDetalhe::selectSubstitutionDocument()
{
    // The finality must have been applied first, as it decides whether this tab is visible. With
    // the tab closed, the buttons stay as they are.
    if (!tbsCteSubstituicao->tabVisible())
        return;
    // Stored data decides before the flag: a CTe key wins over an NF-e key, and the document flag
    // counts only when both keys are empty. A row holding both keys therefore selects the CTe
    // option. If nothing matches, the present selection stays.
    if (!colunaSubstituicaoVazia(field("CTESUB_CH_ACESSO_CTE")))
        rdbChaveAcessoCteTomador->setChecked(true);
    else if (!colunaSubstituicaoVazia(field("CTESUB_CH_ACESSO_NFE")))
        rdbChaveAcessoNfeTomador->setChecked(true);
    else if (field("CTESUB_INF_NFE_CTE_TOMADOR").asString() == QLatin1String("1"))
        rdbInfNfeCteTomador->setChecked(true);
}

void TF_CteDetalhe::takeSubstitutionFlags() { applySubstitutionFlags(*F_Cte.MainTable); }

void TF_CteDetalhe::applySubstitutionFlags(const db::Dataset& flags)
{
    // Null and values other than 1 both leave the button unchecked.
    const auto is1 = [&flags](const char* column) {
        const db::Field& f = flags.fieldByName(QLatin1String(column));
        return !f.isNull() && f.asInteger() == 1;
    };
    rdbTomadorContribuinte->setChecked(is1("CTESUB_CONTRIBUINTE"));
    rdbTomadorNaoContribuinte->setChecked(is1("CTESUB_NAO_CONTRIBUINTE"));
    rdbChaveAcessoCteTomador->setChecked(is1("CTESUB_CHV_CTE_EMITIDO_TOMADOR"));
    rdbChaveAcessoNfeTomador->setChecked(is1("CTESUB_CHV_NFE_EMITIDO_TOMADOR"));
    rdbInfNfeCteTomador->setChecked(is1("CTESUB_INF_NFE_CTE_TOMADOR"));
    // Called after the five buttons are set, as it reads them all. It opens the matching inputs
    // and, for a contributor without a document option, selects the CTe key. The flags may come
    // from another dataset than the main table; if the CTe's row is being edited, this step writes
    // them into it.
    rdbTomadorContribuinteClick();
}

// ---- release

void TF_CteDetalhe::validaCTeSubstituto()
{
    // Does not return, so the release stops at the first gap found and shows one message. The
    // focus is moved only if the edit can take it, and the third option passes no edit.
    const auto refuseAt = [](const QString& text, ui::Control* edit) {
        warn(text);
        if (edit && edit->canFocus())
            edit->setFocus();
        ui::abort();
    };
    if (rdbChaveAcessoCteTomador->checked() && colunaSubstituicaoVazia(field("CTESUB_CH_ACESSO_CTE")))
        refuseAt(
            QStringLiteral("Atenção! Foi marcada a opção de Chave de CTe substituto Emitido pelo Tomador e o mesmo "
                           "não foi preenchido! Por Favor verifique!"),
            dbeChaveAcessoCteEmitidoTomador);
    if (rdbChaveAcessoNfeTomador->checked() && colunaSubstituicaoVazia(field("CTESUB_CH_ACESSO_NFE")))
        refuseAt(QStringLiteral("Atenção! Foi marcada a opção de Chave de NFe Emitido pelo Tomador e o mesmo não foi "
                                "preenchido! Por Favor verifique!"),
                 dbeChaveAcessoNfeEmitidoTomador);
    if (rdbInfNfeCteTomador->checked()) {
        // The sub-series is left out, so it may stay empty. A value of 0 counts as filled, because
        // its text contains a digit.
        for (const char* column : {"CTESUB_CNPJ", "CTESUB_MODELO_DOCUMENTO", "CTESUB_SERIE", "CTESUB_NUMERO_DOCUMENTO",
                                   "CTESUB_DATA_EMISSAO", "CTESUB_VALOR_DOCUMENTO"})
            if (colunaSubstituicaoVazia(field(column)))
                refuseAt(QStringLiteral("Atenção! Foi marcada a opção de Informações NF ou CT emitido pelo Tomador as "
                                        "informações não foram preenchidas! Por Favor verifique!"),
                         nullptr);
    }
}

} // namespace cte
