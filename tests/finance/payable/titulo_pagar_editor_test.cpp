// The payable-title editor through its register: the opening by state, approval and origin, the design
// state between titles, saving, the closing question, the due term and the refund entry.
#include "finance/api/titulo_pagar_devolucao.h"
#include "finance/api/install_windows.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "finance/payable/titulo_pagar_texto.h"
#include "frame/search/tf_pesquisa_global.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "frame/routines/control_routines.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/keys.h"
#include <QApplication>
#include "platform/ui/application.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/cut_texts.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/payable/titulo_pagar_fixture.h"
#include <QDir>

namespace {

using finance::TF_Titulo_Pagar;
using finance::TF_Titulo_Pagar_Detalhe;

// Two signs count as closed, the modal loop ended or a result already set, because the handlers
// ask right after a click, while the call that opened the editor has not returned yet.
bool fechou(const ui::Form& e) { return e.modalEnded() || e.modalResult() != ui::mrNone; }

// Tests here share one pattern. The handler for the editor is queued with noEditor, then a
// register button or the refund entry opens the window, and the handler runs inside that call.
// What a handler records in the test's locals can therefore be checked as soon as the opening call
// returns. Expected dialogs are queued with session->dialogs.answer before the step that raises
// them.
class TituloPagarEditorTest : public TitulosPagarTest {
protected:
    // The base fixture goes first, then the finance windows are installed, so a test body can
    // create the register at once.
    void SetUp() override
    {
        TitulosPagarTest::SetUp();
        finance::installWindows();
    }
    // The register with the real editor, hidden (as the wizard drives it) or shown.
    ui::FormPtr<TF_Titulo_Pagar> registroComEditor(bool mostrado = false)
    {
        finance::installWindows();
        auto w = ui::FormPtr<TF_Titulo_Pagar>(ui::createForm<TF_Titulo_Pagar>());
        if (mostrado)
            ui::testing::activate(*w);
        return w;
    }
    // Queues a handler for the next opening of the editor, found by its class name. It serves one
    // opening, so a test that opens several titles must call this again before each. The handler
    // is copied into the queue, but what it captures by reference must still be alive when the
    // button is pressed. The reference cast throws std::bad_cast if the window is of another type.
    void noEditor(std::function<void(TF_Titulo_Pagar_Detalhe&)> handler)
    {
        session->modal.once(QStringLiteral("TF_Titulo_Pagar_Detalhe"),
                            [handler](ui::Form& f) { handler(dynamic_cast<TF_Titulo_Pagar_Detalhe&>(f)); });
    }
    // Runs the click inside the application's dispatch, unlike the tests that call
    // w->B_AlteraClick() directly and so enter the handler without it.
    static void clica(ui::SpeedButton* b)
    {
        ui::Application::instance().dispatch([b] { b->click(); });
    }
    // Closes an editor left open, answering No to the question when there is one.
    void fecha(TF_Titulo_Pagar_Detalhe& e)
    {
        // Makes the call harmless after a save that closed the window, so a handler can end with
        // fecha whether its save went through or was refused.
        if (fechou(e))
            return;
        // The No is queued only when the record has something to lose. An answer queued for a
        // question that is not asked would stay in the queue and break the tests that end by
        // expecting dialogs.pending() to be 0. It must also come before close(), which raises the
        // question.
        if (e.MainTable->updatesPending() || frame::RegistroAlterado(e.MainTable))
            session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
        e.close();
    }
    // Writes straight to the record, so no field's exit handler runs; that is why the supplier's
    // name is given beside its code. The value is 314.15 (31415 units with two decimals), the
    // figure that the expected charges and net value in later tests are worked from.
    static void preenche(db::Dataset& t)
    {
        set(t, "CODIGO_FORNECEDOR", pag::kFornecedor);
        set(t, "RAZAO_SOCIAL_FORNECEDOR", QStringLiteral("TRANSPORTES ALFA LTDA"));
        set(t, "NUMERO_TITULO", QStringLiteral("NF-77"));
        set(t, "VALOR", QVariant::fromValue(db::Decimal::fromUnits(31415, 2)));
        // Counted from today so that the title is not overdue whenever the test runs; the net
        // value and the minimum due term depend on that distance.
        const QDateTime v(QDate::currentDate().addDays(30), QTime(0, 0));
        set(t, "DATA_VENCIMENTO", v);
        set(t, "DATA_VENCIMENTO_ORIGINAL", v);
    }
};

} // namespace

// Covers two cleaning rules that differ. The title number loses most accents and turns symbols
// into dots; the file name keeps accents and turns unsafe characters into underscores.
TEST(TituloPagarTexto, CleansANumberAndMakesAFileNameSafe)
{
    // Replacement goes character by character, so the length is kept: seven symbols give seven
    // dots. In "ÃB$Ç" the Ã becomes A, the $ becomes a dot and the Ç stays, giving "AB.Ç". The
    // cedilla and the Ñ survive in both cases, as do the hyphen and the slash, and an empty number
    // stays empty.
    const struct {
        const char *entrada, *numero;
    } numeros[] = {{"ÃB$Ç", "AB.Ç"},       {"NF-1/2", "NF-1/2"}, {"@^`~ª´º", "......."},
                   {"ÀÉÎÕÜàéîõü", "AEIOUaeiou"}, {"ÑñçÇ", "ÑñçÇ"},   {"", ""}};
    for (const auto& n : numeros)
        EXPECT_EQ(finance::LimpaNumeroTitulo(QString::fromUtf8(n.entrada)), QString::fromUtf8(n.numero)) << n.entrada;
    // The dot before the extension is replaced too, so "12.pdf" ends as "12_pdf". A caller that
    // needs a working extension has to keep it apart and pass the base name alone.
    EXPECT_EQ(finance::NomeArquivoSeguro(QStringLiteral("nota fiscal 12.pdf")), QStringLiteral("nota_fiscal_12_pdf"));
    EXPECT_EQ(finance::NomeArquivoSeguro(QStringLiteral("a\"b%c*d,e/f:g<h>i?j\\k|l")),
              QStringLiteral("a_b_c_d_e_f_g_h_i_j_k_l"));
    // Accented letters and the hyphen pass unchanged here, where the title number's rule would
    // have removed the accent of the Ü.
    EXPECT_EQ(finance::NomeArquivoSeguro(QStringLiteral("ção-Ü")), QStringLiteral("ção-Ü"));
    EXPECT_EQ(finance::NomeArquivoSeguro(QString()), QString());
}

