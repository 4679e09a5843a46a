#pragma once
// Checks of a payable title that its editor's tabs reuse: the favoured party's bank account and the
// approval that locks it, and whether a contract fits the title's supplier.
#include <QString>
#include <QVariant>

namespace finance {

// The bank account of a supplier in favour of a favoured supplier, with what the favoured tab shows of it.
struct ContaFavorecido {
    bool existe = false;
    QVariant idContaCorrenteEntidade, idEntidade, codigoBanco;
    QString razaoSocial, cgc, tipoPessoa, agencia, digitoAgencia, conta, digitoConta, nomeBanco;
    QString tipoPessoaFavorecido; // "J" company, "F" person
};

// The first such account (by key) of the supplier's entity naming the favoured supplier's entity; none when
// there is none or when there is no favoured party (code 0 or below).
ContaFavorecido BuscaContaFavorecido(const QVariant& codigoFornecedor, const QVariant& codigoFavorecido);

// The key of BuscaContaFavorecido's account; null without one.
QVariant ContaCorrenteFavorecido(const QVariant& codigoFornecedor, const QVariant& codigoFavorecido);

// Whether the stored title is approved ("A") and its species needs approval: its favoured party then
// stays as it is.
bool FavorecidoTravadoPelaAprovacao(const QVariant& chaveTitulo);

// The condition a contract C of type TC fits a title of the supplier :CODIGO_FORNECEDOR: a type "FO", "DP" or
// "CG", and no supplier or this one. The contract search and ContratoDoFornecedor both use it.
QString CondicaoContratoDoFornecedor();

// Whether the contract exists and fits the supplier (CondicaoContratoDoFornecedor).
bool ContratoDoFornecedor(const QVariant& idContrato, const QVariant& codigoFornecedor);

} // namespace finance
