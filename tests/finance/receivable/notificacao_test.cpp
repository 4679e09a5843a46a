// The e-mail notification queue: the address and variable rules, the rows and files written, the learned
// addresses under two stations, and the composer window as a user drives it.
#include "finance/api/notificacao.h"
#include "finance/receivable/tf_notify.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/mem_table.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/group_box.h"
#include "platform/ui/memo.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/finance_fixture.h"
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <chrono>
#include <thread>

using finance::TF_Notify;

// Tests the e-mail notification queue from its text rules up to the composer window. The first
// tests call static helpers for address checks, variable replacement and size texts, with no
// database. The others share a fixture that resets queue and addresses, and they either hand ready
// notifications straight to the form or let the form build them from entities and simulated
// clicks. Results are then read back from the database. Dialog answers and handlers for modal
// windows are registered before the action that opens them.
TEST(NotifyRules, EmailValido)
{
    // Each pair is an address and the expected verdict. Most refused ones spoil an otherwise good
    // address in one way, such as a dot beside the @ or at either end, an accent or a symbol. The
    // last filled entry shows that underscore and hyphen are accepted.
    const std::pair<const char*, bool> casos[] = {
        {"ab@cd.ef", true},        // 8 characters
        {"a@cd.ef", false},        // 7
        {"fulano@empresa.com.br", true},
        {"a@b@empresa.com", false},
        {"fulano@empresacom", false},
        {".fulano@empresa.com", false},
        {"fulano@empresa.com.", false},
        {"@fulano.empresa.com", false},
        {"fulano.empresa.com@", false},
        {"fulano@.empresa.com", false},
        {"fulano.@empresa.com", false},
        {"joão@empresa.com", false},
        {"JOÃO@empresa.com", false},
        {"ful*no@empresa.com", false},
        {"ful;no@empresa.com", false},
        {"ful:no@empresa.com", false},
        {"ful/no@empresa.com", false},
        {"ful\\no@empresa.com", false},
        {"ful|no@empresa.com", false},
        {"ful#no@empresa.com", false},
        {"ful(no@empresa.com", false},
        {"ful[no@empresa.com", false},
        {"ful{no@empresa.com", false},
        {"ful<no@empresa.com", false},
        {"ful+no@empresa.com", false},
        {"ful§no@empresa.com", false},
        {"fulªno@empresa.com", false},
        {"ful²no@empresa.com", false},
        {"ful´no@empresa.com", false},
        {"ful_no-x@empresa.com", true},
        {"", false},
    };
    // The accented letters and signs take several bytes each in the table, so the text is decoded
    // as UTF-8 before it is checked.
    for (const auto& [email, valido] : casos)
        EXPECT_EQ(TF_Notify::EmailValido(QString::fromUtf8(email)), valido) << email;
}

TEST(NotifyRules, SubstituiVariavelMensagem)
{
    // Order matters: <CLIENTE> is replaced first and brings in an <EMPRESA>, which the second tag
    // then replaces too. With the tags swapped, that inserted <EMPRESA> would stay in the text.
    const QList<finance::TTag> tags{{QStringLiteral("<CLIENTE>"), QStringLiteral("<CLIENTE> S/A <EMPRESA>")},
                                    {QStringLiteral("<EMPRESA>"), QStringLiteral("TRANSPORTES")}};
    // lower case found; the first replacement is not scanned again for its own variable, the later variable
    // sees it
    EXPECT_EQ(TF_Notify::SubstituiVariavelMensagem(tags, QStringLiteral("Caro <cliente>, <Empresa>.")),
              QStringLiteral("Caro <CLIENTE> S/A TRANSPORTES, TRANSPORTES."));
    // With no tags the text comes back unchanged, variables included.
    EXPECT_EQ(TF_Notify::SubstituiVariavelMensagem({}, QStringLiteral("<X>")), QStringLiteral("<X>"));
}

