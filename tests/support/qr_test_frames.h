#pragma once

// Camera pictures for tests of the QR scanner, drawn without a GUI: a QR
// code of a given text (rendered with libqrencode) on a light background,
// and a picture of nothing.

#include "services/platform/camera_source.h"

#include <QString>

namespace nuvela::test {

// A 640 by 480 grey picture with the QR code of `text` in its middle.
CameraFrame qrFrame(const QString &text, int moduleSize = 6);
// A 640 by 480 picture of noise and shapes, with no code in it.
CameraFrame emptyFrame();

} // namespace nuvela::test
