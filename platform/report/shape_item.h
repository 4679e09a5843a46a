#pragma once
#include "platform/report/report_item.h"
#include <QColor>

namespace report {

// Lines and rectangles. A horizontal line runs through the middle of the item's height, a vertical one
// through the middle of its width; a diagonal goes from the top-left to the bottom-right corner.
class ShapeItem : public ReportItem {
public:
    enum class Shape { HorizontalLine, VerticalLine, Diagonal, Rectangle };

    explicit ShapeItem(const QString& name = {}, Shape shape = Shape::Rectangle)
        : ReportItem(name)
        , shape(shape)
    {
    }
    QString type() const override { return "shape"; }

    Shape shape;
    double penWidth = 0.2; // mm
    QColor color = Qt::black;
    QColor fill; // rectangles

    void render(const RenderContext& ctx, const QPointF& origin, std::vector<Primitive>& out) const override;
    void save(QJsonObject& o) const override;
    void load(const QJsonObject& o, const DatasetResolver& resolve) override;
};

} // namespace report
