// The bank slips of an invoicing from the native manager on the demo's NFe 2251 (three titles of account 2251):
// the engine chosen by the account, the homologation test, the slip data and its selection blocks, the bank
// numbers and the lists, with the slip window and the web service's two slots replaced by recording stand-ins.
#include "edoc/api/boletos_faturamento.h"
#include "edoc/api/install_windows.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "finance/api/install_windows.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/form.h"
#include "platform/ui/page_control.h"
#include "platform/ui/tab_sheet.h"
#include "tests/edoc/demo_cte_fixture.h"
#include "tests/support/test_database.h"
#include <QMap>
#include <stdexcept>

namespace boletosfaturamentotest {

using edoc::TF_eDoc_Nativo;
using edoc::TOperacaoBoleto;

// What the stand-ins saw.
struct Registro {
    // One text per call to the window, such as "gerar enviar 1 0" or "abrir 22511 1", so a test
    // can compare the whole sequence, order and arguments included, in one equality.
    QStringList chamadas;
    // Copied while the engine runs, because list 9 is expected to be empty again once
    // gerarBoletosFaturamento has returned.
    QList<qint64> lista9NaGeracao;
    // -1 means that the setter was not called, which keeps a missed call apart from a real 0 or 1;
    // the same holds for the next field.
    double empresa = -1;
    int apenasSeNaoExistir = -1;
    // What GerenciarGeracaoBoleto answers. It counts only while geracaoFalha is false, as the
    // throw comes before the return.
    bool resultado = true;
    bool geracaoFalha = false;
    bool inclusaoFalha = false;
    // Compared with liberadas after a run: equal counts mean that each window created was also
    // destroyed, whichever way the run ended.
    int criadas = 0;
    int liberadas = 0;
    QStringList incluidos; // title=bank number, in the order of the slip data
    // The titles of a request, closed by one "module/context" entry, so two separate requests
    // would show up as two closing entries.
    QStringList consultados;
};

QList<qint64> lista(int chave) { return edoctest::numerosDaLista(chave); }

// Form and engine interface in one object, so window() can return the object itself. What it sees
// goes to the fixture's Registro, not to its own fields, because the window is already destroyed
// when the tests look at the results.
class JanelaBoletos : public ui::Form, public edoc::BoletosFaturamento {
public:
    JanelaBoletos(ui::Form* owner, Registro& r)
        : ui::Form(owner, QStringLiteral("F_eDocImpressaoBoleto"))
        , r_(r)
    {
        ++r_.criadas;
    }
    ~JanelaBoletos() override { ++r_.liberadas; }
    void setEmpresa(double empresa) override { r_.empresa = empresa; }
    void setEnviaBoletoApenasSeNaoExistir(int valor) override { r_.apenasSeNaoExistir = valor; }
    void setNotaDevolucao(int) override {}
    bool GerenciarGeracaoBoleto(TOperacaoBoleto operacao, bool enviar, bool somenteLinha) override
    {
        // Recorded before the possible throw, so a failing run still leaves its trace. The bools
        // print as 1 and 0: sending on and single line off gives "gerar enviar 1 0". Any operation
        // other than opReenviar is written as "enviar".
        r_.chamadas << QStringLiteral("gerar %1 %2 %3")
                           .arg(operacao == TOperacaoBoleto::opReenviar ? QStringLiteral("reenviar") : QStringLiteral("enviar"))
                           .arg(enviar)
                           .arg(somenteLinha);
        r_.lista9NaGeracao = lista(9);
        if (r_.geracaoFalha)
            throw std::runtime_error("Falha do motor de boletos");
        return r_.resultado;
    }
    void imprimirDuplicatas() override {}
    bool ImprimeBoletoGerado(double titulo, bool visualizar) override
    {
        // The title arrives as a double; the cast makes the text a plain integer, "22511".
        r_.chamadas << QStringLiteral("abrir %1 %2").arg(qint64(titulo)).arg(visualizar);
        return true;
    }
    ui::Form& window() override { return *this; }

private:
    // Bound to the fixture's member, which must outlive the window. SetUp assigns a fresh value
    // into that same member, so the reference stays valid across recomeca.
    Registro& r_;
};

class BoletosFaturamentoTest : public edoctest::DemoCTeTest {
protected:
    void SetUp() override
    {
        registro = Registro{};
        abrirBanco(QStringLiteral("boletos_faturamento"));
        abrirSessao();
        // The window of the SM engine is later expected to receive this company number, as 1.0.
        executa("CALL pkg_talmo.set_empresa(1)");
        edoc::installWindows();
        finance::installWindows();
        edoc::boletosFaturamentoCreation().install(
            [this](ui::Form* owner) -> edoc::BoletosFaturamento* { return ui::createForm<JanelaBoletos>(owner, registro); });
        edoc::incluirBoletosPlugBoletoSlot().install([this](db::Dataset& dados, db::Dataset&, ui::RichLog*) {
            // Thrown before the loop, so a failed inclusion adds nothing to incluidos.
            if (registro.inclusaoFalha)
                throw std::runtime_error("PlugBoleto fora do ar");
            // A title whose bank number is missing is still recorded, as "22512=", with nothing
            // after the sign. The tests use this to tell a title sent without a number from a
            // title not sent at all.
            for (dados.first(); !dados.eof(); dados.next())
                registro.incluidos << dados.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asString() + u'='
                                          + dados.fieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).asString();
        });
        edoc::consultarBoletoPlugBoletoSlot().install(
            [this](db::Dataset& requisicao, const QString& modulo, const QString& contexto, const QString&) {
                for (requisicao.first(); !requisicao.eof(); requisicao.next())
                    registro.consultados << requisicao.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asString();
                registro.consultados << modulo + u'/' + contexto;
            });
    }
    // Puts back by hand the rows that the tests alter, so it needs the session and the database
    // still open and closes them last. A test that changes another column or table in a way that
    // matters to the others has to extend the SQL here.
    void TearDown() override
    {
        edoc::boletosFaturamentoCreation().install({});
        edoc::incluirBoletosPlugBoletoSlot().install({});
        edoc::consultarBoletoPlugBoletoSlot().install({});
        finance::installWindows();
        // Due dates are rebuilt from the title number: 22511 falls due in (22511 - 22510) * 30 =
        // 30 days, 22512 in 60 and 22513 in 90. The instructions of the titles go before the
        // instruction codes they refer to. The final insert restores the approved pair for the
        // test that deletes it and changes nothing where the pair is still there.
        executa("UPDATE talmo_fin.titulo_receber SET numero_titulo_banco = NULL, sequencial_conta_corrente = 2251,"
                " data_vencimento = current_date + (sequencial_titulo_receber - 22510) * 30"
                " WHERE sequencial_titulo_receber BETWEEN 22511 AND 22513;"
                "UPDATE talmo_fin.titulo_receber SET valor_recebido = 0, codigo_banco = 341"
                " WHERE sequencial_titulo_receber BETWEEN 22511 AND 22513;"
                "DELETE FROM talmo_fin.instrucao_titulo WHERE sequencial_titulo_receber BETWEEN 22511 AND 22513;"
                "DELETE FROM talmo_fin.instrucao_banco WHERE id_instrucao_banco = 2259;"
                "DELETE FROM talmo_fin.instrucao_cobranca WHERE codigo_instrucao_cobranca BETWEEN 2259 AND 2261;"
                "UPDATE talmo_fin.cliente SET endereco_cobranca = NULL, numero_cobranca = NULL, bairro_cobranca = NULL,"
                " cep_cobranca = NULL WHERE codigo_cliente = 2;"
                "UPDATE talmo_fin.conta_corrente SET tipo_remessa = 'SM' WHERE sequencial_conta_corrente IN (2251, 2252);"
                "UPDATE talmo_mat.nota_saida SET id_especie_cobranca = 341 WHERE sequencial_nota_saida = 2251;"
                "INSERT INTO talmo_fin.homologacao_boleto (id_homologacao_boleto, sequencial_conta_corrente,"
                " id_especie_cobranca, homologado) VALUES (2251, 2251, 341, 1) ON CONFLICT DO NOTHING");
        fecharSessao();
        fecharBanco();
    }
    void executa(const char* sql) { exec(QString::fromUtf8(sql)); }
    // A case of a table from the demo's state, then its own preparation.
    void recomeca(const char* preparo)
    {
        // Runs the whole teardown and setup inside one test, so rows, slots and the counters in
        // registro start anew and the expected values of a case don't depend on the cases before
        // it. An empty text leaves the demo's state as it is; a null pointer is not accepted,
        // since the text is dereferenced.
        TearDown();
        SetUp();
        if (*preparo)
            executa(preparo);
    }
    // The manager on NFe 2251 while acao runs (the test A1 is not installed: its box answered first).
    void naNota(const std::function<void(TF_eDoc_Nativo&)>& acao, bool respondeCertificado = true)
    {
        // The answer has to be queued before the manager opens. A caller that expects further
        // dialogs passes false and queues all the answers itself, in the order in which the boxes
        // appear.
        if (respondeCertificado)
            session->dialogs.answer(ui::mrOk, QStringLiteral("certificado digital"));
        // Registered before gerenciarNFe, which brings up the window this handler is for. The cast
        // relies on the class name given here.
        session->modal.once("TF_eDoc_Nativo", [acao](ui::Form& f) {
            auto& w = static_cast<TF_eDoc_Nativo&>(f);
            edoctest::esperaStatusDaEntrada(w);
            acao(w);
            // Reached only if acao returns normally. An exception leaving acao would skip it, so a
            // test that expects one has to catch it inside its own callback.
            w.B_SairClick();
        });
        edoc::criarGerenciadorEdoc(1)->gerenciarNFe(2251);
        // Handles the events still pending before the caller checks its counters.
        ui::testing::processEvents();
    }
    // A selection of the caller's: (situation, NFe, typed line) rows.
    static std::unique_ptr<db::Query> selecao(const QString& linhas)
    {
        // The rows are pasted into the SQL as they are, for example "('A', 2251, NULL::varchar)",
        // so text needs its own quotes and a null typed line its cast. The query comes back open
        // and belongs to the caller, who must keep it alive while the window uses it.
        auto q = std::make_unique<db::Query>();
        q->setSql(QStringLiteral("SELECT * FROM (VALUES %1) s (SITUACAO, ID_NOTA_FISCAL, LINHA_DIGITAVEL)").arg(linhas));
        q->open();
        return q;
    }
    static QStringList log(TF_eDoc_Nativo& w)
    {
        // Each line becomes its colour and its text, as in "#ff0000 Falha", so one comparison
        // covers both. An empty line still yields the colour and a space, which is why a blank
        // black line is expected as kPreto plus u' '.
        QStringList out;
        for (int i = 0; i < w.RichProgresso_->lines().size(); ++i)
            out << w.RichProgresso_->lineColor(i).name() + u' ' + w.RichProgresso_->lines().at(i);
        return out;
    }
    static QString numeroBanco(int titulo)
    {
        // A new query on the table itself, so the tests see what was stored and not what the
        // window's dataset holds. A title without a number gives an empty text.
        db::Query q;
        q.setSql(QStringLiteral("SELECT numero_titulo_banco FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = %1")
                     .arg(titulo));
        q.open();
        return q.fieldByName(QStringLiteral("numero_titulo_banco")).asString();
    }

