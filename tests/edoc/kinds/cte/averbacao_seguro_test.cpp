// The endorsement pass of both managers, one table run through the native window and the document-server
// window, on a demo database, against the fake insurer (and the fake tax authority or the fake document
// server the window needs to open).
#include "edoc/control/tf_edoc_base.h"
#include "edoc/dialogs/tf_edoc_cancelamento.h"
#include "platform/ui/memo.h"
#include "platform/ui/speed_button.h"
#include "edoc/api/document_manager_factory.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "frame/routines/database_routines.h"
#include "edoc/server/tf_edoc.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/button.h"
#include "platform/ui/page_control.h"
#include "platform/ui/grid_view.h"
#include "tests/edoc/native/envio_cte_fixture.h"
#include "tests/peers/fake_document_server.h"
#include "tests/peers/fake_insurer.h"
#include "tests/sys/test_files.h"
#include <QDir>

namespace {

using edoc::TF_eDoc;
using edoc::TF_eDoc_Base;
using edoc::TF_eDoc_Nativo;
using edoctest::verde;
using edoctest::vermelho;
using Answer = peers::FakeInsurer::Answer;
using Outcome = peers::FakeDocumentServer::Outcome;

// Runs the insurance endorsement of CTes through the native window and the document server window
// with the same tests, since both share the base class TF_eDoc_Base. A test builds its documents
// in the demo database with autorizado, cancelado and mdfe, scripts the fake insurer, then opens
// the window through naJanela and clicks. Results are read in three places: the coloured progress
// log, the insurer's call counts and the insurance rows. The cancellation checks and the undoing
// of a trip's invoicing are covered the same way. Answers have to be scripted before the click,
// and the log has to be read while the window is open.
const QString kCnpj = QStringLiteral("11222333000181");
const QString kSenhaManager = QStringLiteral("s3nh@-manager-averba");

// The parameter of the suite: it selects the window and also which fake peer SetUp prepares.
enum class Janela { Nativa, Servidor };
// Supplies the last part of each test's name. GoogleTest accepts letters, digits and underscores
// here, and the names must differ within one instantiation.
std::string nomeJanela(const ::testing::TestParamInfo<Janela>& info)
{
    return info.param == Janela::Nativa ? "Nativa" : "Servidor";
}

// One fixture for both windows. Tests work on TF_eDoc_Base and ask for the parameter only where
// the two differ, such as a dialog's class name or the peer to check.
class PassagemAverbacao : public edoctest::DemoCTeTest, public ::testing::WithParamInterface<Janela> {
protected:
    void SetUp() override
    {
        // The database comes first because the settings below are written to it; the session is
        // opened last, once installation, peers and windows are in place.
        abrirBanco(QStringLiteral("edoc_averbacao"));
        // The insurer gets 1 second to reply, which is the time the stalled insurer test expects
        // to read in the log.
        instalacao(QStringLiteral("[Integrations]\r\nConnectTimeout=2\r\nReplyTimeout=1\r\n"
                                  "[DocumentServer]\r\nConnectTimeout=2\r\nReplyTimeout=2\r\n"
                                  "[InsuranceEndorsement]\r\nAddress=%1\r\n")
                       .arg(insurer.address()));
        // Three seconds against a limit of one, so a stalled answer ends as a timeout and not as a
        // late success.
        insurer.setStall(std::chrono::milliseconds(3000));
        if (GetParam() == Janela::Nativa) {
            ambiente = std::make_unique<edoctest::AmbienteEnvio>(autoridade.baseUrl());
            // The 'N' is set after the company's own statements, so it is the value that stands
            // when the window is chosen.
            exec(ambiente->sqlEmpresa() + QStringLiteral("; UPDATE talmo_nfe.parametros SET mensageiro = 'N' WHERE codigo_empresa = 1"));
            edoc::setPastaConfiguracaoComponentes(ambiente->pasta());
        } else {
            // The same CNPJ, group, user, password and delimiter go into the settings below; a
            // difference would break the login or the reading of replies.
            servidor = std::make_unique<peers::FakeDocumentServer>(
                peers::ManagerAccount{kCnpj, QStringLiteral("GRUPO1"), QStringLiteral("usuario.edoc"), kSenhaManager},
                QStringLiteral("|"));
            servidor->setCertificateExpiry(QDateTime::currentDateTime().addDays(365), kCnpj);
            // The port is known once the fake server runs, so the settings are written after it is
            // built.
            exec(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = 'M', edoc_host = '127.0.0.1', edoc_porta = %1,"
                                " edoc_grupo = 'GRUPO1', edoc_usuario = 'usuario.edoc', edoc_senha = '%2',"
                                " edoc_delimitador = '|', versao_cte_modal = '4.00' WHERE codigo_empresa = 1")
                     .arg(servidor->port())
                     .arg(kSenhaManager));
        }
        // Has to precede the tests, which look the windows up by class name.
        edoc::installWindows();
        abrirSessao();
    }
    // Undoes SetUp from the outside in: the session first, the database last, as the clean-up
    // statements still need it.
    void TearDown() override
    {
        fecharSessao();
        edoc::setPastaConfiguracaoComponentes({});
        desfazerInstalacao();
        // A pass also takes pending cancellations nobody ticked, so a row left at 'P' could be
        // sent to the insurer in a later test. The trigger is dropped with IF EXISTS because a
        // single test creates it.
        exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_teste_averbacao ON talmo_fis.mdfe_seguro_averbacao;"
                            "UPDATE talmo_fis.cte_seguro SET situacao_averbacao = 'C'"
                            " WHERE id_cte > 300 AND situacao_averbacao = 'P'"));
        // Does nothing in the native run, where the pointer is empty.
        servidor.reset();
        fecharBanco();
    }

    // Opens the window that matches the parameter on the given CTes and hands it to the callback
    // as the shared base. The window belongs to the call, so anything needed later must be copied
    // out.
    void naJanela(std::initializer_list<int> ids, std::function<void(TF_eDoc_Base&)> look)
    {
        if (GetParam() == Janela::Nativa)
            DemoCTeTest::naJanela<TF_eDoc_Nativo>(*session, "TF_eDoc_Nativo", ids, [&](TF_eDoc_Nativo& w) { look(w); });
        else
            DemoCTeTest::naJanela<TF_eDoc>(*session, "TF_eDoc", ids, [&](TF_eDoc& w) { look(w); });
    }

    // A copy authorised (its cteProc stored) with one insurance row of the emitter at the demo insurer.
    int autorizado(const QString& situacaoSeguro = QStringLiteral("P"))
    {
        // Each call makes a new CTe, so tests can change its state without touching the demo rows.
        const int id = copia();
        // The copy's own insurance rows are deleted first, so one row remains, under the same id
        // as the CTe. 'ANTES' and '<antes/>' are markers: finding them after a pass proves that
        // the row was not written.
        exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'A', arquivo_cte ="
                            " '<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><CTe><infCte Id=\"CTe'"
                            " || chave_acesso || '\" versao=\"4.00\"><ide><serie>1</serie><nCT>' || numero_documento ||"
                            " '</nCT></ide></infCte></CTe></cteProc>' WHERE id_cte = %1;"
                            "DELETE FROM talmo_fis.cte_seguro WHERE id_cte = %1;"
                            "INSERT INTO talmo_fis.cte_seguro (id_cte_seguro, id_cte, responsavel_seguro, id_seguradora,"
                            " situacao_averbacao, numero_averbacao, xml_retorno_averbacao) VALUES"
                            " (%1, %1, 4, 1, '%2', 'ANTES', '<antes/>')")
                 .arg(id)
                 .arg(situacaoSeguro));
        return id;
    }
    // Cancelled, its cancellation event stored.
    void cancelado(int id)
    {
        // Changes the CTe alone. The insurance row keeps the state autorizado gave it, and a
        // cancelled CTe whose row is not yet 'C' is what the pass reports as a cancellation.
        exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'C', xml_cancelamento ="
                            " '<procEventoCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><eventoCTe"
                            " versao=\"4.00\"><infEvento Id=\"ID110111' || chave_acesso || '01\"><chCTe>' || chave_acesso ||"
                            " '</chCTe><tpEvento>110111</tpEvento></infEvento></eventoCTe></procEventoCTe>' WHERE id_cte = %1")
                 .arg(id));
    }
    // An MDFe listing the CTe with one insurance row; its id.
    int mdfe(int id_cte)
    {
        // Static, so the count goes on across tests and both parameter runs: the first MDFe is
        // 97801, the next 97802. Ids cannot clash with rows left by an earlier test.
        static int proximo = 97800;
        const int m = ++proximo;
        // The same number serves as the id of the MDFe, of its document line and of its insurance
        // row, so a test can use the returned value as id_mdfe_seguro too.
        exec(QStringLiteral("INSERT INTO talmo_fis.mdfe (id_mdfe, codigo_empresa, numero_mdfe, serie, situacao) VALUES"
                            " (%1, 1, %1, 1, 'A');"
                            "INSERT INTO talmo_fis.mdfe_documento (id_mdfe_documento, id_mdfe, id_cte) VALUES (%1, %1, %2);"
                            "INSERT INTO talmo_fis.mdfe_seguro (id_mdfe_seguro, id_mdfe) VALUES (%1, %1)")
                 .arg(m)
                 .arg(id_cte));
        return m;
    }
    // The second argument is pasted in as an SQL expression, so several columns can be joined with
    // ||. One null among them makes the whole result null; wrap such a column in coalesce.
    QString seguro(int id, const char* colunas)
    {
        return value(QStringLiteral("SELECT %1 FROM talmo_fis.cte_seguro WHERE id_cte = %2").arg(QLatin1String(colunas)).arg(id));
    }
    // Returns the log line that contains the text, with its colour. The tests take an empty first
    // member as "no such line".
    static std::pair<QString, QColor> linha(TF_eDoc_Base& w, const QString& contem)
    {
        return DemoCTeTest::linha(*w.RichProgresso_, contem);
    }
    // The whole log as one text, used as the message of a failed check.
    static QString todas(TF_eDoc_Base& w) { return w.RichProgresso_->lines().join(u'\n'); }
    // "Averbar Seguro" of the CTe tab, that tab shown (a CTe in an MDFe opens the window on the MDFe's).
    static void averbar(TF_eDoc_Base& w)
    {
        w.PageControl1->setActivePage(w.TabSheetCTe);
        ui::testing::click(w.btnAverbarSeguroManual);
    }

    peers::FakeInsurer insurer{QStringLiteral("averbacao.demo"), QStringLiteral("demo-averba-2026"),
                               QStringLiteral("ATM-DEMO-01")};
    // Present in both runs, so a test can also prove that the document server window sent the
    // authority nothing.
    peers::FakeTaxAuthority autoridade;
    // Set in the native run only, as servidor below is in the other; a test that uses either
    // outside its run meets an empty pointer.
    std::unique_ptr<edoctest::AmbienteEnvio> ambiente;
    std::unique_ptr<peers::FakeDocumentServer> servidor;
};

