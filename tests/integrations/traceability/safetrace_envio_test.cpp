// The traceability export of the demo's shipments through the library's stand-in (DLLSafeTrace.so, built from
// tests/peers/safetrace_library) and the fake SafeTrace service: what is stored, sent and answered, the
// shipment's state, the failure notice, and the library's own failures.
#include "integrations/traceability/safetrace_envio.h"
#include "integrations/traceability/safetrace_mensagem.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/scripted_dialogs.h"
#include "tests/integrations/data_base_suite.h"
#include "tests/peers/fake_safetrace_service.h"
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <thread>
#include <gtest/gtest.h>

namespace safetraceenviotest {

using namespace integrations::safetrace;
using Resposta = peers::FakeSafeTraceService::Answer;

// The fake service checks these credentials and SetUp writes them to the settings. TearDown
// repeats them as literals in its SQL, so a change here must be made there too.
const QString kUsuario = QStringLiteral("safetrace.demo");
const QString kSenha = QStringLiteral("Rastro-Demo-47");

class SafeTraceEnvio : public integrationstest::DataBaseSuite {
protected:
    // This static function hides the base class's one, which therefore has to be called by name.
    // The demo data is loaded once for the suite, so a test that changes a customer, farm or
    // template row has to put it back itself.
    static void SetUpTestSuite()
    {
        DataBaseSuite::SetUpTestSuite();
        integrationstest::carregarDemo("470_integracao_rastreabilidade.sql",
                                       QStringLiteral("SELECT count(*) FROM talmo_ven.pedido WHERE sequencial_pedido = 4701"));
    }
    // Some tests call SetUp and TearDown themselves for each case of a table, on top of the
    // framework's own calls. Both must therefore stand being run twice in a row on the same
    // fixture.
    void SetUp() override
    {
        fake_ = std::make_unique<peers::FakeSafeTraceService>(kUsuario, kSenha);
        // The stall has to outlast the library's time-out, which the stall cases lower through
        // DLLSAFETRACE_TEMPO_RESPOSTA. A shorter stall would let the answer arrive and the failure
        // would not occur.
        fake_->setStall(std::chrono::milliseconds(4000));
        // QFile::copy does not overwrite, so a copy left by an earlier case in the same folder
        // must go first. This also undoes a case that replaced the library with another file.
        QFile::remove(biblioteca());
        ASSERT_TRUE(QFile::copy(QStringLiteral(CTE_DLL_SAFETRACE), biblioteca()));
        pastaBibliotecaSafeTrace() = pasta_.path();
        // The send records are deleted along with the stored texts, since an order recorded as
        // taken would not be posted again. The blanks around the user and the password are
        // deliberate: the fake knows them without blanks, so a send succeeds only if they are
        // trimmed.
        tests::execSql(QStringLiteral(
            "DELETE FROM talmo_ven.safetrace; DELETE FROM talmo_ven.safetrace_pedido;"
            "DELETE FROM talmo.notificacao WHERE tabela = 'TALMO_VEN.SAFETRACE';"
            "DELETE FROM talmo_mat.integracao_registro_envio WHERE servico = 'SafeTrace pedido';"
            "UPDATE talmo_ven.parametros SET integra_safe_trace = 1, url_safe_trace = '%1', usuario_safe_trace = ' %2 ',"
            " senha_safe_trace = '%3 ', destinatario_safe_trace = 'qualidade@frigorifico.demo', id_auto_texto_safe_trace = 4701"
            " WHERE codigo_empresa = 1")
                           .arg(fake_->address(), kUsuario, kSenha));
        // A dialog no test has scripted becomes a test failure that shows its text.
        dialogs_.onUnexpected = [](const QString& p) { ADD_FAILURE() << p.toStdString(); };
        ui::Application::instance().setDialogs(&dialogs_);
    }
    void TearDown() override
    {
        // A scripted answer that was not used means an expected dialog did not appear.
        EXPECT_EQ(dialogs_.pending(), 0);
        // dialogs_ is a member of the fixture, so the application must let go of the pointer
        // before the fixture is destroyed.
        ui::Application::instance().setDialogs(nullptr);
        pastaBibliotecaSafeTrace().clear();
        fake_.reset();
        // The settings row outlives the fixture, while the fake's address and the padded
        // credentials mean nothing once the fake is gone.
        tests::execSql(QStringLiteral("UPDATE talmo_ven.parametros SET url_safe_trace = 'http://127.0.0.1:8093/LeitorCarnesWS',"
                                      " usuario_safe_trace = 'safetrace.demo', senha_safe_trace = 'Rastro-Demo-47'"
                                      " WHERE codigo_empresa = 1"));
    }

public:
    // Public, like fake_, because the lambdas of the library failure table reach it through a
    // SafeTraceEnvio reference, which protected access would not allow.
    QString biblioteca() const { return pasta_.filePath(QStringLiteral("DLLSafeTrace.so")); }

protected:
    // Turns the outcome into one comparable text: the exception's message, or OK when nothing was
    // thrown. That OK does not prove that anything was posted; a company that does not integrate
    // gives it too.
    static QString enviar(double romaneio)
    {
        try {
            QString xml;
            EnviarSafeTrace(xml, true, 1, romaneio);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("OK");
    }
    static QString valor(const QString& sql) { return tests::queryValue(sql); }
    // One entry per request in order of arrival, as order number and HTTP status, such as
    // 4701:200. Status 0 marks a request that got no answer.
    QStringList pedidosRecebidos() const
    {
        QStringList r;
        for (const peers::SafeTraceRequest& q : fake_->requests())
            r << q.numeroPedido + u':' + QString::number(q.status);
        return r;
    }
    static QString registro(int pedido)
    {
        return valor(QStringLiteral("SELECT situacao FROM talmo_mat.integracao_registro_envio"
                                    " WHERE servico = 'SafeTrace pedido' AND chave = '%1'").arg(pedido));
    }
    // The argument is pasted into the SELECT list, so it may be a whole SQL expression as well as
    // a column name. An empty result for id_notificacao is how the tests see that no notice was
    // made.
    static QString notificacao(const char* coluna)
    {
        return valor(QStringLiteral("SELECT %1 FROM talmo.notificacao WHERE tabela = 'TALMO_VEN.SAFETRACE'").arg(QLatin1String(coluna)));
    }

    QTemporaryDir pasta_;
    ui::testing::ScriptedDialogs dialogs_;

public:
    std::unique_ptr<peers::FakeSafeTraceService> fake_;
};

// Both orders built and stored; the branch's (active only through its head office) finds no message to send and
// counts as sent; the stored text goes line by line with CRLF and the trimmed credentials.
TEST_F(SafeTraceEnvio, TheShipmentsOrdersAreStoredAndTheActiveCustomersOrderSent)
{
    EXPECT_EQ(enviar(4701), QStringLiteral("OK"));
    EXPECT_EQ(pedidosRecebidos(), QStringList{QStringLiteral("4701:200")});
    // The state, the manual flag and two booleans are joined into one text: E, 0, true, true. In
    // SQL a NULL in any part makes the whole text NULL, so this also fails when a column was left
    // unset.
    EXPECT_EQ(valor(QStringLiteral("SELECT situacao || enviado_manual || (data_envio IS NOT NULL) || (usuario_envio = session_user)"
                                   " FROM talmo_ven.safetrace WHERE sequencial_romaneio = 4701")),
              QStringLiteral("E0truetrue"));
    // Order 4702 carries the sent state although the fake received only 4701.
    EXPECT_EQ(valor(QStringLiteral("SELECT string_agg(sequencial_pedido || situacao || enviado_manual, ',' ORDER BY sequencial_pedido)"
                                   " FROM talmo_ven.safetrace_pedido")),
              QStringLiteral("4701E0,4702E0"));
    QString pedido = valor(QStringLiteral("SELECT xml_remessa FROM talmo_ven.safetrace_pedido WHERE sequencial_pedido = 4701"));
    EXPECT_TRUE(pedido.startsWith(QStringLiteral("<?xml version=\"1.0\"?>\n<pedido><tipoProteina>BOVINO</tipoProteina><numeroPedido>4701<")));
    const QString remessa = valor(QStringLiteral("SELECT xml_remessa FROM talmo_ven.safetrace WHERE sequencial_romaneio = 4701"));
    EXPECT_TRUE(remessa.contains(QStringLiteral("<pedidos><pedido>")));
    EXPECT_TRUE(remessa.contains(QStringLiteral("<numeroPedido>4702</numeroPedido>")));

    const peers::SafeTraceRequest r = fake_->requests().at(0);
    EXPECT_EQ(r.authorization, QStringLiteral("Basic ") + QString::fromLatin1((kUsuario + u':' + kSenha).toUtf8().toBase64()));
    // QString::replace changes pedido in place, which is why it is not const. The expected body is
    // the stored text with CRLF for each line feed, in Latin-1, plus one closing CRLF.
    const QByteArray esperado = pedido.replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toLatin1() + "\r\n";
    EXPECT_EQ(r.body, esperado);
    EXPECT_TRUE(notificacao("id_notificacao").isEmpty());
}

TEST_F(SafeTraceEnvio, TheLibraryIsTheOneTheInstallationNamesElseTheProgramsFolders)
{
    // SetUp's folder override has to go, or the installation's setting would not be what decides.
    pastaBibliotecaSafeTrace().clear();
    integrationstest::AjustesInstalacao ajustes;
    // Named by the installation: that file, wherever it is.
    ajustes.escrever("[SafeTrace]\nLibrary=" + biblioteca().toUtf8() + "\n");
    EXPECT_EQ(enviar(4701), QStringLiteral("OK"));
    EXPECT_EQ(pedidosRecebidos(), QStringList{QStringLiteral("4701:200")});
    // Not named: the program's folder, where no stand-in is built.
    ajustes.escrever();
    // Order 4701 was taken by the first send. Without this clean-up the second send would have
    // nothing to post, and the search for the library would not be put to the test.
    tests::execSql(QStringLiteral("DELETE FROM talmo_ven.safetrace; DELETE FROM talmo_ven.safetrace_pedido;"
                                  " DELETE FROM talmo_mat.integracao_registro_envio WHERE servico = 'SafeTrace pedido';"));
    // A library in the program's folder would be found there and the failure expected next could
    // not happen, so the test stops here in that case.
    ASSERT_FALSE(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/DLLSafeTrace.so")));
    EXPECT_EQ(enviar(4701),
              QStringLiteral("Falha no envio do XML. Erro: DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique."));
}

TEST_F(SafeTraceEnvio, ACompanyThatDoesNotIntegrateReturnsAtOnceEvenWithoutSettings)
{
    // The address and credentials are emptied as well, so an OK shows that the integration flag is
    // looked at before the settings are checked.
    tests::execSql(QStringLiteral("UPDATE talmo_ven.parametros SET integra_safe_trace = 0, url_safe_trace = NULL,"
                                  " usuario_safe_trace = NULL, senha_safe_trace = NULL WHERE codigo_empresa = 1"));
    EXPECT_EQ(enviar(4701), QStringLiteral("OK"));
    EXPECT_TRUE(fake_->requests().empty());
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM talmo_ven.safetrace_pedido")), QStringLiteral("0"));
    // TearDown restores the address and credentials but not this flag.
    tests::execSql(QStringLiteral("UPDATE talmo_ven.parametros SET integra_safe_trace = 1 WHERE codigo_empresa = 1"));
}

TEST_F(SafeTraceEnvio, EachMissingSettingIsRefusedInOrderBeforeAnyOrder)
{
    struct Caso {
        const char* limpa;
        const char* mensagem;
    };
    // The first three cases clear the setting under test and the one checked after it, so the
    // message proves the order: with address and user both gone, the address is the one reported.
    // The empty strings and the NULLs among them both count as not set.
    const Caso casos[] = {
        {"url_safe_trace = '', usuario_safe_trace = NULL", "URL do webservice não está parametrizado!"},
        {"usuario_safe_trace = NULL, senha_safe_trace = NULL", "O Usuário do webservice não está parametrizado!"},
        {"senha_safe_trace = '', destinatario_safe_trace = NULL", "A Senha do webservice não está parametrizado!"},
        {"destinatario_safe_trace = NULL",
         "O email do destinatário de Notificação em caso de falha de envio/estrutura não está parametrizado!"},
    };
    for (const Caso& c : casos) {
        // Gives the case a full set of settings again; otherwise the address cleared by the first
        // case would be reported in the later ones.
        SetUp();
        tests::execSql(QStringLiteral("UPDATE talmo_ven.parametros SET %1 WHERE codigo_empresa = 1").arg(QString::fromUtf8(c.limpa)));
        EXPECT_EQ(enviar(4701), QString::fromUtf8(c.mensagem));
        // Nothing posted, stored or notified: the refusal comes before the shipment is touched.
        EXPECT_TRUE(fake_->requests().empty());
        EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM talmo_ven.safetrace")), QStringLiteral("0"));
        EXPECT_TRUE(notificacao("id_notificacao").isEmpty());
        TearDown();
    }
}

TEST_F(SafeTraceEnvio, AShipmentWithoutOrdersOfActiveCustomersStoresAndSendsNothing)
{
    tests::execSql(QStringLiteral("UPDATE talmo_fin.cliente SET ativo_safe_trace = 0 WHERE codigo_cliente = 4701"));
    // The result is kept and the customer made active again before the checks, because the demo
    // rows are shared with the other tests.
    const QString r = enviar(4703);
    tests::execSql(QStringLiteral("UPDATE talmo_fin.cliente SET ativo_safe_trace = 1 WHERE codigo_cliente = 4701"));
    EXPECT_EQ(r, QStringLiteral("OK"));
    EXPECT_TRUE(fake_->requests().empty());
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM talmo_ven.safetrace")), QStringLiteral("0"));
}

// "falha" in lower case stops the shipment at that order: pending state, the notice with the answer and the
// template's two placeholders replaced; the later order is not sent; the password appears nowhere.
TEST_F(SafeTraceEnvio, AFailureAnswerLeavesTheShipmentPendingNotifiesAndStops)
{
    fake_->setAnswers(QStringLiteral("4703"), {Resposta::Falha});
    const QString resposta = QStringLiteral("falha no processamento do pedido 4703: lote de abate não cadastrado");
    // The raised text is built from three parts: the fixed prefix, the service's answer unchanged,
    // and the number of the order that failed.
    EXPECT_EQ(enviar(4702), QStringLiteral("Falha no envio do XML. Erro: ") + resposta + QStringLiteral(" Pedido: 4703"));
    EXPECT_EQ(pedidosRecebidos(), QStringList{QStringLiteral("4703:200")});
    EXPECT_EQ(valor(QStringLiteral("SELECT situacao || (data_envio IS NULL) FROM talmo_ven.safetrace WHERE sequencial_romaneio = 4702")),
              QStringLiteral("Ptrue"));
    // The template text ends in "Resposta: " and the answer is added after it. Its two
    // placeholders differ in case, so both being replaced by 4702 shows that case does not matter.
    EXPECT_EQ(notificacao("mensagem"),
              QStringLiteral("O romaneio 4702 não foi recebido pela Safe Trace; reenvie o romaneio 4702. Resposta: ") + resposta);
    EXPECT_EQ(notificacao("assunto"), QStringLiteral("Safe Trace: falha no romaneio"));
    EXPECT_EQ(notificacao("destinatario || '|' || remetente || '|' || tipo || enviado || '|' || codigo_empresa || '|' || id_processo_notificacao"),
              QStringLiteral("qualidade@frigorifico.demo|rastreabilidade@frigorifico.demo|E0|1|4701"));
    // The notice's key is the id of the stored shipment row, not the shipment number.
    EXPECT_EQ(notificacao("chave"), valor(QStringLiteral("SELECT id_safetrace FROM talmo_ven.safetrace WHERE sequencial_romaneio = 4702")));
    // A boolean selected alone comes back as t, while one joined to text with || reads true, as in
    // the state check above.
    EXPECT_EQ(notificacao("data_criacao::date = current_date"), QStringLiteral("t"));
    // The join pairs the notices with the shipment and order rows, so a single LIKE searches all
    // three texts for the password.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM talmo.notificacao n, talmo_ven.safetrace s, talmo_ven.safetrace_pedido p"
                                   " WHERE n.mensagem || s.xml_remessa || p.xml_remessa LIKE '%Rastro-Demo-47%'")),
              QStringLiteral("0"));
}

