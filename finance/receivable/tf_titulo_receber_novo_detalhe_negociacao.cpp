// The title editor's read-only related tabs: the bordereau that carries the title ("Negociação"), the
// conversions it took part in ("Conversão"), its commissions ("Comissão") and cancelled settlements
// ("Hist. Cancelamento Baixa").
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/check_box.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_text.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/tab_sheet.h"

namespace finance {
namespace {

// Key of the list in TALMO.CLAUSULA_IN through which AbreConversoes passes the title's conversions
// to Q_ConversaoOrigem. That query's SQL repeats the number as a literal (C.CHAVE = 50), so
// changing it here means changing it there too, or the origins grid would read a different list.
constexpr int kListaConversoes = 50;

// One grid column, written in braces as field, heading, width, so the order of the members matters
// to the tables below. The field name is read as Latin-1 and the heading as UTF-8, which is why
// accents belong in titulo and not in campo.
struct Coluna {
    const char* campo;
    const char* titulo;
    int largura;
};

// Builds a non-editable grid that takes the space its parent has left, with the columns in the
// order of the list. Because of the Client alignment, several grids on one tab each need a
// container of their own, as the conversion tab shows.
ui::DBGrid* grade(ui::Control* pai, const char* nome, db::DataSource* ds, std::initializer_list<Coluna> colunas)
{
    auto* g = new ui::DBGrid(pai, QLatin1String(nome));
    g->setAlign(ui::Align::Client);
    g->setDataSource(ds);
    g->setEditing(false);
    for (const Coluna& c : colunas)
        g->addColumn(QLatin1String(c.campo), QString::fromUtf8(c.titulo))->setWidth(c.largura);
    return g;
}

// Gives the named fields one display format. A name the dataset does not have is skipped silently,
// so a misspelt or renamed column shows up as an unformatted value and not as an error. The
// callers run it from afterOpen, so the formats are set again at each opening.
void formata(db::Dataset& ds, std::initializer_list<const char*> campos, const QString& formato)
{
    for (const char* c : campos)
        if (db::Field* f = ds.findField(QLatin1String(c)))
            f->displayFormat = formato;
}

} // namespace

// Creates the queries, data sources and controls of the four tabs but opens no query. The tab
// sheets and Registro->DS_Titulo_Receber must exist before the call, and the call must come before
// AbreRecebimentos, AbreConversoes and the two commission panel methods, which use the objects
// made here without checking them.
void TF_Titulo_Receber_Novo_Detalhe::criaAbasNegociacao()
{
    // --- bordereau
    Q_Bordero = add(new db::Query(QStringLiteral("Q_Bordero")));
    // The joins to BORDERO and to the lateral wallet are inner: a title with no bordereau, or
    // whose current wallet code has no CARTEIRA row, yields no row, and AbreRecebimentos then
    // hides the tab. LIMIT 1 stops a wallet code shared by several banks from multiplying the row.
    // With code 5 under banks 1 and 237 and a bordereau of bank 237, the second ranks 0 and wins;
    // a bordereau without a bank ranks them equally, so the lowest ID_CARTEIRA is taken.
    Q_Bordero->setSql(db::sqlLines(uR"SQL(
        SELECT /*PRG #4050*/
               B.SEQUENCIAL_BORDERO, CC.SEQUENCIAL_AGENCIA, B.CODIGO_BANCO,
               CASE WHEN BC.CODIGO_BANCO IS NOT NULL THEN BC.CODIGO_BANCO || ' ' || BC.NOME_BANCO END NOME_BANCO,
               B.CODIGO_EMPRESA_COLIGADA, B.CODIGO_FACTORING, CA.CODIGO_CARTEIRA || ' ' || CA.DESCRICAO CARTEIRA,
               B.CODIGO_EMPRESA, B.TAXA, B.DATA_BORDERO DATA, B.CUSTO_REGISTRO, B.CODIGO_REPRESENTANTE,
               (SELECT COUNT(*) FROM TALMO_FIN.TITULO_RECEBER X WHERE X.SEQUENCIAL_BORDERO = B.SEQUENCIAL_BORDERO) QTD_TITULOS,
               CASE WHEN AG.SEQUENCIAL_AGENCIA IS NOT NULL
                    THEN 'Agência: ' || AG.NUMERO_AGENCIA || ' ' || COALESCE(CC.NOME_CONTA, '') END CONTA_CORRENTE,
               CASE WHEN PF.ID_PRODUTO_FINANCEIRO IS NOT NULL
                    THEN PF.ID_PRODUTO_FINANCEIRO || ' - ' || PF.DESCRICAO END PRODUTO_FINANCEIRO,
               0 VALOR_TAXA_BANCO, COALESCE(B.VALOR_BRUTO, 0) VALOR_BRUTO, COALESCE(B.VALOR_JUROS, 0) VALOR_JUROS,
               COALESCE(B.VALOR_TARIFA, 0) VALOR_TARIFA, COALESCE(B.RECOMPRA, 0) RECOMPRA,
               COALESCE(B.OUTRAS_TAXAS, 0) OUTRAS_TAXAS, COALESCE(B.VALOR_LIQUIDO, 0) VALOR_LIQUIDO,
               CASE WHEN F.CODIGO_FACTORING IS NOT NULL THEN F.CODIGO_FACTORING || ' ' || F.RAZAO_SOCIAL END FACTORING
          FROM TALMO_FIN.TITULO_RECEBER T
          JOIN TALMO_FIN.BORDERO B ON B.SEQUENCIAL_BORDERO = T.SEQUENCIAL_BORDERO
          -- one wallet of that code, the bordereau's bank's first
          JOIN LATERAL (SELECT W.CODIGO_CARTEIRA, W.DESCRICAO
                          FROM TALMO_FIN.CARTEIRA W
                         WHERE W.CODIGO_CARTEIRA = TALMO_FIN.CARTEIRA_ATUAL(T.SEQUENCIAL_TITULO_RECEBER)
                         ORDER BY CASE WHEN W.CODIGO_BANCO = B.CODIGO_BANCO THEN 0 ELSE 1 END, W.ID_CARTEIRA
                         LIMIT 1) CA ON TRUE
          LEFT JOIN TALMO_FIN.BANCO BC ON BC.CODIGO_BANCO = B.CODIGO_BANCO
          LEFT JOIN TALMO_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE
          LEFT JOIN TALMO_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA
          LEFT JOIN TALMO_FIN.PRODUTO_FINANCEIRO PF ON PF.ID_PRODUTO_FINANCEIRO = B.ID_PRODUTO_FINANCEIRO
          LEFT JOIN TALMO_FIN.FACTORING F ON F.CODIGO_FACTORING = B.CODIGO_FACTORING
         WHERE T.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL
        )SQL"));
    // the boxes show the row as it opens, before the formats below: they show it again with them
    auto caixasBordero = std::make_shared<std::vector<std::pair<ui::DBText*, QString>>>();
    // The handler outlives this method, so it holds the list of boxes through a shared pointer
    // copied into the capture. The list is still empty at this point and the radio buttons do not
    // exist yet; both are filled in further down, before AbreRecebimentos first opens the query.
    Q_Bordero->afterOpen = [this, caixasBordero](db::Dataset& ds) {
        formata(ds, {"TAXA", "CUSTO_REGISTRO", "VALOR_TAXA_BANCO", "VALOR_BRUTO", "VALOR_JUROS", "VALOR_TARIFA",
                     "RECOMPRA", "OUTRAS_TAXAS", "VALOR_LIQUIDO"},
                QStringLiteral("##,###,##0.00"));
        // With an empty result no caption is written, so the boxes are left as they are;
        // AbreRecebimentos hides the tab in that case.
        for (const auto& [texto, campo] : *caixasBordero)
            if (const db::Field* f = ds.isEmpty() ? nullptr : ds.findField(campo))
                texto->setCaption(f->displayText());
        // Both buttons are cleared before the early return below, otherwise the mark of the
        // previously shown title would remain on a bordereau that is neither kind.
        rbBanco->setChecked(false);
        rbFactoring->setChecked(false);
        // The empty test comes first so that no field is read without a row. A bordereau with an
        // affiliated company (CODIGO_EMPRESA_COLIGADA filled) leaves both buttons unmarked, even
        // if it also has a bank or a factoring code.
        if (ds.isEmpty() || !db::isNull(ds.fieldByName(QStringLiteral("CODIGO_EMPRESA_COLIGADA")).value()))
            return;
        // The bank takes precedence: a row with bank 237 and factoring 12 marks "Banco", and
        // "Factoring" is reached when the bank is null. With both null neither is marked.
        if (!db::isNull(ds.fieldByName(QStringLiteral("CODIGO_BANCO")).value()))
            rbBanco->setChecked(true);
        else if (!db::isNull(ds.fieldByName(QStringLiteral("CODIGO_FACTORING")).value()))
            rbFactoring->setChecked(true);
    };
    DS_Bordero = add(new db::DataSource(QStringLiteral("DS_Bordero"), Q_Bordero));
    auto* caixas = new ui::Panel(tsNegociacao, QStringLiteral("pnlBordero"));
    caixas->setAlign(ui::Align::Client);
    caixas->setBevelOuter(ui::Bevel::None);
    auto* tipo = new ui::GroupBox(caixas, QStringLiteral("gbTipoBordero"), QString());
    tipo->setFlow(ui::Flow::Horizontal);
    rbBanco = new ui::RadioButton(tipo, QStringLiteral("rbBanco"), QStringLiteral("Banco"));
    rbFactoring = new ui::RadioButton(tipo, QStringLiteral("rbFactoring"), QStringLiteral("Factoring"));
    // The buttons report the kind of bordereau and are set by the afterOpen handler, so the user
    // must not be able to change them.
    for (ui::RadioButton* r : {rbBanco, rbFactoring})
        r->setEnabled(false);
    caixas->newRow();
    // Makes one captioned box bound to a field of DS_Bordero. Control names are derived from the
    // field, not from the caption, so the two boxes titled "Taxa " stay distinct as gbTAXA and
    // gbVALOR_TAXA_BANCO; using one field twice would repeat a name. Capturing by reference is
    // fine here because the lambda is called only within this method.
    const auto caixa = [&](const char* titulo, const char* campo, int largura) {
        auto* g = new ui::GroupBox(caixas, QStringLiteral("gb") + QLatin1String(campo), QString::fromUtf8(titulo));
        auto* t = new ui::DBText(g, QStringLiteral("txt") + QLatin1String(campo));
        t->setDataSource(DS_Bordero);
        t->setDataField(QLatin1String(campo));
        t->setWidth(largura);
        // Registers the box with the afterOpen handler, which rewrites its caption once the
        // formats are set. A box added without this would keep showing the unformatted value.
        caixasBordero->emplace_back(t, QLatin1String(campo));
    };
    caixa("Borderô", "SEQUENCIAL_BORDERO", 90);
    caixa("Data ", "DATA", 90);
    caixa("Carteira ", "CARTEIRA", 200);
    caixa("Quantidade Títulos ", "QTD_TITULOS", 90);
    caixa("Taxa ", "TAXA", 80);
    caixa("Custo Registro ", "CUSTO_REGISTRO", 90);
    caixas->newRow();
    caixa("Factoring ", "FACTORING", 250);
    caixa("Banco ", "NOME_BANCO", 250);
    caixas->newRow();
    caixa("Conta Corrente ", "CONTA_CORRENTE", 250);
    caixa("Produto Financeiro ", "PRODUTO_FINANCEIRO", 250);
    caixas->newRow();
    caixa("Valor Bruto ", "VALOR_BRUTO", 90);
    // This rate is the constant 0 selected as VALOR_TAXA_BANCO, whereas the "Taxa " box in the
    // first row shows the bordereau's own TAXA column.
    caixa("Taxa ", "VALOR_TAXA_BANCO", 80);
    caixa("Juros ", "VALOR_JUROS", 80);
    caixa("Tarifa ", "VALOR_TARIFA", 80);
    caixa("Recompra ", "RECOMPRA", 80);
    caixa("Outras Taxas ", "OUTRAS_TAXAS", 80);
    caixa("Valor Líquido ", "VALOR_LIQUIDO", 90);
    caixas->newRow();
    cbRetornadoCarteira = new ui::CheckBox(caixas, QStringLiteral("cbRetornadoCarteira"),
                                           QStringLiteral("Título retornado para a Carteira de Cobrança"));
    // Disabled like the radio buttons: an indicator, not an input.
    cbRetornadoCarteira->setEnabled(false);
    caixas->newRow();
    caixas->addSpace();

    // --- conversions
    Q_Conversao = add(new db::Query(QStringLiteral("Q_Conversao")));
    // Finds the title on either side of a conversion. UNION, unlike UNION ALL, lists a conversion
    // once when the title is both origin and destination: origin in 12 and destination in 12 and
    // 15 gives 12, 15. The order by conversion number is relied on by AbreConversoes, which takes
    // the last row as the highest number.
    Q_Conversao->setSql(db::sqlLines(uR"SQL(
        SELECT /*PRG #4050*/ C.SEQUENCIAL_CONVERSAO, C.DATA_CONVERSAO, C.USUARIO, C.OBSERVACAO
          FROM TALMO_FIN.CONVERSAO_TITULO_RECEBER C
         WHERE C.SEQUENCIAL_CONVERSAO IN (SELECT I.SEQUENCIAL_CONVERSAO FROM TALMO_FIN.ITEM_CONVERSAO_RECEBER I
                                           WHERE I.SEQUENCIAL_TITULO_ORIGEM = :SEQUENCIAL)
        UNION
        SELECT C.SEQUENCIAL_CONVERSAO, C.DATA_CONVERSAO, C.USUARIO, C.OBSERVACAO
          FROM TALMO_FIN.CONVERSAO_TITULO_RECEBER C
         WHERE C.SEQUENCIAL_CONVERSAO IN (SELECT I.SEQUENCIAL_CONVERSAO FROM TALMO_FIN.ITEM_CONVERSAO_RECEBER I
                                           WHERE I.SEQUENCIAL_TITULO_DESTINO = :SEQUENCIAL)
         ORDER BY 1
        )SQL"));
    DS_Conversao = add(new db::DataSource(QStringLiteral("DS_Conversao"), Q_Conversao));
    Q_ConversaoOrigem = add(new db::Query(QStringLiteral("Q_ConversaoOrigem")));
    // Takes no parameter: the conversions come from list 50 of CLAUSULA_IN, so the list must be
    // filled before this query is opened. It returns the origins of all the listed conversions
    // together, grouped by conversion through the ordering. Items without an origin title fall out
    // at the inner join.
    Q_ConversaoOrigem->setSql(db::sqlLines(uR"SQL(
        SELECT /*PRG #4050*/
               I.SEQUENCIAL_ITEM_CONVERSAO, I.SEQUENCIAL_CONVERSAO, I.SEQUENCIAL_TITULO_ORIGEM, T.CODIGO_EMPRESA,
               T.DESCRICAO_INDICE, T.CODIGO_ESPECIE, T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR, T.CODIGO_EMPENHO,
               T.CODIGO_INDICE, T.CODIGO_REPRESENTANTE, T.ID_ESPECIE_COBRANCA, T.MASCARA, T.CODIGO_BANCO
          FROM TALMO_FIN.ITEM_CONVERSAO_RECEBER I
          JOIN TALMO_FIN.V_TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_ORIGEM
         WHERE I.SEQUENCIAL_CONVERSAO IN (SELECT C.NUMERO FROM TALMO.CLAUSULA_IN C WHERE C.CHAVE = 50)
         ORDER BY I.SEQUENCIAL_CONVERSAO, I.SEQUENCIAL_ITEM_CONVERSAO
        )SQL"));
    Q_ConversaoOrigem->afterOpen = [](db::Dataset& ds) { formata(ds, {"VALOR"}, QStringLiteral(",0.00")); };
    DS_ConversaoOrigem = add(new db::DataSource(QStringLiteral("DS_ConversaoOrigem"), Q_ConversaoOrigem));
    Q_ConversaoDestino = add(new db::Query(QStringLiteral("Q_ConversaoDestino")));
    // Unlike the origins, the destinations are those of a single conversion, passed as a parameter
    // by AbreConversoes. Items without a destination title fall out at the inner join.
    Q_ConversaoDestino->setSql(db::sqlLines(uR"SQL(
        SELECT /*PRG #4050*/
               I.SEQUENCIAL_ITEM_CONVERSAO, I.SEQUENCIAL_CONVERSAO, T.CODIGO_EMPRESA_LOCAL, T.CODIGO_EMPRESA,
               T.SEQUENCIAL_TITULO_RECEBER, T.DESCRICAO_INDICE, T.CODIGO_ESPECIE, T.NUMERO_TITULO, T.DATA_VENCIMENTO,
               T.VALOR, T.MASCARA
          FROM TALMO_FIN.ITEM_CONVERSAO_RECEBER I
          JOIN TALMO_FIN.V_TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_DESTINO
         WHERE I.SEQUENCIAL_CONVERSAO = :SEQUENCIAL_CONVERSAO
         ORDER BY I.SEQUENCIAL_ITEM_CONVERSAO
        )SQL"));
    Q_ConversaoDestino->afterOpen = [](db::Dataset& ds) { formata(ds, {"VALOR"}, QStringLiteral(",0.00")); };
    DS_ConversaoDestino = add(new db::DataSource(QStringLiteral("DS_ConversaoDestino"), Q_ConversaoDestino));
    // The tab is stacked from the top: 110 for the conversions, 160 for the origins, and the
    // destinations take what is left. Each grid sits in its own panel or group box because grade()
    // makes it fill its parent.
    auto* lista = new ui::Panel(tsConversao, QStringLiteral("pnlConversoes"));
    lista->setAlign(ui::Align::Top);
    lista->setHeight(110);
    dbgConversao = grade(lista, "dbgConversao", DS_Conversao,
                         {{"SEQUENCIAL_CONVERSAO", "Conversão", 80}, {"DATA_CONVERSAO", "Data", 110},
                          {"USUARIO", "Usuário", 100}, {"OBSERVACAO", "Observação", 300}});
    auto* origem = new ui::GroupBox(tsConversao, QStringLiteral("gbOrigem"), QStringLiteral("Origem"));
    origem->setAlign(ui::Align::Top);
    origem->setHeight(160);
    dbgConversaoOrigem = grade(origem, "dbgConversaoOrigem", DS_ConversaoOrigem,
                               {{"CODIGO_EMPRESA", "Empresa", 60}, {"SEQUENCIAL_TITULO_ORIGEM", "Chave", 70},
                                {"DESCRICAO_INDICE", "Índice", 80}, {"CODIGO_ESPECIE", "Espécie", 60},
                                {"NUMERO_TITULO", "Número Título", 120}, {"DATA_VENCIMENTO", "Vencimento", 90},
                                {"VALOR", "Valor", 100}});
    auto* destino = new ui::GroupBox(tsConversao, QStringLiteral("gbDestino"), QStringLiteral("Destino"));
    destino->setAlign(ui::Align::Client);
    dbgConversaoDestino = grade(destino, "dbgConversaoDestino", DS_ConversaoDestino,
                                {{"CODIGO_EMPRESA_LOCAL", "Local", 50}, {"CODIGO_EMPRESA", "Empresa", 60},
                                 {"SEQUENCIAL_TITULO_RECEBER", "Chave", 70}, {"DESCRICAO_INDICE", "Índice", 80},
                                 {"CODIGO_ESPECIE", "Espécie", 60}, {"NUMERO_TITULO", "Número Título", 120},
                                 {"DATA_VENCIMENTO", "Vencimento", 90}, {"VALOR", "Valor", 100}});

    // --- commissions: the register's current title
    Q_Comissao = add(new db::Query(QStringLiteral("Q_Comissao")));
    // The outer join keeps a commission whose representative has no REPRESENTANTE row; its "Razão
    // Social" is then blank. The view's columns come through V.*, so the field names in the grid
    // below must match the view's.
    Q_Comissao->setSql(db::sqlLines(uR"SQL(
        SELECT /*PRG #4050*/ V.*, R.RAZAO_SOCIAL
          FROM TALMO_FIN.V_TITULO_CONTA_CORRENTE_AGENTE V
          LEFT JOIN TALMO_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = V.CODIGO_REPRESENTANTE
         WHERE V.SEQUENCIAL_TITULO_RECEBER = :CHAVE
         ORDER BY V.SEQUENCIAL_CONTA_CORRENTE_AGENTE
        )SQL"));
    // No method here sets :CHAVE. The query is linked to the register's data source, whose CHAVE
    // supplies the value, so the parameter must keep the name of that field. The queries with
    // :SEQUENCIAL are instead given the key by hand before each opening.
    Q_Comissao->setDataSource(Registro->DS_Titulo_Receber);
    Q_Comissao->afterOpen = [](db::Dataset& ds) {
        formata(ds, {"VALOR_BASE", "VALOR_COMISSAO"}, QStringLiteral(",0.00"));
    };
    DS_Comissao = add(new db::DataSource(QStringLiteral("DS_Comissao"), Q_Comissao));
    dbgComissao = grade(tsComissao, "dbgComissao", DS_Comissao,
                        {{"SEQUENCIAL_CONTA_CORRENTE_AGENTE", "Conta Corrente Agente", 120},
                         {"CODIGO_EMPRESA", "Empresa", 60},
                         {"DATA_CRIACAO", "Criação", 90},
                         {"DATA_LIBERACAO", "Liberação", 90},
                         {"STATUS", "Status", 80},
                         {"CODIGO_ESPECIE_COMISSAO", "Cód. Especie Comissão", 110},
                         {"DESCRICAO_ESPECIE_COMISSAO", "Descrição Espec. Comissão", 160},
                         {"DOCUMENTO", "Documento", 100},
                         {"VALOR_BASE", "Valor Base", 90},
                         {"ALIQUOTA", "Aliquota", 70},
                         {"VALOR_COMISSAO", "Comissão", 90},
                         {"TIPO_COMISSAO", "Tipo Comissão", 80},
                         {"DESCRICAO_TIPO_COMISSAO", "Descrição Tipo Comissão", 150},
                         {"OPERACAO", "Operação", 80},
                         {"PEDIDO", "Pedido", 70},
                         {"CODIGO_INSTRUCAO", "Cód. Instrução", 80},
                         {"DESCRICAO_INSTRUCAO", "Descrição Instrução", 150},
                         {"TITULO_PAGAR", "Titulo Pagar", 80},
                         {"EMISSAO_TITULO_PAGAR", "Emissão Titulo Pagar", 110},
                         {"VENCIMENTO_TITULO_PAGAR", "Vencimento Titulo Pagar", 120},
                         {"CODIGO_REPRESENTANTE", "Agente", 60},
                         {"RAZAO_SOCIAL", "Razão Social", 200}});
    // Shares the commission tab with the grid. MostraComissaoTransferida and
    // EscondeComissaoTransferida switch its visibility and alignment together; nothing in this
    // method sets either.
    pnlComissaoTransferida = new ui::Panel(tsComissao, QStringLiteral("pnlComissaoTransferida"));
    new ui::Label(pnlComissaoTransferida, QStringLiteral("lblComissaoTransferida"),
                  QStringLiteral("Comissão transferida para o(s) Título(s)"));
    pnlComissaoTransferida->newRow();
    lblTitulosComissao = new ui::Label(pnlComissaoTransferida, QStringLiteral("lblTitulosComissao"), QString());
    Q_ComissaoTransferida = add(new db::Query(QStringLiteral("Q_ComissaoTransferida")));
    // Starts from the items where this title is the origin and the settlement type has
    // GERAR_ESTORNO_COMISSAO = 2, then joins the items again by conversion, since a destination
    // may be recorded on another item of the same conversion. That second join multiplies rows:
    // two matching origin items and three destinations give six, which DISTINCT brings back to
    // three. The title itself is excluded when it is also a destination.
    Q_ComissaoTransferida->setSql(db::sqlLines(uR"SQL(
        SELECT /*PRG #4050*/ DISTINCT D.SEQUENCIAL_TITULO_RECEBER, D.NUMERO_TITULO
          FROM TALMO_FIN.ITEM_CONVERSAO_RECEBER I
          JOIN TALMO_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = I.TIPO_BAIXA
          JOIN TALMO_FIN.ITEM_CONVERSAO_RECEBER ID ON ID.SEQUENCIAL_CONVERSAO = I.SEQUENCIAL_CONVERSAO
          JOIN TALMO_FIN.V_TITULO_RECEBER D ON D.SEQUENCIAL_TITULO_RECEBER = ID.SEQUENCIAL_TITULO_DESTINO
         WHERE I.SEQUENCIAL_TITULO_ORIGEM = :SEQUENCIAL
           AND TB.GERAR_ESTORNO_COMISSAO = 2
           AND ID.SEQUENCIAL_TITULO_DESTINO IS NOT NULL
           AND ID.SEQUENCIAL_TITULO_DESTINO <> :SEQUENCIAL
         ORDER BY D.SEQUENCIAL_TITULO_RECEBER
        )SQL"));

    // --- cancelled settlements: the register's current title
    Q_HistCancelamentoBaixa = add(new db::Query(QStringLiteral("Q_HistCancelamentoBaixa")));
    Q_HistCancelamentoBaixa->setSql(db::sqlLines(uR"SQL(
        SELECT /*PRG #4050*/ V.NUMERO_TITULO, V.DATA_CANCELAMENTO, V.USUARIO, V.DATA_BAIXA, V.VALOR
          FROM TALMO_FIN.V_CANCELAMENTO_TIT_RECEBER V
         WHERE V.SEQUENCIAL_TITULO_RECEBER = :CHAVE
         ORDER BY V.DATA_CANCELAMENTO
        )SQL"));
    // Linked to the register in the same way as Q_Comissao: :CHAVE follows its current title and
    // is not set by hand.
    Q_HistCancelamentoBaixa->setDataSource(Registro->DS_Titulo_Receber);
    Q_HistCancelamentoBaixa->afterOpen = [](db::Dataset& ds) { formata(ds, {"VALOR"}, QStringLiteral(",0.00")); };
    DS_HistCancelamentoBaixa = add(new db::DataSource(QStringLiteral("DS_HistCancelamentoBaixa"), Q_HistCancelamentoBaixa));
    dbgHistCancelamentoBaixa = grade(tsHistCancelamentoBaixa, "dbgHistCancelamentoBaixa", DS_HistCancelamentoBaixa,
                                     {{"NUMERO_TITULO", "Título", 120}, {"DATA_CANCELAMENTO", "Cancelamento", 120},
                                      {"USUARIO", "Usuário", 120}, {"DATA_BAIXA", "Baixa", 100},
                                      {"VALOR", "Valor", 100}});
}

// Settlements and bordereau of the title; "Negociação" shown when the title is in a bordereau.
void TF_Titulo_Receber_Novo_Detalhe::AbreRecebimentos()
{
    // Each query is closed, given the new title key and opened again, so that its rows belong to
    // the title now shown and not to the one before.
    Q_Recebimentos->close();
    Q_Recebimentos->paramByName(QStringLiteral("SEQUENCIAL")).setValue(valor("CHAVE"));
    Q_Recebimentos->open();
    Q_Bordero->close();
    Q_Bordero->paramByName(QStringLiteral("SEQUENCIAL")).setValue(valor("CHAVE"));
    // Opening runs the afterOpen handler set in criaAbasNegociacao, which fills the boxes and
    // marks the kind of bordereau, before the tab's visibility is decided below.
    Q_Bordero->open();
    tsNegociacao->setTabVisible(!Q_Bordero->isEmpty());
}

// Loads the conversion tab for the current title. The order of the steps matters: the conversions
// are read first, their numbers go into the shared list, the origins are read through that list,
// and the destinations come last from the final conversion. With conversions 12, 15 and 20 the
// origins grid covers all three and the destinations grid shows those of 20.
void TF_Titulo_Receber_Novo_Detalhe::AbreConversoes()
{
    Q_Conversao->close();
    Q_Conversao->paramByName(QStringLiteral("SEQUENCIAL")).setValue(valor("CHAVE"));
    Q_Conversao->open();
    // Emptied before filling, so the conversions of a previously shown title do not stay in the
    // list. If this title has none, the list remains empty and the origins query returns no rows.
    frame::LimpaClausulaIn(kListaConversoes);
    for (Q_Conversao->first(); !Q_Conversao->eof(); Q_Conversao->next())
        frame::InsereClausulaIn(kListaConversoes, Q_Conversao->fieldByName(QStringLiteral("SEQUENCIAL_CONVERSAO")).value());
    // Reopened after the list is complete, because its SQL has no parameter and a result read
    // earlier would reflect the old list.
    Q_ConversaoOrigem->close();
    Q_ConversaoOrigem->open();
    // the destinations of the list's last conversion
    QVariant ultima;
    // The loop above left the cursor past the end, so it has to be moved back to a row before the
    // number is read; this also leaves the conversions dataset on the conversion whose
    // destinations are shown. Without conversions ultima stays an empty QVariant, and as a null it
    // equals no conversion number.
    if (!Q_Conversao->isEmpty()) {
        Q_Conversao->last();
        ultima = Q_Conversao->fieldByName(QStringLiteral("SEQUENCIAL_CONVERSAO")).value();
    }
    Q_ConversaoDestino->close();
    Q_ConversaoDestino->paramByName(QStringLiteral("SEQUENCIAL_CONVERSAO")).setValue(ultima);
    // Opened even when there is no conversion, so that the destinations grid is emptied and does
    // not keep the rows of the previous title.
    Q_ConversaoDestino->open();
}

// Shows the titles that received this title's commission. When there are none it returns without
// touching the panel, so it does not hide one left visible from an earlier title; that takes a
// call to EscondeComissaoTransferida.
void TF_Titulo_Receber_Novo_Detalhe::MostraComissaoTransferida()
{
    Q_ComissaoTransferida->close();
    Q_ComissaoTransferida->paramByName(QStringLiteral("SEQUENCIAL")).setValue(valor("CHAVE"));
    Q_ComissaoTransferida->open();
    if (Q_ComissaoTransferida->isEmpty())
        return;
    QString titulos;
    // Adds one line per title, each ended by a carriage return, the last included. Title 1001 with
    // key 55 and title 1002 with key 56 give "1001, chave 55\r1002, chave 56\r".
    for (Q_ComissaoTransferida->first(); !Q_ComissaoTransferida->eof(); Q_ComissaoTransferida->next())
        titulos += Q_ComissaoTransferida->fieldByName(QStringLiteral("NUMERO_TITULO")).asString()
                   + QStringLiteral(", chave ")
                   + Q_ComissaoTransferida->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asString()
                   + QLatin1Char('\r');
    // The text and alignment are set before the panel is made visible, so it appears already
    // filled and in place.
    lblTitulosComissao->setCaption(titulos);
    pnlComissaoTransferida->setAlign(ui::Align::Client);
    pnlComissaoTransferida->setVisible(true);
}

// The transferred-commission panel of the commission tab, hidden and out of the tab's layout.
void TF_Titulo_Receber_Novo_Detalhe::EscondeComissaoTransferida()
{
    // Undoes MostraComissaoTransferida in reverse order. The alignment is dropped as well as the
    // visibility, so the panel stops claiming the tab's client area; the label keeps its old text,
    // which the next successful showing replaces.
    pnlComissaoTransferida->setVisible(false);
    pnlComissaoTransferida->setAlign(ui::Align::None);
}

} // namespace finance