// One row of the table of answers. The texts are plain literals, turned into QString where they
// are compared.
struct CasoAverbacao {
    const char* nome;
    // What the fake insurer is told to answer for this CTe's key.
    Answer resposta;
    // True when the CTe is cancelled before the pass, so that the insurer is asked to cancel and
    // not to endorse.
    bool cancelar;
    const char* seguro; // situacao_averbacao || ' ' || numero_averbacao || ' ' || xml kept
    const char* linha;  // the line of the outcome
    bool linhaVerde;
};

} // namespace

// Runs one pass per row, each on a fresh CTe, and checks log, insurance row and call count. An
// error must leave the row as it was, so that the CTe can be sent again.
TEST_P(PassagemAverbacao, EachAnswerIsStoredAndReported)
{
    insurer.setProtocolo(QStringLiteral("0800555"));
    // After an accepted cancellation the row expects "C 0800555 <antes/>": the number is replaced,
    // while the XML of the endorsement stays, as the cancellation's answer has its own column.
    const std::vector<CasoAverbacao> casos{
        {"averbado", Answer::Averbado, false, "A 0800555 A", " Averbado com Sucesso! Protocolo Averbação: 0800555", true},
        {"teste", Answer::Teste, false, "A 0800555 A", " Averbado com Sucesso! Protocolo Averbação: 0800555", true},
        {"erro", Answer::Erro, false, "P ANTES <antes/>", ". Erro: 702 | Valor da mercadoria acima do limite da apólice",
         false},
        {"cancelamento", Answer::Averbado, true, "C 0800555 <antes/>",
         " Cancelamento Averbação com Sucesso! Protocolo Averbação: 0800555", true},
        {"cancelamento com erro", Answer::Erro, true, "P ANTES <antes/>", ". Erro: 702 |", false},
    };
    for (const CasoAverbacao& c : casos) {
        SCOPED_TRACE(c.nome);
        // A cancellation starts from a row already endorsed, 'A'; a first endorsement starts from
        // a pending one, 'P'.
        const int id = autorizado(c.cancelar ? QStringLiteral("A") : QStringLiteral("P"));
        if (c.cancelar) {
            cancelado(id);
            // The insurer cancels only what it endorsed.
            insurer.hold(chave(id), QStringLiteral("0800444"));
        }
        // Set by access key, so the answer scripted for one row cannot reach the CTe of another.
        insurer.setAnswer(chave(id), c.resposta);
        const QString numero = campo(id, "numero_documento");
        naJanela({id}, [&](TF_eDoc_Base& w) {
            averbar(w);
            // The log line is a fixed start, the CTe's number and the row's ending. For an error
            // the ending begins with a full stop: "Averbação Seguro. CTe", the number, then ".
            // Erro: 702 |".
            const auto [texto, cor] = linha(w, QStringLiteral("Averbação Seguro. CTe ") + numero + QString::fromUtf8(c.linha));
            EXPECT_FALSE(texto.isEmpty()) << todas(w).toStdString();
            EXPECT_EQ(cor, c.linhaVerde ? verde : vermelho);
        });
        // Takes everything from the third word on, so an XML with blanks would stay whole. "P
        // ANTES <antes/>" gives "<antes/>" here and "P ANTES" in the next check.
        const QString xml = QString::fromLatin1(c.seguro).section(u' ', 2);
        EXPECT_EQ(seguro(id, "situacao_averbacao || ' ' || numero_averbacao"), QString::fromLatin1(c.seguro).section(u' ', 0, 1));
        // A lone "A" in the third place stands for the insurer's answer; its start is compared, as
        // the full XML is not fixed in the table.
        if (xml == QLatin1String("A"))
            EXPECT_TRUE(seguro(id, "xml_retorno_averbacao").startsWith(QStringLiteral("<Retorno><")));
        else
            EXPECT_EQ(seguro(id, "xml_retorno_averbacao"), xml);
        // The stored date is the fixed one of the fake insurer's answer, not the time of the test,
        // which shows that the answer's date is used when it has one.
        if (QString::fromLatin1(c.seguro).startsWith(u'A'))
            EXPECT_EQ(seguro(id, "origem_averbacao || ' ' || to_char(data_averbacao, 'DD/MM/YYYY HH24:MI:SS')"),
                      QStringLiteral("A 15/12/2026 10:20:30"));
        // The cancellation's answer is kept apart from the endorsement's, so both documents remain
        // available.
        if (QString::fromLatin1(c.seguro).startsWith(u'C'))
            EXPECT_TRUE(seguro(id, "xml_retorno_cancelamento").contains(QStringLiteral("<AVERBADO>")));
        // A cancellation left pending is in the pending list the same pass sends again.
        EXPECT_EQ(insurer.callCount(chave(id)), c.cancelar && !c.linhaVerde ? 2 : 1);
    }
}