// Follows one new title from the register's button to the database: the state on opening, a
// refused save, the number's cleaning, the accepted save, and then the row the register shows.
TEST_F(TituloPagarEditorTest, ANewTitleIsTypedAndSavedThroughTheEditor)
{
    auto w = registroComEditor(true);
    // Creating the register also leaves the editor's global pointer set, before a title has been
    // opened.
    ASSERT_NE(finance::F_Titulo_Pagar_Detalhe, nullptr);
    QStringList abas;
    bool salvou = false;
    noEditor([&](TF_Titulo_Pagar_Detalhe& e) {
        EXPECT_EQ(e.caption(), QStringLiteral("Título Pagar Detalhe"));
        // Goes by page index, which takes in hidden pages too. "Nota Entrada" is therefore in the
        // expected list although its tab is checked as not visible a few lines below.
        for (int i = 0; i < e.PageControl1->pageCount(); ++i)
            abas << e.PageControl1->page(i)->caption();
        EXPECT_EQ(e.MainTable->state(), db::DatasetState::Insert);
        for (ui::Control* c : std::initializer_list<ui::Control*>{e.RG_Origem, e.DBEdit20, e.DBEdit15, e.DBEdit1,
                                                                  e.edtVencimento, e.edtValor, e.DBEdit2})
            EXPECT_TRUE(c->enabled()) << c->name().toStdString();
        EXPECT_TRUE(e.b_parcela->enabled());
        // The expected index is looked up from the origin's code, so the check does not depend on
        // where "D" stands in the group.
        EXPECT_EQ(e.RG_Origem->itemIndex(), e.posicaoOrigem(QStringLiteral("D")));
        EXPECT_TRUE(e.RG_Origem->focused()) << "the origin's checked item takes the focus on opening";
        EXPECT_FALSE(e.tsNotaEntrada->tabVisible()); // "D": no invoices
        // Saving without a number is refused and the window stays.
        preenche(*e.MainTable);
        set(*e.MainTable, "NUMERO_TITULO", QVariant());
        // The number was blanked after preenche, so it is the one thing that stops this save; the
        // other fields are already filled.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Numero do Titulo Precisa Ser Preenchido !"));
        clica(e.B_Grava);
        EXPECT_FALSE(fechou(e));
        // The number is cleaned when its field is left.
        ui::testing::typeAndLeave(e.DBEdit1, QStringLiteral("NF-Ã$1"));
        EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("NUMERO_TITULO")).asString(), QStringLiteral("NF-A.1"));
        const QString png = QDir::temp().filePath(QStringLiteral("titulo_pagar_detalhe.png"));
        EXPECT_FALSE(ui::testing::isBlank(ui::testing::grab(&e, png)));
        clica(e.B_Grava);
        // Must be read before fecha: afterwards the window is closed either way, and a refused
        // save would look like a good one.
        salvou = fechou(e);
        fecha(e);
    });
    clica(w->B_Novo);
    EXPECT_TRUE(salvou);
    EXPECT_EQ(abas, QStringList({"Documento", "Distribuição Financeira", "Favorecido", "Modalidade Pagamento",
                                 "Histórico Pagamento", "Ocorrências", "Anexos", "Nota Entrada",
                                 "Histórico Cancelamento PagFor", "Conversão", "Títulos de Adiantamento",
                                 "Hist. Cancelamento Baixa", "Histórico Aprovação"}));
    // The three columns come back as one text. In SQL a null joined with || makes the whole result
    // null, so a column left unsaved also fails the comparison. There is no WHERE, which works
    // because this is the one title in the table.
    EXPECT_EQ(value(QStringLiteral("SELECT numero_titulo || '|' || valor || '|' || origem FROM talmo_fin.titulo_pagar")),
              QStringLiteral("NF-A.1|314.15|D"));
    // The list on screen shows the saved title with its computed columns, and it is the current row.
    db::Query& t = *w->Q_TituloPagar;
    // These read the register's current row without a locate, which is what proves that the list
    // was refreshed and positioned on the new title when the editor closed.
    EXPECT_EQ(t.fieldByName(QStringLiteral("NUMERO_TITULO")).asString(), QStringLiteral("NF-A.1"));
    EXPECT_EQ(t.fieldByName(QStringLiteral("CIFRA")).asString(), QStringLiteral("R$"));
    EXPECT_EQ(t.fieldByName(QStringLiteral("VALOR_ATUALIZADO")).asDecimal(), db::Decimal::fromUnits(31415, 2));
}

// Runs the three ways an approved title can open: value locked, value open because of its origin,
// and view only. What separates them is the title's origin and the company's altera_titulo_pagar
// parameter.
TEST_F(TituloPagarEditorTest, AnApprovedTitleOpensWithItsHeaderLockedAndViewingLocksEverything)
{
    addTitulo(801, {{QStringLiteral("situacao_aprovacao"), QStringLiteral("'A'")}});
    addTitulo(802, {{QStringLiteral("situacao_aprovacao"), QStringLiteral("'A'")},
                    {QStringLiteral("origem"), QStringLiteral("'P'")}});
    // Approval is switched on in the configuration, the company is allowed to change approved
    // titles, and both titles get an approval record to go with their 'A' state.
    exec(QStringLiteral("UPDATE talmo.config_talmo SET aprovacao_pagamento = 1;"
                        "UPDATE talmo_fin.parametros SET altera_titulo_pagar = 1 WHERE codigo_empresa = 1;"
                        "INSERT INTO talmo_fin.titulo_pagar_aprovacao (sequencial_titulo_pagar, tipo, usuario, data)"
                        " VALUES (801, 'A', 'APROVADOR', localtimestamp), (802, 'A', 'APROVADOR', localtimestamp)"));
    auto w = registroComEditor();
    abre(*w, 0, 0, "S", "S", "S");
    // With the same approval, title 801 has its value and species locked but its number open and
    // its invoice tab shown. Title 802, of origin 'P', keeps the value and species open and has no
    // invoice tab.
    const struct {
        qint64 chave;
        bool valorHabilitado, numeroHabilitado, abaNota;
    } casos[] = {{801, false, true, true}, {802, true, true, false}};
    for (const auto& c : casos) {
        // B_AlteraClick opens the register's current row, so the title must be located before the
        // click.
        ASSERT_TRUE(w->Q_TituloPagar->locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), c.chave));
        noEditor([&](TF_Titulo_Pagar_Detalhe& e) {
            EXPECT_EQ(e.MainTable->state(), db::DatasetState::Edit) << c.chave;
            EXPECT_EQ(e.edtValor->enabled(), c.valorHabilitado) << c.chave;
            EXPECT_EQ(e.DBEdit15->enabled(), c.valorHabilitado) << c.chave;
            EXPECT_EQ(e.DBEdit1->enabled(), c.numeroHabilitado) << c.chave;
            EXPECT_EQ(e.tsNotaEntrada->tabVisible(), c.abaNota) << c.chave;
            fecha(e);
        });
        w->B_AlteraClick();
    }
    // Viewing (the company does not allow changing approved titles): nothing is editable, no "&Novo".
    exec(QStringLiteral("UPDATE talmo_fin.parametros SET altera_titulo_pagar = 0 WHERE codigo_empresa = 1"));
    ASSERT_TRUE(w->Q_TituloPagar->locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), 801));
    noEditor([&](TF_Titulo_Pagar_Detalhe& e) {
        // Browse is what marks viewing; the changeable titles above opened in Edit.
        EXPECT_EQ(e.MainTable->state(), db::DatasetState::Browse);
        for (ui::Control* c : std::initializer_list<ui::Control*>{e.DBEdit1, e.DBEdit15, e.edtValor, e.edtBanco,
                                                                  e.edtVencimento, e.DBEdit13})
            EXPECT_FALSE(c->enabled()) << c->name().toStdString();
        EXPECT_FALSE(e.B_Novo->enabled());
        EXPECT_TRUE(e.mObservacao->readOnly());
        e.close();
    });
    w->B_AlteraClick();
    // The count covers the whole test, so it also shows that the two edits above, closed with
    // nothing changed, raised no question.
    EXPECT_EQ(session->dialogs.shown().size(), 0u); // viewing asks nothing on closing
}

