#pragma once
#include "platform/report/report_item.h"
#include <QByteArray>
#include <QJsonObject>
#include <memory>

namespace report {

class Report;

// Stored form of a report definition (page, bands, groups, items). Datasets are stored by name and found
// again through the resolver; handlers (before-print, print-when, group keys) are code and are bound again
// by the caller after loading, by band and item names.
class ReportJson {
public:
    static QJsonObject save(const Report& report);
    static QByteArray toBytes(const Report& report);
    // Throws std::runtime_error for a text that is not a stored report.
    static std::unique_ptr<Report> load(const QJsonObject& o, const DatasetResolver& resolve = {});
    static std::unique_ptr<Report> fromBytes(const QByteArray& bytes, const DatasetResolver& resolve = {});
};

} // namespace report
