/*
 * Splits a receivable title's number in SQL and writes new instalments as copies of the source
 * row. The numbering function only reads, and gives a caller the pieces and the next instalment
 * number from which to compose a title number. The writing function takes that finished number,
 * locks it, looks for a duplicate and inserts, all in one transaction. The lock has effect only if
 * other writers of title numbers take it too.
 */
#include "finance/receivable/parcelas_titulo.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/transaction.h"

namespace finance {
namespace {

// start = first separator + 1, end = second separator - 1 (0 for a missing one); the number with "/" as
// "-" and "-" as the company's separator.
constexpr const char* kSqlNumeracao = R"SQL(
SELECT /*PRG #6085*/
       -- without a separator the whole number is the prefix and the title its first instalment
       CASE WHEN X.INICIO = 1 THEN X.NUMERO WHEN X.INICIO > 2 THEN SUBSTR(X.NUMERO, 1, X.INICIO - 2) END PREFIXO,
       CASE WHEN X.INICIO = 1 THEN '1'
            ELSE NVL(TRIM(CASE WHEN X.FIM < X.INICIO THEN SUBSTR(X.NUMERO, X.INICIO)
                               ELSE SUBSTR(X.NUMERO, X.INICIO, X.FIM - X.INICIO + 1) END), '1') END PARCELA,
       CASE WHEN X.FIM > 0 THEN SUBSTR(X.NUMERO, X.FIM + 2) END SUFIXO,
       X.CODIGO_EMPRESA
  FROM (SELECT N.NUMERO, N.CODIGO_EMPRESA,
               INSTR(N.NUMERO, N.SEPARADOR, 1, 1) + 1 INICIO,
               INSTR(N.NUMERO, N.SEPARADOR, 1, 2) - 1 FIM
          FROM (SELECT REPLACE(REPLACE(T.NUMERO_TITULO, '/', '-'), '-', NVL(P.SEPARADOR_SUFIXO_PARCELA, '-')) NUMERO,
                       NVL(P.SEPARADOR_SUFIXO_PARCELA, '-') SEPARADOR,
                       T.CODIGO_EMPRESA
                  FROM TALMO_FIN.TITULO_RECEBER T
                  LEFT JOIN TALMO_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA
                 WHERE T.SEQUENCIAL_TITULO_RECEBER = $1) N) X
)SQL";

// O is the source title and T a title already stored under the new number. A NULL in a compared
// column matches nothing, so it never counts as a duplicate.
constexpr const char* kSqlDuplicado = R"SQL(
SELECT 1
  FROM TALMO_FIN.TITULO_RECEBER T, TALMO_FIN.TITULO_RECEBER O
 WHERE O.SEQUENCIAL_TITULO_RECEBER = $1
   AND T.NUMERO_TITULO = $2
   AND T.CODIGO_EMPRESA = O.CODIGO_EMPRESA
   AND T.SEQUENCIAL_ESPECIE_TITULO = O.SEQUENCIAL_ESPECIE_TITULO
   AND T.DATA_EMISSAO = O.DATA_EMISSAO
   AND T.CODIGO_CLIENTE = O.CODIGO_CLIENTE
)SQL";

// This list fills both the INSERT columns and the SELECT, which keeps the two in the same order.
// The key, the title number and the two due dates must stay out of it, as the statement names them
// itself.
constexpr const char* kColunasCopiadas =
    "SEQUENCIAL_COBRANCA, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_TRANSPORTADORA, CODIGO_EMPENHO, CODIGO_CLIENTE, "
    "SEQUENCIAL_ESPECIE_TITULO, CODIGO_TIPO_BAIXA, CODIGO_REPRESENTANTE, CODIGO_EMPRESA, SEQUENCIAL_TITULO_ANTERIOR, "
    "SEQUENCIAL_BORDERO, DATA_EMISSAO, VALOR, MULTA, MORA_DIARIA, DESCONTO, DATA_DESCONTO, DATA_BAIXA, VALOR_RECEBIDO, "
    "ORIGEM, JUSTIFICATIVA, USUARIO_BAIXA, COMISSAO, TERMO_RESPONSABILIDADE, USUARIO_REABERTURA, DATA_REABERTURA, "
    "NUMERO_TITULO_BANCO, DATA_COMISSAO, ABATIMENTO, DESPESAS, NUMERO_COBRANCA, NUMERO_RECNO_DATAFLEX, "
    "CODIGO_REPRESENTANTE_BAIXA, SEQUENCIAL_AD, CODIGO_INDICE, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, "
    "BANCO_CORRESPONDENTE, OBSERVACAO, DATA_LUCRO_PERDA, CODIGO_INDICE_LUCRO_PERDA, VALOR_LUCRO_PERDA, ID_CONTRATO, "
    "ID_ESPECIE_COBRANCA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE_EMITENTE, CODIGO_OBJETO_CUSTO";

} // namespace

