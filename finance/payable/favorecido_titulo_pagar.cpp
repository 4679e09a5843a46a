/*
 * Answers questions about a payable title with one short query each, sharing no state between
 * them: which account serves a favoured supplier, whether approval locks the favoured party, and
 * whether a contract fits the supplier. ContaCorrenteFavorecido runs the full account lookup and
 * keeps only the key. The contract condition is a separate SQL fragment, so that other queries can
 * embed the same rule. Nothing here writes to the database.
 */
#include "finance/payable/favorecido_titulo_pagar.h"
#include "platform/db/params.h"
#include "platform/db/types.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"

namespace finance {

ContaFavorecido BuscaContaFavorecido(const QVariant& codigoFornecedor, const QVariant& codigoFavorecido)
{
    ContaFavorecido c;
    // A null code on either side, or a favoured code of 0 or below, returns the default record
    // without a query: existe stays false and the key stays a null QVariant.
    if (db::isNull(codigoFavorecido) || codigoFavorecido.toDouble() <= 0 || db::isNull(codigoFornecedor))
        return c;
    db::Query q(QStringLiteral("Q_ContaFavorecido"));
    // F turns the supplier code into the entity that owns the account, FAV does the same for the
    // favoured party and supplies the name and tax data. The LEFT JOIN keeps an account whose bank
    // is not registered, with an empty bank name. ORDER BY with LIMIT 1 makes the choice
    // repeatable when several accounts match.
    q.setSql(db::sqlLines(uR"SQL(
SELECT /*PRG #4043*/ CCE.ID_CONTA_CORRENTE_ENTIDADE, FAV.ID_ENTIDADE, FAV.RAZAO_SOCIAL, FAV.CGC, FAV.TIPO_PESSOA,
       CCE.CODIGO_BANCO, CCE.CODIGO_AGENCIA AGENCIA, CCE.DIGITO_AGENCIA, CCE.CONTA_CORRENTE CONTA, CCE.DIGITO_CONTA,
       B.NOME_BANCO NOME, CCE.TIPO_PESSOA_FAVORECIDO
  FROM TALMO_FIN.CONTA_CORRENTE_ENTIDADE CCE
  JOIN TALMO_MAT.FORNECEDOR F ON F.ID_ENTIDADE = CCE.ID_ENTIDADE
  JOIN TALMO_MAT.FORNECEDOR FAV ON FAV.ID_ENTIDADE = CCE.ID_ENTIDADE_FAVORECIDO
  LEFT JOIN TALMO_FIN.BANCO B ON B.CODIGO_BANCO = CCE.CODIGO_BANCO
 WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR
   AND FAV.CODIGO_FORNECEDOR = :CODIGO_FAVORECIDO
 ORDER BY CCE.ID_CONTA_CORRENTE_ENTIDADE
 LIMIT 1
)SQL"));
    q.params().setValue(QStringLiteral("CODIGO_FORNECEDOR"), codigoFornecedor.toLongLong());
    q.params().setValue(QStringLiteral("CODIGO_FAVORECIDO"), codigoFavorecido.toLongLong());
    q.open();
    if (q.isEmpty())
        return c;
    // Reads through the open query by reference, so it works only while q is in scope and on its
    // row.
    const auto texto = [&q](const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); };
    c.existe = true;
    c.idContaCorrenteEntidade = q.fieldByName(QStringLiteral("ID_CONTA_CORRENTE_ENTIDADE")).value();
    c.idEntidade = q.fieldByName(QStringLiteral("ID_ENTIDADE")).value();
    c.codigoBanco = q.fieldByName(QStringLiteral("CODIGO_BANCO")).value();
    c.razaoSocial = texto("RAZAO_SOCIAL");
    c.cgc = texto("CGC");
    c.tipoPessoa = texto("TIPO_PESSOA");
    c.agencia = texto("AGENCIA");
    c.digitoAgencia = texto("DIGITO_AGENCIA");
    c.conta = texto("CONTA");
    c.digitoConta = texto("DIGITO_CONTA");
    c.nomeBanco = texto("NOME");
    c.tipoPessoaFavorecido = texto("TIPO_PESSOA_FAVORECIDO");
    return c;
}

QVariant ContaCorrenteFavorecido(const QVariant& codigoFornecedor, const QVariant& codigoFavorecido)
{
    return BuscaContaFavorecido(codigoFornecedor, codigoFavorecido).idContaCorrenteEntidade;
}

bool FavorecidoTravadoPelaAprovacao(const QVariant& chaveTitulo)
{
    db::Query q(QStringLiteral("Q_FavorecidoAprovado"));
    // The row comes back only when both conditions hold; the inner join also leaves out a title
    // without a species, which therefore counts as not locked.
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #4043*/ 1"),
        QStringLiteral("  FROM TALMO_FIN.TITULO_PAGAR TP"),
        QStringLiteral("  JOIN TALMO_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = TP.SEQUENCIAL_ESPECIE_TITULO"),
        QStringLiteral(" WHERE TP.SEQUENCIAL_TITULO_PAGAR = :CHAVE"),
        QStringLiteral("   AND TP.SITUACAO_APROVACAO = 'A'"),
        QStringLiteral("   AND ET.NECESSITA_APROVACAO = 1"),
    });
    q.params().setValue(QStringLiteral("CHAVE"), chaveTitulo.toLongLong());
    q.open();
    return !q.isEmpty();
}

QString CondicaoContratoDoFornecedor()
{
    // The OR stays in parentheses because the text is appended after an AND. The embedding query
    // must use the aliases TC and C and bind :CODIGO_FORNECEDOR.
    return QStringLiteral("TC.TIPO IN ('FO', 'DP', 'CG') AND (C.CODIGO_FORNECEDOR IS NULL OR C.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR)");
}

bool ContratoDoFornecedor(const QVariant& idContrato, const QVariant& codigoFornecedor)
{
    db::Query q(QStringLiteral("Q_ContratoFornecedor"));
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #4043*/ 1"),
        QStringLiteral("  FROM TALMO_FIN.CONTRATO C"),
        QStringLiteral("  JOIN TALMO_FIN.TIPO_CONTRATO TC ON TC.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO"),
        QStringLiteral(" WHERE C.ID_CONTRATO = :ID_CONTRATO"),
        QStringLiteral("   AND ") + CondicaoContratoDoFornecedor(),
    });
    q.params().setValue(QStringLiteral("ID_CONTRATO"), idContrato.toLongLong());
    // A null supplier is bound as null, not as the 0 toLongLong would give: the equality then
    // matches nothing, and only contracts without a supplier fit.
    q.params().setValue(QStringLiteral("CODIGO_FORNECEDOR"),
                        db::isNull(codigoFornecedor) ? QVariant() : QVariant(codigoFornecedor.toLongLong()));
    q.open();
    return !q.isEmpty();
}

} // namespace finance
