#pragma once
#include "platform/report/primitive.h"
#include <QColor>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QJsonObject;
namespace db {
class Dataset;
class Field;
} // namespace db

namespace report {

class Band;
struct RenderContext;

// Finds the dataset a stored report names (null when unknown).
using DatasetResolver = std::function<db::Dataset*(const QString& name)>;

// Base of every printable item of a band. Positions are millimetres from the band's top-left corner.
class ReportItem {
public:
    explicit ReportItem(const QString& name = {});
    virtual ~ReportItem();
    ReportItem(const ReportItem&) = delete;
    ReportItem& operator=(const ReportItem&) = delete;

    // Kind name used in stored reports ("label", "text", "memo", "sysvar", "aggregate", "image", "shape",
    // "barcode").
    virtual QString type() const = 0;

    QString name;
    double left = 0, top = 0, width = 20, height = 5;
    bool visible = true;
    // Extra condition checked when the band prints (true when unset).
    std::function<bool()> printWhen;

    void setGeometry(double l, double t, double w, double h)
    {
        left = l;
        top = t;
        width = w;
        height = h;
    }
    QRectF rect() const { return QRectF(left, top, width, height); }
    double right() const { return left + width; }
    double bottom() const { return top + height; }
    Band* band() const { return band_; }

    bool printable() const { return visible && (!printWhen || printWhen()); }
    // Items that grow with their content make the band taller.
    virtual bool stretches() const { return false; }
    virtual double neededHeight(const RenderContext&) const { return height; }
    // Appends the item's primitives; origin is the band's top-left corner on the page.
    virtual void render(const RenderContext& ctx, const QPointF& origin, std::vector<Primitive>& out) const = 0;

    virtual void save(QJsonObject& o) const;
    virtual void load(const QJsonObject& o, const DatasetResolver& resolve);
    // A new item of a stored kind; null for an unknown kind.
    static std::unique_ptr<ReportItem> create(const QString& type);

protected:
    Primitive tagged(Primitive p) const
    {
        p.item = name;
        return p;
    }
    // The named field of own (or, when own is null, of the band's dataset) on its current record; null when
    // the dataset is closed or empty or has no such field.
    static db::Field* boundField(const RenderContext& ctx, db::Dataset* own, const QString& field);
    // Stored-form helpers shared by the item kinds.
    static void saveDataset(QJsonObject& o, const db::Dataset* ds);
    static db::Dataset* loadDataset(const QJsonObject& o, const DatasetResolver& resolve);
    static void saveColor(QJsonObject& o, const char* key, const QColor& c, const QColor& byDefault);
    static QColor loadColor(const QJsonObject& o, const char* key, const QColor& byDefault);
    // Index of text in names (count entries), byDefault when absent.
    static int nameIndex(const char* const* names, int count, const QString& text, int byDefault = 0);

private:
    friend class Band;
    Band* band_ = nullptr;
};

} // namespace report
