#pragma once

// What the two halves of the face library share.

#include "services/platform/engines/face_engine.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcFaceEngine)

namespace nuvela::face_engine {

std::optional<HeadPose> fitHeadPose(const PosePoints &points, QSize imageSize);

// Whether the landmark half was built (dlib was found).
bool landmarksBuiltIn();
std::unique_ptr<LandmarkModel> loadLandmarks(const QString &modelPath, const SmileCascade *smile, QString *error);

} // namespace nuvela::face_engine