// Without a template text the default message, and the default subject.
TEST_F(SafeTraceEnvio, TheDefaultNoticeWhenTheTemplateHasNoTexts)
{
    tests::execSql(QStringLiteral("UPDATE talmo.auto_texto SET mensagem = NULL, assunto = NULL WHERE id_auto_texto = 4701"));
    fake_->setAnswers(QStringLiteral("4701"), {Resposta::Falha});
    enviar(4701);
    // Puts the demo template back word for word, with both spellings of the placeholder, since the
    // failure test above depends on them.
    tests::execSql(QStringLiteral("UPDATE talmo.auto_texto SET mensagem = 'O romaneio <SEQUENCIAL_ROMANEIO> não foi recebido"
                                  " pela Safe Trace; reenvie o romaneio <sequencial_romaneio>. Resposta: ',"
                                  " assunto = 'Safe Trace: falha no romaneio' WHERE id_auto_texto = 4701"));
    // The default message has no blank between its full stop and the answer, and the comparison is
    // exact.
    EXPECT_EQ(notificacao("mensagem"), QStringLiteral("Falha ao enviar o XML de Integração Safe Trace para o romanenio 4701."
                                                      "falha no processamento do pedido 4701: lote de abate não cadastrado"));
    EXPECT_EQ(notificacao("assunto"), QStringLiteral("Falha envio/estrutura Integração Safe Trace"));
}

