// The window "Documentos em Contingência EPEC não Autorizados": its note list and counters, the ticks, the run
// through recording managers of both kinds (the one of the company's messenger; one that is not open is
// refused), the notes rebuilt by the package stand-ins in replication mode, and the progress box.
#include "edoc/api/server_manager.h"
#include "edoc/dialogs/tf_edoc_contingencia_epec.h"
#include "frame/routines/database_routines.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/ui/button.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/input_lock.h"
#include "platform/ui/label.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/speed_button.h"
#include "tests/edoc/dialogs/dialogos_fixture.h"
#include <QColor>
#include <QScopeGuard>

namespace edoctest {
namespace {

using edoc::TF_eDocContingenciaEPEC;

// What a recording manager's resolve saw and did. Like the real one it walks the notes handed from the current
// row to the end (then once more, as its re-ticking of the selection does), authorises each when `autoriza`,
// logs a line per note and ends with `ultima` in its colour; a non-empty `falha` is raised after the walk.
struct Resolucao {
    // Set by abrir() on every opening, so replacing the whole record has to happen before the
    // window is opened. While it is null, resolver() still walks and authorises the notes, but
    // takes no samples of the window.
    TF_eDocContingenciaEPEC* janela = nullptr;
    db::Query* propria = nullptr; // the manager's Q_NFeSelecionada
    // Counts the runs of both kinds of manager, since they share this record. The native one is
    // also counted in resolveuNativo, so the server's runs are the difference: vezes 1 with
    // resolveuNativo 0 means the server manager ran.
    int vezes = 0;
    QList<qint64> notas;
    QStringList contador;   // the window's sent counter at each row of both walks
    // Starts at -1 so that a manager that never ran cannot be mistaken for one that ran before any
    // rebuild call, which would give 0.
    int chamadasAntes = -1; // stand-in calls already made when it ran
    // Each flag starts at the value the tests reject: not the same selection, not locked, buttons
    // enabled, not sending. A run that never reaches resolver() therefore fails those checks
    // instead of passing by default.
    bool mesmaSelecao = false, travada = false, botoesHabilitados = true, enviando = false;
    bool autoriza = true;
    QString ultima = QStringLiteral("NFe Autorizada");
    QColor corUltima = QColor(0, 128, 0);
    bool negritoUltima = true;
    QString falha;

