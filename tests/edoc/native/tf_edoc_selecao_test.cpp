// Ticks, selections, the routing of the operation buttons, the facades' questions, the links between
// shipments, trips and MDFe, the billing-date control and the progress log of the native manager.
#include "platform/ui/abort.h"
#include "edoc/control/documento_gerenciado.h"
#include "edoc/api/impressao_certificado.h"
#include "edoc/api/manager_dialogs.h"
#include "edoc/printing/tf_rel_nota_avulsa_certificado_inspecao.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/transaction.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/group_box.h"
#include "platform/ui/input_lock.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/speed_button.h"
#include "tests/edoc/native/native_manager_fixture.h"
#include <QCloseEvent>
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <set>
#include <stdexcept>

namespace selecaotest {

using edoc::TF_eDoc_Nativo;

// The ids of a selection's rows, in its order.
QString ids(db::Query& q, const char* chave)
{
    // Gives the keys joined by commas, such as "97301,97302". A closed query gives "-" and an open
    // one without rows gives an empty text, so an expectation can tell the two apart.
    QStringList out;
    if (!q.active())
        return QStringLiteral("-");
    // Walks the caller's own query and leaves its cursor at the end; code that needs a current row
    // afterwards has to position it again.
    for (q.first(); !q.eof(); q.next())
        out << q.fieldByName(QLatin1String(chave)).asString();
    return out.join(QLatin1Char(','));
}

// The native manager with stand-ins for the workers that other work builds: each run is recorded with
// the ids of the selection it got; a worker named in `falhar` raises, `aoRodar` runs inside each.
class Gravador : public TF_eDoc_Nativo {
public:
    // Entries pile up in call order over the whole life of the window. A test that wants the calls
    // of a single click copies the list and clears it before the next click.
    QStringList runs;
    // Holds the names exactly as they are passed to registra, for example "enviarCTe".
    std::set<QString> falhar;
    // Runs synchronously inside the worker, so it can look at the window in the middle of an
    // operation: buttons disabled, input locked, dialog still open.
    std::function<void(const QString&)> aoRodar;

    // The order matters: the call is recorded first, then the hook runs, then the failure is
    // raised. A worker that fails is therefore still found in `runs`, and its hook has already
    // seen the window.
    void registra(const QString& nome, db::Query* q = nullptr, const char* chave = "id_nota_fiscal")
    {
        // With a query the entry is the name, a blank and the ids; without one it is the bare
        // name, as for "restauraCTe".
        runs << (q ? nome + QLatin1Char(' ') + ids(*q, chave) : nome);
        if (aoRodar)
            aoRodar(nome);
        // The raised text, such as "falha em enviarCTe", is what the tests look for later, either
        // in the session's errors or in the progress log.
        if (falhar.count(nome))
            throw std::runtime_error(("falha em " + nome).toStdString());
    }

    // The CTe workers pass "id_cte" because their selection has that key; the invoice workers
    // leave out the argument and get "id_nota_fiscal".
    void enviarCTeSelecionados(db::Query& q) override { registra(QStringLiteral("enviarCTe"), &q, "id_cte"); }
    void resolverCTeSelecionados(db::Query& q) override { registra(QStringLiteral("resolverCTe"), &q, "id_cte"); }
    void orquestrarEnvioNFe(db::Query& q) override { registra(QStringLiteral("enviarNFe"), &q); }
    void resolverNFeFacade(db::Query& q) override { registra(QStringLiteral("resolverNFe"), &q); }
    void EnviarEmailTransportadora(db::Query& q) override { registra(QStringLiteral("emailTransportadora"), &q); }
    void enviarArquivoExpedicaoEmail(db::Query& q) override { registra(QStringLiteral("expedicao"), &q); }
    void verificaSelecaoCancelamentoCTe(db::Query& q) override { registra(QStringLiteral("verificaCancelamentoCTe"), &q, "id_cte"); }
    void gerenciaCancelamentoCTe(db::Query& q) override { registra(QStringLiteral("cancelaCTe"), &q, "id_cte"); }
    // The bool is not recorded, here and in the resend and slip workers below, so `runs` cannot
    // show which value the window passed.
    void processarAverbacaoSeguro(db::Query& q, bool) override { registra(QStringLiteral("averbaCTe"), &q, "id_cte"); }
    void restaurarSelecaoCTe() override { registra(QStringLiteral("restauraCTe")); }
    void verificaSelecaoCancelamento(db::Query& q) override { registra(QStringLiteral("verificaCancelamento"), &q); }
    void gerenciaCancelamento(db::Query& q) override { registra(QStringLiteral("cancelaNFe"), &q); }
    void remarcarSelecaoNFe() override { registra(QStringLiteral("remarcaNFe")); }
    void verificaSelecaoExportaXMLCTe(db::Query& q) override { registra(QStringLiteral("verificaExportaCTe"), &q, "id_cte"); }
    void verificaSelecaoExportaXml(db::Query& q) override { registra(QStringLiteral("verificaExporta"), &q); }
    // The folder is part of the recorded name, giving "exporta /tmp/xmls". To make this worker
    // fail, `falhar` would need that whole text, folder included.
    void gerenciaExportacao(const QString& pasta) override { registra(QStringLiteral("exporta ") + pasta); }
    void verificaSelecaoReenviarEmailCTe(db::Query& q, bool) override { registra(QStringLiteral("verificaReenvioCTe"), &q, "id_cte"); }
    void gerenciaReenvioEmailsCte(db::Query& q, bool) override { registra(QStringLiteral("reenviaCTe"), &q, "id_cte"); }
    void verificaSelecaoReenviarEmail(db::Query& q, bool) override { registra(QStringLiteral("verificaReenvio"), &q); }
    void gerenciaReenvioemails(db::Query& q, bool) override { registra(QStringLiteral("reenviaNFe"), &q); }
    void gerarEnviarBoletos(db::Query& q, bool) override { registra(QStringLiteral("boletos"), &q); }
};

// A cancellation, observation or voiding dialog as its home will build it: it records what it is given.
class DialogoDeTeste : public ui::Form, public edoc::DialogoCancelamentoNFe, public edoc::DialogoObservacao,
                       public edoc::DialogoInutilizacao {
public:
    // One class plays all three dialogs. Its form name, "DialogoDeTeste", is the key under which
    // the tests register their modal answers, whichever dialog it stands for.
    explicit DialogoDeTeste(ui::Form* owner)
        : ui::Form(owner, QStringLiteral("DialogoDeTeste"))
    {
    }
    // Static because the window under test creates the dialogs and they may be gone when the test
    // compares. All instances write to this one list, so it has to be emptied between tests.
    static inline QStringList chamadas;
    ui::Form* form() override { return this; }
    // This text and the numbers below are fixed answers. The cancellation test expects the
    // justification and the 7 of vRecepcaoFisica to arrive in the window's cancellation data.
    QString justificativa() const override { return QStringLiteral("Cancelada a pedido do cliente"); }
    int vReimprime() const override { return 1; }
    bool vCancelar() const override { return true; }
    QString vMotivoCancelamento() const override { return QStringLiteral("M1"); }
    int vRecepcaoFisica() const override { return 7; }
    int vPedidoDestino() const override { return 8; }
    void limparJustificativa() override { chamadas << QStringLiteral("limpa"); }
    void validaReimpressao(const QString& tipo) override { chamadas << QStringLiteral("reimpressao=") + tipo; }
    void prc_set_situacaoDocumento(const QString& s) override { chamadas << QStringLiteral("situacao=") + s; }
    void prc_set_tipoObservacao(const QString& t) override { chamadas << QStringLiteral("tipo=") + t; }
    void prc_set_database(const QString& d) override { chamadas << QStringLiteral("database=") + d; }
    // Records the source's name and the observation of its current row, as in
    // "ds=DS_Observacoes:Carga frágil". With an empty dataset there is no row to read, so nothing
    // follows the colon.
    void prc_set_dsObservacoes(db::DataSource* ds) override
    {
        chamadas << QStringLiteral("ds=") + ds->name + QLatin1Char(':')
                        + (ds->dataSet()->isEmpty() ? QString() : ds->dataSet()->fieldByName(QStringLiteral("observacoes")).asString());
    }
    // Notes just whether a window was handed over, not which one.
    void prc_set_telaEdoc(edoc::IImplementsEdoc* t) override { chamadas << (t ? QStringLiteral("tela") : QStringLiteral("sem tela")); }
    // QString::number writes the double 1 as "1", so the entry reads "inutilizacao=1" without
    // decimals.
    void setarTipoInutilizacao(double tipo) override { chamadas << QStringLiteral("inutilizacao=") + QString::number(tipo); }
};

// Common ground of the tests below: it seeds and clears their rows, creates the recording manager
// and reads ticks out of a grid. The usual course is to insert documents, list them, register the
// action with enquantoMostrado, and then call a gerenciar method, which shows the window and runs
// the action.
class SelecaoTest : public edoctest::NativeManagerTest {
protected:
    void SetUp() override
    {
        NativeManagerTest::SetUp();
        // The list is static and would otherwise still hold the calls of the test before.
        DialogoDeTeste::chamadas.clear();
        // Category 97003 marks documents issued outside the system; the test of the buttons by
        // species gives it to one CTe. ON CONFLICT lets SetUp run again when the row is already
        // there.
        tests::execSql(QStringLiteral("INSERT INTO talmo_fis.categoria_cte (id_categoria_cte, descricao, documento_manual,"
                                      " documento_emitido_fora_sistema) VALUES (97003, 'FORA DO SISTEMA', 0, 1)"
                                      " ON CONFLICT DO NOTHING"));
    }
    void TearDown() override
    {
        // The creators installed by tests are lambdas, and the cancellation one captures local
        // variables by reference. Emptying the points keeps a later window from calling into a
        // test that has ended.
        for (auto* point : {&edoc::eDocNFeCancelamentoCreation()})
            point->install({});
        edoc::eDocObservacaoCreation().install({});
        edoc::inutilizacaoEDocCreation().install({});
        // Lets queued events run before the rows are deleted and the base fixture is taken down.
        ui::testing::processEvents();
        // Link rows go before the rows they point to, such as acerto_lote before lote_abate and
        // acerto. The deletes cover ids 97000 to 97999, so new test rows in these tables need ids
        // in that range. Setting enviar_email_boleto back to NULL matters too: the system log test
        // expects to find it unset.
        tests::execSql(QStringLiteral(
            "DELETE FROM talmo_fis.controle_data_faturamento WHERE codigo_empresa = 901;"
            "DELETE FROM talmo.log_talmo WHERE form LIKE 'teste%';"
            "DELETE FROM talmo_pec.parametro_ordem_compra_gado WHERE codigo_empresa = 901;"
            "DELETE FROM talmo_pec.ordem_compra_guia_rec_icms WHERE id_ordem_compra_gado BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_pcp.sigsif_apuracao_abate_lote WHERE id_lote_abate BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_pcp.sigsif_apuracao_abate WHERE id_sigsif_apuracao_abate BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_pec.acerto_lote WHERE id_acerto BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_pec.lote_abate WHERE id_lote_abate BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_pec.acerto WHERE id_acerto BETWEEN 97000 AND 97999;"
            "UPDATE talmo_nfe.parametros SET enviar_email_boleto = NULL WHERE codigo_empresa = 901"));
        NativeManagerTest::TearDown();
    }