// Takes one CTe through three passes: endorsed without a protocol, endorsed with one, then
// cancelled. The MDFe side must follow each step.
TEST_P(PassagemAverbacao, TheMdfeGetsTheNumberOnceAndLosesItWithTheCancellation)
{
    insurer.setProtocolo(QStringLiteral("0800777"));
    const int id = autorizado();
    // Both MDFes list the same CTe, so either could take the number; the test holds that it is
    // written once.
    const int primeiro = mdfe(id), segundo = mdfe(id);
    // Endorsed, but with no protocol and no date: the CTe's row can be updated, while the MDFe has
    // no number to receive.
    insurer.setAnswer(chave(id), Answer::AverbadoSemProtocolo);
    naJanela({id}, [&](TF_eDoc_Base& w) {
        averbar(w);
        EXPECT_FALSE(linha(w, QStringLiteral(" Averbado com Sucesso! Protocolo Averbação: ")).first.isEmpty()) << todas(w).toStdString();
    });
    // No date in the answer: the database server's time.
    EXPECT_EQ(value(QStringLiteral("SELECT abs(extract(epoch from data_averbacao - localtimestamp)) < 120 FROM"
                                   " talmo_fis.cte_seguro WHERE id_cte = %1")
                        .arg(id)),
              QStringLiteral("t"));
    // Without a protocol the MDFe gets no endorsement.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.mdfe_seguro_averbacao WHERE id_mdfe_seguro IN (%1, %2)")
                        .arg(primeiro)
                        .arg(segundo)),
              QStringLiteral("0"));
    // The ticked CTe goes to the insurer a second time although it was endorsed before, now with a
    // protocol in the answer.
    insurer.setAnswer(chave(id), Answer::Averbado);
    naJanela({id}, [&](TF_eDoc_Base& w) { averbar(w); });
    // Counts over both MDFes together, so the check does not depend on which of the two got the
    // number.
    const QString porMdfe = QStringLiteral("SELECT count(*) FROM talmo_fis.mdfe_seguro_averbacao WHERE id_mdfe_seguro IN (%1, %2)"
                                           " AND numero_averbacao = '0800777'")
                                .arg(primeiro)
                                .arg(segundo);
    // Neither MDFe held the number: one of them got it.
    EXPECT_EQ(value(porMdfe), QStringLiteral("1"));

    // No hold is needed here, unlike in the table test: the insurer itself endorsed this key in
    // the pass above.
    cancelado(id);
    naJanela({id}, [&](TF_eDoc_Base& w) { averbar(w); });
    EXPECT_EQ(seguro(id, "situacao_averbacao"), QStringLiteral("C"));
    // The cancellation must take the number off the MDFe too, or the trip would go on showing an
    // endorsement that no longer exists.
    EXPECT_EQ(value(porMdfe), QStringLiteral("0"));
}