// Two stored rows of one order (both stored again by the export): each goes while the service has not taken
// the order and the answers are joined; once it took the order, the other row and a later send post nothing.
TEST_F(SafeTraceEnvio, TwoStoredRowsOfAnOrderAreJoinedAndATakenOrderIsNotPostedAgain)
{
    tests::execSql(QStringLiteral("INSERT INTO talmo_ven.safetrace_pedido (id_safetrace_pedido, sequencial_pedido, xml_remessa,"
                                  " situacao, enviado_manual) VALUES (-1, 4701, '<pedido><numeroPedido>4701</numeroPedido></pedido>', 'E', 0),"
                                  " (-2, 4701, '<pedido><numeroPedido>4701</numeroPedido></pedido>', 'E', 0)"));
    // The scripted answers are used up in order: the first row's post gets the failure, the second
    // row's post gets OK.
    fake_->setAnswers(QStringLiteral("4701"), {Resposta::Falha, Resposta::Ok});
    EXPECT_EQ(EnviarXMLSafeTrace(fake_->address(), kUsuario, kSenha, 4701, 4701),
              QStringLiteral("falha no processamento do pedido 4701: lote de abate não cadastrado, OK"));
    // Both rows now report OK without a post. The record for order 4701 decides this, not the
    // state of the single row.
    EXPECT_EQ(EnviarXMLSafeTrace(fake_->address(), kUsuario, kSenha, 4701, 4701), QStringLiteral("OK, OK"));
    EXPECT_EQ(enviar(4701), QStringLiteral("OK"));
    // Still the two posts of the first call: neither the repeated call nor the full export added
    // one.
    EXPECT_EQ(pedidosRecebidos(), (QStringList{"4701:200", "4701:200"}));
    EXPECT_EQ(registro(4701), QStringLiteral("respondido"));
    // The export rewrote both rows with the same new text, which gives one distinct text in two
    // rows.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(DISTINCT xml_remessa) || '/' || count(*) FROM talmo_ven.safetrace_pedido"
                                   " WHERE sequencial_pedido = 4701")),
              QStringLiteral("1/2"));
}