    // A manager of the test's class, owned by the application as the real one.
    Gravador* gravador()
    {
        // The tests that show the manager do so through one of its gerenciar methods. Those that
        // just call its services, such as PurchaseOrderFacts, end with free() themselves.
        auto* w = ui::Application::instance().createForm<Gravador>();
        w->Q_Parametros->close();
        return w;
    }
    // While the recording manager is shown: act, then close it as Esc does.
    void enquantoMostrado(std::function<void(Gravador&)> acao)
    {
        // `once` serves a single showing, so a test that opens the manager twice registers twice.
        // The action runs inside the gerenciar call, while the test's locals captured by reference
        // are still alive. Closing comes last, since the modal run ends with it.
        session->modal.once("Gravador", [acao](ui::Form& f) {
            auto& w = static_cast<Gravador&>(f);
            acao(w);
            w.B_SairClick();
        });
    }
    // The arguments are (id, series) but the SQL wants the series first: arg(s) fills %1 and
    // arg(id) fills %2.
    static void serie(int id, int s) { tests::execSql(QStringLiteral("UPDATE talmo_fis.cte SET serie = %1 WHERE id_cte = %2").arg(s).arg(id)); }
    static void especie(int id, const char* e)
    {
        tests::execSql(QStringLiteral("UPDATE talmo_fis.cte SET especie = '%1' WHERE id_cte = %2").arg(QLatin1String(e)).arg(id));
    }
    // A shipment of `notas` invoices (ids from `primeira`), in situation `situacao`.
    static void romaneioComNotas(int romaneio, int primeira, int notas, const QString& situacao = QStringLiteral("A"))
    {
        // The series includes both ends, hence the "- 1": first id 97310 with 3 notes gives 97310
        // to 97312. Shipment and order share one number, and each invoice uses its id as document
        // number and as its outgoing note's key too. The invoices are inserted before the notes
        // that refer to them.
        tests::execSql(QStringLiteral(
                           "INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa) VALUES (%1, 901);"
                           "INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido) VALUES (%1, 901, 77);"
                           "INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, numero_documento,"
                           " serie, especie, situacao, valor_total, nome_dest, forma_emissao)"
                           " SELECT g, 901, 1, g, '1', 'NFe', '%4', 10, 'CLIENTE', 1 FROM generate_series(%2, %2 + %3 - 1) g;"
                           "INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, id_nota_fiscal,"
                           " sequencial_romaneio, sequencial_pedido, peso_bruto)"
                           " SELECT g, 901, g, g, %1, %1, 1 FROM generate_series(%2, %2 + %3 - 1) g")
                           .arg(romaneio)
                           .arg(primeira)
                           .arg(notas)
                           .arg(situacao));
    }
    // Ticks in the order the grid shows its rows; hidden or filtered rows are not in the list, and
    // a grid without rows gives an empty one.
    static QList<int> marcas(ui::GridView* grid)
    {
        QList<int> out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->rowValue(r, QStringLiteral("SEL")).toInt();
        return out;
    }
    // The ticks in the order of the rows' key (rows of one number in two series come in either order).
    static QList<int> marcasPorChave(ui::GridView* grid, const QString& chave)
    {
        // QMap hands its values back sorted by key, which makes the result independent of the
        // grid's order. The key must be unique: a repeated one would overwrite the earlier row's
        // tick.
        QMap<qint64, int> porChave;
        for (int r = 0; r < grid->rowCount(); ++r)
            porChave.insert(grid->rowValue(r, chave).toLongLong(), grid->rowValue(r, QStringLiteral("SEL")).toInt());
        return porChave.values();
    }
    QStringList mensagens() const { return session->dialogs.messages(); }
};

// ---- ticks

TEST_F(SelecaoTest, BulkTicksSetEveryShownRowOnceByItsId)
{
    // Two CTe of one number in two series, one authorised (unticked when listed).
    cte(97001, QStringLiteral("D"), 1, 97001, 500);
    // Shares number 500 with 97001 and is told apart just by its id and, after the next line, its
    // series. A bulk tick that found rows by number would reach one of the two twice and miss the
    // other.
    cte(97002, QStringLiteral("A"), 1, 97001, 500);
    serie(97002, 2);
    cte(97003, QStringLiteral("A"), 1, 97001, 501);
    lista(15, {97001, 97002, 97003});
    QList<int> todos, nenhum, invertido, duasVezes, inicio;
    QString selecao;
    enquantoMostrado([&](Gravador& w) {
        inicio = marcasPorChave(w.cxGridDBTCTeAvulso, QStringLiteral("ID_CTE"));
        ui::testing::click(w.b_SelecionarTodos);
        todos = marcasPorChave(w.cxGridDBTCTeAvulso, QStringLiteral("ID_CTE"));
        // Must be read while all three rows are ticked, before the next click clears them.
        selecao = ids(*w.selecionarCTe(), "id_cte");
        ui::testing::click(w.b_DesmarcarTodos);
        nenhum = marcasPorChave(w.cxGridDBTCTeAvulso, QStringLiteral("ID_CTE"));
        // The row is found by id because the two rows of number 500 may come in either order.
        // recNo counts from 1 and grid rows from 0, hence the "- 1" in the toggle.
        w.Q_Cte->locate(QStringLiteral("ID_CTE"), 97002);
        w.cxGridDBTCTeAvulso->toggleCheck(w.Q_Cte->recNo() - 1, w.cxGridDBTCTeAvulso->columnByField(QStringLiteral("SEL")));
        ui::testing::click(w.b_InverterSelecao);
        invertido = marcasPorChave(w.cxGridDBTCTeAvulso, QStringLiteral("ID_CTE"));
        ui::testing::click(w.b_InverterSelecao);
        duasVezes = marcasPorChave(w.cxGridDBTCTeAvulso, QStringLiteral("ID_CTE"));
    });
    gravador()->gerenciarCTe();
    EXPECT_EQ(inicio, (QList<int>{1, 0, 0}));
    EXPECT_EQ(todos, (QList<int>{1, 1, 1})) << "both CTe of number 500 are ticked";
    EXPECT_EQ(selecao, QStringLiteral("97001,97002,97003"));
    EXPECT_EQ(nenhum, (QList<int>{0, 0, 0}));
    // Before the first inversion 97002 alone is ticked, 0,1,0. Inverting gives 1,0,1 and inverting
    // again must lead back to 0,1,0.
    EXPECT_EQ(invertido, (QList<int>{1, 0, 1}));
    EXPECT_EQ(duasVezes, (QList<int>{0, 1, 0}));
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(SelecaoTest, AFilteredGridTicksAndSelectsOnlyTheRowsItShows)
{
    // Thirty authorised CTe, 97100 to 97129. Authorised ones are listed unticked, so a tick found
    // later comes from the button.
    for (int i = 0; i < 30; ++i)
        cte(97100 + i, QStringLiteral("A"), 1);
    for (int i = 0; i < 30; ++i)
        lista(15, {97100 + i});
    QList<int> shown;
    // Starts at -1 so that the test fails, instead of passing with 0, if the action is not run.
    int hiddenTicked = -1;
    QString selecao;
    enquantoMostrado([&](Gravador& w) {
        // the user's filter: ids ending in 0..9 of the first ten
        w.Q_Cte->onFilterRecord = [](db::Dataset& ds, bool& accept) {
            // Keeps 97100 to 97109, ten of the thirty rows.
            accept = ds.fieldByName(QStringLiteral("ID_CTE")).asInteger() < 97110;
        };
        w.Q_Cte->setFiltered(true);
        ui::testing::click(w.b_SelecionarTodos);
        shown = marcas(w.cxGridDBTCTeAvulso);
        selecao = ids(*w.selecionarCTe(), "id_cte");
        // The filter has to come off before the count, or the loop would not visit the hidden
        // rows. The selection was taken above, while it was still on.
        w.Q_Cte->setFiltered(false);
        hiddenTicked = 0;
        for (w.Q_Cte->first(); !w.Q_Cte->eof(); w.Q_Cte->next())
            if (w.Q_Cte->fieldByName(QStringLiteral("ID_CTE")).asInteger() >= 97110)
                hiddenTicked += int(w.Q_Cte->fieldByName(QStringLiteral("SEL")).asInteger());
    });
    gravador()->gerenciarCTe();
    EXPECT_EQ(shown, QList<int>(10, 1));
    // Ten rows ticked and ten ids selected, while the twenty hidden rows from 97110 on have kept
    // their 0.
    EXPECT_EQ(hiddenTicked, 0);
    EXPECT_EQ(selecao.split(QLatin1Char(',')).size(), 10);
    EXPECT_TRUE(selecao.startsWith(QStringLiteral("97100,")));
}

TEST_F(SelecaoTest, ShipmentTickAllAsksAbove50Rows)
{
    // One shipment with 120 invoices, 97500 to 97619, well over the limit of 50 at which the
    // window asks.
    romaneioComNotas(97500, 97500, 120);
    lista(14, {97500});
    // Yes ticks just the first 50, No ticks all 120, and unticking asks nothing. The 0 in
    // `resposta` serves both as "register no answer" and as "expect no dialog".
    const struct {
        const char* trace;
        int resposta; // 0: no question expected (untick)
        int valor;
        int marcadas;
    } cases[] = {{"Yes", ui::mrYes, 1, 50}, {"No", ui::mrNo, 1, 120}, {"untick", 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        // Empties what the round before left, so that the count of shown dialogs at the end of
        // each round starts from zero.
        session->dialogs.clear();
        if (c.resposta)
            session->dialogs.answer(c.resposta, QStringLiteral("Deseja selecionar apenas as 50 primeiras NFe´s ?"));
        QList<int> seen;
        enquantoMostrado([&](Gravador& w) {
            ui::testing::click(c.valor ? w.b_SelecionarTodos : w.b_DesmarcarTodos);
            seen = marcas(w.DBTVRomaneio);
        });
        // The list is set up anew in each round, before a new manager is created and shown.
        lista(14, {97500});
        gravador()->gerenciarRomaneio();
        ui::testing::processEvents();
        // An assertion that stops the test, because the counts below mean nothing if the grid does
        // not show all 120 rows.
        ASSERT_EQ(seen.size(), 120);
        EXPECT_EQ(seen.count(1), c.marcadas);
        if (c.marcadas == 50) {
            // Beyond the number of ticks, their place counts: they must be the first 50 rows of
            // the grid.
            EXPECT_EQ(seen.mid(0, 50), QList<int>(50, 1));
        }
        EXPECT_EQ(int(session->dialogs.shown().size()), c.resposta ? 1 : 0);
        if (c.resposta) {
            EXPECT_EQ(session->dialogs.shown().front().caption, QStringLiteral("Atenção"));
            EXPECT_EQ(session->dialogs.shown().front().buttons, ui::mbYesNo);
        }
    }
}

TEST_F(SelecaoTest, TickingOneCteEnablesTheButtonsItsSpeciesAllows)
{
    // Four rows for four outcomes. 97203 and 97204 have the same species, "NFST", and differ in
    // category, so a difference between their buttons comes from the category alone.
    cte(97201, QStringLiteral("D"), 1);        // CTe
    cte(97202, QStringLiteral("A"), 1);        // CT, paper
    especie(97202, "CT");
    cte(97203, QStringLiteral("A"), 1);        // another species
    especie(97203, "NFST");
    cte(97204, QStringLiteral("A"), 1, 97003); // outside the system
    especie(97204, "NFST");
    lista(15, {97201, 97202, 97203, 97204});
    struct Visto {
        bool envia, cancela, imprime, preview, documentos, termo, observacoes;
    };
    // Copies the button states into plain values at once, because the next click changes them
    // again.
    const auto ver = [](Gravador& w) {
        return Visto{w.btnEnvia->isEnabled(), w.btnCancela->isEnabled(), w.btnImprime->isEnabled(),
                     w.btnPreview->isEnabled(), w.btnDocumentos->isEnabled(), w.btnTermoCompromisso->isVisibleTo(&w),
                     w.btnObservacoesRomaneio->isEnabled()};
    };
    std::vector<Visto> vistos;
    enquantoMostrado([&](Gravador& w) {
        // 97201 is in typing and would be listed ticked; without this the first click would untick
        // it and each snapshot would show the opposite state.
        ui::testing::click(w.b_DesmarcarTodos);
        ui::GridView* g = w.cxGridDBTCTeAvulso;
        ui::GridColumn* sel = g->columnByField(QStringLiteral("SEL"));
        // Shown by hand first, so that finding it hidden after the tick on the "CT" row proves
        // that the tick hid it.
        w.btnTermoCompromisso->setVisible(true);
        // Each row is clicked twice, on then off, except the last. Snapshots 0, 2, 4 and 6 are
        // therefore taken with rows 0, 1, 2 and 3 ticked, and 1, 3 and 5 with nothing ticked.
        for (int row : {0, 0, 1, 1, 2, 2, 3}) {
            // tick a row (the last ticked one decides), then untick it again
            ui::testing::clickCell(g, row, sel);
            vistos.push_back(ver(w));
        }
    });
    gravador()->gerenciarCTe();
    ASSERT_EQ(vistos.size(), 7u);
    // "CTe": every button
    EXPECT_TRUE(vistos[0].envia && vistos[0].cancela && vistos[0].imprime && vistos[0].documentos);
    // unticked: none
    EXPECT_FALSE(vistos[1].envia || vistos[1].imprime || vistos[1].observacoes);
    // "CT": only print and preview, the commitment term hidden
    EXPECT_FALSE(vistos[2].envia || vistos[2].cancela || vistos[2].documentos || vistos[2].termo);
    // Print and preview are what remains for a paper CT, although the same row refuses sending and
    // cancelling.
    EXPECT_TRUE(vistos[2].imprime && vistos[2].preview);
    // another species: none
    EXPECT_FALSE(vistos[4].envia || vistos[4].cancela || vistos[4].imprime);
    // a category of documents issued outside the system: cancel again
    EXPECT_FALSE(vistos[6].envia);
    // Compare snapshot 4: the same species without the special category could not be cancelled.
    EXPECT_TRUE(vistos[6].cancela);
}

// ---- routing

TEST_F(SelecaoTest, EachTabAndButtonRunsItsWorkerWithItsSelection)
{
    // The two CTe in typing are listed ticked and the authorised one is not, so the selection the
    // workers receive is 97301,97302 without any click on a tick.
    cte(97301, QStringLiteral("D"), 1);
    cte(97302, QStringLiteral("D"), 1);
    cte(97303, QStringLiteral("A"), 1);
    lista(15, {97301, 97302, 97303});
    QStringList runs;
    enquantoMostrado([&](Gravador& w) {
        ui::testing::click(w.btnEnvia);
        ui::testing::click(w.btnResolve);
        runs = w.runs;
    });
    gravador()->gerenciarCTe();
    EXPECT_EQ(runs, (QStringList{QStringLiteral("enviarCTe 97301,97302"), QStringLiteral("resolverCTe 97301,97302")}));

    // The shipment tab: the NFe workers, then the carrier e-mail and the expedition file on a fresh selection.
    romaneioComNotas(97310, 97310, 3, QStringLiteral("D"));
    // The invoices are in typing, so they too start ticked, and the buttons can be clicked
    // straight away.
    lista(14, {97310});
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?"));
    enquantoMostrado([&](Gravador& w) {
        ui::testing::click(w.btnEnvia);
        ui::testing::click(w.btnReenvia);
        runs = w.runs;
    });
    gravador()->gerenciarRomaneio();
    const QString notas = QStringLiteral("97310,97311,97312");
    // The first three entries come from the send and the other four from the resend. Both end with
    // the carrier e-mail and the expedition file, and each worker gets all three notes.
    EXPECT_EQ(runs, (QStringList{QStringLiteral("enviarNFe ") + notas, QStringLiteral("emailTransportadora ") + notas,
                                 QStringLiteral("expedicao ") + notas, QStringLiteral("verificaReenvio ") + notas,
                                 QStringLiteral("reenviaNFe ") + notas, QStringLiteral("emailTransportadora ") + notas,
                                 QStringLiteral("expedicao ") + notas}));
}

TEST_F(SelecaoTest, APrintThatNamesTheDocumentsLeftOutGivesTheButtonsBack)
{
    mdfe(97401);
    lista(16, {97401});
    // Starts false, so the final check also fails if the window was not shown.
    bool enabled = false;
    // A fragment of the message is enough to match the answer; the whole text is compared after
    // the run.
    session->dialogs.answer(ui::mrOk, QStringLiteral("não se encontram Autorizados"));
    whileShown([&](TF_eDoc_Nativo& w) {
        ui::testing::click(w.btnImprime);
        // Read right after the click returns, while the window is still open: the message must not
        // leave the operation buttons disabled.
        enabled = w.btnEnvia->isEnabled() && w.btnResolve->isEnabled() && w.btnImprime->isEnabled();
    });
    manager()->gerenciarMDFe();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Os Documentos 97401 não serão impressos pois não se encontram "
                                                      "Autorizados, Cancelados ou Denegados!")});
    EXPECT_TRUE(enabled);
}