// The editor form is reused between titles, so whatever one opening hides or locks must be undone
// by the next. The order 811, 812, 813 matters: the contract title hides "Novo", the entry tax
// title must show it again but locks the number, and the last one must find the number free.
TEST_F(TituloPagarEditorTest, EachOpeningStartsFromTheDesignStateAfterAContractOrEntryTaxTitle)
{
    addTitulo(811, {{QStringLiteral("origem"), QStringLiteral("'T'")},
                    {QStringLiteral("id_contrato"), QString::number(pag::kContratoFornecedor)}});
    addTitulo(812, {{QStringLiteral("sequencial_tributacao_entrada"), QStringLiteral("77")}});
    addTitulo(813);
    exec(QStringLiteral("UPDATE talmo_fin.titulo_pagar SET pedido_cheque = 1 WHERE sequencial_titulo_pagar = 813"));
    auto w = registroComEditor();
    abre(*w, 0, 0, "S", "S", "S");
    // The handler refers to olha by reference, which holds because it runs inside B_AlteraClick,
    // before this lambda returns. A failed ASSERT in here leaves just the lambda: that title is
    // not opened, and the test goes on with the next one.
    const auto abreTitulo = [&](qint64 chave, const std::function<void(TF_Titulo_Pagar_Detalhe&)>& olha) {
        ASSERT_TRUE(w->Q_TituloPagar->locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), chave));
        noEditor([&](TF_Titulo_Pagar_Detalhe& e) {
            olha(e);
            fecha(e);
        });
        w->B_AlteraClick();
    };
    abreTitulo(811, [](TF_Titulo_Pagar_Detalhe& e) {
        EXPECT_FALSE(e.B_Novo->visible());
        EXPECT_TRUE(e.tsNotaEntrada->tabVisible());
    });
    abreTitulo(812, [](TF_Titulo_Pagar_Detalhe& e) {
        EXPECT_TRUE(e.B_Novo->visible());
        // Either form of lock is accepted, read-only or disabled, since the user cannot type in
        // either case.
        EXPECT_TRUE(e.DBEdit1->readOnly() || !e.DBEdit1->enabled());
        EXPECT_FALSE(e.b_parcela->enabled());
        EXPECT_FALSE(e.mObservacao->readOnly());
    });
    // The notice about the cheque request comes up during the opening itself, so its answer has to
    // be queued before the title is opened.
    session->dialogs.answer(ui::mrOk, QStringLiteral("ATENÇÃO: Já foi efetuado um pedido de cheque para este título !"));
    abreTitulo(813, [](TF_Titulo_Pagar_Detalhe& e) {
        EXPECT_TRUE(e.B_Novo->visible());
        EXPECT_TRUE(e.DBEdit1->enabled());
        EXPECT_FALSE(e.DBEdit1->readOnly());
    });
    // A queue left empty proves that the cheque notice was really shown.
    EXPECT_EQ(session->dialogs.pending(), 0);
}

// Drives the refund entry point, which opens the editor on a new title, waits for the user and
// answers the saved title's key, or 0 when the entry is abandoned.
TEST_F(TituloPagarEditorTest, TheRefundEntrySavesWithoutATransactionAndAnswersItsKey)
{
    addTitulo(821);
    // Saved: the refund's company, payee and value are on the new title.
    qint64 salvoNoEditor = 0;
    noEditor([&](TF_Titulo_Pagar_Detalhe& e) {
        db::Dataset& t = *e.MainTable;
        EXPECT_EQ(t.state(), db::DatasetState::Insert);
        EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asInteger(), pag::kFornecedor);
        EXPECT_EQ(t.fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).asString(), QStringLiteral("TRANSPORTES ALFA LTDA"));
        EXPECT_FALSE(e.B_Novo->enabled());
        set(t, "NUMERO_TITULO", QStringLiteral("DEV-1"));
        const QDateTime v(QDate::currentDate().addDays(15), QTime(0, 0));
        set(t, "DATA_VENCIMENTO", v);
        set(t, "DATA_VENCIMENTO_ORIGINAL", v);
        // The key is on the record before the save, so it can be noted here and compared later
        // with what the entry point returns.
        salvoNoEditor = t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asInteger();
        clica(e.B_Grava);
        EXPECT_TRUE(fechou(e));
    });
    // The key comes back as a double and is turned into an integer for the comparison. The null
    // first argument is the case with no transaction given. The 45.5 passed here must be found in
    // the column as 45.50.
    const double chave = finance::tituloPagarDevolucaoCreation().create(nullptr, 1, pag::kFornecedor, 45.5);
    EXPECT_EQ(qint64(chave), salvoNoEditor);
    EXPECT_EQ(coluna(salvoNoEditor, "valor"), QStringLiteral("45.50"));
    EXPECT_EQ(coluna(salvoNoEditor, "codigo_fornecedor"), QString::number(pag::kFornecedor));
    // A due term shorter than the place of payment's minimum: Yes on closing writes nothing and the window stays;
    // No then abandons the entry, whose answer is 0.
    exec(QStringLiteral("UPDATE talmo_fin.parametros SET dias_minimo_vencimento = 30 WHERE codigo_empresa = 1"));
    noEditor([&](TF_Titulo_Pagar_Detalhe& e) {
        db::Dataset& t = *e.MainTable;
        set(t, "NUMERO_TITULO", QStringLiteral("DEV-2"));
        // Ten days ahead against the minimum of 30 set above, so the save is bound to be refused.
        const QDateTime v(QDate::currentDate().addDays(10), QTime(0, 0));
        set(t, "DATA_VENCIMENTO", v);
        set(t, "DATA_VENCIMENTO_ORIGINAL", v);
        // The two answers are used in this order: Yes to saving the changes, then OK to the notice
        // that refuses the term.
        session->dialogs.answer(ui::mrYes, QStringLiteral("Dados alterados"))
            .answer(ui::mrOk, QStringLiteral("O prazo de vencimento deve ser maior que 30 dias!"));
        // Starts as Hide and FormClose is called directly, so the refusal can be seen in the
        // variable: None means that the window must stay open.
        ui::CloseAction acao = ui::CloseAction::Hide;
        e.FormClose(acao);
        EXPECT_EQ(acao, ui::CloseAction::None);
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(e.PageControl1->activePage(), e.tsDocumento);
        // Still in Insert after the refusal, with nothing written, so the user can correct the
        // date and try again.
        EXPECT_EQ(e.MainTable->state(), db::DatasetState::Insert);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.titulo_pagar WHERE numero_titulo = 'DEV-2'")),
                  QStringLiteral("0"));
        session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
        e.close();
    });
    EXPECT_EQ(finance::tituloPagarDevolucaoCreation().create(nullptr, 1, pag::kFornecedor, 12), 0.0);
    // Title 821 and the saved DEV-1; the abandoned DEV-2 left no row.
    EXPECT_EQ(titulos(), 2);
}

