#pragma once
// The point-of-sale connection: the named database "conexaoPDV", a second connection to the database of
// "Data_Base", opened at its first use with "Data_Base"'s parameters and kept for the process.
#include <QString>

namespace db {
class Database;
}

namespace edoc {

inline const QString kConexaoPDV = QStringLiteral("conexaoPDV");

// Creates "conexaoPDV" when it does not exist yet and opens it when it is closed.
db::Database& conexaoPDV();

} // namespace edoc
