/*
 * Runs the database helper routines against a real PostgreSQL test database and checks both their
 * results and their behaviour on failure. The fixture binds one shared "Data_Base" object to one
 * connection, which the routines then use. Session state such as the role, the current company and
 * the selection lists is therefore set through that same connection, while table rows are mostly
 * prepared through the separate tests helpers. Because the connection outlives each test, a test
 * that changes session state or the binding has to put it back. A second fixture adds scripted
 * answers for the routines that show message boxes.
 */
#include "frame/routines/database_routines.h"
#include "frame/routines/number_words.h"
#include "platform/db/decimal.h"
#include "platform/db/database.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/traffic.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/scripted_dialogs.h"
#include "tests/support/test_database.h"
#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

using namespace frame;

namespace {

// "Data_Base" bound to a connection of this executable's database, as DBSync leaves it.
class DatabaseRoutines : public ::testing::Test {
protected:
    // Runs once per suite, not per test. The derived fixture with message boxes inherits it and so
    // gets a connection of its own when its suite starts.
    static void SetUpTestSuite()
    {
        connection_ = new db::Connection(tests::conninfo());
        database_ = new db::Database(QStringLiteral("Data_Base"));
        // From here the routines and the exec and value helpers share one session, so what a test
        // sets with exec is what the routine sees.
        database_->bindHandle(connection_);
    }
    static void TearDownTestSuite()
    {
        // The database object goes first because it is bound to the connection. The pointers are
        // cleared because the derived suite assigns the same static members again.
        delete database_;
        database_ = nullptr;
        delete connection_;
        connection_ = nullptr;
    }

    // SQL on the connection the routines use (the selection lists are per connection).
    static void exec(const QString& sql) { connection_->execScript(sql); }
    // Gives the first column of the first row, so the statement should return at least one row.
    static QVariant value(const QString& sql) { return connection_->exec(sql).value(0, 0); }
    // Turns a database error into its message, so that an empty text means no error was raised.
    // Only DatabaseError is caught; another exception leaves the helper and fails the test.
    static QString errorOf(const std::function<void()>& fn)
    {
        try {
            fn();
        } catch (const db::DatabaseError& e) {
            return e.message();
        }
        return QString();
    }

