#include "finance/common/bank_lookup.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global.h"
#include "platform/db/query.h"
#include "platform/db/types.h"
#include <stdexcept>

namespace finance {

QStringList SqlPesquisaBanco(const QString& marca, const QString& rotuloNome, const QString& rotuloCodigo)
{
    const QString select = marca.isEmpty() ? QStringLiteral("SELECT") : QStringLiteral("SELECT ") + marca;
    return QStringList{
        select + QStringLiteral(" B.NOME_BANCO \"%1\", B.CODIGO_BANCO \"%2\"").arg(rotuloNome, rotuloCodigo),
        QStringLiteral("  FROM TALMO_FIN.BANCO B"),
        QStringLiteral(" WHERE UPPER(B.NOME_BANCO) LIKE :WORDSEARCH"),
    };
}

QVariant PesquisaBanco(const QString& marca, const QString& rotuloNome, const QString& rotuloCodigo)
{
    if (!frame::F_PesquisaGlobal)
        throw std::runtime_error("A janela TF_PesquisaGlobal não está disponível.");
    frame::TF_PesquisaGlobal& p = *frame::F_PesquisaGlobal;
    p.Query->close();
    p.Query->setSql(SqlPesquisaBanco(marca, rotuloNome, rotuloCodigo));
    p.ResultField = 2;
    p.WordSearch = true;
    return p.Open();
}

QVariant NomeBanco(const QVariant& codigo)
{
    if (db::isNull(codigo) || codigo.toString().trimmed().isEmpty())
        return {};
    return frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.BANCO"), QStringLiteral("NOME_BANCO"),
                                  QStringLiteral("CODIGO_BANCO"), QString(), codigo);
}

} // namespace finance
