// The import of NF-e keys from a folder of XML files into the CTe editor's NF-e list: what is taken,
// what counts as already imported, the divergence window's text, the window's refusals, and files that
// are malformed, not NF-e, or that point outside themselves.
#include "cte/editor/dialogs/tf_cte_detalhe_importar_doc.h"
#include "cte/editor/dialogs/tf_cte_detalhe_importar_doc_msg.h"
#include "frame/routines/check_digits.h"
#include "platform/db/query.h"
#include "platform/ui/button.h"
#include "platform/ui/calc_edit.h"
#include "platform/ui/check_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "platform/xml/xml_error.h"
#include "tests/cte/editor/cte_editor_fixture.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace ui::testing;
using cte::TF_CteDetalheImportarDoc;
using cte::TF_CteDetalheImportarDocMsg;

namespace {

// Writes small XML files into a temporary folder, runs the editor's import window over them and
// compares the window's texts with the keys that reach the table. The helpers chave, nfe and nfeDe
// build valid keys and invoices, and importa drives one run: it queues a handler for the import
// window, clicks the button and returns what the divergence window showed. That window is answered
// by a handler set in SetUp, which leaves its lines in a shared member. Imported keys stay in the
// database for the length of a test and a key in use elsewhere can be refused, so the cases keep
// to different series.
const QString kSucesso = QStringLiteral("Processo de Importação de XML concluído com sucesso!");
const QString kDivergencias = QStringLiteral("Atenção: Processo de Importação de XML foi concluído com divergências");
const QString kJaImportadas =
    QStringLiteral("As notas Fiscais abaixo já foram importadas anteriormente. Por favor verifique!");
const QString kNaoEncontradas = QStringLiteral("As Notas Fiscais abaixo não foram encontradas. Por favor verifique!");
const QString kNaoImportados = QStringLiteral("Os arquivos XML abaixo não foram importados. Por favor verifique!");
// Stands, after an empty line, between two sections of the divergence text; a text with one
// section has none.
const QString kTracos = QStringLiteral("---------------------------------------");

// An NF-e key of Mato Grosso do Sul: issuer, model, series (3 digits), number, emission form 1 and a code,
// then its check digit.
QString chave(int serie, qint64 numero, const QString& modelo = QStringLiteral("55"))
{
    // The parts have 6, 14, 2, 3, 9 and 9 digits, 43 in all, and the check digit makes 44. The
    // number therefore starts at position 26, which stored relies on. The padding sets a minimum
    // width, so a series above 999 or a number above 999999999 would make the key too long.
    const QString k = QStringLiteral("502412") + QStringLiteral("24567890000186") + modelo
                      + QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0'))
                      + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + QStringLiteral("100001234");
    return k + QString::number(frame::CalculaDV(k, 11));
}

// An NF-e as its issuer keeps it: the invoice whose infNFe has the key as its Id (none when null), then the
// protocol of a key (none when null).
QByteArray nfe(const QString& modelo, const QString& numero, const QString& chaveNfe, const QString& chaveProtocolo,
               const QString& doctype = {})
{
    // The test is for null, not for empty: a caller leaves the protocol out with QString().
    QString protocolo = chaveProtocolo.isNull() ? QString()
                                                : QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb>"
                                                                 "<chNFe>%1</chNFe><nProt>150240000000001</nProt>"
                                                                 "</infProt></protNFe>")
                                                      .arg(chaveProtocolo);
    const QString id = chaveNfe.isNull() ? QString() : QStringLiteral(" Id=\"NFe%1\"").arg(chaveNfe);
    // The document type goes between the XML declaration and the root element, the place where XML
    // allows it. The serie element stays 1 whatever series the key has, so nfeDe(2, 5) carries
    // series 2 in its key alone.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + doctype
            + QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">\n"
                             "<NFe><infNFe versao=\"4.00\"%4><ide><cUF>50</cUF><natOp>VENDA</natOp>"
                             "<MOD>%1</MOD><serie>1</serie><nNF>%2</nNF></ide>"
                             "<emit><CNPJ>24567890000186</CNPJ></emit></infNFe></NFe>\n%3</nfeProc>\n")
                  .arg(modelo, numero, protocolo, id))
        .toUtf8();
}

