/*
 * Runs a merchandise return as a wizard of twelve pages in one window, all of its database work
 * inside one transaction that opens when the window is shown. The host supplies the kind and
 * extent of the return, the order keys and the returned items; proximoClick, saiPagina0 and
 * voltarClick turn these into a route through the pages. A page's action button does its work and
 * then enables that page's finishing button, so the buttons' enabled state and captions carry the
 * progress. The update on page 0 has to come before the later steps, since it stores the return's
 * id and type code that they read. conclui commits and desfaz rolls back, and both set terminado_
 * so that closing the window does not undo the return a second time.
 */
#include "finance/receivable/tf_devolucao_mercadoria_assistente.h"
#include "edoc/api/transferencia_expedicao.h"
#include "finance/api/devolucao_mercadoria.h"
#include "finance/receivable/pedido_devolucao.h"
#include "finance/receivable/tf_devolucao_digitacao_pedido.h"
#include "finance/api/titulo_pagar_devolucao.h"
#include "finance/api/titulo_receber_novo_window.h"
#include "finance/receivable/tf_devolucao_exportacao_produtos_manual.h"
#include "finance/receivable/tf_instrucao_titulo.h"
#include "finance/receivable/tf_motivo_devolucao.h"
#include "finance/receivable/tf_recebimento_titulo.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global2.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/types.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/check_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include <QDate>