TEST(NotifyRules, TamanhoFormatado)
{
    // The unit changes only above 1024 of the smaller one, so 1024 stays "1024 bytes" and 1048576
    // is "1024 Kb", while 1536 / 1024 gives "1,5 Kb". At most two decimals appear in these cases,
    // rounded and with a comma: 1234567 / 1048576 is about 1.177, shown as "1,18 Mb".
    const std::pair<qint64, const char*> casos[] = {
        {512, "512 bytes"},          {1024, "1024 bytes"},        {1536, "1,5 Kb"},
        {1048576, "1024 Kb"},        {1572864, "1,5 Mb"},         {1073741824, "1024 Mb"},
        {3221225472LL, "3 Gb"},      {1234567, "1,18 Mb"},
    };
    for (const auto& [bytes, texto] : casos)
        EXPECT_EQ(TF_Notify::tamanhoFormatado(bytes), QString::fromUtf8(texto)) << bytes;
    // A file that does not exist gives -1, which cannot be confused with the size of an empty
    // file.
    EXPECT_EQ(TF_Notify::TamanhoArquivoBytes(QStringLiteral("/nao/existe/arquivo.pdf")), -1);
}

namespace {

// Keeps the process and template rows for the whole suite, but gives each test an empty queue, the
// same four addresses and its own temporary folder.
class NotificacaoTest : public TitulosTest {
protected:
    static void SetUpTestSuite()
    {
        static bool pronto = false;
        // Process 1 has a default sender and process 3 has none, so both forms of the sender list
        // can be checked. Each process owns one template, which lets the search test expect a
        // single row. The employee is tied to entity 203, whose address the composer tests expect
        // among the senders.
        TitulosTest::SetUpTestSuite(pronto, QStringLiteral(R"SQL(
INSERT INTO talmo.processo_notificacao (id_processo_notificacao, descricao, remetente_default) VALUES
  (1, 'Boleto', 'cobranca@empresaum.com.br'), (3, 'Avisos', NULL);
INSERT INTO talmo.auto_texto (id_auto_texto, assunto, mensagem, id_processo_notificacao) VALUES
  (7, 'Boleto <CLIENTE_RAZAO_SOCIAL>', 'Anexos: <LISTA_ANEXO>', 1), (8, 'Outro processo', 'x', 3);
UPDATE talmo_rh.funcionario SET id_entidade = 203 WHERE codigo_funcionario = 990101;
)SQL"));
    }

    void SetUp() override
    {
        TitulosTest::SetUp();
        // Entity 201 starts with three addresses, two of type 'FI' and one 'FA'; later counts and
        // the composer's starting addresses rest on this. The queue is emptied because the tests
        // read the whole table without a filter.
        exec(QStringLiteral("DELETE FROM talmo.notificacao; DELETE FROM talmo_ven.entidade_email;"
                            "INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email) VALUES"
                            " (201, 'FI', 'financeiro@boacarne.com.br'), (201, 'FA', 'nfe@boacarne.com.br'),"
                            " (201, 'FI', 'cobranca@boacarne.com.br'), (203, 'PE', 'usuario@empresaum.com.br');"));
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its folder.
        ASSERT_TRUE(pasta.isValid());
    }

    ui::FormPtr<TF_Notify> composer()
    {
        // The cast down from the general window type is unchecked: the creation object has to
        // produce a TF_Notify. The returned pointer owns the form.
        return ui::FormPtr<TF_Notify>(
            static_cast<TF_Notify*>(&finance::notifyCreation().create(nullptr)->window()));
    }

    QString arquivo(const QString& nome, const QByteArray& bytes)
    {
        // The parent folder is created first, so a name such as "outra/boleto.pdf" works and two
        // files can share a base name.
        QDir().mkpath(QFileInfo(pasta.filePath(nome)).path());
        QFile f(pasta.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The file object closes, and so flushes, when the method returns; the caller can read the
        // full contents from the path at once.
        return pasta.filePath(nome);
    }

    // Builds a notification with every field filled that validation asks for, so a test can spoil
    // one field and know what caused the refusal. The entity is passed as a plain pointer; the
    // tests declare their entities before the list, so these are destroyed after it.
    static std::unique_ptr<finance::TNotificacoes> notificacao(finance::TEntidade* entidade, const QString& chave)
    {
        auto n = std::make_unique<finance::TNotificacoes>();
        n->chave = chave;
        n->tabela = QStringLiteral("TALMO_FIN.TITULO_RECEBER");
        n->remetente = QStringLiteral("cobranca@empresaum.com.br");
        n->destinatario = QStringLiteral("financeiro@boacarne.com.br");
        n->assunto = QStringLiteral("Boleto <CLIENTE_RAZAO_SOCIAL>");
        n->mensagem = QStringLiteral("Anexos: <LISTA_ANEXO>");
        n->nome = QStringLiteral("CLIENTE");
        n->codigoEmpresa = 1;
        n->idProcesso = 1;
        n->setEntidade(entidade);
        return n;
    }

    // The folder and its files are removed when the fixture is destroyed, so paths into it hold
    // only during one test.
    QTemporaryDir pasta;
};

TEST_F(NotificacaoTest, NotificarWritesEachEntitysRowWithItsOwnFiles)
{
    auto w = composer(); // never shown, as the slip engine uses it
    // The length is given because the content holds a zero byte, where a plain conversion would
    // stop. The 14 bytes are ten visible characters, the bytes 0, 1 and 255, and the literal's
    // closing zero.
    const QString comum = arquivo(QStringLiteral("comum.pdf"), QByteArray("%PDF-comum\0\x01\xff", 14));
    const QString proprio = arquivo(QStringLiteral("boleto-201.pdf"), QByteArray("%PDF-201"));
    finance::TEntidade e1, e2;
    e1.idEntidade = fin::kEntidadeCliente;
    e1.adicionarTag(QStringLiteral("<CLIENTE_RAZAO_SOCIAL>"), QStringLiteral("BOA CARNE"));
    e1.adicionarTag(QStringLiteral("<LISTA_ANEXO>"), QString());
    e2.idEntidade = fin::kEntidadeEmitente;
    e2.adicionarTag(QStringLiteral("<CLIENTE_RAZAO_SOCIAL>"), QStringLiteral("EMITENTE"));
    e2.adicionarTag(QStringLiteral("<LISTA_ANEXO>"), QString());

    finance::ListaNotificacoes lista;
    for (finance::TEntidade* e : {&e1, &e2}) {
        auto n = notificacao(e, e->idEntidade.toString());
        // Both notifications carry both files; the last value decides who gets them. 0 means every
        // entity, while an entity's key limits the file to that entity, so only 201 receives
        // boleto-201.pdf.
        n->ListaAnexos = {{QStringLiteral("comum.pdf"), comum, w->getTamanhoArquivoFormatado(comum), 0},
                          {QStringLiteral("boleto-201.pdf"), proprio, QString(), double(fin::kEntidadeCliente)}};
        lista.push_back(std::move(n));
    }
    ASSERT_TRUE(w->notificar(lista));

    // One joined string checks number, order and content of the rows together. Creator and
    // creation time are compared inside the query and appear as t, since their exact values vary.
    // Null columns are skipped by concat_ws, so a missing value shortens the row and fails the
    // comparison. The message shows that <LISTA_ANEXO> names just the files the entity receives.
    EXPECT_EQ(value(QStringLiteral(
                  "SELECT string_agg(concat_ws('|', chave, assunto, mensagem, tipo, enviado, tabela, codigo_empresa,"
                  " id_processo_notificacao, remetente, destinatario, usuario_criacao = session_user::text,"
                  " data_criacao > localtimestamp - interval '1 minute'), '/' ORDER BY id_notificacao)"
                  " FROM talmo.notificacao")).toStdString(),
              QStringLiteral("201|Boleto BOA CARNE|Anexos: comum.pdf; boleto-201.pdf|E|0|TALMO_FIN.TITULO_RECEBER|1|1|"
                             "cobranca@empresaum.com.br|financeiro@boacarne.com.br|t|t/"
                             "203|Boleto EMITENTE|Anexos: comum.pdf|E|0|TALMO_FIN.TITULO_RECEBER|1|1|"
                             "cobranca@empresaum.com.br|financeiro@boacarne.com.br|t|t").toStdString());
    // Comparing in hexadecimal proves that the bytes after the embedded zero were stored as well.
    // The shared file is stored once per notification, which is why %1 occurs twice.
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(n.chave || ':' || a.nome_arquivo || ':' || encode(a.anexo, 'hex'),"
                                   " ' ' ORDER BY a.id_notificacao_anexo) FROM talmo.notificacao_anexo a"
                                   " JOIN talmo.notificacao n USING (id_notificacao)")),
              QStringLiteral("201:comum.pdf:%1 201:boleto-201.pdf:%2 203:comum.pdf:%1")
                  .arg(QString::fromLatin1(QByteArray("%PDF-comum\0\x01\xff", 14).toHex()),
                       QString::fromLatin1(QByteArray("%PDF-201").toHex())));
}

TEST_F(NotificacaoTest, AMissingFileLeavesNoHalfWrittenNotificationAndFails)
{
    auto w = composer();
    finance::TEntidade e1, e2;
    e1.idEntidade = fin::kEntidadeCliente;
    e2.idEntidade = fin::kEntidadeEmitente;
    finance::ListaNotificacoes lista;
    lista.push_back(notificacao(&e1, QStringLiteral("1")));
    // This path is inside the test's folder but the file is never created, so reading it fails.
    lista.back()->ListaAnexos = {{QStringLiteral("sumiu.pdf"), pasta.filePath(QStringLiteral("sumiu.pdf")), {}, 0}};
    // With a good notification at the end, a result taken from the last one alone would be true;
    // the call has to report the earlier failure.
    lista.push_back(notificacao(&e2, QStringLiteral("2"))); // the last one succeeds
    session->dialogs.answer(ui::mrOk, QStringLiteral("Erro ao gerar Anexo Notificação. Erro: "));
    EXPECT_FALSE(w->notificar(lista));
    EXPECT_EQ(session->dialogs.shown().back().kind, ui::mtError);
    // Only key 2 is left: the first notification's row does not stay without its file, and its
    // failure does not stop the next one.
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(chave, ',') FROM talmo.notificacao")), QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo.notificacao_anexo")), QStringLiteral("0"));

    // a failing queue insert (a company that is no number) is shown and counted too
    lista.clear();
    lista.push_back(notificacao(&e2, QStringLiteral("3")));
    // The field is a variant, so it accepts text and the error arises only when the row is
    // inserted.
    lista.back()->codigoEmpresa = QStringLiteral("x");
    session->dialogs.answer(ui::mrOk, QStringLiteral("Erro ao gerar Notificação. Erro: "));
    EXPECT_FALSE(w->notificar(lista));
}

