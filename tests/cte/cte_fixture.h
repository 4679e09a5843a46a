#pragma once
// Shared set-up of the CTe register tests: the module started as the host starts it, "Data_Base" bound to
// a connection of each test's own, scripted dialogs and modal windows, and the companies, parties,
// vehicles and parameters the CTe rows point at. Every test starts with no CTe and writes the rows it
// needs.
#include "cte/register/tf_cte.h"
#include "frame/startup/entry_points.h"
#include "frame/startup/tdata_module_library.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/label.h"
#include "tests/support/test_database.h"
#include "tests/ui/ui_session.h"
#include <QSet>
#include <gtest/gtest.h>
#include <memory>

// Parties of the fixture: ids and codes differ, so code and id cannot be taken for one another.
namespace fx {
constexpr int kEmitente1 = 101, kCodEmitente1 = 5001; // default emitter of company 1
constexpr int kEmitente2 = 102, kCodEmitente2 = 5002; // default emitter of company 2
constexpr int kCodEmitenteInativo = 5003;             // an inactive carrier
constexpr int kCodNaoTransportadora = 5004;           // a party that issues no CTe
constexpr int kRemetente = 111, kDestinatario = 112, kTomador = 113, kSubcontratado = 114;
constexpr int kCavalo = 300, kCarreta = 301; // equipment codes
} // namespace fx

class CteTest : public ::testing::Test {
public:
    static void SetUpTestSuite();

protected:
    void SetUp() override;
    void TearDown() override;

    // A CTe of company 1 and the first emitter, typed today, with the columns given as SQL expressions
    // (column → expression) in place of the defaults.
    static void addCte(int id, const QMap<QString, QString>& columns = {});
    // Completes the row's columns a save requires that are still null (emitter of company 1, its postal
    // code, series 1, road modal, the row's key as number, paid, normal service and finality, today).
    static void makeSaveable(db::Dataset& row);
    // The register, shown (its list read with the filters of the show).
    ui::FormPtr<cte::TF_Cte> openRegister();
    // ID_CTE of the register's list, in list order.
    static QList<qint64> ids(const cte::TF_Cte& w);
    static QSet<qint64> idSet(const cte::TF_Cte& w);
    // Moves the list to a CTe.
    static void gotoCte(cte::TF_Cte& w, qint64 id);
    // One value through the fixture's own connection, as text ("" for null).
    static QString value(const QString& sql) { return tests::queryValue(sql); }
    static void exec(const QString& sql) { tests::execSql(sql); }

    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<UiSession> session;
};
