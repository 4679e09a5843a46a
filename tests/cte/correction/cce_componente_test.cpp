// The correction letter through the fiscal component, against the fake tax authority (TLS, the test A1)
// and the fake mail server: the CTe is authorised there first, then its letters go from the editor.
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte.h"
#include "edoc/api/component_setup.h"
#include "platform/db/connection.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/sys/desktop.h"
#include "platform/ui/button.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "platform/xml/document.h"
#include "platform/xml/schema.h"
#include "platform/xml/signature.h"
#include "tests/cte/correction/cce_fixture.h"
#include "tests/fiscal/fiscal_fixture.h"
#include "tests/peers/a1_certificate.h"
#include "tests/peers/fake_smtp_server.h"
#include "tests/peers/fake_tax_authority.h"
#include "tests/peers/test_ca.h"
#include "tests/support/reference_files.h"
#include "tests/support/test_database.h"
#include "tests/sys/test_files.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <unistd.h>

namespace {

using Letters = cte::TF_CartaCorrecaoEletronicaCTe;
using Editor = cte::TF_CartaCorrecaoEletronicaDetalheCTe;

// The text of the dialog that follows a registered letter; tests that expect a registration queue
// an OK for it, and the ones that expect a refusal or a pending letter queue none.
const QString kSucesso = QStringLiteral("Carta de Correção enviada com sucesso! ");
// Serves both as the login at the mail server and as the sender address: SetUp writes it to
// email_remetente and usuario_aut_smtp.
const char* const kSmtpUser = "cce@transportadora.example";
// Also looked for in the log by the mail failure test, which expects the red line not to show it.
const char* const kSmtpSenha = "smtp-s3nh@";

// Joins the letter editor's fixture to a fake authority and a fake mail server. The letters run
// through the real component, so a test can compare three places: what the peers received, what
// the database holds and what the editor's log shows.
class CceComponenteTest : public CceTest {
protected:
    // Both initialisers read another member: setup takes the address of fake, and smtp takes its
    // certificate from ca. Members are built in the order of their declaration below, so fake must
    // stay above setup and ca above smtp.
    CceComponenteTest()
        : setup(fake.baseUrl())
        , smtp(ca, QString::fromLatin1(kSmtpUser), QString::fromLatin1(kSmtpSenha))
    {
    }

    void SetUp() override
    {
        // The base goes first here and last in TearDown, so the statements in between run while
        // its fixture is up.
        CceTest::SetUp();
        // Lets the component verify the fake mail server, whose certificate comes from this CA;
        // enviaCarta hands over the same path.
        ca.writeCertificate(setup.path(QStringLiteral("smtp-ca.pem")));
        // Ties correction tag 1 to the observations column of the CTe. The tests read
        // observacoes_gerais to see whether a letter was applied, so they depend on this mapping.
        exec(QStringLiteral("UPDATE talmo_fis.tag_cce_cte SET campo_cte = 'OBSERVACOES_GERAIS' WHERE id_tag_cce_cte = 1"));
        // the authority takes only the published text
        exec(QStringLiteral(
            "UPDATE talmo_ven.parametros SET cte_cce_condicao_uso = 'A Carta de Correcao e disciplinada pelo Art. 58-B do"
            " CONVENIO/SINIEF 06/89: Fica permitida a utilizacao de carta de correcao, para regularizacao de erro ocorrido"
            " na emissao de documentos fiscais relativos a prestacao de servico de transporte, desde que o erro nao esteja"
            " relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de calculo, aliquota,"
            " diferenca de preco, quantidade, valor da prestacao;II - a correcao de dados cadastrais que implique mudanca"
            " do emitente, tomador, remetente ou do destinatario;III - a data de emissao ou de saida.'"
            " WHERE codigo_empresa = 1"));
        // The setting takes a folder, hence the absolutePath of the ini file and not the file
        // itself. It outlives the fixture, so TearDown clears it.
        edoc::setPastaConfiguracaoComponentes(QFileInfo(setup.path(QStringLiteral("cteConfig.ini"))).absolutePath());
        // The old value is kept for TearDown, since the environment belongs to the whole process.
        // With TMPDIR pointing at tmp, the preview test knows where the exported files land, and
        // they go away with the fixture.
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        // Entity 111 gets exactly three addresses: its old rows are deleted first, then two "FA"
        // and one "CO" are inserted. A CTe with sender 111 must therefore give two messages, and
        // the "CO" address shows that the type is respected.
        exec(QStringLiteral("UPDATE talmo_nfe.parametros SET caminho_certificado = '%1', senha_certificado = '%2',"
                            " servidor_smtp = '127.0.0.1', porta_smtp = %3, email_remetente = '%4',"
                            " usuario_aut_smtp = '%4', senha_email = '%5' WHERE codigo_empresa = 1;"
                            "DELETE FROM talmo_ven.entidade_email WHERE id_entidade = 111;"
                            "INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email) VALUES"
                            " (111, 'FA', 'fiscal@remetente.example'), (111, 'FA', 'contas@remetente.example'),"
                            " (111, 'CO', 'comercial@remetente.example')")
                 .arg(setup.certificateFile(), QString::fromLatin1(fiscaltest::testPassword))
                 .arg(smtp.port())
                 .arg(QString::fromLatin1(kSmtpUser), QString::fromLatin1(kSmtpSenha)));
    }

