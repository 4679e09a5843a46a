#include "cte/editor/tf_cte_detalhe.h"
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/native_manager.h"
#include "edoc/api/server_manager.h"
#include "frame/routines/database_routines.h"
#include "platform/db/errors.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/fiscal/mdfe/tspd_mdfe.h"
#include "platform/fiscal/nfe/tspd_nfe.h"
#include "platform/ui/abort.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/speed_button.h"
#include "tests/cte/cte_fixture.h"

namespace {

// What a manager was asked, and what it found in the database when it was asked to manage.
struct ManagerLog {
    // Counted by the fixture's creation function, and released by the deleter it passes along;
    // equal counts mean that each manager handed out was given back.
    int created = 0;
    int released = 0;
    QStringList calls;
    // Stays at -1 until fncSetEmitenteCTe is called.
    double emitente = -1;
    // Filled from a select without an order, so compare it as a set; ordemLista15 gives the
    // writing order.
    QList<qint64> lista15;
    // Closed flag by id_cte for all rows of the CTe table, not just the listed ones, so untouched
    // CTes can be checked too.
    QMap<qint64, int> fechadoAoGerenciar;
    bool falha = false; // gerenciarCTe throws
};

// A manager in the place of the windows of the home of the managers: records the calls.
class RecordingManager : public edoc::IImplementsEdoc, public edoc::NativeManager, public edoc::ServerManager {
public:
    // Keeps a reference, so the log must outlive the manager.
    explicit RecordingManager(ManagerLog& log)
        : log_(log)
    {
    }
    void parametroControleDataFaturamento(int, const QString&, int) override
    {
        unexpected("parametroControleDataFaturamento");
    }
    void gerenciarRomaneio() override { unexpected("gerenciarRomaneio"); }
    // Reads the database at the moment of the call, so whatever it finds was stored by the
    // register beforehand. That is how the tests prove that closing and listing precede managing.
    void gerenciarCTe() override
    {
        log_.calls << QStringLiteral("gerenciarCTe");
        db::Query lista;
        lista.setSql(QStringLiteral("select numero from talmo.clausula_in where chave = 15"));
        lista.open();
        for (; !lista.eof(); lista.next())
            log_.lista15 << lista.field(0).asInteger();
        db::Query cte;
        cte.setSql(QStringLiteral("select id_cte, fechado from talmo_fis.cte"));
        cte.open();
        for (; !cte.eof(); cte.next())
            log_.fechadoAoGerenciar[cte.field(0).asInteger()] = int(cte.field(1).asInteger());
        // Thrown after the snapshot, so a failing run still leaves its call and findings in the
        // log.
        if (log_.falha)
            throw std::runtime_error("falha no gerenciador");
    }
    void gerenciarMDFe() override { unexpected("gerenciarMDFe"); }
    void gerenciarViagem() override { unexpected("gerenciarViagem"); }
    void gerenciarNFSe(int) override { unexpected("gerenciarNFSe"); }
    void gerenciarOrdemCompra(int) override { unexpected("gerenciarOrdemCompra"); }
    edoc::TNFe gerenciarNFe(int) override
    {
        // The failure is recorded and an empty result returned, so the test runs on to its other
        // checks.
        unexpected("gerenciarNFe");
        return {};
    }
    void fncSetIdentificador(const QString&) override { unexpected("fncSetIdentificador"); }
    void fncSetEmitenteCTe(double pEmitente) override
    {
        log_.calls << QStringLiteral("fncSetEmitenteCTe");
        log_.emitente = pEmitente;
    }
    db::Query* selecionarNFe() override
    {
        unexpected("selecionarNFe");
        return nullptr;
    }
    db::Query* selecionarCTe() override
    {
        unexpected("selecionarCTe");
        return nullptr;
    }