NumeracaoParcela numeracaoParcela(db::Connection& c, double sequencialTitulo)
{
    NumeracaoParcela n;
    // With "-" as separator NF7-1/3 is read as NF7-1-3: INICIO is 5 and FIM is 5, which gives
    // prefix NF7, instalment 1 and suffix 3. A plain 123 has INICIO 1 and gives prefix 123 and
    // instalment 1, so the next one is 2.
    const db::Result r = c.exec(QString::fromUtf8(kSqlNumeracao), {sequencialTitulo});
    // An unknown title gives the defaults: empty texts, company 0 and next instalment 1.
    if (r.rowCount() == 0)
        return n;
    n.prefixo = r.value(0, 0).toString();
    n.parcela = r.value(0, 1).toString();
    n.sufixo = r.value(0, 2).toString();
    n.codigoEmpresa = r.value(0, 3).toDouble();
    bool inteiro = false;
    const qint64 atual = n.parcela.toLongLong(&inteiro);
    n.proxima = inteiro ? int(atual + 1) : 1;
    return n;
}

void bloqueiaNumeroTitulo(db::Connection& c, double codigoEmpresa, const QString& numeroTitulo)
{
    // The lock lasts until the transaction ends, so it needs an open one; outside it would be
    // released as soon as the statement finished. Two numbers with the same hash merely wait for
    // each other. The company goes through qint64 so that its text, and with it the key, has one
    // form.
    c.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('titulo_receber'), hashtext($1 || '/' || $2))"),
           {QString::number(qint64(codigoEmpresa)), numeroTitulo});
}

bool gravaParcela(db::Connection& c, double origem, double novaChave, const QString& numeroTitulo,
                  const QDate& vencimento)
{
    db::Transaction transacao(c);
    // The company is read first because it is part of the lock's key.
    const db::Result empresa =
        c.exec(QStringLiteral("SELECT CODIGO_EMPRESA FROM TALMO_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = $1"),
               {origem});
    if (empresa.rowCount() == 0)
        throw db::DatabaseError(QStringLiteral("O título de origem %1 não existe mais.").arg(qint64(origem)));
    // The lock must come before the duplicate check. Otherwise two sessions could both find the
    // number free and both insert it.
    bloqueiaNumeroTitulo(c, empresa.value(0, 0).toDouble(), numeroTitulo);
    if (c.exec(QString::fromUtf8(kSqlDuplicado), {origem, numeroTitulo}).rowCount() > 0)
        return false;
    c.exec(QStringLiteral("INSERT INTO TALMO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, DATA_VENCIMENTO_ORIGINAL, "
                          "DATA_VENCIMENTO, NUMERO_TITULO, %1) SELECT $1, $2, $2, $3, %1 FROM TALMO_FIN.TITULO_RECEBER "
                          "WHERE SEQUENCIAL_TITULO_RECEBER = $4")
               .arg(QLatin1String(kColunasCopiadas)),
           {novaChave, vencimento, numeroTitulo, origem});
    // This runs ahead of the commit, so if it throws, the instalment is not committed.
    frame::InsereClausulaIn(33, novaChave);
    transacao.commit();
    return true;
}

} // namespace finance
