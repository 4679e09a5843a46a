// The delivery receipts and the stub list of the selected notes (both managers).
#include "edoc/control/tf_edoc_base.h"
#include "edoc/dialogs/tf_edoc_impressao_comprovantes.h"
#include "edoc/printing/comprovante_entrega.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/log_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/report/document.h"
#include "platform/ui/abort.h"
#include "platform/ui/check_box.h"
#include <map>

namespace edoc {

namespace consultas_comprovante {

// Reads a column as trimmed text and answers an empty string when the result set has no such
// column. imprimeComprovante depends on that second case: its totals query selects fewer columns
// than a receipt line has, yet goes through the same line reader as the items query.
QString texto(db::Query& q, const char* nome)
{
    db::Field* f = q.findField(QLatin1String(nome));
    return f ? f->asString().trimmed() : QString();
}

// A missing column and a null value both become a default Decimal, so the callers can multiply and
// add line after line without testing for null first.
db::Decimal decimal(db::Query& q, const char* nome)
{
    db::Field* f = q.findField(QLatin1String(nome));
    return f && !f->isNull() ? f->asDecimal() : db::Decimal();
}

// The note's head: issuer, client, order, shipment and the commercial conditions (an automatic invoicing
// takes them from the order and its shipment; a manual one from the order when it has one, else from the
// note and its title, and shows no driver).
const char* const kCabecalho = R"sql(
        SELECT N.ID_NOTA_FISCAL,
               N.ESPECIE || ' ' || N.SERIE || '/' || N.NUMERO_DOCUMENTO DOCUMENTO,
               E.RAZAO_SOCIAL EMITENTE,
               E.CGC EMITENTE_CNPJ,
               EN.CODIGO_ENTIDADE || ' - ' || EN.NOME CLIENTE,
               EN.NOME NOME_CLIENTE,
               EN.FANTASIA,
               EN.CPF_CNPJ,
               TRIM(COALESCE(EN.ENDERECO, '') || ', ' || COALESCE(EN.NUMERO, '') || ' ' || COALESCE(EN.BAIRRO, '')
                    || ' - ' || COALESCE(EN.CIDADE, '') || '/' || COALESCE(EN.UF, '')) ENDERECO,
               COALESCE((SELECT STRING_AGG(T.TELEFONE, ' / ' ORDER BY T.ID_ENTIDADE_TELEFONE)
                           FROM TALMO_VEN.ENTIDADE_TELEFONE T
                          WHERE T.ID_ENTIDADE = EN.ID_ENTIDADE
                            AND T.TIPO IN ('PR', 'CO')),
                        TRIM(COALESCE(EN.TELEFONE, '') || ' ' || COALESCE(EN.CELULAR, ''))) TELEFONES,
               TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') EMISSAO,
               P.NUMERO_PEDIDO PEDIDO,
               CP.DESCRICAO CATEGORIA,
               COALESCE(RP.RAZAO_SOCIAL, CASE WHEN S.ORIGEM = 'M' THEN COALESCE(RS.RAZAO_SOCIAL, RT.RAZAO_SOCIAL) END) AGENTE,
               P.ORDEM_CARREGAMENTO,
               CASE WHEN COALESCE(S.ORIGEM, 'A') = 'M' THEN NULL ELSE MO.NOME END MOTORISTA,
               R.SEQUENCIAL_ROMANEIO ROMANEIO,
               EQ.NUMERO_PLACA PLACA,
               COALESCE(ECP.DESCRICAO, CASE WHEN S.ORIGEM = 'M' THEN ECS.DESCRICAO END) COBRANCA,
               COALESCE(P.CONDICAO_PAGAMENTO, CASE WHEN S.ORIGEM = 'M' THEN S.CONDICAO_PAGAMENTO END) CONDICAO
          FROM TALMO_NFE.NOTA_FISCAL N
          JOIN TALMO_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
          JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
          LEFT JOIN TALMO_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = COALESCE(S.ID_ENTIDADE, N.ID_ENTIDADE_DEST)
          LEFT JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
          LEFT JOIN TALMO_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = P.CATEGORIA
          LEFT JOIN TALMO_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE
          LEFT JOIN TALMO_FIN.REPRESENTANTE RS ON RS.CODIGO_REPRESENTANTE = S.CODIGO_REPRESENTANTE
          LEFT JOIN TALMO_FIN.REPRESENTANTE RT
                 ON RT.CODIGO_REPRESENTANTE = (SELECT MIN(TR.CODIGO_REPRESENTANTE)
                                                 FROM TALMO_FIN.TITULO_RECEBER TR
                                                WHERE TR.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA)
          LEFT JOIN TALMO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = COALESCE(P.SEQUENCIAL_ROMANEIO, S.SEQUENCIAL_ROMANEIO)
          LEFT JOIN TALMO_RH.FUNCIONARIO MO ON MO.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA
          LEFT JOIN TALMO_FRO.EQUIPAMENTO EQ ON EQ.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO
          LEFT JOIN TALMO_FIN.ESPECIE_COBRANCA ECP ON ECP.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA
          LEFT JOIN TALMO_FIN.ESPECIE_COBRANCA ECS ON ECS.ID_ESPECIE_COBRANCA = S.ID_ESPECIE_COBRANCA
         WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
        )sql";

} // namespace consultas_comprovante

