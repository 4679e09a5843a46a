// The "Distribuição Financeira" tab: the title's cost rows, what is stored as distributed and what is left,
// the check that the distribution adds up to the title's value, and who may change the rows.
#include "finance/payable/tf_gerar_parcelas_contas_pagar.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "finance/payable/tf_titulo_pagar_detalhe_custo.h"
#include "platform/db/value_conversion.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/popup_menu.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "frame/bases/lookup_field.h"
#include "frame/search/tf_pesquisa_global2.h"
#include "platform/db/types.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/ui/messages.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/edit.h"
#include "platform/ui/speed_button.h"
#include <optional>
#include "platform/ui/db_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

namespace {

// Default mask: used for the VALOR column and for the totals of a title that has no currency mask
// of its own.
const QString kFormatoCusto = QStringLiteral("##,###,##0.00");
const QString kFormatoRateio = QStringLiteral("##,###,###,##0.00");

// The title's rows; the commitment is an inner join, so a row without its commitment is not listed.
QStringList sqlCustoTituloPagar()
{
    // Commitment and object descriptions carry the code in front, for example (12) and the text.
    // CASE keeps the object's description null when the row has no object, and the left joins keep
    // rows without an object or a history.
    return db::sqlLines(uR"SQL(
SELECT /*PRG #4044*/ CTP.ID_CUSTO_TITULO_PAGAR, CTP.SEQUENCIAL_TITULO_PAGAR, CTP.CODIGO_OBJETO_CUSTO,
       CTP.CODIGO_EMPENHO, CTP.VALOR, CTP.ORIGEM, CTP.OBSERVACAO, CTP.ID_HISTORICO,
       CASE WHEN OC.CODIGO_OBJETO_CUSTO IS NOT NULL
            THEN '(' || TRIM(CAST(OC.CODIGO_OBJETO_CUSTO AS VARCHAR)) || ') ' || TRIM(OC.DESCRICAO) END DESCRICAO_OBJETO_CUSTO,
       '(' || TRIM(CAST(EM.CODIGO_EMPENHO AS VARCHAR)) || ') ' || TRIM(EM.DESCRICAO) DESCRICAO_EMPENHO,
       H.CODIGO_HISTORICO, H.DESCRICAO DESCRICAO_HISTORICO
  FROM TALMO_FIN.CUSTO_TITULO_PAGAR CTP
  JOIN TALMO_GER.EMPENHO EM ON EM.CODIGO_EMPENHO = CTP.CODIGO_EMPENHO
  LEFT JOIN TALMO_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = CTP.CODIGO_OBJETO_CUSTO
  LEFT JOIN TALMO_FIS.HISTORICO H ON H.ID_HISTORICO = CTP.ID_HISTORICO
 WHERE CTP.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
 ORDER BY CTP.CODIGO_OBJETO_CUSTO, CTP.ID_CUSTO_TITULO_PAGAR
)SQL");
}

// Grouped by the title's value: a title without stored rows gives no row.
QStringList sqlTotalCusto()
{
    // For a title of 1000 with stored rows of 300 and 450 it gives 750 and 250; rows beyond the
    // title's value make A_DISTRIBUIR negative. TP.VALOR is the stored value, not one being typed.
    return db::sqlLines(uR"SQL(
SELECT SUM(CTP.VALOR) VALOR_DISTRIBUIDO, TP.VALOR - SUM(CTP.VALOR) A_DISTRIBUIR
  FROM TALMO_FIN.TITULO_PAGAR TP
  JOIN TALMO_FIN.CUSTO_TITULO_PAGAR CTP ON CTP.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR
 WHERE TP.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
 GROUP BY TP.VALOR
)SQL");
}

// A null amount counts as zero, which covers a SUM over no rows.
db::Decimal valorCampoCusto(const db::Field& f) { return f.isNull() ? db::Decimal() : f.asDecimal(); }

} // namespace

