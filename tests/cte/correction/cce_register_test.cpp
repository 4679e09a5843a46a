/*
 * Drives the register of correction letters of a CTe against a seeded database and reads back what
 * the user would see. A test stores a CTe and its letters, builds the form with letters() and
 * queues handlers and dialog answers before calling gerenciarCCE, because the modal show runs
 * inside that call and a handler has to close the form for it to return. Values are carried out of
 * the handlers in captured locals or compared inside them. Table-driven tests call restart() from
 * the second row on, so the same keys can be stored again. Database rows and cte::estadoCCe() are
 * the state that forms and tests share.
 */
#include "cte/correction/cce_module_state.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte.h"
#include "edoc/api/component_setup.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/speed_button.h"
#include "tests/cte/correction/cce_fixture.h"
#include <QTableView>
#include <QTemporaryDir>

namespace {

using Letters = cte::TF_CartaCorrecaoEletronicaCTe;
using Editor = cte::TF_CartaCorrecaoEletronicaDetalheCTe;

// The refusal tests compare whole texts, so spelling, accents and punctuation here must match the
// form's messages to the letter.
const QString kSomenteAutorizado = QStringLiteral(
    "Somente Poderá Gerar uma Carta de Correção Eletrônica para um CTe Autorizado. Por Favor Verifique.");
const QString kSemPermissao = QStringLiteral(
    "O usúario logado não tem permissão para Cadastrar Carta de Correção para CTe. Parâmetros de Transporte, aba "
    "\"Permissões\", sub-aba \"CCe\". Por favor Verifique.");
const QString kSemCondicao = QStringLiteral(
    "É necessário cadastrar a Condição de Uso de Carta de Correção Eletrônica para CTe. Parâmetros de Transporte, "
    "aba \"CCe\". Por favor Verifique.");
const QString kPeriodoFechado = QStringLiteral("O período esta fechado. Por Favor Verifique.");

// A refusal must do four things: abort, show exactly one warning, open no form and leave the
// caller's count alone. The rows also fix the order of the checks: with both the right and the
// condition text missing, the message about the right is expected, so that check comes first.
TEST_F(CceTest, GerenciarCceRefusesWithOneMessageAndNoWindow)
{
    const struct {
        const char* caso;
        const char* situacao;
        // Goes with situacao: "P" with 1 and "A" with 0 are both refused, so the CTe needs the
        // status and the flag together.
        int fechado;
        // CTe 9001 is stored here too, but 9999 is asked for, which must give the same message as
        // an unauthorised one.
        bool semCte;
        const char* sql; // the parameters' change
        // A reference is enough because the constants live at namespace scope and outlast the
        // table.
        const QString& mensagem;
    } casos[] = {
        {"typing", "D", 0, false, "", kSomenteAutorizado},
        {"released, not authorised", "P", 1, false, "", kSomenteAutorizado},
        {"authorised, not released", "A", 0, false, "", kSomenteAutorizado},
        {"cancelled", "C", 1, false, "", kSomenteAutorizado},
        {"no such CTe", "A", 1, true, "", kSomenteAutorizado},
        {"no right, no condition text either", "A", 1, false,
         "DELETE FROM talmo_ven.parametros_usuario_cce_cte;"
         "UPDATE talmo_ven.parametros SET cte_cce_condicao_uso = NULL WHERE codigo_empresa = 1",
         kSemPermissao},
        {"the right of another company only", "A", 1, false,
         "UPDATE talmo_ven.parametros_usuario_cce_cte SET codigo_empresa = 2", kSemPermissao},
        {"no condition text", "A", 1, false,
         "UPDATE talmo_ven.parametros SET cte_cce_condicao_uso = NULL WHERE codigo_empresa = 1", kSemCondicao},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // c refers to the array element itself, so comparing addresses tells the first row apart;
        // that row uses the fixture as it was set up.
        if (&c != casos)
            restart();
        // The values are SQL expressions, not data: a text must bring its own quotes, while a
        // number goes in bare.
        addCte(9001, {{QStringLiteral("situacao"), QStringLiteral("'%1'").arg(QLatin1String(c.situacao))},
                      {QStringLiteral("fechado"), QString::number(c.fechado)}});
        if (*c.sql)
            exec(QString::fromUtf8(c.sql));
        auto w = letters();
        session->dialogs.answer(ui::mrOk);
        // No count can be -1, so finding it again after the abort shows that the parameter was not
        // written.
        short qtde = -1;
        EXPECT_THROW(w->gerenciarCCE(c.semCte ? 9999 : 9001, qtde), ui::Abort);
        // ASSERT rather than EXPECT, since the next lines index the first dialog and cannot run on
        // an empty list.
        ASSERT_EQ(session->dialogs.shown().size(), 1u);
        EXPECT_EQ(session->dialogs.shown().at(0).text, c.mensagem);
        EXPECT_EQ(session->dialogs.shown().at(0).caption, QStringLiteral("Atenção"));
        EXPECT_EQ(session->dialogs.shown().at(0).kind, ui::MsgKind::Warning);
        EXPECT_TRUE(session->modal.shown().isEmpty());
        EXPECT_EQ(qtde, -1);
    }
}

// Goes through the button of the CTe register instead of calling gerenciarCCE directly. Both
// outcomes must leave the register on the same CTe and no editor behind.
TEST_F(CceTest, TheCteRegistersButtonShowsTheLettersAndReadsItsListAgain)
{
    addCte(9011);
    addAuthorisedCte(9012);
    addLetter(1, 9012, 1, QStringLiteral("timestamp '2026-12-03 09:00:00'"));
    auto w = openRegister();
    // refused: a typed CTe
    w->b_SelecionarTodos->click();
    // Select-all was clicked just before, so the SEL of 0 checked after the refusal can only come
    // from rows fetched anew, and the cursor has to be back on 9011 by then.
    gotoCte(*w, 9011);
    session->dialogs.answer(ui::mrOk, kSomenteAutorizado);
    EXPECT_THROW(w->btnCartaCorrecaoCTe->click(), ui::Abort);
    EXPECT_EQ(session->dialogs.messages(), QStringList{kSomenteAutorizado});
    EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("ID_CTE")).asInteger(), 9011);
    EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("SEL")).asInteger(), 0); // read again
    EXPECT_EQ(cte::F_CartaCorrecaoEletronicaDetalheCTe, nullptr);
    // shown: the letters of the authorised one
    gotoCte(*w, 9012);
    // Stays -1 if the handler never runs, so the later check for 1 also proves that the form was
    // shown.
    int rows = -1;
    // Queued before the click, because the click does not return until the form has closed.
    session->modal.once<Letters>([&](Letters& l) {
        rows = l.cxGridCCeDBTableView1->rowCount();
        EXPECT_EQ(l.messenger(), QStringLiteral("N"));
        EXPECT_NE(cte::F_CartaCorrecaoEletronicaDetalheCTe, nullptr);
        l.close();
    });
    w->btnCartaCorrecaoCTe->click();
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(cte::F_CartaCorrecaoEletronicaDetalheCTe, nullptr); // the editor went with the register
    EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("ID_CTE")).asInteger(), 9012);
}

