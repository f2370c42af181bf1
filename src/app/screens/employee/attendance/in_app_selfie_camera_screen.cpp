/*
 * Shows a live camera preview, looks for a face in the frames and, on the shutter press, saves the
 * newest frame as a JPEG and closes the page with its path. Frames enter through onCameraImage,
 * which keeps the picture, repaints the viewfinder and at intervals runs detection; the detection
 * result unlocks the shutter. Camera states enter through onCameraState, which turns a failure
 * into a lasting error. The handlers change the shared members and then call refresh, which
 * derives the visible layer, texts and button states from them. Closing by a button instead of a
 * photo gives an invalid QVariant.
 */
#include "screens/employee/attendance/in_app_selfie_camera_screen.h"

#include "services/platform/face_presence.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/log_categories.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/frame/navigator.h"
#include "widgets/platform/qt_camera_source.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The alpha runs from 0 to 255: 255 is opaque, 153 is 60 percent and 140 about 55 percent.
QColor backdrop(int alpha)
{
    QColor color(AppTheme::kLockBackdrop);
    color.setAlpha(alpha);
    return color;
}

// A strip that paints the camera's black at a share of opacity under its children.
class TranslucentPanel final : public QWidget {
public:
    TranslucentPanel(int alpha, QWidget *parent) : QWidget(parent), m_alpha(alpha) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), backdrop(m_alpha));
    }

private:
    int m_alpha;
};

QToolButton *cameraBarButton(const QString &objectName, const QString &icon, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(appIcon(icon, QColor(AppTheme::kSurface)));
    button->setIconSize(QSize(26, 26));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(button, u"QToolButton { background: transparent; border: none; padding: 8px; }"_s);
    return button;
}

} // namespace

// The preview in a centred square, cropped to cover it, under the frame
// overlay: the whole area darkened but for a rounded square of 0.78 of the
// shorter side, whose corners carry two strokes each, green while a face
// is in view and white otherwise.
class SelfieViewfinder final : public QWidget {
public:
    explicit SelfieViewfinder(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"SelfieViewfinder"_s);
        // Tells Qt not to erase the background before painting, so paintEvent must cover the whole
        // widget itself; its first opaque fill does that.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // A null picture is accepted: the paint then leaves the plain backdrop under the frame
    // overlay.
    void setPicture(const QImage &picture)
    {
        m_picture = picture;
        update();
    }
    // Repaints on a change and skips the rest, since refresh passes the current value each time it
    // runs.
    void setFaceDetected(bool detected)
    {
        if (detected == m_face)
            return;
        m_face = detected;
        update();
    }
    bool faceShown() const { return m_face; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Has to stay opaque and come first: it clears the previous picture and fills the bands
        // beside the square preview.
        painter.fillRect(rect(), backdrop(255));

        const int previewSide = std::min(width(), height());
        const QRect preview((width() - previewSide) / 2, (height() - previewSide) / 2, previewSide, previewSide);
        if (!m_picture.isNull()) {
            // Expanding makes the shorter side fit and the longer one overflow: a 640 by 480
            // picture in a 400 square becomes 533 by 400, and the clip below cuts the surplus
            // width.
            const QSize cover = m_picture.size().scaled(preview.size(), Qt::KeepAspectRatioByExpanding);
            // QRect::center rounds down for even sizes, hence the added 1. For a 400 square at 0
            // the centre is 199, so a cover height of 400 starts at 199 - 200 + 1 = 0; without it
            // the picture would sit one pixel too high and leave a bare row at the bottom.
            const QRect target(preview.center().x() - cover.width() / 2 + 1,
                               preview.center().y() - cover.height() / 2 + 1, cover.width(), cover.height());
            painter.save();
            painter.setClipRect(preview);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, m_picture);
            painter.restore();
        }

        // Measured on the widget, not on the picture. In a 400 by 600 view the side is 312 and the
        // square starts at 44, 144.
        const double side = 0.78 * std::min(width(), height());
        const QRectF square((width() - side) / 2.0, (height() - side) / 2.0, side, side);
        QPainterPath outside;
        outside.addRect(rect());
        QPainterPath hole;
        hole.addRoundedRect(square, 20, 20);
        // Subtracting the hole leaves the picture inside the square at full brightness while the
        // rest is dimmed.
        painter.fillPath(outside.subtracted(hole), backdrop(140));

