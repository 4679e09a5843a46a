/*
 * Runs the report queries and holds their rows as text, detached from the database. consultar sets
 * the parameters, opens the query and passes it to lerRegistros, which copies each row into a
 * Registro under upper-case column names. Numbers are kept as decimal text, which numero parses
 * and formatado prints. Two further helpers add a page and draw the watermark.
 */
#include "edoc/printing/relatorios_gerenciador.h"
#include "edoc/printing/relatorio_pagina.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"

namespace edoc {

// Text that does not parse gives a default Decimal, not an error.
db::Decimal Registro::numero(const char* coluna) const
{
    db::Decimal v;
    return db::Decimal::parse((*this)[coluna], v) ? v : db::Decimal();
}

// A null column prints as blank, which keeps it distinct from a zero.
QString Registro::formatado(const char* coluna, const QString& formato) const
{
    return nulo(coluna) ? QString() : numero(coluna).format(formato);
}

Registros lerRegistros(db::Query& q)
{
    // A query that is already open is not opened again; first() rewinds it.
    if (!q.active())
        q.open();
    Registros out;
    for (q.first(); !q.eof(); q.next()) {
        Registro r;
        for (db::Field* f : q.fields()) {
            // A null field is left out of the Registro, not stored as empty text.
            if (f->isNull())
                continue;
            const bool numero = f->dataType() == db::FieldType::Numeric || f->dataType() == db::FieldType::Float
                                || f->dataType() == db::FieldType::Integer || f->dataType() == db::FieldType::LargeInt;
            r.definir(f->fieldName().toUpper(), numero ? f->asDecimal().toString() : f->asString().trimmed());
        }
        out.push_back(std::move(r));
    }
    return out;
}

namespace relatorios {

Registros consultar(const QString& nome, QStringView sql, std::initializer_list<std::pair<const char*, QVariant>> params)
{
    db::Query q(nome);
    q.setSql(db::sqlLines(sql));
    for (const auto& [p, v] : params)
        q.paramByName(QLatin1String(p)).setValue(v);
    q.open();
    return lerRegistros(q);
}

report::Page& novaPagina(report::Document& doc)
{
    doc.pages.emplace_back();
    doc.pages.back().size = QSizeF(fiscal::printing::kPageW, fiscal::printing::kPageH);
    return doc.pages.back();
}

void marcaDagua(fiscal::printing::Canvas& c, const QStringList& linhas, double topo)
{
    const report::FontSpec f = fiscal::printing::font(80, true);
    double y = topo;
    for (const QString& l : linhas) {
        c.text(QRectF(fiscal::printing::kLeft, y, fiscal::printing::kWidth, 34), l, f, Qt::AlignHCenter | Qt::AlignTop,
               QColor(160, 160, 160, 70));
        y += 34;
    }
}

} // namespace relatorios

} // namespace edoc
