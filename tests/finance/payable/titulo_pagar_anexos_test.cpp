// Attachments of a payable title and of its purchase invoice: the dialog's refusals, the file's bytes stored
// with the row and kept on a description change, the name and folder a stored file is opened under, the
// opener's failure shown, and the invoice's list of its own and its titles' attachments.
#include "finance/api/install_windows.h"
#include "finance/payable/anexo_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "finance/payable/tf_titulo_pagar_detalhe_anexos.h"
#include "finance/payable/tf_titulo_pagar_detalhe_anexos_nota_entrada.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/sys/desktop.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/page_control.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/payable/titulo_pagar_fixture.h"
#include "tests/support/test_database.h"
#include "tests/sys/test_files.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

using finance::TF_Titulo_Pagar_Detalhe;
using finance::TF_Titulo_Pagar_Detalhe_Anexos;

// Lower-case hex, the form PostgreSQL's md5() returns too, so the two can be compared as text.
QString md5(const QByteArray& b) { return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex()); }

// In "a.pdf.pdf" the extension is removed both times and put back once, which gives "a.pdf".
// Spaces, colons, slashes and the dots before the extension turn into "_", one for one, so
// "../x.pdf" gives "___x.pdf"; accented letters stay.
TEST(NomeArquivoAnexo, ExtensionRemovedEverywhereAndTheRestMadeSafe)
{
    const struct {
        const char* guardado;
        const char* escrito;
    } casos[] = {
        {"relatório: março.pdf", "relatório__março.pdf"},
        {"a.pdf.pdf", "a.pdf"},
        {"../x.pdf", "___x.pdf"},
        {"nota fiscal 12.xml", "nota_fiscal_12.xml"},
        {"sem_extensao", "sem_extensao"},
        {"a./../b", "a___._b"},   // an extension with a folder in it is cleaned too
        {"..", "anexo"},          // never the folder itself
        {"pasta/..", "pasta_"},
    };
    for (const auto& c : casos) {
        const QString escrito = finance::NomeArquivoAnexo(QString::fromUtf8(c.guardado));
        EXPECT_EQ(escrito, QString::fromUtf8(c.escrito)) << c.guardado;
        EXPECT_FALSE(escrito.contains(QLatin1Char('/'))) << c.guardado;
    }
}

// Gives each test a temporary folder of its own as TMPDIR, so that the folder the attachments are
// opened from starts out missing and can be checked file by file. The attachment tables are
// emptied before and after a test, and invoices and instalments keep to the numbers 9100 to 9199
// so that they can be removed by range.
class AnexosPagarTest : public TitulosPagarTest {
protected:
    void SetUp() override
    {
        TitulosPagarTest::SetUp();
        finance::installWindows();
        ASSERT_TRUE(tmp_.isValid());
        oldTmp_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp_.path().toLocal8Bit());
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar_anexos; DELETE FROM talmo_mat.nota_entrada_anexos;"
                            "DELETE FROM talmo_pec.acerto_forma_pagamento; DELETE FROM talmo_mat.vencimentos_nota"
                            " WHERE sequencial_vencimento BETWEEN 9100 AND 9199;"));
    }
    void TearDown() override
    {
        // The opener is set for the whole process, so the recording script of one test must not be
        // left for the next.
        sys::Desktop::setOpenCommand({});
        qputenv("TMPDIR", oldTmp_);
        // Rows that refer to others go first: the settlement's payments and invoice links before
        // settlement 9150, and the invoices last, since instalments and links name them.
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar_anexos; DELETE FROM talmo_mat.nota_entrada_anexos;"
                            "DELETE FROM talmo_pec.acerto_forma_pagamento;"
                            "DELETE FROM talmo_mat.vencimentos_nota WHERE sequencial_vencimento BETWEEN 9100 AND 9199;"
                            "DELETE FROM talmo_pec.acerto_nota_fiscal WHERE id_acerto = 9150;"
                            "DELETE FROM talmo_pec.acerto WHERE id_acerto = 9150;"
                            "DELETE FROM talmo_mat.nota_entrada WHERE sequencial_nota_entrada BETWEEN 9100 AND 9199;"));
        TitulosPagarTest::TearDown();
    }
    // Pictures go where the other tests' go, not into the test's own temporary folder.
    QString imagem(const char* nome) const
    {
        return QDir(oldTmp_.isEmpty() ? QStringLiteral("/tmp") : QString::fromLocal8Bit(oldTmp_)).filePath(QLatin1String(nome));
    }
    // Under the TMPDIR that SetUp puts in place. The folder does not exist until a test or the
    // code that writes an attachment creates it.
    QString pasta() const { return QDir(tmp_.path()).filePath(QStringLiteral("BREVANTO")); }
    // Puts a row straight into the table, past the dialog. The values go in by column position,
    // and the content is text turned into UTF-8 bytes. The three texts are replaced in one arg()
    // call, so a "%1" inside one would not be taken for a marker; they stand between single quotes
    // in the SQL and must not contain one.
    static void anexo(qint64 id, qint64 titulo, const char* descricao, const char* nome, const char* conteudo)
    {
        exec(QStringLiteral("INSERT INTO talmo_fin.titulo_pagar_anexos VALUES (%1, %2, '%3', '%4', convert_to('%5', 'UTF8'))")
                 .arg(id).arg(titulo).arg(QString::fromUtf8(descricao), QString::fromUtf8(nome), QString::fromUtf8(conteudo)));
    }
    // Opens the record window, brings up the title with this key and hands its detail editor to
    // olha. The window lives only as long as w, so the editor must not be used after the callback;
    // what was stored is read from the database afterwards.
    void noEditor(qint64 chave, const std::function<void(TF_Titulo_Pagar_Detalhe&)>& olha)
    {
        auto w = registroAberto();
        noTitulo(*w, chave, olha);
    }
    static QString conteudoGuardado(qint64 id)
    {
        return tests::queryValue(QStringLiteral("SELECT md5(arquivo) FROM talmo_fin.titulo_pagar_anexos"
                                                " WHERE id_titulo_pagar_anexos = %1").arg(id));
    }
    QTemporaryDir tmp_;
    QByteArray oldTmp_;
};

} // namespace