// The answer is lost after the service took the order (a dropped connection, a stall past the library's
// time-out): the shipment fails and the record waits for its answer; the next send posts once more, the
// service says it holds the order, and that settles the record: the service holds the order once.
TEST_F(SafeTraceEnvio, ALostAnswerIsSettledByTheServicesRefusalOfTheOrderItHolds)
{
    struct Caso {
        const char* nome;
        Resposta resposta;
    };
    for (const Caso& c : {Caso{"drop", Resposta::Drop}, Caso{"stall", Resposta::Stall}}) {
        SetUp();
        // Needed for the stall case; a dropped connection fails without waiting for the time-out.
        qputenv("DLLSAFETRACE_TEMPO_RESPOSTA", "1");
        fake_->setAnswers(QStringLiteral("4701"), {c.resposta});
        EXPECT_TRUE(enviar(4701).startsWith(QStringLiteral("Falha no envio do XML. Erro: FALHA: "))) << c.nome;
        // Removed before the second send, so that one runs with the library's usual time-out.
        qunsetenv("DLLSAFETRACE_TEMPO_RESPOSTA");
        // The record keeps "sent, no answer" apart from a refusal. This is what later lets the
        // service's "already received" count as success.
        EXPECT_EQ(registro(4701), QStringLiteral("enviado, sem resposta")) << c.nome;
        EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM talmo_ven.safetrace WHERE sequencial_romaneio = 4701")), QStringLiteral("P"))
            << c.nome;
        // The fake took the order before the answer was lost, so the next post is bound to meet a
        // duplicate.
        EXPECT_TRUE(fake_->holds(QStringLiteral("4701"))) << c.nome;

        EXPECT_EQ(enviar(4701), QStringLiteral("OK")) << c.nome;
        // The first post has no status, the second is refused with 409. That refusal still ends in
        // OK for the shipment, because the record was waiting for an answer.
        EXPECT_EQ(pedidosRecebidos(), (QStringList{"4701:0", "4701:409"})) << c.nome;
        EXPECT_EQ(fake_->held(), std::vector<QString>{QStringLiteral("4701")}) << c.nome;
        EXPECT_EQ(registro(4701), QStringLiteral("conciliado")) << c.nome;
        EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM talmo_ven.safetrace WHERE sequencial_romaneio = 4701")), QStringLiteral("E"))
            << c.nome;
        TearDown();
    }
}