    // Undoes the rows and process-wide settings made by SetUp, and what a test may have left in
    // the database.
    void TearDown() override
    {
        // The trigger comes from the refused registration test and would block later letters if
        // that test stopped half way; IF EXISTS lets the other tests pass through here. The
        // trigger goes before the function, because PostgreSQL will not drop a function that a
        // trigger still uses.
        exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_teste_registro ON talmo_fis.cte_cce;"
                            "DROP FUNCTION IF EXISTS public.teste_recusa_registro();"
                            "DELETE FROM talmo_ven.entidade_email WHERE id_entidade = 111;"
                            "UPDATE talmo_nfe.parametros SET caminho_certificado = NULL, senha_certificado = NULL,"
                            " servidor_smtp = NULL, porta_smtp = NULL, email_remetente = NULL, usuario_aut_smtp = NULL,"
                            " senha_email = NULL WHERE codigo_empresa = 1"));
        qputenv("TMPDIR", oldTmp);
        edoc::setPastaConfiguracaoComponentes({});
        CceTest::TearDown();
    }

    // A CTe authorised at the fake (its number) and stored authorised here, its taker the sender 111.
    QString cteAutorizado(int id, int numero)
    {
        // Read the next call from the inside out: the TX2 text becomes XML, the XML is signed, and
        // the signed CTe is sent synchronously. Without this the authority would not know the key
        // and would refuse the letters.
        fiscal::TspdCTe& c = setup.cte();
        const QString reply = c.EnviarCTSincrono(c.AssinarCT(c.GerarXMLporTX2(fiscaltest::normalCte(numero).text())));
        EXPECT_TRUE(reply.contains(QLatin1String("<cStat>100</cStat>"))) << reply.toStdString();
        // Built again from the same number, so normalCte must give the same key for the same
        // number; otherwise the stored CTe and the authorised one would differ.
        const QString chave = fiscaltest::normalCte(numero).key();
        // The values go in as SQL literals, so texts bring their own quotes and the entity id
        // stays bare. Sender 111 is the link to the mail addresses of SetUp.
        addAuthorisedCte(id, {{QStringLiteral("chave_acesso"), QLatin1Char('\'') + chave + QLatin1Char('\'')},
                              {QStringLiteral("remetente_id_entidade"), QStringLiteral("111")},
                              {QStringLiteral("remetente_razao_social"), QStringLiteral("'REMETENTE ENTIDADE'")}});
        return chave;
    }

    // The letter's "&OK" through the component (its mail server's CA given).
    Envio enviaCarta(int idCte, const QString& valor, int idCarta = 0)
    {
        // This overload hides the base's one, hence the qualified call, and its arguments come in
        // another order: value before letter id. An idCarta of 0 starts a new letter, while the id
        // of a stored one reopens it, as the tests of pending letters do. The callback sets the CA
        // before the letter is sent, as the mail goes out in the same run.
        return CceTest::enviaCarta(idCte, idCarta, valor, QStringLiteral("N"), [this](Letters& l) {
            l.componenteCTe().EmailSettings().ArquivoCertificadosAC = setup.path(QStringLiteral("smtp-ca.pem"));
        });
    }

    // The detail of a letter correcting the observations (another station's or another system's).
    QString letterText(const QString& valor)
    {
        // Corrects the xObs field of the compl group, the same field as tag 1, so a letter sent
        // with this text competes with the editor's own letters.
        return setup.cte().GerarXMLCCeporTX2(
            QStringLiteral("INCLUIR\r\ndescEvento_1=Carta de Correcao\r\nINCLUIRINFCORRECAO\r\ngrupoAlterado_3=compl\r\n"
                           "campoAlterado_4=xObs\r\nvalorAlterado_5=%1\r\nSALVARINFCORRECAO\r\nSALVAR\r\n")
                .arg(valor));
    }

    // coluna may be any SQL expression over the letter's row, not just a column. A lone comparison
    // comes back as "t", but a boolean joined to text with || reads "true", so both forms appear
    // in the expectations.
    QString carta(double id, const char* coluna)
    {
        // The cast writes the id as a whole number, where a double could be formatted with an
        // exponent.
        return value(QStringLiteral("SELECT %1 FROM talmo_fis.cte_cce WHERE id_cte_cce = %2")
                         .arg(QLatin1String(coluna))
                         .arg(qint64(id)));
    }

