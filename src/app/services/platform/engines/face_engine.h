#pragma once

// The face library: the OpenCV and dlib code of face detection lives in a
// library of its own (libnuvela_face_engine.so, next to the application
// file) that is loaded the first time a face is looked for, so that a start
// of the program does not load OpenCV and dlib before its first frame. What
// crosses between the two is only Qt and standard types, and no exception:
// a failure comes back as its message.

#include "services/platform/face_landmarks.h"
#include "services/platform/face_pose.h"

#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace nuvela::face_engine {

// Raised whenever what crosses below changes; a library of another version
// is not used.
inline constexpr int kVersion = 1;
// The one function the library exports: `Engine *nuvela_face_engine()`.
inline constexpr char kEntryPoint[] = "nuvela_face_engine";

// A camera frame's pixels as the library reads them: grey bytes, or
// 0xffRRGGBB words.
struct FrameView {
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    bool grey = true;
    const char *pixels = nullptr;
};

class PresenceCascade {
public:
    virtual ~PresenceCascade() = default;
    // The number of faces in `frame`; -1 with `error` set when the search failed.
    virtual int count(const FrameView &frame, double minFaceShare, int searchSide, QString *error) const = 0;
    // The faces of a grey frame as boxes in its pixels; false with `error`
    // set when the search failed.
    virtual bool boxes(const FrameView &frame, double minFaceShare, int searchSide, QList<QRectF> *out,
                       QString *error) const = 0;
};

class SmileCascade {
public:
    virtual ~SmileCascade() = default;
    virtual std::optional<double> probability(const GreyPicture &mouth) const = 0;
};

class LandmarkModel {
public:
    virtual ~LandmarkModel() = default;
    // The faces of the image file; false with `error` set when it could not be read.
    virtual bool detect(const QString &imagePath, QList<DetectedFace> *out, QString *error) = 0;
};

class Engine {
public:
    virtual ~Engine() = default;
    virtual int version() const = 0;
    // A face cascade from the file; none (the reason in `error`) when it cannot be read.
    virtual std::unique_ptr<PresenceCascade> presence(const QString &cascadePath, QString *error) = 0;
    virtual std::unique_ptr<SmileCascade> smile(const QString &cascadePath, QString *error) = 0;
    virtual std::optional<HeadPose> headPose(const PosePoints &points, QSize imageSize) = 0;
    // Whether the library was built with the landmark detector.
    virtual bool hasLandmarks() const = 0;
    // The landmark model from the file, telling smiles by `smile` (may be
    // null); none (the reason in `error`) when it cannot be read.
    virtual std::unique_ptr<LandmarkModel> landmarks(const QString &modelPath, const SmileCascade *smile,
                                                     QString *error) = 0;
};

// The library's engine, loaded on the first call and kept for the run; null
// (the reason logged once) when no library of this version can be loaded.
Engine *engine();

} // namespace nuvela::face_engine