// Print and preview on the MDFe tab reach its own cells (no cell "not available" any more): a manifest in typing is
// named by both, and the window stays usable for the next one.
TEST_F(SelecaoTest, TheActiveKindsPrintAndPreviewNameAManifestInTyping)
{
    struct Caso {
        const char* nome;
        std::function<void(TF_eDoc_Nativo&)> facade;
    };
    const std::vector<Caso> casos = {
        {"Imprime", [](TF_eDoc_Nativo& w) { ui::testing::click(w.btnImprime); }},
        {"Preview", [](TF_eDoc_Nativo& w) { ui::testing::click(w.btnPreview); }},
    };
    const QString mensagem = QStringLiteral("Os Documentos 97401 não serão impressos pois não se encontram Autorizados, "
                                            "Cancelados ou Denegados!");
    mdfe(97401);
    lista(16, {97401});
    // One answer for each button that is going to be clicked; that none is left at the end shows
    // that both clicks gave the message.
    for (std::size_t i = 0; i < casos.size(); ++i)
        session->dialogs.answer(ui::mrOk, mensagem);
    QString tipo;
    bool enabled = false;
    whileShown([&](TF_eDoc_Nativo& w) {
        // Confirms that the active tab belongs to the MDFe kind, so the two messages are known to
        // come from that kind's own print and preview.
        tipo = w.documentoDaAba()->tipo();
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            c.facade(w);
        }
        enabled = w.btnImprime->isEnabled() && w.btnPreview->isEnabled();
    });
    manager()->gerenciarMDFe();
    EXPECT_EQ(tipo, QStringLiteral("MDFe"));
    EXPECT_EQ(mensagens(), QStringList(2, mensagem));
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_TRUE(enabled);
}

