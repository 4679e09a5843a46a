// The documents a CTe carries: NF-e keys with the sender checks, the document model's tab and the lock of
// the model box, paper invoices with their pickup place and postal codes, other documents; each typed in
// its dialog and stored by it, as the editor's lists run them.
#include "cte/editor/detail_list.h"
#include "cte/editor/dialogs/tf_cep.h"
#include "cte/editor/dialogs/tf_cte_detalhe_documento.h"
#include "cte/editor/dialogs/tf_cte_detalhe_documento_nfe.h"
#include "cte/editor/dialogs/tf_cte_detalhe_documento_outros.h"
#include "frame/routines/check_digits.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"
#include "tests/peers/postal_code_service.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace ui::testing;

namespace {

// Puts NF-e keys, paper invoices and other documents into a CTe through the editor's dialogs and
// lists, and compares the messages and the stored rows with the expected ones. The base fixture
// inserts two senders once and sets the two fiscal-data parameters to 0 around each test; the
// derived one adds a postal code service and a stored invoice with a pickup place. A test first
// adds its CTe, then opens the register and works inside edit(), which closes the editor after the
// checks. Answers and dialog handlers are queued before the click that needs them, since the click
// runs the whole dialog.
constexpr int kRemetenteCnpj = 121, kRemetenteCpf = 122;
const QString kCnpjRemetente = QStringLiteral("24567890000186"); // stored as "24.567.890/0001-86"
// The issuer part of a key is 14 digits wide, so the 11 digits of a CPF are filled up with 000 in
// front.
const QString kCpfRemetente = QStringLiteral("00012345678909");  // 123.456.789-09 in a key
const QString kInscricao = QStringLiteral("283111222");

// runNfeCases compares these texts whole with the messages shown, so accents, spacing and the \r
// inside them count.
const QString kTamanho =
    QStringLiteral("ATENÇÃO: A Chave de Acesso deve conter 44 caracteres numéricos. Por favor verifique!");
const QString kDiversos = QStringLiteral(
    "Operação não permitida! Não devem existir diversos remetentes nas chaves de acesso das NF-e informadas.");
const QString kZerado =
    QStringLiteral("Atenção!CNPJ ou CPF Inválido, pois esta todo zerado\rFavor Conferir digitação da chave de acesso");
const QString kCnpjInvalido = QStringLiteral("Atenção!CNPJ Inválido!\rFavor Conferir digitação da chave de acesso");
const QString kCpfInvalido = QStringLiteral("Atenção!CPF Inválido!\rFavor Conferir digitação da chave de acesso");
const QString kDigito =
    QStringLiteral("ATENÇÃO: O dígito verificador da Chave de Acesso não confere. Por favor verifique!");

// An NF-e access key of Mato Grosso do Sul, December 2024: issuer (14), model 55, series (3), number,
// emission form 1 and a code, then its check digit by the system's routine.
QString chave(const QString& emitente, const QString& serie, int numero)
{
    // The parts are 6 + 14 + 2 + 3 + 9 + 9 = 43 digits, and the check digit makes 44. This holds
    // only for an issuer of 14 digits and a series of 3. Counted from 0, the issuer starts at 6,
    // the model at 20, the series at 22 and the number at 25.
    const QString k = QStringLiteral("502412") + emitente + QStringLiteral("55") + serie
                      + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + QStringLiteral("100001234");
    // The check digit is computed over whatever was passed, so a key with an invalid or all-zero
    // issuer still passes the check digit test and reaches the issuer checks.
    return k + QString::number(frame::CalculaDV(k, 11));
}

class CteEditorDocumentsTest : public CteEditorTest {
public:
    // GoogleTest calls this for each suite, and CteEditorPaperInvoiceTest inherits it. The guard
    // keeps the second call from inserting entities 121 and 122 again, as their INSERT has no ON
    // CONFLICT clause.
    static void SetUpTestSuite()
    {
        if (!firstSetUp<CteEditorDocumentsTest>())
            return;
        // Sender 121 is a company and 122 a person. Both have their CNPJ or CPF stored with
        // punctuation while the keys carry bare digits, so a check that compared the raw texts
        // would refuse valid keys.
        tests::execSql(QStringLiteral(R"SQL(
INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, tipo_pessoa, cpf_cnpj, rg_inscricao, id_cidade,
                                cidade, uf, ativa)
VALUES (121, 6021, 'FRIGORIFICO REMETENTE', 'J', '24.567.890/0001-86', '283111222', 1, 'CAMPO GRANDE', 'MS', 1),
       (122, 6022, 'PRODUTOR REMETENTE', 'F', '123.456.789-09', '1234567', 1, 'CAMPO GRANDE', 'MS', 1);
INSERT INTO talmo_mat.natureza_operacao (codigo_natureza_operacao, nome, operacao)
VALUES (5101, 'VENDA DE PRODUCAO', 'S') ON CONFLICT DO NOTHING;
)SQL"));
    }

protected:
    // Both parameters start at 0, so a test that needs the fiscal data checks has to turn them on
    // itself before it opens the editor.
    void SetUp() override
    {
        CteEditorTest::SetUp();
        parametros(0, 0);
    }
    // The parameters are in the row of company 1, which the tests share; a test that set them must
    // not pass them on to the next one.
    void TearDown() override
    {
        parametros(0, 0);
        CteEditorTest::TearDown();
    }
    // Sets both flags together, so a call states the whole combination. With (0, 1) the editor
    // already requires the fiscal data (ObrigaDadosFiscais), while the CNPJ and state registration
    // inputs show only with (1, 1).
    static void parametros(int valida, int obrigatorio)
    {
        exec(QStringLiteral("UPDATE talmo_ven.parametros SET valida_dados_doc_fiscal = %1, "
                            "obrigatorio_dados_doc_fiscal = %2 WHERE codigo_empresa = 1")
                 .arg(valida)
                 .arg(obrigatorio));
    }
    // A typing CTe of the sender with a model (empty: none).
    static void addDocumentCte(int id, int remetente, const QString& modelo)
    {
        // An empty model is passed on as the word NULL and not as an empty text, which gives a CTe
        // without a model.
        addCte(id,
               {{QStringLiteral("remetente_id_entidade"), QString::number(remetente)},
                {QStringLiteral("remetente_modelo_documento"), modelo.isEmpty() ? QStringLiteral("NULL") : modelo}});
    }
    // "Altera" on the CTe, its row made saveable (the NF-e actions store the CTe first).
    void edit(cte::TF_Cte& w, qint64 id, const Action& act)
    {
        // act must leave the editor open, because closeEditor runs after it. A failed ASSERT
        // inside act returns from that lambda alone, so the editor is still closed and altera can
        // end.
        altera(w, id, [&](cte::TF_CteDetalhe& ed) {
            makeSaveable(*ed.MainTable);
            act(ed);
            closeEditor(ed);
        });
    }
    static QStringList storedNfe(qint64 id)
    {
        // Gives one "key|model" entry for each NF-e row, in the order of insertion ids. A row with
        // a key but no model drops out, since the concatenation is then NULL and string_agg skips
        // it. SkipEmptyParts makes a CTe without keys an empty list instead of a list with one
        // empty text.
        return value(QStringLiteral("SELECT string_agg(nfe_chave_acesso || '|' || modelo_documento, ',' "
                                    "ORDER BY id_cte_documento) FROM talmo_fis.cte_documento WHERE id_cte = %1 "
                                    "AND nfe_chave_acesso IS NOT NULL")
                         .arg(id))
            .split(u',', Qt::SkipEmptyParts);
    }
    // The messages shown since `from`.
    QStringList messagesSince(int from) const { return session->dialogs.messages().mid(from); }

