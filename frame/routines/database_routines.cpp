/*
 * Answers small questions of the program by running short SQL statements on the connection named
 * Data_Base, and rewrites SQL texts held by queries. Most routines take one path: newQuery builds
 * an unopened query, values are bound to its named parameters, and the query is opened, read and
 * destroyed on return. Table, column and condition texts are spliced into the SQL, while values
 * are bound. Database errors pass on to the caller except where tryStatement guards the statement;
 * it undoes the failed statement and reports false, so the routine can give a default or its own
 * message. AbreConsulta differs in that the query it opens stays with the caller.
 */
#include "frame/routines/database_routines.h"
#include "frame/routines/event_time.h"
#include "frame/routines/text_routines.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/messages.h"
#include <QRegularExpression>
#include <QTimeZone>
#include <cstdlib>
#include <optional>

namespace frame {
namespace {

const QString kDataBase = QStringLiteral("Data_Base");

// The query comes back unopened so that the caller can bind parameters before open or execSql. The
// caller owns it, and everything needed from it must be copied out before the unique_ptr goes out
// of scope.
std::unique_ptr<db::Query> newQuery(const QStringList& lines)
{
    auto q = std::make_unique<db::Query>(QString(), kDataBase);
    q->setSql(lines);
    return q;
}

// One value of a one-row statement, read in one round trip (no cursor).
QVariant valorUnico(const QString& sql)
{
    // An empty result gives an invalid QVariant, which toString turns into an empty text and
    // toDateTime into an invalid date-time, so the callers need no row test of their own.
    const db::Result r = db::Database::byName(kDataBase).connection().exec(sql);
    return r.rowCount() ? r.value(0, 0) : QVariant();
}

// Runs fn; when it fails inside an open transaction, undoes only the failed statement, as Oracle would,
// so a routine that answers a default on failure leaves the caller's transaction usable.
template <class Fn>
bool tryStatement(Fn&& fn)
{
    db::Database& database = db::Database::byName(kDataBase);
    // The savepoint has to exist before fn runs: after an error PostgreSQL refuses further
    // statements of the transaction until it is rolled back, wholly or to a savepoint. Without a
    // connection there is nothing to protect yet, and fn runs without one.
    std::optional<db::Savepoint> statement;
    if (database.connected())
        statement.emplace(database.connection(), "frame_routine", db::Savepoint::When::InTransaction);
    try {
        fn();
        if (statement)
            statement->release();
        return true;
    } catch (const db::DatabaseError&) {
        // Only database errors become false; any other exception passes on to the caller.
        if (statement)
            statement->rollback();
        return false;
    }
}

// Text form of a value as bound by the lookups.
QString textOf(const QVariant& v)
{
    if (db::isNull(v))
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    // Fifteen significant digits keep whole-number keys out of exponent form. With Qt's default of
    // six, 1234567 would be bound as 1.23457e+06 and match no key; here it becomes 1234567.
    case QMetaType::Float: return QString::number(v.toDouble(), 'g', 15);
    // Dates are written year first with fixed patterns, so the text does not depend on the locale
    // of the workstation. A date-time keeps whole seconds only.
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default: return v.toString();
    }
}

// "SELECT <columns> FROM <table> WHERE <key> = :1" and, with a condition, "AND (<condition>)".
QStringList lookupSql(const QString& Tabela, const QString& Campos, const QString& CampoChave, const QString& Condicao)
{
    QStringList sql{QStringLiteral("SELECT ") + Campos + QStringLiteral(" FROM ") + Tabela + QStringLiteral(" WHERE ")
                    + CampoChave + QStringLiteral(" = :1")};
    // The parentheses keep an OR inside the condition from widening the search. Without them "K =
    // :1 AND A OR B" would also return rows of other keys for which B holds.
    if (!Condicao.isEmpty())
        sql << QStringLiteral("AND (") + Condicao + QStringLiteral(")");
    return sql;
}

// Values of the parameters a condition names, each bound with its own type.
void bindExtra(db::Query& q, const QVariantMap& values)
{
    // Map keys are parameter names without the colon: "id_cte" fills ":id_cte". This runs after
    // the lookup key is bound, so an entry named "1" would replace that key.
    for (auto it = values.begin(); it != values.end(); ++it)
        q.params().setValue(it.key(), it.value());
}

} // namespace

