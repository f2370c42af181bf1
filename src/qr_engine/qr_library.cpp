// The QR library: reads QR codes with zxing-cpp and encodes texts with
// libqrencode, and the library's entry point.

#include "services/platform/engines/qr_engine.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>
#include <qrencode.h>

#include <QSysInfo>

#include <exception>
#include <memory>

namespace nuvela::qr_engine {

namespace {

class LibraryEngine final : public Engine {
public:
    int version() const override { return kVersion; }

    // A bad picture, no QR code found, a code that fails its checks and a thrown exception all
    // give the same nullopt, so callers cannot tell them apart.
    std::optional<QString> read(const PictureView &picture) const override
    {
        if (!picture.pixels || picture.width <= 0 || picture.height <= 0)
            return std::nullopt;
        ZXing::ImageFormat format = ZXing::ImageFormat::Lum;
        if (!picture.grey) {
            // 0xffRRGGBB words: blue comes first in memory on a little-endian machine.
            format =
                QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ZXing::ImageFormat::BGRX : ZXing::ImageFormat::XRGB;
        }
        try {
            // The view only borrows the pixels, so they must outlive the read; bytesPerLine lets
            // rows carry padding.
            const ZXing::ImageView view(reinterpret_cast<const uint8_t *>(picture.pixels), picture.width,
                                        picture.height, format, picture.bytesPerLine);
            ZXing::DecodeHints hints;
            hints.setFormats(ZXing::BarcodeFormat::QRCode);
            hints.setMaxNumberOfSymbols(1);
            const ZXing::Result result = ZXing::ReadBarcode(view, hints);
            if (!result.isValid())
                return std::nullopt;
            return QString::fromStdString(result.text());
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }

    std::optional<Symbol> encode(const QByteArray &utf8) const override
    {
        if (utf8.isEmpty())
            return std::nullopt;
        // Version 0 lets the encoder take the smallest version that holds the text.
        const std::unique_ptr<QRcode, void (*)(QRcode *)> code(
            QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_L), QRcode_free);
        // The encoder returns null when it fails, for instance on a text too long for the largest
        // version at level L.
        if (!code || code->width <= 0)
            return std::nullopt;
        Symbol symbol;
        symbol.width = code->width;
        // Widened before multiplying; a version 1 symbol, 21 wide, gives 441 modules, stored row
        // by row.
        symbol.modules.resize(qsizetype(code->width) * code->width);
        // Only bit 0 holds the colour, 1 for dark; the higher bits describe the module's role, so
        // 0x03 becomes 1.
        for (qsizetype i = 0; i < symbol.modules.size(); ++i)
            symbol.modules[i] = char(code->data[i] & 1);
        return symbol;
    }
};

} // namespace

} // namespace nuvela::qr_engine

// C linkage and default visibility keep the symbol exported under its plain, unmangled name.
extern "C" __attribute__((visibility("default"))) nuvela::qr_engine::Engine *nuvela_qr_engine()
{
    // Built on the first call and shared by every caller; the library keeps ownership, so the
    // pointer must not be deleted.
    static nuvela::qr_engine::LibraryEngine engine;
    return &engine;
}

#undef ZX_USE_UTF8