    static db::Connection* connection_;
    static db::Database* database_;
};

db::Connection* DatabaseRoutines::connection_ = nullptr;
db::Database* DatabaseRoutines::database_ = nullptr;

void insertCompany(int codigo, const QString& nome)
{
    // Deleting first lets the helper run again with the same code on a database that was used
    // before. Both arguments are pasted into the statement, so a name holding a single quote would
    // end the literal early.
    tests::execSql(QStringLiteral("delete from talmo_fis.empresa where codigo_empresa = %1; "
                                  "insert into talmo_fis.empresa (codigo_empresa, razao_social, ramo_atividade) "
                                  "values (%1, '%2', 'TRANSPORTE')")
                       .arg(codigo)
                       .arg(nome));
}

TEST_F(DatabaseRoutines, BuscaValorCampoBindsTheKeyAsTextAndTheConditionsValuesByName)
{
    insertCompany(41, QStringLiteral("Transportes Quarenta e Um"));
    insertCompany(42, QStringLiteral("Transportes Quarenta e Dois"));
    const QString t = QStringLiteral("talmo_fis.empresa");
    // A real key, a text key and an integer key all find the numeric column.
    EXPECT_EQ(BuscaValorCampo(t, QStringLiteral("razao_social"), QStringLiteral("codigo_empresa"), {}, 41.0).toString(),
              QStringLiteral("Transportes Quarenta e Um"));
    EXPECT_EQ(
        BuscaValorCampo(t, QStringLiteral("razao_social"), QStringLiteral("codigo_empresa"), {}, QStringLiteral("42"))
            .toString(),
        QStringLiteral("Transportes Quarenta e Dois"));
    // The result column may be an expression, since this argument becomes part of the SQL text.
    // Only the key and the condition's values are bound.
    EXPECT_EQ(
        BuscaValorCampo(t, QStringLiteral("upper(razao_social)"), QStringLiteral("codigo_empresa"), {}, 42).toString(),
        QStringLiteral("TRANSPORTES QUARENTA E DOIS"));
    // The condition is a second line; its own value is bound.
    EXPECT_FALSE(BuscaValorCampo(t, QStringLiteral("razao_social"), QStringLiteral("codigo_empresa"),
                                 QStringLiteral("ramo_atividade = :ramo"), 41,
                                 {{QStringLiteral("ramo"), QStringLiteral("TRANSPORTE")}})
                     .isNull());
    // Pasted into the condition, this value would read ramo_atividade = 'x' or 'a'='a' and find
    // the row. Bound as one text it equals no stored activity, so the answer is null.
    EXPECT_TRUE(BuscaValorCampo(t, QStringLiteral("razao_social"), QStringLiteral("codigo_empresa"),
                                QStringLiteral("ramo_atividade = :ramo"), 41,
                                {{QStringLiteral("ramo"), QStringLiteral("x' or 'a'='a")}})
                    .isNull());
    // No row, and a null key, give null.
    EXPECT_TRUE(
        BuscaValorCampo(t, QStringLiteral("razao_social"), QStringLiteral("codigo_empresa"), {}, 4242).isNull());
    // A comparison with null is true for no row, so a null key ends like a key that was not found.
    EXPECT_TRUE(
        BuscaValorCampo(t, QStringLiteral("razao_social"), QStringLiteral("codigo_empresa"), {}, QVariant()).isNull());
    // A database error reaches the caller.
    EXPECT_FALSE(errorOf([&] {
                     BuscaValorCampo(t, QStringLiteral("no_such_column"), QStringLiteral("codigo_empresa"), {}, 41);
                 }).isEmpty());
}

TEST_F(DatabaseRoutines, BuscaRegistroGivesOneTextParameterPerColumnInOrder)
{
    insertCompany(43, QStringLiteral("Empresa Quarenta e Tres"));
    // The table argument carries an alias and the column list uses it, so both reach the statement
    // as they are written.
    auto row = BuscaRegistro(QStringLiteral("talmo_fis.empresa e"),
                             QStringLiteral("e.razao_social, e.codigo_empresa, e.logotipo"),
                             QStringLiteral("e.codigo_empresa"), {}, 43);
    // Stops the test here when no row was found, because the following lines dereference the
    // result.
    ASSERT_TRUE(row);
    ASSERT_EQ(row->count(), 3);
    EXPECT_EQ((*row)[0].name.toLower(), QStringLiteral("razao_social"));
    EXPECT_EQ((*row)[0].paramType, db::ParamType::InputOutput);
    EXPECT_EQ((*row)[0].dataType, db::FieldType::String);
    EXPECT_EQ((*row)[0].value(), QVariant(QStringLiteral("Empresa Quarenta e Tres")));
    // The parameter keeps the column's own type although its value is held as text. Reading it
    // with asInteger converts "43" back to 43.
    EXPECT_EQ((*row)[1].dataType, db::FieldType::Integer);
    EXPECT_EQ((*row)[1].value().typeId(), QMetaType::QString);
    EXPECT_EQ((*row)[1].asInteger(), 43);
    EXPECT_TRUE((*row)[2].isNull()); // null column: empty text
    // A missing row gives an empty result and not a list of null parameters, so a caller has to
    // test it before use.
    EXPECT_FALSE(BuscaRegistro(QStringLiteral("talmo_fis.empresa"), QStringLiteral("razao_social"),
                               QStringLiteral("codigo_empresa"), {}, 4343));
}

TEST_F(DatabaseRoutines, ValorConfiguracaoReadsTheOneRowAndFailsOnAnUnknownColumn)
{
    // With the table empty the answer is null and no error is raised. A wrong column name, tested
    // below, does raise one, so the two cases can be told apart.
    tests::execSql(QStringLiteral("delete from talmo.config_talmo"));
    EXPECT_TRUE(ValorConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).isNull());
    tests::execSql(QStringLiteral("insert into talmo.config_talmo (codigo_pais_empresa) values (5860)"));
    EXPECT_EQ(ValorConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt(), 5860);
    EXPECT_FALSE(errorOf([] { ValorConfiguracao(QStringLiteral("COLUNA_QUE_NAO_EXISTE")); }).isEmpty());
    // The table is left empty for the tests that count on having no configuration row.
    tests::execSql(QStringLiteral("delete from talmo.config_talmo"));
}

TEST_F(DatabaseRoutines, SessionIdentityIsTheLoginUserAndTheCompanySet)
{
    // Read before SET ROLE. In PostgreSQL session_user stays the login user after a role change,
    // while current_user would become talmo_user.
    const QString login = value(QStringLiteral("select session_user::text")).toString();
    // Sent through the routines' own connection: a role set in another session would not show
    // here.
    exec(QStringLiteral("SET ROLE talmo_user; CALL pkg_talmo.set_empresa(7)"));
    EXPECT_EQ(UsuarioBanco(), login); // the application role does not change the user
    EXPECT_EQ(CodigoUsuarioBanco(),
              value(QStringLiteral("select oid from pg_roles where rolname = session_user")).toInt());
    const QVariant empresa = EmpresaAtual();
    EXPECT_EQ(empresa.typeId(), QMetaType::Int);
    EXPECT_EQ(empresa.toInt(), 7);
    // The connection is shared with the following tests, which would otherwise run with company 7
    // still set.
    exec(QStringLiteral("RESET ROLE; CALL pkg_talmo.set_empresa(null)"));

    tests::execSql(
        QStringLiteral("delete from talmo.parameters; insert into talmo.parameters (name) values ('Zeta Carnes'), "
                       "('Alfa Transportes')"));
    // Zeta was inserted first, yet Alfa is returned, so insertion order does not decide which row
    // is taken. The name also comes back in capitals.
    EXPECT_EQ(NomeInstalacao(), QStringLiteral("ALFA TRANSPORTES"));
    tests::execSql(QStringLiteral("delete from talmo.parameters"));
}

TEST_F(DatabaseRoutines, DataHoraServidorIsTheServersClockToTheSecond)
{
    // the server's wall clock in its own zone, as the routine reads it: this program's zone may be another
    const auto clock = [] {
        // Formatted by the server and parsed without a zone, so that both sides are compared as
        // plain local times of the server.
        return QDateTime::fromString(tests::queryValue(QStringLiteral("select to_char(localtimestamp, 'YYYY-MM-DD\"T\"HH24:MI:SS.MS')")),
                                     Qt::ISODateWithMs);
    };
    // The routine drops the milliseconds, so its value can lie before a clock reading taken
    // earlier. Read at 10:00:05.900, the server time becomes 10:00:05.000; with one second taken
    // off, the lower bound is 10:00:04.900 and the comparison holds.
    const QDateTime before = clock().addSecs(-1);
    const QDateTime server = DataHoraServidor();
    const QDateTime after = clock().addSecs(1);
    EXPECT_EQ(server.time().msec(), 0);
    EXPECT_LE(before, server);
    EXPECT_LE(server, after);
}

