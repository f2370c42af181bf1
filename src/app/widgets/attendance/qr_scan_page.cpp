/*
 * Runs a scan page as a small state machine held in m_processing, m_error, m_result and the
 * m_restart timer. A detection goes from the camera surface through handleCapture() to the
 * subclass's scan(), which has beginProcessing() to open its work and failScan(), endProcessing()
 * or showResult() to close it. These change the state and then call refresh(), which derives the
 * layers' visibility from it. A result is final, while a failure opens a pause in which detections
 * are dropped.
 */
#include "widgets/attendance/qr_scan_page.h"

#include "providers/attendance_provider.h"
#include "providers/auth_provider.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/attendance/platform_qr_scanner.h"
#include "widgets/attendance/qr_mark_success_view.h"
#include "widgets/attendance/qr_scan_layers.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QrScanPage::QrScanPage(Look look, AuthProvider *auth, AttendanceProvider *attendance, QWidget *parent)
    : QWidget(parent),
      m_look(std::move(look)),
      m_auth(auth),
      m_attendance(attendance)
{
    // Reads m_look, since the parameter `look` was moved from in the initialiser list.
    setAccessibleName(m_look.title);
    setDirection(this, Direction::rightToLeft);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new NuvelaAppBar(m_look.title, this);
    if (m_look.accentBar)
        m_bar->setColors(QColor(AppTheme::kMain), QColor(AppTheme::kSurface));
    layout->addWidget(m_bar);

    m_body = new QWidget(this);
    m_layers = new QGridLayout(m_body);
    m_layers->setContentsMargins(0, 0, 0, 0);
    m_scanner = new QrScannerController(m_look.mode, this);
    m_surface = new PlatformQrScanner(
        m_scanner, [this](const PlatformQrCapture &capture) { handleCapture(capture); }, m_body);
    m_viewfinder = new QrViewfinderOverlay(m_look.hint, m_look.hintPlacement, m_body);
    m_processingLayer = createQrProcessingLayer(m_look.processingText, m_body);
    m_banner = new QrScanErrorBanner(m_look.bannerIcon, m_look.bannerGap, m_body);
    // The four layers share one grid cell and so lie on top of each other at full size; later
    // children are above earlier ones until refresh() raises the veil and the banner.
    for (QWidget *layer : {static_cast<QWidget *>(m_surface), static_cast<QWidget *>(m_viewfinder), m_processingLayer,
                           static_cast<QWidget *>(m_banner)})
        m_layers->addWidget(layer, 0, 0);
    layout->addWidget(m_body, 1);

    if (m_look.torch) {
        m_torch = new QToolButton(m_bar);
        m_torch->setObjectName(u"QrTorchButton"_s);
        m_torch->setIcon(appIcon(u"flash"_s, m_look.accentBar ? QColor(AppTheme::kSurface) : QColor(AppTheme::kText)));
        m_torch->setIconSize(QSize(24, 24));
        m_torch->setToolTip(u"פנס"_s);
        m_torch->setAccessibleName(u"פנס"_s);
        m_torch->setAutoRaise(true);
        m_bar->addAction(m_torch);
        connect(m_torch, &QToolButton::clicked, m_scanner, &QrScannerController::toggleTorch);
    }
    // Without a camera the frame would point at nothing: the scanner's own view says why.
    connect(m_surface, &PlatformQrScanner::errorShownChanged, this, [this] { refresh(); });

    m_restart = Clock::instance().createTimer(this);
    connect(m_restart, &ClockTimer::timeout, this, [this] {
        if (!m_result)
            m_scanner->start();
    });
    refresh();
}

QrScanPage::~QrScanPage() = default;

void QrScanPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page can be shown again after being hidden; the flag keeps that from starting the scanner
    // a second time.
    if (!m_started) {
        m_started = true;
        m_scanner->start();
    }
}

// Null once the provider is destroyed, because m_auth is a QPointer; the same holds for
// attendance().
AuthProvider *QrScanPage::auth() const
{
    return m_auth;
}

AttendanceProvider *QrScanPage::attendance() const
{
    return m_attendance;
}

void QrScanPage::handleCapture(const PlatformQrCapture &capture)
{
    // Dropping detections here keeps one code, seen in many camera frames, from being handled
    // several times: m_processing covers the running scan and the timer the 1500 ms after a
    // failure.
    if (m_processing || m_result || isPausedAfterFailure() || !capture.text || capture.text->isEmpty())
        return;
    scan(*capture.text);
}

void QrScanPage::beginProcessing()
{
    m_processing = true;
    m_error.reset();
    m_restart->stop();
    refresh();
}

void QrScanPage::failScan(const QString &text)
{
    // The error outlives the pause: m_error is cleared by the next beginProcessing(), so the
    // banner stays until another scan starts or a result comes.
    m_error = text;
    m_processing = false;
    refresh();
    m_restart->start(kRestartDelay, false);
}

void QrScanPage::endProcessing()
{
    m_processing = false;
    refresh();
}

bool QrScanPage::isPausedAfterFailure() const
{
    return m_restart->isActive();
}

void QrScanPage::showResult(const QJsonObject &reply)
{
    m_result = reply;
    m_processing = false;
    m_restart->stop();
    // A result is final: the camera's part of the page ends here.
    m_scanner->stop();
    // deleteLater() rather than delete, since this may run inside a callback from the surface
    // itself. The pointers are nulled below so that refresh() skips both, which also means this
    // method may run once per page.
    for (QWidget *layer : {static_cast<QWidget *>(m_surface), static_cast<QWidget *>(m_viewfinder)}) {
        layer->hide();
        layer->deleteLater();
    }
    m_surface = nullptr;
    m_viewfinder = nullptr;
    m_success = new QrMarkSuccessView(qr_attendance::outcomeOf(reply, m_look.reader), m_body);
    m_layers->addWidget(m_success, 0, 0);
    connect(m_success, &QrMarkSuccessView::done, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this, true);
    });
    refresh();
}

void QrScanPage::refresh()
{
    const bool scanning = !m_result;
    // A surface showing its own error counts as no camera view, so the viewfinder and the torch
    // button go off with it.
    const bool cameraView = scanning && !(m_surface && m_surface->showsError());
    if (m_viewfinder)
        m_viewfinder->setVisible(cameraView);
    m_processingLayer->setVisible(m_processing);
    m_processingLayer->raise();
    // An empty text hides the banner, so a result also takes away an old error. Raised last, the
    // banner lies over the veil.
    m_banner->setText(m_error && scanning ? *m_error : QString());
    m_banner->raise();
    if (m_torch)
        m_torch->setEnabled(cameraView);
}

} // namespace nuvela

#include "moc_qr_scan_page.cpp"
