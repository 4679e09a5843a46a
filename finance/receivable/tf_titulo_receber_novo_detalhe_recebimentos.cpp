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
#include "platform/ui/panel.h"

namespace finance {

void TF_Titulo_Receber_Novo_Detalhe::criaAbaRecebimentos()
{
    Q_Recebimentos = add(new db::Query(QStringLiteral("Q_Recebimentos")));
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
    Q_Recebimentos->afterOpen = [](db::Dataset& ds) {
        for (const char* f : {"VALOR", "ACRESCIMOS", "DESCONTOS", "VALOR_LIQUIDO", "VALOR_RECEBIDO"})
            ds.fieldByName(QLatin1String(f)).displayFormat = QStringLiteral("##,###,##0.00");
    };

    dbgRecebimentos = new ui::DBGrid(pnlRecebimentos, QStringLiteral("dbgRecebimentos"));
    dbgRecebimentos->setAlign(ui::Align::Client);
    dbgRecebimentos->setDataSource(DS_Recebimentos);
    dbgRecebimentos->setEditing(false);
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
    for (const auto& c : colunas)
        dbgRecebimentos->addColumn(QLatin1String(c.campo), QString::fromUtf8(c.titulo))->setWidth(c.largura);
    dbgRecebimentos->onTitleClick = [this](ui::GridColumn& c) { frame::OrdenaDBGridClausula(dbgRecebimentos, &c); };
}

} // namespace finance