    // "Inserir" of the NF-e list: the dialog takes the key and the state registration and saves; a refusal
    // (expected messages) leaves the dialog, which is closed without its row.
    void typeNfe(cte::TF_CteDetalhe& ed, const QString& key, const QString& inscricao, const QStringList& messages)
    {
        // One answer is queued for each expected message, in the order they come up; an all-zero
        // issuer, for example, needs two.
        for (const QString& m : messages)
            session->dialogs.answer(ui::mrOk, m);
        // The handler is registered before btnInserirNfe is clicked at the end, because that click
        // opens the dialog and returns after the handler has closed it.
        session->modal.once<cte::TF_CteDetalheDocumentoNFe>([&](cte::TF_CteDetalheDocumentoNFe& d) {
            db::Query& q = *d.MainTable;
            // The dialog edits the editor's own list query, not a copy, so what is set on q below
            // is the new row of the list.
            EXPECT_EQ(&q, ed.Q_CteDocumentosNFe);
            // The key is set in the row and not typed: the input takes 44 characters, and the case
            // with blanks around the key has 2 + 44 + 1 = 47.
            q.fieldByName(QStringLiteral("NFE_CHAVE_ACESSO")).setValue(key);
            if (!inscricao.isEmpty())
                q.fieldByName(QStringLiteral("INSCRICAO_ESTADUAL")).setAsString(inscricao);
            if (messages.isEmpty()) {
                d.B_Grava->click();
                return;
            }
            // A refused save raises ui::Abort out of the click. It is caught here so that the
            // handler can go on, cancel the refused row and close the dialog.
            EXPECT_THROW(d.B_Grava->click(), ui::Abort);
            q.cancel();
            d.close();
        });
        ed.btnInserirNfe->click();
    }