TEST_F(NotificacaoTest, ValidarListaDeEmailNamesTheFirstMissingField)
{
    auto w = composer();
    finance::TEntidade e;
    // Each case overwrites one field; a null message marks input that must pass. A message of
    // blanks counts as missing. In the fifth case the closing semicolon leaves an empty last
    // address, which makes the whole list invalid.
    const struct {
        const char* campo;
        const char* valor;
        const char* mensagem;
    } casos[] = {
        {"mensagem", "  ", "É Necessário Informar uma Mensagem para a Entidade: 201 - CLIENTE!"},
        {"remetente", "", "É Necessário Informar o Remetente para a Entidade: 201 - CLIENTE!"},
        {"assunto", "", "É Necessário Informar o Assunto para a Entidade: 201 - CLIENTE!"},
        {"destinatario", "", "É Necessário informar o Email para a Entidade: 201 - CLIENTE!"},
        {"destinatario", "a@b.com.br;c@d.com.br;", "Email Inválido para a Entidade: 201 - CLIENTE!"},
        {"destinatario", "a@b.com.br;cd@e.com", nullptr},
    };
    for (const auto& c : casos) {
        finance::ListaNotificacoes lista;
        // A new notification for each case keeps the previous case's spoiled field from carrying
        // over.
        lista.push_back(notificacao(&e, QStringLiteral("201")));
        finance::TNotificacoes& n = *lista.back();
        // Picks the field to spoil by its name. Any name other than the first three selects the
        // recipient, so a new field in the table needs its own branch here.
        QVariant* alvo = QLatin1String(c.campo) == QLatin1String("mensagem")    ? &n.mensagem
                         : QLatin1String(c.campo) == QLatin1String("remetente") ? &n.remetente
                         : QLatin1String(c.campo) == QLatin1String("assunto")   ? &n.assunto
                                                                                : &n.destinatario;
        *alvo = QString::fromUtf8(c.valor);
        // An answer is queued only where a refusal is expected.
        if (c.mensagem)
            session->dialogs.answer(ui::mrOk, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(w->validarListaDeEmail(lista), c.mensagem == nullptr) << c.campo << " " << c.valor;
    }
    // No answer may be left over: each expected message was really shown.
    EXPECT_EQ(session->dialogs.pending(), 0);
}

// Two stations learn the same address of one entity at once: the second waits for the first, finds the key
// taken and goes on; one row stays.
TEST_F(NotificacaoTest, TwoStationsLearnTheSameAddressOnce)
{
    auto w = composer();
    // Under process 3 addresses are learned as type 'PE', the type the other station inserts
    // below; without the same type the two rows would not meet on the key.
    w->idProcesso = 3;
    // A second connection plays the other station. Its insert stays uncommitted, so an insert of
    // the same key from the form has to wait for that transaction to end.
    db::Connection outra(tests::conninfo());
    outra.exec(QStringLiteral("BEGIN"));
    outra.exec(QStringLiteral("INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email)"
                              " VALUES (201, 'PE', 'novo@boacarne.com.br')"));
    // The commit needs its own thread because the main one is blocked inside the form's insert.
    // The 400 ms give the main thread time to get there first.
    std::thread confirma([&outra] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        outra.exec(QStringLiteral("COMMIT"));
    });
    finance::TEntidade e;
    finance::ListaNotificacoes lista;
    lista.push_back(notificacao(&e, QStringLiteral("201")));
    // The blanks, capitals and line break are there on purpose: the pieces between semicolons must
    // be stored trimmed and in lower case, or the first would not match the other station's row.
    lista.back()->destinatario = QStringLiteral(" Novo@BoaCarne.com.br ;\r\noutro@boacarne.com.br");
    EXPECT_NO_THROW(w->GravaEmailsEntidade(lista));
    // The thread uses the connection by reference and must be joined before either goes out of
    // scope; destroying a joinable thread ends the program.
    confirma.join();
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(email, ',' ORDER BY email) FROM talmo_ven.entidade_email"
                                   " WHERE id_entidade = 201 AND tipo_mail = 'PE'")),
              QStringLiteral("novo@boacarne.com.br,outro@boacarne.com.br"));
    // known addresses, in any case, are not learned twice
    EXPECT_NO_THROW(w->GravaEmailsEntidade(lista));
    // Three addresses from the setup plus the two learned make 5, so the second call added
    // nothing.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_ven.entidade_email WHERE id_entidade = 201")),
              QStringLiteral("5"));
}

