/*
 * Answers single-value questions about coupons, order categories, notes and file layouts, each
 * with a statement bound to one key. The public functions choose the statement and pass it to
 * valor(), which opens a query of its own, reads the first column and lets the query go, so the
 * lookups share no state. The category lookups go through two helpers that differ in how they
 * reach the category: directly by its key, or through the note. The ICMS reversal at the end is
 * handed to the base manager.
 */
#include "edoc/server/consultas_servidor.h"
#include "edoc/control/tf_edoc_base.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include <QStringList>
#include <QVariant>

namespace edoc {

namespace {

// The first column of the one row of a statement with one bound key; empty without a row.
QString valor(const QString& nome, const QStringList& sql, const QString& parametro, const QVariant& chave)
{
    // The statement is set before its parameter is looked up, and the key is bound before opening.
    // Should several rows come back, the first one counts.
    db::Query q(nome);
    q.setSql(sql);
    q.paramByName(parametro).setValue(chave);
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

// Keys arrive as double; the cast drops any fraction, so 15.0 is bound as the integer 15.
QVariant inteiro(double chave) { return QVariant(qint64(chave)); }

QString daCategoriaPDV(const char* coluna, double categoria)
{
    // A column name cannot be a bound parameter, so it is written into the text. Pass fixed
    // literals here, as the callers below do, and keep user input out.
    return valor(QStringLiteral("Q_CategoriaPDV"),
                 {QStringLiteral("SELECT CP.%1").arg(QLatin1String(coluna)),
                  QStringLiteral("  FROM TALMO_PDV.CATEGORIA_PEDIDO CP"),
                  QStringLiteral(" WHERE CP.SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO")},
                 QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), inteiro(categoria));
}

QString daCategoriaNFe(const char* coluna, double id_nota_fiscal)
{
    // The category is reached through the note, so a missing note and a note whose CATEGORIA has
    // no match both give the empty text.
    return valor(QStringLiteral("Q_CategoriaNFe"),
                 {QStringLiteral("SELECT CP.%1").arg(QLatin1String(coluna)),
                  QStringLiteral("  FROM TALMO_NFE.NOTA_FISCAL NF"),
                  QStringLiteral("  JOIN TALMO_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = NF.CATEGORIA"),
                  QStringLiteral(" WHERE NF.ID_NOTA_FISCAL = :ID_NOTA_FISCAL")},
                 QStringLiteral("ID_NOTA_FISCAL"), inteiro(id_nota_fiscal));
}

} // namespace

QString retornarCategoriaCupom(double id_cupom)
{
    return valor(QStringLiteral("Q_CategoriaCupom"),
                 {QStringLiteral("SELECT C.SEQUENCIAL_CATEGORIA_PEDIDO FROM TALMO_PDV.CUPOM C WHERE C.ID_CUPOM = :ID_CUPOM")},
                 QStringLiteral("ID_CUPOM"), inteiro(id_cupom));
}

QString retornarCNPJIntermediadorPDV(double categoria) { return daCategoriaPDV("CNPJ_INTERMEDIADOR", categoria); }
QString retornarPerfilCategoriaPDV(double categoria) { return daCategoriaPDV("IDENTIFICACAO_PERFIL", categoria); }
QString retornarCNPJIntermediadorNFe(double id_nota) { return daCategoriaNFe("CNPJ_INTERMEDIADOR", id_nota); }
QString retornarPerfilCategoriaNFe(double id_nota) { return daCategoriaNFe("IDENTIFICACAO_PERFIL", id_nota); }

QString retornarFormatoLayoutArquivo(double id_layout)
{
    return valor(QStringLiteral("Q_FormatoLayout"),
                 {QStringLiteral("SELECT L.FORMATO FROM TALMO_VEN.LAYOUT_ARQUIVO_EXP_REC L"),
                  QStringLiteral(" WHERE L.ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT_ARQUIVO_EXP_REC")},
                 QStringLiteral("ID_LAYOUT_ARQUIVO_EXP_REC"), inteiro(id_layout));
}

void estornarControleICMSSTRetido(const QString& sequencial_nota_saida)
{
    TF_eDoc_Base::restaurarUnidadesICMSSTRetido(sequencial_nota_saida);
}

} // namespace edoc
