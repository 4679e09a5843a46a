/*
 * Collects pieces of text on a grid of lines and columns and turns them into plain text, ESC/P
 * printer bytes or a graphic document. print adds to the last page and newPage opens the next one,
 * so pages are filled in order. Columns are measured in the document's pitch even when a piece has
 * its own. The output methods work from the stored pieces without changing them, and read the line
 * settings at the time of the call.
 */
#include "platform/report/text_document.h"
#include "platform/report/document.h"
#include <algorithm>
#include <cmath>

namespace report {

namespace {
constexpr char ESC = 0x1b;
constexpr char SI = 0x0f;
constexpr char DC2 = 0x12;
constexpr char FF = 0x0c;

// Each command sets both the base pitch and condensed mode (SI on, DC2 off), so a piece does not
// inherit the condensed state of the one before. Starting from an empty QByteArray makes + append
// characters instead of adding them as numbers.
QByteArray pitchCommand(TextDocument::Pitch p)
{
    switch (p) {
    case TextDocument::Pitch::Cpi10: return QByteArray() + ESC + 'P' + DC2;
    case TextDocument::Pitch::Cpi12: return QByteArray() + ESC + 'M' + DC2;
    case TextDocument::Pitch::Cpi17: return QByteArray() + ESC + 'P' + SI;
    case TextDocument::Pitch::Cpi20: return QByteArray() + ESC + 'M' + SI;
    }
    return {};
}
} // namespace

TextDocument::TextDocument()
    : pages_(1)
{
}

double TextDocument::charactersPerInch(Pitch p)
{
    switch (p) {
    case Pitch::Cpi10: return 10;
    case Pitch::Cpi12: return 12;
    case Pitch::Cpi17: return 17.14;
    case Pitch::Cpi20: return 20;
    }
    return 10;
}

QString TextDocument::plainLetters(const QString& text)
{
    // KD form splits "é" into "e" and a combining accent, which the loop drops. It also expands
    // ligatures, so the result may be longer than the input.
    const QString d = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(d.size());
    for (QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out;
}

QString TextDocument::printable(const QString& text) const
{
    QString t = text;
    // A line break inside a piece would move the paper and upset the line count kept by toEscP.
    t.replace('\r', ' ').replace('\n', ' ');
    return removeAccents ? plainLetters(t) : t;
}

bool TextDocument::print(int line, int column, const QString& text) { return print(line, column, text, pitch, false); }

bool TextDocument::print(int line, int column, const QString& text, Pitch piecePitch, bool bold)
{
    // Lines and columns count from 1. A piece outside is dropped whole, which also keeps the grid
    // index in pageLines from going below zero.
    if (line < 1 || line > lines || column < 1)
        return false;
    pages_.back().push_back({line, column, printable(text), piecePitch, bold});
    return true;
}

void TextDocument::newPage() { pages_.emplace_back(); }

QStringList TextDocument::pageLines(int page) const
{
    QStringList out;
    if (page < 1 || page > pageCount())
        return out;
    std::vector<QString> grid(lines);
    for (const Piece& p : pages_[page - 1]) {
        QString& row = grid[p.line - 1];
        const int at = p.column - 1;
        // With row "AB" and "XY" at column 5, at is 4: the row is padded to 6 characters and
        // becomes "AB  XY". Where pieces overlap, the later one wins.
        if (row.size() < at + p.text.size())
            row = row.leftJustified(at + p.text.size(), ' ');
        row.replace(at, p.text.size(), p.text);
    }
    // Blank lines are dropped only at the end of the page; those between texts keep the lines
    // below in place.
    int last = lines;
    while (last > 0 && grid[last - 1].trimmed().isEmpty())
        --last;
    for (int i = 0; i < last; ++i) {
        QString row = grid[i];
        while (row.endsWith(' '))
            row.chop(1);
        out << row;
    }
    return out;
}

QString TextDocument::toPlainText() const
{
    QStringList pages;
    for (int i = 1; i <= pageCount(); ++i)
        pages << pageLines(i).join('\n') + '\n';
    // The form feed stands between pages, with none after the last.
    return pages.join(QChar(FF));
}

QByteArray TextDocument::toEscP() const
{
    QByteArray out;
    // ESC @ resets the printer, so settings of an earlier job do not carry over.
    out += ESC;
    out += '@';
    if (linesPerInch == 8) {
        out += ESC;
        out += '0';
    } else if (linesPerInch == 6) {
        out += ESC;
        out += '2';
    } else {
        out += ESC;
        out += '3';
        // Spacing in 1/216 inch, sent as one byte: 10 lines per inch gives 21.6, rounded to 22.
        out += char(std::clamp(qRound(216.0 / std::max(1, linesPerInch)), 1, 255));
    }
    // ESC C gives the page length in lines of the current spacing, so it has to follow the spacing
    // command.
    out += ESC;
    out += 'C';
    out += char(std::clamp(lines, 1, 127));
    const double pageCpi = charactersPerInch(pitch);
    for (const auto& page : pages_) {
        std::vector<Piece> pieces = page;
        // The paper only moves forward, so pieces go out from top to bottom. The stable sort keeps
        // the print order of pieces at the same position.
        std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
            return a.line != b.line ? a.line < b.line : a.column < b.column;
        });
        int line = 1;
        for (const Piece& p : pieces) {
            while (line < p.line) {
                out += "\r\n";
                ++line;
            }
            // Absolute position in 1/60 inch from the left margin.
            const int pos = qRound((p.column - 1) / pageCpi * 60.0);
            // The low byte goes first: at 10 characters per inch column 61 is position 360, sent
            // as 104 and 1. Using the page pitch keeps columns aligned between pieces of different
            // pitch.
            out += ESC;
            out += '$';
            out += char(pos % 256);
            out += char(pos / 256);
            out += pitchCommand(p.pitch);
            if (p.bold) {
                out += ESC;
                out += 'E';
            }
            out += p.text.toLatin1();
            // Bold ends with its piece, so the next one starts plain.
            if (p.bold) {
                out += ESC;
                out += 'F';
            }
        }
        out += "\r";
        // Ejects the page, so the unused lines need no line feeds.
        out += FF;
    }
    return out;
}

Document TextDocument::toDocument() const
{
    Document doc;
    const double pageCpi = charactersPerInch(pitch);
    const double lineMm = 25.4 / std::max(1, linesPerInch);
    const double margin = 5;
    // 80 columns at 10 characters per inch take 203.2 mm, or 213.2 mm with both margins.
    const QSizeF size(columns / pageCpi * 25.4 + 2 * margin, lines * lineMm + 2 * margin);
    for (const auto& page : pages_) {
        Page out;
        out.size = size;
        for (const Piece& p : page) {
            const double cpi = charactersPerInch(p.pitch);
            FontSpec font;
            font.family = QStringLiteral("Liberation Mono");
            // 10 characters per inch gives 12 points.
            font.size = 72.0 / (cpi * 0.6); // the face's advance is 0.6 em
            font.bold = p.bold;
            // The start follows the page pitch, as in toEscP, but the width follows the piece's
            // own: at 10 characters per inch column 11 starts at 30.4 mm.
            const QRectF rect(margin + (p.column - 1) / pageCpi * 25.4, margin + (p.line - 1) * lineMm,
                              p.text.size() / cpi * 25.4, lineMm);
            out.primitives.push_back(Primitive::makeText(rect, p.text, font, Qt::AlignLeft | Qt::AlignVCenter));
        }
        doc.pages.push_back(std::move(out));
    }
    return doc;
}

} // namespace report
