/*
 * Lets the user choose a group and a field of the CTe and enter the new value beside the current
 * one, as one item of a correction letter. The constructor builds the panels for the different
 * kinds of value, and the chosen group's text then decides which search and which check the two
 * code edits use. FormShow takes the CTe's key and issue date from the register form and starts
 * the first group selection, so the searches depend on it having run. Saving first runs the
 * pending exit check, then stores the item and closes.
 */
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item.h"
#include "cte/correction/tf_carta_correcao_eletronica_cte.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item_sql.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item_veiculo_sql.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/calc_edit.h"
#include "platform/ui/check_box.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/group_box.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/placed_panel.h"
#include "platform/ui/speed_button.h"

namespace cte {

// Null except while the letter editor's abrirEditorItem has an item editor open; that method sets
// it and clears it again.
TF_CartaCorrecaoEletronicaDetalheCTeItem* F_CartaCorrecaoEletronicaDetalheCTeItem = nullptr;

namespace {

// The default Client alignment suits panels that fill their group box; rows pass Top, and panels
// placed by a flow pass None.
ui::Panel* painel(ui::Control* parent, const QString& name, ui::Align align = ui::Align::Client)
{
    auto* p = new ui::Panel(parent, name);
    p->setAlign(align);
    p->setBevelOuter(ui::Bevel::None);
    return p;
}

ui::CalcEdit* editCodigo(ui::Control* parent, const QString& name)
{
    auto* e = new ui::CalcEdit(parent, name);
    // Codes are shown without a thousands separator, unlike the numeric value edits, which use
    // ",0": code 12345 stays 12345.
    e->setDisplayFormat(QStringLiteral("0"));
    return e;
}

// A code's row: its label, its numeric edit and its search button ("lbl", "edt", "btnPesquisa" + name).
ui::PlacedPanel* filtroCodigo(ui::GroupBox* g, const QString& nome, const QString& campo, ui::Label*& rotulo,
                              ui::CalcEdit*& edit, ui::SpeedButton*& botao)
{
    // The label, edit and button are returned through references to the form's pointers, which are
    // unset until this has run.
    auto* p = new ui::PlacedPanel(g, nome);
    p->setBevelOuter(ui::Bevel::None);
    p->setAlign(ui::Align::Top);
    // The height leaves room for a second line under the code: the current side puts a check box
    // at 32 with height 21, ending at 53 of 56. The new side keeps the same height, so the panels
    // below start level in both boxes.
    p->setHeight(56);
    rotulo = new ui::Label(p, QStringLiteral("lbl") + campo, QStringLiteral("Código"));
    edit = editCodigo(p, QStringLiteral("edt") + campo);
    botao = new ui::SpeedButton(p, QStringLiteral("btnPesquisa") + campo, QStringLiteral("..."));
    rotulo->setFocusControl(edit);
    ui::place(rotulo, 8, 8, rotulo->sizeHint().width(), 21);
    ui::place(edit, 60, 6, 90, 23);
    ui::place(botao, 153, 6, 23, 23);
    return p;
}

// A simple value edit on its own panel ("pnlCampo" + kind, "edtCampo" + kind).
template <class E>
E* campoSimples(ui::GroupBox* g, const QString& tipo, ui::Panel*& p)
{
    p = painel(g, QStringLiteral("pnlCampo") + tipo);
    auto* e = new E(p, QStringLiteral("edtCampo") + tipo);
    e->setAlign(ui::Align::Top);
    return e;
}

} // namespace

// The register form is reached through the letter editor passed in, so both must outlive this
// form. The queries are only given their statements here; Q_Grupo is opened later, by FormShow or
// by abrirEditorItem.
TF_CartaCorrecaoEletronicaDetalheCTeItem::TF_CartaCorrecaoEletronicaDetalheCTeItem(
    TF_CartaCorrecaoEletronicaDetalheCTe& carta)
    : frame::TF_DetailGrid5(nullptr, QStringLiteral("F_CartaCorrecaoEletronicaDetalheCTeItem"))
    , F_CartaCorrecaoEletronicaDetalheCTe(carta)
    , F_CartaCorrecaoEletronicaCTe(carta.F_CartaCorrecaoEletronicaCTe)
{
    setCaption(QStringLiteral("Carta de Correcao Eletrônica CTe Item"));
    Q_Grupo = add(new db::Query(QStringLiteral("Q_Grupo"), QStringLiteral("Data_Base")));
    Q_Grupo->setSql(cce_item_sql::grupos());
    DS_Grupo = add(new db::DataSource(QStringLiteral("DS_Grupo"), Q_Grupo));
    Q_Tags = add(new db::Query(QStringLiteral("Q_Tags"), QStringLiteral("Data_Base")));
    Q_Tags->setSql(cce_item_sql::tags());
    DS_Tags = add(new db::DataSource(QStringLiteral("DS_Tags"), Q_Tags));

    // "&Grava" (Ctrl+S) and "&Sair" (Esc); no "&Novo"
    B_Novo->setVisible(false);
    Novo1->setEnabled(false);

    pnlGrupo = painel(this, QStringLiteral("pnlGrupo"), ui::Align::Top);
    pnlGrupo->setFlow(ui::Flow::Horizontal);
    lblGrupo = new ui::Label(pnlGrupo, QStringLiteral("lblGrupo"), QStringLiteral("Grupo"));
    cbGrupo = new ui::DBLookupComboBox(pnlGrupo, QStringLiteral("cbGrupo"));
    cbGrupo->setListSource(DS_Grupo);
    // Key and displayed text are the same field, so the key is the group's name itself. The
    // searches and exit checks compare that name with literals such as "Veículo", accents
    // included; a group renamed in the catalogue would no longer match them.
    cbGrupo->setKeyField(QStringLiteral("GRUPO_CTE"));
    cbGrupo->setListField(QStringLiteral("GRUPO_CTE"));
    cbGrupo->setWidth(230);
    lblGrupo->setFocusControl(cbGrupo);
    pnlCampos = painel(pnlGrupo, QStringLiteral("pnlCampos"), ui::Align::None);
    pnlCampos->setFlow(ui::Flow::Horizontal);
    pnlCampos->setMargins(0);
    lblCampo = new ui::Label(pnlCampos, QStringLiteral("lblCampo"), QStringLiteral("Campo"));
    cbCampo = new ui::DBLookupComboBox(pnlCampos, QStringLiteral("cbCampo"));
    cbCampo->setListSource(DS_Tags);
    // Unlike the group, a field is keyed by its identifier and shown by its description.
    cbCampo->setKeyField(QStringLiteral("ID_TAG_CCE_CTE"));
    cbCampo->setListField(QStringLiteral("DESCRICAO"));
    cbCampo->setWidth(300);
    lblCampo->setFocusControl(cbCampo);
    pnlGrupo->addSpace();
    // These run when the user closes a drop-down list. FormShow sets the group from code and
    // therefore calls selecionaGrupoCCe() itself.
    cbGrupo->onCloseUp = [this] { selecionaGrupoCCe(); };
    cbCampo->onCloseUp = [this] { configuraCampoCCe(); };

    // The builders must run before the handlers are attached below: construirCampoComposto()
    // creates edtValorAtual, edtNovoValor and their search buttons, and until then those pointers
    // are not set.
    construirCampoSimples();
    construirCampoComposto();
    construirGruposVeiculo();
    construirGruposSeguroDocumento();
    construirEnderecoTipoServico();

    // F3 in a code edit searches, whether or not its button is enabled
    edtValorAtual->onKeyDown = [this](int& key, ui::ShiftState) {
        if (key == ui::VK_F3)
            btnPesquisaValorAtualClick();
    };
    edtNovoValor->onKeyDown = [this](int& key, ui::ShiftState) {
        if (key == ui::VK_F3)
            btnPesquisaNovoValorClick();
    };
    btnPesquisaValorAtual->onClick = [this] { btnPesquisaValorAtualClick(); };
    btnPesquisaNovoValor->onClick = [this] { btnPesquisaNovoValorClick(); };
    // Enter and exit work as a pair on the current code: the first keeps the value as it was, the
    // second checks what it has become. The new code has an exit check alone.
    edtValorAtual->onEnter = [this] { edtValorAtualEnter(); };
    edtValorAtual->onExit = [this] { edtValorAtualExit(); };
    edtNovoValor->onExit = [this] { edtNovoValorExit(); };

    setActiveControl(cbGrupo);
    setSize(760, 250);
}

// Builds four kinds of edit, for characters, numbers, dates and long text, once for the current
// value and once for the new one.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::construirCampoSimples()
{
    pnlCampoSimples = painel(this, QStringLiteral("pnlCampoSimples"));
    pnlCampoSimples->setFlow(ui::Flow::Horizontal);
    grpSimplesAtual = new ui::GroupBox(pnlCampoSimples, QStringLiteral("grpSimplesAtual"), QStringLiteral("Atual"));
    grpSimplesAtual->setAlign(ui::Align::Left);
    grpSimplesAtual->setWidth(370);
    grpSimplesNovo = new ui::GroupBox(pnlCampoSimples, QStringLiteral("grpSimplesNovo"), QStringLiteral("Novo Valor"));
    grpSimplesNovo->setAlign(ui::Align::Client);

    // The first pass fills the left box and the second the right one. With s "Atual", the kind
    // "Caracter" gives the names pnlCampoCaracterAtual and edtCampoCaracterAtual; with "Novo" it
    // gives the matching pair on the other side.
    for (const bool atual : {true, false}) {
        ui::GroupBox* g = atual ? grpSimplesAtual : grpSimplesNovo;
        const QString s = atual ? QStringLiteral("Atual") : QStringLiteral("Novo");
        // References to the member pointers, so that assigning c, n, d and t below sets the form's
        // own fields; plain copies would leave those unset.
        ui::Edit*& c = atual ? edtCampoCaracterAtual : edtCampoCaracterNovo;
        ui::CalcEdit*& n = atual ? edtCampoNumericoAtual : edtCampoNumericoNovo;
        ui::DateEdit*& d = atual ? edtCampoDataAtual : edtCampoDataNovo;
        ui::Memo*& t = atual ? edtCampoTextoAtual : edtCampoTextoNovo;
        c = campoSimples<ui::Edit>(g, QStringLiteral("Caracter") + s,
                                   atual ? pnlCampoCaracterAtual : pnlCampoCaracterNovo);
        n = campoSimples<ui::CalcEdit>(g, QStringLiteral("Numerico") + s,
                                       atual ? pnlCampoNumericoAtual : pnlCampoNumericoNovo);
        n->setDisplayFormat(QStringLiteral(",0"));
        d = campoSimples<ui::DateEdit>(g, QStringLiteral("Data") + s, atual ? pnlCampoDataAtual : pnlCampoDataNovo);
        d->setWidth(110);
        t = campoSimples<ui::Memo>(g, QStringLiteral("Texto") + s, atual ? pnlCampoTextoAtual : pnlCampoTextoNovo);
        // campoSimples() aligned the memo at the top like the single-line edits; it is changed
        // here to fill its panel.
        t->setAlign(ui::Align::Client);
        t->setMaxLength(500);
        t->setWordWrap(true);
        // The current value can be read but not typed over; the same edits on the new side accept
        // input.
        for (ui::Control* e : std::initializer_list<ui::Control*>{c, n, d, t})
            e->setReadOnly(atual);
    }
}

// Builds the frame for groups chosen by code: a code row at the top of each box and, under it, the
// area for the details of the group.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::construirCampoComposto()
{
    pnlCampoComposto = painel(this, QStringLiteral("pnlCampoComposto"));
    pnlCampoComposto->setFlow(ui::Flow::Horizontal);
    grpCompostoAtual = new ui::GroupBox(pnlCampoComposto, QStringLiteral("grpCompostoAtual"), QStringLiteral("Atual"));
    grpCompostoAtual->setAlign(ui::Align::Left);
    grpCompostoAtual->setWidth(370);
    grpCompostoNovo =
        new ui::GroupBox(pnlCampoComposto, QStringLiteral("grpCompostoNovo"), QStringLiteral("Novo Valor"));
    grpCompostoNovo->setAlign(ui::Align::Client);

    pnlFiltroCodigoAtual =
        filtroCodigo(grpCompostoAtual, QStringLiteral("pnlFiltroCodigoAtual"), QStringLiteral("ValorAtual"),
                     lblValorAtual, edtValorAtual, btnPesquisaValorAtual);
    // Stands in the current side's code row alone; the new side has no counterpart.
    ckbInserirNovoVeiculo = new ui::CheckBox(pnlFiltroCodigoAtual, QStringLiteral("ckbInserirNovoVeiculo"),
                                             QStringLiteral("Inserir Novo Veículo"));
    ui::place(ckbInserirNovoVeiculo, 8, 32, 200, 21);
    pnlFiltroNovoCodigo = filtroCodigo(grpCompostoNovo, QStringLiteral("pnlFiltroNovoCodigo"),
                                       QStringLiteral("NovoValor"), lblNovoValor, edtNovoValor, btnPesquisaNovoValor);

    // The table holds the addresses of the panel pointers, so the loop can create the panels and
    // set the members. Both names are written out because they follow no single pattern:
    // pnlVeiculoNovo, but pnlNovoLocal. A new group needs one more row here.
    const struct {
        ui::Panel** atual;
        const char* nomeAtual;
        ui::Panel** novo;
        const char* nomeNovo;
    } grupos[] = {
        {&pnlVeiculoAtual, "pnlVeiculoAtual", &pnlVeiculoNovo, "pnlVeiculoNovo"},
        {&pnlMotoristaAtual, "pnlMotoristaAtual", &pnlMotoristaNovo, "pnlMotoristaNovo"},
        {&pnlSeguroAtual, "pnlSeguroAtual", &pnlSeguroNovo, "pnlSeguroNovo"},
        {&pnlDocumentoAtual, "pnlDocumentoAtual", &pnlDocumentoNovo, "pnlDocumentoNovo"},
        {&pnlDocumentoNFeAtual, "pnlDocumentoNFeAtual", &pnlDocumentoNFeNovo, "pnlDocumentoNFeNovo"},
        {&pnlLocalAtual, "pnlLocalAtual", &pnlNovoLocal, "pnlNovoLocal"},
        {&pnlEnderecoAtual, "pnlEnderecoAtual", &pnlEnderecoNovo, "pnlEnderecoNovo"},
        {&pnlTipoServicoAtual, "pnlTipoServicoAtual", &pnlTipoServicoNovo, "pnlTipoServicoNovo"},
    };
    // The panels of a box are all aligned to the same remaining area, so their visibility has to
    // be switched by group for one of them to have the space to itself.
    for (const auto& g : grupos) {
        *g.atual = painel(grpCompostoAtual, QLatin1String(g.nomeAtual));
        *g.novo = painel(grpCompostoNovo, QLatin1String(g.nomeNovo));
    }
}

// The CTe's key and date are copied into members for the searches and checks that follow, so the
// register's Q_CTe must already stand on the right CTe.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::FormShow()
{
    TF_DetailGrid5::FormShow();
    db::Query& cte = *F_CartaCorrecaoEletronicaCTe.Q_CTe;
    vIdCTe = cte.fieldByName(QStringLiteral("ID_CTE")).asFloat();
    vDataEmissaoCTe = cte.fieldByName(QStringLiteral("DATA_EMISSAO")).asDate();
    // An open Q_Grupo is left alone because abrirEditorItem may have moved it to the group the
    // user has to add. Opening it again would lose that position and the combo would start on
    // another group.
    if (!Q_Grupo->active())
        Q_Grupo->open();
    cbGrupo->setKeyValue(Q_Grupo->fieldByName(QStringLiteral("GRUPO_CTE")).value());
    // Called after the key is set, since the selection works from the group shown in the combo.
    selecionaGrupoCCe();
}

void TF_CartaCorrecaoEletronicaDetalheCTeItem::B_GravaClick()
{
    // As the base editor's "&Grava": a code typed and not yet left is checked (and may refuse) first.
    ExecutaOnExit();
    // No result is tested here, so B_SairClick() follows whenever gravaItemCCe() returns. A
    // refusal inside it can keep the editor open only by leaving through an exception, and the
    // same holds for the exit check above.
    gravaItemCCe();
    B_SairClick();
}

// Empty on purpose: the base's new row has no place in this editor, whose button is hidden and
// whose menu entry is disabled.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::B_NovoClick() { }

// Focus goes to the edit before the value is written, so that its enter handler can still record
// the old code. With 10 in the edit and 25 found, ValorAtualOLD keeps 10 when the exit check sees
// 25. A null result leaves the edit as it was.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::btnPesquisa(const QString& SQL, ui::CalcEdit* edit, bool executaSaida)
{
    const QVariant valor = frame::F_PesquisaGlobal5->Open(SQL, 1, 2, 3, frame::pgWordSearch, QString());
    if (edit->canFocus())
        edit->setFocus();
    if (valor.isNull())
        return;
    edit->setValue(valor.toDouble());
    // Writing the value does not move the focus away, so the exit handler is called directly to
    // load the details at once. It can run again when the user really leaves the edit, so exit
    // handlers must stand being repeated for the same code.
    if (executaSaida && edit->onExit)
        edit->onExit();
}

// The searches of the code edits, per group.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::btnPesquisaValorAtualClick()
{
    const QString grupo = grupoAtual();
    // The key is held as a double, which is exact for whole numbers up to 2^53, so the conversion
    // loses nothing for keys in that range.
    const qint64 cte = qint64(vIdCTe);
    QString sql;
    if (grupo == QStringLiteral("Veículo"))
        sql = cce_item_sql::pesquisaVeiculoAtual(cte);
    else if (grupo == QStringLiteral("Motorista"))
        sql = cce_item_sql::pesquisaMotoristaAtual(cte);
    else if (grupo == QStringLiteral("Seguro"))
        sql = cce_item_sql::pesquisaSeguroAtual(cte);
    else if (grupo == QStringLiteral("Documentos"))
        sql = cce_item_sql::pesquisaDocumentoAtual(cte, documentoNFe());
    else if (cce_item::grupoLocal(grupo))
        sql = cce_item_sql::pesquisaCidade();
    // A group without a search leaves sql empty, and then neither the button nor F3 opens
    // anything.
    if (!sql.isEmpty())
        btnPesquisa(sql, edtValorAtual, true);
}

void TF_CartaCorrecaoEletronicaDetalheCTeItem::btnPesquisaNovoValorClick()
{
    // Insurance and document groups have no branch here or in edtNovoValorExit(), so for them this
    // edit neither searches nor checks. The search for a new vehicle or driver takes no CTe key,
    // unlike that for the current one, which is tied to the CTe.
    const QString grupo = grupoAtual();
    QString sql;
    if (grupo == QStringLiteral("Veículo"))
        sql = cce_item_sql::pesquisaNovoVeiculo();
    else if (grupo == QStringLiteral("Motorista"))
        sql = cce_item_sql::pesquisaNovoMotorista();
    else if (cce_item::grupoLocal(grupo))
        sql = cce_item_sql::pesquisaCidade();
    if (!sql.isEmpty())
        btnPesquisa(sql, edtNovoValor, true);
}

// Keeps the code as it was on entry, so that the exit checks can tell what it was before the user
// changed it.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::edtValorAtualEnter() { ValorAtualOLD = edtValorAtual->value(); }

// The loads and checks of the current and the new code, per group.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::edtValorAtualExit()
{
    // The group is read at the moment of leaving, not when the code was typed. A group that
    // matches no branch gets no check, so a new group with a code needs a branch here as well as
    // in the search.
    const QString grupo = grupoAtual();
    if (grupo == QStringLiteral("Veículo"))
        veiculoAtualExit();
    else if (grupo == QStringLiteral("Motorista"))
        motoristaAtualExit();
    else if (grupo == QStringLiteral("Seguro"))
        seguroAtualExit();
    else if (grupo == QStringLiteral("Documentos"))
        documentoAtualExit();
    else if (cce_item::grupoLocal(grupo))
        localExit(true);
}

void TF_CartaCorrecaoEletronicaDetalheCTeItem::edtNovoValorExit()
{
    // The place groups share localExit() for both sides; the argument tells them apart, true for
    // the current place and false for the new one.
    const QString grupo = grupoAtual();
    if (grupo == QStringLiteral("Veículo"))
        novoVeiculoExit();
    else if (grupo == QStringLiteral("Motorista"))
        novoMotoristaExit();
    else if (cce_item::grupoLocal(grupo))
        localExit(false);
}

} // namespace cte
