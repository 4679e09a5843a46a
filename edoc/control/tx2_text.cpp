/*
 * Turns the current row of a tag query into "name=value" lines and carries the finished text
 * onward. Both line writers go through linhasDosCampos, where valueText gives a field its text by
 * type, an optional function may rework it, and joining and trimming make it fit one line. A
 * part's frame is put around such lines, textoTX2 ends each with CR LF, and gravarArquivoTX2
 * stores that text. The CSRT functions stand apart and share no state with the rest.
 */
#include "edoc/control/tx2_text.h"
#include "frame/routines/text_routines.h"
#include "platform/db/dataset.h"
#include "platform/db/decimal.h"
#include "frame/routines/hash_routines.h"
#include "frame/routines/installation_settings.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/sys/ini_file.h"
#include <QFileInfo>
#include <stdexcept>

namespace edoc {
namespace {

// Blanks and control characters off both ends.
QString trimmed(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin).unicode() <= u' ')
        ++begin;
    // The bound on begin keeps a text of blanks alone from running backwards past it: both indexes
    // meet and the result is empty.
    while (end > begin && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

bool isNumber(db::FieldType type)
{
    switch (type) {
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::Float:
    case db::FieldType::Numeric: return true;
    default: return false;
    }
}

QString decimalText(const db::Decimal& d)
{
    QString text = d.toString();
    // Zeros are cut only behind a decimal point, so "100" stays whole. "12.500" becomes "12.5";
    // "3.00" loses its zeros, then the bare point, and gives "3"; "-0.00" ends as "-0" and is
    // returned as "0".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString valueText(const db::Field& field)
{
    if (!isNumber(field.dataType()))
        return field.asString();
    if (field.dataType() == db::FieldType::Float) {
        const double v = field.asFloat();
        // Fifteen significant digits hide binary rounding: a stored 0.1 + 0.2 is written 0.3, not
        // 0.30000000000000004.
        return QString::number(v, 'g', 15);
    }
    return decimalText(field.asDecimal());
}

} // namespace

namespace {

// The lines of the first n columns (up to the one named fim when given).
void linhasDosCampos(QStringList& lines, const db::Dataset& query, int n, const QString& fim,
                     QString (*valor)(const QString&))
{
    const std::vector<db::Field*>& fields = query.fields();
    for (int i = 0; i < n; ++i) {
        const db::Field& field = *fields[size_t(i)];
        // Tested before the NULL check, so the stop column ends the row even when it holds no
        // value.
        if (!fim.isEmpty() && field.resultName().compare(fim, Qt::CaseInsensitive) == 0)
            return;
        if (field.isNull())
            continue;
        const QString texto = valor ? valor(valueText(field)) : valueText(field);
        lines << field.resultName() + u'=' + trimmed(frame::JuntaLinhas(texto));
    }
}

} // namespace

void gerarLinhasTX2(QStringList& lines, const db::Dataset& query)
{
    // The count less one leaves out the key: four columns give n = 3, and a row without columns
    // gives -1, for which the loop does not run.
    linhasDosCampos(lines, query, int(query.fields().size()) - 1, {}, nullptr);
}

void gerarLinhasTX2Ate(QStringList& lines, const db::Dataset& query, const QString& fim,
                       QString (*valor)(const QString&))
{
    // The full count is passed, so without a column named fim the row is written to its end.
    linhasDosCampos(lines, query, int(query.fields().size()), fim, valor);
}

void gerarParteTX2(QStringList& lines, const QString& parte, const db::Dataset& query)
{
    lines << QStringLiteral("INCLUIRPARTE=") + parte;
    gerarLinhasTX2(lines, query);
    lines << QStringLiteral("SALVARPARTE=") + parte;
}

QString textoTX2(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

QString hashCSRT(const QString& csrt, const QString& chave)
{
    QByteArray digest;
    frame::CalculaSHA1(csrt + chave, digest);
    return QString::fromLatin1(digest.toBase64());
}

QString csrtDaEmpresa(int codigoEmpresa)
{
    const QString file = frame::installationSettingsFile();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return {};
    return sys::IniFile(file).readString(QStringLiteral("CSRT"), QString::number(codigoEmpresa)).trimmed();
}

void gravarArquivoTX2(const QString& tabela, const QString& chave, qint64 id, const QStringList& lines)
{
    try {
        db::Database& database = db::Database::byName(QStringLiteral("Data_Base"));
        // Opened before the update and released just after it; an exception skips the release,
        // which is what lets the savepoint undo the failed statement.
        db::Savepoint savepoint(database.connection(), "gravar_tx2", db::Savepoint::When::InTransaction);
        db::Query q(QStringLiteral("Q_GravaTX2"));
        // table and key are the program's own names, never input
        q.setSql(QStringLiteral("UPDATE %1 SET arquivo_tx2 = :arquivo_tx2 WHERE %2 = :id").arg(tabela, chave));
        q.paramByName(QStringLiteral("arquivo_tx2")).setAsString(textoTX2(lines));
        q.paramByName(QStringLiteral("id")).setAsInteger(id);
        q.execSql();
        savepoint.release();
    } catch (const std::exception&) {
        // the text stays in the record for the send
    }
}

} // namespace edoc
