#pragma once
// Collection files: one record a line in Windows-1252, every line ended by CR LF.
#include <QDate>
#include <QString>
#include <QStringList>

namespace db {
class Decimal;
}

namespace finance::slips::cnab {

// The lines of a file (CR LF or LF endings; one empty last line is not a record). Lengths count bytes.
QStringList lerLinhas(const QString& arquivo);
// Writes the lines through a temporary file renamed onto the name: a failure leaves no file and any earlier
// one untouched.
void gravarLinhas(const QString& arquivo, const QStringList& linhas);

QByteArray paraWindows1252(const QString& texto);
QString deWindows1252(const QByteArray& bytes);

// Characters ini to fim (1-based, inclusive) of a record.
inline QString posicoes(const QString& linha, int ini, int fim) { return linha.mid(ini - 1, fim - ini + 1); }

// The amount in whole cents, in the width.
QString centavos(const db::Decimal& valor, int largura);
// ddmmyy, and "000000" for no date.
QString ddmmaa(const QDate& data);

// Reading a record: each failure names the line and positions of the field.
class LeitorRegistro {
public:
    LeitorRegistro(const QString& linha, int numeroLinha)
        : linha_(linha)
        , numero_(numeroLinha)
    {
    }
    QString texto(int ini, int fim) const { return posicoes(linha_, ini, fim); }
    // A whole number; blanks only give 0 when vazioZero.
    int inteiro(int ini, int fim, bool vazioZero = false) const;
    // digits / 100.
    db::Decimal valor(int ini, int fim) const;
    // ddmmyy (years above 69 are 19yy) or ddmmyyyy; zeros or blanks are no date.
    QDate data(int ini, int fim) const;

private:
    [[noreturn]] void falha(int ini, int fim) const;
    QString linha_;
    int numero_;
};

} // namespace finance::slips::cnab
