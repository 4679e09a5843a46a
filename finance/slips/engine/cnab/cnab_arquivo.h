#pragma once
// Collection files: one record a line in Windows-1252, every line ended by CR LF.
#include <QDate>
#include <QString>
#include <QStringList>

namespace db {
class Decimal;
}
namespace finance::slips {
class TgbCobranca;
class TgbPessoa;
class TgbTitulo;
} // namespace finance::slips

namespace finance::slips::cnab {

// The lines of a file (CR LF or LF endings; one empty last line is not a record). Lengths count bytes.
QStringList lerLinhas(const QString& arquivo);
// Writes the lines through a temporary file renamed onto the name: a failure leaves no file and any earlier
// one untouched.
void gravarLinhas(const QString& arquivo, const QStringList& linhas);

QByteArray paraWindows1252(const QString& texto);
QString deWindows1252(const QByteArray& bytes);

// Numeric fields filled left with "0", text fields filled right with blanks, blanks.
QString numerico(const QString& valor, int largura);
QString texto(const QString& valor, int largura);
inline QString brancos(int largura) { return QString(largura, u' '); }
// "01", "02", "03" for a natural person, a company, other.
QString inscricao2(int tipoInscricao);
// The three-line record kinds' inscription read back: "01"/"1" natural person, "02"/"2" company, else other.
int tipoInscricaoLido(const QString& codigo);
// ddmmyyyy, and "00000000" for no date.
QString ddmmaaaa(const QDate& data);
// The record, checked to have its layout's length.
QString registro(const QString& r, int tamanho);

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

// The start of a bank's return reading: the titles cleared, an empty file refused, the first line's length checked
// (a wrong one makes the layout "other"); the layout is set.
void iniciarLeitura(TgbCobranca& cobranca, const QStringList& retorno, int tamanho);

// The refusal of a title whose occurrence the layout has no command for.
[[noreturn]] void ocorrenciaInvalida(const TgbTitulo& titulo);

// Positions 275 to 351 of a CNAB 400 detail: the payer's street, number and complement, district, postal code
// (filled right with "0"), city and state.
QString enderecoPagador400(const TgbPessoa& pagador);
// The amounts of a CNAB 400 return detail (153-165, 176-188, 215-227, 228-240, 241-253, 267-279, 280-292).
void valoresRetorno400(const LeitorRegistro& r, TgbTitulo& titulo);

} // namespace finance::slips::cnab