        const QColor color = m_face ? QColor(AppTheme::kSuccessGreen) : QColor(AppTheme::kSurface);
        painter.setPen(QPen(color, 5, Qt::SolidLine, Qt::RoundCap));
        constexpr double kStroke = 28;
        const QPointF corners[] = {square.topLeft(), square.topRight(), square.bottomLeft(), square.bottomRight()};
        for (const QPointF &corner : corners) {
            // The signs turn both strokes inward from their corner: the top left one gets +28, +28
            // and the bottom right one -28, -28.
            const double dx = corner.x() < square.center().x() ? kStroke : -kStroke;
            const double dy = corner.y() < square.center().y() ? kStroke : -kStroke;
            painter.drawLine(corner, corner + QPointF(dx, 0));
            painter.drawLine(corner, corner + QPointF(0, dy));
        }
    }

private:
    QImage m_picture;
    bool m_face = false;
};

// The round shutter, 78 by 78: white with a green ring while a face is in
// view, faint otherwise; a spinner while the picture is taken.
class ShutterButton final : public QAbstractButton {
public:
    explicit ShutterButton(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(u"SelfieShutter"_s);
        setAccessibleName(u"צלם"_s);
        setFixedSize(78, 78);
        setCursor(Qt::PointingHandCursor);
        m_ring = new ProgressRing(30, 3, this);
        m_ring->setColor(QColor(AppTheme::kMain));
        // Uses the button's own size, so it must follow setFixedSize: (78 - 30) / 2 puts the ring
        // at 24, 24.
        m_ring->move((width() - 30) / 2, (height() - 30) / 2);
        m_ring->hide();
    }

    // Changes the look alone; whether the button can be pressed is set separately by refresh,
    // which passes both flags from the same state.
    void setLook(bool face, bool capturing)
    {
        m_face = face;
        m_ring->setVisible(capturing);
        m_capturing = capturing;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill(AppTheme::kSurface);
        QColor border = m_face ? QColor(AppTheme::kSuccessGreen) : QColor(AppTheme::kSurface);
        if (!m_face) {
            fill.setAlphaF(0.4);
            border.setAlphaF(0.24);
        }
        // The 4 pixel pen is centred on the outline, so an inset of 2 keeps the outer half of the
        // stroke inside the widget instead of being cut at its edge.
        const QRectF circle = QRectF(rect()).adjusted(2, 2, -2, -2);
        painter.setPen(QPen(border, 4));
        painter.setBrush(fill);
        painter.drawEllipse(circle);
        // The ring occupies the middle while the picture is taken, so the icon gives way to it.
        if (!m_capturing) {
            const QPixmap icon = appIcon(u"camera"_s, QColor(AppTheme::kText)).pixmap(32, 32);
            painter.drawPixmap((width() - 32) / 2, (height() - 32) / 2, icon);
        }
    }

private:
    ProgressRing *m_ring = nullptr;
    bool m_face = false;
    bool m_capturing = false;
};

