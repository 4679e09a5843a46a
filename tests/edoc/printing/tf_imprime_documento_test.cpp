// The document-templates window over the real database: the parameter panel, its values reaching the
// template's queries (selection lists, internal parameters, the read-only block), the word-processor merge
// shown with the desktop's opener and printed through the office converter and the print command.
#include "edoc/api/impressao_documentos.h"
#include "edoc/printing/tf_imprime_documento.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/report/label_item.h"
#include "platform/report/report.h"
#include "platform/report/report_json.h"
#include "platform/sys/desktop.h"
#include "platform/sys/office_converter.h"
#include "platform/sys/zip_archive.h"
#include "platform/xml/element.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/group_box.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/memo.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/edoc/native/native_manager_fixture.h"
#include "tests/support/office_files.h"
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QXmlStreamReader>
#include <functional>

#include "platform/report/label_item.h"

#include "platform/report/report.h"

#include "platform/report/report_json.h"

namespace imprimedocumentotest {

using edoc::TF_ImprimeDocumento;

// Every id a test inserts lies between 97900 and 97999, the range limpar() deletes. A new
// template, query or group outside that range would outlive the test in the real database.
constexpr int kModelo = 97901;   // a word-processor template (DOCX)
constexpr int kLayout = 97902;   // a report layout
constexpr int kRestrito = 97903; // in a folder of a group without the user
// The message that ends a run of a word-processor template. Tests both script its answer and
// compare it with the messages shown, and a layout template's run does not show it.
const QString kConcluido = QStringLiteral("Processo Concluído!");
const QString kSemSoftware = QStringLiteral("Não existe nenhum Software necessário para visualizar o documento!\r"
                                            "Verifique a instalação do LibreOffice");

// A paragraph of DOCX runs, the odd ones bold.
QString paragrafo(const QStringList& runs)
{
    QString p;
    // Index parity picks the format, so {"Lista <<", "LISTA", ">> interno"} becomes plain, bold,
    // plain. A marker cut across runs this way makes the merge join text from several runs before
    // it can recognise <<LISTA>>. Escaping turns << into valid XML text, and xml:space keeps the
    // blanks at the edges of a run.
    for (int i = 0; i < runs.size(); ++i)
        p += QStringLiteral("<w:r>%1<w:t xml:space=\"preserve\">%2</w:t></w:r>")
                 .arg(i % 2 ? QStringLiteral("<w:rPr><w:b/></w:rPr>") : QString(), QString::fromUtf8(xml::escape(runs[i])));
    return QStringLiteral("<w:p>%1</w:p>").arg(p);
}

// The body text of a DOCX file.
QString textoDocx(const QByteArray& docx)
{
    // Only the main document part is read. Text inside w:t elements is joined across runs, and
    // each closed paragraph adds a '|', so one paragraph split into three runs still reads as a
    // single piece ending in '|'.
    QXmlStreamReader r(sys::ZipArchive::read(docx, QStringLiteral("word/document.xml")));
    QString out;
    bool emT = false;
    // Malformed XML also ends this loop, because the reader reports its end after an error. The
    // result is then the text gathered so far, and a comparison with the full text fails.
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement && r.name() == QLatin1String("t"))
            emT = true;
        else if (t == QXmlStreamReader::EndElement && r.name() == QLatin1String("t"))
            emT = false;
        else if (t == QXmlStreamReader::EndElement && r.name() == QLatin1String("p"))
            out += QLatin1Char('|');
        else if (t == QXmlStreamReader::Characters && emT)
            out += r.text().toString();
    }
    return out;
}

