/*
 * Tests the filter window whose criterion is free text: a typed condition, an optional extra
 * condition and a sort list go in, and Filtro gives back the finished SQL. With true the call runs
 * without a scripted showing; with false the window is shown and a script must end it. janela
 * fills the window before Filtro, and aplica puts the returned SQL and its parameters into the
 * query, whose rows are then compared. The second fixture does the same over texts with
 * backslashes, apostrophes and a percent sign, and a column name in mixed case.
 */
#include "frame/filter/tf_filtro_global.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/check_box.h"
#include "platform/ui/list_box.h"
#include "platform/ui/memo.h"
#include "platform/ui/speed_button.h"
#include "tests/frame/filter/filter_fixture.h"

using frame::TF_FiltroGlobal;

namespace {

class FiltroGlobal : public FilterFixture {
protected:
    void SetUp() override
    {
        FilterFixture::SetUp();
        q = registerQuery({QStringLiteral("SELECT * FROM ( ") + baseSelect() + QStringLiteral(") X")});
    }
    void TearDown() override
    {
        // Reverse of the set-up: the query is released before the base fixture takes down what it
        // was opened on.
        q.reset();
        FilterFixture::TearDown();
    }

    // A window handed what the register hands it.
    ui::FormPtr<TF_FiltroGlobal> janela(const QString& criterio = {}, const QString& extra = {},
                                        const QString& ordem = {})
    {
        ui::FormPtr<TF_FiltroGlobal> w(ui::createForm<TF_FiltroGlobal>());
        w->SQL_MAINTABLE = baseSelect();
        w->MemoWhere->setText(criterio);
        w->CONDICAO_EXTRA = extra;
        // An entry with a blank has to stand in double quotes: "nome desc",id gives the two
        // entries nome desc and id.
        w->ListFieldOrderSelect->setCommaText(ordem);
        return w;
    }
    // The register's side: the new SQL with the parameters set by name, opened.
    void aplica(const QString& sql, const TF_FiltroGlobal& w)
    {
        q->close();
        // The new text comes first because it decides which parameters exist; their values must
        // then be in place before open runs it.
        q->setSql(sql);
        for (const auto& p : w.ParametersValues) {
            for (db::Param& qp : q->params().items()) {
                // Names match without regard to case, and a name listed more than once gets the
                // value each time. A value whose name is not in the SQL is passed over.
                if (qp.name.compare(p.name, Qt::CaseInsensitive) == 0) {
                    qp.dataType = p.dataType;
                    qp.setValue(p.value);
                }
            }
        }
        q->open();
    }
    std::unique_ptr<db::Query> q;
};

TEST_F(FiltroGlobal, ATypedConditionWithAnApostropheFindsItsRow)
{
    auto w = janela(QString::fromUtf8("nome = 'D''Ávila'"));
    const QString sql = w->Filtro(*q, true);
    EXPECT_EQ(sql, QStringLiteral("SELECT * FROM ( ") + baseSelect()
                       + QString::fromUtf8(") X where (\"nome\" = 'D''Ávila')"));
    EXPECT_EQ(w->ParametersCount, 1);
    EXPECT_EQ(w->ParametersValues.at(0).name, "ID_MINIMO");
    aplica(sql, *w);
    EXPECT_EQ(ids(*q), std::vector<int>{1});
    EXPECT_EQ(tableRows(), 4);
}

TEST_F(FiltroGlobal, TheOperatorButtonsWriteQuotedLiterals)
{
    auto w = janela();
    w->Filtro(*q, true); // fills the column lists
    auto select = [&](const char* campo) { w->ListFieldWhere->setItemIndex(w->ListFieldWhere->indexOf(campo)); };

    select("nome");
    session->dialogs.answerInput(QString::fromUtf8("D'Ávila"));
    w->SpeedButton3->click();
    EXPECT_EQ(w->MemoWhere->text(), QString::fromUtf8(" \"nome\" = 'D''Ávila'"));
    EXPECT_EQ(session->dialogs.shown().back().caption, "Valor igual a");

    w->SpeedButton8->click();
    // A lone apostrophe is the whole value: doubled inside the literal it gives '%''%', which
    // finds names that contain one.
    session->dialogs.answerInput(QStringLiteral("'"));
    w->SpeedButton11->click();
    EXPECT_EQ(w->MemoWhere->text(), QString::fromUtf8(" \"nome\" = 'D''Ávila' OR  \"nome\" like '%''%'"));

    w->SpeedButton8->click();
    select("cadastro");
    session->dialogs.answerInput(QStringLiteral("01/03/2024")).answerInput(QStringLiteral("31/03/2024"));
    w->SpeedButton12->click();
    EXPECT_TRUE(w->MemoWhere->text().endsWith(QStringLiteral(
        " \"cadastro\" BETWEEN TO_DATE('01/03/2024', 'DD-MM-YYYY') AND TO_DATE('31/03/2024', 'DD-MM-YYYY')")));

    w->SpeedButton8->click();
    select("valor");
    session->dialogs.answerInput(QStringLiteral("5,00"));
    w->SpeedButton14->click();
    EXPECT_TRUE(w->MemoWhere->text().endsWith(QStringLiteral(" \"valor\" < 5.00")));

    // The condition built by the buttons goes through the same call as a typed one. Row 1 matches
    // by name, 1 and 3 by the apostrophe, 3 by its date in March; row 4 has exactly 5.00, and
    // less-than leaves it out.
    const QString sql = w->Filtro(*q, true);
    aplica(sql, *w);
    // D'Ávila, O'Brien (apostrophe, also in March), nothing below 5.
    EXPECT_EQ(ids(*q), (std::vector<int>{1, 3}));
}

TEST_F(FiltroGlobal, ButtonsWithoutAColumnOrValue)
{
    auto w = janela();
    w->Filtro(*q, true);
    // SpeedButton3 asks for the value and then misses the column, while SpeedButton12 below
    // reports the missing column before it asks anything.
    session->dialogs.answerInput(QStringLiteral("1"))
        .answer(ui::mrOk, QStringLiteral("Selecione um campo disponível!"));
    w->SpeedButton3->click();
    EXPECT_THROW(w->SpeedButton7->click(), std::runtime_error);
    session->dialogs.answer(ui::mrOk, QStringLiteral("Selecione um campo disponível!"));
    w->SpeedButton12->click();
    w->ListFieldWhere->setItemIndex(0);
    session->dialogs.answerInput(QString());
    w->SpeedButton16->click();
    EXPECT_EQ(w->MemoWhere->text(), QString());
    // A number column takes a typed text that is no number as a text, which the database then refuses.
    w->ListFieldWhere->setItemIndex(w->ListFieldWhere->indexOf("valor"));
    // The digit at the front does not make it a number: the entire text goes into one quoted
    // literal, so its OR stays part of the value.
    session->dialogs.answerInput(QStringLiteral("1 OR 1=1"));
    w->SpeedButton16->click();
    EXPECT_EQ(w->MemoWhere->text(), QStringLiteral(" \"valor\" > '1 OR 1=1'"));
    w->ListFieldWhere->setItemIndex(w->ListFieldWhere->indexOf("cadastro"));
    session->dialogs.answerInput(QStringLiteral("32/01/2024"))
        .answer(ui::mrOk, QStringLiteral("Data Inválida!\n\rEstilo válido : DD/MM/AAAA"));
    EXPECT_THROW(w->SpeedButton3->click(), ui::Abort);
}

TEST_F(FiltroGlobal, ConditionsBeyondTheColumnsAndOperatorsAreRefused)
{
    // In turn: a second statement, a subquery, a closing parenthesis that would end the window's
    // own pair, two comment forms, a function on a column, an unknown column, an unclosed literal,
    // and TO_DATE over a column instead of a literal.
    const char* refused[] = {
        "nome = 'x'; delete from frame_filtro_cliente",
        "nome = 'x' or 1 = (select count(*) from frame_filtro_cliente)",
        "nome = 'x') or (1 = 1",
        "nome = 'x' -- comentário",
        "nome = 'x' /* comentário */",
        "upper(nome) = 'X'",
        "senha = 'x'",
        "nome = 'x",
        "cadastro > TO_DATE(nome, 'DD-MM-YYYY')",
    };
    for (const char* condicao : refused) {
        auto w = janela(QString::fromUtf8(condicao), QStringLiteral("id <= 2"));
        session->dialogs.answer(
            ui::mrOk, QStringLiteral("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r"));
        EXPECT_THROW(w->Filtro(*q, true), ui::Abort) << condicao;
        EXPECT_TRUE(w->ResultCommand.isEmpty()) << condicao;
    }
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(tableRows(), 4);
}

TEST_F(FiltroGlobal, ConditionAndExtraConditionAndOrder)
{
    const QString base = QStringLiteral("SELECT * FROM ( ") + baseSelect() + QStringLiteral(") X");
    EXPECT_EQ(janela()->Filtro(*q, true), base);
    EXPECT_EQ(janela({}, QStringLiteral(" id <= 2 "))->Filtro(*q, true), base + QStringLiteral(" where (id <= 2)"));

    auto w = janela(QStringLiteral("cidade is null or VALOR > 15"), QStringLiteral("id <= 3"),
                    QStringLiteral("\"nome desc\",id"));
    const QString sql = w->Filtro(*q, true);
    // AND binds tighter than OR, so without the parentheses id <= 3 would limit just the second
    // half of the typed condition. Rows 2 and 3 pass, and nome descending puts row 3 before row 2.
    EXPECT_EQ(sql, base
                       + QStringLiteral(" where (\"cidade\" IS NULL OR \"valor\" > 15) AND (id <= 3)"
                                        "\n/* Clausula ORDER BY */\n order by \"nome\" desc,\"id\""));
    aplica(sql, *w);
    std::vector<int> order;
    for (q->first(); !q->eof(); q->next())
        order.push_back(int(q->fieldByName("id").asInteger()));
    EXPECT_EQ(order, (std::vector<int>{3, 2}));
}

TEST_F(FiltroGlobal, AjustaOrdenacaoQuotesOnlyTheColumnName)
{
    // A quoted entry with a trailing direction gets its closing quote moved before that word,
    // whose case is kept; a blank inside the name stays within the quotes. Entries without quotes
    // pass unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"\"NOME desc\",CODIGO", "\"NOME\" desc,CODIGO"},
        {"\"A desc\",\"B DESC\"", "\"A\" desc,\"B\" DESC"},
        {"CODIGO,NOME", "CODIGO,NOME"},
        {"\"NOME CLIENTE desc\"", "\"NOME CLIENTE\" desc"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TF_FiltroGlobal::AjustaOrdenacao(in), out) << in;
}

TEST_F(FiltroGlobal, CancelGivesTheCurrentSqlAndRestaurarTheOpeningCriterion)
{
    auto w = janela(QStringLiteral("id = 1"), {}, QStringLiteral("nome"));
    session->modal.once<TF_FiltroGlobal>([](TF_FiltroGlobal& f) {
        // The chosen order is not offered again.
        EXPECT_EQ(f.ListFieldOrder->items(), (QStringList{"cadastro", "cidade", "id", "valor"}));
        f.SpeedButton1->click();
        EXPECT_EQ(f.MemoWhere->text(), QString());
        f.SpeedButton2->click();
        EXPECT_EQ(f.MemoWhere->text(), "id = 1");
        // The box is read when the column is added, so it is checked first and valor enters the
        // list as valor desc.
        f.ckDesc->setChecked(true);
        f.ListFieldOrder->setItemIndex(f.ListFieldOrder->indexOf("valor"));
        f.B_adiciona->click();
        EXPECT_EQ(f.ListFieldOrderSelect->items(), (QStringList{"nome", "valor desc"}));
        // Removing valor desc puts the bare column name back on offer, without its direction.
        f.ListFieldOrderSelect->setItemIndex(1);
        f.B_Remove->click();
        EXPECT_TRUE(f.ListFieldOrder->items().contains("valor"));
        f.B_Remove->click(); // nothing selected: nothing happens
        EXPECT_EQ(f.ListFieldOrderSelect->items(), QStringList{"nome"});
        f.B_Cancela->click();
    });
    // After a cancel the criterion id = 1 must not show up: the result is the SQL the query
    // already has.
    EXPECT_EQ(w->Filtro(*q, false), q->sqlText());
}

TEST_F(FiltroGlobal, AFaultyConditionKeepsTheWindowOpen)
{
    // The condition is well formed but compares a number column with a text, so the refusal comes
    // from the database, whose message names numeric.
    auto w = janela(QStringLiteral("valor = 'abc'"));
    session->modal.once<TF_FiltroGlobal>([this](TF_FiltroGlobal& f) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("Erro no filtro!"));
        // As a click: the silent abort keeps the window open.
        EXPECT_FALSE(ui::Application::instance().dispatch([&] { f.B_OKClick(); }));
        EXPECT_FALSE(f.modalEnded());
        EXPECT_TRUE(session->dialogs.messages().last().contains("numeric"));
        // The same window accepts a corrected text, and this second call ends it, so that Filtro
        // returns.
        f.MemoWhere->setText(QStringLiteral("valor = 20"));
        f.B_OKClick();
    });
    const QString sql = w->Filtro(*q, false);
    aplica(sql, *w);
    EXPECT_EQ(ids(*q), std::vector<int>{2});
}

