#pragma once
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace db {
class Dataset;
}

namespace frame {

// A condition the user typed or composed for a register's query, checked before it reaches the SQL.
// Accepted: the register's columns (bare or in double quotes, matched without regard to case), text
// literals in apostrophes (a doubled apostrophe stands for one), numbers, the comparisons = <> != < > <= >=,
// AND, OR, NOT, LIKE, BETWEEN, IN, IS, NULL, parentheses, commas, and TO_DATE('text', 'text').
// Anything else (other names, functions, comments, semicolons, unbalanced parentheses) is refused.
class CondicaoFiltro {
public:
    class Invalida : public std::runtime_error {
    public:
        explicit Invalida(const QString& message);
        QString message() const { return message_; }

    private:
        QString message_;
    };

    // The condition written again from its checked parts: columns as the dataset names them, in double
    // quotes; literals quoted by the database's rules; keywords in capitals. Throws Invalida.
    static QString Valida(const QString& condicao, const db::Dataset& campos);
    static QString Valida(const QString& condicao, const QStringList& campos);

    // A text literal for a SQL text: in apostrophes, each apostrophe doubled (the standard strings of the
    // connection of "Data_Base", which must be on; a backslash stands for itself).
    static QString Literal(const QString& valor);
    // Whether the text is a plain number literal (digits, an optional point and decimals, an optional
    // leading minus).
    static bool NumeroLiteral(const QString& texto);
};

} // namespace frame