// Calls the exit handlers directly and covers the three ways they refuse: a dialog followed by
// ui::Abort, a silent clearing of the fields, and an exception that carries the message.
TEST_F(TituloPagarEditorTest, HeaderExitsRefuseWhatTheUserMayNotUseAndFillTheNames)
{
    // Prepares the refusals and the suggestion used below: a blocked supplier, and a row giving
    // the current database user, in upper case, company 2 as the place of payment for titles of
    // company 1.
    exec(QStringLiteral("UPDATE talmo_mat.fornecedor SET situacao_bloqueio = 'B' WHERE codigo_fornecedor = 5004;"
                        "INSERT INTO talmo_fin.parametro_local_cobranca (id_parametro_local_cobranca, codigo_empresa,"
                        " usuario, codigo_empresa_local) VALUES (1, 1, upper(session_user), 2)"));
    auto w = registroComEditor();
    abre(*w, 0, -1, "N", "N", "N");
    noEditor([&](TF_Titulo_Pagar_Detalhe& e) {
        db::Dataset& t = *e.MainTable;
        // Species: empty or not the user's is refused, its three values cleared.
        for (const char* codigo : {"", "9"}) {
            // No focus moves here, so the control's text and the record's field are both set by
            // hand before the exit runs.
            e.DBEdit15->setText(QLatin1String(codigo));
            set(t, "CODIGO_ESPECIE", QLatin1String(codigo));
            session->dialogs.answer(ui::mrOk, QStringLiteral("Espécie de título não permitida para o usuário!"));
            // The Abort is what stops the step in progress after the dialog. The nulls checked
            // next show that the refused code was cleared before it was thrown.
            EXPECT_THROW(e.DBEdit15Exit(), ui::Abort) << codigo;
            EXPECT_TRUE(t.fieldByName(QStringLiteral("CODIGO_ESPECIE")).isNull());
            EXPECT_TRUE(t.fieldByName(QStringLiteral("DESCRICAO_ESPECIE_TITULO")).isNull());
            EXPECT_TRUE(e.DBEdit15->text().isEmpty());
        }
        set(t, "CODIGO_ESPECIE", QStringLiteral("TIT"));
        e.DBEdit15->setText(QStringLiteral("TIT"));
        e.DBEdit15Exit();
        EXPECT_EQ(t.fieldByName(QStringLiteral("DESCRICAO_ESPECIE_TITULO")).asString(), QStringLiteral("TITULO"));
        // Supplier: not active clears the name and the document of the one typed before silently; an inactive
        // entity and a blocked supplier refuse.
        const auto fornecedor = [&](int codigo) {
            set(t, "CODIGO_FORNECEDOR", codigo);
            e.DBEdit2->setText(QString::number(codigo));
        };
        fornecedor(pag::kFornecedor);
        e.DBEdit2Exit();
        // The document has to be filled at this point, or finding it null after the next supplier
        // would prove nothing. It is an ASSERT so that the handler stops here if it is not.
        ASSERT_FALSE(t.fieldByName(QStringLiteral("CGC_FORNECEDOR")).isNull());
        fornecedor(pag::kFornecedorSituacaoInativa);
        // No dialog is queued and no exception is expected: this supplier is treated as not found,
        // and the data of the one before must not stay beside the new code.
        e.DBEdit2Exit();
        EXPECT_TRUE(t.fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).isNull());
        EXPECT_TRUE(t.fieldByName(QStringLiteral("CGC_FORNECEDOR")).isNull());
        EXPECT_TRUE(t.fieldByName(QStringLiteral("TIPO_PESSOA_FORNECEDOR")).isNull());
        fornecedor(pag::kFornecedorEntidadeInativa);
        session->dialogs.answer(ui::mrOk, QStringLiteral("Esse Fornecedor encontra-se inativado"));
        EXPECT_THROW(e.DBEdit2Exit(), ui::Abort);
        fornecedor(pag::kFavorecido);
        session->dialogs.answer(ui::mrOk, QStringLiteral("fornecedor bloqueado"));
        EXPECT_THROW(e.DBEdit2Exit(), ui::Abort);
        // The caption is read from the last dialog shown, since the queued answer gives just the
        // message text.
        EXPECT_EQ(session->dialogs.shown().back().caption, QStringLiteral("Fornecedor bloqueado"));
        fornecedor(pag::kFornecedor);
        e.DBEdit2Exit();
        EXPECT_EQ(t.fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).asString(), QStringLiteral("TRANSPORTES ALFA LTDA"));
        EXPECT_EQ(t.fieldByName(QStringLiteral("CGC_FORNECEDOR")).asString(), QStringLiteral("11.111.111/0001-91"));
        // Company: a typed code the user may not use raises; a permitted one fills its name.
        set(t, "CODIGO_EMPRESA", 3);
        e.DBEdit20->setText(QStringLiteral("3"));
        // Written as try and catch to compare the message as well as the throw. Unlike the species
        // and supplier exits, this one shows no dialog of its own.
        try {
            e.DBEdit20Exit();
            ADD_FAILURE() << "company 3 passed";
        } catch (const std::runtime_error& erro) {
            EXPECT_EQ(QString::fromUtf8(erro.what()), QStringLiteral("Empresa não permitida!"));
        }
        set(t, "CODIGO_EMPRESA", 2);
        e.DBEdit20->setText(QStringLiteral("2"));
        e.DBEdit20Exit();
        EXPECT_EQ(t.fieldByName(QStringLiteral("RAZAO_SOCIAL_EMPRESA")).asString(), QStringLiteral("EMPRESA DOIS"));
        // An invoice title takes the user's place of payment of its company, and the field is locked.
        set(t, "CODIGO_EMPRESA", 1);
        set(t, "ORIGEM", QStringLiteral("M"));
        // The company is put back to 1 and the origin set to 'M' first, because the suggestion
        // looks for the user's row of the title's company. The expected 2 is the
        // codigo_empresa_local inserted at the start.
        e.SugereLocalCobranca();
        EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).asInteger(), 2);
        EXPECT_FALSE(e.DBEdit13->enabled());
        EXPECT_FALSE(e.B_Local->enabled());
        set(t, "ORIGEM", QStringLiteral("D"));
        fecha(e);
    });
    clica(w->B_Novo);
    EXPECT_EQ(session->dialogs.pending(), 0);
}

