/*
 * Paints 640 by 480 pictures straight into a byte array, one grey byte per pixel with no row
 * padding, so pixel (x, y) is byte y * 640 + x. Both picture functions start from a uniformly
 * filled frame and overwrite parts of it. The same arguments give the same picture on every run.
 */
#include "support/qr_test_frames.h"

#include <qrencode.h>

#include <QRandomGenerator>

namespace nuvela::test {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

CameraFrame greyFrame(uchar fill)
{
    CameraFrame frame;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.bytesPerLine = kWidth;
    frame.format = CameraFrame::Format::gray8;
    frame.pixels = QByteArray(kWidth * kHeight, char(fill));
    return frame;
}

} // namespace

CameraFrame qrFrame(const QString &text, int moduleSize)
{
    CameraFrame frame = greyFrame(230);
    const QByteArray utf8 = text.toUtf8();
    QRcode *code = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M);
    // Encoding fails for a text too long for a QR code, for instance; the caller then gets the
    // plain grey frame.
    if (!code)
        return frame;
    // A code 21 modules wide at 6 pixels each has side 126, left 257 and top 177.
    const int side = code->width * moduleSize;
    const int left = (kWidth - side) / 2;
    const int top = (kHeight - side) / 2;
    // A white quiet zone of four modules around the code.
    const int quiet = 4 * moduleSize;
    for (int y = std::max(0, top - quiet); y < std::min(kHeight, top + side + quiet); ++y)
        for (int x = std::max(0, left - quiet); x < std::min(kWidth, left + side + quiet); ++x)
            frame.pixels[y * kWidth + x] = char(255);
    for (int my = 0; my < code->width; ++my) {
        for (int mx = 0; mx < code->width; ++mx) {
            // Only the lowest bit of a libqrencode byte is the colour (1 is dark).
            if (!(code->data[my * code->width + mx] & 1))
                continue;
            for (int y = 0; y < moduleSize; ++y)
                for (int x = 0; x < moduleSize; ++x)
                    frame.pixels[(top + my * moduleSize + y) * kWidth + left + mx * moduleSize + x] = char(20);
        }
    }
    QRcode_free(code);
    return frame;
}

CameraFrame emptyFrame()
{
    CameraFrame frame = greyFrame(200);
    // The fixed seed keeps the noise repeatable.
    QRandomGenerator random(26);
    for (qsizetype i = 0; i < frame.pixels.size(); ++i)
        frame.pixels[i] = char(150 + random.bounded(60));
    for (int y = 100; y < 200; ++y)
        for (int x = 250; x < 400; ++x)
            frame.pixels[y * kWidth + x] = char(40);
    return frame;
}

} // namespace nuvela::test
