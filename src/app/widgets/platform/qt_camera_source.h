#pragma once

// The machine's camera through the media library (widgets/media/
// media_engine.h, loaded at the first start of a camera), and the
// conversions between pictures and the program's GUI-free frames.

#include "services/platform/camera_source.h"

#include <QImage>

namespace nuvela {

// Makes CameraSource::create() open the machine's cameras through the media
// library; without the library a camera reports that it failed. Called once
// by the application at start (which loads nothing yet).
void installQtCameraSource();

// A frame's picture (the pixels are copied); a null image for an invalid frame.
QImage imageOfFrame(const CameraFrame &frame);
// A picture as a frame: grey pictures stay grey, every other becomes rgb32.
CameraFrame frameOfImage(const QImage &image);

} // namespace nuvela
