#pragma once
// Rules both title registers share: the issue-date window of a title typed by hand, the status boxes'
// blocks of the list, and the search value of a register's search field.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace db {
class Dataset;
}

namespace finance {

// VALOR_N of the accounting parameter "p$dias_emissao_titulo_avulso"; 0 without the row.
int DiasEmissaoTituloAvulso();

// Whether the issue date of the row is held to the window: a new row of origin "D" while the parameter
// above is greater than 0.
bool HabilitarDataEmissao(db::Dataset& DataSet);

// The issue-date window: true when the row is not held to it, or when its issue date lies between today
// less the parameter's days and today (the workstation's date); then bloqueiaData runs (the editor locks
// its issue-date control). Otherwise a warning captioned "Atenção" names the dates allowed and the result
// is false.
bool ValidaDataEmissao(db::Dataset& DataSet, const std::function<void()>& bloqueiaData);

// The status blocks of a list ("CRITERIO-" + letter) for the ticks of "Abertos", "Liquidados" and
// "Vencidos" given as "S"/"N" in that order: SNN A, B; SSN F; SNS A; NSN D; NSS C; NNS A, C; none otherwise.
QStringList BlocosSituacao(const QString& abertoLiquidadoVencido);

// A typed search number (a decimal) or date (dd/MM/yyyy or d/M/yyyy, at midnight); a text that is none
// raises frame::ConversionError naming it.
QVariant NumeroPesquisa(const QString& texto);
QVariant DataPesquisa(const QString& texto);

// The search text as a register binds it: trimmed; caixa 0 upper case, 1 lower case, 2 as typed; with the
// pattern of the operator ("Contendo" %text%, "Iniciado" text%, "Finalizado" %text).
QString PadraoPesquisa(const QString& texto, int caixa, const QString& operador);

} // namespace finance