TEST_F(SelecaoTest, ARaisingWorkerReachesTheErrorWindowAndTheButtonsComeBack)
{
    cte(97411, QStringLiteral("D"), 1);
    lista(15, {97411});
    bool duranteDesabilitado = false, depois = false;
    // Announces that an error will be recorded on purpose; the test compares it itself at the end.
    session->errorsExpected = true;
    enquantoMostrado([&](Gravador& w) {
        w.falhar.insert(QStringLiteral("enviarCTe"));
        // Samples the buttons from inside the worker. The hook runs before the failure is raised,
        // so the sample is taken although this worker fails.
        w.aoRodar = [&](const QString&) { duranteDesabilitado = !w.btnEnvia->isEnabled() && !w.btnCancela->isEnabled(); };
        ui::testing::click(w.btnEnvia);
        // Reaching this line already shows that the failure did not travel out of the click; the
        // buttons must be enabled again by now.
        depois = w.btnEnvia->isEnabled() && w.btnCancela->isEnabled() && w.btnComprovante->isEnabled();
    });
    gravador()->gerenciarCTe();
    EXPECT_TRUE(duranteDesabilitado);
    EXPECT_TRUE(depois);
    EXPECT_EQ(session->errors, QStringList{QStringLiteral("falha em enviarCTe")});
}

TEST_F(SelecaoTest, AConsumerNoteIsSentAndResolvedOnlyAtThePointOfSale)
{
    config(QStringLiteral("nfceConfig.ini"), "Ambiente=1\r\n");
    // The extra column sets the note's model to 65, which the window's messages call NFC-e.
    nota(97421, 901, QStringLiteral(", modelo"), QStringLiteral(", '65'"));
    QStringList runs;
    // Two refusals are expected, one for the send and one for the resolve, each closed with OK. No
    // worker may run in between.
    session->dialogs.answer(ui::mrOk).answer(ui::mrOk);
    enquantoMostrado([&](Gravador& w) {
        ui::testing::click(w.btnEnvia);
        ui::testing::click(w.btnResolve);
        runs = w.runs;
    });
    gravador()->gerenciarNFe(97421);
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(mensagens(),
              (QStringList{QStringLiteral("Atenção! Operação não permitida. O envio de documento NFC-e deve ser feito pelo PDV!"),
                           QStringLiteral("Atenção! Operação não permitida. Resolver documento NFC-e deve ser feito pelo PDV!")}));
}

// ---- facades

TEST_F(SelecaoTest, CancellationAsksThenRunsWithTheDialogReleasedAndTheEndorsementAfter)
{
    cte(97501, QStringLiteral("A"), 1);
    lista(15, {97501});
    // Becomes null by itself when the dialog is deleted, which is how the last line of the test
    // can check the release without touching freed memory.
    QPointer<DialogoDeTeste> dialogo;
    std::function<void()> devolve; // the dialog hands its data back before it closes
    edoc::eDocNFeCancelamentoCreation().install(
        [&](ui::Form* owner, db::Query*, db::Query*, bool, std::function<void(ui::Component*)> callback) {
            auto* d = new DialogoDeTeste(owner);
            // Keeps the latest dialog and wraps the window's callback together with it, so the
            // hook below can hand the answers back at the moment the cancellation runs. The cast
            // picks one of the dialog's several base interfaces.
            dialogo = d;
            devolve = [callback, d] { callback(d); };
            return static_cast<edoc::DialogoCancelamentoNFe*>(d);
        });
    QStringList runs;
    // No: only the check; Yes: the whole cancellation; a failing one: restored and logged.
    session->dialogs.answer(ui::mrNo, QStringLiteral("Deseja realmente Cancelar esta(s) CTe(s)?"))
        .answer(ui::mrYes, QStringLiteral("Deseja realmente Cancelar esta(s) CTe(s)?"))
        .answer(ui::mrYes, QStringLiteral("Deseja realmente Cancelar esta(s) CTe(s)?"));
    QStringList log;
    enquantoMostrado([&](Gravador& w) {
        // the cancellation shows the dialog, which answers before it closes
        w.aoRodar = [&](const QString& nome) {
            // The name has to be tested: on the third click the check runs first, and `devolve`
            // would still hold the dialog of the second click, which may be gone by then.
            if (nome == QLatin1String("cancelaCTe") && devolve)
                devolve();
        };
        // An authorised CTe is listed unticked, so the row is ticked through the dataset before
        // the first cancel.
        w.Q_Cte->edit();
        w.Q_Cte->fieldByName(QStringLiteral("SEL")).setAsInteger(1);
        w.Q_Cte->post();
        ui::testing::click(w.btnCancela);
        runs << w.runs.join(QLatin1Char('|'));
        w.runs.clear();
        ui::testing::click(w.btnCancela);
        runs << w.runs.join(QLatin1Char('|'));
        // The values come from the test dialog's fixed answers and have passed through the
        // callback, so they prove that the window read the dialog before it was released.
        EXPECT_EQ(w.cancelamento().justificativa, QStringLiteral("Cancelada a pedido do cliente"));
        EXPECT_TRUE(w.cancelamento().cancelamento_nota);
        EXPECT_EQ(w.cancelamento().id_recepcao_produto, 7);
        // Cleared once more so that the third entry holds the failing cancellation's calls alone.
        w.runs.clear();
        w.falhar.insert(QStringLiteral("cancelaCTe"));
        ui::testing::click(w.btnCancela);
        runs << w.runs.join(QLatin1Char('|'));
        log = w.RichProgresso()->lines();
        ui::testing::processEvents();
    });
    gravador()->gerenciarCTe();
    // Three clicks, three entries. No stops after the check; Yes goes on to cancel and endorse;
    // the failing one still runs the endorsement and then restores the selection.
    EXPECT_EQ(runs, (QStringList{QStringLiteral("verificaCancelamentoCTe 97501"),
                                 QStringLiteral("verificaCancelamentoCTe 97501|cancelaCTe 97501|averbaCTe 97501"),
                                 QStringLiteral("verificaCancelamentoCTe 97501|cancelaCTe 97501|averbaCTe 97501|restauraCTe")}));
    // Here the failure is written to the progress log, after an empty line, and not raised to the
    // error window.
    EXPECT_EQ(log, (QStringList{QString(), QStringLiteral("falha em cancelaCTe")}));
    ui::testing::processEvents();
    EXPECT_TRUE(dialogo.isNull()) << "the dialog is released";
}

