// The window's queries, all on "Data_Base", each one fixed statement with its values bound.
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"

namespace integrations {

namespace {

// Builds one named query, hands it to the window and loads its statement, so the functions below
// only have to supply the text. It binds nothing and opens nothing: a query comes back with its
// :PARAMETERS unset, and its user must give each one a value before opening it. The object is
// passed to the form with add and is not deleted here; the returned pointer is for use, not for
// deletion. nome is read as Latin-1, so a query name must stay within that character set.
db::Query* consulta(ui::Form& janela, const char* nome, const QStringList& sql)
{
    // The chained use works because add gives back the pointer as the db::Query it was given,
    // which the setSql call and the return type both need. QLatin1String only wraps the characters
    // of nome without copying them. That is enough here because the callers pass string literals,
    // which live as long as the program.
    auto* q = janela.add(new db::Query(QLatin1String(nome)));
    q->setSql(sql);
    return q;
}

} // namespace

// Fills the window's query members, so it must run before any of them is used; a second call would
// create another set and overwrite the pointers. The column aliases are the names under which a
// result's fields are found, so renaming one breaks its readers even though the SQL still runs.
// Only Q_InserirViagemTrafegus and Q_ViagemFaturada have the branch that lets company 0 match any
// company; do not bind 0 to the others expecting the same. The raw strings keep quotes and
// backslashes as written, and a statement must not contain the closing mark )sql" itself.
void criarConsultasMonitoramento(TF_IntegracaoMonitoramentoViagens& w)
{
    // The settings of one company, returned as stored: there is no COALESCE, so an unset setting
    // arrives as null, while a company without a parameter row gives an empty result. There is no
    // LIMIT either, so one row per CODIGO_EMPRESA is assumed. Later queries lean on the same rule
    // when they join PARAMETROS beside a SUM. With two identical parameter rows,
    // Q_InserirViagemTrafegus would count a single invoice of 100.00 twice and report 200.00; with
    // two different CODIGO_PGR_PADRAO values it would return two trips.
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
               (SELECT MAX(F.ID_MOTORISTA_TRAFEGUS) FROM TALMO_RH.FUNCIONARIO F WHERE F.ID_ENTIDADE = M.ID_ENTIDADE)
                 ID_MOTORISTA_TRAFEGUS,
               R.POLYLINE_ROTEIRIZADOR
          FROM TALMO_VEN.ROMANEIO R
          JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO
          JOIN TALMO_FRO.EQUIPAMENTO V ON V.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO
          LEFT JOIN TALMO_VEN.ENTIDADE M ON M.ID_ENTIDADE = R.CODIGO_MOTORISTA
         WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
         ORDER BY P.SEQUENCIAL_PEDIDO
        )sql"));
    // Must follow the assignment of Q_Romaneio, because the constructor receives the pointer's
    // value at that moment. What it exposes has one row per order, so the vehicle and driver
    // columns repeat on each row. A null route id reads as 0, and only ROTA_MONITORAMENTO_PENDENTE
    // tells it from a stored 0: null gives 0 and 1, a stored 0 gives 0 and 0. Order number 1234
    // becomes 000000000001234, and LPAD would cut a number longer than 15 digits. A wheel type 4
    // is padded to '04' and becomes 5; one outside the list becomes null.
    w.dsRomaneio = w.add(new db::DataSource(QStringLiteral("dsRomaneio"), w.Q_Romaneio));
    // The shipment's progress at the provider: a text column (the SOAP export writes letters), a letter
    // reads as 0. The SMP split at its first "/": a text without one is all year and no number.
    w.Q_ValidaStatusRomaneio = consulta(w, "Q_ValidaStatusRomaneio", db::sqlLines(uR"sql(
        SELECT CASE WHEN R.STATUS_MONITORAMENTO ~ '^[0-9]+$' THEN R.STATUS_MONITORAMENTO::INTEGER ELSE 0 END
                 STATUS_MONITORAMENTO,
               CASE WHEN STRPOS(R.ID_INTEGRACAO_APISUL, '/') > 0
                    THEN SUBSTR(R.ID_INTEGRACAO_APISUL, 1, STRPOS(R.ID_INTEGRACAO_APISUL, '/') - 1) ELSE '' END NUMERO_SMP,
               CASE WHEN STRPOS(R.ID_INTEGRACAO_APISUL, '/') > 0
                    THEN SUBSTR(R.ID_INTEGRACAO_APISUL, STRPOS(R.ID_INTEGRACAO_APISUL, '/') + 1)
                    ELSE COALESCE(R.ID_INTEGRACAO_APISUL, '') END ANO_SMP
          FROM TALMO_VEN.ROMANEIO R
         WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
        )sql"));
    // The orders of the shipment that still have no route id. ROTA_MONITORAMENTO_ID is therefore
    // null in each row, and SEQUENCIAL_PEDIDO is the column that says which order is pending. The
    // test is IS NULL, as in ROTA_MONITORAMENTO_PENDENTE, so orders with ids 10, null and 0 return
    // only the second. An empty result does not prove that the routes are complete: a shipment
    // without orders, or one of another company, is empty too. Unlike Q_Romaneio this does not
    // join the vehicle, so pending orders show up even when the shipment has none.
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
    // The distinct pairs of point of interest and route id among the shipment's orders. Orders
    // with (A, 7), (A, 7), (B, 7) and (null, 8) give two rows, A and B, because equal pairs merge
    // and a null point is left out. The same point under two route ids stays two rows. A point
    // whose order has no route id is still returned, and comes last because PostgreSQL sorts nulls
    // last in ascending order. With DISTINCT, the ORDER BY may use only selected columns; sorting
    // by the order's key would need that column in the list, which would undo the merging.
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

    // The carrier, the driver and the shipment's two delivery assistants (the first is the one the trip
    // names; an assistant in the second place alone counts as the first).
    w.Q_BuscaAjudanteRomaneio = consulta(w, "Q_BuscaAjudanteRomaneio", db::sqlLines(uR"sql(
        SELECT COALESCE(T.RAZAO_SOCIAL, ET.NOME) NOME_TRANSPORTADORA,
               M.NOME MOTORISTA_NOME,
               E1.ID_ENTIDADE ID_ENTIDADE_ENTREGADOR,
               E1.CPF_CNPJ CPF_CNPJ_ENTREGADOR,
               E1.NOME ENTREGADOR_NOME,
               E2.ID_ENTIDADE ID_ENTIDADE_ENTREGADOR2,
               E2.CPF_CNPJ CPF_CNPJ_ENTREGADOR2,
               E2.NOME ENTREGADOR2_NOME,
               SUBSTR(V.DESCRICAO, 1, 100) DESCRICAO_VEICULO,
               CASE WHEN R.ID_ENTREGADOR1 IS NULL AND R.ID_ENTREGADOR2 IS NULL THEN 0 ELSE 1 END POSSUI_ENTREGADOR
          FROM TALMO_VEN.ROMANEIO R
          LEFT JOIN TALMO_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = R.ID_TRANSPORTADORA
          LEFT JOIN TALMO_VEN.ENTIDADE ET ON ET.ID_ENTIDADE = R.ID_TRANSPORTADORA
          LEFT JOIN TALMO_VEN.ENTIDADE M ON M.ID_ENTIDADE = R.CODIGO_MOTORISTA
          LEFT JOIN TALMO_VEN.ENTIDADE E1 ON E1.ID_ENTIDADE = COALESCE(R.ID_ENTREGADOR1, R.ID_ENTREGADOR2)
          LEFT JOIN TALMO_VEN.ENTIDADE E2 ON E2.ID_ENTIDADE = R.ID_ENTREGADOR2 AND R.ID_ENTREGADOR1 IS NOT NULL
          LEFT JOIN TALMO_FRO.EQUIPAMENTO V ON V.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO
         WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
        )sql"));
    // The trip: one row per shipment that has output invoices and a carrier; the company 0 means any.
    w.Q_InserirViagemTrafegus = consulta(w, "Q_InserirViagemTrafegus", db::sqlLines(uR"sql(
        SELECT R.SEQUENCIAL_ROMANEIO,
               CASE WHEN COUNT(CASE WHEN NS.UF_DEST <> NS.UF THEN 1 END) = 0 THEN 1 ELSE 2 END VIAG_TTRA_CODIGO,
               PA.CODIGO_PGR_PADRAO,
               COALESCE(T.CGC, ET.CPF_CNPJ) DOCUMENTO_TRANSPORTADOR,
               COALESCE(T.RAZAO_SOCIAL, ET.NOME) RAZAO_SOCIAL,
               TO_CHAR(ROUND(SUM(COALESCE(NS.VALOR_TOTAL, 0)), 2), 'FM999999999999990D00') VIAG_VALOR_CARGA
          FROM TALMO_VEN.ROMANEIO R
          JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO
          JOIN TALMO_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = R.ID_TRANSPORTADORA
          JOIN TALMO_VEN.ENTIDADE ET ON ET.ID_ENTIDADE = T.ID_ENTIDADE
          LEFT JOIN TALMO_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA
         WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
           AND (:CODIGO_EMPRESA = 0 OR R.CODIGO_EMPRESA = :CODIGO_EMPRESA)
         GROUP BY R.SEQUENCIAL_ROMANEIO, PA.CODIGO_PGR_PADRAO, T.CGC, ET.CPF_CNPJ, T.RAZAO_SOCIAL, ET.NOME
        )sql"));
    // The plate of the shipment's vehicle, without its spaces, by the same expression as
    // PLACA_VEICULO in Q_Romaneio, so the two agree. Hyphens stay: 'ABC 1234' becomes 'ABC1234',
    // but 'ABC-1234' is returned unchanged, whereas Q_VeiculoApisul removes both. Do not compare
    // plates from the two queries without bringing them to one form. The inner join means a
    // shipment without a registered vehicle gives no row, while a vehicle without a plate gives a
    // row whose plate is null, so a reader has to handle both cases.
    w.Q_VeiculoTrafegus = consulta(w, "Q_VeiculoTrafegus", db::sqlLines(uR"sql(
        SELECT REPLACE(V.NUMERO_PLACA, ' ', '') NUMERO_PLACA
          FROM TALMO_VEN.ROMANEIO R
          JOIN TALMO_FRO.EQUIPAMENTO V ON V.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO
         WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
        )sql"));
    // The driver's document, found by matching the shipment's driver code with the party's
    // ID_ENTIDADE, as Q_Romaneio does. The value is returned as stored, with no punctuation
    // removed and no digits padded, so any format a receiver needs has to be applied afterwards.
    // The inner join makes a shipment without a known driver return no row; Q_Romaneio uses a left
    // join and keeps its rows with null driver columns, so rows there do not mean that there is
    // one here. A driver without a document gives a row with a null CPF_MOTO.
    w.Q_MotoristaTrafegus = consulta(w, "Q_MotoristaTrafegus", db::sqlLines(uR"sql(
        SELECT M.CPF_CNPJ CPF_MOTO
          FROM TALMO_VEN.ROMANEIO R
          JOIN TALMO_VEN.ENTIDADE M ON M.ID_ENTIDADE = R.CODIGO_MOTORISTA
         WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
        )sql"));
    // The shipment's company, with the coordinates of the customer row of the company's own CNPJ.
    w.Q_OrigemEmpresaTrafegus = consulta(w, "Q_OrigemEmpresaTrafegus", db::sqlLines(uR"sql(
        SELECT E.NOME_FANTASIA,
               E.ENDERECO,
               E.CEP,
               E.NUMERO,
               E.BAIRRO,
               E.CIDADE,
               E.UF,
               COALESCE(C.LATITUDE, '') LATITUDE,
               COALESCE(C.LONGITUDE, '') LONGITUDE
          FROM TALMO_VEN.ROMANEIO R
          JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = R.CODIGO_EMPRESA
          LEFT JOIN LATERAL (SELECT C.LATITUDE, C.LONGITUDE
                               FROM TALMO_FIN.CLIENTE C
                              WHERE C.CGC = E.CGC
                              ORDER BY C.CODIGO_CLIENTE
                              LIMIT 1) C ON TRUE
         WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
        )sql"));
    // The delivery places: one row per distinct customer, place and loading order, by loading order.
    w.Q_LocalEntregaTrafegus = consulta(w, "Q_LocalEntregaTrafegus", db::sqlLines(uR"sql(
        SELECT DISTINCT L.CODIGO_CLIENTE, L.SEQUENCIAL_LOCAL_ENTREGA, L.ORDEM_CARREGAMENTO, L.NOME_FANTAZIA, L.ENDERECO,
               L.NUMERO, L.CEP, L.BAIRRO, L.CODIGO_MUNICIPIO_IBGE, L.UF, L.LATITUDE, L.LONGITUDE
          FROM TALMO_VEN.LOCAIS_ENTREGA_ROMANEIO(:CODIGO_EMPRESA, :SEQUENCIAL_ROMANEIO) L
         ORDER BY L.ORDEM_CARREGAMENTO, L.CODIGO_CLIENTE, L.SEQUENCIAL_LOCAL_ENTREGA
        )sql"));
    // The destination: the place of the order loaded first.
    w.Q_ClienteUltimaEntregaTrafegus = consulta(w, "Q_ClienteUltimaEntregaTrafegus", db::sqlLines(uR"sql(
        SELECT L.CODIGO_CLIENTE, L.SEQUENCIAL_LOCAL_ENTREGA, L.ORDEM_CARREGAMENTO, L.NOME_FANTAZIA, L.ENDERECO,
               L.NUMERO, L.CEP, L.BAIRRO, L.CODIGO_MUNICIPIO_IBGE, L.UF, L.LATITUDE, L.LONGITUDE
          FROM TALMO_VEN.LOCAIS_ENTREGA_ROMANEIO(:CODIGO_EMPRESA, :SEQUENCIAL_ROMANEIO) L
         ORDER BY L.ORDEM_CARREGAMENTO NULLS LAST, L.SEQUENCIAL_PEDIDO
         LIMIT 1
        )sql"));
    // The shipment's authorised CTe over output invoices of a customer.
    w.Q_ConhecimentosTrafegus = consulta(w, "Q_ConhecimentosTrafegus", db::sqlLines(uR"sql(
        SELECT DISTINCT C.ID_CTE,
               C.NUMERO_DOCUMENTO,
               C.VALOR_PRESTACAO_SERVICO_TOTAL
          FROM TALMO_FIS.CTE C
          JOIN TALMO_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE = C.ID_CTE
          JOIN TALMO_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM
          JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = VP.SEQUENCIAL_NOTA_SAIDA
          JOIN TALMO_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = :CODIGO_CLIENTE
         WHERE NS.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
           AND NS.ID_ENTIDADE = CL.ID_ENTIDADE
           AND C.SITUACAO = 'A'
         ORDER BY C.NUMERO_DOCUMENTO, C.ID_CTE
        )sql"));
    // The shipment's electronic invoices a CTe carries.
    w.Q_NFeConhecimentosTrafegus = consulta(w, "Q_NFeConhecimentosTrafegus", db::sqlLines(uR"sql(
        SELECT NS.NOTA_SAIDA,
               P.NUMERO_PEDIDO,
               NS.VALOR_TOTAL
          FROM TALMO_FIS.CTE_VIAGEM_PEDIDO VP
          JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = VP.SEQUENCIAL_NOTA_SAIDA
          LEFT JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO
         WHERE VP.ID_CTE = :ID_CTE
           AND NS.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
           AND COALESCE(NS.MODELO_DOCUMENTO, '55') = '55'
         ORDER BY NS.NOTA_SAIDA, NS.SEQUENCIAL_NOTA_SAIDA
        )sql"));
    // The shipment's first authorised CTe by the loading order of its invoices' orders.
    w.Q_ConhecimentoUltimaEntregaTrafegus = consulta(w, "Q_ConhecimentoUltimaEntregaTrafegus", db::sqlLines(uR"sql(
        SELECT C.ID_CTE,
               C.NUMERO_DOCUMENTO,
               C.VALOR_PRESTACAO_SERVICO_TOTAL
          FROM TALMO_FIS.CTE C
          JOIN TALMO_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE = C.ID_CTE
          JOIN TALMO_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM
          JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = VP.SEQUENCIAL_NOTA_SAIDA
          LEFT JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO
         WHERE NS.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
           AND C.SITUACAO = 'A'
         ORDER BY P.ORDEM_CARREGAMENTO NULLS LAST, C.NUMERO_DOCUMENTO
         LIMIT 1
        )sql"));

    // The Ravex invoiced trip: the shipment with its output invoices' sums, unless it is a transshipment, is
    // cancelled or has an order with a returned invoice; the company 0 means any. Decimals as exact texts.
    w.Q_ViagemFaturada = consulta(w, "Q_ViagemFaturada", db::sqlLines(uR"sql(
        SELECT R.SEQUENCIAL_ROMANEIO IDENTIFICADOR,
               0 TEMPERATURAMINIMA,
               0 TEMPERATURAMAXIMA,
               'DIS' TIPO,
               TRIM_SCALE(COALESCE(SUM(NS.PESO_BRUTO), 0))::TEXT PESOBRUTOTOTAL,
               TRIM_SCALE(COALESCE(SUM(NS.PESO_LIQUIDO), 0))::TEXT PESOLIQUIDOTOTAL,
               TRIM_SCALE(COALESCE(SUM(NS.VALOR_TOTAL), 0))::TEXT VALOR,
               TRIM_SCALE(COALESCE(SUM(NS.QUANTIDADE_VOLUMES), 0))::TEXT QUANTIDADECAIXAS,
               R.KM_FINAL KMESTIMADO,
               0 DIVISAOEMPRESARIAL, 0 ORIGEMID, 0 DESTINOID, 0 TABELAFRETEID, 0 MOTORISTAID, 0 VIAGEMPLANEJADAID,
               0 PROJETOID,
               PA.ID_EMBARCADOR_RAVEX,
               PA.ID_EMPRESA_RAVEX UNIDADEID,
               PR.ID_INTEGRACAO_RAVEX COOPERATIVAID,
               PR.ID_INTEGRACAO_RAVEX TRANSPORTADORAID,
               V.ID_INTEGRACAO_RAVEX VEICULOID,
               COALESCE(R.ID_VIAGEM_MONITORAMENTO, '0') ID_MONITORAMENTO
          FROM TALMO_VEN.ROMANEIO R
          LEFT JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO
          LEFT JOIN TALMO_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA
          LEFT JOIN TALMO_FRO.EQUIPAMENTO V ON V.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO
          LEFT JOIN TALMO_FRO.PROPRIETARIO PR ON PR.CODIGO_PROPRIETARIO = V.CODIGO_PROPRIETARIO
         WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
           AND (:CODIGO_EMPRESA = 0 OR R.CODIGO_EMPRESA = :CODIGO_EMPRESA)
           AND COALESCE(R.TRANSBORDO_CARGA, 0) = 0
           AND UPPER(COALESCE(R.SITUACAO, ' ')) <> 'C'
           AND NOT EXISTS (SELECT 1
                             FROM TALMO_VEN.PEDIDO P
                             JOIN TALMO_MAT.NOTA_SAIDA N2 ON N2.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
                             JOIN TALMO_MAT.NOTA_DEVOLUCAO D ON D.SEQUENCIAL_NOTA_SAIDA = N2.SEQUENCIAL_NOTA_SAIDA
                            WHERE P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO)
         GROUP BY R.SEQUENCIAL_ROMANEIO, R.KM_FINAL, PA.ID_EMBARCADOR_RAVEX, PA.ID_EMPRESA_RAVEX, PR.ID_INTEGRACAO_RAVEX,
                  V.ID_INTEGRACAO_RAVEX, R.ID_VIAGEM_MONITORAMENTO
        )sql"));
    // The deliveries: one per order, by descending loading order, numbered in that order; the place's
    // coordinates, else the customer's.
    w.Q_Entregas = consulta(w, "Q_Entregas", db::sqlLines(uR"sql(
        SELECT ROW_NUMBER() OVER (ORDER BY P.ORDEM_CARREGAMENTO DESC NULLS LAST, P.SEQUENCIAL_PEDIDO) SEQUENCIA,
               1 QUANTIDADEESTIMADANOTASFISCAIS,
               COALESCE(CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.LATITUDE ELSE CL.LATITUDE END, '') LATITUDE,
               COALESCE(CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.LONGITUDE ELSE CL.LONGITUDE END, '') LONGITUDE,
               (SELECT TRIM_SCALE(COALESCE(SUM(N.PESO_BRUTO), 0))::TEXT FROM TALMO_MAT.NOTA_SAIDA N
                 WHERE N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) PESO_BRUTO,
               (SELECT TRIM_SCALE(COALESCE(SUM(N.PESO_LIQUIDO), 0))::TEXT FROM TALMO_MAT.NOTA_SAIDA N
                 WHERE N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) PESO_LIQUIDO,
               TC.DESCRICAO TIPOCLIENTE,
               CI.DESCRICAO || '/' || CI.UF CIDADE,
               CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.BAIRRO ELSE CL.BAIRRO END BAIRRO,
               CL.ID_INTEGRACAO_RAVEX PONTOREFERENCIAID,
               P.SEQUENCIAL_PEDIDO,
               P.NUMERO_PEDIDO,
               P.ID_ENTREGA_MONITORAMENTO
          FROM TALMO_VEN.ROMANEIO R
          JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO
          LEFT JOIN TALMO_FIN.CLIENTE CL
            ON CL.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA,
                                            (SELECT C2.CODIGO_CLIENTE FROM TALMO_FIN.CLIENTE C2
                                              WHERE C2.ID_ENTIDADE = P.ID_ENTIDADE
                                              ORDER BY (C2.CODIGO_EMPRESA = R.CODIGO_EMPRESA) DESC, C2.CODIGO_CLIENTE
                                              LIMIT 1))
          LEFT JOIN TALMO_VEN.ENTIDADE CE ON CE.ID_ENTIDADE = CL.ID_ENTIDADE
          LEFT JOIN TALMO_FIN.TIPO_CLIENTE TC ON TC.SEQUENCIAL_TIPO_CLIENTE = CL.SEQUENCIAL_TIPO_CLIENTE
          LEFT JOIN TALMO_FIN.LOCAL_ENTREGA LE ON LE.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA
          LEFT JOIN TALMO_FIN.CIDADE CI
            ON CI.ID_CIDADE = CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.CODIGO_CIDADE ELSE CE.ID_CIDADE END
         WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
           AND UPPER(COALESCE(R.SITUACAO, ' ')) <> 'C'
         ORDER BY P.ORDEM_CARREGAMENTO DESC NULLS LAST, P.SEQUENCIAL_PEDIDO
        )sql"));
    // The authorised invoices of the shipment's output notes, each with its order's delivery and its CTe.
    w.Q_NotasFiscais = consulta(w, "Q_NotasFiscais", db::sqlLines(uR"sql(
        SELECT 1 SEQUENCIA,
               'E' TIPOOCORRENCIA,
               NF.NUMERO_DOCUMENTO NUMERO,
               NF.SERIE,
               TRIM_SCALE(COALESCE(SUM(NS.PESO_BRUTO), 0))::TEXT PESOBRUTO,
               TRIM_SCALE(COALESCE(SUM(NS.PESO_LIQUIDO), 0))::TEXT PESOLIQUIDO,
               TRIM_SCALE(COALESCE(SUM(NS.VALOR_TOTAL), 0))::TEXT VALOR,
               TRIM_SCALE(COALESCE(SUM(NS.QUANTIDADE_VOLUMES), 0))::TEXT QUANTIDADECAIXAS,
               CT.NUMERO_DOCUMENTO NUMEROCTE,
               CT.DATA_EMISSAO DATAEMISSAOCTE,
               CASE WHEN CT.ID_CTE IS NOT NULL THEN TRIM_SCALE(COALESCE(CT.VALOR_TOTAL_CARGA, 0))::TEXT END VALORCTE,
               PA.ID_EMBARCADOR_RAVEX REMETENDEID,
               TRIM_SCALE(COALESCE(SUM(NS.QUANTIDADE_VOLUMES), 0))::TEXT QUANTIDADEESTIMADAITENS,
               R.ID_VIAGEM_MONITORAMENTO,
               P.ID_ENTREGA_MONITORAMENTO NUMEROPEDIDO,
               NF.ID_INTEGRACAO_MONITORAMENTO ID_MONITORAMENTO_NOTA,
               NF.ID_NOTA_FISCAL
          FROM TALMO_VEN.ROMANEIO R
          JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO
          JOIN TALMO_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL AND NF.SITUACAO = 'A'
          LEFT JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO
          LEFT JOIN TALMO_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA
          LEFT JOIN LATERAL (SELECT C.ID_CTE, C.NUMERO_DOCUMENTO, C.DATA_EMISSAO, C.VALOR_TOTAL_CARGA
                               FROM TALMO_FIS.CTE_VIAGEM_PEDIDO VP
                               JOIN TALMO_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM
                               JOIN TALMO_FIS.CTE C ON C.ID_CTE = VP.ID_CTE AND C.SITUACAO = 'A'
                              WHERE VP.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA
                              ORDER BY C.ID_CTE
                              LIMIT 1) CT ON TRUE
         WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
           AND UPPER(COALESCE(R.SITUACAO, ' ')) <> 'C'
         GROUP BY NF.ID_NOTA_FISCAL, NF.NUMERO_DOCUMENTO, NF.SERIE, CT.ID_CTE, CT.NUMERO_DOCUMENTO, CT.DATA_EMISSAO,
                  CT.VALOR_TOTAL_CARGA, PA.ID_EMBARCADOR_RAVEX, R.ID_VIAGEM_MONITORAMENTO, P.ID_ENTREGA_MONITORAMENTO,
                  NF.ID_INTEGRACAO_MONITORAMENTO
         ORDER BY NF.NUMERO_DOCUMENTO, NF.ID_NOTA_FISCAL
        )sql"));
    // The items of one invoice of the shipment; weights by the "KG" rule.
    w.Q_ItensNotasFiscais = consulta(w, "Q_ItensNotasFiscais", db::sqlLines(uR"sql(
        SELECT ROW_NUMBER() OVER (ORDER BY I.ID_ITEM_NOTA) SEQUENCIA,
               ROW_NUMBER() OVER (ORDER BY I.ID_ITEM_NOTA) PRIORIDADE,
               I.CODIGO_PRODUTO REFERENCIAITEM,
               I.DESCRICAO DESCRICAOITEM,
               I.UNIDADE,
               TRIM_SCALE(COALESCE(I.VALOR_UNITARIO, 0))::TEXT VALORUNITARIO,
               TRIM_SCALE(COALESCE(I.QUANTIDADE, 0))::TEXT QUANTIDADE,
               TRIM_SCALE(CASE WHEN UPPER(TRIM(I.UNIDADE)) = 'KG' THEN COALESCE(I.QUANTIDADE, 0)
                               ELSE COALESCE(I.QUANTIDADE, 0) * COALESCE(PR.PESO_BRUTO, 0) END)::TEXT PESOBRUTO,
               TRIM_SCALE(CASE WHEN UPPER(TRIM(I.UNIDADE)) = 'KG' THEN COALESCE(I.QUANTIDADE, 0)
                               ELSE COALESCE(I.QUANTIDADE, 0) * COALESCE(PR.PESO_BRUTO, 0) END)::TEXT PESOLIQUIDO,
               I.ID_ITEM_NOTA,
               I.ID_INTEGRACAO_MONITORAMENTO,
               PR.ID_INTEGRACAO_RAVEX PRODUTOID
          FROM TALMO_NFE.ITEM_NOTA I
          JOIN TALMO_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL
          LEFT JOIN LATERAL (SELECT P.PESO_BRUTO, P.ID_INTEGRACAO_RAVEX
                               FROM TALMO_VEN.PRODUTO P
                              WHERE P.CODIGO_PRODUTO::TEXT = I.CODIGO_PRODUTO
                              ORDER BY P.SEQUENCIAL_PRODUTO
                              LIMIT 1) PR ON TRUE
         WHERE I.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
           AND EXISTS (SELECT 1 FROM TALMO_MAT.NOTA_SAIDA NS
                        WHERE NS.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL
                          AND NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
                          AND NS.CODIGO_EMPRESA = :CODIGO_EMPRESA)
         ORDER BY I.ID_ITEM_NOTA
        )sql"));

    // The cargo's vehicle (the shipment's) with its fleet type and owner, as the route planner registers them.
    const QStringList kVeiculoDoRomaneio = db::sqlLines(uR"sql(
          FROM TALMO_VEN.ROMANEIO R
          JOIN TALMO_FRO.EQUIPAMENTO V ON V.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO
          LEFT JOIN TALMO_FRO.TIPO_FROTA T ON T.CODIGO_TIPO = V.CODIGO_TIPO_FROTA
          LEFT JOIN TALMO_FRO.PROPRIETARIO PR ON PR.CODIGO_PROPRIETARIO = V.CODIGO_PROPRIETARIO
         WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
        )sql");
    // Only the select list is written here; the shared tail supplies FROM, the aliases R, V, T and
    // PR, and both parameters. The list must therefore end without a comma, and an edit of the
    // tail changes Q_Veiculo as well. The tail's left joins keep the row, with nulls, when the
    // vehicle has no fleet type or owner. TARA is the highest tare among all the equipment of the
    // type, not this vehicle's own: 7000, 7500 and null give 7500. Without a type the subquery
    // matches nothing and TARA is null. TRIM_SCALE drops trailing zeros, so 7500.00 is written as
    // 7500.
    w.Q_TipoVeiculo = consulta(w, "Q_TipoVeiculo", db::sqlLines(uR"sql(
        SELECT PR.DESCRICAO NOME,
               TRIM_SCALE(T.CAPACIDADE_M3)::TEXT PESO,
               TRIM_SCALE(T.CAPACIDADE_KG)::TEXT CUBAGEM,
               (SELECT TRIM_SCALE(MAX(E2.TARA_KG))::TEXT FROM TALMO_FRO.EQUIPAMENTO E2
                 WHERE E2.CODIGO_TIPO_FROTA = T.CODIGO_TIPO) TARA,
               T.CODIGO_TIPO,
               T.ID_INTEGRACAO_RAVEX,
               PR.CNPJ_CPF,
               PR.ID_INTEGRACAO_RAVEX PROPRIETARIO_INTEGRACAO_RAVEX,
               PR.CODIGO_PROPRIETARIO,
               V.NUMERO_PATRIMONIO FROTA,
               V.NUMERO_PLACA PLACA
        )sql") + kVeiculoDoRomaneio);
    // The same tail as Q_TipoVeiculo, but here TARA is the vehicle's own. The wheel type is first
    // padded to two digits: 5 becomes '05' and gives 2, 1 becomes '01' and gives 3, and a null
    // type falls to the ELSE and also gives 3. This is a different coding from TIPO_RODADO in
    // Q_Romaneio, where '02' gives 7 instead of 2, so the two columns are not interchangeable. The
    // owner's Ravex id appears under two names, and the vehicle's own is EQUIPAMENTOID.
    // CODIGO_PROPRIETARIO is read from the vehicle, so it stays filled even if the owner's row is
    // not found.
    w.Q_Veiculo = consulta(w, "Q_Veiculo", db::sqlLines(uR"sql(
        SELECT PR.ID_INTEGRACAO_RAVEX TRANSPORTADORID,
               PR.ID_INTEGRACAO_RAVEX,
               T.ID_INTEGRACAO_RAVEX TIPOVEICULOID,
               V.NUMERO_PATRIMONIO FROTA,
               V.NUMERO_PLACA PLACA,
               TRIM_SCALE(T.CAPACIDADE_M3)::TEXT PESO,
               TRIM_SCALE(T.CAPACIDADE_KG)::TEXT CUBAGEM,
               TRIM_SCALE(V.TARA_KG)::TEXT TARA,
               CASE WHEN LPAD(V.TIPO_RODADO::TEXT, 2, '0') IN ('02', '05') THEN 2 ELSE 3 END TIPO_RODADO,
               V.CODIGO_PROPRIETARIO,
               PR.CNPJ_CPF,
               V.CODIGO_EQUIPAMENTO,
               V.ID_INTEGRACAO_RAVEX EQUIPAMENTOID
        )sql") + kVeiculoDoRomaneio);
    // An order of the company for its registration: the customer (the remittance customer when set), the place
    // the state and city come from (the delivery place when it has a state, else the customer), the Ravex ids.
    w.Q_Pedido = consulta(w, "Q_Pedido", db::sqlLines(uR"sql(
        SELECT CL.CODIGO_CLIENTE,
               CL.CGC,
               CL.INSCRICAO_ESTADUAL,
               CL.RAZAO_SOCIAL,
               SUBSTR(REGEXP_REPLACE(COALESCE(CE.TELEFONE, ''), '[^0-9]', '', 'g'), 1, 20) TELEFONE,
               CE.EMAIL E_MAIL,
               CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL
                    THEN LE.ENDERECO || CASE WHEN COALESCE(LE.NUMERO, '') <> '' THEN ', ' || LE.NUMERO ELSE '' END
                    ELSE CL.ENDERECO || CASE WHEN COALESCE(CL.NUMERO, '') <> '' THEN ', ' || CL.NUMERO ELSE '' END
               END ENDERECO,
               COALESCE(CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.BAIRRO ELSE CL.BAIRRO END, ' ') BAIRRO,
               SUBSTR(REGEXP_REPLACE(COALESCE(CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.CEP ELSE CL.CEP END, ''),
                                     '[^0-9]', '', 'g'), 1, 10) CEP,
               CASE WHEN COALESCE(LE.LATITUDE, CL.LATITUDE) IS NULL AND COALESCE(LE.LONGITUDE, CL.LONGITUDE) IS NULL THEN '0'
                    ELSE COALESCE(LE.LATITUDE, CL.LATITUDE) END LATITUDE,
               CASE WHEN COALESCE(LE.LATITUDE, CL.LATITUDE) IS NULL AND COALESCE(LE.LONGITUDE, CL.LONGITUDE) IS NULL THEN '0'
                    ELSE COALESCE(LE.LONGITUDE, CL.LONGITUDE) END LONGITUDE,
               CASE WHEN COALESCE(LE.UF, '') <> '' THEN LE.UF ELSE CL.UF END UF,
               CASE WHEN COALESCE(LE.UF, '') <> '' THEN LE.CIDADE ELSE CL.CIDADE END CIDADE,
               CASE WHEN COALESCE(LE.UF, '') <> '' THEN 'localEntrega' ELSE 'cliente' END IDENTIFICAUF,
               CASE WHEN COALESCE(LE.UF, '') <> '' THEN LE.ID_UF_RAVEX ELSE CL.ID_UF_RAVEX END ID_UF_RAVEX,
               CASE WHEN COALESCE(LE.UF, '') <> '' THEN LE.ID_CIDADE_RAVEX ELSE CL.ID_CIDADE_RAVEX END ID_CIDADE_RAVEX,
               TC.ID_INTEGRACAO_RAVEX GRUPOREFERENCIAID,
               CL.ID_INTEGRACAO_RAVEX PONTOREFERENCIAID,
               P.SEQUENCIAL_PEDIDO,
               P.NUMERO_PEDIDO,
               P.DATA_ENTREGA,
               P.DATA_EMISSAO,
               (SELECT TRIM_SCALE(COALESCE(SUM(I.QUANTIDADE * I.VALOR_UNITARIO), 0))::TEXT FROM TALMO_VEN.ITEM_PEDIDO I
                 WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) VALOR,
               P.OBSERVACAO,
               P.ID_INTEGRACAO_RAVEX PED_INTEGRACAO_RAVEX,
               P.SEQUENCIAL_LOCAL_ENTREGA
          FROM TALMO_VEN.PEDIDO P
          LEFT JOIN TALMO_FIN.CLIENTE CL
            ON CL.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA,
                                            (SELECT C2.CODIGO_CLIENTE FROM TALMO_FIN.CLIENTE C2
                                              WHERE C2.ID_ENTIDADE = P.ID_ENTIDADE
                                              ORDER BY (C2.CODIGO_EMPRESA = P.CODIGO_EMPRESA) DESC, C2.CODIGO_CLIENTE
                                              LIMIT 1))
          LEFT JOIN TALMO_VEN.ENTIDADE CE ON CE.ID_ENTIDADE = CL.ID_ENTIDADE
          LEFT JOIN TALMO_FIN.TIPO_CLIENTE TC ON TC.SEQUENCIAL_TIPO_CLIENTE = CL.SEQUENCIAL_TIPO_CLIENTE
          LEFT JOIN TALMO_FIN.LOCAL_ENTREGA LE ON LE.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA
         WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
        )sql"));
    // The order's customer with its type.
    w.Q_ValidaClienteRavex = consulta(w, "Q_ValidaClienteRavex", db::sqlLines(uR"sql(
        SELECT CL.CODIGO_CLIENTE,
               CL.SEQUENCIAL_TIPO_CLIENTE,
               TC.DESCRICAO TIPO_CLIENTE_DESCRICAO,
               TC.ID_INTEGRACAO_RAVEX TIPO_CLIENTE_INTEGRACAO_RAVEX,
               CL.ID_INTEGRACAO_RAVEX CLIENTE_INTEGRACAO_RAVEX
          FROM TALMO_FIN.CLIENTE CL
          LEFT JOIN TALMO_FIN.TIPO_CLIENTE TC ON TC.SEQUENCIAL_TIPO_CLIENTE = CL.SEQUENCIAL_TIPO_CLIENTE
         WHERE CL.CODIGO_CLIENTE = :CODIGO_CLIENTE
        )sql"));
    // The order's items with their products; quantities and weights as the system writes them.
    w.Q_ItemPedido = consulta(w, "Q_ItemPedido", db::sqlLines(uR"sql(
        SELECT I.QUANTIDADE,
               TRIM_SCALE(COALESCE(I.VALOR_UNITARIO, 0))::TEXT VALOR_UNITARIO,
               I.SEQUENCIAL_ITEM_PEDIDO,
               I.ID_INTEGRACAO_RAVEX ITEM_INTEGRACAO_RAVEX,
               P.ID_INTEGRACAO_RAVEX PED_INTEGRACAO_RAVEX,
               PR.ID_INTEGRACAO_RAVEX PROD_INTEGRACAO_RAVEX,
               PR.SEQUENCIAL_PRODUTO,
               PR.CODIGO_PRODUTO,
               PR.DESCRICAO,
               PR.UNIDADE_MEDIDA_INDEA,
               PR.PESO_LIQUIDO,
               PR.PESO_BRUTO,
               COUNT(*) OVER () TOTAL_REGISTRO
          FROM TALMO_VEN.ITEM_PEDIDO I
          JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO
          LEFT JOIN TALMO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
         WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
         ORDER BY I.SEQUENCIAL_ITEM_PEDIDO
        )sql"));
    // The order's gross weight per product: what was weighed when shipped, else the units by their weight.
    w.Q_Peso = consulta(w, "Q_Peso", db::sqlLines(uR"sql(
        SELECT TO_CHAR(SUM(CASE WHEN COALESCE(I.EXPEDIDO, 0) = 1 AND COALESCE(I.MODO_EXPEDICAO, ' ') <> 'b'
                                THEN COALESCE(NULLIF(I.QUANTIDADE_PESO, 0), I.QUANTIDADE)
                                WHEN LOWER(TRIM(PR.UNIDADE_MEDIDA_INDEA)) = 'u'
                                THEN I.QUANTIDADE * COALESCE(PR.PESO_MEDIO_ESTOQUE, PR.PESO_LIQUIDO)
                                ELSE I.QUANTIDADE END), 'FM999999999990.00') PESO_BRUTO,
               PR.CODIGO_PRODUTO
          FROM TALMO_VEN.ITEM_PEDIDO I
          JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO
          LEFT JOIN TALMO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
         WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
         GROUP BY PR.CODIGO_PRODUTO
         ORDER BY PR.CODIGO_PRODUTO
        )sql"));
    // The integration records of one order. PEDIDO is joined only to check the company, since
    // PEDIDO_INTEGRACAO is filtered here by the order alone; without the join, an order key of
    // another company would return its records. An empty result thus means either that the order
    // has no record or that it is not this company's. There is no ORDER BY or LIMIT: if an order
    // has several records, all of them come back in no defined order, so code that reads just the
    // first row must not take it for the latest.
    w.Q_PedidoIntegracao = consulta(w, "Q_PedidoIntegracao", db::sqlLines(uR"sql(
        SELECT PI.ID_PEDIDO_INTEGRACAO, PI.SITUACAO_INTEGRACAO
          FROM TALMO_VEN.PEDIDO_INTEGRACAO PI
          JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = PI.SEQUENCIAL_PEDIDO
         WHERE PI.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
           AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA
        )sql"));
    // A route's order checks: the company's order of that number and the shipment it is linked to.
    w.qryVerificaRomaneio = consulta(w, "qryVerificaRomaneio", db::sqlLines(uR"sql(
        SELECT P.SEQUENCIAL_PEDIDO, P.SITUACAO, R.SEQUENCIAL_ROMANEIO
          FROM TALMO_VEN.PEDIDO P
          LEFT JOIN TALMO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO
         WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
           AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA
        )sql"));
    // The SMP request of the risk-management service: the shipment's departure, carrier and operation type.
    w.Q_RomaneioApisul = consulta(w, "Q_RomaneioApisul", db::sqlLines(uR"sql(
        SELECT R.DATA_SAIDA,
               R.HORARIO_SAIDA,
               T.CGC TRANSPORTADORA_CNPJ,
               R.OBSERVACOES,
               R.ID_TIPO_OPERACAO_TRANSP
          FROM TALMO_VEN.ROMANEIO R
          JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = R.CODIGO_EMPRESA
          LEFT JOIN TALMO_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA
         WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
        )sql"));
    // Translates a transport operation type into its APISULLOG code. The key has the same name as
    // the column that Q_RomaneioApisul returns for the shipment, so that query's value is the one
    // to bind. A shipment without a type has null there, and a comparison with null is never true
    // in SQL, so the result is empty rather than an error. A type that exists without a code gives
    // one row with a null instead, and a reader must treat the two cases separately. There is no
    // company filter: a type has the same code for whichever company uses it.
    w.Q_TipoOPeracaoApisul = consulta(w, "Q_TipoOPeracaoApisul", db::sqlLines(uR"sql(
        SELECT T.CODIGO_INTEGRACAO_APISULLOG
          FROM TALMO_VEN.TIPO_OPERACAO_TRANSP T
         WHERE T.ID_TIPO_OPERACAO_TRANSP = :ID_TIPO_OPERACAO_TRANSP
        )sql"));
    // One row per plate of the shipment (the truck, then the two trailers), blanks and hyphens removed, an
    // empty plate no row; only when the shipment's vehicle is a fleet equipment.
    w.Q_VeiculoApisul = consulta(w, "Q_VeiculoApisul", db::sqlLines(uR"sql(
        SELECT X.TIPO,
               X.PLACA,
               TF.DESCRICAO TIPOFROTA,
               T.CGC TRANSPORTADORA_CNPJ,
               V.RASTREADOR,
               V.ID_FABRICANTE,
               V.ID_TIPO_COMUNICACAO
          FROM (SELECT R.SEQUENCIAL_ROMANEIO, R.CODIGO_VEICULO, R.SEQUENCIAL_TRANSPORTADORA,
                       R.PLACA_VEICULO, R.REBOQUE1_PLACA PLACA_CARRETA, R.REBOQUE2_PLACA PLACA_CARRETA2
                  FROM TALMO_VEN.ROMANEIO R
                 WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
                   AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO) R
          JOIN TALMO_FRO.EQUIPAMENTO V ON V.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO
          LEFT JOIN TALMO_FRO.TIPO_FROTA TF ON TF.CODIGO_TIPO = V.CODIGO_TIPO_FROTA
          LEFT JOIN TALMO_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA
         CROSS JOIN LATERAL (VALUES (1, 'PLACA_VEICULO', REPLACE(REPLACE(R.PLACA_VEICULO, ' ', ''), '-', '')),
                                    (2, 'PLACA_CARRETA', REPLACE(REPLACE(R.PLACA_CARRETA, ' ', ''), '-', '')),
                                    (3, 'PLACA_CARRETA2', REPLACE(REPLACE(R.PLACA_CARRETA2, ' ', ''), '-', ''))) X(ORDEM, TIPO, PLACA)
         WHERE COALESCE(X.PLACA, '') <> ''
         ORDER BY X.ORDEM
        )sql"));
    // The driver: the employee of the shipment's driver code and its party (a legal person: document type 2).
    w.Q_MotoristaApisul = consulta(w, "Q_MotoristaApisul", db::sqlLines(uR"sql(
        SELECT F.NOME MOTORISTA_NOME,
               E.CPF_CNPJ CPF_CNPJ_MOTO,
               CASE WHEN E.TIPO_PESSOA = 'J' THEN 2 ELSE 1 END TIPOMOTORISTA
          FROM TALMO_VEN.ROMANEIO R
          JOIN TALMO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA
          LEFT JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE
         WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
        )sql"));
    // The route's points: the company first, then one row per customer point (orders of one customer at one
    // address and loading order summed; orders abroad or without state left out), highest loading order first.
    w.Q_LocalEntregaApisul = consulta(w, "Q_LocalEntregaApisul", db::sqlLines(uR"sql(
        WITH ENTREGAS AS (
            SELECT CL.CODIGO_CLIENTE,
                   SUBSTR(TRANSLATE(CL.RAZAO_SOCIAL, 'ÇÃÕ', 'CAO'), 1, 30) NOME_FANTASIA,
                   COALESCE(TRIM(TRANSLATE(CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.ENDERECO
                                                ELSE CL.ENDERECO END, 'ÇÃÕ', 'CAO')), '') ENDERECO,
                   COALESCE(TRIM(CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.NUMERO ELSE CL.NUMERO END), '')
                     NUMERO,
                   SUBSTR(CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.CIDADE ELSE CL.CIDADE END, 1, 30) MUNICIPIO,
                   SUBSTR(CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.BAIRRO ELSE CL.BAIRRO END, 1, 30) BAIRRO,
                   CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.UF ELSE CL.UF END ESTADO,
                   TALMO.SO_NUMERO(CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.CEP ELSE CL.CEP END) CEP,
                   SUBSTR(CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.LATITUDE ELSE CL.LATITUDE END, 1, 10) LATITUDE,
                   SUBSTR(CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.LONGITUDE ELSE CL.LONGITUDE END, 1, 10) LONGITUDE,
                   SUBSTR(REPLACE(REPLACE(REPLACE(CL.CGC, '.', ''), '/', ''), '-', ''), 1, 14) CNPJ,
                   CI.CODIGO_MUNICIPIO_IBGE,
                   P.ORDEM_CARREGAMENTO,
                   (SELECT SUM(COALESCE(N.VALOR_TOTAL, 0))
                      FROM TALMO_MAT.NOTA_SAIDA N
                     WHERE N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) VALOR
              FROM TALMO_VEN.ROMANEIO R
              JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO
              JOIN TALMO_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)
              LEFT JOIN TALMO_FIN.LOCAL_ENTREGA LE ON LE.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA
              LEFT JOIN TALMO_VEN.ENTIDADE CE ON CE.ID_ENTIDADE = CL.ID_ENTIDADE
              LEFT JOIN TALMO_FIN.CIDADE CI
                ON CI.ID_CIDADE = CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.CODIGO_CIDADE ELSE CE.ID_CIDADE END
             WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
               AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)
        SELECT X.CODIGO_CLIENTE, X.NOME_FANTASIA, X.ENDERECO, X.NUMERO, X.MUNICIPIO, X.ESTADO, X.CEP,
               'DEMAIS PERCURSOS' PROJETO, 'DIVERSOS' TIPO_CARGA, X.VALOR
          FROM (SELECT E.CODIGO_EMPRESA CODIGO_CLIENTE, E.RAZAO_SOCIAL NOME_FANTASIA, E.ENDERECO, E.NUMERO,
                       E.CIDADE MUNICIPIO, E.UF ESTADO, E.CEP, NULL::NUMERIC VALOR, NULL::INTEGER ORDEM_CARREGAMENTO
                  FROM TALMO_VEN.ROMANEIO R
                  JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = R.CODIGO_EMPRESA
                 WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
                   AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
                UNION ALL
                SELECT G.CODIGO_CLIENTE, G.NOME_FANTASIA,
                       CASE WHEN LENGTH(G.ENDERECO || ',' || G.NUMERO) > 50
                            THEN SUBSTR(G.ENDERECO, 1, LEAST(LENGTH(G.ENDERECO), 49) - LENGTH(G.NUMERO)) || ',' || G.NUMERO
                            ELSE G.ENDERECO || ',' || G.NUMERO END ENDERECO,
                       G.NUMERO, G.MUNICIPIO, G.ESTADO, G.CEP, SUM(G.VALOR) VALOR, G.ORDEM_CARREGAMENTO
                  FROM ENTREGAS G
                 WHERE COALESCE(NULLIF(UPPER(TRIM(G.ESTADO)), ''), 'EX') <> 'EX'
                 GROUP BY G.CODIGO_CLIENTE, G.NOME_FANTASIA, G.ENDERECO, G.NUMERO, G.MUNICIPIO, G.BAIRRO, G.ESTADO,
                          G.CEP, G.LATITUDE, G.LONGITUDE, G.CNPJ, G.CODIGO_MUNICIPIO_IBGE, G.ORDEM_CARREGAMENTO) X
         ORDER BY X.ORDEM_CARREGAMENTO DESC NULLS FIRST
        )sql"));
}

} // namespace integrations
