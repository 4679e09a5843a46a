#pragma once
// Collection files: one record a line in Windows-1252, every line ended by CR LF.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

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

// Numeric fields filled left with "0", text fields filled right with blanks, blanks. A numeric value longer
// than its width (leading zeros aside) raises ErroBoleto: no digit is cut.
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

// The amount in whole cents, in the width; a negative amount, or one with more digits than the width, raises.
QString centavos(const db::Decimal& valor, int largura);
// The document's amount: above zero, else it raises; in cents in the width.
QString valorDocumento(const db::Decimal& valor, int largura);
// A title's record built by the writer; a field that does not fit (CampoNaoCabe) is raised again naming the title.
QString registroTitulo(const TgbTitulo& titulo, const std::function<QString()>& montar);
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

// Every record of the layout's length; the first one that is not is named by its line.
void conferirTamanhos(const QStringList& linhas, int tamanho);

// Positions (1-based, inclusive) of the agency and the account in a header and in a detail.
struct PosicoesConta {
    int agenciaIni, agenciaFim, contaIni, contaFim;
};

// A CNAB 400 return as a whole, before any title is read: every record of 400 characters, the header first and
// the trailer ("9") last with no header or trailer between them, the trailer's sequence (395-400) counting every
// record, every detail ("1") of the header's agency and account.
void conferirRetorno400(const QStringList& linhas, const PosicoesConta& cabecalho, const PosicoesConta& detalhe);

// A CNAB 240 return of one batch as a whole, before any title is read: every record of 240 characters; file
// header (record type "0"), batch header ("1"), details ("3"), batch trailer ("5"), file trailer ("9") in that
// order; the batch trailer's count (18-23) and the file trailer's (24-29) matching the records; every segment T
// of the file header's agency (53-57) and account (59-70), at its 18-22 and 24-35.
void conferirRetorno240(const QStringList& linhas);

// Runs the reading of the titles; when it fails part-way the titles read so far are cleared before the failure
// goes on, so that a refused file hands out nothing.
void lerTitulos(TgbCobranca& cobranca, const std::function<void()>& leitura);

// The refusal of a title whose occurrence the layout has no command for.
[[noreturn]] void ocorrenciaInvalida(const TgbTitulo& titulo);

// Positions 275 to 351 of a CNAB 400 detail: the payer's street, number and complement, district, postal code
// (filled right with "0"), city and state.
QString enderecoPagador400(const TgbPessoa& pagador);
// The amounts of a CNAB 400 return detail (153-165, 176-188, 215-227, 228-240, 241-253, 267-279, 280-292).
void valoresRetorno400(const LeitorRegistro& r, TgbTitulo& titulo);

} // namespace finance::slips::cnab