TEST_F(DatabaseRoutines, CompanyLookups)
{
    insertCompany(44, QStringLiteral("Transportes Ávila"));
    EXPECT_EQ(NomeEmpresa(44), QStringLiteral("TRANSPORTES ÁVILA"));
    // An unknown company gives an empty text and no error.
    EXPECT_EQ(NomeEmpresa(4444), QString());
    EXPECT_EQ(RamoAtividadeEmpresa(44), QStringLiteral("TRANSPORTE"));
    EXPECT_EQ(RamoAtividadeEmpresa(4444), QString());

    tests::execSql(QStringLiteral("delete from talmo_ven.entidade where id_entidade in (901, 902); "
                                  "insert into talmo_ven.entidade (id_entidade, codigo_entidade, nome, ativa) values "
                                  "(901, 901, 'Ativa', 1), (902, 902, 'Inativa', 0)"));
    // An unknown entity answers 0 just like an inactive one, so a caller cannot tell the two apart
    // from this value.
    EXPECT_EQ(EntidadeAtiva(901), 1);
    EXPECT_EQ(EntidadeAtiva(902), 0);
    EXPECT_EQ(EntidadeAtiva(903), 0);
}

TEST_F(DatabaseRoutines, NomeEmpresaOfNoCompanyIsAllWithoutAQuery)
{
    // Without a usable connection any query fails: the answer for 0 and less needs none.
    database_->bindHandle(nullptr);
    // The parameters are kept because the next line replaces them with a server address that
    // cannot be reached.
    const QStringList saved = database_->params();
    database_->setParams({QStringLiteral("SERVER NAME=host=/nonexistent/socket dbname=none")});
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-3), QStringLiteral("<Todas>"));
    // The control for the two answers above: a positive code needs a query, and the query fails
    // under this setup. Zero and -3 therefore were answered without one.
    EXPECT_FALSE(errorOf([] { NomeEmpresa(1); }).isEmpty());
    // Closed before the old parameters and the shared connection are put back. Without this the
    // remaining tests of the suite would have no usable database.
    database_->close();
    database_->setParams(saved);
    database_->bindHandle(connection_);
}

TEST_F(DatabaseRoutines, LogotipoEmpresaLoadsTheCurrentCompanysPictureOrNothing)
{
    // Width and height differ, so the size check would also notice the two being swapped.
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    insertCompany(45, QStringLiteral("Com Logotipo"));
    insertCompany(46, QStringLiteral("Sem Logotipo"));
    // The picture travels as hexadecimal text, which holds only digits and letters and so can
    // stand inside the SQL literal. The server's decode turns it back into bytes.
    tests::execSql(
        QStringLiteral("update talmo_fis.empresa set logotipo = decode('%1', 'hex') where codigo_empresa = 45")
            .arg(QString::fromLatin1(png.toHex())));

    exec(QStringLiteral("CALL pkg_talmo.set_empresa(45)"));
    auto logo = LogotipoEmpresa();
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->size(), QSize(4, 3));
    exec(QStringLiteral("CALL pkg_talmo.set_empresa(46)"));
    // Company 46 exists without a picture and 4646 does not exist at all. Both give an empty
    // result.
    EXPECT_FALSE(LogotipoEmpresa());
    exec(QStringLiteral("CALL pkg_talmo.set_empresa(4646)"));
    EXPECT_FALSE(LogotipoEmpresa());

    // A failure gives nothing, and an open transaction stays usable.
    tests::execSql(QStringLiteral("update talmo_fis.empresa set logotipo = 'not a picture' where codigo_empresa = 46"));
    // Now company 46 has bytes that no image format recognises. The routine must answer with
    // nothing, not with an empty picture.
    exec(QStringLiteral("CALL pkg_talmo.set_empresa(46)"));
    EXPECT_FALSE(LogotipoEmpresa());
    exec(QStringLiteral("CALL pkg_talmo.set_empresa(null)"));
}

TEST_F(DatabaseRoutines, ProximoValorSequenciaReplacesTheErrorByItsOwnText)
{
    // A fresh sequence starting at 10 makes the values predictable: the two calls below take 10
    // and 11. They also show that outer blanks and letter case in the name do not matter.
    tests::execSql(QStringLiteral(
        "drop sequence if exists talmo.sq_rotina_teste; create sequence talmo.sq_rotina_teste start 10"));
    EXPECT_EQ(ProximoValorSequencia(QStringLiteral("  talmo.sq_rotina_teste ")), 10.0);
    EXPECT_EQ(ProximoValorSequencia(QStringLiteral("TALMO.SQ_ROTINA_TESTE")), 11.0);

    // In PostgreSQL a failed statement blocks the rest of its transaction unless a savepoint is
    // rolled back. The failing calls are made inside one to show that the caller can still go on.
    database_->startTransaction();
    EXPECT_EQ(errorOf([] { ProximoValorSequencia(QStringLiteral(" talmo.sq_nao_existe ")); }),
              QStringLiteral("Sequence talmo.sq_nao_existe não existe!"));
    // The whole text is treated as one sequence name that does not exist, and the message repeats
    // it unchanged.
    EXPECT_EQ(errorOf([] { ProximoValorSequencia(QStringLiteral("x'); drop table talmo.dual; --")); }),
              QStringLiteral("Sequence x'); drop table talmo.dual; -- não existe!"));
    EXPECT_EQ(ProximoValorSequencia(QStringLiteral("talmo.sq_rotina_teste")), 12.0); // transaction still usable
    database_->rollback();
}

