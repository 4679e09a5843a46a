#include "platform/ui/custom_grid.h"
#include "platform/db/data_source.h"
#include "platform/db/dataset.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/ui/application.h"
#include "platform/ui/edit_mask.h"
#include "platform/ui/form.h"
#include "platform/ui/grid_cell_picture.h"
#include <QAbstractTableModel>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

namespace ui {

namespace {

// The pictures and mouse-up handlers set on grids.
struct GridExtras {
    std::function<CellPicture(int, GridColumn*)> picture;
    std::function<void()> mouseUp;
};
QHash<const CustomGrid*, GridExtras>& gridExtras()
{
    static QHash<const CustomGrid*, GridExtras> extras;
    return extras;
}

void gridMouseUp(const CustomGrid* grid)
{
    const auto it = gridExtras().constFind(grid);
    if (it != gridExtras().cend() && it->mouseUp)
        Application::instance().dispatch(it->mouseUp);
}

} // namespace

void setCellPicture(CustomGrid& grid, std::function<CellPicture(int row, GridColumn* column)> picture)
{
    gridExtras()[&grid].picture = std::move(picture);
}

CellPicture cellPicture(const CustomGrid& grid, int row, GridColumn* column)
{
    const auto it = gridExtras().constFind(&grid);
    if (it == gridExtras().cend() || !it->picture)
        return {};
    try {
        return it->picture(row, column);
    } catch (...) {
        return {}; // painting goes on without it
    }
}

void setMouseUp(CustomGrid& grid, std::function<void()> handler) { gridExtras()[&grid].mouseUp = std::move(handler); }

namespace {

enum LinkEvent {
    ActiveChanged,
    DataSetChanged,
    RecordChanged,
    StateChanged,
    UpdateData,   // before a post: the text of a cell still being typed goes into its field
    SettleWidths, // internal: measure now what an open or close left to measure
};

bool isNumber(const db::Field* f)
{
    using db::FieldType;
    const FieldType t = f->dataType();
    return t == FieldType::Integer || t == FieldType::LargeInt || t == FieldType::Float || t == FieldType::Numeric;
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (db::isNull(a) || db::isNull(b))
        return db::isNull(a) && db::isNull(b);
    bool oka = false, okb = false;
    const double x = a.toDouble(&oka), y = b.toDouble(&okb);
    if (oka && okb)
        return x == y;
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

class GridLink : public db::DataLink {
public:
    explicit GridLink(CustomGrid* grid)
        : grid_(grid)
    {
    }
    void activeChanged() override { grid_->dataLinkEvent(ActiveChanged); }
    void dataSetChanged() override { grid_->dataLinkEvent(DataSetChanged); }
    void recordChanged(db::Field*) override { grid_->dataLinkEvent(RecordChanged); }
    void stateChanged() override { grid_->dataLinkEvent(StateChanged); }
    void updateData() override { grid_->dataLinkEvent(UpdateData); }
    void sourceDestroyed(db::DataSource*) override { grid_->setDataSource(nullptr); }

private:
    CustomGrid* grid_;
};

// The text the grid last read for a cell; while the delegate draws that cell, the view's own read of the
// text takes it.
struct PaintedCell {
    bool drawing = false;
    int row = -1;
    const GridColumn* column = nullptr;
    QString text;
    QColor lines; // the colour of the grid's lines for the paint under way (invalid: no lines)
};

class GridModel : public QAbstractTableModel {
public:
    static constexpr int kFetchRows = 500;

    explicit GridModel(CustomGrid* grid)
        : grid_(grid)
    {
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : grid_->columnCount(); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.column() >= grid_->columnCount())
            return {};
        GridColumn* c = grid_->column(index.column());
        switch (role) {
        case Qt::DisplayRole:
            if (c->checkBox())
                return {};
            if (painted->drawing && painted->row == index.row() && painted->column == c)
                return painted->text;
            return grid_->rowText(index.row(), c);
        case Qt::EditRole: {
            db::Field* f = c->field();
            bool current = false;
            grid_->rowRecNo(index.row(), current);
            return f && current ? QVariant(f->text()) : QVariant(grid_->rowText(index.row(), c));
        }
        case Qt::TextAlignmentRole: {
            TextAlign a = c->align();
            return int((a == TextAlign::Right    ? Qt::AlignRight
                        : a == TextAlign::Center ? Qt::AlignHCenter
                                                 : Qt::AlignLeft)
                       | Qt::AlignVCenter);
        }
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole || section >= grid_->columnCount())
            return {};
        GridColumn* c = grid_->column(section);
        if (!c->caption().isEmpty() || c->checkBox())
            return c->caption();
        db::Field* f = c->field();
        return f ? f->displayName() : c->fieldName();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (!index.isValid())
            return fl;
        GridColumn* c = grid_->column(index.column());
        db::Field* f = c->field();
        if (grid_->editing() && !grid_->readOnly() && !c->readOnly() && !c->checkBox() && f && !f->readOnly)
            fl |= Qt::ItemIsEditable;
        return fl;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid())
            return false;
        GridColumn* c = grid_->column(index.column());
        db::Field* f = c->field();
        db::DataSource* src = grid_->dataSource();
        if (!f || !src)
            return false;
        bool ok = false;
        Application::instance().dispatch([&] {
            if (grid_->focusedRow() != index.row())
                grid_->setFocusedRow(index.row());
            if (!src->edit(f))
                return;
            f->setText(value.toString());
            ok = true;
        });
        return ok;
    }

    // Rows arrive as the view scrolls to the end of those read.
    bool canFetchMore(const QModelIndex& parent) const override
    {
        db::Dataset* ds = grid_->dataSet();
        // rows a routine read meanwhile are taken too
        return !parent.isValid() && ds && ds->active() && (!ds->allFetched() || rows < grid_->loadedRowCount());
    }
    void fetchMore(const QModelIndex& parent) override
    {
        db::Dataset* ds = grid_->dataSet();
        if (parent.isValid() || !ds)
            return;
        if (rows >= grid_->loadedRowCount())
            Application::instance().dispatch([ds] { ds->fetchMore(kFetchRows); });
        syncRows();
    }

    void reset()
    {
        beginResetModel();
        rows = grid_->loadedRowCount();
        endResetModel();
    }
    void syncRows()
    {
        const int now = grid_->loadedRowCount();
        if (now > rows) {
            beginInsertRows({}, rows, now - 1);
            rows = now;
            endInsertRows();
        } else if (now < rows) {
            beginRemoveRows({}, now, rows - 1);
            rows = now;
            endRemoveRows();
        }
    }
    void refreshAll()
    {
        if (rows > 0 && columnCount({}) > 0)
            emit dataChanged(index(0, 0), index(rows - 1, columnCount({}) - 1));
    }
    void refreshRow(int row)
    {
        if (row >= 0 && row < rows && columnCount({}) > 0)
            emit dataChanged(index(row, 0), index(row, columnCount({}) - 1));
    }
    void refreshHeader()
    {
        if (columnCount({}) > 0)
            emit headerDataChanged(Qt::Horizontal, 0, columnCount({}) - 1);
    }

