/*
 * Shows the payable titles of one purchase invoice in a read-only grid. The caller puts the
 * invoice key in pb_Sequencial_Nota_Entrada before the form is shown; FormShow then reopens the
 * query, whose beforeOpen handler copies the key into the parameter. The rows reach the grid
 * through the data source, and the amounts get their format once the query is open. Nothing here
 * writes to the database.
 */
#include "finance/payable/tf_titulo_pagar_vencimentos_notas_entrada.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/grid_column.h"

namespace finance {

namespace {

// The first branch takes titles that carry the invoice key themselves and belong to no instalment;
// the second takes those reached through the invoice's instalments. A title with both links
// therefore comes from the second only, and UNION merges equal rows, so a title tied to two
// instalments of the invoice shows once. Both branches must keep the same columns in the same
// order. The open amount is worked out as of today.
QStringList sqlVencimentos()
{
    return db::sqlLines(uR"SQL(
SELECT /* PRG #7927 */ V.* FROM (
SELECT CASE TP.ORIGEM WHEN 'M' THEN 'Notas de Entradas' WHEN 'T' THEN 'Contatos' WHEN 'A' THEN 'Adiantamentos'
                      WHEN 'D' THEN 'Outras Despesas' WHEN 'P' THEN 'Previsões' WHEN 'C' THEN 'Acadêmico'
                      WHEN 'O' THEN 'Conversão' WHEN 'L' THEN 'Folha de Pagamento' END ORIGEM,
       TP.SEQUENCIAL_TITULO_PAGAR, ET.CODIGO_ESPECIE, TP.NUMERO_TITULO, TP.DATA_EMISSAO, TP.DATA_VENCIMENTO, TP.VALOR,
       PKG_TITULO_PAGAR.VALOR_ABERTO(TP.SEQUENCIAL_TITULO_PAGAR, CAST(CURRENT_DATE AS TIMESTAMP)) ABERTO,
       PKG_TITULO_PAGAR.VALOR_PAGO(TP.SEQUENCIAL_TITULO_PAGAR) LIQUIDADO
  FROM TALMO_FIN.TITULO_PAGAR TP
  LEFT JOIN TALMO_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = TP.SEQUENCIAL_ESPECIE_TITULO
 WHERE TP.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
   AND NOT EXISTS (SELECT 1 FROM TALMO_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR)
UNION
SELECT CASE TP.ORIGEM WHEN 'M' THEN 'Notas de Entradas' WHEN 'T' THEN 'Contatos' WHEN 'A' THEN 'Adiantamentos'
                      WHEN 'D' THEN 'Outras Despesas' WHEN 'P' THEN 'Previsões' WHEN 'C' THEN 'Acadêmico'
                      WHEN 'O' THEN 'Conversão' WHEN 'L' THEN 'Folha de Pagamento' END ORIGEM,
       TP.SEQUENCIAL_TITULO_PAGAR, ET.CODIGO_ESPECIE, TP.NUMERO_TITULO, TP.DATA_EMISSAO, TP.DATA_VENCIMENTO, TP.VALOR,
       PKG_TITULO_PAGAR.VALOR_ABERTO(TP.SEQUENCIAL_TITULO_PAGAR, CAST(CURRENT_DATE AS TIMESTAMP)) ABERTO,
       PKG_TITULO_PAGAR.VALOR_PAGO(TP.SEQUENCIAL_TITULO_PAGAR) LIQUIDADO
  FROM TALMO_MAT.VENCIMENTOS_NOTA VN
  JOIN TALMO_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR
  LEFT JOIN TALMO_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = TP.SEQUENCIAL_ESPECIE_TITULO
 WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
) V
 ORDER BY V.DATA_EMISSAO, V.DATA_VENCIMENTO
)SQL");
}

} // namespace

TF_Titulo_Pagar_Vencimentos_Notas_Entrada::TF_Titulo_Pagar_Vencimentos_Notas_Entrada(ui::Form* owner)
    : TF_Single_Form5(owner, QStringLiteral("F_Titulo_Pagar_Vencimentos_Notas_Entrada"))
{
    setCaption(QStringLiteral("Vencimentos da Nota de Entrada"));
    Q_Vencimentos = add(new db::Query(QStringLiteral("Q_Vencimentos")));
    Q_Vencimentos->setSql(sqlVencimentos());
    // The key is read at each opening, not when the form is built, so setting it after
    // construction is enough.
    Q_Vencimentos->beforeOpen = [this](db::Dataset&) {
        Q_Vencimentos->paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(pb_Sequencial_Nota_Entrada);
    };
    // The formats are applied after each opening, when the fields of the result are there to be
    // found by name.
    Q_Vencimentos->afterOpen = [](db::Dataset& d) {
        for (const char* c : {"VALOR", "ABERTO", "LIQUIDADO"})
            d.fieldByName(QLatin1String(c)).displayFormat = QStringLiteral(",0.00");
    };
    DS_Vencimentos = add(new db::DataSource(QStringLiteral("DS_Vencimentos"), Q_Vencimentos));
    dbgVencimentos = new ui::DBGrid(this, QStringLiteral("dbgVencimentos"));
    dbgVencimentos->setAlign(ui::Align::Client);
    dbgVencimentos->setDataSource(DS_Vencimentos);
    dbgVencimentos->setEditing(false);
    // Each first entry must be a column name of the query above, since the grid finds its data by
    // it. The widths are in the order the columns appear.
    const struct {
        const char* campo;
        const char* titulo;
        int largura;
    } colunas[] = {
        {"ORIGEM", "Origem", 120},       {"SEQUENCIAL_TITULO_PAGAR", "Chave", 70}, {"CODIGO_ESPECIE", "Espécie", 60},
        {"NUMERO_TITULO", "Número Título", 110}, {"DATA_EMISSAO", "Emissão", 80},  {"DATA_VENCIMENTO", "Vencimento", 80},
        {"VALOR", "Valor", 90},          {"ABERTO", "Aberto", 90},                 {"LIQUIDADO", "Liquidado", 90},
    };
    for (const auto& c : colunas) {
        // The field names are plain ASCII, while the titles contain accents and so have to be
        // decoded as UTF-8.
        ui::GridColumn* g = dbgVencimentos->addColumn(QLatin1String(c.campo), QString::fromUtf8(c.titulo));
        g->setWidth(c.largura);
        g->setReadOnly(true);
    }
    setSize(860, 340);
    setPosition(ui::Position::OwnerFormCenter);
}

void TF_Titulo_Pagar_Vencimentos_Notas_Entrada::FormShow()
{
    TF_Single_Form5::FormShow();
    // Closing first makes a form that is shown again read the invoice set now, instead of keeping
    // the rows of the previous showing.
    Q_Vencimentos->close();
    Q_Vencimentos->open();
}

} // namespace finance
