#pragma once
#include "platform/db/mem_table.h"
#include "platform/report/report.h"
#include <memory>

namespace reporttest {

// A listing of titles grouped by client, as the register listings print them:
// page header 20 mm, column header 8 mm, group header 10 mm, detail 10 mm, group footer 10 mm,
// summary 25 mm (with the total and a Code 128 bar code), page footer 10 mm; A4 portrait, 10 mm margins.
// Rows: client "ALFA" numbers 1..12 with value 100.25 * n, client "BETA" numbers 13..24 with 10.5 * (n - 12).
struct ListingFixture {
    ListingFixture();
    std::unique_ptr<db::MemTable> table;
    std::unique_ptr<report::Report> report;

    static constexpr const char* kKey = "35240112345678000199570010000012341000012345";
};

} // namespace reporttest