using namespace consultas_comprovante;

// Reads the flag from the category of the order behind the note. The joins are inner, so a note
// without an order, or whose order has no category, finds no row and gets 0, the same answer as a
// category whose flag is null. btnComprovanteClick refuses a note only on 0.
int TF_eDoc_Base::geraDocSemValidadeFiscal(double id_nota_fiscal)
{
    db::Query q(QStringLiteral("Q_GeraDocSemValidadeFiscal"));
    q.setSql(db::sqlLines(uR"sql(
        SELECT COALESCE(CP.GERA_DOC_SEM_VALIDADE_FISCAL, 0) GERA_DOC_SEM_VALIDADE_FISCAL
          FROM TALMO_MAT.NOTA_SAIDA S
          JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
          JOIN TALMO_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = P.CATEGORIA
         WHERE S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
        )sql"));
    // The id comes in as a double and is cut to a whole number for binding; a double holds whole
    // numbers exactly up to 2 to the 53rd power.
    q.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(qint64(id_nota_fiscal));
    q.open();
    return q.isEmpty() ? 0 : int(q.field(0).asInteger());
}

// Runs in three steps: selecionarNFe fills list 1 from the active tab, the loop splits the notes
// into refused and accepted, and the dialog decides which of the two reports come out. The reports
// take their notes from different places, the receipts from list 1 and the stub list from the rows
// of Q_NFeSelecionada_, so both have to describe the same notes before the dialog opens.
void TF_eDoc_Base::btnComprovanteClick()
{
    db::Query& selecao = *selecionarNFe();
    // The rest of the method needs at least one row and counts on abort() not returning here.
    if (!selecao.active() || selecao.isEmpty()) {
        frame::aviso(QStringLiteral("Nenhum Documento Selecionado para Impressão do Comprovante!"));
        ui::abort();
    }
    QStringList recusadas;
    QList<qint64> aceitas;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const QString situacao = texto(selecao, "SITUACAO");
        const qint64 id = selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger();
        // A note is refused only when all the conditions hold: its situation is neither A nor C,
        // its emission form is 1 ("Normal" in the mode list) and its order category does not have
        // the flag. A note in another situation but with form 5 is therefore accepted. The flag
        // comes last because it costs a query, which the cheaper tests spare for most outcomes.
        if (situacao != QLatin1String("A") && situacao != QLatin1String("C") && texto(selecao, "FORMA_EMISSAO") == QLatin1String("1")
            && geraDocSemValidadeFiscal(double(id)) == 0)
            recusadas << texto(selecao, "NUMERO_DOCUMENTO");
        else
            aceitas << id;
    }
    if (!recusadas.isEmpty()) {
        frame::aviso(QStringLiteral("Os Documentos ") + recusadas.join(QStringLiteral(", "))
                     + QStringLiteral(" não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!\r"
                                      "OS outros Documentos Selecionados foram impressos!"));
        // The others go on, as the warning says.
        if (aceitas.isEmpty())
            ui::abort();
        // List 1 still holds the refused notes and imprimeComprovante reads it directly, so it is
        // rebuilt from the accepted ids. The selection is then reopened, since
        // imprimeRelacaoCanhotos walks its rows and not the list. When nothing was refused, both
        // stay as selecionarNFe left them.
        frame::LimpaClausulaIn(1);
        frame::InsereClausulaIn(1, aceitas);
        selecao.close();
        selecao.open();
    }
    // imprimeComprovante adds order numbers to list 13 without emptying it, so leftovers from an
    // earlier run would bring foreign orders into the traceability pages.
    frame::LimpaClausulaIn(13);
    TF_eDoc_Impressao_Comprovantes dialogo(this);
    if (dialogo.showModal() != ui::mrOk)
        return;
    // The 13 passed here is the number of item lines in a block, not the key of list 13. The
    // receipts have to come before the stub list: the latter refills list 13 with note ids, which
    // the traceability query would then take for order numbers.
    if (dialogo.cbxComprovanteEntrega->checked())
        imprimeComprovante(13, dialogo.vVisualiza);
    if (dialogo.cbxRelacaoCanhotos->checked())
        imprimeRelacaoCanhotos(dialogo.vVisualiza);
}

