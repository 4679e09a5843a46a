// The native manager's NFe services after an authorisation: the e-mail of the XML and DANFE to the
// recipient's "FA" addresses (fake SMTP server on 127.0.0.1, STARTTLS, a test CA), the selection checks of
// the resend and of the export, and the XML export into a folder.
#include "platform/db/field.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/abort.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/speed_button.h"
#include "tests/edoc/native/native_manager_fixture.h"
#include "tests/fiscal/nfe_nota.h"
#include "tests/peers/fake_smtp_server.h"
#include "tests/peers/test_ca.h"
#include "tests/support/mail_reader.h"
#include "tests/sys/test_files.h"
#include <QDir>

namespace {

using edoc::TF_eDoc_Nativo;

// This one address is the sender, the SMTP login and the user the fake server expects, so a change
// here reaches both sides. Both texts are pasted between single quotes into an UPDATE and must not
// contain a quote.
const QString kUsuarioNFe = QStringLiteral("nfe@transportadora.example");
const QString kSenhaNFe = QStringLiteral("Smtp-nf3-s3nh@!");
const QColor kVerde = ui::colorFromName(QStringLiteral("clGreen"));
const QColor kVermelho = ui::colorFromName(QStringLiteral("clRed"));

// The key of a demo-sale number.
QString chaveNFe(int numero)
{
    // Only the number differs from the defaults of Nota, so two calls with the same number give
    // the same key. The tests rely on this to work out file names and attachment names without
    // reading them back.
    fiscaltest::Nota n;
    n.numero = numero;
    return n.chave();
}

// The stored file of an authorised homologation note: what the DANFE is drawn from.
QString nfeProc(int numero)
{
    const QString chave = chaveNFe(numero);
    // The key fills the Id and chNFe, the number fills nNF and the tail of nProt. The dash and the
    // accented letters in xProd are there on purpose: later comparisons are made on UTF-8 bytes,
    // so an encoding lost between the database and the attachment or exported file shows up. The
    // text must stay without single quotes because notaAutorizada puts it into an SQL literal.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
               "versao=\"4.00\"><NFe><infNFe Id=\"NFe%1\" versao=\"4.00\"><ide><natOp>VENDA DE MERCADORIA</natOp>"
               "<serie>1</serie><nNF>%2</nNF><dhEmi>2026-12-01T09:30:00-04:00</dhEmi><tpNF>1</tpNF><tpAmb>2</tpAmb>"
               "</ide><emit><CNPJ>11222333000181</CNPJ><xNome>TRANSPORTES DEMONSTRACAO LTDA</xNome></emit><dest>"
               "<CNPJ>24567890000186</CNPJ><xNome>CLIENTE</xNome></dest><det nItem=\"1\"><prod><cProd>1001</cProd>"
               "<xProd>CARNE BOVINA CONGELADA – São Gabriel</xProd><qCom>1000.0000</qCom><vProd>10000.00</vProd></prod>"
               "</det><total><ICMSTot><vNF>10000.00</vNF></ICMSTot></total></infNFe></NFe><protNFe versao=\"4.00\">"
               "<infProt><chNFe>%1</chNFe><cStat>100</cStat><nProt>150260000000%2</nProt></infProt></protNFe></nfeProc>")
        .arg(chave)
        .arg(numero);
}

