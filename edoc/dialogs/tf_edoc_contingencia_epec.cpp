/*
 * Runs the ticked EPEC notes through the e-Doc manager of the first listed note's company and
 * shows how far it got. processar finds the manager, puts the ticked ids into IN-clause lists 1
 * and 2, lets the manager resolve its own selection, then calls fecharContagem to check the
 * results in the database. While the manager works, a hook on its selection calls notaAlcancada,
 * which moves the list and the counter along. vEnviandoSefaz, marcadas_ and alcancadas_ tie these
 * steps together and must be set before the manager is called. regenerarNota is the optional
 * rebuild, committed note by note.
 */
#include "edoc/dialogs/tf_edoc_contingencia_epec.h"
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/native_manager.h"
#include "edoc/api/server_manager.h"
#include "edoc/control/marcacao_grade.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/file_routines.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/button.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/group_box.h"
#include "platform/ui/input_lock.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include <QColor>
#include <QScopeGuard>
#include <algorithm>
#include <functional>
#include <stdexcept>

namespace edoc {

namespace {

// The list and the manager's selection both carry this field, which is how a row of one is found
// in the other.
const QString kIdNota = QStringLiteral("ID_NOTA_FISCAL");

// A note gets in by one of two ways: form of emission 4 with state P or R, or its id in IN-clause
// list 2. The second way keeps a processed note on screen after its state has moved on, for
// example to A. The inner join drops a note whose recipient has no ENTIDADE row, while the left
// join keeps one with no matching model and shows it as 55.
QStringList sqlNotas()
{
    // The three QTD columns are window sums over the whole result, so each row carries the same
    // totals. With states R, P and A in the list, each row has QTD_ERROS 2, QTD_AUTORIZADOS 1 and
    // QTD_TOTAL 3, and SEL comes back as 1, 1 and 0. Q_NotasAfterOpen and qtdTotal rely on this to
    // read the totals from whatever row is current.
    return db::sqlLines(uR"sql(
        SELECT /*9038*/
               CASE WHEN NF.SITUACAO IN ('P', 'D', 'R') THEN 1 ELSE 0 END SEL,
               COALESCE(MD.CODIGO, '55') MODELO,
               NF.ESPECIE,
               NF.SERIE,
               NF.NUMERO_DOCUMENTO,
               NF.CATEGORIA,
               NF.NOME_DEST,
               NF.DATA_EMISSAO,
               NF.DATA_SAIDA_ENTRADA,
               NF.VALOR_TOTAL,
               NF.ID_NOTA_FISCAL,
               NF.CHAVE_ACESSO,
               NF.SITUACAO,
               NF.CODIGO_EMPRESA,
               NF.TIPO_DOCUMENTO,
               NF.FORMA_EMISSAO,
               NF.PESO_BRUTO,
               NF.ARQUIVO_NFE,
               SUBSTR(TALMO_NFE.DESCRICAO_SITUACAO(NF.SITUACAO), 1, 100) SITUACAO_NOTA,
               SUBSTR(TALMO_NFE.DESCRICAO_FORMA_EMISSAO(NF.FORMA_EMISSAO), 1, 100) MODO,
               E.CODIGO_ENTIDADE CODIGO_ENTIDADE_DEST,
               E.NOME RAZAO,
               CONCAT(NF.USUARIO_CRIACAO, ' ', TO_CHAR(NF.DATA_CRIACAO, 'DD/MM/YYYY HH24:MI:SS')) CRIACAO,
               SUM(CASE WHEN NF.SITUACAO IN ('R', 'P') THEN 1 ELSE 0 END) OVER () QTD_ERROS,
               SUM(CASE WHEN NF.SITUACAO = 'A' THEN 1 ELSE 0 END) OVER () QTD_AUTORIZADOS,
               COUNT(*) OVER () QTD_TOTAL
          FROM TALMO_NFE.NOTA_FISCAL NF
          JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = NF.ID_ENTIDADE_DEST
          LEFT JOIN TALMO_FIS.MODELO_DOCUMENTO_EFD MD ON MD.CODIGO = NF.MODELO
         WHERE (NF.FORMA_EMISSAO = 4 AND NF.SITUACAO IN ('P', 'R'))
            OR NF.ID_NOTA_FISCAL IN (SELECT CI.NUMERO FROM TALMO.CLAUSULA_IN CI WHERE CI.CHAVE = 2)
         ORDER BY NF.NUMERO_DOCUMENTO
        )sql");
}

// The items of the note's origin, each passed to gerar_item_nfe ("FE" takes the species and the descriptions).
QStringList sqlItensDaOrigem()
{
    // Each branch tests :ORIGEM itself, so the branches of other origins return nothing. 'FEA'
    // reaches branch 4 and 'FEM' branch 5, while 'FE' reaches both, with ORDEM putting the rows of
    // branch 4 first. An origin that no branch names gives an empty result, and regenerarNota then
    // makes no item calls.
    return db::sqlLines(uR"sql(
        SELECT X.ITEM
          FROM (SELECT 1 ORDEM, I.ID_ITEM_SAIDA_PRODUTO ITEM
                  FROM TALMO_VEN.ITEM_SAIDA_PRODUTO I
                 WHERE :ORIGEM = 'F' AND I.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA
                UNION ALL
                SELECT 2, I.SEQUENCIAL_ITEM_NOTA_SERVICO
                  FROM TALMO_MAT.ITEM_NOTA_SERVICO I
                 WHERE :ORIGEM = 'A' AND I.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA
                UNION ALL
                SELECT 3, I.SEQUENCIAL_ITEM_ENTRADA
                  FROM TALMO_MAT.ITEM_ENTRADA I
                 WHERE :ORIGEM = 'ES' AND I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA
                UNION ALL
                SELECT 4, I.ID_ITEM_ESPECIE_NOTA
                  FROM TALMO_PEC.ITEM_ESPECIE_NOTA I
                 WHERE :ORIGEM IN ('FEA', 'FE') AND I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA
                UNION ALL
                SELECT 5, I.ID_ITEM_DESCRICAO_NOTA
                  FROM TALMO_PEC.ITEM_DESCRICAO_NOTA I
                 WHERE :ORIGEM IN ('FEM', 'FE') AND I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA
                UNION ALL
                SELECT 6, I.ID_DEVOLUCAO_CLIENTE_ITEM
                  FROM TALMO_VEN.DEVOLUCAO_CLIENTE_ITEM I
                  JOIN TALMO_VEN.DEVOLUCAO_CLIENTE D ON D.ID_DEVOLUCAO_CLIENTE = I.ID_DEVOLUCAO_CLIENTE
                 WHERE :ORIGEM = 'DS' AND D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA
                UNION ALL
                SELECT 7, I.ID_ITEM_NOTA_DEVOLUCAO
                  FROM TALMO_PEC.ITEM_NOTA_DEVOLUCAO I
                  JOIN TALMO_PEC.NOTA_DEVOLUCAO D ON D.ID_NOTA_DEVOLUCAO = I.ID_NOTA_DEVOLUCAO
                 WHERE :ORIGEM = 'DE' AND D.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA) X
         ORDER BY X.ORDEM, X.ITEM
        )sql");
}

// Runs one statement that returns no rows. The parametros callback may be left out for a statement
// without parameters.
void executar(const QString& sql, const std::function<void(db::Query&)>& parametros = {})
{
    db::Query q(QStringLiteral("Q_RegeraNFe"));
    q.setSql(sql);
    // The binding comes after setSql because the callback looks the parameters up by their names
    // in the statement.
    if (parametros)
        parametros(q);
    q.execSql();
}

// Switches replication mode for the database session, not for one statement, so each call with
// true needs a matching call with false, on the error path too.
void modoReplicacao(bool ligado)
{
    executar(ligado ? QStringLiteral("CALL PKG_RPL.ENABLE_REPLICATION_MODE()")
                    : QStringLiteral("CALL PKG_RPL.DISABLE_REPLICATION_MODE()"));
}

// What the run uses of the manager of the current note's company.
struct Gerenciador {
    // Borrowed from the manager, like progresso below: nothing here frees it, and the manager must
    // stay open until the run ends.
    db::Query* selecao = nullptr;
    // Hides which of the two manager classes does the work, so processar has a single path for
    // both.
    std::function<void(db::Query&)> resolver;
    // May be null, in which case processar copies no log.
    ui::RichLog* progresso = nullptr;
};

// Warns and then leaves through ui::abort, which does not return. That is why gerenciadorDaEmpresa
// can use the manager pointer straight after its null test.
[[noreturn]] void recusarEpec(const QString& mensagem)
{
    ui::messageDlg(mensagem, ui::mtWarning, ui::mbOK);
    ui::abort();
}

// The document-server manager for messenger "M", the native one otherwise; one that is not open is refused.
Gerenciador gerenciadorDaEmpresa(int empresa)
{
    // The messenger setting of the company decides alone. If the manager it calls for is closed,
    // the other one is not tried, even when it is open.
    if (lerMensageiro(empresa) == QLatin1String("M")) {
        ServerManager* s = activeServerManager();
        if (!s)
            recusarEpec(QStringLiteral("As notas da empresa %1 são transmitidas pelo servidor de documentos, e o seu "
                                   "gerenciador e-Doc não está aberto. Nenhuma nota foi processada.")
                        .arg(empresa));
        // The lambda holds the raw manager pointer, so the returned struct is good for one run and
        // should not be stored beyond it.
        return {&s->Q_NFeSelecionada(), [s](db::Query& q) { s->resolverNFeFacade(q); }, s->RichProgresso()};
    }
    NativeManager* n = activeNativeManager();
    if (!n)
        recusarEpec(QStringLiteral("As notas da empresa %1 são transmitidas pelo gerenciador e-Doc nativo, que não está "
                               "aberto. Nenhuma nota foi processada.")
                    .arg(empresa));
    return {&n->Q_NFeSelecionada(), [n](db::Query& q) { n->resolverNFeFacade(q); }, n->RichProgresso()};
}

} // namespace

// Builds the window in code and hides the base form's new and exit buttons, with btnSair taking
// the place of the latter. No data is read here: the list is opened by FormShow.
TF_eDocContingenciaEPEC::TF_eDocContingenciaEPEC(ui::Form* owner)
    : frame::TF_DetailGrid5(owner, QStringLiteral("F_eDocContingenciaEPEC"))
{
    setCaption(QStringLiteral("Documentos em Contingência EPEC não Autorizados"));
    B_Novo->setVisible(false);
    Novo1->setEnabled(false);
    B_Sair->setVisible(false);
    B_Grava->setHint(QStringLiteral("Transmitir os documentos selecionados"));
    btnSair = new ui::SpeedButton(ToolBar1, QStringLiteral("btnSair"), QStringLiteral("&Sair"));
    btnSair->setHint(QStringLiteral("Fechar a janela"));
    btnSair->onClick = [this] { btnSairClick(); };
    btnLocaliza = new ui::SpeedButton(ToolBar1, QStringLiteral("btnLocaliza"), QStringLiteral("&Localiza"));
    btnLocaliza->setHint(QStringLiteral("Atualizar a lista de documentos"));
    btnLocaliza->onClick = [this] { btnLocalizaClick(); };
    btnTransmitir = new ui::SpeedButton(ToolBar1, QStringLiteral("btnTransmitir"), QStringLiteral("&Transmitir"));
    btnTransmitir->setHint(QStringLiteral("Transmitir os documentos selecionados"));
    btnTransmitir->onClick = [this] { btnTransmitirClick(); };
    btnResolver = new ui::SpeedButton(ToolBar1, QStringLiteral("btnResolver"), QStringLiteral("&Resolver"));
    btnResolver->setHint(QStringLiteral("Gerar novamente e resolver os documentos selecionados"));
    btnResolver->onClick = [this] { btnResolverClick(); };

    Q_Notas = add(new db::Query(QStringLiteral("Q_Notas")));
    Q_Notas->setSql(sqlNotas());
    // Cached updates let marcar change SEL, a computed column with no table column behind it,
    // without anything being written to the database.
    Q_Notas->setCachedUpdates(true);
    // Tied to the open event so that the counters and field formats are set again after each
    // reopening, whoever asked for it.
    Q_Notas->afterOpen = [this](db::Dataset&) { Q_NotasAfterOpen(); };
    DS_Notas = add(new db::DataSource(QStringLiteral("DS_Notas"), Q_Notas));

    pnlContadores = new ui::Panel(this, QStringLiteral("pnlContadores"));
    pnlContadores->setAlign(ui::Align::Top);
    pnlContadores->setBevelOuter(ui::Bevel::None);
    // The captions go through fromUtf8 because they are plain char literals that may hold accented
    // letters; the component names are ASCII and can use QLatin1String.
    const auto contador = [this](const char* nome, const char* texto) {
        auto* l = new ui::Label(pnlContadores, QLatin1String(nome), QString::fromUtf8(texto));
        l->setFontBold(true);
        return l;
    };
    lblDocumentosEnviados = contador("lblDocumentosEnviados", "Documentos Enviados:");
    lblQtdEnviados = contador("lblQtdEnviados", "0 / 0");
    pnlContadores->addSpace(24);
    lblAutorizados = contador("lblAutorizados", "Autorizados:");
    lblQtdAutorizados = contador("lblQtdAutorizados", "0");
    lblQtdAutorizados->setFontColor(QColor(Qt::blue));
    pnlContadores->addSpace(24);
    lblErros = contador("lblErros", "Com Erro:");
    lblQtdErros = contador("lblQtdErros", "0");
    lblQtdErros->setFontColor(QColor(Qt::red));
    pnlContadores->addSpace();

    cxGridNotas = new ui::GridView(this, QStringLiteral("cxGridNotas"));
    cxGridNotas->setAlign(ui::Align::Client);
    cxGridNotas->setDataSource(DS_Notas);
    // The grid takes no typing, so ticks are changed through marcar. The check box column maps 1
    // to ticked and 0 to clear, the same values that the query and processar use.
    cxGridNotas->setEditing(false);
    cxGridNotas->addColumn(QStringLiteral("SEL"), QString(), QStringLiteral("cxGridNotasSEL"))->setCheckBox(true, 1, 0);
    const std::pair<const char*, const char*> colunas[] = {
        {"Mod.", "MODELO"},
        {"Esp.", "ESPECIE"},
        {"Serie ", "SERIE"},
        {"Documento", "NUMERO_DOCUMENTO"},
        {"Chave", "ID_NOTA_FISCAL"},
        {"Modo ", "MODO"},
        {"Situação", "SITUACAO_NOTA"},
        {"Destinatário", "CODIGO_ENTIDADE_DEST"},
        {"Razão Social", "RAZAO"},
        {"Emissão", "DATA_EMISSAO"},
        {"Saída/Entrada", "DATA_SAIDA_ENTRADA"},
        {"Valor Total", "VALOR_TOTAL"},
        {"Categoria ", "CATEGORIA"},
        {"Usuário Criação", "CRIACAO"},
        {"Chave de Acesso", "CHAVE_ACESSO"},
    };
    // The field name also makes the column's component name, so MODELO gives cxGridNotasMODELO. A
    // field listed twice would give two columns one name.
    for (const auto& [titulo, campo] : colunas)
        cxGridNotas
            ->addColumn(QLatin1String(campo), QString::fromUtf8(titulo),
                        QStringLiteral("cxGridNotas") + QLatin1String(campo))
            ->setReadOnly(true);

    pnlBotoes = new ui::Panel(this, QStringLiteral("pnlBotoes"));
    pnlBotoes->setAlign(ui::Align::Top);
    pnlBotoes->setBevelOuter(ui::Bevel::None);
    btnSelecionarTodos =
        new ui::Button(pnlBotoes, QStringLiteral("btnSelecionarTodos"), QStringLiteral("Selecionar Todos"));
    btnSelecionarTodos->onClick = [this] { btnSelecionarTodosClick(); };
    btnDesmarcarTodos =
        new ui::Button(pnlBotoes, QStringLiteral("btnDesmarcarTodos"), QStringLiteral("Desmarcar Todos"));
    btnDesmarcarTodos->onClick = [this] { btnDesmarcarTodosClick(); };
    btnInverterSelecao =
        new ui::Button(pnlBotoes, QStringLiteral("btnInverterSelecao"), QStringLiteral("Inverter Seleção"));
    btnInverterSelecao->onClick = [this] { btnInverterSelecaoClick(); };
    btnExportarExcel =
        new ui::Button(pnlBotoes, QStringLiteral("btnExportarExcel"), QStringLiteral("Exportar para Excel"));
    btnExportarExcel->onClick = [this] { btnExportarExcelClick(); };
    btnExportarExcel->setVisible(false);
    pnlBotoes->addSpace();

    GroupBoxProgresso = new ui::GroupBox(this, QStringLiteral("GroupBoxProgresso"), QStringLiteral("Progresso"));
    GroupBoxProgresso->setAlign(ui::Align::Top);
    GroupBoxProgresso->setHeight(170);
    RichProgresso = new ui::RichLog(GroupBoxProgresso, QStringLiteral("RichProgresso"));
    RichProgresso->setAlign(ui::Align::Client);

    setActiveControl(cxGridNotas);
    setSize(1040, 620);
}

// List 2 has to be emptied before FormShow opens the query, or ids left in it from earlier use
// would bring their notes into the new window.
void TF_eDocContingenciaEPEC::FormCreate()
{
    TF_DetailGrid5::FormCreate();
    vEnviandoSefaz = false;
    qtdEnvio = 0;
    frame::LimpaClausulaIn(2);
}

void TF_eDocContingenciaEPEC::FormShow()
{
    TF_DetailGrid5::FormShow();
    abrirLista();
}

// Closing first forces the query to run again, which picks up the present states and the ids now
// in list 2. Ticks changed by hand are lost, since SEL is computed afresh from the state.
void TF_eDocContingenciaEPEC::abrirLista()
{
    Q_Notas->close();
    Q_Notas->open();
}

// Unlike abrirLista, this leaves an open list alone so that the user's ticks survive. It does move
// to the first row, and processar reads the company from there.
void TF_eDocContingenciaEPEC::abrirSeFechada()
{
    if (!Q_Notas->active())
        Q_Notas->open();
    Q_Notas->first();
}

// ---- the counters

void TF_eDocContingenciaEPEC::Q_NotasAfterOpen()
{
    // A tick lives in the list's cache only: it never makes a row pending, and the cache is never applied.
    Q_Notas->fieldByName(QStringLiteral("SEL")).noCache = true;
    Q_Notas->fieldByName(QStringLiteral("VALOR_TOTAL")).displayFormat = QStringLiteral(",0.00");
    for (const char* data : {"DATA_EMISSAO", "DATA_SAIDA_ENTRADA"})
        Q_Notas->fieldByName(QLatin1String(data)).displayFormat = QStringLiteral("dd/mm/yyyy");
    // An empty list has no row to read the totals from, so its counters show 0.
    const auto coluna = [this](const char* nome) {
        return Q_Notas->isEmpty() ? qint64(0) : Q_Notas->fieldByName(QLatin1String(nome)).asInteger();
    };
    lblQtdAutorizados->setCaption(QString::number(coluna("QTD_AUTORIZADOS")));
    lblQtdErros->setCaption(QString::number(coluna("QTD_ERROS")));
    atualizarEnviados();
}

// Reads the total from the current row, which is as good as another because QTD_TOTAL is the same
// in all of them. A closed or empty list counts as 0.
int TF_eDocContingenciaEPEC::qtdTotal() const
{
    return Q_Notas->active() && !Q_Notas->isEmpty() ? int(Q_Notas->fieldByName(QStringLiteral("QTD_TOTAL")).asInteger())
                                                    : 0;
}

void TF_eDocContingenciaEPEC::atualizarEnviados()
{
    lblQtdEnviados->setCaption(QString::number(qtdEnvio) + QStringLiteral(" / ") + QString::number(qtdTotal()));
}

// Called for each scroll of the manager's selection, so it must put up with repeats. With 3 notes
// listed, reaching ids 11, 12 and 11 again leaves two entries in alcancadas_ and shows "2 / 3".
// Outside a run, or with a null id or a closed list, it does nothing.
void TF_eDocContingenciaEPEC::notaAlcancada(const QVariant& idNotaFiscal)
{
    if (!vEnviandoSefaz || idNotaFiscal.isNull() || !Q_Notas->active())
        return;
    const qint64 id = idNotaFiscal.toLongLong();
    if (alcancadas_.contains(id))
        return;
    alcancadas_.insert(id);
    Q_Notas->locate(kIdNota, QVariant(id));
    // The selection belongs to the manager and may hold notes that this list does not, so the
    // count is capped: 4 distinct ids against a total of 3 show "3 / 3".
    qtdEnvio = std::min(int(alcancadas_.size()), qtdTotal());
    atualizarEnviados();
}

// ---- the buttons

void TF_eDocContingenciaEPEC::btnSairClick() { B_SairClick(); }

void TF_eDocContingenciaEPEC::btnLocalizaClick() { abrirLista(); }

void TF_eDocContingenciaEPEC::btnTransmitirClick() { processar(false); }

void TF_eDocContingenciaEPEC::btnResolverClick() { processar(true); }

void TF_eDocContingenciaEPEC::B_GravaClick() { processar(false); }

// 1 ticks, 0 clears and -1 inverts. The list is opened first if need be, so the buttons work on a
// closed list too.
void TF_eDocContingenciaEPEC::marcar(int valor)
{
    abrirSeFechada();
    marcarLinhasDaGrade(cxGridNotas, Q_Notas, kIdNota, valor);
}

void TF_eDocContingenciaEPEC::btnSelecionarTodosClick() { marcar(1); }

void TF_eDocContingenciaEPEC::btnDesmarcarTodosClick() { marcar(0); }

void TF_eDocContingenciaEPEC::btnInverterSelecaoClick() { marcar(-1); }

void TF_eDocContingenciaEPEC::btnExportarExcelClick()
{
    if (Q_Notas->active() && !Q_Notas->isEmpty())
        frame::ExportaGridExcel(cxGridNotas);
}

// ---- the run

void TF_eDocContingenciaEPEC::processar(bool regerar)
{
    // The manager of the current note's company.
    abrirSeFechada();
    // abrirSeFechada has just moved to the first row, so this is the company of the first listed
    // note, ticked or not. One manager then handles the whole run. An empty list gives company 0.
    const int empresa =
        Q_Notas->isEmpty() ? 0 : int(Q_Notas->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger());
    // Looked up before anything is changed: a refusal leaves here with the buttons enabled, the
    // IN-clause lists untouched and no note rebuilt.
    const Gerenciador gerenciador = gerenciadorDaEmpresa(empresa);
    // The manager's log lets window messages run: the window takes no input until the run ends.
    ui::InputLock trava(this);
    btnTransmitir->setEnabled(false);
    btnResolver->setEnabled(false);
    // Opens the gate in notaAlcancada, which ignores scrolls while this is false.
    vEnviandoSefaz = true;
    // However the run ends.
    const auto fim = qScopeGuard([this] {
        // This guard is declared after trava and so runs before it is released: the buttons and
        // the flag are restored while input is still locked.
        btnTransmitir->setEnabled(true);
        btnResolver->setEnabled(true);
        vEnviandoSefaz = false;
        if (RichProgresso->canFocus())
            RichProgresso->setFocus();
    });

    // Ids of an earlier run must go, or the manager would take them up again. List 2 is left as it
    // is, so notes processed since the window was created stay on view.
    frame::LimpaClausulaIn(1);
    frame::LimpaClausulaIn(10);
    marcadas_.clear();

    // Each ticked note into lists 1 and 2, rebuilt first with regerar.
    for (Q_Notas->first(); !Q_Notas->eof(); Q_Notas->next()) {
        if (Q_Notas->fieldByName(QStringLiteral("SEL")).asInteger() != 1)
            continue;
        const qint64 id = Q_Notas->fieldByName(kIdNota).asInteger();
        // The state is the one the open list holds, taken before any rebuild. fecharContagem
        // compares the database with it afterwards.
        marcadas_.push_back({id, Q_Notas->fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString(),
                             Q_Notas->fieldByName(QStringLiteral("SITUACAO")).asString()});
        // Each rebuild commits by itself. If the third of five notes fails, the error ends the run
        // before the manager is called, and the first two stay rebuilt.
        if (regerar)
            regenerarNota(id);
        frame::InsereClausulaIn(1, QVariant(id));
        frame::InsereClausulaIn(2, QVariant(id));
    }

    // The count starts again.
    qtdEnvio = 0;
    // Without this, a note already reached in an earlier run would be skipped by notaAlcancada and
    // missing from the new count.
    alcancadas_.clear();
    atualizarEnviados();
    RichProgresso->clear();
    RichProgresso->addLine(QStringLiteral("Aguarde o processamento em vermelho"), QColor(Qt::red), true);
    if (RichProgresso->canFocus())
        RichProgresso->setFocus();

    // The manager's selection (the ticked notes of list 1) from its first row; the list follows the
    // manager's walk over it.
    db::Query& selecao = *gerenciador.selecao;
    // The reopening is what makes the selection see the new content of list 1.
    selecao.close();
    selecao.open();
    selecao.first();
    // The hook goes in after first(), so opening the selection counts nothing. The manager's own
    // handler is kept and called before ours, because its work on a scroll must go on as usual.
    const auto anterior = selecao.afterScroll;
    selecao.afterScroll = [this, anterior](db::Dataset& ds) {
        if (anterior)
            anterior(ds);
        // A scroll event can come with the selection closed or empty, when there is no id to read.
        if (ds.active() && !ds.isEmpty())
            if (db::Field* id = ds.findField(kIdNota))
                notaAlcancada(id->value());
    };
    {
        // Puts the manager's handler back on every way out of this block. Left in place, the hook
        // would keep a pointer to this window after it is destroyed.
        const auto solta = qScopeGuard([&selecao, anterior] { selecao.afterScroll = anterior; });
        // The cursor already stands on the first row, so no scroll may announce it. If the manager
        // calls first() again, alcancadas_ keeps the note from counting twice.
        if (!selecao.isEmpty())
            notaAlcancada(selecao.fieldByName(kIdNota).value());
        try {
            gerenciador.resolver(selecao);
        } catch (...) {
            // Some notes may have gone through before the error, so the count is settled first and
            // the error then goes on to the caller. On this path the manager's log is not copied
            // and no closing line is written.
            fecharContagem();
            throw;
        }
    }

    // The manager's log as one entry, in the colour and weight it ends with.
    if (ui::RichLog* log = gerenciador.progresso) {
        // The whole text takes the style of its last line, index size - 1. An empty log gives -1
        // and adds a blank step instead.
        const int ultima = int(log->lines().size()) - 1;
        if (ultima >= 0)
            RichProgresso->addLine(log->text(), log->lineColor(ultima), log->lineBold(ultima));
        else
            RichProgresso->addStep(QString());
    }
    fecharContagem();
    RichProgresso->addStep(QStringLiteral("Processo Concluído"));
}

// Replaces the count of notes reached with the count of notes whose state changed. With 101 going
// from P to A, 102 staying at R and 103 going from P to A, qtdEnvio becomes 2 and the log names
// 102 as 1 of 3. Any change of state counts, whatever the new state is.
void TF_eDocContingenciaEPEC::fecharContagem()
{
    QStringList faltam;
    int transmitidas = 0;
    try {
        for (const Marcada& m : marcadas_) {
            // Read from the database note by note, because the open list still holds the states
            // from before the run.
            db::Query q(QStringLiteral("Q_SituacaoNota"), QStringLiteral("Data_Base"));
            q.setSql(QStringLiteral("SELECT SITUACAO FROM TALMO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL"));
            q.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setValue(QVariant(m.id));
            q.open();
            // A note whose row is no longer there is listed with the ones that did not move.
            if (!q.isEmpty() && q.fieldByName(QStringLiteral("SITUACAO")).asString() != m.situacao)
                ++transmitidas;
            else
                faltam << m.numero;
        }
    } catch (const std::exception& e) {
        // The error stays in the log and is not thrown, since processar may be calling from its
        // catch block and has the manager's error to pass on. The counter keeps the value reached
        // during the walk.
        RichProgresso->addLine(QString::fromUtf8(e.what()), QColor(Qt::red), true);
        return;
    }
    qtdEnvio = transmitidas;
    atualizarEnviados();
    if (!faltam.isEmpty())
        RichProgresso->addLine(QStringLiteral("Documentos não transmitidos: %1 de %2 (número %3).")
                                   .arg(faltam.size())
                                   .arg(marcadas_.size())
                                   .arg(faltam.join(QStringLiteral(", "))),
                               QColor(Qt::red), true);
}

// Rebuilds the note header first and then its items, in one transaction, so a failure in an item
// undoes the header as well.
void TF_eDocContingenciaEPEC::regenerarNota(qint64 idNotaFiscal)
{
    db::Connection& conexao = db::Database::byName(QStringLiteral("Data_Base")).connection();
    try {
        db::Transaction transacao(conexao);
        modoReplicacao(true);
        db::Query nota(QStringLiteral("Q_NotaRegerar"));
        nota.setSql(QStringLiteral("SELECT NF.SEQUENCIAL_NOTA, NF.ORIGEM FROM TALMO_NFE.NOTA_FISCAL NF"
                                   " WHERE NF.ID_NOTA_FISCAL = :ID_NOTA_FISCAL"));
        nota.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(idNotaFiscal);
        nota.open();
        // Thrown inside the transaction and before either generating procedure, so a missing note
        // takes the same rollback path as a database error.
        if (nota.isEmpty())
            throw std::runtime_error(QStringLiteral("A nota fiscal %1 não foi encontrada para ser gerada novamente.")
                                         .arg(idNotaFiscal)
                                         .toStdString());
        const QVariant sequencial = nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA")).value();
        const QString origem = nota.fieldByName(QStringLiteral("ORIGEM")).asString();
        // Shared by the header call and the item query, which use the same two parameter names.
        const auto porNota = [&](db::Query& q) {
            q.paramByName(QStringLiteral("SEQUENCIAL_NOTA")).setValue(sequencial);
            q.paramByName(QStringLiteral("ORIGEM")).setAsString(origem);
        };
        executar(QStringLiteral("CALL PKG_NOTA_FISCAL.GERAR_NFE(:SEQUENCIAL_NOTA, :ORIGEM, 1)"), porNota);
        db::Query itens(QStringLiteral("Q_ItensRegerar"));
        itens.setSql(sqlItensDaOrigem());
        porNota(itens);
        itens.open();
        for (itens.first(); !itens.eof(); itens.next()) {
            const QVariant item = itens.fieldByName(QStringLiteral("ITEM")).value();
            // The lambda refers to the loop's locals, which is fine because executar calls it
            // before returning.
            executar(QStringLiteral("CALL PKG_ITEM_NOTA.GERAR_ITEM_NFE(:ITEM, :ORIGEM, 1)"), [&](db::Query& q) {
                q.paramByName(QStringLiteral("ITEM")).setValue(item);
                q.paramByName(QStringLiteral("ORIGEM")).setAsString(origem);
            });
        }
        transacao.commit();
    } catch (const std::exception&) {
        // The rollback undid the work; replication mode goes off all the same, and the error goes on with its
        // own message.
        try {
            // A failure here is swallowed so that the caller gets the error that stopped the
            // rebuild and not this later one.
            modoReplicacao(false);
        } catch (const std::exception&) {
        }
        throw;
    }
    // Off after a good block too: left on, every later write of the session would run in replication mode.
    modoReplicacao(false);
}

} // namespace edoc