// The CTe's row and the MDFe's row must be stored together or not at all.
TEST_P(PassagemAverbacao, AStoreFailureLeavesTheInsuranceRowsAsTheyWere)
{
    const int id = autorizado();
    // Without an MDFe nothing would be inserted into mdfe_seguro_averbacao and the trigger below
    // would not fire.
    mdfe(id);
    // The function is replaced if it exists because TearDown drops the trigger and leaves the
    // function, which the second parameter run then finds.
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION talmo_fis.recusa_averbacao_teste() RETURNS trigger LANGUAGE plpgsql AS"
                        " $$ BEGIN RAISE EXCEPTION 'MDFe recusou a averbação'; END $$;"
                        "CREATE TRIGGER tg_teste_averbacao BEFORE INSERT ON talmo_fis.mdfe_seguro_averbacao"
                        " FOR EACH ROW EXECUTE FUNCTION talmo_fis.recusa_averbacao_teste()"));
    naJanela({id}, [&](TF_eDoc_Base& w) {
        averbar(w);
        // The database's own message has to reach the log, in red, so that the user learns why
        // nothing was stored.
        const auto [texto, cor] = linha(w, QStringLiteral("MDFe recusou a averbação"));
        EXPECT_EQ(cor, vermelho) << todas(w).toStdString();
    });
    // All three markers are still there: the insurer's yes did not leave the row half updated.
    EXPECT_EQ(seguro(id, "situacao_averbacao || ' ' || numero_averbacao || ' ' || xml_retorno_averbacao"),
              QStringLiteral("P ANTES <antes/>"));
}

