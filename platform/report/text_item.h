#pragma once
#include "platform/report/font_definition.h"
#include "platform/report/report_item.h"
#include <QColor>

namespace report {

// Base of the items that print a text: font, colours, alignment and wrapping.
// Without wordWrap the text is one line clipped to the item. With wordWrap it is broken into lines at the
// item's width; maxLines (0 = no limit) cuts the lines; stretch lets the item (and its band) grow to show
// every line, otherwise only the lines that fit the item's height show.
class TextItem : public ReportItem {
public:
    using ReportItem::ReportItem;

    FontSpec font;
    QColor color = Qt::black;
    QColor background;                                // invalid: transparent
    int alignment = Qt::AlignLeft | Qt::AlignVCenter; // Qt::AlignJustify spreads wrapped lines
    bool wordWrap = false;
    bool stretch = false;
    int maxLines = 0;
    bool clip = true;

    void setAlignment(int a) { alignment = a; }
    // The text as printed now.
    virtual QString content(const RenderContext& ctx) const = 0;
    // Lines as laid out (one for a text without wrap).
    QStringList layoutLines(const RenderContext& ctx) const;

    bool stretches() const override { return stretch && wordWrap; }
    double neededHeight(const RenderContext& ctx) const override;
    void render(const RenderContext& ctx, const QPointF& origin, std::vector<Primitive>& out) const override;
    void save(QJsonObject& o) const override;
    void load(const QJsonObject& o, const DatasetResolver& resolve) override;

    static QString alignmentName(int alignment);
    static int alignmentFromName(const QString& h, const QString& v);
};

} // namespace report
