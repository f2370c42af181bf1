#pragma once

// A grey test picture as the 32-bit colour frames most cameras give.

#include "services/platform/camera_source.h"

#include <QtGlobal>

namespace nuvela::test {

// The same picture as 0xffRRGGBB words.
inline CameraFrame asRgb32(const CameraFrame &grey)
{
    CameraFrame frame;
    frame.width = grey.width;
    frame.height = grey.height;
    frame.bytesPerLine = grey.width * 4;
    frame.format = CameraFrame::Format::rgb32;
    frame.pixels.resize(qsizetype(frame.bytesPerLine) * frame.height);
    auto *words = reinterpret_cast<quint32 *>(frame.pixels.data());
    for (int i = 0; i < grey.width * grey.height; ++i) {
        const quint32 v = uchar(grey.pixels.at(i));
        words[i] = 0xff000000u | (v << 16) | (v << 8) | v;
    }
    return frame;
}

} // namespace nuvela::test
