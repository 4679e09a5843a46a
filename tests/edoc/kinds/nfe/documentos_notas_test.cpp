// "Documentos" on the notes' tabs of the native manager over the demo's shipment 6571 (NFe 6571 paid in
// portfolio, 6572 with a bank title and pallets, 6573 typing, 6574 typing in contingency): the remittance
// service, the duplicate SQL, the installation's duplicate layout and customer routines, the selection refused
// before anything prints, the slips, vouchers and stubs, the lists and buttons afterwards; the slip window and
// the web service's slots replaced by recording stand-ins, the previews recorded.
#include "edoc/api/boletos_faturamento.h"
#include "edoc/api/install_windows.h"
#include "edoc/api/rotinas_duplicata.h"
#include "edoc/kinds/nfe/nfe_sql.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "finance/api/install_windows.h"
#include "frame/print/tf_preview.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/button.h"
#include "platform/ui/form.h"
#include "platform/ui/speed_button.h"
#include "tests/edoc/demo_cte_fixture.h"
#include <stdexcept>

namespace documentosnotastest {

using edoc::TF_eDoc_Nativo;
using edoc::TOperacaoBoleto;

QStringList lista(int chave)
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT numero FROM talmo.clausula_in WHERE chave = :c ORDER BY numero"));
    q.paramByName(QStringLiteral("c")).setAsInteger(chave);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.fieldByName(QStringLiteral("numero")).asString();
    return out;
}

// What the stand-ins and the viewer saw, in order.
struct Registro {
    QStringList passos;
    // -1 here and below means that the setter was never called; a run that reaches the slip window
    // leaves 1 and 0 instead.
    double empresa = -1;
    int apenasSeNaoExistir = -1;
    // An input, not an observation: a test sets it before the press to make the slip run throw.
    bool geracaoFalha = false;
    // the window's buttons when the slips were asked for
    bool documentosLigado = true;
    // Starts as true, as does documentosLigado, so a false can only have been sampled during a
    // slip run.
    bool integralLigado = true;
    // Counts destroyed slip windows: 0 after a run means none was made, 1 that the one made was
    // also freed.
    int liberadas = 0;
};

// Stands in for the slip window and writes each request into the fixture's Registro. It keeps a
// reference, so a test resets the record by assigning to it while that reference stays valid; the
// record must outlive the window.
class JanelaBoletos : public ui::Form, public edoc::BoletosFaturamento {
public:
    // janela_ is null when the owner is not the native manager, hence the test before its buttons
    // are read.
    JanelaBoletos(ui::Form* owner, Registro& r)
        : ui::Form(owner, QStringLiteral("F_eDocImpressaoBoleto"))
        , r_(r)
        , janela_(dynamic_cast<TF_eDoc_Nativo*>(owner))
    {
    }
    ~JanelaBoletos() override { ++r_.liberadas; }
    void setEmpresa(double empresa) override { r_.empresa = empresa; }
    void setEnviaBoletoApenasSeNaoExistir(int valor) override { r_.apenasSeNaoExistir = valor; }
    void setNotaDevolucao(int) override {}
    // List 9 is read at the moment of the call, because the run has emptied it by the time the
    // test regains control. The booleans are written as 1 or 0: viewing note 6572 with enviar true
    // and somenteLinha false gives "boletos visualizar 1 0 lista9=6572".
    bool GerenciarGeracaoBoleto(TOperacaoBoleto operacao, bool enviar, bool somenteLinha) override
    {
        r_.passos << QStringLiteral("boletos %1 %2 %3 lista9=%4")
                         .arg(operacao == TOperacaoBoleto::opVisualizar ? QStringLiteral("visualizar") : QStringLiteral("outro"))
                         .arg(enviar)
                         .arg(somenteLinha)
                         .arg(lista(9).join(u','));
        // The buttons have to be sampled here: they are off only while the run lasts and are on
        // again when the click returns.
        if (janela_) {
            r_.documentosLigado = janela_->btnDocumentos->enabled();
            r_.integralLigado = janela_->BtnCancelaIntegral->enabled();
        }
        // Thrown after the step and the button states are recorded, so a failing run still shows
        // how far it got.
        if (r_.geracaoFalha)
            throw std::runtime_error("Falha do motor de boletos");
        return true;
    }
    void imprimirDuplicatas() override { r_.passos << QStringLiteral("duplicatas lista8=") + lista(8).join(u','); }
    bool ImprimeBoletoGerado(double titulo, bool) override
    {
        // The title arrives as a double; the cast writes it as a plain whole number, 65721.
        r_.passos << QStringLiteral("boleto gerado %1").arg(qint64(titulo));
        return true;
    }
    ui::Form& window() override { return *this; }

private:
    Registro& r_;
    TF_eDoc_Nativo* janela_;
};