    int rows = 0;
    const PaintedCell* painted = nullptr;

private:
    CustomGrid* grid_;
};

// Pictures of what is drawn over a cell of one colour. When the painter draws straight into an image of
// 32-bit pixels, unscaled and at whole pixels, and every pixel of a cell has one opaque colour, drawing a
// text or a tick there leaves the pixels its drawing leaves over that colour anywhere: a picture of it
// drawn once over that colour, copied onto the cell, is the same to the pixel (and laying glyphs or paths
// over the cell again is the dear part of a paint).
struct OneColour {
    uint pixel = 0;
    QImage::Format format = QImage::Format_Invalid;
    int hints = 0;
    bool operator==(const OneColour& o) const { return pixel == o.pixel && format == o.format && hints == o.hints; }
};

// The colour of every pixel of `cell` on the painter's image; nothing when the painter or the cell does
// not allow a picture.
std::optional<OneColour> oneColourUnder(QPainter* p, const QRect& cell)
{
    QPaintEngine* engine = p->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || p->opacity() != 1.0
        || p->compositionMode() != QPainter::CompositionMode_SourceOver || cell.isEmpty())
        return {};
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return {};
    const QImage& target = *static_cast<const QImage*>(device);
    const QImage::Format format = target.format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        || target.devicePixelRatio() != 1.0)
        return {};
    const QTransform& t = p->deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return {};
    const QRect on = cell.translated(int(t.dx()), int(t.dy()));
    if (!target.rect().contains(on))
        return {};
    // the first line of one colour, the others as the first
    const uint* first = reinterpret_cast<const uint*>(target.constScanLine(on.top())) + on.left();
    const uint* const end = first + on.width();
    const uint pixel = first[0];
    if (qAlpha(pixel) != 255 || std::find_if(first, end, [pixel](uint v) { return v != pixel; }) != end)
        return {};
    const size_t lineBytes = size_t(on.width()) * sizeof(uint);
    for (int y = on.top() + 1; y <= on.bottom(); ++y)
        if (std::memcmp(reinterpret_cast<const uint*>(target.constScanLine(y)) + on.left(), first, lineBytes) != 0)
            return {};
    return OneColour{pixel, format, int(p->renderHints())};
}

// What `draw` paints over a cell of `size` in that colour, its painter's origin at the cell's.
QImage pictureOver(const QSize& size, const OneColour& under, const std::function<void(QPainter&)>& draw)
{
    QImage image(size, under.format);
    for (int y = 0; y < image.height(); ++y) {
        uint* line = reinterpret_cast<uint*>(image.scanLine(y));
        std::fill(line, line + image.width(), under.pixel);
    }
    QPainter own(&image);
    own.setRenderHints(QPainter::RenderHints(under.hints));
    draw(own);
    own.end();
    return image;
}

// A picture copied onto its cell: opaque pixels over the same format, as they are.
void putPicture(QPainter* p, const QRect& cell, const QImage& picture)
{
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->drawImage(cell.topLeft(), picture);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// The texts of the cells drawn, laid out as the style lays a cell's text out, kept across paints. The
// style lays each cell's text out three times at every paint (its size for the item's layout, then for
// drawing); the grid draws a plain text cell itself, with the same layout calls, once per text and width.
class CellTexts {
public:
    // A text drawn over a cell of one colour, as the drawing left the cell's pixels.
    struct Picture {
        OneColour under;
        QRgb pen = 0;
        QSize size;
        QPoint at; // where the text starts in the cell
        QImage image;
    };
    struct Laid {
        Laid(const QString& text, const QFont& font)
            : layout(text, font)
        {
        }
        QTextLayout layout;
        QSize bounds; // the layout's bounding rectangle, rounded as the style rounds it
        bool fits = false; // one line within the width: drawn as laid out (else the style elides it)
        std::vector<Picture> pictures;
    };

    // The layout of a text in a font (plain or bold) for a line `width` wide, aligned as given.
    Laid& of(const QString& text, const QFont& font, int width, Qt::Alignment align)
    {
        Fonts& fonts = font.bold() ? bold_ : plain_;
        if (!(fonts.font == font)) {
            fonts.font = font;
            fonts.laid.clear();
            dropPictures();
        }
        if (fonts.laid.size() >= kKept) {
            fonts.laid.clear(); // a long scroll through distinct texts: start again
            dropPictures();
        }
        const Key key{text, width, int(align)};
        auto at = fonts.laid.find(key);
        if (at == fonts.laid.end()) {
            auto laid = std::make_shared<Laid>(text, font);
            laid->layout.setCacheEnabled(true); // drawing keeps the shaped glyphs (else each paint shapes again)
            QTextOption option;
            option.setWrapMode(QTextOption::ManualWrap);
            option.setTextDirection(Qt::LeftToRight);
            option.setAlignment(align);
            laid->layout.setTextOption(option);
            qreal height = 0, used = 0;
            laid->layout.beginLayout();
            for (QTextLine line = laid->layout.createLine(); line.isValid(); line = laid->layout.createLine()) {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, height));
                height += line.height();
                used = std::max(used, line.naturalTextWidth());
            }
            laid->layout.endLayout();
            laid->bounds = laid->layout.boundingRect().size().toSize();
            laid->fits = laid->layout.lineCount() == 1 && used <= width;
            at = fonts.laid.insert(key, std::move(laid));
        }
        return **at;
    }

    // Draws a laid text starting at `origin` over `cell` from a picture of it over the cell's one colour;
    // false when the cell allows no picture (the caller draws the text).
    bool drawPicture(QPainter* p, const QRect& cell, Laid& laid, const QPointF& origin, const QColor& pen,
                     qint64 budget)
    {
        const QPoint at(int(origin.x()) - cell.x(), int(origin.y()) - cell.y());
        if (origin != QPointF(cell.topLeft() + at))
            return false;
        const std::optional<OneColour> under = oneColourUnder(p, cell);
        if (!under)
            return false;
        const QRgb rgba = pen.rgba();
        Picture* found = nullptr;
        for (Picture& k : laid.pictures)
            if (k.under == *under && k.pen == rgba && k.size == cell.size() && k.at == at) {
                found = &k;
                break;
            }
        if (!found) {
            const qint64 bytes = qint64(cell.width()) * cell.height() * 4;
            if (pictureBytes_ + bytes > budget)
                dropPictures(); // a long scroll: start again
            laid.pictures.push_back(
                {*under, rgba, cell.size(), at, pictureOver(cell.size(), *under, [&](QPainter& own) {
                     own.setPen(pen);
                     laid.layout.draw(&own, QPointF(at));
                 })});
            pictureBytes_ += bytes;
            found = &laid.pictures.back();
        }
        putPicture(p, cell, found->image);
        return true;
    }

private:
    void dropPictures()
    {
        for (Fonts* f : {&plain_, &bold_})
            for (const std::shared_ptr<Laid>& l : std::as_const(f->laid))
                l->pictures.clear();
        pictureBytes_ = 0;
    }

    static constexpr qsizetype kKept = 2000; // texts kept per font: a few screens
    struct Key {
        QString text;
        int width;
        int align;
        bool operator==(const Key& o) const { return width == o.width && align == o.align && text == o.text; }
    };
    friend size_t qHash(const Key& k, size_t seed) { return qHashMulti(seed, k.text, k.width, k.align); }
    struct Fonts {
        QFont font;
        QHash<Key, std::shared_ptr<Laid>> laid;
    };
    Fonts plain_, bold_;
    qint64 pictureBytes_ = 0;
};