QByteArray nfeDe(int serie, qint64 numero)
{
    // Invoice and protocol carry the same key here, the ordinary case; tests that need them to
    // differ call nfe directly.
    return nfe(QStringLiteral("55"), QString::number(numero), chave(serie, numero), chave(serie, numero));
}

class CteEditorXmlImportTest : public CteEditorTest {
protected:
    // With faixa set, the notes are limited to the numbers from inicial to final, both included;
    // otherwise the two numbers play no part and the cases leave them at 0.
    struct Run {
        QString caminho;
        bool faixa = true;
        qint64 inicial = 0, final = 0;
    };
    struct Result {
        QStringList memo; // empty: the success box
        QString label;
    };
    static void write(const QString& path, const QByteArray& bytes)
    {
        // Creates the parent folders too, so a case can name a file such as sub/a.xml without
        // preparing the folder.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A failed assertion leaves this helper but not its caller, so the test goes on and is
        // reported as failed.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void SetUp() override
    {
        CteEditorTest::SetUp();
        // the divergence window, whenever an import shows it
        session->modal.on(QStringLiteral("TF_CteDetalheImportarDocMsg"), [this](ui::Form& f) {
            // The cast is to a reference, so a form of another type throws instead of being read
            // wrongly.
            auto& m = dynamic_cast<TF_CteDetalheImportarDocMsg&>(f);
            EXPECT_EQ(m.caption(), QStringLiteral("Divergências na Importação"));
            EXPECT_EQ(m.lblMensagem->caption(), kDivergencias);
            // The lines are copied before the button is clicked, as the window may not outlive the
            // click.
            divergencias = m.mmMensagem->lines();
            // The picture path is empty except in the last test, so the other tests skip the
            // drawing.
            if (!picture.isEmpty())
                EXPECT_FALSE(isBlank(grab(&m, picture)));
            m.btnOk->click();
        });
    }
    // Runs "Importar XML" of the edited CTe with the window's fields; the divergence window's lines, or none
    // after the success box (expected when `sucesso`).
    Result importa(cte::TF_CteDetalhe& ed, const Run& run, bool sucesso)
    {
        Result r;
        // A run that ends in the success box never reaches the divergence handler, so lines of an
        // earlier run would otherwise be returned as its own.
        divergencias.clear();
        // The handler has to be queued before the button is clicked, because it runs while that
        // click is still being handled. It also checks how the window opens: the range is ticked
        // and B_Novo is hidden.
        session->modal.once<TF_CteDetalheImportarDoc>([&](TF_CteDetalheImportarDoc& d) {
            EXPECT_TRUE(d.chkNumeroNf->checked());
            EXPECT_FALSE(d.B_Novo->visible());
            d.edtCaminho->setText(run.caminho);
            d.chkNumeroNf->setChecked(run.faixa);
            d.edtNotaInicial->setValue(double(run.inicial));
            d.edtNotaFinal->setValue(double(run.final));
            // An answer is scripted just for the expected success box. Queued for a run with
            // divergences, it would remain unused and fail the pending check at the end.
            if (sucesso)
                session->dialogs.answer(ui::mrOk, kSucesso);
            d.B_Grava->click();
            // The label is read while the window is still open, after the click has run the whole
            // import.
            r.label = d.lblProgresso->caption();
            EXPECT_TRUE(d.B_Grava->enabled());
            d.close();
        });
        ed.btnImportarXML->click();
        r.memo = divergencias;
        // Nothing pending proves that the success box was really shown when it was expected.
        EXPECT_EQ(session->dialogs.pending(), 0);
        return r;
    }
    // The NF-e numbers of the CTe's stored keys with their model, in key order.
    static QString stored(qint64 id)
    {
        // Position 26 and length 9 pick the note number out of the key, and the cast drops its
        // zeros: number 1234 with model 55 gives 1234|55. Without rows the result equals an empty
        // string.
        return value(QStringLiteral("SELECT string_agg(substr(nfe_chave_acesso, 26, 9)::bigint || '|' || "
                                    "modelo_documento, ',' ORDER BY nfe_chave_acesso) FROM talmo_fis.cte_documento "
                                    "WHERE id_cte = %1")
                         .arg(id));
    }
    static void addKey(qint64 cte, qint64 doc, const QString& key)
    {
        exec(QStringLiteral("INSERT INTO talmo_fis.cte_documento (id_cte_documento, id_cte, nfe_chave_acesso, "
                            "modelo_documento) VALUES (%1, %2, '%3', '55')")
                 .arg(doc)
                 .arg(cte)
                 .arg(key));
    }
    // Must be set before importa is called, since the divergence handler reads it while the import
    // runs.
    QString picture;
    QStringList divergencias;
    // Removed with its contents when the fixture goes, and each test has its own fixture, so files
    // do not pass from one test to another.
    QTemporaryDir pasta;
};

TEST_F(CteEditorXmlImportTest, FoldersGiveTheirKeysAndTheDivergencesAsATable)
{
    // other CTe holding keys of series 4: typing, cancelled, and without a situation
    addCte(9920, {{QStringLiteral("situacao"), QStringLiteral("'D'")}});
    addCte(9921, {{QStringLiteral("situacao"), QStringLiteral("'C'")}});
    addCte(9922, {{QStringLiteral("situacao"), QStringLiteral("NULL")}});
    addKey(9920, 99201, chave(4, 1));
    addKey(9921, 99211, chave(4, 2));
    addKey(9922, 99221, chave(4, 3));
    addKey(9920, 99202, chave(5, 1));

    // The file lies outside the case folders and holds a well-formed key. If the parser followed
    // the entity, that key would appear in the protocol, whereas the case expects the file to be
    // listed as not imported.
    const QString segredo = pasta.filePath(QStringLiteral("segredo/chave.txt"));
    write(segredo, chave(10, 1).toUtf8());
    const QString entidade = QStringLiteral("<!DOCTYPE nfeProc [<!ENTITY e SYSTEM \"file://%1\">]>\n").arg(segredo);

    struct Case {
        const char* name;
        QMap<QString, QByteArray> files; // relative path -> content
        Run run;                         // caminho: the case's folder
        QString tipoCte = QStringLiteral("0");
        // Only whether it is empty matters: any text makes the loop store the key of series 6,
        // number 2.
        QString storedBefore; // a key of the edited CTe (series 6, number 2), "2|55"
        QString expected;
        QStringList memo;
    };
    // For an ordinary CTe, keys on 9920 and 9922 count as imported, while the one on the cancelled
    // 9921 is free. The complement, type 1, takes a key held by 9920 and refuses just the one it
    // has itself. Models 57 and 65 are passed over without a line, but a model 55 file without a
    // usable key is named. In the last case c.xml has number 3 and appears as not imported, so of
    // the range 1 to 4 just 4 is missing.
    const std::vector<Case> cases{
        {"in range", {{"a.xml", nfeDe(1, 1)}, {"b.xml", nfeDe(1, 2)}}, {{}, true, 1, 2}, "0", {}, "1|55,2|55", {}},
        {"out of range",
         {{"a.xml", nfeDe(2, 5)}, {"b.xml", nfeDe(2, 6)}},
         {{}, true, 1, 3},
         "0",
         {},
         {},
         {QStringLiteral("As notas Fiscais abaixo não foram encontradas. Por favor verifique!"),
          QStringLiteral("00000001;"), QStringLiteral("00000002;"), QStringLiteral("00000003;")}},
        {"range unticked",
         {{"a.xml", nfeDe(3, 5)}, {"b.xml", nfeDe(3, 700)}},
         {{}, false, 0, 0},
         "0",
         {},
         "5|55,700|55",
         {}},
        {"keys on a typing, a cancelled and a situation-less CTe",
         {{"1.xml", nfeDe(4, 1)}, {"2.xml", nfeDe(4, 2)}, {"3.xml", nfeDe(4, 3)}, {"4.xml", nfeDe(4, 4)}},
         {{}, true, 1, 4},
         "0",
         {},
         "2|55,4|55",
         {kJaImportadas, QStringLiteral("1;"), QStringLiteral("3;")}},
        {"a complement target",
         {{"1.xml", nfeDe(5, 1)}, {"2.xml", nfe("55", "2", chave(6, 2), chave(6, 2))}},
         {{}, false, 0, 0},
         "1",
         "yes",
         "1|55,2|55",
         {kJaImportadas, QStringLiteral("2;")}},
        {"one file twice",
         {{"a.xml", nfeDe(7, 1)}, {"sub/a.xml", nfeDe(7, 1)}},
         {{}, true, 1, 1},
         "0",
         {},
         "1|55",
         {kJaImportadas, QStringLiteral("1;")}},
        {"a number with a dot and zeros",
         {{"a.xml", nfe("55", "001.234", chave(8, 1234), chave(8, 1234))}},
         {{}, true, 1234, 1235},
         "0",
         {},
         "1234|55",
         {kNaoEncontradas, QStringLiteral("1235;")}},
        {"files that are no NF-e or give no key",
         {{"cte.xml", nfe("57", "1", chave(9, 1, QStringLiteral("57")), chave(9, 1, QStringLiteral("57")))},
          {"nfce.xml", nfe("65", "2", chave(9, 2, QStringLiteral("65")), chave(9, 2, QStringLiteral("65")))},
          {"semchave.xml", nfe("55", "3", QString(), QString())},
          {"curta.xml", nfe("55", "4", chave(9, 4).left(43), chave(9, 4).left(43))},
          {"semmod.xml", "<?xml version=\"1.0\"?><nota><dados><numero>5</numero></dados></nota>"},
          {"ok.xml", nfeDe(9, 6)}},
         {{}, false, 0, 0},
         "0",
         {},
         "6|55",
         {kNaoImportados, QStringLiteral("curta.xml;"), QStringLiteral("semchave.xml;"),
          QStringLiteral("semmod.xml;")}},
        {"the key is the note's, not its protocol's",
         {{"sem-protocolo.xml", nfe("55", "1", chave(16, 1), QString())},
          {"protocolo-outra.xml", nfe("55", "2", chave(16, 2), chave(16, 3))},
          {"ok.xml", nfeDe(16, 4)}},
         {{}, false, 0, 0},
         "0",
         {},
         "1|55,4|55",
         {kNaoImportados, QStringLiteral("protocolo-outra.xml (protocolo da chave ") + chave(16, 3)
                              + QStringLiteral(", nota da chave ") + chave(16, 2) + QStringLiteral(");")}},
        {"upper case in a sub-folder, a folder named x.xml and a link loop",
         {{"sub/NOTA.XML", nfeDe(11, 1)}, {"x.xml/n2.xml", nfeDe(11, 2)}, {"leia.txt", nfeDe(11, 3)}},
         {{}, false, 0, 0},
         "0",
         {},
         "1|55,2|55",
         {}},
        {"an entity pointing at a local file",
         {{"entidade.xml", nfe("55", "1", QString(), QStringLiteral("&e;"), entidade)}},
         {{}, false, 0, 0},
         "0",
         {},
         {},
         {kNaoImportados, QStringLiteral("entidade.xml;")}},
        {"already imported before missing ones",
         {{"a.xml", nfeDe(4, 1)}, {"b.xml", nfeDe(12, 2)}, {"c.xml", nfe("55", "3", QString(), QString())}},
         {{}, true, 1, 4},
         "0",
         {},
         "2|55",
         {kJaImportadas, QStringLiteral("1;"), QString(), kTracos, kNaoEncontradas, QStringLiteral("4;"), QString(),
          kTracos, kNaoImportados, QStringLiteral("c.xml;")}},
    };
    qint64 id = 9930;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new CTe and folder for each case, starting at 9931, keep the files and the stored list
        // of one case out of the next.
        ++id;
        const QString folder = pasta.filePath(QStringLiteral("caso%1").arg(id));
        QDir().mkpath(folder);
        for (auto it = c.files.begin(); it != c.files.end(); ++it)
            write(QDir(folder).filePath(it.key()), it.value());
        // The table can describe files but not links, so the loop is made here for the one case
        // that has this file. The link leads back to the case's own folder; a search that followed
        // it would meet the same notes again and report them as already imported.
        if (c.files.contains(QStringLiteral("x.xml/n2.xml")))
            ASSERT_TRUE(QFile::link(folder, QDir(folder).filePath(QStringLiteral("loop"))));
        addCte(id, {{QStringLiteral("tipo_cte"), c.tipoCte}});
        // Ten times the CTe's id gives a document id that no other insert of this test uses, 99350
        // for CTe 9935.
        if (!c.storedBefore.isEmpty())
            addKey(id, id * 10, chave(6, 2));
        // The cases are constant and cannot know their folder, so the run is copied and completed
        // here.
        Run run = c.run;
        run.caminho = folder;
        auto w = openRegister();
        altera(*w, id, [&](cte::TF_CteDetalhe& ed) {
            const Result r = importa(ed, run, c.memo.isEmpty());
            EXPECT_EQ(r.memo, c.memo);
            EXPECT_EQ(r.label, c.memo.isEmpty() ? kSucesso : kDivergencias);
            // The count is derived from the expected text: one comma in 1|55,2|55 means two rows.
            EXPECT_EQ(ed.Q_CteDocumentosNFe->recordCount(), c.expected.isEmpty() ? 0 : int(c.expected.count(u',') + 1));
            closeEditor(ed);
        });
        // Read after the editor has closed, so it confirms the table and not just the list shown
        // in the editor.
        EXPECT_EQ(stored(id), c.expected);
    }
}