TEST_P(PassagemAverbacao, AStalledInsurerStopsThePassInRed)
{
    // The order counts: one CTe before the stalled one shows that finished work is kept, and one
    // after it shows that the pass ends there.
    const int averbado = autorizado(), parado = autorizado(), depois = autorizado();
    insurer.setAnswer(chave(parado), Answer::Stall);
    naJanela({averbado, parado, depois}, [&](TF_eDoc_Base& w) {
        averbar(w);
        EXPECT_EQ(linha(w, QStringLiteral(" Averbado com Sucesso!")).second, verde) << todas(w).toStdString();
        // The picture is taken after the pass, with green and red lines in the log, under a
        // separate name for each window.
        ui::testing::grab(&w, QDir(QStringLiteral(CTE_BINARY_DIR))
                                  .filePath(GetParam() == Janela::Nativa ? QStringLiteral("averbacao_nativa.png")
                                                                         : QStringLiteral("averbacao_servidor.png")));
        // The 1 s is the ReplyTimeout written in SetUp; change both together.
        const auto [texto, cor] = linha(w, QStringLiteral("tempo de resposta esgotado após 1 s"));
        EXPECT_EQ(cor, vermelho) << todas(w).toStdString();
    });
    // A timeout ends the pass. Going on would make the user wait the full limit again for each
    // remaining CTe.
    EXPECT_EQ(insurer.callCount(chave(depois)), 0);
    // With no answer the outcome is unknown, so the row stays pending and can be sent again.
    EXPECT_EQ(seguro(parado, "situacao_averbacao"), QStringLiteral("P"));
}

// Shows which pending cancellations a pass adds by itself, and that the CTes it took are ticked
// when it ends.
TEST_P(PassagemAverbacao, PendingCancellationsGoWithinTheInsurersDaysAndAreTickedAfterThePass)
{
    const int seteDias = autorizado(), dezDias = autorizado(), marcado = autorizado();
    // Both are cancelled with their insurance row still 'P'. The third CTe, marcado, stays
    // authorised and is there to prove that an unticked one is left out.
    for (const int id : {seteDias, dezDias}) {
        cancelado(id);
        insurer.hold(chave(id), QStringLiteral("0800%1").arg(id));
        // Emission is moved back 7 and 10 days, counted on the database's date, to sit exactly on
        // the limits used below.
        exec(QStringLiteral("UPDATE talmo_fis.cte SET data_emissao = CAST(SYSDATE() AS DATE) - %1 WHERE id_cte = %2")
                 .arg(id == seteDias ? 7 : 10)
                 .arg(id));
    }
    // Runs one pass with the given limit of days and returns the ids ticked at its end. The query
    // is read inside the window, as it goes away with it.
    const auto passagem = [&](int dias, std::initializer_list<int> lista) {
        exec(QStringLiteral("UPDATE talmo_fis.seguradora SET numero_dia_envio = %1 WHERE id_seguradora = 1").arg(dias));
        // Makes the call counts below belong to this pass alone.
        insurer.clearRequests();
        QStringList marcados;
        naJanela(lista, [&](TF_eDoc_Base& w) {
            // Clears the ticks, so that whatever the pass sends was found by its own search.
            w.b_DesmarcarTodosClick();
            averbar(w);
            db::Query* q = w.consultaAtiva();
            for (q->first(); !q->eof(); q->next())
                if (q->fieldByName(QStringLiteral("SEL")).asInteger() == 1)
                    marcados << q->fieldByName(QStringLiteral("ID_CTE")).asString();
        });
        return marcados;
    };
    // Nothing ticked: only the pending cancellations, each one emitted within the insurer's days.
    EXPECT_EQ(passagem(7, {seteDias, dezDias, marcado}), QStringList{QString::number(seteDias)});
    // The limit itself is included: with 7 days, the CTe of 7 days ago goes and the one of 10 days
    // ago does not.
    EXPECT_EQ(insurer.callCount(chave(seteDias)), 1);
    EXPECT_EQ(insurer.callCount(chave(dezDias)), 0);
    EXPECT_EQ(insurer.callCount(chave(marcado)), 0);
    // The first pass closed this row as 'C'; back at 'P' it is a candidate again, so the second
    // pass has both cancellations to find.
    exec(QStringLiteral("UPDATE talmo_fis.cte_seguro SET situacao_averbacao = 'P' WHERE id_cte = %1").arg(seteDias));
    passagem(10, {seteDias, dezDias});
    // With the limit raised to 10 the older one is sent too, which shows that its age alone held
    // it back before.
    EXPECT_EQ(insurer.callCount(chave(dezDias)), 1);
    EXPECT_EQ(seguro(dezDias, "situacao_averbacao"), QStringLiteral("C"));
    // TearDown does not touch the insurer's row, so the last limit of 10 would otherwise stay for
    // the tests that follow.
    exec(QStringLiteral("UPDATE talmo_fis.seguradora SET numero_dia_envio = 5 WHERE id_seguradora = 1"));
}

// A CTe the authority has not authorised (its send failed, it is still in typing) has no document to endorse:
// the insurer gets nothing for it and its rows stay as they were; the authorised one beside it goes.
TEST_P(PassagemAverbacao, ACteNotAuthorisedIsNotSentToTheInsurer)
{
    // A bare copy has not been authorised, so it has no cteProc stored, unlike the one made by
    // autorizado.
    const int digitacao = copia(), autorizada = autorizado();
    // The row is pending and tied to the same insurer as the authorised one, so what keeps it out
    // can only be the CTe's own state.
    exec(QStringLiteral("DELETE FROM talmo_fis.cte_seguro WHERE id_cte = %1;"
                        "INSERT INTO talmo_fis.cte_seguro (id_cte_seguro, id_cte, responsavel_seguro, id_seguradora,"
                        " situacao_averbacao) VALUES (%1, %1, 4, 1, 'P')")
             .arg(digitacao));
    naJanela({digitacao, autorizada}, [&](TF_eDoc_Base& w) {
        averbar(w);
        // No line at all is expected for the skipped CTe, neither an error nor a success.
        EXPECT_TRUE(linha(w, QStringLiteral("CTe ") + campo(digitacao, "numero_documento")).first.isEmpty()) << todas(w).toStdString();
        EXPECT_EQ(linha(w, QStringLiteral(" Averbado com Sucesso!")).second, verde) << todas(w).toStdString();
    });
    EXPECT_EQ(insurer.callCount(chave(digitacao)), 0);
    EXPECT_EQ(insurer.callCount(chave(autorizada)), 1);
    // The number is null here and would make the whole text null; coalesce turns it into "-",
    // hence "P-".
    EXPECT_EQ(seguro(digitacao, "situacao_averbacao || coalesce(numero_averbacao, '-')"), QStringLiteral("P-"));
}

