// The slip tabs of the modality window: one family of handlers over the table of the tabs' controls.
#include "finance/banks/tf_banco.h"
#include "finance/banks/tipo_codbar.h"
#include "finance/common/bank_lookup.h"
#include "finance/common/campos_editor.h"
#include "finance/payable/modality/codigo_barras_boleto.h"
#include "finance/payable/modality/formas_lancamento.h"
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "finance/slips/engine/codigo_barras.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include <set>
#include <stdexcept>

namespace finance {

// The controls of one slip tab and what it checks.
struct AbaBoletoCampos {
    // Key of the row: compared exactly, case included, so "tabSafra" and "TabSafra" would be
    // different tabs. The remaining strings are control names, used both to create the controls
    // and to find them again in the handlers.
    const char* aba;
    const char* codigo;
    const char* leiaute;
    // Label whose caption follows the chosen layout, see legendaLeiauteBoleto.
    const char* legenda;
    const char* tipo;
    const char* pesquisaTipo;
    const char* descricaoTipo;
    const char* bancoFavorecido;
    // Editor of the VALOR_CAMPO column of the slices grid, not of a column of the modality row.
    const char* valorGrade;
    const char* limpa;
    // Comma-separated payment forms whose code is verified when the field is left. With "31", as
    // on TabBradesco, a row of form 30 skips the check.
    const char* formasVerificadas;
    bool exigeBanco;   // Banrisul, Safra, Sofisa, Sicoob: the favoured bank comes before a code
    bool reportaTipo;  // a failing type look-up is reported (else ignored)
};

namespace {

using AbaBoleto = AbaBoletoCampos;

// One row per slip tab. Adding a tab here also makes abaBoletoAtual accept it, but it gets its own
// bank search only if pesquisaBancoBoletoProprio lists it too.
const AbaBoleto kAbasBoleto[] = {
    {"TabBrasil", "edtCodBarBB", "rgTipoLayoutBB", "lblCodBarBB", "dbtTipoCodBarBB", "psqTipoCodBarBB",
     "lblTipoCodBarBB", "dbtCodBancoFornBB", "dbeCampoBoletoBB", "btnApagaCodBarBB", "30, 31", false, false},
    {"TabSantander", "edtCodBarSantander", "rgTipoLayoutSantander", "lblCodBarSantander", "dbtTipoCodBarSantander",
     "psqTipoCodBarSantander", "lblTipoCodBarSantander", "dbtCodBancoFornSantander", "dbeCampoBoletoSantander",
     "SpeedButton23", "11, 30, 31", false, false},
    {"tabBanrisul", "edtBanrisulCodBarraTT", "rgpBanrisulTipoLayout", "lblBanrisulCodBarras",
     "edtBanrisulTipoCodBarraTT", "btnBanrisulTipoCodigoBarra", "LblTipoCodigoBarraBanrisul",
     "edtBanrisulBancoFornecedorTT", "edtBanrisulCampoCodBarraTT", "btnBanrisulCodBarraLimpa", "30, 31", true, true},
    {"TabBradesco", "ed_Codigo_Barra", "rg_Linha_Barra", "lb_Linha_Barra", "dbtTipoCodBar", "psqTipoCodBar",
     "lblTipoCodBar", "edBanco", "dbeCampoBoletoBrd", "SpeedButton1", "31", false, false},
    {"TabBradescoCNAB240", "edtCodBarBradesco", "rgTipoLayoutBradesco", "Label230", "dbtTipoCodBarBradesco",
     "psqTipoCodBarbradesco", "lblTipoCodBarBradesco", "dbtCodBancoFornBradesco", "DBEdit157", "SpeedButton26",
     "19, 30, 31", false, false},
    {"TabItau", "edtCodBarItau", "rgTipoLayoutItau", "lblCodBarItau", "dbtTipoCodBarItau", "psqTipoCodBarItau",
     "lblTipoCodBarItau", "dbtCodBancoFornItau", "dbeCampoBoletoItau", "SpeedButton22", "13, 19, 28, 30, 31", false,
     false},
    {"TabReal", "edtCodBarReal", "rgTipoLayoutReal", "lblCodBarReal", "dbtTipoCodBarReal", "psqTipoCodBarReal",
     "lblTipoCodBarReal", "dbtCodBancoFornReal", "dbeCampoBoletoReal", "SpeedButton16", "30, 31", false, false},
    {"TabHSBC", "edtCodBarHSBC", "rgTipoLayoutHSBC", "Label20", "dbtTipoCodBarHSBC", "psqTipoCodBarHSBC",
     "lblTipoCodBarHSBC", "DBEdit13", "dbeCampoBoletoHSBC", "SpeedButton12", "31", false, false},
    {"TabUnibanco", "edtCodBarUnb", "rgTipoLayoutUnb", "lblCodBarUnb", "dbtTipoCodBarUnb", "psqTipoCodBarUnb",
     "lblTipoCodBarUnb", "dbtCodBancoFornUnb", "dbeCampoBoletoUnb", "SpeedButton18", "30, 31", false, false},
    {"tabSafra", "edtSafraCodBarraTT", "rgpSafraTipoLayout", "lblSafraCodBarras", "edtSafraTipoCodBarraTT",
     "btnSafraTipoCodigoBarra", "LblTipoCodigoBarraSafra", "edtSafraBancoFornecedorTT", "edtSafraCampoCodBarraTT",
     "btnSafraCodBarraLimpa", "CAB, COB", true, true},
    {"tabSofisa", "edtSofisaCodBarraTT", "rgpSofisaTipoLayout", "lblSofisaCodBarras", "edtSofisaTipoCodBarraTT",
     "btnSofisaTipoCodigoBarra", "LblTipoCodigoBarraSofisa", "edtSofisaBancoFornecedorTT", "edtSofisaCampoCodBarraTT",
     "btnSofisaCodBarraLimpa", "30, 31", true, true},
    {"TabCitibank", "edtCodBarCtb", "rgTipoLayoutCtb", "lblCodBarCtb", "dbtTipoCodBarCtb", "psqTipoCodBarCtb",
     "lblTipoCodBarCtb", "dbtCodBancoFornCtb", "dbeCampoBoletouCtb", "SpeedButton20", "081", false, false},
    {"TbSSicoob", "EdtCodBarraSicoob", "RdGTipoLayoutSicoob", "Label296", "DBEdTipoCodBarSicoob",
     "SpBTipoCodigoBarraSicoob", "LblTipoCodigoBarraSicoob", "DBEdtCodBancoFornSicoob", "DBEdit184",
     "SpBCodigoBarraSicoob", "30, 31", true, true},
};

// Returns a pointer into the static table, so it never expires and must not be freed. Null means
// that the tab is no slip tab, which some callers use as their test.
const AbaBoleto* abaBoleto(const QString& aba)
{
    for (const AbaBoleto& a : kAbasBoleto)
        if (aba == QLatin1String(a.aba))
            return &a;
    return nullptr;
}

// The slip tabs whose favoured-bank field is this entry's own: the bank's name beside it, a search (named by
// the tab's own name where it has one), and on leaving the bank's default bar-code type (the other tabs' bank
// fields belong to their tabs' rules). "" for another tab.
QString pesquisaBancoBoletoProprio(const QString& aba)
{
    // A null second name means that the button's name is built from the tab's: TabHSBC gives
    // "psqBancoBoletoTabHSBC", while TabItau keeps "psqBancoItau". The four tabs left out are the
    // ones with exigeBanco set.
    const std::pair<const char*, const char*> proprias[] = {
        {"TabBradesco", nullptr},      {"TabHSBC", nullptr},          {"TabBrasil", nullptr},
        {"TabReal", nullptr},          {"TabUnibanco", nullptr},      {"TabCitibank", "psqBancoCtb"},
        {"TabItau", "psqBancoItau"},   {"TabSantander", "psqBancoSantander"},
        {"TabBradescoCNAB240", "psqBancoBradesco1"},
    };
    for (const auto& [nome, pesquisa] : proprias)
        if (aba == QLatin1String(nome))
            return pesquisa ? QLatin1String(pesquisa) : QStringLiteral("psqBancoBoleto") + aba;
    return {};
}

const QString kAdvertenciaBoleto = QStringLiteral(".:: Advertência ::.");
const QString kInformeBancoBoleto = QStringLiteral("Informe o banco do fornecedor/pagamento para continuar!");

} // namespace

// Builds one tab's controls from its table row, top to bottom, and wires their events. The name
// must be a key of kAbasBoleto, since the row is used without a test. Each handler captures the
// tab's name by value and looks the row up again when it runs, so one set of methods serves all
// the tabs.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaBoleto(ui::Container* pai, const char* nomeAba)
{
    const AbaBoleto* a = abaBoleto(QLatin1String(nomeAba));
    const QString aba = QLatin1String(nomeAba);
    auto* legenda = new ui::Label(pai, QLatin1String(a->legenda), QStringLiteral("Código de Barra"));
    legenda->setWidth(130);
    auto* codigo = new ui::Edit(pai, QLatin1String(a->codigo));
    // A boleto's typed line has 47 digits and its bar code 44, so the limit fits the longer of the
    // two layouts.
    codigo->setMaxLength(47);
    codigo->setWidth(380);
    codigo->onExit = [this, aba] { codigoBoletoExit(aba); };
    codigo->onKeyDown = [this, aba](int& key, ui::ShiftState) { codigoBoletoKeyDown(aba, key); };
    auto* limpa = new ui::SpeedButton(pai, QLatin1String(a->limpa), QStringLiteral("X"));
    limpa->setWidth(24);
    limpa->setHint(QStringLiteral("Limpar"));
    limpa->onClick = [this, aba] { limpaCodigoBoletoClick(aba); };
    // The layout group may already exist on the form. It is then reused, and its caption, items
    // and handler are set below just as for a new one.
    auto* leiaute = find<ui::RadioGroup>(QLatin1String(a->leiaute));
    if (!leiaute) {
        leiaute = new ui::RadioGroup(pai, QLatin1String(a->leiaute), QStringLiteral(" Tipo Lay-Out "));
        leiaute->setColumns(2);
    }
    leiaute->setCaption(QStringLiteral(" Tipo Lay-Out "));
    // The order matters: index 0 is the bar code and index 1 the typed line, and the handlers test
    // these numbers as well as passing them to fatiasTipoCodBar.
    leiaute->setItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    // Set before onClick is attached, so that building a new group cannot run leiauteBoletoClick
    // while the rest of the tab is still missing.
    leiaute->setItemIndex(0);
    leiaute->onClick = [this, aba] { leiauteBoletoClick(aba); };
    pai->addSpace();
    pai->newRow();
    rotuloCampo(pai, (QByteArray("lblBancoBoleto") + nomeAba).constData(), QStringLiteral("Banco"), 130);
    auto* banco = find<ui::DBEdit>(QLatin1String(a->bancoFavorecido));
    // Remembers whether the bank field was made here. A field found ready-made keeps the exit and
    // key handlers it has; only a new one gets those below.
    const bool bancoCriado = !banco;
    if (bancoCriado)
        banco = campoEdit(pai, a->bancoFavorecido, "CODIGO_BANCO_FORNECEDOR", DS_Titulo_Modalidade, 60);
    if (const QString nomePesquisa = pesquisaBancoBoletoProprio(aba); !nomePesquisa.isEmpty()) {
        auto* pesquisaBanco = new ui::SpeedButton(pai, nomePesquisa, QStringLiteral("..."));
        pesquisaBanco->setWidth(24);
        pesquisaBanco->setHint(QStringLiteral("Pesquisa Banco"));
        pesquisaBanco->onClick = [this, aba] { pesquisaBancoBoletoClick(aba); };
        (new ui::Label(pai, QStringLiteral("lblNomeBancoBoleto") + aba, QString()))->setWidth(200);
        if (bancoCriado) {
            banco->onExit = [this, aba] { bancoBoletoExit(aba); };
            // F3 on the slip bank of Banco do Brasil, Real, Unibanco, CitiBank, Itaú, Santander and Bradesco
            // CNAB 240 only while the field is enabled.
            const bool soHabilitado = aba != QLatin1String("TabBradesco") && aba != QLatin1String("TabHSBC");
            banco->onKeyDown = [banco, pesquisaBanco, soHabilitado](int& key, ui::ShiftState) {
                if (!soHabilitado || banco->enabled())
                    frame::runSearchOnF3(key, pesquisaBanco);
            };
        }
    }
    auto* cadastro = new ui::SpeedButton(pai, QStringLiteral("btnCadastrarBancos") + aba, QStringLiteral("Cadastrar Bancos"));
    cadastro->setHint(QStringLiteral("Cadastrar Bancos"));
    cadastro->onClick = [this] { AbreCadastroBancos(this); };
    criaIndicadorLeitor(pai, aba, 0);
    pai->addSpace();
    pai->newRow();
    rotuloCampo(pai, (QByteArray("lblTipoBoleto") + nomeAba).constData(), QStringLiteral("Tipo CodBar"), 80);
    auto* tipo = campoEdit(pai, a->tipo, "ID_TIPO_CODBAR", DS_Titulo_Modalidade, 60);
    // Leaving the type refreshes both its description and the slices grid, because the type
    // decides how the code is cut.
    tipo->onExit = [this, aba] { tipoCodBarExit(aba); };
    auto* pesquisa = new ui::SpeedButton(pai, QLatin1String(a->pesquisaTipo), QStringLiteral("..."));
    pesquisa->setWidth(24);
    pesquisa->setHint(QStringLiteral("Pesquisa Banco"));
    pesquisa->onClick = [this, aba] { pesquisaTipoCodBarClick(aba); };
    // F3 clicks the search: on BB while the type field is enabled, on Banrisul, Safra and Sofisa while the
    // button is visible, on the others while it is enabled; Sicoob's type field has no key handler.
    if (aba == QLatin1String("TabBrasil"))
        tipo->onKeyDown = [tipo, pesquisa](int& key, ui::ShiftState) {
            if (key == ui::VK_F3 && tipo->enabled())
                pesquisa->click();
        };
    else if (aba == QLatin1String("tabBanrisul") || aba == QLatin1String("tabSafra") || aba == QLatin1String("tabSofisa"))
        tipo->onKeyDown = [pesquisa](int& key, ui::ShiftState) {
            if (key == ui::VK_F3 && pesquisa->visible())
                pesquisa->click();
        };
    else if (aba != QLatin1String("TbSSicoob"))
        tipo->onKeyDown = [pesquisa](int& key, ui::ShiftState) {
            if (key == ui::VK_F3 && pesquisa->enabled())
                pesquisa->click();
        };
    auto* descricao = new ui::Label(pai, QLatin1String(a->descricaoTipo), QString());
    descricao->setWidth(260);
    pai->addSpace();
    pai->newRow();
    auto* grade = new ui::DBGrid(pai, QStringLiteral("grdCamposBoleto") + aba);
    // Grid and value editor share DS_Grid, so the editor works on the row selected in the grid.
    // The grid itself is read-only, which leaves the editor as the place to change a value.
    grade->setDataSource(DS_Grid);
    grade->setEditing(false);
    grade->addColumn(QStringLiteral("DESCRICAO_CAMPO"), QStringLiteral("Campo"))->setWidth(300);
    grade->addColumn(QStringLiteral("VALOR_CAMPO"), QStringLiteral("Valor"))->setWidth(200);
    grade->setHeight(120);
    grade->setWidth(520);
    auto* valor = new ui::DBEdit(pai, QLatin1String(a->valorGrade));
    valor->setDataSource(DS_Grid);
    valor->setDataField(QStringLiteral("VALOR_CAMPO"));
    valor->setWidth(200);
    // False copies just the selected slice back to the modality row.
    valor->onExit = [this] { SetaValorCampoBoleto(false); };
    pai->addSpace();
    pai->newRow();
}

// Finds the tab from the bank of the current modality row and the leiaute_pagfor setting, not from
// what is on screen. SetarCodBarraBoleto and MontaGridCamposBoleto take no tab and rely on this;
// an empty result makes them do nothing.
QString TF_Titulo_Pagar_Detalhe_Modalidade::abaBoletoAtual() const
{
    const QString aba = abaDoBanco(int(linha().fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger()),
                                   leiaute_pagfor);
    return abaBoleto(aba) ? aba : QString();
}

// Turns the code in the tab's field into columns of the modality row: reads it, cuts it by the
// type's slices, stores the pieces, clears the leftovers, stores the whole code in both notations
// and redraws the grid. The order keeps a text that is too short from touching the row.
void TF_Titulo_Pagar_Detalhe_Modalidade::SetarCodBarraBoleto()
{
    const AbaBoleto* a = abaBoleto(abaBoletoAtual());
    if (!a)
        return;
    const QString texto = find<ui::Edit>(QLatin1String(a->codigo))->text();
    if (texto.isEmpty() || texto == QLatin1String("!"))
        return;
    // With no layout chosen the index is -1, which becomes 0, the bar code.
    const int leiaute = std::max(0, find<ui::RadioGroup>(QLatin1String(a->leiaute))->itemIndex());
    const QVariant tipo = linha().fieldByName(QStringLiteral("ID_TIPO_CODBAR")).value();
    // Both layouts' slices are loaded whichever one was typed: the reading needs them, and so does
    // the clearing of leftover columns further down.
    const std::vector<FatiaCodBar> fatiasBarra = fatiasTipoCodBar(tipo, 0), fatiasLinha = fatiasTipoCodBar(tipo, 1);
    const CodigoBoletoLido lido = leCodigoBoleto(fatiasBarra, fatiasLinha, texto, leiaute == 1);
    const DivisaoCodBar& d = lido.divisao;
    // Tested before edit(), so a code too short for its slices leaves the row's values and state
    // as they were. The abort also stops whatever called this method.
    if (d.insuficiente) {
        MontaGridCamposBoleto();
        ui::messageDlg(mensagemCodBarInsuficiente(d.maiorFim, int(texto.size())), ui::mtError, ui::mbOK);
        ui::abort();
    }
    db::Query& q = linha();
    if (q.state() != db::DatasetState::Insert && q.state() != db::DatasetState::Edit)
        q.edit();
    // When the pieces cannot be stored, the grid is rebuilt from the row, to show what it holds
    // now, and the abort skips both the clearing and the storing of the whole codes.
    if (!gravaPedacosCodBar(q, d.pedacos)) {
        MontaGridCamposBoleto();
        ui::abort();
    }
    // One code's set: a column of either layout's slices this code does not fill loses an earlier code's value.
    std::set<QString> escritos;
    // Names are compared trimmed and in upper case, so a slice called "Campo1 " and a piece called
    // "CAMPO1" count as one column and the value just written is not cleared.
    for (const PedacoCodBar& p : d.pedacos)
        escritos.insert(p.nomeCampo.trimmed().toUpper());
    for (const std::vector<FatiaCodBar>* fatias : {&fatiasBarra, &fatiasLinha})
        for (const FatiaCodBar& f : *fatias)
            if (!escritos.count(f.nomeCampo.trimmed().toUpper()))
                campoFatiaCodBar(q, f.nomeCampo).clear();
    // Both notations are kept so that leiauteBoletoClick can switch the display without reading
    // the code again. An empty one is stored as null, and a dataset without the column is passed
    // over.
    for (const auto& [nome, valor] : {std::pair{"CODIGO_BARRA_BOLETO", lido.codigoBarras},
                                      std::pair{"LINHA_DIGITAVEL_BOLETO", lido.linhaDigitavel}})
        if (db::Field* f = q.findField(QLatin1String(nome)))
            valor.isEmpty() ? f->clear() : f->setAsString(valor);
    MontaGridCamposBoleto();
}

// Rebuilds the slices grid from the type and the values of the modality row; that row is only
// read. Without a slip tab or a type it returns before closing the grid, so the old rows stay.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaGridCamposBoleto()
{
    const AbaBoleto* a = abaBoleto(abaBoletoAtual());
    db::Field& tipo = linha().fieldByName(QStringLiteral("ID_TIPO_CODBAR"));
    if (!a || tipo.asString().isEmpty())
        return;
    const int leiaute = std::max(0, find<ui::RadioGroup>(QLatin1String(a->leiaute))->itemIndex());
    const db::Field* barra = linha().findField(QStringLiteral("CODIGO_BARRA_BOLETO"));
    std::vector<std::pair<QString, QString>> pares;
    std::set<std::pair<QString, QString>> vistos;
    // The chosen layout's slices go first and the other's second: 1 - leiaute turns 0 into 1 and 1
    // into 0. The last argument tells whether a complete bar code of 44 characters is stored.
    for (const FatiaCodBar& f :
         fatiasVisiveis(fatiasTipoCodBar(tipo.value(), leiaute), fatiasTipoCodBar(tipo.value(), 1 - leiaute),
                        barra && barra->asString().size() == 44))
        if (vistos.insert({f.descricao, f.nomeCampo}).second)
            pares.push_back({f.descricao, f.nomeCampo});
    // While this is set, SetaValorCampoBoleto returns at once, so events raised by filling the
    // grid cannot write half-built rows back. The guard below lowers the flag on every way out,
    // exceptions included. It sets false, not the earlier value, so such sections must not be
    // nested.
    montandoGrade_ = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{montandoGrade_};
    // Closed even when there is nothing to show: a type without slices leaves an inactive grid,
    // which SetaValorCampoBoleto takes as nothing to copy.
    Q_Grid->close();
    if (pares.empty())
        return;
    Q_Grid->createDataSet();
    Q_Grid->emptyTable();
    // Rows added by the window itself pass the refusal of inserted rows.
    const auto recusa = Q_Grid->beforeInsert;
    Q_Grid->beforeInsert = nullptr;
    for (const auto& [descricao, nome] : pares) {
        Q_Grid->append();
        Q_Grid->fieldByName(QStringLiteral("DESCRICAO_CAMPO")).setAsString(descricao);
        Q_Grid->fieldByName(QStringLiteral("NOME_CAMPO")).setAsString(nome);
        // A slice with no column name, or one the row's dataset lacks, still gets a line, with a
        // single space as its value.
        db::Field* campo = nome.isEmpty() ? nullptr : linha().findField(nome);
        Q_Grid->fieldByName(QStringLiteral("VALOR_CAMPO")).setValue(campo ? textoCampoCodBar(*campo) : QStringLiteral(" "));
        Q_Grid->post();
    }
    Q_Grid->beforeInsert = recusa;
    Q_Grid->first();
}

// The way back from MontaGridCamposBoleto: copies grid values into the columns named by
// NOME_CAMPO. It works only if the modality row is already being inserted or edited and never
// opens the edit itself, so leaving the value editor while browsing does not change the row.
void TF_Titulo_Pagar_Detalhe_Modalidade::SetaValorCampoBoleto(bool todosCampos)
{
    db::Query& q = linha();
    if (q.state() != db::DatasetState::Insert && q.state() != db::DatasetState::Edit)
        return;
    if (montandoGrade_ || !Q_Grid->active() || Q_Grid->recordCount() == 0)
        return;
    // A change still open in the grid is posted before the value is read or the cursor moves to
    // another row.
    if (Q_Grid->state() == db::DatasetState::Edit)
        Q_Grid->post();
    const auto copia = [&] {
        // Copies the grid's current row; a slice without a column has nowhere to go and is
        // skipped.
        const QString nome = Q_Grid->fieldByName(QStringLiteral("NOME_CAMPO")).asString();
        if (nome.isEmpty())
            return;
        db::Field& campo = campoFatiaCodBar(q, nome);
        const QString valor = Q_Grid->fieldByName(QStringLiteral("VALOR_CAMPO")).value().toString();
        if (valor == QLatin1String(" "))
            campo.setValue(valor);
        else
            campo.setAsString(valor);
    };
    if (!todosCampos) {
        copia();
        return;
    }
    // The moves below would copy each row again through the grid's scroll events.
    montandoGrade_ = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{montandoGrade_};
    // Walks the whole grid and leaves the cursor at its end; the earlier position is not restored.
    for (Q_Grid->first(); !Q_Grid->eof(); Q_Grid->next())
        copia();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::bancoBoletoExit(const QString& aba)
{
    if (const AbaBoleto* a = abaBoleto(aba))
        saiBancoBoleto(aba, QLatin1String(a->bancoFavorecido), QStringLiteral("lblNomeBancoBoleto") + aba);
}

// Runs when the favoured bank is left or picked: shows its name, then decides whether the bar-code
// type must be replaced by the bank's default. The field and label names are parameters, so the
// rules do not depend on the table row. Each path but the early returns ends in tipoCodBarExit,
// which needs a bank.
void TF_Titulo_Pagar_Detalhe_Modalidade::saiBancoBoleto(const QString& aba, const QString& campo, const QString& rotulo)
{
    db::Query& q = linha();
    if (!q.active())
        return;
    const QVariant banco = q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).value();
    const QString texto = find<ui::DBEdit>(campo)->text().trimmed();
    // 1. the name beside the field, look-up errors ignored; Bradesco CNAB 240 refuses a bank it does not know
    QString nome;
    try {
        // A failed look-up leaves the name empty, the same as an unknown bank, so on Bradesco CNAB
        // 240 both are refused.
        nome = NomeBanco(banco).toString();
    } catch (const std::exception&) {
    }
    mostraLegenda(rotulo, nome);
    // The refusal comes before NovoCodBanco and the type are touched, so both keep their values
    // until a known bank is given.
    if (aba == QLatin1String("TabBradescoCNAB240") && !texto.isEmpty() && nome.isEmpty()) {
        ui::messageDlg(QStringLiteral("Banco não encontrado. Verifique!"), ui::mtError, ui::mbOK);
        focaControle(campo);
        return;
    }
    // 2.-3. an unchanged bank with a type only shows the type again
    const bool mudou = !texto.isEmpty() && q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).asFloat() != NovoCodBanco;
    if (!mudou && !q.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).asString().isEmpty()) {
        tipoCodBarExit(aba);
        return;
    }
    // 4. the bank's default type
    const qint64 tipo = TipoCodBarPadraoBanco(banco);
    // Recorded only after the look-up above has succeeded: if that throws, the bank still counts
    // as changed and the next exit tries again.
    NovoCodBanco = q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).asFloat();
    // Zero or less means no default; the row is then not put into edit and its type stays.
    if (tipo > 0) {
        if (q.state() != db::DatasetState::Insert && q.state() != db::DatasetState::Edit)
            q.edit();
        q.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).setValue(tipo);
    }
    tipoCodBarExit(aba);
}