// What the stand-in refuses, as the real service does: an order without its number, an order it holds, a body
// that is no order. A refused order is not held; an order refused with "falha" may go again.
TEST_F(SafeTraceEnvio, TheStandInRefusesWhatTheServiceRefuses)
{
    fake_->setAnswers(QStringLiteral("9"), {Resposta::Falha, Resposta::Ok});
    struct Caso {
        QString xml, resposta;
        int status;
    };
    // The order of the rows matters, since one fake serves them all. The unclosed order 9 is
    // refused with 400 and uses up no scripted answer, so the next two rows get the failure and
    // then OK. The last row has a different body but the same number and is refused with 409: the
    // service tells orders apart by number, not by text.
    const Caso casos[] = {
        {QStringLiteral("<pedido/>"), QStringLiteral("FALHA: estrutura inválida: numeroPedido ausente"), 400},
        {QStringLiteral("<pedido><numeroPedido> </numeroPedido></pedido>"), QStringLiteral("FALHA: estrutura inválida: numeroPedido ausente"), 400},
        {QStringLiteral("<romaneio/>"), QStringLiteral("FALHA: estrutura inválida"), 400},
        {QStringLiteral("<pedido><numeroPedido>9</numeroPedido>"), QStringLiteral("FALHA: estrutura inválida"), 400},
        {QStringLiteral("<pedido><numeroPedido>9</numeroPedido></pedido>"),
         QStringLiteral("falha no processamento do pedido 9: lote de abate não cadastrado"), 200},
        {QStringLiteral("<pedido><numeroPedido>9</numeroPedido></pedido>"), QStringLiteral("OK"), 200},
        {QStringLiteral("<pedido><numeroPedido>9</numeroPedido><outro/></pedido>"), QStringLiteral("FALHA: pedido 9 já recebido"), 409},
    };
    for (const Caso& c : casos) {
        // Clears only the list of requests. Held orders and unused answers stay, and the later
        // rows rely on them.
        fake_->clearRequests();
        // Calls the library directly, without stored rows or send records, so each row of the
        // table leads to exactly one post.
        EXPECT_EQ(ExecutarEnvioXMLSafeTrace(fake_->address(), c.xml, kUsuario, kSenha), c.resposta) << c.xml.toStdString();
        ASSERT_EQ(fake_->requests().size(), 1u) << c.xml.toStdString();
        EXPECT_EQ(fake_->requests()[0].status, c.status) << c.xml.toStdString();
    }
    EXPECT_EQ(fake_->held(), std::vector<QString>{QStringLiteral("9")});
}

