#pragma once
#include "platform/report/report_item.h"
#include <QColor>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace db {
class Dataset;
}

namespace report {

class Report;

enum class BandKind {
    Title,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    SubDetail,
    GroupFooter,
    Summary,
    PageFooter,
    SubDetailHeader,
    SubDetailFooter
};

// A horizontal strip of a report holding items. Heights in mm; a band grows when a stretching item needs
// more room. Bands are never split across pages: a band that does not fit the rest of a page goes to the
// next one.
//
// Detail and sub-detail bands are data bands: they print once per record of their dataset (the report's for
// the detail band). A sub-detail band prints, after each record of its parent band, the records of its own
// dataset whose detailFields equal the parent's masterFields (';'-separated; all records when no keys are
// given, e.g. a dataset reopened by the parent's before-print handler), with its optional header and footer
// bands around them. A data band without a dataset prints once.
class Band {
public:
    explicit Band(BandKind kind, const QString& name = {});
    ~Band();
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandKind kind;
    QString name;
    double height = 10;
    QColor color; // background; invalid = none
    bool visible = true;
    std::function<bool()> printWhen;
    // Runs before each printing of the band; clear print (or hide the band) to leave it out this time. It may
    // change items (texts, visibility, pictures).
    std::function<void(Band& band, bool& print)> beforePrint;
    std::function<void(Band& band)> afterPrint;

    bool newPageBefore = false; // starts a new page unless the page holds no body band yet
    bool newPageAfter = false;
    bool keepTogether = false;    // data bands: a record is kept on one page with its sub-details
    bool printAtBottom = false;   // goes to the bottom of the page's body (a summary at the foot of the page)
    bool printOnFirstPage = true; // page header and footer
    bool printOnLastPage = true;
    int copies = 1;                    // data bands: times each record prints
    int copy() const { return copy_; } // 0-based copy now printing

    // Data bands.
    db::Dataset* dataset = nullptr;
    QString masterFields;
    QString detailFields;
    bool printHeaderWhenEmpty = false; // sub-detail header and footer with no records

    Band& addSubDetail(const QString& name, db::Dataset* dataset = nullptr);
    const std::vector<std::unique_ptr<Band>>& subDetails() const { return subDetails_; }
    Band& header(); // sub-detail header (created on first use)
    Band& footer(); // sub-detail footer
    Band* headerBand() const { return header_.get(); }
    Band* footerBand() const { return footer_.get(); }

    // Items.
    template <class T, class... Args>
    T& add(Args&&... args)
    {
        auto item = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *item;
        addItem(std::move(item));
        return ref;
    }
    ReportItem& addItem(std::unique_ptr<ReportItem> item);
    std::unique_ptr<ReportItem> takeItem(ReportItem* item);
    void removeItem(ReportItem* item) { takeItem(item); }
    const std::vector<std::unique_ptr<ReportItem>>& items() const { return items_; }
    ReportItem* findItem(const QString& name) const; // this band only
    // Right edge of the rightmost item (0 for an empty band).
    double itemsRight() const;

    Band* parentBand() const { return parent_; }
    Report* report() const;

private:
    friend class Report;
    friend class ReportEngine;
    Band& child(std::unique_ptr<Band>& slot, BandKind kind, const char* suffix);
    std::vector<std::unique_ptr<ReportItem>> items_;
    std::vector<std::unique_ptr<Band>> subDetails_;
    std::unique_ptr<Band> header_, footer_;
    Band* parent_ = nullptr;
    Report* report_ = nullptr;
    int copy_ = 0;
};

} // namespace report
