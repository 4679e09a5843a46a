// The smaller links of a title: the favoured party ("Favorecido"), the contract box, the enrolment search of
// the document box, the conversion views ("Conversão") and the approval history ("Histórico Aprovação").
#include "finance/common/campos_editor.h"
#include "finance/payable/favorecido_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/types.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include <QColor>

namespace finance {

namespace {

// Turns a name-to-value map into the parameter list the searches take. Each parameter is added
// before its value is set, since the value is assigned by name. A null value is passed on as null,
// which the contract and enrolment searches rely on.
db::Params parametrosVinculo(const QVariantMap& valores)
{
    db::Params p;
    for (auto it = valores.begin(); it != valores.end(); ++it) {
        p.add(db::Param(it.key()));
        p.setValue(it.key(), it.value());
    }
    return p;
}

// The titles of a conversion (its company's): origin rows per item with the item's value, or destination
// titles once each with their own value.
QStringList sqlConversao(bool origem)
{
    // Both conversion lists share this text so that their column aliases stay the same, which
    // gradeConversao and the caption handler depend on. The markers stand for the DISTINCT word,
    // the value column and the item column that links to the title. Ordering by position 1, the
    // title key, is valid with and without DISTINCT.
    const QString sql = QStringLiteral(R"SQL(
SELECT /*PRG #4043*/ %1 TP.SEQUENCIAL_TITULO_PAGAR CHAVE, F.RAZAO_SOCIAL FORNECEDOR, TP.DATA_EMISSAO EMISSAO,
       TP.DATA_VENCIMENTO VENCIMENTO, %2 VALOR, TP.CODIGO_EMPRESA_LOCAL LOCAL, TP.CODIGO_EMPRESA EMPRESA,
       TP.NUMERO_TITULO, C.SEQUENCIAL_CONVERSAO CONVERSAO, C.DATA, ET.CODIGO_ESPECIE ESP
  FROM TALMO_FIN.ITEM_CONVERSAO_PAGAR I
  JOIN TALMO_FIN.CONVERSAO_TITULO_PAGAR C ON C.SEQUENCIAL_CONVERSAO = I.SEQUENCIAL_CONVERSAO
  JOIN TALMO_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = I.%3 AND TP.CODIGO_EMPRESA = C.CODIGO_EMPRESA
  LEFT JOIN TALMO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = TP.CODIGO_FORNECEDOR
  LEFT JOIN TALMO_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = TP.SEQUENCIAL_ESPECIE_TITULO
 WHERE I.SEQUENCIAL_CONVERSAO = :SEQUENCIAL_CONVERSAO
 ORDER BY 1
)SQL");
    // A title of 100 converted through items of 60 and 40 gives two origin rows, 60 and 40. A
    // destination title reached by three items would repeat three times with its full value, so
    // DISTINCT reduces it to one row. That works only because no item column is selected on that
    // side.
    return db::sqlLines(origem ? sql.arg(QString(), QStringLiteral("I.VALOR"), QStringLiteral("SEQUENCIAL_TITULO_ORIGEM"))
                               : sql.arg(QStringLiteral("DISTINCT"), QStringLiteral("TP.VALOR"),
                                         QStringLiteral("SEQUENCIAL_TITULO_DESTINO")));
}

// Joins the title's creation with its approval steps. ORDEM puts the creation row first, and the
// steps follow by their ID, with the date only settling ties. A step whose type is none of V, A, R
// or N, or is null, reads as 'Pendente'. The parameter name occurs in both halves and is set once,
// by AbreHistoricoAprovacao.
QStringList sqlHistoricoAprovacao()
{
    return db::sqlLines(uR"SQL(
SELECT /*PRG #4043*/ H.TIPO, H.DESCRICAO_TIPO, H.USUARIO, H.DATA FROM (
SELECT 1 ORDEM, 'C' TIPO, 'Criação' DESCRICAO_TIPO, TP.USUARIO_CRIACAO USUARIO, TP.DATA_CRIACAO DATA, 0 ID
  FROM TALMO_FIN.TITULO_PAGAR TP
 WHERE TP.SEQUENCIAL_TITULO_PAGAR = :sequencial_titulo_pagar
UNION ALL
SELECT 2, A.TIPO, CASE A.TIPO WHEN 'V' THEN 'Visto' WHEN 'A' THEN 'Aprovação' WHEN 'R' THEN 'Redirecionada'
                              WHEN 'N' THEN 'Não Aprovado' ELSE 'Pendente' END,
       A.USUARIO, A.DATA, A.ID_TITULO_PAGAR_APROVACAO
  FROM TALMO_FIN.TITULO_PAGAR_APROVACAO A
 WHERE A.SEQUENCIAL_TITULO_PAGAR = :sequencial_titulo_pagar
) H
 ORDER BY H.ORDEM, H.ID, H.DATA
)SQL");
}

// Makes one read-only conversion grid. The column names must match the aliases in sqlConversao.
// CONVERSAO and DATA are queried but get no column here, as the labels above the grids show them.
ui::DBGrid* gradeConversao(ui::Control* pai, const char* nome, db::DataSource* ds)
{
    auto* g = new ui::DBGrid(pai, QLatin1String(nome));
    g->setDataSource(ds);
    g->setEditing(false);
    const struct {
        const char* campo;
        const char* titulo;
        int largura;
    } colunas[] = {{"LOCAL", "Local", 45},     {"EMPRESA", "Empresa", 55},      {"CHAVE", "Chave", 70},
                   {"ESP", "Esp", 40},         {"NUMERO_TITULO", "Número Título", 110}, {"EMISSAO", "Emissão", 80},
                   {"VENCIMENTO", "Vencimento", 80}, {"VALOR", "Valor", 100}};
    for (const auto& c : colunas) {
        // Field names are plain ASCII, while the titles hold accented letters and so must be
        // decoded as UTF-8.
        ui::GridColumn* col = g->addColumn(QLatin1String(c.campo), QString::fromUtf8(c.titulo));
        col->setWidth(c.largura);
        col->setReadOnly(true);
    }
    return g;
}

} // namespace

// Builds the controls and queries of four areas in turn and connects their handlers. The record,
// the tab sheets, the contract and enrolment buttons and their edit boxes are used at once, so
// they must have been created before this call. No query is opened here; the two entries added to
// listasAbertura at the end do that later.
void TF_Titulo_Pagar_Detalhe::criaOutrosVinculos()
{
    db::DataSource* ds = Registro->DS_TituloPagar;
    // --- "Favorecido"
    ui::TabSheet* f = tsFavorecido;
    rotuloCampo(f, "lblFavorecido", QStringLiteral("Favorecido"), 110);
    edtFavorecido = campoEdit(f, "edtFavorecido", "CODIGO_FAVORECIDO", ds, 80);
    btnFavorecido = new ui::SpeedButton(f, QStringLiteral("btnFavorecido"), QStringLiteral("..."));
    btnFavorecido->setWidth(24);
    btnFavorecido->setHint(QStringLiteral("Pesquisa os favorecidos do fornecedor (F3)"));
    btnFavorecido->onClick = [this] { btnFavorecidoClick(); };
    // As with the other guarded searches, a disabled button also blocks F3.
    edtFavorecido->onKeyDown = [this](int& key, ui::ShiftState) {
        if (btnFavorecido->enabled())
            frame::runSearchOnF3(key, btnFavorecido);
    };
    edtFavorecido->onExit = [this] { edtFavorecidoExit(); };
    f->addSpace();
    f->newRow();
    // Adds one row holding a label and a read-only box bound to the title, and returns both. The
    // boxes are display only: edtFavorecidoExit fills their fields from the account it finds.
    const auto somenteLeitura = [&](const char* rotulo, const char* nome, const char* campo, int largura) {
        ui::Label* l = rotuloCampo(f, rotulo, QString(), 110);
        ui::DBEdit* e = campoEdit(f, nome, campo, ds, largura);
        e->setReadOnly(true);
        f->addSpace();
        f->newRow();
        return std::pair{l, e};
    };
    somenteLeitura("lblRazaoFavorecido", "edtRazaoFavorecido", "RAZAO_FAVORECIDO", 360).first->setCaption(
        QStringLiteral("Razão Social"));
    // This pair is kept in members because ajustaDocumentoFavorecido later changes its caption and
    // mask; the boxes of the other rows are not touched again here.
    std::tie(lblCgcFavorecido, edtCgcFavorecido) = somenteLeitura("lblCgcFavorecido", "edtCgcFavorecido", "CGC_FAVORECIDO", 160);
    // A starting caption only; it changes to CPF or CNPJ once the kind of person is known.
    lblCgcFavorecido->setCaption(QStringLiteral("CNPJ"));
    somenteLeitura("lblBancoFavorecido", "edtBancoFavorecido", "BANCO_FAV", 260).first->setCaption(QStringLiteral("Banco"));
    somenteLeitura("lblAgenciaFavorecido", "edtAgenciaFavorecido", "CODIGO_AGENCIA_FAV", 100).first->setCaption(
        QStringLiteral("Agência"));
    somenteLeitura("lblContaFavorecido", "edtContaFavorecido", "CONTA_CORRENTE_FAV", 140).first->setCaption(
        QStringLiteral("Conta"));

    // --- the contract box and the enrolment search of the document box
    for (ui::SpeedButton* b : {B_Contrato, b_Matricula}) {
        b->setHint(QString());
        b->setEnabled(true);
    }
    B_Contrato->setHint(QStringLiteral("Pesquisa os contratos do fornecedor (F3)"));
    B_Contrato->onClick = [this] { B_ContratoClick(); };
    DBEdit18->onKeyDown = [this](int& key, ui::ShiftState) { frame::runSearchOnF3(key, B_Contrato); };
    DBEdit18->onExit = [this] { DBEdit18Exit(); };
    b_Matricula->setHint(QStringLiteral("Pesquisa as matrículas da empresa (F3)"));
    b_Matricula->onClick = [this] { b_MatriculaClick(); };
    dbdtDocumento->onKeyDown = [this](int& key, ui::ShiftState) {
        if (b_Matricula->enabled())
            frame::runSearchOnF3(key, b_Matricula);
    };

    // --- "Conversão"
    Q_ConversaoOrigem = add(new db::Query(QStringLiteral("Q_ConversaoOrigem")));
    Q_ConversaoOrigem->setSql(sqlConversao(true));
    DS_ConversaoOrigem = add(new db::DataSource(QStringLiteral("DS_ConversaoOrigem"), Q_ConversaoOrigem));
    Q_ConversaoDestino = add(new db::Query(QStringLiteral("Q_ConversaoDestino")));
    Q_ConversaoDestino->setSql(sqlConversao(false));
    DS_ConversaoDestino = add(new db::DataSource(QStringLiteral("DS_ConversaoDestino"), Q_ConversaoDestino));
    // The format is applied at every opening, since AbreConversao closes and reopens both queries
    // for each title.
    for (db::Query* q : {Q_ConversaoOrigem, Q_ConversaoDestino})
        q->afterOpen = [](db::Dataset& d) { d.fieldByName(QStringLiteral("VALOR")).displayFormat = QStringLiteral(",0.00;-,0.00"); };
    auto* faixa = new ui::Panel(tsConversao, QStringLiteral("pnlConversao"));
    faixa->setAlign(ui::Align::Top);
    faixa->setFlow(ui::Flow::Horizontal);
    faixa->setBevelOuter(ui::Bevel::None);
    new ui::Label(faixa, QStringLiteral("lblConversao"), QStringLiteral("Conversão"));
    txtConversao = new ui::Label(faixa, QStringLiteral("txtConversao"), QString());
    txtConversao->setWidth(80);
    new ui::Label(faixa, QStringLiteral("lblDataConversao"), QStringLiteral("Data"));
    txtDataConversao = new ui::Label(faixa, QStringLiteral("txtDataConversao"), QString());
    txtDataConversao->setWidth(90);
    new ui::Label(faixa, QStringLiteral("lblValorConversao"), QStringLiteral("Valor"));
    txtValorConversao = new ui::Label(faixa, QStringLiteral("txtValorConversao"), QString());
    txtValorConversao->setWidth(110);
    faixa->addSpace();
    // The labels follow the current destination row. All rows belong to one conversion, so number
    // and date stay the same while scrolling, but the value is that of the selected title and not
    // a total. The test for an active, non-empty dataset blanks the labels when the title has no
    // conversion.
    Q_ConversaoDestino->afterScroll = [this](db::Dataset& d) {
        const bool tem = d.active() && !d.isEmpty();
        txtConversao->setCaption(tem ? d.fieldByName(QStringLiteral("CONVERSAO")).displayText() : QString());
        txtDataConversao->setCaption(tem ? d.fieldByName(QStringLiteral("DATA")).displayText() : QString());
        txtValorConversao->setCaption(tem ? d.fieldByName(QStringLiteral("VALOR")).displayText() : QString());
    };
    auto* origem = new ui::Label(tsConversao, QStringLiteral("lblConversaoOrigem"), QStringLiteral("Títulos de origem"));
    origem->setAlign(ui::Align::Top);
    dbgConversaoOrigem = gradeConversao(tsConversao, "dbgConversaoOrigem", DS_ConversaoOrigem);
    dbgConversaoOrigem->setAlign(ui::Align::Top);
    dbgConversaoOrigem->setHeight(150);
    auto* destino = new ui::Label(tsConversao, QStringLiteral("lblConversaoDestino"), QStringLiteral("Títulos de destino"));
    destino->setAlign(ui::Align::Top);
    dbgConversaoDestino = gradeConversao(tsConversao, "dbgConversaoDestino", DS_ConversaoDestino);
    // The last grid takes the space left below the controls aligned to the top.
    dbgConversaoDestino->setAlign(ui::Align::Client);
    // the edited title's own row in navy and bold; the selected row white while its grid has the focus
    for (ui::DBGrid* g : {dbgConversaoOrigem, dbgConversaoDestino})
        g->onCustomDrawCell = [this, g](ui::CellDraw& c) {
            // This test comes first because the edited title's row may also be the selected one,
            // and navy text would then lie on the selection colour. Once the grid loses the focus,
            // the selected row falls through to the ordinary colours.
            if (c.selected && g->focused()) {
                c.textColor = Qt::white;
                c.bold = false;
                return;
            }
            // The key is read for the row being painted, not for the dataset's current record, so
            // the mark stays on the right line while scrolling. With title 812 open, the row whose
            // CHAVE is 812 is navy and bold and row 813 is plain black.
            const bool proprio = g->rowValue(c.row, QStringLiteral("CHAVE")).toLongLong()
                                 == campoTitulo("SEQUENCIAL_TITULO_PAGAR").asLargeInt();
            // Both colour and weight are set in either case, so a cell never keeps the look of one
            // painted before.
            c.textColor = proprio ? QColor(0, 0, 128) : QColor(Qt::black);
            c.bold = proprio;
        };

    // --- "Histórico Aprovação"
    Q_HistoricoAprovacao = add(new db::Query(QStringLiteral("Q_HistoricoAprovacao")));
    Q_HistoricoAprovacao->setSql(sqlHistoricoAprovacao());
    // the advance totals take their formats again with the approval history
    Q_HistoricoAprovacao->afterOpen = [this](db::Dataset&) {
        // The handler of Q_Total is run by hand, without reopening the query. The check skips it
        // while that query is closed, when there is no open result to format.
        if (Q_Total->active())
            Q_Total->afterOpen(*Q_Total);
    };
    DS_HistoricoAprovacao = add(new db::DataSource(QStringLiteral("DS_HistoricoAprovacao"), Q_HistoricoAprovacao));
    dbgHistoricoAprovacao = new ui::DBGrid(tsHistoricoAprovacao, QStringLiteral("dbgHistoricoAprovacao"));
    dbgHistoricoAprovacao->setAlign(ui::Align::Client);
    dbgHistoricoAprovacao->setDataSource(DS_HistoricoAprovacao);
    dbgHistoricoAprovacao->setEditing(false);
    dbgHistoricoAprovacao->addColumn(QStringLiteral("DESCRICAO_TIPO"), QStringLiteral("Tipo"))->setWidth(140);
    dbgHistoricoAprovacao->addColumn(QStringLiteral("USUARIO"), QStringLiteral("Usuário"))->setWidth(140);
    dbgHistoricoAprovacao->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"))->setWidth(140);

    // Opening is deferred through this list because both routines need the key of the loaded
    // title, which the construction of the form does not supply.
    listasAbertura.push_back([this] { AbreHistoricoAprovacao(); });
    listasAbertura.push_back([this] { AbreConversao(); });
}

// Fits the document box to the kind of person: "J" gives the CNPJ caption and mask, "F" the CPF
// ones. Another value, an empty one included, also shows the CPF caption but leaves the mask
// empty, so the number appears unformatted.
void TF_Titulo_Pagar_Detalhe::ajustaDocumentoFavorecido(const QString& tipoPessoa)
{
    lblCgcFavorecido->setCaption(tipoPessoa == QLatin1String("J") ? QStringLiteral("CNPJ") : QStringLiteral("CPF"));
    QString mascara;
    if (tipoPessoa == QLatin1String("J"))
        mascara = frame::ValorConfiguracao(QStringLiteral("MASCARA_CNPJ")).toString();
    else if (tipoPessoa == QLatin1String("F"))
        mascara = frame::ValorConfiguracao(QStringLiteral("MASCARA_CPF")).toString();
    // The mask belongs to the field, so it must be set before the box is bound again on the next
    // line.
    campoTitulo("CGC_FAVORECIDO").editMask = mascara;
    edtCgcFavorecido->setDataField(QStringLiteral("CGC_FAVORECIDO")); // the box takes the field's new mask
}

// Lists the parties that the supplier's accounts name as favoured, then hands the chosen code to
// edtFavorecidoExit, so a searched code and a typed one pass the same check.
void TF_Titulo_Pagar_Detalhe::btnFavorecidoClick()
{
    const QVariant fornecedor = campoTitulo("CODIGO_FORNECEDOR").value();
    // The list depends on the supplier, so a title without one stops here with an error before the
    // search opens.
    if (db::isNull(fornecedor) || fornecedor.toString().trimmed().isEmpty()) {
        ui::messageDlg(QStringLiteral("Informe o Fornecedor!"), ui::mtError, ui::mbOK);
        ui::abort();
    }
    if (edtFavorecido->canFocus())
        edtFavorecido->setFocus();
    // The search receives the address of this list, so it has to stay alive in a local until Open
    // returns.
    const db::Params p = parametrosVinculo({{QStringLiteral("CODIGO_FORNECEDOR"), fornecedor.toLongLong()}});
    // The path runs from the supplier to its entity, to that entity's accounts, and from the
    // favoured entity of each account back to a supplier row. There is one line per account, so a
    // party with two accounts is listed twice under the same code.
    const QVariant escolhido = frame::F_PesquisaGlobal5->Open(QStringLiteral(R"SQL(
SELECT /*PRG #4043*/ FAV.CODIGO_FORNECEDOR "Código", FAV.RAZAO_SOCIAL "Razão Social",
       CCE.CONTA_CORRENTE || '-' || CCE.DIGITO_CONTA "Conta", CCE.CODIGO_AGENCIA || '-' || CCE.DIGITO_AGENCIA "Agência",
       FAV.CGC "CNPJ"
  FROM TALMO_FIN.CONTA_CORRENTE_ENTIDADE CCE
  JOIN TALMO_MAT.FORNECEDOR F ON F.ID_ENTIDADE = CCE.ID_ENTIDADE
  JOIN TALMO_MAT.FORNECEDOR FAV ON FAV.ID_ENTIDADE = CCE.ID_ENTIDADE_FAVORECIDO
 WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR
 ORDER BY FAV.RAZAO_SOCIAL
)SQL"),
                                                              1, 2, 3, frame::pgWordSearch, QString(), &p);
    // A cancelled search returns before edit mode, leaving the title as it was.
    if (db::isNull(escolhido))
        return;
    db::Query& t = *MainTable;
    if (t.state() != db::DatasetState::Edit && t.state() != db::DatasetState::Insert)
        t.edit();
    campoTitulo("CODIGO_FAVORECIDO").setValue(escolhido);
    edtFavorecidoExit();
}

// Checks the favoured party's code and copies its account data into the title. It reads the bound
// field rather than the box's text, so it serves both the exit event and the search, which writes
// the field first.
void TF_Titulo_Pagar_Detalhe::edtFavorecidoExit()
{
    const QVariant codigo = campoTitulo("CODIGO_FAVORECIDO").value();
    // Null, blank and zero all mean that no favoured party is given; the method then makes no
    // lookup and changes nothing.
    if (db::isNull(codigo) || codigo.toString().trimmed().isEmpty() || codigo.toDouble() == 0)
        return;
    db::Query& t = *MainTable;
    if (t.state() != db::DatasetState::Edit && t.state() != db::DatasetState::Insert)
        t.edit();
    // the same account the record's check stores
    const ContaFavorecido conta = BuscaContaFavorecido(campoTitulo("CODIGO_FORNECEDOR").value(), codigo);
    const auto grava = [this](const char* campo, const QVariant& v) { campoTitulo(campo).setValue(v); };
    // Nothing was found for this supplier and code. The displayed data is cleared first, so the
    // name and account of an earlier party do not stand beside the rejected code, which itself
    // stays for correction. The focus returns to the box before the message, and the abort keeps
    // the fields below from being written.
    if (!conta.existe) {
        for (const char* c : {"RAZAO_FAVORECIDO", "CGC_FAVORECIDO", "BANCO_FAV", "CODIGO_AGENCIA_FAV", "CONTA_CORRENTE_FAV"})
            campoTitulo(c).clear();
        if (edtFavorecido->canFocus())
            edtFavorecido->setFocus();
        ui::messageDlg(QStringLiteral("Favorecido inválido, ou não ativo no Sistema!"), ui::mtWarning, ui::mbOK);
        ui::abort();
    }
    const QString traco = QStringLiteral("-");
    grava("RAZAO_FAVORECIDO", conta.razaoSocial);
    grava("CGC_FAVORECIDO", conta.cgc);
    // The displayed values are joined with a dash: agency "1234" with digit "5" is stored as
    // "1234-5". The dash is written even when one side is empty.
    grava("BANCO_FAV", conta.codigoBanco.toString() + traco + conta.nomeBanco);
    grava("CODIGO_AGENCIA_FAV", conta.agencia + traco + conta.digitoAgencia);
    grava("CONTA_CORRENTE_FAV", conta.conta + traco + conta.digitoConta);
    // The same account is stored again in separate parts, so bank, agency, account and digits can
    // be read without splitting the joined texts.
    grava("CODIGO_BANCO_FAVORECIDO_CCE", conta.codigoBanco);
    grava("TIPO_PESSOA_FAVORECIDO_CCE", conta.tipoPessoaFavorecido);
    grava("CONTA_FAVORECIDO_CCE", conta.conta);
    grava("DIGITO_CONTA_FAVORECIDO_CCE", conta.digitoConta);
    grava("AGENCIA_FAVORECIDO_CCE", conta.agencia);
    grava("DIGITO_AGENCIA_CCE", conta.digitoAgencia);
    grava("ID_CONTA_CORRENTE_ENTIDADE", conta.idContaCorrenteEntidade);
    // Comes last and only for an account that was found, since caption and mask depend on its kind
    // of person.
    ajustaDocumentoFavorecido(conta.tipoPessoaFavorecido);
}

// Searches the contracts that the shared supplier condition admits and stores the chosen number.
// No check runs here; DBEdit18Exit makes it when the user leaves the box, which received the focus
// at the start.
void TF_Titulo_Pagar_Detalhe::B_ContratoClick()
{
    if (DBEdit18->canFocus())
        DBEdit18->setFocus();
    const QVariant fornecedor = campoTitulo("CODIGO_FORNECEDOR").value();
    // A missing supplier is sent as null. Converting it directly would give 0 and ask for the
    // contracts of a supplier numbered 0.
    const db::Params p = parametrosVinculo(
        {{QStringLiteral("CODIGO_FORNECEDOR"), db::isNull(fornecedor) ? QVariant() : QVariant(fornecedor.toLongLong())}});
    // The text stops at WHERE and takes its condition from CondicaoContratoDoFornecedor, so that
    // condition has to fit the aliases used here and the single parameter supplied. The line break
    // before ORDER BY keeps the two apart. The supplier shown is the contract's own, or the one of
    // its contract type when the contract has none: a null supplier with type supplier 50 shows
    // the name of 50.
    const QVariant escolhido = frame::F_PesquisaGlobal5->Open(
        QStringLiteral(R"SQL(
SELECT /*PRG #4043*/ C.CODIGO_EMPRESA "Empresa", C.ID_CONTRATO "Contrato", F.RAZAO_SOCIAL "Fornecedor",
       C.DATA "Emissão", C.DATA_VENCIMENTO "Vencimento", C.VALOR "Valor"
  FROM TALMO_FIN.CONTRATO C
  JOIN TALMO_FIN.TIPO_CONTRATO TC ON TC.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO
  LEFT JOIN TALMO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = COALESCE(C.CODIGO_FORNECEDOR, TC.CODIGO_FORNECEDOR_TIT)
 WHERE )SQL") + CondicaoContratoDoFornecedor()
            + QStringLiteral("\n ORDER BY C.ID_CONTRATO"),
        2, 3, 3, frame::pgWordSearch, QString(), &p);
    if (db::isNull(escolhido))
        return;
    db::Query& t = *MainTable;
    if (t.state() != db::DatasetState::Edit && t.state() != db::DatasetState::Insert)
        t.edit();
    campoTitulo("ID_CONTRATO").setValue(escolhido);
}

// Refuses a contract that does not belong to the title's supplier. The check applies only to
// titles whose ORIGEM is "T"; the others leave the box unchecked, as does an empty contract
// number.
void TF_Titulo_Pagar_Detalhe::DBEdit18Exit()
{
    if (campoTitulo("ORIGEM").asString() != QLatin1String("T"))
        return;
    const QVariant contrato = campoTitulo("ID_CONTRATO").value();
    if (db::isNull(contrato) || contrato.toString().trimmed().isEmpty())
        return;
    // the record's check 8 asks the same
    if (!ContratoDoFornecedor(contrato, campoTitulo("CODIGO_FORNECEDOR").value())) {
        // The focus goes back before the message, so the user is in the contract box again after
        // closing it. The abort then stops the exit.
        if (DBEdit18->canFocus())
            DBEdit18->setFocus();
        ui::messageDlg(QStringLiteral("Este contrato não pertence a este fornecedor !"), ui::mtWarning, ui::mbOK);
        ui::abort();
    }
}

// Fills the title's document number from an enrolment of the title's company. The company is
// reached through the enrolment's series and course.
void TF_Titulo_Pagar_Detalhe::b_MatriculaClick()
{
    if (dbdtDocumento->canFocus())
        dbdtDocumento->setFocus();
    const QVariant empresa = campoTitulo("CODIGO_EMPRESA").value();
    // A null company compares equal to nothing, so the list comes up empty instead of searching
    // for company 0.
    const db::Params p =
        parametrosVinculo({{QStringLiteral("CODIGO_EMPRESA"), db::isNull(empresa) ? QVariant() : QVariant(empresa.toLongLong())}});
    // The person is joined loosely, so an enrolment without a person row is still listed, with a
    // blank name. Series and course are required, because without them the company is unknown.
    const QVariant escolhido = frame::F_PesquisaGlobal5->Open(QStringLiteral(R"SQL(
SELECT /*PRG #4043*/ M.ID_MATRICULA "Matricula", M.ANO "Ano", M.ID_PESSOA_MATRICULADA "Código", P.NOME "Aluno",
       M.SITUACAO "Situação"
  FROM TALMO_ACAD.MATRICULA M
  JOIN TALMO_ACAD.SERIE S ON S.ID_SERIE = M.ID_SERIE
  JOIN TALMO_ACAD.CURSO C ON C.ID_CURSO = S.ID_CURSO
  LEFT JOIN TALMO_ACAD.PESSOA P ON P.ID_PESSOA = M.ID_PESSOA_MATRICULADA
 WHERE C.CODIGO_EMPRESA = :CODIGO_EMPRESA
 ORDER BY P.NOME, M.ANO
)SQL"),
                                                              1, 4, 3, frame::pgWordSearch, QString(), &p);
    if (db::isNull(escolhido))
        return;
    db::Query& t = *MainTable;
    if (t.state() != db::DatasetState::Edit && t.state() != db::DatasetState::Insert)
        t.edit();
    // DOCUMENTO receives the enrolment number as text: 5312 becomes "5312".
    campoTitulo("DOCUMENTO").setValue(escolhido.toString());
}

// Reloads the approval history for the current title. The query is closed first so that it runs
// again with the new key instead of keeping the previous title's rows.
void TF_Titulo_Pagar_Detalhe::AbreHistoricoAprovacao()
{
    Q_HistoricoAprovacao->close();
    Q_HistoricoAprovacao->paramByName(QStringLiteral("sequencial_titulo_pagar"))
        .setValue(campoTitulo("SEQUENCIAL_TITULO_PAGAR").value());
    Q_HistoricoAprovacao->open();
}

// Finds the conversion the title took part in, as origin or as destination, and loads both of its
// sides, so the other titles of that conversion appear too.
void TF_Titulo_Pagar_Detalhe::AbreConversao()
{
    const QVariant chave = campoTitulo("SEQUENCIAL_TITULO_PAGAR").value();
    // A title found in conversions 7 and 12 shows 7, the lowest. With no match MIN still returns
    // one row, holding null, so reading row 0 is valid; that null then makes both lists below come
    // up empty.
    const QVariant conversao = frame::ConexaoPrincipal()
                                   .exec(QStringLiteral("SELECT MIN(SEQUENCIAL_CONVERSAO) FROM TALMO_FIN.ITEM_CONVERSAO_PAGAR"
                                                        " WHERE SEQUENCIAL_TITULO_ORIGEM = $1 OR SEQUENCIAL_TITULO_DESTINO = $1"),
                                         {chave})
                                   .value(0, 0);
    for (db::Query* q : {Q_ConversaoOrigem, Q_ConversaoDestino}) {
        // Closed before the parameter changes, so each list is fetched again for this conversion.
        q->close();
        q->paramByName(QStringLiteral("SEQUENCIAL_CONVERSAO")).setValue(conversao);
        q->open();
    }
    // Must follow the loop, as it looks at the freshly opened destination list. A title without a
    // conversion has no destination rows, and its tab is hidden.
    tsConversao->setTabVisible(!Q_ConversaoDestino->isEmpty());
}

} // namespace finance