// Nothing to endorse (a CTe in typing ticked, no cancellation pending): the log says so after its first line.
TEST_P(PassagemAverbacao, APassWithNothingToEndorseSaysSo)
{
    const int digitacao = copia();
    // Covers the whole table, demo rows included, since any pending cancellation would join the
    // pass and add lines to the log.
    exec(QStringLiteral("UPDATE talmo_fis.cte_seguro SET situacao_averbacao = 'A' WHERE situacao_averbacao = 'P'"));
    naJanela({digitacao}, [&](TF_eDoc_Base& w) {
        averbar(w);
        const QStringList l = w.RichProgresso_->lines();
        // Stops on a wrong count, because the next two lines index the list directly.
        ASSERT_EQ(l.size(), 2) << todas(w).toStdString();
        EXPECT_EQ(l[0], QStringLiteral("Iniciando processo de Averbação Seguro CTe..."));
        EXPECT_TRUE(l[1].startsWith(QStringLiteral("Nenhum CTe a averbar"))) << l[1].toStdString();
    });
    EXPECT_EQ(insurer.requests().size(), 0u);
}

TEST_P(PassagemAverbacao, WithoutControlTheButtonsRefuse)
{
    const int id = autorizado();
    naJanela({id}, [&](TF_eDoc_Base& w) {
        // Sets the window's flag directly. Both endorsement buttons have to look at it before they
        // contact the insurer.
        w.FSemControle = true;
        for (ui::Button* b : {w.btnAverbarSeguroManual, w.btnAverbarSeguro}) {
            // Each button sits on its own tab, which has to be the active one for a click to reach
            // it as a user's would.
            w.PageControl1->setActivePage(b == w.btnAverbarSeguro ? w.TabSheetViagem : w.TabSheetCTe);
            session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! \"Não poder ser efetuada a Averbação do Documento "
                                                             "Fiscal\"! Processo sem Controle."));
            ui::testing::click(b);
        }
        // Put back before the callback returns, so that closing the window runs as it normally
        // does.
        w.FSemControle = false;
    });
    EXPECT_EQ(insurer.requests().size(), 0u);
}

