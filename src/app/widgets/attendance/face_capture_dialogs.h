#pragma once

// The guided face capture of an enrolment: three photos (straight, turned
// a little to the right, turned a little to the left), each announced by a
// dialog with "ביטול" and "המשך", taken with the camera (the front one
// preferred, at most 1024 by 1024, quality 90) and turned into a face
// descriptor (services/attendance/face_capture.h). The photos are written to the
// picker's private folder and removed once read. Any cancel, a failed
// photo or a photo without a usable face ends the whole capture without a
// result (the latter two with a snack bar); the next capture starts again
// at the first photo.

#include "services/attendance/face_capture.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace nuvela {

// Runs the capture over `screen` (its navigator shows the dialogs); none
// when it did not complete or the screen went away.
QCoro::Task<std::optional<FaceCaptureResult>> captureFaceFromCamera(QWidget *screen);

// The dialog texts of each shot, 0 to 2.
QString faceShotTitle(int shot);
QString faceShotText(int shot);

} // namespace nuvela