// The window as the title editor prepares it, driven as a user would: ticks, an address from the search, a
// template, the same file twice, and the send.
TEST_F(NotificacaoTest, TheComposerQueuesWhatTheUserTicked)
{
    auto w = composer();
    finance::TEntidade e1, e2;
    e1.idEntidade = fin::kEntidadeCliente;
    e1.adicionarTag(QStringLiteral("<CLIENTE_RAZAO_SOCIAL>"), QStringLiteral("BOA CARNE"));
    e1.adicionarTag(QStringLiteral("<LISTA_ANEXO>"), QString());
    e2.idEntidade = fin::kEntidadeEmitente;
    // The last argument turns on the attachment part, which leaves the message box 248 high; the
    // test that passes false expects 378.
    w->gerenciarNotificacoes(1, QStringLiteral("TALMO_VEN.ENTIDADE"), {&e1, &e2}, 1, true);
    // The process's default sender comes first, followed by the address of the employee's entity.
    EXPECT_EQ(w->cmbRemetente->items(),
              QStringList({QStringLiteral("cobranca@empresaum.com.br"), QStringLiteral("usuario@empresaum.com.br")}));
    EXPECT_EQ(w->cmbRemetente->text(), QStringLiteral("cobranca@empresaum.com.br"));
    EXPECT_EQ(w->meMensagens->height(), 248);
    ASSERT_EQ(w->cxGridDestinatarios->rowCount(), 2);
    // Only the 'FI' addresses are offered for process 1, joined by semicolons; the 'FA' address of
    // the same entity is left out until it is added by hand below.
    EXPECT_EQ(w->cxGridDestinatarios->rowValue(0, QStringLiteral("EMAIL")).toString(),
              QStringLiteral("financeiro@boacarne.com.br;cobranca@boacarne.com.br"));
    EXPECT_TRUE(w->cxGridDestinatarios->rowValue(1, QStringLiteral("EMAIL")).toString().isEmpty());
    // 2048 bytes serve two checks: the grid's "2 Kb" and the stored length after sending.
    const QString pdf = arquivo(QStringLiteral("boleto.pdf"), QByteArray(2048, 'x'));
    w->adicionarAnexo({QStringLiteral("boleto.pdf"), pdf, w->getTamanhoArquivoFormatado(pdf), 0}, 0);
    w->showNormal();
    // Pending events are handled first so the window is laid out and painted before its picture is
    // taken.
    ui::testing::processEvents();
    EXPECT_FALSE(ui::testing::isBlank(ui::testing::grab(w.get(), QStringLiteral(CTE_BINARY_DIR "/fin_notify_anexo.png"))));
    EXPECT_EQ(w->cxGridAnexos->rowText(0, w->cxGridAnexos->columnByField(QStringLiteral("TAMANHO"))),
              QStringLiteral("2 Kb"));

    ui::GridColumn* tick = w->cxGridDestinatarios->columnByField(QStringLiteral("SELECIONADO"));
    // Reads both rows afresh at each call and gives one digit per row: "10" means the first is
    // ticked and the second is not.
    const auto ticks = [&] {
        return QString::number(w->cxGridDestinatarios->rowValue(0, QStringLiteral("SELECIONADO")).toInt())
               + QString::number(w->cxGridDestinatarios->rowValue(1, QStringLiteral("SELECIONADO")).toInt());
    };
    ui::testing::click(w->btnDesmarcarTodos);
    EXPECT_EQ(ticks(), QStringLiteral("00"));
    ui::testing::click(w->btnSelecionarTodos);
    EXPECT_EQ(ticks(), QStringLiteral("11"));
    ui::testing::clickCell(w->cxGridDestinatarios, 1, tick);
    EXPECT_EQ(ticks(), QStringLiteral("10"));
    ui::testing::click(w->btnInverterSelecao);
    EXPECT_EQ(ticks(), QStringLiteral("01"));
    // The second inversion restores "10", so only entity 201 stays ticked for the send at the end
    // of the test.
    ui::testing::click(w->btnInverterSelecao);
    EXPECT_EQ(ticks(), QStringLiteral("10"));

    // the same file again, also from another folder
    const QString outro = arquivo(QStringLiteral("outra/boleto.pdf"), QByteArray("y"));
    // The scripted file choice has the same name but another folder and content. It is still
    // refused, so the name alone decides what counts as already attached.
    session->dialogs.answerFiles({outro}).answer(
        ui::mrOk, QStringLiteral("ATENÇÃO: O Arquivo \" boleto.pdf\" já foi anexado. Por favor verifique."));
    ui::testing::click(w->btnAnexarArquivo);
    EXPECT_EQ(w->listaAnexos.size(), 1);

    // an address of another type through the search window: the first row's non-"FI" address
    w->mtDestinatario->first();
    // The handler is registered before the click because the search window runs inside it. One
    // record is expected: of the three addresses of 201, two are already in the row and only the
    // 'FA' one is left.
    session->modal.once<frame::TF_PesquisaGlobal5>([](frame::TF_PesquisaGlobal5& s) {
        EXPECT_EQ(s.Query->recordCount(), 1);
        s.B_OK->click();
    });
    ui::testing::click(w->btnAdicionarEmail);
    EXPECT_EQ(w->cxGridDestinatarios->rowValue(0, QStringLiteral("EMAIL")).toString(),
              QStringLiteral("financeiro@boacarne.com.br;cobranca@boacarne.com.br;nfe@boacarne.com.br"));

    session->modal.once<frame::TF_PesquisaGlobal5>([](frame::TF_PesquisaGlobal5& s) {
        EXPECT_EQ(s.Query->recordCount(), 1) << "only the process's templates";
        s.B_OK->click();
    });
    ui::testing::click(w->btnSelecionarAssunto);
    // The subject keeps its variable in the window; the replacement by "BOA CARNE" shows only in
    // the queued row.
    EXPECT_EQ(w->edtAssunto->text(), QStringLiteral("Boleto <CLIENTE_RAZAO_SOCIAL>"));

    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja Enviar as Notificações?"))
        .answer(ui::mrOk, QStringLiteral("Notificações Geradas com Sucesso!"));
    ui::testing::click(w->B_Enviar);
    // After a successful send the window closes by itself, unlike the refusals in the next test.
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(value(QStringLiteral("SELECT concat_ws('|', chave, assunto, trim(mensagem), destinatario, tabela)"
                                   " FROM talmo.notificacao")).toStdString(),
              QStringLiteral("201|Boleto BOA CARNE|Anexos: boleto.pdf|financeiro@boacarne.com.br;"
                             "cobranca@boacarne.com.br;nfe@boacarne.com.br|TALMO_VEN.ENTIDADE")
                  .toStdString());
    EXPECT_EQ(value(QStringLiteral("SELECT length(anexo) FROM talmo.notificacao_anexo")), QStringLiteral("2048"));
    // the hand-added address is learned under the process's own type
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_ven.entidade_email WHERE id_entidade = 201"
                                   " AND tipo_mail = 'FI' AND email = 'nfe@boacarne.com.br'")),
              QStringLiteral("1"));
}