// The cancellation's shared checks, the same in both windows: each refusal warns and nothing is sent.
TEST_P(PassagemAverbacao, TheCancellationChecksRefuseInBothWindowsWithoutARequest)
{
    // Queues the full path in the order it happens: the question, the dialog with the reason, then
    // a warning if one is expected.
    const auto comDialogo = [&](const QString& aviso) {
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Cancelar esta(s) CTe(s)?"));
        // The dialog's class depends on the window, but both derive from the same base, so one
        // handler fills in either. The cast is by reference and throws if another form turns up.
        session->modal.once(GetParam() == Janela::Nativa ? "TF_eDocNFeCancelamento" : "TF_eDocCancelamento", [](ui::Form& f) {
            auto& d = dynamic_cast<edoc::TF_eDocCancelamentoBase&>(f);
            d.MemoJustificativaCancelamento->setText(QStringLiteral("Frete calculado com a tabela errada"));
            ui::testing::click(d.B_OK);
        });
        // An empty text means that no further box is expected.
        if (!aviso.isEmpty())
            session->dialogs.answer(ui::mrOk, aviso);
    };
    // With dialogo false the refusal must come at once: nothing is queued for the question, so
    // asking it would already be wrong.
    const auto cancela = [&](int id, const QString& aviso, bool dialogo) {
        naJanela({id}, [&](TF_eDoc_Base& w) {
            w.PageControl1->setActivePage(w.TabSheetCTe);
            if (dialogo)
                comDialogo(aviso);
            else
                session->dialogs.answer(ui::mrOk, aviso);
            ui::testing::click(w.btnCancela);
        });
    };
    const int digitacao = copia();
    cancela(digitacao, QStringLiteral("Não é permitido o cancelamento da(s) CTe(s) %1 pois somente é permitido o "
                                      "cancelamento de CTe Autorizadas! ")
                           .arg(campo(digitacao, "numero_documento")),
            false);
    const int contingencia = autorizado();
    // Emission form 3 is refused before the question, although the CTe itself is authorised.
    exec(QStringLiteral("UPDATE talmo_fis.cte SET forma_emissao = 3 WHERE id_cte = %1").arg(contingencia));
    cancela(contingencia, QStringLiteral("altere o modo de emissão para SCAN"), false);
    const int noMdfe = autorizado();
    // mdfe creates the manifest as authorised, 'A', which blocks the cancellation; further down it
    // is set to 'D' and the same CTe then goes through.
    const int m = mdfe(noMdfe);
    cancela(noMdfe, QStringLiteral("está ligado a um MDFe que está com a situação \""), true);
    // The refusal came after the user had confirmed, so the test makes sure the state was not
    // changed on the way.
    EXPECT_EQ(campo(noMdfe, "situacao"), QStringLiteral("A"));
    const int recebido = autorizado();
    // A title of the CTe with money received.
    exec(QStringLiteral("INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, valor, valor_recebido)"
                        " VALUES (%1, 1, 100, 40);"
                        "INSERT INTO talmo_fis.cte_titulo_receber (id_cte_titulo_receber, id_cte, sequencial_titulo_receber)"
                        " VALUES (%1, %1, %1)")
             .arg(recebido));
    // 40 of the 100 have been received, so a part payment is enough to refuse.
    cancela(recebido, QStringLiteral("possui Título a Receber recebido"), true);
    EXPECT_EQ(campo(recebido, "situacao"), QStringLiteral("A"));
    // In an MDFe in typing it goes (here: outside the system, without an event).
    exec(QStringLiteral("UPDATE talmo_fis.mdfe SET situacao = 'D' WHERE id_mdfe = %1;"
                        "UPDATE talmo_fis.categoria_cte SET documento_emitido_fora_sistema = 1 WHERE id_categoria_cte ="
                        " (SELECT id_categoria_cte FROM talmo_fis.cte WHERE id_cte = %2)")
             .arg(m)
             .arg(noMdfe));
    // The same CTe as in the refused case: its MDFe is now in typing and its category is outside
    // the system, so no warning is queued.
    cancela(noMdfe, QString(), true);
    // Resets every category, since the one changed above is shared with other CTes.
    exec(QStringLiteral("UPDATE talmo_fis.categoria_cte SET documento_emitido_fora_sistema = 0"));
    EXPECT_EQ(campo(noMdfe, "situacao"), QStringLiteral("C"));
    // Zero even after the cancellation that succeeded, because a document issued outside the
    // system needs no event.
    EXPECT_EQ(autoridade.requests(QStringLiteral("CTeRecepcaoEventoV4")), 0);
    // The pointer is empty in the native run, where there is no server to ask.
    if (servidor) {
        EXPECT_EQ(servidor->count(QStringLiteral("cte"), QStringLiteral("cancela")), 0);
    }
}

// The trip's invoicing undone, the same in both windows: asked, then the package per ticked CTe; a user
// without the right is refused first.
TEST_P(PassagemAverbacao, UndoingATripsInvoicingAsksAndCallsThePackagePerTickedCte)
{
    // Replaces the package's procedure with one that writes down its arguments, so the calls can
    // be read back. SECURITY DEFINER lets it write to the table whoever calls it, and the TRUNCATE
    // clears the rows of the other window's run.
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS demonstracao.teste_desfaturar (viagem bigint, cte bigint);"
                        "TRUNCATE demonstracao.teste_desfaturar;"
                        "CREATE OR REPLACE PROCEDURE pkg_cte.desfaturar_cte(p_id_viagem numeric, p_id_cte numeric)"
                        " LANGUAGE plpgsql SECURITY DEFINER AS $$ BEGIN INSERT INTO demonstracao.teste_desfaturar"
                        " VALUES (p_id_viagem, p_id_cte); END $$"));
    const int a = copia(), b = copia();
    // Trip 97950 gets both CTes as its orders. Their own id_cte_viagem_pedido is emptied first, so
    // that they hang on this trip alone.
    exec(QStringLiteral("INSERT INTO talmo_fis.cte_viagem (id_cte_viagem, codigo_empresa, emitente_id_entidade)"
                        " SELECT 97950, 1, emitente_id_entidade FROM talmo_fis.cte WHERE id_cte = %1;"
                        "UPDATE talmo_fis.cte SET id_cte_viagem_pedido = NULL WHERE id_cte IN (%1, %2);"
                        "INSERT INTO talmo_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, id_cte) VALUES"
                        " (97951, 97950, %1), (97952, 97950, %2)")
             .arg(a)
             .arg(b));
    // Opens the trip window once and lets the callback act in it. The form's handler is registered
    // first because gerenciarViagem returns only after the window has closed.
    const auto desfaz = [&](const std::function<void(TF_eDoc_Base&)>& look) {
        // The list is emptied before the trip is added, so an id left by an earlier call cannot
        // bring in another trip.
        frame::LimpaClausulaIn(14);
        frame::InsereClausulaIn(14, 97950);
        session->modal.once(GetParam() == Janela::Nativa ? "TF_eDoc_Nativo" : "TF_eDoc", [&](ui::Form& f) {
            auto& w = dynamic_cast<TF_eDoc_Base&>(f);
            EXPECT_EQ(w.PageControl1->activePage(), w.TabSheetViagem);
            // Everything is ticked on entry; a callback that needs another selection changes it
            // itself.
            w.b_SelecionarTodosClick();
            look(w);
            w.B_SairClick();
        });
        // The factory picks the window from company 1's settings, which SetUp wrote to match the
        // parameter.
        edoc::criarGerenciadorEdoc(1)->gerenciarViagem();
        EXPECT_EQ(session->dialogs.pending(), 0);
    };
    desfaz([&](TF_eDoc_Base& w) {
        // Nothing ticked: the CTe's words, nothing asked.
        w.b_DesmarcarTodosClick();
        session->dialogs.answer(ui::mrOk, QStringLiteral("Selecione um CTe para prosseguir!"));
        ui::testing::click(w.btnDesfazerFaturamentoCTe);
        w.b_SelecionarTodosClick();
        // Answering no must leave the table empty, which is checked before the second click.
        session->dialogs.answer(ui::mrNo, QStringLiteral("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?"));
        ui::testing::click(w.btnDesfazerFaturamentoCTe);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM demonstracao.teste_desfaturar")), QStringLiteral("0"));
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja desfazer o faturamento"))
            .answer(ui::mrOk, QStringLiteral("Processamento Concluído!"));
        ui::testing::click(w.btnDesfazerFaturamentoCTe);
        // The button has to be usable again once the run is over.
        EXPECT_TRUE(w.btnDesfazerFaturamentoCTe->enabled());
    });
    // One call per ticked CTe, each with the trip's id first. With CTes 501 and 502 the text would
    // be "97950:501,97950:502".
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(viagem || ':' || cte, ',' ORDER BY cte) FROM demonstracao.teste_desfaturar")),
              QStringLiteral("97950:%1,97950:%2").arg(a).arg(b));
    // The table is emptied so that the later count speaks of the refused attempt alone. The right
    // is taken from the current database user by setting it to 0.
    exec(QStringLiteral("TRUNCATE demonstracao.teste_desfaturar;"
                        "UPDATE talmo_rh.funcionario SET cte_permitir_faturar = 0 WHERE upper(username) = upper(session_user)"));
    desfaz([&](TF_eDoc_Base& w) {
        // The refusal is the first box: no question is queued, so asking before checking the right
        // would show up here.
        session->dialogs.answer(ui::mrOk, QStringLiteral("não tem Permissão para Manifestar um CTe"));
        ui::testing::click(w.btnDesfazerFaturamentoCTe);
    });
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM demonstracao.teste_desfaturar")), QStringLiteral("0"));
    // The right goes back to null, which let the first run through, and the trip's orders are
    // deleted before the trip they point to.
    exec(QStringLiteral("UPDATE talmo_rh.funcionario SET cte_permitir_faturar = NULL WHERE upper(username) = upper(session_user);"
                        "DELETE FROM talmo_fis.cte_viagem_pedido WHERE id_cte_viagem = 97950;"
                        "DELETE FROM talmo_fis.cte_viagem WHERE id_cte_viagem = 97950"));
}

