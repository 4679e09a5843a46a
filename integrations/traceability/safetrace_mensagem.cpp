/*
 * Reads a shipment's orders from the database and turns them into the XML that is stored and sent.
 * GerarRomaneioSafeTrace builds the object tree through PreencherRomaneioSafeTrace: for each order
 * lerCaixas reads the boxes and collects the ID_TABELA_PCP values they came from, and lerEntradas
 * uses those values to find the carcass quarters behind them, also on a linked unit's side.
 * GerarXMLSafeTrace is the second step and needs no database; it serializes the finished tree
 * inside an envelope and cuts the envelope off again. A value that must be a number but is not
 * stops the whole message.
 */
#include "integrations/traceability/safetrace_mensagem.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/xml/element.h"
#include <QRegularExpression>
#include <stdexcept>

namespace integrations::safetrace {

namespace {

const QString kErroGeracao = QStringLiteral("Erro na geração dos dados de Integração Safe Trace: ");

// The shipment's orders of exporting companies whose customer's group (its head office's CNPJ, or its own when it
// has none) has a customer taking part.
const char16_t* const kPedidos = uR"sql(
    SELECT P.SEQUENCIAL_PEDIDO, PA.DESTINATARIO_SAFE_TRACE, E.SIF, COALESCE(C.ATIVO_SAFE_TRACE, 0) ATIVO_CLIENTE
      FROM TALMO_VEN.PEDIDO P
      JOIN TALMO_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = P.CODIGO_EMPRESA
      JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA
      JOIN TALMO_FIN.CLIENTE C ON C.ID_ENTIDADE = P.ID_ENTIDADE
     WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
       AND (:SEQUENCIAL_PEDIDO = 0 OR P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)
       AND PA.INTEGRA_SAFE_TRACE = 1
       AND EXISTS (SELECT 1
                     FROM TALMO_FIN.CLIENTE G
                    WHERE G.ATIVO_SAFE_TRACE = 1
                      AND TALMO.SO_NUMERO(COALESCE(G.CGC_MATRIZ, G.CGC)) = TALMO.SO_NUMERO(COALESCE(C.CGC_MATRIZ, C.CGC)))
     ORDER BY P.SEQUENCIAL_PEDIDO
    )sql";

// The order's boxes: its batch items' entry batches with the order's outbound invoice. The slaughter date and SIF
// come both ways: the batch's own, and the raw material's (the production order's, or the receipt item's for a
// batch made from a received product).
const char16_t* const kCaixas = uR"sql(
    SELECT IT.ID_TABELA_PCP,
           SUBSTR(CAST(P.SEQUENCIAL_PEDIDO AS VARCHAR), 1, 10) NUMERO_PEDIDO,
           SUBSTR(COALESCE((SELECT MIN(PE.EAN)
                              FROM TALMO_VEN.PRODUTO_EAN PE
                             WHERE PE.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO
                               AND PE.CODIGO_EMPRESA = P.CODIGO_EMPRESA
                               AND PE.PADRAO = '13'), PR.CODIGO_BARRAS), 1, 13) CODIGO_PRODUTO,
           SUBSTR(PR.DESCRICAO, 1, 25) NOME_PRODUTO,
           TRIM(TO_CHAR(IPL.PESO, '9,990.000')) PESO_LIQUIDO,
           SUBSTR(CAST(L.NUMERO_CAIXA AS VARCHAR), 1, 15) ID_CAIXA,
           CONCAT(TO_CHAR(L.DATA_PRODUCAO, 'YYYY-MM-DD HH24:MI:SS'), ' UTC') DATA_DESOSSA,
           L.DATA_ABATE DATA_ABATE_LOTE,
           L.CODIGO_SIF SIF_LOTE,
           CASE WHEN L.ID_ORDEM_PRODUCAO IS NOT NULL AND L.ID_ITEM_RECEPCAO_PRODUTO IS NULL
                THEN COALESCE(L.DATA_ABATE, OP.DATA_ABATE)
                ELSE COALESCE(L.DATA_ABATE, IR.DATA_ABATE) END DATA_ABATE_MP,
           CASE WHEN L.ID_ORDEM_PRODUCAO IS NOT NULL AND L.ID_ITEM_RECEPCAO_PRODUTO IS NULL
                THEN OP.SIF
                ELSE IR.SIF END SIF_MP,
           NS.NOTA_SAIDA NUMERO_NOTA,
           L.ID_PALETE_EXPEDICAO PALETE,
           TALMO.SO_NUMERO(C.CGC) CNPJ_DESTINO
      FROM TALMO_VEN.PEDIDO P
      JOIN TALMO_FIN.CLIENTE C ON C.ID_ENTIDADE = P.ID_ENTIDADE
      JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
                                  AND COALESCE(NS.SITUACAO, 'I') <> 'C'
      JOIN TALMO_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
      JOIN TALMO_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO
      JOIN TALMO_PCP.LOTE_ENTRADA L ON L.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE
      JOIN TALMO_PCP.ITEM_TABELA_PCP IT ON IT.ID_ITEM_TABELA_PCP = L.ID_ITEM_TABELA_PCP
      JOIN TALMO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = COALESCE(IPL.SEQUENCIAL_PRODUTO, IP.SEQUENCIAL_PRODUTO)
      LEFT JOIN TALMO_PCP.ORDEM_PRODUCAO OP ON OP.ID_ORDEM_PRODUCAO = L.ID_ORDEM_PRODUCAO
      LEFT JOIN TALMO_VEN.ITEM_RECEPCAO_PRODUTO IR ON IR.ID_ITEM_RECEPCAO_PRODUTO = L.ID_ITEM_RECEPCAO_PRODUTO
     WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
       AND EXISTS (SELECT 1
                     FROM TALMO_FIN.CLIENTE G
                    WHERE G.ATIVO_SAFE_TRACE = 1
                      AND TALMO.SO_NUMERO(COALESCE(G.CGC_MATRIZ, G.CGC)) = TALMO.SO_NUMERO(COALESCE(C.CGC_MATRIZ, C.CGC)))
     ORDER BY L.NUMERO_CAIXA, L.ID_LOTE_ENTRADA
    )sql";