// Opens the same invoice title three times: the change of origin refused, accepted but not saved,
// and accepted and saved. The link to the invoice may disappear only in the third.
TEST_F(TituloPagarEditorTest, LeavingTheInvoiceOriginsDetachesTheInvoicesOnlyWithTheSave)
{
    // The invoice row may already be there, hence ON CONFLICT DO NOTHING.
    exec(QStringLiteral("INSERT INTO talmo_mat.nota_entrada (sequencial_nota_entrada, nota_entrada) VALUES (931, 931)"
                        " ON CONFLICT DO NOTHING"));
    addTitulo(831, {{QStringLiteral("origem"), QStringLiteral("'M'")},
                    {QStringLiteral("sequencial_nota_entrada"), QStringLiteral("931")}});
    // Gives both links in one text: the invoice key on the title, with '-' for null, and the count
    // of due-date rows that point to it. Linked reads "931|1" and detached reads "-|0", so a
    // half-done detachment, such as "-|1", fails.
    const auto ligada = [] {
        return value(QStringLiteral("SELECT coalesce(sequencial_nota_entrada::text, '-') || '|' ||"
                                    " (SELECT count(*) FROM talmo_mat.vencimentos_nota WHERE sequencial_titulo_pagar = 831)"
                                    " FROM talmo_fin.titulo_pagar WHERE sequencial_titulo_pagar = 831"));
    };
    // Deletes before inserting, so it can run again without a second row for title 831.
    const auto poeVencimento = [this] {
        exec(QStringLiteral("DELETE FROM talmo_mat.vencimentos_nota WHERE sequencial_titulo_pagar = 831;"
                            "INSERT INTO talmo_mat.vencimentos_nota (sequencial_vencimento, sequencial_titulo_pagar,"
                            " sequencial_nota_entrada) VALUES (9931, 831, 931)"));
    };
    poeVencimento();
    auto w = registroComEditor();
    abre(*w, 0, 831, "N", "N", "N");
    const QString pergunta = QStringLiteral("As notas relacionadas ao título serão excluidas!");
    // The user picks "Outras Despesas" (the pick runs the click handler).
    const auto trocaOrigem = [&](TF_Titulo_Pagar_Detalhe& e, int resposta) {
        e.RG_OrigemEnter();
        session->dialogs.answer(resposta, pergunta);
        e.RG_Origem->setItemIndex(e.posicaoOrigem(QStringLiteral("D")));
        if (resposta == ui::mrYes)
            set(*e.MainTable, "ORIGEM", QStringLiteral("D"));
    };
    // No: the origin goes back to where it was.
    noEditor([&](TF_Titulo_Pagar_Detalhe& e) {
        trocaOrigem(e, ui::mrNo);
        EXPECT_EQ(e.RG_Origem->itemIndex(), e.posicaoOrigem(QStringLiteral("M")));
        fecha(e);
    });
    w->B_AlteraClick();
    EXPECT_EQ(ligada(), QStringLiteral("931|1"));
    // Yes, then the editor closed without saving: nothing detached.
    noEditor([&](TF_Titulo_Pagar_Detalhe& e) {
        trocaOrigem(e, ui::mrYes);
        // The record is altered by now, so fecha answers No to the question about changed data and
        // the accepted change of origin is dropped with it.
        fecha(e);
    });
    w->B_AlteraClick();
    EXPECT_EQ(ligada(), QStringLiteral("931|1"));
    // Yes, then saved: both go with the title's save.
    abre(*w, 0, 831, "N", "N", "N");
    noEditor([&](TF_Titulo_Pagar_Detalhe& e) {
        trocaOrigem(e, ui::mrYes);
        // Read from the database while the editor is still open: the Yes has been given, but both
        // links are intact until B_Grava.
        EXPECT_EQ(ligada(), QStringLiteral("931|1")); // not before the save
        clica(e.B_Grava);
        EXPECT_TRUE(fechou(e));
    });
    w->B_AlteraClick();
    EXPECT_EQ(ligada(), QStringLiteral("-|0"));
    EXPECT_EQ(coluna(831, "origem"), QStringLiteral("D"));
    EXPECT_EQ(session->dialogs.pending(), 0);
}