QVariant BuscaValorCampo(const QString& Tabela, const QString& Campo, const QString& CampoChave,
                         const QString& Condicao, const QVariant& Valor, const QVariantMap& Parametros)
{
    // No order is imposed on the rows, so when several match, whichever the server sends first is
    // answered. Key and condition together should single out one row if the choice matters.
    auto q = newQuery(lookupSql(Tabela, Campo, CampoChave, Condicao));
    // Binding through textOf gives a key the same text whichever numeric type it arrives in: the
    // integer 12 and the double 12.0 both become "12".
    q->paramByName(QStringLiteral("1")).setAsString(textOf(Valor));
    bindExtra(*q, Parametros);
    q->open();
    return q->isEmpty() ? QVariant() : q->field(0).value();
}

std::unique_ptr<db::Params> BuscaRegistro(const QString& Tabela, const QString& Campos, const QString& CampoChave,
                                          const QString& Condicao, const QVariant& Valor, const QVariantMap& Parametros)
{
    auto q = newQuery(lookupSql(Tabela, Campos, CampoChave, Condicao));
    q->paramByName(QStringLiteral("1")).setValue(Valor);
    bindExtra(*q, Parametros);
    q->open();
    if (q->isEmpty())
        return nullptr;
    // Names, types and values are copied into a separate object because the query is destroyed
    // when this routine returns. As with BuscaValorCampo, only the first row counts.
    auto result = std::make_unique<db::Params>();
    for (db::Field* f : q->fields()) {
        db::Param p(f->fieldName(), db::ParamType::InputOutput);
        // A null and an empty text both end as an empty text here, so the caller cannot tell them
        // apart. The field's type is assigned after the value, so nothing done while setting a
        // text value can replace it.
        p.setValue(f->isNull() ? QString() : f->asString());
        p.dataType = f->dataType();
        result->add(p);
    }
    return result;
}

// Campo becomes part of the SQL text, so it has to be a column name or expression fixed in the
// program. The statement has no WHERE clause: the table is read as a single row of settings, and a
// value comes from its first row.
QVariant ValorConfiguracao(const QString& Campo)
{
    auto q = newQuery({QStringLiteral("SELECT ") + Campo + QStringLiteral(" FROM TALMO.CONFIG_TALMO")});
    q->open();
    return q->isEmpty() ? QVariant() : q->field(0).value();
}

QVariant EmpresaAtual()
{
    // A select from dual yields one row, so the field is read without an empty test. The company
    // comes from the database session through the package function, and the number is narrowed to
    // int.
    auto q = newQuery({QStringLiteral("select PKG_TALMO.Get_Empresa() EMPRESA from dual")});
    q->open();
    return QVariant(int(q->fieldByName(QStringLiteral("EMPRESA")).asInteger()));
}

// The alias USER must stay quoted, because it is a reserved word in PostgreSQL and stands here
// without AS.
QString UsuarioBanco()
{
    // The login user, as Oracle's USER: the application role set after connecting does not change it.
    return valorUnico(QStringLiteral("select session_user \"USER\" from dual")).toString();
}

// The user's number is the oid of the login role, cast to bigint so that it arrives as an ordinary
// integer column. It belongs to this server's catalogue: a role that is dropped and created again
// gets another number.
int CodigoUsuarioBanco()
{
    auto q = newQuery({QStringLiteral(
        "select (select oid from pg_roles where rolname = session_user)::bigint \"CODIGO_USER\" from dual")});
    q->open();
    return int(q->fieldByName(QStringLiteral("CODIGO_USER")).asInteger());
}

QString NomeInstalacao()
{
    // An aggregate without GROUP BY returns one row even for an empty table, where the name is
    // null, so no empty test is needed. With several rows min settles on the name that sorts
    // first.
    auto q = newQuery({QStringLiteral("select UPPER(min(name)) NAME from TALMO.parameters")});
    q->open();
    return q->fieldByName(QStringLiteral("NAME")).asString();
}