// The library itself: missing, not loadable, without the export, and its own failures (wrong credentials at the
// service, a stalled answer bounded by its time-out).
TEST_F(SafeTraceEnvio, TheLibrarysFailuresStopTheShipmentWithItsText)
{
    // prepara spoils one thing after SetUp and receives the fixture as its argument. Despite its
    // name, inicio is searched for anywhere after the common prefix, because the loader's message
    // for the text file begins with a path that changes from run to run.
    struct Caso {
        const char* nome;
        std::function<void(SafeTraceEnvio&)> prepara;
        QString inicio;
    };
    const Caso casos[] = {
        {"missing", [](SafeTraceEnvio& t) { QFile::remove(t.biblioteca()); },
         QStringLiteral("DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique.")},
        {"text file",
         [](SafeTraceEnvio& t) {
             // The file exists, so the search for the library succeeds and it is the loading that
             // fails.
             QFile::remove(t.biblioteca());
             QFile f(t.biblioteca());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("não é uma biblioteca\n");
         },
         QStringLiteral("/DLLSafeTrace.so: ")},
        {"no export",
         [](SafeTraceEnvio& t) {
             QFile::remove(t.biblioteca());
             // a loadable library of the build without the export
             ASSERT_TRUE(QFile::copy(QStringLiteral(CTE_BINARY_DIR "/lib/libcobrebemx-demo.so"), t.biblioteca()));
         },
         QStringLiteral("Falha na comunicação com o WebService Safe Trace envioXML not found in ")},
        {"credentials",
         [](SafeTraceEnvio&) {
             // Only the settings get the other password. The fake keeps the original, so it is the
             // service that refuses the login, and the text names the order.
             tests::execSql(QStringLiteral("UPDATE talmo_ven.parametros SET senha_safe_trace = 'outra' WHERE codigo_empresa = 1"));
         },
         QStringLiteral("FALHA: usuário ou senha inválidos Pedido: 4701")},
        {"stall",
         [](SafeTraceEnvio& t) {
             qputenv("DLLSAFETRACE_TEMPO_RESPOSTA", "1");
             t.fake_->setAnswers(QStringLiteral("4701"), {Resposta::Stall});
         },
         QStringLiteral("FALHA: tempo esgotado Pedido: 4701")},
    };
    for (const Caso& c : casos) {
        SetUp();
        c.prepara(*this);
        const QString r = enviar(4701);
        // Unset after each case, whether or not it was set, so the short time-out does not reach
        // later cases or tests.
        qunsetenv("DLLSAFETRACE_TEMPO_RESPOSTA");
        const QString prefixo = QStringLiteral("Falha no envio do XML. Erro: ");
        EXPECT_TRUE(r.startsWith(prefixo) && r.mid(prefixo.size()).contains(c.inicio)) << c.nome << ": " << r.toStdString();
        EXPECT_FALSE(r.contains(kSenha)) << c.nome;
        // The shipment is stored before the library is needed, so even a library that is not there
        // leaves a pending row that can be sent again.
        EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM talmo_ven.safetrace WHERE sequencial_romaneio = 4701")), QStringLiteral("P"))
            << c.nome;
        EXPECT_FALSE(notificacao("id_notificacao").isEmpty()) << c.nome;
        TearDown();
    }
}

