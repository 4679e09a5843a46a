#pragma once
#include <QList>
#include <QString>

// Text and check-digit routines of the bank-slip engine. The digit routines read every character as a digit:
// anything else raises frame::ConversionError.
namespace finance::slips {

// The text upper-cased, trimmed, accents taken off (other characters outside printable ASCII, and "?", become
// blanks) and fitted to the width: filled right keeps the first characters, filled left the last ones. A fill
// character that is not a letter or digit becomes a blank.
QString AjustarCampo(const QString& texto, int tamanho, bool preencherDireita, QChar preenchimento);

// The text from its first "-" or digit 1-9 on; empty when there is none ("000" gives "").
QString SemZerosEsquerda(const QString& texto);

// An edit mask applied to a text: "#", "0", "9" digit places, "A"/"a", "L"/"l", "C"/"c" other places, "\" takes
// the next character as a literal, other characters are literals. The mask's second field "0" means the text
// holds no literals (it fills the places in order); its third field is the character of an empty place. A
// leading "!" puts a short text at the right end of its places instead of the left.
QString AplicarMascara(const QString& mascara, const QString& texto);

// Modulo 10: weights 2, 1, 2, ... from the right, digit sums of the products; 10 - (sum mod 10), 0 for 0.
QString DigitoModulo10(const QString& numero);

// Modulo 11: weights 2 up to pesoMaximo from the right, then 2 again; r = sum mod 11. With resto the result
// is r itself; otherwise 11 - r, and 0 when r is 0 or 1.
QString DigitoModulo11(const QString& numero, int pesoMaximo, bool resto);

// Modulo 11 as above, but without resto: 1 when r is 0, 0 when r is 1, else 11 - r.
QString DigitoModulo11Variante(const QString& numero, int pesoMaximo, bool resto);

// Sum of the digits times the weights 0, 1, 9, 7, 3, 1, 9, 7, 3 ... from the left, mod 10 (no complement).
QString DigitoPesos1973(const QString& numero);

// Sum of the digits times the weights from the left, the weights repeated as often as needed.
int SomaPesosEsquerda(const QString& numero, const QList<int>& pesos);

} // namespace finance::slips