// The out parameter is written twice: 1 before the form appears and 2 once it has closed, as a
// letter is added in between.
TEST_F(CceTest, QtdeCceCountsTheLettersBeforeAndAfterTheShow)
{
    addAuthorisedCte(9021);
    addLetter(1, 9021, 1);
    auto w = letters();
    short qtde = -1;
    short antes = -1;
    session->modal.once<Letters>([&](Letters& l) {
        // qtde is captured by reference, so this reads what gerenciarCCE has already stored while
        // its modal show is still running.
        antes = qtde;
        // The letter has event number 0 and still counts, so the total covers failed letters as
        // well as registered ones.
        addLetter(2, 9021, 0); // stored meanwhile (a failed transmission of the editor)
        l.close();
    });
    w->gerenciarCCE(9021, qtde);
    EXPECT_EQ(antes, 1);
    EXPECT_EQ(qtde, 2);
    // The access key is left in the shared state and is still there after the form has closed.
    EXPECT_EQ(cte::estadoCCe().chaveAcesso, value(QStringLiteral("SELECT chave_acesso FROM talmo_fis.cte WHERE id_cte = 9021")));
}

// The taker's role picks which party supplies both the e-mail entity and the name shown. The five
// parties are filled in each round with different values, so reading the wrong column gives a
// visible mismatch.
TEST_F(CceTest, TheHeaderShowsTheCteItsTakerAndTripDeparture)
{
    const struct {
        int papel;
        const char* entidade;
        const char* nome;
    } tomadores[] = {{0, "111", "REMETENTE"}, {1, "114", "EXPEDIDOR"}, {2, "104", "RECEBEDOR"},
                     {3, "112", "DESTINATARIO"}, {4, "113", "TOMADOR"}};
    for (const auto& t : tomadores) {
        SCOPED_TRACE(t.papel);
        if (&t != tomadores)
            restart();
        // The trip is stored first because the CTe refers to it by key 31. Its departure, 5
        // December 06:45, differs from the CTe's own 4 December 00:00, and the header must show
        // the trip's.
        exec(QStringLiteral("INSERT INTO talmo_fis.cte_viagem (id_cte_viagem, codigo_empresa, data_saida)"
                            " VALUES (31, 1, timestamp '2026-12-05 06:45:00')"));
        addAuthorisedCte(9031, {{QStringLiteral("tomador_papel"), QString::number(t.papel)},
                                {QStringLiteral("remetente_id_entidade"), QStringLiteral("111")},
                                {QStringLiteral("remetente_razao_social"), QStringLiteral("'REMETENTE'")},
                                {QStringLiteral("expedidor_id_entidade"), QStringLiteral("114")},
                                {QStringLiteral("expedidor_razao_social"), QStringLiteral("'EXPEDIDOR'")},
                                {QStringLiteral("recebedor_id_entidade"), QStringLiteral("104")},
                                {QStringLiteral("recebedor_razao_social"), QStringLiteral("'RECEBEDOR'")},
                                {QStringLiteral("destinatario_id_entidade"), QStringLiteral("112")},
                                {QStringLiteral("destinatario_razao_social"), QStringLiteral("'DESTINATARIO'")},
                                {QStringLiteral("tomador_id_entidade"), QStringLiteral("113")},
                                {QStringLiteral("tomador_razao_social"), QStringLiteral("'TOMADOR'")},
                                {QStringLiteral("valor_prestacao_servico_total"), QStringLiteral("12345.6")},
                                {QStringLiteral("data_saida"), QStringLiteral("timestamp '2026-12-04 00:00:00'")},
                                {QStringLiteral("id_cte_viagem"), QStringLiteral("31")}});
        auto w = letters();
        session->modal.once<Letters>([&](Letters& l) {
            db::Query& q = *l.Q_CTe;
            EXPECT_EQ(q.fieldByName(QStringLiteral("ID_ENTIDADE_EMAIL")).asString(), QLatin1String(t.entidade));
            EXPECT_EQ(l.edtTomadorNome->text(), QLatin1String(t.nome));
            // One stored value, two forms: 12345.6 appears in the edit with Brazilian separators
            // as 12.345,60, while the field keeps the decimal 12345.60.
            EXPECT_EQ(l.edtValorPrestacao->text(), QStringLiteral("12.345,60"));
            EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR_PREST_SERVICO_TOTAL")).asDecimal().toString(),
                      QStringLiteral("12345.60"));
            EXPECT_EQ(q.fieldByName(QStringLiteral("DATA_SAIDA")).asDateTime(),
                      QDateTime(QDate(2026, 12, 5), QTime(6, 45)));
            // A computed column: the protocol number and its timestamp joined by " - ". The number
            // ends in the CTe's own key, 9031.
            EXPECT_EQ(q.fieldByName(QStringLiteral("PROTOCOLO")).asString(),
                      QStringLiteral("150260000009031 - 01/12/2026 08:30:05"));
            EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_TIPO_SERVICO")).asString(), QStringLiteral("Normal"));
            EXPECT_EQ(q.fieldByName(QStringLiteral("SITUACAO_NOTA")).asString(), QStringLiteral("Autorizado"));
            EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("TRANSPORTADORA TESTE UM"));
            EXPECT_TRUE(l.edtChaveAcesso->readOnly());
            l.close();
        });
        short qtde = 0;
        w->gerenciarCCE(9031, qtde);
    }
}