TEST_F(SelecaoTest, WithoutItsDialogACancellationGivesTheCreationPointsError)
{
    // the dialogs' home installed the window: take it away for this test
    const auto criador = edoc::eDocNFeCancelamentoCreation().creator();
    edoc::eDocNFeCancelamentoCreation().install({});
    // The guard puts the creator back at the end of the test's scope, even when an exception or a
    // failed assertion leaves it early.
    const auto repoe = qScopeGuard([criador] { edoc::eDocNFeCancelamentoCreation().install(criador); });
    cte(97511, QStringLiteral("A"), 1);
    lista(15, {97511});
    // The question is still asked and answered with Yes; the missing dialog is noticed after that.
    session->dialogs.answer(ui::mrYes);
    session->errorsExpected = true;
    QStringList runs;
    enquantoMostrado([&](Gravador& w) {
        ui::testing::click(w.btnCancela);
        runs = w.runs;
    });
    gravador()->gerenciarCTe();
    EXPECT_EQ(runs.size(), 1); // the check only
    EXPECT_EQ(session->errors, QStringList{QStringLiteral("A janela TF_eDocNFeCancelamento não está disponível.")});
}

TEST_F(SelecaoTest, ResendAsksForTheSlipsWhateverTheFirstAnswer)
{
    romaneioComNotas(97520, 97520, 1, QStringLiteral("A"));
    lista(14, {97520});
    // Switches the slips on for the company before the manager is created, which is what brings up
    // the second question.
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET enviar_email_boleto = 1 WHERE codigo_empresa = 901"));
    session->dialogs.answer(ui::mrNo, QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?"))
        .answer(ui::mrYes, QStringLiteral("Deseja reenviar o email dos boletos das nota Fiscal eletrônica?"));
    QStringList runs;
    enquantoMostrado([&](Gravador& w) {
        // An authorised invoice is listed unticked and would give an empty selection.
        ui::testing::click(w.b_SelecionarTodos);
        ui::testing::click(w.btnReenvia);
        runs = w.runs;
    });
    gravador()->gerenciarRomaneio();
    // "reenviaNFe" is absent because the first question got No. The slips follow their own Yes,
    // and the carrier e-mail and the expedition file run regardless of the first answer.
    EXPECT_EQ(runs, (QStringList{QStringLiteral("verificaReenvio 97520"), QStringLiteral("boletos 97520"),
                                 QStringLiteral("emailTransportadora 97520"), QStringLiteral("expedicao 97520")}));
}

TEST_F(SelecaoTest, ExportWritesTheFolderLinesOrLogsTheRefusal)
{
    cte(97531, QStringLiteral("A"), 1);
    lista(15, {97531});
    // One question and one folder are enough for two clicks, because the second export fails in
    // its check, before anything is asked.
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Exportar o XML?")).answerFolder(QStringLiteral("/tmp/xmls"));
    QStringList log, runs;
    QStringList falha;
    enquantoMostrado([&](Gravador& w) {
        w.Q_Cte->edit();
        w.Q_Cte->fieldByName(QStringLiteral("SEL")).setAsInteger(1);
        w.Q_Cte->post();
        ui::testing::click(w.btnExporta);
        log = w.RichProgresso()->lines();
        // Copied before the second click, so the failing check does not appear in the expected
        // runs.
        runs = w.runs;
        w.falhar.insert(QStringLiteral("verificaExportaCTe"));
        // Emptied so that the lines read after the second click belong to the refusal alone.
        w.RichProgresso()->clear();
        ui::testing::click(w.btnExporta);
        falha = w.RichProgresso()->lines();
    });
    gravador()->gerenciarCTe();
    EXPECT_EQ(runs, (QStringList{QStringLiteral("verificaExportaCTe 97531"), QStringLiteral("exporta /tmp/xmls")}));
    EXPECT_EQ(log, (QStringList{QString(), QStringLiteral("Xml gerado com Sucesso no caminho: /tmp/xmls")}));
    // The opening line is a single blank here, while the log of the successful export opens with
    // an empty line; the comparison keeps the two apart.
    EXPECT_EQ(falha, (QStringList{QStringLiteral(" "), QStringLiteral("falha em verificaExportaCTe")}));
}

TEST_F(SelecaoTest, VoidingByTab)
{
    cte(97541, QStringLiteral("A"), 1);
    viagem(97542, {97541});
    lista(14, {97542});
    edoc::inutilizacaoEDocCreation().install([](ui::Form* owner) {
        return static_cast<edoc::DialogoInutilizacao*>(new DialogoDeTeste(owner));
    });
    // `on` and not `once`: the voiding dialog opens twice in this test, once per tab, and is
    // cancelled each time.
    session->modal.on("DialogoDeTeste", [](ui::Form& f) { f.setModalResult(ui::mrCancel); });
    session->dialogs.answer(ui::mrOk, QStringLiteral("Norma Técnica 2023.001"));
    enquantoMostrado([&](Gravador& w) {
        // Puts a line into the log, so that finding it empty after the click proves that the
        // button cleared it.
        w.RichProgresso()->addStep(QStringLiteral("antes"));
        ui::testing::click(w.btnInutiliza);
        EXPECT_TRUE(w.RichProgresso()->lines().isEmpty());
        // the other tabs open the voiding dialog, told whether it voids service notes
        w.TabSheetNFSe->setTabVisible(true);
        // The page is changed by hand because the window opens on the trip tab, where voiding is
        // refused with a message.
        w.PageControl1->setActivePage(w.TabSheetNFSe);
        ui::testing::click(w.btnInutiliza);
        w.TabSheetNFe->setTabVisible(true);
        w.PageControl1->setActivePage(w.TabSheetNFe);
        ui::testing::click(w.btnInutiliza);
    });
    gravador()->gerenciarViagem();
    ASSERT_EQ(session->dialogs.shown().size(), 1u);
    EXPECT_EQ(session->dialogs.shown().front().kind, ui::MsgKind::Error);
    // The service note tab passes 1 and the NFe tab 0. The refusal on the trip tab has added no
    // call.
    EXPECT_EQ(DialogoDeTeste::chamadas, (QStringList{QStringLiteral("inutilizacao=1"), QStringLiteral("inutilizacao=0")}));
}

TEST_F(SelecaoTest, ObservationsOfNotesAndOfTripCte)
{
    edoc::eDocObservacaoCreation().install(
        [](ui::Form* owner) { return static_cast<edoc::DialogoObservacao*>(new DialogoDeTeste(owner)); });
    session->modal.on("DialogoDeTeste", [](ui::Form& f) { f.setModalResult(ui::mrOk); });
    romaneioComNotas(97550, 97550, 2, QStringLiteral("D"));
    // Gives the two notes different states: 97550 stays in typing and carries the observation,
    // 97551 becomes authorised and may not be changed.
    tests::execSql(QStringLiteral("UPDATE talmo_mat.nota_saida SET observacoes_corpo = 'Entregar pela manhã' WHERE id_nota_fiscal = 97550;"
                                  "UPDATE talmo_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = 97551"));
    lista(14, {97550});
    // none ticked, one typing and one authorised, one typing only
    session->dialogs.answer(ui::mrOk, QStringLiteral("Selecione uma nota para prosseguir!"))
        .answer(ui::mrOk, QStringLiteral("Somente é permitido alterar observações de notas fiscais em digitaçao!"));
    enquantoMostrado([&](Gravador& w) {
        ui::testing::click(w.b_DesmarcarTodos);
        ui::testing::click(w.btnObservacoesRomaneio);
        ui::testing::click(w.b_SelecionarTodos);
        ui::testing::click(w.btnObservacoesRomaneio);
        // Both rows are ticked at this point, so inverting leaves none; the toggle of row 0 then
        // ticks 97550 alone.
        ui::testing::click(w.b_InverterSelecao);
        w.Q_Romaneio->first();
        w.DBTVRomaneio->toggleCheck(0, w.DBTVRomaneio->columnByField(QStringLiteral("SEL")));
        ui::testing::click(w.btnObservacoesRomaneio);
    });
    gravador()->gerenciarRomaneio();
    EXPECT_EQ(mensagens().size(), 2);
    // The exact order in which the window fills the dialog. The text after the colon shows that
    // the data source already stands on the ticked note when it is handed over.
    EXPECT_EQ(DialogoDeTeste::chamadas,
              (QStringList{QStringLiteral("situacao=D"), QStringLiteral("tipo=ns"), QStringLiteral("database=Data_Base"),
                           QStringLiteral("ds=DS_Observacoes:Entregar pela manhã"), QStringLiteral("tela")}));

    // The second half counts from zero; the calls and messages of the shipment run would otherwise
    // mix with those of the trip.
    DialogoDeTeste::chamadas.clear();
    session->dialogs.clear();
    cte(97555, QStringLiteral("D"), 1);
    tests::execSql(QStringLiteral("UPDATE talmo_fis.cte SET observacoes_gerais = 'Carga frágil' WHERE id_cte = 97555"));
    viagem(97556, {97555});
    lista(14, {97556});
    enquantoMostrado([&](Gravador& w) {
        ui::testing::click(w.b_SelecionarTodos);
        ui::testing::click(w.btnObservacoesViagem);
    });
    gravador()->gerenciarViagem();
    // For a trip's CTe the situation is passed empty and the type is "ct" where the invoice had
    // "ns"; the observation now comes from the CTe's own text.
    EXPECT_EQ(DialogoDeTeste::chamadas,
              (QStringList{QStringLiteral("situacao="), QStringLiteral("tipo=ct"), QStringLiteral("database=Data_Base"),
                           QStringLiteral("ds=DS_Observacoes:Carga frágil"), QStringLiteral("tela")}));
}

// ---- billing date

TEST_F(SelecaoTest, BillingDateControlTestsEveryNormalInvoiceBeforeASend)
{
    // The billing date is 10/12/2026 in all cases; what varies is the state of that day's control
    // row and the date of the invoice. The last case alone lets the send through, and its second
    // invoice, dated nine days earlier, must not stop it.
    const struct {
        const char* trace;
        const char* situacao; // null: no control row
        const char* movimento;
        const char* contingencia; // a contingency invoice's movement (never tested)
        const char* mensagem;     // null: the send runs
    } cases[] = {
        {"planned", "P", "10/12/2026", nullptr, "Operação não permitida! A Data de Faturamento escolhida não foi aberta! "},
        {"no row", nullptr, "10/12/2026", nullptr, "Operação não permitida! A Data de Faturamento escolhida não foi aberta! "},
        {"closed", "F", "10/12/2026", nullptr, "Operação não permitida! A Data de Faturamento escolhida está Fechada! "},
        {"day before", "A", "09/12/2026", nullptr,
         "Operação não permitida! A nota selecionada não pertence a mesma data de faturamento escolhida na tela principal!"
         " (Data Saída Nota: 09/12/2026 Data de Faturamento: 10/12/2026)"},
        {"day after", "A", "11/12/2026", nullptr, "A Data Movimento 11/12/2026 maior que a Data do Faturamento 10/12/2026"},
        {"same day, a contingency invoice of another day", "A", "10/12/2026", "01/12/2026", nullptr},
    };
    int romaneio = 97600;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        ++romaneio;
        session->dialogs.clear();
        // Removes the control row of the case before; without this the "no row" case would still
        // find the planned one.
        tests::execSql(QStringLiteral("DELETE FROM talmo_fis.controle_data_faturamento WHERE codigo_empresa = 901"));
        if (c.situacao)
            tests::execSql(QStringLiteral("INSERT INTO talmo_fis.controle_data_faturamento VALUES (date '2026-12-10', 901, '%1')")
                               .arg(QLatin1String(c.situacao)));
        // Two ids are reserved per case, since a case may have a second invoice. Shipment 97601
        // gets 97622 and 97623, shipment 97602 gets 97624 and 97625, and so on without overlap.
        const int notaNormal = 97620 + 2 * (romaneio - 97600);
        romaneioComNotas(romaneio, notaNormal, c.contingencia ? 2 : 1, QStringLiteral("D"));
        tests::execSql(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET data_saida_entrada = to_date('%1', 'dd/mm/yyyy') WHERE id_nota_fiscal = %2")
                           .arg(QLatin1String(c.movimento))
                           .arg(notaNormal));
        // The second invoice, one id above the normal one, gets emission form 5 and the other
        // date.
        if (c.contingencia)
            tests::execSql(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET forma_emissao = 5,"
                                          " data_saida_entrada = to_date('%1', 'dd/mm/yyyy') WHERE id_nota_fiscal = %2")
                               .arg(QLatin1String(c.contingencia))
                               .arg(notaNormal + 1));
        if (c.mensagem)
            session->dialogs.answer(ui::mrOk);
        lista(14, {romaneio});
        QStringList runs;
        enquantoMostrado([&](Gravador& w) {
            ui::testing::click(w.btnEnvia);
            runs = w.runs;
        });
        Gravador* w = gravador();
        // The control has to be set on the manager before it is shown, because the click on send
        // happens inside gerenciarRomaneio.
        w->parametroControleDataFaturamento(1, QStringLiteral("10/12/2026"), 901);
        w->gerenciarRomaneio();
        if (c.mensagem) {
            EXPECT_TRUE(runs.isEmpty());
            ASSERT_EQ(session->dialogs.shown().size(), 1u);
            EXPECT_EQ(session->dialogs.shown().front().text, QString::fromUtf8(c.mensagem));
            EXPECT_EQ(session->dialogs.shown().front().kind, ui::MsgKind::Error);
            EXPECT_EQ(session->dialogs.shown().front().buttons, ui::mbOK);
        } else {
            // The first nine characters are the worker's name without its ids. value(0) gives an
            // empty text when nothing ran, so the test fails here without reading past the end.
            EXPECT_EQ(runs.value(0).left(9), QStringLiteral("enviarNFe"));
            EXPECT_TRUE(session->dialogs.shown().empty());
        }
        ui::testing::processEvents();
    }
}