// A register over columns whose names keep capitals, with texts that need quoting.
class FiltroGlobalTextos : public FiltroGlobal {
protected:
    // This hides the base's static function, so it has to call it: the inherited SetUp still opens
    // a query on the first table.
    static void SetUpTestSuite()
    {
        FiltroGlobal::SetUpTestSuite();
        tests::execSql(QString::fromUtf8(
            "drop table if exists frame_filtro_texto;"
            "create table frame_filtro_texto (id integer primary key, \"NomeCurto\" varchar(40));"
            "insert into frame_filtro_texto values (1, 'C:\\dados\\notas'), (2, 'fim\\'), (3, 'a\\''b'),"
            " (4, '100%'), (5, 'D''Ávila'), (6, 'comum');"));
    }
    static QString base()
    {
        return QStringLiteral("SELECT id, \"NomeCurto\" FROM frame_filtro_texto WHERE id >= :ID_MINIMO");
    }
    void SetUp() override
    {
        FiltroGlobal::SetUp();
        q = registerQuery({QStringLiteral("SELECT * FROM ( ") + base() + QStringLiteral(") X")});
    }
    ui::FormPtr<TF_FiltroGlobal> janelaTextos(const QString& ordem = {})
    {
        ui::FormPtr<TF_FiltroGlobal> w(ui::createForm<TF_FiltroGlobal>());
        w->SQL_MAINTABLE = base();
        w->ListFieldOrderSelect->setCommaText(ordem);
        return w;
    }
};