class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(CustomGrid* grid, PaintedCell* painted, QObject* parent)
        : QStyledItemDelegate(parent)
        , grid_(grid)
        , painted_(painted)
    {
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (painted_->lines.isValid()) {
            // the line under the cell and the one at its right, as the view draws them (the view's rect
            // leaves them out of the cell), the corner pixel being on both
            const QRect& r = option.rect;
            p->fillRect(QRect(r.left(), r.bottom() + 1, r.width() + 1, 1), painted_->lines);
            p->fillRect(QRect(r.right() + 1, r.top(), 1, r.height() + 1), painted_->lines);
        }
        GridColumn* c = grid_->column(index.column());
        CellDraw cell = grid_->cellStyle(index.row(), c);
        QStyleOptionViewItem opt = option;
        painted_->drawing = true;
        initStyleOption(&opt, index);
        painted_->drawing = false;
        const bool selected = opt.state & QStyle::State_Selected;
        if (cell.background.isValid() && !selected)
            p->fillRect(opt.rect, cell.background);
        else if (cell.background.isValid()) {
            // The style paints a selected cell in the highlight colour: the handler's colour is that one.
            opt.backgroundBrush = cell.background;
            opt.palette.setColor(QPalette::Highlight, cell.background);
        }
        // the handler's text colour is the palette's text colours for the style's drawing (a plain cell
        // takes it as its pen: setting a palette's colours is dear at every cell)
        const auto textColours = [&opt, &cell] {
            if (cell.textColor.isValid()) {
                opt.palette.setColor(QPalette::Text, cell.textColor);
                opt.palette.setColor(QPalette::HighlightedText, cell.textColor);
            }
        };
        if (cell.bold)
            opt.font.setBold(true);
        if (c->checkBox()) {
            textColours();
            opt.text.clear();
            QStyledItemDelegate::paint(p, opt, index);
            QStyleOptionButton box;
            const int size = 14;
            box.rect = QRect(opt.rect.center().x() - size / 2, opt.rect.center().y() - size / 2, size, size);
            box.state =
                QStyle::State_Enabled
                | (sameValue(grid_->rowValue(index.row(), c->fieldName()), c->valueChecked()) ? QStyle::State_On
                                                                                              : QStyle::State_Off);
            drawTick(p, opt.rect, box);
            return;
        }
        opt.text = cell.text;
        if (!opt.text.isEmpty())
            opt.features |= QStyleOptionViewItem::HasDisplay;
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        if (!drawPlainCell(p, opt, style, cell.textColor)) {
            textColours();
            style->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
        }
        const CellPicture picture = cellPicture(*grid_, index.row(), c);
        if (picture.image && !picture.image->isNull()) {
            p->save();
            p->setClipRect(opt.rect);
            p->drawImage(opt.rect.topLeft() + picture.at, *picture.image);
            p->restore();
        }
    }

    // A cell's editor takes no more characters than its text field holds.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        const db::Field* f = grid_->column(index.column())->field();
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (line && f && f->size() > 0
            && (f->dataType() == db::FieldType::String || f->dataType() == db::FieldType::FixedChar))
            line->setMaxLength(f->size());
        return editor;
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        GridColumn* c = grid_->column(index.column());
        if (c->checkBox() && event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint())) {
                if (!grid_->readOnly() && !c->readOnly()) {
                    const int row = index.row();
                    Application::instance().dispatch([this, row, c] { grid_->toggleCheck(row, c); });
                }
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    // A tick box over its cell, from a picture of it over the cell's one colour when the cell allows one.
    void drawTick(QPainter* p, const QRect& cell, const QStyleOptionButton& box) const
    {
        QStyle* style = QApplication::style();
        const std::optional<OneColour> under = oneColourUnder(p, cell);
        if (!under) {
            style->drawControl(QStyle::CE_CheckBox, &box, p);
            return;
        }
        const Tick key{
            *under, cell.size(), box.rect.translated(-cell.topLeft()), int(box.state), box.palette.cacheKey(), style};
        auto found = std::find_if(ticks_.begin(), ticks_.end(), [&key](const Tick& t) { return t.same(key); });
        if (found == ticks_.end()) {
            if (ticks_.size() >= 64)
                ticks_.clear();
            Tick made = key;
            made.image = pictureOver(cell.size(), *under, [&](QPainter& own) {
                QStyleOptionButton at = box;
                at.rect = key.box;
                style->drawControl(QStyle::CE_CheckBox, &at, &own);
            });
            ticks_.push_back(std::move(made));
            found = ticks_.end() - 1;
        }
        putPicture(p, cell, found->image);
    }

    // A tick box drawn over a cell of one colour.
    struct Tick {
        OneColour under;
        QSize size;
        QRect box; // in the cell
        int state = 0;
        qint64 palette = 0;
        const QStyle* style = nullptr;
        QImage image;
        bool same(const Tick& o) const
        {
            return under == o.under && size == o.size && box == o.box && state == o.state && palette == o.palette
                   && style == o.style;
        }
    };
    mutable std::vector<Tick> ticks_;

    // A cell of one line of text, no focus frame, icon or tick, drawn as the style's item drawing draws it
    // (its background, then its text laid out in the cell less the focus frame's margins, centred
    // vertically), the text's layout taken from those kept, in the handler's text colour when it gave one.
    // False for any other cell: the style draws it.
    bool drawPlainCell(QPainter* p, const QStyleOptionViewItem& opt, QStyle* style, const QColor& textColor) const
    {
        constexpr auto plainFeatures = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::Alternate;
        if ((opt.state & (QStyle::State_HasFocus | QStyle::State_Editing))
            || (opt.features & ~plainFeatures).toInt() != 0 || opt.direction != Qt::LeftToRight
            || !opt.showDecorationSelected || !opt.icon.isNull() || style->inherits("QStyleSheetStyle"))
            return false;
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
        const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        const Qt::Alignment align = QStyle::visualAlignment(Qt::LeftToRight, opt.displayAlignment);
        CellTexts::Laid* laid = opt.text.isEmpty() ? nullptr : &texts_.of(opt.text, opt.font, textRect.width(), align);
        if (laid && !laid->fits)
            return false; // elided by the style
        p->save();
        p->setClipRect(opt.rect, p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, p, opt.widget);
        if (laid) {
            QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
            if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
                group = QPalette::Inactive;
            const QColor pen = textColor.isValid() ? textColor
                                                   : opt.palette.color(group, opt.state & QStyle::State_Selected
                                                                                  ? QPalette::HighlightedText
                                                                                  : QPalette::Text);
            p->setPen(pen);
            const QRect at = QStyle::alignedRect(Qt::LeftToRight, opt.displayAlignment, laid->bounds, textRect);
            const QPointF origin(textRect.x(), at.top());
            // pictures of about three screens of cells
            const QSize view = opt.widget ? opt.widget->size() : QSize();
            const qint64 budget = std::max<qint64>(qint64(2) << 20, qint64(view.width()) * view.height() * 4 * 3);
            if (!texts_.drawPicture(p, opt.rect, *laid, origin, pen, budget))
                laid->layout.draw(p, origin);
        }
        p->restore();
        return true;
    }

    CustomGrid* grid_;
    PaintedCell* painted_;
    mutable CellTexts texts_;
};

// A scroll bar drawn from a picture of its last drawing while nothing it shows has changed. The view lays
// its bars out again whenever its rows change (a list read again), raising them, which repaints them whole,
// and the style's drawing of a bar costs more than a screen of cells. A bar under the mouse or being dragged
// (its hovered and pressed parts are its own), or one whose drawing is not opaque, draws itself.
class KeptScrollBar : public QObject {
public:
    explicit KeptScrollBar(QScrollBar* bar)
        : QObject(bar)
        , bar_(bar)
    {
        bar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::Paint)
            return false;
        if (bar_->underMouse() || bar_->isSliderDown()) {
            picture_ = QImage();
            return false;
        }
        const Looks now = looks();
        if (picture_.isNull() || !(now == looks_)) {
            const qreal ratio = bar_->devicePixelRatioF();
            QImage image(bar_->size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            {
                // as the bar draws itself, nothing hovered or pressed
                struct Bar : QScrollBar {
                    using QScrollBar::initStyleOption;
                };
                QStyleOptionSlider opt;
                (bar_->*&Bar::initStyleOption)(&opt);
                opt.subControls = QStyle::SC_All;
                opt.activeSubControls = QStyle::SC_None;
                QPainter own(&image);
                bar_->style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &own, bar_);
            }
            if (!opaque(image)) {
                picture_ = QImage();
                return false;
            }
            picture_ = std::move(image);
            looks_ = now;
        }
        QPainter p(bar_);
        putPicture(&p, bar_->rect(), picture_);
        return true;
    }