TEST_F(SelecaoTest, ABillingDateThatIsNoDateEndsTheOperationWithTheConversionError)
{
    romaneioComNotas(97650, 97650, 1, QStringLiteral("D"));
    lista(14, {97650});
    session->errorsExpected = true;
    QStringList runs;
    enquantoMostrado([&](Gravador& w) {
        ui::testing::click(w.btnEnvia);
        runs = w.runs;
    });
    Gravador* w = gravador();
    // February has no 31st, so the text cannot be turned into a date. The value is accepted here,
    // and the error appears when the send needs it.
    w->parametroControleDataFaturamento(1, QStringLiteral("31/02/2026"), 901);
    w->gerenciarRomaneio();
    // The conversion fails before the send's worker is reached, so no invoice goes out on an
    // unchecked date.
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(session->errors, QStringList{QStringLiteral("'31/02/2026' não é uma data válida")});
}

// ---- links

TEST_F(SelecaoTest, ScrollingToAShipmentWithTripCteShowsTheTripTabAndKeepsIt)
{
    romaneioComNotas(97700, 97700, 1, QStringLiteral("D"));
    romaneioComNotas(97701, 97710, 1, QStringLiteral("D"));
    cte(97720, QStringLiteral("D"), 1);
    // The trip is created without CTe; the SQL below ties it to the shipment instead. Row 97722
    // joins trip 97721 to outgoing note 97710 of shipment 97701, and CTe 97720 points at that row.
    // Shipment 97700 has no such link.
    viagem(97721, {});
    tests::execSql(QStringLiteral("INSERT INTO talmo_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, sequencial_nota_saida)"
                                  " VALUES (97722, 97721, 97710);"
                                  "UPDATE talmo_fis.cte SET id_cte_viagem_pedido = 97722 WHERE id_cte = 97720"));
    lista(14, {97700, 97701});
    QStringList antes, segundo, deVolta;
    QList<int> marcasViagem;
    enquantoMostrado([&](Gravador& w) {
        antes = visibleTabs(w);
        // Moving the query's cursor is the scrolling: the last row is shipment 97701, the one with
        // a trip.
        w.Q_Romaneio->last();
        segundo = visibleTabs(w);
        w.Q_Romaneio->first();
        deVolta = visibleTabs(w);
        marcasViagem = marcas(w.cxGridDBTViagem);
    });
    gravador()->gerenciarRomaneio();
    EXPECT_EQ(antes, QStringList{QStringLiteral("TabSheetRomaneio")});
    EXPECT_EQ(segundo, (QStringList{QStringLiteral("TabSheetRomaneio"), QStringLiteral("TabSheetViagem")}));
    // Back on the first shipment, which has no trip, the tab that was opened must still be there.
    EXPECT_EQ(deVolta, segundo);
    EXPECT_EQ(marcasViagem, QList<int>{1}) << "the shipment's trip list ticks by the situation letter";
}