public: // the tables' arrangements reach them
    // Declared before setup, which is built from its address.
    peers::FakeTaxAuthority fake;
    fiscaltest::ComponentSetup setup;
    // Declared before smtp, which needs it at construction.
    peers::TestCa ca;
    peers::FakeSmtpServer smtp;
    QTemporaryDir tmp;
    QByteArray oldTmp;
};

// The full path of a letter that succeeds, checked at the authority, in the database, in the XML
// folder and at the mail server.
TEST_F(CceComponenteTest, ALetterIsSignedRegisteredStoredAndMailedToEachFaAddress)
{
    const QString chave = cteAutorizado(9300, 301);
    // Queued before the send, because the message comes up while enviaCarta is still running.
    session->dialogs.answer(ui::mrOk, kSucesso);
    // The line break is deliberate: the event and the CTe treat it differently, as checked below.
    const Envio envio = enviaCarta(9300, QStringLiteral("ENTREGA AGENDADA\r\nPORTARIA 2"));
    EXPECT_FALSE(envio.aberto) << envio.linhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join(QLatin1Char('\n')).toStdString();

    // the event as it reached the authority: signed, the letter's number, the cleaned value
    const QByteArray evento = fake.lastMessage(QStringLiteral("CTeRecepcaoEventoV4"));
    // Filled by verifySignatures so that a failure prints its reason.
    QString why;
    EXPECT_TRUE(xml::verifySignatures(evento, &why)) << why.toStdString();
    const xml::Document enviado = xml::Document::parse(evento, QStringLiteral("evento"));
    // The Id is "ID", the event type 110110, the key of the CTe and the letter's number in three
    // digits, so letter 1 ends in 001.
    EXPECT_EQ(enviado.root().child(QStringLiteral("infEvento")).attribute(QStringLiteral("Id")),
              QStringLiteral("ID110110") + chave + QStringLiteral("001"));
    // The CR and the LF each became a blank, which makes two between the words.
    EXPECT_EQ(enviado.root().findText(QStringLiteral("valorAlterado")), QStringLiteral("ENTREGA AGENDADA  PORTARIA 2"));

    // stored: number, the authority's protocol and registration time, the procEventoCTe file, TX2
    const xml::Document resposta =
        xml::Document::parse(fake.lastReply(QStringLiteral("CTeRecepcaoEventoV4")), QStringLiteral("resposta"));
    // Protocol and time are read from the reply the authority gave, so the stored values are
    // compared with what was really issued.
    const QString protocolo = resposta.root().findText(QStringLiteral("nProt"));
    const QString registro = resposta.root().findText(QStringLiteral("dhRegEvento"));
    EXPECT_EQ(carta(envio.carta, "sequencial_evento"), QStringLiteral("1"));
    EXPECT_EQ(carta(envio.carta, "numero_protocolo"), protocolo);
    // the authority's time stored as the same instant in the database's zone, after the letter's creation
    EXPECT_EQ(carta(envio.carta, QStringLiteral("data_registro_evento = CAST(CAST('%1' AS timestamptz) AS timestamp)")
                                     .arg(registro)
                                     .toUtf8()
                                     .constData()),
              QStringLiteral("t"));
    // The second of slack covers a registration time in whole seconds: a letter created at
    // 10:00:05.4 and registered at 10:00:05 would otherwise seem older than itself.
    EXPECT_EQ(carta(envio.carta, "data_registro_evento >= data_criacao - interval '1 second'"), QStringLiteral("t"));
    const QString xmlGravado = carta(envio.carta, "xml");
    // The column and the file on disk must hold the same bytes.
    EXPECT_EQ(xmlGravado.toUtf8(), tests::readFile(QDir(setup.xmlFolder()).filePath(chave + QStringLiteral("-cce.xml"))));
    EXPECT_TRUE(xmlGravado.contains(QLatin1String("<procEventoCTe")));
    EXPECT_TRUE(carta(envio.carta, "tx2").startsWith(QLatin1String("INCLUIR\r\ndescEvento_1=Carta de Correcao\r\n")));
    // The CTe keeps the text as typed, line break included; the cleaning applies to the event
    // alone.
    EXPECT_EQ(value(QStringLiteral("SELECT observacoes_gerais FROM talmo_fis.cte WHERE id_cte = 9300")),
              QStringLiteral("ENTREGA AGENDADA\r\nPORTARIA 2"));

    // one message per "FA" address, with the letter's XML and PDF
    const auto mensagens = smtp.messages();
    // Two out of the three addresses of entity 111: the "CO" one gets nothing.
    ASSERT_EQ(mensagens.size(), 2u);
    QStringList destinos;
    for (const auto& m : mensagens) {
        destinos << m.recipients;
        EXPECT_TRUE(m.tls);
        EXPECT_TRUE(m.data.contains(chave.toUtf8() + ".xml"));
        EXPECT_TRUE(m.data.contains(chave.toUtf8() + ".pdf"));
        EXPECT_TRUE(m.data.contains("Subject: Envio de CTe"));
    }
    // Sorted because the order of sending is not part of what is tested.
    destinos.sort();
    EXPECT_EQ(destinos, (QStringList{QStringLiteral("contas@remetente.example"), QStringLiteral("fiscal@remetente.example")}));
    EXPECT_TRUE(envio.linhas.contains(QStringLiteral("    > XML enviado para fiscal@remetente.example")))
        << envio.linhas.join(QLatin1Char('\n')).toStdString();
    // The time and the database user of the last mail are recorded on the letter once the mails
    // are out.
    EXPECT_FALSE(carta(envio.carta, "data_ultimo_email").isEmpty());
    EXPECT_EQ(carta(envio.carta, "usuario_ultimo_email"), value(QStringLiteral("SELECT session_user")));
}

