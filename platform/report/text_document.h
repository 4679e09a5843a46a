#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace report {

struct Document;

// A form printed in text mode on a dot-matrix printer: pages of fixed lines and columns. Texts go at a line
// and a column (both 1-based; columns counted in the page's pitch); a piece may have its own pitch (for
// instance "normal" 10 cpi inside a condensed 17 cpi page) and starts at its column's physical position.
// toEscP() gives the bytes for an Epson-compatible printer (ESC/P).
class TextDocument {
public:
    enum class Pitch { Cpi10, Cpi12, Cpi17, Cpi20 };

    int lines = 66;
    int columns = 80;
    int linesPerInch = 6;       // 6 or 8 (others use n/216-inch spacing)
    Pitch pitch = Pitch::Cpi17; // the page's pitch; columns are counted in it
    bool removeAccents = true;  // accented letters print as their plain letter

    TextDocument();

    // Prints text on the current page. Pieces beyond the page's lines are refused (false).
    bool print(int line, int column, const QString& text);
    bool print(int line, int column, const QString& text, Pitch piecePitch, bool bold = false);
    void newPage();
    int pageCount() const { return int(pages_.size()); }

    // Plain-text lines of a page (each piece written at its column), trailing blanks removed.
    QStringList pageLines(int page) const;
    // Every page's lines, pages separated by a form feed.
    QString toPlainText() const;
    QByteArray toEscP() const;
    // A page-per-page picture of the form in a monospaced font, for the preview.
    Document toDocument() const;

    static double charactersPerInch(Pitch p);
    static QString plainLetters(const QString& text);

private:
    struct Piece {
        int line, column;
        QString text;
        Pitch pitch;
        bool bold;
    };
    QString printable(const QString& text) const;
    std::vector<std::vector<Piece>> pages_;
};

} // namespace report