TEST_F(SelecaoTest, TheMasterShipmentsClosedMdfeAndATripsMdfeShowTheMdfeTab)
{
    romaneioComNotas(97800, 97800, 1, QStringLiteral("D"));
    romaneioComNotas(97801, 97810, 1, QStringLiteral("D"));
    // Makes 97800 the master of 97801. Both MDFe below belong to 97800 while only 97801 is listed,
    // so the window can find them just by following the master.
    tests::execSql(QStringLiteral("UPDATE talmo_ven.romaneio SET sequencial_romaneio_mestre = 97800 WHERE sequencial_romaneio = 97801"));
    mdfe(97820);
    mdfe(97821);
    // Two MDFe on the same shipment that differ in the closing situation: the one with 'A', 97821,
    // is expected to be left out.
    tests::execSql(QStringLiteral("UPDATE talmo_fis.mdfe SET sequencial_romaneio = 97800 WHERE id_mdfe IN (97820, 97821);"
                                  "UPDATE talmo_fis.mdfe SET situacao_fechamento = 'A' WHERE id_mdfe = 97821"));
    lista(14, {97801});
    QStringList tabs;
    QList<QPair<qint64, int>> mdfes;
    enquantoMostrado([&](Gravador& w) {
        tabs = visibleTabs(w);
        mdfes = rows(w.cxGridDBTVMDFe, "ID_MDFE");
    });
    gravador()->gerenciarRomaneio();
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("TabSheetRomaneio"), QStringLiteral("TabSheetMDFe")}));
    // Each pair is an id and its tick: 97820 is shown and not ticked.
    EXPECT_EQ(mdfes, (QList<QPair<qint64, int>>{{97820, 0}}));

    cte(97830, QStringLiteral("D"), 1);
    viagem(97831, {97830});
    mdfe(97832);
    // Second half: this MDFe has no shipment and is found through its trip.
    tests::execSql(QStringLiteral("UPDATE talmo_fis.mdfe SET id_cte_viagem = 97831 WHERE id_mdfe = 97832"));
    lista(14, {97831});
    enquantoMostrado([&](Gravador& w) {
        tabs = visibleTabs(w);
        mdfes = rows(w.cxGridDBTVMDFe, "ID_MDFE");
    });
    gravador()->gerenciarViagem();
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("TabSheetViagem"), QStringLiteral("TabSheetMDFe")}));
    EXPECT_EQ(mdfes, (QList<QPair<qint64, int>>{{97832, 0}}));
}

TEST_F(SelecaoTest, PurchaseOrderFacts)
{
    Gravador* w = gravador();
    // Two separate chains from order to tally. Order 97900 has a guide and leads through
    // settlement and lot 97901 to a tally in 'F'; order 97910 has no guide and leads through 97902
    // to one in 'A'.
    tests::execSql(QStringLiteral(
        "INSERT INTO talmo_pec.ordem_compra_guia_rec_icms VALUES (97901, 97900, 'G-1');"
        "INSERT INTO talmo_pec.acerto (id_acerto, id_ordem_compra_gado, codigo_empresa) VALUES (97901, 97900, 901), (97902, 97910, 901);"
        "INSERT INTO talmo_pec.lote_abate VALUES (97901, date '2026-12-01'), (97902, date '2026-12-02');"
        "INSERT INTO talmo_pec.acerto_lote VALUES (97901, 97901), (97902, 97902);"
        "INSERT INTO talmo_pcp.sigsif_apuracao_abate VALUES (97901, date '2026-12-01', timestamp '2026-12-03 10:00', 'F'),"
        " (97902, date '2026-12-02', timestamp '2026-12-03 10:00', 'A');"
        "INSERT INTO talmo_pcp.sigsif_apuracao_abate_lote VALUES (97901, 97901), (97902, 97902)"));
    EXPECT_FALSE(w->existeGuiaRecolhimento(97900, 901)) << "the company does not require guides";
    tests::execSql(QStringLiteral("INSERT INTO talmo_pec.parametro_ordem_compra_gado VALUES (901, 1)"));
    // The same call gave false before the parameter row was inserted, so the manager must look the
    // setting up again and not keep its first answer.
    EXPECT_TRUE(w->existeGuiaRecolhimento(97900, 901));
    // The company now requires guides, but this order has none.
    EXPECT_FALSE(w->existeGuiaRecolhimento(97910, 901));
    EXPECT_TRUE(w->existeApuracaoAbateFechada(97900));
    EXPECT_FALSE(w->existeApuracaoAbateFechada(97910)) << "its tally is still open";
    // The manager was not shown in this test, so it has to be released by hand.
    w->free();
}

// ---- progress log and shared services

TEST_F(SelecaoTest, LogLinesTakeTheirColourAndAbroadOnlyErrorsAreBoxed)
{
    Gravador* w = gravador();
    const QColor preto(Qt::black), verde = ui::colorFromName(QStringLiteral("clGreen")),
                 vermelho = ui::colorFromName(QStringLiteral("clRed"));
    // Affects the picture saved further down, not the lines that are compared.
    w->setSize(1010, 600);
    w->exibirLog(QStringLiteral("Enviando CTe 1001"), preto);
    w->exibirLog(QStringLiteral("CTe 1001 autorizado"), verde);
    w->exibirLog(QStringLiteral("CTe 1002 rejeitado: 539 duplicidade"), vermelho);
    ui::RichLog* log = w->RichProgresso();
    EXPECT_EQ(log->lines(), (QStringList{QStringLiteral("Enviando CTe 1001"), QStringLiteral("CTe 1001 autorizado"),
                                         QStringLiteral("CTe 1002 rejeitado: 539 duplicidade")}));
    EXPECT_EQ(log->lineColor(0), preto);
    // Black lines are steps and stay in normal weight; green and red ones are results and come out
    // bold.
    EXPECT_FALSE(log->lineBold(0));
    EXPECT_EQ(log->lineColor(1), verde);
    EXPECT_TRUE(log->lineBold(1));
    EXPECT_EQ(log->lineColor(2), vermelho);
    EXPECT_TRUE(log->lineBold(2));
    // With the company in its home country a red line is just written, without a message box.
    EXPECT_TRUE(mensagens().isEmpty());
    // the CTe builder's lines come through the same log
    w->escreveLog()(QStringLiteral("Tag vazia: xNome"), edoc::CorLog::Vermelho);
    EXPECT_EQ(log->lines().value(3), QStringLiteral("Tag vazia: xNome"));
    EXPECT_EQ(log->lineColor(3), vermelho);
    EXPECT_TRUE(log->lineBold(3));
    w->show();
    ui::testing::grab(w->GroupBoxProgresso, png(QStringLiteral("gerenciador_log.png")));

    // Gives the company another country code while the window exists; the calls below must already
    // follow it.
    tests::execSql(QStringLiteral("UPDATE talmo.config_talmo SET codigo_pais_empresa = 5860"));
    // One answer for four calls: the black line, the green line and the red one without text must
    // open no box, the red "erro" must.
    session->dialogs.answer(ui::mrOk);
    w->exibirLog(QStringLiteral("passo"), preto);
    w->exibirLog(QStringLiteral("sucesso"), verde);
    w->exibirLog(QString(), vermelho);
    w->exibirLog(QStringLiteral("erro"), vermelho);
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Ocorreu um erro ao tentar executar o processo solicitado. Segue "
                                                      "abaixo o erro retornado.\rerro")});
    w->free();
}