    Registro registro;
};

const QString kPreto = QColor(Qt::black).name();
// The dark green "#008000"; Qt::green would give "#00ff00" and match no line.
const QString kVerde = QColor(0, 128, 0).name();
const QString kVermelho = QColor(Qt::red).name();

// Each case sets up an account, runs the same selection and falls into one of three outcomes: the
// web service, the slip window or nothing. The expected calls also decide which group of checks is
// applied.
TEST_F(BoletosFaturamentoTest, TheAccountsRemittanceTypeChoosesTheEngine)
{
    struct Caso {
        const char* nome;
        const char* preparo;
        const char* linhaDigitavel;
        QStringList chamadas;
    };
    // All three titles are included, yet one opening is expected: that of the first title, with
    // the preview flag on.
    const QStringList plug{QStringLiteral("abrir 22511 1")};
    // The case of account 2252 shows that the type alone doesn't decide: that account is typed SM
    // as well, and its titles still go to the web service.
    const Caso casos[] = {
        {"SM without a typed line", "", "NULL", {QStringLiteral("gerar enviar 1 0")}},
        {"SM with a typed line", "", "'34191.75009'", {QStringLiteral("gerar reenviar 1 0")}},
        {"an empty type counts as SM", "UPDATE talmo_fin.conta_corrente SET tipo_remessa = NULL WHERE sequencial_conta_corrente = 2251",
         "NULL", {QStringLiteral("gerar enviar 1 0")}},
        {"PM", "UPDATE talmo_fin.conta_corrente SET tipo_remessa = 'PM' WHERE sequencial_conta_corrente = 2251", "NULL", plug},
        {"PA", "UPDATE talmo_fin.conta_corrente SET tipo_remessa = 'PA' WHERE sequencial_conta_corrente = 2251", "NULL", plug},
        {"PG", "UPDATE talmo_fin.conta_corrente SET tipo_remessa = 'PG' WHERE sequencial_conta_corrente = 2251", "NULL", plug},
        {"a web-service account typed SM", "UPDATE talmo_fin.titulo_receber SET sequencial_conta_corrente = 2252"
                                           " WHERE sequencial_titulo_receber BETWEEN 22511 AND 22513", "NULL", plug},
        {"another type: nothing", "UPDATE talmo_fin.conta_corrente SET tipo_remessa = 'XX' WHERE sequencial_conta_corrente = 2251",
         "NULL", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        recomeca(c.preparo);
        QStringList linhas;
        naNota([&](TF_eDoc_Nativo& w) {
            // Drops what the window logged while opening, so linhas holds just the lines of the
            // call under test.
            w.RichProgresso_->clear();
            // The value goes in as SQL text: NULL without quotes becomes a null, while
            // '34191.75009' brings its own quotes.
            auto sel = selecao(QStringLiteral("('A', 2251, %1::varchar)").arg(QString::fromLatin1(c.linhaDigitavel)));
            w.gerarBoletosFaturamento(*sel);
            // Copied inside the callback, as the window and its log are not at hand after naNota
            // returns.
            linhas = log(w);
        });
        EXPECT_EQ(registro.chamadas, c.chamadas);
        EXPECT_EQ(registro.liberadas, registro.criadas);
        if (c.chamadas == plug) {
            // Every title numbered before the inclusion; consulted as the managers' module and context.
            ASSERT_EQ(registro.incluidos.size(), 3);
            // Takes what follows the first "=", so "22512=" gives an empty text and fails.
            for (const QString& t : registro.incluidos)
                EXPECT_FALSE(t.section(u'=', 1).isEmpty()) << t.toStdString();
            // One closing entry after the three titles: they were consulted in a single request.
            EXPECT_EQ(registro.consultados, (QStringList{QStringLiteral("22511"), QStringLiteral("22512"),
                                                         QStringLiteral("22513"), QStringLiteral("GESTAO_VENDAS/E-DOC")}));
            EXPECT_EQ(linhas, QStringList{kPreto + QStringLiteral(" Incluindo Boletos no PlugBoleto. Por Favor, Aguarde...")});
        } else if (!c.chamadas.isEmpty()) {
            EXPECT_EQ(registro.empresa, 1.0);
            EXPECT_EQ(registro.apenasSeNaoExistir, 1);
            // Together with the check on empty lists below, this shows that list 9 holds the note
            // during the call and is cleared afterwards.
            EXPECT_EQ(registro.lista9NaGeracao, QList<qint64>{2251});
            EXPECT_EQ(linhas, (QStringList{kPreto + u' ', kPreto + QStringLiteral(" Iniciando geração e envio dos Boletos..."),
                                           kVerde + QStringLiteral(" Geração dos Boletos Concluída...")}));
        } else {
            EXPECT_TRUE(linhas.isEmpty()) << linhas.join(u'|').toStdString();
            EXPECT_EQ(registro.criadas, 0);
            EXPECT_TRUE(registro.incluidos.isEmpty());
        }
        // Holds for all three outcomes. A number left behind would slip into the next selection
        // that reads the same list.
        for (int l : {7, 9, 10, 12, 13})
            EXPECT_TRUE(lista(l).isEmpty()) << "list " << l;
    }
}

TEST_F(BoletosFaturamentoTest, PortfolioNotesUnapprovedPairsAndFailuresOfTheEngine)
{
    // Notes paid in a portfolio ("CA"): no slip, no line.
    executa("INSERT INTO talmo_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (2259, 'CARTEIRA', 'CA')"
            " ON CONFLICT DO NOTHING;"
            "UPDATE talmo_mat.nota_saida SET id_especie_cobranca = 2259 WHERE sequencial_nota_saida = 2251");
    QStringList linhas;
    // Overwrites linhas on each run, so the checks after a call see that run's lines, whereas
    // registro keeps adding up through the test.
    const auto roda = [&](bool respondeCertificado = true) {
        naNota(
            [&](TF_eDoc_Nativo& w) {
                w.RichProgresso_->clear();
                auto sel = selecao(QStringLiteral("('A', 2251, NULL::varchar)"));
                w.gerarBoletosFaturamento(*sel);
                linhas = log(w);
            },
            respondeCertificado);
    };
    roda();
    EXPECT_EQ(registro.criadas, 0);
    EXPECT_TRUE(linhas.isEmpty());
    // Back to kind 341, or the portfolio rule would end the next runs before they reach the check
    // on approved pairs.
    executa("UPDATE talmo_mat.nota_saida SET id_especie_cobranca = 341 WHERE sequencial_nota_saida = 2251");

    // An unapproved pair: BoletoHomologado's warning, no start line, the window released.
    executa("DELETE FROM talmo_fin.homologacao_boleto WHERE id_homologacao_boleto = 2251");
    // Forgets the dialogs of the first run, so that the count of two below covers this run alone.
    session->dialogs.clear();
    // Queued in the order of appearance, the certificate first and then the warning. Hence
    // roda(false), which keeps naNota from adding another certificate answer behind them.
    session->dialogs.answer(ui::mrOk, QStringLiteral("certificado digital"));
    session->dialogs.answer(ui::mrOk, QStringLiteral("ATENÇÃO"));
    roda(false);
    ASSERT_EQ(session->dialogs.messages().size(), 2);
    // The collection kind is shown padded to five digits, 341 as 00341. Only the start of the
    // message is compared.
    EXPECT_TRUE(session->dialogs.messages()[1].startsWith(
        QStringLiteral("ATENÇÃO: Não está homologada a impressão de boleto para a conta 53679-7, espécie de cobrança 00341")));
    EXPECT_EQ(linhas, QStringList{kPreto + u' '});
    EXPECT_TRUE(registro.chamadas.isEmpty());
    // The first run created no window, so this one belongs to the unapproved run: it is created
    // before the check stops the run and has to be released all the same.
    EXPECT_EQ(registro.criadas, 1);
    EXPECT_EQ(registro.liberadas, 1);
    // The checks that follow need the approved pair again.
    executa("INSERT INTO talmo_fin.homologacao_boleto (id_homologacao_boleto, sequencial_conta_corrente,"
            " id_especie_cobranca, homologado) VALUES (2251, 2251, 341, 1)");

    // No authorised note: no pair, false.
    naNota([&](TF_eDoc_Nativo& w) {
        // Calls the check directly, with list 7 as its input: empty gives false, the approved note
        // 2251 gives true. The list is emptied afterwards because it outlives the callback.
        frame::LimpaClausulaIn(7);
        EXPECT_FALSE(w.validarHomologacaoBoletos());
        frame::InsereClausulaIn(7, 2251);
        EXPECT_TRUE(w.validarHomologacaoBoletos());
        frame::LimpaClausulaIn(7);
    });

    // The engine raises, or answers false: a red line, nothing raised to the send, the lists emptied.
    for (const bool raises : {true, false}) {
        SCOPED_TRACE(raises);
        registro.geracaoFalha = raises;
        // Set in both passes, but in the raising pass the exception comes first, so the two log
        // texts prove two different paths.
        registro.resultado = false;
        roda();
        // The last line, since the run logs other lines before the failure. For an exception, the
        // red line carries its own text.
        EXPECT_EQ(linhas.last(), kVermelho + (raises ? QStringLiteral(" Falha do motor de boletos")
                                                     : QStringLiteral(" Falha no Envio dos Boletos!")));
        EXPECT_TRUE(lista(7).isEmpty());
        EXPECT_TRUE(lista(9).isEmpty());
        // The counters run on over both passes and the earlier runs, so they are compared with
        // each other and not with a fixed number.
        EXPECT_EQ(registro.liberadas, registro.criadas);
    }
}

TEST_F(BoletosFaturamentoTest, TheSlipDataAndItsSelectionBlocks)
{
    // 14 Feb 2025: day 045 of a year ending in 5.
    executa("UPDATE talmo_fin.titulo_receber SET data_vencimento = DATE '2025-02-14', data_vencimento_original = DATE '2025-02-14'"
            " WHERE sequencial_titulo_receber = 22512");
    naNota([&](TF_eDoc_Nativo& w) {
        // The NFe tab: the titles of the current NFe (list 10), "CRITERIO-00" on.
        w.abrirNotasPlugBoleto();
        // Comes after abrirNotasPlugBoleto, as the slip data is built for the notes opened there.
        w.reabrirParametrosPlugBoleto();
        EXPECT_EQ(lista(10), (QList<qint64>{22511, 22512, 22513}));
        // The same query object is reopened further down, so this reference stays good and shows
        // the new rows and the new SQL text.
        db::Query& q = *w.Q_ParametrosPlugBoleto;
        QStringList titulos;
        for (q.first(); !q.eof(); q.next())
            titulos << q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asString();
        EXPECT_EQ(titulos, (QStringList{QStringLiteral("22511"), QStringLiteral("22512"), QStringLiteral("22513")}));
        // Moves to the second row, title 22512, the one whose due date was set above.
        q.first();
        q.next();
        // January's 31 days plus 14 make day 45, written "045"; the 5 of 2025 follows, giving
        // "0455".
        EXPECT_EQ(q.fieldByName(QStringLiteral("VENCIMENTO_JULIANO")).asString(), QStringLiteral("0455"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_BANCO")).asString(), QStringLiteral("341"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("NOTA_SAIDA")).asString(), QStringLiteral("2251"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")).asString(), QStringLiteral("2251"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("ENDERECO")).asString(), QStringLiteral("AVENIDA AFONSO PENA, 2200"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("CEP")).asString(), QStringLiteral("79002000"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR")).asFloat(), 1000.0);
        EXPECT_EQ(q.fieldByName(QStringLiteral("SacadoEnderecoPais")).asString(), QStringLiteral("Brasil"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("conta_homologada")).asString(), QStringLiteral("1"));
        // The columns in the managers' order.
        EXPECT_EQ(q.fieldByName(QStringLiteral("NUMERO_TITULO")).index(), 2);
        // Positions count from 0, so the last column is fieldCount() - 1. A column added to or
        // moved in the SQL breaks these checks even if all the names still resolve.
        EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_CEDENTE_FORMATADO")).index(), q.fieldCount() - 1);
        EXPECT_EQ(q.fieldByName(QStringLiteral("conta_homologada")).index(), q.fieldCount() - 4);
        // The design-time text before each open: one ORDER BY after two opens.
        w.reabrirParametrosPlugBoleto();
        // If a reopen worked on the text left by the previous one, the ordering would be appended
        // again and this count would be 2.
        EXPECT_EQ(q.sqlText().count(QStringLiteral("ORDER BY T.NOTA_SAIDA")), 1);
        EXPECT_TRUE(q.sqlText().startsWith(QStringLiteral("/*PRG# 9070*/")));

        // The shipment tab: the authorised notes of the selection only (list 9), "CRITERIO-01" on.
        w.TabSheetRomaneio_->setTabVisible(true);
        // The second row, with situation 'D', must not reach lists 9 and 13 or add rows to the
        // slip data.
        auto sel = selecao(QStringLiteral("('A', 2251, NULL::varchar), ('D', 2001, NULL::varchar)"));
        // A plain pointer to a query owned by this callback, set back to null before sel goes
        // away.
        w.selecaoBoletos_ = sel.get();
        w.abrirNotasPlugBoleto();
        w.reabrirParametrosPlugBoleto();
        w.selecaoBoletos_ = nullptr;
        EXPECT_EQ(lista(13), QList<qint64>{2251});
        EXPECT_EQ(lista(9), QList<qint64>{2251});
        EXPECT_EQ(q.recordCount(), 3);
        w.fecharConsultasPlugBoleto();
        w.TabSheetRomaneio_->setTabVisible(false);
        // The lists are reached through free functions and don't go away with the window, so they
        // are emptied by hand.
        for (int l : {9, 10, 13})
            frame::LimpaClausulaIn(l);
    });
}

TEST_F(BoletosFaturamentoTest, EveryTitleWithoutABankNumberGetsOneAndAFailedInclusionReachesTheCaller)
{
    // Type PG leads to the web service. Title 22511 already has a number, so the run must keep
    // that one and make new ones for the other two.
    executa("UPDATE talmo_fin.conta_corrente SET tipo_remessa = 'PG' WHERE sequencial_conta_corrente = 2251;"
            "UPDATE talmo_fin.titulo_receber SET numero_titulo_banco = '22519999' WHERE sequencial_titulo_receber = 22511");
    naNota([&](TF_eDoc_Nativo& w) {
        auto sel = selecao(QStringLiteral("('A', 2251, NULL::varchar)"));
        w.gerarBoletosFaturamento(*sel);
    });
    ASSERT_EQ(registro.incluidos.size(), 3);
    EXPECT_EQ(registro.incluidos[0], QStringLiteral("22511=22519999"));
    for (int t : {22512, 22513})
        EXPECT_FALSE(numeroBanco(t).isEmpty()) << t;
    // The number sent equals the number stored, so it was saved to the title and also reached the
    // data passed to the service.
    EXPECT_EQ(registro.incluidos[1], QStringLiteral("22512=") + numeroBanco(22512));

    // A number that cannot be made: rolled back, a red line naming the title, the others go on.
    executa("UPDATE talmo_fin.titulo_receber SET numero_titulo_banco = NULL WHERE sequencial_titulo_receber IN (22512, 22513);"
            "UPDATE talmo_fin.titulo_receber SET codigo_banco = 999 WHERE sequencial_titulo_receber = 22512");
    // There is no recomeca between these runs, so the three entries of the first one have to be
    // dropped here.
    registro.incluidos.clear();
    QStringList linhas;
    naNota([&](TF_eDoc_Nativo& w) {
        w.RichProgresso_->clear();
        auto sel = selecao(QStringLiteral("('A', 2251, NULL::varchar)"));
        w.gerarBoletosFaturamento(*sel);
        linhas = log(w);
    });
    ASSERT_FALSE(linhas.isEmpty());
    // The failure is the first line of the log: numbers are made before the inclusion is
    // announced.
    EXPECT_TRUE(linhas[0].startsWith(kVermelho + QStringLiteral(" Título 22512: "))) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[0].contains(QStringLiteral("não tem banco"))) << linhas[0].toStdString();
    // The title without a number remains in the slip data, so three entries are expected, not two.
    EXPECT_EQ(registro.incluidos.size(), 3);
    EXPECT_TRUE(numeroBanco(22512).isEmpty());
    EXPECT_FALSE(numeroBanco(22513).isEmpty());
    executa("UPDATE talmo_fin.titulo_receber SET codigo_banco = 341 WHERE sequencial_titulo_receber = 22512");

    registro.inclusaoFalha = true;
    naNota([&](TF_eDoc_Nativo& w) {
        auto sel = selecao(QStringLiteral("('A', 2251, NULL::varchar)"));
        // Unlike a failure of the slip window, which ends as a red line, one from the web service
        // passes through gerarBoletosFaturamento. It is caught here so that naNota can still leave
        // the window.
        try {
            w.gerarBoletosFaturamento(*sel);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "PlugBoleto fora do ar");
        }
        // The query has to be closed on the way out of the exception too, just as the lists below
        // have to be empty.
        EXPECT_FALSE(w.Q_ParametrosPlugBoleto->active());
    });
    for (int l : {9, 10, 12, 13})
        EXPECT_TRUE(lista(l).isEmpty()) << "list " << l;
}