    // Runs in the middle of the window's click handler, so what it reads from the window is the
    // state during a run, which is gone once the click returns. The order matters: the flags and
    // the call count are taken first, then the two walks, the closing line, and last the optional
    // failure.
    void resolver(db::Query& q, ui::RichLog* log)
    {
        ++vezes;
        // Compares addresses, not contents: a copy of the manager's query holding the same rows
        // would leave this false.
        mesmaSelecao = &q == propria;
        // Read before the walk starts, so it tells how many rebuild calls were already recorded
        // when control passed to the manager. The rebuild test compares it with the full number of
        // expected calls.
        chamadasAntes =
            tests::queryValue(QStringLiteral("SELECT COUNT(*) FROM pkg_nota_fiscal.chamada_geracao")).toInt();
        if (janela) {
            travada = ui::InputLock::locked(janela);
            // Joined with "or", so a single button left enabled makes it true. The tests expect
            // false, which requires both to be disabled during the run.
            botoesHabilitados = janela->btnTransmitir->enabled() || janela->btnResolver->enabled();
            enviando = janela->vEnviandoSefaz;
        }
        log->clear();
        // There is no first() here on purpose: the walk takes the cursor where the window left it.
        // A selection handed over on a later row would show up as notes lacking at the start of
        // the list, and one already at its end as an empty list.
        for (; !q.eof(); q.next()) {
            const qint64 id = q.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger();
            notas << id;
            if (janela)
                contador << janela->lblQtdEnviados->caption();
            log->addStep(QStringLiteral("Consultando NFe %1").arg(id));
            if (autoriza)
                tests::execSql(
                    QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = %1")
                        .arg(id));
        }
        // Going over the same rows again checks that a note is not counted twice. With three notes
        // the first walk samples 1 / 3, 2 / 3 and 3 / 3, and this one must sample 3 / 3 three
        // times, not 4 / 3 and onwards.
        for (q.first(); !q.eof(); q.next())
            if (janela)
                contador << janela->lblQtdEnviados->caption();
        // This line comes last, so its colour and weight are the ones the window is expected to
        // give to the whole log it copies into its own box.
        log->addLine(ultima, corUltima, negritoUltima);
        if (!falha.isEmpty())
            throw std::runtime_error(falha.toStdString());
    }
};

// The document-server manager's stand-in, with its own selection and progress box.
class ServidorGravadorEpec : public ContratoEdocVazio, public edoc::ServerManager {
public:
    // Keeps references to the selection and the record and a plain pointer to the log, and owns
    // none of them. The fixture holds all three and must outlive this object.
    ServidorGravadorEpec(db::Query& selecao, ui::RichLog* log, Resolucao& r)
        : selecao_(selecao)
        , log_(log)
        , r_(r)
    {
    }
    void dadosCancelamento(const QString&, const QString&, int, int, int, bool) override { }
    // The query accessors return references, so they cannot answer with nothing. This one and the
    // three others all give the same selection, and only the identity of this one is checked by
    // the tests.
    db::Query& Q_NFeSelecionada() override { return selecao_; }
    db::Query& Q_ParametrosVendas() override { return selecao_; }
    ui::TabSheet* TabSheetRomaneio() override { return nullptr; }
    // Passes on the query it was handed rather than selecao_. Using the member here would make
    // mesmaSelecao true whatever the window had sent.
    void resolverNFeFacade(db::Query& Q_Notas) override { r_.resolver(Q_Notas, log_); }
    ui::RichLog* RichProgresso() override { return log_; }
    db::Query& Q_NotaFiscal() override { return selecao_; }
    db::Query& Q_ItemNota() override { return selecao_; }

private:
    db::Query& selecao_;
    ui::RichLog* log_;
    Resolucao& r_;
};

// A note of company 901 for the addressee 95201.
struct Nota {
    qint64 id;
    int numero;
    // 4 is shown by the window as EPEC and 1 as Normal. Only notes with 4 enter the list on their
    // own; others appear when their id is in list 2.
    int forma;
    // Shown by the window as: P Processamento, R Rejeitada, A Autorizada, D Digitação. With forma
    // 4, P and R are listed as pending, while A and D are not.
    const char* situacao;
    // Selects which invoice and item tables a rebuild reads. It matters only to the tests that
    // rebuild notes; the others leave it and sequencial at their defaults.
    const char* origem = "F";
    // Zero is stored as NULL, a note with no invoice behind it. Tests that rebuild give the number
    // of a row in the invoice tables, or deliberately one that is not there.
    qint64 sequencial = 0;
    const char* serie = "1";
    // A null pointer is stored as NULL in the column, not as an empty text; the list is then
    // expected to show 55.
    const char* modelo = "55";
};

// Holds the managers, their selection and logs, and the window for each test. A test normally
// inserts its notes, opens one or both managers, then calls abrir() and clicks. The window belongs
// to the test until TearDown(), unless the test frees it itself and sets janela to null.
class ContingenciaEpecTest : public DialogosTest {
protected:
    void SetUp() override
    {
        DialogosTest::SetUp();
        // Kept because servidorAberto() replaces the creator with one that captures this fixture.
        // Left installed, it would be called after the fixture is gone.
        criadorServidor = edoc::eDocCreation().creator();
        // Clears before inserting as well as after the test, so rows left by an interrupted run do
        // not collide with the fixed ids.
        limpar();
        tests::execSql(
            QStringLiteral("INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj) VALUES"
                           " (95201, 5201, 'DESTINATARIO EPEC LTDA', '11.222.333/0001-81')"));
        // Reads the ids the window puts in list 1, in descending order. The window's list shows
        // them ascending, so a run over 95201 to 95203 reaches the manager as 95203, 95202, 95201,
        // which tells the manager's order from the grid's.
        const QString sel =
            QStringLiteral("SELECT N.ID_NOTA_FISCAL, N.CHAVE_ACESSO FROM TALMO_NFE.NOTA_FISCAL N"
                           " WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 1)"
                           " ORDER BY N.ID_NOTA_FISCAL DESC");
        selecaoServidor.setSql(sel);
        // The managers' logs live on a form of their own, apart from the window. Text found in the
        // window's progress box must therefore have been copied there from the manager's log.
        hospedeiro = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Gerenciador"));
        logNativo = new ui::RichLog(hospedeiro.get(), QStringLiteral("RichProgressoNativo"));
        logServidor = new ui::RichLog(hospedeiro.get(), QStringLiteral("RichProgressoServidor"));
    }
    void TearDown() override
    {
        // Null when the test has already freed the window, directly or through its owner. A test
        // that frees it without clearing the pointer would have it freed twice here.
        if (janela)
            janela->free();
        ui::testing::processEvents();
        // An answer still waiting means that a message the test had scripted was never shown.
        EXPECT_EQ(session->dialogs.pending(), 0);
        edoc::eDocCreation().install(criadorServidor);
        servidor.reset();
        referenciaServidor = {};
        limpar();
        DialogosTest::TearDown();
    }
    static void limpar()
    {
        // Detail rows go before the invoices they belong to, and the addressee goes last, after
        // the notes that point to it. Because the addressee is deleted too, a test that calls this
        // between turns has to insert it again.
        tests::execSql(QStringLiteral(
            "DELETE FROM pkg_nota_fiscal.chamada_geracao;"
            "DELETE FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal BETWEEN 95200 AND 95299;"
            "DELETE FROM talmo_ven.item_saida_produto WHERE sequencial_nota_saida BETWEEN 95300 AND 95399;"
            "DELETE FROM talmo_mat.item_nota_servico WHERE sequencial_nota_saida BETWEEN 95300 AND 95399;"
            "DELETE FROM talmo_mat.item_entrada WHERE sequencial_nota_entrada BETWEEN 95300 AND 95399;"
            "DELETE FROM talmo_pec.item_especie_nota WHERE sequencial_nota_entrada BETWEEN 95300 AND 95399;"
            "DELETE FROM talmo_pec.item_descricao_nota WHERE sequencial_nota_entrada BETWEEN 95300 AND 95399;"
            "DELETE FROM talmo_ven.devolucao_cliente WHERE id_devolucao_cliente BETWEEN 95300 AND 95399;"
            "DELETE FROM talmo_pec.nota_devolucao WHERE id_nota_devolucao BETWEEN 95300 AND 95399;"
            "DELETE FROM talmo_mat.nota_saida WHERE sequencial_nota_saida BETWEEN 95300 AND 95399;"
            "DELETE FROM talmo_mat.nota_entrada WHERE sequencial_nota_entrada BETWEEN 95300 AND 95399;"
            "DELETE FROM talmo_ven.entidade WHERE id_entidade = 95201"));
    }

    // The access key varies only with the number. Number 101 is padded to 000000101 between a
    // fixed prefix of 25 digits and a suffix of 10, which makes 44. Series and model do not enter
    // it, so two notes with the same number in different series share a key, and only the id tells
    // them apart.
    void notas(std::initializer_list<Nota> lista)
    {
        for (const Nota& n : lista)
            tests::execSql(
                QStringLiteral("INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento,"
                               " sequencial_nota, origem, modelo, especie, serie, numero_documento, situacao,"
                               " forma_emissao, chave_acesso, id_entidade_dest, nome_dest, data_emissao,"
                               " data_saida_entrada, valor_total, usuario_criacao, data_criacao, categoria)"
                               " VALUES (%1, 901, 1, %2, '%3', %4, 'NFe', '%5', %6, '%7', %8,"
                               " '3526011122233300018155001' || lpad('%6', 9, '0') || '4000000010', 95201,"
                               " 'DESTINATARIO EPEC', '2026-01-05 10:00:00', '2026-01-06 08:00:00', 1234.5, 'OPERADOR',"
                               " '2026-01-05 09:30:15', 7)")
                    .arg(n.id)
                    .arg(n.sequencial ? QString::number(n.sequencial) : QStringLiteral("NULL"))
                    .arg(QLatin1String(n.origem))
                    .arg(n.modelo ? QStringLiteral("'%1'").arg(QLatin1String(n.modelo)) : QStringLiteral("NULL"))
                    .arg(QLatin1String(n.serie))
                    .arg(n.numero)
                    .arg(QLatin1String(n.situacao))
                    .arg(n.forma));
    }