InAppSelfieCameraScreen::InAppSelfieCameraScreen(QString title, QString folder, QWidget *parent)
    : QWidget(parent),
      m_folder(std::move(folder)),
      m_faceDetector(std::make_unique<FacePresenceDetector>())
{
    setObjectName(u"InAppSelfieCameraScreen"_s);
    setDirection(this, Direction::rightToLeft);
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this, u"QWidget#InAppSelfieCameraScreen { background: @lockBackdrop; }"_s);

    // The camera layer, the spinner and the error view share one grid cell; refresh decides which
    // of them is visible.
    auto *stack = new QGridLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);

    // The camera: the viewfinder under the top bar and the bottom panel.
    m_cameraLayer = new QWidget(this);
    auto *layers = new QGridLayout(m_cameraLayer);
    layers->setContentsMargins(0, 0, 0, 0);
    m_viewfinder = new SelfieViewfinder(m_cameraLayer);
    layers->addWidget(m_viewfinder, 0, 0);
    // Shares the viewfinder's cell and is created after it, so the bars are stacked above the
    // picture. The stretch between them pushes one to the top and the other to the bottom.
    m_controls = new QWidget(m_cameraLayer);
    auto *column = new QVBoxLayout(m_controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *top = new TranslucentPanel(140, m_controls);
    top->setObjectName(u"SelfieTopBar"_s);
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(AppTheme::Space::xs, AppTheme::Space::xs, AppTheme::Space::xs, AppTheme::Space::xs);
    m_close = cameraBarButton(u"SelfieClose"_s, u"close"_s, u"סגור"_s, top);
    connect(m_close, &QAbstractButton::clicked, this, [this] { close(QVariant()); });
    topRow->addWidget(m_close);
    m_title = new QLabel(title, top);
    m_title->setObjectName(u"SelfieTitle"_s);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    AppTheme::setStyle(m_title, u"color: @surface; font-size: @fs(17); font-weight: bold;"_s);
    topRow->addWidget(m_title, 1);
    m_flash = cameraBarButton(u"SelfieFlash"_s, u"flash"_s, u"הדלק פלאש"_s, top);
    connect(m_flash, &QAbstractButton::clicked, this, &InAppSelfieCameraScreen::toggleFlash);
    topRow->addWidget(m_flash);
    column->addWidget(top);
    column->addStretch(1);

    auto *bottom = new TranslucentPanel(153, m_controls);
    bottom->setObjectName(u"SelfieBottomPanel"_s);
    auto *bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::xxl);
    bottomColumn->setSpacing(AppTheme::Space::m);
    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(AppTheme::Space::s);
    statusRow->addStretch();
    m_statusIcon = new QLabel(bottom);
    statusRow->addWidget(m_statusIcon);
    m_status = new QLabel(bottom);
    m_status->setObjectName(u"SelfieStatus"_s);
    statusRow->addWidget(m_status);
    statusRow->addStretch();
    bottomColumn->addLayout(statusRow);
    m_shutter = new ShutterButton(bottom);
    // Repeats the condition by which refresh enables the button, so a click delivered in any other
    // state does nothing.
    connect(m_shutter, &QAbstractButton::clicked, this, [this] {
        if (m_faceDetected && !m_capturing)
            capture();
    });
    bottomColumn->addWidget(m_shutter, 0, Qt::AlignHCenter);
    column->addWidget(bottom);
    layers->addWidget(m_controls, 0, 0);
    stack->addWidget(m_cameraLayer, 0, 0);

    // Waiting for the camera.
    auto *ring = new ProgressRing(40, 3, this);
    ring->setColor(QColor(AppTheme::kMain));
    m_spinner = ring;
    m_spinner->setObjectName(u"SelfieSpinner"_s);
    stack->addWidget(m_spinner, 0, 0, Qt::AlignCenter);

    // No camera.
    m_errorView = new QWidget(this);
    m_errorView->setObjectName(u"SelfieErrorView"_s);
    auto *errorColumn = new QVBoxLayout(m_errorView);
    errorColumn->setContentsMargins(AppTheme::Space::xxl, 0, AppTheme::Space::xxl, 0);
    errorColumn->setSpacing(AppTheme::Space::l);
    errorColumn->addStretch();
    auto *errorIcon = new QLabel(m_errorView);
    errorIcon->setAlignment(Qt::AlignCenter);
    errorIcon->setPixmap(appIcon(u"error"_s, QColor(AppTheme::kErrorStrong)).pixmap(64, 64));
    errorColumn->addWidget(errorIcon);
    m_errorLabel = new QLabel(m_errorView);
    m_errorLabel->setObjectName(u"SelfieErrorText"_s);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    AppTheme::setStyle(m_errorLabel, u"color: @surface; font-size: @fs(16);"_s);
    errorColumn->addWidget(m_errorLabel);
    auto *errorClose = new QPushButton(u"סגור"_s, m_errorView);
    errorClose->setObjectName(u"SelfieErrorClose"_s);
    errorClose->setProperty("buttonStyle", u"filled"_s);
    connect(errorClose, &QPushButton::clicked, this, [this] { close(QVariant()); });
    m_errorClose = errorClose;
    errorColumn->addWidget(errorClose, 0, Qt::AlignHCenter);
    errorColumn->addStretch();
    stack->addWidget(m_errorView, 0, 0);

    connect(qApp, &QGuiApplication::applicationStateChanged, this, &InAppSelfieCameraScreen::onApplicationState);
    // Puts the widgets into the waiting state before the camera starts. Both calls come last
    // because they use the widgets built above.
    refresh();
    initCamera();
}

