/*
 * Runs the correction-letter register of one CTe. gerenciarCCE loads the CTe and its parameters,
 * refuses what may not have a letter and shows the list; letters are entered in the editor form
 * held in a global pointer. processarAlteracaoCCE stores a letter with its items, applies the
 * correction and has it sent by the document server (v_mensageiro "M") or the fiscal component.
 * Storage is confirmed before the sending, and a failed attempt is undone before its pending
 * number and text are kept. Q_CTe has to be open first, as the other steps take key, company and
 * recipient from it.
 */
#include "cte/correction/tf_carta_correcao_eletronica_cte.h"
#include "cte/correction/cce_event_text.h"
#include "cte/correction/cce_module_state.h"
#include "cte/correction/tf_carta_correcao_eletronica_cte_sql.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte.h"
#include "cte/correction/tf_carta_correcao_eletronica_impressao.h"
#include "edoc/api/component_setup.h"
#include "edoc/api/zona_horaria.h"
#include "frame/bases/caption_texts.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/event_time.h"
#include "frame/routines/file_routines.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/types.h"
#include "platform/db/update_sql.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/net/http_transport.h"
#include "platform/sys/machine.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/label.h"
#include "platform/ui/lang_table.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/speed_button.h"
#include <optional>
#include <stdexcept>
#include <utility>