// The fixture keeps its rows in the real database and replaces the desktop's opener and printer
// with shell scripts. The scripts leave copies and a log in the temporary folder, so tests can
// examine a document after the window has removed its own files.
class ImprimeDocumentoTest : public edoctest::NativeManagerTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the rest relies on its temporary folder, session and
        // database.
        NativeManagerTest::SetUp();
        // Rows left by an interrupted run would collide with the fixed ids inserted next.
        limpar();
        // The session user belongs to group 97901 and not to 97902, which is what hides template
        // 97903 from the window. The file name 'pasta/../termo.docx' carries a folder part on
        // purpose: the preview test expects plain termo.docx inside the window's own folder.
        tests::execSql(QStringLiteral(
            "INSERT INTO talmo.grupo_documento (id_grupo_documento, descricao) VALUES (97901, 'COM O USUARIO'),"
            " (97902, 'SEM O USUARIO');"
            "INSERT INTO talmo.grupo_documento_usuario (id_grupo_documento, usuario) VALUES"
            " (97901, upper(session_user::text)), (97902, 'OUTRO_USUARIO');"
            "INSERT INTO talmo.grupo_documento_pasta (id_grupo_documento_pasta, id_grupo_documento) VALUES"
            " (97901, 97901), (97902, 97902);"
            "INSERT INTO talmo.modelo_documento (id_modelo_documento, descricao, tipo, nome_arquivo,"
            " id_grupo_documento_pasta) VALUES"
            " (97901, 'TERMO', 'W', 'pasta/../termo.docx', 97901), (97902, 'RELACAO', 'R', 'relacao', 97901),"
            " (97903, 'RESTRITO', 'W', 'restrito.docx', 97902)"));
        // The marker names match the column aliases of the DADOS query in modeloComParametros().
        // LISTA is split over three runs, the middle one bold, while the other markers sit whole
        // in the last run.
        gravarModelo(kModelo, tests::docxFile(paragrafo({QStringLiteral("Lista <<"), QStringLiteral("LISTA"),
                                                         QStringLiteral(">> interno <<INTERNO_NULO>> data <<DATA>> texto <<TEXTO>> dobro <<DOBRO>>")})));
        // the opener copies what it is given (the window removes its files when it goes) and records it
        abertos = QDir(tmp.path()).filePath(QStringLiteral("abertos"));
        QDir().mkpath(abertos);
        // The && makes the log list a path only when the copy succeeded, so a logged document
        // existed at the moment it was handed over.
        abridor = tests::writeFile(QDir(tmp.path()).filePath(QStringLiteral("abridor")),
                                   QStringLiteral("#!/bin/sh\ncp \"$1\" '%1/' && echo \"$1\" >> '%1/registro'\n").arg(abertos).toUtf8(), true);
        sys::Desktop::setOpenCommand({abridor});
        // The script logs each call on one line with a '|' after each argument, for example
        // "-d|Fila|-n|2|/tmp/termo-1.pdf|". The second loop leaves the last argument in f, which
        // is taken as the file to print and copied beside the opened documents.
        impressora = tests::writeFile(QDir(tmp.path()).filePath(QStringLiteral("impressora")),
                                      QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done >> '%1'\n"
                                                     "echo >> '%1'\nfor a in \"$@\"; do f=\"$a\"; done\ncp \"$f\" '%2/'\n")
                                          .arg(QDir(tmp.path()).filePath(QStringLiteral("impressoes")), abertos)
                                          .toUtf8(),
                                      true);
        sys::Desktop::setPrintCommand({impressora});
        // /bin/true succeeds and prints nothing, so the result does not depend on the print queues
        // of the machine. The environment belongs to the whole process, hence the unset in
        // TearDown().
        qputenv("CTE_LPSTAT_COMMAND", "/bin/true");
        pesquisa = ui::makeForm<frame::TF_PesquisaGlobal5>();
        // The global is a plain pointer to a form that the fixture owns. Code that opens the
        // shared search reaches it here.
        frame::F_PesquisaGlobal5 = pesquisa.get();
    }
    void TearDown() override
    {
        // Cleared before the form is destroyed, so the global does not point to a dead form.
        frame::F_PesquisaGlobal5 = nullptr;
        pesquisa.reset();
        qunsetenv("CTE_LPSTAT_COMMAND");
        // These commands and the converter program are process-wide settings. Left in place, they
        // would send later tests to scripts in a folder that is gone, or to the nonexistent
        // converter set by MessagesOfTheRun.
        sys::Desktop::setOpenCommand({});
        sys::Desktop::setPrintCommand({});
        sys::OfficeConverter::setProgram({});
        limpar();
        NativeManagerTest::TearDown();
    }
    static void limpar()
    {
        // Parameters and queries go before their templates, and templates before the groups. The
        // range also covers groups 97998 and 97999, which the write test names in its SQL.
        tests::execSql(QStringLiteral(
            "DELETE FROM talmo.modelo_documento_parametro WHERE id_modelo_documento BETWEEN 97900 AND 97999;"
            "DELETE FROM talmo.modelo_documento_query WHERE id_modelo_documento BETWEEN 97900 AND 97999;"
            "DELETE FROM talmo.modelo_documento WHERE id_modelo_documento BETWEEN 97900 AND 97999;"
            "DELETE FROM talmo.grupo_documento WHERE id_grupo_documento BETWEEN 97900 AND 97999"));
    }
    static void gravarModelo(int modelo, const QByteArray& bytes)
    {
        // The bytes are bound as a blob because a DOCX is binary and cannot be placed in the SQL
        // text. The template row must already exist: the UPDATE changes no row for an unknown id
        // and reports nothing here.
        db::Query q;
        q.setSql(QStringLiteral("UPDATE talmo.modelo_documento SET modelo = :modelo WHERE id_modelo_documento = :id"));
        q.paramByName(QStringLiteral("modelo")).setAsBlob(bytes);
        q.paramByName(QStringLiteral("id")).setAsInteger(modelo);
        q.execSql();
    }
    // With pesquisa = 0 the query supplies data for the merge. The queries that parameters use for
    // their search and description are stored with 1.
    static void consulta(int id, int modelo, const QString& nome, const QString& sql, int pesquisa = 0)
    {
        db::Query q;
        q.setSql(QStringLiteral("INSERT INTO talmo.modelo_documento_query (id_modelo_documento_query, id_modelo_documento,"
                                " nome, comando_sql, pesquisa) VALUES (:id, :modelo, :nome, :sql, :pesquisa)"));
        q.paramByName(QStringLiteral("id")).setAsInteger(id);
        q.paramByName(QStringLiteral("modelo")).setAsInteger(modelo);
        q.paramByName(QStringLiteral("nome")).setAsString(nome);
        q.paramByName(QStringLiteral("sql")).setAsString(sql);
        q.paramByName(QStringLiteral("pesquisa")).setAsInteger(pesquisa);
        q.execSql();
    }
    // Tests fill this struct by position, so the order of the fields matters: {"TEXTO",
    // "Caracter", 1, 90, 1, 0, 97902, "A1"} reads as order 1, width 90, with search, not internal,
    // query 97902, default A1. A new field belongs at the end.
    struct Parametro {
        const char* nome;
        const char* tipo;
        int ordem;
        // Width of the edit in the panel, in the same units as its geometry: 90 gives a control 90
        // wide.
        int tamanho = 120;
        int pesquisa = 0;
        // 1 marks an internal parameter, which gets no row in the panel.
        int interno = 0;
        // 0 stands for no search query and is not written to the table.
        int query = 0;
        // Null means the parameter has no default value, which differs from an empty one.
        const char* padrao = nullptr;
    };
    static void parametro(int modelo, const Parametro& p)
    {
        db::Query q;
        // The id comes from the sequence, so these rows have no fixed number and limpar() finds
        // them through their template's id.
        q.setSql(QStringLiteral(
            "INSERT INTO talmo.modelo_documento_parametro (id_modelo_documento_parametro, id_modelo_documento, nome, label,"
            " tipo, valor_default, tamanho, ordem, pesquisa_descricao, parametro_interno, id_modelo_documento_query)"
            " VALUES (nextval('talmo.sq_modelo_documento_parametro'), :modelo, :nome, :label, :tipo, :padrao, :tamanho,"
            " :ordem, :pesquisa, :interno, :query)"));
        q.paramByName(QStringLiteral("modelo")).setAsInteger(modelo);
        q.paramByName(QStringLiteral("nome")).setAsString(QString::fromUtf8(p.nome));
        // The label is derived from the name: TEXTO gives "texto:", the caption the panel test
        // expects.
        q.paramByName(QStringLiteral("label")).setAsString(QString::fromUtf8(p.nome).toLower() + QLatin1Char(':'));
        q.paramByName(QStringLiteral("tipo")).setAsString(QString::fromUtf8(p.tipo));
        // Without a default the parameter is left unassigned, not set to an empty text.
        if (p.padrao)
            q.paramByName(QStringLiteral("padrao")).setAsString(QString::fromUtf8(p.padrao));
        q.paramByName(QStringLiteral("tamanho")).setAsInteger(p.tamanho);
        q.paramByName(QStringLiteral("ordem")).setAsInteger(p.ordem);
        q.paramByName(QStringLiteral("pesquisa")).setAsInteger(p.pesquisa);
        q.paramByName(QStringLiteral("interno")).setAsInteger(p.interno);
        // 0 is no query's id, so the reference is left unassigned too.
        if (p.query)
            q.paramByName(QStringLiteral("query")).setAsInteger(p.query);
        q.execSql();
    }
    // The merge template's data query and parameters: a text with a search and description, a date, a list
    // of values (selection list 3) with a search, and an internal parameter.
    static void modeloComParametros()
    {
        // LISTA does not use a query parameter: it reads the rows stored under key 3, where the
        // window puts the lines of the list control. The others echo their parameter so the merged
        // text shows what arrived. For QUANTIDADE "3,5" the query computes 3.5 * 2 and formats it
        // as 7.0. The casts give each bare parameter a definite type.
        consulta(97901, kModelo, QStringLiteral("DADOS"), QStringLiteral(
            "SELECT (SELECT STRING_AGG(CARACTER, ',' ORDER BY CARACTER) FROM TALMO.CLAUSULA_IN WHERE CHAVE = 3) LISTA,"
            " CASE WHEN CAST(:INTERNO AS VARCHAR) IS NULL THEN 'nulo' ELSE 'preenchido' END INTERNO_NULO,"
            " TO_CHAR(CAST(:DATA AS DATE), 'DD/MM/YYYY') DATA, CAST(:TEXTO AS VARCHAR) TEXTO,"
            " TO_CHAR(CAST(:QUANTIDADE AS NUMERIC) * 2, 'FM990.0') DOBRO"));
        // The VALUES list needs no table. The first column is the code that goes into the edit and
        // the second is the text for the description, so A1 shows Primeiro.
        consulta(97902, kModelo, QStringLiteral("BUSCA_TEXTO"),
                 QStringLiteral("SELECT * FROM (VALUES ('A1', 'Primeiro'), ('B2', 'Segundo')) V(\"Código\", \"Nome\")"), 1);
        consulta(97903, kModelo, QStringLiteral("BUSCA_LISTA"),
                 QStringLiteral("SELECT * FROM (VALUES ('X', 'Xis'), ('Y', 'Ypsilon')) V(\"Código\", \"Nome\")"), 1);
        parametro(kModelo, {"TEXTO", "Caracter", 1, 90, 1, 0, 97902, "A1"});
        parametro(kModelo, {"DATA", "Data", 2, 100});
        parametro(kModelo, {"LISTA_VALORES", "Lista de Valores", 3, 150, 1, 0, 97903});
        // The default "nunca" is there to be noticed if it leaks: the query yields 'preenchido'
        // for any value, and the preview test expects 'nulo'.
        parametro(kModelo, {"INTERNO", "Caracter", 4, 80, 0, 1, 0, "nunca"});
        // The default is written with a decimal comma, as a user types it, so it has to be
        // converted before the query can multiply it.
        parametro(kModelo, {"QUANTIDADE", "Numérico", 5, 60, 0, 0, 0, "3,5"});
    }

    // The window, created as the callers do; `acao` runs on it, then it is released.
    void naJanela(const std::function<void(TF_ImprimeDocumento&)>& acao)
    {
        // The factory returns a more general type. If the cast yields null, the assertion leaves
        // before the guard exists and nothing is freed.
        auto* w = dynamic_cast<TF_ImprimeDocumento*>(edoc::imprimeDocumentoCreation().create(nullptr));
        ASSERT_NE(w, nullptr);
        const auto libera = qScopeGuard([w] { w->free(); });
        // A failed ASSERT inside acao leaves only that lambda. The window is still freed, and the
        // statements after naJanela() in the test still run.
        acao(*w);
    }
    // Shown modally; `acao` runs while it is shown, then it closes.
    void mostrada(const std::function<void(TF_ImprimeDocumento&)>& acao)
    {
        naJanela([&](TF_ImprimeDocumento& w) {
            // The handler must be registered before showModal(), which does not return while the
            // window is open. close() follows acao even when an ASSERT in it returned early;
            // without it the modal loop would have no end.
            session->modal.once(QStringLiteral("F_ImprimeDocumento"), [&](ui::Form&) {
                acao(w);
                w.close();
            });
            w.showModal();
        });
    }
    static QStringList listaSelecao(int chave)
    {
        db::Query q;
        // Sorted by the query, so a comparison shows which values are stored, not the order in
        // which they were added.
        q.setSql(QStringLiteral("SELECT caracter FROM talmo.clausula_in WHERE chave = %1 ORDER BY caracter").arg(chave));
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }
    QStringList arquivosAbertos() const
    {
        QFile f(QDir(abertos).filePath(QStringLiteral("registro")));
        // A missing log means the opener did not run and gives an empty list. Skipping empty parts
        // drops the piece after the final line break.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
    }
    // Reads the copy made by the script, which remains after the window and its files are gone.
    QByteArray aberto(const QString& nome) const { return tests::readFile(QDir(abertos).filePath(nome)); }
    QStringList impressoes() const
    {
        QFile f(QDir(tmp.path()).filePath(QStringLiteral("impressoes")));
        // One entry per call of the print command, with its arguments separated by '|'. No log
        // file gives an empty list, meaning nothing was printed.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
    }
    QStringList mensagens() const { return session->dialogs.messages(); }

    // Owns the form that frame::F_PesquisaGlobal5 points to during a test.
    ui::FormPtr<frame::TF_PesquisaGlobal5> pesquisa;
    QString abertos, abridor, impressora;
};

