#pragma once
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace db {
class Dataset;
}

namespace report {

class Band;
enum class BandKind;
class Report;

// A group of consecutive records of the report's dataset with the same value of field (or of key, when set).
// Its header prints before the group's first record, its footer after the last one (with the last record
// still current). Groups nest in the order they were added, the first being the outermost.
class ReportGroup {
public:
    ReportGroup(const QString& name, const QString& field);
    ~ReportGroup();

    QString name;
    QString field;
    std::function<QVariant()> key;
    bool newPage = false;      // every group starts on a new page (unless the page has no body band yet)
    bool keepTogether = false; // a group that fits one page is not split; it moves to the next page

    Band& header();
    Band& footer();
    Band* headerBand() const { return header_.get(); }
    Band* footerBand() const { return footer_.get(); }

    QVariant currentKey(db::Dataset* ds) const;

private:
    friend class Report;
    Band& band(std::unique_ptr<Band>& slot, BandKind kind, const char* suffix);
    Report* report_ = nullptr;
    std::unique_ptr<Band> header_, footer_;
};

} // namespace report