// The unit whose database link reaches the slaughter side of the boxes' raw material: the origin company of the
// receipt item behind the quarters the tables' deboning took in, or behind the batches an earlier deboning without
// slaughter record gave it.
const char16_t* const kLigacao = uR"sql(
    SELECT U.DBLINK
      FROM TALMO.UNIDADE U
     WHERE U.DBLINK IS NOT NULL
       AND U.CODIGO_EMPRESA IN (SELECT CIR.CODIGO_EMPRESA_ORIGEM
                                  FROM TALMO_VEN.CONSISTENCIA_ITEM_RECEPCAO CIR
                                  JOIN TALMO_PCP.LOTE_ENTRADA LQ ON LQ.ID_ITEM_RECEPCAO_PRODUTO = CIR.ID_ITEM_RECEPCAO_PRODUTO
                                  JOIN TALMO_PEC.PESAGEM_DESOSSA PD ON PD.ID_PESAGEM_DESOSSA = LQ.ID_PESAGEM_DESOSSA
                                  JOIN TALMO_PCP.ORDEM_PRODUCAO OP ON OP.ID_ORDEM_PRODUCAO = PD.ID_ORDEM_PRODUCAO
                                 WHERE OP.ID_TABELA_PCP = ANY (CAST(STRING_TO_ARRAY(:TABELAS, ',') AS BIGINT[]))
                                   AND (EXISTS (SELECT 1 FROM TALMO_PCP.QUARTEIO Q WHERE Q.ID_LOTE_ENTRADA = LQ.ID_LOTE_ENTRADA)
                                        OR NOT EXISTS (SELECT 1
                                                         FROM TALMO_PCP.LOTE_ENTRADA LX
                                                         JOIN TALMO_PCP.QUARTEIO QX ON QX.ID_LOTE_ENTRADA = LX.ID_LOTE_ENTRADA
                                                        WHERE LX.ID_PESAGEM_DESOSSA = PD.ID_PESAGEM_DESOSSA)))
     ORDER BY U.ID_UNIDADE
    )sql";