TEST_F(ImprimeDocumentoTest, ThePanelFollowsTheTemplatesParameterRows)
{
    modeloComParametros();
    mostrada([&](TF_ImprimeDocumento& w) {
        // Taken before a template is chosen. Later heights are compared with it, so the test does
        // not depend on the absolute size of the form.
        const int alturaVazia = w.height();
        EXPECT_EQ(w.lblDocumento->caption(), QStringLiteral("<Nenhum>"));
        // Leaving the field is what looks the template up and builds the panel.
        ui::testing::typeAndLeave(w.edtDocumento, QString::number(kModelo));
        EXPECT_EQ(w.lblDocumento->caption(), QStringLiteral("TERMO"));
        const auto& linhas = w.linhasParametros();
        ASSERT_EQ(linhas.size(), 4u); // the internal one is not shown
        EXPECT_EQ(linhas[0].nome, QStringLiteral("TEXTO"));
        EXPECT_EQ(linhas[0].controle->text(), QStringLiteral("A1"));
        EXPECT_EQ(linhas[0].controle->geometry().left(), 104);
        EXPECT_EQ(linhas[0].controle->geometry().width(), 90);
        EXPECT_EQ(linhas[0].controle->tag, 1);
        ASSERT_NE(linhas[0].pesquisa, nullptr);
        EXPECT_EQ(linhas[0].pesquisa->objectName(), QStringLiteral("psqTEXTO"));
        // The search button starts 2 after the edit, at 196, and the description at 221. Both
        // follow the width stored for the parameter.
        EXPECT_EQ(linhas[0].pesquisa->geometry().left(), 104 + 90 + 2);
        ASSERT_NE(linhas[0].descricao, nullptr);
        EXPECT_EQ(linhas[0].descricao->objectName(), QStringLiteral("lblPsqTEXTO"));
        EXPECT_EQ(linhas[0].descricao->geometry().left(), 104 + 90 + 27);
        EXPECT_EQ(linhas[0].rotulo->objectName(), QStringLiteral("lblTEXTO"));
        EXPECT_EQ(linhas[0].rotulo->caption(), QStringLiteral("texto:"));
        auto* data = dynamic_cast<ui::DateEdit*>(linhas[1].controle);
        ASSERT_NE(data, nullptr);
        // DATA has no default in its row, so the control starts with today's date.
        EXPECT_EQ(data->date(), QDate::currentDate());
        EXPECT_EQ(linhas[1].controle->geometry().top() - linhas[0].controle->geometry().top(), 25);
        EXPECT_EQ(linhas[1].pesquisa, nullptr);
        auto* lista = dynamic_cast<ui::Memo*>(linhas[2].controle);
        ASSERT_NE(lista, nullptr);
        EXPECT_EQ(lista->geometry().height(), 50);
        EXPECT_EQ(lista->toolTip(), QStringLiteral("Pressione Ctrl+ENTER para adicionar itens"));
        EXPECT_EQ(linhas[2].descricao, nullptr);
        // The list control is 50 high and its search button sits beside the lower half, 25 below
        // its top.
        EXPECT_EQ(linhas[2].pesquisa->geometry().top(), linhas[2].controle->geometry().top() + 25);
        EXPECT_EQ(linhas[3].controle->text(), QStringLiteral("3,5"));
        EXPECT_EQ(linhas[3].controle->geometry().top() - linhas[2].controle->geometry().top(), 50);
        // An empty box is 25 high. TEXTO, DATA and QUANTIDADE add 25 each and the list adds 53,
        // giving 153. The list thus takes 3 more than the 50 between its top and the next row.
        EXPECT_EQ(w.gbParametros->height(), 25 + 25 + 25 + 53 + 25);
        // The form grows by the rows alone, 128, since the 25 of the empty box are already part of
        // alturaVazia.
        EXPECT_EQ(w.height(), alturaVazia + 25 + 25 + 53 + 25);
        // the same number again does not build the panel anew
        ui::Control* antes = linhas[0].controle;
        ui::testing::typeAndLeave(w.edtDocumento, QString::number(kModelo));
        // Comparing the control's address shows that it was kept, and with it whatever the user
        // had typed.
        EXPECT_EQ(w.linhasParametros()[0].controle, antes);
        // the description of the typed code
        ui::testing::typeAndLeave(linhas[0].controle, QStringLiteral("B2"));
        EXPECT_EQ(w.linhasParametros()[0].descricao->caption(), QStringLiteral("Segundo"));
        // An unknown code clears the description without a dialog; the message list checked at the
        // end holds just the one about the template.
        ui::testing::typeAndLeave(w.linhasParametros()[0].controle, QStringLiteral("ZZ"));
        EXPECT_EQ(w.linhasParametros()[0].descricao->caption(), QString());
        EXPECT_TRUE(ui::testing::grab(&w, QStringLiteral(CTE_BINARY_DIR "/imprime_documento.png")).width() > 0);
        // another template empties the panel
        session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! Documento não localizado. Por favor verifique."));
        // Template 97903 does exist, but its folder belongs to a group without the session user.
        // The window reports it as not found and falls back to the empty state.
        ui::testing::typeAndLeave(w.edtDocumento, QString::number(kRestrito));
        EXPECT_TRUE(w.linhasParametros().empty());
        EXPECT_EQ(w.gbParametros->height(), 25);
        EXPECT_EQ(w.height(), alturaVazia);
        EXPECT_EQ(w.lblDocumento->caption(), QStringLiteral("<Nenhum>"));
    });
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Atenção! Documento não localizado. Por favor verifique.")});
}

