/*
 * Shows the live camera picture in a card and closes the card with the path of a saved JPEG, a
 * request to choose a file, or nothing. Frames from the camera source replace m_latest, and a
 * capture saves that last frame rather than asking the camera for a new one. A missing or failing
 * camera switches the card to its no-camera view. The buttons and views follow m_noCamera,
 * m_saving and m_latest through refresh(). The camera is given up as soon as it fails or the card
 * closes, at the latest in the destructor.
 */
#include "widgets/platform/camera_capture_card.h"

#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/log_categories.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/frame/navigator.h"
#include "widgets/platform/qt_camera_source.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The JPEG quality used when the limits name none.
constexpr int kDefaultQuality = 92;

} // namespace

// The live picture, whole (never cropped: what shows is what is taken),
// centred on the camera's black in a 4:3 area with rounded corners; a
// spinner while the camera starts.
class CameraCapturePreview final : public QWidget {
public:
    explicit CameraCapturePreview(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"CameraCapturePreview"_s);
        setMinimumSize(240, 180);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Makes the layout ask heightForWidth(), which keeps the area at 4:3: a width of 352 gives
        // a height of 264.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        m_ring = new ProgressRing(36, 3, this);
        m_ring->setColor(QColor(AppTheme::kMain));
    }

    void setPicture(const QImage &picture)
    {
        m_picture = picture;
        // The spinner stands in for the picture, so a null picture brings it back.
        m_ring->setVisible(picture.isNull());
        update();
    }
    bool hasPicture() const { return !m_picture.isNull(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width * 3 / 4; }
    QSize sizeHint() const override { return {352, 264}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        m_ring->move((width() - m_ring->width()) / 2, (height() - m_ring->height()) / 2);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath frame;
        frame.addRoundedRect(QRectF(rect()), 12, 12);
        painter.setClipPath(frame);
        painter.fillRect(rect(), QColor(AppTheme::kLockBackdrop));
        if (m_picture.isNull())
            return;
        // The largest size of the picture's own shape that fits the area. A 1920 x 1080 frame in
        // 352 x 264 becomes 352 x 198 and is placed 33 pixels from the top, with the backdrop
        // showing above and below.
        const QSize shown = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(),
                           shown.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_picture);
    }

private:
    QImage m_picture;
    ProgressRing *m_ring = nullptr;
};

CameraCaptureCard::CameraCaptureCard(ImagePickLimits limits, QWidget *parent)
    : ModalCard(u"צילום תמונה"_s, u"camera"_s, parent),
      m_limits(limits)
{
    setObjectName(u"CameraCaptureCard"_s);
    setDirection(this, Direction::rightToLeft);

    m_preview = new CameraCapturePreview(box());
    body()->addWidget(m_preview);

    m_noCameraView = new QWidget(box());
    m_noCameraView->setObjectName(u"CameraCaptureNoCamera"_s);
    auto *column = new QVBoxLayout(m_noCameraView);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);
    auto *icon = new QLabel(m_noCameraView);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(appIcon(u"camera_off"_s, QColor(AppTheme::kSecondaryText)).pixmap(48, 48));
    column->addWidget(icon);
    auto *text = new QLabel(noCameraMessage(), m_noCameraView);
    text->setObjectName(u"CameraCaptureNoCameraText"_s);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setProperty("textStyle", u"bodyLarge"_s);
    column->addWidget(text);
    body()->addWidget(m_noCameraView);

    m_cancel = new CustomButton(u"ביטול"_s, box());
    m_cancel->setObjectName(u"CameraCaptureCancel"_s);
    m_cancel->setOutlined(true);
    connect(m_cancel, &QPushButton::clicked, this, [this] { close(QVariant()); });
    m_chooseFile = new CustomButton(u"בחירת קובץ"_s, box());
    m_chooseFile->setObjectName(u"CameraCaptureChooseFile"_s);
    connect(m_chooseFile, &QPushButton::clicked, this, [this] {
        close(QVariantMap{{QString::fromLatin1(kChooseFileKey), true}});
    });
    m_shoot = new CustomButton(u"צלם"_s, box());
    m_shoot->setObjectName(u"CameraCaptureShoot"_s);
    connect(m_shoot, &QPushButton::clicked, this, &CameraCaptureCard::capture);
    // The row starts at the right: the action first, then "ביטול".
    actions()->setSpacing(AppTheme::Space::s);
    actions()->insertWidget(0, m_shoot, 1);
    actions()->insertWidget(1, m_chooseFile, 1);
    actions()->insertWidget(2, m_cancel, 1);

    m_camera = CameraSource::create(m_limits.facing);
    // Connected before start(), so that a state or frame reported during that call is not lost.
    connect(m_camera.get(), &CameraSource::frameArrived, this, &CameraCaptureCard::onFrame);
    connect(m_camera.get(), &CameraSource::stateChanged, this, &CameraCaptureCard::onState);
    refresh();
    m_camera->start();
    // start() may report a failure before it returns; onState() has then already released the
    // camera and m_camera is null. Otherwise the present state is taken over here, and seeing a
    // usable state twice only refreshes the card again.
    if (m_camera)
        onState(m_camera->state());
}

CameraCaptureCard::~CameraCaptureCard()
{
    releaseCamera();
}

