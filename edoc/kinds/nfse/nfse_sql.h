#pragma once
// Statement of the managers' service-note list.
#include <QStringList>

namespace edoc::manager_sql {

QStringList nfse();              // Q_NFSe: the service notes of the list :id_nota_fiscal

} // namespace edoc::manager_sql