TEST_F(CteEditorXmlImportTest, TheWindowRefusesBadRangesAndFoldersWithoutFiles)
{
    addCte(9950);
    const QString vazia = pasta.filePath(QStringLiteral("vazia"));
    // The folder is not really empty: it has a directory with an XML name and a text file with a
    // valid invoice. Neither may count as an XML file.
    QDir().mkpath(vazia + QStringLiteral("/x.xml"));
    write(vazia + QStringLiteral("/nota.txt"), nfeDe(13, 1));
    struct Case {
        const char* name;
        Run run;
        QString message;
    };
    // The range cases use a folder without XML files and still expect the range message, so the
    // range is checked before the folder's contents. From 1 to 10001 there are 10001 numbers, one
    // too many, while 1 to 10000 passes and fails on the missing folder instead. In the last case
    // the spaces around the path do not stop the folder from being found, but the message repeats
    // the path as typed.
    const std::vector<Case> cases{
        {"initial 0", {vazia, true, 0, 5}, QStringLiteral("O número inicial deverá ser maior que zero!")},
        {"initial above final",
         {vazia, true, 6, 5},
         QStringLiteral("O número inicial não pode ser maior que o final!")},
        {"range too wide",
         {vazia, true, 1, 10001},
         QStringLiteral("O intervalo de notas não pode ter mais de 10.000 números!")},
        {"missing folder",
         {vazia + QStringLiteral("/nao-existe"), true, 1, 10000},
         QStringLiteral("O caminho informado não é válido!")},
        {"no XML file",
         {QStringLiteral("  ") + vazia + u' ', false, 0, 0},
         QStringLiteral("ATENÇÃO! Não foram encontrados arquivos XML no diretório \"  ") + vazia
             + QStringLiteral(" \". Por favor verique.")},
    };
    auto w = openRegister();
    altera(*w, 9950, [&](cte::TF_CteDetalhe& ed) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            session->modal.once<TF_CteDetalheImportarDoc>([&](TF_CteDetalheImportarDoc& d) {
                d.edtCaminho->setText(c.run.caminho);
                d.chkNumeroNf->setChecked(c.run.faixa);
                d.edtNotaInicial->setValue(double(c.run.inicial));
                d.edtNotaFinal->setValue(double(c.run.final));
                // The message list keeps growing over the cases, so its length is noted first. The
                // comparison afterwards covers what this click added and demands exactly one
                // message.
                const int before = int(session->dialogs.messages().size());
                session->dialogs.answer(ui::mrOk, c.message);
                d.B_Grava->click();
                EXPECT_EQ(session->dialogs.messages().mid(before), QStringList{c.message});
                d.close();
            });
            ed.btnImportarXML->click();
        }
        closeEditor(ed);
    });
    // The refused runs must leave no document on the CTe.
    EXPECT_EQ(stored(9950), QString());
}