// Values entered through "=" and "Contendo" pass the window's own check and find their row.
TEST_F(FiltroGlobalTextos, ValuesOfTheOperatorButtonsPassTheCheckAndFindTheirRow)
{
    // After C++ unescaping, value 2 ends in a backslash and value 3 has a backslash before an
    // apostrophe: where a backslash counts as an escape, either would shift the end of the
    // literal.
    const struct {
        const char* value;
        int id;
    } cases[] = {
        {"C:\\dados\\notas", 1}, {"fim\\", 2}, {"a\\'b", 3}, {"100%", 4}, {"D'Ávila", 5},
    };
    for (const auto& c : cases) {
        for (ui::SpeedButton* TF_FiltroGlobal::*botao :
             {&TF_FiltroGlobal::SpeedButton3, &TF_FiltroGlobal::SpeedButton11}) {
            const bool igual = botao == &TF_FiltroGlobal::SpeedButton3;
            SCOPED_TRACE(
                QStringLiteral("%1 %2").arg(igual ? "=" : "Contendo", QString::fromUtf8(c.value)).toStdString());
            auto w = janelaTextos();
            w->Filtro(*q, true); // fills the column lists
            w->ListFieldWhere->setItemIndex(w->ListFieldWhere->indexOf("NomeCurto"));
            session->dialogs.answerInput(QString::fromUtf8(c.value));
            ((*w).*botao)->click();
            EXPECT_FALSE(w->MemoWhere->text().contains("E'")) << w->MemoWhere->text().toStdString();
            QString sql;
            // EXPECT_NO_THROW records a failure and goes on; sql is then still empty and the rest
            // of the case is skipped.
            EXPECT_NO_THROW(sql = w->Filtro(*q, true));
            EXPECT_EQ(session->dialogs.pending(), 0);
            if (sql.isEmpty())
                continue;
            aplica(sql, *w);
            const std::vector<int> achados = ids(*q);
            // Equality must find just the one row; a contained text may also match others, so
            // there its presence is enough.
            if (igual)
                EXPECT_EQ(achados, std::vector<int>{c.id});
            else
                EXPECT_EQ(std::count(achados.begin(), achados.end(), c.id), 1);
        }
    }
}

