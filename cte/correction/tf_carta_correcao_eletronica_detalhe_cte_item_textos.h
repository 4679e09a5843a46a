#pragma once
// Texts and comparisons of the values an item row of a correction letter carries (no window, no database).
#include <QDate>
#include <QString>
#include <QVariant>

namespace db {
class Decimal;
}

namespace cte::cce_item {

// How a sub-field is compared and written: text by upper-case forms (locale-aware, untrimmed), exact
// text as stored, number for exact equality, date by its day, variant (two nulls equal, a null and a
// value differ).
enum class Tipo { Texto, Exato, Numero, Data, Variante };

// The shortest general form, up to 15 significant digits, decimal comma, no grouping, whatever the
// host's locale ("1500", "0,5", "12,75").
QString textoNumero(double valor);
// The shortest exact text of an amount ("1234,5").
QString textoNumero(const db::Decimal& valor);
// "yyyy-mm-dd"; an empty date gives an empty text.
QString textoData(const QDate& data);
// Upper case as the module's Brazilian locale writes it.
QString maiusculas(const QString& texto);

// VALOR_ALTERADO / VALOR_OLD of a value of that kind; a null value gives an empty text.
QString textoValor(const QVariant& valor, Tipo tipo);
bool iguais(const QVariant& atual, const QVariant& novo, Tipo tipo);

// Group names as the dispatches tell them: an address group by its first eight characters, the three
// place groups, and the service type by its name without blanks.
bool grupoEndereco(const QString& grupo);
bool grupoLocal(const QString& grupo);
bool grupoTipoServico(const QString& grupo);

// A memo's text with CR LF line breaks (the widget gives LF alone).
QString quebrasCrLf(const QString& texto);

} // namespace cte::cce_item