TEST_F(DatabaseRoutines, ProximoCodigoIsMaxPlusOneOrZeroOnAnyFailure)
{
    tests::execSql(
        QStringLiteral("drop table if exists talmo.rotina_codigo; create table talmo.rotina_codigo (codigo integer)"));
    // The maximum of an empty table is null, and the first code must still be 1. Blanks around
    // both names are accepted.
    EXPECT_EQ(ProximoCodigo(QStringLiteral(" codigo "), QStringLiteral(" talmo.rotina_codigo ")), 1.0);
    tests::execSql(QStringLiteral("insert into talmo.rotina_codigo values (4), (9)"));
    // The highest code counts, not the number of rows: 4 and 9 give 10, although there are only
    // two rows.
    EXPECT_EQ(ProximoCodigo(QStringLiteral("codigo"), QStringLiteral("talmo.rotina_codigo")), 10.0);

    database_->startTransaction();
    // Zero marks the failure. It cannot be confused with the first code of an empty table, which
    // is 1, so a caller should test for it before using the number.
    EXPECT_EQ(ProximoCodigo(QStringLiteral("codigo"), QStringLiteral("talmo.tabela_que_nao_existe")), 0.0);
    EXPECT_EQ(ProximoCodigo(QStringLiteral("codigo"), QStringLiteral("talmo.rotina_codigo")), 10.0);
    database_->rollback();
}

TEST_F(DatabaseRoutines, InsereClausulaInChoosesTheColumnByTheValuesType)
{
    // One value and the column it must land in. A null column name marks a type that has to be
    // refused, and then the expected value is not used.
    struct Case {
        const char* what;
        QVariant valor;
        const char* coluna; // nullptr: refused
        QVariant esperado;
    };
    const QDateTime momento(QDate(2024, 12, 15), QTime(14, 30, 5));
    // Numbers are expected back as doubles whatever integer or real type went in. The types
    // refused at the end include several whole-number ones, so a caller holding an unsigned value
    // has to convert it first.
    const Case cases[] = {
        {"int", QVariant(1234), "numero", QVariant(1234.0)},
        {"short", QVariant::fromValue<short>(-7), "numero", QVariant(-7.0)},
        {"byte", QVariant::fromValue<uchar>(200), "numero", QVariant(200.0)},
        {"float", QVariant::fromValue<float>(2.5f), "numero", QVariant(2.5)},
        {"double", QVariant(1234.75), "numero", QVariant(1234.75)},
        {"key read from a field", QVariant(qint64(9876543210)), "numero", QVariant(9876543210.0)},
        {"date", QVariant(QDate(2024, 2, 29)), "data", QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0)))},
        {"date and time", QVariant(momento), "data", QVariant(momento)},
        {"text", QVariant(QStringLiteral("35241211222333000181570010000000011000000010")), "caracter",
         QVariant(QStringLiteral("35241211222333000181570010000000011000000010"))},
        {"null", QVariant(), nullptr, {}},
        {"boolean", QVariant(true), nullptr, {}},
        {"unsigned 32", QVariant(4000000000u), nullptr, {}},
        {"unsigned 16", QVariant::fromValue<ushort>(7), nullptr, {}},
        {"signed 8", QVariant::fromValue<signed char>(7), nullptr, {}},
        {"unsigned 64", QVariant(quint64(7)), nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty list, so a count of 1 can only come from its own insert.
        LimpaClausulaIn(77);
        const QString error = errorOf([&] { InsereClausulaIn(77, c.valor); });
        const int rows = value(QStringLiteral("select count(*) from talmo.clausula_in where chave = 77")).toInt();
        // A refused type must leave the list empty as well as raise the message.
        if (!c.coluna) {
            EXPECT_EQ(error, QStringLiteral("Tipo de dado inválido!"));
            EXPECT_EQ(rows, 0);
            continue;
        }
        ASSERT_EQ(error, QString());
        ASSERT_EQ(rows, 1);
        // Exactly one of the three columns may be filled. The expected one is removed from the
        // list and the remaining two must be null.
        QStringList others{QStringLiteral("numero"), QStringLiteral("caracter"), QStringLiteral("data")};
        others.removeOne(QString::fromLatin1(c.coluna));
        EXPECT_TRUE(value(QStringLiteral("select %1 is null and %2 is null from talmo.clausula_in where chave = 77")
                              .arg(others[0], others[1]))
                        .toBool());
        EXPECT_EQ(
            value(
                QStringLiteral("select %1 from talmo.clausula_in where chave = 77").arg(QString::fromLatin1(c.coluna))),
            c.esperado);
    }
    LimpaClausulaIn(77);
}