// A template of one row chosen after one of many rows: the window shrinks to it and the row shows whole.
TEST_F(ImprimeDocumentoTest, AShorterPanelAfterALongerOneShowsItsRowsWhole)
{
    modeloComParametros();
    parametro(kLayout, {"NUMERO", "Numérico", 1, 80});
    mostrada([&](TF_ImprimeDocumento& w) {
        const int alturaVazia = w.height();
        ui::testing::typeAndLeave(w.edtDocumento, QString::number(kModelo));
        // Lets the tall panel finish its layout, so the next choice really shrinks a panel that
        // has been laid out.
        ui::testing::processEvents();
        ui::testing::typeAndLeave(w.edtDocumento, QString::number(kLayout));
        ui::testing::processEvents();
        ASSERT_EQ(w.linhasParametros().size(), 1u);
        EXPECT_EQ(w.gbParametros->height(), 25 + 25);
        EXPECT_EQ(w.height(), alturaVazia + 25);
        // The cast gives both entries one pointer type, which the braced list needs.
        for (ui::Control* c : {w.linhasParametros()[0].controle, static_cast<ui::Control*>(w.linhasParametros()[0].rotulo)}) {
            // The control's rectangle is translated into the group box's coordinates. A row left
            // at an offset of the taller panel, or cut at the bottom edge, would not lie fully
            // inside.
            const QRect noGrupo(c->mapTo(w.gbParametros, QPoint(0, 0)), c->size());
            EXPECT_TRUE(w.gbParametros->rect().contains(noGrupo)) << c->objectName().toStdString() << " at "
                                                                   << noGrupo.y() << "+" << noGrupo.height();
        }
    });
}

