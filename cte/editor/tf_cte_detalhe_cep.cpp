// The postal-code look-up of the parties' addresses.
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"

namespace cte {

void TF_CteDetalhe::pesquisaCEP(const QString& cep, QString& cepOut, double& idCidade, QString& pais, QString& uf,
                                QString& bairro, QString& cidade, QString& logradouro)
{
    cepOut.clear();
    idCidade = 0;
    pais.clear();
    uf.clear();
    bairro.clear();
    cidade.clear();
    logradouro.clear();
    if (cep.trimmed().isEmpty())
        return;
    db::Query q;
    q.setSql(db::sqlLines(uR"sql(
        SELECT C.DESCRICAO, C.ID_CIDADE, CEP.LOGRADOURO, CEP.BAIRRO, C.UF
          FROM TALMO_FIN.CIDADE C, TALMO_FIN.CEP CEP
         WHERE C.ID_CIDADE = CEP.CODIGO_CIDADE
           AND CEP.CEP = :CEP
        )sql"));
    q.paramByName(QStringLiteral("CEP")).setAsString(cep);
    q.open();
    if (q.isEmpty()) {
        editor_detail::warn(QStringLiteral("CEP Inválido!!"));
        return;
    }
    logradouro = q.fieldByName(QStringLiteral("LOGRADOURO")).asString();
    bairro = q.fieldByName(QStringLiteral("BAIRRO")).asString();
    cidade = q.fieldByName(QStringLiteral("DESCRICAO")).asString();
    uf = q.fieldByName(QStringLiteral("UF")).asString();
    idCidade = q.fieldByName(QStringLiteral("ID_CIDADE")).asFloat();
    cepOut = cep;
}

} // namespace cte
