// The receivable-title list: what the callers' parameters and the search list, the computed amounts, the
// order marker, the grid's sorting, colours and ticks.
#include "frame/routines/conversion_error.h"
#include "platform/db/decimal.h"
#include "platform/db/params.h"
#include "platform/ui/application.h"
#include "platform/ui/check_box.h"
#include "platform/ui/color_names.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/finance_fixture.h"
#include "tests/support/test_database.h"
#include <QApplication>
#include <QDir>

namespace {

// Adds to the base fixture what the tests of this list share: the four-status rows, the search as
// one call and the reading of a bound parameter. The test cases pass the form in by reference, so
// each one creates its own and nothing of a search carries over to the next test.
class TituloListaTest : public TitulosTest {
protected:
    // Four titles of company 1, one per status: open not due, open overdue, settled overdue, settled not due.
    static void addQuatroSituacoes() { TitulosTest::addQuatroSituacoes(addTitulo, QStringLiteral("valor_recebido")); }

    // The search as the user runs it: field, operator and case chosen, text typed, every status ticked.
    static void pesquisa(finance::TF_Titulo_Receber_Novo& w, int campo, const QString& operador, int caixa,
                         const QString& texto)
    {
        // Only fills the controls; nothing is read until the click. Tests that must enter more,
        // such as the dates of a period, call preenchePesquisa themselves and click afterwards.
        preenchePesquisa(w, campo, operador, caixa, texto);
        // The handler is called directly, not through the button, so an exception it throws comes
        // out to the test, which EXPECT_THROW relies on further down.
        w.B_PesquisaClick();
    }

    static QVariant parametro(finance::TF_Titulo_Receber_Novo& w, const char* nome)
    {
        // Gives the value bound by the last search, so it must be read after pesquisa and before
        // the list is opened again.
        return w.Q_Titulo_Receber->paramByName(QLatin1String(nome)).value();
    }
};

} // namespace

// The flags, the field and operator choices, the query and the detail form must all be set by
// creation alone, before the form is shown or a list opened, since the handlers read them later.
TEST_F(TituloListaTest, CreatedHiddenEveryMemberReadLaterIsSet)
{
    auto w = novoRegistro();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->consulta);
    EXPECT_FALSE(w->vSelecao);
    EXPECT_FALSE(w->cte);
    EXPECT_EQ(w->ComboBox1->text(), QStringLiteral("Numero Titulo"));
    EXPECT_TRUE(w->ComboBox2->items().contains(QStringLiteral("=")));
    EXPECT_EQ(w->MainTable, w->Q_Titulo_Receber);
    // At creation the kept text and the query's text are the same; this is the starting point
    // before a search or a sort alters the query.
    EXPECT_EQ(w->sql_anterior, w->Q_Titulo_Receber->sqlText());
    EXPECT_EQ(w->DBLookupComboBox1->text(), QStringLiteral("<Todas>"));
    ASSERT_NE(w->F_Detalhe, nullptr);
    EXPECT_EQ(finance::F_Titulo_Receber_Novo_Detalhe, w->F_Detalhe);
    EXPECT_EQ(w->F_Detalhe->ownerForm(), w.get());
    // Destroying the form must take the detail form it owns with it and clear the global pointer,
    // or later code would reach a destroyed form. Nothing may use w after this line.
    w.reset();
    EXPECT_EQ(finance::F_Titulo_Receber_Novo_Detalhe, nullptr);
}

// Checks the eight combinations of the three status letters, each one three times: without a key,
// with key -1 and with the key of one title.
TEST_F(TituloListaTest, StatusParametersChooseTheBlocksAKeyListsThatTitleAloneMinusOneNothing)
{
    addQuatroSituacoes();
    auto w = novoRegistro();
    // The letters stand, in order, for open, settled and overdue. They do not simply add up: NSN
    // gives 23 and 24, NNS gives 22, yet NSS gives 22 and 23, because 24 is settled but not
    // overdue. NNN filters nothing and lists the same four titles as SSS.
    const struct {
        const char* flags;
        QSet<qint64> esperado;
    } casos[] = {
        {"SNN", {21}},     {"SSN", {21, 23, 24}}, {"SNS", {21, 22}},         {"NSN", {23, 24}},
        {"NSS", {22, 23}}, {"NNS", {22}},         {"SSS", {21, 22, 23, 24}}, {"NNN", {21, 22, 23, 24}},
    };
    for (const auto& c : casos) {
        const QByteArray f(c.flags);
        // Each mid() makes a temporary that lives until the end of the whole call, so the pointers
        // are good while abre runs and must not be kept beyond it.
        abre(*w, 0, 0, f.mid(0, 1).constData(), f.mid(1, 1).constData(), f.mid(2, 1).constData());
        EXPECT_EQ(chaveSet(*w), c.esperado) << c.flags;
        // Key -1 must win over the letters: even SSS and NNN, which list all four titles without a
        // key, come back empty.
        abre(*w, 0, -1, f.mid(0, 1).constData(), f.mid(1, 1).constData(), f.mid(2, 1).constData());
        EXPECT_TRUE(chaves(*w).isEmpty()) << c.flags << " with key -1";
        // A real key sets the status aside: title 23 is settled and overdue, and still is the one
        // row listed for SNN, which alone gives only 21.
        abre(*w, 1, 23, f.mid(0, 1).constData(), f.mid(1, 1).constData(), f.mid(2, 1).constData());
        EXPECT_EQ(chaves(*w), QList<qint64>{23}) << c.flags << " with key 23";
    }
}