// One entry per carcass quarter that a deboning weighing of the listed tables took in. %PEC%, %VEN%, %FIN% and
// %FIS% name the slaughter side's schemas (this database's or a linked unit's); %ORIGEM% says which quarters they
// hold.
const char16_t* const kEntradasQuartos = uR"sql(
    SELECT (SELECT MAX(GE.DESCRICAO)
              FROM %PEC%.RECEBIMENTO_GADO RG
              JOIN %PEC%.ITEM_RECEBIMENTO_GADO IRG ON IRG.ID_RECEBIMENTO_GADO = RG.ID_RECEBIMENTO_GADO
              JOIN %PEC%.ESPECIE_GADO EG ON EG.ID_ESPECIE_GADO = IRG.ID_ESPECIE_GADO
              JOIN %PEC%.GRUPO_ESPECIE GE ON GE.ID_GRUPO_ESPECIE = EG.ID_GRUPO_ESPECIE
             WHERE RG.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO) TIPO_PROTEINA,
           CAST(T.ID_TABELA_PCP AS VARCHAR) NUMERO_PEDIDO,
           CONCAT(TO_CHAR(LA.DATA_ABATE, 'YYYY-MM-DD HH24:MI:SS'), ' UTC') DATA_ABATE,
           CAST(LA.SEQUENCIA AS VARCHAR) LOTE_ABATE,
           CAST(RA.SEQUENCIAL_ABATE AS VARCHAR) SEQUENCIAL_ABATE_LOTE,
           RA.SEXO,
           Q.BANDA ID_BANDA,
           RA.QTDE_DENTES,
           QC.DESCRICAO ACABAMENTO,
           TRIM(TO_CHAR(CASE WHEN Q.BANDA = '1' THEN CP.PRIMEIRO_PESO ELSE CP.SEGUNDO_PESO END, '9,990.000')) PESO_CARCACA_QUENTE,
           CONCAT(TO_CHAR(PD.DATA_PESAGEM, 'YYYY-MM-DD HH24:MI:SS'), ' UTC') DATA_DESOSSA,
           CAST(PD.ID_PESAGEM_DESOSSA AS VARCHAR) LOTE_DESOSSA,
           F.DESCRICAO NOME_QUARTO,
           CAST(EM.SIF AS VARCHAR) SIF_FRIGORIFICO,
           EM.RAZAO_SOCIAL RAZAO_SOCIAL_FRIGORIFICO,
           TALMO.SO_NUMERO(EM.CGC) CNPJ_FRIGORIFICO,
           EM.UF UF_FRIGORIFICO,
           EM.CIDADE MUNICIPIO_FRIGORIFICO,
           PR.DESCRICAO NOME_PROPRIEDADE,
           CASE WHEN PR.CNPJ_PROPRIEDADE IS NULL THEN EN.NOME ELSE PR.DESCRICAO END RAZAO_SOCIAL_PROPRIEDADE,
           TALMO.SO_NUMERO(COALESCE(PR.CNPJ_PROPRIEDADE, EN.CPF_CNPJ)) CNPJ_PROPRIEDADE,
           CI.UF UF_PROPRIEDADE,
           CI.DESCRICAO MUNICIPIO_PROPRIEDADE,
           CI.LATITUDE LATITUDE_PROPRIEDADE,
           CI.LONGITUDE LONGITUDE_PROPRIEDADE,
           PR.NIRF NIRF_PROPRIEDADE,
           PR.NUMERO_CAR CAR,
           CAST(PR.ID_PROPRIEDADE_RURAL AS VARCHAR) COD_PROPRIEDADE,
           (SELECT CAST(MAX(NFP.NUMERO) AS VARCHAR)
              FROM %PEC%.NOTA_FISCAL_PRODUTOR NFP
              JOIN %PEC%.RECEBIMENTO_GADO RG ON RG.ID_RECEBIMENTO_GADO = NFP.ID_RECEBIMENTO_GADO
             WHERE RG.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO) NF_PROPRIEDADE,
           (SELECT CAST(MAX(G.NUMERO) AS VARCHAR)
              FROM %PEC%.GTA G
              JOIN %PEC%.RECEBIMENTO_GADO RG ON RG.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO
             WHERE RG.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO) GTA,
           CAST(LQ.CODIGO_SIF AS VARCHAR) SIF_DESOSSA
      FROM TALMO_PCP.TABELA_PCP T
      LEFT JOIN TALMO_PCP.FAMILIA F ON F.ID_FAMILIA = T.ID_FAMILIA
      JOIN TALMO_PCP.ORDEM_PRODUCAO OP ON OP.ID_TABELA_PCP = T.ID_TABELA_PCP
      JOIN TALMO_PEC.PESAGEM_DESOSSA PD ON PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO
      JOIN TALMO_PCP.LOTE_ENTRADA LQ ON LQ.ID_PESAGEM_DESOSSA = PD.ID_PESAGEM_DESOSSA
      JOIN TALMO_PCP.QUARTEIO Q ON Q.ID_LOTE_ENTRADA = LQ.ID_LOTE_ENTRADA
      JOIN %PEC%.CARCACA_PESAGEM CP ON CP.ID_CARCACA_PESAGEM = Q.ID_CARCACA_PESAGEM
      JOIN %PEC%.REGISTRO_ABATE RA ON RA.ID_REGISTRO_ABATE = CP.ID_REGISTRO_ABATE
      LEFT JOIN %PEC%.QUALIDADE_CARCACA QC ON QC.ID_QUALIDADE_CARCACA = RA.ID_QUALIDADE_CARCACA
      JOIN %PEC%.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = RA.ID_LOTE_ABATE
      JOIN %PEC%.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO
      JOIN %PEC%.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = OC.ID_PROPRIEDADE_RURAL
      JOIN %VEN%.ENTIDADE EN ON EN.ID_ENTIDADE = PR.ID_ENTIDADE
      LEFT JOIN %FIN%.CEP CE ON CE.CEP = PR.CEP
      LEFT JOIN %FIN%.CIDADE CI ON CI.ID_CIDADE = CE.CODIGO_CIDADE
      JOIN %FIS%.EMPRESA EM ON EM.CODIGO_EMPRESA = RA.CODIGO_EMPRESA
     WHERE T.ID_TABELA_PCP = ANY (CAST(STRING_TO_ARRAY(:TABELAS, ',') AS BIGINT[]))
       AND %ORIGEM%
    )sql";