TEST_F(ImprimeDocumentoTest, TheSearchesFillTheEditAndAddLinesToTheList)
{
    modeloComParametros();
    mostrada([&](TF_ImprimeDocumento& w) {
        ui::testing::typeAndLeave(w.edtDocumento, QString::number(kModelo));
        const auto& linhas = w.linhasParametros();
        // Registered before the key press, because F3 opens the search modally and the handler has
        // to be waiting. It moves the cursor to B2 and confirms that row.
        session->modal.once<frame::TF_PesquisaGlobal5>([](frame::TF_PesquisaGlobal5& s) {
            s.Query->locate(QStringLiteral("Código"), QStringLiteral("B2"));
            s.B_OKClick();
        });
        ui::testing::focus(linhas[0].controle);
        ui::testing::pressKey(ui::VK_F3, 0, linhas[0].controle);
        EXPECT_EQ(linhas[0].controle->text(), QStringLiteral("B2"));
        EXPECT_EQ(linhas[0].descricao->caption(), QStringLiteral("Segundo"));
        // Y is picked before X so that the expected {Y, X} proves lines are appended in the order
        // chosen, not sorted. Each round registers its own handler because once() serves a single
        // showing.
        for (const char* codigo : {"Y", "X"}) {
            session->modal.once<frame::TF_PesquisaGlobal5>([codigo](frame::TF_PesquisaGlobal5& s) {
                s.Query->locate(QStringLiteral("Código"), QString::fromLatin1(codigo));
                s.B_OKClick();
            });
            ui::testing::click(linhas[2].pesquisa);
        }
        auto* lista = dynamic_cast<ui::Memo*>(linhas[2].controle);
        EXPECT_EQ(lista->lines(), (QStringList{QStringLiteral("Y"), QStringLiteral("X")}));
        // Ctrl+Enter starts a line of its own
        lista->setLines({QStringLiteral("A")});
        ui::testing::focus(lista);
        // Ctrl+End puts the caret after the A. From the start of the text the break would give an
        // empty line followed by A.
        ui::testing::pressKey(ui::VK_END, ui::ssCtrl, lista);
        ui::testing::pressKey(ui::VK_RETURN, ui::ssCtrl, lista);
        EXPECT_EQ(lista->lines(), (QStringList{QStringLiteral("A"), QString()}));
    });
}