// A picked bank is set by code, so the exit rules are run by hand here; a cancelled search runs
// nothing.
void TF_Titulo_Pagar_Detalhe_Modalidade::pesquisaBancoBoletoClick(const QString& aba)
{
    if (const AbaBoleto* a = abaBoleto(aba); a && escolheBancoFornecedor(QLatin1String(a->bancoFavorecido)))
        bancoBoletoExit(aba);
}

// Lets the user pick the favoured bank and stores its code in the modality row. Returns false on
// cancel, with the row neither changed nor put into edit. The caller has to run the exit rules
// itself.
bool TF_Titulo_Pagar_Detalhe_Modalidade::escolheBancoFornecedor(const QString& campo)
{
    if (auto* e = find<ui::DBEdit>(campo); e && e->canFocus())
        e->setFocus();
    const QVariant escolhido = PesquisaBanco(QStringLiteral("/*PRG #6018 */"), QStringLiteral("Nome"), QStringLiteral("Código"));
    if (db::isNull(escolhido))
        return false;
    db::Query& q = linha();
    if (q.state() != db::DatasetState::Insert && q.state() != db::DatasetState::Edit)
        q.edit();
    q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setValue(escolhido.toLongLong());
    return true;
}

// Writes the text to the state model as well as to the control, so that a later aplicaEstado does
// not bring back the old one. If the control is not found, only the model is updated.
void TF_Titulo_Pagar_Detalhe_Modalidade::mostraLegenda(const QString& nome, const QString& texto)
{
    estado.setLegenda(nome, texto);
    if (auto* c = find<ui::Control>(nome))
        c->setCaption(texto);
}

