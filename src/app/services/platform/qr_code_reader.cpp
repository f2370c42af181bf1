#include "services/platform/qr_code_reader.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <QSysInfo>

namespace nuvela {

std::optional<QString> readQrCode(const CameraFrame &frame)
{
    if (!frame.isValid())
        return std::nullopt;
    ZXing::ImageFormat format = ZXing::ImageFormat::Lum;
    if (frame.format == CameraFrame::Format::rgb32) {
        // 0xffRRGGBB words: blue comes first in memory on a little-endian machine.
        format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ZXing::ImageFormat::BGRX : ZXing::ImageFormat::XRGB;
    }
    const ZXing::ImageView view(reinterpret_cast<const uint8_t *>(frame.pixels.constData()), frame.width, frame.height,
                                format, frame.bytesPerLine);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setMaxNumberOfSymbols(1);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return std::nullopt;
    return QString::fromStdString(result.text());
}

} // namespace nuvela

#undef ZX_USE_UTF8