    // the factory configures these
    fiscal::TspdNFe& spdNFe() override { return nfe_; }
    // Real component objects, because the factory writes the company's settings into the manager
    // it has created.
    fiscal::TspdCTe& spdCTe() override { return cte_; }
    fiscal::TspdMDFe& spdMDFe() override { return mdfe_; }
    void InformacoesDoCancelamento(ui::Component*) override { unexpected("InformacoesDoCancelamento"); }
    db::Query& Q_NFeSelecionada() override { return query("Q_NFeSelecionada"); }
    db::Query& Q_ParametrosVendas() override { return query("Q_ParametrosVendas"); }
    // The comma expression records the failure first and then yields the null pointer as the
    // result.
    ui::TabSheet* TabSheetRomaneio() override { return unexpected("TabSheetRomaneio"), nullptr; }
    void resolverNFeFacade(db::Query&) override { unexpected("resolverNFeFacade"); }
    ui::RichLog* RichProgresso() override { return unexpected("RichProgresso"), nullptr; }
    frame::TRetornoManager InutilizarNFe(const QString&, const QString&, const QString&, const QString&, const QString&,
                                         const QString&, const QString&) override
    {
        unexpected("InutilizarNFe");
        return {};
    }
    void imprimeCartaFrete(bool) override { unexpected("imprimeCartaFrete"); }
    void previewAbastecimentoViagem(bool) override { unexpected("previewAbastecimentoViagem"); }
    void releaseWindow() override { unexpected("releaseWindow"); }
    void dadosCancelamento(const QString&, const QString&, int, int, int, bool) override
    {
        unexpected("dadosCancelamento");
    }
    db::Query& Q_NotaFiscal() override { return query("Q_NotaFiscal"); }
    db::Query& Q_ItemNota() override { return query("Q_ItemNota"); }

private:
    // ADD_FAILURE marks the test as failed without throwing or ending it, so the caller still gets
    // a return value.
    static void unexpected(const char* op) { ADD_FAILURE() << "the register called " << op; }
    // Serves the members that must return a reference: a null is impossible there, so they share
    // one query that is never opened here.
    db::Query& query(const char* op)
    {
        unexpected(op);
        return query_;
    }
    ManagerLog& log_;
    fiscal::TspdNFe nfe_;
    fiscal::TspdCTe cte_;
    fiscal::TspdMDFe mdfe_;
    db::Query query_;
};

class CteEdocTest : public CteTest {
protected:
    void SetUp() override
    {
        CteTest::SetUp();
        // The table and function are not dropped in TearDown, so their creation tolerates existing
        // ones and TRUNCATE removes the keys of the previous test. TRUNCATE does not restart seq,
        // which is harmless because only the relative order is read.
        exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS teste_ordem_lista (seq serial, chave integer, numero numeric);"
            "TRUNCATE teste_ordem_lista;"
            "CREATE OR REPLACE FUNCTION teste_registra_lista() RETURNS trigger LANGUAGE plpgsql AS $$"
            " BEGIN INSERT INTO teste_ordem_lista (chave, numero) VALUES (NEW.chave, NEW.numero); RETURN NEW; END $$;"
            "CREATE OR REPLACE TRIGGER tg_teste_ordem_lista AFTER INSERT ON talmo.clausula_in_conexao"
            " FOR EACH ROW EXECUTE FUNCTION teste_registra_lista();"));
        // The lambdas capture the fixture, so they must not stay installed after it is gone. The
        // custom deleter counts the release before deleting, which also covers a release caused by
        // an exception.
        edoc::eDocNativoCreation().install([this] {
            ++log.created;
            return edoc::IImplementsEdocRef(new RecordingManager(log), [this](edoc::IImplementsEdoc* m) {
                ++log.released;
                delete m;
            });
        });
        // Company 1 uses the native manager, so reaching this creation point is a failure. The
        // test of the messenger kinds installs its own function over it.
        edoc::eDocCreation().install([]() -> edoc::IImplementsEdocRef {
            ADD_FAILURE() << "the document-server manager was created";
            return nullptr;
        });
    }
    void TearDown() override
    {
        // Both creation points are emptied before the fixture that they capture is destroyed.
        edoc::eDocNativoCreation().install({});
        edoc::eDocCreation().install({});
        // Without this, list writes in later suites on the same database would go on being logged.
        exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_teste_ordem_lista ON talmo.clausula_in_conexao"));
        CteTest::TearDown();
    }

    // The keys written into list 15, in the order they were written.
    static QList<qint64> ordemLista15()
    {
        QList<qint64> out;
        for (const QString& v :
             tests::queryColumn(QStringLiteral("select numero from teste_ordem_lista where chave = 15 order by seq")))
            out << v.toLongLong();
        return out;
    }
    // Toggles rather than sets: a second call for the same id removes the tick. The row is found
    // by ID_CTE, and an id that is not in the grid fails the test.
    static void tick(cte::TF_Cte& w, qint64 id)
    {
        ui::GridView* grid = w.cxgCTeDBTableView1;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->rowValue(r, QStringLiteral("ID_CTE")).toLongLong() == id) {
                grid->toggleCheck(r, grid->columnByField(QStringLiteral("SEL")));
                return;
            }
        ADD_FAILURE() << "no row " << id;
    }
    // Looks at the grid's SEL values, so it reflects what the user sees; the set drops the row
    // order.
    static QSet<qint64> ticked(const cte::TF_Cte& w)
    {
        QSet<qint64> out;
        for (int r = 0; r < w.cxgCTeDBTableView1->rowCount(); ++r)
            if (w.cxgCTeDBTableView1->rowValue(r, QStringLiteral("SEL")).toInt() == 1)
                out << w.cxgCTeDBTableView1->rowValue(r, QStringLiteral("ID_CTE")).toLongLong();
        return out;
    }
    // Asks the database and not the loaded dataset, which can still hold the value from the last
    // read.
    static int fechado(qint64 id)
    {
        return value(QStringLiteral("select fechado from talmo_fis.cte where id_cte = %1").arg(id)).toInt();
    }
    static qint64 current(const cte::TF_Cte& w)
    {
        return w.MainTable->fieldByName(QStringLiteral("ID_CTE")).asInteger();
    }

    // The test framework builds a new fixture object for each test, so the log starts empty every
    // time.
    ManagerLog log;
};

} // namespace