// A refused notice insert shows its error box (OK) and the send's failure is still raised.
TEST_F(SafeTraceEnvio, ARefusedNoticeShowsAnErrorBoxAndTheFailureIsStillRaised)
{
    // The trigger makes the database reject any new notice, while the shipment's own tables go on
    // working.
    tests::execSql(QStringLiteral(
        "CREATE FUNCTION recusa_notificacao_teste() RETURNS trigger LANGUAGE plpgsql AS"
        " $$ BEGIN RAISE EXCEPTION 'fila de notificações fechada'; END $$;"
        "CREATE TRIGGER tr_recusa_notificacao_teste BEFORE INSERT ON talmo.notificacao"
        " FOR EACH ROW EXECUTE FUNCTION recusa_notificacao_teste()"));
    fake_->setAnswers(QStringLiteral("4701"), {Resposta::Falha});
    // Has to be scripted before the send, because an unscripted dialog is reported as a failure by
    // the handler set in SetUp.
    dialogs_.answer(ui::mrOk, QStringLiteral("Erro ao gerar Notificação. Erro: "));
    const QString r = enviar(4701);
    // Dropped straight after the send and before any check, since a trigger left behind would
    // block the notices of the tests that follow.
    tests::execSql(QStringLiteral("DROP TRIGGER tr_recusa_notificacao_teste ON talmo.notificacao;"
                                  "DROP FUNCTION recusa_notificacao_teste()"));
    EXPECT_TRUE(r.startsWith(QStringLiteral("Falha no envio do XML. Erro: falha no processamento"))) << r.toStdString();
    // An ASSERT, because the checks below index the first dialog.
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].kind, ui::MsgKind::Error);
    EXPECT_EQ(dialogs_.shown()[0].buttons, ui::mbOK);
    EXPECT_TRUE(dialogs_.shown()[0].text.contains(QStringLiteral("fila de notificações fechada")));
    // The pending state is kept although the notice could not be stored.
    EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM talmo_ven.safetrace WHERE sequencial_romaneio = 4701")), QStringLiteral("P"));
}