QString NomeEmpresa(double CodigoEmpresa)
{
    // Zero and negative codes stand for all companies and are answered without a query. A positive
    // code that is not found gives an empty text instead, which keeps the two cases apart.
    if (CodigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    auto q =
        newQuery({QStringLiteral("select RAZAO_SOCIAL NOME from TALMO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
    q->paramByName(QStringLiteral("empresa")).setAsFloat(CodigoEmpresa);
    q->open();
    return q->isEmpty() ? QString() : q->fieldByName(QStringLiteral("NOME")).asString().toUpper();
}

// Answers nullptr when the current company has no row or no logo, when the bytes are not an image
// Qt can read, and when the statement fails in the database. A missing logo therefore never stops
// the caller, who must test the pointer.
std::unique_ptr<QImage> LogotipoEmpresa()
{
    std::unique_ptr<QImage> image;
    tryStatement([&] {
        auto q = newQuery(db::sqlLines(uR"sql(
            SELECT LOGOTIPO FROM TALMO_FIS.EMPRESA
             WHERE CODIGO_EMPRESA = PKG_TALMO.GET_EMPRESA()
            )sql"));
        q->open();
        // This return leaves only the lambda; tryStatement still releases its savepoint, and image
        // stays null.
        if (q->isEmpty() || q->field(0).isNull())
            return;
        auto img = std::make_unique<QImage>();
        // The image is handed over only once it has decoded, so the caller never receives an empty
        // QImage.
        if (img->loadFromData(q->field(0).asBytes()))
            image = std::move(img);
    });
    return image;
}

QString RamoAtividadeEmpresa(double CodigoEmpresa)
{
    auto q = newQuery(db::sqlLines(uR"sql(
        SELECT RAMO_ATIVIDADE FROM TALMO_FIS.EMPRESA
         WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
        )sql"));
    q->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(CodigoEmpresa);
    q->open();
    return q->isEmpty() ? QString() : q->field(0).asString();
}

// An entity that does not exist answers 0, the same as one whose ativa column holds 0.
int EntidadeAtiva(double IdEntidade)
{
    auto q = newQuery({QStringLiteral("select ativa from talmo_ven.entidade where id_entidade = :id_entidade")});
    q->paramByName(QStringLiteral("id_entidade")).setAsFloat(IdEntidade);
    q->open();
    return q->isEmpty() ? 0 : int(q->field(0).asInteger());
}

// The cast to timestamp drops the offset, so the result is the wall-clock time of the database
// session and not of the workstation. DataHoraEvento is the routine for a text that carries its
// offset.
QDateTime DataHoraServidor()
{
    // The time of the statement (not of the transaction), to the second, in the session's time zone.
    return valorUnico(QStringLiteral("SELECT date_trunc('second', statement_timestamp())::timestamp(0) \"Data\" FROM DUAL"))
        .toDateTime();
}

// Reads the instant as seconds since the epoch together with the session's offset in seconds. Fuso
// can replace the offset but not the instant, so the same moment is merely written for another
// zone. For the instant 05:17:12 UTC, "-04:00" gives -(4 * 3600 + 0 * 60) = -14400 seconds and the
// text ends in "T01:17:12-04:00".
QString DataHoraEvento(const QString& Fuso)
{
    auto q = newQuery({QStringLiteral("SELECT CAST(EXTRACT(EPOCH FROM date_trunc('second', CLOCK_TIMESTAMP())) AS BIGINT)"
                                      " \"Instante\", CAST(EXTRACT(TIMEZONE FROM CLOCK_TIMESTAMP()) AS INTEGER)"
                                      " \"Deslocamento\" FROM DUAL")});
    q->open();
    int deslocamento = int(q->fieldByName(QStringLiteral("Deslocamento")).asInteger());
    // The sign and both digits of hour and minute are required. An empty text, "Z" or "-4:00" does
    // not match and leaves the session's offset in force; surrounding blanks are trimmed first.
    static const QRegularExpression fuso(QStringLiteral("^([+-])([01][0-9]|2[0-3]):([0-5][0-9])$"));
    if (const QRegularExpressionMatch m = fuso.match(Fuso.trimmed()); m.hasMatch())
        deslocamento = (m.captured(1) == QLatin1String("-") ? -1 : 1)
                       * (m.captured(2).toInt() * 3600 + m.captured(3).toInt() * 60);
    const QDateTime instante = QDateTime::fromSecsSinceEpoch(q->fieldByName(QStringLiteral("Instante")).asInteger(),
                                                             QTimeZone(deslocamento));
    // The sign is written separately, so the division works on the absolute value. For -12600
    // seconds that is 210 minutes, giving 3 and 30 and the text "-03:30"; a signed remainder would
    // put a second minus before the minutes.
    const int minutos = std::abs(deslocamento) / 60;
    return instante.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))
           + QStringLiteral("%1%2:%3")
                 .arg(deslocamento < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                 .arg(minutos / 60, 2, 10, QLatin1Char('0'))
                 .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

// Each call uses up a value: nextval is not undone by a rollback, so numbers may be skipped but
// are not handed out twice by an ordinary sequence. The name is bound as a value and resolved by
// the cast to regclass, which accepts a schema prefix and raises an error for an unknown relation.
double ProximoValorSequencia(const QString& Sequencia)
{
    const QString name = Sequencia.trimmed();
    double value = 0;
    const bool ok = tryStatement([&] {
        auto q = newQuery({QStringLiteral("SELECT nextval(:sequencia::regclass) SEQUENCIAL FROM DUAL")});
        q->paramByName(QStringLiteral("sequencia")).setAsString(name);
        q->open();
        value = q->fieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
    });
    // tryStatement reports only success or failure, so every database error ends in this one
    // message. The throw comes after the savepoint rollback, and a caller that catches it can go
    // on with its transaction.
    if (!ok)
        throw db::DatabaseError(QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!"));
    return value;
}

// Answers the highest stored value plus one: 42 after 41, and 1 for an empty table, where NVL
// turns the null maximum into 0. The number is computed, not reserved. A database failure gives 0,
// which callers must check before using it as a key.
double ProximoCodigo(const QString& Campo, const QString& Tabela)
{
    double value = 0;
    if (!tryStatement([&] {
            auto q = newQuery({QStringLiteral("SELECT NVL(MAX(") + Campo.trimmed()
                               + QStringLiteral("),0)+1 SEQUENCIAL FROM ") + Tabela.trimmed()});
            q->open();
            value = q->fieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
        }))
        return 0;
    return value;
}

// The insert routines only add rows, so a list reused under the same Chave has to be cleared here
// first; otherwise the old values remain in it.
void LimpaClausulaIn(int Chave)
{
    auto q = newQuery({QStringLiteral("DELETE FROM TALMO.CLAUSULA_IN WHERE CHAVE = :Chave")});
    q->paramByName(QStringLiteral("Chave")).setAsInteger(Chave);
    q->execSql();
}

void InsereClausulaIn(int Chave, const QVariant& Valor)
{
    QString column;
    // The type of the value, not its content, picks the column: 7 goes to NUMERO while the text
    // "7" goes to CARACTER. Types not listed, an invalid QVariant among them, throw before any
    // statement is run. Each fragment also carries the parenthesis that closes the column list.
    switch (Valor.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
    // The dataset layer reads every integer column as a 64-bit integer: those are keys too.
    case QMetaType::LongLong: column = QStringLiteral("NUMERO ) "); break;
    case QMetaType::QDate:
    case QMetaType::QDateTime: column = QStringLiteral("DATA )"); break;
    case QMetaType::QString: column = QStringLiteral("CARACTER ) "); break;
    default: throw db::DatabaseError(QStringLiteral("Tipo de dado inválido!"));
    }
    auto q = newQuery({QStringLiteral("INSERT INTO TALMO.CLAUSULA_IN ( CHAVE , "), column,
                       QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q->paramByName(QStringLiteral("CHAVE")).setAsInteger(Chave);
    q->paramByName(QStringLiteral("DADOS")).setValue(Valor);
    q->execSql();
}

void InsereClausulaIn(int Chave, const QList<qint64>& Numeros)
{
    // An empty list adds nothing and needs no round trip; rows already stored under Chave stay.
    if (Numeros.isEmpty())
        return;
    QStringList texto;
    texto.reserve(Numeros.size());
    for (qint64 n : Numeros)
        texto << QString::number(n);
    // The whole list travels as one bound array text that UNNEST turns into rows: for 10 and 25
    // the text is "{10,25}" and two rows with the same CHAVE are inserted. Repeated numbers are
    // kept. The elements come from qint64 values, so the array text needs no quoting.
    auto q = newQuery({QStringLiteral("INSERT INTO TALMO.CLAUSULA_IN ( CHAVE , NUMERO ) "),
                       QStringLiteral("SELECT :CHAVE , UNNEST(CAST(:NUMEROS AS NUMERIC[]))")});
    q->paramByName(QStringLiteral("CHAVE")).setAsInteger(Chave);
    q->paramByName(QStringLiteral("NUMEROS")).setAsString(QLatin1Char('{') + texto.join(QLatin1Char(',')) + QLatin1Char('}'));
    q->execSql();
}

db::Query* AbreConsulta(std::unique_ptr<db::Query>& Query, const QString& SQL)
{
    // Assigning destroys the query held before, so pointers from an earlier call become invalid.
    // The returned pointer does not own the query and lasts only as long as the caller's
    // unique_ptr keeps it. The text is opened at once with no chance to bind values, so it must
    // not depend on parameters.
    Query = std::make_unique<db::Query>(QString(), QStringLiteral("data_base"));
    Query->setSql(SQL);
    Query->open();
    return Query.get();
}

void SubstituiTextoSQL(db::Query& Query, const QString& Procurado, const QString& Novo)
{
    // The replacement sees one line at a time, so a searched text that spans a line break is not
    // found.
    QStringList lines = Query.sql();
    for (QString& line : lines)
        line = SubstituiTexto(line, Procurado, Novo);
    Query.setSql(lines);
}

QString AlternaBlocos(const QString& sql, const QStringList& Blocos, bool Ativar)
{
    QString text = sql;
    for (const QString& n : Blocos) {
        const QString activeStart = QStringLiteral("/*") + n + QStringLiteral("(I)*/");
        const QString activeEnd = QStringLiteral("/*") + n + QStringLiteral("(F)*/");
        const QString inactiveStart = QStringLiteral("/*") + n + QStringLiteral("(R)");
        const QString inactiveEnd = n + QStringLiteral("(R)*/");
        const QString& start = Ativar ? inactiveStart : activeStart;
        const QString& end = Ativar ? inactiveEnd : activeEnd;
        const QString& newStart = Ativar ? activeStart : inactiveStart;
        const QString& newEnd = Ativar ? activeEnd : inactiveEnd;
        // Repeats so that several blocks of the same name are all switched. Each pass replaces the
        // start marker it found with one that no longer matches, so the loop ends; a start marker
        // without an end marker also ends it for that name.
        for (;;) {
            // The end marker is searched from the start marker on: an end marker that merely contains
            // this one (CODIGO_CLIENTE's holds CLIENTE's) and stands before the block is passed over.
            const qsizetype s = text.indexOf(start);
            const qsizetype e = s < 0 ? -1 : text.indexOf(end, s);
            if (s < 0 || e < 0)
                break;
            const qsizetype blockEnd = e + end.size();
            QString block = text.mid(s, blockEnd - s);
            block.replace(start, newStart);
            block.replace(end, newEnd);
            // Colons are doubled while a block is off and halved when it is switched on, only
            // inside the block. A cast survives the round trip: "::" becomes "::::" and then "::"
            // again. A block written in its inactive form must therefore already carry doubled
            // colons, four for a cast.
            if (Ativar)
                block.replace(QStringLiteral("::"), QStringLiteral(":"));
            else
                block.replace(QStringLiteral(":"), QStringLiteral("::"));
            text = text.left(s) + block + text.mid(blockEnd);
        }
    }
    return text;
}

void AlternaBlocosSQL(db::Query& Query, const QStringList& Blocos, bool Ativar)
{
    // The text is taken whole and not line by line, because a block may begin on one line and end
    // on another.
    Query.setSql(AlternaBlocos(Query.sqlText(), Blocos, Ativar));
}

QString TraduzMensagemPkg(const QString& Mensagem)
{
    auto q = newQuery({QStringLiteral("select pkg_erro.MENSAGEM_PKG(:mensagem) mensagem from dual")});
    q->paramByName(QStringLiteral("mensagem")).setAsString(Mensagem);
    q->open();
    const QString text = q->fieldByName(QStringLiteral("mensagem")).asString();
    // A blank translation falls back to the message passed in, so the user still gets a text.
    return text.trimmed().isEmpty() ? Mensagem : text;
}

bool CNPJValido(const QString& CNPJ)
{
    auto q = newQuery({QStringLiteral("select /*PRG#4370*/ talmo_mat.cnpj(:cnpj) \"valido\" from dual")});
    q->paramByName(QStringLiteral("cnpj")).setAsString(CNPJ);
    q->open();
    // Only the answer "N" from the database function means invalid. The number made up of nines is
    // refused whatever the function says, but only when written with exactly this punctuation.
    return q->fieldByName(QStringLiteral("valido")).asString() != QStringLiteral("N")
           && CNPJ != QStringLiteral("99.999.999/9999-99");
}

// The resource name must match in full, while NomeApi may be any part of the stored name; both
// ignore case. strpos is used instead of LIKE, so "%" and "_" in the name are plain characters. An
// interface without a url does not count.
bool RecursoIntegracaoExiste(const QString& NomeApi, const QString& NomeRecurso)
{
    auto q = newQuery(db::sqlLines(uR"sql(
        select 1
          from talmo_mat.integracao_api ia
          join talmo_mat.integracao_recurso ir on ir.id_integracao_api = ia.id_integracao_api
         where upper(ir.nome_recurso) = upper(:NomeRecurso)
           and strpos(upper(ia.nome), upper(:nomeApi)) > 0
           and ia.url is not null
        )sql"));
    q->paramByName(QStringLiteral("NomeRecurso")).setAsString(NomeRecurso);
    q->paramByName(QStringLiteral("nomeApi")).setAsString(NomeApi);
    q->open();
    return !q->isEmpty();
}

// Returns quietly when the user may go on. A refusal shows the warning and then goes through
// ui::abort, so there is no result to test.
void VerificaPermissaoCTe()
{
    // USER is the login user, and the suite keeps user names without regard to case.
    auto q = newQuery(db::sqlLines(uR"sql(
        Select nvl(cte_permitir_faturar,1) cte_permitir_faturar
          from talmo_rh.funcionario
         where upper(username) = upper(TRIM(session_user))
        )sql"));
    q->open();
    // An employee whose permission is null is let through, because nvl makes it 1; a stored 0 is
    // refused, and so is a login without an employee row.
    if (!q->isEmpty() && q->fieldByName(QStringLiteral("cte_permitir_faturar")).asInteger() != 0)
        return;
    ui::messageDlg(QStringLiteral("O seu Usuário não tem Permissão para Manifestar um CTe (Cadastro de Funcionário aba "
                                  "\"Permissões\" sub-aba \"CTe\". Por Favor Verifique!"),
                   ui::mtWarning, ui::mbOK);
    ui::abort();
}

// The lookup goes by the two ids; Conta serves only the warning text. Avisar decides whether a
// negative answer is also shown to the user.
bool BoletoHomologado(const QString& Conta, bool Avisar, double SequencialContaCorrente, double IdEspecieCobranca)
{
    auto q = newQuery(db::sqlLines(uR"sql(
        select hb.versao_patch, nvl(hb.homologado,0)homologado, hb.chave_boleto
          from talmo_fin.homologacao_boleto hb
         where hb.id_especie_cobranca = :id_especie_cobranca
           and hb.sequencial_conta_corrente = :sequencial_conta_corrente
        )sql"));
    q->paramByName(QStringLiteral("id_especie_cobranca")).setAsFloat(IdEspecieCobranca);
    q->paramByName(QStringLiteral("sequencial_conta_corrente")).setAsFloat(SequencialContaCorrente);
    q->open();
    if (!q->isEmpty())
        return true;
    if (Avisar) {
        // The id is rounded to a whole number and padded to five digits: 12 appears as 00012.
        QString texto =
            QStringLiteral("ATENÇÃO: Não está homologada a impressão de boleto para a conta ") + Conta
            + QStringLiteral(", espécie de cobrança ")
            + QStringLiteral("%1").arg(qRound64(IdEspecieCobranca), 5, 10, QLatin1Char('0'))
            + QStringLiteral(" #VERSAO_SISTEMA")
            + QStringLiteral(
                " e não será possível a emissão do boleto, por favor, contacte o administrador do sistema!");
        // The system's version has no text yet.
        texto.replace(QStringLiteral("#VERSAO_SISTEMA"), QString());
        ui::messageBox(texto, QStringLiteral(".:: Advertência ::."), ui::mtWarning, ui::mbOK);
    }
    return false;
}

bool TemPermissao(const QString&, const QString&) { return true; }

// The database package does the formatting. The select runs over the configuration table, whose
// first row supplies the answer; if that table is empty the result is an empty text.
QString NumeroTituloReceberFormatado(const QString& NumeroTitulo, const QString& Separador, const QString& Formato,
                                     double CodigoEmpresa, double Parcela)
{
    auto q = newQuery(db::sqlLines(uR"sql(
        select pkg_titulo_receber.formatanumerotituloreceber(:p_codigo_empresa, :p_numero_titulo, :p_parcela,
                                                             :p_separador, :p_formato) retorno
          from talmo.config_talmo
        )sql"));
    q->paramByName(QStringLiteral("p_codigo_empresa")).setAsFloat(CodigoEmpresa);
    q->paramByName(QStringLiteral("p_numero_titulo")).setAsString(NumeroTitulo);
    q->paramByName(QStringLiteral("p_parcela")).setAsFloat(Parcela);
    q->paramByName(QStringLiteral("p_separador")).setAsString(Separador);
    q->paramByName(QStringLiteral("p_formato")).setAsString(Formato);
    q->open();
    return q->isEmpty() ? QString() : q->fieldByName(QStringLiteral("retorno")).asString();
}

// Returns the package function's integer unchanged, so the meaning of its values is defined in the
// database. Parameters are bound by name, which is why the C++ argument order may differ from the
// order in the SQL call.
int VerificaLiberacaoVencimento(const QString& NumeroTitulo, const QString& UsuarioLiberado, double CodigoEmpresa,
                                double CodigoFornecedor, const QDateTime& DataVencimento)
{
    auto q = newQuery(db::sqlLines(uR"sql(
        select pkg_titulo_pagar.LiberacaoVencimentoPagar(:codigo_empresa, :codigo_fornecedor, :numero_titulo,
                                                         :usuario_liberado, :data_vencimento) liberacao
          from talmo.dual
        )sql"));
    q->paramByName(QStringLiteral("codigo_empresa")).setAsFloat(CodigoEmpresa);
    q->paramByName(QStringLiteral("codigo_fornecedor")).setAsFloat(CodigoFornecedor);
    q->paramByName(QStringLiteral("numero_titulo")).setAsString(NumeroTitulo);
    q->paramByName(QStringLiteral("usuario_liberado")).setAsString(UsuarioLiberado);
    q->paramByName(QStringLiteral("data_vencimento")).setAsDateTime(DataVencimento);
    q->open();
    return int(q->fieldByName(QStringLiteral("liberacao")).asInteger());
}

// This is the connection on which tryStatement sets its savepoints, so a transaction the caller
// opens on it is the one they protect.
db::Connection& ConexaoPrincipal() { return db::Database::byName(kDataBase).connection(); }

} // namespace frame