// Adds an attachment step by step in one open dialog: saved without a file, then with a file but
// no description, then complete. The first two attempts must be refused without closing off the
// third, which goes on with the same row.
TEST_F(AnexosPagarTest, DialogRefusesARowWithoutFileOrDescriptionAndStoresTheChosenFilesBytes)
{
    addTitulo(1301);
    QTemporaryDir origem;
    // The length is passed because the content has a zero byte, at which a plain C string would
    // end: 9 + 3 + 9 + 2 + 4 = 27. The bytes ff fe are not valid UTF-8, so a text conversion on
    // the way to the database would change the hash.
    const QByteArray bytes("%PDF-1.4\n\x00\x01\x02 binario \xff\xfe fim", 27);
    const QString escolhido = tests::writeFile(origem.filePath(QStringLiteral("contrato assinado.pdf")), bytes);
    noEditor(1301, [&](TF_Titulo_Pagar_Detalhe& e) {
        ui::testing::selectPage(e.tsAnexos);
        EXPECT_TRUE(e.B_AdicionaAnexos->enabled());
        EXPECT_FALSE(e.B_ModificaAnexos->enabled());
        EXPECT_FALSE(e.B_ExcluiAnexos->enabled());
        EXPECT_FALSE(e.ModificaAnexos1->enabled());
        db::Query& q = *e.Q_TituloPagarAnexos;
        // Registers what to do when the dialog opens. It has to come before the add click further
        // down, because the callback runs during that call.
        session->modal.once(QStringLiteral("TF_Titulo_Pagar_Detalhe_Anexos"), [&](ui::Form& f) {
            auto& d = dynamic_cast<TF_Titulo_Pagar_Detalhe_Anexos&>(f);
            EXPECT_EQ(d.caption(), QStringLiteral("Título Pagar Detalhe Anexos"));
            // The new row is already begun when the dialog appears, with the title's number and
            // the attachment's own id filled in before the user types anything.
            EXPECT_EQ(q.state(), db::DatasetState::Insert);
            EXPECT_EQ(q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asInteger(), 1301);
            EXPECT_FALSE(q.fieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS")).isNull());
            // a description alone is not enough
            ui::testing::typeText(d.memDescricao, QStringLiteral("Contrato com o fornecedor"));
            // Answers are queued before the action that asks; each carries the text expected in
            // the message.
            session->dialogs.answer(ui::mrOk, QStringLiteral("É Obrigatório anexar um arquivo"));
            EXPECT_THROW(d.B_GravaClick(), ui::Abort);
            EXPECT_EQ(q.state(), db::DatasetState::Insert);
            // F3 in the name box chooses the file
            session->dialogs.answerFiles({escolhido});
            ui::testing::activate(d);
            ui::testing::focus(d.edtArquivo);
            ui::testing::pressKey(ui::VK_F3);
            EXPECT_EQ(d.arquivoAnexado, escolhido);
            EXPECT_EQ(q.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString(), QStringLiteral("contrato assinado.pdf"));
            q.fieldByName(QStringLiteral("DESCRICAO")).clear();
            session->dialogs.answer(ui::mrOk, QStringLiteral("É Obrigatório informar a Descrição do Arquivo"));
            EXPECT_THROW(d.B_GravaClick(), ui::Abort);
            ui::testing::typeText(d.memDescricao, QStringLiteral("Contrato com o fornecedor"));
            EXPECT_FALSE(ui::testing::isBlank(
                ui::testing::grab(&d, imagem("titulo_pagar_detalhe_anexos.png"))));
            d.B_GravaClick();
            EXPECT_TRUE(d.arquivoAnexado.isEmpty());
        });
        e.B_AdicionaAnexosClick();
        // Nothing pending means that the dialog did open and the callback ran; without this its
        // checks could be left out in silence.
        EXPECT_EQ(session->modal.pending(), 0);
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_TRUE(e.B_ModificaAnexos->enabled());
        EXPECT_TRUE(e.B_ExcluiAnexos->enabled());
        EXPECT_EQ(e.MainTable->state(), db::DatasetState::Edit);
        EXPECT_FALSE(ui::testing::isBlank(
            ui::testing::grab(&e, imagem("titulo_pagar_anexos.png"))));
    });
    EXPECT_EQ(tests::queryColumn(QStringLiteral("SELECT concat_ws('|', sequencial_titulo_pagar, descricao, nome_arquivo,"
                                                " md5(arquivo)) FROM talmo_fin.titulo_pagar_anexos")),
              QStringList{QStringLiteral("1301|Contrato com o fornecedor|contrato assinado.pdf|") + md5(bytes)});
    EXPECT_EQ(session->dialogs.pending(), 0);
}

// One attachment is changed twice: first the description alone, then the file alone. The stored
// hash has to stay the same after the first change; in the second the name and the content change
// together and the new description is kept.
TEST_F(AnexosPagarTest, ADescriptionChangeKeepsTheBytesAndANewFileReplacesThem)
{
    addTitulo(1302);
    anexo(13021, 1302, "Orçamento", "orcamento.txt", "primeira versao");
    const QString antes = conteudoGuardado(13021);
    QTemporaryDir origem;
    const QString novo = tests::writeFile(origem.filePath(QStringLiteral("orcamento-v2.txt")), "segunda versao");
    noEditor(1302, [&](TF_Titulo_Pagar_Detalhe& e) {
        db::Query& q = *e.Q_TituloPagarAnexos;
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_TRUE(e.B_ModificaAnexos->enabled());
        // the double click acts as "&Modifica"
        session->modal.once(QStringLiteral("TF_Titulo_Pagar_Detalhe_Anexos"), [&](ui::Form& f) {
            auto& d = dynamic_cast<TF_Titulo_Pagar_Detalhe_Anexos&>(f);
            EXPECT_EQ(q.state(), db::DatasetState::Edit);
            // An existing row opens with no chosen file, and a save in that state has to leave the
            // stored bytes alone.
            EXPECT_TRUE(d.arquivoAnexado.isEmpty());
            q.fieldByName(QStringLiteral("DESCRICAO")).setValue(QStringLiteral("Orçamento revisto"));
            d.B_GravaClick();
        });
        ui::testing::selectPage(e.tsAnexos);
        ui::testing::doubleClickCell(e.dbgAnexos, 0, e.dbgAnexos->column(0));
        ui::testing::processEvents();
        EXPECT_EQ(session->modal.pending(), 0);
        EXPECT_EQ(conteudoGuardado(13021), antes);
        session->modal.once(QStringLiteral("TF_Titulo_Pagar_Detalhe_Anexos"), [&](ui::Form& f) {
            auto& d = dynamic_cast<TF_Titulo_Pagar_Detalhe_Anexos&>(f);
            session->dialogs.answerFiles({novo});
            d.B_Anexo->click();
            d.B_GravaClick();
        });
        e.B_ModificaAnexosClick();
    });
    EXPECT_EQ(tests::queryColumn(QStringLiteral("SELECT concat_ws('|', descricao, nome_arquivo, convert_from(arquivo, 'UTF8'))"
                                                " FROM talmo_fin.titulo_pagar_anexos")),
              QStringList{QStringLiteral("Orçamento revisto|orcamento-v2.txt|segunda versao")});
}

// The chosen path is never created, so the save fails for want of the file. The exception has to
// reach the caller, the database must hold no row, and the typed values must still be in the
// dataset.
TEST_F(AnexosPagarTest, AFileThatCannotBeReadRollsTheRowBack)
{
    addTitulo(1303);
    noEditor(1303, [&](TF_Titulo_Pagar_Detalhe& e) {
        db::Query& q = *e.Q_TituloPagarAnexos;
        session->modal.once(QStringLiteral("TF_Titulo_Pagar_Detalhe_Anexos"), [&](ui::Form& f) {
            auto& d = dynamic_cast<TF_Titulo_Pagar_Detalhe_Anexos&>(f);
            session->dialogs.answerFiles({QDir(tmp_.path()).filePath(QStringLiteral("sumiu.pdf"))});
            d.B_Anexo->click();
            q.fieldByName(QStringLiteral("DESCRICAO")).setValue(QStringLiteral("Arquivo apagado depois"));
            EXPECT_ANY_THROW(d.B_GravaClick());
            // the typed row is still there to be fixed, nothing of it stored
            EXPECT_EQ(q.state(), db::DatasetState::Edit);
            EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("Arquivo apagado depois"));
            EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT count(*) FROM talmo_fin.titulo_pagar_anexos")),
                      QStringLiteral("0"));
            // Closing asks about the pending changes; No drops them, and the count after the
            // window is gone checks that closing stored nothing.
            session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
            d.close();
        });
        e.B_AdicionaAnexosClick();
    });
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT count(*) FROM talmo_fin.titulo_pagar_anexos")), QStringLiteral("0"));
}