private:
    // what the style's drawing of the bar depends on
    struct Looks {
        QSize size;
        int orientation = 0, minimum = 0, maximum = 0, value = 0, position = 0, page = 0, step = 0;
        bool inverted = false, enabled = false, active = false, rightToLeft = false;
        qint64 palette = 0;
        const QStyle* style = nullptr;
        qreal ratio = 1;
        bool operator==(const Looks& o) const
        {
            return size == o.size && orientation == o.orientation && minimum == o.minimum && maximum == o.maximum
                   && value == o.value && position == o.position && page == o.page && step == o.step
                   && inverted == o.inverted && enabled == o.enabled && active == o.active
                   && rightToLeft == o.rightToLeft && palette == o.palette && style == o.style && ratio == o.ratio;
        }
    };
    Looks looks() const
    {
        return {bar_->size(),
                int(bar_->orientation()),
                bar_->minimum(),
                bar_->maximum(),
                bar_->value(),
                bar_->sliderPosition(),
                bar_->pageStep(),
                bar_->singleStep(),
                bar_->invertedAppearance(),
                bar_->isEnabled(),
                bar_->isActiveWindow(),
                bar_->layoutDirection() == Qt::RightToLeft,
                bar_->palette().cacheKey(),
                bar_->style(),
                bar_->devicePixelRatioF()};
    }
    static bool opaque(const QImage& image)
    {
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(line[x]) != 255)
                    return false;
        }
        return true;
    }

    QScrollBar* bar_;
    QImage picture_;
    Looks looks_;
};

// A mouse button released over the titles reaches the grid's handler as over the cells.
class TitleMouseUp : public QObject {
public:
    TitleMouseUp(CustomGrid* grid, QObject* parent)
        : QObject(parent)
        , grid_(grid)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonRelease)
            gridMouseUp(grid_);
        return false;
    }

private:
    CustomGrid* grid_;
};

class GridTable : public QTableView {
public:
    GridTable(CustomGrid* grid, PaintedCell* painted, QWidget* parent)
        : QTableView(parent)
        , grid_(grid)
        , painted_(painted)
    {
        // the cells draw the grid's lines: the view's pen draws a line pixel by pixel (a third of a paint)
        setGridStyle(Qt::NoPen);
        new KeptScrollBar(horizontalScrollBar());
        new KeptScrollBar(verticalScrollBar());
    }
    int syncing = 0;
    std::function<void()> viewportResized;
    // The open cell editor's text into the model (the editor stays open).
    void commitOpenEditor()
    {
        QWidget* editor = QApplication::focusWidget();
        if (state() == EditingState && editor && viewport()->isAncestorOf(editor))
            commitData(editor);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        // the colour the view takes for its lines, for this paint only
        if (showGrid() && gridStyle() == Qt::NoPen) {
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            painted_->lines =
                QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
        }
        const auto done = qScopeGuard([this] { painted_->lines = QColor(); });
        QTableView::paintEvent(e);
    }

    void resizeEvent(QResizeEvent* e) override
    {
        QTableView::resizeEvent(e);
        if (viewportResized)
            viewportResized();
    }

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        QTableView::currentChanged(current, previous);
        if (syncing > 0 || !current.isValid())
            return;
        // another column: its exit on the row left (whose cell has written its text), its enter on the row reached
        const bool coluna = previous.isValid() && current.column() != previous.column();
        if (coluna && grid_->onColExit)
            Application::instance().dispatch([this, c = grid_->column(previous.column())] { grid_->onColExit(*c); });
        if (current.row() != previous.row()) {
            const int row = current.row();
            const bool ok = Application::instance().dispatch([this, row] { grid_->setFocusedRow(row); });
            if (!ok)
                grid_->dataLinkEvent(DataSetChanged);
            if (grid_->onFocusedRowChanged)
                Application::instance().dispatch(grid_->onFocusedRowChanged);
        }
        if (coluna && grid_->onColEnter)
            Application::instance().dispatch([this, c = grid_->column(current.column())] { grid_->onColEnter(*c); });
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        const QModelIndex cur = currentIndex();
        if (e->key() == Qt::Key_Space && cur.isValid() && grid_->column(cur.column())->checkBox()) {
            GridColumn* c = grid_->column(cur.column());
            if (!grid_->readOnly() && !c->readOnly())
                Application::instance().dispatch([this, c, row = cur.row()] { grid_->toggleCheck(row, c); });
            return;
        }
        QTableView::keyPressEvent(e);
        selectDatasetRow();
    }

    // Tab walks the cells of a grid that edits them in place; it leaves any other grid.
    bool focusNextPrevChild(bool next) override
    {
        if (!grid_->editing())
            return QAbstractScrollArea::focusNextPrevChild(next);
        return QTableView::focusNextPrevChild(next);
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        QTableView::mousePressEvent(e);
        selectDatasetRow();
    }

    // After a move the dataset refused (a post that failed): the view selects the row the dataset stayed on, not
    // the row clicked or moved to by a key (the view selects that one after the move's handlers ran).
    void selectDatasetRow()
    {
        const int row = grid_->focusedRow();
        QItemSelectionModel* sm = selectionModel();
        if (row < 0 || !sm || grid_->multiSelect()
            || (currentIndex().row() == row && sm->isRowSelected(row, {}) && sm->selectedRows().size() == 1))
            return;
        syncing++;
        sm->setCurrentIndex(model()->index(row, std::max(0, currentIndex().column())),
                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        syncing--;
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QTableView::mouseReleaseEvent(e);
        gridMouseUp(grid_);
    }

    void scrollContentsBy(int dx, int dy) override
    {
        QTableView::scrollContentsBy(dx, dy);
        if (dx != 0 && scrolled)
            scrolled();
    }

public:
    std::function<void()> scrolled;

private:
    CustomGrid* grid_;
    PaintedCell* painted_;
};

// The strip under the columns with their footer texts.
class GridFooter : public QWidget {
public:
    GridFooter(CustomGrid* grid, GridTable* table, QWidget* parent)
        : QWidget(parent)
        , grid_(grid)
        , table_(table)
    {
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().color(QPalette::ButtonText));
        const int x0 =
            table_->frameWidth() + (table_->verticalHeader()->isVisible() ? table_->verticalHeader()->width() : 0);
        QHeaderView* h = table_->horizontalHeader();
        for (int i = 0; i < grid_->columnCount(); ++i) {
            GridColumn* c = grid_->column(i);
            if (h->isSectionHidden(i) || c->footerKind() == FooterKind::None)
                continue;
            const QRect r(x0 + h->sectionViewportPosition(i) + 3, 0, h->sectionSize(i) - 6, height());
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, grid_->footerText(c));
        }
    }

private:
    CustomGrid* grid_;
    GridTable* table_;
};