    // The window created as the manager's creation point makes it, shown.
    TF_eDocContingenciaEPEC* abrir(ui::Form* dono = nullptr)
    {
        // Goes through the installed creation point and not the constructor, so the registration
        // of the window is tested as well. With an owner given, the window is freed along with it.
        edoc::DialogoContingenciaEPEC* d = edoc::eDocContingenciaEPECCreation().create(dono);
        janela = dynamic_cast<TF_eDocContingenciaEPEC*>(d);
        EXPECT_NE(janela, nullptr);
        ui::testing::activate(*janela);
        resolucao.janela = janela;
        return janela;
    }

    // The native recording manager as the factory leaves it active.
    void nativoAberto()
    {
        // The hook captures the fixture and not the record, so assigning a fresh Resolucao later
        // still works. That assignment does clear propria, which then has to be set again for the
        // check of the same selection.
        GerenciadorNativoGravador& n = instalarNativo();
        n.selecao.setSql(selecaoServidor.sql());
        n.progresso = logNativo;
        n.aoResolver = [this](db::Query& q) {
            ++resolveuNativo;
            resolucao.resolver(q, logNativo);
        };
        resolucao.propria = &n.selecao;
    }
    // The document-server recording manager as the factory leaves it active; the company's messenger is put
    // back to `mensageiro`.
    void servidorAberto(const char* mensageiro = "N")
    {
        // The messenger is M only while the manager is being created, so that the factory takes
        // the server's creator. Afterwards it gets the value asked for; with the default N, the
        // server manager is open although the company's notes belong to the native one.
        tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = 'M' WHERE codigo_empresa = 901"));
        servidor = std::make_unique<ServidorGravadorEpec>(selecaoServidor, logServidor, resolucao);
        // The reference is given a deleter that does nothing, because servidor owns the object.
        // Releasing the reference therefore never destroys it, and the two have to be dropped
        // separately.
        edoc::eDocCreation().install([this] {
            return edoc::IImplementsEdocRef(static_cast<edoc::IImplementsEdoc*>(servidor.get()),
                                            [](edoc::IImplementsEdoc*) {});
        });
        referenciaServidor = edoc::criarGerenciadorEdoc(901);
        resolucao.propria = &selecaoServidor;
        mensageiroDa901(mensageiro);
    }
    static void mensageiroDa901(const char* m)
    {
        tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = '%1' WHERE codigo_empresa = 901")
                           .arg(QLatin1String(m)));
    }

    // Ids of a selection list of the window's connection, in order.
    static QStringList lista(int chave)
    {
        // Uses a query with no connection named. The cast to bigint makes each id read as plain
        // integer text, so it can be compared directly with literals such as 95201.
        db::Query q;
        q.setSql(QStringLiteral("SELECT numero::bigint FROM talmo.clausula_in WHERE chave = :chave ORDER BY numero"));
        q.paramByName(QStringLiteral("chave")).setAsInteger(chave);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }
    // The list's column of every row, in the grid's order.
    QStringList coluna(const char* campo) const
    {
        // Reads through the grid and not the query, so the values come in the order the user sees
        // and the dataset's cursor is not moved.
        QStringList out;
        for (int r = 0; r < janela->cxGridNotas->rowCount(); ++r)
            out << janela->cxGridNotas->rowValue(r, QLatin1String(campo)).toString();
        return out;
    }
    // Gives the calls in the order they were made, as text such as "gerar_nfe 95301 F 1". A call
    // made outside replication mode gets an extra suffix, so a plain comparison of the list also
    // proves that the mode was on for each call.
    static QStringList chamadas()
    {
        return tests::queryColumn(QStringLiteral(
            "SELECT rotina || ' ' || chave || ' ' || origem || ' ' || indicador || CASE WHEN em_replicacao THEN ''"
            " ELSE ' fora da replicação' END FROM pkg_nota_fiscal.chamada_geracao ORDER BY ordem"));
    }
    static bool emReplicacao() { return valor(QStringLiteral("SELECT pkg_rpl.em_replicacao()")).toBool(); }