TEST_F(NotificacaoTest, SendingRefusesAnEmptySelectionAndKeepsTheWindowOnBadInput)
{
    auto w = composer();
    finance::TEntidade e;
    e.idEntidade = fin::kEntidadeEmitente;
    w->gerenciarNotificacoes(3, QStringLiteral("TALMO_VEN.ENTIDADE"), {&e}, 1, false);
    EXPECT_EQ(w->meMensagens->height(), 378);
    EXPECT_FALSE(w->pnlAnexo->isVisible());
    // Process 3 has no default sender, so only the employee's address is offered.
    EXPECT_EQ(w->cmbRemetente->items(), QStringList({QStringLiteral("usuario@empresaum.com.br")}));
    w->showNormal();
    ui::testing::processEvents();
    EXPECT_FALSE(ui::testing::isBlank(ui::testing::grab(w.get(), QStringLiteral(CTE_BINARY_DIR "/fin_notify.png"))));

    ui::testing::click(w->btnDesmarcarTodos);
    // The question comes before the checks: the user answers yes and only then learns that nobody
    // is selected.
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja Enviar"))
        .answer(ui::mrOk, QStringLiteral("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique."));
    ui::testing::click(w->B_Enviar);
    EXPECT_TRUE(w->isVisible());

    ui::testing::click(w->btnSelecionarTodos);
    // Subject and text are filled in so that the refusal that follows concerns the missing address
    // alone.
    w->edtAssunto->setText(QStringLiteral("Aviso"));
    w->meMensagens->setText(QStringLiteral("Texto"));
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja Enviar"))
        .answer(ui::mrOk, QStringLiteral("É Necessário informar o Email para a Entidade: 203 - EMITENTE ATIVO!"));
    ui::testing::click(w->B_Enviar);
    EXPECT_TRUE(w->isVisible()) << "what was typed stays for the user to mend";
    // Neither attempt wrote a row, so the checks run before anything is queued.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo.notificacao")), QStringLiteral("0"));
}

