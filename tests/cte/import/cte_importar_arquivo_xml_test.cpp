// The "Importar XML" launcher: the file checks refuse what is not an authorised CTe of this company before
// anything is staged or registered; accepted files reach the review window; the launcher's life around it.
#include "platform/db/query.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "platform/xml/signature.h"
#include "tests/cte/import/cte_xml_fixture.h"
#include "tests/support/reference_files.h"
#include "tests/sys/test_files.h"
#include <QDir>
#include <QStringEncoder>

using importfx::CteXml;

namespace {

const QString kSemArquivo = QStringLiteral("É necessário informar um arquivo XML CTe válido! Por favor Verifique!");
// Expected both for version 2.00 and for a root with no version at all.
const QString kVersao =
    QStringLiteral("Versão de XML não suportada! Apenas permitidas as versões 3.00 e 4.00 do layout da Cte!");

// A signed CTe of layout 3.00 without the cteProc around it. As it comes it is refused for its
// root element; wrapped in a cteProc it gets as far as the check of the signer.
QByteArray amostra()
{
    return tests::readFile(tests::referenceDir() + QStringLiteral("/cte/samples/signed-cte-3.00.xml"));
}

// Starts from the fixture's default file and applies one change, so a case differs from an
// accepted file only in what its lambda sets.
CteXml com(std::function<void(CteXml&)> muda)
{
    CteXml c;
    muda(c);
    return c;
}

// Rows staged through "Data_Base" (the launcher's connection).
int estagiadasNaConexao()
{
    db::Query q;
    q.setSql(QStringLiteral("select count(*) n from talmo_fis.temp_cte"));
    q.open();
    return q.fieldByName(QStringLiteral("N")).asInteger();
}

// A text in UTF-16 (little-endian), with or without the byte order mark.
QByteArray utf16(const QString& texto, bool marca = true)
{
    // The mark is written only when asked for, and the encoder puts it before the first text it
    // encodes; a new encoder per call means that each text gets its own.
    QStringEncoder encoder(QStringConverter::Utf16LE,
                           marca ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(texto);
}

class CteImportarArquivoXMLTest : public CteImportTest { };

// A file in UTF-16 is read as its characters: its stored text (UTF-8) holds them and still verifies.
TEST_F(CteImportarArquivoXMLTest, AUtf16FileIsStoredAsItsCharactersAndItsSignatureStillVerifies)
{
    // The declaration is changed along with the bytes, so that the file's stated encoding agrees
    // with its real one.
    const QString texto = QString::fromUtf8(importfx::cteProc())
                              .replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"UTF-16\""));
    cte::ArquivoCTe a = cte::leArquivoCTe(escreve(QStringLiteral("utf16.xml"), utf16(texto)));
    cte::verificaConteudoCTe(a, tests::cteSchemaDir(), 1, pasta.filePath(QStringLiteral("confiaveis")));
    // In UTF-16 a plain letter takes a zero byte as well: "R" is 52 00 in hexadecimal. Bytes read
    // one by one as characters would leave zeros in the text.
    EXPECT_FALSE(a.texto.contains(QChar(0)));
    EXPECT_TRUE(a.texto.contains(QStringLiteral("REMETENTE DA CARGA LTDA")));
    // The stored text is UTF-8, so its declaration has to say so; one still naming UTF-16 would
    // make a parser misread the bytes.
    EXPECT_TRUE(a.texto.contains(QStringLiteral("encoding=\"UTF-8\"")));
    QString motivo;
    // XML signatures are computed over a canonical form that is UTF-8 whatever the file's
    // encoding, so changing the encoding does not disturb the digest.
    EXPECT_TRUE(xml::verifySignatures(a.texto.toUtf8(), &motivo)) << motivo.toStdString();
    EXPECT_EQ(a.chave, importfx::chave({}));
}