namespace finance {

// Set when the window is shown, not when it is built, and cleared on destruction if it still
// points to that window; it is null before the first show.
TF_DevolucaoMercadoriaAssistente* F_DevolucaoMercadoriaAssistente = nullptr;

namespace {

const QString kAvancar = QStringLiteral("&Avançar >");
// This caption is also state: proximoClick and saiPagina0 compare a button's caption with it to
// choose between committing and moving on. The "&Concluir" entries of kProximos must stay
// identical to it, or those pages would advance instead of concluding.
const QString kConcluir = QStringLiteral("&Concluir");
const QString kMotivoObrigatorio = QStringLiteral("É necessário informar o motivo da Devolução! ");
const QString kNaoDisponivel = QStringLiteral("Operação ainda não disponível: %1.");

// Page texts, joined as the pages show them.
const std::array<QString, TF_DevolucaoMercadoriaAssistente::kPaginas> kTextos = {
    QStringLiteral("Clique no Botão Atualiza Pedido Devolvido para atualizar\nos Valores de Desconto e quantidade devolvida no \n"
                   "Pedido que está sendo devolvido.\nClique em Avançar  para continuar, e Cancelar para encerrar."),
    QStringLiteral("Clique no Botão Instrução para realizar o a Concessão de \nAbatimento."),
    QStringLiteral("Clique no Botão Instrução para realizar o a Devolução \nIntegral."),
    QStringLiteral("Clique no Botão Baixa Título para efetuar a Baixa do(s) \nTítulo(s)."),
    QStringLiteral("Clique no Botão Gerar Pedido para Gerar um Novo Pedido\npara os produtos devolvidos."),
    QStringLiteral("Clique no Botão Instrução para realizar a Instrução desejada."),
    QStringLiteral("Informe o motivo da Devolução:"),
    QStringLiteral("Clique no botão abaixo para lançar o Título a Receber:"),
    QStringLiteral("Se desejar tranportar os Produtos Expedidos do Pedido\nDevolvido para o Pedido a ser Refaturado, clique no\n"
                   "botão abaixo."),
    QStringLiteral("Clique no Botão Instrução para realizar a Concessão de \nAbatimento, ou no Botão Titulo Pagar para fazer um \n"
                   "lançamento no valor do desconto."),
    QStringLiteral("Informe o Pedido de Venda para Abatimento:"),
    QString(),
};

// The finishing button of each page: "&Avançar >" pages and "&Concluir" pages (page 6 has no space).
const std::array<const char*, TF_DevolucaoMercadoriaAssistente::kPaginas> kProximos = {
    "&Avançar >", "&Concluir", "&Avançar >", "&Concluir", "&Avançar >", "&Concluir",
    "&Avançar>",  "&Concluir", "&Avançar >", "&Concluir", "&Avançar >", "&Avançar >"};

// Turns a key held as double into an integer for the database, with 0 standing for "none": 0
// becomes NULL and 1234.0 becomes 1234.
QVariant nuloSeZero(double v) { return v == 0 ? QVariant() : QVariant(qint64(v)); }

} // namespace

// Builds the queries first and then every page with its buttons, because handlers of one page
// switch buttons of others: instrucaoClick, for example, touches pages 1, 5 and 9 whichever of
// them is showing.
TF_DevolucaoMercadoriaAssistente::TF_DevolucaoMercadoriaAssistente(ui::Form* owner, DevolucaoMercadoriaHost& host)
    : ui::Form(owner, QStringLiteral("F_DevolucaoMercadoriaAssistente"))
    , host_(host)
{
    setCaption(QStringLiteral("Assistente - Devolução Mercadoria"));
    setBorderStyle(ui::BorderStyle::Single);
    setBorderIcons(true, true, false);
    setPosition(ui::Position::ScreenCenter);
    setSize(498, 307);

    Q_PedidoAgrupado = add(new db::Query(QStringLiteral("Q_PedidoAgrupado")));
    // Finds the orders whose distribution contains items of the given order, with their invoice,
    // keeping those that have receivable titles. The joins can give several rows for one order;
    // pedidoAgrupadoDoDevolvido takes the first, so the ORDER BY decides which distribution wins.
    Q_PedidoAgrupado->setSql(QStringLiteral(R"SQL(SELECT /* PRG #5123 */ DP.SEQUENCIAL_PEDIDO, NS.SEQUENCIAL_NOTA_SAIDA, NS.NOTA_SAIDA,
       (SELECT SUM(T.VALOR) FROM TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R
          JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER
         WHERE R.SEQUENCIAL_PEDIDO = DP.SEQUENCIAL_PEDIDO) VALOR_TOTAL
  FROM TALMO_VEN.DISTRIBUICAO_PEDIDO DP
  JOIN TALMO_VEN.ITEM_DISTRIBUICAO_PEDIDO IDP ON IDP.SEQUENCIAL_DISTRIBUICAO_PEDIDO = DP.SEQUENCIAL_DISTRIBUICAO_PEDIDO
  JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = DP.SEQUENCIAL_PEDIDO
 WHERE IDP.SEQUENCIAL_PEDIDO = :sequencial_pedido
   AND EXISTS (SELECT 1 FROM TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R
                 JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER
                WHERE R.SEQUENCIAL_PEDIDO = DP.SEQUENCIAL_PEDIDO)
 ORDER BY DP.SEQUENCIAL_DISTRIBUICAO_PEDIDO)SQL"));
    Q_ValidaPedido = add(new db::Query(QStringLiteral("Q_ValidaPedido")));
    // An order passes if it belongs to this customer and representative and still has at least one
    // title without a settlement date. btnPesquisaPedidoClick removes the sequencial_pedido
    // condition by exact text, line break and three leading spaces included, so reformatting that
    // line here would leave the search with an unfilled parameter.
    Q_ValidaPedido->setSql(QStringLiteral(R"SQL(SELECT /* PRG #5123 */ P.SEQUENCIAL_PEDIDO "Pedido", P.CODIGO_EMPRESA "Empresa",
       P.SEQUENCIAL_ROMANEIO "Romaneio", P.DATA_EMISSAO "Emissão"
  FROM TALMO_VEN.PEDIDO P
  JOIN TALMO_FIN.CLIENTE C ON C.ID_ENTIDADE = P.ID_ENTIDADE
 WHERE C.CODIGO_CLIENTE = :codigo_cliente
   AND P.CODIGO_REPRESENTANTE = :codigo_representante
   AND P.SEQUENCIAL_PEDIDO = :sequencial_pedido
   AND EXISTS (SELECT 1 FROM TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R
                 JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER
                WHERE R.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND T.DATA_BAIXA IS NULL))SQL"));
    Q_Verifica_Categoria = add(new db::Query(QStringLiteral("Q_Verifica_Categoria")));
    // Read by saiPagina0 for type 4: the category operation 'B' ends the wizard right after the
    // order update.
    Q_Verifica_Categoria->setSql(QStringLiteral(R"SQL(SELECT /* PRG #5123 */ C.DESCRICAO, C.OPERACAO OPERACAO_CATEGORIA
  FROM TALMO_VEN.PEDIDO P
  JOIN TALMO_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = P.CATEGORIA
 WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)SQL"));

    // Holds the returned order as the model for the replacement order, and then the new rows typed
    // from it. The inner joins mean that an order lacking, say, a sales region or payment term
    // gives no row, while the shipping list, commercial section and item totals may be missing. An
    // order with SITUACAO 'C' is left out.
    Q_Pedido = add(new db::Query(QStringLiteral("Q_Pedido")));
    // Items sold by unit ('U') are priced by weight: 10 units of 2.5 net at 4.00 give 10 * 2.5 * 4
    // = 100.00, while other units give 10 * 4 = 40.00. The weight takes the quantity itself for
    // 'P' and quantity times net weight otherwise, here 25. SITUACAO_PEDIDO is 'C' when there are
    // items and the total reaches the minimum, which counts as 0 when none is registered. In
    // CONDICAO_PEDIDO an invoice outranks a shipping list, so an order with both reads 'FATURADO'.
    Q_Pedido->setSql(QStringLiteral(R"SQL(WITH B AS (
SELECT /* PRG #5123 */ P.*, P.CATEGORIA SEQUENCIAL_CATEGORIA_PEDIDO, DATE_TRUNC('day', P.DATA_EMISSAO) EMISSAO, RV.NOME REGIAO_VENDA,
       EC.CODIGO_ENTIDADE CODIGO_ENTIDADE_CLIENTE, EC.CPF_CNPJ CGC_CLIENTE, EC.FANTASIA NOME_FANTASIA_CLIENTE,
       EC.NOME RAZAO_SOCIAL_CLIENTE, SC.SEQUENCIAL_SITUACAO_CLIENTE, SC.DESCRICAO DESCRICAO_SITUACAO_CLIENTE,
       C.SEQUENCIAL_TABELA_PRECO TABELA_CLIENTE, TP.NUMERO_TABELA, TP.DESCRICAO DESCRICAO_TABELA_PRECO,
       CP.CODIGO_CONDICAO_PAGAMENTO, CP.DESCRICAO DESCRICAO_CONDICAO_PAGAMENTO,
       ER.CODIGO_ENTIDADE CODIGO_ENTIDADE_REPRESENTANTE, ER.NOME RAZAO_SOCIAL_REPRESENTANTE,
       ER.FANTASIA NOME_FANTASIA_REPRESENTANTE, ESP.DESCRICAO DESCRICAO_ESPECIE_COBRANCA, CAT.DESCRICAO DESCRICAO_CATEGORIA,
       COALESCE(I.VALOR_TOTAL, 0) VALOR_TOTAL,
       COALESCE((SELECT ECR.PEDIDO_MINIMO FROM TALMO_FIN.ESPECIE_COBRANCA_REPRES ECR
                  WHERE ECR.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE
                    AND ECR.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA), 0) PEDIDO_MINIMO,
       COALESCE(I.QUANTIA_ITENS, 0) QUANTIA_ITENS,
       (SELECT COUNT(*) FROM TALMO_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) NOTA_SAIDA,
       COALESCE(I.PESO, 0) PESO, RO.NUMERO_LACRE, EMP.RAZAO_SOCIAL, SCO.DESCRICAO DESCRICAO_SECAO_COMERCIAL,
       R.PERCENTUAL_LIMITE_PEDIDO
  FROM TALMO_VEN.PEDIDO P
  JOIN TALMO_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE
  JOIN TALMO_VEN.ENTIDADE ER ON ER.ID_ENTIDADE = R.ID_ENTIDADE
  JOIN TALMO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE
  JOIN TALMO_VEN.ENTIDADE EC ON EC.ID_ENTIDADE = C.ID_ENTIDADE
  JOIN TALMO_FIN.SITUACAO_CLIENTE SC ON SC.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE
  JOIN TALMO_VEN.TABELA_PRECO TP ON TP.SEQUENCIAL_TABELA_PRECO = P.SEQUENCIAL_TABELA_PRECO
  JOIN TALMO_VEN.CONDICAO_PAGAMENTO CP ON CP.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO
  JOIN TALMO_VEN.CATEGORIA_PEDIDO CAT ON CAT.SEQUENCIAL_CATEGORIA_PEDIDO = P.CATEGORIA
  JOIN TALMO_FIN.ESPECIE_COBRANCA ESP ON ESP.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA
  JOIN TALMO_FIN.REGIAO_VENDA RV ON RV.SEQUENCIAL_REGIAO_VENDA = P.SEQUENCIAL_REGIAO_VENDA
  JOIN TALMO_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = P.CODIGO_EMPRESA
  LEFT JOIN TALMO_VEN.ROMANEIO RO ON RO.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO
  LEFT JOIN TALMO_VEN.SECAO_COMERCIAL SCO ON SCO.ID_SECAO_COMERCIAL = P.ID_SECAO_COMERCIAL
  LEFT JOIN (SELECT IP.SEQUENCIAL_PEDIDO, COUNT(*) QUANTIA_ITENS,
                    SUM(CASE WHEN IP.TIPO_UNIDADE_MEDIDA = 'U' THEN IP.QUANTIDADE * PR.PESO_LIQUIDO * IP.VALOR_UNITARIO
                             ELSE IP.QUANTIDADE * IP.VALOR_UNITARIO END) VALOR_TOTAL,
                    SUM(CASE WHEN IP.TIPO_UNIDADE_MEDIDA = 'P' THEN IP.QUANTIDADE ELSE PR.PESO_LIQUIDO * IP.QUANTIDADE END) PESO
               FROM TALMO_VEN.ITEM_PEDIDO IP
               LEFT JOIN TALMO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO
              GROUP BY IP.SEQUENCIAL_PEDIDO) I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
 WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)
SELECT X.*,
       CASE WHEN X.QUANTIA_ITENS > 0 AND X.VALOR_TOTAL >= X.PEDIDO_MINIMO THEN 'C' ELSE 'E' END SITUACAO_PEDIDO,
       CASE WHEN X.NOTA_SAIDA > 0 THEN 'FATURADO' WHEN X.SEQUENCIAL_ROMANEIO IS NULL THEN 'ABERTO' ELSE 'EXPEDIDO' END CONDICAO_PEDIDO,
       SUM(X.VALOR_TOTAL) OVER () VALOR_TOTAL_GERAL, SUM(X.PESO) OVER () TOTAL_PESO, COUNT(*) OVER () TOTAL_PEDIDO
  FROM (/* orders without a sales team */
        SELECT B.*, NULL::bigint CODIGO_EQUIPE_VENDA, NULL::varchar DESCRICAO_EQUIPE_VENDA
          FROM B WHERE B.ID_EQUIPE_VENDA IS NULL
        UNION ALL
        /* orders with a sales team */
        SELECT B.*, EQ.CODIGO_EQUIPE_VENDA, EQ.DESCRICAO
          FROM B JOIN TALMO_VEN.EQUIPE_VENDA EQ ON EQ.ID_EQUIPE_VENDA = B.ID_EQUIPE_VENDA) X
 WHERE X.SITUACAO <> 'C')SQL"));
    // updPedido_ owns the object; UPD_Pedido is a plain pointer to it for use by others and must
    // not be deleted.
    updPedido_ = std::make_unique<db::UpdateSql>(QStringLiteral("UPD_Pedido"));
    UPD_Pedido = updPedido_.get();
    // ID_ENTIDADE is looked up from the customer code rather than taken from the row, so the two
    // columns cannot disagree after the customer is changed. The category comes from the SELECT's
    // alias SEQUENCIAL_CATEGORIA_PEDIDO. Empty discounts are stored as 0 and an empty customer
    // order number as 'S/N'.
    UPD_Pedido->insertSql = db::sqlLines(uR"SQL(
        INSERT /* PRG #5123 */ INTO TALMO_VEN.PEDIDO
          (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO, CATEGORIA, CODIGO_CLIENTE, ID_ENTIDADE,
           SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_CONDICAO_PAGAMENTO, CODIGO_REPRESENTANTE, DATA_CHEGADA,
           DESCONTO_PROMOCIONAL, DESCONTO_CONCEDIDO, DESCONTO_DUPLICATA, DESCONTO_ESPECIAL, PEDIDO_CLIENTE,
           OBSERVACAO, OBSERVACAO_NOTA, USUARIO_DIGITACAO, FORMA_PEDIDO, ID_ESPECIE_COBRANCA, SITUACAO, MERCADO,
           ORDEM_CARREGAMENTO, SEQUENCIAL_REGIAO_VENDA, DATA_CANCELAMENTO, DATA_ENTREGA, ID_SECAO_COMERCIAL,
           ID_EQUIPE_VENDA)
        VALUES
          (:SEQUENCIAL_PEDIDO, CAST(:NUMERO_PEDIDO AS bigint), :CODIGO_EMPRESA, :DATA_EMISSAO, :SEQUENCIAL_CATEGORIA_PEDIDO,
           :CODIGO_CLIENTE, (SELECT C.ID_ENTIDADE FROM TALMO_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE),
           :SEQUENCIAL_TABELA_PRECO, :SEQUENCIAL_CONDICAO_PAGAMENTO, :CODIGO_REPRESENTANTE, :DATA_CHEGADA,
           COALESCE(CAST(:DESCONTO_PROMOCIONAL AS numeric), 0), COALESCE(CAST(:DESCONTO_CONCEDIDO AS numeric), 0),
           COALESCE(CAST(:DESCONTO_DUPLICATA AS numeric), 0), COALESCE(CAST(:DESCONTO_ESPECIAL AS numeric), 0),
           COALESCE(CAST(:PEDIDO_CLIENTE AS varchar), 'S/N'), :OBSERVACAO, :OBSERVACAO_NOTA, :USUARIO_DIGITACAO,
           :FORMA_PEDIDO, :ID_ESPECIE_COBRANCA, :SITUACAO, :MERCADO, :ORDEM_CARREGAMENTO, :SEQUENCIAL_REGIAO_VENDA,
           :DATA_CANCELAMENTO, :DATA_ENTREGA, :ID_SECAO_COMERCIAL, :ID_EQUIPE_VENDA)
        )SQL");
    // Finds the row by the key it had before editing. The key, order number, company, SITUACAO and
    // ORDEM_CARREGAMENTO are not in the SET list, so edits to those fields do not reach the table.
    // An empty MERCADO becomes 'I' here, whereas the insert passes it as it stands.
    UPD_Pedido->modifySql = db::sqlLines(uR"SQL(
        UPDATE /* PRG #5123 */ TALMO_VEN.PEDIDO
           SET DATA_EMISSAO = :DATA_EMISSAO, CATEGORIA = :SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_CLIENTE = :CODIGO_CLIENTE,
               ID_ENTIDADE = (SELECT C.ID_ENTIDADE FROM TALMO_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE),
               SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO,
               SEQUENCIAL_CONDICAO_PAGAMENTO = :SEQUENCIAL_CONDICAO_PAGAMENTO, CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE,
               COMISSAO = COALESCE(CAST(:COMISSAO AS numeric), 0), DATA_CHEGADA = :DATA_CHEGADA,
               SEQUENCIAL_COTA = :SEQUENCIAL_COTA, SEQUENCIAL_REDESPACHO = :SEQUENCIAL_REDESPACHO,
               DESCONTO_PROMOCIONAL = COALESCE(CAST(:DESCONTO_PROMOCIONAL AS numeric), 0),
               DESCONTO_CONCEDIDO = COALESCE(CAST(:DESCONTO_CONCEDIDO AS numeric), 0),
               DESCONTO_DUPLICATA = COALESCE(CAST(:DESCONTO_DUPLICATA AS numeric), 0),
               DESCONTO_ESPECIAL = COALESCE(CAST(:DESCONTO_ESPECIAL AS numeric), 0),
               PEDIDO_CLIENTE = COALESCE(CAST(:PEDIDO_CLIENTE AS varchar), 'S/N'),
               PREFERENCIA_FATURAMENTO = :PREFERENCIA_FATURAMENTO, MERCADO = COALESCE(CAST(:MERCADO AS varchar), 'I'),
               OBSERVACAO = :OBSERVACAO, OBSERVACAO_NOTA = :OBSERVACAO_NOTA, VALOR_FRETE = :VALOR_FRETE,
               CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO, CODIGO_NATUREZA_REMESSA = :CODIGO_NATUREZA_REMESSA,
               USUARIO_DIGITACAO = :USUARIO_DIGITACAO, FORMA_PEDIDO = :FORMA_PEDIDO, ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA,
               SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA, DATA_CANCELAMENTO = :DATA_CANCELAMENTO,
               DATA_ENTREGA = :DATA_ENTREGA, ID_SECAO_COMERCIAL = :ID_SECAO_COMERCIAL, ID_EQUIPE_VENDA = :ID_EQUIPE_VENDA
         WHERE SEQUENCIAL_PEDIDO = :OLD_SEQUENCIAL_PEDIDO
        )SQL");
    UPD_Pedido->deleteSql = {QStringLiteral("DELETE /* PRG #5123 */ FROM TALMO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :OLD_SEQUENCIAL_PEDIDO")};
    // The SELECT mixes joined and computed columns with those of the order, so changes are held
    // back and written through the statements of UPD_Pedido, which name just the order's own
    // columns.
    Q_Pedido->setCachedUpdates(true);
    Q_Pedido->updateObject = UPD_Pedido;
    Q_Pedido->afterOpen = [this](db::Dataset&) { Q_PedidoAfterOpen(); };
    Q_Pedido->afterInsert = [this](db::Dataset&) { Q_PedidoAfterInsert(); };
    Q_Pedido->beforePost = [this](db::Dataset&) { Q_PedidoBeforePost(); };
    DS_Pedido = add(new db::DataSource(QStringLiteral("DS_Pedido"), Q_Pedido));

    Notebook1 = new ui::PageControl(this, QStringLiteral("Notebook1"));
    Notebook1->setAlign(ui::Align::Client);
    // With the tabs hidden the user moves only by the buttons, which is what lets the wizard hold
    // a page until its action has run.
    Notebook1->setTabsShown(false);
    for (int i = 0; i < kPaginas; ++i) {
        Pagina& p = paginas[std::size_t(i)];
        p.folha = new ui::TabSheet(Notebook1, QStringLiteral("Page%1").arg(i), QString::number(i));
        auto* figura = new ui::Panel(p.folha, QStringLiteral("pnlFigura%1").arg(i));
        figura->setAlign(ui::Align::Left);
        figura->setWidth(120);
        figura->setBevelOuter(ui::Bevel::Lowered);
        figura->setCaption(QStringLiteral("Devolução"));
        auto* corpo = new ui::Panel(p.folha, QStringLiteral("pnlCorpo%1").arg(i));
        corpo->setAlign(ui::Align::Client);
        corpo->setBevelOuter(ui::Bevel::None);
        corpo->setFlow(ui::Flow::Vertical);
        p.texto = new ui::Label(corpo, QStringLiteral("lblTexto%1").arg(i), kTextos[std::size_t(i)]);
        auto* botoes = new ui::Panel(p.folha, QStringLiteral("pnlBotoes%1").arg(i));
        botoes->setAlign(ui::Align::Bottom);
        botoes->setBevelOuter(ui::Bevel::None);
        botoes->addSpace();
        p.cancelar = new ui::Button(botoes, QStringLiteral("btnCancelar%1").arg(i), QStringLiteral("&Cancelar"));
        // Page 6 is where the wizard opens for types other than 2, so it has no way back. Its
        // voltar must stay null for the test below, and code that sets buttons by page number has
        // to leave paginas[6].voltar alone.
        if (i != 6)
            p.voltar = new ui::Button(botoes, QStringLiteral("btnVoltar%1").arg(i), QStringLiteral("< &Voltar"));
        p.proximo = new ui::Button(botoes, QStringLiteral("btnProximo%1").arg(i), QString::fromUtf8(kProximos[std::size_t(i)]));
        // The page number is captured by value, so each handler keeps its own page after the loop
        // has moved on.
        p.cancelar->onClick = [this, i] { cancelarClick(i); };
        if (p.voltar)
            p.voltar->onClick = [this, i] { voltarClick(i); };
        p.proximo->onClick = [this, i] { proximoClick(i); };

        ui::Panel* acoes = corpo;
        // The same number picks the text in kTextos, the caption in kProximos, the action buttons
        // here and the branches of proximoClick and voltarClick. Renumbering or inserting a page
        // means changing all of them together.
        switch (i) {
        case 0:
            btnAtualizaPedido = new ui::Button(acoes, QStringLiteral("btnAtualizaPedido"), QStringLiteral("&Atualiza Pedido Devolvido"));
            btnAtualizaPedido->onClick = [this] { btnAtualizaPedidoClick(); };
            break;
        case 1:
            btnInstrucao1 = new ui::Button(acoes, QStringLiteral("btnInstrucao1"), QStringLiteral("&Instrução"));
            btnInstrucao1->onClick = [this] { instrucaoClick(); };
            break;
        case 2:
            btnInstrucao2 = new ui::Button(acoes, QStringLiteral("btnInstrucao2"), QStringLiteral("&Instrução"));
            btnInstrucao2->onClick = [this] { btnInstrucao2Click(); };
            break;
        case 3:
            btnBaixaTitulo = new ui::Button(acoes, QStringLiteral("btnBaixaTitulo"), QStringLiteral("&Baixa Título"));
            btnBaixaTitulo->onClick = [this] { btnBaixaTituloClick(); };
            break;
        case 4:
            btnGerarPedido = new ui::Button(acoes, QStringLiteral("btnGerarPedido"), QStringLiteral("&Gerar Pedido"));
            btnGerarPedido->onClick = [this] { btnGerarPedidoClick(); };
            break;
        case 5:
            btnInstrucao5 = new ui::Button(acoes, QStringLiteral("btnInstrucao5"), QStringLiteral("&Instrução"));
            btnInstrucao5->onClick = [this] { instrucaoClick(); };
            break;
        case 6: {
            auto* linha = new ui::Panel(acoes, QStringLiteral("pnlMotivo"));
            linha->setBevelOuter(ui::Bevel::None);
            new ui::Label(linha, QStringLiteral("lblMotivoCaption"), QStringLiteral("Motivo"));
            edtMotivo = new ui::Edit(linha, QStringLiteral("edtMotivo"));
            edtMotivo->setText(QStringLiteral("0"));
            edtMotivo->setWidth(60);
            edtMotivo->onExit = [this] { edtMotivoExit(); };
            // F3 opens the search and Enter checks the typed code without leaving the field; the
            // key is zeroed so that it is not handled again afterwards.
            edtMotivo->onKeyDown = [this](int& key, ui::ShiftState) {
                if (key == ui::VK_F3) {
                    key = 0;
                    btnPesquisaMotivoClick();
                } else if (key == ui::VK_RETURN) {
                    key = 0;
                    edtMotivoExit();
                }
            };
            btnPesquisaMotivo = new ui::SpeedButton(linha, QStringLiteral("btnPesquisaMotivo"), QStringLiteral("..."));
            btnPesquisaMotivo->onClick = [this] { btnPesquisaMotivoClick(); };
            lblMotivo = new ui::Label(linha, QStringLiteral("lblMotivo"), QStringLiteral("-"));
            btnMotivo = new ui::SpeedButton(linha, QStringLiteral("btnMotivo"), QStringLiteral("Motivos"));
            btnMotivo->onClick = [this] { btnMotivoClick(); };
            break;
        }
        case 7:
            btnTituloReceber = new ui::Button(acoes, QStringLiteral("btnTituloReceber"), QStringLiteral("&Título a Receber"));
            btnTituloReceber->onClick = [this] { btnTituloReceberClick(); };
            break;
        case 8:
            btnExportacao = new ui::Button(acoes, QStringLiteral("btnExportacao"), QStringLiteral("Exportação dos Produtos Expedidos"));
            btnExportacao->onClick = [this] { btnExportacaoClick(); };
            btnExportacaoManual =
                new ui::Button(acoes, QStringLiteral("btnExportacaoManual"), QStringLiteral("Exportação dos Produtos - Manual"));
            btnExportacaoManual->onClick = [this] { btnExportacaoManualClick(); };
            break;
        case 9:
            btnInstrucao9 = new ui::Button(acoes, QStringLiteral("btnInstrucao9"), QStringLiteral("&Instrução"));
            btnInstrucao9->onClick = [this] { instrucaoClick(); };
            btnTituloPagar9 = new ui::Button(acoes, QStringLiteral("btnTituloPagar9"), QStringLiteral("&Título Pagar"));
            btnTituloPagar9->onClick = [this] { btnTituloPagar9Click(); };
            break;
        case 10: {
            auto* linha = new ui::Panel(acoes, QStringLiteral("pnlPedido"));
            linha->setBevelOuter(ui::Bevel::None);
            new ui::Label(linha, QStringLiteral("lblPedidoCaption"), QStringLiteral("Pedido"));
            edtPedidoAbatimento = new ui::Edit(linha, QStringLiteral("edtPedidoAbatimento"));
            // The order can be picked only through the search, which already filters by customer
            // and representative; the exit handler still checks it before storing it.
            edtPedidoAbatimento->setReadOnly(true);
            edtPedidoAbatimento->setText(QStringLiteral("0"));
            edtPedidoAbatimento->setWidth(90);
            edtPedidoAbatimento->onExit = [this] { edtPedidoAbatimentoExit(); };
            edtPedidoAbatimento->onKeyDown = [this](int& key, ui::ShiftState) {
                if (key == ui::VK_F3) {
                    key = 0;
                    btnPesquisaPedidoClick();
                }
            };
            btnPesquisaPedido = new ui::SpeedButton(linha, QStringLiteral("btnPesquisaPedido"), QStringLiteral("..."));
            btnPesquisaPedido->onClick = [this] { btnPesquisaPedidoClick(); };
            break;
        }
        case 11:
            rgEscolha = new ui::RadioGroup(acoes, QStringLiteral("rgEscolha"), QString());
            // The positions matter: proximoClick takes index 0 as the instruction and otherwise
            // creates a payable title.
            rgEscolha->setItems({QStringLiteral("Instrução"), QStringLiteral("Título a Pagar")});
            rgEscolha->setItemIndex(0);
            break;
        default:
            break;
        }
    }
    // the finishing buttons wait for their page's action
    for (int i : {1, 3, 5, 7, 9, 10})
        paginas[std::size_t(i)].proximo->setEnabled(false);
    onShow = [this] { FormShow(); };
    // conclui and cancela have already set terminado_ when they call close(), so the rollback here
    // runs just for a window closed by its own border button or from outside.
    onClose = [this](ui::CloseAction&) {
        // closing the window is a cancellation without question
        if (!terminado_)
            desfaz();
    };
    // The comparison keeps an older window, destroyed late, from clearing the pointer of a newer
    // one that has been shown since.
    onDestroy = [this] {
        if (F_DevolucaoMercadoriaAssistente == this)
            F_DevolucaoMercadoriaAssistente = nullptr;
    };
}

// Defined here, where db::UpdateSql is a complete type, because updPedido_ has to delete one.
TF_DevolucaoMercadoriaAssistente::~TF_DevolucaoMercadoriaAssistente() = default;

int TF_DevolucaoMercadoriaAssistente::paginaAtual() const { return Notebook1->activePageIndex(); }
// Read from the host at each call and not kept. The code selects the route: type 2 begins at page
// 5, type 8 passes through page 10, type 1 through pages 4, 8 and 11.
int TF_DevolucaoMercadoriaAssistente::tipo() const { return host_.tipo(); }
// Full return only when the extent is exactly 1; any other value is handled as a partial one.
bool TF_DevolucaoMercadoriaAssistente::integral() const { return host_.extensao() == 1; }
// Text that is not a number converts to 0, the same as the field's initial "0", and edtMotivoExit
// refuses both.
qint64 TF_DevolucaoMercadoriaAssistente::motivo() const { return edtMotivo->text().trimmed().toLongLong(); }

// Changes the page and nothing else. Callers set the buttons of the target page themselves, since
// their state depends on where the user comes from.
void TF_DevolucaoMercadoriaAssistente::vaiPara(int pagina) { Notebook1->setActivePageIndex(pagina); }

void TF_DevolucaoMercadoriaAssistente::FormShow()
{
    // Type 2 opens on page 5 and concludes from there, so it never asks for a reason nor updates
    // the order. Every other type opens on page 6 and waits for a valid reason. A transaction that
    // is already open is kept, since replacing it on a repeated show would lose the work done in
    // it.
    F_DevolucaoMercadoriaAssistente = this;
    terminado_ = false;
    // everything the return does from here on is one transaction
    if (!transacao_)
        transacao_.emplace(frame::ConexaoPrincipal(), "devolucao_mercadoria");
    // 0 means that no order for abatement has been chosen; a value left from an earlier showing
    // would otherwise be passed to the procedures as if it had been picked now.
    sequencial_pedido_abatimento = 0;
    atualiza_item = false;
    if (tipo() == 2) {
        vaiPara(5);
        paginas[5].voltar->setEnabled(false);
        paginas[5].proximo->setCaption(kConcluir);
        paginas[5].proximo->setEnabled(false);
    } else {
        vaiPara(6);
        paginas[6].proximo->setEnabled(false);
    }
    paginas[0].voltar->setEnabled(false);
    host_.setAssistenteAberto(1);
}

// ---- navigation

void TF_DevolucaoMercadoriaAssistente::proximoClick(int pagina)
{
    // Routes by type: 0 and 3 go 6, 0, 1; type 1 goes 6, 0, 4, 8, 11 and then either 1 or a
    // payable title; type 4 goes 6, 0, 1, 7; type 6 goes 6, 0, 9; type 7 goes 6, 0; type 8 goes 6,
    // 10, 0, 5; type 2 stays on 5. The target page's finishing button is usually disabled on
    // arrival, and the page's own action enables it again.
    const int k = tipo();
    Pagina& p = paginas[std::size_t(pagina)];
    switch (pagina) {
    case 6:
        if (k == 0 || k == 1 || k == 3 || k == 4 || k == 6 || k == 7) {
            vaiPara(0);
            paginas[0].voltar->setEnabled(true);
            // Only a successful btnAtualizaPedidoClick enables this button, so the steps after
            // page 0 can count on the return having been registered.
            paginas[0].proximo->setEnabled(false);
        } else if (k == 8) {
            // Type 8 picks the order for abatement before page 0, because the update there sends
            // its key to both procedures.
            vaiPara(10);
            paginas[10].proximo->setEnabled(false);
            paginas[10].voltar->setEnabled(true);
            paginas[10].cancelar->setEnabled(true);
        }
        break;
    case 0:
        saiPagina0();
        break;
    case 1:
        // saiPagina0 or the branches below set this caption on the way in. Type 4 arrives with
        // "Avançar" and continues to the receivable title, the other types arrive with "Concluir".
        if (p.proximo->caption() == kConcluir) {
            conclui();
        } else {
            vaiPara(7);
            paginas[7].proximo->setEnabled(false);
        }
        break;
    case 2:
        vaiPara(3);
        paginas[3].voltar->setEnabled(true);
        paginas[3].proximo->setEnabled(false);
        break;
    case 3:
    case 7:
    case 9:
        conclui();
        break;
    case 4:
        // The finishing button of page 8 is not disabled, so moving the shipped products is
        // optional.
        vaiPara(8);
        // Typing the shipped quantities by hand is offered under a single billing calculation
        // setting; with any other value the button is hidden.
        btnExportacaoManual->setVisible(frame::ValorConfiguracao(QStringLiteral("CALCULO_FATURAMENTO")).toString()
                                        == QLatin1String("METODO_E"));
        break;
    case 5:
        if (p.proximo->caption() == kConcluir) {
            conclui();
        } else {
            vaiPara(4);
            paginas[4].voltar->setEnabled(true);
            paginas[4].proximo->setEnabled(false);
        }
        break;
    case 8:
        // Type 1 goes on to choose between an instruction and a payable title, with all three
        // buttons enabled because the choice itself is the page's action.
        if (k == 1) {
            vaiPara(11);
            for (ui::Button* b : {paginas[11].cancelar, paginas[11].voltar, paginas[11].proximo})
                b->setEnabled(true);
        } else if (k == 0 && integral()) {
            vaiPara(2);
            paginas[2].voltar->setEnabled(true);
            paginas[2].proximo->setEnabled(false);
        } else if (k == 7) {
            vaiPara(1);
            paginas[1].voltar->setEnabled(true);
            paginas[1].proximo->setCaption(kConcluir);
            paginas[1].proximo->setEnabled(false);
        }
        break;
    case 10:
        vaiPara(0);
        paginas[0].voltar->setEnabled(true);
        paginas[0].proximo->setEnabled(false);
        break;
    case 11:
        // The caption of page 11 becomes "Concluir" once tituloPagar(11) has created a title.
        // Until then this button carries out the radio choice: index 0 leads to the instruction
        // page, index 1 creates the title and stays here.
        if (p.proximo->caption() == kConcluir) {
            conclui();
            host_.setAssistenteAberto(0);
        } else if (k == 1 && rgEscolha->itemIndex() == 0) {
            vaiPara(1);
            paginas[1].voltar->setEnabled(true);
            paginas[1].proximo->setCaption(kConcluir);
            paginas[1].proximo->setEnabled(false);
        } else if (k == 1) {
            tituloPagar(11);
        }
        break;
    default:
        break;
    }
}

void TF_DevolucaoMercadoriaAssistente::voltarClick(int pagina)
{
    // Going back just changes the page and undoes nothing in the database. For that reason actions
    // such as btnAtualizaPedidoClick disable their page's back button once they have written.
    const int k = tipo();
    switch (pagina) {
    case 0:
    case 10:
        vaiPara(6);
        break;
    case 1:
    case 5:
    case 9:
        // Type 1 reaches the instruction through page 11 and returns there. Type 2 starts on page
        // 5, so it has nothing to go back to.
        if (k == 1)
            vaiPara(11);
        else if (k != 2 && k != 5)
            vaiPara(0);
        break;
    case 2:
        if (k == 1 && integral())
            vaiPara(4);
        else if (k == 0 && integral())
            vaiPara(0);
        break;
    case 3:
        vaiPara(2);
        break;
    case 4:
        if (k == 1)
            vaiPara(0);
        break;
    case 7:
        vaiPara(1);
        paginas[1].voltar->setEnabled(true);
        // Back on page 1 the instruction window has to be opened again before the user can go
        // forward.
        paginas[1].proximo->setEnabled(false);
        break;
    case 8:
        vaiPara(4);
        // Page 8 is reached only after the order entry of page 4 has been run, so the user may go
        // forward again but not back past it.
        paginas[4].voltar->setEnabled(false);
        paginas[4].proximo->setEnabled(true);
        break;
    case 11:
        vaiPara(8);
        break;
    default:
        break;
    }
}

void TF_DevolucaoMercadoriaAssistente::saiPagina0()
{
    // Chooses the page after the order update and sets the finishing caption there, which tells
    // proximoClick whether that page is the last one.
    const int k = tipo();
    Pagina& p0 = paginas[0];
    if (k == 0 || k == 3) {
        vaiPara(1);
        paginas[1].voltar->setEnabled(true);
        paginas[1].proximo->setCaption(kConcluir);
        paginas[1].proximo->setEnabled(false);
    } else if (k == 1) {
        vaiPara(4);
        paginas[4].voltar->setEnabled(true);
        paginas[4].proximo->setCaption(kAvancar);
        paginas[4].proximo->setEnabled(false);
    } else if (k == 6) {
        vaiPara(9);
        // Page 9 offers two alternatives, and using one disables the other: instrucaoClick turns
        // off the payable button and tituloPagar(9) the instruction button. Both are enabled again
        // on entry.
        btnInstrucao9->setEnabled(true);
        btnTituloPagar9->setEnabled(true);
        paginas[2].voltar->setEnabled(true);
        paginas[2].proximo->setEnabled(false);
    } else if (k == 4) {
        Q_Verifica_Categoria->close();
        Q_Verifica_Categoria->paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(qint64(host_.sequencialPedidoDevolvido()));
        Q_Verifica_Categoria->open();
        // An order that is not found counts as not being 'B' and follows the normal route through
        // the instruction.
        const bool bonificacao = !Q_Verifica_Categoria->isEmpty()
                                 && Q_Verifica_Categoria->fieldByName(QStringLiteral("OPERACAO_CATEGORIA")).asString() == QLatin1String("B");
        Q_Verifica_Categoria->close();
        if (bonificacao) {
            conclui();
            return;
        }
        vaiPara(1);
        paginas[1].voltar->setEnabled(true);
        // For type 4 the instruction is not the last step: "Avançar" makes page 1 lead on to the
        // receivable title of page 7.
        paginas[1].proximo->setCaption(kAvancar);
        paginas[1].proximo->setEnabled(false);
    } else if (k == 7) {
        // Type 7 needs two clicks on this button. The first creates the payable title, and if one
        // results the caption becomes "Concluir"; the second then commits.
        if (p0.proximo->caption() == kConcluir)
            conclui();
        else
            tituloPagar(0);
    } else if (k == 8) {
        vaiPara(5);
        paginas[5].voltar->setEnabled(true);
        paginas[5].proximo->setCaption(kConcluir);
        paginas[5].proximo->setEnabled(false);
    }
}

// ---- conclusion and cancellation

void TF_DevolucaoMercadoriaAssistente::conclui()
{
    // The commit comes before terminado_ is set. If it throws, the flag is still false and the
    // transaction still held, so closing the window rolls everything back.
    if (transacao_) {
        transacao_->commit();
        transacao_.reset();
    }
    terminado_ = true;
    host_.setAssistenteConcluido(true);
    // The modal result ends a modal showing; a window shown otherwise has to be closed explicitly.
    setModalResult(ui::mrOk);
    if (!isModal())
        close();
}

// On page 6 the wizard cancels without asking; from any other page the user is first warned that
// the work done will be undone.
void TF_DevolucaoMercadoriaAssistente::cancelarClick(int pagina) { cancela(pagina != 6); }

void TF_DevolucaoMercadoriaAssistente::cancela(bool pergunta)
{
    if (pergunta
        && ui::messageDlg(QStringLiteral("Todo processo já realizado será desfeito! Deseja Continuar o Cancelamento? "),
                          ui::mtWarning, ui::mbYesNo)
               != ui::mrYes)
        return;
    // Undoing before closing sets terminado_, so the close handler finds nothing left to do.
    desfaz();
    setModalResult(ui::mrCancel);
    if (!isModal())
        close();
}

void TF_DevolucaoMercadoriaAssistente::desfaz()
{
    // Besides the database work, the host's list of returned items is emptied, because it is not
    // part of the transaction and would otherwise survive the cancellation. The flag is set first
    // so that a close triggered meanwhile does not enter here again.
    terminado_ = true;
    if (transacao_) {
        transacao_->rollback();
        transacao_.reset();
    }
    db::Dataset& itens = host_.itensDevolvidos();
    if (itens.active()) {
        itens.first();
        // The loop ends because each call takes one row out of the list; removeItemDevolvido must
        // keep doing so, or this would never stop.
        while (!itens.isEmpty())
            host_.removeItemDevolvido();
    }
    host_.setAssistenteConcluido(false);
}

// ---- reason (page 6)

void TF_DevolucaoMercadoriaAssistente::edtMotivoExit()
{
    // Checks the typed code against the table and shows its description. Code 0 skips the lookup
    // and leaves the description null, so an empty field and an unknown code take the same path
    // below.
    const qint64 codigo = motivo();
    const QVariant descricao =
        codigo == 0 ? QVariant()
                    : frame::BuscaValorCampo(QStringLiteral("TALMO_VEN.MOTIVO_DEVOLUCAO_VENDA"), QStringLiteral("DESCRICAO"),
                                             QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_VENDA"), QString(), codigo);
    if (db::isNull(descricao)) {
        // a code that names no reason is refused as a missing one
        lblMotivo->setCaption(QStringLiteral("-"));
        paginas[6].proximo->setEnabled(false);
        ui::messageDlg(kMotivoObrigatorio, ui::mtInformation, ui::mbOK);
        // The field may be hidden or disabled when this runs, and focus is requested only when it
        // can take it.
        if (edtMotivo->canFocus())
            edtMotivo->setFocus();
        return;
    }
    lblMotivo->setCaption(descricao.toString());
    paginas[6].proximo->setEnabled(true);
}

void TF_DevolucaoMercadoriaAssistente::btnPesquisaMotivoClick()
{
    const QVariant escolhido = frame::F_PesquisaGlobal2->Open(
        QStringLiteral("select /* PRG #5123 */ codigo_motivo_devolucao_venda \"Código\", descricao \"Descrição\""
                       " from talmo_ven.motivo_devolucao_venda"),
        1, 2, 1, frame::pgWordSearch);
    // Leaving the search without a choice keeps the reason and the buttons as they were.
    if (db::isNull(escolhido))
        return;
    edtMotivo->setText(escolhido.toString());
    // A code picked in the search goes through the same check as a typed one, which also fills in
    // the description and enables the finishing button.
    edtMotivoExit();
}

void TF_DevolucaoMercadoriaAssistente::btnMotivoClick()
{
    ui::FormPtr<TF_MotivoDevolucao> f(ui::createForm<TF_MotivoDevolucao>(this));
    f->showModal();
}

// ---- updating the returned order (page 0)

std::optional<std::pair<qint64, qint64>> TF_DevolucaoMercadoriaAssistente::pedidoAgrupadoDoDevolvido()
{
    // Returns the order key first and its invoice key second for the first distribution found, or
    // nothing when there is none. Callers then keep the keys of the returned order itself. The
    // query is closed first so that the new parameter takes effect.
    Q_PedidoAgrupado->close();
    Q_PedidoAgrupado->paramByName(QStringLiteral("sequencial_pedido")).setValue(qint64(host_.sequencialPedidoDevolvido()));
    Q_PedidoAgrupado->open();
    std::optional<std::pair<qint64, qint64>> r;
    if (!Q_PedidoAgrupado->isEmpty())
        r = std::make_pair(Q_PedidoAgrupado->fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).value().toLongLong(),
                           Q_PedidoAgrupado->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).value().toLongLong());
    Q_PedidoAgrupado->close();
    return r;
}

void TF_DevolucaoMercadoriaAssistente::btnAtualizaPedidoClick()
{
    Pagina& p0 = paginas[0];
    if (ui::messageDlg(QStringLiteral("Confirma atualização do pedido? "), ui::mtConfirmation, ui::mbYesNo) == ui::mrYes) {
        // The savepoint ties the return's header and all its items together: if the fifth item
        // fails, the header and the first four go too, while the wizard's transaction stays
        // usable. Without it, a failed statement would leave the whole PostgreSQL transaction
        // refusing further commands.
        db::Savepoint gravacao(frame::ConexaoPrincipal(), "atualiza_pedido_devolvido", db::Savepoint::When::InTransaction);
        try {
            const int k = tipo();
            // The first match wins, so a weight break gives "Q" even for type 1, which would
            // otherwise be "R". Types without a letter of their own, such as 0, 6 and 7, end as
            // "D". instrucaoClick later reads this code: "O" sends it to the titles of the order
            // chosen for abatement.
            tipo_devolucao = host_.quebraPeso()       ? QStringLiteral("Q")
                             : (k == 3 || k == 4)     ? QStringLiteral("B")
                             : k == 1                 ? QStringLiteral("R")
                             : k == 8                 ? QStringLiteral("O")
                                                      : QStringLiteral("D");
            const qint64 devolvido = qint64(host_.sequencialPedidoDevolvido());
            // For a grouped order the invoice is that of the order it was distributed into; if no
            // such order is found, the host's invoice key stays.
            qint64 nota = qint64(host_.sequencialNotaSaidaDevolvida());
            if (host_.pedidoAgrupado() == 1)
                if (const auto agrupado = pedidoAgrupadoDoDevolvido())
                    nota = agrupado->second;
            const QVariant abatimento = nuloSeZero(sequencial_pedido_abatimento);
            // The last argument is the procedure's output position, given as NULL in the CALL; the
            // id of the new return comes back in the first column of the result row.
            const db::Result r = frame::ConexaoPrincipal().exec(
                QStringLiteral("CALL PKG_DEVOLUCAO_PEDIDO.INCLUI_DEVOLUCAO($1, $2, $3, $4, $5, NULL)"),
                {devolvido, nota, motivo(), tipo_devolucao, abatimento});
            const double id = r.value(0, 0).toDouble();
            // Kept here as well as in the host, because tituloPagar needs it to link a payable
            // title to this return.
            idDevolucao_ = id;
            host_.setIdDevolucaoPedido(id);
            db::Dataset& itens = host_.itensDevolvidos();
            // Each item is sent with the id just received, so the header call has to come first.
            // Walking the rows moves the host's cursor and leaves it at the end.
            for (itens.first(); !itens.eof(); itens.next())
                frame::ConexaoPrincipal().exec(QStringLiteral("CALL PKG_DEVOLUCAO_PEDIDO.ATUALIZA_PEDIDO($1, $2, $3, $4, $5, $6, $7, $8)"),
                               {qint64(id), devolvido, motivo(), itens.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).value(),
                                tipo_devolucao, itens.fieldByName(QStringLiteral("DESCONTO")).value(),
                                itens.fieldByName(QStringLiteral("QUANTIDADE")).value(), abatimento});
            gravacao.release();
            ui::messageDlg(QStringLiteral("Processamento Concluído!"), ui::mtInformation, ui::mbOK);
            // From here on the update counts as done: the back button is locked, because returning
            // to page 6 to change the reason would no longer match what was written.
            atualiza_item = true;
            p0.voltar->setEnabled(false);
            p0.proximo->setEnabled(true);
        } catch (const std::exception&) {
            // Undoes just this step and restores the page's buttons, so the user can correct the
            // cause and try again or go back.
            gravacao.rollback();
            atualiza_item = false;
            p0.proximo->setEnabled(false);
            p0.voltar->setEnabled(true);
            btnAtualizaPedido->setEnabled(true);
            // the server's reason is shown; the page stays for another try
            ui::Application::instance().handleException(std::current_exception());
        }
    }
    // Follows the flag, not the answer: after a success the button is disabled so the return is
    // not registered twice, and after "No" it stays as the last outcome left it.
    btnAtualizaPedido->setEnabled(!atualiza_item);
}

// ---- instructions (pages 1, 5, 9 and the full return of page 2)

namespace {

// The instruction window in return mode on the open titles of an order, preset with an instruction code.
void instrucaoDevolucao(TF_DevolucaoMercadoriaAssistente& w, qint64 pedidoTitulos, const QVariant& instrucao,
                        bool integralDoPedido)
{
    // Opens the instruction window with a copy of the return's state and the titles of one order.
    // pedidoTitulos may differ from the returned order, which is passed separately in the state.
    // integralDoPedido leaves the window's search button enabled.
    DevolucaoMercadoriaHost& h = w.host();
    ui::FormPtr<TF_Instrucao_Titulo> f(ui::createForm<TF_Instrucao_Titulo>(&w));
    f->devolucao = true;
    DevolucaoEstado& d = f->devolucaoEstado;
    d.tipo = h.tipo();
    d.extensao = h.extensao();
    d.quebraPeso = h.quebraPeso();
    d.pedidoAgrupado = int(h.pedidoAgrupado());
    d.sequencialPedidoDevolvido = qint64(h.sequencialPedidoDevolvido());
    f->Q_Titulo->close();
    // The window's own title query is replaced by the host's SQL, which must have a
    // SEQUENCIAL_PEDIDO parameter. This happens before the window is shown, so that it opens on
    // these titles.
    f->Q_Titulo->setSql(h.sqlTitulosAbertos());
    f->Q_Titulo->paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(pedidoTitulos);
    f->Q_Titulo->open();
    // the window locks its search in return mode; the title list is the order's whole
    if (!integralDoPedido)
        f->b_seleciona->setEnabled(false);
    // a parameter left empty or 0 names no instruction: the window opens without one
    if (!db::isNull(instrucao) && instrucao.toLongLong() > 0) {
        f->Edit_Instrucao->setText(instrucao.toString());
        f->lblInstrucao->setCaption(frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.INSTRUCAO_COBRANCA"), QStringLiteral("DESCRICAO"),
                                                           QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"), QString(), instrucao)
                                        .toString());
    }
    f->showModal();
    f->devolucao = false;
}

QVariant parametro(DevolucaoMercadoriaHost& h, const char* coluna)
{
    // A closed or empty parameter set gives a null value, which instrucaoDevolucao takes as "no
    // instruction preset", so missing configuration does not stop the wizard.
    db::Dataset& p = h.parametros();
    if (!p.active() || p.isEmpty())
        return {};
    return p.fieldByName(QLatin1String(coluna)).value();
}

} // namespace

void TF_DevolucaoMercadoriaAssistente::instrucaoClick()
{
    // Serves pages 1, 5 and 9. On page 9 choosing the instruction rules out the payable title, so
    // that button is turned off before the window opens.
    btnTituloPagar9->setEnabled(false);
    const int k = tipo();
    // The titles belong to the returned order unless type code "O" points to the order chosen for
    // abatement, or the order is grouped and a distributed order with titles is found. For
    // instance, with returned order 100 distributed into order 250, the titles listed are those of
    // 250.
    qint64 pedidoTitulos = qint64(host_.sequencialPedidoDevolvido());
    if (tipo_devolucao == QLatin1String("O"))
        pedidoTitulos = qint64(sequencial_pedido_abatimento);
    else if (host_.pedidoAgrupado() == 1)
        if (const auto agrupado = pedidoAgrupadoDoDevolvido())
            pedidoTitulos = agrupado->first;
    QVariant instrucao;
    // The order of the tests matters: type 0 with a weight break takes the "sem envio" code even
    // when the return is full. Without a weight break, types 0 and 1 choose by extent, so extent 1
    // gives the full code and any other the partial one. Types without a branch, such as 2 and 7,
    // open the window with no instruction preset.
    if ((k == 0 && host_.quebraPeso()) || k == 6)
        instrucao = parametro(host_, "CLASSIFICACAO_SEM_ENVIO");
    else if ((k == 0 || k == 1) && !integral())
        instrucao = parametro(host_, "codigo_instrucao_parcial");
    else if (k == 0 || k == 1)
        instrucao = parametro(host_, "codigo_instrucao_integral");
    else if (k == 3 || k == 4)
        instrucao = parametro(host_, "CODIGO_BONIFICACAO");
    else if (k == 8)
        instrucao = parametro(host_, "devolucao_outra_venda_s_envio");
    // Runs after success and after an exception alike, so the user can still leave the page when
    // the window fails; the error is then passed on. No result is read from the window: having
    // opened it is enough to go forward.
    const auto depois = [this] {
        paginas[9].voltar->setEnabled(false);
        paginas[9].proximo->setEnabled(true);
        paginas[1].voltar->setEnabled(false);
        paginas[1].proximo->setEnabled(true);
        paginas[5].proximo->setEnabled(true);
    };
    try {
        instrucaoDevolucao(*this, pedidoTitulos, instrucao, false);
    } catch (...) {
        depois();
        throw;
    }
    depois();
}

void TF_DevolucaoMercadoriaAssistente::btnInstrucao2Click()
{
    // Works on the titles of the returned order itself, without looking for a grouped one, and
    // leaves the window's search button available. Types other than 0 and 1 get no preset
    // instruction.
    const int k = tipo();
    QVariant instrucao;
    if ((k == 0 || k == 1) && !integral())
        instrucao = parametro(host_, "codigo_instrucao_parcial");
    else if (k == 0 || k == 1)
        instrucao = parametro(host_, "codigo_instrucao_integral");
    const auto depois = [this] {
        paginas[2].voltar->setEnabled(false);
        paginas[2].proximo->setEnabled(true);
    };
    try {
        instrucaoDevolucao(*this, qint64(host_.sequencialPedidoDevolvido()), instrucao, true);
    } catch (...) {
        depois();
        throw;
    }
    depois();
}

// ---- settling titles (page 3)

void TF_DevolucaoMercadoriaAssistente::btnBaixaTituloClick()
{
    // Unlocks the way forward and locks the way back whether the settlement window ends normally
    // or with an exception.
    const auto depois = [this] {
        paginas[3].voltar->setEnabled(false);
        paginas[3].proximo->setEnabled(true);
    };
    try {
        ui::FormPtr<TF_Recebimento_Titulo> f(ui::createForm<TF_Recebimento_Titulo>(this));
        f->devolucao = true;
        // Just types 0 and 1 can be a full return here; for the others the window is told it is
        // partial whatever the extent says.
        f->devolucao_integral = (tipo() == 0 || tipo() == 1) && integral();
        f->Q_Local->close();
        // The location list is filled with the same SELECT as the company list, and has to be open
        // before a key is set in the boxes below.
        f->Q_Local->setSql(f->Q_Empresa->sqlText());
        f->Q_Local->open();
        f->DBLookupComboBox1->setKeyValue(qint64(0));
        f->DBLookupComboBox2->setKeyValue(qint64(0));
        f->DataBase->setDate(QDate::currentDate());
        f->ComboBox1->setItemIndex(2);
        // The change handler is called by hand, while the box is still enabled, so that the window
        // adapts to the preset option before the customer is filled in.
        f->ComboBox1Change();
        const qint64 cliente = qint64(host_.codigoClienteDevolucao());
        f->Edit2->setText(QString::number(cliente));
        f->lblNomeCliente->setCaption(frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.CLIENTE"), QStringLiteral("RAZAO_SOCIAL"),
                                                             QStringLiteral("CODIGO_CLIENTE"), QString(), cliente)
                                          .toString());
        // The filters are locked after being filled, so the settlement cannot be turned to another
        // customer or date from inside the return.
        for (ui::Control* c : std::initializer_list<ui::Control*>{f->DBLookupComboBox1, f->DBLookupComboBox2, f->DataBase,
                                                                  f->ComboBox1, f->Edit2, f->Edit_Mes, f->b_cliente})
            c->setEnabled(false);
        f->showModal();
        f->devolucao = false;
    } catch (...) {
        depois();
        throw;
    }
    depois();
}

// ---- the replacement order (page 4), the boxes (page 8)

void TF_DevolucaoMercadoriaAssistente::btnGerarPedidoClick()
{
    // Moves the wizard forward even when the order entry fails or is left early; the replacement
    // order is not checked here.
    const auto depois = [this] {
        paginas[4].voltar->setEnabled(false);
        paginas[4].proximo->setEnabled(true);
    };
    try {
        Q_Pedido->close();
        Q_Pedido->paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(qint64(host_.sequencialPedidoDevolvido()));
        Q_Pedido->open();
        // List 0 holds the keys of the return's new orders. It is cleared before entry so that
        // orders of an earlier return do not show up in the manual export of shipped products.
        frame::LimpaClausulaIn(0);
        ui::FormPtr<TF_DevolucaoDigitacaoPedido> entrada(ui::createForm<TF_DevolucaoDigitacaoPedido>(this));
        // The loaded row of the returned order is handed over as the model for the new one; the
        // entry window inserts into this same dataset, which runs Q_PedidoAfterInsert and
        // Q_PedidoBeforePost.
        entrada->NovoRegistro(Q_Pedido);
    } catch (...) {
        depois();
        throw;
    }
    depois();
}

// ---- the replacement order's record

void TF_DevolucaoMercadoriaAssistente::Q_PedidoAfterOpen()
{
    // Only the display changes; the stored values keep their decimals and time.
    for (const char* c : {"VALOR_TOTAL", "VALOR_TOTAL_GERAL"})
        Q_Pedido->fieldByName(QLatin1String(c)).displayFormat = QStringLiteral(",0.00");
    Q_Pedido->fieldByName(QStringLiteral("TOTAL_PESO")).displayFormat = QStringLiteral(",0.0");
    // the day of emission, without the time it was stored with
    Q_Pedido->fieldByName(QStringLiteral("DATA_EMISSAO")).displayFormat = QStringLiteral("dd/mm/yyyy");
}

void TF_DevolucaoMercadoriaAssistente::Q_PedidoAfterInsert()
{
    // Fills a new row with the starting values, its key among them. Each name in the map must be a
    // column of Q_Pedido, since it is used directly as a field name.
    const QVariantMap valores = NovoPedidoDevolucao(host_.empresa());
    for (auto it = valores.begin(); it != valores.end(); ++it)
        Q_Pedido->fieldByName(it.key()).setValue(it.value());
    // Remembers the new order as the destination for btnExportacaoClick. If several orders are
    // entered, each insert replaces the key and the last one is the target.
    pedido = valores.value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
}

void TF_DevolucaoMercadoriaAssistente::Q_PedidoBeforePost()
{
    // Copies the row into a PedidoDevolucao, lets ValidaPedidoDevolucao check and complete it,
    // writes the resolved keys back and refuses the post if the check failed. The user types
    // visible codes such as the table number; the internal keys stored in the order come from this
    // step.
    db::Query& q = *Q_Pedido;
    // An empty field reads as 0, which the validation data uses for "not informed".
    const auto num = [&q](const char* c) { return q.fieldByName(QLatin1String(c)).value().toLongLong(); };
    // The reverse of num: 0 clears the field to NULL, so that no key 0 reaches a foreign key
    // column. A value equal to the current one is not set again, which keeps an unchanged field
    // from being marked as edited: 7 over 7 does nothing, 0 over 7 clears it.
    const auto escreve = [&q](const char* c, qint64 v) {
        db::Field& f = q.fieldByName(QLatin1String(c));
        if (v == 0)
            f.clear();
        else if (f.value().toLongLong() != v)
            f.setValue(v);
    };
    TF_DevolucaoDigitacaoPedido* entrada = F_DevolucaoDigitacaoPedido;
    PedidoDevolucao p;
    p.pedido = num("SEQUENCIAL_PEDIDO");
    p.empresa = num("CODIGO_EMPRESA");
    p.codigoCliente = num("CODIGO_CLIENTE");
    p.representante = num("CODIGO_REPRESENTANTE");
    p.regiaoVenda = num("SEQUENCIAL_REGIAO_VENDA");
    p.secaoComercial = num("ID_SECAO_COMERCIAL");
    p.categoria = num("SEQUENCIAL_CATEGORIA_PEDIDO");
    p.codigoEquipeVenda = num("CODIGO_EQUIPE_VENDA");
    p.numeroTabela = num("NUMERO_TABELA");
    p.codigoCondicaoPagamento = num("CODIGO_CONDICAO_PAGAMENTO");
    p.especieCobranca = num("ID_ESPECIE_COBRANCA");
    // The entry window is reached through its global pointer and may not exist; the filter and
    // permissions then keep the defaults of PedidoDevolucao.
    if (entrada) {
        p.filtroDigitacao = entrada->vFiltro_digitacao_pedido;
        p.especiePagamentoCliente = entrada->especie_pagamento_cliente == 1;
        p.tabelaPrecoPesquisavel = entrada->tabelaPrecoPesquisavel();
        p.visualizarPedidos = entrada->visualizarPedidos();
    }
    // The insert flag separates a new order from an edited one. The call also fills fields of p
    // that were not set above, such as tabelaPreco and idEquipeVenda, so everything written back
    // must come after it.
    const bool ok = ValidaPedidoDevolucao(p, q.state() == db::DatasetState::Insert);
    q.fieldByName(QStringLiteral("FORMA_PEDIDO")).setValue(p.formaPedido.isEmpty() ? QVariant() : QVariant(p.formaPedido));
    escreve("SEQUENCIAL_REGIAO_VENDA", p.regiaoVenda);
    escreve("ID_EQUIPE_VENDA", p.idEquipeVenda);
    // The team's code and description are replaced only when a team was found; otherwise the typed
    // code stays visible for correction.
    if (p.idEquipeVenda != 0) {
        escreve("CODIGO_EQUIPE_VENDA", p.codigoEquipeVenda);
        q.fieldByName(QStringLiteral("DESCRICAO_EQUIPE_VENDA")).setValue(p.descricaoEquipeVenda);
    }
    escreve("SEQUENCIAL_TABELA_PRECO", p.tabelaPreco);
    escreve("SEQUENCIAL_CONDICAO_PAGAMENTO", p.condicaoPagamento);
    escreve("ID_SECAO_COMERCIAL", p.secaoComercial);
    // The values resolved so far are already on the row, so a refused post keeps them on screen.
    // The focus is set first because nothing after the abort runs; the abort is what stops the
    // post.
    if (!ok) {
        if (entrada && p.equipeRecusada)
            entrada->focaEquipeVenda();
        ui::abort();
    }
}

void TF_DevolucaoMercadoriaAssistente::btnExportacaoClick()
{
    const double devolvido = host_.sequencialPedidoDevolvido();
    // Type 1 with full extent moves every box without manual selection. In all other cases the
    // transfer window opens with both orders filled in and the user picks the boxes.
    const bool todas = tipo() == 1 && integral();
    // a full re-invoicing moves every box of the returned order to the new one, once asked
    if (todas
        && ui::messageDlg(QStringLiteral("Deseja exportar todas as caixas do pedido origem (%1) para o pedido destino (%2) gerado?")
                              .arg(qint64(devolvido))
                              .arg(qint64(pedido)),
                          ui::mtConfirmation, ui::mbYesNo)
               != ui::mrYes)
        return;
    // the moves run inside the return's transaction: cancelling the wizard takes them back
    edoc::TransferenciaExpedicao* t = edoc::exportacaoProdutosExpedidosCreation().create(this);
    // The window is destroyed when this method ends, on every path, so t must not be used beyond
    // it.
    ui::FormPtr<ui::Form> janela(t->form());
    t->setExecutandoDevolucao(true);
    // The origin is set before its exit step is run, and likewise the destination further down,
    // because that step works on the key already in place. The "all boxes" route depends on this
    // order: origin, destination, then the transfer.
    t->setPedidoOrigem(devolvido);
    if (todas)
        t->sairPedidoOrigem();
    t->setPedidoDestino(pedido);
    if (!todas) {
        janela->showModal();
        return;
    }
    // Here the window is driven by code instead of being shown modally: it takes in the
    // destination, is shown and hidden again, and then moves everything.
    t->sairPedidoDestino();
    t->mostrarEOcultar();
    t->transferirTodosOrigemDestino();
}

void TF_DevolucaoMercadoriaAssistente::btnExportacaoManualClick()
{
    // its rows are written inside the return's transaction
    ui::FormPtr<TF_DevolucaoExportacaoProdutosManual> f(ui::createForm<TF_DevolucaoExportacaoProdutosManual>(this));
    f->showModal();
}

// ---- receivable title (page 7)

void TF_DevolucaoMercadoriaAssistente::btnTituloReceberClick()
{
    TituloReceberNovoWindow* r = tituloReceberNovoCreation().create(this);
    ui::FormPtr<ui::Form> janela(&r->window());
    db::Query& lista = r->tituloReceber();
    lista.close();
    lista.paramByName(QStringLiteral("EMPRESA")).setValue(host_.empresa());
    lista.paramByName(QStringLiteral("CHAVE")).setValue(qint64(0));
    for (const char* p : {"ABERTO", "LIQUIDADO", "VENCIDO"})
        lista.paramByName(QLatin1String(p)).setValue(QStringLiteral("S"));
    lista.open();
    // Raised before the new title is started and lowered in depois, on failure too, so that a
    // title entered later outside the return is not taken for one of its own.
    titulo_devolucao = true;
    const auto depois = [this] {
        titulo_devolucao = false;
        paginas[7].proximo->setEnabled(true);
    };
    try {
        // Presses the window's "new" button from code, so the user goes straight to entering a
        // title rather than to the list.
        r->novo().click();
    } catch (...) {
        depois();
        throw;
    }
    depois();
}

// ---- refund payable title (pages 0, 9, 11)

void TF_DevolucaoMercadoriaAssistente::btnTituloPagar9Click() { tituloPagar(9); }

// Creates the payable title, links it to the return and sets the buttons of the calling page. Page
// 0 uses it for type 7, page 9 for type 6 and page 11 for type 1.
void TF_DevolucaoMercadoriaAssistente::tituloPagar(int pagina)
{
    if (pagina == 9)
        btnInstrucao9->setEnabled(false);
    // 0 means that no title exists. Starting from it makes an uninstalled module and an abandoned
    // entry end in the same way below.
    gerou_titulo = 0;
    if (!tituloPagarDevolucaoCreation().installed())
        ui::messageDlg(kNaoDisponivel.arg(QStringLiteral("Título a Pagar")), ui::mtInformation, ui::mbOK);
    else
        gerou_titulo = tituloPagarDevolucaoCreation().create(this, double(host_.empresa()), host_.fornecedorTituloPagar(),
                                                             host_.valorTituloPagar());
    // The link needs the return's id, which btnAtualizaPedidoClick stored on page 0. Like that
    // update it belongs to the wizard's transaction, so cancelling removes it.
    if (gerou_titulo != 0)
        frame::ConexaoPrincipal().exec(QStringLiteral("INSERT INTO TALMO_VEN.DEVOLUCAO_PEDIDO_PAGAR (ID_DEVOLUCAO_PEDIDO_PAGAR,"
                                      " ID_DEVOLUCAO_PEDIDO, SEQUENCIAL_TITULO_PAGAR)"
                                      " VALUES (NEXTVAL('TALMO_VEN.SQ_DEVOLUCAO_PEDIDO_PAGAR'), $1, $2)"),
                       {qint64(idDevolucao_), qint64(gerou_titulo)});
    const bool gerou = gerou_titulo != 0;
    Pagina& p = paginas[std::size_t(pagina)];
    if (pagina == 0) {
        // With title 501 created, page 0 shows "Concluir" and its back, cancel and update buttons
        // are locked, leaving conclusion as the way on. With 0 the caption is "Avançar", which
        // differs from kConcluir, so the next click tries to create the title again.
        p.proximo->setCaption(gerou ? kConcluir : QStringLiteral("&Avançar"));
        p.proximo->setEnabled(true);
        for (ui::Control* c : std::initializer_list<ui::Control*>{p.voltar, p.cancelar, btnAtualizaPedido})
            c->setEnabled(!gerou);
    } else if (pagina == 9) {
        p.voltar->setEnabled(!gerou);
        // Page 9 can be finished even if no title was created; the return then concludes without a
        // payable.
        p.proximo->setEnabled(true);
        paginas[0].cancelar->setEnabled(!gerou);
        btnAtualizaPedido->setEnabled(!gerou);
    } else {
        p.proximo->setCaption(gerou ? kConcluir : QStringLiteral("&Avançar"));
        p.proximo->setEnabled(true);
        p.voltar->setEnabled(!gerou);
        // Unlike page 0, page 11 still lets the user cancel after the title has been created, and
        // the rollback then undoes its link as well.
        p.cancelar->setEnabled(true);
    }
}

// ---- order for abatement (page 10)

namespace {

// Gives the representative of an order, used to limit the orders for abatement to those of the
// same representative as the returned one.
QVariant representanteDe(double pedido)
{
    return frame::BuscaValorCampo(QStringLiteral("TALMO_VEN.PEDIDO"), QStringLiteral("CODIGO_REPRESENTANTE"),
                                  QStringLiteral("SEQUENCIAL_PEDIDO"), QString(), qint64(pedido));
}

} // namespace

void TF_DevolucaoMercadoriaAssistente::btnPesquisaPedidoClick()
{
    // the customer's and representative's orders with open titles
    QString sql = Q_ValidaPedido->sqlText();
    // Without the key condition the same SELECT lists all the orders that would pass the check, so
    // the search and the validation cannot drift apart.
    sql.replace(QStringLiteral("\n   AND P.SEQUENCIAL_PEDIDO = :sequencial_pedido"), QString());
    // This query is never opened: it exists to hold the two remaining parameters, matched to the
    // shortened text, which the search receives together with the SQL.
    db::Query filtro;
    filtro.setSql(sql);
    filtro.paramByName(QStringLiteral("codigo_cliente")).setValue(qint64(host_.codigoClienteDevolucao()));
    filtro.paramByName(QStringLiteral("codigo_representante")).setValue(representanteDe(host_.sequencialPedidoDevolvido()));
    const QVariant escolhido = frame::F_PesquisaGlobal2->Open(sql, 1, 1, 1, frame::pgWordSearch, &filtro.params());
    if (db::isNull(escolhido))
        return;
    edtPedidoAbatimento->setText(QString::number(escolhido.toLongLong()));
    // The picked order is checked again by the exit handler, which is also what stores it and
    // enables the finishing button.
    edtPedidoAbatimentoExit();
}

void TF_DevolucaoMercadoriaAssistente::edtPedidoAbatimentoExit()
{
    const qint64 escolhido = edtPedidoAbatimento->text().trimmed().toLongLong();
    // Empty, non-numeric or zero text means that nothing was chosen, and the state of the page is
    // left as it was.
    if (escolhido <= 0)
        return;
    Q_ValidaPedido->close();
    Q_ValidaPedido->paramByName(QStringLiteral("codigo_cliente")).setValue(qint64(host_.codigoClienteDevolucao()));
    Q_ValidaPedido->paramByName(QStringLiteral("codigo_representante")).setValue(representanteDe(host_.sequencialPedidoDevolvido()));
    Q_ValidaPedido->paramByName(QStringLiteral("sequencial_pedido")).setValue(escolhido);
    Q_ValidaPedido->open();
    // A single row found means that the order is acceptable. Its key is then stored for the update
    // on page 0 and for the instruction; a refused order is not stored and the finishing button is
    // disabled, so the user cannot go on with it.
    const bool valido = !Q_ValidaPedido->isEmpty();
    Q_ValidaPedido->close();
    if (valido)
        sequencial_pedido_abatimento = double(escolhido);
    paginas[10].proximo->setEnabled(valido);
}

} // namespace finance
