#pragma once
#include "platform/report/report_item.h"
#include <QByteArray>
#include <QImage>

namespace report {

// A picture: from a field of a dataset holding image bytes (field set), a bitmap set in code, encoded bytes
// or a file, tried in that order. An empty or unreadable picture prints nothing.
class ImageItem : public ReportItem {
public:
    enum class Mode { Stretch, Fit, Normal }; // fill the box / keep proportions, centred / own size at top-left

    explicit ImageItem(const QString& name = {})
        : ReportItem(name)
    {
    }
    QString type() const override { return "image"; }

    QImage picture;
    QByteArray data;
    QString fileName;
    QString field;
    db::Dataset* dataset = nullptr;
    Mode mode = Mode::Stretch;
    bool smooth = true;

    void clear()
    {
        picture = QImage();
        data.clear();
        fileName.clear();
    }
    QImage image(const RenderContext& ctx) const;

    void render(const RenderContext& ctx, const QPointF& origin, std::vector<Primitive>& out) const override;
    void save(QJsonObject& o) const override;
    void load(const QJsonObject& o, const DatasetResolver& resolve) override;
};

} // namespace report