    // The messages are listed in the order shown. An empty list means that the key must be
    // accepted and stored; any entry means that it must be refused.
    struct NfeCase {
        const char* name;
        QString key;
        QString inscricao;
        QStringList messages; // none: stored
    };
    // Each case in turn on the CTe; after each, the stored keys are the ones expected so far (trimmed).
    void runNfeCases(cte::TF_CteDetalhe& ed, qint64 id, const std::vector<NfeCase>& cases, const QString& modelo)
    {
        // Starting from what is stored lets a test call this several times on the same CTe, as the
        // state registration test does.
        QStringList expected = storedNfe(id);
        // The cases build on each other: a key accepted in one is a stored row for the next, so
        // moving a case can change which message it gets.
        for (const NfeCase& c : cases) {
            SCOPED_TRACE(c.name);
            // Counts the messages already shown, so that the comparison below covers this case
            // alone.
            const int before = int(session->dialogs.messages().size());
            typeNfe(ed, c.key, c.inscricao, c.messages);
            EXPECT_EQ(messagesSince(before), c.messages);
            if (c.messages.isEmpty())
                expected << c.key.trimmed() + u'|' + modelo;
            // After a refusal expected is unchanged, so this also proves that the refused key left
            // no row behind.
            EXPECT_EQ(storedNfe(id), expected);
            EXPECT_EQ(session->dialogs.pending(), 0);
        }
    }
};

// The first case stores a key of the sender, and the later ones rely on it: the duplicate repeats
// that key, and the second sender is refused because its issuer differs from the stored one.
TEST_F(CteEditorDocumentsTest, NfeKeysAreCheckedTrimmedStoredOnceAndOfOneSender)
{
    addDocumentCte(9701, kRemetenteCnpj, QStringLiteral("55"));
    const QString valida = chave(kCnpjRemetente, QStringLiteral("001"), 1);
    QString letra = chave(kCnpjRemetente, QStringLiteral("001"), 3);
    // The text keeps its 44 characters, so it is the letter that gets it refused, with the same
    // message as a wrong length.
    letra[30] = u'A';
    // one digit changed, the check digit no longer fits
    QString trocada = chave(kCnpjRemetente, QStringLiteral("001"), 6);
    // Position 30 is the sixth digit of the number, which starts at 25. For number 6 it turns
    // 000000006 into 000001006 while the check digit stays that of the old key. A 9 would become
    // 8, so the result is always a digit.
    trocada[30] = trocada[30] == u'9' ? u'8' : QChar(trocada[30].unicode() + 1);
    auto w = openRegister();
    edit(*w, 9701, [&](cte::TF_CteDetalhe& ed) {
        runNfeCases(
            ed, 9701,
            {
                {"a valid key", valida, {}, {}},
                {"43 characters", chave(kCnpjRemetente, QStringLiteral("001"), 2).left(43), {}, {kTamanho}},
                {"blanks around",
                 QStringLiteral("  ") + chave(kCnpjRemetente, QStringLiteral("001"), 2) + u' ',
                 {},
                 {}},
                {"a letter", letra, {}, {kTamanho}},
                {"44 letters", QString(44, u'X'), {}, {kTamanho}},
                {"a wrong check digit", trocada, {}, {kDigito}},
                {"a duplicate",
                 valida,
                 {},
                 {QStringLiteral("Atenção! A NFe chave ") + valida
                  + QStringLiteral(" informada ja esta vinculada ao CTe. Por favor, verifique.")}},
                {"a second sender", chave(QStringLiteral("11222333000181"), QStringLiteral("001"), 4), {}, {kDiversos}},
                {"an all-zero issuer",
                 chave(QStringLiteral("00000000000000"), QStringLiteral("001"), 5),
                 {},
                 {kZerado, kCnpjInvalido}},
            },
            QStringLiteral("55"));
        // the length refusal is an information box, the duplicate an error box
        const auto& shown = session->dialogs.shown();
        // The boxes follow the cases: 0 is the short key, 1 the letter, 2 the 44 letters, 3 the
        // check digit, 4 the duplicate and 5 the second sender. The ASSERT guards the indexes read
        // below.
        ASSERT_GE(shown.size(), 6u);
        EXPECT_EQ(shown[0].kind, ui::mtInformation);
        EXPECT_EQ(shown[3].kind, ui::mtInformation);
        EXPECT_EQ(shown[4].kind, ui::mtError);

        // its own stored row posted again passes, and the list shows its NF-e number
        ed.Q_CteDocumentosNFe->first();
        // The row's own key is already stored, so the duplicate check must leave out the row being
        // edited; counting it would refuse this save.
        session->modal.once<cte::TF_CteDetalheDocumentoNFe>([](cte::TF_CteDetalheDocumentoNFe& d) {
            EXPECT_EQ(d.MainTable->state(), db::DatasetState::Edit);
            d.B_Grava->click();
        });
        doubleClickCell(ed.grdDocumentosNFe, 0, ed.grdDocumentosNFe->column(0));
        EXPECT_EQ(session->modal.pending(), 0);
        // Two of the cases were accepted, numbers 1 and 2, and saving the existing row again must
        // not add a third.
        EXPECT_EQ(storedNfe(9701).size(), 2);
        QStringList numeros;
        for (int r = 0; r < ed.grdDocumentosNFe->rowCount(); ++r)
            numeros << ed.grdDocumentosNFe->rowText(
                r, ed.grdDocumentosNFe->columnByField(QStringLiteral("NUMERO_NOTA_NFE")));
        // The order of the rows in the grid is not what is tested. The numbers are padded to nine
        // digits, so sorting them as text gives their numeric order.
        numeros.sort();
        EXPECT_EQ(numeros, (QStringList{QStringLiteral("000000001"), QStringLiteral("000000002")}));
    });
}

TEST_F(CteEditorDocumentsTest, TheKeysSeriesTellsACpfFromACnpj)
{
    addDocumentCte(9702, kRemetenteCpf, QStringLiteral("55"));
    auto w = openRegister();
    edit(*w, 9702, [&](cte::TF_CteDetalhe& ed) {
        // Series 920 and 969 are read as holding a CPF and 970 as holding a CNPJ. The same issuer
        // 00012345678909 is therefore accepted under 969 and refused under 970, where its check
        // digits are not those of a CNPJ. The invalid CPF differs from the valid one in its last
        // digit, 8 instead of 9.
        runNfeCases(ed, 9702,
                    {
                        {"series 969, a valid CPF after 000", chave(kCpfRemetente, QStringLiteral("969"), 1), {}, {}},
                        {"series 969, an invalid CPF",
                         chave(QStringLiteral("00012345678908"), QStringLiteral("969"), 2),
                         {},
                         {kCpfInvalido}},
                        // read as the CPF of its first 11 digits, it is valid, and another issuer than the first key's
                        {"series 969, a CPF and 3 other digits",
                         chave(QStringLiteral("12345678909123"), QStringLiteral("969"), 3),
                         {},
                         {kDiversos}},
                        {"series 970, the same issuer is a CNPJ",
                         chave(kCpfRemetente, QStringLiteral("970"), 4),
                         {},
                         {kCnpjInvalido}},
                        {"series 920, the first of the range", chave(kCpfRemetente, QStringLiteral("920"), 5), {}, {}},
                    },
                    QStringLiteral("55"));
        // a series that is no number reads as a CNPJ
        session->dialogs.answer(ui::mrOk, kCnpjInvalido);
        // The function is called directly, because a whole key with 9A9 in it would already be
        // refused for its letter. One answer is queued for the first call; the second must show no
        // message.
        EXPECT_FALSE(ed.validaCnpjCpfChaveAcesso(kCpfRemetente, QStringLiteral("9A9")));
        EXPECT_TRUE(ed.validaCnpjCpfChaveAcesso(kCnpjRemetente, QStringLiteral("9A9")));
    });
}

TEST_F(CteEditorDocumentsTest, RequiredFiscalDataCompareTheSendersRegistrationByItsDigits)
{
    // With (0, 1) the editor requires the fiscal data, as the ASSERT on ObrigaDadosFiscais
    // confirms before the cases run.
    parametros(0, 1);
    addDocumentCte(9703, kRemetenteCnpj, QStringLiteral("55"));
    addDocumentCte(9704, kRemetenteCnpj, QStringLiteral("1"));
    auto w = openRegister();
    edit(*w, 9703, [&](cte::TF_CteDetalhe& ed) {
        ASSERT_TRUE(ed.ObrigaDadosFiscais);
        // The three cases can share one key because the first two are refused and store nothing;
        // otherwise the third would be a duplicate.
        const QString k = chave(kCnpjRemetente, QStringLiteral("001"), 7);
        runNfeCases(
            ed, 9703,
            {
                {"no state registration",
                 k,
                 {},
                 {QStringLiteral("Favor Informar inscrição estadual do emitente da NFe !")}},
                {"a foreign one",
                 k,
                 QStringLiteral("999999999"),
                 {QStringLiteral("NFe informada difere do Remetente!\rFavor Conferir digitação da chave de acesso")}},
                {"the sender's own, its CNPJ punctuated", k, kInscricao, {}},
            },
            QStringLiteral("55"));
        // the sender's registration stored with its dots and the one typed with a dash: their digits agree
        exec(QStringLiteral("UPDATE talmo_ven.entidade SET rg_inscricao = '283.111.222' WHERE id_entidade = 121"));
        // Entity 121 is inserted once for all tests, so its registration is put back on leaving
        // this lambda, even after a failed ASSERT. The paper invoice part below already runs with
        // the restored value.
        const auto volta = qScopeGuard([] {
            exec(QStringLiteral("UPDATE talmo_ven.entidade SET rg_inscricao = '283111222' WHERE id_entidade = 121"));
        });
        // New numbers, 8 and 9, keep these keys from being refused as duplicates of number 7. The
        // dash in 28311122-2 stands in another place than the stored dots, and both reduce to
        // 283111222.
        runNfeCases(
            ed, 9703,
            {
                {"stored punctuated, typed as digits", chave(kCnpjRemetente, QStringLiteral("001"), 8), kInscricao, {}},
                {"typed punctuated otherwise",
                 chave(kCnpjRemetente, QStringLiteral("001"), 9),
                 QStringLiteral("28311122-2"),
                 {}},
            },
            QStringLiteral("55"));
    });

    // a paper invoice of a model-1 CTe: the CNPJ typed as digits matches the punctuated one
    edit(*w, 9704, [&](cte::TF_CteDetalhe& ed) {
        struct Case {
            const char* name;
            QString inscricao, cnpj, message;
        };
        const Case cases[] = {
            {"no state registration",
             {},
             kCnpjRemetente,
             QStringLiteral("Favor Informar inscrição estadual do emitente da NF !")},
            {"another CNPJ", kInscricao, QStringLiteral("11222333000181"),
             QStringLiteral("NF informada difere do Remetente!\rFavor conferir o CNPJ e Incrição estadual")},
            {"the sender's, as digits", kInscricao, kCnpjRemetente, {}},
        };
        // These rows go straight into the list's query without a dialog, which shows that the
        // check hangs on the query's post and not on the dialog's save button.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            if (!c.message.isEmpty())
                session->dialogs.answer(ui::mrOk, c.message);
            db::Query& q = *ed.Q_CteDocumentosNotaFiscal;
            q.append();
            q.fieldByName(QStringLiteral("INSCRICAO_ESTADUAL")).setAsString(c.inscricao);
            q.fieldByName(QStringLiteral("CNPJ")).setAsString(c.cnpj);
            if (c.message.isEmpty()) {
                q.post();
            } else {
                // A refused post raises ui::Abort and leaves the new row unposted; it is cancelled
                // so that the next append starts from a clean list.
                EXPECT_THROW(q.post(), ui::Abort);
                q.cancel();
            }
            EXPECT_EQ(session->dialogs.pending(), 0);
        }
        EXPECT_EQ(ed.Q_CteDocumentosNotaFiscal->recordCount(), 1);
        // Drops the one accepted row, which was posted to the query without going through the
        // dialog's save, so that nothing is pending when edit closes the editor.
        ed.Q_CteDocumentosNotaFiscal->cancelUpdates();
    });
}