namespace cte {

// Set in FormCreate and cleared in FormDestroy. exibirLog tests it for null; the processing and
// the button handlers use it untested and so rely on FormCreate having run.
TF_CartaCorrecaoEletronicaDetalheCTe* F_CartaCorrecaoEletronicaDetalheCTe = nullptr;

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// Shows the warning and then leaves through ui::abort. It does not return, so the code after a
// call can count on the refused condition being false.
[[noreturn]] void refuse(const QString& text)
{
    ui::messageBox(text, kAtencao, ui::mtWarning, ui::mbOK);
    ui::abort();
}

// The selected row's background: the VCL colour 6956042 ($006A240A, BGR).
const QColor kSelecionado(10, 36, 106);

// The close comes first so that the query runs again even when the value is the same as before;
// gerenciarCCE and reabrirCartas use it this way to see rows stored meanwhile.
void reopen(db::Query& q, const QString& param, const QVariant& value)
{
    q.close();
    q.paramByName(param).setValue(value);
    q.open();
}

using frame::ConexaoPrincipal;

// A database error hands over its own message; for other exceptions what() is read as UTF-8, which
// keeps the accents of the texts thrown in this form.
QString textoDoErro(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const db::DatabaseError*>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

using Parametros = std::initializer_list<std::pair<const char*, QVariant>>;

// Sets values and nothing more: the SQL must already be in the query, and the caller opens or
// executes it afterwards.
void bind(db::Query& q, Parametros parametros)
{
    for (const auto& [nome, valor] : parametros)
        q.paramByName(QLatin1String(nome)).setValue(valor);
}

// A statement under a savepoint: a failure undoes it alone, the transaction goes on and the caller gets
// the statement's own error (PostgreSQL would otherwise refuse everything after it).
void executar(const QStringList& sql, Parametros parametros)
{
    db::Savepoint sp(ConexaoPrincipal(), "cce_comando", db::Savepoint::When::InTransaction);
    db::Query q(QStringLiteral("Q_Comando"));
    q.setSql(sql);
    bind(q, parametros);
    q.execSql();
    // Reached only when the statement succeeded. An exception leaves sp unreleased, and its
    // destruction then takes the statement back.
    sp.release();
}

// An existence test of its own: a failed query counts as no row.
bool existe(const QStringList& sql, Parametros parametros)
{
    try {
        db::Savepoint sp(ConexaoPrincipal(), "cce_existe", db::Savepoint::When::InTransaction);
        bool achou = false;
        {
            // The inner block ends the query's life before the savepoint it ran under is released.
            db::Query q(QStringLiteral("Q_Existe"));
            q.setSql(sql);
            bind(q, parametros);
            q.open();
            achou = !q.isEmpty();
        }
        sp.release();
        return achou;
    } catch (const std::exception&) {
        return false;
    }
}

// One stage of the processing, kept or undone as a whole: a transaction of its own, or a savepoint in
// the one the caller has open.
class Etapa {
public:
    // Fills exactly one of the two members, and confirmar and desfazer go by whichever is filled.
    // Inside a caller's transaction confirmar just releases the savepoint, so the work becomes
    // permanent with the caller's commit and not before.
    explicit Etapa(db::Connection& c)
    {
        if (c.inTransaction())
            savepoint_.emplace(c, "cce_etapa");
        else
            transacao_.emplace(c);
    }
    void confirmar() { transacao_ ? transacao_->commit() : savepoint_->release(); }
    void desfazer() { transacao_ ? transacao_->rollback() : savepoint_->rollback(); }

private:
    std::optional<db::Transaction> transacao_;
    std::optional<db::Savepoint> savepoint_;
};

} // namespace

// Builds the queries, the tool bar and the read-only display without opening anything: the queries
// get their parameters later, in gerenciarCCE, FormShow and the handlers.
TF_CartaCorrecaoEletronicaCTe::TF_CartaCorrecaoEletronicaCTe(ui::Form* owner)
    : frame::TF_EntryGrid5(owner, QStringLiteral("F_CartaCorrecaoEletronicaCTe"))
{
    setCaption(QStringLiteral("Carta de Correção Eletrônica CTe"));

    Q_CTe = add(new db::Query(QStringLiteral("Q_CTe"), QStringLiteral("Data_Base")));
    Q_CTe->setSql(cce_sql::cte());
    Q_CTe->addField(QStringLiteral("VALOR_PREST_SERVICO_TOTAL"), db::FieldType::Numeric).displayFormat =
        QStringLiteral(",0.00");
    DS_CTe = add(new db::DataSource(QStringLiteral("DS_CTe"), Q_CTe));
    Q_Parametros = add(new db::Query(QStringLiteral("Q_Parametros"), QStringLiteral("Data_Base")));
    Q_Parametros->setSql(cce_sql::parameters());
    Q_buscaEvento = add(new db::Query(QStringLiteral("Q_buscaEvento"), QStringLiteral("Data_Base")));
    Q_buscaEvento->setSql(cce_sql::nextEvent());
    Q_UsuarioPreferencias = add(new db::Query(QStringLiteral("Q_UsuarioPreferencias"), QStringLiteral("Data_Base")));
    Q_UsuarioPreferencias->setSql(cce_sql::userPreferences());
    q_parametros_nfe = add(new db::Query(QStringLiteral("q_parametros_nfe"), QStringLiteral("Data_Base")));
    q_parametros_nfe->setSql(cce_sql::edocParameters());
    Q_DadosEmail = add(new db::Query(QStringLiteral("Q_DadosEmail"), QStringLiteral("Data_Base")));
    Q_DadosEmail->setSql(cce_sql::emailRecipients());

    MainTable->setSql(cce_sql::letters());
    // The edit this form makes on MainTable is concluirEmail's date and user of the last e-mail,
    // and applyUpdates writes it with this statement. Letters and items are written by separate
    // statements in processarAlteracaoCCE and registrarCarta.
    UPD_MainTable->modifySql = cce_sql::letterEmailUpdate();

    // tool bar: Novo, Altera, Imprime, Preview, Reenviar Email, Sair
    B_Exclui->setVisible(false);
    B_Localiza->setVisible(false);
    Exclui1->setVisible(false);
    Filtro1->setVisible(false);
    Imprime1->setVisible(false);
    // Three inherited buttons are put to other uses, so their handlers' names mislead:
    // B_Pesquisa_Principal prints, B_Filtro previews and B_Print sends the e-mail again.
    B_Pesquisa_Principal->setVisible(true);
    B_Pesquisa_Principal->setCaption(QStringLiteral("&Imprime"));
    B_Pesquisa_Principal->setHint(QStringLiteral("Imprime Carta Correção"));
    B_Filtro->setCaption(QStringLiteral("Pre&view"));
    B_Filtro->setHint(QStringLiteral("Visualiza Carta Correção"));
    B_Print->setCaption(QStringLiteral("&Reenviar Email"));
    B_Print->setHint(QStringLiteral("Reenviar Email"));
    frame::addCaptions(*siLang_F_EntryGrid5, {
                                                 {"&Imprime", "", "", {"B_Pesquisa_Principal"}},
                                                 {"Pre&view", "", "", {"B_Filtro"}},
                                                 {"&Reenviar Email", "", "", {"B_Print"}},
                                             });

    // header of the CTe, read-only
    pnlCTe = new ui::Panel(this, QStringLiteral("pnlCTe"));
    pnlCTe->setAlign(ui::Align::Top);
    pnlCTe->setBevelOuter(ui::Bevel::None);
    pnlCTe->setMargins(8);
    const QColor readOnly = ui::colorFromName(QStringLiteral("clMenu"));
    // Each edit is bound to DS_CTe, so reopening Q_CTe is enough to refresh the whole header, as
    // B_NovoClick does after the editor closes.
    const auto edit = [&](const char* name, const char* field, int width) {
        auto* e = new ui::DBEdit(pnlCTe, QLatin1String(name));
        e->setDataSource(DS_CTe);
        e->setDataField(QLatin1String(field));
        e->setWidth(width);
        e->setReadOnly(true);
        e->setColor(readOnly);
        e->setTabStop(false);
        return e;
    };
    const auto label = [&](const char* name, const char* caption, int width) {
        auto* l = new ui::Label(pnlCTe, QLatin1String(name), QString::fromUtf8(caption));
        l->setWidth(width);
    };
    const auto endRow = [&] {
        pnlCTe->addSpace();
        pnlCTe->newRow();
    };
    label("lblIdCte", "Código", 115);
    edtIdCte = edit("edtIdCte", "ID_CTE", 80);
    label("lblEspecie", "Espécie", 55);
    edtEspecie = edit("edtEspecie", "ESPECIE", 60);
    label("lblSerie", "Série", 40);
    edtSerie = edit("edtSerie", "SERIE", 45);
    label("lblNumero", "Número", 55);
    edtNumero = edit("edtNumero", "NUMERO_DOCUMENTO", 90);
    endRow();
    label("lblChaveAcesso", "Chave de Acesso", 115);
    edtChaveAcesso = edit("edtChaveAcesso", "CHAVE_ACESSO", 340);
    label("lblDataEmissao", "Data Emissão", 90);
    edtDataEmissao = edit("edtDataEmissao", "DATA_EMISSAO", 130);
    label("lblDataSaida", "Data Saída", 70);
    edtDataSaida = edit("edtDataSaida", "DATA_SAIDA", 130);
    endRow();
    label("lblRemetente", "Remetente", 115);
    edtRemetente = edit("edtRemetente", "REMETENTE_ID_ENTIDADE", 80);
    edtRemetenteNome = edit("edtRemetenteNome", "REMETENTE_RAZAO_SOCIAL", 420);
    endRow();
    label("lblDestinatario", "Destinatário", 115);
    edtDestinatario = edit("edtDestinatario", "DESTINATARIO_ID_ENTIDADE", 80);
    edtDestinatarioNome = edit("edtDestinatarioNome", "DESTINATARIO_RAZAO_SOCIAL", 420);
    endRow();
    label("lblTomador", "Tomador", 115);
    edtTomador = edit("edtTomador", "ID_ENTIDADE_EMAIL", 80);
    edtTomadorNome = edit("edtTomadorNome", "TMP_RAZAO_SOCIAL_TOMADOR", 420);
    label("lblValorPrestacao", "Valor Prestação", 95);
    edtValorPrestacao = edit("edtValorPrestacao", "VALOR_PREST_SERVICO_TOTAL", 110);
    endRow();

    // the letters, read-only
    cxGridCCe = new ui::Panel(this, QStringLiteral("cxGridCCe"));
    cxGridCCe->setAlign(ui::Align::Client);
    cxGridCCe->setBevelOuter(ui::Bevel::None);
    cxGridCCeDBTableView1 = new ui::GridView(cxGridCCe, QStringLiteral("cxGridCCeDBTableView1"));
    cxGridCCeDBTableView1->setAlign(ui::Align::Client);
    cxGridCCeDBTableView1->setDataSource(DS_MainTable);
    cxGridCCeDBTableView1->setEditing(false);
    const struct {
        const char* field;
        const char* caption;
        int width;
    } columns[] = {
        {"SEQUENCIAL_EVENTO", "Id Evento", 70},
        {"NUMERO_PROTOCOLO", "Protocolo", 130},
        {"DATA_REGISTRO_EVENTO", "Registrado em", 140},
        {"DATA_CRIACAO", "Criado em", 140},
        {"EMAIL", "Último Email", 230},
        {"QTDE_CAMPOS_ALTERADOS", "Qtde Campos Alteração", 140},
    };
    for (const auto& c : columns) {
        const QString field = QString::fromUtf8(c.field);
        ui::GridColumn* column = cxGridCCeDBTableView1->addColumn(field, QString::fromUtf8(c.caption),
                                                                  QStringLiteral("cxGridCCeDBTableView1") + field);
        column->setReadOnly(true);
        column->setWidth(c.width);
    }
    cxGridCCeDBTableView1->onCustomDrawCell = [this](ui::CellDraw& cell) { cxGridCCeDBTableView1CustomDrawCell(cell); };
    cxGridTV = cxGridCCeDBTableView1;

    setSize(960, 520);
}

TF_CartaCorrecaoEletronicaCTe::~TF_CartaCorrecaoEletronicaCTe() = default;

void TF_CartaCorrecaoEletronicaCTe::FormCreate()
{
    TF_EntryGrid5::FormCreate();
    // One editor instance serves both new and existing letters; B_AlteraClick therefore has to
    // give it the letter's id before each showing.
    F_CartaCorrecaoEletronicaDetalheCTe =
        ui::Application::instance().createForm<TF_CartaCorrecaoEletronicaDetalheCTe>(*this);
}

void TF_CartaCorrecaoEletronicaCTe::FormDestroy()
{
    TF_EntryGrid5::FormDestroy();
    if (TF_CartaCorrecaoEletronicaDetalheCTe* editor = F_CartaCorrecaoEletronicaDetalheCTe) {
        // The global is cleared before the free, so that a log line written while the editor goes
        // down finds null and is dropped instead of reaching a dying form.
        F_CartaCorrecaoEletronicaDetalheCTe = nullptr;
        editor->free();
    }
}

// The checks run in a fixed order, each refusal aborting before the window is shown and before
// qtdeCCe is written, so a refused call leaves the caller's count as it was. v_mensageiro must be
// set beforehand through SetParametroMensageiro, because FormShow decides by it whether to create
// the fiscal component.
void TF_CartaCorrecaoEletronicaCTe::gerenciarCCE(int id_cte, short& qtdeCCe)
{
    edoc::lerZonaHorariaBanco();
    TempDir = sys::Machine::userTempFolder();
    reopen(*Q_CTe, QStringLiteral("ID_CTE"), id_cte);
    if (Q_CTe->fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("A"))
        refuse(QStringLiteral("Somente Poderá Gerar uma Carta de Correção Eletrônica para um CTe Autorizado. "
                              "Por Favor Verifique."));
    // Kept in the shared state because the preview asks the document server for the letter by this
    // key and names the PDF after it.
    estadoCCe().chaveAcesso = Q_CTe->fieldByName(QStringLiteral("CHAVE_ACESSO")).asString();

    reopen(*Q_Parametros, QStringLiteral("CODIGO_EMPRESA"),
           Q_CTe->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    validaSeguroMotorista = Q_Parametros->fieldByName(QStringLiteral("VALIDA_SEGURO_MOTORISTA")).asFloat();
    diasAlertaVectoSeguro = Q_Parametros->fieldByName(QStringLiteral("DIAS_ALERTA_VECTO_SEGURO")).asFloat();
    if (Q_Parametros->fieldByName(QStringLiteral("POSSUI_PERMISSAO_CCE")).asInteger() != 1)
        refuse(QStringLiteral("O usúario logado não tem permissão para Cadastrar Carta de Correção para CTe. "
                              "Parâmetros de Transporte, aba \"Permissões\", sub-aba \"CCe\". Por favor Verifique."));
    // The condition of use goes into the stored letter and into the event text alike, so its
    // absence is refused before the user can enter anything.
    if (Q_Parametros->fieldByName(QStringLiteral("CTE_CCE_CONDICAO_USO")).isNull())
        refuse(QStringLiteral("É necessário cadastrar a Condição de Uso de Carta de Correção Eletrônica para CTe. "
                              "Parâmetros de Transporte, aba \"CCe\". Por favor Verifique."));

    reopen(*MainTable, QStringLiteral("ID_CTE"), id_cte);
    // Counted before the show as well, so the caller has a valid number even if showModal is left
    // by an exception.
    qtdeCCe = short(MainTable->recordCount());
    showModal();
    // read again: a letter the editor stored meanwhile counts
    reopen(*MainTable, QStringLiteral("ID_CTE"), id_cte);
    qtdeCCe = short(MainTable->recordCount());
}

void TF_CartaCorrecaoEletronicaCTe::enviarCCE(ui::Component*) { }

void TF_CartaCorrecaoEletronicaCTe::SetParametroMensageiro(const QString& vparam) { v_mensageiro = vparam; }

// Tells whether the CTe's period is closed. No row counts as open, as does any value of FECHADO
// other than "S"; a failing query is not caught here, unlike in existe.
bool TF_CartaCorrecaoEletronicaCTe::ConsultaFechamentoFiscalContabil(double p_id_CTe)
{
    db::Query q(QStringLiteral("Q_Fechamento"), QStringLiteral("Data_Base"));
    q.setSql(cce_sql::closedPeriod());
    q.paramByName(QStringLiteral("P_ID_CTE")).setValue(p_id_CTe);
    q.open();
    return !q.isEmpty() && q.fieldByName(QStringLiteral("FECHADO")).asString() == QLatin1String("S");
}

// Works in two stages: letter and items first, then number, correction and sending. Later steps
// are skipped once erro is set, and the message set last is the one logged. The result is true
// when the second stage was confirmed, which includes a letter with nothing for the authority; on
// false the reason stands in the editor's log.
bool TF_CartaCorrecaoEletronicaCTe::processarAlteracaoCCE(ui::Component*)
{
    TF_CartaCorrecaoEletronicaDetalheCTe& editor = *F_CartaCorrecaoEletronicaDetalheCTe;
    editor.habilitarControles(false);
    // Enables the editor's controls again on every way out, the early return and an escaping
    // exception included.
    struct Reabilita {
        TF_CartaCorrecaoEletronicaDetalheCTe& e;
        ~Reabilita() { e.habilitarControles(true); }
    } reabilita{editor};

    bool erro = false;
    QString mensagem;
    const double idCTeCCe = editor.idCTeCCe;
    const QVariant idCte = Q_CTe->fieldByName(QStringLiteral("ID_CTE")).value();
    db::Connection& c = ConexaoPrincipal();
    std::optional<Etapa> etapa;
    etapa.emplace(c);

    // A letter already stored is left as it is, so the same letter can be processed again after a
    // failure or to resolve a pending sending.
    if (!existeCCe(idCte.toDouble(), idCTeCCe)) {
        try {
            executar(cce_sql::insertLetter(),
                     {{"ID_CTE_CCE", idCTeCCe},
                      {"ID_CTE", idCte},
                      {"CONDICAO_USO", Q_Parametros->fieldByName(QStringLiteral("CTE_CCE_CONDICAO_USO")).value()}});
        } catch (const std::exception& e) {
            mensagem = QStringLiteral("Erro ao Inserir o Evento de Correção.: ") + textoDoErro(e);
            erro = true;
        }
    }

    // Without its letter no item can be stored: the letter's own error is the one to tell.
    const bool cartaGravada = !erro;
    db::Query& itens = *editor.Q_CTeCCeItem;
    QList<double> naLista;
    for (itens.first(); !itens.eof(); itens.next())
        naLista += itens.fieldByName(QStringLiteral("ID_CTE_CCE_ITEM")).asFloat();

    // A stored item taken out of the list goes: the correction step must not apply what the event no
    // longer carries.
    if (cartaGravada) {
        try {
            // The ids are collected first and deleted after the query is gone, so no row is
            // removed while the result is being read. With 1, 2, 3 stored and 1, 3, 4 in the
            // editor's list, 2 is deleted here and the next loop inserts 4.
            QList<double> removidos;
            {
                db::Query q(QStringLiteral("Q_ItensGravados"));
                q.setSql(cce_sql::storedItems());
                q.paramByName(QStringLiteral("ID_CTE_CCE")).setValue(idCTeCCe);
                q.open();
                for (; !q.eof(); q.next())
                    if (!naLista.contains(q.fieldByName(QStringLiteral("ID_CTE_CCE_ITEM")).asFloat()))
                        removidos += q.fieldByName(QStringLiteral("ID_CTE_CCE_ITEM")).asFloat();
            }
            for (const double item : std::as_const(removidos))
                executar(cce_sql::deleteItem(), {{"ID_CTE_CCE_ITEM", item}});
        } catch (const std::exception& e) {
            mensagem = QStringLiteral("Erro ao Excluir o Item do Evento de Correção.: ") + textoDoErro(e);
            erro = true;
        }
    }

    // A failed item does not end the loop. The following items are still tried, and a later
    // failure replaces the message of an earlier one, while erro stays set and the whole stage is
    // undone in the end.
    for (itens.first(); cartaGravada && !itens.eof(); itens.next()) {
        const double idItem = itens.fieldByName(QStringLiteral("ID_CTE_CCE_ITEM")).asFloat();
        // An item already stored is skipped, not updated, so a repeated run inserts just the new
        // ones.
        if (existeItemCCe(idCTeCCe, idItem))
            continue;
        const auto valor = [&](const char* campo) { return itens.fieldByName(QLatin1String(campo)).value(); };
        try {
            // VALOR_OLD is stored trimmed and cut to its first 600 characters; the new value goes
            // in as the editor holds it.
            executar(cce_sql::insertItem(),
                     {{"ID_CTE_CCE_ITEM", idItem},
                      {"ID_CTE_CCE", idCTeCCe},
                      {"ID_TAG_CCE_CTE", valor("ID_TAG_CCE_CTE")},
                      {"VALOR_ALTERADO", valor("VALOR_ALTERADO")},
                      {"NUMERO_ITEM_ALTERADO", valor("NUMERO_ITEM_ALTERADO")},
                      {"ID_ITEM_ALTERADO", valor("ID_ITEM_ALTERADO")},
                      {"VALOR_OLD", itens.fieldByName(QStringLiteral("VALOR_OLD")).asString().trimmed().left(600)},
                      {"ENVIA_TAG_SEFAZ", valor("ENVIA_TAG_SEFAZ")}});
        } catch (const std::exception& e) {
            mensagem = QStringLiteral("Erro ao Inserir o Item do Evento de Correção.: ") + textoDoErro(e);
            erro = true;
        }
    }

    // With an error the first stage stays open instead, and the undo at the end takes back the
    // letter, the deletions and the items together.
    if (!erro) {
        // the letter and its items stay stored whatever happens later
        etapa->confirmar();
        etapa.reset();
        etapa.emplace(c);
    }

    // The CTe's letters one at a time: its row stays locked from here (the number's draw) to the
    // registration, so a second station's letter waits and then takes the next number.
    if (!erro) {
        try {
            executar(cce_sql::lockCte(), {{"ID_CTE", idCte}});
            // Asked after the lock, so the answer cannot be overtaken by another letter of this
            // CTe. A letter that is itself pending keeps its stored number; for the others the
            // number is drawn now, replacing the provisional one B_NovoClick read before the lock.
            const QString pendente = outraCartaPendente(idCte, idCTeCCe);
            if (!pendente.isEmpty()) {
                mensagem = pendente;
                erro = true;
            } else if (pendenciaGravada(idCTeCCe).evento <= 0) {
                reopen(*Q_buscaEvento, QStringLiteral("ID_CTE"), idCte);
                idEvento = short(Q_buscaEvento->fieldByName(QStringLiteral("ID_EVENTO")).asInteger());
            }
        } catch (const std::exception& e) {
            mensagem = QStringLiteral("Erro ao Processar as Correção. Erro: ") + textoDoErro(e);
            erro = true;
        }
    }

    if (!erro) {
        try {
            // Applied before the sending, within the same stage: a correction the database rejects
            // is not sent, and one whose sending fails is taken back with the rest.
            executar(cce_sql::correctionStep(), {{"P_ID_CTE_CCE", idCTeCCe}});
        } catch (const std::exception& e) {
            mensagem = QStringLiteral("Erro ao Processar as Correção. Erro: ") + textoDoErro(e);
            erro = true;
        }
    }

    if (!erro) {
        if (possuiItemEnviaSefaz(idCTeCCe)) {
            // Both ways of sending get mensagem and erro to report in, and erro decides below
            // whether the stage is confirmed or undone.
            if (v_mensageiro == QLatin1String("M"))
                enviarCCE(idCTeCCe, mensagem, erro);
            else
                enviarCCeComponente(idCTeCCe, mensagem, erro);
        } else {
            // applied once: the letter is closed from now on
            try {
                executar(cce_sql::markApplied(), {{"ID_CTE_CCE", idCTeCCe}});
                mensagem =
                    QStringLiteral("Corrigido o CTe internamente, campo corrigido não necessita ser enviado para Sefaz");
                exibirLog(mensagem, Qt::darkGreen);
            } catch (const std::exception& e) {
                mensagem = QStringLiteral("Erro ao Processar as Correção. Erro: ") + textoDoErro(e);
                erro = true;
            }
        }
    }

    if (erro) {
        // The order matters. The attempt is undone and its stage destroyed before guardarPendencia
        // opens one of its own; written any earlier, the pending number and text would be rolled
        // back along with the attempt.
        etapa->desfazer();
        etapa.reset();
        guardarPendencia(idCTeCCe);
        exibirLog(mensagem, Qt::red);
        return false;
    }
    etapa->confirmar();
    return true;
}

// After the attempt is undone: a letter the authority may hold keeps its number and text (committed);
// a pending letter the authority refused outright is open again.
void TF_CartaCorrecaoEletronicaCTe::guardarPendencia(double idCTeCCe)
{
    // Takes the outcome and clears it in one step, so the next attempt cannot act on an outcome
    // left from this one.
    const Pendencia p = std::exchange(pendencia_, Pendencia{});
    if (p.desfecho == Desfecho::Nada)
        return;
    Etapa etapa(ConexaoPrincipal());
    // Nada has left already, so the choice is between keeping number and text for a pending letter
    // and releasing one that was refused.
    if (p.desfecho == Desfecho::Pendente)
        executar(cce_sql::storePending(), {{"SEQUENCIAL_EVENTO", p.evento}, {"TX2", p.tx2}, {"ID_CTE_CCE", idCTeCCe}});
    else
        executar(cce_sql::releasePending(), {{"ID_CTE_CCE", idCTeCCe}});
    etapa.confirmar();
    // Read again so that the list shows the number just kept or released, with the cursor back on
    // this letter.
    if (MainTable->active())
        reabrirCartas(idCTeCCe);
}

// A letter is pending when it has an event number and a stored text but no protocol. Number 3 with
// a text and no protocol gives Pendente with evento 3; once a protocol is there the default
// Pendencia comes back. Callers test evento alone, so it must not be positive in that default.
TF_CartaCorrecaoEletronicaCTe::Pendencia TF_CartaCorrecaoEletronicaCTe::pendenciaGravada(double idCTeCCe)
{
    db::Query q(QStringLiteral("Q_EstadoCarta"));
    q.setSql(cce_sql::letterState());
    q.paramByName(QStringLiteral("ID_CTE_CCE")).setValue(idCTeCCe);
    q.open();
    if (q.isEmpty() || !q.fieldByName(QStringLiteral("NUMERO_PROTOCOLO")).isNull()
        || q.fieldByName(QStringLiteral("SEQUENCIAL_EVENTO")).asInteger() <= 0
        || q.fieldByName(QStringLiteral("TX2")).asString().isEmpty())
        return {};
    return {Desfecho::Pendente, int(q.fieldByName(QStringLiteral("SEQUENCIAL_EVENTO")).asInteger()),
            q.fieldByName(QStringLiteral("TX2")).asString()};
}

bool TF_CartaCorrecaoEletronicaCTe::cartaPendente(double idCTeCCe) { return pendenciaGravada(idCTeCCe).evento > 0; }

// Returns the message for the user, naming the letter and its event number, or an empty string
// when no other letter is pending; callers take the empty string as leave to go on.
QString TF_CartaCorrecaoEletronicaCTe::outraCartaPendente(const QVariant& idCte, double idCTeCCe)
{
    db::Query q(QStringLiteral("Q_OutraPendente"));
    q.setSql(cce_sql::otherPendingLetter());
    q.paramByName(QStringLiteral("ID_CTE")).setValue(idCte);
    q.paramByName(QStringLiteral("ID_CTE_CCE")).setValue(idCTeCCe);
    q.open();
    if (q.isEmpty())
        return {};
    return QStringLiteral("A Carta de Correção %1 (evento %2) deste CTe está pendente na Sefaz: abra-a (Altera) e "
                          "confirme-a (OK) para resolvê-la antes de fazer ou enviar outra carta.")
        .arg(q.fieldByName(QStringLiteral("ID_CTE_CCE")).asString(),
             q.fieldByName(QStringLiteral("SEQUENCIAL_EVENTO")).asString());
}

// Number, protocol, date, XML and text are written by one statement, so they arrive together or
// not at all. From the moment a non-null protocol is stored, pendenciaGravada stops treating the
// letter as pending. The list is reread afterwards, and not when the statement throws.
void TF_CartaCorrecaoEletronicaCTe::registrarCarta(double idCTeCCe, int evento, const QString& protocolo,
                                                   const QVariant& dataRegistro, const QString& xml, const QString& tx2)
{
    executar(cce_sql::registerLetter(), {{"SEQUENCIAL_EVENTO", evento},
                                         {"NUMERO_PROTOCOLO", protocolo},
                                         {"DATA_REGISTRO_EVENTO", dataRegistro},
                                         {"XML", xml},
                                         {"TX2", tx2},
                                         {"ID_CTE_CCE", idCTeCCe}});
    reabrirCartas(idCTeCCe);
}

void TF_CartaCorrecaoEletronicaCTe::reabrirCartas(double idCTeCCe)
{
    reopen(*MainTable, QStringLiteral("ID_CTE"), Q_CTe->fieldByName(QStringLiteral("ID_CTE")).value());
    // Reopening puts the cursor on the first row; without this step the following code would read
    // or edit another letter.
    MainTable->locate(QStringLiteral("ID_CTE_CCE"), idCTeCCe);
}

// Leaves Q_DadosEmail open for the caller, with the recipients of the entity that the header shows
// as Tomador. Having none is thrown as an exception rather than refused with an abort, so a caller
// can turn the text into a log line or an error message.
void TF_CartaCorrecaoEletronicaCTe::abrirDadosEmail()
{
    Q_DadosEmail->close();
    bind(*Q_DadosEmail, {{"CODIGO_EMPRESA", Q_CTe->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value()},
                         {"ID_ENTIDADE", Q_CTe->fieldByName(QStringLiteral("ID_ENTIDADE_EMAIL")).value()}});
    Q_DadosEmail->open();
    if (Q_DadosEmail->isEmpty())
        throw std::runtime_error("Não Existe Emails Cadastrados para o Destinatário.");
}

void TF_CartaCorrecaoEletronicaCTe::emailDaCartaRegistrada()
{
    // A failed e-mail ends as a red log line and goes no further, because the letter is already
    // registered and the exception would otherwise look like a failure of the registration.
    try {
        if (v_mensageiro == QLatin1String("M"))
            EnviarXMLCCeDestinatario(false);
        else
            EnviarXMLCCeDestinatarioComponente(false);
    } catch (const std::exception& e) {
        exibirLog(QStringLiteral("Falha no envio de Email. Erro: ") + QString::fromUtf8(e.what()), Qt::red);
    }
}

void TF_CartaCorrecaoEletronicaCTe::concluirEmail(bool reenviando, const QString& ultimo, double idCTeCCe)
{
    // Sending again, asked for by the user, is answered with a dialog; the e-mail that follows a
    // registration just adds a line to the editor's log, so the processing does not stop for a
    // click.
    if (reenviando)
        ui::messageDlg(QStringLiteral("XML da Carta de Correção Eletrônica enviado com sucesso para o Destinatário do "
                                      "CTe!")
                           + u'\r' + QStringLiteral("Enviada para: ") + ultimo,
                       ui::mtInformation, ui::mbOK);
    else
        exibirLog(QStringLiteral("    > XML enviado para ") + ultimo, Qt::black);
    // Set before the letter is looked for, so the e-mail counts as sent even when its row is no
    // longer in the list.
    estadoCCe().emailEnviado = true;
    if (!MainTable->locate(QStringLiteral("ID_CTE_CCE"), idCTeCCe))
        return;
    // The post runs MainTableAfterPost, which carries the two values to the database; no separate
    // statement is needed here.
    MainTable->edit();
    MainTable->fieldByName(QStringLiteral("DATA_ULTIMO_EMAIL")).setValue(frame::DataHoraServidor());
    MainTable->fieldByName(QStringLiteral("USUARIO_ULTIMO_EMAIL")).setValue(frame::UsuarioBanco());
    MainTable->post();
    // The EMAIL column, which also decides the row's colour, comes from the query and not from the
    // two fields just set, so the list has to be read again.
    reabrirCartas(idCTeCCe);
}

// Logging must not disturb the processing: without an editor the line is dropped, and an exception
// from the log is swallowed. The last argument of addLine is true for red lines alone.
void TF_CartaCorrecaoEletronicaCTe::exibirLog(const QString& texto, const QColor& cor)
{
    try {
        if (F_CartaCorrecaoEletronicaDetalheCTe)
            F_CartaCorrecaoEletronicaDetalheCTe->logProgresso->addLine(texto, cor, cor == QColor(Qt::red));
    } catch (const std::exception&) {
    }
}

// Gives the event date for the zone read in FUSO; when the query finds no row an empty zone is
// passed on, and DataHoraEvento decides what that means.
QString TF_CartaCorrecaoEletronicaCTe::retornaData()
{
    db::Query q(QStringLiteral("Q_Data"));
    q.setSql(cce_sql::eventDate());
    q.paramByName(QStringLiteral("ID_CTE")).setAsInteger(Q_CTe->fieldByName(QStringLiteral("ID_CTE")).asInteger());
    q.open();
    return frame::DataHoraEvento(q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("FUSO")).asString());
}

// Keeps a number that is already positive, whether from B_NovoClick, B_AlteraClick or the draw
// under the lock, so repeated calls within one attempt give the same number. The query runs just
// when there is none yet.
QString TF_CartaCorrecaoEletronicaCTe::retornaIdEvento()
{
    if (idEvento <= 0) {
        reopen(*Q_buscaEvento, QStringLiteral("ID_CTE"), Q_CTe->fieldByName(QStringLiteral("ID_CTE")).value());
        idEvento = short(Q_buscaEvento->fieldByName(QStringLiteral("ID_EVENTO")).asInteger());
    }
    return QString::number(idEvento);
}

QString TF_CartaCorrecaoEletronicaCTe::removeCaracteresEnter(const QString& texto)
{
    return cce::removeCaracteresEnter(texto);
}

bool TF_CartaCorrecaoEletronicaCTe::existeCCe(double id_cte, double id_cte_cce)
{
    return existe(cce_sql::letterExists(), {{"ID_CTE", id_cte}, {"ID_CTE_CCE", id_cte_cce}});
}

bool TF_CartaCorrecaoEletronicaCTe::existeItemCCe(double id_cte_cce, double id_cte_cce_item)
{
    return existe(cce_sql::itemExists(), {{"ID_CTE_CCE", id_cte_cce}, {"ID_CTE_CCE_ITEM", id_cte_cce_item}});
}

bool TF_CartaCorrecaoEletronicaCTe::possuiItemEnviaSefaz(double id_cte_cce)
{
    return existe(cce_sql::itemToSendExists(), {{"ID_CTE_CCE", id_cte_cce}});
}

// Gathers the letter's own items from the editor, the registered corrections from the database and
// the observations of the CTe, then leaves merging and writing to the cce functions. It moves the
// cursor of the editor's item list and leaves it at the end, so a caller looping over that list
// must not call this in between.
QString TF_CartaCorrecaoEletronicaCTe::textoEventoCCe(bool servidorDocumentos, const QString& dhEvento)
{
    TF_CartaCorrecaoEletronicaDetalheCTe& editor = *F_CartaCorrecaoEletronicaDetalheCTe;
    const QVariant idCte = Q_CTe->fieldByName(QStringLiteral("ID_CTE")).value();
    const auto correcao = [](const db::Dataset& d) {
        return cce::Correcao{d.fieldByName(QStringLiteral("GRUPO_SEFAZ")).asString(),
                             d.fieldByName(QStringLiteral("CAMPO_SEFAZ")).asString(),
                             d.fieldByName(QStringLiteral("VALOR_ALTERADO")).asString(),
                             d.fieldByName(QStringLiteral("NUMERO_ITEM_ALTERADO")).asInteger()};
    };

    QList<cce::Correcao> proprias;
    db::Query& itens = *editor.Q_CTeCCeItem;
    // Items with ENVIA_TAG_SEFAZ other than 1 correct the CTe internally; they are stored with the
    // letter but stay out of the event.
    for (itens.first(); !itens.eof(); itens.next())
        if (itens.fieldByName(QStringLiteral("ENVIA_TAG_SEFAZ")).asInteger() == 1)
            proprias += correcao(itens);

    QList<cce::Correcao> registradas;
    {
        db::Query q(QStringLiteral("Q_CorrecoesRegistradas"));
        q.setSql(cce_sql::registeredCorrections());
        bind(q, {{"ID_CTE", idCte}, {"ID_CTE_CCE", editor.idCTeCCe}});
        q.open();
        for (; !q.eof(); q.next())
            registradas += correcao(q);
    }

    QList<cce::Observacao> observacoes;
    // The reopened query already stands on its first row, so the loop below needs no first().
    reopen(*editor.Q_ObsCont, QStringLiteral("ID_CTE"), idCte);
    for (db::Query& o = *editor.Q_ObsCont; !o.eof(); o.next())
        observacoes += cce::Observacao{o.fieldByName(QStringLiteral("XCAMPO")).asString(),
                                       o.fieldByName(QStringLiteral("XTEXTO")).asString(),
                                       o.fieldByName(QStringLiteral("INDICE")).asInteger()};

    cce::CabecalhoCCe cabecalho;
    cabecalho.servidorDocumentos = servidorDocumentos;
    cabecalho.condicaoUso = Q_Parametros->fieldByName(QStringLiteral("CTE_CCE_CONDICAO_USO")).asString();
    // The other variant of the text leaves these lines out, so the number is not asked for there;
    // asking could draw one through retornaIdEvento.
    if (servidorDocumentos) {
        cabecalho.chaveAcesso = Q_CTe->fieldByName(QStringLiteral("CHAVE_ACESSO")).asString();
        cabecalho.dhEvento = dhEvento;
        cabecalho.seqEvento = retornaIdEvento();
    }
    return cce::textoEventoCCe(cabecalho, cce::correcoesDaCarta(registradas, proprias), observacoes);
}

bool TF_CartaCorrecaoEletronicaCTe::getcStatusEmail() { return estadoCCe().emailEnviado; }

// The component exists when FormShow found v_mensageiro to be "N"; otherwise the call refuses with
// a warning and aborts. The reference is good until the next FormShow, which resets spdCTe.
fiscal::TspdCTe& TF_CartaCorrecaoEletronicaCTe::componenteCTe()
{
    if (!spdCTe)
        refuse(QStringLiteral("A empresa %1 não tem o componente fiscal da Carta de Correção: o parâmetro "
                              "Mensageiro dos parâmetros de documentos eletrônicos é \"%2\", e deve ser \"M\" "
                              "(servidor de documentos) ou \"N\" (componente fiscal). Por favor Verifique.")
                   .arg(Q_CTe->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asString(), v_mensageiro));
    return *spdCTe;
}

// Expects Q_CTe to be open, as gerenciarCCE leaves it before showModal, since the company is read
// from it. The shared protocol and e-mail flag are cleared here, so getcStatusEmail does not
// report an e-mail from an earlier showing.
void TF_CartaCorrecaoEletronicaCTe::FormShow()
{
    TF_EntryGrid5::FormShow();
    estadoCCe().protocolo.clear();
    B_Print->setEnabled(MainTable->active() && !MainTable->fieldByName(QStringLiteral("ID_CTE_CCE")).isNull());
    estadoCCe().emailEnviado = false;
    const QVariant empresa = Q_CTe->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
    Q_UsuarioPreferencias->close();
    Q_UsuarioPreferencias->open();
    reopen(*q_parametros_nfe, QStringLiteral("CODIGO_EMPRESA"), empresa);
    // Dropped before the choice, so that a component made for another company or another setting
    // does not survive into this showing.
    spdCTe.reset();
    if (v_mensageiro == QLatin1String("N"))
        spdCTe = edoc::criarComponenteCTe(empresa.toInt());
}

void TF_CartaCorrecaoEletronicaCTe::B_NovoClick()
{
    const QVariant idCte = Q_CTe->fieldByName(QStringLiteral("ID_CTE")).value();
    if (ConsultaFechamentoFiscalContabil(idCte.toDouble()))
        refuse(QStringLiteral("O período esta fechado. Por Favor Verifique."));
    // A new letter has no id yet, so 0 stands in its place in the search for other pending
    // letters.
    if (const QString pendente = outraCartaPendente(idCte, 0); !pendente.isEmpty())
        refuse(pendente);
    // A provisional number: no lock is held while the user types, and processarAlteracaoCCE draws
    // it again once the CTe's row is locked.
    reopen(*Q_buscaEvento, QStringLiteral("ID_CTE"), idCte);
    idEvento = short(Q_buscaEvento->fieldByName(QStringLiteral("ID_EVENTO")).asInteger());
    F_CartaCorrecaoEletronicaDetalheCTe->gerenciarCCE();
    // The correction step may have changed the CTe while the editor was open, so the header is
    // read again.
    reopen(*Q_CTe, QStringLiteral("ID_CTE"), idCte);
}

// Does nothing on a closed or empty list. The letter's own number and id are handed over before
// the editor is shown; if that number is not positive, retornaIdEvento draws one when the text
// needs it.
void TF_CartaCorrecaoEletronicaCTe::B_AlteraClick()
{
    if (!MainTable->active() || MainTable->isEmpty())
        return;
    idEvento = short(MainTable->fieldByName(QStringLiteral("SEQUENCIAL_EVENTO")).asInteger());
    F_CartaCorrecaoEletronicaDetalheCTe->idCTeCCe = MainTable->fieldByName(QStringLiteral("ID_CTE_CCE")).asFloat();
    F_CartaCorrecaoEletronicaDetalheCTe->showModal();
}

void TF_CartaCorrecaoEletronicaCTe::B_FiltroClick()
{
    if (!MainTable->active() || MainTable->isEmpty())
        return;
    // failures reach the application's error window with their own text
    {
        if (v_mensageiro == QLatin1String("M")) {
            // the server prints the letter it holds for the CTe's key
            const QString pdf = TempDir + estadoCCe().chaveAcesso + QStringLiteral(".pdf");
            baixarPdfManager(estadoCCe().chaveAcesso, pdf);
            frame::AbreArquivo(pdf);
        } else {
            // the selected letter's own XML, exported and opened
            frame::AbreArquivo(exportarPdfComponente().second);
        }
    }
}

void TF_CartaCorrecaoEletronicaCTe::B_Pesquisa_PrincipalClick()
{
    if (!MainTable->active() || MainTable->isEmpty())
        return;
    if (v_mensageiro == QLatin1String("M")) {
        auto* impressao = ui::Application::instance().createForm<TF_CartaCorrecaoEletronicaImpressao>(*this);
        F_CartaCorrecaoEletronicaImpressao = impressao;
        // Clears the global and frees the print window even when showModal is left by an
        // exception, with the pointer going first so that nobody finds a freed window in it.
        struct Libera {
            TF_CartaCorrecaoEletronicaImpressao* janela;
            ~Libera()
            {
                F_CartaCorrecaoEletronicaImpressao = nullptr;
                janela->free();
            }
        } libera{impressao};
        impressao->v_cte = 1;
        impressao->showModal();
        return;
    }
    // Without the document server no print window is needed: the component prints from the XML
    // stored with the selected letter.
    componenteCTe().ImprimirCCe(MainTable->fieldByName(QStringLiteral("XML")).asString(), QString(), QString());
}

void TF_CartaCorrecaoEletronicaCTe::B_PrintClick()
{
    if (!MainTable->active() || MainTable->isEmpty())
        return;
    if (ui::messageBox(QStringLiteral("Deseja reenviar XML da Carta de Correção Eletrônica ?"), kAtencao,
                       ui::mtConfirmation, ui::mbYesNo)
        != ui::mrYes)
        return;
    // The missing protocol is thrown inside the try, so it reaches the user through the same error
    // dialog as a failure of the sending itself.
    try {
        // the server would e-mail whichever letter it holds for the key, the component has no XML
        if (MainTable->fieldByName(QStringLiteral("NUMERO_PROTOCOLO")).asString().isEmpty())
            throw std::runtime_error("A Carta de Correção Eletrônica não está registrada na Sefaz: não há XML para "
                                     "enviar.");
        if (v_mensageiro == QLatin1String("M"))
            EnviarXMLCCeDestinatario(true);
        else
            EnviarXMLCCeDestinatarioComponente(true);
    } catch (const std::exception& e) {
        ui::messageDlg(QStringLiteral("Problemas ao reenviar e-mail!") + u'\r' + QString::fromUtf8(e.what()),
                       ui::mtError, ui::mbOK);
    }
}

void TF_CartaCorrecaoEletronicaCTe::MainTableAfterPost(db::Dataset& DataSet)
{
    // The posted row is still held as a cached update. applyUpdates writes it with modifySql, and
    // commitUpdates then clears the cache so the same change is not applied again; the base
    // handler runs after both.
    MainTable->applyUpdates();
    MainTable->commitUpdates();
    TF_EntryGrid5::MainTableAfterPost(DataSet);
}

void TF_CartaCorrecaoEletronicaCTe::cxGridCCeDBTableView1CustomDrawCell(ui::CellDraw& cell)
{
    // Selection goes first and returns, so a selected row is white on blue whether or not it was
    // mailed; among the others, a letter whose EMAIL is empty or blank is shown in red.
    if (cell.selected) {
        cell.textColor = Qt::white;
        cell.background = kSelecionado;
        return;
    }
    const bool enviado =
        !cxGridCCeDBTableView1->rowValue(cell.row, QStringLiteral("EMAIL")).toString().trimmed().isEmpty();
    cell.textColor = enviado ? QColor(Qt::black) : QColor(Qt::red);
}

} // namespace cte