// The quarters of an earlier deboning whose batches a deboning of the listed tables (one without quarters of
// its own) took in: the earlier deboning and its table stand for the entry, the cut stays the listed table's, the
// owner is the purchase order's seller.
const char16_t* const kEntradasDesossaMenor = uR"sql(
    SELECT (SELECT MAX(GE.DESCRICAO)
              FROM TALMO_PEC.RECEBIMENTO_GADO RG
              JOIN TALMO_PEC.ITEM_RECEBIMENTO_GADO IRG ON IRG.ID_RECEBIMENTO_GADO = RG.ID_RECEBIMENTO_GADO
              JOIN TALMO_PEC.ESPECIE_GADO EG ON EG.ID_ESPECIE_GADO = IRG.ID_ESPECIE_GADO
              JOIN TALMO_PEC.GRUPO_ESPECIE GE ON GE.ID_GRUPO_ESPECIE = EG.ID_GRUPO_ESPECIE
             WHERE RG.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO),
           CAST(OP0.ID_TABELA_PCP AS VARCHAR),
           CONCAT(TO_CHAR(LA.DATA_ABATE, 'YYYY-MM-DD HH24:MI:SS'), ' UTC'),
           CAST(LA.SEQUENCIA AS VARCHAR),
           CAST(RA.SEQUENCIAL_ABATE AS VARCHAR),
           RA.SEXO,
           Q.BANDA,
           RA.QTDE_DENTES,
           QC.DESCRICAO,
           TRIM(TO_CHAR(CASE WHEN Q.BANDA = '1' THEN CP.PRIMEIRO_PESO ELSE CP.SEGUNDO_PESO END, '9,990.000')),
           CONCAT(TO_CHAR(PD0.DATA_PESAGEM, 'YYYY-MM-DD HH24:MI:SS'), ' UTC'),
           CAST(PD0.ID_PESAGEM_DESOSSA AS VARCHAR),
           F.DESCRICAO,
           CAST(EM.SIF AS VARCHAR),
           EM.RAZAO_SOCIAL,
           TALMO.SO_NUMERO(EM.CGC),
           EM.UF,
           EM.CIDADE,
           PR.DESCRICAO,
           CASE WHEN PR.CNPJ_PROPRIEDADE IS NULL THEN EN.NOME ELSE PR.DESCRICAO END,
           TALMO.SO_NUMERO(COALESCE(PR.CNPJ_PROPRIEDADE, EN.CPF_CNPJ)),
           CI.UF,
           CI.DESCRICAO,
           CI.LATITUDE,
           CI.LONGITUDE,
           PR.NIRF,
           PR.NUMERO_CAR,
           CAST(PR.ID_PROPRIEDADE_RURAL AS VARCHAR),
           (SELECT CAST(MAX(NFP.NUMERO) AS VARCHAR)
              FROM TALMO_PEC.NOTA_FISCAL_PRODUTOR NFP
              JOIN TALMO_PEC.RECEBIMENTO_GADO RG ON RG.ID_RECEBIMENTO_GADO = NFP.ID_RECEBIMENTO_GADO
             WHERE RG.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO),
           (SELECT CAST(MAX(G.NUMERO) AS VARCHAR)
              FROM TALMO_PEC.GTA G
              JOIN TALMO_PEC.RECEBIMENTO_GADO RG ON RG.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO
             WHERE RG.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO),
           CAST(LQ.CODIGO_SIF AS VARCHAR)
      FROM TALMO_PCP.TABELA_PCP T
      LEFT JOIN TALMO_PCP.FAMILIA F ON F.ID_FAMILIA = T.ID_FAMILIA
      JOIN TALMO_PCP.ORDEM_PRODUCAO OP ON OP.ID_TABELA_PCP = T.ID_TABELA_PCP
      JOIN TALMO_PEC.PESAGEM_DESOSSA PD ON PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO
      JOIN TALMO_PCP.LOTE_ENTRADA L1 ON L1.ID_PESAGEM_DESOSSA = PD.ID_PESAGEM_DESOSSA
      JOIN TALMO_PCP.ORDEM_PRODUCAO OP0 ON OP0.ID_ORDEM_PRODUCAO = L1.ID_ORDEM_PRODUCAO
      JOIN TALMO_PEC.PESAGEM_DESOSSA PD0 ON PD0.ID_ORDEM_PRODUCAO = OP0.ID_ORDEM_PRODUCAO
      JOIN TALMO_PCP.LOTE_ENTRADA LQ ON LQ.ID_PESAGEM_DESOSSA = PD0.ID_PESAGEM_DESOSSA
      JOIN TALMO_PCP.QUARTEIO Q ON Q.ID_LOTE_ENTRADA = LQ.ID_LOTE_ENTRADA
      JOIN TALMO_PEC.CARCACA_PESAGEM CP ON CP.ID_CARCACA_PESAGEM = Q.ID_CARCACA_PESAGEM
      JOIN TALMO_PEC.REGISTRO_ABATE RA ON RA.ID_REGISTRO_ABATE = CP.ID_REGISTRO_ABATE
      LEFT JOIN TALMO_PEC.QUALIDADE_CARCACA QC ON QC.ID_QUALIDADE_CARCACA = RA.ID_QUALIDADE_CARCACA
      JOIN TALMO_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = RA.ID_LOTE_ABATE
      JOIN TALMO_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO
      JOIN TALMO_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = OC.ID_PROPRIEDADE_RURAL
      JOIN TALMO_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = OC.ID_ENTIDADE
      LEFT JOIN TALMO_FIN.CEP CE ON CE.CEP = PR.CEP
      LEFT JOIN TALMO_FIN.CIDADE CI ON CI.ID_CIDADE = CE.CODIGO_CIDADE
      JOIN TALMO_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = RA.CODIGO_EMPRESA
     WHERE T.ID_TABELA_PCP = ANY (CAST(STRING_TO_ARRAY(:TABELAS, ',') AS BIGINT[]))
       AND NOT EXISTS (SELECT 1
                         FROM TALMO_PCP.LOTE_ENTRADA LX
                         JOIN TALMO_PCP.QUARTEIO QX ON QX.ID_LOTE_ENTRADA = LX.ID_LOTE_ENTRADA
                        WHERE LX.ID_PESAGEM_DESOSSA = PD.ID_PESAGEM_DESOSSA)
    )sql";

// The quarters of this database: those whose batch was not received from another unit.
const QString kOrigemLocal = QStringLiteral("LQ.ID_ITEM_RECEPCAO_PRODUTO IS NULL");
// The quarters received from the linked unit's company.
const QString kOrigemUnidade = QStringLiteral(
    "LQ.ID_ITEM_RECEPCAO_PRODUTO IN (SELECT CIR.ID_ITEM_RECEPCAO_PRODUTO"
    " FROM TALMO_VEN.CONSISTENCIA_ITEM_RECEPCAO CIR"
    " JOIN TALMO.UNIDADE U ON U.CODIGO_EMPRESA = CIR.CODIGO_EMPRESA_ORIGEM"
    " WHERE U.DBLINK = :DBLINK)");