// Mail comes after registration, so its failure must not undo the protocol or hide the success
// message.
TEST_F(CceComponenteTest, MailFailuresAreARedLineAndTheLetterStaysRegistered)
{
    // Each arrangement breaks the mail after the CTe is authorised; linha is the start of the log
    // line expected for it.
    const struct {
        const char* caso;
        std::function<void(CceComponenteTest&)> arranjo;
        QString linha;
    } casos[] = {
        {"refused recipient", [](CceComponenteTest& t) { t.smtp.refuseRecipient(QStringLiteral("contas@remetente.example")); },
         QStringLiteral("Falha no envio de Email. Erro: ")},
        {"no FA address",
         [](CceComponenteTest& t) { t.exec(QStringLiteral("DELETE FROM talmo_ven.entidade_email WHERE tipo_mail = 'FA'")); },
         QStringLiteral("Falha no envio de Email. Erro: Não Existe Emails Cadastrados para o Destinatário.")},
    };
    // Incremented before use, so the cases run with CTe numbers 311 and 312 under the same id
    // 9310.
    int numero = 310;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // c refers to the array element itself, so comparing its address with the array tells the
        // first case, which already has a fresh fixture, from the later ones.
        if (&c != casos)
            restart();
        cteAutorizado(9310, ++numero);
        c.arranjo(*this);
        session->dialogs.answer(ui::mrOk, kSucesso);
        const Envio envio = enviaCarta(9310, QStringLiteral("NOVA OBSERVACAO"));
        EXPECT_FALSE(envio.aberto);
        // Keeps the index of the last matching line, or -1 when there is none; the ASSERT below
        // stops the test before -1 is used as an index.
        qsizetype i = -1;
        for (qsizetype k = 0; k < envio.linhas.size(); ++k)
            if (envio.linhas[k].startsWith(c.linha))
                i = k;
        ASSERT_GE(i, 0) << envio.linhas.join(QLatin1Char('\n')).toStdString();
        // linhas and cores run in parallel: the colour at an index belongs to the line at that
        // index.
        EXPECT_EQ(envio.cores[int(i)], QColor(Qt::red));
        EXPECT_FALSE(envio.linhas[i].contains(QLatin1String(kSmtpSenha)));
        EXPECT_FALSE(carta(envio.carta, "numero_protocolo").isEmpty());
        // In the first case just one of the two addresses is refused, and still no mail date is
        // recorded.
        EXPECT_TRUE(carta(envio.carta, "data_ultimo_email").isEmpty());
    }
}

TEST_F(CceComponenteTest, ACteTheAuthorityDoesNotHoldIsRefusedAndTheLetterStaysOpen)
{
    // The key is well formed but was never sent to the fake, so the CTe is authorised in the local
    // database alone.
    addAuthorisedCte(9320, {{QStringLiteral("chave_acesso"), QLatin1Char('\'') + fiscaltest::normalCte(320).key() + QLatin1Char('\'')}});
    const Envio envio = enviaCarta(9320, QStringLiteral("NOVA OBSERVACAO"));
    EXPECT_TRUE(envio.aberto);
    ASSERT_FALSE(envio.linhas.isEmpty());
    EXPECT_EQ(envio.linhas.last(), QStringLiteral("CTe não localizado na Sefaz. Por favor verifique! "));
    EXPECT_EQ(envio.cores.last(), QColor(Qt::red));
    // The refusal comes from the status check, before any event is sent.
    EXPECT_EQ(fake.requests(QStringLiteral("CTeRecepcaoEventoV4")), 0);
    // Number 0 with no protocol is a letter that has taken no number yet.
    EXPECT_EQ(carta(envio.carta, "sequencial_evento || ' ' || (numero_protocolo IS NULL)"), QStringLiteral("0 true"));
    // coalesce turns NULL into "-", which tells a column never written from one holding an empty
    // text.
    EXPECT_EQ(value(QStringLiteral("SELECT coalesce(observacoes_gerais, '-') FROM talmo_fis.cte WHERE id_cte = 9320")),
              QStringLiteral("-"));
}