TEST_F(DatabaseRoutines, LimpaClausulaInEmptiesOnlyItsList)
{
    // Both lists are emptied first, since the session may still hold rows from an earlier use of
    // these keys.
    LimpaClausulaIn(15);
    LimpaClausulaIn(16);
    InsereClausulaIn(15, 1);
    InsereClausulaIn(15, 2);
    InsereClausulaIn(16, 3);
    LimpaClausulaIn(15);
    EXPECT_EQ(value(QStringLiteral("select count(*) from talmo.clausula_in where chave = 15")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from talmo.clausula_in where chave = 16")).toInt(), 1);
    // Another connection does not see this connection's list.
    EXPECT_EQ(tests::queryValue(QStringLiteral("select count(*) from talmo.clausula_in where chave = 16")),
              QStringLiteral("0"));
    LimpaClausulaIn(16);
}

TEST_F(DatabaseRoutines, InsereClausulaInOfManyNumbersWritesEachOnceInOneStatement)
{
    LimpaClausulaIn(18);
    InsereClausulaIn(18, 5);
    // The traffic counter runs on for the whole connection, so only the difference from this
    // reading says what the calls below cost.
    const db::Traffic antes = db::traffic(*connection_);
    InsereClausulaIn(18, QList<qint64>{9876543210, 7, 7, 12});
    EXPECT_EQ(db::traffic(*connection_).roundTrips() - antes.roundTrips(), 1u);
    // An empty list must not reach the server, so the difference stays at the one round trip of
    // the previous insert.
    InsereClausulaIn(18, QList<qint64>{});
    EXPECT_EQ(db::traffic(*connection_).roundTrips() - antes.roundTrips(), 1u);
    // The 5 inserted earlier stays and the repeated 7 is written twice: the call adds to the list
    // and does not remove duplicates. The large value does not fit in 32 bits. Ordering is
    // numeric, which puts 12 after 7.
    EXPECT_EQ(value(QStringLiteral("select string_agg(numero::text, ',' order by numero) from talmo.clausula_in"
                                   " where chave = 18 and caracter is null and data is null")),
              QVariant(QStringLiteral("5,7,7,12,9876543210")));
    LimpaClausulaIn(18);
}

TEST_F(DatabaseRoutines, AbreConsultaOpensAQueryOnTheSharedDatabase)
{
    std::unique_ptr<db::Query> q;
    // The query is placed in the caller's unique_ptr and the returned pointer is the same object.
    // The caller owns it through q and must not delete the other one.
    db::Query* opened = AbreConsulta(q, QStringLiteral("select 1 as um, 'dois' as dois from dual"));
    ASSERT_EQ(opened, q.get());
    EXPECT_TRUE(q->active());
    // The column was selected as dois and is found as DOIS, so the field lookup ignores letter
    // case.
    EXPECT_EQ(q->fieldByName(QStringLiteral("DOIS")).asString(), QStringLiteral("dois"));
}

TEST_F(DatabaseRoutines, SubstituiTextoSQLReplacesLineByLine)
{
    db::Query q;
    q.setSql(
        QStringList{QStringLiteral("select a, a_b"), QStringLiteral("  from t /* a */"), QStringLiteral("where a")});
    // The replacement is plain text and knows no SQL: it also changes the start of a_b and the
    // letter inside the comment. The new text contains the old one, yet each a becomes aa just
    // once, so replaced text is not searched again.
    SubstituiTextoSQL(q, QStringLiteral("a"), QStringLiteral("aa"));
    EXPECT_EQ(q.sql(), (QStringList{QStringLiteral("select aa, aa_b"), QStringLiteral("  from t /* aa */"),
                                    QStringLiteral("where aa")}));
    // A text that spans two lines is not found.
    SubstituiTextoSQL(q, QStringLiteral("aa_b\n  from"), QStringLiteral("x"));
    EXPECT_EQ(q.sql().size(), 3);
    EXPECT_EQ(q.sql()[0], QStringLiteral("select aa, aa_b"));
}

TEST_F(DatabaseRoutines, AlternaBlocosSQLSwitchesABlockOffAndOnAgain)
{
    const QString active = QStringLiteral("select * from t where 1 = 1\n"
                                          "/*A(I)*/ and t.x = :x /*A(F)*/\n"
                                          "order by 1");
    // Switched off, the block becomes one long comment with R at both ends. The colon of :x is
    // doubled to ::x, which keeps the disabled text from counting as a parameter.
    const QString off = AlternaBlocos(active, {QStringLiteral("A")}, false);
    EXPECT_EQ(off, QStringLiteral("select * from t where 1 = 1\n"
                                  "/*A(R) and t.x = ::x A(R)*/\n"
                                  "order by 1"));
    // Switching on restores the text exactly, including the single colon, so a query can be
    // switched back and forth without its text drifting.
    EXPECT_EQ(AlternaBlocos(off, {QStringLiteral("A")}, true), active);
    // Names whose markers are absent, and switching a block to the state it is in, change nothing.
    EXPECT_EQ(AlternaBlocos(active, {QStringLiteral("B")}, false), active);
    // Repeating a state must be harmless: a second switch-off would otherwise double the colons
    // once more.
    EXPECT_EQ(AlternaBlocos(active, {QStringLiteral("A")}, true), active);
    EXPECT_EQ(AlternaBlocos(off, {QStringLiteral("A")}, false), off);
}

TEST_F(DatabaseRoutines, AlternaBlocosSQLSwitchesEveryOccurrenceAndMarkersThatContainOthers)
{
    const QString text = QStringLiteral("/*CODIGO_CLIENTE(R) and c = ::codigo CODIGO_CLIENTE(R)*/\n"
                                        "/*CLIENTE(R) and n = ::cliente CLIENTE(R)*/\n"
                                        "/*CLIENTE(R) or m = ::cliente CLIENTE(R)*/");
    // CLIENTE's end marker is also found inside CODIGO_CLIENTE's, before the block: the block's own counts.
    EXPECT_EQ(AlternaBlocos(text, {QStringLiteral("CLIENTE")}, true),
              QStringLiteral("/*CODIGO_CLIENTE(R) and c = ::codigo CODIGO_CLIENTE(R)*/\n"
                             "/*CLIENTE(I)*/ and n = :cliente /*CLIENTE(F)*/\n"
                             "/*CLIENTE(I)*/ or m = :cliente /*CLIENTE(F)*/"));
    // With both names given, all three blocks are switched, each under its own markers, although
    // one name contains the other.
    EXPECT_EQ(AlternaBlocos(text, {QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("CLIENTE")}, true),
              QStringLiteral("/*CODIGO_CLIENTE(I)*/ and c = :codigo /*CODIGO_CLIENTE(F)*/\n"
                             "/*CLIENTE(I)*/ and n = :cliente /*CLIENTE(F)*/\n"
                             "/*CLIENTE(I)*/ or m = :cliente /*CLIENTE(F)*/"));
    // The other order: the first end marker after the start is the block's own.
    const QString reversed = QStringLiteral("/*CLIENTE(R) and n = ::cliente CLIENTE(R)*/\n"
                                            "/*CODIGO_CLIENTE(R) and c = ::codigo CODIGO_CLIENTE(R)*/");
    EXPECT_EQ(AlternaBlocos(reversed, {QStringLiteral("CLIENTE")}, true),
              QStringLiteral("/*CLIENTE(I)*/ and n = :cliente /*CLIENTE(F)*/\n"
                             "/*CODIGO_CLIENTE(R) and c = ::codigo CODIGO_CLIENTE(R)*/"));
}

TEST_F(DatabaseRoutines, AQueryWithASwitchedBlockRunsWithOrWithoutItsParameter)
{
    tests::execSql(
        QStringLiteral("drop table if exists talmo.rotina_bloco; create table talmo.rotina_bloco (id integer); "
                       "insert into talmo.rotina_bloco values (1), (2), (3)"));
    db::Query q;
    q.setSql(QStringList{QStringLiteral("select count(*) qtd from talmo.rotina_bloco where 1 = 1"),
                         QStringLiteral("/*CRITERIO-00(I)*/ and id >= :minimo /*CRITERIO-00(F)*/")});
    AlternaBlocosSQL(q, {QStringLiteral("CRITERIO-00")}, false);
    // With the block off its parameter is gone, so the query opens without a value and counts all
    // three rows.
    EXPECT_EQ(q.paramCount(), 0);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 3);
    // Switching changes the SQL, which closes the open query and brings the parameter back. Its
    // value has to be set after the switch and before the next open; with a minimum of 2, the rows
    // 2 and 3 are counted.
    AlternaBlocosSQL(q, {QStringLiteral("CRITERIO-00")}, true);
    EXPECT_FALSE(q.active());
    q.paramByName(QStringLiteral("minimo")).setAsInteger(2);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 2);
}