// Builds one BlocoComprovante for each group of up to linhas items of each note in list 1, then
// hands them all to a single report. A first query works out the blocks, and four more are run
// again for every block to fill in its header, lines, totals and titles. Along the way the orders
// of the notes are gathered in list 13 for the traceability query.
void TF_eDoc_Base::imprimeComprovante(int linhas, bool Visualiza)
{
    db::Query quebra(QStringLiteral("Q_ComprovanteQuebra"));
    // The inner query numbers the items of each note from 1, and DISTINCT reduces them to one row
    // per block. With 13 lines a note of 14 items gives blocks 1 and 2: block 2 starts at 2 * 13 -
    // 12 = 14 and ends at 26, and the last block is CEIL(14 / 13.0) = 2. The cast to NUMERIC
    // matters, because a whole-number division would make 14 / 13 equal 1 and put item 14 in block
    // 1.
    quebra.setSql(db::sqlLines(uR"sql(
        SELECT Q.ID_NOTA_FISCAL,
               Q.BLOCO,
               Q.ULTIMO_BLOCO,
               Q.BLOCO * :LINHAS - (:LINHAS - 1) INICIO,
               Q.BLOCO * :LINHAS FIM,
               S.SEQUENCIAL_PEDIDO,
               N.CODIGO_EMPRESA
          FROM (SELECT DISTINCT L.ID_NOTA_FISCAL,
                       CEIL(L.LINHA / CAST(:LINHAS AS NUMERIC)) BLOCO,
                       CEIL(L.ITENS / 13.0) ULTIMO_BLOCO
                  FROM (SELECT V.ID_NOTA_FISCAL,
                               ROW_NUMBER() OVER (PARTITION BY V.ID_NOTA_FISCAL ORDER BY V.NUMERO_ITEM, V.ORDEM_PARTE) LINHA,
                               COUNT(*) OVER (PARTITION BY V.ID_NOTA_FISCAL) ITENS
                          FROM TALMO_NFE.VW_ITEM_COMPROVANTE V
                         WHERE V.ID_NOTA_FISCAL IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 1)) L) Q
          JOIN TALMO_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = Q.ID_NOTA_FISCAL
          JOIN TALMO_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = Q.ID_NOTA_FISCAL
         ORDER BY Q.ID_NOTA_FISCAL, Q.BLOCO
        )sql"));
    quebra.paramByName(QStringLiteral("LINHAS")).setAsInteger(linhas);
    quebra.open();
    // Notes without a row in the item view produce no block; if that goes for the whole selection,
    // the method ends without a report or a message.
    if (quebra.isEmpty())
        return;

    // The four queries are set up once outside the loop and then closed, bound to the note and
    // opened again for each block.
    db::Query cabecalho(QStringLiteral("Q_ComprovanteCabecalho"));
    cabecalho.setSql(db::sqlLines(QString::fromUtf8(kCabecalho)));
    db::Query itens(QStringLiteral("Q_Comprovante"));
    // The numbering has to use the same order as the block query, NUMERO_ITEM and then
    // ORDEM_PARTE, or INICIO and FIM would cut the list at other items. FIM may lie past the last
    // item, as 26 does for a note of 14; BETWEEN then simply returns fewer lines.
    itens.setSql(db::sqlLines(uR"sql(
        SELECT L.CODIGO_PRODUTO, L.DESCRICAO, L.UNIDADE, L.QUANTIDADE, L.PESO, L.VALOR_UNITARIO, L.VALOR_ICMS_ST
          FROM (SELECT V.*, ROW_NUMBER() OVER (ORDER BY V.NUMERO_ITEM, V.ORDEM_PARTE) LINHA
                  FROM TALMO_NFE.VW_ITEM_COMPROVANTE V
                 WHERE V.ID_NOTA_FISCAL = :ID_NOTA_FISCAL) L
         WHERE L.LINHA BETWEEN :INICIO AND :FIM
         ORDER BY L.LINHA
        )sql"));
    db::Query todas(QStringLiteral("Q_ComprovanteTotal"));
    todas.setSql(db::sqlLines(uR"sql(
        SELECT V.UNIDADE, V.QUANTIDADE, V.PESO, V.VALOR_UNITARIO, V.VALOR_ICMS_ST
          FROM TALMO_NFE.VW_ITEM_COMPROVANTE V
         WHERE V.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
        )sql"));
    db::Query titulos(QStringLiteral("Q_ComprovanteTitulos"));
    titulos.setSql(db::sqlLines(uR"sql(
        SELECT T.NUMERO_TITULO, TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY') VENCIMENTO, T.VALOR
          FROM TALMO_FIN.TITULO_RECEBER T
          JOIN TALMO_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = T.SEQUENCIAL_NOTA_SAIDA
         WHERE S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
         ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO
        )sql"));

    std::vector<BlocoComprovante> blocos;
    qint64 empresa = 0;
    for (quebra.first(); !quebra.eof(); quebra.next()) {
        const qint64 nota = quebra.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger();
        empresa = quebra.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger();
        // The traceability query looks up orders, not notes, so a note without an order adds
        // nothing to it. A note of several blocks hands in the same order once per block; the IN
        // test there asks only for membership and does not multiply rows for that.
        if (!quebra.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).isNull())
            frame::InsereClausulaIn(13, QVariant(quebra.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).asInteger()));
        BlocoComprovante b;
        b.bloco = int(quebra.fieldByName(QStringLiteral("BLOCO")).asInteger());
        b.ultimoBloco = int(quebra.fieldByName(QStringLiteral("ULTIMO_BLOCO")).asInteger());
        cabecalho.close();
        cabecalho.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(nota);
        cabecalho.open();
        // The header is filled afresh for each block, so a note that runs over two blocks carries
        // its complete head on both.
        b.documento = texto(cabecalho, "DOCUMENTO");
        b.emitente = texto(cabecalho, "EMITENTE");
        b.emitenteCnpj = texto(cabecalho, "EMITENTE_CNPJ");
        b.cliente = texto(cabecalho, "CLIENTE");
        b.fantasia = texto(cabecalho, "FANTASIA");
        b.clienteCnpj = texto(cabecalho, "CPF_CNPJ");
        b.endereco = texto(cabecalho, "ENDERECO");
        b.telefones = texto(cabecalho, "TELEFONES");
        b.emissao = texto(cabecalho, "EMISSAO");
        b.pedido = texto(cabecalho, "PEDIDO");
        b.categoria = texto(cabecalho, "CATEGORIA");
        b.agente = texto(cabecalho, "AGENTE");
        b.ordemCarregamento = texto(cabecalho, "ORDEM_CARREGAMENTO");
        b.motorista = texto(cabecalho, "MOTORISTA");
        b.romaneio = texto(cabecalho, "ROMANEIO");
        b.placa = texto(cabecalho, "PLACA");
        b.cobranca = texto(cabecalho, "COBRANCA");
        b.condicao = texto(cabecalho, "CONDICAO");
        itens.close();
        itens.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(nota);
        itens.paramByName(QStringLiteral("INICIO")).setAsInteger(quebra.fieldByName(QStringLiteral("INICIO")).asInteger());
        itens.paramByName(QStringLiteral("FIM")).setAsInteger(quebra.fieldByName(QStringLiteral("FIM")).asInteger());
        itens.open();
        // Shared by the items of the block and by the totals. The totals query has no
        // CODIGO_PRODUTO or DESCRICAO, which come back empty and are not used in the sums. The
        // values follow the member order of LinhaComprovante, so a change there has to be made
        // here too.
        const auto linha = [](db::Query& q) {
            return LinhaComprovante{texto(q, "CODIGO_PRODUTO"), texto(q, "DESCRICAO"), texto(q, "UNIDADE"),
                                    decimal(q, "QUANTIDADE"), decimal(q, "PESO"), decimal(q, "VALOR_UNITARIO"),
                                    decimal(q, "VALOR_ICMS_ST")};
        };
        for (itens.first(); !itens.eof(); itens.next())
            b.linhas.push_back(linha(itens));
        // The note's totals, whatever the block.
        todas.close();
        todas.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(nota);
        todas.open();
        // The sums run over the whole note and not over b.linhas. With 14 items, block 2 prints
        // one line but still shows 14 items and the full amount, the same figures as block 1.
        for (todas.first(); !todas.eof(); todas.next()) {
            const LinhaComprovante l = linha(todas);
            ++b.itens;
            b.totalGeral = b.totalGeral + l.total();
            b.volumes = b.volumes + l.quantidade;
            b.pesoTotal = b.pesoTotal + l.peso;
        }
        titulos.close();
        titulos.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(nota);
        titulos.open();
        // One text per title: number, due date and amount, in the due-date order of the query. A
        // note without titles leaves the list empty.
        for (titulos.first(); !titulos.eof(); titulos.next())
            b.vencimentos << texto(titulos, "NUMERO_TITULO") + "  " + texto(titulos, "VENCIMENTO") + "  "
                                 + decimal(titulos, "VALOR").format(QStringLiteral("#,##0.00"));
        // Has to follow the totals loop, because it takes the finished totalGeral. The name comes
        // from NOME_CLIENTE, since b.cliente has the entity code in front.
        b.dadosRecibo = dadosRecibo(texto(cabecalho, "NOME_CLIENTE"), b.clienteCnpj, b.totalGeral);
        blocos.push_back(std::move(b));
    }

    db::Query parametros(QStringLiteral("Q_ParametrosComprovante"));
    parametros.setSql(QStringLiteral("SELECT COALESCE(IMP_RASTREAB_COMPROV_ENTREGA, 0) IMP_RASTREAB_COMPROV_ENTREGA,"
                                     " COALESCE(IMPRIME_RECIBO_PGTO_ENTREGA, 0) IMPRIME_RECIBO_PGTO_ENTREGA"
                                     " FROM TALMO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    parametros.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(empresa);
    parametros.open();
    // A company without a parameter row has both options off, as has one whose columns are null.
    const bool rastrear = !parametros.isEmpty() && parametros.fieldByName(QStringLiteral("IMP_RASTREAB_COMPROV_ENTREGA")).asInteger() == 1;
    const bool recibo = !parametros.isEmpty() && parametros.fieldByName(QStringLiteral("IMPRIME_RECIBO_PGTO_ENTREGA")).asInteger() == 1;

    std::vector<LinhaRastreabilidade> rastreabilidade;
    // By now list 13 holds the orders of all the blocks, which is why this query waits for the end
    // of the loop.
    if (rastrear) {
        db::Query r(QStringLiteral("Q_ComprovanteRastreabilidade"));
        r.setSql(db::sqlLines(uR"sql(
            SELECT EN.CODIGO_ENTIDADE || ' - ' || EN.NOME CLIENTE,
                   A.ESPECIE,
                   A.SEQUENCIA_ABATE,
                   TO_CHAR(A.DATA_ABATE, 'DD/MM/YYYY') DATA_ABATE,
                   A.QUANTIDADE,
                   PR.CODIGO_PRODUTO || ' - ' || PR.DESCRICAO PRODUTO,
                   A.PESO,
                   IP.VALOR_UNITARIO
              FROM TALMO_PEC.ABATE_CAIXA A
              JOIN TALMO_VEN.ITEM_PEDIDO_LOTE L ON L.ID_ITEM_PEDIDO_LOTE = A.ID_ITEM_PEDIDO_LOTE
              JOIN TALMO_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO
              JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO
              LEFT JOIN TALMO_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = P.ID_ENTIDADE
              LEFT JOIN TALMO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
             WHERE P.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 13)
             ORDER BY EN.CODIGO_ENTIDADE, A.DATA_ABATE, A.SEQUENCIA_ABATE, A.ID_ABATE_CAIXA
            )sql"));
        r.open();
        // The values are in the member order of LinhaRastreabilidade, not in that of the SELECT:
        // PRODUTO goes before QUANTIDADE here.
        for (r.first(); !r.eof(); r.next())
            rastreabilidade.push_back({texto(r, "CLIENTE"), texto(r, "ESPECIE"), texto(r, "SEQUENCIA_ABATE"),
                                       texto(r, "DATA_ABATE"), texto(r, "PRODUTO"), decimal(r, "QUANTIDADE"),
                                       decimal(r, "PESO"), decimal(r, "VALOR_UNITARIO")});
    }
    // Traceability rows and the payment receipt exclude each other. The receipt is asked for only
    // when its parameter is on and no traceability row was found, so a company with both options
    // on still gets it for orders without such rows. The flag goes to saidaRelatorio inverted.
    saidaRelatorio(documentoComprovantes(blocos, rastreabilidade, rastreabilidade.empty() && recibo, logotipoRelatorio(QStringLiteral("ppComprovante"))),
                    !Visualiza);
}

// Lists the selected notes in one report, taking the ids from the rows of Q_NFeSelecionada_, which
// must already be open. The query then narrows them to the NFE kind and the permitted companies,
// so the report may show fewer notes than were selected.
void TF_eDoc_Base::imprimeRelacaoCanhotos(bool Visualiza)
{
    // Drops the order numbers that imprimeComprovante may have left in list 13, which from here on
    // carries note ids.
    frame::LimpaClausulaIn(13);
    QList<qint64> notas;
    for (Q_NFeSelecionada_->first(); !Q_NFeSelecionada_->eof(); Q_NFeSelecionada_->next())
        notas << Q_NFeSelecionada_->fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger();
    // The list must be filled before the query below is opened, as its IN test reads it from the
    // database.
    frame::InsereClausulaIn(13, notas);
    db::Query q(QStringLiteral("Q_Canhotos"));
    // Agent and billing kind come from the order when it has them, else from the outgoing note
    // itself. The left joins keep a note that has no client, order or agent on record; it gets
    // blank columns instead of dropping out.
    q.setSql(db::sqlLines(uR"sql(
        SELECT N.NUMERO_DOCUMENTO,
               N.SERIE,
               N.CHAVE_ACESSO,
               EN.NOME CLIENTE,
               EN.CPF_CNPJ,
               P.NUMERO_PEDIDO,
               RP.RAZAO_SOCIAL AGENTE,
               EC.DESCRICAO COBRANCA,
               N.VALOR_TOTAL
          FROM TALMO_NFE.NOTA_FISCAL N
          JOIN TALMO_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
          LEFT JOIN TALMO_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = COALESCE(S.ID_ENTIDADE, N.ID_ENTIDADE_DEST)
          LEFT JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
          LEFT JOIN TALMO_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = COALESCE(P.CODIGO_REPRESENTANTE, S.CODIGO_REPRESENTANTE)
          LEFT JOIN TALMO_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = COALESCE(P.ID_ESPECIE_COBRANCA, S.ID_ESPECIE_COBRANCA)
         WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 13)
           AND UPPER(N.ESPECIE) = 'NFE'
           AND N.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM TALMO.EMPRESAS_PERMITIDAS EP)
         ORDER BY S.SEQUENCIAL_ROMANEIO, N.DATA_EMISSAO, N.NUMERO_DOCUMENTO
        )sql"));
    q.open();
    // When the filters leave nothing, the method ends quietly, without an empty report.
    if (q.isEmpty())
        return;
    std::vector<Canhoto> canhotos;
    // The values must keep the member order of Canhoto, which has no field names here to catch a
    // swap between two texts.
    for (q.first(); !q.eof(); q.next())
        canhotos.push_back({texto(q, "NUMERO_DOCUMENTO"), texto(q, "SERIE"), texto(q, "CHAVE_ACESSO"), texto(q, "CLIENTE"),
                            texto(q, "CPF_CNPJ"), texto(q, "NUMERO_PEDIDO"), texto(q, "AGENTE"), texto(q, "COBRANCA"),
                            decimal(q, "VALOR_TOTAL")});
    saidaRelatorio(documentoCanhotos(canhotos, logotipoRelatorio(QStringLiteral("ppCanhotos"))), !Visualiza);
}

} // namespace edoc
