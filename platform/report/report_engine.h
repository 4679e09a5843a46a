#pragma once
#include "platform/report/document.h"
#include "platform/report/render_context.h"
#include <map>
#include <vector>

namespace db {
class Dataset;
}

namespace report {

class AggregateItem;
class Band;
class Report;

// Lays a report out into pages: walks the datasets, runs the band handlers, breaks pages and numbers them.
class ReportEngine {
public:
    explicit ReportEngine(Report& report);
    Document run();

private:
    // A band rendered for one printing, in band coordinates, waiting to be placed on a page.
    struct Instance {
        double height = 0;
        std::vector<Primitive> primitives;
        bool newPageBefore = false;
        bool newPageAfter = false;
        bool keepWithNext = false;
        bool atBottom = false;
        bool body = true; // counts as body content of the page (titles and page bands do not)
    };

    bool renderBand(Band& band, db::Dataset* ds, Instance& out);
    void submit(Instance inst);
    void place(Instance inst);
    void placeBlock(std::vector<Instance>& block);
    // Starts a new page before a block when its first band asks for one, or when the block (plus extra mm)
    // does not fit the rest of the page but fits a fresh one.
    void breakBefore(const std::vector<Instance>& block, double extra);
    void placeNow(Instance& inst);
    void append(Instance& inst, double y);
    void beginKeep() { ++keepDepth_; }
    void endKeep();
    void ensurePage();
    void startPage();
    void finishPage(bool last);
    void newPage();

    void runMaster(db::Dataset* ds);
    void printRecord(Band& band, db::Dataset* ds);
    void runSubDetail(Band& sub, db::Dataset* parentDs);
    void openGroup(size_t index);
    void closeGroup(size_t index);

    Report& r_;
    Document doc_;
    RenderContext base_;
    std::vector<AggregateItem*> aggregates_;
    std::map<const db::Dataset*, int> recordNumbers_;
    int currentRecord_ = 0;

    bool pageOpen_ = false;
    double y_ = 0, freshTop_ = 0, bodyBottom_ = 0;
    int bodyOnPage_ = 0;
    bool breakPending_ = false;
    bool newPageRequest_ = false; // applies to the next body band emitted
    int keepDepth_ = 0;
    std::vector<Instance> kept_;
    std::vector<Instance> linked_;
};

} // namespace report
