#pragma once

// Camera pictures for tests of the selfie camera, drawn without a GUI: a
// plain drawn face (hair, a light oval, brows, eyes, nose and mouth) that
// the frontal-face detector finds, and the same scene without the face.

#include "services/platform/camera_source.h"

namespace nuvela::test {

// A grey picture of `width` by `height` with a face `faceSize` pixels wide
// in its middle.
CameraFrame faceFrame(int width = 480, int height = 360, int faceSize = 160);
// The same picture's background alone.
CameraFrame noFaceFrame(int width = 480, int height = 360);

} // namespace nuvela::test
