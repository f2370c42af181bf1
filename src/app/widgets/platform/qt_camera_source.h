#pragma once

// The camera over Qt Multimedia, and the conversions between its pictures
// and the program's GUI-free frames.

#include "services/platform/camera_source.h"

#include <QImage>

namespace nuvela {

// Makes CameraSource::create() open the machine's cameras through Qt
// Multimedia. Called once by the application at start.
void installQtCameraSource();

// A frame's picture (the pixels are copied); a null image for an invalid frame.
QImage imageOfFrame(const CameraFrame &frame);
// A picture as a frame: grey pictures stay grey, every other becomes rgb32.
CameraFrame frameOfImage(const QImage &image);

} // namespace nuvela