// The band captions over the columns of a banded view.
class GridBands : public QWidget {
public:
    GridBands(CustomGrid* grid, GridTable* table, QWidget* parent)
        : QWidget(parent)
        , grid_(grid)
        , table_(table)
    {
        setFixedHeight(fontMetrics().height() + 8);
    }
    std::vector<QString> captions;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        const int x0 =
            table_->frameWidth() + (table_->verticalHeader()->isVisible() ? table_->verticalHeader()->width() : 0);
        QHeaderView* h = table_->horizontalHeader();
        for (int b = 0; b < int(captions.size()); ++b) {
            int left = INT_MAX, right = INT_MIN;
            for (int i = 0; i < grid_->columnCount(); ++i) {
                if (grid_->column(i)->band() != b || h->isSectionHidden(i))
                    continue;
                left = std::min(left, h->sectionViewportPosition(i));
                right = std::max(right, h->sectionViewportPosition(i) + h->sectionSize(i));
            }
            if (left >= right)
                continue;
            const QRect r(x0 + left, 0, right - left - 1, height() - 1);
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(r);
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(r, Qt::AlignCenter, captions[std::size_t(b)]);
        }
    }

private:
    CustomGrid* grid_;
    GridTable* table_;
};

} // namespace

struct CustomGrid::Parts {
    GridTable* table = nullptr;
    GridModel* model = nullptr;
    GridFooter* footer = nullptr;
    GridBands* bands = nullptr;
    std::unique_ptr<GridLink> link;
    mutable bool footerValid = false;
    mutable std::vector<QString> footerTexts;
    mutable QHash<QString, EditMask> masks; // parsed edit masks of the fields shown
    std::vector<int> needs; // per column: the width its title and loaded rows need (0: not measured)
    // The list opened or closed: its widths are measured once the open's handlers ran (before the grid
    // paints), or earlier when something asks for them.
    bool measureOwed = false;
    bool measurePosted = false;
    PaintedCell painted;
    // the widths of texts measured, per font (plain, bold)
    struct Widths {
        QFont font;
        QHash<QString, int> of;
    };
    Widths widths[2];
    // the field each column found by name, kept while it stays at its place in the same dataset
    struct Found {
        const db::Dataset* in = nullptr;
        db::Field* field = nullptr;
        int at = -1;
    };
    QHash<const GridColumn*, Found> found;
    // the fields rowValue found by name (handlers ask for the same few fields at every cell)
    mutable QHash<QString, Found> named;
    // per row, whether the selection holds it (-1: not asked yet); forgotten when the selection or the rows
    // change
    mutable std::vector<signed char> rowSelected;
};

CustomGrid::CustomGrid(Control* parent, const QString& name)
    : Control(parent, name)
    , d_(std::make_unique<Parts>())
{
    auto* box = new QWidget(this);
    auto* lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    d_->table = new GridTable(this, &d_->painted, box);
    d_->model = new GridModel(this);
    d_->model->painted = &d_->painted;
    d_->model->setParent(d_->table);
    d_->table->setModel(d_->model);
    d_->table->setItemDelegate(new GridDelegate(this, &d_->painted, d_->table));
    d_->table->setSelectionBehavior(QAbstractItemView::SelectRows);
    d_->table->setSelectionMode(QAbstractItemView::SingleSelection);
    d_->table->verticalHeader()->hide();
    d_->table->verticalHeader()->setDefaultSectionSize(d_->table->fontMetrics().height() + 6);
    d_->table->horizontalHeader()->setHighlightSections(false);
    d_->table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::AnyKeyPressed);
    d_->table->setWordWrap(false);
    d_->bands = new GridBands(this, d_->table, box);
    d_->bands->hide();
    d_->footer = new GridFooter(this, d_->table, box);
    d_->footer->hide();
    lay->addWidget(d_->bands);
    lay->addWidget(d_->table);
    lay->addWidget(d_->footer);
    setInner(box);
    setFocusProxy(d_->table);
    box->setFocusProxy(d_->table);
    watch(d_->table);
    watch(d_->table->viewport());
    d_->link = std::make_unique<GridLink>(this);

    QHeaderView* h = d_->table->horizontalHeader();
    auto repaintStrips = [this] {
        d_->footer->update();
        d_->bands->update();
    };
    const auto forgetSelection = [this] { d_->rowSelected.clear(); };
    QObject::connect(d_->table->selectionModel(), &QItemSelectionModel::selectionChanged, this, forgetSelection);
    QObject::connect(d_->model, &QAbstractItemModel::modelReset, this, forgetSelection);
    QObject::connect(d_->model, &QAbstractItemModel::rowsInserted, this, forgetSelection);
    QObject::connect(d_->model, &QAbstractItemModel::rowsRemoved, this, forgetSelection);
    QObject::connect(d_->model, &QAbstractItemModel::columnsInserted, this, forgetSelection);
    QObject::connect(d_->model, &QAbstractItemModel::columnsRemoved, this, forgetSelection);
    QObject::connect(d_->model, &QAbstractItemModel::layoutChanged, this, forgetSelection);
    QObject::connect(h, &QHeaderView::sectionResized, this, repaintStrips);
    QObject::connect(h, &QHeaderView::sectionMoved, this, repaintStrips);
    d_->table->scrolled = repaintStrips;
    // measured again once laid out: the window's font may have reached the table since the list opened
    d_->table->viewportResized = [this] {
        if (!d_->needs.empty() || d_->measureOwed) {
            measureColumns();
            fitColumns();
        }
    };
    h->viewport()->installEventFilter(new TitleMouseUp(this, h));
    QObject::connect(h, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (logical >= 0 && logical < columnCount() && onTitleClick) {
            GridColumn* c = column(logical);
            Application::instance().dispatch([this, c] { onTitleClick(*c); });
        }
    });
    QObject::connect(d_->table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!onCellDblClick || !index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
            return;
        GridColumn* c = column(index.column());
        const int row = index.row();
        Application::instance().dispatch([this, row, c] { onCellDblClick(row, *c); });
    });
    setSize(320, 160);
    setAlign(Align::Client);
}

CustomGrid::~CustomGrid()
{
    gridExtras().remove(this);
    if (source_)
        source_->removeLink(d_->link.get());
    columns_.clear();
}

QTableView* CustomGrid::table() const
{
    // what a caller reads of the table shows the widths of the list as it is
    const_cast<CustomGrid*>(this)->dataLinkEvent(SettleWidths);
    return d_->table;
}

db::Dataset* CustomGrid::dataSet() const { return source_ ? source_->dataSet() : nullptr; }

void CustomGrid::setDataSource(db::DataSource* source)
{
    if (source_ == source)
        return;
    if (source_)
        source_->removeLink(d_->link.get());
    source_ = source;
    if (source_)
        source_->addLink(d_->link.get());
    dataLinkEvent(ActiveChanged);
}

// ---- columns

GridColumn* CustomGrid::addColumn(const QString& fieldName, const QString& caption, const QString& name)
{
    if (autoColumns_) {
        columns_.clear();
        d_->found.clear();
        autoColumns_ = false;
    }
    columns_.push_back(std::make_unique<GridColumn>(this, name, fieldName, caption));
    columnsChanged();
    return columns_.back().get();
}

GridColumn* CustomGrid::columnByField(const QString& fieldName) const
{
    for (const auto& c : columns_) {
        if (c->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    }
    return nullptr;
}

std::vector<GridColumn*> CustomGrid::visibleColumns() const
{
    QHeaderView* h = d_->table->horizontalHeader();
    std::vector<GridColumn*> out;
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (logical >= 0 && logical < columnCount() && column(logical)->visible())
            out.push_back(column(logical));
    }
    return out;
}

void CustomGrid::clearColumns()
{
    columns_.clear();
    d_->found.clear();
    autoColumns_ = false;
    columnsChanged();
}

