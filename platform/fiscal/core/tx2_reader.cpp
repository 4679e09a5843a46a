#include "platform/fiscal/core/tx2_reader.h"
#include "platform/fiscal/core/fiscal_error.h"
#include <QRegularExpression>

namespace fiscal {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QStringList splitLines(const QString& text)
{
    QStringList lines;
    lines.reserve(text.count(QLatin1Char('\n')) + 1);
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.sliced(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    lines << text.mid(start);
    return lines;
}

Tx2Text readTx2(const QString& text)
{
    static const QRegularExpression groupWord(QStringLiteral("^(incluir|salvar)([A-Za-z0-9_]*)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = splitLines(text);
    Tx2Text result;
    std::vector<Tx2Group*> open;
    for (int i = 0; i < lines.size(); ++i) {
        const int number = i + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) {
            const QRegularExpressionMatch m = groupWord.match(line);
            if (!m.hasMatch())
                throw FiscalError(
                    QStringLiteral("TX2, linha %1: \"%2\" não é campo (nome=valor) nem grupo (incluir/salvar)")
                        .arg(number)
                        .arg(line));
            const QString name = m.captured(2);
            if (sameName(m.captured(1), QStringLiteral("incluir"))) {
                Tx2Group group;
                group.name = name;
                group.line = number;
                auto& siblings = open.empty() ? result.groups : open.back()->groups;
                siblings.push_back(group);
                open.push_back(&siblings.back());
            } else {
                if (open.empty())
                    throw FiscalError(QStringLiteral("TX2, linha %1: \"%2\" fecha um grupo que não foi aberto")
                                          .arg(number)
                                          .arg(line));
                if (!sameName(open.back()->name, name))
                    throw FiscalError(
                        QStringLiteral("TX2, linha %1: \"%2\" não fecha o grupo \"incluir%3\" aberto na linha %4")
                            .arg(number)
                            .arg(line, open.back()->name)
                            .arg(open.back()->line));
                open.pop_back();
            }
            continue;
        }
        Tx2Field field;
        field.name = QStringView(line).left(eq).trimmed().toString();
        field.value = QStringView(line).sliced(eq + 1).trimmed().toString();
        field.line = number;
        if (field.name.isEmpty())
            throw FiscalError(QStringLiteral("TX2, linha %1: campo sem nome antes do \"=\"").arg(number));
        if (open.empty())
            result.settings.push_back(field);
        else
            open.back()->fields.push_back(field);
    }
    if (!open.empty())
        throw FiscalError(
            QStringLiteral("TX2: o grupo \"incluir%1\" aberto na linha %2 não foi fechado (falta \"salvar%1\")")
                .arg(open.back()->name)
                .arg(open.back()->line));
    return result;
}

} // namespace fiscal
