#pragma once
// The shared global word search (frame::F_PesquisaGlobal) run over one list with its parameters.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace finance {

// Runs the word search over sql (the typed word bound as :WORDSEARCH) with the other parameters bound by name;
// the chosen row's column (1-based), null when cancelled. Raises when the search window is not available.
QVariant PesquisaPalavra(const QStringList& sql, const QVariantMap& parametros, int coluna);

} // namespace finance