// Only adds the quotes and does not double a quote inside the name, so it depends on
// validarLigacao having refused such names before.
QString quotedIdentifier(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// Fills the schema markers of kEntradasQuartos for one side. An empty ligacao means this database.
// The tables written out with TALMO_PCP and TALMO_PEC in the text stay local in both cases,
// because the deboning is recorded here even when the animal was slaughtered elsewhere.
QString entradasQuartos(const QString& ligacao)
{
    QString sql = QString::fromUtf16(kEntradasQuartos);
    for (const char* esquema : {"PEC", "VEN", "FIN", "FIS"}) {
        const QString local = QStringLiteral("talmo_") + QString::fromLatin1(esquema).toLower();
        // For "PEC" this gives talmo_pec without a link and, with the link "Filial2",
        // "filial2_talmo_pec" in quotes. PostgreSQL compares quoted names by exact case, so the
        // link is put in lower case first.
        const QString nome = ligacao.isEmpty() ? local : quotedIdentifier(ligacao.toLower() + u'_' + local);
        sql.replace(QLatin1Char('%') + QLatin1String(esquema) + QLatin1Char('%'), nome);
    }
    // The two conditions exclude each other for a given batch, since one wants
    // ID_ITEM_RECEPCAO_PRODUTO to be NULL and the other wants it in a list. Both use the alias LQ,
    // so it cannot be renamed in kEntradasQuartos alone.
    sql.replace(QStringLiteral("%ORIGEM%"), ligacao.isEmpty() ? kOrigemLocal : kOrigemUnidade);
    return sql;
}

// The link's name as the start of schema names: letters, digits and "_" only.
void validarLigacao(const QString& ligacao)
{
    // The first character must be a letter and the length is 1 to 30: one letter plus up to 29
    // more characters. "filial_2" passes, "2filial" and "filial-2" do not. The expression is
    // static, so it is built once.
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,29}$"));
    if (!identificador.match(ligacao).hasMatch())
        throw std::runtime_error(
            QStringLiteral("O nome da ligação de banco de dados \"%1\" da unidade não é um identificador válido.")
                .arg(ligacao)
                .toStdString());
}

// Reads a column as text and converts it to 64 bits, because a 13-digit product code or a 14-digit
// CNPJ does not fit in 32. Empty text is not a number either and raises the error, so every column
// read this way is mandatory for the message.
qint64 inteiro64(db::Query& q, const char* coluna)
{
    const QString texto = q.fieldByName(QString::fromLatin1(coluna)).asString().trimmed();
    bool ok = false;
    const qint64 valor = texto.toLongLong(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto).toStdString());
    return valor;
}

QString texto(db::Query& q, const char* coluna) { return q.fieldByName(QString::fromLatin1(coluna)).asString(); }

// Writes the date part alone as yyyy-MM-dd followed by " UTC". The suffix is plain text and no
// time zone is converted. A NULL column gives an empty string, not a date.
QString dataUtc(db::Query& q, const char* coluna)
{
    const db::Field& f = q.fieldByName(QString::fromLatin1(coluna));
    return f.isNull() ? QString() : f.asDateTime().date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" UTC");
}

// Adds the order's boxes to p and gathers in tabelas the distinct ID_TABELA_PCP values, in the
// order in which the boxes first show them. That list is the bridge to lerEntradas: boxes from
// tables 12, 15 and 12 give "12" and "15".
void lerCaixas(pedido& p, double sequencialPedido, bool abatePlanta, QStringList& tabelas)
{
    db::Query q(QStringLiteral("Q_CaixasSafeTrace"));
    q.setSql(db::sqlLines(kCaixas));
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsFloat(sequencialPedido);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        caixa c;
        c.numeroPedido = texto(q, "NUMERO_PEDIDO");
        // The query takes the lowest EAN marked '13' for the order's company and falls back on the
        // product's CODIGO_BARRAS, cut to 13 characters. A code with letters in it stops the whole
        // message.
        c.codigoProduto = inteiro64(q, "CODIGO_PRODUTO");
        c.nomeProduto = texto(q, "NOME_PRODUTO");
        // The weight arrives as formatted text with a comma for thousands and three decimals:
        // 1234.5 is "1,234.500" and 0.5 is "0.500".
        c.pesoLiquidoProduto = texto(q, "PESO_LIQUIDO");
        c.idCaixa = texto(q, "ID_CAIXA");
        c.dataDesossa = texto(q, "DATA_DESOSSA");
        // abatePlanta chooses the source. With slaughter records in this database the batch's own
        // date is used; without them the query still prefers the batch's date and then takes that
        // of the production order or the receipt item.
        c.lote.inter = dataUtc(q, abatePlanta ? "DATA_ABATE_LOTE" : "DATA_ABATE_MP");
        // Follows the same flag, but the raw-material variant does not look at the batch's own
        // number first: it is OP.SIF for a batch with a production order and no receipt item,
        // otherwise IR.SIF.
        c.sifFrigorifico = texto(q, abatePlanta ? "SIF_LOTE" : "SIF_MP");
        c.numeroNota = texto(q, "NUMERO_NOTA");
        c.palete = texto(q, "PALETE");
        c.cnpjDestino = inteiro64(q, "CNPJ_DESTINO");
        p.caixas.push_back(c);
        const QString tabela = texto(q, "ID_TABELA_PCP");
        if (!tabela.isEmpty() && !tabelas.contains(tabela))
            tabelas << tabela;
    }
}

