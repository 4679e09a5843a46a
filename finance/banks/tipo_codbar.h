#pragma once
// The bar-code types of a bank (TALMO_FIN.TIPO_CODBAR) and their field slices (TALMO_FIN.CONFIG_BOLETO).
#include <QStringList>
#include <QVariant>

namespace finance {

// The ID_TIPO_CODBAR of the bank's default bar-code type; 0 when the bank has none (or no bank is given).
qint64 TipoCodBarPadraoBanco(const QVariant& CodigoBanco);

// Whether the bank has a default type other than IdTipoCodBar.
bool ExisteOutroTipoCodBarPadrao(const QVariant& CodigoBanco, const QVariant& IdTipoCodBar);

// The number of slices of a type.
int QuantidadeConfigBoleto(const QVariant& IdTipoCodBar);

// The order of a new slice: 1 + the highest order of the type's bar-code slices (TIPO 0), 1 without any.
int ProximaOrdemConfigBoleto(const QVariant& IdTipoCodBar);

// Whether a slice may name the column: a column of TALMO_FIN.TITULO_PAGAR_MODALIDADE (any case), not one of
// the line's key columns. A failed look-up counts as no.
bool NomeCampoConfigBoletoValido(const QString& NomeCampo);

// The columns a slice may name, upper case, in the table's order.
QStringList CamposConfigBoleto();

// The catalogue query of those columns for the global search ("Nome do Campo").
QString SqlCamposConfigBoleto();

// Deletes a type with its slices in one transaction of its own (one within the open one, when there is).
void ExcluiTipoCodBar(const QVariant& IdTipoCodBar);

// Copies a type with its slices to the destination bank (without the default flag), in one transaction
// of its own, or within the one open. Throws the server's error; nothing stays of a failed copy.
void CopiaTipoCodBar(const QVariant& IdTipoCodBarOrigem, const QVariant& CodigoBancoDestino);

} // namespace finance