TEST_F(CteEdocTest, WithoutEmitterOrWithAnEmptyListNoManagerIsAsked)
{
    addCte(9801);
    auto w = openRegister();
    // An empty emitter and a zero one must both be refused, with the focus put on the field.
    for (const QString& emitente : {QString(), QStringLiteral("0")}) {
        SCOPED_TRACE(emitente.toStdString());
        w->edtEmitente->setText(emitente);
        session->dialogs.answer(ui::mrOk, QStringLiteral("escolher o emitente"));
        EXPECT_THROW(w->B_eDoc->click(), ui::Abort);
        EXPECT_EQ(session->dialogs.shown().back().text,
                  QStringLiteral("É obrigatório escolher o emitente antes de gerenciar a transmissão do cte!"));
        EXPECT_EQ(session->dialogs.shown().back().kind, ui::MsgKind::Warning);
        EXPECT_TRUE(w->edtEmitente->focused());
    }
    // With a valid emitter the first check passes. No CTe matches 424242, so the list is empty and
    // the press reaches the second refusal.
    w->edtEmitente->setText(QString::number(fx::kCodEmitente1));
    w->edtCTe->setText(QStringLiteral("424242"));
    w->B_Localiza->click();
    ASSERT_EQ(w->cxgCTeDBTableView1->rowCount(), 0);
    session->dialogs.answer(ui::mrOk, QStringLiteral("selecione um CTe"));
    EXPECT_THROW(w->B_eDoc->click(), ui::Abort);
    EXPECT_EQ(session->dialogs.shown().back().text, QStringLiteral("Por favor selecione um CTe para continuar!"));
    EXPECT_EQ(session->dialogs.shown().back().kind, ui::MsgKind::Information);
    // Covers all three refused presses: none got as far as creating a manager.
    EXPECT_EQ(log.created, 0);
}