// Company 0 means all the companies the user may see, not every company in the table. Titles 33 to
// 35 each lack one link and must stay out even with every status asked for.
TEST_F(TituloListaTest, AllCompaniesKeepThePermittedOnesTitlesWithoutCommitmentOrSpeciesAreNotListed)
{
    addTitulo(21);
    addTitulo(31, {{QStringLiteral("codigo_empresa"), QStringLiteral("2")},
                   {QStringLiteral("codigo_empresa_local"), QStringLiteral("2")}});
    // Company 3 is not among the permitted ones, so this title is missing both from the list of
    // all companies and when company 3 is asked for by number below.
    addTitulo(32, {{QStringLiteral("codigo_empresa"), QStringLiteral("3")},
                   {QStringLiteral("codigo_empresa_local"), QStringLiteral("3")}});
    addTitulo(33, {{QStringLiteral("codigo_empenho"), QStringLiteral("NULL")}});
    addTitulo(34, {{QStringLiteral("sequencial_especie_titulo"), QStringLiteral("NULL")}});
    // A title without its local company is left out in the same way as one without commitment or
    // species.
    addTitulo(35, {{QStringLiteral("codigo_empresa_local"), QStringLiteral("NULL")}});
    auto w = novoRegistro();
    abre(*w, 0, 0, "S", "S", "S");
    EXPECT_EQ(chaveSet(*w), (QSet<qint64>{21, 31}));
    abre(*w, 2, 0, "S", "S", "S");
    EXPECT_EQ(chaves(*w), QList<qint64>{31});
    abre(*w, 3, 0, "S", "S", "S");
    EXPECT_TRUE(chaves(*w).isEmpty());
    // The company choice reopens the list with the parameters it had.
    w->DBLookupComboBox1->setKeyValue(qint64(2));
    w->DBLookupComboBox1CloseUp();
    // The list was empty for company 3 just before, so title 31 can only come from the reopening.
    // ABERTO still being S shows that the choice changed the company and kept the status.
    EXPECT_EQ(chaves(*w), QList<qint64>{31});
    EXPECT_EQ(w->Q_Titulo_Receber->paramByName(QStringLiteral("ABERTO")).value().toString(), QStringLiteral("S"));
}

// The restriction hangs on the employee row of the session's database user. It applies when the
// flag is 0, when it is NULL and when the user has no employee row at all; only a row with the
// flag set lifts it.
TEST_F(TituloListaTest, AUserWhoMayNotSeeEveryTitleSeesOnlyThoseHeCreated)
{
    addTitulo(21);
    addTitulo(22, {{QStringLiteral("usuario_criacao"), QStringLiteral("'OUTRO USUARIO'")}});
    auto w = novoRegistro();
    abre(*w, 0, 0, "S", "S", "S");
    EXPECT_EQ(chaveSet(*w), (QSet<qint64>{21, 22}));
    // NULL is tried beside 0 because a plain SQL comparison with NULL is neither true nor false; a
    // missing permission must restrict just as a refused one does.
    for (const char* valor : {"0", "NULL"}) {
        exec(QStringLiteral(
                 "UPDATE talmo_rh.funcionario SET visualizar_titulo_receber = %1 WHERE codigo_funcionario = 990101")
                 .arg(QLatin1String(valor)));
        abre(*w, 0, 0, "S", "S", "S");
        EXPECT_EQ(chaves(*w), QList<qint64>{21}) << valor;
    }
    EXPECT_TRUE(finance::TF_Titulo_Receber_Novo::RestringeTitulosUsuario());
    // The flag goes back to 1 in the same statement that takes the row away from the session user,
    // so a restriction found now comes from the missing row and not from the flag.
    exec(QStringLiteral("UPDATE talmo_rh.funcionario SET username = 'NINGUEM', visualizar_titulo_receber = 1 "
                        "WHERE codigo_funcionario = 990101"));
    // The answer is kept in a variable so the user name is put back before the checks. The row
    // then has the right name and flag 1, which is why the last call must answer false.
    const bool semLinha = finance::TF_Titulo_Receber_Novo::RestringeTitulosUsuario();
    exec(QStringLiteral("UPDATE talmo_rh.funcionario SET username = session_user WHERE codigo_funcionario = 990101"));
    EXPECT_TRUE(semLinha);
    EXPECT_FALSE(finance::TF_Titulo_Receber_Novo::RestringeTitulosUsuario());
}

