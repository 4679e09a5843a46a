#pragma once
#include <QChar>
#include <QDateTime>

namespace db {
class Dataset;
}

namespace report {

class Report;

// What an item sees while its band is rendered.
struct RenderContext {
    const Report* report = nullptr;
    db::Dataset* dataset = nullptr; // the band's dataset (null: none)
    QDateTime printTime;            // the same for every page of one rendering
    int recordNumber = 0;           // 1-based number of the band's record in this rendering
    int copy = 0;                   // 0-based copy of a band printed several times
};

// Placeholders of page variables inside text runs, replaced when the page number and count are known.
constexpr QChar kPageNumberMark(0xE000);
constexpr QChar kPageCountMark(0xE001);

} // namespace report
