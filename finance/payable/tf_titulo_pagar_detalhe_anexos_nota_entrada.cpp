/*
 * Gathers the attachments that can be reached from one purchase invoice into a single read-only
 * grid and opens the file of the row clicked. The constructor prepares the query and the grid but
 * opens nothing. abre must come next: it binds the invoice, runs the query and reports whether
 * there are rows, so the caller can decide before showing the window. abreArquivo then works on
 * the current row, using TIPO to choose the table and ID_ANEXO to find the record, and reads the
 * bytes at that point because the listing does not carry them.
 */
#include "finance/payable/tf_titulo_pagar_detalhe_anexos_nota_entrada.h"
#include "finance/payable/anexo_titulo_pagar.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "frame/routines/database_routines.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/grid_column.h"

namespace finance {

namespace {

// The four branches: the invoice's own; its titles without instalments that pay no settlement; the titles of
// its instalments; the titles paying a settlement that has the invoice.
QStringList sqlNotaEntradaAnexos()
{
    // TIPO must stay beside ID_ANEXO: the keys come from two tables, so an invoice attachment 15
    // and a title attachment 15 may both be listed and only 'N' or 'T' tells them apart. UNION ALL
    // does not merge equal rows, so the second branch skips a directly linked title when its
    // invoice has instalments or when the title pays a settlement, cases the later branches look
    // at. The four branches must keep the same columns in the same order, and they share one
    // parameter name.
    return db::sqlLines(uR"SQL(
SELECT 'N' TIPO, 'Nota Entrada' ORIGEM, NEA.DESCRICAO, NEA.NOME_ARQUIVO, NEA.ID_NOTA_ENTRADA_ANEXOS ID_ANEXO
  FROM TALMO_MAT.NOTA_ENTRADA_ANEXOS NEA
 WHERE NEA.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
UNION ALL
SELECT 'T' TIPO, 'Título' || ' - ' || TP.NUMERO_TITULO ORIGEM, TPA.DESCRICAO, TPA.NOME_ARQUIVO,
       TPA.ID_TITULO_PAGAR_ANEXOS ID_ANEXO
  FROM TALMO_FIN.TITULO_PAGAR TP
  JOIN TALMO_FIN.TITULO_PAGAR_ANEXOS TPA ON TPA.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR
 WHERE TP.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
   AND NOT EXISTS (SELECT 1 FROM TALMO_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_NOTA_ENTRADA = TP.SEQUENCIAL_NOTA_ENTRADA)
   AND NOT EXISTS (SELECT 1 FROM TALMO_PEC.ACERTO_FORMA_PAGAMENTO AFP
                    WHERE AFP.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR)
UNION ALL
SELECT 'T' TIPO, 'Título' || ' - ' || TP.NUMERO_TITULO ORIGEM, TPA.DESCRICAO, TPA.NOME_ARQUIVO,
       TPA.ID_TITULO_PAGAR_ANEXOS ID_ANEXO
  FROM TALMO_MAT.VENCIMENTOS_NOTA VN
  JOIN TALMO_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR
  JOIN TALMO_FIN.TITULO_PAGAR_ANEXOS TPA ON TPA.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR
 WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
UNION ALL
SELECT 'T' TIPO, 'Título' || ' - ' || TP.NUMERO_TITULO ORIGEM, TPA.DESCRICAO, TPA.NOME_ARQUIVO,
       TPA.ID_TITULO_PAGAR_ANEXOS ID_ANEXO
  FROM TALMO_PEC.ACERTO_NOTA_FISCAL ANF
  JOIN TALMO_PEC.ACERTO A ON A.ID_ACERTO = ANF.ID_ACERTO
  JOIN TALMO_PEC.ACERTO_FORMA_PAGAMENTO AFP ON AFP.ID_ACERTO = A.ID_ACERTO
  JOIN TALMO_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = AFP.SEQUENCIAL_TITULO_PAGAR
  JOIN TALMO_FIN.TITULO_PAGAR_ANEXOS TPA ON TPA.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR
 WHERE ANF.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
)SQL");
}

} // namespace

TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada(ui::Form* owner)
    : TF_Single_Form5(owner, QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada"))
{
    setCaption(QStringLiteral("Anexos da Nota de Entrada"));
    Q_NotaEntradaAnexos = add(new db::Query(QStringLiteral("Q_NotaEntradaAnexos")));
    Q_NotaEntradaAnexos->setSql(sqlNotaEntradaAnexos());
    DS_NotaEntradaAnexos = add(new db::DataSource(QStringLiteral("DS_NotaEntradaAnexos"), Q_NotaEntradaAnexos));
    dbgAnexos = new ui::DBGrid(this, QStringLiteral("dbgAnexos"));
    dbgAnexos->setAlign(ui::Align::Client);
    dbgAnexos->setDataSource(DS_NotaEntradaAnexos);
    dbgAnexos->setEditing(false);
    dbgAnexos->addColumn(QStringLiteral("ORIGEM"), QStringLiteral("Origem"))->setReadOnly(true);
    dbgAnexos->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"))->setReadOnly(true);
    ui::GridColumn* arquivo = dbgAnexos->addColumn(QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Arquivo"));
    arquivo->setReadOnly(true);
    // The click hands over no row; abreArquivo takes the one that is current in the query.
    ColunaArquivoLink(*dbgAnexos, arquivo, [this] { abreArquivo(); });
    setSize(640, 320);
    setPosition(ui::Position::OwnerFormCenter);
}

// Closing first lets the same window be opened again for another invoice with the new parameter.
// The key is bound once by name for the four branches. A null key equals no row, so the result is
// false.
bool TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::abre(const QVariant& sequencialNotaEntrada)
{
    Q_NotaEntradaAnexos->close();
    Q_NotaEntradaAnexos->paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(sequencialNotaEntrada);
    Q_NotaEntradaAnexos->open();
    return !Q_NotaEntradaAnexos->isEmpty();
}

void TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::abreArquivo()
{
    const db::Query& q = *Q_NotaEntradaAnexos;
    if (!q.active() || q.isEmpty())
        return;
    // Decides which table the key belongs to. A row with TIPO 'N' and ID_ANEXO 15 reads record 15
    // of NOTA_ENTRADA_ANEXOS; with 'T' it reads record 15 of TITULO_PAGAR_ANEXOS. Both statements
    // return name and bytes in the same order, so the code below serves either.
    const bool daNota = q.fieldByName(QStringLiteral("TIPO")).asString() == QLatin1String("N");
    const db::Result r = frame::ConexaoPrincipal().exec(
        daNota ? QStringLiteral("SELECT NOME_ARQUIVO, ARQUIVO FROM TALMO_MAT.NOTA_ENTRADA_ANEXOS"
                                " WHERE ID_NOTA_ENTRADA_ANEXOS = $1")
               : QStringLiteral("SELECT NOME_ARQUIVO, ARQUIVO FROM TALMO_FIN.TITULO_PAGAR_ANEXOS"
                                " WHERE ID_TITULO_PAGAR_ANEXOS = $1"),
        {q.fieldByName(QStringLiteral("ID_ANEXO")).value()});
    // The record may have been deleted after the list was opened; the click then does nothing.
    if (r.rowCount() == 0)
        return;
    // the same folder and cleaned name as a title's attachment: a stored name never writes elsewhere
    AbreArquivoAnexo(r.value(0, 0).toString(), r.value(0, 1).toByteArray());
}

} // namespace finance