// The signer is the emitter, of a trusted authority: the file is taken even with a protocol the authority
// never gave (what the import proves is the file's integrity, its signer and chain, not the authorisation).
TEST_F(CteImportarArquivoXMLTest, TheSignerMustBeTheEmittersOfATrustedAuthorityAndTheFolderMustBeNamed)
{
    cte::ArquivoCTe inventado = cte::leArquivoCTe(escreve(
        QStringLiteral("inventado.xml"),
        importfx::cteProc(com([](CteXml& c) { c.xMotivo = QStringLiteral("Autorizado o uso do CT-e (inventado)"); }))));
    EXPECT_NO_THROW(cte::verificaConteudoCTe(inventado, tests::cteSchemaDir(), 1, pasta.filePath(QStringLiteral("confiaveis"))));
    // without the folder
    escreve(QStringLiteral("cteConfig.ini"), "[Componente]\r\nAmbiente=1\r\nDiretorioEsquemas=" + tests::cteSchemaDir().toUtf8() + "\r\n");
    // The configuration just written has no entry for the folder of trusted certificates, and the
    // function reports that as an empty path.
    EXPECT_TRUE(cte::pastaCertificadosConfiaveis().isEmpty());
    // The answer is tied to the entry's name, so the warning must tell the user which setting is
    // missing. No answer left pending afterwards means that the warning did appear.
    session->dialogs.answer(ui::mrOk, QStringLiteral("DiretorioCertificadosConfiaveis"));
    const Resultado r = importa(escreve(QStringLiteral("sem-pasta.xml"), importfx::cteProc()), 1);
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_FALSE(r.revisaoMostrada);
}

