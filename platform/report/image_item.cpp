/*
 * Finds the picture of an item, places it in millimetres and adds it to the page as one image
 * primitive. render asks image() for the bitmap and then sizes the box by the mode. Saving folds a
 * bitmap set in code into the encoded bytes, so after loading it comes back through data instead
 * of picture.
 */
#include "platform/report/image_item.h"
#include "platform/db/dataset.h"
#include "platform/report/render_context.h"
#include <QBuffer>
#include <QJsonObject>

namespace report {

QImage ImageItem::image(const RenderContext& ctx) const
{
    if (!field.isEmpty()) {
        // A set field decides alone: when it is not found or null the result is an empty image,
        // and picture, data and fileName are not tried.
        db::Field* f = boundField(ctx, dataset, field);
        return f && !f->isNull() ? QImage::fromData(f->asBytes()) : QImage();
    }
    if (!picture.isNull())
        return picture;
    if (!data.isEmpty())
        return QImage::fromData(data);
    if (!fileName.isEmpty())
        return QImage(fileName);
    return {};
}

void ImageItem::render(const RenderContext& ctx, const QPointF& origin, std::vector<Primitive>& out) const
{
    const QImage img = image(ctx);
    if (img.isNull())
        return;
    QRectF box(origin.x() + left, origin.y() + top, width, height);
    if (mode == Mode::Fit) {
        // A 400 x 200 pixel image in a 50 x 50 mm box becomes 50 x 25 mm, moved down 12.5 mm to
        // stay centred.
        QSizeF s = QSizeF(img.size()).scaled(box.size(), Qt::KeepAspectRatio);
        box = QRectF(box.center().x() - s.width() / 2, box.center().y() - s.height() / 2, s.width(), s.height());
    } else if (mode == Mode::Normal) {
        // An image that states no resolution counts as 96 dpi, so 96 pixels print 25.4 mm wide.
        // The box keeps its top-left corner and may grow past the item's width and height.
        const double dpmX = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() : 96 / 0.0254;
        const double dpmY = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() : 96 / 0.0254;
        box.setSize(QSizeF(img.width() * 1000.0 / dpmX, img.height() * 1000.0 / dpmY));
    }
    out.push_back(tagged(Primitive::makeImage(box, img, smooth)));
}

void ImageItem::save(QJsonObject& o) const
{
    ReportItem::save(o);
    o["mode"] = mode == Mode::Fit ? "fit" : mode == Mode::Normal ? "normal" : "stretch";
    if (!smooth)
        o["smooth"] = false;
    if (!field.isEmpty())
        o["field"] = field;
    saveDataset(o, dataset);
    if (!fileName.isEmpty())
        o["file"] = fileName;
    QByteArray bytes = data;
    // picture comes before data in image(), so its PNG replaces the bytes here too.
    if (!picture.isNull()) {
        bytes.clear();
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        picture.save(&buf, "PNG");
    }
    if (!bytes.isEmpty())
        o["data"] = QString::fromLatin1(bytes.toBase64());
}

void ImageItem::load(const QJsonObject& o, const DatasetResolver& resolve)
{
    ReportItem::load(o, resolve);
    const QString m = o.value("mode").toString();
    mode = m == "fit" ? Mode::Fit : m == "normal" ? Mode::Normal : Mode::Stretch;
    smooth = o.value("smooth").toBool(true);
    field = o.value("field").toString();
    dataset = loadDataset(o, resolve);
    fileName = o.value("file").toString();
    // A bitmap left from before would win over the data loaded next.
    picture = QImage();
    data = QByteArray::fromBase64(o.value("data").toString().toLatin1());
}

} // namespace report
