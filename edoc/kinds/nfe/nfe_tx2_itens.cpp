// The items of the NFe's TX2 text and their parts.
#include "edoc/kinds/nfe/nfe_tx2_builder.h"
#include "edoc/control/tx2_text.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include <QScopeGuard>

namespace edoc {
namespace {

// Opens an item query that needs only the item id. The result comes back open, so each caller sets
// its own scope guard to close it; servidor matters only for Q_DetExportIndireta.
std::unique_ptr<db::Query> abreItem(const QString& name, int id_item, bool servidor = false)
{
    auto q = tagQueryNFeItem(name, servidor);
    // tagQueryNFeItem hands the query over unbound, so the id has to be set before open().
    q->paramByName(QStringLiteral("id_item_nota")).setAsInteger(id_item);
    q->open();
    return q;
}

// Overload for the declaration and presumed-credit queries, which also ask whether a technical
// note is in force for the model and environment.
std::unique_ptr<db::Query> abreItem(const QString& name, int id_item, const QString& modelo, const QString& ambiente)
{
    auto q = tagQueryNFeItem(name);
    q->paramByName(QStringLiteral("id_item_nota")).setAsInteger(id_item);
    q->paramByName(QStringLiteral("MODELO_DOC")).setAsString(modelo);
    q->paramByName(QStringLiteral("AMBIENTE")).setAsString(ambiente);
    q->open();
    return q;
}

// Returns an empty string when the item has no row, which gerarDetExport reads as "no drawback".
// The return value is built before the guard closes the query.
QString drawback(int id_item)
{
    auto q = abreItem(QStringLiteral("Q_buscaDrawBack"), id_item);
    const auto close = qScopeGuard([&] { q->close(); });
    return q->isEmpty() ? QString() : q->fieldByName(QStringLiteral("numero_drawnback")).asString().trimmed();
}

} // namespace

// The aggregate has no GROUP BY, so one row comes back even for a company without parameters. That
// is why the field is read without an isEmpty() test; with several rows the largest value wins.
int enviaGrupoCredPresumido(int empresa)
{
    db::Query q(QStringLiteral("Q_EnviaGrupoCredPresumido"));
    q.setSql(QStringLiteral("SELECT coalesce(max(envia_grupo_cred_presumido_xml), 0) AS envia "
                            "FROM talmo_fis.parametro_livros WHERE codigo_empresa = :empresa"));
    q.paramByName(QStringLiteral("empresa")).setAsInteger(empresa);
    q.open();
    const auto close = qScopeGuard([&] { q.close(); });
    return int(q.fieldByName(QStringLiteral("envia")).asInteger());
}

// Writes one block per item, in the order of Q_TagsNFeItem. The parts sit between INCLUIRITEM and
// SALVARITEM because they belong to the item open at that point; an exception midway leaves lines
// with an unfinished item.
void gerarItensNFe(QStringList& lines, int id_nota, const ContextoTX2NFe& contexto)
{
    const QString modelo = obterModeloDocumento(id_nota);
    const int empresa = obterEmpresaNota(id_nota);
    // The server window skips the parameter lookup by short circuit. Elsewhere only the value 1
    // turns the part on.
    const bool credPresumido = contexto.servidor || enviaGrupoCredPresumido(empresa) == 1;
    // "Homologação" gives "H"; an empty label gives "P".
    const QString ambiente = letraAmbiente(contexto.rotuloAmbiente);
    auto q = tagQueryNFeItem(QStringLiteral("Q_TagsNFeItem"));
    q->paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(id_nota);
    q->paramByName(QStringLiteral("MODELO_DOC")).setAsString(modelo);
    q->paramByName(QStringLiteral("AMBIENTE")).setAsString(ambiente);
    q->paramByName(QStringLiteral("EMPRESA")).setAsInteger(empresa);
    q->open();
    const auto close = qScopeGuard([&] { q->close(); });
    for (q->first(); !q->eof(); q->next()) {
        // This id keys every part query below; the item number in the text is a separate,
        // recounted value.
        const int item = int(q->fieldByName(QStringLiteral("id_item_nota")).asInteger());
        lines << QStringLiteral("INCLUIRITEM");
        gerarLinhasTX2(lines, *q);
        gerarParteDI(lines, item, modelo, ambiente);
        if (credPresumido)
            gerarParteCredPresumido(lines, item, modelo, ambiente);
        // These lines go straight into the item, without a part around them.
        gerarItemExportacao(lines, item);
        gerarDetExport(lines, item, contexto.servidor);
        gerarCombustivelNFe(lines, item);
        lines << QStringLiteral("SALVARITEM");
    }
}

// Leaves before writing anything when there is no declaration, so no empty DI part appears.
void gerarParteDI(QStringList& lines, int id_item, const QString& modelo, const QString& ambiente)
{
    auto q = abreItem(QStringLiteral("Q_TagsNFeItemDI"), id_item, modelo, ambiente);
    const auto close = qScopeGuard([&] { q->close(); });
    if (q->isEmpty())
        return;
    // The item may have several declarations; only the one with the lowest id is written, and the
    // additions query picks the same one.
    q->first();
    lines << QStringLiteral("INCLUIRPARTE=DI");
    gerarLinhasTX2(lines, *q);
    // The additions are nested, so they must come before SALVARPARTE=DI.
    gerarAdicoesDI(lines, id_item);
    lines << QStringLiteral("SALVARPARTE=DI");
}

void gerarAdicoesDI(QStringList& lines, int id_item)
{
    auto q = abreItem(QStringLiteral("Q_TagsNFeItemDIAdicoes"), id_item);
    const auto close = qScopeGuard([&] { q->close(); });
    for (q->first(); !q->eof(); q->next())
        gerarParteTX2(lines, QStringLiteral("ADI"), *q);
}

// The query itself filters out items without a positive credit, so an empty result is the normal
// case.
void gerarParteCredPresumido(QStringList& lines, int id_item, const QString& modelo, const QString& ambiente)
{
    auto q = abreItem(QStringLiteral("Q_TagsNFeItemCredPresumido"), id_item, modelo, ambiente);
    const auto close = qScopeGuard([&] { q->close(); });
    if (!q->isEmpty()) {
        q->first();
        gerarParteTX2(lines, QStringLiteral("I05G"), *q);
    }
}

void gerarItemExportacao(QStringList& lines, int id_item)
{
    auto q = abreItem(QStringLiteral("Q_TagsNFeItemExportacao"), id_item);
    const auto close = qScopeGuard([&] { q->close(); });
    if (!q->isEmpty()) {
        // Several export records may match; only the first by id is written.
        q->first();
        gerarLinhasTX2(lines, *q);
    }
}

// Writes one detExport part per export row, each repeating the drawback number. Two rows with
// drawback "123" give two parts; no rows with "123" give one part holding only the number; neither
// gives nothing.
void gerarDetExport(QStringList& lines, int id_item, bool servidor)
{
    auto q = abreItem(QStringLiteral("Q_DetExportIndireta"), id_item, servidor);
    const auto close = qScopeGuard([&] { q->close(); });
    const QString numero = drawback(id_item);
    for (q->first(); !q->eof(); q->next()) {
        lines << QStringLiteral("INCLUIRPARTE=detExport");
        if (!numero.isEmpty())
            lines << QStringLiteral("nDraw_I51=") + numero;
        gerarParteTX2(lines, QStringLiteral("ExportInd"), *q);
        lines << QStringLiteral("SALVARPARTE=detExport");
    }
    // Covers a drawback without indirect export, which the loop above never reaches.
    if (q->isEmpty() && !numero.isEmpty())
        lines << QStringLiteral("INCLUIRPARTE=detExport") << QStringLiteral("nDraw_I51=") + numero
              << QStringLiteral("SALVARPARTE=detExport");
}

// Only the fuel origins: the item's import declaration part is the one gerarParteDI wrote.
void gerarCombustivelNFe(QStringList& lines, int id_item)
{
    // An item may have several origins, and each becomes its own LA18 part.
    auto q = abreItem(QStringLiteral("Q_TagsNFeItemIndicadorOrigemCombustivel"), id_item);
    const auto close = qScopeGuard([&] { q->close(); });
    for (q->first(); !q->eof(); q->next())
        gerarParteTX2(lines, QStringLiteral("LA18"), *q);
}

} // namespace edoc
