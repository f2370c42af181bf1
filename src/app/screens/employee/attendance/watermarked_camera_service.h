#pragma once

// The photo of the verified attendance route: a countdown dialog that asks
// the person to face the camera, the selfie camera, and a stamp drawn into
// the picture at its bottom right corner, four right-aligned white lines
// on a dark box: the local date and time of stamping, the daycare's name,
// the person's name and "Nuvela". The stamped picture is written as
// "hardened_<ms>.png" into the caller's folder. A picture that cannot be
// read, stamped or written is handed back unstamped.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace nuvela {

// Where the stamp lies on a picture of `pictureSize`.
struct PhotoStamp {
    QStringList lines; // from the top
    int fontPixelSize = 14;
    QRectF box; // the dark box, at the bottom right corner
    QList<QRectF> lineRects; // each line's extent, right-aligned 16 pixels from the edge
};

// "05/03/2025 09:04:07" for that local time.
QString stampTimeText(const QDateTime &at);
PhotoStamp photoStampFor(QSize pictureSize, const QDateTime &at, const QString &daycareName, const QString &name);
// The picture stamped and encoded as PNG, at the picture's own size.
// Throws AppException when it cannot be decoded or encoded.
QByteArray embedWatermark(const QByteArray &picture, const QString &daycareName, const QString &name,
                          const QDateTime &at);

// "זיהוי חי — לפני הצילום": true once its countdown ran out, false for "ביטול".
QCoro::Task<bool> showLivenessDialog(QWidget *context, QString message);

class WatermarkedCameraService {
public:
    // Opens the selfie camera over `page` and gives the picture's path
    // (empty when none was taken).
    using SelfieCamera = std::function<QCoro::Task<QString>(QWidget *page, QString folder)>;

    // Pictures are kept in `folder` (the caller's private one).
    explicit WatermarkedCameraService(QString folder) : m_folder(std::move(folder)) { }
    // Tests put a camera of their own in place of the selfie screen;
    // an empty one restores it.
    static void setSelfieCameraForTesting(SelfieCamera camera);

    // The stamped photo, the unstamped selfie when stamping failed, or none
    // when the person gave up (or `page` went away meanwhile).
    QCoro::Task<std::optional<QString>> captureWithWatermark(QWidget *page, QString daycareName, QString name);

    // The selfie screen's route name.
    static inline const QString kSelfieRoute = QStringLiteral("/in-app-selfie-camera");

private:
    QString m_folder;
};

} // namespace nuvela