// Here the event does reach the point of being rejected. Unlike a lost reply, a rejection is
// final, so the letter must keep neither number nor text.
TEST_F(CceComponenteTest, RefusedEventsLeaveTheLetterOpenAndTheCteUncorrected)
{
    const struct {
        const char* caso;
        std::function<void(CceComponenteTest&, const QString& chave)> arranjo;
        QString motivo;
    } casos[] = {
        {"above twenty",
         [](CceComponenteTest&, const QString&) {
             // Rows 601 to 620 take the numbers 1 to 20, so the letter under test would be the
             // 21st.
             for (int i = 1; i <= 20; ++i)
                 addLetter(600 + i, 9330, i);
         },
         QStringLiteral("Rejeição: O número sequencial do evento é maior que o permitido")},
        {"a cancelled CTe",
         [](CceComponenteTest& t, const QString& chave) {
             // The cancellation needs the protocol of the authorisation, which is taken from the
             // last reply to a sent CTe.
             const QString protocolo = xml::Document::parse(t.fake.lastReply(QStringLiteral("CTeRecepcaoSincV4")), "retCTe")
                                           .root()
                                           .findText(QStringLiteral("nProt"));
             t.setup.cte().CancelarCTEvento(chave, protocolo, QStringLiteral("1"), fiscaltest::layoutTime(),
                                            QStringLiteral("Erro na digitacao do conhecimento"));
             // the authority answers the status with 100 still for the register's check
             t.fake.setQueryReply(t.fake.lastReply(QStringLiteral("CTeConsultaV4")));
         },
         QStringLiteral("Rejeição: CTe já está cancelado na base de dados da SEFAZ")},
    };
    int numero = 330;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (&c != casos)
            restart();
        const QString chave = cteAutorizado(9330, ++numero);
        // Leaves a status reply from before the cancellation, which the second case replays.
        // Without it there would be no answer with 100 to hand back.
        setup.cte().ConsultarCT(chave);
        c.arranjo(*this, chave);
        const Envio envio = enviaCarta(9330, QStringLiteral("NOVA OBSERVACAO"));
        EXPECT_TRUE(envio.aberto);
        // Guards the access to the last two lines below.
        ASSERT_GE(envio.linhas.size(), 2);
        // the reason, in red, by the transmission and again by the processing
        EXPECT_TRUE(envio.linhas.last().startsWith(c.motivo)) << envio.linhas.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(envio.linhas.at(envio.linhas.size() - 2), envio.linhas.last());
        EXPECT_EQ(envio.cores.last(), QColor(Qt::red));
        // tx2 is NULL as well, which sets a refused letter apart from a pending one, whose text is
        // kept.
        EXPECT_EQ(carta(envio.carta, "sequencial_evento || ' ' || (numero_protocolo IS NULL) || ' ' || (tx2 IS NULL)"),
                  QStringLiteral("0 true true"));
        EXPECT_EQ(value(QStringLiteral("SELECT coalesce(observacoes_gerais, '-') FROM talmo_fis.cte WHERE id_cte = 9330")),
                  QStringLiteral("-"));
        // Removes the fixed status reply, so that it does not answer for anything that follows.
        fake.setQueryReply({});
    }
}

