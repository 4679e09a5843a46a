/*
 * Loads one current account, with its bank and agency, into the plain fields of TContaCorrente.
 * carregaDados reads by key and clears the old values before it fills the new ones, so the object
 * never mixes two accounts; when no row is found, the key stays 0 and the texts stay empty.
 */
#include "finance/receivable/tf_instrucao_titulo_conta_corrente.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"

namespace finance {

void TContaCorrente::limpaDados()
{
    sequencialContaCorrente = 0;
    codigoBanco = 0;
    numeroConta.clear();
    descricaoConta.clear();
    nomeBanco.clear();
    codigoAgencia.clear();
    nomeAgencia.clear();
}

void TContaCorrente::carregaDados(double sequencial)
{
    db::Query q(QStringLiteral("Q_ContaCorrente"));
    // The outer join keeps an account without an agency; an account without its bank row counts as
    // not found.
    q.setSql(db::sqlLines(uR"sql(
        SELECT CC.NUMERO_CONTA, CC.NOME_CONTA NOME, CC.CODIGO_BANCO, B.NOME NOME_BANCO, A.NUMERO_AGENCIA CODIGO_AGENCIA,
               A.NOME_AGENCIA, CC.SEQUENCIAL_CONTA_CORRENTE
          FROM TALMO_FIN.CONTA_CORRENTE CC
          JOIN TALMO_FIN.BANCO B ON B.CODIGO_BANCO = CC.CODIGO_BANCO
          LEFT JOIN TALMO_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA
         WHERE CC.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE
        )sql"));
    q.paramByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).setValue(qint64(sequencial));
    q.open();
    // Cleared only after the open succeeded: a query that throws leaves the previous account in
    // place.
    limpaDados();
    if (q.isEmpty())
        return;
    const auto texto = [&q](const char* campo) { return q.fieldByName(QLatin1String(campo)).asString(); };
    sequencialContaCorrente = q.fieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).asFloat();
    codigoBanco = q.fieldByName(QStringLiteral("CODIGO_BANCO")).asFloat();
    numeroConta = texto("NUMERO_CONTA");
    descricaoConta = texto("NOME");
    nomeBanco = texto("NOME_BANCO");
    codigoAgencia = texto("CODIGO_AGENCIA");
    nomeAgencia = texto("NOME_AGENCIA");
}

} // namespace finance
