/*
 * Paints grey ovals and boxes into a one-byte-per-pixel picture. Each facial feature is placed as
 * a fraction of the face size around the picture's centre, and later shapes cover earlier ones, so
 * the order of the drawing calls matters. The faceless picture is the same canvas returned before
 * anything is drawn.
 */
#include "support/face_test_frames.h"

namespace nuvela::test {

namespace {

constexpr char kBackground = char(108);

struct Canvas {
    CameraFrame frame;

    Canvas(int width, int height)
    {
        frame.width = width;
        frame.height = height;
        // Rows are packed without padding, which lets set() index a pixel as y * width + x.
        frame.bytesPerLine = width;
        frame.format = CameraFrame::Format::gray8;
        frame.pixels = QByteArray(qsizetype(width) * height, kBackground);
    }
    void set(int x, int y, int value)
    {
        // Points outside are dropped, so a face larger than the picture is clipped.
        if (x >= 0 && y >= 0 && x < frame.width && y < frame.height)
            frame.pixels[qsizetype(y) * frame.width + x] = char(value);
    }
    void ellipse(double cx, double cy, double rx, double ry, int value)
    {
        for (int y = int(cy - ry); y <= int(cy + ry) + 1; ++y) {
            for (int x = int(cx - rx); x <= int(cx + rx) + 1; ++x) {
                const double dx = (x + 0.5 - cx) / rx;
                const double dy = (y + 0.5 - cy) / ry;
                if (dx * dx + dy * dy <= 1.0)
                    set(x, y, value);
            }
        }
    }
    void box(double left, double top, double w, double h, int value)
    {
        for (int y = int(top); y < int(top + h); ++y) {
            for (int x = int(left); x < int(left + w); ++x)
                set(x, y, value);
        }
    }
};

} // namespace

CameraFrame faceFrame(int width, int height, int faceSize)
{
    Canvas c(width, height);
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    const double s = faceSize;
    // With the default sizes the hair reaches up to y = 61.6 and the skin drawn over it only to
    // 95.2, leaving about 34 rows of hair showing.
    c.ellipse(cx, cy - 0.12 * s, 0.52 * s, 0.62 * s, 32); // hair
    c.ellipse(cx, cy + 0.02 * s, 0.42 * s, 0.55 * s, 196); // skin
    c.box(cx - 0.32 * s, cy - 0.22 * s, 0.22 * s, 0.05 * s, 40); // brows
    c.box(cx + 0.10 * s, cy - 0.22 * s, 0.22 * s, 0.05 * s, 40);
    for (const double side : {-1.0, 1.0}) {
        c.ellipse(cx + side * 0.2 * s, cy - 0.1 * s, 0.09 * s, 0.045 * s, 245); // eyes
        c.ellipse(cx + side * 0.2 * s, cy - 0.1 * s, 0.04 * s, 0.04 * s, 30);
    }
    c.ellipse(cx, cy + 0.08 * s, 0.06 * s, 0.04 * s, 160); // nose
    c.ellipse(cx, cy + 0.25 * s, 0.15 * s, 0.04 * s, 95); // mouth
    return c.frame;
}

CameraFrame noFaceFrame(int width, int height)
{
    return Canvas(width, height).frame;
}

} // namespace nuvela::test