TEST_F(DatabaseRoutines, TraduzMensagemPkgKeepsTheInputWhenThePackageAnswersBlanks)
{
    // The leading ERROR: is removed. In the last case nothing but blanks would be left, so the
    // input comes back whole and the user never gets an empty message.
    EXPECT_EQ(TraduzMensagemPkg(QStringLiteral("ERROR: Registro bloqueado")), QStringLiteral("Registro bloqueado"));
    EXPECT_EQ(TraduzMensagemPkg(QStringLiteral("   ")), QStringLiteral("   "));
    EXPECT_EQ(TraduzMensagemPkg(QStringLiteral("ERROR:  ")), QStringLiteral("ERROR:  "));
}

TEST_F(DatabaseRoutines, CNPJValidoRefusesWrongDigitsAndTheEmptyMask)
{
    // The digits check out by modulo 11: the first twelve give the sum 102, remainder 3, digit 11
    // - 3 = 8. With the 8 included the sum is 120, remainder 10, digit 1. The ending 82 is thus
    // wrong in its second digit only.
    EXPECT_TRUE(CNPJValido(QStringLiteral("11.222.333/0001-81")));
    EXPECT_TRUE(CNPJValido(QStringLiteral("11222333000181")));
    EXPECT_FALSE(CNPJValido(QStringLiteral("11.222.333/0001-82")));
    EXPECT_FALSE(CNPJValido(QStringLiteral("99.999.999/9999-99")));
}