// Leaving the code field checks in order: the bank where the tab demands one, then the code itself
// for the listed forms. Only a typed line is then cut into columns; in the bar-code layout that
// happens on Enter in codigoBoletoKeyDown.
void TF_Titulo_Pagar_Detalhe_Modalidade::codigoBoletoExit(const QString& aba)
{
    const AbaBoleto* a = abaBoleto(aba);
    auto* codigo = find<ui::Edit>(QLatin1String(a->codigo));
    auto* banco = find<ui::DBEdit>(QLatin1String(a->bancoFavorecido));
    // Spaces alone do not count as a code, so a user without a bank can still leave an empty field
    // and is not trapped between the two.
    if (a->exigeBanco && banco->text().trimmed().isEmpty() && !codigo->text().trimmed().isEmpty()) {
        ui::messageBox(kInformeBancoBoleto, kAdvertenciaBoleto, ui::mtWarning, ui::mbOK);
        banco->setFocus();
        ui::abort();
    }
    const bool linhaDigitavel = find<ui::RadioGroup>(QLatin1String(a->leiaute))->itemIndex() == 1;
    const QString texto = codigo->text();
    if (pertenceListaFormas(QLatin1String(a->formasVerificadas), campoLinha("MODALIDADE_PAGAMENTO")) && !texto.isEmpty()) {
        const QString erro = verificaCodigoBoleto(texto, linhaDigitavel);
        if (!erro.isEmpty()) {
            ui::messageDlg(erro, ui::mtError, ui::mbOK);
            // Focus goes back before the abort, because nothing after the abort runs.
            codigo->setFocus();
            ui::abort();
        }
        // On Santander the checked bar code is stored right here in either layout, a typed line
        // being converted first. On the other tabs this method leaves the column to
        // SetarCodBarraBoleto.
        if (aba == QLatin1String("TabSantander")) {
            db::Query& q = linha();
            if (q.state() != db::DatasetState::Insert && q.state() != db::DatasetState::Edit)
                q.edit();
            q.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO"))
                .setAsString(linhaDigitavel ? slips::CodigoBarrasLinhaDigitavel(texto) : texto);
        }
    }
    if (linhaDigitavel) {
        // Acts as if Enter had been pressed, so both ways share one path. The key is passed by
        // reference and therefore needs a variable.
        int enter = 13;
        codigoBoletoKeyDown(aba, enter);
    }
}