void CustomGrid::columnsChanged()
{
    d_->model->reset();
    QHeaderView* h = d_->table->horizontalHeader();
    bool footer = false, sorted = false;
    for (int i = 0; i < columnCount(); ++i) {
        GridColumn* c = column(i);
        // only what changed: each call lays the header out again
        if (h->isSectionHidden(i) == c->visible())
            h->setSectionHidden(i, !c->visible());
        const int width = c->width_ > 0 ? c->width_ : c->checkBox() ? 28 : 0;
        if (width > 0 && h->sectionSize(i) != width)
            h->resizeSection(i, width);
        footer = footer || (c->footerKind() != FooterKind::None && c->visible());
        if (c->sortOrder() != SortOrder::None) {
            h->setSortIndicator(i, c->sortOrder() == SortOrder::Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
            sorted = true;
        }
    }
    h->setSortIndicatorShown(sorted);
    fitColumns();
    d_->footer->setVisible(footer);
    d_->footerValid = false;
    d_->bands->setVisible(!d_->bands->captions.empty());
    d_->footer->update();
    d_->bands->update();
    syncCurrent(false);
}

GridColumn* CustomGrid::focusedColumn() const
{
    const QModelIndex i = d_->table->currentIndex();
    if (i.isValid() && i.column() < columnCount())
        return column(i.column());
    const auto vis = visibleColumns();
    return vis.empty() ? nullptr : vis.front();
}

int CustomGrid::selectedIndex() const
{
    GridColumn* f = focusedColumn();
    const auto vis = visibleColumns();
    for (std::size_t i = 0; i < vis.size(); ++i) {
        if (vis[i] == f)
            return int(i);
    }
    return -1;
}

void CustomGrid::setSelectedIndex(int visibleIndex)
{
    const auto vis = visibleColumns();
    if (visibleIndex < 0 || visibleIndex >= int(vis.size()))
        return;
    const int row = std::max(0, focusedRow());
    d_->table->syncing++;
    d_->table->setCurrentIndex(d_->model->index(row, vis[std::size_t(visibleIndex)]->index()));
    d_->table->syncing--;
}

void CustomGrid::moveToColumn(int visibleIndex)
{
    const auto vis = visibleColumns();
    if (visibleIndex < 0 || visibleIndex >= int(vis.size()))
        return;
    d_->table->setCurrentIndex(d_->model->index(std::max(0, focusedRow()), vis[std::size_t(visibleIndex)]->index()));
}

// ---- rows

int CustomGrid::rowCount() const
{
    db::Dataset* ds = dataSet();
    if (!ds || !ds->active())
        return 0;
    return ds->recordCount() + (ds->state() == db::DatasetState::Insert ? 1 : 0);
}

int CustomGrid::loadedRowCount() const
{
    db::Dataset* ds = dataSet();
    if (!ds || !ds->active())
        return 0;
    return ds->fetchedCount() + (ds->state() == db::DatasetState::Insert ? 1 : 0);
}

int CustomGrid::rowRecNo(int row, bool& current) const
{
    current = false;
    db::Dataset* ds = dataSet();
    if (!ds || !ds->active())
        return 0;
    const int cur = ds->recNo();
    if (ds->state() == db::DatasetState::Insert) {
        const int insertRow = cur - 1;
        if (row == insertRow) {
            current = true;
            return cur;
        }
        return row > insertRow ? row : row + 1;
    }
    current = row + 1 == cur;
    return row + 1;
}

int CustomGrid::recNoOfRow(int row) const
{
    bool current = false;
    return rowRecNo(row, current);
}

QVariant CustomGrid::rowValue(int row, const QString& fieldName) const
{
    db::Dataset* ds = dataSet();
    if (!ds || !ds->active())
        return {};
    constexpr qsizetype kKeptNames = 64;
    if (d_->named.size() > kKeptNames)
        d_->named.clear();
    Parts::Found& named = d_->named[fieldName];
    if (named.in != ds || named.at < 0 || named.at >= ds->fieldCount() || &ds->field(named.at) != named.field) {
        db::Field* found = ds->findField(fieldName);
        named = {ds, found, found ? found->index() : -1};
    }
    db::Field* f = named.field;
    if (!f)
        return {};
    bool current = false;
    const int recNo = rowRecNo(row, current);
    return current ? f->value() : ds->valueAt(recNo, f->index());
}

QString CustomGrid::rowText(int row, GridColumn* column) const
{
    db::Field* f = column ? column->field() : nullptr;
    if (!f)
        return {};
    bool current = false;
    const int recNo = rowRecNo(row, current);
    const QString text = current ? f->displayText() : f->displayTextOf(dataSet()->valueAt(recNo, f->index()));
    if (f->editMask.isEmpty() || !f->displayFormat.isEmpty() || text.isEmpty())
        return text;
    // A text column shows its value through the field's edit mask, as the edit does (a CNPJ with its
    // dots and bars); a value the mask does not fill whole is shown as it is.
    auto mask = d_->masks.find(f->editMask);
    if (mask == d_->masks.end())
        mask = d_->masks.insert(f->editMask, EditMask(f->editMask));
    if (mask->isEmpty())
        return text;
    const QString shown = mask->format(text);
    return !shown.contains(mask->blank()) && mask->value(shown) == text ? shown : text;
}

int CustomGrid::focusedRow() const
{
    db::Dataset* ds = dataSet();
    if (!ds || !ds->active() || (ds->isEmpty() && ds->state() != db::DatasetState::Insert))
        return -1;
    return ds->recNo() - 1;
}

void CustomGrid::setFocusedRow(int row)
{
    db::Dataset* ds = dataSet();
    if (!ds || !ds->active() || row < 0 || row >= loadedRowCount() || row == focusedRow())
        return;
    ds->setRecNo(recNoOfRow(row));
}

void CustomGrid::setMultiSelect(bool on)
{
    multiSelect_ = on;
    d_->table->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

std::vector<int> CustomGrid::selectedRows() const
{
    std::vector<int> out;
    if (QItemSelectionModel* sm = d_->table->selectionModel()) {
        for (const QModelIndex& i : sm->selectedRows())
            out.push_back(i.row());
    }
    std::sort(out.begin(), out.end());
    if (out.empty() && focusedRow() >= 0)
        out.push_back(focusedRow());
    return out;
}

void CustomGrid::selectRow(int row, bool keepOthers)
{
    QItemSelectionModel* sm = d_->table->selectionModel();
    if (!sm || row < 0 || row >= d_->model->rows)
        return;
    auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    if (!keepOthers || !multiSelect_)
        flags |= QItemSelectionModel::Clear;
    sm->select(d_->model->index(row, 0), flags);
}

void CustomGrid::clearSelection()
{
    QItemSelectionModel* sm = d_->table->selectionModel();
    if (!sm)
        return;
    sm->clearSelection();
    // one row at a time: the current row is the selection (as a move selects it), drawn and told selected
    if (!multiSelect_)
        selectRow(focusedRow(), false);
}

bool CustomGrid::columnsMovable() const { return d_->table->horizontalHeader()->sectionsMovable(); }

void CustomGrid::setColumnsMovable(bool on) { d_->table->horizontalHeader()->setSectionsMovable(on); }

void CustomGrid::setRowsFitText(bool on)
{
    d_->table->setWordWrap(on);
    d_->table->verticalHeader()->setSectionResizeMode(on ? QHeaderView::ResizeToContents : QHeaderView::Interactive);
}

void CustomGrid::toggleCheck(int row, GridColumn* column)
{
    db::Dataset* ds = dataSet();
    db::Field* f = column ? column->field() : nullptr;
    if (!ds || !f || !source_)
        return;
    setFocusedRow(row);
    const bool wasBrowse = ds->state() == db::DatasetState::Browse;
    if (!source_->edit(f))
        return;
    const bool on = sameValue(f->value(), column->valueChecked());
    f->setValue(on ? column->valueUnchecked() : column->valueChecked());
    if (wasBrowse && ds->state() == db::DatasetState::Edit)
        ds->post();
}

// ---- look

CellDraw CustomGrid::cellStyle(int row, GridColumn* column, bool measuring) const
{
    CellDraw cell;
    cell.row = row;
    cell.column = column;
    cell.measuring = measuring;
    cell.selected = row == focusedRow();
    if (!cell.selected && row >= 0 && row < d_->model->rows) {
        // asked at every cell: the selection model's answer is kept per row until the selection changes
        std::vector<signed char>& known = d_->rowSelected;
        if (known.size() != std::size_t(d_->model->rows))
            known.assign(std::size_t(d_->model->rows), -1);
        signed char& selected = known[std::size_t(row)];
        if (selected < 0) {
            QItemSelectionModel* sm = d_->table->selectionModel();
            selected = sm && sm->isRowSelected(row, {}) ? 1 : 0;
        }
        cell.selected = selected == 1;
    }
    cell.text = column && !column->checkBox() ? rowText(row, column) : QString();
    d_->painted.drawing = false;
    d_->painted.row = row;
    d_->painted.column = column;
    d_->painted.text = cell.text;
    if (onCustomDrawCell) {
        try {
            onCustomDrawCell(cell);
        } catch (...) {
            // Painting goes on with the plain look; a failing handler must not stop the grid.
        }
    }
    return cell;
}

QString CustomGrid::footerText(GridColumn* column) const
{
    if (!column || column->footerKind() == FooterKind::None)
        return {};
    if (!d_->footerValid) {
        d_->footerTexts.assign(columns_.size(), QString());
        db::Dataset* ds = dataSet();
        const int rows = rowCount();
        for (std::size_t ci = 0; ci < columns_.size(); ++ci) {
            GridColumn* c = columns_[ci].get();
            db::Field* f = c->field();
            if (c->footerKind() == FooterKind::None || !f || !ds)
                continue;
            // Sums, minimum and maximum of decimal values are exact; doubles only when a value is none.
            double sum = 0, mn = 0, mx = 0;
            db::Decimal exactSum, exactMin, exactMax;
            bool exact = true;
            int count = 0;
            for (int r = 0; r < rows; ++r) {
                const QVariant v = rowValue(r, c->fieldName());
                if (db::isNull(v))
                    continue;
                const double x = v.toDouble();
                sum += x;
                mn = count == 0 ? x : std::min(mn, x);
                mx = count == 0 ? x : std::max(mx, x);
                db::Decimal d;
                if (exact && db::toDecimal(v, d)) {
                    exactSum += d;
                    exactMin = count == 0 ? d : std::min(exactMin, d);
                    exactMax = count == 0 ? d : std::max(exactMax, d);
                } else {
                    exact = false;
                }
                ++count;
            }
            double shown = 0;
            const db::Decimal* exactShown = nullptr;
            switch (c->footerKind()) {
            case FooterKind::Sum:
                shown = sum;
                exactShown = &exactSum;
                break;
            case FooterKind::Count: shown = count; break;
            case FooterKind::Average: shown = count ? (exact ? exactSum.toDouble() : sum) / count : 0; break;
            case FooterKind::Min:
                shown = mn;
                exactShown = &exactMin;
                break;
            case FooterKind::Max:
                shown = mx;
                exactShown = &exactMax;
                break;
            case FooterKind::None: break;
            }
            QString format = c->footerFormat();
            if (format.isEmpty())
                format = c->footerKind() == FooterKind::Count         ? QStringLiteral("0")
                         : !f->displayFormat.isEmpty() && isNumber(f) ? f->displayFormat
                                                                      : QStringLiteral(",0.00");
            d_->footerTexts[ci] =
                exact && exactShown ? db::formatDecimal(format, *exactShown) : db::formatFloat(format, shown);
        }
        d_->footerValid = true;
    }
    const int i = column->index();
    return i >= 0 && i < int(d_->footerTexts.size()) ? d_->footerTexts[std::size_t(i)] : QString();
}

QRect CustomGrid::cellRect(int row, GridColumn* column) const
{
    if (!column)
        return {};
    const_cast<CustomGrid*>(this)->dataLinkEvent(SettleWidths);
    return d_->table->visualRect(d_->model->index(row, column->index()));
}

// ---- bands

int CustomGrid::addBand(const QString& caption)
{
    d_->bands->captions.push_back(caption);
    d_->bands->setVisible(true);
    d_->bands->update();
    return int(d_->bands->captions.size()) - 1;
}

int CustomGrid::bandCount() const { return int(d_->bands->captions.size()); }

QString CustomGrid::bandCaption(int band) const
{
    return band >= 0 && band < bandCount() ? d_->bands->captions[std::size_t(band)] : QString();
}

void CustomGrid::setBandCaption(int band, const QString& caption)
{
    if (band >= 0 && band < bandCount()) {
        d_->bands->captions[std::size_t(band)] = caption;
        d_->bands->update();
    }
}

// ---- column widths

namespace {

constexpr int kMeasuredRows = 200; // rows looked at for a column's width
constexpr int kCellPadding = 12;
constexpr int kTitlePadding = 20; // room for the sort indicator
constexpr qsizetype kKeptWidths = 20000; // measured texts kept per font

} // namespace

void CustomGrid::measureColumns()
{
    d_->measureOwed = false;
    QTableView* t = d_->table;
    QFont bold = t->horizontalHeader()->font();
    bold.setBold(true); // titles may be drawn bold
    const QFontMetrics title(bold);
    const QFontMetrics body(t->font());
    QFont boldBody = t->font();
    boldBody.setBold(true);
    const QFontMetrics strong(boldBody);
    // rows that fit their text wrap it instead of widening their columns
    const int rows = t->wordWrap() ? 0 : std::min(loadedRowCount(), kMeasuredRows);
    // a text's width is worked out once and kept while the font stays (laying a text out is the dear part;
    // lists repeat their texts, and a list read again shows the same ones)
    Parts::Widths& bodyWidths = d_->widths[0];
    Parts::Widths& strongWidths = d_->widths[1];
    const auto widthOf = [](Parts::Widths& known, const QFontMetrics& metrics, const QString& text) {
        auto at = known.of.constFind(text);
        if (at == known.of.cend())
            at = known.of.insert(text, metrics.horizontalAdvance(text));
        return *at;
    };
    const auto keepFor = [](Parts::Widths& known, const QFont& font) {
        if (!(known.font == font) || known.of.size() > kKeptWidths) {
            known.font = font;
            known.of.clear();
        }
    };
    keepFor(bodyWidths, t->font());
    keepFor(strongWidths, boldBody);
    d_->needs.assign(columns_.size(), 0);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        GridColumn* c = columns_[i].get();
        if (c->checkBox())
            continue;
        QString caption = c->caption();
        if (caption.isEmpty())
            if (db::Field* f = c->field())
                caption = f->displayName();
        int need = title.horizontalAdvance(caption) + kTitlePadding;
        // the text as the cell is drawn: what the custom-draw handler makes of it, bold or not
        for (int r = 0; r < rows; ++r) {
            if (c->visible()) {
                const CellDraw cell = cellStyle(r, c, true);
                need = std::max(need, (cell.bold ? widthOf(strongWidths, strong, cell.text)
                                                 : widthOf(bodyWidths, body, cell.text))
                                          + kCellPadding);
            } else
                need = std::max(need, widthOf(bodyWidths, body, rowText(r, c)) + kCellPadding);
        }
        d_->needs[i] = need;
    }
}

void CustomGrid::fitColumns()
{
    if (d_->measureOwed)
        return; // fitted once measured
    // columns added after the list opened: measured now
    if (d_->needs.size() != columns_.size() && dataSet() && dataSet()->active())
        measureColumns();
    if (d_->needs.size() != columns_.size())
        return;
    QHeaderView* h = d_->table->horizontalHeader();
    const int room = std::max(d_->table->viewport()->width(), 80);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const GridColumn* c = columns_[i].get();
        if (!c->visible())
            continue;
        const int need = std::min(d_->needs[i], room);
        int width = c->width_ > 0 ? std::max(c->width_, need) : c->checkBox() ? 28 : need;
        if (width <= 0)
            width = h->defaultSectionSize();
        if (h->sectionSize(int(i)) != width)
            h->resizeSection(int(i), width);
    }
}