// Creates the queries, the tab's controls and their handlers, and registers the hooks through
// which the rest of the editor reaches the tab. Scrolling the rows reopens the total query, whose
// afterOpen fills the labels here and in the dialog.
void TF_Titulo_Pagar_Detalhe::criaDistribuicao()
{
    Q_Custo_Titulo_Pagar = add(new db::Query(QStringLiteral("Q_Custo_Titulo_Pagar")));
    Q_Custo_Titulo_Pagar->setSql(sqlCustoTituloPagar());
    Q_Custo_Titulo_Pagar->afterOpen = [this](db::Dataset&) {
        Q_Custo_Titulo_Pagar->fieldByName(QStringLiteral("VALOR")).displayFormat = kFormatoCusto;
    };
    Q_Custo_Titulo_Pagar->afterScroll = [this](db::Dataset&) { reabreTotal(campoTitulo("SEQUENCIAL_TITULO_PAGAR").value()); };
    DS_Custo_Titulo_Pagar = add(new db::DataSource(QStringLiteral("DS_Custo_Titulo_Pagar"), Q_Custo_Titulo_Pagar));
    Q_Total_Custo = add(new db::Query(QStringLiteral("Q_Total_Custo")));
    Q_Total_Custo->setSql(sqlTotalCusto());
    Q_Total_Custo->afterOpen = [this](db::Dataset&) { Q_Total_CustoAfterOpen(); };

    ui::TabSheet* t = tsDistribuicao;
    auto* botoes = new ui::Panel(t, QStringLiteral("pnlBotoesCusto"));
    botoes->setAlign(ui::Align::Top);
    botoes->setFlow(ui::Flow::Horizontal);
    botoes->setBevelOuter(ui::Bevel::None);
    b_adiciona = new ui::SpeedButton(botoes, QStringLiteral("b_adiciona"), QStringLiteral("A&diciona"));
    b_adiciona->onClick = [this] { b_adicionaClick(); };
    b_modifica = new ui::SpeedButton(botoes, QStringLiteral("b_modifica"), QStringLiteral("M&odifica"));
    b_modifica->onClick = [this] { b_modificaClick(); };
    b_exclui = new ui::SpeedButton(botoes, QStringLiteral("b_exclui"), QStringLiteral("E&xclui"));
    b_exclui->onClick = [this] { b_excluiClick(); };
    botoes->addSpace();
    dbgCusto = new ui::DBGrid(t, QStringLiteral("dbgCusto"));
    dbgCusto->setAlign(ui::Align::Client);
    dbgCusto->setDataSource(DS_Custo_Titulo_Pagar);
    dbgCusto->setEditing(false);
    const struct {
        const char* campo;
        const char* titulo;
        int largura;
    } colunas[] = {
        {"DESCRICAO_EMPENHO", "Empenho", 260},
        {"DESCRICAO_OBJETO_CUSTO", "Objeto Custo", 220},
        {"VALOR", "Valor", 100},
        {"DESCRICAO_HISTORICO", "Histórico Contábil", 180},
        {"OBSERVACAO", "Observação", 240},
    };
    for (const auto& c : colunas)
        dbgCusto->addColumn(QLatin1String(c.campo), QString::fromUtf8(c.titulo))->setWidth(c.largura);
    // The double click and the menu items use the same handlers as the buttons, so the permission
    // check applies to them too.
    dbgCusto->onDblClick = [this] { b_modificaClick(); };
    pmCusto = new ui::PopupMenu(this, QStringLiteral("pmCusto"));
    Adiciona1 = new ui::MenuItem(pmCusto, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"));
    Adiciona1->onClick = [this] { b_adicionaClick(); };
    Modifica1 = new ui::MenuItem(pmCusto, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"));
    Modifica1->onClick = [this] { b_modificaClick(); };
    Exclui1 = new ui::MenuItem(pmCusto, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"));
    Exclui1->onClick = [this] { b_excluiClick(); };
    dbgCusto->setPopupMenu(pmCusto);

    pnlTotalCusto = new ui::Panel(t, QStringLiteral("pnlTotalCusto"));
    pnlTotalCusto->setAlign(ui::Align::Bottom);
    pnlTotalCusto->setFlow(ui::Flow::Horizontal);
    pnlTotalCusto->setBevelOuter(ui::Bevel::None);
    new ui::Label(pnlTotalCusto, QStringLiteral("lblDistribuido"), QStringLiteral("Distribuído"));
    txtDistribuido = new ui::Label(pnlTotalCusto, QStringLiteral("txtDistribuido"), QString());
    txtDistribuido->setWidth(120);
    new ui::Label(pnlTotalCusto, QStringLiteral("lblADistribuir"), QStringLiteral("A Distribuir"));
    txtADistribuir = new ui::Label(pnlTotalCusto, QStringLiteral("txtADistribuir"), QString());
    txtADistribuir->setWidth(120);

    // the template strip, in unified mode only
    pnlTabela = new ui::Panel(t, QStringLiteral("pnlTabela"));
    pnlTabela->setAlign(ui::Align::Top);
    pnlTabela->setFlow(ui::Flow::Horizontal);
    pnlTabela->setBevelOuter(ui::Bevel::None);
    new ui::Label(pnlTabela, QStringLiteral("lblTabela"), QStringLiteral("Tabela"));
    edtTabela = new ui::Edit(pnlTabela, QStringLiteral("edtTabela"));
    b_tabela = new ui::SpeedButton(pnlTabela, QStringLiteral("b_tabela"), QStringLiteral("..."));
    b_tabela->setHint(QStringLiteral("Pesquisa as tabelas de rateio"));
    b_tabela->onClick = [this] { b_tabelaClick(); };
    edtTabela->onExit = [this] { edtTabelaExit(); };
    edtTabela->onKeyDown = [this](int& key, ui::ShiftState) { frame::runSearchOnF3(key, b_tabela); };
    b_aplicaTabela = new ui::SpeedButton(pnlTabela, QStringLiteral("b_aplicaTabela"), QStringLiteral("Aplicar"));
    b_aplicaTabela->setHint(QStringLiteral("Inclui a Distribuição Financeira com base na Tabela"));
    b_aplicaTabela->onClick = [this] { b_aplicaTabelaClick(); };
    lblDescricaoTabela = new ui::Label(pnlTabela, QStringLiteral("lblDescricaoTabela"), QString());
    lblDescricaoTabela->setFontColor(QColor(0, 0, 128));
    lblDescricaoTabela->setFontBold(true);
    // Stored as a function because the chart mode is looked at when the tab is adjusted, not when
    // it is built.
    ajustaAbaDistribuicao = [this] { pnlTabela->setVisible(plano_contas_unificado == 1); };

    criaRegrasCusto();
    listasAbertura.push_back([this] { AbreDistribuicao(); });
    verificaRateio = [this] { Verifica_Rateio(); };
}

// The search window is created on first use and kept in the global pointer. A null result leaves
// the number already typed; a chosen one is followed by a direct call to edtTabelaExit to refresh
// the description.
void TF_Titulo_Pagar_Detalhe::b_tabelaClick()
{
    if (!frame::F_PesquisaGlobal2)
        frame::F_PesquisaGlobal2 = ui::createForm<frame::TF_PesquisaGlobal2>();
    const QVariant codigo = frame::F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT T.ID_TABELA_RATEIO \"Tabela\", T.DESCRICAO \"Descrição\" FROM TALMO_GER.TABELA_RATEIO T"),
        1, 2, 1, frame::pgWordSearch);
    if (db::isNull(codigo))
        return;
    edtTabela->setText(codigo.toString());
    edtTabelaExit();
}

void TF_Titulo_Pagar_Detalhe::edtTabelaExit()
{
    // the chosen template's description beside the box, so that the question names it
    const QString numero = edtTabela->text().trimmed();
    lblDescricaoTabela->setCaption(
        numero.isEmpty() ? QString()
                         : frame::BuscaValorCampo(QStringLiteral("TALMO_GER.TABELA_RATEIO"), QStringLiteral("DESCRICAO"),
                                                  QStringLiteral("ID_TABELA_RATEIO"), QString(), numero)
                               .toString());
}

// Adds cost rows from a template through a server procedure. The title is dealt with before the
// template number is looked at, since the procedure finds the title in the database by its key.
// After that a blank number ends quietly, one such as 12a gives an error, and a valid one asks for
// confirmation.
void TF_Titulo_Pagar_Detalhe::b_aplicaTabelaClick()
{
    db::Query& t = *MainTable;
    // 1. the title saved first unless it is stored as it is
    const db::Field& valor = campoTitulo("VALOR");
    db::Decimal atual, guardado;
    const bool mesmoValor = db::toDecimal(valor.value(), atual) == db::toDecimal(valor.oldValue(), guardado) && atual == guardado;
    // A new title or one with a changed value is saved in any case. A title in edit with an
    // unchanged value is saved only while DATA_BAIXA is null.
    if (t.state() == db::DatasetState::Insert || !mesmoValor
        || (t.state() == db::DatasetState::Edit && campoTitulo("DATA_BAIXA").isNull()))
        gravaTituloEMantemEdicao();
    // 2.
    const QString numero = edtTabela->text().trimmed();
    if (numero.isEmpty())
        return;
    bool ok = false;
    const qint64 tabela = numero.toLongLong(&ok);
    if (!ok) {
        ui::messageDlg(QStringLiteral("'%1' não é um número de tabela válido!").arg(numero), ui::mtError, ui::mbOK);
        edtTabela->setFocus();
        ui::abort();
    }
    // Looked up again so that the question names the template now in the box.
    edtTabelaExit();
    // 3.
    if (ui::messageDlg(QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela ")
                           + lblDescricaoTabela->caption() + QStringLiteral("?"),
                       ui::mtConfirmation, ui::mbYesNo)
        != ui::mrYes)
        return;
    // 4. in one transaction of its own (the procedure does not commit)
    emTransacao([&] {
        db::Query p(QStringLiteral("Q_TabelaRateio"));
        p.setSql(QStringLiteral("CALL pkg_tabela_rateio_item.incluir_custo_titulo_pagar(:p_id_tabela_rateio,"
                                " :p_sequencial_titulo_pagar)"));
        p.paramByName(QStringLiteral("p_id_tabela_rateio")).setValue(tabela);
        p.paramByName(QStringLiteral("p_sequencial_titulo_pagar")).setValue(campoTitulo("SEQUENCIAL_TITULO_PAGAR").value());
        p.execSql();
    });
    // The procedure inserts on the server, so the open query knows nothing of the new rows until
    // it is reopened.
    AbreDistribuicao();
}

void TF_Titulo_Pagar_Detalhe::AbreDistribuicao()
{
    Q_Custo_Titulo_Pagar->close();
    Q_Custo_Titulo_Pagar->paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
        .setValue(campoTitulo("SEQUENCIAL_TITULO_PAGAR").value());
    Q_Custo_Titulo_Pagar->open();
    reabreTotal(campoTitulo("SEQUENCIAL_TITULO_PAGAR").value());
}

// Recomputes the totals from the database, so a row that is still only in the cache does not
// count. It serves scrolling, deleting and the closing of the dialog alike; opening the query runs
// Q_Total_CustoAfterOpen, which updates the labels.
void TF_Titulo_Pagar_Detalhe::reabreTotal(const QVariant& chave)
{
    Q_Total_Custo->close();
    Q_Total_Custo->paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setValue(chave);
    Q_Total_Custo->open();
}

// Without a total row nothing is stored yet, so the title's whole value is still to be
// distributed: a title of 1000 gives 1000, and with 300 stored it gives 700. A null value gives
// zero.
db::Decimal TF_Titulo_Pagar_Detalhe::aDistribuir() const
{
    if (Q_Total_Custo->active() && !Q_Total_Custo->isEmpty())
        return valorCampoCusto(Q_Total_Custo->fieldByName(QStringLiteral("A_DISTRIBUIR")));
    return valorCampoCusto(campoTitulo("VALOR"));
}

// Formats the totals and passes the texts on to the dialog, if there is one. With no stored rows
// the distributed label is blank, not zero, while the remaining label shows the title's value
// through aDistribuir.
void TF_Titulo_Pagar_Detalhe::Q_Total_CustoAfterOpen()
{
    // the title's currency mask
    QString mascara = campoTitulo("MASCARA").asString();
    if (mascara.trimmed().isEmpty())
        mascara = kFormatoCusto;
    const bool temLinha = !Q_Total_Custo->isEmpty();
    const db::Decimal distribuido =
        temLinha ? valorCampoCusto(Q_Total_Custo->fieldByName(QStringLiteral("VALOR_DISTRIBUIDO"))) : db::Decimal();
    Q_Total_Custo->fieldByName(QStringLiteral("VALOR_DISTRIBUIDO")).displayFormat = mascara;
    Q_Total_Custo->fieldByName(QStringLiteral("A_DISTRIBUIR")).displayFormat = mascara;
    txtDistribuido->setCaption(temLinha ? db::formatFloat(mascara, distribuido.toDouble()) : QString());
    txtADistribuir->setCaption(db::formatFloat(mascara, aDistribuir().toDouble()));
    if (F_Custo)
        F_Custo->mostraTotais(txtDistribuido->caption(), txtADistribuir->caption());
}

// Keeps each button and its menu item in the same state. b_modificaClick tests only the button, so
// setting one without the other would let the two disagree.
void TF_Titulo_Pagar_Detalhe::habilitaBotoesCusto(bool adiciona, bool modifica, bool exclui)
{
    b_adiciona->setEnabled(adiciona);
    Adiciona1->setEnabled(adiciona);
    b_modifica->setEnabled(modifica);
    Modifica1->setEnabled(modifica);
    b_exclui->setEnabled(exclui);
    Exclui1->setEnabled(exclui);
}

// Cost rows are tied to the title by SEQUENCIAL_TITULO_PAGAR, so the title is stored before a row
// is opened for it.
void TF_Titulo_Pagar_Detalhe::gravaTituloAntesDoCusto()
{
    emTransacao([this] { Gravar(*MainTable); });
}

// Runs work inside a transaction. If the connection already has one, work joins it and the commit
// is left to whoever began it; otherwise one is opened here and committed after work returns. An
// exception from work skips the commit and goes on to the caller.
void TF_Titulo_Pagar_Detalhe::emTransacao(const std::function<void()>& work)
{
    db::Connection& c = db::Database::byName(QStringLiteral("Data_Base")).connection();
    std::optional<db::Transaction> transacao;
    if (!c.inTransaction())
        transacao.emplace(c);
    work();
    if (transacao)
        transacao->commit();
}

// Deletes the current row at once. commitUpdates stands after the transaction so that the cache
// settles the deletion only when emTransacao has returned without an error.
void TF_Titulo_Pagar_Detalhe::excluiJa(db::Query& q)
{
    emTransacao([&q] {
        q.del();
        q.applyUpdates();
    });
    q.commitUpdates();
}

namespace {

// Tells whether the field still has its old value: null against null counts as unchanged, 100
// against 100 too, and null against 100 as changed.
bool valorGuardadoCusto(const db::Field& valor)
{
    db::Decimal atual, guardado;
    const bool temAtual = db::toDecimal(valor.value(), atual), temGuardado = db::toDecimal(valor.oldValue(), guardado);
    return temAtual == temGuardado && (!temAtual || atual == guardado);
}

} // namespace

// Checks the permission, saves the title and then opens the dialog. The title ends in edit state
// afterwards, so a further press does not stop at the first branch but goes straight on to the
// next row.
void TF_Titulo_Pagar_Detalhe::b_adicionaClick()
{
    db::Query& t = *MainTable;
    VerificaPermissaoDistribuicao(0);
    if (t.state() != db::DatasetState::Insert && valorGuardadoCusto(campoTitulo("VALOR"))
        && t.state() != db::DatasetState::Edit) {
        // a title only browsed goes into edit first; the next press opens the dialog
        t.edit();
        desabilita_origem_avulso();
        return;
    }
    gravaTituloAntesDoCusto();
    if (refundMode()) {
        // Refund mode appends the row and shows the dialog directly, so MainTable has to be set
        // here; on the other branch the query is handed to NovoRegistro.
        Q_Custo_Titulo_Pagar->append();
        F_Custo->MainTable = Q_Custo_Titulo_Pagar;
        F_Custo->showModal();
    } else {
        if (t.state() != db::DatasetState::Edit)
            t.edit();
        F_Custo->NovoRegistro(Q_Custo_Titulo_Pagar);
    }
    if (t.state() != db::DatasetState::Edit && t.state() != db::DatasetState::Insert)
        t.edit();
    desabilita_origem_avulso();
}

// The title is saved first only when it is new or its value changed, since the totals are computed
// from the stored value.
void TF_Titulo_Pagar_Detalhe::b_modificaClick()
{
    db::Query& t = *MainTable;
    VerificaPermissaoDistribuicao(1);
    // A double click on the grid does not depend on the button being enabled, so that state is
    // tested here.
    if (!b_modifica->enabled())
        return;
    if (t.state() == db::DatasetState::Insert || !valorGuardadoCusto(campoTitulo("VALOR"))) {
        gravaTituloAntesDoCusto();
        Q_Custo_Titulo_Pagar->edit();
    }
    if (refundMode()) {
        Q_Custo_Titulo_Pagar->edit();
        F_Custo->MainTable = Q_Custo_Titulo_Pagar;
        F_Custo->showModal();
    } else {
        F_Custo->AlteraRegistro(Q_Custo_Titulo_Pagar);
    }
}

// Refund mode deletes in the database through excluiJa, otherwise the dialog's ExcluiRegistro
// handles it; either way the totals are reread before the warning is decided.
void TF_Titulo_Pagar_Detalhe::b_excluiClick()
{
    VerificaPermissaoDistribuicao(2);
    db::Query& q = *Q_Custo_Titulo_Pagar;
    if (refundMode()) {
        excluiJa(q);
    } else {
        F_Custo->ExcluiRegistro(Q_Custo_Titulo_Pagar);
    }
    reabreTotal(campoTitulo("SEQUENCIAL_TITULO_PAGAR").value());
    const bool temLinha = !Q_Total_Custo->isEmpty();
    // With stored rows the warning appears only for a positive remainder: 250 warns, 0 and -50 do
    // not. With no rows left it appears and names the title's whole value.
    if (temLinha && !(aDistribuir() > db::Decimal()))
        return;
    ui::messageDlg(QStringLiteral("Atenção! Faltam ") + db::floatToString(aDistribuir().toDouble())
                       + QStringLiteral(" a serem distribuídos na apuração dos custos!!!"),
                   ui::mtWarning, ui::mbOK);
}

// Lets the title pass when AtivaOuDesativa is off, when the value is null or zero, or when the
// title's CODIGO_ESPECIE does not require a distribution. Otherwise the stored rows must add up to
// the title's value, or ui::abort stops the caller.
void TF_Titulo_Pagar_Detalhe::Verifica_Rateio()
{
    if (!AtivaOuDesativa)
        return;
    const db::Decimal valor = valorCampoCusto(campoTitulo("VALOR"));
    if (valor.isZero())
        return;
    const QVariant obrigatorio =
        frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.ESPECIE_TITULO"), QStringLiteral("OBRIGATORIO_RATEIO_CUSTO_PAGAR"),
                               QStringLiteral("Codigo_especie"), QString(), campoTitulo("CODIGO_ESPECIE").asString());
    if (obrigatorio.isNull() || obrigatorio.toInt() != 1)
        return;
    db::Query q(QStringLiteral("Q_SomaCusto"));
    q.setSql(QStringLiteral("SELECT SUM(VALOR) VALOR FROM TALMO_FIN.CUSTO_TITULO_PAGAR"
                            " WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"));
    q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setValue(campoTitulo("SEQUENCIAL_TITULO_PAGAR").value());
    q.open();
    // SUM over no rows gives one row holding null, read as zero, so a title that requires a
    // distribution and has none is refused.
    const db::Decimal total = valorCampoCusto(q.fieldByName(QStringLiteral("VALOR")));
    // compared as the texts shown: less than half a cent passes
    const QString textoTotal = db::formatDecimal(kFormatoRateio, total);
    // Both sides use the same mask with two decimals: 100.004 reads as 100.00 and matches a value
    // of 100.00, while 99.99 does not.
    const QString textoValor = db::formatDecimal(kFormatoRateio, valor);
    if (textoTotal == textoValor)
        return;
    if (F_GerarParcelas)
        F_GerarParcelas->v_new_sequencial = 0;
    if (MainTable->state() != db::DatasetState::Edit && MainTable->state() != db::DatasetState::Insert)
        MainTable->edit();
    ui::messageDlg(QStringLiteral("O total do rateio custo ( ") + textoTotal + QStringLiteral(" ) não confere com o \r\n")
                       + QStringLiteral("valor do título ( ") + textoValor + QStringLiteral(" ) !"),
                   ui::mtError, ui::mbOK);
    ui::abort();
}