// Follows a complete hand-off. Ticks are set by id as 9801, 9802, 9803, 9805, while the document
// numbers 2, 3, 1, 5 put 9803 first, so the keys must be written as 9803, 9801, 9802, 9805. Only
// 9801 and 9805 change from open to closed.
TEST_F(CteEdocTest, TickedCteGoToList15InGridOrderAndOnlyTickedTypedOpenOnesAreClosed)
{
    // grid order (by number): 9803, 9801, 9802, 9804
    addCte(9801, {{QStringLiteral("numero_documento"), QStringLiteral("2")}});
    addCte(9802, {{QStringLiteral("numero_documento"), QStringLiteral("3")},
                  {QStringLiteral("fechado"), QStringLiteral("1")}});
    addCte(9803, {{QStringLiteral("numero_documento"), QStringLiteral("1")},
                  {QStringLiteral("situacao"), QStringLiteral("'A'")}});
    addCte(9804, {{QStringLiteral("numero_documento"), QStringLiteral("4")}});
    addCte(9805, {{QStringLiteral("numero_documento"), QStringLiteral("5")},
                  {QStringLiteral("situacao"), QStringLiteral("NULL")}});
    auto w = openRegister();
    ASSERT_EQ(ids(*w), (QList<qint64>{9803, 9801, 9802, 9804, 9805}));
    for (qint64 id : {9801, 9802, 9803, 9805})
        tick(*w, id);
    gotoCte(*w, 9804); // an untouched typed CTe is the current row
    w->B_eDoc->click();

    EXPECT_EQ(log.created, 1);
    // The emitter must be set before the manager is asked to manage.
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("fncSetEmitenteCTe"), QStringLiteral("gerenciarCTe")}));
    EXPECT_EQ(log.emitente, fx::kCodEmitente1);
    EXPECT_EQ(ordemLista15(), (QList<qint64>{9803, 9801, 9802, 9805}));
    // Compared as a set, because the manager's select has no order; the line before checks the
    // order through the trigger's table.
    EXPECT_EQ(QSet<qint64>(log.lista15.begin(), log.lista15.end()), (QSet<qint64>{9801, 9802, 9803, 9805}));
    // closed before the manager was asked: the ticked typed open ones (a null situation is typing)
    EXPECT_EQ(log.fechadoAoGerenciar.value(9801), 1);
    EXPECT_EQ(log.fechadoAoGerenciar.value(9805), 1);
    EXPECT_EQ(log.fechadoAoGerenciar.value(9802), 1); // already closed: left as it was
    EXPECT_EQ(log.fechadoAoGerenciar.value(9803), 0); // authorised, even open: not closed here
    EXPECT_EQ(log.fechadoAoGerenciar.value(9804), 0); // current but not ticked
    EXPECT_EQ(log.released, 1);
    EXPECT_EQ(edoc::parametrosEdoc().mensageiro, QStringLiteral("N"));
    // the list was read again (no ticks) and is back on the former row
    EXPECT_TRUE(ticked(*w).isEmpty());
    EXPECT_EQ(current(*w), 9804);
}

TEST_F(CteEdocTest, WithoutTicksTheListIsEmptiedAndTheManagerStillAsked)
{
    addCte(9811);
    auto w = openRegister();
    // A leftover key makes the check meaningful: the list is found empty only if the press clears
    // it first.
    frame::InsereClausulaIn(15, qint64(424242)); // left by an earlier hand-off
    w->B_eDoc->click();
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("fncSetEmitenteCTe"), QStringLiteral("gerenciarCTe")}));
    EXPECT_TRUE(log.lista15.isEmpty());
    EXPECT_EQ(log.released, 1);
    // The current row does not stand in for a tick, so 9811 stays open.
    EXPECT_EQ(fechado(9811), 0);
}