TEST_F(ImprimeDocumentoTest, ThePanelsValuesReachTheQueryAndThePreviewOpensTheMergedDocument)
{
    modeloComParametros();
    // A value left from an earlier run. The list must be replaced, not extended, so 'antigo' may
    // appear neither in the merged text nor in the table.
    tests::execSql(QStringLiteral("INSERT INTO talmo.clausula_in (chave, caracter) VALUES (3, 'antigo')"));
    session->dialogs.answer(ui::mrOk, kConcluido);
    QStringList documentos;
    naJanela([&](TF_ImprimeDocumento& w) {
        db::Params params;
        // The name is in lower case while the template says LISTA_VALORES, so the match has to
        // ignore case. The line break in its value separates two list items.
        params.add(db::Param(QStringLiteral("lista_valores")));
        params[0].setAsString(QStringLiteral("A\r\nB"));
        params.add(db::Param(QStringLiteral("DATA")));
        params[1].setAsDateTime(QDateTime(QDate(2026, 3, 9), QTime(0, 0)));
        params.add(db::Param(QStringLiteral("INTERNO")));
        // The caller may not fill an internal parameter either: the merged text must still say
        // 'nulo'.
        params[2].setAsString(QStringLiteral("do chamador"));
        params.add(db::Param(QStringLiteral("SEM_CONTROLE")));
        // A name without a control in the panel is passed over and does not stop the run.
        params[3].setAsString(QStringLiteral("ignorado"));
        // TEXTO and QUANTIDADE are not passed, so their defaults A1 and "3,5" are used.
        w.VisualizaDocumentoSemTela(kModelo, params, w.B_Visualiza);
        // Copied out because the window no longer exists once naJanela() returns.
        documentos = w.DocumentosTexto;
        // the template and its documents in the user's private folder, never over the template
        ASSERT_EQ(documentos.size(), 1);
        EXPECT_EQ(QFileInfo(documentos[0]).fileName(), QStringLiteral("termo-1.docx"));
        EXPECT_EQ(QFileInfo(documentos[0]).absolutePath() + QLatin1Char('/'), w.DiretorioTemp);
        EXPECT_TRUE(QFileInfo::exists(w.DiretorioTemp + QStringLiteral("termo.docx")));
        // The mask keeps the read bits of group and others; 0 means neither can list the folder
        // with the user's documents.
        EXPECT_EQ((QFileInfo(w.DiretorioTemp).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup)).toInt(), 0);
    });
    EXPECT_EQ(mensagens(), QStringList{kConcluido});
    // The two lines of the list parameter became two rows under key 3, and the older row is gone.
    EXPECT_EQ(listaSelecao(3), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    ASSERT_EQ(arquivosAbertos(), documentos);
    // Traced by value: the lines A and B joined with a comma, INTERNO seen as null, 9 March 2026
    // in day-first form, the default A1, and 3.5 doubled. The '|' marks the end of the paragraph.
    EXPECT_EQ(textoDocx(aberto(QStringLiteral("termo-1.docx"))),
              QStringLiteral("Lista A,B interno nulo data 09/03/2026 texto A1 dobro 7.0|"));
    // the window's files go with it
    EXPECT_FALSE(QFileInfo::exists(documentos[0]));
}

TEST_F(ImprimeDocumentoTest, OneDocumentPerRowOfTheTopQueryAndOneCopyWithoutQuery)
{
    gravarModelo(kModelo, tests::docxFile(paragrafo({QStringLiteral("Linha <<N>>")})));
    for (bool comConsulta : {true, false}) {
        SCOPED_TRACE(comConsulta);
        // The second round has to start without the query that the first one stored.
        tests::execSql(QStringLiteral("DELETE FROM talmo.modelo_documento_query WHERE id_modelo_documento = %1").arg(kModelo));
        if (comConsulta)
            consulta(97901, kModelo, QStringLiteral("LINHAS"), QStringLiteral("SELECT G N FROM GENERATE_SERIES(1, 3) G"));
        // The log grows by appending, so without this the second round would count the first
        // round's three documents as well.
        QDir(abertos).removeRecursively();
        QDir().mkpath(abertos);
        session->dialogs.answer(ui::mrOk, kConcluido);
        naJanela([&](TF_ImprimeDocumento& w) { w.VisualizaDocumentoSemTela(kModelo, db::Params(), nullptr); });
        if (comConsulta) {
            ASSERT_EQ(arquivosAbertos().size(), 3);
            // GENERATE_SERIES yields 1, 2 and 3, and row i goes into the document numbered i.
            for (int i = 1; i <= 3; ++i)
                EXPECT_EQ(textoDocx(aberto(QStringLiteral("termo-%1.docx").arg(i))), QStringLiteral("Linha %1|").arg(i));
        } else {
            ASSERT_EQ(arquivosAbertos().size(), 1);
            // With no query there is nothing to put in the marker, so the text comes through
            // unchanged in a single document.
            EXPECT_EQ(textoDocx(aberto(QStringLiteral("termo-1.docx"))), QStringLiteral("Linha <<N>>|"));
        }
    }
}

