#include "edoc/server/consultas_servidor.h"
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
    db::Query q(nome);
    q.setSql(sql);
    q.paramByName(parametro).setValue(chave);
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

QVariant inteiro(double chave) { return QVariant(qint64(chave)); }

QString daCategoriaPDV(const char* coluna, double categoria)
{
    return valor(QStringLiteral("Q_CategoriaPDV"),
                 {QStringLiteral("SELECT CP.%1").arg(QLatin1String(coluna)),
                  QStringLiteral("  FROM TALMO_PDV.CATEGORIA_PEDIDO CP"),
                  QStringLiteral(" WHERE CP.SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO")},
                 QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), inteiro(categoria));
}

QString daCategoriaNFe(const char* coluna, double id_nota_fiscal)
{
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
    const qint64 saida = sequencial_nota_saida.trimmed().toLongLong();
    db::Query usados(QStringLiteral("Q_ControleICMSSTNota"));
    usados.setSql(db::sqlLines(uR"sql(
        SELECT C.SEQUENCIAL_NOTA_ENTRADA, C.CODIGO_MATERIAL
          FROM TALMO_VEN.CONTROLE_ICMSST_RETIDO C
          JOIN TALMO_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_NOTA_ENTRADA = C.SEQUENCIAL_NOTA_ENTRADA
                                       AND I.CODIGO_MATERIAL = C.CODIGO_MATERIAL
         WHERE C.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA
         ORDER BY C.ID_CONTROLE_ICMSST_RETIDO
        )sql"));
    usados.paramByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).setValue(saida);
    usados.open();
    if (usados.isEmpty() || usados.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asInteger() == 0)
        return;
    for (usados.first(); !usados.eof(); usados.next()) {
        db::Query outros(QStringLiteral("Q_ControleICMSSTOutras"));
        outros.setSql(db::sqlLines(uR"sql(
            SELECT MIN(C.ID_CONTROLE_ICMSST_RETIDO) ID_CONTROLE_ICMSST_RETIDO,
                   MAX(I.QUANTIDADE) - SUM(COALESCE(C.UNIDADES_UTILIZADAS, 0)) DISPONIVEIS
              FROM TALMO_VEN.CONTROLE_ICMSST_RETIDO C
              JOIN TALMO_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_NOTA_ENTRADA = C.SEQUENCIAL_NOTA_ENTRADA
                                           AND I.CODIGO_MATERIAL = C.CODIGO_MATERIAL
             WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
               AND C.CODIGO_MATERIAL = :CODIGO_MATERIAL
               AND C.SEQUENCIAL_NOTA_SAIDA <> :SEQUENCIAL_NOTA_SAIDA
            HAVING COUNT(*) > 0
            )sql"));
        outros.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
            .setValue(usados.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value());
        outros.paramByName(QStringLiteral("CODIGO_MATERIAL")).setValue(usados.fieldByName(QStringLiteral("CODIGO_MATERIAL")).value());
        outros.paramByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).setValue(saida);
        outros.open();
        if (outros.isEmpty() || outros.fieldByName(QStringLiteral("DISPONIVEIS")).asFloat() <= 0)
            continue;
        db::Query grava(QStringLiteral("Q_EstornaICMSST"));
        grava.setSql(QStringList{QStringLiteral("UPDATE TALMO_VEN.CONTROLE_ICMSST_RETIDO SET UNIDADES_DISPONIVEIS = :DISPONIVEIS"),
                                 QStringLiteral(" WHERE ID_CONTROLE_ICMSST_RETIDO = :ID_CONTROLE_ICMSST_RETIDO")});
        grava.paramByName(QStringLiteral("DISPONIVEIS")).setValue(outros.fieldByName(QStringLiteral("DISPONIVEIS")).value());
        grava.paramByName(QStringLiteral("ID_CONTROLE_ICMSST_RETIDO"))
            .setValue(outros.fieldByName(QStringLiteral("ID_CONTROLE_ICMSST_RETIDO")).value());
        grava.execSql();
    }
}

} // namespace edoc