// Finds the carcass quarters behind the tables and adds one entrada per row. It combines up to
// three queries into one: the quarters slaughtered here, those of a linked unit when there is one,
// and those reached through an earlier deboning.
void lerEntradas(pedido& p, const QStringList& tabelas)
{
    // The list travels as one text parameter. "12,15" is split by STRING_TO_ARRAY into {12,15} and
    // compared with = ANY, so the SQL stays the same for any number of tables.
    const QString lista = tabelas.join(u',');
    QString ligacao;
    {
        db::Query q(QStringLiteral("Q_LigacaoSafeTrace"));
        q.setSql(db::sqlLines(kLigacao));
        q.paramByName(QStringLiteral("TABELAS")).setAsString(lista);
        q.open();
        if (!q.eof())
            ligacao = texto(q, "DBLINK").trimmed();
    }
    QString sql = entradasQuartos(QString());
    if (!ligacao.isEmpty()) {
        validarLigacao(ligacao);
        // UNION, unlike UNION ALL, drops rows that are equal in every column, so the same row
        // found by two parts appears once. The parts must deliver the same 31 columns in the same
        // order, and the column names read below are those of the first part.
        sql += QStringLiteral("\nUNION\n") + entradasQuartos(ligacao);
    }
    sql += QStringLiteral("\nUNION\n") + QString::fromUtf16(kEntradasDesossaMenor);
    // After a UNION the columns are sorted by position: 2 is NUMERO_PEDIDO, 12 LOTE_DESOSSA, 3
    // DATA_ABATE, 5 SEQUENCIAL_ABATE_LOTE and 7 ID_BANDA. A column inserted into the SELECT lists
    // shifts these numbers. DATA_ABATE is text, and its year-first form keeps it in time order.
    sql += QStringLiteral("\nORDER BY 2, 12, 3, 5, 7");

    db::Query q(QStringLiteral("Q_EntradasSafeTrace"));
    q.setSql(db::sqlLines(sql));
    q.paramByName(QStringLiteral("TABELAS")).setAsString(lista);
    // :DBLINK occurs only in kOrigemUnidade, so without a link the parameter does not exist and
    // has to be looked up first. This p hides the order p inside the if.
    if (db::Param* p = q.params().findParam(QStringLiteral("DBLINK")))
        p->setAsString(ligacao);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        entrada e;
        // Holds the ID_TABELA_PCP of the deboning, not the order number that the box carries under
        // the same name. For a row from kEntradasDesossaMenor it is the table of the earlier
        // deboning.
        e.numeroPedido = texto(q, "NUMERO_PEDIDO");
        e.dataAbate = texto(q, "DATA_ABATE");
        e.loteAbate = texto(q, "LOTE_ABATE");
        e.sequencialAbateLote = texto(q, "SEQUENCIAL_ABATE_LOTE");
        e.sexo = texto(q, "SEXO");
        e.idBanda = texto(q, "ID_BANDA");
        e.qtdeDentes = int(q.fieldByName(QStringLiteral("QTDE_DENTES")).asInteger());
        e.acabamento = texto(q, "ACABAMENTO");
        // Weight of the half the quarter belongs to: PRIMEIRO_PESO when BANDA is '1', SEGUNDO_PESO
        // for any other value, formatted like the box weight.
        e.pesoCarcacaQuente = texto(q, "PESO_CARCACA_QUENTE");
        e.dataDesossa = texto(q, "DATA_DESOSSA");
        e.loteDesossa = texto(q, "LOTE_DESOSSA");
        e.nomeQuarto = texto(q, "NOME_QUARTO");
        e.sifFrigorifico = texto(q, "SIF_FRIGORIFICO");
        e.razaosocialFrigorifico = texto(q, "RAZAO_SOCIAL_FRIGORIFICO");
        e.cnpjFrigorifico = inteiro64(q, "CNPJ_FRIGORIFICO");
        e.ufFrigorifico = texto(q, "UF_FRIGORIFICO");
        e.municipioFrigorifico = texto(q, "MUNICIPIO_FRIGORIFICO");
        e.nomePropriedade = texto(q, "NOME_PROPRIEDADE");
        // When the property has no CNPJ of its own, the query gives the owner's name here and the
        // owner's CPF_CNPJ for cnpjPropriedade, so the two fields speak of the same holder. In
        // rows from kEntradasDesossaMenor that owner is taken from the purchase order instead of
        // the property.
        e.razaoSocialPropriedade = texto(q, "RAZAO_SOCIAL_PROPRIEDADE");
        e.cnpjPropriedade = inteiro64(q, "CNPJ_PROPRIEDADE");
        // Place and coordinates come from the city found through the property's CEP. Both joins
        // are outer ones, so a property whose CEP is unknown is still listed, without them.
        e.ufPropriedade = texto(q, "UF_PROPRIEDADE");
        e.municipioPropriedade = texto(q, "MUNICIPIO_PROPRIEDADE");
        e.latitudePropriedade = texto(q, "LATITUDE_PROPRIEDADE");
        e.longitudePropriedade = texto(q, "LONGITUDE_PROPRIEDADE");
        e.nirfPropriedade = texto(q, "NIRF_PROPRIEDADE");
        e.CAR = texto(q, "CAR");
        e.codPropriedade = texto(q, "COD_PROPRIEDADE");
        // A purchase order can have several cattle receipts and invoices; the query keeps the
        // highest number alone. The GTA below is chosen the same way.
        e.nfPropriedade = texto(q, "NF_PROPRIEDADE");
        e.GTA = texto(q, "GTA");
        e.sifDesossa = texto(q, "SIF_DESOSSA");
        // A property of the order, not of the entry. Each row overwrites it, so the last row in
        // the sort order decides, and an order without entries keeps the type's own default.
        p.tipoProteina = texto(q, "TIPO_PROTEINA");
        p.entradas.push_back(e);
    }
}

} // namespace