TEST_F(ImprimeDocumentoTest, ATemplateQueryThatTriesToWriteFailsAndWritesNothing)
{
    // The statement writes through a WITH clause and returns rows, so it can be opened like a
    // plain SELECT. Judging it by its first word would not stop it; the read-only transaction
    // does.
    consulta(97901, kModelo, QStringLiteral("ESCREVE"),
             QStringLiteral("WITH X AS (INSERT INTO TALMO.GRUPO_DOCUMENTO (ID_GRUPO_DOCUMENTO, DESCRICAO)"
                            " VALUES (97999, 'ESCRITO PELO MODELO') RETURNING 1) SELECT * FROM X"));
    const auto escritos = [] {
        db::Query q;
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM talmo.grupo_documento WHERE id_grupo_documento = 97999"));
        q.open();
        return q.field(0).asInteger();
    };
    // alone, and inside a caller's transaction, which goes on writing after it
    for (bool transacao : {false, true}) {
        SCOPED_TRACE(transacao);
        session->dialogs.answer(ui::mrOk, QStringLiteral("Não foi possível acessar o modelo do documento."));
        db::Connection& c = db::Database::byName(QStringLiteral("Data_Base")).connection();
        std::unique_ptr<db::Transaction> t;
        // Declared outside the window's scope, so the caller's transaction is still open after the
        // window has failed and been freed.
        if (transacao)
            t = std::make_unique<db::Transaction>(c);
        naJanela([&](TF_ImprimeDocumento& w) { w.VisualizaDocumentoSemTela(kModelo, db::Params(), nullptr); });
        // Part of the database's own error text, which shows that the server refused the write and
        // that the query did not fail for another reason.
        EXPECT_TRUE(mensagens().last().contains(QStringLiteral("read-only transaction")));
        EXPECT_EQ(escritos(), 0);
        if (t) {
            // PostgreSQL rejects every statement in an aborted transaction and every write in a
            // read-only one. This insert passes only if the failed template query left the
            // caller's transaction in neither state.
            tests::execSql(QStringLiteral("INSERT INTO talmo.grupo_documento (id_grupo_documento, descricao) VALUES (97998, 'DO CHAMADOR')"));
            t->rollback();
        }
    }
    EXPECT_TRUE(arquivosAbertos().isEmpty());
}

TEST_F(ImprimeDocumentoTest, MessagesOfTheRun)
{
    modeloComParametros();
    // A path with no program behind it makes the converter unavailable, whatever is installed on
    // the machine.
    sys::OfficeConverter::setProgram(QStringLiteral("/nao/existe/soffice"));
    // The answers are in the order of the clicks below, and the checks on shown[0] to shown[3] use
    // the same order.
    session->dialogs.answer(ui::mrOk, QStringLiteral("Informe um modelo antes !!!"))
        .answer(ui::mrOk, QStringLiteral("Problemas ao buscar o modelo. Verifique o cadastro de modelos!"))
        .answer(ui::mrOk, kSemSoftware)
        .answer(ui::mrOk, kConcluido);
    mostrada([&](TF_ImprimeDocumento& w) {
        // No template number has been entered yet, so the window asks for one.
        ui::testing::click(w.B_Visualiza);
        // a template removed after it was chosen
        ui::testing::typeAndLeave(w.edtDocumento, QString::number(kLayout));
        // The panel still holds the number, but the row is gone, so the run must notice this when
        // it fetches the template.
        tests::execSql(QStringLiteral("DELETE FROM talmo.modelo_documento WHERE id_modelo_documento = %1").arg(kLayout));
        ui::testing::click(w.B_Imprime);
        // without the converter: printing refuses, a preview still merges
        ui::testing::typeAndLeave(w.edtDocumento, QString::number(kModelo));
        ui::testing::click(w.B_Imprime);
        ui::testing::click(w.B_Visualiza);
    });
    const auto& shown = session->dialogs.shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].caption, QStringLiteral(".:: Advertência ::."));
    EXPECT_EQ(shown[0].kind, ui::MsgKind::Warning);
    EXPECT_EQ(shown[1].kind, ui::MsgKind::Error);
    EXPECT_EQ(shown[2].kind, ui::MsgKind::Error);
    EXPECT_EQ(shown[3].caption, QStringLiteral(".:: Aviso ::."));
    // The one opened document comes from the last preview; the refused print and the two failed
    // attempts opened nothing.
    EXPECT_EQ(arquivosAbertos().size(), 1);
    EXPECT_TRUE(impressoes().isEmpty());
}