TEST_F(SelecaoTest, ValidaExceptionUsesTheWindowsDelimiter)
{
    Gravador* w = gravador();
    // Turns the outcome into a text that can be compared: the message of the raised exception, or
    // "(none)" when the call returned normally.
    const auto mensagem = [w](const char* retorno) {
        try {
            w->validaException(QString::fromUtf8(retorno));
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("(none)");
    };
    EXPECT_EQ(mensagem("EXCEPTION|E01|Falha"), QStringLiteral(" EXCEPTION|E01|Falha")) << "no delimiter set up yet";
    w->delimitador = QStringLiteral("|");
    // With the delimiter known, the leading word is dropped and code and text are joined by a
    // blank.
    EXPECT_EQ(mensagem("EXCEPTION|E01|Falha"), QStringLiteral("E01 Falha"));
    // Two parts instead of three: there is no code, and the joining blank stays in front of the
    // text.
    EXPECT_EQ(mensagem("EXCEPTION|Falha"), QStringLiteral(" Falha"));
    EXPECT_EQ(mensagem("OK|100|Autorizado"), QStringLiteral("(none)"));
    // This variant answers with a bool instead of raising. It finds the word inside a longer text
    // and in other letter case.
    EXPECT_TRUE(w->validaExceptionSemRetornarExcecao(QStringLiteral("erro: Exception")));
    w->free();
}

TEST_F(SelecaoTest, TheSystemLogNeverCommitsOrBreaksTheCallersTransaction)
{
    Gravador* w = gravador();
    // Counts the rows whose form begins with "teste"; TearDown deletes by the same pattern, so a
    // new log test should keep that prefix.
    const auto linhas = [] {
        return tests::queryValue(QStringLiteral("SELECT count(*) FROM talmo.log_talmo WHERE form LIKE 'teste%'")).toInt();
    };
    // The quote and the semicolon must be stored as plain text; the next checks find one row with
    // exactly these characters.
    w->Registra_Log_Retorno(QStringLiteral("teste_form"), QStringLiteral("envio"), QStringLiteral("O'Brien; DROP TABLE x"));
    EXPECT_EQ(linhas(), 1);
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT observacao FROM talmo.log_talmo WHERE form = 'teste_form'")),
              QStringLiteral("O'Brien; DROP TABLE x"));
    db::Connection& c = db::Database::byName(QStringLiteral("Data_Base")).connection();
    {
        // The caller's own transaction, with an update before and after the log calls. If logging
        // committed, the first update would survive the rollback below.
        db::Transaction t(c);
        c.exec(QStringLiteral("UPDATE talmo_nfe.parametros SET enviar_email_boleto = 1 WHERE codigo_empresa = 901"));
        w->Registra_Log_Retorno(QStringLiteral("teste_transacao"), QStringLiteral("a"), QStringLiteral("b"));
        // a failing insert (a form name too long) leaves the caller's transaction usable
        w->Registra_Log_Retorno(QStringLiteral("teste_") + QString(200, QLatin1Char('x')), QStringLiteral("a"), QString());
        // PostgreSQL refuses further statements in a transaction once one has failed, unless it
        // goes back to a savepoint. That this update runs shows that the failed insert was
        // confined.
        c.exec(QStringLiteral("UPDATE talmo_nfe.parametros SET enviar_email_boleto = 0 WHERE codigo_empresa = 901"));
        t.rollback();
    }
    EXPECT_EQ(linhas(), 1) << "the log went with the caller's rollback";
    // The fixture leaves the column NULL, which is read as -1 here. A 1 or a 0 would mean that one
    // of the two updates had been committed.
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT coalesce(enviar_email_boleto, -1) FROM talmo_nfe.parametros WHERE codigo_empresa = 901")),
              QStringLiteral("-1"));
    w->free();
}

// ---- re-entrancy

TEST_F(SelecaoTest, WhileAnOperationRunsTheWindowTakesNoInputAndStaysOpen)
{
    cte(97951, QStringLiteral("D"), 1);
    cte(97952, QStringLiteral("D"), 1);
    lista(15, {97951, 97952});
    QPointer<Gravador> janela;
    QString abaDurante;
    QList<int> marcasDurante;
    bool visivelDurante = false, travada = false;
    int linhasDoLog = 0, linhasAntes = 0;
    // Registered directly, not through enquantoMostrado, because that helper closes the window
    // itself and this test must see Esc close it.
    session->modal.once("Gravador", [&](ui::Form& f) {
        auto& w = static_cast<Gravador&>(f);
        janela = &w;
        // Made visible beforehand, so that staying on the CTe tab is due to the lock and not to a
        // hidden page.
        w.TabSheetViagem->setTabVisible(true);
        // Runs inside the send worker, that is, in the middle of the operation, and tries each way
        // a user could interfere: closing, Esc, another tab, a click on a tick.
        w.aoRodar = [&](const QString&) {
            // the worker writes and waits while the user clicks around
            w.exibirLog(QStringLiteral("Enviando"), QColor(Qt::black));
            travada = ui::InputLock::locked(&w);
            QCloseEvent fechar;
            QCoreApplication::sendEvent(&w, &fechar);
            ui::testing::pressKey(ui::VK_ESCAPE, 0, w.cxGridDBTCTeAvulso);
            ui::testing::selectPage(w.TabSheetViagem);
            // Both CTe start ticked, so a click that got through would show as 0 in the first row.
            ui::testing::clickCell(w.cxGridDBTCTeAvulso, 0, w.cxGridDBTCTeAvulso->columnByField(QStringLiteral("SEL")));
            QElapsedTimer t;
            t.start();
            // Keeps the event loop turning for 100 ms, so that input still in the queue has its
            // chance to take effect before the state is read.
            while (t.elapsed() < 100)
                QCoreApplication::processEvents();
            abaDurante = w.abaAtiva()->name();
            marcasDurante = marcas(w.cxGridDBTCTeAvulso);
            visivelDurante = w.isVisible() && w.modalResult() == ui::mrNone;
            // linhasAntes is captured by reference and gets its value below, before the click that
            // starts this hook.
            linhasDoLog = int(w.RichProgresso()->lines().size()) - linhasAntes;
        };
        // the entry's status query left its line
        linhasAntes = int(w.RichProgresso()->lines().size());
        ui::testing::click(w.btnEnvia);
        // afterwards Esc closes as always
        ui::testing::pressKey(ui::VK_ESCAPE);
    });
    gravador()->gerenciarCTe();
    EXPECT_TRUE(travada);
    EXPECT_EQ(abaDurante, QStringLiteral("TabSheetCTe"));
    EXPECT_EQ(marcasDurante, (QList<int>{1, 1}));
    EXPECT_TRUE(visivelDurante);
    // The hook's own "Enviando" is the one line added, so the attempts to interfere wrote nothing.
    EXPECT_EQ(linhasDoLog, 1);
    EXPECT_TRUE(session->modal.shown().contains(QStringLiteral("Gravador")));
    // Stops the test if the window is gone, since the next lines use it.
    ASSERT_FALSE(janela.isNull());
    EXPECT_FALSE(ui::InputLock::locked(janela));
    EXPECT_FALSE(janela->isVisible()) << "Esc closed it after the run";
}

// "Certificados": only authorised (or contingency) notes, then the dialog once per note with its invoice and company.
TEST_F(SelecaoTest, CertificatesOpenTheDialogPerAuthorisedNote)
{
    QStringList notas;
    // Notes key, note number and company of each dialog opened, as in "97560/97560/901", and
    // returns the test dialog in place of the real one.
    edoc::certificadoInspecaoCreation().install([&notas](ui::Form* owner, const edoc::NotaCertificado& n) -> ui::Form* {
        notas << QStringLiteral("%1/%2/%3").arg(qint64(n.SequencialNotaSaida)).arg(qint64(n.NotaSaida)).arg(n.CodigoEmpresa);
        return new DialogoDeTeste(owner);
    });
    // The fixture's TearDown does not reset this creation point, so the guard reinstalls the real
    // certificate window when the test ends.
    const auto volta = qScopeGuard([] {
        edoc::certificadoInspecaoCreation().install([](ui::Form* owner, const edoc::NotaCertificado& n) -> ui::Form* {
            return ui::createForm<edoc::TF_Rel_Nota_Avulsa_Certificado_Inspecao>(owner, n);
        });
    });
    session->modal.on("DialogoDeTeste", [](ui::Form& f) { f.setModalResult(ui::mrOk); });
    romaneioComNotas(97560, 97560, 2, QStringLiteral("D"));
    // One authorised note next to 97561, which is still in typing.
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = 97560"));
    lista(14, {97560});
    const QString recusa = QStringLiteral("Não é permitido a impressão dos Documentos da(s) nota(s) 97561 pois somente é "
                                          "permitido a impressão de Documentos de notas fiscais Autorizadas ou Emitidas em "
                                          "Contingência! ");
    session->dialogs.answer(ui::mrOk, QStringLiteral("Selecione uma nota")).answer(ui::mrOk, recusa);
    enquantoMostrado([&](Gravador& w) {
        ui::testing::click(w.b_DesmarcarTodos);
        ui::testing::click(w.BtnCertificados);
        ui::testing::click(w.b_SelecionarTodos);
        ui::testing::click(w.BtnCertificados);
        // One note that is not allowed holds back the whole selection: no dialog opened for the
        // authorised 97560 either.
        EXPECT_TRUE(notas.isEmpty());
        // Turns 97561 into a contingency note while the window stays open. The next click accepts
        // it without a new listing, so the state is not taken from the rows as first listed.
        tests::execSql(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'P', forma_emissao = 4 WHERE id_nota_fiscal = 97561"));
        ui::testing::click(w.BtnCertificados);
    });
    gravador()->gerenciarRomaneio();
    EXPECT_EQ(mensagens(), (QStringList{QStringLiteral("Atenção! Selecione uma nota para prosseguir! "), recusa}));
    // The third click opens one dialog per note, in the order of the notes.
    EXPECT_EQ(notas, (QStringList{QStringLiteral("97560/97560/901"), QStringLiteral("97561/97561/901")}));
}

} // namespace selecaotest
