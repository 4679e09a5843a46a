#pragma once
// The bank field of the title editors: the search over the banks by name and the name of a typed code.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace finance {

// The search list: the bank's name and code, captioned rotuloNome and rotuloCodigo, for the banks whose
// name is like the typed word (bound as :WORDSEARCH); marca follows the SELECT (a program mark, or empty).
QStringList SqlPesquisaBanco(const QString& marca, const QString& rotuloNome, const QString& rotuloCodigo);
// The global word search over that list; the chosen bank's code (column 2), null when cancelled.
QVariant PesquisaBanco(const QString& marca, const QString& rotuloNome, const QString& rotuloCodigo);
// NOME_BANCO of the bank with the code; null without a code or when no bank has it.
QVariant NomeBanco(const QVariant& codigo);

} // namespace finance