// With LibreOffice installed (the test packages install it).
TEST_F(ImprimeDocumentoTest, PrintingConvertsToPdfAndHandsItToThePrinterWithTheCopies)
{
    if (!sys::OfficeConverter::available())
        GTEST_SKIP() << "soffice is not installed";
    gravarModelo(kModelo, tests::docxFile(paragrafo({QStringLiteral("Termo de <<"), QStringLiteral("NOME"), QStringLiteral(">> assinado")})));
    consulta(97901, kModelo, QStringLiteral("DADOS"), QStringLiteral("SELECT 'Maria da Silva' NOME"));
    // The script follows the dialogs of three runs: printer and completion message twice, then a
    // cancelled printer dialog with no message after it.
    session->dialogs.answerPrinter(QStringLiteral("Fila Expedição"))
        .answer(ui::mrOk, kConcluido)
        .answerPrinter(QStringLiteral("Fila Expedição"))
        .answer(ui::mrOk, kConcluido)
        .answerPrinter(QString(), false);
    naJanela([&](TF_ImprimeDocumento& w) {
        // the copies as the print dialog leaves them
        w.PrintDialog1.Copias = 2;
        w.ImprimeDocumentoSemTela(kModelo, db::Params(), nullptr);
        // With 0 copies the print command receives no copies option, as the second logged call
        // shows.
        w.PrintDialog1.Copias = 0;
        w.ImprimeDocumentoSemTela(kModelo, db::Params(), nullptr);
        // a cancelled print dialog prints nothing and says nothing
        w.ImprimeDocumentoSemTela(kModelo, db::Params(), nullptr);
        EXPECT_TRUE(w.DocumentosTexto.isEmpty());
    });
    // Two messages for three runs: the cancelled one must not be reported as completed.
    EXPECT_EQ(mensagens(), (QStringList{kConcluido, kConcluido}));
    const QStringList chamadas = impressoes();
    ASSERT_EQ(chamadas.size(), 2);
    // The queue name contains a space and still arrives as one argument. The slash after "-n|2|"
    // begins the absolute path of the PDF.
    EXPECT_TRUE(chamadas[0].startsWith(QStringLiteral("-d|Fila Expedição|-n|2|/"))) << chamadas[0].toStdString();
    EXPECT_TRUE(chamadas[1].startsWith(QStringLiteral("-d|Fila Expedição|/"))) << chamadas[1].toStdString();
    EXPECT_TRUE(chamadas[1].endsWith(QStringLiteral("termo-1.pdf|")));
    QProcess texto;
    // Reads the copy kept by the print script, since the window's PDF is gone by now. The final
    // "-" sends the text to standard output.
    texto.start(QStringLiteral("pdftotext"), {QDir(abertos).filePath(QStringLiteral("termo-1.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished(30000));
    // Only a fragment is compared because pdftotext adds its own line and page breaks. The NOME
    // marker, split over three runs, comes out as one continuous text.
    EXPECT_TRUE(QString::fromUtf8(texto.readAllStandardOutput()).contains(QStringLiteral("Termo de Maria da Silva assinado")));
}

// A layout template prints through the print dialog: "print to file" writes its PDF at the chosen path.
TEST_F(ImprimeDocumentoTest, ALayoutTemplateAsksThePrinterAndPrintsToTheChosenFile)
{
    report::Report layout(QStringLiteral("RELACAO"));
    layout.titleBand().height = 10;
    layout.titleBand().add<report::LabelItem>(QStringLiteral("lbl"), QStringLiteral("RELACAO DE TESTE")).setGeometry(0, 0, 80, 6);
    // A layout is stored as its JSON bytes in the same column that holds a DOCX for the other kind
    // of template.
    gravarModelo(kLayout, report::ReportJson::toBytes(layout));
    const QString destino = QDir(tmp.path()).filePath(QStringLiteral("relacao.pdf"));
    // The first run gets a destination file and the second a cancelled dialog. Unlike the
    // word-processor runs, neither needs an answer for a completion message.
    session->dialogs.answerPrintToFile(destino).answerPrinter(QString(), false);
    naJanela([&](TF_ImprimeDocumento& w) {
        w.ImprimeDocumentoSemTela(kLayout, db::Params(), nullptr);
        w.ImprimeDocumentoSemTela(kLayout, db::Params(), nullptr); // cancelled: nothing printed, nothing said
    });
    EXPECT_TRUE(mensagens().isEmpty());
    QProcess texto;
    // The chosen path lies outside the window's own folder, so the PDF is still there after the
    // window is freed.
    texto.start(QStringLiteral("pdftotext"), {destino, QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(texto.readAllStandardOutput()).contains(QStringLiteral("RELACAO DE TESTE")));
}

// "Print to file" in the print dialog: the converted PDF lands at the chosen path and no print command runs.
TEST_F(ImprimeDocumentoTest, PrintedToAFileTheConvertedPdfIsWrittenAtTheChosenPath)
{
    if (!sys::OfficeConverter::available())
        GTEST_SKIP() << "soffice is not installed";
    gravarModelo(kModelo, tests::docxFile(paragrafo({QStringLiteral("Termo de <<"), QStringLiteral("NOME"), QStringLiteral(">> assinado")})));
    consulta(97901, kModelo, QStringLiteral("DADOS"), QStringLiteral("SELECT 'Maria da Silva' NOME"));
    const QString destino = QDir(tmp.path()).filePath(QStringLiteral("escolhido.pdf"));
    session->dialogs.answerPrintToFile(destino).answer(ui::mrOk, kConcluido);
    naJanela([&](TF_ImprimeDocumento& w) { w.ImprimeDocumentoSemTela(kModelo, db::Params(), nullptr); });
    EXPECT_EQ(mensagens(), QStringList{kConcluido});
    // The PDF went to the chosen path, so the print script must not have been called, although the
    // run reports completion as usual.
    EXPECT_TRUE(impressoes().isEmpty());
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {destino, QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(texto.readAllStandardOutput()).contains(QStringLiteral("Termo de Maria da Silva assinado")));
}

TEST_F(ImprimeDocumentoTest, AFailedPrintCommandIsToldAndNotCalledDone)
{
    if (!sys::OfficeConverter::available())
        GTEST_SKIP() << "soffice is not installed";
    // One row is enough to get a document as far as printing. The merged text is not checked here.
    consulta(97901, kModelo, QStringLiteral("DADOS"), QStringLiteral("SELECT 'x' LISTA"));
    // Replaces the recording script with one that writes a reason to standard error and exits with
    // 1, as a print command does for an unknown queue.
    sys::Desktop::setPrintCommand({tests::writeFile(QDir(tmp.path()).filePath(QStringLiteral("falha")),
                                                    "#!/bin/sh\necho 'lp: The printer or class does not exist.' >&2\nexit 1\n", true)});
    session->dialogs.answerPrinter(QStringLiteral("Inexistente")).answer(ui::mrOk, QStringLiteral("O documento não foi impresso."));
    naJanela([&](TF_ImprimeDocumento& w) { w.ImprimeDocumentoSemTela(kModelo, db::Params(), nullptr); });
    // Exactly one message: the failure alone, without the completion message after it.
    ASSERT_EQ(mensagens().size(), 1);
    // What the command wrote to standard error is passed on, so the user learns the reason and not
    // just that printing failed.
    EXPECT_TRUE(mensagens()[0].contains(QStringLiteral("The printer or class does not exist.")));
}

} // namespace imprimedocumentotest