int CustomGrid::fittedWidth() const
{
    const_cast<CustomGrid*>(this)->dataLinkEvent(SettleWidths);
    int total = 0;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const GridColumn* c = columns_[i].get();
        if (!c->visible())
            continue;
        const int need = i < d_->needs.size() ? d_->needs[i] : 0;
        total += std::max(c->width_ > 0 ? c->width_ : c->checkBox() ? 28 : d_->table->horizontalHeader()->defaultSectionSize(), need);
    }
    QTableView* t = d_->table;
    return total + 2 * t->frameWidth() + t->verticalScrollBar()->sizeHint().width()
           + (t->verticalHeader()->isVisible() ? t->verticalHeader()->width() : 0);
}

// ---- data

void CustomGrid::dataLinkEvent(int what)
{
    if (what == SettleWidths) {
        if (d_->measureOwed) {
            measureColumns();
            fitColumns();
        }
        return;
    }
    if (what == UpdateData) {
        d_->table->commitOpenEditor();
        return;
    }
    db::Dataset* ds = dataSet();
    d_->footerValid = false;
    switch (what) {
    case ActiveChanged:
        d_->found.clear();
        if ((columns_.empty() || autoColumns_) && ds && ds->active()) {
            columns_.clear();
            for (db::Field* f : ds->fields()) {
                if (f->visible)
                    columns_.push_back(std::make_unique<GridColumn>(this, QString(), f->fieldName()));
            }
            autoColumns_ = true;
        }
        for (auto& c : columns_) {
            if (!c->alignSet_) {
                db::Field* f = c->field();
                c->align_ = f && isNumber(f) ? TextAlign::Right : TextAlign::Left;
            }
        }
        // Measured once the open's own handlers ran (a display format set after the open), before the
        // grid paints (the paint's request is of low priority); earlier when the widths are asked for.
        d_->measureOwed = true;
        columnsChanged();
        if (!d_->measurePosted) {
            d_->measurePosted = true;
            QTimer::singleShot(0, d_->table, [this] {
                d_->measurePosted = false;
                measureColumns();
                fitColumns();
            });
        }
        break;
    case DataSetChanged:
    case StateChanged:
        d_->model->syncRows();
        d_->model->refreshAll();
        break;
    case RecordChanged: d_->model->refreshRow(focusedRow()); break;
    default: break;
    }
    d_->footer->update();
    syncCurrent(what != ActiveChanged);
}

