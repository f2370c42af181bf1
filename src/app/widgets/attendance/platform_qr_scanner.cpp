/*
 * Shows the live camera picture, passes detections to a callback and swaps in an error view when
 * the camera is missing or failed. Each frame replaces the stored picture and asks for a repaint;
 * each state change goes through onState(), which sets the error view and clears the picture on an
 * error. Painting reads only those two results. Without a controller or a camera the surface stays
 * black and shows no error.
 */
#include "widgets/attendance/platform_qr_scanner.h"

#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/platform/qt_camera_source.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

PlatformQrScanner::PlatformQrScanner(QrScannerController *controller, DetectCallback onDetect, QWidget *parent)
    : QWidget(parent),
      m_controller(controller),
      m_onDetect(std::move(onDetect))
{
    setObjectName(u"PlatformQrScanner"_s);
    // Tells Qt not to clear the background first, so paintEvent() must cover every pixel itself;
    // its black fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_errorView = new QWidget(this);
    m_errorView->setObjectName(u"QrScannerErrorView"_s);
    auto *column = new QVBoxLayout(m_errorView);
    column->setContentsMargins(AppTheme::Space::xxl, 0, AppTheme::Space::xxl, 0);
    column->setSpacing(AppTheme::Space::m);
    column->addStretch();
    auto *icon = new QLabel(m_errorView);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(appIcon(u"camera_off"_s, QColor(AppTheme::kSurface)).pixmap(56, 56));
    column->addWidget(icon);
    m_errorTitle = new QLabel(m_errorView);
    m_errorTitle->setObjectName(u"QrScannerErrorTitle"_s);
    m_errorTitle->setAlignment(Qt::AlignCenter);
    m_errorTitle->setWordWrap(true);
    AppTheme::setStyle(m_errorTitle, u"color: @surface; font-size: @fs(18); font-weight: bold;"_s);
    column->addWidget(m_errorTitle);
    m_errorText = new QLabel(m_errorView);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    AppTheme::setStyle(m_errorText, u"color: @border; font-size: @fs(14);"_s);
    column->addWidget(m_errorText);
    column->addStretch();
    // Hidden before the first onState() call, which compares against this to tell whether the
    // error view has changed.
    m_errorView->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_errorView);

    if (CameraSource *camera = controller ? controller->camera() : nullptr) {
        connect(camera, &CameraSource::frameArrived, this, [this](const CameraFrame &frame) {
            m_picture = imageOfFrame(frame);
            update();
        });
        connect(camera, &CameraSource::stateChanged, this, &PlatformQrScanner::onState);
        // The signal reports later changes only, so the present state is applied once by hand. An
        // errorShownChanged from this call comes before a creator can connect; showsError() gives
        // the starting value.
        onState(camera->state());
    }
    if (controller) {
        // The callback may be empty, and calling an empty std::function throws, hence the test
        // inside.
        connect(controller, &QrScannerController::detected, this, [this](const PlatformQrCapture &capture) {
            if (m_onDetect)
                m_onDetect(capture);
        });
    }
}

bool PlatformQrScanner::showsError() const
{
    // isHidden() reflects the view's own flag, so the answer holds even while the surface is not
    // on screen; isVisible() would then be false.
    return !m_errorView->isHidden();
}

void PlatformQrScanner::onState(CameraSource::State state)
{
    // Must be read before setVisible() below changes it.
    const bool wasShown = showsError();
    if (state == CameraSource::State::noCamera) {
        m_errorTitle->setText(u"לא נמצאה מצלמה"_s);
        m_errorText->setText(u"לסריקת קוד ה-QR יש לחבר מצלמה למחשב, או לסרוק בטלפון נייד."_s);
    } else if (state == CameraSource::State::failed) {
        m_errorTitle->setText(u"לא ניתן להפעיל את המצלמה"_s);
        m_errorText->setText(u"ייתכן שתוכנה אחרת משתמשת בה. סגרו אותה ונסו שוב."_s);
    }
    const bool shown = state == CameraSource::State::noCamera || state == CameraSource::State::failed;
    m_errorView->setVisible(shown);
    // Drops the last frame, so that after a recovery the surface is black until a new one arrives
    // instead of showing an old picture.
    if (state == CameraSource::State::noCamera || state == CameraSource::State::failed)
        m_picture = QImage();
    update();
    // Going from noCamera to failed changes the texts but emits nothing, as the error view shows
    // in both.
    if (shown != wasShown)
        Q_EMIT errorShownChanged(shown);
}

void PlatformQrScanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_picture.isNull() || showsError())
        return;
    // Cover the whole area, cropping what does not fit, centred.
    const QSize scaled = m_picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    // A 640 by 480 picture on a 300 by 300 surface scales to 400 by 300; x becomes -50 and y 0, so
    // 50 pixels are cut off on each side.
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_picture);
}

} // namespace nuvela

#include "moc_platform_qr_scanner.cpp"
