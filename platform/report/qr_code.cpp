/*
 * Turns text into a square grid of modules through ZXing. Empty text, an encoder exception and a
 * result that is not square end as an empty code, so callers test isEmpty().
 */
#include "platform/report/qr_code.h"
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace report {

QrCode QrCode::encode(const QString& text, Level level)
{
    QrCode out;
    if (text.isEmpty())
        return out;
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        // Without a margin, size counts modules only; the light border a scanner needs is left to
        // the drawing side.
        writer.setMargin(0);
        // The writer's levels 0..8 map two by two onto L, M, Q, H.
        const int ecc[] = {1, 3, 5, 8};
        writer.setEccLevel(ecc[int(level)]);
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (!ascii)
            writer.setEncoding(ZXing::CharacterSet::UTF8);
        // Asking for 0 by 0 yields one matrix cell per module.
        const ZXing::BitMatrix m = writer.encode(text.toStdString(), 0, 0);
        if (m.width() <= 0 || m.width() != m.height())
            return out;
        out.size = m.width();
        out.modules.resize(size_t(out.size) * out.size);
        for (int y = 0; y < out.size; ++y)
            for (int x = 0; x < out.size; ++x)
                out.modules[size_t(y) * out.size + x] = m.get(x, y);
    } catch (const std::exception&) {
        return QrCode();
    }
    return out;
}

} // namespace report