// Runs a table of files that must be refused. A case breaks one thing and names a piece of the
// warning it must cause, so a file refused by a different check fails the test even though it was
// refused. After the warning the launcher must be usable again and the database untouched.
TEST_F(CteImportarArquivoXMLTest, EveryRefusalNamesItsCauseAndStagesNothing)
{
    const QByteArray bom = importfx::cteProc();
    QByteArray grande = bom;
    // Pads the good file with spaces up to one byte over the limit: the bytes added are the limit
    // plus 1 less the present size. Blanks after the root element are well-formed XML, so only the
    // size is at fault.
    grande.append(QByteArray(cte::kTamanhoMaximoArquivoCTe + 1 - bom.size(), ' '));
    // A key with a correct check digit, so the refusal comes from its being another CT-e's key and
    // not from a malformed one.
    const QString outraChave = importfx::comDigito(QStringLiteral("5019031122233300018157001000009999100001234"));
    struct Caso {
        const char* nome;
        QByteArray arquivo; // empty with folder: the path is a folder
        QString aviso;      // a text the warning holds
        // Set only for the case whose path is a directory. Not to be confused with the fixture's
        // own pasta, the folder the test files are written to.
        bool pasta = false;
    };
    // Swaps in "antesDeAssinar" are made before signing and leave a matching signature, while
    // those in "depois" alter the signed file. The choice decides which check a case reaches.
    const std::vector<Caso> casos = {
        {"outside entity",
         "<?xml version=\"1.0\"?><!DOCTYPE cteProc [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\">&x;</cteProc>",
         QStringLiteral("DOCTYPE")},
        {"entity bomb",
         "<?xml version=\"1.0\"?>\n<!-- bomba -->\n<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]><r>&d;&d;&d;&d;</r>",
         QStringLiteral("DOCTYPE")},
        {"1 MiB + 1 byte", grande, QStringLiteral("mais de 1 MB")},
        {"empty file", QByteArray(), QStringLiteral("vazio")},
        {"folder", QByteArray(), QStringLiteral("não é um arquivo"), true},
        {"not XML", "isto não é um XML", QStringLiteral("XML mal formado")},
        {"the published sample (a bare CTe)", amostra(), QStringLiteral("\"CTe\" do namespace")},
        {"cteOSProc", "<cteOSProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"/>",
         QStringLiteral("\"cteOSProc\"")},
        {"another namespace", "<cteProc xmlns=\"http://example.com/outro\" versao=\"4.00\"/>",
         QStringLiteral("http://example.com/outro")},
        {"versao 2.00", importfx::cteProc(com([](CteXml& c) {
             // The searched text runs from the end of the namespace to the opening of CTe, so it
             // changes the version of the outer cteProc and not the one of the CTe inside.
             c.depois << std::pair{QStringLiteral("cte\" versao=\"4.00\"><CTe"),
                                   QStringLiteral("cte\" versao=\"2.00\"><CTe")};
         })),
         kVersao},
        {"no versao", importfx::cteProc(com([](CteXml& c) {
             c.depois << std::pair{QStringLiteral("cte\" versao=\"4.00\"><CTe"), QStringLiteral("cte\"><CTe")};
         })),
         kVersao},
        {"mod 67", importfx::cteProc(com([](CteXml& c) { c.mod = QStringLiteral("67"); })),
         QStringLiteral("modelo \"67\"")},
        {"no vRec", importfx::cteProc(com([](CteXml& c) {
             // The element is removed before signing, so the signature matches the file as it
             // stands and only the schema can object.
             c.antesDeAssinar << std::pair{QStringLiteral("<vRec>1234.56</vRec>"), QString()};
         })),
         QStringLiteral("schema do CT-e 4.00")},
        {"a changed character in infCte", importfx::cteProc(com([](CteXml& c) {
             // One letter is changed after signing. The name is still an acceptable text of the
             // same length, so the schema passes and the digest no longer matches.
             c.depois << std::pair{QStringLiteral("REMETENTE DA CARGA LTDA"),
                                   QStringLiteral("REMETENTE DA CARGA LTDB")};
         })),
         QStringLiteral("A assinatura do CT-e não confere")},
        {"a Reference to another element", importfx::cteProc(com([](CteXml& c) { c.assinaProtocolo = true; })),
         QStringLiteral("não se refere ao seu infCte")},
        {"cStat 110", importfx::cteProc(com([](CteXml& c) {
             // The warning is expected to join the code and the reason as the protocol gives them:
             // "cStat 110 Uso Denegado".
             c.cStat = QStringLiteral("110");
             c.xMotivo = QStringLiteral("Uso Denegado");
         })),
         QStringLiteral("CT-e não autorizado: cStat 110 Uso Denegado")},
        {"cStat 204", importfx::cteProc(com([](CteXml& c) {
             // The same refusal with another code, whose reason has accents and a colon of its
             // own; the warning must carry them unchanged.
             c.cStat = QStringLiteral("204");
             c.xMotivo = QStringLiteral("Rejeição: Duplicidade de CT-e");
         })),
         QStringLiteral("CT-e não autorizado: cStat 204 Rejeição: Duplicidade de CT-e")},
        {"no protocol", importfx::cteProc(com([](CteXml& c) { c.protocolo = false; })), QStringLiteral("protCTe")},
        {"another key", importfx::cteProc(com([&](CteXml& c) { c.chaveProtocolo = outraChave; })),
         QStringLiteral("de outro CT-e (chave ") + outraChave},
        {"another digVal",
         importfx::cteProc(com([](CteXml& c) { c.digVal = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA="); })),
         QStringLiteral("digVal")},
        {"no nProt", importfx::cteProc(com([](CteXml& c) { c.nProt = false; })), QStringLiteral("(nProt)")},
        {"the published sample: signed by a certificate that is not its emitter's",
         importfx::emCteProc(xml::withoutDeclaration(amostra()), QStringLiteral("3.00"), QStringLiteral("1")),
         QStringLiteral("Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital")},
        {"signed by another company's certificate",
         importfx::cteProc(com([](CteXml& c) { c.assinante = QStringLiteral("33444555000166"); })),
         QStringLiteral("Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital")},
        {"signed by a certificate of an authority not trusted",
         importfx::cteProc(com([](CteXml& c) { c.assinante = QStringLiteral("estrangeira"); })),
         QStringLiteral("não é de uma autoridade certificadora confiável")},
        {"a DOCTYPE in UTF-16", utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE cteProc [<!ENTITY x "
                                      "SYSTEM \"file:///etc/passwd\">]><cteProc xmlns=\"http://www.portalfiscal.inf.br/"
                                      "cte\" versao=\"4.00\">&x;</cteProc>"),
         QStringLiteral("DOCTYPE")},
        {"a DOCTYPE in UTF-16 without a byte order mark",
         utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE cteProc><cteProc xmlns=\"http://www.portalfiscal."
               "inf.br/cte\" versao=\"4.00\"/>",
               false),
         QStringLiteral("DOCTYPE")},
        {"a wrong check digit", importfx::cteProc(com([](CteXml& c) {
             // Takes the right digit from the last place of the default file's key and moves it on
             // by one, with 9 going round to 0. The result is a single digit that never equals the
             // right one.
             CteXml certo;
             c.digito = (importfx::chave(certo).right(1).toInt() + 1) % 10;
         })),
         QStringLiteral("dígito verificador errado")},
    };
    // The parties registered so far; the count must be the same after a refusal, since accepted
    // files register their parties.
    const int antes = entidades();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QString caminho = pasta.filePath(QStringLiteral("caso.xml"));
        // The cases share one path, and the one before may have left a file or a folder there.
        // Each of these two calls removes its own kind and does nothing to the other, so both are
        // needed.
        QFile::remove(caminho);
        QDir(pasta.path()).rmdir(QStringLiteral("caso.xml"));
        if (c.pasta)
            ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("caso.xml")));
        else
            caminho = escreve(QStringLiteral("caso.xml"), c.arquivo);
        // The answer must be queued before the import, because the warning comes up while importa
        // is running. It is used only by a warning that holds the case's text.
        session->dialogs.answer(ui::mrOk, c.aviso);
        const Resultado r = importa(caminho, 1);
        EXPECT_EQ(session->dialogs.pending(), 0) << "no warning with: " << c.aviso.toStdString();
        EXPECT_FALSE(r.revisaoMostrada);
        // A refusal keeps the launcher open with its button enabled and no review window left
        // behind, so the user can choose another file.
        EXPECT_FALSE(r.fechou);
        EXPECT_TRUE(r.importarHabilitado);
        EXPECT_TRUE(r.detalheLiberado);
        EXPECT_EQ(linhasEstagiadas(), 0);
        EXPECT_EQ(entidades(), antes);
        // Drops what this case left in the script, so that an unused answer cannot serve the next
        // case.
        session->dialogs.clear();
    }
    // A homologation file for a company in production.
    session->dialogs.answer(ui::mrOk, QStringLiteral("não tem valor fiscal"));
    // Company 2 is in production, and the same kind of file is accepted for company 1 in the next
    // test. What is refused is the pairing of file and company, not the file itself.
    const Resultado r = importa(escreve(QStringLiteral("homologacao.xml"),
                                        importfx::cteProc(com([](CteXml& c) { c.tpAmb = QStringLiteral("2"); }))),
                                2);
    EXPECT_FALSE(r.revisaoMostrada);
    EXPECT_EQ(linhasEstagiadas(), 0);
}