// Closing runs row by row and is not undone as a whole. 9821 is closed, 9822 then fails, and the
// press ends with the error before a manager exists.
TEST_F(CteEdocTest, AFailingCloseEndsTheHandOffBeforeTheManager)
{
    addCte(9821, {{QStringLiteral("numero_documento"), QStringLiteral("1")}});
    addCte(9822, {{QStringLiteral("numero_documento"), QStringLiteral("2")}});
    auto w = openRegister();
    tick(*w, 9821);
    tick(*w, 9822);
    gotoCte(*w, 9821);
    // the second one is gone from the database since the list was read
    exec(QStringLiteral("DELETE FROM talmo_fis.cte WHERE id_cte = 9822"));
    // A try block instead of EXPECT_THROW, because the message has to be read as well.
    try {
        w->B_eDoc->click();
        ADD_FAILURE() << "no error";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Problemas ao Fechar CTe!\rCTe 9822 não encontrado."));
    }
    EXPECT_EQ(fechado(9821), 1); // closed before the failure: stays closed
    EXPECT_EQ(log.created, 0);
    // The list is read again even on the failing path, which drops the ticks and returns to the
    // former row.
    EXPECT_TRUE(ticked(*w).isEmpty());
    EXPECT_EQ(current(*w), 9821);
}

TEST_F(CteEdocTest, AFailingManagerIsReleasedAndTheListReadAgain)
{
    addCte(9831, {{QStringLiteral("numero_documento"), QStringLiteral("1")}});
    addCte(9832, {{QStringLiteral("numero_documento"), QStringLiteral("2")}});
    auto w = openRegister();
    tick(*w, 9832);
    gotoCte(*w, 9832);
    log.falha = true;
    // The manager's own exception reaches the caller with its type intact, after the manager was
    // released and the list read again.
    EXPECT_THROW(w->B_eDoc->click(), std::runtime_error);
    EXPECT_EQ(log.created, 1);
    EXPECT_EQ(log.released, 1);
    EXPECT_TRUE(ticked(*w).isEmpty());
    EXPECT_EQ(current(*w), 9832);
}

// "F" closes and "R" reopens, each acting only when the stored state differs. For 9841 the flag
// goes 0, R gives 0, F gives 1, F again 1, R gives 0; the calls without effect raise no error.
TEST_F(CteEdocTest, FecharReabrirActsOnlyOnTheStoredStateAndReportsServerErrors)
{
    addCte(9841);
    addCte(9842,
           {{QStringLiteral("fechado"), QStringLiteral("1")}, {QStringLiteral("situacao"), QStringLiteral("'A'")}});
    auto w = openRegister();
    w->fecharReabrirCTe(QStringLiteral("R"), 9841); // open: nothing to reopen
    EXPECT_EQ(fechado(9841), 0);
    w->fecharReabrirCTe(QStringLiteral("F"), 9841);
    EXPECT_EQ(fechado(9841), 1);
    w->fecharReabrirCTe(QStringLiteral("F"), 9841); // closed: nothing to close
    EXPECT_EQ(fechado(9841), 1);
    w->fecharReabrirCTe(QStringLiteral("R"), 9841);
    EXPECT_EQ(fechado(9841), 0);
    try {
        w->fecharReabrirCTe(QStringLiteral("R"), 9842); // the server keeps a sent CTe closed
        ADD_FAILURE() << "no error";
    } catch (const db::DatabaseError& e) {
        // Only the start is compared, since the server's text continues after it. The prefix
        // speaks of closing even when reopening fails.
        EXPECT_TRUE(
            e.message().startsWith(QStringLiteral("Problemas ao Fechar CTe!\rO CTe nº 9842 não pode ser reaberto")))
            << e.message().toStdString();
    }
    EXPECT_EQ(fechado(9842), 1);
}