class DocumentosNotasTest : public edoctest::DemoCTeTest {
protected:
    void SetUp() override
    {
        registro = Registro{};
        abrirBanco(QStringLiteral("documentos_notas"));
        abrirSessao();
        exec(QStringLiteral("CALL pkg_talmo.set_empresa(1)"));
        edoc::installWindows();
        finance::installWindows();
        // The factory and the slots below capture the fixture, which is why TearDown must empty
        // them before it goes away.
        edoc::boletosFaturamentoCreation().install(
            [this](ui::Form* owner) -> edoc::BoletosFaturamento* { return ui::createForm<JanelaBoletos>(owner, registro); });
        edoc::incluirBoletosPlugBoletoSlot().install(
            [this](db::Dataset&, db::Dataset&, ui::RichLog*) { registro.passos << QStringLiteral("inclusao"); });
        edoc::consultarBoletoPlugBoletoSlot().install(
            [this](db::Dataset&, const QString&, const QString&, const QString&) { registro.passos << QStringLiteral("consulta"); });
        edoc::gerarNossoNumeroTituloSlot().install([](double) {});
        // Registered with "on", not "once", since one press can open several previews. Each is
        // noted by its document title and closed at once, so the run goes on to the next step.
        session->modal.on("TF_Preview", [this](ui::Form& f) {
            registro.passos << QStringLiteral("previa ") + static_cast<frame::TF_Preview&>(f).document().title;
            f.close();
        });
    }
    void TearDown() override
    {
        // The slots are emptied first because their lambdas point at this fixture;
        // finance::installWindows runs after that, so nothing it registers is wiped by the
        // emptying.
        edoc::boletosFaturamentoCreation().install({});
        edoc::incluirBoletosPlugBoletoSlot().install({});
        edoc::consultarBoletoPlugBoletoSlot().install({});
        edoc::gerarNossoNumeroTituloSlot().install({});
        finance::installWindows();
        // A routine registered by a test captures that test's locals by reference and must not
        // survive it.
        edoc::rotinasDuplicata().clear();
        // Puts back the rows the tests change, while the connection is still open. The order lets
        // go of representative 6579 before that representative is deleted.
        exec(QStringLiteral("UPDATE talmo.config_talmo SET imprime_duplicata = 'PADRAO', codigo_pais_empresa = 1058;"
                            "UPDATE talmo_fin.conta_corrente SET tipo_remessa = 'SM' WHERE sequencial_conta_corrente = 2251;"
                            "UPDATE talmo_fin.titulo_receber SET data_baixa = NULL, numero_titulo_banco = NULL"
                            " WHERE sequencial_titulo_receber IN (65711, 65712, 65721, 65741);"
                            "UPDATE talmo_fis.empresa SET ramo_atividade = 'TRANSPORTE' WHERE codigo_empresa = 1;"
                            "UPDATE talmo_ven.romaneio SET distribuir = NULL WHERE sequencial_romaneio = 6571;"
                            "UPDATE talmo_ven.pedido SET codigo_representante = NULL WHERE sequencial_pedido = 6571;"
                            "DELETE FROM talmo_fin.representante WHERE codigo_representante = 6579"));
        fecharSessao();
        fecharBanco();
    }
    // The shipment tab of shipment 6571 with the notes ticked (the others not) while acao runs.
    void naRemessa(std::initializer_list<int> notas, const std::function<void(TF_eDoc_Nativo&)>& acao)
    {
        const QList<int> marcadas(notas);
        // List 14 tells the manager which shipment to open; it is emptied first so that no earlier
        // shipment comes along.
        frame::LimpaClausulaIn(14);
        frame::InsereClausulaIn(14, 6571);
        // Queued before the window opens, so the answer is ready whenever the certificate message
        // appears.
        session->dialogs.answer(ui::mrOk, QStringLiteral("certificado digital"));
        // The handler only runs inside gerenciarRomaneio below, so it must be registered
        // beforehand, and its captures by reference are still alive when it is called.
        session->modal.once("TF_eDoc_Nativo", [&](ui::Form& f) {
            auto& w = static_cast<TF_eDoc_Nativo&>(f);
            edoctest::esperaStatusDaEntrada(w);
            // Every row is written, with 1 or 0, so the result does not depend on which notes were
            // ticked when the tab opened. An empty notas therefore unticks them all.
            db::Query& q = *w.Q_Romaneio;
            for (q.first(); !q.eof(); q.next()) {
                q.edit();
                q.fieldByName(QStringLiteral("SEL"))
                    .setAsInteger(marcadas.contains(int(q.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger())) ? 1 : 0);
                q.post();
            }
            acao(w);
            w.B_SairClick();
        });
        edoc::criarGerenciadorEdoc(1)->gerenciarRomaneio();
        // Lets events still queued after the window closes run before the caller checks the
        // record.
        ui::testing::processEvents();
    }
    // "Documentos" pressed on the ticked notes (the box it shows answered); the steps seen.
    QStringList documentos(std::initializer_list<int> notas, const QString& caixa = {})
    {
        naRemessa(notas, [&](TF_eDoc_Nativo& w) {
            // A message that never appears leaves its answer pending, so the zero expected after
            // the click also proves that the box was shown.
            if (!caixa.isEmpty())
                session->dialogs.answer(ui::mrOk, caixa);
            ui::testing::click(w.btnDocumentos);
            EXPECT_EQ(session->dialogs.pending(), 0);
        });
        // The steps pile up in registro across calls, so a test that presses more than once resets
        // it in between.
        return registro.passos;
    }
    Registro registro;
};