// One CTe goes through three letters: the first is settled at once, the second stays pending and
// is settled later, and the third shows that numbering goes on normally. The steps build on each
// other and cannot be reordered.
TEST_F(CceComponenteTest, ALostReplyIsSettledByTheStatusAndAPendingLetterBeforeAnythingIsSentAgain)
{
    const QString chave = cteAutorizado(9340, 340);
    // the reply dropped: the status lists the letter, registered at once, one event at the authority
    fake.setEventReplyLoss(peers::FakeTaxAuthority::ReplyLoss::Drop);
    session->dialogs.answer(ui::mrOk, kSucesso);
    const Envio primeira = enviaCarta(9340, QStringLiteral("PRIMEIRA"));
    EXPECT_FALSE(primeira.aberto) << primeira.linhas.join(QLatin1Char('\n')).toStdString();
    // The authority registered the event although its reply was lost; a second entry here would
    // mean the letter was sent twice.
    ASSERT_EQ(fake.events(chave).size(), 1);
    // With the reply dropped, the protocol can only have come from the status.
    EXPECT_EQ(carta(primeira.carta, "numero_protocolo"), fake.events(chave).at(0).nProt);
    EXPECT_TRUE(carta(primeira.carta, "xml").contains(QLatin1String("<procEventoCTe")));

    // the reply dropped and the status down after the check before the send: pending (number and text kept)
    fake.setServiceDownAfter(QStringLiteral("CTeConsultaV4"), 1);
    // The replies are still being dropped, and just one more status query is answered. The check
    // before the send uses it up, so the query after the lost reply finds the service down.
    const Envio segunda = enviaCarta(9340, QStringLiteral("SEGUNDA"));
    EXPECT_TRUE(segunda.aberto);
    ASSERT_EQ(fake.events(chave).size(), 2);
    // Number 2 is kept without a protocol, because the event may be registered, and here it is.
    EXPECT_EQ(carta(segunda.carta, "sequencial_evento || ' ' || (numero_protocolo IS NULL)"), QStringLiteral("2 true"));
    EXPECT_TRUE(carta(segunda.carta, "tx2").startsWith(QLatin1String("INCLUIR")));
    // A correction reaches the CTe only when its registration is confirmed, so the first letter's
    // text still stands.
    EXPECT_EQ(value(QStringLiteral("SELECT observacoes_gerais FROM talmo_fis.cte WHERE id_cte = 9340")),
              QStringLiteral("PRIMEIRA"));

    // while letter 2 is pending no other letter starts: "&Novo" names it
    fake.setEventReplyLoss(peers::FakeTaxAuthority::ReplyLoss::None);
    // Takes the limit off again, so the status answers from here on.
    fake.setServiceDownAfter(QStringLiteral("CTeConsultaV4"), -1);
    {
        // The block closes this window before the pending letter is opened again below.
        auto w = letters();
        // Registered before gerenciarCCE, which opens the window that this handler then drives.
        session->modal.once<Letters>([&](Letters& l) {
            session->dialogs.answer(ui::mrOk, QStringLiteral("está pendente na Sefaz"));
            ui::testing::click(l.B_Novo);
            l.close();
        });
        short qtde = 0;
        w->gerenciarCCE(9340, qtde);
    }
    // No queued answer is left over, which proves that the message about the pending letter did
    // appear.
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(fake.events(chave).size(), 2);

    // the pending letter's "&OK": the status lists it (the latest), it is registered and applied
    session->dialogs.answer(ui::mrOk, kSucesso);
    // No value is given: the letter goes on with the text stored when it was first sent.
    const Envio pendente = enviaCarta(9340, QString(), int(segunda.carta));
    // The items of a pending letter are locked, since the authority may already hold them as they
    // are.
    EXPECT_FALSE(pendente.itensAbertos);
    EXPECT_FALSE(pendente.aberto) << pendente.linhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(fake.events(chave).size(), 2);
    // Index 1 is the second event, the one sent before the status went down.
    EXPECT_EQ(carta(segunda.carta, "sequencial_evento || ' ' || numero_protocolo"),
              QStringLiteral("2 ") + fake.events(chave).at(1).nProt);
    EXPECT_EQ(carta(segunda.carta, QStringLiteral("data_registro_evento = CAST(CAST('%1' AS timestamptz) AS timestamp)")
                                       .arg(fake.events(chave).at(1).dhRegEvento)
                                       .toUtf8()
                                       .constData()),
              QStringLiteral("t"));

    // then the next letter takes the next number, and the CTe holds the letter in force at the authority
    session->dialogs.answer(ui::mrOk, kSucesso);
    const Envio terceira = enviaCarta(9340, QStringLiteral("TERCEIRA"));
    EXPECT_FALSE(terceira.aberto) << terceira.linhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(carta(terceira.carta, "sequencial_evento"), QStringLiteral("3"));
    // Three letters corrected the same field, and only the latest counts at the authority.
    ASSERT_EQ(fake.correctionsInForce(chave).size(), 1);
    EXPECT_EQ(fake.correctionsInForce(chave).at(0).valorAlterado, QStringLiteral("TERCEIRA"));
    EXPECT_EQ(value(QStringLiteral("SELECT observacoes_gerais FROM talmo_fis.cte WHERE id_cte = 9340")),
              QStringLiteral("TERCEIRA"));
}