TEST_F(CteEdocTest, TheMessengerKindChoosesTheManager)
{
    // Both creation points are replaced by functions that log a window name, so the log shows
    // which one the factory used. No counting deleter is passed, so log.released stays at 0 here.
    edoc::eDocCreation().install([this] {
        log.calls << QStringLiteral("TF_eDoc");
        return edoc::IImplementsEdocRef(new RecordingManager(log));
    });
    edoc::eDocNativoCreation().install([this] {
        log.calls << QStringLiteral("TF_eDoc_Nativo");
        return edoc::IImplementsEdocRef(new RecordingManager(log));
    });
    const struct {
        const char* mensageiro; // nullptr: the company has no row
        const char* janela;
    } casos[] = {{"M", "TF_eDoc"}, {"m", "TF_eDoc_Nativo"}, {"N", "TF_eDoc_Nativo"}, {nullptr, "TF_eDoc_Nativo"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensageiro ? c.mensageiro : "no row");
        // Clearing the row at the start of each round keeps the insert from meeting the previous
        // one, and gives the nullptr case its missing row.
        exec(QStringLiteral("DELETE FROM talmo_nfe.parametros WHERE codigo_empresa = 2"));
        if (c.mensageiro)
            exec(QStringLiteral("INSERT INTO talmo_nfe.parametros (codigo_empresa, mensageiro) VALUES (2, '%1')")
                     .arg(QLatin1String(c.mensageiro)));
        log.calls.clear();
        // The returned manager is not kept, so it is released at once; the choice and the loaded
        // settings are what count.
        edoc::criarGerenciadorEdoc(2);
        EXPECT_EQ(log.calls, QStringList{QLatin1String(c.janela)});
        // The setting is kept as stored, so "m" stays "m" although it selects the native manager;
        // a missing row leaves it empty.
        EXPECT_EQ(edoc::parametrosEdoc().mensageiro, c.mensageiro ? QString::fromLatin1(c.mensageiro) : QString());
    }
    exec(QStringLiteral("DELETE FROM talmo_nfe.parametros WHERE codigo_empresa = 2"));
    // lerMensageiro leaves the settings of the last company loaded
    exec(QStringLiteral("INSERT INTO talmo_nfe.parametros (codigo_empresa, mensageiro) VALUES (2, 'M')"));
    edoc::criarGerenciadorEdoc(2);
    // Reads company 1's kind as "N" while the shared settings must still be those of company 2,
    // whose manager was created last.
    EXPECT_EQ(edoc::lerMensageiro(1), QStringLiteral("N"));
    EXPECT_EQ(edoc::parametrosEdoc().mensageiro, QStringLiteral("M"));
    EXPECT_EQ(edoc::parametrosEdoc().cnpj, QStringLiteral("22333444000190"));
    EXPECT_EQ(edoc::parametrosEdoc().uf, QStringLiteral("SP"));
    exec(QStringLiteral("DELETE FROM talmo_nfe.parametros WHERE codigo_empresa = 2"));
    // a manager whose home has not filled its creation point
    edoc::eDocNativoCreation().install({});
    try {
        // Company 1 has "N", so the factory turns to the native creation point just emptied and
        // reports that window by name.
        edoc::criarGerenciadorEdoc(1);
        ADD_FAILURE() << "no error";
    } catch (const frame::WindowNotAvailable& e) {
        EXPECT_EQ(e.windowName(), QStringLiteral("TF_eDoc_Nativo"));
    }
}

// Trace of the ticks: select all gives 9851, 9852 and 9853; toggling 9852 leaves the other two;
// inverting leaves 9852 alone; select none clears it.
TEST_F(CteEdocTest, SelectAllNoneAndInvertTickEveryRowAndAReadClearsTheTicks)
{
    for (int id : {9851, 9852, 9853})
        addCte(id);
    auto w = openRegister();
    gotoCte(*w, 9852);
    w->b_SelecionarTodos->click();
    EXPECT_EQ(ticked(*w), (QSet<qint64>{9851, 9852, 9853}));
    // Selecting all visits every row, so the former current row has to be restored.
    EXPECT_EQ(current(*w), 9852);
    tick(*w, 9852);
    w->b_InverterSelecao->click();
    EXPECT_EQ(ticked(*w), QSet<qint64>{9852});
    w->b_DesmarcarTodos->click();
    EXPECT_TRUE(ticked(*w).isEmpty());
    tick(*w, 9851);
    tick(*w, 9853);
    // SEL is a marking on the loaded rows: ticking must leave neither pending updates nor the
    // dataset in an edit state.
    EXPECT_FALSE(w->MainTable->updatesPending());
    EXPECT_EQ(w->MainTable->state(), db::DatasetState::Browse);
    w->B_Localiza->click();
    EXPECT_TRUE(ticked(*w).isEmpty());
}

