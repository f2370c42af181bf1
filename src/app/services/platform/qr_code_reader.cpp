/*
 * Passes a camera frame to the QR engine and returns the text it reads, or none when the frame is
 * invalid or there is no engine.
 */
#include "services/platform/qr_code_reader.h"

#include "services/platform/engines/qr_engine.h"

namespace nuvela {

std::optional<QString> readQrCode(const CameraFrame &frame)
{
    if (!frame.isValid())
        return std::nullopt;
    const qr_engine::Engine *engine = qr_engine::engine();
    if (!engine)
        return std::nullopt;
    qr_engine::PictureView view;
    view.width = frame.width;
    view.height = frame.height;
    view.bytesPerLine = frame.bytesPerLine;
    view.grey = frame.format == CameraFrame::Format::gray8;
    // Borrowed, not copied: the pixels belong to `frame`.
    view.pixels = frame.pixels.constData();
    return engine->read(view);
}

} // namespace nuvela