const QString kPallet = QStringLiteral("previa Vale Palete");
const QString kCanhotos = QStringLiteral("previa Relação de Canhotos");
const QString kBoletos6572 = QStringLiteral("boletos visualizar 1 0 lista9=6572");

// Note 6572 is printed once per remittance type of its account. PM, PA and PG go through the web
// service's slots and print title 65721 as already generated, with no stubs or pallet voucher; XX
// yields no step at all; SM and NULL take the slip window, then the stubs and the pallet voucher.
TEST_F(DocumentosNotasTest, TheAccountsRemittanceServiceOnlyTakesTheInclusionAndAnotherKindPrintsNothing)
{
    struct Caso {
        const char* tipo; // nullptr: none
        QStringList passos;
    };
    const Caso casos[] = {
        {"PM", {QStringLiteral("inclusao"), QStringLiteral("consulta"), QStringLiteral("boleto gerado 65721")}},
        {"PA", {QStringLiteral("inclusao"), QStringLiteral("consulta"), QStringLiteral("boleto gerado 65721")}},
        {"PG", {QStringLiteral("inclusao"), QStringLiteral("consulta"), QStringLiteral("boleto gerado 65721")}},
        {"XX", {}},
        {"SM", {kBoletos6572, kCanhotos, kPallet}},
        {nullptr, {kBoletos6572, kCanhotos, kPallet}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo ? c.tipo : "none");
        registro = Registro{};
        // A null tipo becomes an unquoted SQL NULL, any other one a quoted literal such as 'PM'.
        exec(QStringLiteral("UPDATE talmo_fin.conta_corrente SET tipo_remessa = %1 WHERE sequencial_conta_corrente = 2251")
                 .arg(c.tipo ? QStringLiteral("'%1'").arg(QLatin1String(c.tipo)) : QStringLiteral("NULL")));
        EXPECT_EQ(documentos({6572}), c.passos);
        // The working lists must be empty after every kind, including the one that prints nothing,
        // or the next press would start with leftover notes.
        for (int l : {7, 8, 9})
            EXPECT_TRUE(lista(l).isEmpty()) << l;
    }
}