InAppSelfieCameraScreen::~InAppSelfieCameraScreen()
{
    // Disconnects and stops the camera while the page's members still exist, so none of its
    // signals reaches a page being torn down.
    releaseCamera();
}

// Defined here because the conversion to QAbstractButton needs the full ShutterButton class.
QAbstractButton *InAppSelfieCameraScreen::shutterButton() const
{
    return m_shutter;
}

// The same test by which refresh shows the camera layer; an error outranks a running camera.
bool InAppSelfieCameraScreen::showsViewfinder() const
{
    return !m_error && m_camera && m_camera->isRunning();
}

void InAppSelfieCameraScreen::initCamera()
{
    // Drops any earlier source first, so one camera at most is held and its signals are no longer
    // heard.
    releaseCamera();
    m_camera = CameraSource::create(CameraFacing::front);
    connect(m_camera.get(), &CameraSource::frameArrived, this, &InAppSelfieCameraScreen::onCameraImage);
    connect(m_camera.get(), &CameraSource::stateChanged, this, &InAppSelfieCameraScreen::onCameraState);
    // Set before the start, so that frames arriving from then on may go to detection.
    m_streaming = true;
    m_camera->start();
    // A failure reported during start passes through onCameraState, which releases the camera and
    // leaves the pointer null. Otherwise the state is read once here, which covers a source that
    // changed state without a signal.
    if (m_camera)
        onCameraState(m_camera->state());
}

// Can be called at any time: without a camera it does nothing, and afterwards m_camera is null,
// which the other methods read as not running.
void InAppSelfieCameraScreen::releaseCamera()
{
    if (!m_camera)
        return;
    // Must precede stop, or a state change caused by stopping would come back into onCameraState.
    disconnect(m_camera.get(), nullptr, this, nullptr);
    m_camera->stop();
    // The camera may be the one reporting its state right now: it goes
    // once it has returned.
    m_camera.release()->deleteLater();
    m_streaming = false;
}

// Every state ends in a refresh, but only a missing or failed camera records an error and gives
// the source up.
void InAppSelfieCameraScreen::onCameraState(CameraSource::State state)
{
    if (state == CameraSource::State::noCamera || state == CameraSource::State::failed) {
        const QString why = state == CameraSource::State::noCamera ? u"לא נמצאה מצלמה במחשב"_s : u"המצלמה לא הופעלה"_s;
        // An error, once shown, stays.
        if (!m_error)
            m_error = u"לא ניתן לפתוח את המצלמה: "_s + why;
        releaseCamera();
    }
    refresh();
}

// Gives the camera up while the application is inactive and opens a new one on return. The flag
// limits the restart to a camera stopped here, so other activations leave the present one alone.
void InAppSelfieCameraScreen::onApplicationState(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationInactive && m_camera && m_camera->isRunning()) {
        releaseCamera();
        m_pausedByApplication = true;
        // With m_camera null and no error, this brings up the spinner until the application
        // returns.
        refresh();
    } else if (state == Qt::ApplicationActive && m_pausedByApplication) {
        m_pausedByApplication = false;
        if (!m_error)
            initCamera();
    }
}

void InAppSelfieCameraScreen::onCameraImage(const CameraFrame &frame)
{
    // Stored and shown before the checks below, so the preview keeps moving between detections,
    // and capture has the newest picture rather than the last one examined.
    m_latest = imageOfFrame(frame);
    m_viewfinder->setPicture(m_latest);
    if (!m_streaming || m_detecting || m_capturing)
        return;
    const qint64 now = Clock::instance().nowMs();
    // The count lets the first frame through without a wait, as there is no earlier time to
    // compare with.
    if (m_detections > 0 && now - m_lastDetectionMs < kDetectionGapMs)
        return;
    // Taken before the detection runs, so the gap is measured from start to start and includes the
    // time detection takes.
    m_lastDetectionMs = now;
    ++m_detections;
    // Detection runs inside this call; the flag turns away a frame delivered again before it has
    // returned.
    m_detecting = true;
    runDetection(frame);
    m_detecting = false;
}