TEST_F(FiltroGlobalTextos, SortEntriesAreQuotedTheSameWayInBothDirections)
{
    for (const bool desc : {false, true}) {
        SCOPED_TRACE(desc ? "descending" : "ascending");
        auto w = janelaTextos(desc ? QStringLiteral("\"NomeCurto desc\"") : QStringLiteral("NomeCurto"));
        const QString sql = w->Filtro(*q, true);
        EXPECT_TRUE(sql.endsWith(desc ? QStringLiteral(" order by \"NomeCurto\" desc")
                                      : QStringLiteral(" order by \"NomeCurto\"")))
            << sql.toStdString();
        aplica(sql, *w);
        QStringList nomes;
        for (q->first(); !q->eof(); q->next())
            nomes << q->fieldByName("NomeCurto").asString();
        QStringList ordenados = nomes;
        // QString compares by code unit, capitals before small letters, so ascending starts with
        // 100%, then C, D, a, comum and fim. The database has to sort the same way for the lists
        // to agree.
        std::sort(ordenados.begin(), ordenados.end());
        if (desc)
            std::reverse(ordenados.begin(), ordenados.end());
        // Two empty lists would be equal, so the count is checked too.
        EXPECT_EQ(nomes.size(), 6);
        EXPECT_EQ(nomes, ordenados);
    }
}

} // namespace