// Sets up one recipient, entity 97850, and a mail server that the parameters of company 901 point
// to. A test stores notes with notaAutorizada, adds addresses with enderecos, then acts on the
// open window through naNota (one note) or noRomaneio (a shipment built by romaneioDe). What the
// window shows must be copied out inside the action, and the assertions follow once the window has
// closed.
class NFeServicosTest : public edoctest::NativeManagerTest {
protected:
    NFeServicosTest()
        : smtp(ca, kUsuarioNFe, kSenhaNFe)
    {
    }
    void SetUp() override
    {
        NativeManagerTest::SetUp();
        ca.writeCertificate(tmp.filePath(QStringLiteral("smtp-ca.pem")));
        // The port comes from the running fake server, so it is only known now. This is an UPDATE:
        // it needs the parameters row of company 901 to exist already and would change nothing
        // without it.
        tests::execSql(QStringLiteral(
                           "INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (97850, 97850, 'CLIENTE');"
                           "UPDATE talmo_nfe.parametros SET servidor_smtp = '127.0.0.1', porta_smtp = %1,"
                           " email_remetente = '%2', usuario_aut_smtp = '%2', senha_email = '%3' WHERE codigo_empresa = 901")
                           .arg(smtp.port())
                           .arg(kUsuarioNFe, kSenhaNFe));
    }
    void TearDown() override
    {
        // Addresses go before the entity they point to, and both before the base class clears up
        // its own data.
        tests::execSql(QStringLiteral("DELETE FROM talmo_ven.entidade_email WHERE id_entidade = 97850;"
                                      "DELETE FROM talmo_ven.entidade WHERE id_entidade = 97850"));
        NativeManagerTest::TearDown();
    }
    // An NFe of company 901 to the entity 97850, its number the id, with its key and stored file.
    static void notaAutorizada(int id, const QString& situacao = QStringLiteral("A"))
    {
        // The extra columns and the extra values are matched by position, so both lists must keep
        // the same order. The two-argument arg replaces both marks in one pass, so nothing inside
        // the XML can be taken for a mark.
        nota(id, 901, QStringLiteral(", chave_acesso, arquivo_nfe, id_entidade_dest, forma_emissao"),
             QStringLiteral(", '%1', '%2', 97850, 1").arg(chaveNFe(id), nfeProc(id)));
        // The situation is set afterwards in its own statement, which lets the same helper store
        // cancelled or unfinished notes that still have a key and a file.
        tests::execSql(
            QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = '%1' WHERE id_nota_fiscal = %2").arg(situacao).arg(id));
    }
    static void enderecos(const QStringList& emails, const QString& tipo = QStringLiteral("FA"))
    {
        for (const QString& e : emails)
            tests::execSql(QStringLiteral("INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email)"
                                          " VALUES (97850, '%1', '%2')")
                               .arg(tipo, e));
    }
    // A shipment of these notes, every one ticked on the shipment tab.
    static void romaneioDe(std::initializer_list<int> ids)
    {
        // The shipment and the order have fixed ids, so a test that builds a second shipment has
        // to call semRomaneio first.
        tests::execSql(QStringLiteral(
            "INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa) VALUES (97850, 901);"
            "INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido) VALUES (97850, 901, 77)"));
        // The id serves as the outgoing note's sequence, its number and its link to nota_fiscal.
        // That is why messages that name a note by number can be checked against the id.
        for (int id : ids)
            tests::execSql(QStringLiteral("INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida,"
                                          " id_nota_fiscal, sequencial_romaneio, sequencial_pedido, peso_bruto)"
                                          " VALUES (%1, 901, %1, %1, 97850, 97850, 1)")
                               .arg(id));
        lista(14, {97850});
    }
    // The shipment and the notes of these ids gone, the lists empty.
    static void semRomaneio(int de, int ate)
    {
        // The outgoing notes go first because they hold the ids of the order, the shipment and the
        // NFe. The range includes both ends, and on a first pass with nothing stored the deletes
        // simply find no rows.
        tests::execSql(QStringLiteral("DELETE FROM talmo_mat.nota_saida WHERE sequencial_romaneio = 97850;"
                                      "DELETE FROM talmo_ven.pedido WHERE sequencial_pedido = 97850;"
                                      "DELETE FROM talmo_ven.romaneio WHERE sequencial_romaneio = 97850;"
                                      "DELETE FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal BETWEEN %1 AND %2")
                           .arg(de)
                           .arg(ate));
        limpaListas();
    }
    void noRomaneio(std::function<void(TF_eDoc_Nativo&)> acao)
    {
        // The action has to be registered before the window is opened, since gerenciarRomaneio
        // returns only after it has run. Callers depend on that when they read variables captured
        // by reference straight after this call.
        whileShown([acao](TF_eDoc_Nativo& w) {
            // Every action starts with all notes ticked; a test of an empty selection has to
            // untick them itself.
            ui::testing::click(w.b_SelecionarTodos);
            acao(w);
        });
        manager()->gerenciarRomaneio();
    }
    void naNota(int id, std::function<void(TF_eDoc_Nativo&)> acao)
    {
        // Same order as in noRomaneio, but for a single note opened by id, so there is no ticking
        // step.
        whileShown(std::move(acao));
        manager()->gerenciarNFe(id);
    }
    // The setting belongs to the mail component of this window, so it must be made again in each
    // window that really sends, and before the send. It names the authority behind the fake
    // server's certificate.
    void comCa(TF_eDoc_Nativo& w) const { w.spdNFe_.EmailSettings().ArquivoCertificadosAC = tmp.filePath(QStringLiteral("smtp-ca.pem")); }
    void reenvia(TF_eDoc_Nativo& w)
    {
        // The certificate file and the answer must both be in place before the click, because the
        // question is asked and the mails are sent while the click is being handled.
        comCa(w);
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?"));
        ui::testing::click(w.btnReenvia);
    }
    // The lines of the log with their colours.
    static QList<QPair<QString, QColor>> log(TF_eDoc_Nativo& w)
    {
        // Returns a copy, since the log control belongs to the window and the tests compare the
        // lines after it has closed.
        QList<QPair<QString, QColor>> out;
        for (int i = 0; i < w.RichProgresso_->lines().size(); ++i)
            out << qMakePair(w.RichProgresso_->lines().at(i), w.RichProgresso_->lineColor(i));
        return out;
    }

    // Members are built in the order they are declared, and the server's constructor takes the
    // authority. Swapping these two lines would hand it an object not yet constructed.
    peers::TestCa ca;
    peers::FakeSmtpServer smtp;
};

TEST_F(NFeServicosTest, TheResendMailsEachFaAddressTheStoredXmlAndTheDanfe)
{
    notaAutorizada(97851);
    enderecos({QStringLiteral("fiscal@cliente.example"), QStringLiteral("compras@cliente.example"),
               QStringLiteral("diretoria@cliente.example")});
    // An address of another type for the same recipient: it must get nothing, so three messages
    // are expected and not four.
    enderecos({QStringLiteral("outro-tipo@cliente.example")}, QStringLiteral("CO"));
    QList<QPair<QString, QColor>> linhas;
    naNota(97851, [&](TF_eDoc_Nativo& w) {
        reenvia(w);
        linhas = log(w);
    });
    const auto mensagens = smtp.messages();
    // Stops here on a wrong count and prints the SMTP dialogue, which shows at which command the
    // sending ended.
    ASSERT_EQ(mensagens.size(), 3u) << smtp.commands().join('\n').toStdString();
    QStringList destinos;
    for (const peers::ReceivedMail& m : mensagens) {
        EXPECT_TRUE(m.tls);
        EXPECT_EQ(m.user, kUsuarioNFe);
        // Each message adds its whole recipient list, so the comparison after the loop would also
        // fail if one message went to several addresses at once.
        destinos << m.recipients;
        const tests::ReadMail mail = tests::readMail(m.data);
        // The subject has accented letters and travels as encoded words, so it is decoded before
        // comparing.
        EXPECT_EQ(tests::decodeWords(mail.header("Subject")), QStringLiteral("NOTA FISCAL ELETRÔNICA : 97851"));
        EXPECT_EQ(mail.body, QStringLiteral("Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica"));
        // The lines below index the attachments directly, so a wrong count must end the test here.
        // The order matters too: the PDF first, then the XML.
        ASSERT_EQ(mail.attachments.size(), 2u);
        EXPECT_EQ(mail.attachments[0].first, chaveNFe(97851) + QStringLiteral(".pdf"));
        EXPECT_TRUE(mail.attachments[0].second.startsWith("%PDF"));
        EXPECT_EQ(mail.attachments[1].first, chaveNFe(97851) + QStringLiteral(".xml"));
        EXPECT_EQ(mail.attachments[1].second, nfeProc(97851).toUtf8());
    }
    // The addresses were stored as fiscal, compras, diretoria but are expected in alphabetical
    // order, so the order of sending does not follow the order of insertion.
    EXPECT_EQ(destinos, (QStringList{QStringLiteral("compras@cliente.example"), QStringLiteral("diretoria@cliente.example"),
                                     QStringLiteral("fiscal@cliente.example")}));
    const QPair<QString, QColor> verdeDaNota{QStringLiteral("! Nota: 97851 ! Destinatário :CLIENTE"), kVerde};
    const QColor preto = ui::colorFromName(QStringLiteral("clBlack"));
    QList<QPair<QString, QColor>> esperado{{QStringLiteral("Configurando envio de email..."), preto},
                                           {QStringLiteral("Carregando parâmetros..."), preto}};
    // The two preparation lines come once, then three lines for each address: 2 + 3 × 3 = 11 in
    // all. The green line names the note and the recipient, not the address, so it is the same
    // each time.
    for (int i = 0; i < 3; ++i)
        esperado << qMakePair(QStringLiteral("Enviando email..."), preto)
                 << qMakePair(QStringLiteral("Recuperando retorno..."), preto) << verdeDaNota;
    EXPECT_EQ(linhas, esperado);
    // The attachments were made in the user's private temporary folder.
    EXPECT_TRUE(QDir(tmp.path()).exists() && !QDir(tmp.path()).entryList(QDir::AllDirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(NFeServicosTest, ARefusedAddressCostsTheOthersNothingAndNamesTheServerNotThePassword)
{
    notaAutorizada(97852);
    enderecos({QStringLiteral("a-recusado@cliente.example"), QStringLiteral("b@cliente.example"),
               QStringLiteral("c@cliente.example")});
    // The refused address sorts first, so the two later deliveries prove that the loop goes on
    // after a failure. With a refused address at the end the test would pass even if the loop
    // stopped there.
    smtp.refuseRecipient(QStringLiteral("a-recusado@cliente.example"));
    QList<QPair<QString, QColor>> linhas;
    naNota(97852, [&](TF_eDoc_Nativo& w) {
        reenvia(w);
        linhas = log(w);
    });
    ASSERT_EQ(smtp.messages().size(), 2u);
    EXPECT_EQ(smtp.messages()[0].recipients, QStringList{QStringLiteral("b@cliente.example")});
    EXPECT_EQ(smtp.messages()[1].recipients, QStringList{QStringLiteral("c@cliente.example")});
    int vermelhas = 0, verdes = 0;
    for (const auto& [texto, cor] : linhas) {
        // Checked on every line and not just the red one, because the password must not appear in
        // the progress lines either.
        EXPECT_FALSE(texto.contains(kSenhaNFe)) << texto.toStdString();
        if (cor == kVermelho) {
            ++vermelhas;
            EXPECT_TRUE(texto.contains(QStringLiteral("127.0.0.1")) && texto.contains(QStringLiteral("a-recusado@")))
                << texto.toStdString();
        }
        // The comparison counts as 1 or 0, so this adds up the green lines: one for each of the
        // two addresses that were accepted.
        verdes += cor == kVerde;
    }
    EXPECT_EQ(vermelhas, 1);
    EXPECT_EQ(verdes, 2);
}

TEST_F(NFeServicosTest, WithoutAnFaAddressTheRedLineComesOnlyFromTheResend)
{
    notaAutorizada(97853);
    enderecos({QStringLiteral("contato@cliente.example")}, QStringLiteral("CO"));
    QList<QPair<QString, QColor>> reenvio, aposEnvio;
    naNota(97853, [&](TF_eDoc_Nativo& w) {
        reenvia(w);
        reenvio = log(w);
        // Without clearing, the red line of the resend would still be in the log and the second
        // check could not show that the after-send call is silent.
        w.RichProgresso_->clear();
        // The second argument marks the call as following a send. In that mode a missing address
        // is no error and leaves no line, while the resend asked for by the user reports it.
        w.gerenciaReenvioemails(*w.selecionarNFe(), true);
        aposEnvio = log(w);
    });
    EXPECT_TRUE(smtp.messages().empty());
    EXPECT_TRUE(reenvio.contains(
        qMakePair(QStringLiteral("Não  existe email cadastrado para destinatário: CLIENTE, nota :97853"), kVermelho)))
        << reenvio.size();
    EXPECT_TRUE(aposEnvio.isEmpty());
}

TEST_F(NFeServicosTest, AfterASendOnlyTheNotesNowAuthorisedAreMailedSilentlyAndAFailureIsRed)
{
    // Situations A, C, P and A: only 97854 and 97857 may be mailed. The cancelled note is left out
    // here although the resend button accepts it.
    notaAutorizada(97854);
    notaAutorizada(97855, QStringLiteral("C"));
    notaAutorizada(97856, QStringLiteral("P"));
    notaAutorizada(97857);
    romaneioDe({97854, 97855, 97856, 97857});
    enderecos({QStringLiteral("fiscal@cliente.example")});
    QList<QPair<QString, QColor>> linhas, falha;
    noRomaneio([&](TF_eDoc_Nativo& w) {
        comCa(w);
        w.gerenciaReenvioemails(*w.selecionarNFe(), true);
        linhas = log(w);
        // The same notes are sent a second time, now with their only address refused. The second
        // round therefore adds no message, and the two messages counted below all come from the
        // first.
        smtp.refuseRecipient(QStringLiteral("fiscal@cliente.example"));
        w.RichProgresso_->clear();
        w.gerenciaReenvioemails(*w.selecionarNFe(), true);
        falha = log(w);
    });
    const auto mensagens = smtp.messages();
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_EQ(tests::decodeWords(tests::readMail(mensagens[0].data).header("Subject")),
              QStringLiteral("NOTA FISCAL ELETRÔNICA : 97854"));
    EXPECT_EQ(tests::decodeWords(tests::readMail(mensagens[1].data).header("Subject")),
              QStringLiteral("NOTA FISCAL ELETRÔNICA : 97857"));
    // A successful after-send mail writes nothing at all, not even the black progress lines, so in
    // the second round the red lines stand alone.
    EXPECT_TRUE(linhas.isEmpty());
    ASSERT_EQ(falha.size(), 2); // one per authorised note
    for (const auto& [texto, cor] : falha) {
        EXPECT_EQ(cor, kVermelho);
        EXPECT_TRUE(texto.contains(QStringLiteral("fiscal@cliente.example"))) << texto.toStdString();
    }
}

// The resend's and the export's checks of the shipment tab's ticked notes.
// A note without its stored XML: the addresses come first, so without one nothing is written or drawn and the
// after-send mail is silent; with one, the line names the note and its missing XML, never a parser's error.
TEST_F(NFeServicosTest, ANoteWithoutItsXmlIsLookedUpFirstAndNamedOnlyWhenItHasAnAddress)
{
    struct Caso {
        const char* nome;
        bool comEndereco;
        QList<QPair<QString, QColor>> esperado;
    };
    const QList<Caso> casos{
        {"no FA address", false, {}},
        {"an FA address", true,
         {qMakePair(QStringLiteral("NFe 97858: o XML autorizado não está gravado na nota; o e-mail não foi enviado."),
                    kVermelho)}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        notaAutorizada(97858);
        tests::execSql(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET arquivo_nfe = '' WHERE id_nota_fiscal = 97858"));
        if (c.comEndereco)
            enderecos({QStringLiteral("fiscal@cliente.example")});
        QList<QPair<QString, QColor>> linhas;
        QStringList temporarios;
        naNota(97858, [&](TF_eDoc_Nativo& w) {
            comCa(w);
            w.gerenciaReenvioemails(*w.selecionarNFe(), true);
            linhas = log(w);
            // The pattern finds any file whose name begins with the key, so neither an XML nor a
            // PDF may have been left. It is read while the window is open, because the window
            // supplies the folder.
            temporarios = QDir(w.GetNomeDiretorioTemp()).entryList({chaveNFe(97858) + QLatin1Char('*')}, QDir::Files);
        });
        EXPECT_EQ(linhas, c.esperado);
        EXPECT_TRUE(temporarios.isEmpty()) << temporarios.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(smtp.messages().empty());
        // Clears the address and the note so that the next case can store 97858 again and starts
        // with only the addresses it adds itself.
        tests::execSql(QStringLiteral("DELETE FROM talmo_ven.entidade_email WHERE id_entidade = 97850;"
                                      "DELETE FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = 97858"));
    }
}

TEST_F(NFeServicosTest, ResendAndExportAcceptAuthorisedAndCancelledNotesOnly)
{
    struct Caso {
        const char* nome;
        QString situacoes; // one letter a note, 97861 on
        QString recusadas; // the numbers named, empty: accepted
    };
    const std::vector<Caso> casos = {{"authorised and cancelled", QStringLiteral("AC"), {}},
                                     {"one in typing", QStringLiteral("ADC"), QStringLiteral("97862")},
                                     {"two refused", QStringLiteral("DPA"), QStringLiteral("97861,97862")}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        semRomaneio(97861, 97869);
        // Letter i belongs to note 97861 + i. With "ADC" the D falls on 97862, the number the box
        // must name; with "DPA" both 97861 and 97862 are refused and listed with a comma and no
        // space.
        for (int i = 0; i < c.situacoes.size(); ++i)
            notaAutorizada(97861 + i, c.situacoes.mid(i, 1));
        romaneioDe({97861, 97862, 97863});
        session->dialogs.clear();
        // Reaching the question is the proof that the selection was accepted. The answer is no, so
        // nothing is mailed or exported and no folder has to be offered.
        if (c.recusadas.isEmpty()) {
            // the carrier e-mail and the expedition file that follow the resend ask nothing
            session->dialogs.answer(ui::mrNo, QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?"))
                .answer(ui::mrNo, QStringLiteral("Deseja realmente Exportar o XML?"));
        } else {
            session->dialogs
                .answer(ui::mrOk, QStringLiteral("Para a(s) nota(s) ") + c.recusadas
                                      + QStringLiteral(" selecionada(s) não é permitido envio de email!"))
                .answer(ui::mrOk, QStringLiteral("A(s) nota(s) ") + c.recusadas
                                      + QStringLiteral(" selecionada(s) não podem ser exportadas!"));
        }
        noRomaneio([&](TF_eDoc_Nativo& w) {
            ui::testing::click(w.btnReenvia);
            ui::testing::click(w.btnExporta);
        });
        // An answer left in the queue means that its box never appeared, so a check that was
        // skipped fails here.
        EXPECT_EQ(session->dialogs.pending(), 0) << session->dialogs.messages().join('\n').toStdString();
    }
    // Nothing ticked.
    session->dialogs.clear();
    session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! Selecione uma nota para prosseguir! "))
        .answer(ui::mrOk, QStringLiteral("Atenção! Selecione uma nota para prosseguir! "));
    // Shows that the action really ran; if the window never opened, the expectations inside it
    // would be passed over without a failure.
    bool mostrada = false;
    lista(14, {97850});
    noRomaneio([&](TF_eDoc_Nativo& w) {
        mostrada = true;
        ui::testing::click(w.b_DesmarcarTodos);
        // (the buttons are off without a tick: the checks themselves)
        EXPECT_THROW(w.verificaSelecaoReenviarEmail(*w.selecionarNFe(), false), ui::Abort);
        EXPECT_THROW(w.verificaSelecaoExportaXml(*w.selecionarNFe()), ui::Abort);
        // after a send there is no check
        EXPECT_NO_THROW(w.verificaSelecaoReenviarEmail(*w.selecionarNFe(), true));
    });
    EXPECT_TRUE(mostrada);
    EXPECT_EQ(session->dialogs.pending(), 0) << session->dialogs.messages().join('\n').toStdString();
    EXPECT_TRUE(smtp.messages().empty());
}

TEST_F(NFeServicosTest, TheExportWritesEachStoredXmlUnderItsKey)
{
    notaAutorizada(97871);
    notaAutorizada(97872);
    notaAutorizada(97873, QStringLiteral("C"));
    romaneioDe({97871, 97872, 97873});
    QTemporaryDir pasta;
    QList<QPair<QString, QColor>> linhas;
    // The folder is queued after the yes, in the order in which the export asks for them.
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Exportar o XML?")).answerFolder(pasta.path());
    noRomaneio([&](TF_eDoc_Nativo& w) {
        ui::testing::click(w.btnExporta);
        linhas = log(w);
    });
    QStringList arquivos = QDir(pasta.path()).entryList(QDir::Files);
    // The list comes sorted by name, and these keys have the same length and differ first in the
    // number, so they follow the order of the ids.
    EXPECT_EQ(arquivos, (QStringList{chaveNFe(97871) + ".xml", chaveNFe(97872) + ".xml", chaveNFe(97873) + ".xml"}));
    for (int id : {97871, 97872, 97873})
        EXPECT_EQ(tests::readFile(QDir(pasta.path()).filePath(chaveNFe(id) + ".xml")), nfeProc(id).toUtf8()) << id;
    // One black line for each note, the cancelled one included, and a single green line at the end
    // that names the folder.
    EXPECT_EQ(linhas.count(qMakePair(QStringLiteral("Recuperando XML"), ui::colorFromName(QStringLiteral("clBlack")))), 3);
    EXPECT_EQ(linhas.last(), qMakePair(QStringLiteral("Xml gerado com Sucesso no caminho: ") + pasta.path(), kVerde));
}

TEST_F(NFeServicosTest, AStoredExceptionOrABadKeyStopsTheExportWithItsBox)
{
    struct Caso {
        const char* nome;
        QString chave, arquivo;
        const char* caixa;
    };
    // In the first case the stored file holds an error text instead of XML, and the part between
    // the bars must reach the user. In the second the XML is good but the key contains path
    // separators and cannot serve as a file name.
    const std::vector<Caso> casos = {
        {"document server's exception", chaveNFe(97881), QStringLiteral("EXCEPTION|Nota não encontrada no servidor|"),
         "Nota não encontrada no servidor"},
        {"key that is not 44 digits", QStringLiteral("../../etc/passwd"), nfeProc(97881),
         "não é válida para nomear o arquivo"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        semRomaneio(97880, 97889);
        // A good note comes before the bad one: its file must remain in the folder, which shows
        // that the export stops at the failure without undoing earlier work.
        notaAutorizada(97880);
        notaAutorizada(97881);
        tests::execSql(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET chave_acesso = '%1', arquivo_nfe = '%2'"
                                      " WHERE id_nota_fiscal = 97881")
                           .arg(c.chave, c.arquivo));
        romaneioDe({97880, 97881});
        QTemporaryDir pasta;
        session->dialogs.clear();
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Exportar o XML?"))
            .answerFolder(pasta.path())
            .answer(ui::mrOk, QStringLiteral("Problemas ao exportar XML!\r"));
        QList<QPair<QString, QColor>> linhas;
        bool botoes = false;
        noRomaneio([&](TF_eDoc_Nativo& w) {
            ui::testing::click(w.btnExporta);
            linhas = log(w);
            botoes = w.btnExporta->enabled();
        });
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_TRUE(session->dialogs.messages().join('\n').contains(QString::fromUtf8(c.caixa)));
        EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{chaveNFe(97880) + ".xml"});
        ASSERT_FALSE(linhas.isEmpty());
        EXPECT_EQ(linhas.last().second, kVermelho);
        EXPECT_TRUE(linhas.last().first.contains(QString::fromUtf8(c.caixa))) << linhas.last().first.toStdString();
        // The button must be usable again after the failure, so the user can correct the selection
        // and retry in the same window.
        EXPECT_TRUE(botoes);
    }
}

TEST_F(NFeServicosTest, AnMdfeIsSavedUnderItsKeyAsTheNotesAre)
{
    notaAutorizada(97890);
    // In the 44-digit key, positions 20 and 21 counted from zero hold the document model; 58 is
    // the MDF-e. The final check digit stays as it was for the note.
    const QString chave = chaveNFe(97890).replace(20, 2, QStringLiteral("58"));
    QTemporaryDir pasta;
    QStringList linhas;
    naNota(97890, [&](TF_eDoc_Nativo& w) {
        // Calls the saving step directly, so there is no question and no folder dialog, and the
        // log holds only its own line without the green one that closes an export.
        w.salvarXMLExportado(chave, pasta.path(), QStringLiteral("<mdfeProc>Campo Grande – Dourados</mdfeProc>"));
        linhas = w.RichProgresso_->lines();
    });
    EXPECT_EQ(tests::readFile(QDir(pasta.path()).filePath(chave + ".xml")),
              QStringLiteral("<mdfeProc>Campo Grande – Dourados</mdfeProc>").toUtf8());
    EXPECT_EQ(linhas, QStringList{QStringLiteral("Recuperando XML")});
}

// The MDFe tab's export: the ticked MDFe's situation checked (authorised or cancelled only, the others named;
// none ticked refused), then each stored XML under its key.
TEST_F(NFeServicosTest, TheMdfeExportChecksTheTickedMdfeAndWritesTheirStoredXml)
{
    const auto mdfe = [](int id, const char* situacao, int numero) {
        // The key is built from 25 fixed digits, the number padded to nine and 10 more digits, 44
        // in all; number 12 becomes 000000012. The stored file carries the id, so a file saved
        // under another MDFe's key can be told apart.
        tests::execSql(QStringLiteral("INSERT INTO talmo_fis.mdfe (id_mdfe, codigo_empresa, numero_mdfe, serie, situacao,"
                                      " situacao_fechamento, chave_acesso, arquivo_mdfe) VALUES (%1, 901, %2, 1, '%3', 'F',"
                                      " '%4', '<mdfeProc>%1</mdfeProc>')")
                           .arg(id)
                           .arg(numero)
                           .arg(QLatin1String(situacao),
                                QStringLiteral("5026121122233300018158001") + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0'))
                                    + QStringLiteral("1100000000")));
    };
    mdfe(97891, "A", 11);
    mdfe(97892, "C", 12);
    mdfe(97893, "D", 13);
    // These rows are unknown to TearDown, so the guard removes them however the test ends.
    const auto fim = qScopeGuard([] {
        tests::execSql(QStringLiteral("DELETE FROM talmo_fis.mdfe WHERE id_mdfe BETWEEN 97891 AND 97893"));
        limpaListas();
    });
    struct Caso {
        const char* nome;
        std::initializer_list<int> ids;
        bool desmarcar;
        QString aviso;
        int arquivos;
    };
    // A plain array, not a std::vector like in the other tests: the number lists behind the
    // initializer_list members live as long as this array, whereas elements copied into a vector
    // would point to lists already gone.
    const Caso casos[] = {
        {"one in typing", {97891, 97893}, false,
         QStringLiteral("O(s) MDFe(s) 13 selecionado(s) não podem ser exportados! Somente é permitido exportar XML de MDFes "
                        "Autorizados ou Cancelados! "),
         0},
        {"none ticked", {97891}, true, QStringLiteral("Atenção! Selecione uma MDFe para prosseguir! "), 0},
        {"authorised and cancelled", {97891, 97892}, false, {}, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir pasta;
        limpaListas();
        // No select-all click follows, so the accepted case also shows that the listed MDFes are
        // already ticked when the window opens. The refusal names numero_mdfe, 13, and not the id
        // 97893.
        lista(16, c.ids);
        if (c.aviso.isEmpty())
            session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Exportar o XML?")).answerFolder(pasta.path());
        else
            session->dialogs.answer(ui::mrOk, c.aviso);
        whileShown([&](TF_eDoc_Nativo& w) {
            if (c.desmarcar)
                ui::testing::click(w.b_DesmarcarTodos);
            ui::testing::click(w.btnExporta);
        });
        manager()->gerenciarMDFe();
        EXPECT_EQ(session->dialogs.pending(), 0);
        const QStringList arquivos = QDir(pasta.path()).entryList(QDir::Files);
        // In the case with one refused MDFe the authorised 97891 is not written either: the check
        // covers the whole selection before the first file.
        EXPECT_EQ(arquivos.size(), c.arquivos);
        if (c.arquivos == 2) {
            EXPECT_EQ(tests::readFile(QDir(pasta.path()).filePath(QStringLiteral("50261211222333000181580010000000121100000000.xml"))),
                      QByteArray("<mdfeProc>97892</mdfeProc>"));
        }
    }
}

TEST_F(NFeServicosTest, TheDanfeTemplateIsTheParametersOrTheComponentsDefault)
{
    notaAutorizada(97895);
    struct Caso {
        QString arquivoRtm, pastaTemplates, esperado;
    };
    // The company's own template wins over the folder. Without one the path is the folder plus
    // Danfe/retrato.rtm, and the last two cases require the same result with and without a closing
    // slash.
    const std::vector<Caso> casos = {{QStringLiteral("/modelos/danfe-empresa.rtm"), QStringLiteral("/opt/templates"),
                                      QStringLiteral("/modelos/danfe-empresa.rtm")},
                                     {{}, QStringLiteral("/opt/templates"), QStringLiteral("/opt/templates/Danfe/retrato.rtm")},
                                     {{}, QStringLiteral("/opt/templates/"), QStringLiteral("/opt/templates/Danfe/retrato.rtm")}};
    for (const Caso& c : casos) {
        // NULLIF stores NULL when the case gives no template, so the default is tested against a
        // missing value.
        tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET arquivo_rtm = NULLIF('%1', '') WHERE codigo_empresa = 901")
                           .arg(c.arquivoRtm));
        QString caminho;
        naNota(97895, [&](TF_eDoc_Nativo& w) {
            w.spdNFe_.setDiretorioTemplates(c.pastaTemplates);
            // The path is worked out when the parameters are opened. It is emptied and the query
            // reopened after the folder is set, so the value read below cannot be the one from the
            // window's own opening.
            w.Caminho_RTM.clear();
            w.Q_Parametros->close();
            w.Q_Parametros->open();
            caminho = w.Caminho_RTM;
        });
        EXPECT_EQ(caminho, c.esperado);
    }
}

} // namespace