// The counterpart of the refusals: these files must open the review with one row staged, and
// leaving it without saving must give the launcher back.
TEST_F(CteImportarArquivoXMLTest, AuthorisedFilesOfBothLayoutsReachTheReviewWithTheirRowStaged)
{
    struct Caso {
        const char* nome;
        QByteArray arquivo;
        double empresa;
        QString chave;
    };
    // The expected key is the same in the three cases, as neither the layout version nor tpAmb is
    // part of it.
    const std::vector<Caso> casos = {
        {"4.00", importfx::cteProc(), 2, importfx::chave({})},
        {"3.00", importfx::cteProc(com([](CteXml& c) { c.versao = QStringLiteral("3.00"); })), 2, importfx::chave({})},
        {"homologation for a homologation company",
         importfx::cteProc(com([](CteXml& c) { c.tpAmb = QStringLiteral("2"); })), 1, importfx::chave({})},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString caminho = escreve(QStringLiteral("autorizado.xml"), c.arquivo);
        const Resultado r =
            importa(caminho, c.empresa, [&](cte::TF_CteImportarArquivoXMLDetalhe& d, cte::TF_CteImportarArquivoXML&) {
                // One row, also for the second and third case: rows staged by an earlier import
                // must not pile up.
                EXPECT_EQ(estagiadasNaConexao(), 1);
                EXPECT_EQ(d.v_ChaveAcesso, c.chave);
                // The review must hold the file's text unaltered, byte for byte once turned back
                // into UTF-8; the signature depends on that text.
                EXPECT_EQ(d.v_ArquivoXML.toUtf8(), c.arquivo);
                EXPECT_EQ(value(QStringLiteral("select chave_acesso from talmo_fis.temp_cte_conexao")), c.chave);
                ui::testing::click(d.B_Sair);
            });
        EXPECT_TRUE(r.revisaoMostrada);
        EXPECT_FALSE(r.fechou); // left without saving: the launcher stays for another file
        EXPECT_TRUE(r.importarHabilitado);
        EXPECT_TRUE(r.detalheLiberado);
    }
}

