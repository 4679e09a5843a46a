/*
 * Turns a dataset's current row into TX2 text. Field values are formatted by type, joined to one
 * line, trimmed and appended as NAME=value to a list the caller owns. A part wraps such lines
 * between an opening and a closing line, and the list is finally joined into one text.
 */
#include "edoc/native/tx2_text.h"
#include "frame/routines/text_routines.h"
#include "platform/db/dataset.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"

namespace edoc {
namespace {

// Blanks and control characters off both ends.
QString trimmed(const QString& text)
{
    // Cuts everything up to U+0020; a no-break space stays.
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin).unicode() <= u' ')
        ++begin;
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
    // Without a point the zeros count: "10.50" becomes "10.5", "10.00" becomes "10", "100" stays.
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
        // Fifteen digits hide binary noise: 0.1 + 0.2 gives "0.3".
        return QString::number(v, 'g', 15);
    }
    return decimalText(field.asDecimal());
}

} // namespace

void gerarLinhasTX2(QStringList& lines, const db::Dataset& query)
{
    const std::vector<db::Field*>& fields = query.fields();
    const int n = int(fields.size());
    // The last column is left out: of four fields, the first three are written.
    for (int i = 0; i + 1 < n; ++i) {
        const db::Field& field = *fields[size_t(i)];
        // Null writes no line; an empty text still writes "NAME=".
        if (field.isNull())
            continue;
        lines << field.resultName() + u'=' + trimmed(frame::JuntaLinhas(valueText(field)));
    }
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
    // The last line ends in CRLF too.
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace edoc