// A failed detection is logged and leaves the last result standing, so one bad frame does not
// switch the shutter. The page is refreshed only when the result changes.
void InAppSelfieCameraScreen::runDetection(const CameraFrame &frame)
{
    try {
        const bool found = m_faceDetector->facesIn(frame) > 0;
        if (found != m_faceDetected) {
            m_faceDetected = found;
            refresh();
        }
    } catch (const std::exception &error) {
        qCDebug(lcCamera).noquote() << u"[selfieCamera/detect] single-frame face detection failed: "_s
                + nuvela::errorText(error);
    }
}

// Saves the latest preview frame rather than asking the camera for a separate still. On success
// the page closes with the path, and m_capturing stays set so a further click cannot start a
// second capture.
void InAppSelfieCameraScreen::capture()
{
    if (!m_camera || !m_camera->isRunning() || m_capturing)
        return;
    if (!m_faceDetected) {
        UiBridge::snack(u"לא זוהו פנים. ודא/י שהפנים בתוך המסגרת."_s, SnackKind::info);
        return;
    }
    m_capturing = true;
    refresh();
    // The stream stops: no detection runs during or after the capture.
    m_streaming = false;
    try {
        // The flash choice belongs to the page and outlives a source replaced after a pause, so
        // the torch is brought in line with it here.
        if (m_flashOn != m_camera->torchOn())
            m_camera->setTorch(m_flashOn);
        // Detection works on the raw frame, so a found face does not prove that the frame also
        // became an image.
        if (m_latest.isNull())
            throw AppException(u"המצלמה לא מסרה תמונה"_s);
        QDir().mkpath(m_folder);
        const QString path = QDir(m_folder).filePath(u"nuvela_selfie_%1.jpg"_s.arg(Clock::instance().nowMs()));
        // Writes the whole frame, including the parts the square preview crops off. A folder that
        // could not be created also shows up here, as a failed save.
        if (!m_latest.save(path, "JPG", 92))
            throw AppException(u"לא ניתן לשמור את התמונה"_s);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        close(path);
    } catch (const std::exception &error) {
        UiBridge::snack(u"שגיאת צילום: "_s + friendlyErrorMessage(error), SnackKind::failure);
        m_capturing = false;
        refresh();
    }
}

// Without a running camera the press is ignored, so the stored choice and the icon stay as they
// were.
void InAppSelfieCameraScreen::toggleFlash()
{
    if (!m_camera || !m_camera->isRunning())
        return;
    m_flashOn = !m_flashOn;
    m_camera->setTorch(m_flashOn);
    refresh();
}

// Does nothing when the page is not inside a Navigator.
void InAppSelfieCameraScreen::close(const QVariant &result)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, result);
}

// Exactly one of three views results: the error if there is one, else the camera if it runs, else
// the spinner. Call it after changing any member it reads, since the widgets do not follow by
// themselves.
void InAppSelfieCameraScreen::refresh()
{
    const bool error = m_error.has_value();
    const bool running = !error && m_camera && m_camera->isRunning();
    m_errorView->setVisible(error);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_cameraLayer->setVisible(running);
    m_spinner->setVisible(!error && !running);

    m_viewfinder->setFaceDetected(m_faceDetected);
    const QColor statusColor = m_faceDetected ? QColor(AppTheme::kSuccessGreen) : QColor(AppTheme::kPendingAmber);
    m_statusIcon->setPixmap(appIcon(m_faceDetected ? u"tick_circle"_s : u"person"_s, statusColor).pixmap(20, 20));
    m_status->setText(m_faceDetected ? u"פנים זוהו — אפשר לצלם"_s : u"מקם/י את הפנים בתוך המסגרת"_s);
    AppTheme::setStyle(m_status,
                       m_faceDetected ? u"color: @successGreen; font-size: @fs(15); font-weight: bold;"_s
                                      : u"color: @pendingAmber; font-size: @fs(15); font-weight: bold;"_s);
    m_shutter->setEnabled(m_faceDetected && !m_capturing);
    m_shutter->setLook(m_faceDetected, m_capturing);
    // The text names what the next press does, not the present state; the icon shows the state,
    // faded while the flash is off.
    m_flash->setToolTip(m_flashOn ? u"כבה פלאש"_s : u"הדלק פלאש"_s);
    m_flash->setAccessibleName(m_flash->toolTip());
    QColor flashColor(AppTheme::kSurface);
    if (!m_flashOn)
        flashColor.setAlphaF(0.6);
    m_flash->setIcon(appIcon(u"flash"_s, flashColor));
}

} // namespace nuvela