// The managers' slip data of one title (list 10) at a value option and a base date, against values worked out by
// hand: title 22511 of 1000.00, fine 2 % ("METODO_A"), daily interest 0.40 % of the value ("METODO_C").
TEST_F(BoletosFaturamentoTest, TheSlipDataRulesForOneTitle)
{
    // Title 22511 falls due 30 days from today, as TearDown sets it. The date is taken from the
    // server because the SQL uses current_date, and the clock of the test machine may be on
    // another day.
    const QDate vencimento = tests::serverToday().addDays(30);
    const QDateTime hoje(tests::serverToday(), QTime(0, 0));
    struct Caso {
        const char* nome;
        const char* preparo;
        int titulo;
        int opcao;
        QDateTime base;
        // Column name to expected text. Just the columns named here are compared, so a case lists
        // those its rule affects.
        QMap<QString, QString> esperado;
    };
    // In option 2 the fine and the interest are taken on the full 1000.00 and not on the open 750:
    // 2 % is 20.00 and 0.40 % is 4.00 a day, so 750 + 20 + 40 = 810. In the instruction case the
    // code typed 'S' subtracts and the one typed 'D' adds, the spaces around 12.50 do no harm, and
    // the 100 is skipped because its code is marked nao_enviar for bank 341.
    const Caso casos[] = {
        {"option 0: the title's value", "UPDATE talmo_fin.titulo_receber SET valor_recebido = 250 WHERE sequencial_titulo_receber = 22511",
         22511, 0, hoje, {{"VALOR", "1000"}, {"DATA_VENCIMENTO", vencimento.toString(Qt::ISODate)}}},
        {"option 1: the open value", "UPDATE talmo_fin.titulo_receber SET valor_recebido = 250 WHERE sequencial_titulo_receber = 22511",
         22511, 1, hoje, {{"VALOR", "750"}}},
        // 750 open + 20.00 fine + 10 days x 4.00 interest, due on the base date.
        {"option 2: the updated value at the base date",
         "UPDATE talmo_fin.titulo_receber SET valor_recebido = 250 WHERE sequencial_titulo_receber = 22511", 22511, 2,
         QDateTime(vencimento.addDays(10), QTime(0, 0)),
         {{"VALOR", "810"}, {"DATA_VENCIMENTO", vencimento.addDays(10).toString(Qt::ISODate)}, {"VALOR_MULTA", "20"}}},
        {"the second instalment of bank 341", "", 22512, 0, hoje, {{"PARCELA", "002"}, {"CODIGO_BANCO", "341"}}},
        {"bank 756: instalment 001", "UPDATE talmo_fin.titulo_receber SET codigo_banco = 756 WHERE sequencial_titulo_receber = 22512",
         22512, 0, hoje, {{"PARCELA", "001"}, {"CODIGO_BANCO", "756"}}},
        // -12.50 ("S") + 5 ("D"); the instruction the bank does not take is left out.
        {"discount and abatement instructions",
         "INSERT INTO talmo_fin.instrucao_cobranca (codigo_instrucao_cobranca, descricao, campo_modificacao, tipo_complemento,"
         " tipo_modificacao) VALUES (2259, 'ABATIMENTO', 'A', 'N', 'S'), (2260, 'ACRESCIMO', 'A', 'N', 'D'),"
         " (2261, 'NAO ENVIADA', 'A', 'N', 'D');"
         "INSERT INTO talmo_fin.instrucao_banco (id_instrucao_banco, codigo_banco, codigo_instrucao_cobranca, nao_enviar)"
         " VALUES (2259, 341, 2261, 1);"
         "INSERT INTO talmo_fin.instrucao_titulo (sequencial_instrucao_receber, sequencial_titulo_receber,"
         " codigo_instrucao_cobranca, complemento) VALUES (22591, 22511, 2259, ' 12.50 '), (22592, 22511, 2260, '5'),"
         " (22593, 22511, 2261, '100')",
         22511, 0, hoje, {{"DESCONTO_ABATIMENTO", "-7.5"}}},
        {"the main address", "", 22511, 0, hoje,
         {{"ENDERECO", "AVENIDA AFONSO PENA, 2200"}, {"BAIRRO", "CENTRO"}, {"CEP", "79002000"}}},
        {"the billing address when street and number are set",
         "UPDATE talmo_fin.cliente SET endereco_cobranca = 'RUA DA COBRANCA', numero_cobranca = '10',"
         " bairro_cobranca = 'JARDIM', cep_cobranca = '79000-100' WHERE codigo_cliente = 2",
         22511, 0, hoje, {{"ENDERECO", "RUA DA COBRANCA, 10"}, {"BAIRRO", "JARDIM"}, {"CEP", "79000100"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        recomeca(c.preparo);
        frame::LimpaClausulaIn(10);
        // One title in list 10 stands for the whole selection, so no manager window is needed.
        frame::InsereClausulaIn(10, c.titulo);
        db::Query q;
        // The same SQL the manager uses, fetched from its slot. With block "CRITERIO-01" switched
        // off, the rows come from list 10 and not from the shipment's notes.
        q.setSql(frame::AlternaBlocos(edoc::sqlBoletosFaturamentoSlot().create(QStringLiteral("Q_ParametrosPlugBoleto")),
                                      {QStringLiteral("CRITERIO-01")}, false));
        q.paramByName(QStringLiteral("OPCAO_VALOR")).setAsInteger(c.opcao);
        q.paramByName(QStringLiteral("DATA_BASE")).setAsDateTime(c.base);
        q.open();
        // Stops here on a wrong count, as the field checks below would otherwise read the wrong
        // row or none.
        ASSERT_EQ(q.recordCount(), 1);
        for (auto it = c.esperado.begin(); it != c.esperado.end(); ++it) {
            const db::Field& f = q.fieldByName(it.key());
            // Brings each value to one text form: dates as ISO days without their time, texts as
            // they are, and numbers in their shortest form, so 1000.00 compares as "1000" and
            // -7.50 as "-7.5".
            const QString valor = f.value().typeId() == QMetaType::QDate || f.value().typeId() == QMetaType::QDateTime
                                      ? f.asDate().toString(Qt::ISODate)
                                      : f.value().typeId() == QMetaType::QString ? f.asString()
                                                                                 : QString::number(f.asFloat());
            EXPECT_EQ(valor, it.value()) << it.key().toStdString();
        }
        frame::LimpaClausulaIn(10);
    }
}

} // namespace boletosfaturamentotest