// Lists the orders to export; sequencialPedido 0 stands for all orders of the shipment. The filter
// looks at the customer's group, while clienteAtivo holds the customer's own flag. A branch with
// flag 0 is listed when another customer with the same head-office number has 1, and comes back
// with clienteAtivo false. An empty result is no error.
std::vector<PedidoSafeTrace> PedidosRomaneioSafeTrace(double sequencialRomaneio, double sequencialPedido)
{
    db::Query q(QStringLiteral("Q_PedidosSafeTrace"));
    q.setSql(db::sqlLines(kPedidos));
    q.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsFloat(sequencialRomaneio);
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsFloat(sequencialPedido);
    q.open();
    std::vector<PedidoSafeTrace> pedidos;
    for (q.first(); !q.eof(); q.next())
        pedidos.push_back({q.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).asFloat(), texto(q, "DESTINATARIO_SAFE_TRACE"),
                           texto(q, "SIF"), q.fieldByName(QStringLiteral("ATIVO_CLIENTE")).asInteger() == 1});
    return pedidos;
}

// Adds the shipment's orders, or the one asked for, to mensagem. They are gathered in a local list
// first and moved over at the end, so an error while reading leaves mensagem without a partial set
// of orders.
void PreencherRomaneioSafeTrace(romaneio& mensagem, double sequencialRomaneio, double sequencialPedido)
{
    db::Query abate(QStringLiteral("Q_AbateSafeTrace"));
    // Asks whether the database holds any slaughter record at all. The inner LIMIT 1 stops at the
    // first row, so the count is 0 or 1, and a COUNT returns a row even for an empty table, which
    // makes an eof check unnecessary.
    abate.setSql(QStringLiteral("SELECT COUNT(*) QTDE FROM (SELECT 1 FROM TALMO_PEC.REGISTRO_ABATE LIMIT 1) X"));
    abate.open();
    const bool abatePlanta = abate.fieldByName(QStringLiteral("QTDE")).asInteger() > 0;

    std::vector<pedido> pedidos;
    for (const PedidoSafeTrace& o : PedidosRomaneioSafeTrace(sequencialRomaneio, sequencialPedido)) {
        pedido p;
        // The cast avoids the exponent form: 1234567 stays "1234567". GravarXMLSafeTrace turns
        // this text back into the key of the stored row.
        p.numeroPedido = QString::number(qint64(o.sequencialPedido));
        p.emailRetorno = o.emailRetorno;
        p.sifFrigorifico = o.sif;
        QStringList tabelas;
        lerCaixas(p, o.sequencialPedido, abatePlanta, tabelas);
        // Without a table there is nothing to trace, so the order goes out with its boxes, if any,
        // and an empty entradas list.
        if (!tabelas.isEmpty())
            lerEntradas(p, tabelas);
        pedidos.push_back(std::move(p));
    }
    for (pedido& p : pedidos)
        mensagem.pedidos.push_back(std::move(p));
}

// Returns the filled tree, owned by the caller, or throws; a half-built message is released on the
// way out. Any standard exception is turned into std::runtime_error with the stage named in front,
// so its original type is lost.
std::unique_ptr<romaneio> GerarRomaneioSafeTrace(double sequencialRomaneio, double sequencialPedido)
{
    auto mensagem = std::make_unique<romaneio>();
    try {
        PreencherRomaneioSafeTrace(*mensagem, sequencialRomaneio, sequencialPedido);
    } catch (const std::exception& e) {
        throw std::runtime_error((kErroGeracao + QString::fromUtf8(e.what())).toStdString());
    }
    return mensagem;
}