// Each case checks two things: the value bound to the parameter, which shows how the typed text
// was converted, and the titles found, which shows that the condition uses it.
TEST_F(TituloListaTest, TheSearchBindsTheTextByFieldOperatorAndCase)
{
    addTitulo(12, {{QStringLiteral("numero_titulo"), QStringLiteral("'NF-100/1'")},
                   {QStringLiteral("valor"), QStringLiteral("150.50")}});
    // One cent above title 12, so that the search for more than 150,50 tells them apart: 12 at
    // exactly 150.50 stays out and 13 at 150.51 comes in.
    addTitulo(13, {{QStringLiteral("numero_titulo"), QStringLiteral("'NF-200/1'")},
                   {QStringLiteral("valor"), QStringLiteral("150.51")},
                   {QStringLiteral("codigo_cliente"), QString::number(fin::kEmitente)},
                   {QStringLiteral("data_vencimento"), QStringLiteral("DATE '2031-05-20'")}});
    // The number is in small letters on purpose. The title number is compared with its case, so
    // %NF-% finds 12 and 13 only, while the same kind of text turned to lower case, nf-3%, finds
    // this one.
    addTitulo(14, {{QStringLiteral("numero_titulo"), QStringLiteral("'nf-300/2'")}});
    // With a slip, title 13 has the state Sim; 12 and 14 have none and are found as Não.
    exec(QStringLiteral(
        "INSERT INTO talmo_fin.titulo_receber_boleto (id_titulo_receber_boleto, sequencial_titulo_receber) "
        "VALUES (1, 13)"));
    auto w = novoRegistro();
    // Text is trimmed, put in the chosen case and given its wildcards: " nf-" with Contendo in
    // upper case becomes %NF-%. The slip state is the exception, where NAO becomes %Não% whatever
    // case is chosen. Numbers and dates are bound in their own types, and "sem numero" in field 14
    // becomes 0, which matches no title here, instead of raising an error.
    const struct {
        int campo;
        const char* operador;
        int caixa; // 0 upper, 1 lower, 2 as typed
        const char* texto;
        const char* parametro;
        QVariant valor;
        QSet<qint64> esperado;
    } casos[] = {
        {0, "Contendo", 0, " nf-", "NUMERO_TITULO", QStringLiteral("%NF-%"), {12, 13}},
        {0, "Iniciado", 1, "NF-3", "NUMERO_TITULO", QStringLiteral("nf-3%"), {14}},
        {0, "Finalizado", 2, "/1 ", "NUMERO_TITULO", QStringLiteral("%/1"), {12, 13}},
        {0, "=", 2, "nf-300/2", "NUMERO_TITULO", QStringLiteral("nf-300/2"), {14}},
        {0, "<>", 0, "nf-100/1", "NUMERO_TITULO", QStringLiteral("NF-100/1"), {13, 14}},
        {4, "=", 0, "emitente de titulos ltda", "FAVORECIDO", QStringLiteral("EMITENTE DE TITULOS LTDA"), {13}},
        {5, "Iniciado", 0, "boa", "NOME_FANTAZIA", QStringLiteral("BOA%"), {12, 14}},
        {15, "Contendo", 2, "7003", "CODIGO_CLIENTE", QStringLiteral("%7003%"), {13}},
        {20, "Contendo", 0, "NAO", "GERADO", QStringLiteral("%Não%"), {12, 14}},
        {20, "=", 0, "sim", "GERADO", QStringLiteral("Sim"), {13}},
        {1, "=", 0, "12", "CHAVE", QVariant::fromValue(db::Decimal(12)), {12}},
        {1, ">=", 0, "13", "CHAVE", QVariant::fromValue(db::Decimal(13)), {13, 14}},
        {11, ">", 0, "150,50", "VALOR", QVariant::fromValue(db::Decimal::fromUnits(15050, 2)), {13}},
        {8, "=", 0, "20/05/2031", "DATA_VENCIMENTO", QDateTime(QDate(2031, 5, 20), QTime(0, 0)), {13}},
        {14, "=", 0, "sem numero", "BORDERO", qint64(0), {}},
    };
    for (const auto& c : casos) {
        pesquisa(*w, c.campo, QString::fromUtf8(c.operador), c.caixa, QString::fromUtf8(c.texto));
        const QVariant v = parametro(*w, c.parametro);
        // Decimals are taken out of the variants so that Decimal's own equality decides; the other
        // values are compared as variants.
        if (c.valor.metaType() == QMetaType::fromType<db::Decimal>())
            EXPECT_EQ(v.value<db::Decimal>(), c.valor.value<db::Decimal>()) << c.campo << " " << c.texto;
        else
            EXPECT_EQ(v, c.valor) << c.campo << " " << c.texto;
        EXPECT_EQ(chaveSet(*w), c.esperado) << c.campo << " " << c.operador << " " << c.texto;
    }
}

// Entry 21 is the one field searched by two dates instead of a text, so choosing it swaps the text
// box for the period panel, and leaving it must swap them back.
TEST_F(TituloListaTest, ThePeriodSearchTakesTheTwoDatesAndHidesTheSearchText)
{
    addTitulo(12, {{QStringLiteral("data_vencimento"), QStringLiteral("DATE '2031-05-20'")}});
    addTitulo(13, {{QStringLiteral("data_vencimento"), QStringLiteral("DATE '2031-06-20'")}});
    auto w = novoRegistro();
    w->ComboBox1->setItemIndex(21);
    w->ComboBox1Change();
    EXPECT_EQ(w->ComboBox2->items(), QStringList{QStringLiteral("Entre")});
    EXPECT_FALSE(w->Word_Search->visible());
    EXPECT_TRUE(w->pnlPeriodo->visible());
    EXPECT_EQ(w->edtDataInicial->date(), tests::serverToday());
    w->edtDataInicial->setDate(QDate(2031, 5, 1));
    w->edtDataFinal->setDate(QDate(2031, 5, 31));
    // The other two statuses are ticked as well, so only the period can keep title 13 out: its due
    // date, 20 June 2031, lies after the final date of 31 May.
    w->CheckBox2->setChecked(true);
    w->CheckBox3->setChecked(true);
    w->B_PesquisaClick();
    EXPECT_EQ(chaves(*w), QList<qint64>{12});
    // The final date is bound as a date and time at midnight, as the due date is in the
    // single-date search.
    EXPECT_EQ(parametro(*w, "DATA_FINAL"), QDateTime(QDate(2031, 5, 31), QTime(0, 0)));
    // Going back to a text field must also replace the operator list; Entre means nothing for the
    // title number, so Contendo becomes the choice again.
    w->ComboBox1->setItemIndex(0);
    w->ComboBox1Change();
    EXPECT_TRUE(w->Word_Search->visible());
    EXPECT_FALSE(w->pnlPeriodo->visible());
    EXPECT_EQ(w->ComboBox2->text(), QStringLiteral("Contendo"));
}

// Conditions must not pile up from one search to the next. If the condition on B-1 were still
// there, the third search, for keys below 13, would find nothing, since title 12 is numbered A-1.
TEST_F(TituloListaTest, EverySearchStartsFromTheDesignedTextAndTypedValuesNeverChangeTheSql)
{
    addTitulo(12, {{QStringLiteral("numero_titulo"), QStringLiteral("'A-1'")}});
    addTitulo(13, {{QStringLiteral("numero_titulo"), QStringLiteral("'B-1'")}});
    auto w = novoRegistro();
    pesquisa(*w, 0, QStringLiteral("Contendo"), 0, QStringLiteral("A-"));
    EXPECT_EQ(chaves(*w), QList<qint64>{12});
    pesquisa(*w, 0, QStringLiteral("="), 0, QStringLiteral("B-1"));
    EXPECT_EQ(chaves(*w), QList<qint64>{13});
    pesquisa(*w, 1, QStringLiteral("<"), 0, QStringLiteral("13"));
    EXPECT_EQ(chaves(*w), QList<qint64>{12});
    // The quotes in these texts would end a literal if the text were pasted into the statement.
    // Bound as a value, each is just a title number nobody has: the query opens, lists nothing,
    // and its SQL does not contain what was typed.
    for (const char* texto : {"x' OR 1=1 --", "%' OR '1'='1"}) {
        pesquisa(*w, 0, QStringLiteral("="), 2, QString::fromUtf8(texto));
        EXPECT_TRUE(w->Q_Titulo_Receber->active());
        EXPECT_TRUE(chaves(*w).isEmpty()) << texto;
        EXPECT_FALSE(w->Q_Titulo_Receber->sqlText().contains(QStringLiteral("1=1"))) << texto;
    }
    // An empty text with Contendo is no filter: both titles are listed, also right after searches
    // that found nothing.
    pesquisa(*w, 0, QStringLiteral("Contendo"), 0, QString());
    EXPECT_EQ(chaveSet(*w), (QSet<qint64>{12, 13}));
}

