#include "finance/payable/favorecido_titulo_pagar.h"
#include "platform/db/params.h"
#include "platform/db/types.h"
#include "platform/db/query.h"

namespace finance {

QVariant ContaCorrenteFavorecido(const QVariant& codigoFornecedor, const QVariant& codigoFavorecido)
{
    if (db::isNull(codigoFavorecido) || codigoFavorecido.toDouble() <= 0)
        return {};
    db::Query q(QStringLiteral("Q_ContaFavorecido"));
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #4043*/ MIN(CCE.ID_CONTA_CORRENTE_ENTIDADE) ID_CONTA_CORRENTE_ENTIDADE"),
        QStringLiteral("  FROM TALMO_FIN.CONTA_CORRENTE_ENTIDADE CCE"),
        QStringLiteral("  JOIN TALMO_MAT.FORNECEDOR F ON F.ID_ENTIDADE = CCE.ID_ENTIDADE"),
        QStringLiteral("  JOIN TALMO_MAT.FORNECEDOR FAV ON FAV.ID_ENTIDADE = CCE.ID_ENTIDADE_FAVORECIDO"),
        QStringLiteral(" WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"),
        QStringLiteral("   AND FAV.CODIGO_FORNECEDOR = :CODIGO_FAVORECIDO"),
    });
    q.params().setValue(QStringLiteral("CODIGO_FORNECEDOR"), codigoFornecedor.toLongLong());
    q.params().setValue(QStringLiteral("CODIGO_FAVORECIDO"), codigoFavorecido.toLongLong());
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

bool FavorecidoTravadoPelaAprovacao(const QVariant& chaveTitulo)
{
    db::Query q(QStringLiteral("Q_FavorecidoAprovado"));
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

bool ContratoDoFornecedor(const QVariant& idContrato, const QVariant& codigoFornecedor)
{
    db::Query q(QStringLiteral("Q_ContratoFornecedor"));
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #4043*/ 1"),
        QStringLiteral("  FROM TALMO_FIN.CONTRATO C"),
        QStringLiteral("  JOIN TALMO_FIN.TIPO_CONTRATO TC ON TC.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO"),
        QStringLiteral(" WHERE C.ID_CONTRATO = :ID_CONTRATO"),
        QStringLiteral("   AND TC.TIPO IN ('FO', 'DP', 'CG')"),
        QStringLiteral("   AND (C.CODIGO_FORNECEDOR IS NULL OR C.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR)"),
    });
    q.params().setValue(QStringLiteral("ID_CONTRATO"), idContrato.toLongLong());
    q.params().setValue(QStringLiteral("CODIGO_FORNECEDOR"),
                        db::isNull(codigoFornecedor) ? QVariant() : QVariant(codigoFornecedor.toLongLong()));
    q.open();
    return !q.isEmpty();
}

} // namespace finance