// Another station registered a letter of the CTe under the number this editor showed: this letter goes
// under the next number and is never taken for the other's registration.
TEST_F(CceComponenteTest, ALetterOfAnotherStationUnderTheSameNumberIsNeverTakenAsThisOnes)
{
    const QString chave = cteAutorizado(9345, 345);
    const QString textoA = letterText(QStringLiteral("DA ESTACAO A"));
    // Plays the other station: it sends its event straight through the component and writes its
    // own row, both behind the back of the open editor.
    const auto registraA = [&](Letters&) {
        // station A, on its own connection, registers letter 1 while this one is open
        const QString r = setup.cte().EnviarCCe(chave, fiscaltest::layoutTime(), QStringLiteral("1"), textoA);
        ASSERT_TRUE(r.contains(QLatin1String("<cStat>135</cStat>"))) << r.toStdString();
        // A separate connection, so the row arrives from outside the editor's session as it would
        // from another machine.
        db::Connection a(tests::conninfo());
        a.execScript(QStringLiteral("INSERT INTO talmo_fis.cte_cce (id_cte_cce, id_cte, sequencial_evento, numero_protocolo,"
                                    " condicao_uso) VALUES (93451, 9345, 1, '%1', 'A')")
                         .arg(fake.events(chave).at(0).nProt));
    };
    session->dialogs.answer(ui::mrOk, kSucesso);
    // The base's version is called directly because the callback has to do two things: set the CA
    // and, with the letter already open, let station A take number 1.
    const Envio b = CceTest::enviaCarta(9345, 0, QStringLiteral("DA ESTACAO B"), QStringLiteral("N"), [&](Letters& l) {
        l.componenteCTe().EmailSettings().ArquivoCertificadosAC = setup.path(QStringLiteral("smtp-ca.pem"));
        registraA(l);
    });
    EXPECT_FALSE(b.aberto) << b.linhas.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(fake.events(chave).size(), 2);
    // B's letter has number 2 and the protocol of the second event; the protocol of station A
    // would mean its registration had been mistaken for this one.
    EXPECT_EQ(carta(b.carta, "sequencial_evento || ' ' || numero_protocolo"),
              QStringLiteral("2 ") + fake.events(chave).at(1).nProt);
    EXPECT_EQ(value(QStringLiteral("SELECT count(DISTINCT sequencial_evento) FROM talmo_fis.cte_cce WHERE id_cte = 9345")),
              QStringLiteral("2"));
    EXPECT_EQ(fake.correctionsInForce(chave).at(0).valorAlterado, QStringLiteral("DA ESTACAO B"));
    // a second row under a number the CTe has is refused by the database
    db::Connection outra(tests::conninfo());
    // The row id is new and the pair of CTe and number is taken, so it is the pair that the
    // database refuses.
    EXPECT_ANY_THROW(outra.execScript(QStringLiteral("INSERT INTO talmo_fis.cte_cce (id_cte_cce, id_cte, sequencial_evento)"
                                                     " VALUES (93452, 9345, 2)")));
}

// The authority holds the number with a letter of another system: this letter goes under the next one.
TEST_F(CceComponenteTest, ANumberTheAuthorityHoldsWithAnotherLetterMovesThisLetterToTheNext)
{
    const QString chave = cteAutorizado(9346, 346);
    // Sent without writing any row here, so the local numbering still believes that 1 is free.
    ASSERT_TRUE(setup.cte()
                    .EnviarCCe(chave, fiscaltest::layoutTime(), QStringLiteral("1"), letterText(QStringLiteral("DE FORA")))
                    .contains(QLatin1String("<cStat>135</cStat>")));
    session->dialogs.answer(ui::mrOk, kSucesso);
    const Envio envio = enviaCarta(9346, QStringLiteral("DESTE SISTEMA"));
    EXPECT_FALSE(envio.aberto) << envio.linhas.join(QLatin1Char('\n')).toStdString();
    // The user is told of the change of number in the log.
    EXPECT_TRUE(envio.linhas.join(QLatin1Char('\n')).contains(QLatin1String("esta carta vai com o evento 2")));
    ASSERT_EQ(fake.events(chave).size(), 2);
    EXPECT_EQ(carta(envio.carta, "sequencial_evento || ' ' || numero_protocolo"),
              QStringLiteral("2 ") + fake.events(chave).at(1).nProt);
}

// The reverse of a lost reply: the authority's answer arrives, but the database refuses to store
// it.
TEST_F(CceComponenteTest, ARefusedRegistrationKeepsTheLetterPendingUntilTheStatusSettlesIt)
{
    const QString chave = cteAutorizado(9350, 350);
    // From here until the DROP TRIGGER below, storing the registration fails with the text checked
    // in the log.
    recusarRegistroDaCarta();
    const Envio primeiro = enviaCarta(9350, QStringLiteral("AGENDADA"));
    EXPECT_TRUE(primeiro.aberto);
    ASSERT_FALSE(primeiro.linhas.isEmpty());
    EXPECT_TRUE(primeiro.linhas.last().contains(QLatin1String("registro recusado pelo teste")));
    // The number survives the failure, as it was stored before the registration was attempted;
    // this is what lets the retry find the event.
    EXPECT_EQ(carta(primeiro.carta, "sequencial_evento || ' ' || (numero_protocolo IS NULL)"), QStringLiteral("1 true"));
    ASSERT_EQ(fake.events(chave).size(), 1);
    exec(QStringLiteral("DROP TRIGGER tg_teste_registro ON talmo_fis.cte_cce"));

    session->dialogs.answer(ui::mrOk, kSucesso);
    // Reopens the same letter with no new value, so the status alone has to settle it.
    const Envio segundo = enviaCarta(9350, QString(), int(primeiro.carta));
    EXPECT_FALSE(segundo.aberto) << segundo.linhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(fake.requests(QStringLiteral("CTeRecepcaoEventoV4")), 1); // nothing sent again
    EXPECT_EQ(carta(primeiro.carta, "numero_protocolo"), fake.events(chave).at(0).nProt);
    // The correction is applied on the retry, from what the first attempt had stored.
    EXPECT_EQ(value(QStringLiteral("SELECT observacoes_gerais FROM talmo_fis.cte WHERE id_cte = 9350")),
              QStringLiteral("AGENDADA"));
}