    TF_eDocContingenciaEPEC* janela = nullptr;
    Resolucao resolucao;
    int resolveuNativo = 0;
    db::Query selecaoServidor{QStringLiteral("Q_NFeSelecionada")};
    ui::FormPtr<ui::Form> hospedeiro;
    ui::RichLog* logNativo = nullptr;
    ui::RichLog* logServidor = nullptr;
    std::unique_ptr<ServidorGravadorEpec> servidor;
    edoc::IImplementsEdocRef referenciaServidor;
    std::function<edoc::IImplementsEdocRef()> criadorServidor;
};

TEST_F(ContingenciaEpecTest, NothingPendingGivesAnEmptyListAndZeroOfZero)
{
    // authorised, in typing, or not in EPEC: none is pending
    notas({{95201, 101, 4, "A"}, {95202, 102, 4, "D"}, {95203, 103, 1, "P"}});
    ui::FormPtr<ui::Form> gerenciador = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_eDoc_Nativo"));
    // Note 95201 is authorised, so only list 2 could bring it into the grid. Had the window not
    // emptied that list on creation, one row would appear here instead of none.
    frame::InsereClausulaIn(2, QVariant(qint64(95201))); // left by an earlier window
    abrir(gerenciador.get());
    EXPECT_EQ(janela->ownerForm(), gerenciador.get());
    EXPECT_EQ(janela->caption(), QStringLiteral("Documentos em Contingência EPEC não Autorizados"));
    EXPECT_TRUE(lista(2).isEmpty()) << "list 2 emptied on create";
    EXPECT_EQ(janela->cxGridNotas->rowCount(), 0);
    EXPECT_EQ(janela->lblDocumentosEnviados->caption(), QStringLiteral("Documentos Enviados:"));
    EXPECT_EQ(janela->lblQtdEnviados->caption(), QStringLiteral("0 / 0"));
    EXPECT_EQ(janela->lblQtdAutorizados->caption(), QStringLiteral("0"));
    EXPECT_EQ(janela->lblQtdErros->caption(), QStringLiteral("0"));
    EXPECT_FALSE(janela->btnExportarExcel->visible());
    EXPECT_FALSE(janela->B_Novo->visible());
    EXPECT_FALSE(janela->B_Sair->visible());
    EXPECT_TRUE(janela->B_Grava->visible());
    // Cleared before the owner is destroyed, since TearDown() would otherwise free a window that
    // no longer exists.
    janela = nullptr; // freed with its owner
    gerenciador.reset();
}

TEST_F(ContingenciaEpecTest, TheListHoldsTheEpecNotesPendingAndThoseOfListTwoWithTheirColumns)
{
    notas({{95201, 101, 4, "P"},
           {95202, 102, 4, "R", "F", 0, "1", nullptr}, // no model: "55"
           {95203, 103, 4, "A"},
           {95204, 104, 4, "D"},
           {95205, 105, 1, "P"},
           {95206, 106, 1, "A", "F", 0, "1", "65"},
           {95207, 107, 1, "D"}});
    abrir();
    // notes processed in the window come back through list 2, ticked only while not authorised
    frame::InsereClausulaIn(2, QVariant(qint64(95206)));
    // The two notes enter by different routes than the first two: they have forma 1, so without
    // list 2 neither would be listed. 95203 and 95204 are EPEC but authorised or in typing, and
    // 95205 is pending but not EPEC; all three stay out.
    frame::InsereClausulaIn(2, QVariant(qint64(95207)));
    ui::testing::click(janela->btnLocaliza);
    EXPECT_EQ(coluna("ID_NOTA_FISCAL"), (QStringList{"95201", "95202", "95206", "95207"}));
    EXPECT_EQ(coluna("SEL"), (QStringList{"1", "1", "0", "1"}));
    EXPECT_EQ(coluna("MODELO"), (QStringList{"55", "55", "65", "55"}));
    EXPECT_EQ(coluna("SITUACAO_NOTA"), (QStringList{"Processamento", "Rejeitada", "Autorizada", "Digitação"}));
    EXPECT_EQ(coluna("MODO"), (QStringList{"EPEC", "EPEC", "Normal", "Normal"}));
    EXPECT_EQ(coluna("RAZAO").first(), QStringLiteral("DESTINATARIO EPEC LTDA"));
    EXPECT_EQ(coluna("CODIGO_ENTIDADE_DEST").first(), QStringLiteral("5201"));
    EXPECT_EQ(coluna("CRIACAO").first(), QStringLiteral("OPERADOR 05/01/2026 09:30:15"));
    EXPECT_EQ(janela->lblQtdEnviados->caption(), QStringLiteral("0 / 4"));
    EXPECT_EQ(janela->lblQtdAutorizados->caption(), QStringLiteral("1"));
    // Three of the four rows are not authorised, yet only two count as errors, so this counter is
    // not simply the total less the authorised.
    EXPECT_EQ(janela->lblQtdErros->caption(), QStringLiteral("2"));
    // the grid's columns in order, the tick the only editable one
    QStringList titulos;
    for (ui::GridColumn* c : janela->cxGridNotas->visibleColumns())
        titulos << (c->checkBox() ? QStringLiteral("[sel]") : c->caption());
    EXPECT_EQ(titulos, (QStringList{"[sel]", "Mod.", "Esp.", "Serie ", "Documento", "Chave", "Modo ", "Situação",
                                    "Destinatário", "Razão Social", "Emissão", "Saída/Entrada", "Valor Total",
                                    "Categoria ", "Usuário Criação", "Chave de Acesso"}));
    for (ui::GridColumn* c : janela->cxGridNotas->visibleColumns())
        EXPECT_EQ(c->readOnly(), !c->checkBox()) << c->caption().toStdString();
    EXPECT_EQ(janela->cxGridNotas->rowText(0, janela->cxGridNotas->columnByField(QStringLiteral("VALOR_TOTAL"))),
              QStringLiteral("1.234,50"));
    EXPECT_EQ(janela->cxGridNotas->rowText(0, janela->cxGridNotas->columnByField(QStringLiteral("DATA_EMISSAO"))),
              QStringLiteral("05/01/2026"));
}

TEST_F(ContingenciaEpecTest, TickButtonsFindEachRowByItsKeyAndNeverLeaveARowPending)
{
    // two notes of one number in two series: each is set once
    notas({{95201, 101, 4, "P"}, {95202, 101, 4, "P", "F", 0, "2"}, {95203, 102, 4, "R"}, {95204, 103, 4, "P"}});
    abrir();
    ui::GridView* g = janela->cxGridNotas;
    g->toggleCheck(1, g->columnByField(QStringLiteral("SEL"))); // the user unticks one
    // The expected values are derived from this snapshot and not from fixed positions. The test
    // only requires that exactly one row be unticked, whichever row the grid shows second.
    const QStringList antes = coluna("SEL");
    ASSERT_EQ(antes.count(QStringLiteral("0")), 1);
    ui::testing::click(janela->btnInverterSelecao);
    QStringList invertidas;
    // Each tick is turned over once: 1, 0, 1, 1 becomes 0, 1, 0, 0. If the button found rows by
    // number alone, the two notes numbered 101 could be mixed up, one turned twice and the other
    // not at all.
    for (const QString& s : antes)
        invertidas << (s == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
    EXPECT_EQ(coluna("SEL"), invertidas);
    ui::testing::click(janela->btnInverterSelecao);
    EXPECT_EQ(coluna("SEL"), antes) << "inverting twice restores the ticks";
    ui::testing::click(janela->btnDesmarcarTodos);
    EXPECT_EQ(coluna("SEL"), (QStringList{"0", "0", "0", "0"}));
    ui::testing::click(janela->btnSelecionarTodos);
    EXPECT_EQ(coluna("SEL"), (QStringList{"1", "1", "1", "1"}));
    EXPECT_FALSE(janela->Q_Notas->updatesPending());
    // closing asks nothing: no row is pending
    ui::testing::click(janela->btnSair);
    EXPECT_FALSE(janela->isVisible());
}

TEST_F(ContingenciaEpecTest, ARunHandsTheTickedNotesToTheManagerAndCountsEachOnceUpToTheTotal)
{
    // The field listaDois is compared with both lists, because a run leaves the same ids in 1 and
    // in 2. In the second case the total is every listed row and not just the ticked ones, so
    // three notes sent out of four end at 3 / 4.
    struct Caso {
        bool desmarcaUma;
        QStringList enviadas, contador, listaDois;
        QString fim, depois;
    } casos[] = {
        {false,
         {"95203", "95202", "95201"},
         {"1 / 3", "2 / 3", "3 / 3"},
         {"95201", "95202", "95203"},
         "3 / 3",
         "3 / 3"},
        // the unticked note stays out of the run and stays listed as it was
        {true, {"95204", "95203", "95201"}, {"1 / 4", "2 / 4", "3 / 4"}, {"95201", "95203", "95204"}, "3 / 4", "3 / 4"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.desmarcaUma);
        // Both cases reuse the same ids, so the rows of the first must go before the second is
        // inserted. This also removes the addressee, hence the insert that follows.
        limpar();
        tests::execSql(
            QStringLiteral("INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj) VALUES"
                           " (95201, 5201, 'DESTINATARIO EPEC LTDA', '11.222.333/0001-81')"));
        if (c.desmarcaUma)
            notas({{95201, 101, 4, "P"}, {95202, 102, 4, "P"}, {95203, 103, 4, "R"}, {95204, 104, 4, "P"}});
        else
            notas({{95201, 101, 4, "P"}, {95202, 102, 4, "P"}, {95203, 103, 4, "R"}});
        nativoAberto();
        // The order of these steps matters: opening the manager sets propria, this assignment
        // wipes it, the next line restores it, and abrir() then fills in janela. Resetting after
        // abrir() would leave the samples empty.
        resolucao = Resolucao{};
        resolucao.propria = &nativo->selecao;
        abrir();
        if (c.desmarcaUma)
            janela->cxGridNotas->toggleCheck(1, janela->cxGridNotas->columnByField(QStringLiteral("SEL")));
        ui::testing::click(janela->btnTransmitir);
        EXPECT_EQ(resolucao.vezes, 1);
        EXPECT_TRUE(resolucao.mesmaSelecao) << "the manager's own selection is handed";
        QStringList enviadas;
        for (qint64 id : resolucao.notas)
            enviadas << QString::number(id);
        EXPECT_EQ(enviadas, c.enviadas);
        // during the run: each note counted once as the manager reaches it, never beyond the total
        QStringList esperado = c.contador;
        // Adds what the second walk should see: the last value once per note. For three of four
        // notes the whole list is 1 / 4, 2 / 4, 3 / 4, then 3 / 4 three times.
        esperado << QStringList(c.contador.size(), c.contador.last());
        EXPECT_EQ(resolucao.contador, esperado);
        EXPECT_TRUE(resolucao.travada);
        EXPECT_TRUE(resolucao.enviando);
        EXPECT_FALSE(resolucao.botoesHabilitados);
        EXPECT_EQ(janela->lblQtdEnviados->caption(), c.fim);
        EXPECT_EQ(lista(1), c.listaDois);
        EXPECT_EQ(lista(2), c.listaDois);
        EXPECT_TRUE(chamadas().isEmpty()) << "&Transmitir rebuilds nothing";
        EXPECT_TRUE(janela->btnTransmitir->enabled());
        EXPECT_TRUE(janela->btnResolver->enabled());
        EXPECT_FALSE(janela->vEnviandoSefaz);
        EXPECT_FALSE(ui::InputLock::locked(janela));
        // authorised now, the notes stay listed through list 2
        ui::testing::click(janela->btnLocaliza);
        EXPECT_EQ(janela->cxGridNotas->rowCount(), c.desmarcaUma ? 4 : 3);
        // Reloading keeps the sent figure of the run. It does not come from the size of list 2: in
        // the column test two ids are put in that list by hand and the label still reads 0 / 4.
        EXPECT_EQ(janela->lblQtdEnviados->caption(), c.depois);
        EXPECT_EQ(janela->lblQtdAutorizados->caption(), QStringLiteral("3"));
        // In the second case the unticked 95202 was never handed over and still has status P,
        // which is counted here as the one error.
        EXPECT_EQ(janela->lblQtdErros->caption(), c.desmarcaUma ? QStringLiteral("1") : QStringLiteral("0"));
        janela->free();
        janela = nullptr;
        // Released after the window and before the next turn, which installs a native manager of
        // its own.
        nativo.reset();
    }
}

TEST_F(ContingenciaEpecTest, TheProgressBoxGetsTheManagersLogAsOneEntryInItsLastColour)
{
    struct Caso {
        QColor cor;
        bool negrito;
    } casos[] = {{QColor(Qt::red), true}, {QColor(0, 128, 0), true}, {QColor(Qt::black), false}};
    notas({{95201, 101, 4, "P"}, {95202, 102, 4, "P"}});
    nativoAberto();
    abrir();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cor.name().toStdString());
        // The window stays open through the three turns and only the closing line's look changes,
        // so each turn also checks that nothing of the earlier run remains in the box.
        resolucao.corUltima = c.cor;
        resolucao.negritoUltima = c.negrito;
        ui::testing::click(janela->btnTransmitir);
        ui::RichLog* box = janela->RichProgresso;
        const QStringList linhas = box->lines();
        // The two extra lines are the window's own, the notice at the top and the closing one. An
        // exact count would also fail if the box still held an earlier run's text.
        ASSERT_EQ(linhas.size(), logNativo->lines().size() + 2);
        EXPECT_EQ(linhas.first(), QStringLiteral("Aguarde o processamento em vermelho"));
        EXPECT_EQ(box->lineColor(0), QColor(Qt::red));
        EXPECT_TRUE(box->lineBold(0));
        // The manager's step lines are expected in the colour of its last line too, whatever look
        // they had in its own log. With a red last line, the whole copied text is red.
        for (int i = 0; i < logNativo->lines().size(); ++i) {
            EXPECT_EQ(linhas.at(i + 1), logNativo->lines().at(i));
            EXPECT_EQ(box->lineColor(i + 1), c.cor) << i;
            EXPECT_EQ(box->lineBold(i + 1), c.negrito) << i;
        }
        EXPECT_EQ(linhas.last(), QStringLiteral("Processo Concluído"));
        EXPECT_EQ(box->lineColor(int(linhas.size()) - 1), QColor(Qt::black));
        EXPECT_FALSE(box->lineBold(int(linhas.size()) - 1));
    }
}