// The delete acts on the current row, so the test moves to 13041 before each click; No must leave
// both rows, and Yes must take that one and not its neighbour.
TEST_F(AnexosPagarTest, DeletingAsksAndRemovesTheRow)
{
    addTitulo(1304);
    anexo(13041, 1304, "Primeiro", "a.txt", "a");
    anexo(13042, 1304, "Segundo", "b.txt", "b");
    noEditor(1304, [&](TF_Titulo_Pagar_Detalhe& e) {
        db::Query& q = *e.Q_TituloPagarAnexos;
        ASSERT_TRUE(q.locate(QStringLiteral("ID_TITULO_PAGAR_ANEXOS"), 13041));
        session->dialogs.answer(ui::mrNo, QStringLiteral("Deseja excluir registro?"));
        e.B_ExcluiAnexosClick();
        EXPECT_EQ(q.recordCount(), 2);
        ASSERT_TRUE(q.locate(QStringLiteral("ID_TITULO_PAGAR_ANEXOS"), 13041));
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
        e.B_ExcluiAnexosClick();
        EXPECT_EQ(q.recordCount(), 1);
    });
    EXPECT_EQ(tests::queryColumn(QStringLiteral("SELECT id_titulo_pagar_anexos FROM talmo_fin.titulo_pagar_anexos")),
              QStringList{QStringLiteral("13042")});
}