TEST_F(CteEditorDocumentsTest, ACteWithoutModelTakesTheModelOfTheKey)
{
    addDocumentCte(9705, kRemetenteCnpj, {});
    const QString k = chave(kCnpjRemetente, QStringLiteral("001"), 8);
    auto w = openRegister();
    edit(*w, 9705, [&](cte::TF_CteDetalhe& ed) {
        EXPECT_TRUE(ed.tbsOutros->tabVisible());
        // The NF-e tab is hidden for a CTe without a model, so typeNfe calls the button's own
        // click() and does not go through the user-action helper.
        EXPECT_FALSE(ed.tbsNfe->tabVisible());
        typeNfe(ed, k, {}, {});
        // The CTe has no model to hand down, so the 55 stored here comes from the key itself,
        // where the model stands at positions 20 and 21 after 6 + 14 digits.
        EXPECT_EQ(storedNfe(9705), QStringList{k + QStringLiteral("|55")});
        EXPECT_EQ(cte::TF_CteDetalhe::modeloDocumentoChaveAcesso(k), QStringLiteral("55"));
        // A key of blanks gives an empty model and not three blanks.
        EXPECT_EQ(cte::TF_CteDetalhe::modeloDocumentoChaveAcesso(QStringLiteral("   ")), QString());
    });
}

TEST_F(CteEditorDocumentsTest, TheModelShowsItsTabAlone)
{
    addDocumentCte(9706, kRemetenteCnpj, QStringLiteral("55"));
    // The tab is a pointer to member because the table is built before an editor exists; ed.*c.tab
    // resolves it for the open one.
    struct Case {
        const char* entry; // the model box's entry; null: the model emptied
        ui::TabSheet* cte::TF_CteDetalhe::*tab;
    };
    const Case cases[] = {
        {"55 - NOTA FISCAL ELETRÔNICA", &cte::TF_CteDetalhe::tbsNfe},
        {"04 - NOTA FISCAL DE PRODUTOR", &cte::TF_CteDetalhe::tbsNotaFiscal},
        {"01 - NOTA FISCAL", &cte::TF_CteDetalhe::tbsNotaFiscal},
        {"99 - OUTROS", &cte::TF_CteDetalhe::tbsOutros},
        {"10 - DUTOVIÁRIO", &cte::TF_CteDetalhe::tbsOutros},
        {"00 - DECLARAÇÃO", &cte::TF_CteDetalhe::tbsOutros},
        {nullptr, &cte::TF_CteDetalhe::tbsOutros},
    };
    auto w = openRegister();
    edit(*w, 9706, [&](cte::TF_CteDetalhe& ed) {
        // The documents tab is reached through the sender's tab, so the outer page is selected
        // first.
        selectPage(ed.tbsRementente);
        selectPage(ed.tbsDocumentos);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.entry ? c.entry : "empty");
            if (c.entry) {
                pickEntry(ed.lcbModeloDocumento, QString::fromUtf8(c.entry));
            } else {
                field(ed, "REMETENTE_MODELO_DOCUMENTO").clear();
                // The field is cleared in the row, so no focus leaves the box and its exit
                // handler, which switches the tabs, has to be called by hand.
                ed.lcbModeloDocumentoExit();
            }
            ui::TabSheet* expected = ed.*c.tab;
            EXPECT_EQ(ed.pcDocumentos->activePage(), expected);
            // Checks all three tabs, so that a tab left visible from the case before is found too.
            for (ui::TabSheet* t : {ed.tbsNfe, ed.tbsNotaFiscal, ed.tbsOutros})
                EXPECT_EQ(t->tabVisible(), t == expected) << t->name().toStdString();
        }
    });
}

