#pragma once

// The desktop picker's camera: a card over the window with the live picture
// of the camera the limits prefer (the back one unless they say otherwise),
// "צלם" and "ביטול". "צלם" writes the picture on screen as a JPEG (scaled
// down to the limits' width and height, at their quality) into the
// program's private capture folder and closes the card with its path;
// "ביטול" closes it without a value. A machine without a camera, or one
// whose camera fails, shows the no-camera text and offers "בחירת קובץ",
// which closes the card asking for an image file instead.

#include "services/platform/camera_source.h"
#include "widgets/frame/modal_card.h"
#include "widgets/platform/image_picker.h"

#include <QImage>
#include <QVariant>

#include <memory>

class QLabel;

namespace nuvela {

class CameraCapturePreview;
class CustomButton;

class CameraCaptureCard : public ModalCard {
    Q_OBJECT
public:
    // What the card is closed with: {"path": the capture} or
    // {"chooseFile": true}; nothing when cancelled.
    static constexpr const char *kPathKey = "path";
    static constexpr const char *kChooseFileKey = "chooseFile";

    explicit CameraCaptureCard(ImagePickLimits limits, QWidget *parent = nullptr);
    ~CameraCaptureCard() override;

    // Whether the no-camera text and "בחירת קובץ" show.
    bool showsNoCamera() const { return m_noCamera; }
    CameraSource *camera() const { return m_camera.get(); }

    // Writes the picture on screen and closes the card with its path.
    void capture();

    // The folder the captures go to: a temporary folder made on first use,
    // the user's own (read, write and enter for the owner only).
    static QString captureFolder();
    // `picture` within the limits' width and height (never enlarged).
    static QImage fitted(const QImage &picture, const ImagePickLimits &limits);

private:
    void onFrame(const CameraFrame &frame);
    void onState(CameraSource::State state);
    void releaseCamera();
    void refresh();
    void close(const QVariant &result);

    ImagePickLimits m_limits;
    std::unique_ptr<CameraSource> m_camera;
    QImage m_latest;
    bool m_noCamera = false;
    bool m_saving = false;

    CameraCapturePreview *m_preview = nullptr;
    QWidget *m_noCameraView = nullptr;
    CustomButton *m_shoot = nullptr;
    CustomButton *m_chooseFile = nullptr;
    CustomButton *m_cancel = nullptr;
};

} // namespace nuvela
