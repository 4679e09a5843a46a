#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

struct pg_conn;

namespace tests {

// This executable's own database, cloned from the template database ($CTE_TEST_TEMPLATE) on first use
// on the server of the libpq variables, and dropped when the executable ends.
QString databaseName();
// A new database of that name with the demo data (dropping one of the name first): a clone of
// $CTE_TEST_DEMO_TEMPLATE, which ./test makes once with create-db --demo, or made by create-db --demo when that
// is not set. False, with a failure added to the test, when it cannot be made.
bool makeDemoDatabase(const QString& name);
// libpq connection string of that database.
QString conninfo();
// A shared raw connection to it, for fixtures that set up rows.
pg_conn* rawConnection();
// Runs SQL on the shared raw connection; a failure fails the calling test with the server's message.
void execSql(const QString& sql);
// First column of every row of a query, as text ("" for null).
QStringList queryColumn(const QString& sql);
// One value as text; empty for no row or null.
QString queryValue(const QString& sql);
// The server's today (current_date in its time zone): what a date the server or a fixture wrote is compared
// with, never the test program's own clock.
QDate serverToday();

} // namespace tests