// A null service value must be turned into zero for display, while a missing trip must leave the
// departure null and not drop the CTe from the header query.
TEST_F(CceTest, WithoutServiceValueOrTripTheHeaderShowsZeroAndNoDeparture)
{
    addAuthorisedCte(9035, {{QStringLiteral("valor_prestacao_servico_total"), QStringLiteral("NULL")}});
    auto w = letters();
    session->modal.once<Letters>([&](Letters& l) {
        EXPECT_EQ(l.edtValorPrestacao->text(), QStringLiteral("0,00"));
        EXPECT_TRUE(l.Q_CTe->fieldByName(QStringLiteral("DATA_SAIDA")).isNull());
        l.close();
    });
    short qtde = 0;
    w->gerenciarCCE(9035, qtde);
}

// Event 0 marks a letter that was not registered and must not use up a number. With {1, 0, 2} the
// next event is 3, where counting all rows would give 4; with {0, 0} it is still 1.
TEST_F(CceTest, NovoNumbersTheNextEventAndStartsTheEditorOnANewKey)
{
    const struct {
        const char* caso;
        std::vector<int> eventos;
        int esperado;
    } casos[] = {{"no letters", {}, 1}, {"registered 1 and 2, a failed one", {1, 0, 2}, 3}, {"only failed", {0, 0}, 1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (&c != casos)
            restart();
        addAuthorisedCte(9041);
        int n = 0;
        // n supplies the letters' keys and e their event numbers, so the second case stores
        // letters 1, 2 and 3 with events 1, 0 and 2.
        for (int e : c.eventos)
            addLetter(++n, 9041, e);
        auto w = letters();
        double chave = 0;
        int evento = -1;
        QStringList log;
        session->modal.once<Letters>([&](Letters& l) {
            // The editor already exists while the register is open and is reused, so a leftover
            // log line is planted to prove that B_Novo empties the log before showing it.
            cte::F_CartaCorrecaoEletronicaDetalheCTe->logProgresso->addStep(QStringLiteral("linha antiga"));
            // Nested on purpose: the editor is shown from inside the click on B_Novo, so its
            // handler has to be in place before that click.
            session->modal.once<Editor>([&](Editor& e) {
                chave = e.idCTeCCe;
                evento = l.eventoAtual();
                log = e.logProgresso->lines();
                e.close();
            });
            l.B_Novo->click();
            l.close();
        });
        short qtde = 0;
        w->gerenciarCCE(9041, qtde);
        EXPECT_EQ(evento, c.esperado);
        // The editor's key must be the last one drawn from the sequence, which means it is drawn
        // when the editor is started and not when a letter is saved.
        EXPECT_EQ(chave, value(QStringLiteral("SELECT last_value FROM talmo_fis.sq_cte_cce")).toDouble());
        EXPECT_TRUE(log.isEmpty());
    }
}

// Editing takes both values from the focused row. Letter 53 keeps its event 0, so opening a failed
// letter does not give it the next free number.
TEST_F(CceTest, AlteraHandsTheRowsKeyAndEventToTheEditor)
{
    addAuthorisedCte(9051);
    addLetter(51, 9051, 1);
    addLetter(52, 9051, 2);
    addLetter(53, 9051, 0);
    auto w = letters();
    QList<std::pair<double, int>> abertos;
    session->modal.once<Letters>([&](Letters& l) {
        // A standing handler instead of once, because the editor opens twice, for 52 and then for
        // 53. It is bound to the editor's class name, which is what makes the downcast valid.
        session->modal.on(QStringLiteral("TF_CartaCorrecaoEletronicaDetalheCTe"), [&](ui::Form& f) {
            abertos << std::pair{static_cast<Editor&>(f).idCTeCCe, int(l.eventoAtual())};
            f.close();
        });
        for (int id : {52, 53}) {
            // The cursor must be on the letter before the click, since B_Altera takes no key of
            // its own.
            ASSERT_TRUE(l.MainTable->locate(QStringLiteral("ID_CTE_CCE"), id));
            l.B_Altera->click();
        }
        l.close();
    });
    short qtde = 0;
    w->gerenciarCCE(9051, qtde);
    EXPECT_EQ(abertos, (QList<std::pair<double, int>>{{52, 2}, {53, 0}}));
}

// The CTe's category leads to an order category, whose flags choose the book to look at.
// livro_fiscal wins when both are set: "1, 1" with only "C" closed is open. With just contabilizar
// set only "C" counts, and with neither flag, or a link missing, the period is open whatever is
// closed.
TEST_F(CceTest, TheClosedPeriodFollowsTheBookOfTheOrderCategory)
{
    const struct {
        const char* caso;
        // Test the pointer before its first character: nullptr and "" are different cases, and
        // both skip the order category.
        const char* categoria; // livro_fiscal, contabilizar; "" no order category; nullptr no CTe category
        // One letter per book, so "IC" stores two closings, "I" for the fiscal books and "C" for
        // the accounts.
        const char* fechados;  // books closed up to today
        bool esperado;
    } casos[] = {
        {"fiscal books closed", "1, 0", "I", true},
        {"both flags: the fiscal books decide", "1, 1", "C", false},
        {"accounts closed", "0, 1", "C", true},
        {"accounts only: the fiscal books do not count", "0, 1", "I", false},
        {"neither flag", "0, 0", "IC", false},
        {"null flags", "NULL, NULL", "IC", false},
        {"category without order category", "", "IC", false},
        {"no category", nullptr, "IC", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (&c != casos)
            restart();
        // The category may already exist, so a conflict is ignored and the link to the order
        // category is set by a separate UPDATE.
        exec(QStringLiteral("INSERT INTO talmo_fis.categoria_cte (id_categoria_cte, descricao) VALUES (9901, 'CCE')"
                            " ON CONFLICT DO NOTHING"));
        // The text fills two columns of the INSERT at once: "1, 0" gives livro_fiscal 1 and
        // contabilizar 0, and "NULL, NULL" leaves both null.
        if (c.categoria && *c.categoria)
            exec(QStringLiteral("INSERT INTO talmo_ven.categoria_pedido (sequencial_categoria_pedido, descricao,"
                                " livro_fiscal, contabilizar) VALUES (71, 'PEDIDO', %1);"
                                "UPDATE talmo_fis.categoria_cte SET sequencial_categoria_pedido = 71"
                                " WHERE id_categoria_cte = 9901")
                     .arg(QLatin1String(c.categoria)));
        for (const QChar livro : QString::fromLatin1(c.fechados))
            exec(QStringLiteral("INSERT INTO talmo_fis.fechamento_periodo (codigo_empresa, livro, data_fechamento)"
                                " VALUES (1, '%1', current_date)")
                     .arg(livro));
        // The CTe carries no category at all only in the nullptr case; with "" it has category
        // 9901, which leads nowhere.
        addAuthorisedCte(9061, {{QStringLiteral("id_categoria_cte"), c.categoria ? QStringLiteral("9901") : QStringLiteral("NULL")}});
        auto w = letters();
        EXPECT_EQ(w->ConsultaFechamentoFiscalContabil(9061), c.esperado);
    }
}

// Checks the date side of the rule: a closing dated yesterday leaves the period open and one dated
// tomorrow closes it. The table test above covers a closing dated today.
TEST_F(CceTest, APeriodClosedBeforeTheEmissionIsOpen)
{
    // Company 2 is closed up to today. If the query ignored the company, that row would close the
    // period and the first check would fail.
    exec(QStringLiteral("INSERT INTO talmo_fis.categoria_cte (id_categoria_cte, descricao) VALUES (9901, 'CCE')"
                        " ON CONFLICT DO NOTHING;"
                        "INSERT INTO talmo_ven.categoria_pedido (sequencial_categoria_pedido, descricao, livro_fiscal)"
                        " VALUES (71, 'PEDIDO', 1);"
                        "UPDATE talmo_fis.categoria_cte SET sequencial_categoria_pedido = 71 WHERE id_categoria_cte = 9901;"
                        "INSERT INTO talmo_fis.fechamento_periodo VALUES (1, 'I', current_date - 1), (2, 'I', current_date)"));
    addAuthorisedCte(9062, {{QStringLiteral("id_categoria_cte"), QStringLiteral("9901")}});
    auto w = letters();
    EXPECT_FALSE(w->ConsultaFechamentoFiscalContabil(9062));
    // Only the row of company 1 moves, and the same form is asked again, so the answer must come
    // from the database on each call and not from a kept result.
    exec(QStringLiteral("UPDATE talmo_fis.fechamento_periodo SET data_fechamento = current_date + 1 WHERE codigo_empresa = 1"));
    EXPECT_TRUE(w->ConsultaFechamentoFiscalContabil(9062));
}

// The check runs before anything else that B_Novo does: no key is drawn and no editor opens, and
// the abort ends only the click, not the register.
TEST_F(CceTest, NovoInAClosedPeriodIsRefusedAndTheRegisterStaysOpen)
{
    exec(QStringLiteral("INSERT INTO talmo_fis.categoria_cte (id_categoria_cte, descricao) VALUES (9901, 'CCE')"
                        " ON CONFLICT DO NOTHING;"
                        "INSERT INTO talmo_ven.categoria_pedido (sequencial_categoria_pedido, descricao, contabilizar)"
                        " VALUES (71, 'PEDIDO', 1);"
                        "UPDATE talmo_fis.categoria_cte SET sequencial_categoria_pedido = 71 WHERE id_categoria_cte = 9901;"
                        "INSERT INTO talmo_fis.fechamento_periodo VALUES (1, 'C', current_date)"));
    addAuthorisedCte(9063, {{QStringLiteral("id_categoria_cte"), QStringLiteral("9901")}});
    auto w = letters();
    const QString antes = value(QStringLiteral("SELECT last_value FROM talmo_fis.sq_cte_cce"));
    session->modal.once<Letters>([&](Letters& l) {
        // The answer is queued before the click because the warning is itself modal and would
        // otherwise have nobody to close it.
        session->dialogs.answer(ui::mrOk, kPeriodoFechado);
        EXPECT_THROW(l.B_Novo->click(), ui::Abort);
        EXPECT_FALSE(l.modalEnded());
        l.close();
    });
    short qtde = 0;
    w->gerenciarCCE(9063, qtde);
    ASSERT_EQ(session->dialogs.shown().size(), 1u);
    EXPECT_EQ(session->dialogs.shown().at(0).caption, QStringLiteral("Atenção"));
    EXPECT_EQ(session->dialogs.shown().at(0).kind, ui::MsgKind::Warning);
    // The list of shown forms holds the register alone, which proves that the editor was never
    // reached.
    EXPECT_EQ(session->modal.shown(), QStringList{QStringLiteral("TF_CartaCorrecaoEletronicaCTe")});
    EXPECT_EQ(value(QStringLiteral("SELECT last_value FROM talmo_fis.sq_cte_cce")), antes); // no key drawn
}

// Two independent conditions: editing and resending need at least one letter, while creating needs
// the insert right. Withdrawing the right therefore disables B_Novo and leaves the other two
// enabled.
TEST_F(CceTest, TheButtonsFollowTheLettersAndTheInsertRight)
{
    const struct {
        const char* caso;
        bool cartas;
        bool semInclusao;
        bool novo, altera, reenviar;
    } casos[] = {
        {"no letters", false, false, true, false, false},
        {"letters", true, false, true, true, true},
        {"no insert right", true, true, false, true, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (&c != casos)
            restart();
        addAuthorisedCte(9071);
        if (c.cartas)
            addLetter(71, 9071, 1);
        // Set before the form is built, so the form finds the restriction whenever it reads the
        // rights.
        if (c.semInclusao)
            exec(QStringLiteral("UPDATE talmo_rh.funcionario SET no_insert = 1 WHERE codigo_funcionario = 990001"));
        auto w = letters();
        session->modal.once<Letters>([&](Letters& l) {
            EXPECT_EQ(l.B_Novo->enabled(), c.novo);
            EXPECT_EQ(l.B_Altera->enabled(), c.altera);
            EXPECT_EQ(l.B_Print->enabled(), c.reenviar);
            EXPECT_EQ(l.B_Print->caption(), QStringLiteral("&Reenviar Email"));
            EXPECT_TRUE(l.B_Pesquisa_Principal->visible());
            EXPECT_FALSE(l.B_Exclui->visible());
            EXPECT_FALSE(l.B_Localiza->visible());
            l.close();
        });
        short qtde = 0;
        w->gerenciarCCE(9071, qtde);
    }
}

// Colours are checked twice, first as the style the view reports and then as painted pixels, since
// a correct style could still be lost in painting.
TEST_F(CceTest, LettersNeverEmailedAreRedAndTheSelectedRowWhiteOnDarkBlue)
{
    addAuthorisedCte(9081);
    // The only letter with an e-mail date. The events 1, 2 and 0 put the rows in the order 83, 81,
    // 82.
    addLetter(81, 9081, 1, QStringLiteral("timestamp '2026-12-03 09:15:30'"), 2);
    addLetter(82, 9081, 2, {}, 1);
    addLetter(83, 9081, 0, {}, 3);
    auto w = letters();
    session->modal.once<Letters>([&](Letters& l) {
        ui::GridView* g = l.cxGridCCeDBTableView1;
        ASSERT_EQ(g->rowCount(), 3);
        ui::GridColumn* email = g->columnByField(QStringLiteral("EMAIL"));
        ui::GridColumn* qtde = g->columnByField(QStringLiteral("QTDE_CAMPOS_ALTERADOS"));
        // ordered by event: the failed letter first
        EXPECT_EQ(g->rowValue(0, QStringLiteral("ID_CTE_CCE")).toInt(), 83);
        EXPECT_EQ(g->rowText(1, email), QStringLiteral("03/12/2026 09:15:30  EXPEDICAO"));
        // The column joins date and user with two spaces, so a letter never e-mailed yields those
        // two spaces and not an empty text. Code that looks for missing e-mails through this
        // column must allow for that.
        EXPECT_EQ(g->rowValue(2, QStringLiteral("EMAIL")).toString(), QStringLiteral("  "));
        EXPECT_EQ(g->rowText(0, qtde), QStringLiteral("3"));
        QStringList captions;
        for (ui::GridColumn* c : g->visibleColumns())
            captions << c->caption();
        EXPECT_EQ(captions, (QStringList{QStringLiteral("Id Evento"), QStringLiteral("Protocolo"),
                                         QStringLiteral("Registrado em"), QStringLiteral("Criado em"),
                                         QStringLiteral("Último Email"), QStringLiteral("Qtde Campos Alteração")}));
        // Row 0 has no e-mail either, so it would be red if it were not selected; the selection's
        // white text has to take precedence.
        g->setFocusedRow(0);
        const QColor azul(10, 36, 106);
        EXPECT_EQ(g->cellStyle(0, email).textColor, QColor(Qt::white));
        EXPECT_EQ(g->cellStyle(0, email).background, azul);
        EXPECT_EQ(g->cellStyle(1, qtde).textColor, QColor(Qt::black));
        EXPECT_EQ(g->cellStyle(2, qtde).textColor, QColor(Qt::red));
        // what the grid paints: the selected row's background, and text pixels of the right colour
        ui::Application::instance().processMessages();
        // The viewport is grabbed, not the whole table, so that header and frame do not shift the
        // cell rectangles against the picture.
        const QImage shot = g->table()->viewport()->grab().toImage();
        const QRect sel = g->cellRect(0, email);
        // Sampled near the right edge at mid-height, to hit background rather than the text.
        EXPECT_EQ(shot.pixelColor(sel.right() - 2, sel.center().y()), azul);
        // Smoothed glyph edges blend with the background, so each channel may differ by up to 39.
        // For red ink (255, 0, 0), a pixel (230, 30, 30) matches, while black fails on red and
        // white fails on green and blue.
        const auto hasInk = [&](int row, const QColor& ink) {
            const QRect r = g->cellRect(row, g->columnByField(QStringLiteral("SEQUENCIAL_EVENTO")));
            for (int x = r.left(); x < r.right(); ++x)
                for (int y = r.top(); y < r.bottom(); ++y) {
                    const QColor p = shot.pixelColor(x, y);
                    if (std::abs(p.red() - ink.red()) < 40 && std::abs(p.green() - ink.green()) < 40
                        && std::abs(p.blue() - ink.blue()) < 40)
                        return true;
                }
            return false;
        };
        EXPECT_TRUE(hasInk(2, QColor(Qt::red)));
        // The counterpart on an e-mailed row: without it, a search that matched too freely would
        // pass unnoticed.
        EXPECT_FALSE(hasInk(1, QColor(Qt::red)));
        // Leaves a picture of the form in the build directory; the test fails if it cannot be
        // written.
        EXPECT_TRUE(l.grab().save(QStringLiteral(CTE_BINARY_DIR "/cce_register.png")));
        l.close();
    });
    short n = 0;
    w->gerenciarCCE(9081, n);
}

// Three fields are changed in the edit, but only the e-mail date and user may reach the table; the
// protocol must keep its stored number although the dataset was given 999.
TEST_F(CceTest, APostOfTheListWritesOnlyTheEmailColumnsAtOnce)
{
    addAuthorisedCte(9091);
    addLetter(91, 9091, 1);
    auto w = letters();
    session->modal.once<Letters>([&](Letters& l) {
        db::Query& q = *l.MainTable;
        q.edit();
        q.fieldByName(QStringLiteral("DATA_ULTIMO_EMAIL")).setValue(QDateTime(QDate(2026, 12, 9), QTime(14, 0)));
        q.fieldByName(QStringLiteral("USUARIO_ULTIMO_EMAIL")).setValue(QStringLiteral("OPERADOR"));
        q.fieldByName(QStringLiteral("NUMERO_PROTOCOLO")).setValue(QStringLiteral("999"));
        q.post();
        // A separate query reads the row while the form is still open, so the post must have
        // written it already and not be waiting for the close.
        EXPECT_EQ(value(QStringLiteral("SELECT to_char(data_ultimo_email, 'DD/MM/YYYY HH24:MI') || '|' ||"
                                       " usuario_ultimo_email || '|' || numero_protocolo FROM talmo_fis.cte_cce"
                                       " WHERE id_cte_cce = 91")),
                  QStringLiteral("09/12/2026 14:00|OPERADOR|150260000000091"));
        l.close();
    });
    short n = 0;
    w->gerenciarCCE(9091, n);
}

// "N" creates the component along with the form. "M" has none and is not asked for one here. Any
// other value in the table, the empty one included, gets none and aborts with a warning once the
// component is requested.
TEST_F(CceTest, OnlyTheFiscalComponentMessengerGetsAComponent)
{
    // Declared outside the loop so the folder exists for as long as the forms that use it; it is
    // deleted when the test ends.
    QTemporaryDir pasta;
    edoc::setPastaConfiguracaoComponentes(pasta.path());
    const struct {
        const char* mensageiro;
        bool componente;
    } casos[] = {{"N", true}, {"M", false}, {"X", false}, {"", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensageiro);
        if (&c != casos)
            restart();
        addAuthorisedCte(9101);
        auto w = letters(QString::fromLatin1(c.mensageiro));
        session->modal.once<Letters>([&](Letters& l) {
            EXPECT_EQ(l.componenteCriado() != nullptr, c.componente);
            if (c.componente) {
                // Asking for the component must return the one already created, not build a
                // second.
                EXPECT_EQ(&l.componenteCTe(), l.componenteCriado());
            } else if (*c.mensageiro != 'M') {
                // The empty messenger also comes here, because its first character is the
                // terminator and not 'M'.
                session->dialogs.answer(ui::mrOk);
                EXPECT_THROW(l.componenteCTe(), ui::Abort);
                ASSERT_EQ(session->dialogs.shown().size(), 1u);
                const auto& box = session->dialogs.shown().at(0);
                EXPECT_EQ(box.caption, QStringLiteral("Atenção"));
                EXPECT_TRUE(box.text.contains(QStringLiteral("A empresa 1 ")));
                EXPECT_TRUE(box.text.contains(QStringLiteral("Mensageiro")));
                // The rejected value is quoted in the message, so for the empty messenger a bare
                // pair of quotes is expected.
                EXPECT_TRUE(box.text.contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.mensageiro))));
            }
            l.close();
        });
        short n = 0;
        w->gerenciarCCE(9101, n);
    }
    // The folder was set through a free function and not on the form, so it is reset before the
    // temporary directory disappears.
    edoc::setPastaConfiguracaoComponentes({});
}

// The state outlives a form, so values from an earlier letter could pass for the current one. Both
// are given stale values before the form is built and must be gone when it is on screen.
TEST_F(CceTest, TheShowClearsTheProtocolAndTheEmailFlag)
{
    addAuthorisedCte(9111);
    cte::estadoCCe().protocolo = QStringLiteral("135260000000001");
    cte::estadoCCe().emailEnviado = true;
    auto w = letters();
    session->modal.once<Letters>([&](Letters& l) {
        EXPECT_TRUE(cte::estadoCCe().protocolo.isEmpty());
        // Read through the form's getter, while the flag was set directly in the shared state, so
        // the two must refer to the same value.
        EXPECT_FALSE(l.getcStatusEmail());
        l.close();
    });
    short n = 0;
    w->gerenciarCCE(9111, n);
}

} // namespace
