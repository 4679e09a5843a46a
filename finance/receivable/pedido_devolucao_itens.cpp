/*
 * Loads, edits, checks and adds the items of an order that replaces returned goods.
 * PreparaItensPedidoDevolucao gives the grid query its select and its cached update and delete
 * statements, while new rows are inserted directly by AdicionaItensDevolvidos and
 * SubstituiPorComposicao. ValidaItemPedidoDevolucao checks an edited row against the header values
 * in CabecalhoItensPedido and fills in its price columns before the row is stored. The grid shows
 * units as UN and KG but the table stores U and P, so a row has to pass through that check before
 * its update is applied.
 */
#include "finance/receivable/pedido_devolucao_itens.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/messages.h"

namespace finance {

namespace {

// The statements run here and the nested blocks share this connection, so a block that is not
// committed covers the inserts made inside it.
db::Connection& piConexao() { return frame::ConexaoPrincipal(); }

// A column of a dataset that may lack it (the return window's items): null when absent.
QVariant piColuna(const db::Dataset& ds, const char* nome)
{
    const db::Field* f = ds.findField(QLatin1String(nome));
    return f ? f->value() : QVariant();
}

// A null or absent column becomes 0, which the header values use for none.
qint64 piInteiro(const db::Dataset& ds, const char* nome) { return piColuna(ds, nome).toLongLong(); }

// Prices are compared in cents, so digits past the second decimal do not decide a refusal by
// themselves.
db::Decimal piCentavos(const db::Decimal& d) { return d.rounded(2); }

// Sends a zero key to the database as NULL.
QVariant piNuloSeZero(qint64 v) { return v == 0 ? QVariant() : QVariant(v); }

const QString piSqlItens = QStringLiteral(
    "SELECT /*PRG #5122*/ I.SEQUENCIAL_ITEM_PEDIDO, I.SEQUENCIAL_PRODUTO, I.SEQUENCIAL_PEDIDO,\n"
    "       I.QUANTIDADE, I.VALOR_UNITARIO, I.VALOR_UNITARIO_TABELA, I.ACRESCIMO_FINANCEIRO, I.DESCONTO,\n"
    "       I.DATA_VALIDADE, I.MODO_EMBARQUE, I.PRECO_CUSTO, I.EXPEDIDO EXPEDIDO_ITEM, I.ROTULO,\n"
    "       I.QUANTIDADE_FATURAMENTO, I.UNIDADE_MEDIDA_FATURAMENTO, I.VALOR_UNITARIO_FATURAMENTO,\n"
    "       I.PESO_MINIMO_NEGOCIADO, I.VALOR_UNITARIO_MINIMO,\n"
    "       CAST(DECODE(I.TIPO_UNIDADE_MEDIDA, 'U', 'UN', 'P', 'KG', I.TIPO_UNIDADE_MEDIDA) AS VARCHAR(2)) TIPO_UNIDADE_MEDIDA,\n"
    "       DECODE(I.TIPO_UNIDADE_MEDIDA, 'U', 'UNIDADE', 'QUILOS') DESC_UNIDADE,\n"
    "       P.CODIGO_PRODUTO, P.DESCRICAO NOME, P.SEQUENCIAL_LINHA, P.PESO_BRUTO,\n"
    "       TALMO_FIS.ARREDONDA_PAR(DECODE(I.TIPO_UNIDADE_MEDIDA, 'U', I.QUANTIDADE * P.PESO_BRUTO * I.VALOR_UNITARIO,\n"
    "                                      I.QUANTIDADE * I.VALOR_UNITARIO), 2) VALOR_TOTAL,\n"
    "       TALMO_FIS.ARREDONDA_PAR(SUM(DECODE(I.TIPO_UNIDADE_MEDIDA, 'U', I.QUANTIDADE * P.PESO_BRUTO * I.VALOR_UNITARIO,\n"
    "                                          I.QUANTIDADE * I.VALOR_UNITARIO)) OVER (), 2) VALOR_TOTAL_GERAL,\n"
    "       I.VALOR_UNITARIO_US - I.ACRESCIMO_FINANCEIRO * I.QUANTIDADE VALOR_TOTAL_US,\n"
    "       (SELECT COUNT(*) FROM TALMO_VEN.ITEM_PEDIDO_LOTE L\n"
    "         WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO\n"
    "           AND L.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO) EXPEDIDO\n"
    "  FROM TALMO_VEN.ITEM_PEDIDO I\n"
    "  JOIN TALMO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
    "   AND I.SEQUENCIAL_ITEM_PEDIDO > 0\n"
    " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO");

// TIPO_UNIDADE_MEDIDA is stored just as the field holds it, so the field must already be back to U
// or P. The product is not among the columns set: changing it in the grid is not saved by this
// statement.
const QString piSqlAlteraItem = QStringLiteral(
    "UPDATE /*PRG #5122*/ TALMO_VEN.ITEM_PEDIDO SET\n"
    "  QUANTIDADE = :QUANTIDADE,\n"
    "  VALOR_UNITARIO = :VALOR_UNITARIO,\n"
    "  VALOR_UNITARIO_TABELA = :VALOR_UNITARIO_TABELA,\n"
    "  PRECO_CUSTO = :PRECO_CUSTO,\n"
    "  TIPO_UNIDADE_MEDIDA = :TIPO_UNIDADE_MEDIDA,\n"
    "  VALOR_UNITARIO_FATURAMENTO = :VALOR_UNITARIO_FATURAMENTO,\n"
    "  UNIDADE_MEDIDA_FATURAMENTO = :UNIDADE_MEDIDA_FATURAMENTO,\n"
    "  QUANTIDADE_FATURAMENTO = :QUANTIDADE_FATURAMENTO,\n"
    "  PESO_MINIMO_NEGOCIADO = :PESO_MINIMO_NEGOCIADO,\n"
    "  VALOR_UNITARIO_MINIMO = :VALOR_UNITARIO_MINIMO\n"
    "WHERE SEQUENCIAL_ITEM_PEDIDO = :OLD_SEQUENCIAL_ITEM_PEDIDO");

const QString piSqlExcluiItem = QStringLiteral(
    "DELETE /*PRG #5122*/ FROM TALMO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = :OLD_SEQUENCIAL_ITEM_PEDIDO");

// Null when the product has no row; the answer is copied into the new item.
QVariant piPermiteCarregarProducaoDia(const QVariant& produto)
{
    const db::Result r = piConexao().exec(
        QStringLiteral("SELECT permite_carregar_producao_dia FROM talmo_ven.produto WHERE sequencial_produto = $1"), {produto});
    return r.rowCount() ? r.value(0, 0) : QVariant();
}

// The order's item of the product; a look-up that fails counts as none.
bool piPedidoTemProduto(qint64 pedido, const QVariant& produto)
{
    // In PostgreSQL a failed statement blocks the rest of its transaction until a rollback to a
    // savepoint, so this look-up gets its own savepoint inside the caller's transaction. The
    // release is reached when the query succeeds.
    db::Savepoint ponto(piConexao(), "item_do_produto", db::Savepoint::When::InTransaction);
    try {
        const db::Result r = piConexao().exec(QStringLiteral("SELECT sequencial_item_pedido FROM talmo_ven.item_pedido"
                                                           " WHERE sequencial_produto = $1 AND sequencial_pedido = $2 LIMIT 1"),
                                            {produto, pedido});
        ponto.release();
        return r.rowCount() > 0;
    } catch (const db::DatabaseError&) {
        return false;
    }
}

// Answers false so that a check can show its message and refuse in one return statement.
bool piRecusa(const QString& texto, ui::MsgKind tipo)
{
    ui::messageDlg(texto, tipo, ui::mbOK);
    return false;
}

// piso is the lowest price that would have been accepted, shown with two decimals.
bool piRecusaPreco(const db::Decimal& piso)
{
    return piRecusa(QStringLiteral("Valor unitário não pode ser menor que %1 !").arg(piso.format(QStringLiteral("0.00"))),
                  ui::mtWarning);
}

// Step 5: the unit value against the price lists; sets the table and minimum values and the negotiated weight.
// precoMinimo answers the lists' minimum price.
bool piRegrasTabelaPreco(db::Dataset& item, const CabecalhoItensPedido& c, const QString& unidade, db::Decimal& precoMinimo)
{
    db::Connection& cx = piConexao();
    // Starts as the order's own payment condition. For price tables of type CA or CO the
    // configured condicao_pagamento_vista takes its place, unless that is null or zero.
    qint64 condicao = c.condicaoPagamento;
    const db::Result cfg = cx.exec(QStringLiteral("SELECT t.tipo_preco, k.condicao_pagamento_vista FROM talmo_ven.tabela_preco t"
                                                  " CROSS JOIN talmo.config_talmo k WHERE t.sequencial_tabela_preco = $1"),
                                   {c.tabelaPreco});
    if (cfg.rowCount()) {
        const QString tipo = cfg.value(0, 0).toString();
        if ((tipo == QLatin1String("CA") || tipo == QLatin1String("CO")) && !cfg.isNull(0, 1) && cfg.value(0, 1).toLongLong() != 0)
            condicao = cfg.value(0, 1).toLongLong();
    }
    const db::Decimal quantidade = item.fieldByName(QStringLiteral("QUANTIDADE")).asDecimal();
    // The price routine takes a weight. With P the quantity already is one; otherwise it is
    // multiplied by the gross weight, so 10 units of 2.5 kg ask for the price of 25 kg. unidade
    // must therefore be the stored code, not the KG shown in the grid.
    const db::Decimal peso = unidade == QLatin1String("P") ? quantidade
                                                           : quantidade * item.fieldByName(QStringLiteral("PESO_BRUTO")).asDecimal();
    const db::Result r = cx.exec(
        QStringLiteral("SELECT preco_minimo, tabela_preco_base, sequencial_produto_base, numero_tabela_base, preco_base,"
                       " preco_liberado, preco_promocao, peso_minimo_negociado"
                       " FROM pkg_tabela_preco.ppl_tabela_preco($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)"),
        {c.tabelaPreco, piInteiro(item, "SEQUENCIAL_PRODUTO"), c.empresa, c.cliente, piNuloSeZero(condicao), c.emissao,
         c.sequencialLinha, c.regiaoVenda, c.representante, c.especieCobranca, c.secaoComercial,
         QVariant::fromValue(peso)});
    // With no price row the item passes, its table values are left as they were and precoMinimo
    // keeps what the caller put in it.
    if (r.rowCount() == 0)
        return true;
    // A column without a decimal value falls back to a default Decimal.
    auto valor = [&r](int col) {
        db::Decimal d;
        return r.decimalValue(0, col, d) ? d : db::Decimal();
    };
    precoMinimo = valor(0);
    const db::Decimal unitario = piCentavos(item.fieldByName(QStringLiteral("VALOR_UNITARIO")).asDecimal());
    // A price table with a base table is checked against the base prices, and the product must
    // exist there; without one the floor is the minimum price.
    if (!valor(1).isZero()) {
        if (r.isNull(0, 2))
            return piRecusa(QStringLiteral("O Produto ") + item.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString()
                              + QStringLiteral(" não está informado na Tabela Base ") + r.value(0, 3).toString()
                              + QStringLiteral(" .Verifique!"),
                          ui::mtWarning);
        const db::Decimal base = valor(4), liberado = valor(5), promocao = valor(6);
        // A unit value below the base price can still pass. A released price above zero becomes
        // the floor and the promotion is not looked at; without it a promotion price is the floor,
        // and without either the base price is. With base 10.00 and released 8.00, 8.50 passes and
        // 7.90 is refused. With nothing released and a promotion of 9.00, 8.50 is refused.
        if (piCentavos(base) > unitario) {
            if (liberado.sign() > 0) {
                if (piCentavos(liberado) > unitario)
                    return piRecusaPreco(liberado);
            } else if (piCentavos(promocao).sign() <= 0) {
                return piRecusaPreco(base);
            } else if (unitario < piCentavos(promocao)) {
                return piRecusaPreco(piCentavos(promocao));
            }
        }
    } else if (piCentavos(precoMinimo) > unitario) {
        return piRecusaPreco(precoMinimo);
    }
    // Written after the checks, so a refused price leaves these columns alone. Both take the
    // minimum price even when the floor came from the base table; the caller may still replace the
    // first one.
    item.fieldByName(QStringLiteral("VALOR_UNITARIO_TABELA")).setAsDecimal(precoMinimo);
    item.fieldByName(QStringLiteral("VALOR_UNITARIO_MINIMO")).setAsDecimal(precoMinimo);
    item.fieldByName(QStringLiteral("PESO_MINIMO_NEGOCIADO")).setAsDecimal(valor(7));
    return true;
}

} // namespace

// Reads the header from the order's row; missing or null keys become 0 and a missing date becomes
// an invalid QDateTime. The line, the item limit, the return type and the price-check switch are
// not read from the row, so a caller that needs them must set them afterwards.
CabecalhoItensPedido CabecalhoItensDoPedido(const db::Dataset& pedido)
{
    CabecalhoItensPedido c;
    c.pedido = piInteiro(pedido, "SEQUENCIAL_PEDIDO");
    c.empresa = piInteiro(pedido, "CODIGO_EMPRESA");
    c.cliente = piInteiro(pedido, "CODIGO_CLIENTE");
    c.tabelaPreco = piInteiro(pedido, "SEQUENCIAL_TABELA_PRECO");
    c.condicaoPagamento = piInteiro(pedido, "SEQUENCIAL_CONDICAO_PAGAMENTO");
    c.emissao = piColuna(pedido, "DATA_EMISSAO").toDateTime();
    c.regiaoVenda = piInteiro(pedido, "SEQUENCIAL_REGIAO_VENDA");
    c.representante = piInteiro(pedido, "CODIGO_REPRESENTANTE");
    c.especieCobranca = piInteiro(pedido, "ID_ESPECIE_COBRANCA");
    c.secaoComercial = piInteiro(pedido, "ID_SECAO_COMERCIAL");
    return c;
}

// Edits and deletions wait in the cache until they are applied. The insert statement is left empty
// because new items do not go through the grid. itens keeps a pointer to atualizacao, which must
// live as long as the query uses it.
void PreparaItensPedidoDevolucao(db::Query& itens, db::UpdateSql& atualizacao)
{
    itens.setSql(piSqlItens);
    itens.setCachedUpdates(true);
    atualizacao.insertSql.clear();
    atualizacao.modifySql = QStringList{piSqlAlteraItem};
    atualizacao.deleteSql = QStringList{piSqlExcluiItem};
    itens.updateObject = &atualizacao;
}

// Sets the display format alone; the values used in the checks keep their own decimals.
void FormataItensPedidoDevolucao(db::Dataset& itens)
{
    for (const char* nome : {"VALOR_TOTAL", "DESCONTO"})
        itens.fieldByName(QLatin1String(nome)).displayFormat = QStringLiteral("#,###,###,##0.00");
    for (const char* nome : {"VALOR_UNITARIO", "VALOR_TOTAL_GERAL", "PRECO_CUSTO", "QUANTIDADE", "VALOR_UNITARIO_FATURAMENTO",
                             "QUANTIDADE_FATURAMENTO"})
        itens.fieldByName(QLatin1String(nome)).displayFormat = QStringLiteral("###,##0.00");
}

// Repeats the line formula of the select for values not yet stored, and accepts both the shown and
// the stored unit codes. 4 units of 2.5 kg at 7.35 give 73.50; 4 kg at 7.35 give 29.40.
db::Decimal ValorTotalItem(const QString& unidade, const db::Decimal& quantidade, const db::Decimal& pesoBruto,
                           const db::Decimal& unitario)
{
    const bool porUnidade = unidade == QLatin1String("UN") || unidade == QLatin1String("U");
    return (porUnidade ? quantidade * pesoBruto * unitario : quantidade * unitario).rounded(2);
}

// Answers the codes as the grid shows them, which ValidaItemPedidoDevolucao later turns into P or
// U. Case does not matter, and a key outside the list gives an empty string.
QString UnidadePorTecla(QChar tecla)
{
    switch (tecla.toUpper().unicode()) {
    case 'G':
    case 'K':
    case 'P':
        return QStringLiteral("KG");
    case 'N':
    case 'U':
        return QStringLiteral("UN");
    default:
        return {};
    }
}

// The existence test is part of the insert, so calling this again for the same pair adds no row.
void VinculaPedidoRefaturado(qint64 idDevolucaoPedido, qint64 pedido)
{
    // once per return and order: the header is posted again each time items are added
    piConexao().exec(QStringLiteral("INSERT INTO talmo_ven.devolucao_pedido_refaturado (id_devolucao_pedido_refaturado,"
                                    " id_devolucao_pedido, sequencial_pedido)"
                                    " SELECT nextval('talmo_ven.sq_devolucao_pedido_refaturado'), $1::bigint, $2::bigint"
                                    " WHERE NOT EXISTS (SELECT 1 FROM talmo_ven.devolucao_pedido_refaturado"
                                    " WHERE id_devolucao_pedido = $1 AND sequencial_pedido = $2)"),
                     {idDevolucaoPedido, pedido});
}

// Copies the returned goods into the order and answers how many items were inserted. The block is
// committed after the last row, so an exception midway leaves it uncommitted. The loop moves the
// dataset's cursor and ends past its last row.
int AdicionaItensDevolvidos(qint64 pedido, db::Dataset& devolvidos, int tipoDevolucao)
{
    db::NestedTransaction bloco(piConexao(), "adiciona_itens");
    int inseridos = 0;
    for (devolvidos.first(); !devolvidos.eof(); devolvidos.next()) {
        const QVariant produto = piColuna(devolvidos, "SEQUENCIAL_PRODUTO");
        const QVariant permite = piPermiteCarregarProducaoDia(produto);
        // Also sees the items inserted earlier in this loop, so a product that appears twice in
        // the return enters once, with the values of its first row.
        if (piPedidoTemProduto(pedido, produto))
            continue;
        const QVariant unidade = piColuna(devolvidos, "TIPO_UNIDADE_MEDIDA");
        // This dataset is compared with the stored code U. For 5 boxes weighing 120, a U item
        // takes 5 and an item in another unit takes 120.
        const QVariant quantidade = unidade.toString() == QLatin1String("U") ? piColuna(devolvidos, "QUANTIDADE_CAIXAS")
                                                                              : piColuna(devolvidos, "QUANTIDADE");
        // Without a billing unit the unit value starts at 0.
        const QVariant unitario = piColuna(devolvidos, "UNIDADE_MEDIDA_FATURAMENTO").toString().isEmpty()
                                      ? QVariant(0)
                                      : piColuna(devolvidos, "VALOR_UNITARIO");
        // Return type 1 carries the table value over from the return, and
        // ValidaItemPedidoDevolucao keeps it. Other types start with null.
        const QVariant tabela = tipoDevolucao == 1 ? piColuna(devolvidos, "VALOR_UNITARIO_TABELA") : QVariant();
        piConexao().exec(
            QStringLiteral("INSERT INTO TALMO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO,"
                           " QUANTIDADE, VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE, PERMITE_CARREGAR_PRODUCAO_DIA,"
                           " EXPEDIDO, UNIDADE_MEDIDA_FATURAMENTO, VALOR_UNITARIO_FATURAMENTO, QUANTIDADE_FATURAMENTO,"
                           " VALOR_UNITARIO_TABELA)"
                           " VALUES (nextval('TALMO_VEN.SQ_ITEM_PEDIDO'), $1, $2, $3, $4, $5, 'B', $6, 1, $7, $8, $9, $10)"),
            {pedido, produto, quantidade, unitario, unidade, permite, piColuna(devolvidos, "UNIDADE_MEDIDA_FATURAMENTO"),
             piColuna(devolvidos, "VALOR_UNITARIO_FATURAMENTO"), piColuna(devolvidos, "QUANTIDADE_FATURAMENTO"), tabela});
        ++inseridos;
    }
    bloco.commit();
    return inseridos;
}

// Replaces the item under the cursor with the components of its product. These enter with quantity
// and unit value 0, to be filled in by editing; an empty tipoUnidade is stored as null. A product
// without components is refused before anything is deleted.
bool SubstituiPorComposicao(db::Query& itens, const QString& tipoUnidade)
{
    // Read first, because the inserts need the order's key after the row has been deleted from the
    // dataset.
    const qint64 pedido = piInteiro(itens, "SEQUENCIAL_PEDIDO");
    const db::Result filhos = piConexao().exec(
        QStringLiteral("SELECT C.SEQUENCIAL_PRODUTO_FILHO, C.QUANTIDADE, P.PERMITE_CARREGAR_PRODUCAO_DIA"
                       "  FROM TALMO_VEN.COMPOSICAO C LEFT JOIN TALMO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO_FILHO"
                       " WHERE C.SEQUENCIAL_PRODUTO = $1 ORDER BY C.SEQUENCIAL_PRODUTO_FILHO"),
        {piInteiro(itens, "SEQUENCIAL_PRODUTO")});
    if (filhos.rowCount() == 0)
        return piRecusa(QStringLiteral("Este produto não possui composição!"), ui::mtInformation);
    // The deletion and the inserts share one block, so the original item is not lost when a
    // component fails to insert.
    db::NestedTransaction bloco(piConexao(), "composicao_item");
    try {
        itens.del();
        itens.applyUpdates();
        for (int i = 0; i < filhos.rowCount(); ++i)
            piConexao().exec(
                QStringLiteral("INSERT INTO TALMO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO,"
                               " QUANTIDADE, VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE, PERMITE_CARREGAR_PRODUCAO_DIA)"
                               " VALUES (nextval('TALMO_VEN.SQ_ITEM_PEDIDO'), $1, $2, 0, 0, $3, 'B', $4)"),
                {pedido, filhos.value(i, 0), tipoUnidade.isEmpty() ? QVariant() : QVariant(tipoUnidade), filhos.value(i, 2)});
        bloco.commit();
    } catch (...) {
        // Drops the pending deletion from the cache before the exception goes on to the caller.
        itens.cancelUpdates();
        throw;
    }
    // The cached changes are confirmed after the block has been committed; done earlier, a failed
    // insert could no longer be undone in the grid.
    itens.commitUpdates();
    return true;
}

// Checks the item limit, then the price list, then the price, and last settles the table value.
// The first refusal shows its message and answers false.
bool ValidaItemPedidoDevolucao(db::Dataset& item, const CabecalhoItensPedido& c)
{
    // the unit stored for the one shown; written once the item passes, so a refusal leaves the grid as it was
    db::Field& campoUnidade = item.fieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA"));
    QString unidade = campoUnidade.asString();
    if (unidade == QLatin1String("KG"))
        unidade = QStringLiteral("P");
    else if (unidade == QLatin1String("UN"))
        unidade = QStringLiteral("U");
    // Each accepting return goes through here, so the stored unit code is written in one place,
    // and the field is not touched when it already holds that code.
    auto passa = [&] {
        if (unidade != campoUnidade.asString())
            campoUnidade.setValue(unidade);
        return true;
    };

    // A new item has no key yet and reads as 0, so the count below takes in all the stored ones.
    // With a limit of 10 and 10 stored, a new item is refused, while editing one of the ten counts
    // 9 and passes. A limit of 0 or less turns the check off.
    const qint64 chave = piInteiro(item, "SEQUENCIAL_ITEM_PEDIDO");
    if (c.limiteItens > 0) {
        // the items stored besides this one: an order at its limit takes no new item, an item kept is counted once
        const db::Result n = piConexao().exec(QStringLiteral("SELECT COUNT(*) FROM talmo_ven.item_pedido"
                                                           " WHERE sequencial_pedido = $1 AND sequencial_item_pedido <> $2"),
                                            {c.pedido, chave});
        if (n.value(0, 0).toLongLong() >= c.limiteItens)
            return piRecusa(QStringLiteral("Quantidade de itens maior que a quantidade permitida."), ui::mtWarning);
    }

    const qint64 produto = piInteiro(item, "SEQUENCIAL_PRODUTO");
    // Required even when the price check is switched off: the product needs a row in the order's
    // own price table.
    if (piConexao()
            .exec(QStringLiteral("SELECT 1 FROM talmo_ven.item_preco WHERE sequencial_produto = $1"
                                 " AND sequencial_tabela_preco = $2 LIMIT 1"),
                  {produto, c.tabelaPreco})
            .rowCount()
        == 0)
        return piRecusa(QStringLiteral("Este produto não pertence à esta tabela! "), ui::mtError);

    // Taken before the price rules run, since they overwrite this field with the minimum price.
    const QVariant tabelaMantida = item.fieldByName(QStringLiteral("VALOR_UNITARIO_TABELA")).value();
    db::Decimal precoMinimo;
    if (c.validaTabelaPreco && !piRegrasTabelaPreco(item, c, unidade, precoMinimo))
        return false;

    db::Field& tabela = item.fieldByName(QStringLiteral("VALOR_UNITARIO_TABELA"));
    // A type 1 return goes through the price check but keeps the table value it arrived with.
    if (c.tipoDevolucao == 1) {
        tabela.setValue(tabelaMantida);
        return passa();
    }
    const db::Result comissao = piConexao().exec(
        QStringLiteral("SELECT t.composicao FROM talmo_fin.representante r JOIN talmo_fin.tipo_comissao t"
                       " ON t.sequencial_tipo_comissao = r.sequencial_tipo_comissao WHERE r.codigo_representante = $1"),
        {c.representante});
    // The table value is worked out again for representatives whose commission type has composicao
    // O; for the others the field stays as the price step left it.
    if (comissao.rowCount() == 0 || comissao.value(0, 0).toString() != QLatin1String("O"))
        return passa();
    // With the setting at T the database function gives the table value, using the order's own
    // payment condition and not the one substituted for CA and CO tables. With another setting the
    // minimum price from the price step is used.
    if (frame::ValorConfiguracao(QStringLiteral("valor_unitario_tabela_preco")).toString() == QLatin1String("T")) {
        const db::Result v = piConexao().exec(
            QStringLiteral("SELECT pkg_tabela_preco.valor_unitario_tabela($1, $2, $3, $4, $5, $6) AS valor_tabela"),
            {c.tabelaPreco, produto, c.sequencialLinha, piNuloSeZero(c.condicaoPagamento), c.cliente, c.regiaoVenda});
        tabela.setValue(v.value(0, 0));
    } else {
        tabela.setAsDecimal(precoMinimo);
    }
    return passa();
}

} // namespace finance
