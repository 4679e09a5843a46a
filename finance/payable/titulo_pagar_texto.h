#pragma once
// Texts of a payable title: a typed title number cleaned of the characters the banks' files refuse, and a
// name made safe for a file.
#include <QString>

namespace finance {

// "$", "@", "^", "`", "~", "ª", "´", "º" become "."; the accented vowels their plain letter (upper stays
// upper); "Ç", "ç", "Ñ", "ñ" and every other character stay.
QString LimpaNumeroTitulo(const QString& numero);

// The number of the k-th new instalment (1 for the first) of a title numbered `numero`: "/" read as "-"; the
// part between the first and second "-" (or after the first, or the whole number) plus k, after the part
// before the first "-" and "-"; what follows a second "-" after a "/". NF7-1 gives NF7-2, NF7-1/3 NF7-2/3,
// 123 -124, A/B A-1.
QString NumeroParcela(const QString& numero, int k);

// Blank, '"', "%", "*", ",", ".", "/", ":", "<", ">", "?", "\" and "|" become "_"; the length stays.
QString NomeArquivoSeguro(const QString& nome);

} // namespace finance
