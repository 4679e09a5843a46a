// The window's queries, all on "Data_Base", each one fixed statement with its values bound.
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"

namespace integrations {

namespace {

db::Query* consulta(ui::Form& janela, const char* nome, const QStringList& sql)
{
    auto* q = janela.add(new db::Query(QLatin1String(nome)));
    q->setSql(sql);
    return q;
}

} // namespace

void criarConsultasMonitoramento(TF_IntegracaoMonitoramentoViagens& w)
{
    w.Q_Parametros = consulta(w, "Q_Parametros", db::sqlLines(uR"sql(
        SELECT P.LAYOUT_INTEGRACAO,
               P.ID_API_CARGA_PATHFIND,
               P.ID_API_CARGA_TRAFEGUS,
               P.CODIGO_PGR_PADRAO,
               P.ID_API_RAVEX,
               P.ID_EMPRESA_RAVEX,
               P.ID_EMBARCADOR_RAVEX,
               P.ID_API_APISUL,
               P.CNPJ_EMBARCADOR_APISULLOG
          FROM TALMO_VEN.PARAMETROS P
         WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
        )sql"));
    // A resource of an API by name: the API's credentials and the resource's request URL.
    w.Q_ParametrosIntegracao = consulta(w, "Q_ParametrosIntegracao", db::sqlLines(uR"sql(
        SELECT A.ID_INTEGRACAO_API,
               A.NOME INTEGRACAO,
               TRIM(A.DOMINIO) OPERADOR,
               TRIM(A.USUARIO) USUARIO,
               TRIM(A.SENHA) SENHA,
               TRIM(A.TOKEN) TOKEN,
               UPPER(R.NOME_RECURSO) NOME_RECURSO,
               CONCAT(A.URL, R.STORED_PROCEDURE) RECURSO,
               R.ID_INTEGRACAO_RECURSO,
               R.PONTEIRO_INTEGRACAO DATAINICIAL
          FROM TALMO_MAT.INTEGRACAO_API A
          JOIN TALMO_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API
         WHERE A.ID_INTEGRACAO_API = :ID_INTEGRACAO_API
           AND UPPER(R.NOME_RECURSO) = UPPER(:NOME_RECURSO)
         ORDER BY R.ID_INTEGRACAO_RECURSO
         LIMIT 1
        )sql"));
    // The stored token, and whether it is still valid: up to and including 120 minutes after the last row
    // of the login resource (the database's clock, the one the rows are dated by).
    w.Q_ValidaToken = consulta(w, "Q_ValidaToken", db::sqlLines(uR"sql(
        SELECT TRIM(A.TOKEN) TOKEN,
               R.NOME_RECURSO,
               R.PONTEIRO_INTEGRACAO,
               R.FREQUENCIA,
               TO_CHAR(TO_TIMESTAMP(NULLIF(R.PONTEIRO_INTEGRACAO, ''), 'DD/MM/YYYY HH24:MI:SS')
                       + INTERVAL '120 minutes', 'DD/MM/YYYY HH24:MI:SS') VALIDADE_TOKEN,
               CASE WHEN DATE_TRUNC('second', LOCALTIMESTAMP)
                         <= TO_TIMESTAMP(NULLIF(R.PONTEIRO_INTEGRACAO, ''), 'DD/MM/YYYY HH24:MI:SS')::TIMESTAMP
                            + INTERVAL '120 minutes'
                    THEN 1 ELSE 0 END VIGENTE
          FROM TALMO_MAT.INTEGRACAO_API A
          JOIN TALMO_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API
         WHERE A.ID_INTEGRACAO_API = :ID_INTEGRACAO_API
           AND UPPER(R.NOME_RECURSO) = UPPER(:NOME_RECURSO)
         ORDER BY R.ID_INTEGRACAO_RECURSO
         LIMIT 1
        )sql"));
    // One row per order of the shipment (none without a vehicle or without orders).
    w.Q_Romaneio = consulta(w, "Q_Romaneio", db::sqlLines(uR"sql(
        SELECT COALESCE(R.ID_VIAGEM_TRAFEGUS, 0) ID_VIAGEM_TRAFEGUS,
               COALESCE(P.ROTA_MONITORAMENTO_ID, 0) ROTA_MONITORAMENTO_ID,
               LPAD(P.NUMERO_PEDIDO::TEXT, 15, '0') NUMERO_PEDIDO,
               CASE WHEN R.STATUS_MONITORAMENTO ~ '^[0-9]+$' THEN R.STATUS_MONITORAMENTO::INTEGER ELSE 0 END
                 STATUS_MONITORAMENTO,
               R.SEQUENCIAL_ROMANEIO,
               CASE WHEN P.ROTA_MONITORAMENTO_ID IS NULL THEN 1 ELSE 0 END ROTA_MONITORAMENTO_PENDENTE,
               R.CODIGO_VEICULO,
               R.CODIGO_MOTORISTA,
               REPLACE(V.NUMERO_PLACA, ' ', '') PLACA_VEICULO,
               CASE LPAD(V.TIPO_RODADO::TEXT, 2, '0')
                 WHEN '00' THEN 1 WHEN '03' THEN 2 WHEN '01' THEN 3 WHEN '04' THEN 5 WHEN '05' THEN 6 WHEN '02' THEN 7
               END TIPO_RODADO,
               M.CPF_CNPJ CPF_CNPJ_MOTORISTA,
               M.NOME,
               M.ID_ENTIDADE ID_ENTIDADE_MOTORISTA,
               R.POLYLINE_ROTEIRIZADOR
          FROM TALMO_VEN.ROMANEIO R
          JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO
          JOIN TALMO_FRO.EQUIPAMENTO V ON V.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO
          LEFT JOIN TALMO_VEN.ENTIDADE M ON M.ID_ENTIDADE = R.CODIGO_MOTORISTA
         WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
         ORDER BY P.SEQUENCIAL_PEDIDO
        )sql"));
    w.dsRomaneio = w.add(new db::DataSource(QStringLiteral("dsRomaneio"), w.Q_Romaneio));
    // The shipment's progress at the provider: a text column (the SOAP export writes letters), a letter
    // reads as 0.
    w.Q_ValidaStatusRomaneio = consulta(w, "Q_ValidaStatusRomaneio", db::sqlLines(uR"sql(
        SELECT CASE WHEN R.STATUS_MONITORAMENTO ~ '^[0-9]+$' THEN R.STATUS_MONITORAMENTO::INTEGER ELSE 0 END
                 STATUS_MONITORAMENTO,
               SPLIT_PART(R.ID_INTEGRACAO_APISUL, '/', 1) NUMERO_SMP,
               SPLIT_PART(R.ID_INTEGRACAO_APISUL, '/', 2) ANO_SMP
          FROM TALMO_VEN.ROMANEIO R
         WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
        )sql"));
    w.Q_ValidaRotaIdRomaneio = consulta(w, "Q_ValidaRotaIdRomaneio", db::sqlLines(uR"sql(
        SELECT P.ROTA_MONITORAMENTO_ID,
               P.SEQUENCIAL_PEDIDO
          FROM TALMO_VEN.PEDIDO P
          JOIN TALMO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO
         WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
           AND P.ROTA_MONITORAMENTO_ID IS NULL
         ORDER BY P.SEQUENCIAL_PEDIDO
        )sql"));
    w.Q_ValidaRotaMonitoramentoPOI = consulta(w, "Q_ValidaRotaMonitoramentoPOI", db::sqlLines(uR"sql(
        SELECT DISTINCT P.ROTA_MONITORAMENTO_POI,
               P.ROTA_MONITORAMENTO_ID
          FROM TALMO_VEN.PEDIDO P
          JOIN TALMO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO
         WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
           AND P.ROTA_MONITORAMENTO_POI IS NOT NULL
         ORDER BY P.ROTA_MONITORAMENTO_ID, P.ROTA_MONITORAMENTO_POI
        )sql"));
}

} // namespace integrations
