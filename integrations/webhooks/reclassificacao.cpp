/*
 * Reads one reclassification document from the database, turns it into JSON and publishes it,
 * reporting the outcome to the caller as text. Two SQL texts take the same type and id: the first
 * finds the document's head and the second its items, and both must give rows before anything is
 * sent. The send is reserved in the registry first, then the answer decides how that record is
 * closed, so that a send left without a clear answer is asked about before it is repeated. The
 * last function plugs this path into the slot that other code calls.
 */
#include "integrations/webhooks/reclassificacao.h"
#include "integrations/registry/registro_envio.h"
#include "edoc/api/reclassificacao.h"
#include "integrations/registry/dataset_json.h"
#include "integrations/registry/registro_integracoes.h"
#include "integrations/webhooks/tconexao.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"

namespace integrations {

namespace {

// The two names tie configuration, payload and registry together: kApi finds the API's row, while
// kRecurso finds the resource, goes out as "documento" and forms the registry name "Webhook
// Reclassificacao".
const QString kApi = QStringLiteral("BrevantoWebhooks");
const QString kRecurso = QStringLiteral("Reclassificacao");

// The document's head: one branch per type, chosen by the bound type.
QStringList sqlCabecalho()
{
    // Each branch of the UNION ALL compares the bound type with its own literal, so at most one of
    // them yields rows and an unknown type yields none. The prefix in DOCUMENTO differs from the
    // type in two cases: id 42 gives 'NE42' for NF and 'ROM42' for FAT. OP and EP read the same
    // table, but OP also demands OPERACAO = 'C'. The EXISTS tests are looser than the item query,
    // so a head can be found that has no items. FAT can return several rows, one per order of the
    // shipment.
    return db::sqlLines(uR"sql(
        SELECT X.CODIGO_EMPRESA codigo_empresa, X.DATA data, X.DOCUMENTO documento
          FROM (SELECT T.CODIGO_EMPRESA, T.DATA_CRIACAO DATA, 'OP' || T.ID_TABELA_PCP DOCUMENTO
                  FROM TALMO_PCP.TABELA_PCP T
                 WHERE :TIPO = 'OP'
                   AND T.ID_TABELA_PCP = :ID
                   AND T.OPERACAO = 'C'
                   AND EXISTS (SELECT 1
                                 FROM TALMO_PCP.ORDEM_PRODUCAO OP
                                 JOIN TALMO_VEN.PRODUTO PO ON PO.SEQUENCIAL_PRODUTO = OP.SEQUENCIAL_PRODUTO
                                 JOIN TALMO_MAT.MATERIAL MO ON MO.CODIGO_MATERIAL = PO.CODIGO_MATERIAL
                                WHERE OP.ID_TABELA_PCP = T.ID_TABELA_PCP
                                  AND MO.ID_TIPO_ITEM_EFD IS NOT NULL)
                   AND EXISTS (SELECT 1
                                 FROM TALMO_PCP.ITEM_TABELA_PCP IT
                                 JOIN TALMO_VEN.PRODUTO PD ON PD.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
                                 JOIN TALMO_MAT.MATERIAL MD ON MD.CODIGO_MATERIAL = PD.CODIGO_MATERIAL
                                WHERE IT.ID_TABELA_PCP = T.ID_TABELA_PCP
                                  AND MD.ID_TIPO_ITEM_EFD IS NOT NULL)
                UNION ALL
                SELECT N.CODIGO_EMPRESA, N.DATA_ENTRADA, 'NE' || N.SEQUENCIAL_NOTA_ENTRADA
                  FROM TALMO_MAT.NOTA_ENTRADA N
                 WHERE :TIPO = 'NF'
                   AND N.SEQUENCIAL_NOTA_ENTRADA = :ID
                   AND EXISTS (SELECT 1
                                 FROM TALMO_VEN.RECEPCAO_PRODUTO R
                                 JOIN TALMO_VEN.ITEM_RECEPCAO_PRODUTO IR ON IR.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO
                                 JOIN TALMO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = IR.SEQUENCIAL_PRODUTO
                                WHERE R.NOTA_ENTRADA = N.NOTA_ENTRADA
                                  AND R.SERIE = N.SERIE
                                  AND R.ID_ENTIDADE = N.ID_ENTIDADE
                                  AND (P.CODIGO_MATERIAL IN (SELECT IE.CODIGO_MATERIAL
                                                               FROM TALMO_MAT.ITEM_ENTRADA IE
                                                              WHERE IE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)
                                       OR EXISTS (SELECT 1
                                                    FROM TALMO_VEN.COMPOSICAO C
                                                    JOIN TALMO_VEN.PRODUTO PP ON PP.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO
                                                   WHERE C.SEQUENCIAL_PRODUTO_FILHO = P.SEQUENCIAL_PRODUTO
                                                     AND PP.CODIGO_MATERIAL IN (SELECT IE.CODIGO_MATERIAL
                                                                                  FROM TALMO_MAT.ITEM_ENTRADA IE
                                                                                 WHERE IE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA))))
                UNION ALL
                SELECT P.CODIGO_EMPRESA, P.DATA_EMISSAO, 'ROM' || P.SEQUENCIAL_ROMANEIO
                  FROM TALMO_VEN.PEDIDO P
                 WHERE :TIPO = 'FAT'
                   AND P.SEQUENCIAL_ROMANEIO = :ID
                   AND EXISTS (SELECT 1
                                 FROM TALMO_VEN.ITEM_PEDIDO IP
                                 JOIN TALMO_VEN.CONTA_CORRENTE_PRODUTO CCP ON CCP.SEQUENCIAL_CONTA_CORRENTE = IP.SEQ_CONTA_CORRENTE_ENTRADA
                                 JOIN TALMO_VEN.PRODUTO PC ON PC.SEQUENCIAL_PRODUTO = CCP.SEQUENCIAL_PRODUTO
                                 JOIN TALMO_MAT.MATERIAL MC ON MC.CODIGO_MATERIAL = PC.CODIGO_MATERIAL
                                WHERE IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
                                  AND MC.ID_TIPO_ITEM_EFD IS NOT NULL
                                  AND EXISTS (SELECT 1
                                                FROM TALMO_VEN.ITEM_PEDIDO_LOTE L
                                               WHERE L.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO
                                                 AND L.SEQUENCIAL_PRODUTO IS NOT NULL))
                UNION ALL
                SELECT T.CODIGO_EMPRESA, T.DATA_CRIACAO, 'EP' || T.ID_TABELA_PCP
                  FROM TALMO_PCP.TABELA_PCP T
                 WHERE :TIPO = 'EP'
                   AND T.ID_TABELA_PCP = :ID
                   AND EXISTS (SELECT 1
                                 FROM TALMO_PCP.ORDEM_PRODUCAO OP
                                WHERE OP.ID_TABELA_PCP = T.ID_TABELA_PCP
                                  AND EXISTS (SELECT 1 FROM TALMO_VEN.COMPOSICAO C
                                               WHERE C.SEQUENCIAL_PRODUTO = OP.SEQUENCIAL_PRODUTO)
                                  AND EXISTS (SELECT 1 FROM TALMO_PEC.PESAGEM_DESOSSA PD
                                               WHERE PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO))) X
         ORDER BY X.DATA, X.DOCUMENTO
        )sql");
}

// The document's items: one row per weighed or counted unit by type, rows keeping their code dropped,
// grouped by origin, destination and warehouse.
QStringList sqlItens()
{
    // PAIS climbs the composition for NF: with 30 inside 20 and 20 inside 10 it holds (30, 20, 1),
    // (20, 10, 1) and (30, 10, 2), and the limit of 10 levels ends the climb even in a cycle. The
    // origin is the highest ancestor whose material is on the invoice, else the product's own
    // material. That fallback makes origin equal destination, and the outer WHERE then drops the
    // row, as it does a null code. NF quantity is the composition's sum, 1, or the received
    // quantity (null or 0 as 1); other types count 1.
    return db::sqlLines(uR"sql(
        WITH RECURSIVE PAIS (SEQUENCIAL_PRODUTO, SEQUENCIAL_PAI, NIVEL) AS (
            SELECT C.SEQUENCIAL_PRODUTO_FILHO, C.SEQUENCIAL_PRODUTO, 1
              FROM TALMO_VEN.COMPOSICAO C
             WHERE :TIPO = 'NF'
            UNION ALL
            SELECT PA.SEQUENCIAL_PRODUTO, C.SEQUENCIAL_PRODUTO, PA.NIVEL + 1
              FROM PAIS PA
              JOIN TALMO_VEN.COMPOSICAO C ON C.SEQUENCIAL_PRODUTO_FILHO = PA.SEQUENCIAL_PAI
             WHERE PA.NIVEL < 10)
        SELECT CAST(X.ORIGEM AS VARCHAR(20)) codigo_produto_origem,
               X.ALMOXARIFADO codigo_almoxarifado_origem,
               ' ' id_endereco_origem,
               CAST(X.DESTINO AS VARCHAR(20)) codigo_produto_destino,
               X.ALMOXARIFADO codigo_almoxarifado_destino,
               ' ' id_endereco_destino,
               SUM(X.QUANTIDADE) quantidade,
               SUM(X.PESO) peso
          FROM (SELECT MO.CODIGO_MATERIAL ORIGEM, MD.CODIGO_MATERIAL DESTINO, L.CODIGO_ALMOXARIFADO ALMOXARIFADO,
                       1 QUANTIDADE, L.PESO
                  FROM TALMO_PCP.TABELA_PCP T
                  JOIN TALMO_PCP.ORDEM_PRODUCAO OP ON OP.ID_TABELA_PCP = T.ID_TABELA_PCP
                  JOIN TALMO_VEN.PRODUTO PO ON PO.SEQUENCIAL_PRODUTO = OP.SEQUENCIAL_PRODUTO
                  JOIN TALMO_MAT.MATERIAL MO ON MO.CODIGO_MATERIAL = PO.CODIGO_MATERIAL
                  JOIN TALMO_PCP.ITEM_TABELA_PCP IT ON IT.ID_TABELA_PCP = T.ID_TABELA_PCP
                  JOIN TALMO_VEN.PRODUTO PD ON PD.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
                  JOIN TALMO_MAT.MATERIAL MD ON MD.CODIGO_MATERIAL = PD.CODIGO_MATERIAL
                  JOIN TALMO_PCP.LOTE_ENTRADA L ON L.ID_ITEM_TABELA_PCP = IT.ID_ITEM_TABELA_PCP
                                               AND L.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO
                 WHERE :TIPO = 'OP'
                   AND T.ID_TABELA_PCP = :ID
                   AND T.OPERACAO = 'C'
                   AND MO.ID_TIPO_ITEM_EFD IS NOT NULL
                   AND MD.ID_TIPO_ITEM_EFD IS NOT NULL
                UNION ALL
                SELECT COALESCE((SELECT PP.CODIGO_MATERIAL
                                   FROM PAIS PA
                                   JOIN TALMO_VEN.PRODUTO PP ON PP.SEQUENCIAL_PRODUTO = PA.SEQUENCIAL_PAI
                                  WHERE PA.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
                                    AND PP.CODIGO_MATERIAL IN (SELECT IE.CODIGO_MATERIAL
                                                                 FROM TALMO_MAT.ITEM_ENTRADA IE
                                                                WHERE IE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)
                                  ORDER BY PA.NIVEL DESC
                                  LIMIT 1), P.CODIGO_MATERIAL),
                       P.CODIGO_MATERIAL,
                       IR.CODIGO_ALMOXARIFADO,
                       CASE WHEN P.ROMANEIO_COMPOSICAO = 1
                            THEN (SELECT COALESCE(SUM(C.QUANTIDADE), 0)
                                    FROM TALMO_VEN.COMPOSICAO C
                                   WHERE C.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)
                            WHEN COALESCE(P.APURACAO_QUANTIDADE_EXPEDIDA, 0) = 0 THEN 1
                            ELSE COALESCE(NULLIF(IR.QUANTIDADE, 0), 1)
                       END,
                       IR.PESO
                  FROM TALMO_MAT.NOTA_ENTRADA N
                  JOIN TALMO_VEN.RECEPCAO_PRODUTO R ON R.NOTA_ENTRADA = N.NOTA_ENTRADA
                                                   AND R.SERIE = N.SERIE
                                                   AND R.ID_ENTIDADE = N.ID_ENTIDADE
                  JOIN TALMO_VEN.ITEM_RECEPCAO_PRODUTO IR ON IR.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO
                  JOIN TALMO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = IR.SEQUENCIAL_PRODUTO
                 WHERE :TIPO = 'NF'
                   AND N.SEQUENCIAL_NOTA_ENTRADA = :ID
                UNION ALL
                SELECT PL.CODIGO_MATERIAL, PC.CODIGO_MATERIAL, L.CODIGO_ALMOXARIFADO, 1, L.PESO
                  FROM TALMO_VEN.PEDIDO P
                  JOIN TALMO_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
                  JOIN TALMO_VEN.CONTA_CORRENTE_PRODUTO CCP ON CCP.SEQUENCIAL_CONTA_CORRENTE = IP.SEQ_CONTA_CORRENTE_ENTRADA
                  JOIN TALMO_VEN.PRODUTO PC ON PC.SEQUENCIAL_PRODUTO = CCP.SEQUENCIAL_PRODUTO
                  JOIN TALMO_MAT.MATERIAL MC ON MC.CODIGO_MATERIAL = PC.CODIGO_MATERIAL
                  JOIN TALMO_VEN.ITEM_PEDIDO_LOTE L ON L.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO
                  JOIN TALMO_VEN.PRODUTO PL ON PL.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
                 WHERE :TIPO = 'FAT'
                   AND P.SEQUENCIAL_ROMANEIO = :ID
                   AND MC.ID_TIPO_ITEM_EFD IS NOT NULL
                UNION ALL
                SELECT PF.CODIGO_MATERIAL, PO.CODIGO_MATERIAL, PO.CODIGO_ALMOXARIFADO, 1, PD.PESO
                  FROM TALMO_PCP.TABELA_PCP T
                  JOIN TALMO_PCP.ORDEM_PRODUCAO OP ON OP.ID_TABELA_PCP = T.ID_TABELA_PCP
                  JOIN TALMO_VEN.PRODUTO PO ON PO.SEQUENCIAL_PRODUTO = OP.SEQUENCIAL_PRODUTO
                  JOIN TALMO_VEN.COMPOSICAO C ON C.SEQUENCIAL_PRODUTO = OP.SEQUENCIAL_PRODUTO
                  JOIN TALMO_VEN.PRODUTO PF ON PF.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO_FILHO
                  JOIN TALMO_PEC.PESAGEM_DESOSSA PD ON PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO
                                                   AND PD.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO_FILHO
                 WHERE :TIPO = 'EP'
                   AND T.ID_TABELA_PCP = :ID
                   AND EXISTS (SELECT 1
                                 FROM TALMO_MAT.MOVIMENTACAO_ESTOQUE ME
                                WHERE ME.ID_PESAGEM_DESOSSA = PD.ID_PESAGEM_DESOSSA
                                  AND ME.CLASSIFICACAO = 'R'
                                  AND ME.OPERACAO = 'S'
                                  AND ME.QUANTIDADE > 0
                                  AND ME.QUANTIDADE_SECUNDARIA > 0)) X
         WHERE X.ORIGEM <> X.DESTINO
         GROUP BY X.ORIGEM, X.DESTINO, X.ALMOXARIFADO
         ORDER BY X.ORIGEM, X.DESTINO, X.ALMOXARIFADO
        )sql");
}

// Both queries name the same two parameters, so opening them through here keeps the head and the
// items on the same document. The SQL must be set first, because the parameters are looked up by
// the names in it.
void abrir(db::Query& q, qint64 id, const QString& tipo)
{
    q.paramByName(QStringLiteral("TIPO")).setAsString(tipo);
    q.paramByName(QStringLiteral("ID")).setAsInteger(id);
    q.open();
}

} // namespace

TReclassificacao::TReclassificacao(std::shared_ptr<net::HttpTransport> transporte)
    : transporte_(std::move(transporte))
{
}

namespace {

// A JSON answer with a "status" other than "OK".
bool recusou(const QString& resposta)
{
    try {
        const sys::json::Value v = sys::json::parse(resposta.toUtf8());
        const sys::json::Value* status = v.isObject() ? v.find(QStringLiteral("status")) : nullptr;
        // The comparison is exact: {"status":"ERRO"} is a refusal and so is {"status":"ok"}, while
        // {"status":1} or an object without a status is not.
        return status && status->isString() && status->text() != QLatin1String("OK");
    } catch (const std::exception&) {
        // Text that can't be parsed is no refusal, and the exception must not escape, because the
        // caller is in the middle of handling the send's own failure and still has to rethrow it.
        return false;
    }
}

} // namespace

// The order matters: read, build the JSON, reserve, ask if an earlier send is open, send, close
// the record. The early returns come before the reservation, so a resource that is off or a
// document without rows leaves no record of a send.
QString TReclassificacao::Post_Reclassificacao(const QString& AId_Reclassificacao, const QString& AOperacao,
                                               const QString& ATipoReclassificacao, const QString& AJsonRetorno)
{
    // The connection and the check of the resource stand outside the try, so what they throw
    // reaches the caller as an exception instead of as returned text.
    TConexao conexao(transporte_);
    if (!conexao.RecursoHabilitado(kApi, kRecurso))
        return QStringLiteral("OK");
    try {
        bool numero = false;
        // " 42 " gives 42. Text that isn't a whole number, such as "4A", leaves numero false and
        // both queries are opened with id 0.
        const qint64 id = AId_Reclassificacao.trimmed().toLongLong(&numero);
        const QString banco = conexao.Conexao().databaseName();
        db::Query cabecalho(QStringLiteral("TReclassificacao"), banco);
        cabecalho.setSql(sqlCabecalho());
        abrir(cabecalho, numero ? id : 0, ATipoReclassificacao);
        // No head means nothing to publish, which counts as success. A type that matches no branch
        // of the SQL ends here too.
        if (cabecalho.isEmpty())
            return QStringLiteral("OK");
        db::Query itens(QStringLiteral("TItemReclassificacao"), banco);
        itens.setSql(sqlItens());
        abrir(itens, numero ? id : 0, ATipoReclassificacao);
        // A head without items is a failure, unlike a missing head. It happens when the head's
        // EXISTS tests pass but the item query drops everything, as for an invoice whose products
        // all came in under their own code.
        if (itens.isEmpty())
            return QStringLiteral("Não foi encontrado o item para a Reclassificacao informada: ") + AId_Reclassificacao;

        // These three head members also identify the document when asking about it:
        // ConsultarDocumento later takes them from this same object.
        sys::json::Value documento = TConexao::RetornaHeadJson(kRecurso, TConexao::RetornaOperacao(AOperacao),
                                                               AId_Reclassificacao);
        // One head row is used. When a shipment has several orders they share the same 'ROM'
        // number, and the SQL's ordering puts the earliest date first.
        cabecalho.first();
        sys::json::Value dados = DatasetParaJson(cabecalho);
        sys::json::Value lista = sys::json::Value::array();
        for (itens.first(); !itens.eof(); itens.next())
            lista.append(DatasetParaJson(itens));
        dados.insert(QStringLiteral("itens"), std::move(lista));
        documento.insert(QStringLiteral("dados"), std::move(dados));

        // Recorded before it goes; one sent before without an answer is asked after first.
        const QString servico = conexao.RetornaNomeServico(kApi, kRecurso);
        // The key is the operation's word and the trimmed id, so " 42" and "42" reach the same
        // record, while a different operation word gives another one.
        RegistroEnvio registro(QStringLiteral("Webhook ") + kRecurso,
                               TConexao::RetornaOperacao(AOperacao) + u'/' + AId_Reclassificacao.trimmed());
        // The reservation has to come before the send, and the && skips the question when
        // reservar() returns true. A document that is already there isn't sent again. If the
        // question itself fails, the exception goes to the outer catch and nothing is sent.
        if (!registro.reservar() && conexao.ConsultarDocumento(kApi, servico, documento)) {
            registro.responder(SituacaoEnvio::Conciliado);
            return QStringLiteral("OK");
        }
        // Zero stands for no HTTP answer: RequestJson writes the status when a response comes in,
        // and returns without touching it when the API has no address.
        int status = 0;
        QString resultado;
        try {
            // "I" fixes the HTTP verb whatever the document's operation is, while AOperacao goes
            // along just to choose the log's identifier.
            resultado = conexao.RequestJson(kApi, QStringLiteral("I"), servico, AId_Reclassificacao, documento, status,
                                            AOperacao, AJsonRetorno);
        } catch (const FalhaIntegracao& e) {
            // An answer whose status refuses the document is a refusal; no answer, or one that says nothing
            // clear, leaves it as sent and the next send asks first.
            if (recusou(conexao.UltimaResposta()))
                registro.responder(SituacaoEnvio::Recusado, QString::number(status), e.mensagem());
            // Rethrown so that the outer catch turns it into the returned text; this inner catch
            // exists to settle the record first.
            throw;
        }
        // RequestJson returns HTTP error statuses rather than throwing, so they are settled here:
        // 201 closes the record as answered, 422 as refused with the returned text. With status 0
        // neither branch runs and the record stays as reserved.
        if (status >= 200 && status <= 299)
            registro.responder(SituacaoEnvio::Respondido, QString::number(status));
        else if (status > 0)
            registro.responder(SituacaoEnvio::Recusado, QString::number(status), resultado);
        return resultado;
    } catch (const FalhaIntegracao& e) {
        return e.mensagem();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

void instalarReclassificacao()
{
    // postReclassificacao() gives a reference to the slot, so the assignment replaces whatever it
    // held, and calls made before this one don't come here.
    edoc::postReclassificacao() = [](const QString& id, const QString& operacao, const QString& tipo,
                                     const QString& retorno) {
        // A new module per call, without a transport, so calls share no connection state and each
        // one gets the default transport.
        TReclassificacao modulo;
        return modulo.Post_Reclassificacao(id, operacao, tipo, retorno);
    };
}

} // namespace integrations