TEST_F(CteEditorDocumentsTest, TheModelBoxLocksWithTheFirstDocumentAndOpensAfterTheLast)
{
    addDocumentCte(9707, kRemetenteCnpj, QStringLiteral("55"));
    addDocumentCte(9708, kRemetenteCnpj, QStringLiteral("1"));
    addDocumentCte(9709, kRemetenteCnpj, QStringLiteral("99"));
    // The lock shows in four properties that must change together. The tag of 1 is the mark that
    // keeps bloqueiaControles, tried below, from enabling the box again.
    const auto expectLocked = [](cte::TF_CteDetalhe& ed, bool locked) {
        EXPECT_EQ(ed.lcbModeloDocumento->readOnly(), locked);
        EXPECT_EQ(ed.lcbModeloDocumento->tag, locked ? 1 : 0);
        EXPECT_EQ(ed.lcbModeloDocumento->enabled(), !locked);
        EXPECT_EQ(ed.lcbModeloDocumento->color(), ui::colorFromName(QLatin1String(locked ? "clMenu" : "clWindow")));
    };
    auto w = openRegister();
    edit(*w, 9707, [&](cte::TF_CteDetalhe& ed) {
        expectLocked(ed, false);
        typeNfe(ed, chave(kCnpjRemetente, QStringLiteral("001"), 9), {}, {});
        expectLocked(ed, true);
        // the release state's locks never open a marked box
        cte::TF_CteDetalhe::bloqueiaControles(ed.pnlPrincipal, true);
        EXPECT_FALSE(ed.lcbModeloDocumento->enabled());
    });
    edit(*w, 9708, [&](cte::TF_CteDetalhe& ed) {
        expectLocked(ed, false);
        session->modal.once<cte::TF_CteDetalheDocumento>([](cte::TF_CteDetalheDocumento& d) {
            d.MainTable->fieldByName(QStringLiteral("NUMERO")).setAsString(QStringLiteral("123"));
            d.B_Grava->click();
        });
        // The click opens the dialog, whose handler is registered just above; the lock is checked
        // after it, when the row is stored.
        click(ed.btnInserirNotaFiscal);
        expectLocked(ed, true);
        // the other-documents list holds the same row; deleting it through the paper list opens the box
        ASSERT_EQ(ed.Q_CteDocumentosOutros->recordCount(), 1);
        // remove() asks before it deletes, so the yes is queued first.
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
        ed.documentosNotaFiscal->remove();
        EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_documento WHERE id_cte = 9708")), 0);
        // The delete ran through the paper list, but the other list shows the same row and must
        // lose it too; a row left there would be one that no longer exists in the table.
        EXPECT_EQ(ed.Q_CteDocumentosOutros->recordCount(), 0);
        expectLocked(ed, false);
    });
    edit(*w, 9709, [&](cte::TF_CteDetalhe& ed) {
        session->modal.once<cte::TF_CteDetalheDocumentoOutros>([](cte::TF_CteDetalheDocumentoOutros& d) {
            d.MainTable->fieldByName(QStringLiteral("NUMERO")).setAsString(QStringLiteral("55"));
            d.MainTable->fieldByName(QStringLiteral("VALOR_TOTAL")).setValue(10.5);
            d.B_Grava->click();
        });
        click(ed.btnInserirOutros);
        expectLocked(ed, true);
        // The sharing works the other way as well: a document entered in the other-documents
        // dialog appears in the paper list.
        EXPECT_EQ(ed.Q_CteDocumentosNotaFiscal->recordCount(), 1);
    });
    // The document of 9708 was deleted, so two rows remain, each with the model of its CTe.
    // retirada_diferente was never set here and must be stored as 0, since a NULL would drop the
    // row from the text. The query has no WHERE, so it counts on the table holding no documents of
    // other tests.
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(id_cte || ':' || modelo_documento || ':' || retirada_diferente, "
                                   "',' ORDER BY id_cte) FROM talmo_fis.cte_documento")),
              QStringLiteral("9707:55:0,9709:99:0"));
}

TEST_F(CteEditorDocumentsTest, OtherDocumentsProposeTheServersDateAndNeedNumberDateAndTotal)
{
    addDocumentCte(9710, kRemetenteCnpj, QStringLiteral("99"));
    // An empty numero or total is written to the row as it is, while an empty data keeps the
    // proposed date; that is why clearing the date needs the "-".
    struct Case {
        const char* name;
        QString numero, data, total; // "-": emptied
        QString message;
    };
    const Case cases[] = {
        {"no number",
         {},
         {},
         QStringLiteral("10"),
         QStringLiteral("Atenção! O Numero do documento deve ser informado.")},
        {"number 0",
         QStringLiteral("0"),
         {},
         QStringLiteral("10"),
         QStringLiteral("Atenção! O Numero do documento deve ser informado.")},
        {"no issue date", QStringLiteral("7"), QStringLiteral("-"), QStringLiteral("10"),
         QStringLiteral("Atenção! A Data Emissão do documento deve ser informada.")},
        {"no total",
         QStringLiteral("7"),
         {},
         {},
         QStringLiteral("Atenção! O Valor Total do documento deve ser Informado.")},
        {"total 0",
         QStringLiteral("7"),
         {},
         QStringLiteral("0"),
         QStringLiteral("Atenção! O Valor Total do documento deve ser Informado.")},
        {"complete", QStringLiteral("7"), {}, QStringLiteral("10"), {}},
    };
    // Today is asked of the database and not of the test machine, whose clock or time zone may put
    // it on another day than the server that proposes the date.
    const QString hoje = value(QStringLiteral("SELECT to_char(current_date, 'YYYY-MM-DD')"));
    auto w = openRegister();
    edit(*w, 9710, [&](cte::TF_CteDetalhe& ed) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            if (!c.message.isEmpty())
                session->dialogs.answer(ui::mrOk, c.message);
            session->modal.once<cte::TF_CteDetalheDocumentoOutros>([&](cte::TF_CteDetalheDocumentoOutros& d) {
                db::Query& q = *d.MainTable;
                // Checked before anything is set, in each case, so a refused and cancelled
                // document must not keep the next one from getting its proposal. The time part
                // must be midnight.
                EXPECT_EQ(q.fieldByName(QStringLiteral("DATA_EMISSAO")).asDateTime(),
                          QDateTime(QDate::fromString(hoje, Qt::ISODate), QTime(0, 0)));
                q.fieldByName(QStringLiteral("NUMERO")).setAsString(c.numero);
                if (c.data == QLatin1String("-"))
                    q.fieldByName(QStringLiteral("DATA_EMISSAO")).clear();
                q.fieldByName(QStringLiteral("VALOR_TOTAL")).setAsString(c.total);
                if (c.message.isEmpty()) {
                    d.B_Grava->click();
                    return;
                }
                // The refusal leaves the dialog open with its row, so the row is cancelled before
                // the dialog is closed.
                EXPECT_THROW(d.B_Grava->click(), ui::Abort);
                q.cancel();
                d.close();
            });
            ed.btnInserirOutros->click();
            EXPECT_EQ(session->dialogs.pending(), 0);
        }
    });
    // Only the complete case is stored. Its total of 10 comes back as 10.00 from the column's two
    // decimals, and the model 99 comes from the CTe, as no case sets it.
    EXPECT_EQ(value(QStringLiteral("SELECT numero || '|' || to_char(data_emissao, 'YYYY-MM-DD') || '|' || valor_total "
                                   "|| '|' || modelo_documento FROM talmo_fis.cte_documento WHERE id_cte = 9710")),
              QStringLiteral("7|") + hoje + QStringLiteral("|10.00|99"));
}