void CustomGrid::syncCurrent(bool announce)
{
    // The focused row follows the dataset.
    const int row = focusedRow();
    const QModelIndex cur = d_->table->currentIndex();
    if (row < 0 || (cur.isValid() && cur.row() == row))
        return;
    int col = cur.isValid() ? cur.column() : -1;
    if (col < 0) {
        const auto vis = visibleColumns();
        col = vis.empty() ? 0 : vis.front()->index();
    }
    if (d_->table->horizontalHeader()->sectionPosition(col) > 0)
        dataLinkEvent(SettleWidths); // where the column stands depends on the widths before it
    d_->table->syncing++;
    const QModelIndex to = d_->model->index(row, col);
    d_->table->selectionModel()->setCurrentIndex(to, multiSelect_ ? QItemSelectionModel::NoUpdate
                                                                  : QItemSelectionModel::ClearAndSelect
                                                                        | QItemSelectionModel::Rows);
    d_->table->scrollTo(to);
    d_->table->syncing--;
    if (announce && onFocusedRowChanged)
        Application::instance().dispatch(onFocusedRowChanged);
}

// ---- GridColumn

GridColumn::GridColumn(CustomGrid* grid, const QString& name, const QString& fieldName, const QString& caption)
    : grid_(grid)
    , name_(name)
    , fieldName_(fieldName)
    , caption_(caption)
{
    if (!name.isEmpty()) {
        if (Form* f = grid->form())
            f->addComponent(this);
    }
}

GridColumn::~GridColumn() = default;

int GridColumn::index() const
{
    for (int i = 0; i < grid_->columnCount(); ++i) {
        if (grid_->column(i) == this)
            return i;
    }
    return -1;
}

int GridColumn::visibleIndex() const
{
    const auto vis = grid_->visibleColumns();
    for (std::size_t i = 0; i < vis.size(); ++i) {
        if (vis[i] == this)
            return int(i);
    }
    return -1;
}

db::Field* GridColumn::field() const
{
    db::Dataset* ds = grid_->dataSet();
    if (!ds || !ds->active())
        return nullptr;
    // every cell drawn and measured asks: the name is looked up again only when the fields changed (a
    // field keeps its name, and so does the column)
    CustomGrid::Parts::Found& f = grid_->d_->found[this];
    if (f.in == ds && f.field && f.at >= 0 && f.at < ds->fieldCount() && &ds->field(f.at) == f.field)
        return f.field;
    f = {ds, ds->findField(fieldName_), -1};
    f.at = f.field ? f.field->index() : -1;
    return f.field;
}

void GridColumn::setCaption(const QString& caption)
{
    caption_ = caption;
    grid_->d_->model->refreshHeader();
}

void GridColumn::setVisible(bool on)
{
    visible_ = on;
    const int i = index();
    if (i >= 0)
        grid_->d_->table->horizontalHeader()->setSectionHidden(i, !on);
    grid_->d_->footer->update();
    grid_->d_->bands->update();
}

int GridColumn::width() const
{
    const int i = index();
    return i >= 0 ? grid_->table()->horizontalHeader()->sectionSize(i) : width_; // table() settles the widths
}

void GridColumn::setWidth(int pixels)
{
    width_ = pixels;
    const int i = index();
    if (i >= 0 && pixels > 0) {
        grid_->d_->table->horizontalHeader()->resizeSection(i, pixels);
        grid_->fitColumns(); // the least it takes: its contents may need more
    }
}

void GridColumn::setAlign(TextAlign align)
{
    align_ = align;
    alignSet_ = true;
    grid_->d_->model->refreshAll();
}

void GridColumn::setCheckBox(bool on, const QVariant& checked, const QVariant& unchecked)
{
    checkBox_ = on;
    checked_ = checked;
    unchecked_ = unchecked;
    grid_->columnsChanged();
}

void GridColumn::setFooter(FooterKind kind, const QString& format)
{
    footer_ = kind;
    footerFormat_ = format;
    grid_->columnsChanged();
}

void GridColumn::setSortOrder(SortOrder order)
{
    sort_ = order;
    if (order != SortOrder::None) {
        for (int i = 0; i < grid_->columnCount(); ++i) {
            if (grid_->column(i) != this)
                grid_->column(i)->sort_ = SortOrder::None;
        }
    }
    grid_->columnsChanged();
}

void GridColumn::setBand(int band)
{
    band_ = band;
    grid_->d_->bands->update();
}

bool GridColumn::setTextProperty(const QString& property, const QString& value)
{
    if (property.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) {
        setCaption(value);
        return true;
    }
    return false;
}

QString GridColumn::textProperty(const QString& property) const
{
    if (property.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0)
        return caption_;
    return {};
}

} // namespace ui
