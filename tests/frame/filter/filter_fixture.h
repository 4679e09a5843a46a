// Rows the filter tests search, and the register query over them.
#pragma once
#include "tests/frame/base_window_fixture.h"
#include <QStringList>
#include <vector>

namespace db {
class Query;
}

class FilterFixture : public BaseWindowTest {
public:
    static void SetUpTestSuite();

    // The register's base SELECT (its own parameter ID_MINIMO) and its query, opened with ID_MINIMO 1.
    static QString baseSelect();

protected:
    std::unique_ptr<db::Query> registerQuery(const QStringList& sql);
    // The "id" of every row of the query, in its order.
    static std::vector<int> ids(db::Query& q);
    static int tableRows();
};
