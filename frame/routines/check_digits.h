#pragma once
#include <QString>

// Check digits of bank-slip bar codes and typed lines, of access keys, of CPF numbers and of bank-237 branch
// and account numbers. A character that must be a digit and is not raises ConversionError.
namespace frame {

// The general check digit (position 5) of a 44-digit bank-slip bar code: modulo 11 over the other 43
// digits with weights 2 to 9 from the right; expected 11 - remainder, or 1 when that would be 10 or 11.
// Missing positions of a shorter text count as 0; a text of fewer than 5 or more than 44 characters is
// not a bar code (false).
bool ValidaCodigoBarras(const QString& CodigoBarras);

// A 47-digit bank-slip typed line: the three field check digits (positions 10, 21 and 32, modulo 10) and
// the general digit (33) of the bar code the line stands for, which covers the due-date factor and the
// amount. Missing positions count as 0; more than 47 characters is not a typed line (false).
bool ValidaLinhaDigitavel(const QString& LinhaDigitavel);

// The check-digit arithmetic every bank-slip rule shares; a non-digit raises ConversionError.
// Modulo 10: weights 2, 1, 2, ... from the right, digit sums of the products; 10 - (sum mod 10), 0 for 0.
int Modulo10(const QString& Digitos);
// Modulo 11 remainder: weights 2 up to PesoMaximo from the right, then 2 again; the sum mod 11.
int RestoModulo11(const QString& Digitos, int PesoMaximo);
// The general digit of a bar code's other 43 digits: 11 - remainder (weights 2 to 9), 1 for 0, 1 and 10.
int DigitoGeralBoleto(const QString& Codigo43);

// Modulo-10 (weights 2, 1 ... from the right, digit sums of the products; 10 - remainder) or modulo-11
// (weights 2 to 9 from the right; 0 for remainder 0 or 1, else 11 - remainder) check digit of the digits
// of Numero; other characters are skipped and do not advance the weight. Any other Modulo gives 0.
int CalculaDV(const QString& Numero, int Modulo);

// Check digit of a bank-237 branch or account number: zero-padded to 7 digits, weights 2, 7, 6, 5, 4, 3, 2
// from the left, modulo 11; "0" for remainder 0 or 1, else 11 - remainder. Longer numbers keep the same
// weight cycle (2 to 7 from the right).
QString DVAgenciaContaBradesco(const QString& Numero);

// A CPF of 11 digits whose two last digits are its check digits: modulo 11 over the first nine with weights
// 10 to 2, then over the first ten with weights 11 to 2; a remainder below 2 gives 0, else 11 - remainder.
// Any other length, a character that is not a digit (punctuation included) or one digit repeated eleven
// times is invalid; nothing raises.
bool CPFValido(const QString& CPF);

} // namespace frame