TEST_F(ContingenciaEpecTest, ResolverRebuildsEachTickedNoteFromItsOriginsItemsBeforeTheManager)
{
    // per origin: the note's invoice and the items of it the rebuild takes; items of other invoices and of
    // the origin's other table are left out
    tests::execSql(QStringLiteral(
        "INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, nota_saida) VALUES (95301, 1), (95302, 2), (95308, 8), (95309, 9);"
        "INSERT INTO talmo_mat.nota_entrada (sequencial_nota_entrada, nota_entrada) VALUES"
        " (95303, 3), (95304, 4), (95305, 5), (95306, 6), (95307, 7);"
        "INSERT INTO talmo_ven.item_saida_produto VALUES (95312, 95301), (95311, 95301), (95319, 95309);"
        "INSERT INTO talmo_mat.item_nota_servico VALUES (95321, 95302), (95329, 95309);"
        "INSERT INTO talmo_mat.item_entrada (sequencial_nota_entrada, codigo_material, sequencial_item_entrada)"
        " VALUES (95303, 1, 95331), (95303, 2, 95332);"
        "INSERT INTO talmo_pec.item_especie_nota VALUES (95341, 95304), (95352, 95305), (95361, 95306);"
        "INSERT INTO talmo_pec.item_descricao_nota VALUES (95342, 95304), (95351, 95305), (95362, 95306);"
        "INSERT INTO talmo_ven.devolucao_cliente VALUES (95371, 95307), (95379, 95303);"
        "INSERT INTO talmo_ven.devolucao_cliente_item VALUES (95372, 95371), (95373, 95371), (95378, 95379);"
        "INSERT INTO talmo_pec.nota_devolucao VALUES (95381, 95308), (95389, 95301);"
        "INSERT INTO talmo_pec.item_nota_devolucao VALUES (95382, 95381), (95388, 95389)"));
    // FEA and FEM read one item table each, while FE reads both: invoice 95306 gives 95361 from
    // one and 95362 from the other, but 95304 under FEA gives only 95341. DS and DE go through a
    // return record first: 95307 leads to 95371 and from there to items 95372 and 95373.
    const struct {
        Nota nota;
        QStringList itens;
    } casos[] = {
        {{95201, 101, 4, "P", "F", 95301}, {"95311", "95312"}},
        {{95202, 102, 4, "P", "A", 95302}, {"95321"}},
        {{95203, 103, 4, "P", "ES", 95303}, {"95331", "95332"}},
        {{95204, 104, 4, "P", "FEA", 95304}, {"95341"}},
        {{95205, 105, 4, "P", "FEM", 95305}, {"95351"}},
        {{95206, 106, 4, "R", "FE", 95306}, {"95361", "95362"}},
        {{95207, 107, 4, "P", "DS", 95307}, {"95372", "95373"}},
        {{95208, 108, 4, "P", "DE", 95308}, {"95382"}},
    };
    QStringList esperado;
    for (const auto& c : casos) {
        notas({c.nota});
        // Builds the calls in the order they must be recorded: a note's own call, then its items
        // by ascending id, then the next note. For 95201 that is the call for 95301, then 95311
        // and 95312, although 95312 was inserted first.
        esperado << QStringLiteral("gerar_nfe %1 %2 1").arg(c.nota.sequencial).arg(QLatin1String(c.nota.origem));
        for (const QString& i : c.itens)
            esperado << QStringLiteral("gerar_item_nfe %1 %2 1").arg(i, QLatin1String(c.nota.origem));
    }
    notas({{95209, 109, 4, "P", "F", 95309}}); // unticked: not rebuilt
    nativoAberto();
    abrir();
    // Row 8 is the ninth note, 95209. Its invoice 95309 exists and has items, so a rebuild that
    // ignored the tick would leave calls behind and fail the comparison.
    janela->cxGridNotas->toggleCheck(8, janela->cxGridNotas->columnByField(QStringLiteral("SEL")));
    EXPECT_FALSE(emReplicacao());

    ui::testing::click(janela->btnResolver);
    EXPECT_EQ(chamadas(), esperado);
    EXPECT_EQ(resolucao.vezes, 1);
    // Eight calls for the notes and twelve for their items make twenty, all of them recorded
    // before the manager starts.
    EXPECT_EQ(resolucao.chamadasAntes, esperado.size()) << "every note rebuilt before the manager runs";
    EXPECT_EQ(resolucao.notas.size(), 8);
    EXPECT_FALSE(emReplicacao()) << "replication mode is off after the rebuild";

    // "&Transmitir" and "&Grava" rebuild nothing
    tests::execSql(
        QStringLiteral("DELETE FROM pkg_nota_fiscal.chamada_geracao;"
                       "UPDATE talmo_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal BETWEEN 95201 AND 95208"));
    for (ui::SpeedButton* b : {janela->btnTransmitir, janela->B_Grava}) {
        ui::testing::click(janela->btnLocaliza);
        ui::testing::click(b);
        EXPECT_TRUE(chamadas().isEmpty()) << b->name().toStdString();
        EXPECT_TRUE(janela->isVisible()) << "&Grava runs the transmission and keeps the window open";
    }
    // One run from the rebuild button and one from each of the two buttons in the loop.
    EXPECT_EQ(resolucao.vezes, 3);
}