TEST_F(CteEditorDocumentsTest, ThePinTakesDigitsBackspaceAndEnterOnly)
{
    for (const auto& [typed, kept] : std::initializer_list<std::pair<char16_t, bool>>{
             {u'0', true}, {u'9', true}, {u'\b', true}, {u'\r', true}, {u'a', false}, {u'-', false}, {u' ', false}}) {
        // The handler takes the key by reference and swallows it by setting it to 0, so key is a
        // copy and typed stays for the comparison.
        QChar key(typed);
        cte::TF_CteDetalheDocumentoNFe::edtPinKeyPress(key);
        EXPECT_EQ(key, kept ? QChar(typed) : QChar(0)) << int(typed);
    }
    addDocumentCte(9711, kRemetenteCnpj, QStringLiteral("55"));
    auto w = openRegister();
    edit(*w, 9711, [&](cte::TF_CteDetalhe& ed) {
        session->modal.once<cte::TF_CteDetalheDocumentoNFe>([&](cte::TF_CteDetalheDocumentoNFe& d) {
            d.MainTable->fieldByName(QStringLiteral("NFE_CHAVE_ACESSO"))
                .setAsString(chave(kCnpjRemetente, QStringLiteral("001"), 11));
            // The a is dropped as it is typed, so 123 remains. The value is read from the row
            // after leave(), when the input has handed it over.
            typeText(d.edtPin, QStringLiteral("12a3"));
            leave();
            EXPECT_EQ(d.MainTable->fieldByName(QStringLiteral("NFE_PIN")).asString(), QStringLiteral("123"));
            EXPECT_EQ(d.edtChaveAcesso->maxLength(), 44);
            d.B_Grava->click();
        });
        click(ed.btnInserirNfe);
    });
    EXPECT_EQ(value(QStringLiteral("SELECT nfe_pin FROM talmo_fis.cte_documento WHERE id_cte = 9711")),
              QStringLiteral("123"));
}

// ---- paper invoices

class CteEditorPaperInvoiceTest : public CteEditorDocumentsTest {
protected:
    // The service is started before the settings file is written, since the file needs its
    // address, and the environment variable points to that file before a test opens the register.
    void SetUp() override
    {
        CteEditorDocumentsTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Kept so that TearDown can put back the value the test run was started with.
        previousSettings = qgetenv("CTE_INSTALLATION_SETTINGS");
        const QString settings = dir.filePath(QStringLiteral("installation.ini"));
        qputenv("CTE_INSTALLATION_SETTINGS", settings.toLocal8Bit());
        fake = std::make_unique<peers::PostalCodeService>(QStringLiteral("hash-dos-documentos"));
        fake->addCep({QStringLiteral("5002704"),
                      QStringLiteral("79002100"),
                      QStringLiteral("RUA DA RETIRADA"),
                      QStringLiteral("MS"),
                      QStringLiteral("CAMPO GRANDE"),
                      QStringLiteral("CENTRO"),
                      {}});
        // f is local, so the text is flushed and the file closed when SetUp returns, before the
        // test body opens the register.
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[TextScrambler]\nModulus=256\n\n[PostalCodeService]\nAddress=%1\nHashAut=%2\n"
                               "ConnectTimeout=2\nReplyTimeout=3\n")
                    .arg(fake->address(), fake->hash())
                    .toUtf8());
        // Removes the postal code's row here and again in TearDown, so that no test starts with
        // one left by another.
        exec(QStringLiteral("DELETE FROM talmo_fin.cep WHERE cep = '79002-100'"));
        addDocumentCte(9720, kRemetenteCnpj, QStringLiteral("1"));
        // The invoice is ticked as having a different pickup place and has no IBGE city code,
        // which is why the expected texts of the untouched row have an empty part before the CEP.
        exec(QStringLiteral(
            "INSERT INTO talmo_fis.cte_documento (id_cte_documento, id_cte, modelo_documento, serie, numero, "
            "retirada_diferente, retirada_cnpj, retirada_razao_social, retirada_endereco, retirada_numero, "
            "retirada_bairro, retirada_cidade, retirada_uf, retirada_cep, data_emissao) VALUES (97201, 9720, '1', '1', "
            "'10', 1, "
            "'24567890000267', 'ARMAZEM', 'RUA A', '5', 'CENTRO', 'DOURADOS', 'MS', '79800-000', current_date)"));
    }
    void TearDown() override
    {
        exec(QStringLiteral("DELETE FROM talmo_fin.cep WHERE cep = '79002-100'"));
        fake.reset();
        // qgetenv gives an empty value for a variable that is not set, so empty means removing it
        // again rather than setting it to an empty text.
        if (previousSettings.isEmpty())
            qunsetenv("CTE_INSTALLATION_SETTINGS");
        else
            qputenv("CTE_INSTALLATION_SETTINGS", previousSettings);
        CteEditorDocumentsTest::TearDown();
    }
    static QString pickup(cte::TF_CteDetalhe& ed)
    {
        // Joins nine columns of the list's current row, so a fully emptied pickup place reads as
        // eight bars. The values come from the query and include changes that are not saved yet.
        QStringList out;
        for (const char* f :
             {"RETIRADA_CNPJ", "RETIRADA_RAZAO_SOCIAL", "RETIRADA_ENDERECO", "RETIRADA_NUMERO", "RETIRADA_BAIRRO",
              "RETIRADA_CIDADE", "RETIRADA_UF", "RETIRADA_CIDADE_COD_IBGE", "RETIRADA_CEP"})
            out << ed.Q_CteDocumentosNotaFiscal->fieldByName(QLatin1String(f)).asString();
        return out.join(u'|');
    }
    // "Alterar" on the stored invoice; act runs in its dialog, which is then left without saving.
    void alterInvoice(cte::TF_CteDetalhe& ed, const std::function<void(cte::TF_CteDetalheDocumento&)>& act)
    {
        // Since the row is cancelled at the end, what act changes never reaches the next call, and
        // each case starts from the stored invoice.
        session->modal.once<cte::TF_CteDetalheDocumento>([&](cte::TF_CteDetalheDocumento& d) {
            act(d);
            // given up as a user does: the row cancelled, then the focus away from a refused CEP
            d.MainTable->cancel();
            focus(d.edtSerie);
            d.close();
        });
        click(ed.btnAlterarNotaFiscal);
    }

    // Holds installation.ini and is removed with the fixture, after TearDown has pointed the
    // variable elsewhere.
    QTemporaryDir dir;
    QByteArray previousSettings;
    std::unique_ptr<peers::PostalCodeService> fake;
};