// Runs each test of the suite twice, once per window; without an instantiation GoogleTest would
// not run them at all.
INSTANTIATE_TEST_SUITE_P(Janelas, PassagemAverbacao, ::testing::Values(Janela::Nativa, Janela::Servidor), nomeJanela);

// The server's send runs the pass with the status query, and the list shows the new states after it.
class PassagemAverbacaoServidor : public PassagemAverbacao { };

// In a suite of its own because it uses servidor, which is empty in the native run. Nothing clicks
// the endorsement button here: the send alone has to lead to it.
TEST_P(PassagemAverbacaoServidor, AfterASendTheEndorsementRunsAndTheListShowsTheNewStates)
{
    const int id = copia();
    // Replaces the copy's insurance rows with a single pending one, so one call to the insurer is
    // the right count.
    exec(QStringLiteral("DELETE FROM talmo_fis.cte_seguro WHERE id_cte = %1;"
                        "INSERT INTO talmo_fis.cte_seguro (id_cte_seguro, id_cte, responsavel_seguro, id_seguradora,"
                        " situacao_averbacao) VALUES (%1, %1, 4, 1, 'P')")
             .arg(id));
    // The server authorises this key, which the pass needs: a CTe that is not authorised would be
    // left out.
    servidor->setOutcome(QStringLiteral("cte"), chave(id), Outcome::authorised());
    // Declared outside the callback because the query it is read from belongs to the window.
    QString naLista;
    naJanela({id}, [&](TF_eDoc_Base& w) {
        ui::testing::click(w.btnEnvia);
        EXPECT_FALSE(linha(w, QStringLiteral(" Averbado com Sucesso!")).first.isEmpty()) << todas(w).toStdString();
        // Reads the list as the user sees it after the send, not the table, so a list that was not
        // refreshed would fail here.
        db::Query* q = w.consultaAtiva();
        for (q->first(); !q->eof(); q->next())
            if (q->fieldByName(QStringLiteral("ID_CTE")).asInteger() == id)
                naLista = q->fieldByName(QStringLiteral("SITUACAO")).asString();
    });
    EXPECT_EQ(naLista, QStringLiteral("A"));
    EXPECT_EQ(seguro(id, "situacao_averbacao"), QStringLiteral("A"));
    // Exactly one call: the pass after the send and the later status query must not endorse the
    // same CTe twice.
    EXPECT_EQ(insurer.callCount(chave(id)), 1);
}

// Limited to the server window; the class inherits the parameter, so SetUp still chooses its peer
// by it.
INSTANTIATE_TEST_SUITE_P(Janela, PassagemAverbacaoServidor, ::testing::Values(Janela::Servidor), nomeJanela);