TEST_F(CteEditorXmlImportTest, AMalformedFileStopsTheImportNamingItAndEarlierKeysStay)
{
    addCte(9960);
    const QString folder = pasta.filePath(QStringLiteral("mal"));
    write(folder + QStringLiteral("/a.xml"), nfeDe(14, 1));
    // The ide element is closed by the end tag of NFe on the third line, so the text is not
    // well-formed. The file sits between two good ones to show both what was done before it and
    // what is not done after it.
    write(folder + QStringLiteral("/b.xml"), "<?xml version=\"1.0\"?>\n<nfeProc>\n<NFe><ide></NFe>\n");
    write(folder + QStringLiteral("/c.xml"), nfeDe(14, 3));
    auto w = openRegister();
    altera(*w, 9960, [&](cte::TF_CteDetalhe& ed) {
        session->modal.once<TF_CteDetalheImportarDoc>([&](TF_CteDetalheImportarDoc& d) {
            d.edtCaminho->setText(folder);
            d.chkNumeroNf->setChecked(false);
            try {
                d.B_Grava->click();
                // Reached only when the click returns without throwing, which would mean that the
                // broken file was passed over.
                ADD_FAILURE() << "the import went on";
            } catch (const xml::XmlError& e) {
                EXPECT_TRUE(e.message().contains(folder + QStringLiteral("/b.xml"))) << e.message().toStdString();
                // the parser's line and reason
                EXPECT_TRUE(e.message().contains(QRegularExpression(QStringLiteral("linha [34]: \\S"))))
                    << e.message().toStdString();
            }
            // The buttons must come back even though the import left through an exception;
            // otherwise the window could not be used for another try.
            EXPECT_TRUE(d.B_Grava->enabled());
            EXPECT_TRUE(d.btnCaminho->enabled());
            d.close();
        });
        ed.btnImportarXML->click();
        // The key of a.xml is kept and c.xml was not reached, so there is one row and not two or
        // none.
        EXPECT_EQ(ed.Q_CteDocumentosNFe->recordCount(), 1);
        closeEditor(ed);
    });
    EXPECT_EQ(stored(9960), QStringLiteral("1|55"));
}