// A new letter replaces the one before it at the authority, so it has to repeat the earlier
// corrections or they would lapse.
TEST_F(CceComponenteTest, TheSecondLetterCarriesTheFirstsCorrectionsAndThePreviewOpensTheSelectedOne)
{
    const QString chave = cteAutorizado(9360, 360);
    // A second tag on another field. With tag 1 again, the second letter would override the first
    // and nothing would show that corrections are carried over.
    exec(QStringLiteral("INSERT INTO talmo_fis.tag_cce_cte (id_tag_cce_cte, grupo_sefaz, grupo_cte, campo_sefaz, campo_cte,"
                        " tipo, descricao) VALUES (2, 'infCarga', 'Transporte', 'proPred', 'PRODUTO_PREDOMINANTE', 'C',"
                        " 'Produto Predominante')"));
    session->dialogs.answer(ui::mrOk, kSucesso);
    const Envio primeira = enviaCarta(9360, QStringLiteral("OBS DA PRIMEIRA"));
    session->dialogs.answer(ui::mrOk, kSucesso);
    double segunda = 0;
    // naCarta gives access to the editor itself, which is needed to add an item of tag 2 and to
    // note the letter's id while it is open.
    naCarta(
        9360, 0,
        [&](Letters& l, Editor& e) {
            l.componenteCTe().EmailSettings().ArquivoCertificadosAC = setup.path(QStringLiteral("smtp-ca.pem"));
            segunda = e.idCTeCCe;
            adicionaItem(e, 2, QStringLiteral("SOJA"));
            e.B_Grava->click();
        },
        nullptr, QStringLiteral("N"));
    const QList<peers::FakeTaxAuthority::Correction> emVigor = fake.correctionsInForce(chave);
    // With SOJA alone in the second event there would be one correction in force instead of two.
    ASSERT_EQ(emVigor.size(), 2);
    EXPECT_EQ(emVigor[0].valorAlterado, QStringLiteral("OBS DA PRIMEIRA"));
    EXPECT_EQ(emVigor[1].valorAlterado, QStringLiteral("SOJA"));
    const QString xml2 = carta(segunda, "xml");
    EXPECT_TRUE(xml2.contains(QLatin1String("OBS DA PRIMEIRA")) && xml2.contains(QLatin1String("SOJA")));

    // the preview: the selected letter's own XML exported and opened
    QTemporaryDir rec;
    // Replaces the desktop's opener by a script that records its arguments, so no viewer starts.
    sys::Desktop::setOpenCommand({tests::recordingScript(rec, QStringLiteral("abre"))});
    auto w = letters(QStringLiteral("N"));
    session->modal.once<Letters>([&](Letters& l) {
        // Picks the older letter on purpose: a preview that used the latest one would fail the XML
        // comparison below.
        ASSERT_TRUE(l.MainTable->locate(QStringLiteral("ID_CTE_CCE"), primeira.carta));
        l.B_Filtro->click();
        l.close();
    });
    short qtde = 0;
    w->gerenciarCCE(9360, qtde);
    // The opener is a process-wide setting, so it is put back before the checks.
    sys::Desktop::setOpenCommand({});
    // The files go to a folder per user under TMPDIR, named by the key: for user id 1000 this is
    // cte-1000/ and then the key, with the extension added below.
    const QString base = tmp.filePath(QStringLiteral("cte-%1/").arg(getuid())) + chave;
    EXPECT_EQ(tests::recordedArguments(rec, QStringLiteral("abre"), 5000), QStringList{base + QStringLiteral(".pdf")});
    EXPECT_EQ(tests::readFile(base + QStringLiteral(".xml")), carta(primeira.carta, "xml").toUtf8());
    EXPECT_TRUE(tests::readFile(base + QStringLiteral(".pdf")).startsWith("%PDF"));
}

} // namespace
