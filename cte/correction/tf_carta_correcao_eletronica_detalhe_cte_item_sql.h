#pragma once
#include <QStringList>

namespace cte::cce_item_sql {

QStringList grupos(); // Q_Grupo: the distinct groups, TIPO_GRUPO 1 simple, 2 compound
QStringList tags();   // Q_Tags: the fields of :grupo_cte (and of its address group), by key

} // namespace cte::cce_item_sql