// A name made of blanks counts as no name. The whole list of messages is compared, so the warning
// must come once and nothing else may be shown.
TEST_F(CteImportarArquivoXMLTest, AnEmptyOrBlankNameGetsTheFirstWarning)
{
    for (const QString& nome : {QString(), QStringLiteral("   ")}) {
        session->dialogs.answer(ui::mrOk, kSemArquivo);
        const Resultado r = importa(nome, 1);
        EXPECT_EQ(session->dialogs.messages(), QStringList{kSemArquivo});
        EXPECT_FALSE(r.fechou);
        session->dialogs.clear();
    }
}

TEST_F(CteImportarArquivoXMLTest, TheFileDialogAppendsXmlToABareName)
{
    auto janela = ui::makeForm<cte::TF_CteImportarArquivoXML>();
    EXPECT_EQ(janela->caption(), QStringLiteral("Importar XML"));
    EXPECT_EQ(janela->B_Importar->caption(), QStringLiteral("&Importar"));
    EXPECT_EQ(janela->v_FormaEmissaoCTe, 1);
    // The extension is added only where it is missing, and letter case does not matter: "nota.XML"
    // stays as it is and does not become "nota.XML.xml".
    const std::pair<QString, QString> casos[] = {
        {QStringLiteral("/tmp/nota"), QStringLiteral("/tmp/nota.xml")},
        {QStringLiteral("/tmp/nota.xml"), QStringLiteral("/tmp/nota.xml")},
        {QStringLiteral("/tmp/nota.XML"), QStringLiteral("/tmp/nota.XML")},
    };
    for (const auto& [escolhido, esperado] : casos) {
        // An answer is queued for the file dialog before the click that opens it.
        session->dialogs.answerFiles({escolhido});
        janela->B_Arquivo->click();
        EXPECT_EQ(janela->edtArquivoImportado->text(), esperado);
    }
    EXPECT_EQ(session->dialogs.shown().back().type, ui::testing::ScriptedDialogs::Type::OpenFile);
    // An empty list stands for a cancelled dialog. The name expected afterwards is the one left by
    // the last case of the loop, so reordering those cases changes it.
    session->dialogs.answerFiles({}); // cancelled: the edit keeps its name
    janela->B_Arquivo->click();
    EXPECT_EQ(janela->edtArquivoImportado->text(), QStringLiteral("/tmp/nota.XML"));
}

// Two imports of the same file set the same flag and differ only in how the review is left: a
// plain close keeps v_ProcessoFinalizado and the launcher closes with it, while "Sair" clears the
// flag and the launcher stays.
TEST_F(CteImportarArquivoXMLTest, AFinishedProcessClosesTheLauncherAndSairLeavesItOpen)
{
    const QString caminho = escreve(QStringLiteral("cte.xml"), importfx::cteProc());
    Resultado r = importa(caminho, 2, [](cte::TF_CteImportarArquivoXMLDetalhe& d, cte::TF_CteImportarArquivoXML&) {
        d.id_cte = 1; // what a save leaves
        d.v_ProcessoFinalizado = true;
        d.close();
    });
    EXPECT_TRUE(r.fechou);
    EXPECT_TRUE(r.detalheLiberado);
    // Setting the flag first is what gives this half its meaning: if "Sair" did not clear it, the
    // launcher would close as above.
    r = importa(caminho, 2, [](cte::TF_CteImportarArquivoXMLDetalhe& d, cte::TF_CteImportarArquivoXML&) {
        d.v_ProcessoFinalizado = true;
        ui::testing::click(d.B_Sair); // "&Sair" clears it
    });
    EXPECT_FALSE(r.fechou);
    EXPECT_TRUE(r.importarHabilitado);
}