// A click on the file's cell leads from the row to a file on disk and then to the opener. The test
// looks at both ends: the single argument the opener got, and the bytes, the folder mode and the
// file list found on disk.
TEST_F(AnexosPagarTest, ALinkClickWritesTheStoredBytesUnderTheCleanNameAndOpensThem)
{
    addTitulo(1305);
    anexo(13051, 1305, "Relatório", "relatório: março.pdf", "conteudo do relatorio");
    QTemporaryDir rec;
    sys::Desktop::setOpenCommand({tests::recordingScript(rec, QStringLiteral("abre"))});
    // an older file of that name is replaced
    QDir().mkpath(pasta());
    // These are 22 bytes against the 21 of the new content, so writing over the old file without
    // cutting it would leave one byte behind and fail the comparison.
    tests::writeFile(QDir(pasta()).filePath(QStringLiteral("relatório__março.pdf")), "antigo e mais comprido");
    noEditor(1305, [&](TF_Titulo_Pagar_Detalhe& e) {
        ui::testing::selectPage(e.tsAnexos);
        ui::testing::clickCell(e.dbgAnexos, 0, e.dbgAnexos->column(1));
        ui::testing::processEvents();
    });
    const QString esperado = QDir(pasta()).filePath(QStringLiteral("relatório__março.pdf"));
    EXPECT_EQ(tests::recordedArguments(rec, QStringLiteral("abre"), 5000), QStringList{esperado});
    EXPECT_EQ(tests::readFile(esperado), QByteArray("conteudo do relatorio"));
    struct stat st { };
    ASSERT_EQ(stat(QFile::encodeName(pasta()).constData(), &st), 0);
    // mkpath above made the folder with the process's usual mode, so the owner-only 0700 has to be
    // set on a folder that already exists too.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // only the one file: no temporary left beside it
    EXPECT_EQ(QDir(pasta()).entryList(QDir::Files), QStringList{QStringLiteral("relatório__março.pdf")});
}