TEST_F(DocumentosNotasTest, TheDuplicateSqlFollowsTheBusinessLineTheShipmentAndTheAgentsCommissionType)
{
    // The commission type may already exist and is not removed by TearDown, hence ON CONFLICT DO
    // NOTHING; the representative is deleted there.
    exec(QStringLiteral("INSERT INTO talmo_fin.tipo_comissao VALUES (3, 'POR AGENTE', 'A') ON CONFLICT DO NOTHING;"
                        "INSERT INTO talmo_fin.representante (codigo_representante, id_entidade, razao_social, sequencial_tipo_comissao)"
                        " VALUES (6579, 2, 'AGENTE TIPO 3', 3)"));
    struct Caso {
        const char* nome;
        const char* preparo;
        QStringList sql;
    };
    // The cases build on each other and must keep their order. The third still runs with business
    // line FRIG and shows that a distributed shipment wins over it; the fourth first clears
    // distribuir, then changes the business line and gives the order its agent.
    const Caso casos[] = {
        {"another business line", "", edoc::manager_sql::impressaoDuplicata()},
        {"method C", "UPDATE talmo_fis.empresa SET ramo_atividade = 'FRIG' WHERE codigo_empresa = 1",
         edoc::manager_sql::impressaoDuplicataMetodoC()},
        {"distributed shipment", "UPDATE talmo_ven.romaneio SET distribuir = 'C' WHERE sequencial_romaneio = 6571",
         edoc::manager_sql::duplicataMarchant()},
        {"an agent of commission type 3",
         "UPDATE talmo_ven.romaneio SET distribuir = NULL WHERE sequencial_romaneio = 6571;"
         "UPDATE talmo_fis.empresa SET ramo_atividade = 'SOAP' WHERE codigo_empresa = 1;"
         "UPDATE talmo_ven.pedido SET codigo_representante = 6579 WHERE sequencial_pedido = 6571",
         edoc::manager_sql::duplicataSemTitulo()},
    };
    naRemessa({6571}, [&](TF_eDoc_Nativo& w) {
        // Kept because the last check puts another SELECT into the window's own query.
        const QString original = w.Q_Documentos_Financeiros->sqlText();
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            if (*c.preparo)
                exec(QString::fromUtf8(c.preparo));
            // Outside a real press nothing fills list 7, so the note is put there by hand. The
            // query is closed and opened again to read the rows that preparo has just changed.
            frame::LimpaClausulaIn(7);
            frame::InsereClausulaIn(7, 6571);
            w.Q_Documentos_Financeiros->close();
            w.Q_Documentos_Financeiros->open();
            EXPECT_EQ(w.escolheSqlDuplicata(*w.Q_Documentos_Financeiros), c.sql.join(u'\n'));
        }
        // an order whose agent is the customer himself with a commission of composition "R"
        w.Q_Documentos_Financeiros->close();
        // A hand-made row isolates MARCHANT. The database is still as the fourth case left it,
        // which gave duplicataSemTitulo, and DISTRIBUIR is NULL, so it is MARCHANT = 1 that turns
        // the choice into duplicataMarchant.
        w.Q_Documentos_Financeiros->setSql(QStringLiteral("SELECT 1 CODIGO_EMPRESA, 1 MARCHANT, NULL DISTRIBUIR, 6571 SEQUENCIAL_ROMANEIO"));
        w.Q_Documentos_Financeiros->open();
        EXPECT_EQ(w.escolheSqlDuplicata(*w.Q_Documentos_Financeiros), edoc::manager_sql::duplicataMarchant().join(u'\n'));
        w.Q_Documentos_Financeiros->close();
        w.Q_Documentos_Financeiros->setSql(original);
    });
}