TEST_F(DatabaseRoutines, RecursoIntegracaoExisteNeedsAnApiWithAnAddressAndTheResource)
{
    // The first interface has an address and the second has none, though both own a resource. That
    // lets the missing address alone decide the webhook case below.
    tests::execSql(QStringLiteral(
        "delete from talmo_mat.integracao_api where id_integracao_api in (801, 802);"
        "insert into talmo_mat.integracao_api (id_integracao_api, nome, url) values "
        "(801, 'Seguro Averbacao ATM', 'https://averba.example'), (802, 'Webhook Reclassificacao', null);"
        "insert into talmo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso) values "
        "(8011, 801, 'AverbaCTe'), (8021, 802, 'reclassificacao')"));
    // A part of the interface's name is enough and letter case is ignored, for both the interface
    // and the resource.
    EXPECT_TRUE(RecursoIntegracaoExiste(QStringLiteral("averbacao"), QStringLiteral("AVERBACTE")));
    EXPECT_TRUE(RecursoIntegracaoExiste(QStringLiteral("ATM"), QStringLiteral("averbacte")));
    EXPECT_FALSE(RecursoIntegracaoExiste(QStringLiteral("averbacao"), QStringLiteral("CancelaCTe")));
    EXPECT_FALSE(RecursoIntegracaoExiste(QStringLiteral("webhook"), QStringLiteral("reclassificacao"))); // no address
    // The name is contained as it is: "%" and "_" match only themselves.
    EXPECT_FALSE(RecursoIntegracaoExiste(QStringLiteral("%"), QStringLiteral("AverbaCTe")));
    // As a pattern the underscore would match the blank in "Seguro Averbacao" and find the
    // interface. Taken literally it finds nothing.
    EXPECT_FALSE(RecursoIntegracaoExiste(QStringLiteral("Seguro_Averbacao"), QStringLiteral("AverbaCTe")));
    EXPECT_TRUE(TemPermissao(QStringLiteral("print"), QStringLiteral("TF_Cte")));
}

TEST_F(DatabaseRoutines, TitleNumberAndDueDateReleaseComeFromTheServer)
{
    tests::execSql(QStringLiteral("delete from talmo.config_talmo"));
    // Without a configuration row the number comes back empty, not half formatted. The same call
    // gives a number once the row exists.
    EXPECT_EQ(NumeroTituloReceberFormatado(QStringLiteral("1234"), QStringLiteral("/"), QStringLiteral("00"), 1, 3),
              QString());
    tests::execSql(QStringLiteral("insert into talmo.config_talmo (codigo_pais_empresa) values (1058)"));
    // The last argument, 3, is written with two digits as in the "00" passed in, and follows the
    // number and the separator: 1234, / and 03.
    EXPECT_EQ(NumeroTituloReceberFormatado(QStringLiteral("1234"), QStringLiteral("/"), QStringLiteral("00"), 1, 3),
              QStringLiteral("1234/03"));
    tests::execSql(QStringLiteral("delete from talmo.config_talmo"));

    tests::execSql(QStringLiteral(
        "delete from talmo_fin.liberacao_vencimento_pagar where id_liberacao_vencimento = 601;"
        "insert into talmo_fin.liberacao_vencimento_pagar (id_liberacao_vencimento, codigo_empresa, codigo_fornecedor, "
        "numero_titulo, data_vencimento, usuario_liberado) values (601, 1, 55, 'NF-10', '2025-01-20', 'MARIA')"));
    // The time of day is set on purpose: the release is stored with a date only, and nine o'clock
    // on that day must still match it.
    const QDateTime due(QDate(2025, 1, 20), QTime(9, 0));
    // The user name matches in any letter case. Another user, or a due date one day later, gives
    // 0, since a release holds for its own user and date.
    EXPECT_EQ(VerificaLiberacaoVencimento(QStringLiteral("NF-10"), QStringLiteral("maria"), 1, 55, due), 1);
    EXPECT_EQ(VerificaLiberacaoVencimento(QStringLiteral("NF-10"), QStringLiteral("joao"), 1, 55, due), 0);
    EXPECT_EQ(VerificaLiberacaoVencimento(QStringLiteral("NF-10"), QStringLiteral("maria"), 1, 55, due.addDays(1)), 0);
}

// Message boxes of the routines, answered by a script.
class DatabaseRoutinesWithMessages : public DatabaseRoutines {
protected:
    // A box that no answer was queued for becomes a test failure, so a routine that warns when it
    // should not is noticed.
    void SetUp() override
    {
        dialogs_.onUnexpected = [](const QString& p) { ADD_FAILURE() << p.toStdString(); };
        ui::Application::instance().setDialogs(&dialogs_);
    }
    void TearDown() override
    {
        // An answer still waiting means that an expected box was never shown.
        EXPECT_EQ(dialogs_.pending(), 0);
        // The application object outlives the fixture, so it must let go of the dialogs member
        // before that is destroyed.
        ui::Application::instance().setDialogs(nullptr);
    }
    ui::testing::ScriptedDialogs dialogs_;
};