TEST_F(CteEditorXmlImportTest, TheDivergenceWindowPicture)
{
    addCte(9970);
    const QString folder = pasta.filePath(QStringLiteral("figura"));
    write(folder + QStringLiteral("/a.xml"), nfeDe(15, 2));
    // When the variable names a folder, the picture is kept there for viewing. Without it the
    // picture goes to the temporary folder and disappears with the fixture.
    const QString kept = qEnvironmentVariable("CTE_TEST_PICTURES");
    picture = QDir(kept.isEmpty() ? pasta.path() : kept).filePath(QStringLiteral("cte_importar_xml_divergencias.png"));
    if (!kept.isEmpty())
        QDir().mkpath(kept);
    auto w = openRegister();
    altera(*w, 9970, [&](cte::TF_CteDetalhe& ed) {
        // The folder has note 2 and the range is 1 to 4, so 1, 3 and 4 are missing and the
        // divergence window is certain to open for the picture.
        const Result r = importa(ed, {folder, true, 1, 4}, false);
        EXPECT_EQ(r.memo,
                  (QStringList{kNaoEncontradas, QStringLiteral("1;"), QStringLiteral("3;"), QStringLiteral("4;")}));
        closeEditor(ed);
    });
    EXPECT_TRUE(QFile::exists(picture));
}

} // namespace