// Runs the four statements directly, without a window, over notes 6571 and 6551. They must share
// the column names read below, since the same loop reads them all.
TEST_F(DocumentosNotasTest, EachDuplicateSqlReadsTheNotesOfList8)
{
    frame::LimpaClausulaIn(8);
    frame::InsereClausulaIn(8, 6571);
    frame::InsereClausulaIn(8, 6551);
    struct Caso {
        const char* nome;
        QStringList sql;
        QStringList duplicatas; // number=value
    };
    // The amounts tie up: the two titles of 1000 make note 6571's total of 2000, and two
    // instalments of 625.25 make note 6551's 1250.5. Note 6551 gives no row in the first two
    // statements. Row order counts too, 6551 coming before 6571.
    const Caso casos[] = {
        {"portfolio titles", edoc::manager_sql::impressaoDuplicata(), {"6571-1=1000", "6571-2=1000"}},
        {"every title", edoc::manager_sql::impressaoDuplicataMetodoC(), {"6571-1=1000", "6571-2=1000"}},
        // one per note: its number "-1" and its total
        {"one per note", edoc::manager_sql::duplicataMarchant(), {"6551-1=1250.5", "6571-1=2000"}},
        // note 6551's order: two instalments of half each; 6571's order has no condition
        {"the condition's instalments", edoc::manager_sql::duplicataSemTitulo(), {"6551-1=625.25", "6551-2=625.25"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        db::Query q;
        q.setSql(c.sql);
        q.open();
        QStringList vistas;
        for (; !q.eof(); q.next()) {
            // QString::number keeps six significant digits by default, enough for 1250.5 and
            // 625.25; a longer amount in the expectations would come out rounded.
            vistas << q.fieldByName(QStringLiteral("NUMERO_TITULO")).asString() + u'='
                          + QString::number(q.fieldByName(QStringLiteral("VALOR_DUPLICATA")).asFloat());
            EXPECT_EQ(q.fieldByName(QStringLiteral("NOME_CLIENTE")).asString(), QStringLiteral("FRIGORIFICO BOA CARNE S/A"));
        }
        EXPECT_EQ(vistas, c.duplicatas);
    }
    // TearDown does not empty this list, so the test does it itself.
    frame::LimpaClausulaIn(8);
}

// Notes 6571 and 6572 are pressed together, so each case shows the duplicate step of the first
// beside the slips of the second. Lower-case "padrao" works as the standard layout, a blank value
// skips only the duplicates, and an unknown name stops the whole run.
TEST_F(DocumentosNotasTest, TheInstallationsDuplicateLayoutStandardOrACustomerRoutine)
{
    const QString dup = QStringLiteral("duplicatas lista8=6571");
    const QString boletos = QStringLiteral("boletos visualizar 1 0 lista9=6572");
    struct Caso {
        const char* valor;
        const char* caixa; // the message the run shows, or nullptr
        QStringList passos;
    };
    const Caso casos[] = {
        {"padrao", nullptr, {dup, boletos, kCanhotos, kPallet}},
        // not registered: the error, then the rest
        {"EX_EDOC_IMPRESSAO_DUPLICATA_TOLVARINE", "Não foi possível executar a impressão da(s) duplicata(s)!", {boletos, kCanhotos, kPallet}},
        {"EX_EDOC_IMPRESSAO_DUPLICATA_DRAVEMONTE", nullptr,
         {QStringLiteral("rotina lista8=6571"), boletos, kCanhotos, kPallet}},
        // a name of no routine: the warning, nothing more
        {"OUTRO", "Layout de Duplicata (OUTRO) não homologado para o eDoc! Verifique os parametros de configuração do sistema.", {}},
        {"  ", nullptr, {boletos, kCanhotos, kPallet}},
    };
    // a routine of the installation's (under a name no configuration may choose it is never kept)
    TF_eDoc_Nativo* visto = nullptr;
    QString sqlVisto;
    // The routine receives the manager through GerenciadorDuplicatas and records the window, the
    // SQL and list 8 while they are in use. It stays registered for all the cases, but only the
    // one whose configuration names it adds the "rotina" step.
    edoc::rotinasDuplicata()[QStringLiteral("EX_EDOC_IMPRESSAO_DUPLICATA_DRAVEMONTE")] = [&](edoc::GerenciadorDuplicatas& g) {
        visto = dynamic_cast<TF_eDoc_Nativo*>(&g.janela());
        sqlVisto = g.sqlImpressaoDuplicata();
        registro.passos << QStringLiteral("rotina lista8=") + lista(8).join(u',');
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        registro = Registro{};
        exec(QStringLiteral("UPDATE talmo.config_talmo SET imprime_duplicata = '%1'").arg(QLatin1String(c.valor)));
        // Holds the window's address for the comparison with visto after the window has closed; it
        // is not dereferenced there.
        TF_eDoc_Nativo* janela = nullptr;
        naRemessa({6571, 6572}, [&](TF_eDoc_Nativo& w) {
            janela = &w;
            if (c.caixa)
                session->dialogs.answer(ui::mrOk, QString::fromUtf8(c.caixa));
            ui::testing::click(w.btnDocumentos);
            EXPECT_EQ(session->dialogs.pending(), 0);
            // Holds for every case, also the ones that end in an error or a warning: the button
            // must not stay off.
            EXPECT_TRUE(w.btnDocumentos->enabled());
        });
        EXPECT_EQ(registro.passos, c.passos);
        // The button state is sampled by the slip window only. Where no slips are asked for, as
        // with OUTRO, the field keeps its initial true and says nothing.
        if (c.passos.contains(boletos))
            EXPECT_FALSE(registro.documentosLigado);
        if (QLatin1String(c.valor) == QLatin1String("EX_EDOC_IMPRESSAO_DUPLICATA_DRAVEMONTE")) {
            EXPECT_EQ(visto, janela);
            EXPECT_EQ(sqlVisto, edoc::manager_sql::impressaoDuplicata().join(u'\n'));
        }
        for (int l : {7, 8, 9})
            EXPECT_TRUE(lista(l).isEmpty()) << l;
    }
}

// One refused note blocks the whole selection: 6571 could print on its own, yet ticked together
// with 6573 it yields no step.
TEST_F(DocumentosNotasTest, ANoteInTypingInNormalEmissionRefusesTheSelectionBeforeAnythingPrints)
{
    EXPECT_EQ(documentos({6571, 6573}, QStringLiteral("Não é permitido a impressão dos Documentos da(s) nota(s) 6573 pois")),
              QStringList());
    EXPECT_EQ(registro.liberadas, 0); // no slip window was made
    // in contingency it is accepted: its portfolio title prints as a duplicate
    registro = Registro{};
    // The parentheses around the list keep its commas from being read as further macro arguments.
    // No pallet voucher is expected for this note.
    EXPECT_EQ(documentos({6574}), (QStringList{QStringLiteral("duplicatas lista8=6574"), kCanhotos}));
    // none ticked
    registro = Registro{};
    EXPECT_EQ(documentos({}, QStringLiteral("Atenção! Selecione uma nota para prosseguir! ")), QStringList());
}

TEST_F(DocumentosNotasTest, SettledTitlesGiveTheWarningAndAFailingSlipRunLeavesTheListsEmptyAndTheButtonsOn)
{
    // With its only slip title settled today, note 6572 brings the warning in place of the slips,
    // while the stubs and the pallet voucher still print.
    exec(QStringLiteral("UPDATE talmo_fin.titulo_receber SET data_baixa = current_date WHERE sequencial_titulo_receber = 65721"));
    EXPECT_EQ(documentos({6572}, QStringLiteral("Os Títulos a Receber estão baixados! Para reimprimir os boletos precisa ser "
                                                "feito direto no programa de Títulos a Receber.")),
              (QStringList{kCanhotos, kPallet}));
    // The slip window was made, configured and freed even though no slip was requested, so the
    // setters' values are there without a "boletos" step.
    EXPECT_EQ(registro.empresa, 1);
    EXPECT_EQ(registro.apenasSeNaoExistir, 0);
    EXPECT_EQ(registro.liberadas, 1);

    // the slips fail: the error reaches the button, the lists are emptied, the slip window freed, the
    // buttons (abroad the pre-printed panel's) on again
    exec(QStringLiteral("UPDATE talmo_fin.titulo_receber SET data_baixa = NULL WHERE sequencial_titulo_receber = 65721;"
                        "UPDATE talmo.config_talmo SET codigo_pais_empresa = 5860"));
    // The reset comes before the failure flag, which it would otherwise clear. It also zeroes
    // liberadas, so the count at the end belongs to this second run alone.
    registro = Registro{};
    registro.geracaoFalha = true;
    naRemessa({6572}, [&](TF_eDoc_Nativo& w) {
        w.habilitaControlesImpressao(true, false);
        // The handler is called directly, so that the exception arrives at EXPECT_THROW.
        EXPECT_THROW(w.btnDocumentosClick(), std::runtime_error);
        // The pair of checks shows both moments: off when the slips were asked for, on again after
        // the exception.
        EXPECT_FALSE(registro.integralLigado);
        EXPECT_TRUE(w.BtnCancelaIntegral->enabled());
        EXPECT_TRUE(w.btnDocumentosPy->enabled());
        for (int l : {7, 8, 9})
            EXPECT_TRUE(lista(l).isEmpty()) << l;
    });
    // The failure ends the run: neither the stubs nor the pallet voucher follow the slips.
    EXPECT_EQ(registro.passos, QStringList{kBoletos6572});
    EXPECT_EQ(registro.liberadas, 1);
}

// The entry note is opened by its own number, with list 14 empty, so naRemessa does not serve here
// and its steps are repeated without the ticking. The voucher preview must be the only step.
TEST_F(DocumentosNotasTest, TheReturnVoucherOfTheLastTickedNote)
{
    // the demo's entry NFe 6402 with its occurrence report: no exit note, so no duplicates nor slips
    frame::LimpaClausulaIn(14);
    session->dialogs.answer(ui::mrOk, QStringLiteral("certificado digital"));
    session->modal.once("TF_eDoc_Nativo", [](ui::Form& f) {
        auto& w = static_cast<TF_eDoc_Nativo&>(f);
        edoctest::esperaStatusDaEntrada(w);
        ui::testing::click(w.btnDocumentos);
        w.B_SairClick();
    });
    edoc::criarGerenciadorEdoc(1)->gerenciarNFe(6402);
    ui::testing::processEvents();
    EXPECT_EQ(registro.passos, QStringList{QStringLiteral("previa Voucher")});
}

} // namespace documentosnotastest