// Title 841 has a payment and is the source of a conversion; 842 has no payment and is its target.
TEST_F(TituloPagarEditorTest, TheOpeningShowsTheTabsAndLocksTheCurrencyByWhatTheTitleHas)
{
    addTitulo(841);
    addTitulo(842);
    exec(QStringLiteral(
        "INSERT INTO talmo_fin.pagamento_titulo (sequencial_titulo_pagar, linha, valor) VALUES (841, 1, 10);"
        "INSERT INTO talmo_fin.item_conversao_pagar (id_item_conversao_pagar, sequencial_conversao,"
        " sequencial_titulo_origem, sequencial_titulo_destino) VALUES (1, 71, 841, 842);"
        "UPDATE talmo_fin.parametros SET qtde_aprovacao_financeira = 2 WHERE codigo_empresa = 1"));
    auto w = registroComEditor();
    abre(*w, 0, 0, "S", "S", "S");
    // The payment is what locks the currency, so 841 is locked and 842 is free. The conversion tab
    // shows for both, since being either the source or the target is enough.
    const struct {
        qint64 chave;
        bool moeda, conversao;
    } casos[] = {{841, false, true}, {842, true, true}};
    for (const auto& c : casos) {
        ASSERT_TRUE(w->Q_TituloPagar->locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), c.chave));
        noEditor([&](TF_Titulo_Pagar_Detalhe& e) {
            EXPECT_EQ(e.edtIndice->enabled(), c.moeda) << c.chave;
            EXPECT_EQ(e.tsConversao->tabVisible(), c.conversao) << c.chave;
            EXPECT_TRUE(e.tsHistoricoAprovacao->tabVisible()) << c.chave;
            EXPECT_FALSE(e.tsHistoricoCancelamentoPagFor->tabVisible());
            fecha(e);
        });
        w->B_AlteraClick();
    }
    // Removes what made the tabs appear. The register is still on 842, the last title of the loop,
    // so the opening below shows the same title without its conversion and without the number of
    // financial approvals.
    exec(QStringLiteral("DELETE FROM talmo_fin.pagamento_titulo; DELETE FROM talmo_fin.item_conversao_pagar;"
                        "UPDATE talmo_fin.parametros SET qtde_aprovacao_financeira = NULL"));
    noEditor([&](TF_Titulo_Pagar_Detalhe& e) {
        EXPECT_TRUE(e.edtIndice->enabled());
        EXPECT_FALSE(e.tsConversao->tabVisible());
        EXPECT_FALSE(e.tsHistoricoAprovacao->tabVisible());
        fecha(e);
    });
    w->B_AlteraClick();
}

// The search window is a second modal opened from inside the editor, so its handler is queued
// within the editor's handler, just before the F3 that opens it.
TEST_F(TituloPagarEditorTest, F3InAHeaderFieldSearchesAndTheChosenRowRunsTheExit)
{
    permiteEspecies({QStringLiteral("TIT"), QStringLiteral("NF")});
    auto w = registroComEditor();
    abre(*w, 0, -1, "N", "N", "N");
    noEditor([&](TF_Titulo_Pagar_Detalhe& e) {
        QStringList codigos;
        session->modal.once<frame::TF_PesquisaGlobal5>([&](frame::TF_PesquisaGlobal5& s) {
            // The walk leaves the query at its end, so the wanted row has to be located again
            // before OK is pressed.
            for (s.Query->first(); !s.Query->eof(); s.Query->next())
                codigos << s.Query->field(0).asString();
            ASSERT_TRUE(s.Query->locate(s.Query->field(0).fieldName(), QStringLiteral("NF")));
            s.B_OKClick();
        });
        ui::testing::focus(e.DBEdit15);
        ui::testing::pressKey(ui::VK_F3, 0, e.DBEdit15);
        // Nothing pending means that F3 did open the search; without this check, a key that did
        // nothing would leave the search handler's assertions unrun.
        EXPECT_EQ(session->modal.pending(), 0);
        // Sorted because the test is about which species are offered, not their order.
        std::sort(codigos.begin(), codigos.end());
        EXPECT_EQ(codigos, QStringList({"NF", "TIT"})); // only the user's species
        EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("CODIGO_ESPECIE")).asString(), QStringLiteral("NF"));
        EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("DESCRICAO_ESPECIE_TITULO")).asString(),
                  QStringLiteral("NOTA FISCAL"));
        // The bank: the word search by name, the code answered from the second column, its name shown.
        QStringList titulos;
        // This local and the titulos list above hide the fixture's functions of the same names for
        // the rest of the handler.
        int coluna = 0;
        session->modal.once<frame::TF_PesquisaGlobal>([&](frame::TF_PesquisaGlobal& f) {
            // Result columns count from one: 2 is "Código", the second of the two columns, while
            // "Banco" is the one searched by.
            coluna = f.ResultField;
            for (int i = 0; i < f.Query->fieldCount(); ++i)
                titulos << f.Query->field(i).fieldName();
            ASSERT_TRUE(f.Query->locate(QStringLiteral("Código"), 341));
            // The record number counts from one and the grid's rows from zero, so the row is moved
            // back by one to focus the located bank before OK.
            f.DBGrid1->setFocusedRow(f.Query->recNo() - 1);
            f.B_OK->click();
        });
        ui::testing::focus(e.edtBanco);
        ui::testing::pressKey(ui::VK_F3, 0, e.edtBanco);
        EXPECT_EQ(session->modal.pending(), 0);
        EXPECT_EQ(coluna, 2);
        EXPECT_EQ(titulos, QStringList({"Banco", "Código"}));
        EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("CODIGO_BANCO")).asInteger(), 341);
        EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("NOME_BANCO")).asString(), QStringLiteral("ITAU"));
        // A typed code that no bank has: the name emptied.
        ui::testing::typeAndLeave(e.edtBanco, QStringLiteral("999"));
        EXPECT_TRUE(e.MainTable->fieldByName(QStringLiteral("NOME_BANCO")).asString().isEmpty());
        fecha(e);
    });
    clica(w->B_Novo);
}

// Puts a recorder in each hook that the other tabs fill and checks the order in which the opening
// and the closing call them.
TEST_F(TituloPagarEditorTest, WhatOtherTabsAddRunsAtItsPlaceOfTheOpeningAndTheClosing)
{
    addTitulo(91);
    auto w = registroComEditor(true);
    // The hooks are set on the global editor before it opens. It is the same form that the
    // register then shows, which is why they run.
    TF_Titulo_Pagar_Detalhe& e = *finance::F_Titulo_Pagar_Detalhe;
    QStringList passos;
    e.arranjaResumoMoedas = [&] { passos << QStringLiteral("resumo"); };
    e.listasAbertura.push_back([&] { passos << QStringLiteral("lista 1"); });
    e.listasAbertura.push_back([&] { passos << QStringLiteral("lista 2"); });
    e.ajustaAbaDistribuicao = [&] { passos << QStringLiteral("distribuicao"); };
    e.ajustaPainelFechamentoCambio = [&] { passos << QStringLiteral("cambio"); };
    e.verificaRateio = [&] { passos << QStringLiteral("rateio"); };
    e.restauraLegendasResumo = [&] { passos << QStringLiteral("legendas"); };
    // The search changed by the user; instalments made while the editor was open.
    w->CheckBox2->setChecked(true);
    w->Word_Search->setText(QStringLiteral("P-"));
    w->B_PesquisaClick();
    ASSERT_TRUE(w->Q_TituloPagar->locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), 91));
    noEditor([&](TF_Titulo_Pagar_Detalhe& d) {
        // When the handler runs the opening is complete: the currency summary first, the lists in
        // the order they were added, then the two tab adjustments. The closing hooks must not be
        // in the list yet.
        EXPECT_EQ(passos, QStringList({"resumo", "lista 1", "lista 2", "distribuicao", "cambio"}));
        // Emptied so that the check after the click sees just the closing's steps.
        passos.clear();
        // Stands for instalments made while the editor was open, the condition under which the
        // register drops the user's search and returns to its defaults.
        d.gerou_parcela = 1;
        fecha(d);
    });
    clica(w->B_Altera);
    EXPECT_EQ(passos, QStringList({"rateio", "legendas"}));
    // The register's list back to its defaults.
    EXPECT_FALSE(w->CheckBox2->checked());
    EXPECT_TRUE(w->CheckBox1->checked());
    EXPECT_TRUE(w->Word_Search->text().isEmpty());
    EXPECT_EQ(w->Q_TituloPagar->paramByName(QStringLiteral("LIQUIDADO")).value().toString(), QStringLiteral("N"));
    EXPECT_TRUE(w->Q_TituloPagar->active());
}