// The stored name "a.pdf.pdf" becomes "a.pdf", and the message has to carry the full path of that
// written file. The file stays on disk with its content although the opener failed.
TEST_F(AnexosPagarTest, AnOpenerThatFailsIsReportedWithItsReason)
{
    addTitulo(1306);
    anexo(13061, 1306, "Planilha", "a.pdf.pdf", "x");
    QTemporaryDir rec;
    sys::Desktop::setOpenCommand({tests::recordingScript(rec, QStringLiteral("abre"), 3)});
    noEditor(1306, [&](TF_Titulo_Pagar_Detalhe& e) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("não pôde ser aberto"));
        e.dbgAnexosArquivoClick();
        ASSERT_FALSE(session->dialogs.shown().empty());
        EXPECT_TRUE(session->dialogs.shown().back().text.contains(QDir::toNativeSeparators(
            QDir(pasta()).filePath(QStringLiteral("a.pdf")))));
    });
    EXPECT_EQ(tests::readFile(QDir(pasta()).filePath(QStringLiteral("a.pdf"))), QByteArray("x"));
    EXPECT_EQ(session->dialogs.pending(), 0);
}

TEST_F(AnexosPagarTest, AFolderOfAnotherPlaceIsRefused)
{
    QTemporaryDir outro;
    // The folder's place is taken by a link to a real directory, so a test for mere existence
    // would find a usable folder there.
    ASSERT_TRUE(QFile::link(outro.path(), pasta()));
    EXPECT_THROW(finance::GravaArquivoAnexo(QStringLiteral("x.txt"), "x"), std::runtime_error);
    EXPECT_TRUE(QDir(outro.path()).entryList(QDir::Files).isEmpty());
}