// Ticking edits a loaded row, and a later save must not write that row's old values back. The
// change to 9861 comes after the list was read, so the dataset holds outdated values for it while
// 9862 is saved.
TEST_F(CteEdocTest, ATickedRowKeepsWhatAnotherConnectionStoredWhenAnotherCteIsSaved)
{
    addCte(9861);
    addCte(9862);
    auto w = openRegister();
    tick(*w, 9861);
    // Two inversions turn {9861} into {9862} and back, so both rows have had their mark changed
    // several times before the save.
    w->b_InverterSelecao->click();
    w->b_InverterSelecao->click();
    ASSERT_EQ(ticked(*w), QSet<qint64>{9861});
    // a manager stores the state of the ticked CTe meanwhile
    exec(QStringLiteral(
        "UPDATE talmo_fis.cte SET situacao = 'P', numero_protocolo = '150240000001' WHERE id_cte = 9861"));
    gotoCte(*w, 9862);
    // Runs while the editor is open inside the B_Altera press. The value is set on the register's
    // own dataset and stored by the editor's button.
    session->modal.once<cte::TF_CteDetalhe>([&w](cte::TF_CteDetalhe& ed) {
        w->MainTable->fieldByName(QStringLiteral("PRODUTO_PREDOMINANTE")).setAsString(QStringLiteral("MILHO"));
        ed.B_Grava->click();
    });
    w->B_Altera->click();
    EXPECT_EQ(value(QStringLiteral("select produto_predominante from talmo_fis.cte where id_cte = 9862")),
              QStringLiteral("MILHO"));
    // The joined text checks both columns at once; in SQL a null in either would make the whole
    // result null.
    EXPECT_EQ(value(QStringLiteral("select situacao || numero_protocolo from talmo_fis.cte where id_cte = 9861")),
              QStringLiteral("P150240000001"));
}

TEST_F(CteEdocTest, ControlsAreEnabledAgainWhenTickingFails)
{
    addCte(9871, {{QStringLiteral("numero_documento"), QStringLiteral("1")}});
    addCte(9872, {{QStringLiteral("numero_documento"), QStringLiteral("2")}});
    auto w = openRegister();
    for (const bool todos : {false, true}) {
        SCOPED_TRACE(todos ? "select all" : "invert");
        // Refuses the mark on 9872, the second row by document number, so the failure comes after
        // 9871 has been marked.
        w->MainTable->fieldByName(QStringLiteral("SEL")).onValidate = [&w](db::Field&) {
            if (w->MainTable->fieldByName(QStringLiteral("ID_CTE")).asInteger() == 9872)
                throw db::DatabaseError(QStringLiteral("marca recusada"));
        };
        // The methods are called directly, so the exception arrives here without passing through a
        // button.
        EXPECT_THROW(todos ? w->SelecionarCTes(1) : w->InverterSelecaoRomaneios(), db::DatabaseError);
        EXPECT_FALSE(w->MainTable->controlsDisabled());
        EXPECT_EQ(ticked(*w), QSet<qint64>{9871}); // the rows before the failing one, in grid order
        // The validator is removed before the ticks are cleared, since it could still refuse a
        // write to 9872. Both rows then start the next round unticked.
        w->MainTable->fieldByName(QStringLiteral("SEL")).onValidate = nullptr;
        w->b_DesmarcarTodos->click();
    }
}
