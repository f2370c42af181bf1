#pragma once

// The face template of an enrolment: a descriptor of 128 numbers made from
// the geometry the face detector reports (head rotation, eye and smile
// probabilities, ten landmarks normalised to the face's box, their pair
// distances and a few named distances); not a learned embedding. The
// guided capture of three photos (captureFaceFromCamera, with the widgets)
// keeps one descriptor per photo; the backend receives their average.
//
// Slots: 0-2 the rotation about X, Y and Z divided by 90 and held within
// ±1; 3-5 the smile, left-eye-open and right-eye-open probabilities (0.5
// when not reported); 6-25 the landmarks' normalised x and y; 26-70 the
// distance of every landmark pair (L0,L1) … (L8,L9); 71-82 the named
// distances and the box's width over its height; 83-127 always 0. A
// missing landmark leaves its slots, and every distance it takes part in,
// at 0.

#include "services/platform/face_landmarks.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

inline constexpr int kFaceDescriptorLength = 128;
// Fewer landmarks than this give no descriptor.
inline constexpr int kMinFaceLandmarks = 7;

struct FaceCaptureResult {
    QList<QList<double>> descriptors; // one per photo, in the order taken
    QByteArray firstPhoto; // the first photo's file, as taken

    // The slot-by-slot mean of the descriptors; 128 zeros without any.
    QList<double> averageEmbedding() const;
};

// The descriptor of the largest face among `faces`; none without a face,
// for a box without area, or with fewer than 7 landmarks. `landmarkCount`
// receives the landmarks the face has, or -1 when it had no usable box.
std::optional<QList<double>> faceDescriptorOf(const QList<DetectedFace> &faces, int *landmarkCount = nullptr);

// The descriptor of the face in the photo at `path`, through the installed
// face detector; none when it fails or finds no usable face (each case is
// written to the client log).
std::optional<QList<double>> computeEmbeddingFromFile(const QString &path);

// The slot of the pair (Lj, Lk), j < k.
constexpr int facePairSlot(int j, int k)
{
    return 26 + j * (19 - j) / 2 + (k - j - 1);
}

} // namespace nuvela