TEST_F(ContingenciaEpecTest, ReplicationModeIsOffAfterEveryRebuildAndTheCallsRanInsideIt)
{
    tests::execSql(
        QStringLiteral("INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, nota_saida) VALUES (95301, 1);"
                       "INSERT INTO talmo_ven.item_saida_produto VALUES (95311, 95301)"));
    notas({{95201, 101, 4, "P", "F", 95301}, {95202, 102, 4, "P", "F", 95398}, {95203, 103, 4, "P", "XX", 95301}});
    // Covers the ways a rebuild can end: a good one, an invoice that is not there, an origin that
    // is not known, and a note id that does not exist. The mode being on beforehand is tried with
    // a good block as well as with failing ones.
    struct Caso {
        qint64 nota;
        bool ligadoAntes;
        QString erro; // empty: a good block
        QStringList gravadas;
    } casos[] = {
        {95201, false, {}, {"gerar_nfe 95301 F 1", "gerar_item_nfe 95311 F 1"}},
        {95201, true, {}, {"gerar_nfe 95301 F 1", "gerar_item_nfe 95311 F 1"}},
        {95202, false, QStringLiteral("Nota 95398 de origem F não encontrada para gerar a NFe."), {}},
        {95202, true, QStringLiteral("Nota 95398 de origem F não encontrada para gerar a NFe."), {}},
        {95203, true, QStringLiteral("Origem XX da nota fiscal não prevista na geração da NFe."), {}},
        {95299, false, QStringLiteral("A nota fiscal 95299 não foi encontrada para ser gerada novamente."), {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.nota).arg(c.ligadoAntes).toStdString());
        tests::execSql(QStringLiteral("DELETE FROM pkg_nota_fiscal.chamada_geracao"));
        // The last argument makes the setting last for the session and not just for one
        // transaction. It would therefore survive a rollback, and the rebuild has to turn it off
        // by itself.
        if (c.ligadoAntes)
            valor(QStringLiteral("SELECT set_config('talmo.replicacao', '1', false)"));
        // Also confirms that the turn before left the mode as this one needs it.
        ASSERT_EQ(emReplicacao(), c.ligadoAntes);
        QString erro;
        try {
            // Called without a window or a manager, so only the database work of a single note is
            // tested here.
            TF_eDocContingenciaEPEC::regenerarNota(c.nota);
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
        if (c.erro.isEmpty())
            EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
        else
            EXPECT_TRUE(erro.contains(c.erro)) << erro.toStdString();
        EXPECT_EQ(chamadas(), c.gravadas) << "committed with the good block, undone with the failing one";
        // Off is expected even where the mode was on before the call: the rebuild does not put the
        // earlier value back.
        EXPECT_FALSE(emReplicacao());
        EXPECT_FALSE(db::Database::byName(QStringLiteral("Data_Base")).inTransaction());
    }
}

TEST_F(ContingenciaEpecTest, AFailingRebuildEndsTheRunBeforeTheManagerAndGivesTheButtonsBack)
{
    tests::execSql(
        QStringLiteral("INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, nota_saida) VALUES (95301, 1)"));
    // The second of the three notes points to an invoice that does not exist. The first and third
    // share invoice 95301, which has no items here, so a rebuilt note leaves just one call.
    notas({{95201, 101, 4, "P", "F", 95301}, {95202, 102, 4, "P", "F", 95398}, {95203, 103, 4, "P", "F", 95301}});
    nativoAberto();
    abrir();
    session->errorsExpected = true;
    ui::testing::click(janela->btnResolver);
    ASSERT_EQ(session->errors.size(), 1);
    EXPECT_TRUE(session->errors.first().contains(QStringLiteral("Nota 95398 de origem F não encontrada")))
        << session->errors.first().toStdString();
    EXPECT_EQ(resolveuNativo, 0);
    EXPECT_EQ(chamadas(), (QStringList{"gerar_nfe 95301 F 1"})) << "the first note's rebuild stays committed";
    // Only the note whose rebuild succeeded is in the lists. The failing 95202 is absent, and
    // 95203 was never reached, although it could have been rebuilt.
    EXPECT_EQ(lista(1), (QStringList{"95201"}));
    EXPECT_EQ(lista(2), (QStringList{"95201"}));
    EXPECT_FALSE(emReplicacao());
    EXPECT_TRUE(janela->btnTransmitir->enabled());
    EXPECT_TRUE(janela->btnResolver->enabled());
    EXPECT_FALSE(janela->vEnviandoSefaz);
    EXPECT_FALSE(ui::InputLock::locked(janela));
}

TEST_F(ContingenciaEpecTest, AnErrorOfTheManagerReachesTheErrorWindowAndGivesTheButtonsBack)
{
    notas({{95201, 101, 4, "P"}, {95202, 102, 4, "P"}});
    servidorAberto("M");
    abrir();
    // Raised only after both walks and the log are complete, so the notes are already authorised
    // in the database when the window receives the error.
    resolucao.falha = QStringLiteral("Falha de comunicação com o servidor de documentos");
    session->errorsExpected = true;
    ui::testing::click(janela->btnTransmitir);
    ASSERT_EQ(session->errors.size(), 1);
    EXPECT_TRUE(session->errors.first().contains(resolucao.falha));
    EXPECT_EQ(resolucao.vezes, 1);
    EXPECT_TRUE(janela->btnTransmitir->enabled());
    EXPECT_TRUE(janela->btnResolver->enabled());
    EXPECT_FALSE(janela->vEnviandoSefaz);
    EXPECT_FALSE(ui::InputLock::locked(janela));
    // The query belongs to the manager and can outlive the window. A handler left on it would go
    // on calling into the window at the next scroll.
    EXPECT_FALSE(bool(selecaoServidor.afterScroll)) << "the walk is no longer followed";
    // The manager had written its log by then, but none of it is copied after an error, and the
    // closing line is absent as well.
    EXPECT_EQ(janela->RichProgresso->lines(), (QStringList{"Aguarde o processamento em vermelho"}));
    // the next run goes as usual
    resolucao.falha.clear();
    ui::testing::click(janela->btnTransmitir);
    EXPECT_EQ(resolucao.vezes, 2);
    EXPECT_EQ(janela->RichProgresso->lines().last(), QStringLiteral("Processo Concluído"));
}

TEST_F(ContingenciaEpecTest, TheManagerIsTheOneOfTheCompanysMessengerAndOneNotOpenIsRefused)
{
    const QString semServidor = QStringLiteral(
        "As notas da empresa 901 são transmitidas pelo servidor de documentos, e o seu gerenciador e-Doc não está "
        "aberto. Nenhuma nota foi processada.");
    const QString semNativo = QStringLiteral(
        "As notas da empresa 901 são transmitidas pelo gerenciador e-Doc nativo, que não está aberto. Nenhuma nota "
        "foi processada.");
    // The flags say which managers are open, while mensageiro says which one the company uses.
    // With both open, exactly one must run; with only the other kind open, neither may run, and
    // recusa holds the message expected.
    struct Caso {
        const char* mensageiro;
        bool nativoAberto, servidorAberto;
        int nativo, servidor; // resolves expected of each
        QString recusa;
    } casos[] = {
        {"N", true, true, 1, 0, {}},           {"M", true, true, 0, 1, {}},
        {"m", true, true, 1, 0, {}}, // only "M" is the document server
        {"M", true, false, 0, 0, semServidor}, {"N", false, true, 0, 0, semNativo},
    };
    notas({{95201, 101, 4, "P"}});
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                         .arg(QLatin1String(c.mensageiro))
                         .arg(c.nativoAberto)
                         .arg(c.servidorAberto)
                         .toStdString());
        tests::execSql(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal = 95201"));
        resolucao = Resolucao{};
        resolveuNativo = 0;
        // The native manager is opened under its own messenger setting, whatever the turn before
        // left. The value being tested is written only after the managers are open, so it affects
        // the window's choice and not their creation.
        mensageiroDa901("N");
        if (c.nativoAberto)
            nativoAberto();
        if (c.servidorAberto)
            servidorAberto();
        mensageiroDa901(c.mensageiro);
        abrir();
        frame::LimpaClausulaIn(1);
        // Put in after the window opens, just before the click. The id belongs to no note of this
        // test, so finding it alone in list 1 afterwards shows that the refusal came before the
        // list was touched.
        frame::InsereClausulaIn(1, QVariant(qint64(95999))); // what the manager had selected
        // Scripted before the click, because the message appears while the click is still being
        // handled.
        if (!c.recusa.isEmpty())
            session->dialogs.answer(ui::mrOk, c.recusa);
        ui::testing::click(janela->btnTransmitir);
        EXPECT_EQ(resolveuNativo, c.nativo);
        // The record is shared by both managers, so the native runs are taken out: one run in
        // total and none native means that the server ran once.
        EXPECT_EQ(resolucao.vezes - resolveuNativo, c.servidor);
        if (!c.recusa.isEmpty()) {
            EXPECT_EQ(session->dialogs.shown().back().kind, ui::mtWarning);
            EXPECT_EQ(lista(1), (QStringList{"95999"})) << "refused before anything changed";
            EXPECT_TRUE(lista(2).isEmpty());
            EXPECT_TRUE(janela->RichProgresso->lines().isEmpty());
        }
        EXPECT_TRUE(janela->btnTransmitir->enabled());
        EXPECT_FALSE(janela->vEnviandoSefaz);
        janela->free();
        janela = nullptr;
        nativo.reset();
        servidor.reset();
        referenciaServidor = {};
        ASSERT_EQ(edoc::activeNativeManager(), nullptr);
        ASSERT_EQ(edoc::activeServerManager(), nullptr);
    }
}

TEST_F(ContingenciaEpecTest, TheWindowWithRowsAfterARun)
{
    notas({{95201, 101, 4, "P"}, {95202, 102, 4, "R"}, {95203, 103, 4, "P", "F", 0, "2"}, {95204, 104, 4, "P"}});
    nativoAberto();
    abrir();
    // Leaves the fourth row out of the run, so the captured window has both authorised notes and
    // one still pending, and the sent counter stops short of the total.
    janela->cxGridNotas->toggleCheck(3, janela->cxGridNotas->columnByField(QStringLiteral("SEL")));
    ui::testing::click(janela->btnTransmitir);
    ui::testing::click(janela->btnLocaliza);
    const QImage imagem = ui::testing::grab(janela, png(QStringLiteral("contingencia_epec.png")));
    // Only checks that something was painted; the picture is not compared with a stored one.
    EXPECT_FALSE(ui::testing::isBlank(imagem));
    EXPECT_EQ(janela->lblQtdEnviados->caption(), QStringLiteral("3 / 4"));
}

} // namespace
} // namespace edoctest
