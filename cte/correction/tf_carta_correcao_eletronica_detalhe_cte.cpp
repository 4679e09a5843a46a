/*
 * Edits the items of one correction letter: they are read from the database into a cached list,
 * the user adds or removes entries there, and "&OK" hands the list to the register form for
 * processing. idCTeCCe must hold the letter's key before the form is shown, because FormShow loads
 * the list by that key and decides from it whether the list may still be changed. The register
 * form passed to the constructor supplies the CTe, the closed-period test and the processing, so
 * it must outlive this form. The item editor opens from the add commands and also from a failed
 * dependency check.
 */
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte.h"
#include "cte/correction/tf_carta_correcao_eletronica_cte.h"
#include "cte/correction/tf_carta_correcao_eletronica_cte_sql.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item.h"
#include "frame/bases/caption_texts.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/lang_table.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/speed_button.h"

namespace cte {

namespace {

// Gives no result to its callers: they carry on as if the period were open, so they depend on
// ui::abort() leaving the whole click handler. Call it before anything is changed.
void periodoFechado(TF_CartaCorrecaoEletronicaCTe& registro)
{
    if (registro.ConsultaFechamentoFiscalContabil(registro.Q_CTe->fieldByName(QStringLiteral("ID_CTE")).asFloat())) {
        ui::messageBox(QStringLiteral("O período esta fechado. Por Favor Verifique."), QStringLiteral("Atenção"),
                       ui::mtWarning, ui::mbOK);
        ui::abort();
    }
}

} // namespace

TF_CartaCorrecaoEletronicaDetalheCTe::TF_CartaCorrecaoEletronicaDetalheCTe(TF_CartaCorrecaoEletronicaCTe& registro)
    : frame::TF_DetailGrid5(nullptr, QStringLiteral("F_CartaCorrecaoEletronicaDetalheCTe"))
    , F_CartaCorrecaoEletronicaCTe(registro)
{
    setCaption(QStringLiteral("Carta de Correção Eletrônica CTe Detalhe"));

    Q_CTeCCeItem = add(new db::Query(QStringLiteral("Q_CTeCCeItem"), QStringLiteral("Data_Base")));
    Q_CTeCCeItem->setSql(cce_sql::letterItems());
    // With cached updates, added and deleted rows stay in memory, so the user can still give up
    // the changes with "&Cancela".
    Q_CTeCCeItem->setCachedUpdates(true);
    DS_CTeCCeItem = add(new db::DataSource(QStringLiteral("DS_CTeCCeItem"), Q_CTeCCeItem));
    Q_CTeCCeItemEspelho = add(new db::MemTable(QStringLiteral("Q_CTeCCeItemEspelho")));
    Q_ObsCont = add(new db::Query(QStringLiteral("Q_ObsCont"), QStringLiteral("Data_Base")));
    Q_ObsCont->setSql(cce_sql::observations());

    // tool bar and window menu: "&OK" and "&Cancela"
    B_Novo->setVisible(false);
    Novo1->setVisible(false);
    B_Grava->setCaption(QStringLiteral("&OK"));
    B_Sair->setCaption(QStringLiteral("&Cancela"));
    Grava1->setCaption(QStringLiteral("&Ok"));
    Sair1->setCaption(QStringLiteral("&Cancela"));
    // The captions set above replace the base form's, so they are entered in its language table
    // too. "&OK" and "&Ok" differ in case and therefore need an entry each.
    frame::addCaptions(*siLang_F_DetailGrid5, {
                                                  {"&OK", "", "", {"B_Grava"}},
                                                  {"&Ok", "", "", {"Grava1"}},
                                                  {"&Cancela", "", "", {"B_Sair", "Sair1"}},
                                              });

    pnlCodigo = new ui::Panel(this, QStringLiteral("pnlCodigo"));
    pnlCodigo->setAlign(ui::Align::Top);
    pnlCodigo->setBevelOuter(ui::Bevel::None);
    pnlCodigo->setMargins(8);
    lblCodigo = new ui::Label(pnlCodigo, QStringLiteral("lblCodigo"), QStringLiteral("Código"));
    lblCodigoEvento = new ui::Label(pnlCodigo, QStringLiteral("lblCodigoEvento"));
    lblCodigoEvento->setWidth(120);
    pnlCodigo->addSpace();

    grpCampos = new ui::GroupBox(this, QStringLiteral("grpCampos"), QStringLiteral("Campos Alterados"));
    grpCampos->setAlign(ui::Align::Client);
    // the grid and, at its right, its two buttons
    auto* lado = new ui::Panel(grpCampos, QStringLiteral("pnlCampos"));
    lado->setAlign(ui::Align::Client);
    lado->setBevelOuter(ui::Bevel::None);
    lado->setFlow(ui::Flow::Horizontal);
    lado->setMargins(0);
    auto* pnlGrid = new ui::Panel(lado, QStringLiteral("pnlGridItens"));
    pnlGrid->setBevelOuter(ui::Bevel::None);
    pnlGrid->setMargins(0);
    cxGridItens = new ui::GridView(pnlGrid, QStringLiteral("cxGridItens"));
    cxGridItens->setAlign(ui::Align::Client);
    cxGridItens->setDataSource(DS_CTeCCeItem);
    cxGridItens->setEditing(false);
    pnlBotoesItens = new ui::Panel(lado, QStringLiteral("pnlBotoesItens"));
    pnlBotoesItens->setAlign(ui::Align::Right);
    pnlBotoesItens->setBevelOuter(ui::Bevel::None);
    pnlBotoesItens->setFlow(ui::Flow::Vertical);
    pnlBotoesItens->setWidth(140);
    B_IncluirAlteracao =
        new ui::Button(pnlBotoesItens, QStringLiteral("B_IncluirAlteracao"), QStringLiteral("Incluir Alteração"));
    B_IncluirAlteracao->setWidth(130);
    B_ExcluiAlteracao =
        new ui::Button(pnlBotoesItens, QStringLiteral("B_ExcluiAlteracao"), QStringLiteral("Exclui Alteração"));
    B_ExcluiAlteracao->setWidth(130);
    pnlBotoesItens->addSpace();
    // aligned once both stand in the row (a control aligned Client closes its row)
    pnlGrid->setAlign(ui::Align::Client);
    const struct {
        const char* field;
        const char* caption;
        int width;
    } columns[] = {
        {"ID_CTE_CCE_ITEM", "Código", 70},         {"CAMPO_ALTERADO", "Campo Alterado", 170},
        {"VALOR_OLD", "Valor Antigo", 170},        {"VALOR_ALTERADO", "Valor Alterado", 170},
        {"NUMERO_ITEM_ALTERADO", "Sequência", 70},
    };
    // The field name also completes the column's name: VALOR_OLD gives the column
    // cxGridItensVALOR_OLD. A column added to the table above needs a field that the letterItems()
    // statement returns.
    for (const auto& c : columns) {
        const QString field = QString::fromUtf8(c.field);
        ui::GridColumn* column =
            cxGridItens->addColumn(field, QString::fromUtf8(c.caption), QStringLiteral("cxGridItens") + field);
        column->setReadOnly(true);
        column->setWidth(c.width);
    }
    // the grid's popup: add and remove (no modify)
    Adiciona1->setCaption(QStringLiteral("Incluir Alteração"));
    Exclui1->setCaption(QStringLiteral("Exclui Alteração"));
    Modifica1->setVisible(false);
    cxGridItens->setPopupMenu(PopupMenu2);
    // Buttons and popup entries share their handlers, so a rule added to a handler holds for both
    // ways in.
    B_IncluirAlteracao->onClick = [this] { B_IncluirAlteracaoClick(); };
    B_ExcluiAlteracao->onClick = [this] { B_ExcluiAlteracaoClick(); };
    Adiciona1->onClick = [this] { B_IncluirAlteracaoClick(); };
    Exclui1->onClick = [this] { B_ExcluiAlteracaoClick(); };

    grpProcesso = new ui::GroupBox(this, QStringLiteral("grpProcesso"), QStringLiteral("Processo da Operação"));
    grpProcesso->setAlign(ui::Align::Bottom);
    grpProcesso->setHeight(170);
    logProgresso = new ui::RichLog(grpProcesso, QStringLiteral("logProgresso"));
    logProgresso->setAlign(ui::Align::Client);

    setSize(820, 540);
}

// The key is drawn before showModal() because FormShow binds it to the item query. No row has this
// key yet, so the list starts empty. If the user cancels, the number drawn is simply not used, and
// gaps in the sequence are to be expected.
void TF_CartaCorrecaoEletronicaDetalheCTe::gerenciarCCE()
{
    idCTeCCe = frame::ProximoValorSequencia(QStringLiteral("TALMO_FIS.SQ_CTE_CCE"));
    limparFormulario();
    showModal();
}

void TF_CartaCorrecaoEletronicaDetalheCTe::limparFormulario() { logProgresso->clear(); }

// A button and its menu entry have separate enabled states, so both pairs are switched; with the
// buttons alone, the menu would still start a save or an exit.
void TF_CartaCorrecaoEletronicaDetalheCTe::habilitarControles(bool habilitar)
{
    B_Grava->setEnabled(habilitar);
    B_Sair->setEnabled(habilitar);
    Grava1->setEnabled(habilitar);
    Sair1->setEnabled(habilitar);
}

// COALESCE takes the protocol number, or else the application date as a 14-digit text, so one
// lookup answers for both kinds of letter. With both columns null the text is empty and the result
// is false. A new letter without a row must also come out false, or FormShow would lock its list.
bool TF_CartaCorrecaoEletronicaDetalheCTe::cartaRegistrada()
{
    // registered at the authority, or an internal letter already applied: closed either way
    return !frame::BuscaValorCampo(QStringLiteral("TALMO_FIS.CTE_CCE"),
                                   QStringLiteral("COALESCE(NUMERO_PROTOCOLO, TO_CHAR(DATA_APLICACAO, 'YYYYMMDDHH24MISS'))"),
                                   QStringLiteral("ID_CTE_CCE"), QString(), idCTeCCe)
                .toString()
                .isEmpty();
}

void TF_CartaCorrecaoEletronicaDetalheCTe::FormShow()
{
    TF_DetailGrid5::FormShow();
    // Closing first drops the cached changes of an earlier show, then the query is bound to the
    // current key and reads the stored items again.
    Q_CTeCCeItem->close();
    Q_CTeCCeItem->paramByName(QStringLiteral("ID_CTE_CCE")).setValue(idCTeCCe);
    Q_CTeCCeItem->open();
    lblCodigoEvento->setCaption(QString::number(qint64(idCTeCCe)));
    // a registered letter is closed; a pending one keeps the items the authority may hold
    const bool aberta = !cartaRegistrada() && !F_CartaCorrecaoEletronicaCTe.cartaPendente(idCTeCCe);
    // The two click handlers test the enabled state of these buttons, so this is what locks the
    // list, not just its look. The popup entries follow so that they show the same state.
    B_IncluirAlteracao->setEnabled(aberta);
    B_ExcluiAlteracao->setEnabled(aberta);
    Adiciona1->setEnabled(aberta);
    Exclui1->setEnabled(aberta);
    limparFormulario();
}

// The checks run from the cheapest refusal to the real work. A registered letter is not processed
// again: "&OK" then just closes the form. With an empty list the form stays open so that items can
// be added.
void TF_CartaCorrecaoEletronicaDetalheCTe::B_GravaClick()
{
    periodoFechado(F_CartaCorrecaoEletronicaCTe);
    if (cartaRegistrada()) {
        close();
        return;
    }
    if (Q_CTeCCeItem->isEmpty()) {
        ui::messageDlg(QStringLiteral("Não possui alterações a serem enviadas! "), ui::mtError, ui::mbOK);
        return;
    }
    // The short circuit matters: with a dependency unmet, processarAlteracaoCCE is not called.
    // When either step returns false the form stays open with its list intact, and the user can
    // correct it and press "&OK" again.
    if (!verificaTagDependencia() || !F_CartaCorrecaoEletronicaCTe.processarAlteracaoCCE(this))
        return;
    ui::messageDlg(QStringLiteral("Carta de Correção enviada com sucesso! "), ui::mtInformation, ui::mbOK);
    close();
}

// The base's exit runs first, then the register's list is closed, bound to the CTe on which Q_CTe
// stands and opened again, so that it shows the letters as they are now stored.
void TF_CartaCorrecaoEletronicaDetalheCTe::B_SairClick()
{
    TF_DetailGrid5::B_SairClick();
    db::Query& lista = *F_CartaCorrecaoEletronicaCTe.MainTable;
    lista.close();
    lista.paramByName(QStringLiteral("ID_CTE"))
        .setValue(F_CartaCorrecaoEletronicaCTe.Q_CTe->fieldByName(QStringLiteral("ID_CTE")).value());
    lista.open();
}

void TF_CartaCorrecaoEletronicaDetalheCTe::B_NovoClick()
{
    // Must come before the base call: once the base has started a new row, an abort would come too
    // late.
    periodoFechado(F_CartaCorrecaoEletronicaCTe);
    TF_DetailGrid5::B_NovoClick();
}

void TF_CartaCorrecaoEletronicaDetalheCTe::B_IncluirAlteracaoClick()
{
    if (!B_IncluirAlteracao->enabled())
        return;
    // A null group means that the item editor is opened without choosing a group for it.
    abrirEditorItem(QString());
}

void TF_CartaCorrecaoEletronicaDetalheCTe::B_ExcluiAlteracaoClick()
{
    // The empty test keeps del() from being called with no current row.
    if (!B_ExcluiAlteracao->enabled() || Q_CTeCCeItem->isEmpty())
        return;
    if (ui::messageDlg(siLang_F_DetailGrid5->string(0), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // Takes the row out of the cached list; a stored item is still in the database after this
    // line.
    Q_CTeCCeItem->del();
    limparFormulario();
}

// The guard object does the clean-up in its destructor, so it also runs when showModal() or the
// group search leaves by an exception. It is declared after createForm() because it frees the form
// that call returned.
void TF_CartaCorrecaoEletronicaDetalheCTe::abrirEditorItem(const QString& grupo)
{
    F_CartaCorrecaoEletronicaDetalheCTeItem =
        ui::Application::instance().createForm<TF_CartaCorrecaoEletronicaDetalheCTeItem>(*this);
    struct Libera {
        TF_CartaCorrecaoEletronicaDetalheCTe& editor;
        ~Libera()
        {
            // The global pointer is cleared before free(), so code that runs during the
            // destruction finds null there and not a form half taken down.
            TF_CartaCorrecaoEletronicaDetalheCTeItem* item = F_CartaCorrecaoEletronicaDetalheCTeItem;
            F_CartaCorrecaoEletronicaDetalheCTeItem = nullptr;
            item->free();
            editor.limparFormulario();
        }
    } libera{*this};
    // The group is set by moving Q_Grupo and not the combo box: the item editor's FormShow leaves
    // an open Q_Grupo where it stands and takes the combo's key from its current row. This must
    // therefore happen before showModal().
    if (!grupo.isNull()) {
        db::Query& grupos = *F_CartaCorrecaoEletronicaDetalheCTeItem->Q_Grupo;
        grupos.close();
        grupos.open();
        grupos.locate(QStringLiteral("GRUPO_CTE"), grupo);
    }
    F_CartaCorrecaoEletronicaDetalheCTeItem->showModal();
}

// For example, an item of group A is flagged 1 and names group B. If the list has an item of B,
// the loop goes on; if not, the user is told, the item editor opens on B and the result is false.
// It stays false even if the user adds the item there, so "&OK" has to be pressed again.
bool TF_CartaCorrecaoEletronicaDetalheCTe::verificaTagDependencia()
{
    bool resultado = true;
    QString faltante;
    db::MemTable& espelho = *Q_CTeCCeItemEspelho;
    espelho.close();
    // The loop walks a copy because locate() below moves the cursor of Q_CTeCCeItem; looping over
    // that query itself would skip or repeat items.
    espelho.loadFrom(*Q_CTeCCeItem);
    for (espelho.first(); !espelho.eof(); espelho.next()) {
        const QString necessario = espelho.fieldByName(QStringLiteral("NOME_GRUPO_CTE_DEPENDENCIA")).asString();
        // A flag other than 1, null included, or an empty group name means that this item depends
        // on nothing.
        if (espelho.fieldByName(QStringLiteral("EXISTE_DEPENDECIA_GRUPO_CTE")).asInteger() != 1 || necessario.isEmpty())
            continue;
        if (Q_CTeCCeItem->locate(QStringLiteral("GRUPO_CTE"), necessario))
            continue;
        resultado = false;
        faltante = necessario;
        ui::messageDlg(QStringLiteral("Quando alterar o Grupo ")
                           + espelho.fieldByName(QStringLiteral("GRUPO_CTE")).asString()
                           + QStringLiteral(" é necessário alterar também o Grupo ") + necessario
                           + QStringLiteral("! Por favor, verifique!"),
                       ui::mtError, ui::mbOK);
        // One unmet dependency is enough, as the item editor can open on one group at a time;
        // others show up at the next "&OK".
        break;
    }
    if (!resultado)
        abrirEditorItem(faltante);
    espelho.close();
    return resultado;
}

} // namespace cte