// For a look by hand under a display (run with --gtest_also_run_disabled_tests): the composer as the slip
// send opens it, with real dialogs, modal until closed; what was queued is printed.
TEST_F(NotificacaoTest, DISABLED_ComposerForALookByHand)
{
    // The scripted session is dropped before the form is created, so that real dialogs appear.
    session.reset();
    auto w = composer();
    finance::TEntidade e1, e2;
    e1.idEntidade = fin::kEntidadeCliente;
    e1.adicionarTag(QStringLiteral("<CLIENTE_RAZAO_SOCIAL>"), QStringLiteral("FRIGORIFICO BOA CARNE S/A"));
    e1.adicionarTag(QStringLiteral("<LISTA_ANEXO>"), QStringLiteral("boleto.pdf"));
    e2.idEntidade = fin::kEntidadeEmitente;
    w->gerenciarNotificacoes(1, QStringLiteral("TALMO_VEN.ENTIDADE"), {&e1, &e2}, 1, true);
    const QString pdf = arquivo(QStringLiteral("boleto.pdf"), QByteArray(20480, 'x'));
    // A second file lies ready for attaching by hand; the folder's path is printed below and is
    // valid only while the test runs.
    arquivo(QStringLiteral("outra/contrato.pdf"), QByteArray(3000, 'y'));
    std::printf("attachments to add from %s\n", qPrintable(pasta.path()));
    w->adicionarAnexo({QStringLiteral("boleto.pdf"), pdf, w->getTamanhoArquivoFormatado(pdf), 0}, 0);
    w->edtAssunto->setText(QStringLiteral("Boleto <CLIENTE_RAZAO_SOCIAL>"));
    w->meMensagens->setText(QStringLiteral("Segue o boleto: <LISTA_ANEXO>"));
    // Blocks until the window is closed, so the query after it sees whatever was sent.
    w->showModal();
    // The doubled backslash reaches SQL as E'\n', which puts each queued row on its own line.
    std::printf("queued: %s\n", qPrintable(value(QStringLiteral(
        "SELECT string_agg(concat_ws('|', chave, destinatario, assunto, trim(mensagem)), E'\\n') FROM talmo.notificacao"))));
}

} // namespace