// Only Enter (13) acts; other keys pass untouched. The text is tested here, but
// SetarCodBarraBoleto reads the field again by itself.
void TF_Titulo_Pagar_Detalhe_Modalidade::codigoBoletoKeyDown(const QString& aba, int& key)
{
    if (key != 13)
        return;
    const AbaBoleto* a = abaBoleto(aba);
    QString texto = find<ui::Edit>(QLatin1String(a->codigo))->text();
    // Affects this test alone: on Citibank a field of spaces counts as empty, while on the other
    // tabs it goes on to be cut.
    if (aba == QLatin1String("TabCitibank"))
        texto = texto.trimmed();
    if (!texto.isEmpty() && texto != QLatin1String("!"))
        SetarCodBarraBoleto();
}

// Last step after a change of bank or type: shows the type's description and redraws the slices.
// The bank is required because types are looked up within a bank; without one the user is warned,
// sent to the bank field and the chain of callers is aborted.
void TF_Titulo_Pagar_Detalhe_Modalidade::tipoCodBarExit(const QString& aba)
{
    const AbaBoleto* a = abaBoleto(aba);
    db::Query& q = linha();
    if (q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).isNull()) {
        ui::messageBox(kInformeBancoBoleto, kAdvertenciaBoleto, ui::mtWarning, ui::mbOK);
        find<ui::DBEdit>(QLatin1String(a->bancoFavorecido))->setFocus();
        ui::abort();
    }
    auto* descricao = find<ui::Label>(QLatin1String(a->descricaoTipo));
    const auto busca = [&] {
        const QVariant d = frame::BuscaValorCampo(
            QStringLiteral("TALMO_FIN.TIPO_CODBAR"), QStringLiteral("DESCRICAO"), QStringLiteral("ID_TIPO_CODBAR"),
            QStringLiteral("CODIGO_BANCO = :codigo_banco"), q.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).value(),
            {{QStringLiteral("codigo_banco"), q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).value()}});
        mostraLegenda(descricao->name(), d.toString());
    };
    if (a->reportaTipo) {
        busca();
    } else {
        // On these tabs a failed look-up is dropped and the grid is still redrawn below. An abort
        // is passed on, since swallowing it would let the callers carry on after they were told to
        // stop.
        try {
            busca();
        } catch (const ui::Abort&) {
            throw;
        } catch (...) {
        }
    }
    MontaGridCamposBoleto();
}