// A character beyond Latin-1 reaches the service as a character reference, one within it as itself.
TEST_F(SafeTraceEnvio, TextsGoAsLatin1WithCharacterReferencesBeyondIt)
{
    // Ç and Ã exist in Latin-1 and the euro sign does not, so one name covers both cases.
    tests::execSql(QStringLiteral("UPDATE talmo_pec.propriedade_rural SET descricao = 'FAZENDA SANTA CONCEIÇÃO €' WHERE id_propriedade_rural = 4701"));
    const QString r = enviar(4701);
    tests::execSql(QStringLiteral("UPDATE talmo_pec.propriedade_rural SET descricao = 'FAZENDA SANTA CONCEIÇÃO' WHERE id_propriedade_rural = 4701"));
    EXPECT_EQ(r, QStringLiteral("OK"));
    ASSERT_EQ(fake_->requests().size(), 1u);
    const QByteArray corpo = fake_->requests()[0].body;
    // In Latin-1 Ç is the byte C7 and Ã is C3, while the euro sign, U+20AC, is 8364 in decimal.
    // The hex escape ends at the letter O, which is not a hex digit.
    EXPECT_TRUE(corpo.contains("<nomePropriedade>FAZENDA SANTA CONCEI\xC7\xC3O &#8364;</nomePropriedade>")) << corpo.left(400).toStdString();
    EXPECT_EQ(fake_->requests()[0].status, 200);
}

// Another station stores the same shipment first (its insert not yet committed): this one waits for it and
// updates that row, the shipment keeping one row.
TEST_F(SafeTraceEnvio, TwoStationsStoringOneShipmentKeepOneRow)
{
    // The transaction is left open on purpose: the row with id -1 exists but is not yet visible to
    // other connections.
    tests::execSql(QStringLiteral("BEGIN; INSERT INTO talmo_ven.safetrace (id_safetrace, sequencial_romaneio, xml_remessa, situacao,"
                                  " enviado_manual) VALUES (-1, 4703, '<outra estacao/>', 'E', 0)"));
    // The message is built before the thread starts, so storing is the only step that competes
    // with the open transaction.
    const auto mensagem = GerarRomaneioSafeTrace(4703, 0);
    QString falha;
    // An exception leaving a thread function would end the whole program, so its text is kept in
    // falha, which is read only after the join.
    std::thread estacao([&] {
        try {
            GravarXMLSafeTrace(*mensagem, 4703);
        } catch (const std::exception& e) {
            falha = QString::fromUtf8(e.what());
        }
    });
    // Gives the thread time to reach its insert and wait there. Should it be slower, it meets the
    // committed row instead and the result is the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tests::execSql(QStringLiteral("COMMIT"));
    estacao.join();
    EXPECT_TRUE(falha.isEmpty()) << falha.toStdString();
    // Id -1 shows that the other station's row survived, and order 4705 in its text shows that
    // this station's message replaced the first one.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) || ' ' || min(id_safetrace) || ' ' || (min(xml_remessa) LIKE '%<numeroPedido>4705<%')"
                                   " FROM talmo_ven.safetrace WHERE sequencial_romaneio = 4703")),
              QStringLiteral("1 -1 true"));
}

} // namespace safetraceenviotest