// One title for each of three origins: invoice 'M', contract 'T' and document 'C', each with its
// own group of header controls.
TEST_F(TituloPagarEditorTest, TheHeaderShowsTheFieldsOfTheTitlesOrigin)
{
    addTitulo(81, {{QStringLiteral("origem"), QStringLiteral("'M'")}});
    addTitulo(82, {{QStringLiteral("origem"), QStringLiteral("'T'")},
                   {QStringLiteral("id_contrato"), QString::number(pag::kContratoFornecedor)}});
    addTitulo(83, {{QStringLiteral("origem"), QStringLiteral("'C'")}, {QStringLiteral("documento"), QStringLiteral("'801'")}});
    // The contract and document groups do not show together, and the invoice tab and Label32 go
    // together: shown for 'M' and 'T', hidden for 'C'. The document case is the one that runs with
    // utiliza_academico on.
    const struct {
        qint64 chave;
        const char* academico;
        const char* origem;
        bool contrato, documento, nota;
    } casos[] = {{81, "0", "M", false, false, true}, {82, "0", "T", true, false, true}, {83, "1", "C", false, true, false}};
    for (const auto& c : casos) {
        // Set before the register is created; each pass makes a new register, so no case inherits
        // the controls of the one before.
        exec(QStringLiteral("UPDATE talmo.config_talmo SET utiliza_academico = %1").arg(QLatin1String(c.academico)));
        auto w = registroComEditor();
        abre(*w, 0, c.chave, "N", "N", "N");
        // Checked after the click: if the editor did not open, the expectations inside the handler
        // would not run and the case would pass unnoticed.
        bool aberto = false;
        noEditor([&](TF_Titulo_Pagar_Detalhe& e) {
            aberto = true;
            EXPECT_EQ(e.RG_Origem->values.value(e.RG_Origem->itemIndex()), QLatin1String(c.origem));
            for (ui::Control* x : std::initializer_list<ui::Control*>{e.lblContrato, e.DBEdit18, e.B_Contrato})
                EXPECT_EQ(x->visible(), c.contrato) << c.origem << " " << x->name().toStdString();
            for (ui::Control* x : std::initializer_list<ui::Control*>{e.lblDocumento, e.dbdtDocumento, e.b_Matricula})
                EXPECT_EQ(x->visible(), c.documento) << c.origem << " " << x->name().toStdString();
            EXPECT_EQ(e.tsNotaEntrada->tabVisible(), c.nota) << c.origem;
            EXPECT_EQ(e.Label32->visible(), c.nota) << c.origem;
            const QString png =
                QDir::temp().filePath(QStringLiteral("titulo_pagar_cabecalho_%1.png").arg(QLatin1String(c.origem)));
            EXPECT_FALSE(ui::testing::isBlank(ui::testing::grab(&e, png)));
            fecha(e);
        });
        w->B_AlteraClick();
        EXPECT_TRUE(aberto) << c.origem;
    }
    exec(QStringLiteral("UPDATE talmo.config_talmo SET utiliza_academico = 0"));
}

// Types the charges and discounts one after another on the same title. Each step depends on what
// the earlier ones left, so the order cannot be changed freely.
TEST_F(TituloPagarEditorTest, TheDocumentTabsChargesAndDiscountsExcludeEachOtherAndGiveTheNetValue)
{
    auto w = registroComEditor(true);
    bool visto = false;
    noEditor([&](TF_Titulo_Pagar_Detalhe& e) {
        visto = true;
        db::Dataset& t = *e.MainTable;
        preenche(t); // 314.15, both due dates in 30 days
        // Reads the record and not the text on screen, so the decimals are compared as kept,
        // without the display format.
        const auto dec = [&t](const char* c) { return t.fieldByName(QLatin1String(c)).asDecimal(); };
        const auto zero = db::Decimal();
        // fine % of the value
        ui::testing::typeAndLeave(e.edtJurosMulta, QStringLiteral("2"));
        // 2% of 314.15 is 6.283, kept with its third decimal and not rounded to cents.
        EXPECT_EQ(dec("MULTA"), db::Decimal::fromUnits(6283, 3));
        // late % gives the charge per day; an interest value then clears both, and the late % again clears it
        ui::testing::typeAndLeave(e.edtJurosMora, QStringLiteral("1"));
        // 1% of 314.15 is 3.1415 for each day, with the four decimals kept.
        EXPECT_EQ(dec("MORA_DIARIA"), db::Decimal::fromUnits(31415, 4));
        ui::testing::typeAndLeave(e.edtValorJuros, QStringLiteral("5"));
        EXPECT_EQ(dec("MORA_DIARIA"), zero);
        EXPECT_EQ(dec("JUROS_MORA"), zero);
        ui::testing::typeAndLeave(e.edtJurosMora, QStringLiteral("1"));
        EXPECT_EQ(dec("VALOR_JUROS"), zero);
        EXPECT_EQ(dec("MORA_DIARIA"), db::Decimal::fromUnits(31415, 4));
        // a fixed discount opens its date and type; the daily one then clears it
        ui::testing::typeAndLeave(e.edtDesconto, QStringLiteral("10"));
        EXPECT_TRUE(e.edtDataDesconto->enabled());
        EXPECT_TRUE(e.cbTipoDesconto->enabled());
        set(t, "DATA_DESCONTO", QDateTime(QDate::currentDate().addDays(5), QTime(0, 0)));
        ui::testing::typeAndLeave(e.edtDescontoDiario, QStringLiteral("0,5"));
        EXPECT_EQ(dec("DESCONTO"), zero);
        // Clearing the fixed discount takes its limit date with it, so the date filled just above
        // does not stay without a discount.
        EXPECT_TRUE(t.fieldByName(QStringLiteral("DATA_DESCONTO")).isNull());
        // no fixed discount: its date cleared and closed
        ui::testing::typeAndLeave(e.edtDesconto, QStringLiteral("0"));
        EXPECT_FALSE(e.edtDataDesconto->enabled());
        EXPECT_FALSE(e.cbTipoDesconto->enabled());
        // the net value: not due, 0.50 a day for the 30 days before the due date
        EXPECT_EQ(dec("VALOR_LIQUIDO"), db::Decimal::fromUnits(29915, 2));
        // 314.15 less 30 days at 0.50 gives 299.15. The fine of 6.283 and the daily charge of
        // 3.1415 are still on the record but are not added, since the title is not overdue. The
        // field and the method must agree.
        EXPECT_EQ(dec("VALOR_LIQUIDO"), e.CalculaValorLiquidoTitulo());
        // the first due date fills an empty due date
        set(t, "DATA_VENCIMENTO", QVariant());
        ui::testing::activate(e);
        ui::testing::focus(e.edtVencimentoOriginal);
        // Nothing is typed: leaving the field is enough to run its exit, which copies the original
        // due date, still 30 days ahead, to the empty one.
        ui::testing::leave();
        EXPECT_EQ(t.fieldByName(QStringLiteral("DATA_VENCIMENTO")).asDate(), QDate::currentDate().addDays(30));
        // an empty due date is refused
        set(t, "DATA_VENCIMENTO", QVariant());
        session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! Informe a data de vencimento! "));
        EXPECT_THROW(e.DBDateEdit3Exit(), ui::Abort);
        set(t, "DATA_VENCIMENTO", QDateTime(QDate::currentDate().addDays(30), QTime(0, 0)));
        // a discount date after the due date is cleared
        set(t, "DESCONTO", QVariant::fromValue(db::Decimal(10)));
        set(t, "DATA_DESCONTO", QDateTime(QDate::currentDate().addDays(31), QTime(0, 0)));
        session->dialogs.answer(ui::mrOk, QStringLiteral("ATENÇÃO: A Data Limite para o Desconto não pode ser maior"));
        // This exit warns and clears the date without throwing, unlike the empty due date above.
        // The date tried is day 31 against a due date on day 30, the smallest excess.
        e.DBDateEdit4Exit();
        EXPECT_TRUE(t.fieldByName(QStringLiteral("DATA_DESCONTO")).isNull());
        fecha(e);
    });
    clica(w->B_Novo);
    EXPECT_TRUE(visto);
}