// A text that cannot be converted must not leave the previous rows on the screen as if they
// answered the new search: the query stays closed and the error goes to the caller.
TEST_F(TituloListaTest, ATextThatIsNoNumberOrDateStopsTheOpeningWithAConversionError)
{
    addTitulo(12);
    auto w = novoRegistro();
    // A word for a whole number, a letter after a digit, a number with two decimal commas, and a
    // date written correctly that is not in the calendar.
    const struct {
        int campo;
        const char* texto;
    } casos[] = {{1, "doze"}, {6, "1o"}, {11, "1,2,3"}, {7, "31/02/2024"}};
    for (const auto& c : casos) {
        // A good search first, so the query is open; finding it closed afterwards is then the work
        // of the failed search, in every pass.
        pesquisa(*w, 0, QStringLiteral("Contendo"), 0, QString());
        ASSERT_TRUE(w->Q_Titulo_Receber->active());
        w->ComboBox1->setItemIndex(c.campo);
        w->ComboBox1Change();
        w->Word_Search->setText(QString::fromUtf8(c.texto));
        EXPECT_THROW(w->B_PesquisaClick(), frame::ConversionError) << c.texto;
        EXPECT_FALSE(w->Q_Titulo_Receber->active()) << c.texto;
        // The wait cursor must be gone even when the search ends by an exception, or the
        // application would go on looking busy.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.texto;
    }
    // Through the button, as the user presses it, the error reaches the error handler.
    session->errorsExpected = true;
    // The last case of the loop is still in the controls, so the click repeats the search for
    // 31/02/2024 and the message must quote that text. dispatch takes the exception to the handler
    // instead of letting it reach the test.
    ui::Application::instance().dispatch([&w] { w->B_Pesquisa->click(); });
    ASSERT_EQ(session->errors.size(), 1);
    EXPECT_TRUE(session->errors.front().contains(QStringLiteral("31/02/2024")));
}