TEST_F(DatabaseRoutinesWithMessages, BoletoHomologadoNeedsOnlyARowAndWarnsWithoutOne)
{
    tests::execSql(
        QStringLiteral("delete from talmo_fin.homologacao_boleto where id_homologacao_boleto = 71; "
                       "insert into talmo_fin.homologacao_boleto (id_homologacao_boleto, sequencial_conta_corrente, "
                       "id_especie_cobranca, homologado) values (71, 310, 42, 0)"));
    EXPECT_TRUE(BoletoHomologado(QStringLiteral("12345-6"), true, 310, 42)); // not approved yet: still a row
    // The second argument controls the warning. With false a missing row is reported by the result
    // alone, and the list of shown boxes stays empty.
    EXPECT_FALSE(BoletoHomologado(QStringLiteral("12345-6"), false, 310, 43));
    EXPECT_TRUE(dialogs_.shown().empty());

    // The answer is queued before the call, because the box is answered from the script while the
    // routine is still running.
    dialogs_.answer(ui::mrOk);
    EXPECT_FALSE(BoletoHomologado(QStringLiteral("12345-6"), true, 310, 43));
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    const auto& shown = dialogs_.shown()[0];
    EXPECT_EQ(shown.caption, QStringLiteral(".:: Advertência ::."));
    EXPECT_EQ(shown.kind, ui::MsgKind::Warning);
    EXPECT_EQ(shown.buttons, ui::mbOK);
    // The text is compared whole, including its double blank. The kind of charge appears padded to
    // five digits, so 43 reads 00043.
    EXPECT_EQ(shown.text,
              QStringLiteral("ATENÇÃO: Não está homologada a impressão de boleto para a conta 12345-6, espécie "
                             "de cobrança 00043  e não será possível a emissão do boleto, por favor, contacte "
                             "o administrador do sistema!"));
}

TEST_F(DatabaseRoutinesWithMessages, VerificaPermissaoCTeStopsAUserWithoutTheRight)
{
    // The employee row is stored under this login name in capitals, so the routine has to match it
    // without regard to letter case.
    const QString user = value(QStringLiteral("select session_user::text")).toString();
    struct Case {
        const char* what;
        const char* permitir; // nullptr: no employee row; "null": a row without a value
        bool allowed;
    };
    // An empty permission counts as allowed, while a user with no employee row is refused. Only an
    // explicit 0 or a missing row stops the user.
    const Case cases[] = {
        {"allowed", "1", true}, {"no value", "null", true}, {"refused", "0", false}, {"no row", nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The user may have a row of another test of this program: the case decides alone.
        tests::execSql(QStringLiteral("delete from talmo_rh.funcionario where codigo_funcionario = 9001 "
                                      "or upper(username) = upper(session_user)"));
        if (c.permitir)
            tests::execSql(QStringLiteral("insert into talmo_rh.funcionario (codigo_funcionario, nome, username, "
                                          "cte_permitir_faturar) values (9001, 'Teste', '%1', %2)")
                               .arg(user.toUpper(), QString::fromLatin1(c.permitir)));
        // No answer is queued for these cases, so a warning would fail the test even if nothing
        // were thrown.
        if (c.allowed) {
            EXPECT_NO_THROW(VerificaPermissaoCTe());
            continue;
        }
        dialogs_.answer(ui::mrOk);
        // The refusal takes two steps, first the warning and then Abort, which leaves the caller's
        // operation without a result to check.
        EXPECT_THROW(VerificaPermissaoCTe(), ui::Abort);
        ASSERT_FALSE(dialogs_.shown().empty());
        // The list of shown boxes grows over the loop, so the newest entry belongs to the current
        // case.
        EXPECT_EQ(dialogs_.shown().back().kind, ui::MsgKind::Warning);
        EXPECT_EQ(dialogs_.shown().back().buttons, ui::mbOK);
        EXPECT_EQ(dialogs_.shown().back().text,
                  QStringLiteral("O seu Usuário não tem Permissão para Manifestar um CTe (Cadastro de Funcionário aba "
                                 "\"Permissões\" sub-aba \"CTe\". Por Favor Verifique!"));
    }
    // The user may have a row of another test of this program: the case decides alone.
    tests::execSql(QStringLiteral("delete from talmo_rh.funcionario where codigo_funcionario = 9001 "
                                  "or upper(username) = upper(session_user)"));
}

TEST_F(DatabaseRoutines, NumbersInWordsThroughTheDatabaseRoutine)
{
    // Amounts are parsed from text into a decimal and never pass through a double, which could not
    // hold a value such as 2.505 exactly.
    const auto dec = [](const char* texto) {
        db::Decimal d;
        EXPECT_TRUE(db::Decimal::parse(QString::fromLatin1(texto), d)) << texto;
        return d;
    };
    EXPECT_EQ(NumeroPorExtenso(dec("2.50")), QStringLiteral("dois reais e cinquenta centavos"));
    // One unit takes the singular name, and a zero fraction is left out entirely, so the cent
    // names do not appear.
    EXPECT_EQ(NumeroPorExtenso(dec("1"), QStringLiteral("dólar"), QStringLiteral("dólares"), QStringLiteral("cent"),
                               QStringLiteral("cents")),
              QStringLiteral("um dólar"));
    // The two trailing blanks are part of the result. A caller that joins this text to another has
    // to allow for them.
    EXPECT_EQ(NumeroSimplesPorExtenso(dec("5")), QStringLiteral("cinco  "));
    EXPECT_EQ(NumeroSimplesPorExtenso(dec("2026")), QStringLiteral("dois mil e vinte e seis  "));
    // the third decimal reaches the routine as written: 2.505 is not 2.50499… (a double would give 50 cents)
    EXPECT_EQ(NumeroPorExtenso(dec("2.505")), QStringLiteral("dois reais e cinquenta e um centavos"));
    // Zero gives an empty text and not a word for zero, so a caller that prints amounts has to
    // handle it.
    EXPECT_EQ(NumeroPorExtenso(dec("0")), QString());
}

} // namespace