// Searches the types of the favoured bank and stores the one picked. The row enters edit only
// after a choice, so a cancelled search leaves it alone.
void TF_Titulo_Pagar_Detalhe_Modalidade::pesquisaTipoCodBarClick(const QString& aba)
{
    const AbaBoleto* a = abaBoleto(aba);
    auto* tipo = find<ui::DBEdit>(QLatin1String(a->tipo));
    if (tipo->canFocus())
        tipo->setFocus();
    db::Query& q = linha();
    const QVariant banco = q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).value();
    // Only Banco do Brasil stops here without a bank, and without a message. Elsewhere the search
    // opens with a null parameter, and since a comparison with null is never true in SQL, it lists
    // no types.
    if (aba == QLatin1String("TabBrasil") && db::isNull(banco)) {
        auto* favorecido = find<ui::DBEdit>(QLatin1String(a->bancoFavorecido));
        if (favorecido->canFocus())
            favorecido->setFocus();
        ui::abort();
    }
    if (!frame::F_PesquisaGlobal)
        throw std::runtime_error("A janela TF_PesquisaGlobal não está disponível.");
    frame::TF_PesquisaGlobal& p = *frame::F_PesquisaGlobal;
    // The search window is one shared object, so its query is closed before it gets this
    // statement, and the settings below are given anew.
    p.Query->close();
    p.Query->setSql(QStringLiteral(R"SQL(
SELECT TC.DESCRICAO "Descrição", TC.ID_TIPO_CODBAR "Código"
  FROM TALMO_FIN.TIPO_CODBAR TC
 WHERE TC.CODIGO_BANCO = :CODIGO_BANCO
   AND UPPER(TC.DESCRICAO) LIKE :WordSearch
 ORDER BY 1
)SQL"));
    p.Query->params().setValue(QStringLiteral("CODIGO_BANCO"), db::isNull(banco) ? QVariant() : QVariant(banco.toLongLong()));
    // The second selected column, ID_TIPO_CODBAR, is the one returned. Reordering the SELECT means
    // changing this number too.
    p.ResultField = 2;
    p.WordSearch = true;
    const QVariant escolhido = p.Open();
    if (db::isNull(escolhido))
        return;
    if (q.state() != db::DatasetState::Insert && q.state() != db::DatasetState::Edit)
        q.edit();
    q.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).setValue(escolhido.toLongLong());
    // Setting the column by code does not leave the field, so the description and grid are
    // refreshed by this call.
    tipoCodBarExit(aba);
}

