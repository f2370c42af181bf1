#pragma once

// A face detector that answers from a script instead of looking at the
// photo, installed for its lifetime; it records every photo it was given.
//
//   FakeFaceLandmarks detector;
//   detector.faces = {FakeFaceLandmarks::frontalFace()};   // every photo shows this face
//   detector.failure = u"broken"_s;                        // a failing detector

#include "services/platform/face_landmarks.h"
#include "utils/errors.h"

#include <QFile>
#include <QList>
#include <QStringList>

namespace nuvela::test {

class FakeFaceLandmarks final : public FaceLandmarkDetector {
public:
    FakeFaceLandmarks() { FaceLandmarkDetector::setInstance(this); }
    ~FakeFaceLandmarks() override { FaceLandmarkDetector::setInstance(nullptr); }
    FakeFaceLandmarks(const FakeFaceLandmarks &) = delete;
    FakeFaceLandmarks &operator=(const FakeFaceLandmarks &) = delete;

    bool isAvailable() const override { return true; }
    QList<DetectedFace> detect(const QString &imagePath) override
    {
        paths.append(imagePath);
        existed.append(QFile::exists(imagePath));
        if (!failure.isEmpty())
            throw AppException(failure);
        if (!script.isEmpty())
            return script.takeFirst();
        return faces;
    }

    // A face of 200 by 250 pixels at (100, 50) with all ten landmarks,
    // every angle and probability reported.
    static DetectedFace frontalFace()
    {
        DetectedFace face;
        face.box = QRectF(100, 50, 200, 250);
        face.angleX = 5;
        face.angleY = -10;
        face.angleZ = 2;
        face.smiling = 0.8;
        face.leftEyeOpen = 0.9;
        face.rightEyeOpen = 0.7;
        const QList<QPointF> points{{200, 270}, {250, 200}, {295, 150}, {240, 140}, {235, 240},
                                    {200, 200}, {150, 200}, {105, 150}, {160, 140}, {165, 240}};
        for (int i = 0; i < kFaceLandmarkCount; ++i)
            face.landmarks[size_t(i)] = points.at(i);
        return face;
    }

    QList<DetectedFace> faces{frontalFace()}; // the answer for every photo
    QList<QList<DetectedFace>> script; // answers taken first, one per photo
    QString failure; // not empty: detection fails with this message
    QStringList paths;
    QList<bool> existed; // whether each photo was on disk when detected
};

} // namespace nuvela::test
