/*
 * Builds and runs the search for a bank by name, and looks up the name that belongs to a code.
 */
#include "finance/common/bank_lookup.h"
#include "finance/common/pesquisa_palavra.h"
#include "frame/routines/database_routines.h"
#include "platform/db/types.h"

namespace finance {

QStringList SqlPesquisaBanco(const QString& marca, const QString& rotuloNome, const QString& rotuloCodigo)
{
    const QString select = marca.isEmpty() ? QStringLiteral("SELECT") : QStringLiteral("SELECT ") + marca;
    // The captions go in through one two-argument arg call, which touches only this literal, so a
    // percent sign in marca stays as it is.
    return QStringList{
        select + QStringLiteral(" B.NOME_BANCO \"%1\", B.CODIGO_BANCO \"%2\"").arg(rotuloNome, rotuloCodigo),
        QStringLiteral("  FROM TALMO_FIN.BANCO B"),
        QStringLiteral(" WHERE UPPER(B.NOME_BANCO) LIKE :WORDSEARCH"),
    };
}

QVariant PesquisaBanco(const QString& marca, const QString& rotuloNome, const QString& rotuloCodigo)
{
    // The 2 is the position of CODIGO_BANCO in the select list above; both must change together.
    return PesquisaPalavra(SqlPesquisaBanco(marca, rotuloNome, rotuloCodigo), {}, 2);
}

QVariant NomeBanco(const QVariant& codigo)
{
    // A blank code counts as no code and returns null before the table is read.
    if (db::isNull(codigo) || codigo.toString().trimmed().isEmpty())
        return {};
    return frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.BANCO"), QStringLiteral("NOME_BANCO"),
                                  QStringLiteral("CODIGO_BANCO"), QString(), codigo);
}

} // namespace finance