// Switches between bar code and typed line. The caption goes into the state model first and
// aplicaEstado then brings it to the screen. The stored row is not altered here, only what is
// displayed.
void TF_Titulo_Pagar_Detalhe_Modalidade::leiauteBoletoClick(const QString& aba)
{
    const AbaBoleto* a = abaBoleto(aba);
    legendaLeiauteBoleto(*a);
    aplicaEstado();
    // With a bank given and a PagFor handler set, Bradesco hands the rest to that handler; the
    // code field and grid are not refreshed here.
    if (aba == QLatin1String("TabBradesco") && !linha().fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).isNull()
        && saidaBancoFavorecidoPagFor) {
        saidaBancoFavorecidoPagFor();
        return;
    }
    if (!linha().active())
        return;
    // The code kept shown as the layout now chosen writes it, its slices drawn again.
    const db::Field* barra = linha().findField(QStringLiteral("CODIGO_BARRA_BOLETO"));
    const db::Field* digitavel = linha().findField(QStringLiteral("LINHA_DIGITAVEL_BOLETO"));
    // Only a complete bar code of 44 characters lets the text be swapped. Choosing index 1 then
    // shows LINHA_DIGITAVEL_BOLETO and index 0 CODIGO_BARRA_BOLETO; otherwise the user's text
    // stays as typed.
    if (barra && digitavel && barra->asString().size() == 44) {
        const bool linhaDigitavel = find<ui::RadioGroup>(QLatin1String(a->leiaute))->itemIndex() == 1;
        find<ui::Edit>(QLatin1String(a->codigo))->setText(linhaDigitavel ? digitavel->asString() : barra->asString());
    }
    MontaGridCamposBoleto();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::legendaLeiauteBoleto(const AbaBoletoCampos& a)
{
    // The caption lives in the state model, so that applying the model later keeps it.
    auto* leiaute = find<ui::RadioGroup>(QLatin1String(a.leiaute));
    // Index 1 gives the caption "Linha Digitável". A missing group or one with no choice keeps the
    // caption it had.
    if (leiaute && leiaute->itemIndex() >= 0)
        estado.setLegenda(QLatin1String(a.legenda), leiaute->items().value(leiaute->itemIndex()));
}

// Refreshes the captions of all tabs in the model, skipping those whose layout group is not found.
// Nothing changes on screen until the model is applied.
void TF_Titulo_Pagar_Detalhe_Modalidade::legendasLeiauteBoleto()
{
    for (const AbaBoleto& a : kAbasBoleto)
        legendaLeiauteBoleto(a);
}

// Empties only the text field. The columns already stored and the grid stay, because
// SetarCodBarraBoleto ignores an empty text; they change when another code is read.
void TF_Titulo_Pagar_Detalhe_Modalidade::limpaCodigoBoletoClick(const QString& aba)
{
    auto* codigo = find<ui::Edit>(QLatin1String(abaBoleto(aba)->codigo));
    codigo->setText(QString());
    if (codigo->canFocus())
        codigo->setFocus();
}

} // namespace finance