namespace {

void propriedade(xml::Element& e, const char* nome, const QString& valor) { e.append(QString::fromLatin1(nome), valor); }
void propriedade(xml::Element& e, const char* nome, qint64 valor)
{
    e.append(QString::fromLatin1(nome), QString::number(valor));
}

void serializar(xml::Element& pai, const caixa& c)
{
    xml::Element& e = pai.append(QStringLiteral("caixa"));
    // lerCaixas does not set codigoArquivo, so the value the type starts with is written; the same
    // holds for codigoArquivo of an entry and siglaWebService of the order.
    propriedade(e, "codigoArquivo", c.codigoArquivo);
    propriedade(e, "numeroPedido", c.numeroPedido);
    propriedade(e, "codigoProduto", c.codigoProduto);
    propriedade(e, "nomeProduto", c.nomeProduto);
    propriedade(e, "pesoLiquidoProduto", c.pesoLiquidoProduto);
    propriedade(e, "idCaixa", c.idCaixa);
    propriedade(e, "dataDesossa", c.dataDesossa);
    // The slaughter date sits one level deeper, in loteDesossa/inter. lote is filled at once,
    // before e receives its next child.
    xml::Element& lote = e.append(QStringLiteral("loteDesossa"));
    propriedade(lote, "inter", c.lote.inter);
    propriedade(e, "sifFrigorifico", c.sifFrigorifico);
    propriedade(e, "numeroNota", c.numeroNota);
    propriedade(e, "palete", c.palete);
    propriedade(e, "cnpjDestino", c.cnpjDestino);
}

void serializar(xml::Element& pai, const entrada& n)
{
    xml::Element& e = pai.append(QStringLiteral("entrada"));
    propriedade(e, "codigoArquivo", n.codigoArquivo);
    propriedade(e, "numeroPedido", n.numeroPedido);
    propriedade(e, "dataAbate", n.dataAbate);
    propriedade(e, "loteAbate", n.loteAbate);
    propriedade(e, "sequencialAbateLote", n.sequencialAbateLote);
    propriedade(e, "sexo", n.sexo);
    propriedade(e, "idBanda", n.idBanda);
    propriedade(e, "qtdeDentes", n.qtdeDentes);
    propriedade(e, "acabamento", n.acabamento);
    propriedade(e, "pesoCarcacaQuente", n.pesoCarcacaQuente);
    propriedade(e, "dataDesossa", n.dataDesossa);
    propriedade(e, "loteDesossa", n.loteDesossa);
    propriedade(e, "nomeQuarto", n.nomeQuarto);
    propriedade(e, "sifFrigorifico", n.sifFrigorifico);
    // XML names are case-sensitive. The small s here differs from razaoSocialPropriedade below,
    // and making the two alike would change the message.
    propriedade(e, "razaosocialFrigorifico", n.razaosocialFrigorifico);
    propriedade(e, "cnpjFrigorifico", n.cnpjFrigorifico);
    propriedade(e, "ufFrigorifico", n.ufFrigorifico);
    propriedade(e, "municipioFrigorifico", n.municipioFrigorifico);
    propriedade(e, "nomePropriedade", n.nomePropriedade);
    propriedade(e, "razaoSocialPropriedade", n.razaoSocialPropriedade);
    propriedade(e, "cnpjPropriedade", n.cnpjPropriedade);
    propriedade(e, "ufPropriedade", n.ufPropriedade);
    propriedade(e, "municipioPropriedade", n.municipioPropriedade);
    propriedade(e, "latitudePropriedade", n.latitudePropriedade);
    propriedade(e, "longitudePropriedade", n.longitudePropriedade);
    propriedade(e, "nirfPropriedade", n.nirfPropriedade);
    propriedade(e, "CAR", n.CAR);
    propriedade(e, "codPropriedade", n.codPropriedade);
    propriedade(e, "nfPropriedade", n.nfPropriedade);
    propriedade(e, "GTA", n.GTA);
    propriedade(e, "sifDesossa", n.sifDesossa);
}

// Delphi's document text: the declaration on a line of its own, the elements on the next.
QString textoDocumento(const xml::Element& envelope)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n") + QString::fromUtf8(envelope.toBytes());
}

// Removes the envelope tags but leaves the declaration in front.
// "<Envelope><Body><romaneio><pedidos>" becomes "<pedidos>", while for a single order
// "<Envelope><Body><pedido>" becomes "<pedido>". The match is literal, so it works only as long as
// the tags are written without spaces or line breaks between them.
QString semInvolucros(QString texto)
{
    // The long forms come first. If "<Envelope><Body>" were removed before them, the first entry
    // would no longer match and "<romaneio>" would stay in the text.
    for (const char* involucro : {"<Envelope><Body><romaneio>", "</romaneio></Body></Envelope>", "<Envelope><Body>",
                                  "</Body></Envelope>"}) {
        const int i = texto.indexOf(QLatin1String(involucro));
        if (i >= 0)
            texto.remove(i, int(qstrlen(involucro)));
    }
    return texto;
}

template<typename T> QString gerarXml(const T& objeto)
{
    xml::Element envelope(QStringLiteral("Envelope"));
    SerializarObjetoXML(envelope.append(QStringLiteral("Body")), objeto);
    return semInvolucros(textoDocumento(envelope));
}

} // namespace

// Writes one order under pai. The entradas and caixas elements are created even when their lists
// are empty, and the entries come before the boxes.
void SerializarObjetoXML(xml::Element& pai, const pedido& objeto)
{
    xml::Element& e = pai.append(QStringLiteral("pedido"));
    propriedade(e, "tipoProteina", objeto.tipoProteina);
    propriedade(e, "numeroPedido", objeto.numeroPedido);
    propriedade(e, "emailRetorno", objeto.emailRetorno);
    propriedade(e, "sifFrigorifico", objeto.sifFrigorifico);
    propriedade(e, "siglaWebService", objeto.siglaWebService);
    xml::Element& entradas = e.append(QStringLiteral("entradas"));
    for (const entrada& n : objeto.entradas)
        serializar(entradas, n);
    xml::Element& caixas = e.append(QStringLiteral("caixas"));
    for (const caixa& c : objeto.caixas)
        serializar(caixas, c);
}

void SerializarObjetoXML(xml::Element& pai, const romaneio& objeto)
{
    // Wraps the orders in romaneio/pedidos; semInvolucros later takes the romaneio level away, so
    // the stored shipment text has pedidos as its root.
    xml::Element& pedidos = pai.append(QStringLiteral("romaneio")).append(QStringLiteral("pedidos"));
    for (const pedido& p : objeto.pedidos)
        SerializarObjetoXML(pedidos, p);
}

QString GerarXMLSafeTrace(const romaneio& objeto) { return gerarXml(objeto); }

// One order's text with pedido as its root; GravarXMLSafeTrace stores this form per order, and
// EnviarXMLSafeTrace posts it from there.
QString GerarXMLSafeTrace(const pedido& objeto) { return gerarXml(objeto); }

} // namespace integrations::safetrace
