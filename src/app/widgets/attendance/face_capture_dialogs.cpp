/*
 * Drives the capture as one coroutine loop: ask in a dialog, take a photo, turn it into a
 * descriptor. The number of descriptors gathered so far is the only progress state; it picks the
 * texts of the next shot and ends the loop at three. The screen may be destroyed during a
 * co_await, so a guarded pointer is tested after each wait before the screen is used again. A step
 * that yields nothing leaves with an empty result, and the descriptors gathered before it are
 * lost.
 */
#include "widgets/attendance/face_capture_dialogs.h"

#include "services/shell/app_log_service.h"
#include "services/shell/ui_bridge.h"
#include "utils/errors.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/fitted_modal_card.h"
#include "widgets/platform/image_picker.h"

#include <QFile>
#include <QPointer>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr int kShots = 3;
constexpr int kCapturePhotoSide = 1024;
constexpr int kPhotoQuality = 90;

const QString kNoFace = u"לא זוהו פנים בתמונה. ודאי תאורה טובה ופנים מלאות."_s;

// Yes only for "המשך".
QCoro::Task<bool> askForShot(QWidget *screen, int shot)
{
    auto *dialog = new FittedModalCard(u"FaceShotDialog"_s, faceShotTitle(shot));
    dialog->addText(faceShotText(shot));
    dialog->addAction(u"FaceShotCancel"_s, u"ביטול"_s, u"text"_s, false);
    dialog->addAction(u"FaceShotContinue"_s, u"המשך"_s, u"filled"_s, true);
    // An invalid answer, one that carries no value, counts as a refusal just like false.
    const QVariant answer = co_await openPopup(screen, dialog, u"/face-shot"_s);
    co_return answer.isValid() && answer.toBool();
}

// Removes a photo the picker made; a file the user chose stays.
void dropPhoto(const PickedImage &photo)
{
    if (photo.temporary)
        QFile::remove(photo.path);
}

} // namespace

QString faceShotTitle(int shot)
{
    switch (shot) {
    case 0:
        return u"צילום 1 מתוך 3 — פנים ישר"_s;
    case 1:
        return u"צילום 2 מתוך 3 — סובב מעט ימינה"_s;
    default:
        return u"צילום 3 מתוך 3 — סובב מעט שמאלה"_s;
    }
}

QString faceShotText(int shot)
{
    switch (shot) {
    case 0:
        return u"הסתכלי ישירות למצלמה, פנים מלאים מול הטלפון. תאורה טובה."_s;
    case 1:
        return u"סובבי את הראש 20 מעלות ימינה ותסתכלי על המצלמה מעט מהצד."_s;
    default:
        return u"סובבי את הראש 20 מעלות שמאלה ותסתכלי על המצלמה מעט מהצד."_s;
    }
}

QCoro::Task<std::optional<FaceCaptureResult>> captureFaceFromCamera(QWidget *screen)
{
    // Turns null when the screen is destroyed; the raw pointer alone could not show that after a
    // wait.
    const QPointer<QWidget> self(screen);
    FaceCaptureResult result;
    while (result.descriptors.size() < kShots) {
        if (!self)
            co_return std::nullopt;
        // Read before this round's append: with one descriptor gathered, shot is 1 and the second
        // pose is announced.
        const int shot = int(result.descriptors.size());
        const bool go = co_await askForShot(screen, shot);
        if (!go || !self)
            co_return std::nullopt;

        std::optional<PickedImage> photo;
        ImagePickLimits limits;
        limits.maxWidth = kCapturePhotoSide;
        limits.maxHeight = kCapturePhotoSide;
        limits.quality = kPhotoQuality;
        limits.facing = CameraFacing::front;
        QString failure;
        try {
            photo = co_await ImagePicker::instance().pick(screen, ImageSource::camera, limits);
        } catch (const NuvelaError &error) {
            failure = error.message();
        } catch (const std::exception &error) {
            failure = QString::fromLocal8Bit(error.what());
        }
        if (!failure.isEmpty()) {
            // The failure is logged even when the screen has gone; only the snack bar depends on
            // it.
            AppLogService::instance().log(u"error"_s, u"face_capture"_s, u"picker_failed: "_s + failure);
            if (self)
                UiBridge::snack(u"כשל בצילום: "_s + failure, SnackKind::failure);
            co_return std::nullopt;
        }
        // Neither a photo nor a failure text: the capture ends quietly, without a snack bar.
        if (!photo)
            co_return std::nullopt;
        // The photo exists but the screen closed during the pick, so it is dropped here; the usual
        // removal below is not reached.
        if (!self) {
            dropPhoto(*photo);
            co_return std::nullopt;
        }

        // The bytes and the descriptor both come from the file on disk, so dropPhoto() has to
        // follow them. It precedes the descriptor check so that a photo without a usable face is
        // dropped too.
        QByteArray bytes;
        QFile file(photo->path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        file.close();
        const std::optional<QList<double>> descriptor = computeEmbeddingFromFile(photo->path);
        dropPhoto(*photo);
        if (!descriptor) {
            if (self)
                UiBridge::snack(kNoFace, SnackKind::failure);
            co_return std::nullopt;
        }
        result.descriptors.append(*descriptor);
        if (shot == 0)
            result.firstPhoto = bytes;
    }
    co_return result;
}

} // namespace nuvela
