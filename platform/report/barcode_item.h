#pragma once
#include "platform/report/font_definition.h"
#include "platform/report/report_item.h"
#include <QColor>

namespace report {

// A bar code of a fixed text or of a field's value.
// - Code128: automatic code sets (set C for even runs of digits, e.g. the 44-digit access keys).
// - Interleaved2of5: the bank-slip bars; pattern, when set, is the caller's own narrow/wide encoding
//   ("0" narrow, "1" wide, bar first) and is drawn as given. A code that is not all digits prints "Erro".
// - QrCode: square symbol at the top-left of the item.
// Bars are moduleWidth mm per narrow module (QR: per module), or, with stretch (and for a QR code with
// moduleWidth 0), scaled to fill the item's width (QR: the smaller side).
class BarcodeItem : public ReportItem {
public:
    enum class Symbology { Code128, Interleaved2of5, QrCode };
    enum class QrLevel { L, M, Q, H };

    explicit BarcodeItem(const QString& name = {}, Symbology symbology = Symbology::Code128)
        : ReportItem(name)
        , symbology(symbology)
    {
    }
    QString type() const override { return "barcode"; }

    Symbology symbology;
    QString text;
    QString field;
    db::Dataset* dataset = nullptr;
    QString pattern;
    double moduleWidth = 0.33;
    double wideRatio = 3.0;
    bool stretch = false;
    QrLevel qrLevel = QrLevel::M;
    bool showText = false; // 1D codes: the text centred under the bars
    FontSpec font;
    QColor color = Qt::black;

    QString value(const RenderContext& ctx) const;

    void render(const RenderContext& ctx, const QPointF& origin, std::vector<Primitive>& out) const override;
    void save(QJsonObject& o) const override;
    void load(const QJsonObject& o, const DatasetResolver& resolve) override;
};

} // namespace report
