#pragma once
#include "platform/report/band.h"
#include "platform/report/document.h"
#include "platform/report/page_setup.h"
#include "platform/report/report_group.h"
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace db {
class Dataset;
}

namespace report {

// A banded report. Print order on a page: page header, title (first page only), column header, then the
// body (group headers, detail records with their sub-details, group footers, summary after the last
// record), page footer at the bottom of every page. render() lays out the pages. A report with groups walks
// its dataset twice (first to find where the groups change), so its scroll events run twice per record.
class Report {
public:
    explicit Report(const QString& name = {});
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString name;
    QString title; // the preview's caption; the ReportTitle variable
    PageSetup page;
    db::Dataset* dataset = nullptr; // records of the detail band; none: the detail band prints once
    bool printIfEmpty = true;       // false: an empty dataset gives a document without pages
    QDateTime printDateTime;        // date and time the variables print (invalid: the moment of rendering)

    // Runs before rendering; clearing print gives a document without pages.
    std::function<void(Report& report, bool& print)> beforePrint;
    std::function<void(Report& report)> afterPrint;

    Band& titleBand() { return ensure(BandKind::Title); }
    Band& pageHeader() { return ensure(BandKind::PageHeader); }
    Band& columnHeader() { return ensure(BandKind::ColumnHeader); }
    Band& detail() { return ensure(BandKind::Detail); }
    Band& summary() { return ensure(BandKind::Summary); }
    Band& pageFooter() { return ensure(BandKind::PageFooter); }
    // The report's band of that kind (title, page header, column header, detail, summary, page footer); null
    // when it has none.
    Band* band(BandKind kind) const;

    ReportGroup& addGroup(const QString& name, const QString& field);
    const std::vector<std::unique_ptr<ReportGroup>>& groups() const { return groups_; }
    ReportGroup* findGroup(const QString& name) const;

    // Every band, in print order (sub-details after their parent, with their header and footer).
    std::vector<Band*> allBands() const;
    Band* findBand(const QString& name) const;
    ReportItem* findItem(const QString& name) const;
    template <class T>
    T* item(const QString& name) const
    {
        return dynamic_cast<T*>(findItem(name));
    }

    // Width of the bands: the page's printable width.
    double bandWidth() const { return page.printableWidth(); }

    Document render();

private:
    friend class ReportGroup;
    Band& ensure(BandKind kind);
    void adopt(Band& band);
    std::unique_ptr<Band> bands_[6];
    std::vector<std::unique_ptr<ReportGroup>> groups_;
};

} // namespace report
