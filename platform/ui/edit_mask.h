#pragma once
#include <QString>
#include <vector>

namespace ui {

// An edit mask in Delphi syntax: "mask;saveLiterals;blank", e.g. "99999\-999;1;_" (CEP, literals kept)
// or "99.999.999/9999-99;0;_" (CNPJ, digits only). Mask characters: 0 digit, 9 optional digit,
// # optional digit or sign, L letter, l optional letter, A letter or digit, a optional letter or digit,
// C any character, c optional character, > upper case from here, < lower case, <> no case change,
// \ takes the next character literally, _ a blank literal, ! (trim) is accepted and ignored; any other
// character is a literal.
class EditMask {
public:
    EditMask() = default;
    explicit EditMask(const QString& delphiMask);

    bool isEmpty() const { return slots_.empty(); }
    const QString& source() const { return source_; }
    bool saveLiterals() const { return saveLiterals_; }
    QChar blank() const { return blank_; }

    // The equivalent Qt input mask for QLineEdit ("99999-999;_").
    QString qtMask() const;
    // The value as the field keeps it → the text the edit shows (blank character in empty positions).
    QString format(const QString& value) const;
    // The text shown by the edit → the value to store: literals kept or not as the mask says, empty
    // positions inside as blanks, what follows the last typed character dropped; nothing typed gives an empty value (null).
    QString value(const QString& shown) const;
    // Whether every required position of the shown text is filled.
    bool complete(const QString& shown) const;

private:
    struct Slot {
        bool literal = false;
        QChar ch;         // the literal, or the mask character
        int caseMode = 0; // 1 upper, -1 lower
    };
    static bool required(QChar maskChar);
    static bool accepts(QChar maskChar, QChar c);
    QString source_;
    std::vector<Slot> slots_;
    bool saveLiterals_ = true;
    QChar blank_ = QLatin1Char('_');
};

} // namespace ui