TEST_F(CteEditorPaperInvoiceTest, UntickingThePickupClearsItInEditAndOnlyGreysItInBrowse)
{
    const QString stored = QStringLiteral("24567890000267|ARMAZEM|RUA A|5|CENTRO|DOURADOS|MS||79800-000");
    auto w = openRegister();
    edit(*w, 9720, [&](cte::TF_CteDetalhe& ed) {
        ASSERT_EQ(pickup(ed), stored);
        // edit: ticked, the inputs are open (not city and UF); unticking empties the eight columns and closes
        // them; ticking again opens them
        alterInvoice(ed, [&](cte::TF_CteDetalheDocumento& d) {
            // City and UF are read-only in both states, so they are checked apart from the six
            // inputs that follow the tick box.
            const auto expectOpen = [&d](bool open) {
                for (ui::DBEdit* e : {d.edtRetiradaCNPJ, d.edtRetiradaRazaoSocial, d.edtRetiradaEndereco,
                                      d.edtRetiradaNumero, d.edtRetiradaBairro, d.edtRetiradaCEP})
                    EXPECT_EQ(e->readOnly(), !open) << e->name().toStdString();
                EXPECT_EQ(d.edtRetiradaCEP->color(), ui::colorFromName(QLatin1String(open ? "clWindow" : "clMenu")));
                EXPECT_EQ(d.btnRetiradaCEP->enabled(), open);
                EXPECT_TRUE(d.edtRetiradaCidade->readOnly());
                EXPECT_TRUE(d.cbxRetiradaUF->readOnly());
            };
            EXPECT_EQ(pickup(ed), stored);
            expectOpen(true);
            d.chkRetiradaDiferente->click();
            EXPECT_EQ(ed.Q_CteDocumentosNotaFiscal->fieldByName(QStringLiteral("RETIRADA_DIFERENTE")).asInteger(), 0);
            EXPECT_EQ(pickup(ed), QStringLiteral("||||||||"));
            expectOpen(false);
            d.chkRetiradaDiferente->click();
            // Ticking again opens the inputs but the emptied columns are not filled back; the old
            // place returns only through the cancel in alterInvoice.
            expectOpen(true);
        });
        // browse: a row stored unticked keeps its columns, only the inputs close
        exec(QStringLiteral("UPDATE talmo_fis.cte_documento SET retirada_diferente = 0 WHERE id_cte = 9720"));
        ed.Q_CteDocumentosNotaFiscal->close();
        ed.Q_CteDocumentosNotaFiscal->open();
        // The dialog exists as long as the editor does, so its handler can be called without
        // showing it, which leaves the row in browse state.
        cte::TF_CteDetalheDocumento& d = *cte::F_CteDetalheDocumento;
        d.chkRetiradaDiferenteClick();
        EXPECT_EQ(pickup(ed), stored);
        EXPECT_TRUE(d.edtRetiradaEndereco->readOnly());
        EXPECT_FALSE(d.btnRetiradaCEP->enabled());
        // The handler must not put the row into edit merely to close the inputs, as that would
        // leave a change pending.
        EXPECT_EQ(ed.Q_CteDocumentosNotaFiscal->state(), db::DatasetState::Browse);
    });
}

TEST_F(CteEditorPaperInvoiceTest, CnpjAndStateRegistrationShowOnlyWhenBothParametersAre1)
{
    const int cases[][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    auto w = openRegister();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << c[1]);
        // The register stays open through all four combinations, and each edit opens the editor
        // anew after the parameters have changed.
        parametros(c[0], c[1]);
        edit(*w, 9720, [&](cte::TF_CteDetalhe& ed) {
            // the NF-e grid's state registration follows the same two parameters
            EXPECT_EQ(ed.colNfeInscricaoEstadual->visible(), c[0] == 1 && c[1] == 1);
            alterInvoice(ed, [&](cte::TF_CteDetalheDocumento& d) {
                for (ui::Control* control : std::initializer_list<ui::Control*>{
                         d.lblCNPJ, d.edtCNPJ, d.lblInscricaoEstadual, d.edtInscricaoEstadual})
                    EXPECT_EQ(control->visible(), c[0] == 1 && c[1] == 1) << control->name().toStdString();
                // The series has the focus on opening whether or not the CNPJ and the registration
                // are visible.
                EXPECT_TRUE(d.edtSerie->focused());
            });
        });
    }
}

TEST_F(CteEditorPaperInvoiceTest, PostalCodesOfThePickupThroughTheEditorsPostalCodeWindow)
{
    // Address, city, UF, IBGE code and CEP are those of the service, while CNPJ, name and number 5
    // stay as stored. The district is CENTRO in both, so it proves nothing about the copy.
    const QString achado =
        QStringLiteral("24567890000267|ARMAZEM|RUA DA RETIRADA|5|CENTRO|CAMPO GRANDE|MS|5002704|79002-100");
    auto w = openRegister();
    edit(*w, 9720, [&](cte::TF_CteDetalhe& ed) {
        ASSERT_NE(cte::F_CEP, nullptr);
        EXPECT_EQ(cte::F_CEP->ownerForm(), &ed);
        // leaving the CEP: found, not found, failing
        struct Case {
            const char* name;
            QString cep;
            peers::PostalCodeService::Mode mode;
            QString message;
        };
        const Case cases[] = {
            {"found", QStringLiteral("79002-100"), peers::PostalCodeService::Mode::Inline, {}},
            {"not found", QStringLiteral("01001-000"), peers::PostalCodeService::Mode::Inline,
             QStringLiteral("CEP não encontrado!")},
            {"failing", QStringLiteral("79002-100"), peers::PostalCodeService::Mode::Fault,
             QStringLiteral("Falha na Comunicação!")},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The mode is set again for each case; the failing one asks for the same code that was
            // found before, so the difference lies in the service alone.
            fake->setMode(c.mode);
            alterInvoice(ed, [&](cte::TF_CteDetalheDocumento& d) {
                // The code is typed as bare digits, and the row must still end up with 79002-100.
                typeText(d.edtRetiradaCEP, QString(c.cep).remove(u'-'));
                if (c.message.isEmpty()) {
                    // doExit is called directly so that the ui::Abort of a refused code reaches
                    // the test. After a code that is found the focus moves on to the number, which
                    // a postal code does not give.
                    d.edtRetiradaCEP->doExit();
                    EXPECT_EQ(pickup(ed), achado);
                    EXPECT_TRUE(d.edtRetiradaNumero->focused());
                    return;
                }
                session->dialogs.answer(ui::mrOk, c.message);
                EXPECT_THROW(d.edtRetiradaCEP->doExit(), ui::Abort);
                EXPECT_EQ(session->dialogs.shown().back().kind, ui::mtError);
                EXPECT_TRUE(d.edtRetiradaCEP->focused());
                // A code that is refused must not touch the address already in the row.
                EXPECT_EQ(ed.Q_CteDocumentosNotaFiscal->fieldByName(QStringLiteral("RETIRADA_ENDERECO")).asString(),
                          QStringLiteral("RUA A"));
            });
            EXPECT_EQ(session->dialogs.pending(), 0);
        }
        // The last case left the service failing; the button's part below needs it to answer.
        fake->setMode(peers::PostalCodeService::Mode::Inline);

        // the button: the row goes into edit first; a pick, a cancel
        ed.Q_CteDocumentosNotaFiscal->close();
        ed.Q_CteDocumentosNotaFiscal->open();
        cte::TF_CteDetalheDocumento& d = *cte::F_CteDetalheDocumento;
        d.chkRetiradaDiferenteClick();
        // The postal code window is registered by its name, so the handler gets a plain ui::Form
        // and casts it. B_Localiza must come first, as it fetches the address that B_OK takes
        // over.
        session->modal.once(QStringLiteral("F_CEP"), [](ui::Form& f) {
            auto& cep = static_cast<cte::TF_CEP&>(f);
            click(cep.B_Localiza);
            click(cep.B_OK);
        });
        d.btnRetiradaCEPClick();
        EXPECT_EQ(ed.Q_CteDocumentosNotaFiscal->state(), db::DatasetState::Edit);
        EXPECT_EQ(pickup(ed), achado);
        ed.Q_CteDocumentosNotaFiscal->cancel();

        session->modal.once(QStringLiteral("F_CEP"),
                            [](ui::Form& f) { click(static_cast<cte::TF_CEP&>(f).B_Cancela); });
        // Cancelling the window brings up the same message as a failed lookup. Unlike leaving the
        // CEP input, the button raises no ui::Abort here, and the stored CEP stays.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Falha na Comunicação!"));
        d.btnRetiradaCEPClick();
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(ed.Q_CteDocumentosNotaFiscal->fieldByName(QStringLiteral("RETIRADA_CEP")).asString(),
                  QStringLiteral("79800-000"));
        ed.Q_CteDocumentosNotaFiscal->cancel();
    });
}