void CameraCaptureCard::releaseCamera()
{
    // Failure, closing and the destructor all come through here; whichever is first empties
    // m_camera, and the later calls return at once.
    if (!m_camera)
        return;
    // Comes before stop(), so that nothing the camera reports while stopping can re-enter
    // onFrame() or onState().
    disconnect(m_camera.get(), nullptr, this, nullptr);
    m_camera->stop();
    // The camera may be the one reporting its state right now: it goes
    // once it has returned.
    m_camera.release()->deleteLater();
}

void CameraCaptureCard::onFrame(const CameraFrame &frame)
{
    const QImage picture = imageOfFrame(frame);
    // A frame that yields no image leaves the last good picture on screen and ready to be
    // captured.
    if (picture.isNull())
        return;
    // Only the first picture changes the buttons, by enabling the shoot button; later frames just
    // replace the picture.
    const bool first = m_latest.isNull();
    m_latest = picture;
    m_preview->setPicture(m_latest);
    if (first)
        refresh();
}

void CameraCaptureCard::onState(CameraSource::State state)
{
    // Both states are final for this card: m_noCamera is not set back afterwards. Dropping the
    // last picture as well means that capture() has nothing left to save.
    if (state == CameraSource::State::noCamera || state == CameraSource::State::failed) {
        qCInfo(lcCamera).noquote() << u"[cameraCapture] camera unavailable: "_s
                + (state == CameraSource::State::noCamera ? u"no camera"_s : u"failed to start"_s);
        m_noCamera = true;
        m_latest = QImage();
        releaseCamera();
    }
    refresh();
}

void CameraCaptureCard::capture()
{
    // m_saving is set back only when saving fails, so once a capture has succeeded another press
    // cannot write a second file while the card is closing.
    if (m_saving || m_noCamera || m_latest.isNull())
        return;
    m_saving = true;
    refresh();
    const QString folder = captureFolder();
    QString path;
    if (!folder.isEmpty()) {
        // Never over an earlier capture that is still in use.
        const QString stem = u"nuvela_capture_%1"_s.arg(Clock::instance().nowMs());
        path = QDir(folder).filePath(stem + u".jpg"_s);
        // If nuvela_capture_1000.jpg exists, nuvela_capture_1000_2.jpg is tried next, then
        // nuvela_capture_1000_3.jpg, until a name is free.
        for (int n = 2; QFile::exists(path); ++n)
            path = QDir(folder).filePath(u"%1_%2.jpg"_s.arg(stem).arg(n));
    }
    // Brings a quality outside the range to its nearer end: 150 becomes 100 and -5 becomes 0.
    // Unclamped, -1 would select Qt's default quality.
    const int quality = std::clamp(m_limits.quality.value_or(kDefaultQuality), 0, 100);
    // An empty path means there is no capture folder; save() is then skipped and the same failure
    // branch runs. That branch removes a partly written file and leaves the card open, with the
    // button usable again.
    if (path.isEmpty() || !fitted(m_latest, m_limits).save(path, "JPG", quality)) {
        QFile::remove(path);
        UiBridge::snack(u"לא ניתן לשמור את התמונה"_s, SnackKind::failure);
        m_saving = false;
        refresh();
        return;
    }
    // Done before the path is handed out, so the receiver gets a file that is already limited to
    // its owner.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    close(QVariantMap{{QString::fromLatin1(kPathKey), path}});
}

QString CameraCaptureCard::captureFolder()
{
    // Made with a random name and for the owner alone; kept after the
    // program ends (a picture may still be needed where the picker left it)
    // until the system clears its temporary files.
    static QTemporaryDir folder = [] {
        QTemporaryDir made(
            QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(u"nuvela-captures-XXXXXX"_s));
        made.setAutoRemove(false);
        return made;
    }();
    // The static is set up once per run, so a folder that could not be made stays invalid and
    // later calls return an empty string too, which capture() reports as a failed save.
    if (!folder.isValid())
        return {};
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder.path();
}

QImage CameraCaptureCard::fitted(const QImage &picture, const ImagePickLimits &limits)
{
    // A limit that is missing, zero or negative counts as the picture's own size, and a larger one
    // is cut down to it, so the picture is never enlarged. With a maximum width of 800 and no
    // height limit, a 1600 x 1200 picture is fitted into 800 x 1200 and comes out as 800 x 600.
    const int width =
        limits.maxWidth && *limits.maxWidth > 0 ? std::min(*limits.maxWidth, picture.width()) : picture.width();
    const int height =
        limits.maxHeight && *limits.maxHeight > 0 ? std::min(*limits.maxHeight, picture.height()) : picture.height();
    if (width == picture.width() && height == picture.height())
        return picture;
    return picture.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void CameraCaptureCard::refresh()
{
    // The preview with its shoot button and the no-camera view with its file button exclude each
    // other; the cancel button is left alone and shows in both cases.
    m_preview->setVisible(!m_noCamera);
    m_noCameraView->setVisible(m_noCamera);
    m_shoot->setVisible(!m_noCamera);
    m_chooseFile->setVisible(m_noCamera);
    m_shoot->setLoading(m_saving);
    // Without a picture there is nothing to save, so the button stays disabled until the first
    // frame.
    m_shoot->setDisabledFlag(m_latest.isNull());
}

void CameraCaptureCard::close(const QVariant &result)
{
    // Stops the camera before the page is popped instead of leaving it running until the card is
    // destroyed.
    releaseCamera();
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, result);
}

} // namespace nuvela

#include "moc_camera_capture_card.cpp"
