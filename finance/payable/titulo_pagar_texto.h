#pragma once
// Texts of a payable title: a typed title number cleaned of the characters the banks' files refuse, and a
// name made safe for a file.
#include <QString>

namespace finance {

// "$", "@", "^", "`", "~", "ª", "´", "º" become "."; the accented vowels their plain letter (upper stays
// upper); "Ç", "ç", "Ñ", "ñ" and every other character stay.
QString LimpaNumeroTitulo(const QString& numero);

// Blank, '"', "%", "*", ",", ".", "/", ":", "<", ">", "?", "\" and "|" become "_"; the length stays.
QString NomeArquivoSeguro(const QString& nome);

} // namespace finance