TEST_F(CteEditorPaperInvoiceTest, TheOtherDocumentsListWritesOnlyItsOwnColumnsOfTheSharedRow)
{
    auto w = openRegister();
    edit(*w, 9720, [&](cte::TF_CteDetalhe& ed) {
        ASSERT_EQ(ed.Q_CteDocumentosOutros->recordCount(), 1);
        session->modal.once<cte::TF_CteDetalheDocumentoOutros>([](cte::TF_CteDetalheDocumentoOutros& d) {
            // VALOR_TOTAL is the one column set here; the final query checks that series, number
            // and pickup place, which this dialog does not set, survive the save of the same row.
            d.MainTable->fieldByName(QStringLiteral("VALOR_TOTAL")).setValue(99);
            d.B_Grava->click();
        });
        doubleClickCell(ed.grdDocumentosOutros, 0, ed.grdDocumentosOutros->column(0));
        EXPECT_EQ(session->modal.pending(), 0);
        // the paper list, read again, shows the new total beside its own columns
        EXPECT_EQ(ed.Q_CteDocumentosNotaFiscal->fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), 99);
    });
    EXPECT_EQ(
        value(QStringLiteral("SELECT serie || '|' || numero || '|' || valor_total || '|' || retirada_razao_social "
                             "|| '|' || retirada_cep FROM talmo_fis.cte_documento WHERE id_cte_documento = 97201")),
        QStringLiteral("1|10|99.00|ARMAZEM|79800-000"));
    // the register frees the editor, which frees its dialogs and the postal-code window, globals first
    w.reset();
    EXPECT_EQ(cte::F_CEP, nullptr);
    EXPECT_EQ(cte::F_CteDetalheDocumentoNFe, nullptr);
    EXPECT_EQ(cte::F_CteDetalheDocumento, nullptr);
    EXPECT_EQ(cte::F_CteDetalheDocumentoOutros, nullptr);
}

// ---- the picture

TEST_F(CteEditorDocumentsTest, TheDocumentsTabWithNfeRows)
{
    addDocumentCte(9730, kRemetenteCnpj, QStringLiteral("55"));
    // The rows are inserted directly, with numbers 4521 to 4523, and the second one has a PIN, so
    // the picture shows the column both filled and empty.
    for (int n = 1; n <= 3; ++n)
        exec(QStringLiteral("INSERT INTO talmo_fis.cte_documento (id_cte_documento, id_cte, nfe_chave_acesso, "
                            "nfe_pin, modelo_documento, inscricao_estadual) VALUES (%1, 9730, '%2', '%3', '55', '%4')")
                 .arg(97300 + n)
                 .arg(chave(kCnpjRemetente, QStringLiteral("001"), 4520 + n))
                 .arg(n == 2 ? QStringLiteral("123456") : QString())
                 .arg(kInscricao));
    // With both parameters at 1 the grid also shows its state registration column.
    parametros(1, 1);
    QTemporaryDir pasta;
    // With CTE_TEST_PICTURES set the picture is kept in that folder; otherwise it goes into a
    // temporary one that is removed when the test ends.
    const QString kept = qEnvironmentVariable("CTE_TEST_PICTURES");
    const QString png = kept.isEmpty() ? pasta.filePath(QStringLiteral("documentos.png"))
                                       : QDir(kept).filePath(QStringLiteral("cte_editor_documentos.png"));
    if (!kept.isEmpty())
        QDir().mkpath(kept);
    auto w = openRegister();
    edit(*w, 9730, [&](cte::TF_CteDetalhe& ed) {
        selectPage(ed.tbsRementente);
        selectPage(ed.tbsDocumentos);
        processEvents();
        EXPECT_EQ(ed.grdDocumentosNFe->rowCount(), 3);
        // Row 2 is the third key, and the number is read out of it: 4520 + 3, padded to nine
        // digits.
        EXPECT_EQ(ed.grdDocumentosNFe->rowValue(2, QStringLiteral("NUMERO_NOTA_NFE")).toString(),
                  QStringLiteral("000004523"));
        // The documents were stored before the editor opened, so the lock must also be set on
        // opening and not just after an insert.
        EXPECT_FALSE(ed.lcbModeloDocumento->enabled());
        EXPECT_TRUE(ed.lcbModeloDocumento->text().startsWith(QStringLiteral("55")));
        const QImage image = grab(&ed, png);
        EXPECT_FALSE(isBlank(image));
    });
}

} // namespace
