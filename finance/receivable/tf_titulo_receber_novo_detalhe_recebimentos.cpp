// The title editor's settlement history ("Histórico Recebimento"): one row per settlement event from the bank,
// cheque and invoice receipts, the invoice receipts awaiting approval and the title's own settlement date.
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "frame/bases/tf_entry_grid2.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"

namespace finance {

// Builds the receipts grid together with its query, and the two queries behind the received
// totals, without opening anything. Q_Recebimentos feeds the grid through DS_Recebimentos.
// Q_MoedasRecebidas finds up to two foreign currencies among the bank receipts, and Q_Resumo takes
// them as parameters, so AbreResumoRecebido reopens the currencies first and the summary second.
// Captions are then filled from the formatted summary fields, while resumo hands the same figures
// as numbers to AbreCotacao in the rules code. The queries are bound to the current title by its
// CHAVE value, so this method has to run before any of the methods that open them.
void TF_Titulo_Receber_Novo_Detalhe::criaAbaRecebimentos()
{
    // Five sources are stacked with UNION ALL, which keeps two receipts with identical values as
    // two rows where UNION would merge them. The last source gives the title's own settlement row
    // only if DATA_BAIXA is set and the bank, invoice and cheque receipt tables hold nothing for
    // the title; a receipt still awaiting approval does not suppress it. The cheque source uses
    // inner joins to the link and cheque tables, so it gives one row per linked cheque. Rows come
    // out by date, then by bank, so invoice rows with bank 0 precede bank rows of the same day.
    Q_Recebimentos = add(new db::Query(QStringLiteral("Q_Recebimentos")));
    // The first SELECT names and types the 24 columns, and the other four match it by position, so
    // a new column must be added at the same place in all five. VALOR_RECEBIDO is computed outside
    // the union and repeated on each row. It leaves out receipts awaiting approval and the title's
    // own settlement row. Invoice receipts enter it when CONTROLA_LUCRO_PERDA is not 0 or their
    // type is D or F: with the setting at 0, a bank receipt of 100 and an invoice receipt of 50 of
    // another type give 100, though both rows are listed.
    Q_Recebimentos->setSql(db::sqlLines(uR"SQL(
        SELECT /*PRG #4050*/
               R.*,
               -- what was received, the same on every row
               (SELECT COALESCE(SUM(RT.VALOR_LIQUIDO), 0)
                  FROM TALMO_FIN.RECEBIMENTO_TITULO RT
                 WHERE RT.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL)
             + (SELECT COALESCE(SUM(RF.VALOR_LIQUIDO), 0)
                  FROM TALMO_FIN.RECEBIMENTO_FATURA RF
                  LEFT JOIN TALMO_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = RF.CODIGO_TIPO_BAIXA
                 CROSS JOIN TALMO.CONFIG_TALMO C
                 WHERE RF.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL
                   AND (COALESCE(C.CONTROLA_LUCRO_PERDA, 0) <> 0 OR TB.TIPO IN ('D', 'F')))
             + (SELECT COALESCE(SUM(RC.VALOR_LIQUIDO), 0)
                  FROM TALMO_FIN.RECEBIMENTO_TITULO_CHEQUE RC
                 WHERE RC.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL) VALOR_RECEBIDO
          FROM (
        -- bank receipts
        SELECT RT.DATA_RECEBIMENTO DATA, RT.CODIGO_TIPO_BAIXA TIPO_BAIXA, SUBSTR(TB.DESCRICAO, 1, 30) DESCRICAO_BAIXA,
               SUBSTR(MB.ESPECIE, 1, 3) ESPECIE, SUBSTR(COALESCE(MB.DOCUMENTO, '0'), 1, 40) DOCUMENTO,
               COALESCE(CC.CODIGO_BANCO, 0) BANCO, SUBSTR(COALESCE(AG.NUMERO_AGENCIA, '0'), 1, 10) AGENCIA,
               COALESCE(CC.NUMERO_CONTA, '0') CONTA,
               RT.VALOR_BRUTO VALOR, COALESCE(RT.ACRESCIMO1, 0) + COALESCE(RT.ACRESCIMO2, 0) ACRESCIMOS,
               COALESCE(RT.DESCONTO1, 0) + COALESCE(RT.DESCONTO2, 0) DESCONTOS, RT.VALOR_LIQUIDO,
               COALESCE(MB.DATA_MOVIMENTO, RT.DATA_RECEBIMENTO) DATA_LIQUIDACAO, SUBSTR(RT.USUARIO, 1, 30) USUARIO,
               PKG_TITULO_RECEBER.CODIGO_TRANSACAO(RT.SEQUENCIAL_TITULO_RECEBER, TB.TIPO) ID_TRANSACAO_LIQUIDACAO,
               SUBSTR(I.CIFRA, 1, 3) CIFRA, RT.DATA_CRIACAO, RT.VALOR_COTACAO,
               CAST(NULL AS VARCHAR) NUMERO_COMPROVANTE_RETENCAO, CAST(NULL AS TIMESTAMP) DATA_PAGAMENTO,
               CAST(NULL AS VARCHAR) NUMERO_FATURA, CAST(NULL AS VARCHAR) OBSERVACAO,
               'Aprovação' SITUACAO, 'Receber' DESCRICAO_ORIGEM_LANCAMENTO
          FROM TALMO_FIN.RECEBIMENTO_TITULO RT
          LEFT JOIN TALMO_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = RT.CODIGO_TIPO_BAIXA
          LEFT JOIN TALMO_FIN.MOVIMENTO_BANCARIO MB ON MB.SEQUENCIAL_MOVIMENTO = RT.SEQUENCIAL_MOVIMENTO_BANCARIO
          LEFT JOIN TALMO_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = MB.SEQUENCIAL_CONTA_CORRENTE
          LEFT JOIN TALMO_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA
          LEFT JOIN TALMO_FIN.INDICE I ON I.CODIGO_INDICE = RT.MOEDA_RECEBIMENTO
         WHERE RT.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL
        UNION ALL
        -- cheque receipts
        SELECT RC.DATA_RECEBIMENTO, RC.CODIGO_TIPO_BAIXA, SUBSTR(TB.DESCRICAO, 1, 30), 'PRE',
               SUBSTR(CP.NUMERO_CHEQUE, 1, 40), COALESCE(CP.CODIGO_BANCO, 0), SUBSTR(AG.NUMERO_AGENCIA, 1, 10),
               CP.CONTA, RC.VALOR_BRUTO, COALESCE(RC.ACRESCIMOS, 0), COALESCE(RC.DESCONTOS, 0), RC.VALOR_LIQUIDO,
               CAST(NULL AS TIMESTAMP), SUBSTR(RC.USUARIO, 1, 30),
               (SELECT MAX(TT.CODIGO_TRANSACAO)
                  FROM TALMO_FIN.TRANSACAO_BAIXAS_EFETUADAS TE
                  JOIN TALMO_FIN.TRANSACAO_TIPO_BAIXA TT ON TT.ID_TRANSACAO_TIPO_BAIXA = TE.ID_TRANSACAO_TIPO_BAIXA
                 WHERE TE.SEQUENCIAL_CHEQUE_PRE = CP.SEQUENCIAL_CHEQUE_PRE),
               SUBSTR(I.CIFRA, 1, 3), RC.DATA_CRIACAO, RC.VALOR_COTACAO, NULL, NULL, NULL, NULL,
               'Aprovação', 'Receber'
          FROM TALMO_FIN.RECEBIMENTO_TITULO_CHEQUE RC
          JOIN TALMO_FIN.LINK_RECEBIMENTO_CHEQUE L ON L.SEQUENCIAL_RECEBIMENTO_CHEQUE = RC.SEQUENCIAL_RECEBIMENTO_CHEQUE
          JOIN TALMO_FIN.CHEQUE_PRE CP ON CP.SEQUENCIAL_CHEQUE_PRE = L.SEQUENCIAL_CHEQUE_PRE
          LEFT JOIN TALMO_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CP.SEQUENCIAL_AGENCIA
          LEFT JOIN TALMO_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = RC.CODIGO_TIPO_BAIXA
          LEFT JOIN TALMO_FIN.INDICE I ON I.CODIGO_INDICE = RC.MOEDA_RECEBIMENTO
         WHERE RC.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL
        UNION ALL
        -- invoice receipts
        SELECT RF.DATA_RECEBIMENTO, RF.CODIGO_TIPO_BAIXA, SUBSTR(TB.DESCRICAO, 1, 30), 'FAT',
               SUBSTR(T.NUMERO_TITULO, 1, 40), 0, '', '0', RF.VALOR_BRUTO,
               COALESCE(RF.ACRESCIMO1, 0) + COALESCE(RF.ACRESCIMO2, 0),
               COALESCE(RF.DESCONTO1, 0) + COALESCE(RF.DESCONTO2, 0), RF.VALOR_LIQUIDO, RF.DATA_RECEBIMENTO,
               SUBSTR(RF.USUARIO, 1, 30), PKG_TITULO_RECEBER.CODIGO_TRANSACAO(RF.SEQUENCIAL_TITULO_RECEBER, TB.TIPO),
               SUBSTR(I.CIFRA, 1, 3), RF.DATA_CRIACAO, RF.VALOR_COTACAO,
               SUBSTR(RF.NUMERO_COMPROVANTE_RETENCAO, 1, 50), RF.DATA_PAGAMENTO, SUBSTR(RF.NUMERO_FATURA, 1, 30),
               SUBSTR(RF.OBSERVACAO, 1, 240), 'Aprovação',
               CASE WHEN COALESCE(RF.ORIGEM_LANCAMENTO, 'LTR') = 'LTR' THEN 'Receber' ELSE 'Pagar' END
          FROM TALMO_FIN.RECEBIMENTO_FATURA RF
          JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = RF.SEQUENCIAL_TITULO_RECEBER
          LEFT JOIN TALMO_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = RF.CODIGO_TIPO_BAIXA
         CROSS JOIN TALMO.CONFIG_TALMO C
          LEFT JOIN TALMO_FIN.INDICE I
                 ON I.CODIGO_INDICE = CASE WHEN T.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA2 THEN C.MOEDA_ESTRANGEIRA2
                                           WHEN T.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA1 THEN C.MOEDA_ESTRANGEIRA1
                                           ELSE C.MOEDA_NACIONAL END
         WHERE RF.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL
        UNION ALL
        -- invoice receipts awaiting approval
        SELECT RW.DATA_RECEBIMENTO, RW.CODIGO_TIPO_BAIXA, SUBSTR(TB.DESCRICAO, 1, 30), 'FAT',
               SUBSTR(T.NUMERO_TITULO, 1, 40), 0, '', '0', RW.VALOR_BRUTO,
               COALESCE(RW.ACRESCIMO1, 0) + COALESCE(RW.ACRESCIMO2, 0),
               COALESCE(RW.DESCONTO1, 0) + COALESCE(RW.DESCONTO2, 0), RW.VALOR_LIQUIDO, RW.DATA_RECEBIMENTO,
               SUBSTR(RW.USUARIO, 1, 30), PKG_TITULO_RECEBER.CODIGO_TRANSACAO(RW.SEQUENCIAL_TITULO_RECEBER, TB.TIPO),
               SUBSTR(I.CIFRA, 1, 3), RW.DATA_CRIACAO, RW.VALOR_COTACAO,
               SUBSTR(RW.NUMERO_COMPROVANTE_RETENCAO, 1, 50), RW.DATA_PAGAMENTO, SUBSTR(RW.NUMERO_FATURA, 1, 30),
               SUBSTR(RW.OBSERVACAO, 1, 240), 'Aguardando Aprovação', 'Receber'
          FROM TALMO_GER.RECEBIMENTO_FATURA_WF RW
          JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = RW.SEQUENCIAL_TITULO_RECEBER
          LEFT JOIN TALMO_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = RW.CODIGO_TIPO_BAIXA
         CROSS JOIN TALMO.CONFIG_TALMO C
          LEFT JOIN TALMO_FIN.INDICE I
                 ON I.CODIGO_INDICE = CASE WHEN T.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA2 THEN C.MOEDA_ESTRANGEIRA2
                                           WHEN T.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA1 THEN C.MOEDA_ESTRANGEIRA1
                                           ELSE C.MOEDA_NACIONAL END
         WHERE RW.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL
           AND RW.SITUACAO = 'P'
        UNION ALL
        -- the title's own settlement date, when no receipt stands for it
        SELECT T.DATA_BAIXA, T.CODIGO_TIPO_BAIXA, SUBSTR(TB.DESCRICAO, 1, 30), 'BAI', SUBSTR(T.NUMERO_TITULO, 1, 40),
               0, '', '0', T.VALOR, 0, 0, T.VALOR_RECEBIDO, T.DATA_BAIXA, SUBSTR(T.USUARIO_BAIXA, 1, 30),
               PKG_TITULO_RECEBER.CODIGO_TRANSACAO(T.SEQUENCIAL_TITULO_RECEBER, TB.TIPO), SUBSTR(I.CIFRA, 1, 3),
               NULL, 0, NULL, NULL, NULL, NULL, 'Aprovação', 'Receber'
          FROM TALMO_FIN.TITULO_RECEBER T
          LEFT JOIN TALMO_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = T.CODIGO_TIPO_BAIXA
          LEFT JOIN TALMO_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE
         WHERE T.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL
           AND T.DATA_BAIXA IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM TALMO_FIN.RECEBIMENTO_TITULO X WHERE X.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)
           AND NOT EXISTS (SELECT 1 FROM TALMO_FIN.RECEBIMENTO_FATURA X WHERE X.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)
           AND NOT EXISTS (SELECT 1 FROM TALMO_FIN.RECEBIMENTO_TITULO_CHEQUE X
                            WHERE X.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)
               ) R
         ORDER BY R.DATA, R.BANCO
        )SQL"));
    DS_Recebimentos = add(new db::DataSource(QStringLiteral("DS_Recebimentos"), Q_Recebimentos));
    // The formats are put on the result's fields after each open, so a reopened query shows its
    // amounts alike. The names must match the aliases of the outer SELECT, including
    // VALOR_RECEBIDO, which is not part of the union.
    Q_Recebimentos->afterOpen = [](db::Dataset& ds) {
        for (const char* f : {"VALOR", "ACRESCIMOS", "DESCONTOS", "VALOR_LIQUIDO", "VALOR_RECEBIDO"})
            ds.fieldByName(QLatin1String(f)).displayFormat = QStringLiteral("##,###,##0.00");
    };

    dbgRecebimentos = new ui::DBGrid(pnlRecebimentos, QStringLiteral("dbgRecebimentos"));
    dbgRecebimentos->setAlign(ui::Align::Client);
    dbgRecebimentos->setDataSource(DS_Recebimentos);
    // A row may come from any of five sources and carries computed sums, so there is no single
    // table row an edit in the grid could be written back to.
    dbgRecebimentos->setEditing(false);
    // The order of this table is the order of the columns on screen. Each campo must be an alias
    // produced by Q_Recebimentos; all 25 result columns, the 24 of the union and VALOR_RECEBIDO,
    // have an entry here, so an alias renamed in the SQL has to be renamed here too.
    const struct {
        const char* campo;
        const char* titulo;
        int largura;
    } colunas[] = {
        {"DATA", "Data", 80},
        {"TIPO_BAIXA", "Tipo", 40},
        {"DESCRICAO_BAIXA", "Descrição Baixa", 150},
        {"ESPECIE", "Espécie", 50},
        {"DOCUMENTO", "Documento", 100},
        {"BANCO", "Banco", 50},
        {"AGENCIA", "Agência", 60},
        {"CONTA", "Conta", 80},
        {"CIFRA", "Moeda", 45},
        {"VALOR", "Valor", 90},
        {"ACRESCIMOS", "Acréscimos", 80},
        {"DESCONTOS", "Descontos", 80},
        {"VALOR_LIQUIDO", "Valor Líquido", 90},
        {"VALOR_RECEBIDO", "Valor Recebido", 90},
        {"DATA_LIQUIDACAO", "Liquidação", 80},
        {"USUARIO", "Usuário", 90},
        {"ID_TRANSACAO_LIQUIDACAO", "Transação", 90},
        {"DATA_CRIACAO", "Criação", 110},
        {"VALOR_COTACAO", "Cotação", 70},
        {"NUMERO_COMPROVANTE_RETENCAO", "Comprovante Retenção", 120},
        {"DATA_PAGAMENTO", "Pagamento", 80},
        {"NUMERO_FATURA", "Fatura", 80},
        {"OBSERVACAO", "Observação", 200},
        {"SITUACAO", "Situação", 130},
        {"DESCRICAO_ORIGEM_LANCAMENTO", "Origem", 60},
    };
    // Titles hold accented text and are decoded as UTF-8; read as Latin-1, the "ç" of "Descrição"
    // would turn into two wrong characters. Field names are plain ASCII, for which Latin-1 is
    // enough.
    for (const auto& c : colunas)
        dbgRecebimentos->addColumn(QLatin1String(c.campo), QString::fromUtf8(c.titulo))->setWidth(c.largura);
    // The handler keeps a pointer to this form and reads dbgRecebimentos at the time of the click,
    // so it must not outlive the form.
    dbgRecebimentos->onTitleClick = [this](ui::GridColumn& c) { frame::OrdenaDBGridClausula(dbgRecebimentos, &c); };

    Q_MoedasRecebidas = add(new db::Query(QStringLiteral("Q_MoedasRecebidas")));
    // Ranks the foreign currencies of the title's bank receipts by their lowest bank movement
    // number, with the currency code breaking ties, and turns ranks 1 and 2 into columns. If
    // currency 5 starts at movement 120 and currency 3 at movement 95, MOEDA1 is 3 and MOEDA2 is
    // 5; a third currency is dropped. The outer MAX without GROUP BY gives exactly one row even
    // when there are no foreign receipts, with nulls in it, which is why the readers of these
    // fields do not test for an empty result.
    Q_MoedasRecebidas->setSql(db::sqlLines(uR"SQL(
        SELECT /*PRG #4050*/
               MAX(CASE WHEN M.ORDEM = 1 THEN M.MOEDA_RECEBIMENTO END) MOEDA1,
               MAX(CASE WHEN M.ORDEM = 2 THEN M.MOEDA_RECEBIMENTO END) MOEDA2,
               MAX(CASE WHEN M.ORDEM = 1 THEN I.CIFRA END) CIFRA1,
               MAX(CASE WHEN M.ORDEM = 2 THEN I.CIFRA END) CIFRA2
          FROM (SELECT R.MOEDA_RECEBIMENTO,
                       ROW_NUMBER() OVER (ORDER BY MIN(R.SEQUENCIAL_MOVIMENTO_BANCARIO), R.MOEDA_RECEBIMENTO) ORDEM
                  FROM TALMO_FIN.RECEBIMENTO_TITULO R
                 CROSS JOIN TALMO.CONFIG_TALMO C
                 WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL
                   AND R.MOEDA_RECEBIMENTO <> C.MOEDA_NACIONAL
                 GROUP BY R.MOEDA_RECEBIMENTO) M
          LEFT JOIN TALMO_FIN.INDICE I ON I.CODIGO_INDICE = M.MOEDA_RECEBIMENTO
        )SQL"));

    // National, foreign 1 and 2 and dollar sums of what was received, per the company's foreign-account setting.
    Q_Resumo = add(new db::Query(QStringLiteral("Q_Resumo")));
    // Each receipt becomes one row of P with its net value placed in the columns it counts for,
    // and the middle SELECT adds the columns up. The LEFT JOIN ON TRUE keeps the configuration row
    // when the title has no receipts, so CMI is still read and the sums become 0 through COALESCE.
    // The COALESCE to -1 inside NOT IN matters: a null in that list would keep the test from ever
    // being true, and the amount would drop out of the national sum. The branches of P match by
    // position, so a column added to one must be added to all three.
    Q_Resumo->setSql(db::sqlLines(uR"SQL(
        SELECT /*PRG #4050*/
               S.N VALOR_LIQUIDO_N,
               CASE WHEN S.CMI = 0 THEN CASE WHEN S.E1 <> 0 THEN S.E1 ELSE S.R1 END ELSE S.R1 END VALOR_LIQUIDO_E1,
               CASE WHEN S.CMI = 0 THEN CASE WHEN S.E2 <> 0 THEN S.E2 ELSE S.R2 END ELSE S.R2 END VALOR_LIQUIDO_E2,
               S.DOLAR VALOR_LIQUIDO_DOLAR
          FROM (SELECT COALESCE(MAX(C.CONTA_MOEDA_INTERNACIONAL), 0) CMI,
                       COALESCE(SUM(P.N), 0) N, COALESCE(SUM(P.E1), 0) E1, COALESCE(SUM(P.E2), 0) E2,
                       COALESCE(SUM(P.R1), 0) R1, COALESCE(SUM(P.R2), 0) R2, COALESCE(SUM(P.DOLAR), 0) DOLAR
                  FROM TALMO.CONFIG_TALMO C
                  LEFT JOIN (
                -- bank receipts, by the currency received
                SELECT CASE WHEN R.MOEDA_RECEBIMENTO = K.MOEDA_NACIONAL THEN R.VALOR_LIQUIDO END N,
                       CASE WHEN R.MOEDA_RECEBIMENTO = K.MOEDA_ESTRANGEIRA1 THEN R.VALOR_LIQUIDO END E1,
                       CASE WHEN R.MOEDA_RECEBIMENTO = K.MOEDA_ESTRANGEIRA2 THEN R.VALOR_LIQUIDO END E2,
                       CASE WHEN R.MOEDA_RECEBIMENTO = :MOEDA_INTERNACIONAL1 THEN R.VALOR_LIQUIDO END R1,
                       CASE WHEN R.MOEDA_RECEBIMENTO = :MOEDA_INTERNACIONAL2 THEN R.VALOR_LIQUIDO END R2,
                       CASE WHEN R.MOEDA_RECEBIMENTO = K.MOEDA_NACIONAL THEN R.VALOR_LIQUIDO END DOLAR
                  FROM TALMO_FIN.RECEBIMENTO_TITULO R CROSS JOIN TALMO.CONFIG_TALMO K
                 WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL
                UNION ALL
                -- cheque receipts: national unless in a foreign currency
                SELECT CASE WHEN COALESCE(R.MOEDA_RECEBIMENTO, -1) NOT IN (COALESCE(K.MOEDA_ESTRANGEIRA1, -1),
                                                                           COALESCE(K.MOEDA_ESTRANGEIRA2, -1))
                            THEN R.VALOR_LIQUIDO END,
                       CASE WHEN R.MOEDA_RECEBIMENTO = K.MOEDA_ESTRANGEIRA1 THEN R.VALOR_LIQUIDO END,
                       CASE WHEN R.MOEDA_RECEBIMENTO = K.MOEDA_ESTRANGEIRA2 THEN R.VALOR_LIQUIDO END,
                       NULL, NULL,
                       CASE WHEN COALESCE(R.MOEDA_RECEBIMENTO, -1) NOT IN (COALESCE(K.MOEDA_ESTRANGEIRA1, -1),
                                                                           COALESCE(K.MOEDA_ESTRANGEIRA2, -1))
                            THEN R.VALOR_LIQUIDO END
                  FROM TALMO_FIN.RECEBIMENTO_TITULO_CHEQUE R CROSS JOIN TALMO.CONFIG_TALMO K
                 WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL
                UNION ALL
                -- invoice receipts, with or without an exchange movement, by the title's index
                SELECT CASE WHEN M.ID_MOVIMENTO_CONTRATO_CAMBIO IS NOT NULL
                                 AND COALESCE(T.CODIGO_INDICE, -1) <> K.MOEDA_NACIONAL
                            THEN ROUND(M.VALOR * M.TAXA_CONVERSAO, 2)
                            WHEN COALESCE(T.CODIGO_INDICE, -1) NOT IN (COALESCE(K.MOEDA_ESTRANGEIRA1, -1),
                                                                       COALESCE(K.MOEDA_ESTRANGEIRA2, -1))
                            THEN F.VALOR_LIQUIDO END,
                       CASE WHEN T.CODIGO_INDICE = K.MOEDA_ESTRANGEIRA1 THEN F.VALOR_LIQUIDO END,
                       CASE WHEN T.CODIGO_INDICE = K.MOEDA_ESTRANGEIRA2 THEN F.VALOR_LIQUIDO END,
                       NULL, NULL,
                       CASE WHEN COALESCE(T.CODIGO_INDICE, -1) IN (COALESCE(K.MOEDA_ESTRANGEIRA1, -1),
                                                                   COALESCE(K.MOEDA_ESTRANGEIRA2, -1)) THEN NULL
                            WHEN COALESCE(T.CODIGO_INDICE, 1) = 1 THEN F.VALOR_LIQUIDO
                            WHEN M.ID_MOVIMENTO_CONTRATO_CAMBIO IS NOT NULL THEN M.VALOR
                            ELSE F.VALOR_LIQUIDO / NULLIF(F.VALOR_COTACAO, 0) END
                  FROM TALMO_FIN.RECEBIMENTO_FATURA F
                  JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = F.SEQUENCIAL_TITULO_RECEBER
                  LEFT JOIN TALMO_FIN.MOVIMENTO_CONTRATO_CAMBIO M
                         ON M.ID_MOVIMENTO_CONTRATO_CAMBIO = F.ID_MOVIMENTO_CONTRATO_CAMBIO
                 CROSS JOIN TALMO.CONFIG_TALMO K
                 WHERE F.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL
                       ) P ON TRUE
               ) S
        )SQL"));
    // AbreResumoRecebido copies the display text of these four fields into labels, so this format
    // decides what the totals panel shows, for example two decimals on a sum of 0.
    Q_Resumo->afterOpen = [](db::Dataset& ds) {
        for (const char* f : {"VALOR_LIQUIDO_N", "VALOR_LIQUIDO_E1", "VALOR_LIQUIDO_E2", "VALOR_LIQUIDO_DOLAR"})
            ds.fieldByName(QLatin1String(f)).displayFormat = QStringLiteral(",0.00");
    };
}

// Runs the currency query for the title being edited. Both AbreResumoRecebido and ApresentaMoedas
// call it right before they read its fields, so neither depends on the other having run. A title
// whose key is still null matches no receipt and yields the row of nulls.
void TF_Titulo_Receber_Novo_Detalhe::abreMoedasRecebidas()
{
    // Closing first makes the open below run the query again with the new key instead of keeping
    // the rows of the previous title.
    Q_MoedasRecebidas->close();
    Q_MoedasRecebidas->paramByName(QStringLiteral("SEQUENCIAL")).setValue(valor("CHAVE"));
    Q_MoedasRecebidas->open();
}

// The currencies of foreign receipts and the received summary, shown in the totals panel.
void TF_Titulo_Receber_Novo_Detalhe::AbreResumoRecebido()
{
    // This has to come first: the two currency parameters of Q_Resumo are read from the row it
    // fetches, and a stale row would sum the receipts of this title by the currencies of another.
    abreMoedasRecebidas();
    Q_Resumo->close();
    Q_Resumo->paramByName(QStringLiteral("SEQUENCIAL")).setValue(valor("CHAVE"));
    // The currencies actually received are matched against bank receipts alone and fill the R1 and
    // R2 sums. When MOEDA1 or MOEDA2 is null, the comparison in the SQL is never true and the
    // matching sum ends up as 0.
    Q_Resumo->paramByName(QStringLiteral("MOEDA_INTERNACIONAL1"))
        .setValue(Q_MoedasRecebidas->fieldByName(QStringLiteral("MOEDA1")).value());
    Q_Resumo->paramByName(QStringLiteral("MOEDA_INTERNACIONAL2"))
        .setValue(Q_MoedasRecebidas->fieldByName(QStringLiteral("MOEDA2")).value());
    Q_Resumo->open();
    // Reads the formatted text rather than the number, so it works only after the open above has
    // let afterOpen set the formats.
    const auto texto = [this](const char* f) { return Q_Resumo->fieldByName(QLatin1String(f)).displayText(); };
    // The national sum also takes in a foreign title's invoice receipt that has an exchange
    // movement, converted at that movement's rate: 1000 at 5.1234 adds 5123.40.
    txtLiquidadoN->setCaption(texto("VALOR_LIQUIDO_N"));
    // With CONTA_MOEDA_INTERNACIONAL at 0 this is the sum in the configured foreign currency,
    // falling back to the first currency received when that sum is 0: E1 of 0 and R1 of 250 show
    // 250. With any other setting it is R1, whatever E1 holds. The second label follows the same
    // rule with E2 and R2.
    txtLiquidadoE1->setCaption(texto("VALOR_LIQUIDO_E1"));
    txtLiquidadoE2->setCaption(texto("VALOR_LIQUIDO_E2"));
    // For invoice receipts the title's index decides. Foreign currencies 1 and 2 add nothing,
    // index 1 or a null index adds the net value, and the others add the exchange movement's value
    // or, without a movement, the net value divided by its rate: 510 at 5.10 adds 100. A rate of 0
    // becomes null through NULLIF, so the row is left out of the sum instead of failing the query.
    txtLiquidadoDolar->setCaption(texto("VALOR_LIQUIDO_DOLAR"));
}

// Gives one summary figure as a number, or 0 while the summary query is missing, closed or without
// a row. AbreCotacao can therefore bind it before the receipts have been summed up. After a change
// of title the figure belongs to the earlier one until AbreResumoRecebido has run again.
double TF_Titulo_Receber_Novo_Detalhe::resumo(const char* campo) const
{
    if (!Q_Resumo || !Q_Resumo->active() || Q_Resumo->isEmpty())
        return 0;
    return Q_Resumo->fieldByName(QLatin1String(campo)).asFloat();
}

} // namespace finance