// The marker is the place where a sort order goes into the text, so it must be there whatever the
// statement looked like before. This is a plain function on strings; the test needs neither
// fixture nor database.
TEST(MarcaOrdenacao, PutsTheMarkerBackKeepingTheTailAfterTheSubselect)
{
    // A text that has the marker is returned unchanged, and one without any order gets it on a new
    // line at the end. Otherwise the order is cut out and the marker takes its place, whatever the
    // case of ORDER BY. When the order stands inside a subselect, the cut stops at its closing
    // bracket: in the fifth case ") X WHERE A > 1" survives after the marker. The expected blanks
    // and line breaks are exact.
    const struct {
        const char* sql;
        const char* esperado;
    } casos[] = {
        {"SELECT * FROM T\n/*ORDENACAO*/", "SELECT * FROM T\n/*ORDENACAO*/"},
        {"SELECT * FROM T", "SELECT * FROM T\n/*ORDENACAO*/"},
        {"SELECT * FROM T\n ORDER BY CHAVE ASC  ", "SELECT * FROM T\n \n\n/*ORDENACAO*/"},
        {"SELECT * FROM T order by 1", "SELECT * FROM T \n\n/*ORDENACAO*/"},
        {"SELECT * FROM (SELECT A FROM T ORDER BY A) X WHERE A > 1",
         "SELECT * FROM (SELECT A FROM T \n\n/*ORDENACAO*/\n\n) X WHERE A > 1"},
        {"SELECT * FROM (SELECT A FROM T) X", "SELECT * FROM (SELECT A FROM T) X\n/*ORDENACAO*/"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(finance::MarcaOrdenacao(QString::fromUtf8(c.sql)), QString::fromUtf8(c.esperado)) << c.sql;
}

// The state is matched whatever its case and with or without the tilde, and comes out in the
// spelling the list shows. A text that is neither yes nor no passes through unchanged, so part of
// a word can still be searched for.
TEST(PesquisaTitulos, NormalisesTheSlipStateAndListsTheOperatorsOfEachField)
{
    EXPECT_EQ(finance::NormalizaBoletoGerado(QStringLiteral("SIM")), QStringLiteral("Sim"));
    EXPECT_EQ(finance::NormalizaBoletoGerado(QStringLiteral("NÃO")), QStringLiteral("Não"));
    EXPECT_EQ(finance::NormalizaBoletoGerado(QStringLiteral("Nao")), QStringLiteral("Não"));
    EXPECT_EQ(finance::NormalizaBoletoGerado(QStringLiteral("talvez")), QStringLiteral("talvez"));
    const QStringList comparacao{"=", "<", "<=", ">", ">=", "<>"};
    // These fields are compared as numbers or dates, so the three text operators are not offered.
    // Together with the next list this covers entries 0 to 20; entry 21, the period, has only
    // Entre.
    for (int campo : {1, 6, 7, 8, 9, 10, 11, 14, 17})
        EXPECT_EQ(finance::OperadoresCampo(campo), comparacao) << campo;
    for (int campo : {0, 2, 3, 4, 5, 12, 13, 15, 16, 18, 19, 20})
        EXPECT_EQ(finance::OperadoresCampo(campo), QStringList({"Contendo", "Iniciado", "Finalizado"}) + comparacao)
            << campo;
    // The fields are known by their position everywhere, in the form and in these tests, so a new
    // entry anywhere but at the end would shift the meaning of every number after it.
    EXPECT_EQ(finance::CamposPesquisa().size(), 22);
    EXPECT_EQ(finance::CamposPesquisa().value(13), QStringLiteral("Conta Contabil - Empenho"));
}

// The same two amounts, 1000.10 and 333.33 settled, are held in three currencies, so the
// differences between the rows come only from the index.
TEST_F(TituloListaTest, AmountsAreExactInTheNationalCurrencyAnIndexAndAForeignCurrency)
{
    const QMap<QString, QString> valores{{QStringLiteral("valor"), QStringLiteral("1000.10")},
                                         {QStringLiteral("valor_recebido"), QStringLiteral("333.33")}};
    QMap<QString, QString> igpm = valores, dolar = valores;
    igpm[QStringLiteral("codigo_indice")] = QString::number(fin::kIndiceIgpm);
    dolar[QStringLiteral("codigo_indice")] = QString::number(fin::kIndiceDolar);
    addTitulo(51, valores);
    addTitulo(52, igpm);
    addTitulo(53, dolar);
    auto w = novoRegistro();
    abre(*w, 0, 0, "S", "S", "S");
    db::Query& q = *w->Q_Titulo_Receber;
    // Moves the query to the title before reading. The checks further down that call q.fieldByName
    // directly therefore read the row of the last dec call, and their order matters.
    const auto dec = [&q](qint64 chave, const char* campo) {
        EXPECT_TRUE(q.locate(QStringLiteral("CHAVE"), chave));
        return q.fieldByName(QLatin1String(campo)).asDecimal();
    };
    // The expected amounts are parsed from text, not written as floating-point numbers, so no
    // binary rounding enters the comparison.
    const auto d = [](const char* texto) {
        db::Decimal v;
        EXPECT_TRUE(db::Decimal::parse(QString::fromLatin1(texto), v)) << texto;
        return v;
    };
    // 1000.10 less 333.33 is 666.77. In the national currency the rate is 1, so the open, updated,
    // dollar and net amounts are all the same.
    EXPECT_EQ(dec(51, "VALOR_ABERTO"), d("666.77"));
    EXPECT_EQ(dec(51, "VALOR_ATUALIZADO"), d("666.77"));
    EXPECT_EQ(dec(51, "VALOR_ABERTO_DOLAR"), d("666.77"));
    EXPECT_EQ(dec(51, "VALOR_LIQUIDO"), d("666.77"));
    EXPECT_EQ(dec(51, "VALOR_RECEBIDO_GRID"), d("333.33"));
    EXPECT_EQ(dec(51, "VALOR_CONVERTIDO"), d("1000.10"));
    EXPECT_EQ(dec(51, "VALOR_CANCELADO"), d("0"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR_ABERTO")).displayText(), QStringLiteral("666,77"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("CIFRA_MOEDA_NACIONAL")).asString(), QStringLiteral("R$"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("COTACAO_DIA")).asString(),
              tests::serverToday().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - 1,00000"));
    // An index that is no currency: (value less settled) at today's rate 2.5.
    EXPECT_EQ(dec(52, "VALOR_ABERTO"), d("1666.925"));
    // 666.77 times 2.5 is 1666.925; the third decimal must be kept in the value. For the full
    // amount, 1000.10 times 2.5 is 2500.25.
    EXPECT_EQ(dec(52, "VALOR_ATUALIZADO"), d("1666.925"));
    EXPECT_EQ(dec(52, "VALOR_ABERTO_DOLAR"), d("666.77"));
    EXPECT_EQ(dec(52, "VALOR_CONVERTIDO"), d("2500.25"));
    EXPECT_EQ(dec(52, "VALOR_TOTAL_CONVERTIDO"), d("1000.10"));
    // Rounding happens only in the text shown: the value stays 1666.925 and the grid displays
    // 1.666,93.
    EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR_ABERTO")).displayText(), QStringLiteral("1.666,93"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("COTACAO_EMISSAO")).asString(),
              tests::serverToday().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - 2,50000"));
    // The foreign currency: its open value from the server, in dollars at the emission's rate 5.
    EXPECT_EQ(dec(53, "VALOR_ABERTO"), d("666.77"));
    // 666.77 divided by 5 is 133.354, and below 1000.10 times 5 is 5000.50: the open amount is
    // divided by the rate, the title's value multiplied by it.
    EXPECT_EQ(dec(53, "VALOR_ABERTO_DOLAR"), d("133.354"));
    EXPECT_EQ(dec(53, "VALOR_CONVERTIDO"), d("5000.50"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR_CAMBIO")).displayText(), QStringLiteral("5,0000"));
}

// OrdenacaoCxGrid holds the order that the next opening puts into the query. It changes when a
// column is sorted and stays when sorting is cleared, so the list always has a defined order after
// the first sort.
TEST_F(TituloListaTest, ASortBuildsTheOrderClearingTheSortKeepsTheLast)
{
    addTitulo(12, {{QStringLiteral("numero_titulo"), QStringLiteral("'B'")}});
    addTitulo(13, {{QStringLiteral("numero_titulo"), QStringLiteral("'C'")}});
    addTitulo(14, {{QStringLiteral("numero_titulo"), QStringLiteral("'A'")}});
    auto w = novoRegistro();
    abre(*w, 0, 0, "S", "S", "S");
    ui::GridColumn* numero = w->view_TituloReceber->columnByField(QStringLiteral("NUMERO_TITULO"));
    ui::GridColumn* valor = w->view_TituloReceber->columnByField(QStringLiteral("VALOR"));
    // The numbers are B, C and A for 12, 13 and 14, so rising order is 14, 12, 13, which differs
    // from the order of the keys both ways round.
    w->view_TituloReceberTitleClick(*numero);
    EXPECT_EQ(w->OrdenacaoCxGrid, QStringLiteral("NUMERO_TITULO ASC"));
    EXPECT_EQ(chaves(*w), (QList<qint64>{14, 12, 13}));
    w->view_TituloReceberTitleClick(*numero);
    // The blank after DESC is part of the kept text, and the comparison is exact.
    EXPECT_EQ(w->OrdenacaoCxGrid, QStringLiteral("NUMERO_TITULO DESC "));
    EXPECT_EQ(chaves(*w), (QList<qint64>{13, 12, 14}));
    // Another column, then none: the last order stays.
    valor->setSortOrder(ui::SortOrder::Ascending);
    w->view_TituloReceberSortingChanged();
    EXPECT_EQ(w->OrdenacaoCxGrid, QStringLiteral("VALOR ASC"));
    // Two clicks, rising and then falling, bring the falling order back after the sort by VALOR,
    // so the next step has a known last order to keep.
    w->view_TituloReceberTitleClick(*numero);
    w->view_TituloReceberTitleClick(*numero);
    valor->setSortOrder(ui::SortOrder::None);
    numero->setSortOrder(ui::SortOrder::None);
    w->view_TituloReceberSortingChanged();
    EXPECT_EQ(w->OrdenacaoCxGrid, QStringLiteral("NUMERO_TITULO DESC "));
    EXPECT_EQ(chaves(*w), (QList<qint64>{13, 12, 14}));
    // Callers opening it again keep the order.
    abre(*w, 1, 0, "S", "S", "S");
    EXPECT_EQ(chaves(*w), (QList<qint64>{13, 12, 14}));
    // The tick column does not sort.
    w->view_TituloReceberTitleClick(*w->view_TituloReceberCheck);
    EXPECT_EQ(w->OrdenacaoCxGrid, QStringLiteral("NUMERO_TITULO DESC "));
}

TEST_F(TituloListaTest, OpenTitlesAreRedWhenOverdueBlueOtherwiseSettledOnesBlackSelectedWhiteOnNavy)
{
    addQuatroSituacoes();
    auto w = novoRegistro();
    abre(*w, 0, 0, "S", "S", "S");
    ui::GridView* g = w->view_TituloReceber;
    ui::GridColumn* numero = g->columnByField(QStringLiteral("NUMERO_TITULO"));
    // The row is looked up by key at each use, because the position of a title depends on the
    // order the list was read in.
    const auto linha = [&](qint64 chave) { return int(chaves(*w).indexOf(chave)); };
    g->clearSelection();
    // The focused row takes the selection colours whatever its status, so the focus goes to 24 and
    // leaves the other three rows with the colours of their own status.
    g->setFocusedRow(linha(24));
    EXPECT_EQ(g->cellStyle(linha(21), numero).textColor, QColor(Qt::blue));
    EXPECT_EQ(g->cellStyle(linha(22), numero).textColor, QColor(Qt::red));
    EXPECT_EQ(g->cellStyle(linha(23), numero).textColor, QColor(Qt::black));
    const ui::CellDraw selecionada = g->cellStyle(linha(24), numero);
    EXPECT_EQ(selecionada.textColor, QColor(Qt::white));
    EXPECT_EQ(selecionada.background, ui::colorFromName(QStringLiteral("clNavy")));
}

// A new slip is a ticked title that has no slip yet. Title 13 has one, so it counts among the
// ticked titles but never among the new slips.
TEST_F(TituloListaTest, TicksAreSetForAllInvertedAndCountedWithTheNewSlips)
{
    addTitulo(12);
    addTitulo(13);
    addTitulo(14);
    exec(QStringLiteral(
        "INSERT INTO talmo_fin.titulo_receber_boleto (id_titulo_receber_boleto, sequencial_titulo_receber) "
        "VALUES (1, 13)"));
    auto w = novoRegistro();
    abre(*w, 0, 0, "S", "S", "S");
    ui::GridView* g = w->view_TituloReceber;
    EXPECT_EQ(w->QuantidadeTitulosMarcados(), 0);
    // Ticks 13 alone: one title, no new slip. Inverting leaves 12 and 14, both without a slip,
    // hence two and two; with all ticked it is three titles and still two new slips.
    g->toggleCheck(int(chaves(*w).indexOf(13)), w->view_TituloReceberCheck);
    EXPECT_EQ(w->QuantidadeTitulosMarcados(), 1);
    EXPECT_EQ(w->QuantidadeBoletosNovos(), 0);
    w->InverteSelecaoTitulos();
    EXPECT_EQ(w->QuantidadeTitulosMarcados(), 2);
    EXPECT_EQ(w->QuantidadeBoletosNovos(), 2);
    w->btnSelecionarTodos->click();
    EXPECT_EQ(w->QuantidadeTitulosMarcados(), 3);
    EXPECT_EQ(w->QuantidadeBoletosNovos(), 2);
    w->btnDesmarcarTodos->click();
    EXPECT_EQ(w->QuantidadeTitulosMarcados(), 0);
    w->btnInverterSelecao->click();
    EXPECT_EQ(w->QuantidadeTitulosMarcados(), 3);
    EXPECT_FALSE(w->vSelecao);
    // Ticking is no edit of the titles: whatever the user marks, the query must have nothing
    // waiting to be saved.
    EXPECT_FALSE(w->Q_Titulo_Receber->updatesPending());
    // The slip state of the titles.
    EXPECT_EQ(g->rowValue(int(chaves(*w).indexOf(13)), QStringLiteral("GERADO")).toString(), QStringLiteral("Sim"));
    EXPECT_EQ(g->rowValue(int(chaves(*w).indexOf(12)), QStringLiteral("GERADO")).toString(), QStringLiteral("Não"));
    // Title 13 now has a slip and an inconsistency, 12 an inconsistency without a slip, and 14
    // neither. The inconsistency outweighs the slip, so 13 goes from Sim to Não, and the button is
    // offered for 12 but not for 14. The rows were read before this, so the list is opened again.
    exec(QStringLiteral("INSERT INTO talmo_fin.titulo_receb_inconsistencia (id_titulo_receb_inconsistencia, "
                        "sequencial_titulo_receber, mensagem) VALUES (1, 13, 'x'), (2, 12, 'y')"));
    abre(*w, 0, 0, "S", "S", "S");
    EXPECT_EQ(g->rowValue(int(chaves(*w).indexOf(13)), QStringLiteral("GERADO")).toString(), QStringLiteral("Não"));
    EXPECT_TRUE(w->GeradoComBotao(int(chaves(*w).indexOf(12))));
    EXPECT_FALSE(w->GeradoComBotao(int(chaves(*w).indexOf(14))));
}

// Unticking the last ticked box ticks another one: the second when the first is cleared, the first
// when the second or third is. No handler is called here, as setChecked itself sets this off.
TEST_F(TituloListaTest, StatusBoxesNeverStayAllUnticked)
{
    auto w = novoRegistro();
    ASSERT_TRUE(w->CheckBox1->checked() && !w->CheckBox2->checked() && !w->CheckBox3->checked());
    w->CheckBox1->setChecked(false);
    EXPECT_TRUE(w->CheckBox2->checked());
    w->CheckBox2->setChecked(false);
    EXPECT_TRUE(w->CheckBox1->checked());
    w->CheckBox3->setChecked(true);
    // The third box is still ticked, so the first may be cleared and stays so; the replacement
    // happens only when nothing would remain.
    w->CheckBox1->setChecked(false);
    EXPECT_FALSE(w->CheckBox1->checked());
    w->CheckBox3->setChecked(false);
    EXPECT_TRUE(w->CheckBox1->checked());
    EXPECT_FALSE(w->CheckBox2->checked());
}

// Runs the register as the user sees it, with the form really shown and drawn, to catch what the
// checks on single cells cannot: that the colours reach the screen.
TEST_F(TituloListaTest, TheRegisterShownListsTheOpenTitlesAndLooksLikeIt)
{
    addQuatroSituacoes();
    addTitulo(25, {{QStringLiteral("numero_titulo"), QStringLiteral("'CTE-555-1'")},
                   {QStringLiteral("valor"), QStringLiteral("2345.67")},
                   {QStringLiteral("codigo_indice"), QString::number(fin::kIndiceDolar)}});
    auto w = novoRegistro();
    ui::testing::activate(*w);
    EXPECT_EQ(w->caption(), QStringLiteral("Títulos a Receber"));
    EXPECT_EQ(w->ComboBox2->text(), QStringLiteral("Contendo"));
    // "Abertos" alone: open titles not yet due.
    EXPECT_EQ(chaveSet(*w), (QSet<qint64>{21, 25}));
    EXPECT_EQ(w->view_TituloReceberEmpenho->caption(), QStringLiteral("Empenho"));
    EXPECT_TRUE(w->B_Novo->enabled());
    w->CheckBox3->setChecked(true);
    w->B_Pesquisa->click();
    EXPECT_EQ(chaveSet(*w), (QSet<qint64>{21, 22, 25}));
    // The current row is drawn white on navy: keep it off the overdue one.
    w->view_TituloReceber->clearSelection();
    // Row 21 gives up its own blue to the selection, so the blue counted below comes from title 25
    // and the red from 22.
    w->view_TituloReceber->setFocusedRow(int(chaves(*w).indexOf(21)));
    const QString png = QDir::temp().filePath(QStringLiteral("titulos_a_receber.png"));
    const QImage imagem = ui::testing::grab(w.get(), png);
    EXPECT_FALSE(ui::testing::isBlank(imagem));
    // Text pixels of the rows: blue for the open ones, red for the overdue one.
    QHash<QRgb, int> pixels;
    // The mask drops the alpha byte, leaving red, green and blue. Only pixels of the pure colour
    // are counted, since smoothed edges of the letters have mixed ones; the limits below are
    // therefore low.
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x)
            ++pixels[imagem.pixel(x, y) & 0xFFFFFF];
    EXPECT_GT(pixels.value(0x0000FF), 50) << png.toStdString();
    EXPECT_GT(pixels.value(0xFF0000), 20) << png.toStdString();
}

namespace {

// Every row the list reads, part by part as the grid scrolls: key → each field's name and text, by name.
QMap<qint64, QStringList> linhasLidas(db::Query& q, int* partes)
{
    *partes = 1;
    // The count starts at 1 because opening the query has already read the first part. Everything
    // must be fetched before the walk below, which goes only over the rows already read.
    while (!q.allFetched()) {
        q.fetchMore(db::Query::kFirstRows);
        ++*partes;
    }
    QMap<qint64, QStringList> linhas;
    for (q.first(); !q.eof(); q.next()) {
        QStringList campos;
        for (const db::Field* f : q.fields())
            campos << f->fieldName().toUpper() + u'=' + (f->isNull() ? QStringLiteral("<null>") : f->asString());
        // Sorted by name, so two statements that give the same fields in a different order compare
        // equal. The <null> text above keeps a null apart from an empty string.
        campos.sort();
        linhas.insert(q.fieldByName(QStringLiteral("CHAVE")).asLargeInt(), campos);
    }
    return linhas;
}

} // namespace

// Runs every search twice, once by parts and once as a single statement, and demands the same keys
// with the same values, so the faster reading can be changed without the list showing anything
// different.
TEST_F(TituloListaTest, TheKeysCursorWithEachPartsValuesReadsTheRowsAndValuesOfTheWholeList)
{
    // 260 titles: two clients, due dates over two months around the server's day, a third settled, some in
    // dollars, some with an agent; exit notes related to a few, slips and inconsistencies on others
    exec(QStringLiteral(R"SQL(
INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_empresa_local, codigo_cliente,
  codigo_empenho, sequencial_especie_titulo, numero_titulo, valor, valor_recebido, codigo_indice, data_emissao,
  data_vencimento, data_vencimento_original, origem, manual, codigo_representante, data_baixa, multa, mora_diaria)
SELECT 1000 + g, 1, 1, CASE WHEN g % 2 = 0 THEN %1 ELSE %2 END, %3, %4, 'P-' || g, 100 + g % 37 + (g % 10) / 10.0,
       CASE WHEN g % 3 = 0 THEN 100 + g % 37 ELSE 0 END, CASE WHEN g % 7 = 0 THEN %5 ELSE %6 END,
       current_date - 40 + g % 30, current_date - 30 + g % 60, current_date - 30 + g % 60, 'D', 1,
       CASE WHEN g % 5 = 0 THEN %7 END, CASE WHEN g % 3 = 0 THEN current_date - g % 20 END, 2, 0.1
  FROM generate_series(1, 260) g;
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, nota_saida) VALUES (9101, 77001), (9102, 77002), (9103, 77003)
    ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.relacionamento_titulo_receber (id_relacionamento_titulo_receb, sequencial_titulo_receber,
  sequencial_nota_saida) VALUES (9101, 1001, 9101), (9102, 1002, 9102), (9103, 1003, 9103), (9104, 1003, 9101);
INSERT INTO talmo_fin.titulo_receber_boleto (id_titulo_receber_boleto, sequencial_titulo_receber)
SELECT 9100 + g, 1000 + g FROM generate_series(1, 20) g;
INSERT INTO talmo_fin.titulo_receb_inconsistencia (id_titulo_receb_inconsistencia, sequencial_titulo_receber)
SELECT 9100 + g, 1000 + g FROM generate_series(15, 25) g;
)SQL")
             .arg(fin::kCliente)
             .arg(fin::kEmitente)
             .arg(fin::kEmpenhoReceita)
             .arg(fin::kEspecie10)
             .arg(fin::kIndiceDolar)
             .arg(fin::kIndiceReal)
             .arg(fin::kAgente));
    // The server's date is used, not the machine's, because the rows are built from current_date.
    // Due dates run over 60 days, so the one five days ahead falls on g = 35, 95, 155 and 215: the
    // four titles expected.
    const QString dia = value(QStringLiteral("SELECT to_char(current_date + 5, 'DD/MM/YYYY')"));
    const QString agente =
        value(QStringLiteral("SELECT razao_social FROM talmo_fin.representante WHERE codigo_representante = %1")
                  .arg(fin::kAgente));
    auto w = novoRegistro();
    db::Query& q = *w->Q_Titulo_Receber;
    // Without this the comparison would set the whole list against itself and prove nothing.
    ASSERT_TRUE(q.hasPageValues());
    const struct {
        int campo;
        const char* operador;
        QString texto;
        // A lower limit, so that two equally empty results cannot pass. Slips are on 1 to 20 and
        // inconsistencies on 15 to 25, which leaves 1 to 14 as Sim. Title 1003 is related to notes
        // 77003 and 77001 but counts by the first relation, so 77001 finds only 1001. Every fifth
        // title has the agent: 52 of 260.
        int linhas; // at least
    } casos[] = {
        {0, "Contendo", QString(), 260},                                   // every title
        {4, "Iniciado", QStringLiteral("emitente"), 130},                  // client name
        {5, "Contendo", QStringLiteral("boa"), 1},                         // trade name
        {8, "=", dia, 4},                                                  // due date
        {20, "=", QStringLiteral("sim"), 14},                              // slip state
        {20, "Contendo", QStringLiteral("nao"), 240},
        {6, "=", QStringLiteral("77001"), 1},                              // exit note: the first relation only
        {6, ">=", QStringLiteral("77002"), 2},
        {12, "=", agente, 52},                                             // agent
        {21, "Entre", QString(), 40},                                      // due period
    };
    const QDate hoje = tests::serverToday();
    for (const auto& c : casos) {
        // One lambda for both readings, so they get exactly the same input. The dates are entered
        // after the field is chosen and before the click that binds them.
        const auto busca = [&] {
            preenchePesquisa(*w, c.campo, QString::fromUtf8(c.operador), 0, c.texto);
            if (c.campo == 21) {
                w->edtDataInicial->setDate(hoje.addDays(-10));
                w->edtDataFinal->setDate(hoje.addDays(10));
            }
            w->B_PesquisaClick();
        };
        busca();
        int partes = 0;
        const QMap<qint64, QStringList> emPartes = linhasLidas(q, &partes);
        EXPECT_GE(emPartes.size(), c.linhas) << c.campo << " " << qPrintable(c.texto);
        if (emPartes.size() > db::Query::kFirstRows)
            EXPECT_GT(partes, 1) << c.campo;
        // the whole list in one statement, as it was read before
        w->leListaInteira(true);
        // The switch works on the next opening, so the search is run again; it is put back
        // afterwards so that the next case starts by parts.
        busca();
        const QMap<qint64, QStringList> inteira = linhasLidas(q, &partes);
        w->leListaInteira(false);
        // The keys are compared first and stop the test if they differ; comparing values row by
        // row would only repeat the same difference many times.
        ASSERT_EQ(emPartes.keys(), inteira.keys()) << c.campo << " " << qPrintable(c.texto);
        for (auto it = inteira.begin(); it != inteira.end(); ++it)
            EXPECT_EQ(emPartes.value(it.key()), it.value()) << c.campo << " key " << it.key();
    }
    // an order on a computed column reads the list whole; the next search keeps it, an own column's order
    // goes back to the keys and their parts' values
    preenchePesquisa(*w, 0, QStringLiteral("Contendo"), 0, QString());
    w->B_PesquisaClick();
    // Clicks the title of the column as the user would, so a second call for the same field turns
    // its order round.
    const auto ordena = [&](const char* campo) {
        for (int i = 0; i < w->view_TituloReceber->columnCount(); ++i)
            if (w->view_TituloReceber->column(i)->fieldName() == QLatin1String(campo))
                w->view_TituloReceberTitleClick(*w->view_TituloReceber->column(i));
    };
    ordena("FAVORECIDO");
    // A computed value is not known while only keys are read, so the database must work it out for
    // every title before it can order by it.
    EXPECT_FALSE(q.hasPageValues());
    EXPECT_TRUE(w->OrdenacaoCxGrid.startsWith(QStringLiteral("FAVORECIDO"))) << qPrintable(w->OrdenacaoCxGrid);
    w->B_PesquisaClick();
    EXPECT_EQ(q.recordCount(), 260);
    ordena("FAVORECIDO");
    // DATA_VENCIMENTO is a column of the title's own table, so the keys can be ordered by it and
    // reading by parts is possible again.
    ordena("DATA_VENCIMENTO");
    EXPECT_TRUE(q.hasPageValues()) << qPrintable(w->OrdenacaoCxGrid);
    EXPECT_EQ(q.recordCount(), 260);
}