namespace {

// Tab from the supplier goes to the tab bar and then walks the "Documento" tab's fields as they are read: the
// due dates and the value are reached, each field once.
TEST_F(TituloPagarEditorTest, TabFromTheSupplierReachesTheDocumentsDatesAndValueInReadingOrder)
{
    auto w = registroComEditor(true);
    QStringList vistos;
    noEditor([&](TF_Titulo_Pagar_Detalhe& e) {
        // Filled first so that the exits Tab runs on its way have nothing to refuse; an empty due
        // date, for one, would stop the walk.
        preenche(*e.MainTable);
        ui::testing::focus(e.DBEdit2);
        // Goes through 14 stops although ten are compared by name; the further ones serve the
        // check for repeats.
        for (int i = 0; i < 14; ++i) {
            ui::Control* c = ui::Application::controlOf(QApplication::focusWidget());
            // The name is noted before Tab is pressed, so the list starts at the supplier. A
            // focused widget with no control behind it is kept as "?", which holds its place and
            // makes the comparison fail visibly.
            vistos << (c ? c->name() : QStringLiteral("?"));
            ui::testing::pressKey(ui::VK_TAB);
        }
        fecha(e);
    });
    clica(w->B_Novo);
    const QStringList esperados{"DBEdit2", "PageControl1", "edtVencimentoOriginal", "edtVencimento", "DBEdit4",
                                "edtValor", "edtJurosMulta", "edtMulta", "edtJurosMora", "edtMoraDiaria"};
    EXPECT_EQ(vistos.mid(0, esperados.size()), esperados) << vistos.join(QLatin1Char(' ')).toStdString();
    // removeDuplicates changes the list and returns how many entries it took out, so it has to
    // come after the comparison of the order.
    EXPECT_EQ(vistos.removeDuplicates(), 0) << "each field is reached once";
}

} // namespace

namespace {

// At its size, on every page, the editor shows each caption whole.
TEST_F(TituloPagarEditorTest, EveryPageShowsItsCaptionsWhole)
{
    auto w = registroComEditor(true);
    QStringList cortados;
    noEditor([&](TF_Titulo_Pagar_Detalhe& e) {
        preenche(*e.MainTable);
        // The texts are gathered while the editor is open and compared after it closes. The list
        // names each cut caption, so a failure says which one to widen.
        cortados = ui::testing::cutTextsOnEveryPage(&e);
        fecha(e);
    });
    clica(w->B_Novo);
    EXPECT_EQ(cortados, QStringList()) << cortados.join(QLatin1Char('|')).toStdString();
}

} // namespace

namespace {

// The rates and the daily charge are kept with four decimals and shown as kept: "% Mora" 0,033 on 1.500,00 gives a
// daily charge of 0,495, shown so as typed; the register's list formats them the same way.
TEST_F(TituloPagarEditorTest, RatesAndTheDailyChargeShowTheDecimalsTheyKeep)
{
    auto w = registroComEditor(true);
    QString mora, diaria;
    noEditor([&](TF_Titulo_Pagar_Detalhe& e) {
        preenche(*e.MainTable);
        set(*e.MainTable, "VALOR", QVariant::fromValue(db::Decimal::fromUnits(150000, 2)));
        ui::testing::typeAndLeave(e.edtJurosMora, QStringLiteral("0,033"));
        // The text of the controls is read, since what matters is what the user sees. A
        // two-decimal format would show 0,03 in place of 0,033 and hide the third decimal of
        // 0,495.
        mora = e.edtJurosMora->text();
        diaria = e.edtMoraDiaria->text();
        fecha(e);
    });
    clica(w->B_Novo);
    EXPECT_EQ(mora, QStringLiteral("0,033"));
    EXPECT_EQ(diaria, QStringLiteral("0,495"));
    // the register's list shows them the same way
    const db::Dataset& lista = *w->Q_TituloPagar;
    // The format asks for at least two decimals and allows up to four: 0.495 shows as 0,495 and a
    // whole 5 as 5,00.
    EXPECT_EQ(lista.fieldByName(QStringLiteral("JUROS_MORA")).displayFormat, QStringLiteral(",0.00##"));
    EXPECT_EQ(lista.fieldByName(QStringLiteral("MORA_DIARIA")).displayFormat, QStringLiteral(",0.00##"));
}

} // namespace