// An invoice reaches its titles in three ways: named directly by the title, through its
// instalments, or through a settlement that a title pays. One invoice stands for each way and 9104
// has none, so a lost branch shows as a missing row.
TEST_F(AnexosPagarTest, InvoiceListHasItsOwnAndItsTitlesAttachmentsFromEveryBranch)
{
    // 9101: a direct invoice of title 1311; 9102: paid through instalments by 1312; 9103: in a settlement paid
    // by 1313; 9104: nothing
    exec(QStringLiteral(
        "INSERT INTO talmo_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, especie, serie,"
        " valor_total) VALUES (9101, 1, 1, 'NF', '1', 10), (9102, 1, 2, 'NF', '1', 20), (9103, 1, 3, 'NF', '1', 30),"
        " (9104, 1, 4, 'NF', '1', 40);"
        "INSERT INTO talmo_pec.acerto (id_acerto, id_ordem_compra_gado) VALUES (9150, 1);"
        "INSERT INTO talmo_pec.acerto_nota_fiscal (id_acerto, sequencial_nota_entrada) VALUES (9150, 9103);"));
    addTitulo(1311, {{QStringLiteral("sequencial_nota_entrada"), QStringLiteral("9101")},
                     {QStringLiteral("numero_titulo"), QStringLiteral("'NF-1'")}});
    addTitulo(1312, {{QStringLiteral("numero_titulo"), QStringLiteral("'NF-2/1'")}});
    // Carries 9101 like a direct title but is also the payment of settlement 9150; its attachment
    // must be listed under 9103 and not under 9101.
    addTitulo(1313, {{QStringLiteral("numero_titulo"), QStringLiteral("'ACERTO-9'")},
                     {QStringLiteral("sequencial_nota_entrada"), QStringLiteral("9101")}});
    exec(QStringLiteral(
        "INSERT INTO talmo_mat.vencimentos_nota (sequencial_vencimento, sequencial_titulo_pagar, sequencial_nota_entrada,"
        " valor, valor_pago) VALUES (9120, 1312, 9102, 20, 20);"
        "INSERT INTO talmo_pec.acerto_forma_pagamento (id_acerto_forma_pagamento, id_acerto, sequencial_titulo_pagar)"
        " VALUES (1, 9150, 1313);"
        "INSERT INTO talmo_mat.nota_entrada_anexos VALUES (9101, 9101, 'XML da nota', '../../x.pdf',"
        " convert_to('da nota', 'UTF8'));"));
    anexo(13111, 1311, "Boleto", "boleto.pdf", "b");
    anexo(13121, 1312, "Parcela", "parcela.pdf", "p");
    anexo(13131, 1313, "Acerto", "acerto.pdf", "a");
    // Loads the list for one invoice in a window object of its own and gives each row as kind,
    // origin and file name joined by "|". When abre() returns false no row is read and the result
    // is empty.
    const auto linhas = [](const QVariant& nota) {
        finance::TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada j;
        QStringList r;
        if (!j.abre(nota))
            return r;
        for (j.Q_NotaEntradaAnexos->first(); !j.Q_NotaEntradaAnexos->eof(); j.Q_NotaEntradaAnexos->next())
            r << j.Q_NotaEntradaAnexos->fieldByName(QStringLiteral("TIPO")).asString() + QLatin1Char('|')
                     + j.Q_NotaEntradaAnexos->fieldByName(QStringLiteral("ORIGEM")).asString() + QLatin1Char('|')
                     + j.Q_NotaEntradaAnexos->fieldByName(QStringLiteral("NOME_ARQUIVO")).asString();
        return r;
    };
    // the settlement's title names 9101 too, but pays a settlement: only the direct title is 9101's
    EXPECT_EQ(linhas(9101), QStringList({QStringLiteral("N|Nota Entrada|../../x.pdf"),
                                         QStringLiteral("T|Título - NF-1|boleto.pdf")}));
    EXPECT_EQ(linhas(9102), QStringList{QStringLiteral("T|Título - NF-2/1|parcela.pdf")});
    EXPECT_EQ(linhas(9103), QStringList{QStringLiteral("T|Título - ACERTO-9|acerto.pdf")});
    EXPECT_TRUE(linhas(9104).isEmpty());

    QTemporaryDir rec;
    sys::Desktop::setOpenCommand({tests::recordingScript(rec, QStringLiteral("abre"))});
    addTitulo(1314);
    noEditor(1314, [&](TF_Titulo_Pagar_Detalhe& e) {
        // no attachment: the warning and no window
        session->dialogs.answer(ui::mrOk, QStringLiteral("ATENÇÃO! A Nota Fiscal selecionada não possue anexos."));
        e.AbreAnexosNotaEntrada(9104);
        EXPECT_EQ(session->dialogs.pending(), 0);
        // the invoice's own file with a folder in its stored name stays in the attachments' folder
        session->modal.once(QStringLiteral("TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada"), [&](ui::Form& f) {
            auto& j = dynamic_cast<finance::TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada&>(f);
            EXPECT_EQ(j.dbgAnexos->rowCount(), 2);
            EXPECT_FALSE(ui::testing::isBlank(
                ui::testing::grab(&j, imagem("titulo_pagar_anexos_nota_entrada.png"))));
            // Row 0 is the invoice's own file, as in the order checked above. Column 2 is the one
            // that opens the file in this grid; in the title's grid it is column 1.
            ui::testing::clickCell(j.dbgAnexos, 0, j.dbgAnexos->column(2));
            ui::testing::processEvents();
            j.close();
        });
        e.AbreAnexosNotaEntrada(9101);
        EXPECT_EQ(session->modal.pending(), 0);
    });
    // The six characters of "../../" become six underscores, one for each, and the extension
    // stays.
    const QString escrito = QDir(pasta()).filePath(QStringLiteral("______x.pdf"));
    EXPECT_EQ(tests::recordedArguments(rec, QStringLiteral("abre"), 5000), QStringList{escrito});
    EXPECT_EQ(tests::readFile(escrito), QByteArray("da nota"));
    EXPECT_FALSE(QFile::exists(QDir(tmp_.path()).filePath(QStringLiteral("x.pdf"))));
}