// The file passes the checks, and the failure comes from the database while the row is being
// staged. The launcher must recover from an error as it does from a refusal.
TEST_F(CteImportarArquivoXMLTest, AFailingImportEnablesImportarAgainAndFreesTheReview)
{
    // A trigger that raises an exception on insert stands in for a database failure, with a text
    // of its own by which the error is recognised below.
    exec(QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION talmo_fis.teste_recusa_temp_cte() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'estagio recusado pelo teste'; END $$;
CREATE TRIGGER tg_teste_recusa BEFORE INSERT ON talmo_fis.temp_cte_conexao
  FOR EACH ROW EXECUTE FUNCTION talmo_fis.teste_recusa_temp_cte();
)SQL"));
    // Announced before the import, since the error is raised during it.
    session->errorsExpected = true;
    const Resultado r = importa(escreve(QStringLiteral("cte.xml"), importfx::cteProc()), 2);
    // Dropped straight after the import and ahead of the ASSERT below, which may leave the test
    // early and would then leave the trigger in place.
    exec(QStringLiteral("DROP TRIGGER tg_teste_recusa ON talmo_fis.temp_cte_conexao;"));
    // An ASSERT and not an EXPECT, because the next line takes the first error and a list without
    // any has none to give.
    ASSERT_EQ(session->errors.size(), 1);
    EXPECT_TRUE(session->errors.front().contains(QStringLiteral("estagio recusado pelo teste")))
        << session->errors.front().toStdString();
    EXPECT_FALSE(r.revisaoMostrada);
    EXPECT_FALSE(r.fechou);
    EXPECT_TRUE(r.importarHabilitado);
    EXPECT_TRUE(r.detalheLiberado);
    EXPECT_EQ(linhasEstagiadas(), 0);
}

// Goes through the register's own button handler instead of the importa helper, to check the
// windows as the user meets them and the global pointers to them during and after their life.
TEST_F(CteImportarArquivoXMLTest, TheRegistersHandlerShowsTheLauncherAndBothGlobalsAreClearedAfterIt)
{
    const QString caminho = escreve(QStringLiteral("cte.xml"), importfx::cteProc());
    auto w = openRegister();
    bool revisado = false;
    // Both handlers are set before the click, because the windows are modal and the click returns
    // only when they have closed. The review opens while this handler is clicking "Importar", so
    // the second handler runs inside the first.
    session->modal.once(QStringLiteral("TF_CteImportarArquivoXML"), [&](ui::Form& f) {
        // A cast to a reference throws if the window is of another class, so the checks below
        // cannot run on the wrong form.
        auto& l = dynamic_cast<cte::TF_CteImportarArquivoXML&>(f);
        EXPECT_EQ(cte::F_CteImportarArquivoXML, &l);
        EXPECT_EQ(l.v_codigo_empresa, 1);
        // With this variable set, the launcher's picture is kept in the folder it names, created
        // if need be; otherwise it goes to the test's own folder.
        const QString kept = qEnvironmentVariable("CTE_TEST_PICTURES");
        if (!kept.isEmpty())
            QDir().mkpath(kept);
        const QString png = QDir(kept.isEmpty() ? pasta.path() : kept).filePath(QStringLiteral("cte_importar_xml.png"));
        EXPECT_FALSE(ui::testing::isBlank(ui::testing::grab(&l, png)));
        ui::testing::typeText(l.edtArquivoImportado, caminho);
        ui::testing::pressKey(
            ui::VK_RETURN); // Enter moves on as Tab (the edit is the one control that takes the focus)
        // Enter must neither alter the name nor start the import: the window still has no result,
        // and only the click below gives it one.
        EXPECT_EQ(l.edtArquivoImportado->text(), caminho);
        EXPECT_EQ(l.modalResult(), ui::mrNone);
        ui::testing::click(l.B_Importar);
        EXPECT_NE(l.modalResult(), ui::mrNone);
    });
    session->modal.once(QStringLiteral("TF_CteImportarArquivoXMLDetalhe"), [&](ui::Form& f) {
        revisado = true;
        EXPECT_EQ(cte::F_CteImportarArquivoXMLDetalhe, &f);
        auto& d = dynamic_cast<cte::TF_CteImportarArquivoXMLDetalhe&>(f);
        // Marks the process as finished, so the launcher closes too; the first handler expects its
        // result right after the click.
        d.v_ProcessoFinalizado = true;
        d.close();
    });
    w->btnImportarXMLClick();
    // The checks inside a handler count only if it ran, and this flag shows that the review was
    // reached.
    EXPECT_TRUE(revisado);
    // The windows are gone once the handler returns, so a pointer still set would lead to a
    // destroyed form.
    EXPECT_EQ(cte::F_CteImportarArquivoXML, nullptr);
    EXPECT_EQ(cte::F_CteImportarArquivoXMLDetalhe, nullptr);
}

} // namespace