// Either returns true or leaves through ui::abort, so callers need not test the result. operacao
// only picks the word in the message, 0 adicionar, 1 alterar, 2 excluir, with other values brought
// into that range, so 5 becomes 2; the same two columns decide for all three.
bool TF_Titulo_Pagar_Detalhe::VerificaPermissaoDistribuicao(int operacao)
{
    static const char* const palavras[] = {"adicionar", "alterar", "excluir"};
    const QString palavra = QLatin1String(palavras[qBound(0, operacao, 2)]);
    db::Query q(QStringLiteral("Q_PermissaoDistribuicao"));
    q.setSql(QStringLiteral("SELECT PERMITE_EXCLUIR_DISTRIB_FIN, ALTERAR_DISTRIBUICAO FROM TALMO_RH.FUNCIONARIO"
                            " WHERE UPPER(USERNAME) = UPPER(:USUARIO)"));
    q.paramByName(QStringLiteral("USUARIO")).setValue(frame::UsuarioBanco());
    q.open();
    const db::Field& permite = q.fieldByName(QStringLiteral("PERMITE_EXCLUIR_DISTRIB_FIN"));
    // A user without a row, a null flag and a zero flag are all refused.
    if (q.isEmpty() || permite.isNull() || permite.asInteger() == 0) {
        ui::messageDlg(QStringLiteral("Usuário não possui permissão para ") + palavra
                           + QStringLiteral(" a Distribuição Financeira !"),
                       ui::mtInformation, ui::mbOK);
        ui::abort();
    }
    const QString situacao = campoTitulo("SITUACAO_APROVACAO").asString();
    // The second permission matters only while APROVACAO_PAGAMENTO is 1, the title's status is A
    // or V and its origin is not P; otherwise the first check is enough.
    if (frame::ValorConfiguracao(QStringLiteral("APROVACAO_PAGAMENTO")).toInt() != 1
        || (situacao != QLatin1String("A") && situacao != QLatin1String("V"))
        || campoTitulo("ORIGEM").asString() == QLatin1String("P"))
        return true;
    const db::Field& alterar = q.fieldByName(QStringLiteral("ALTERAR_DISTRIBUICAO"));
    // Null allows the change here, the opposite of the first column, where null refuses it.
    if (!alterar.isNull() && alterar.asInteger() == 0) {
        ui::messageDlg(QStringLiteral("Usuário não possui permissão para ") + palavra
                           + QStringLiteral(" a Distribuição Financeira de Títulos Aprovados ou Vistados !"),
                       ui::mtInformation, ui::mbOK);
        ui::abort();
    }
    return true;
}

} // namespace finance
