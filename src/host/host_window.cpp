/*
 * Brings the application up in two steps: openWindow builds the hidden widget and its native
 * window, then onWindowCreated loads the library, fills m_context and calls the entry point. The
 * services are registered before that call because the context hands the messenger to the
 * application. A first-frame report and a fallback timer both lead to revealWindow, which leaves a
 * visible window alone.
 */
#include "host/host_window.h"

#include "host/font_config_warmup.h"
#include "host/host_messenger.h"
#include "host/platform_plugins.h"
#include "host/push_channel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace nuvela::host {

Q_LOGGING_CATEGORY(lcHost, "nuvela.host")

HostWindow::HostWindow(ProjectDescription project, QWidget *parent)
    : QWidget(parent),
      m_project(std::move(project)),
      m_messenger(std::make_unique<HostMessenger>()),
      m_pushProvider(std::make_unique<LocalPushChannelProvider>())
{
}

// This body runs before the members are destroyed. Left to QWidget's own destructor, the content
// would go only after the messenger and the provider.
HostWindow::~HostWindow()
{
    // The application's widgets go first, while the services they were
    // handed still exist.
    delete m_content;
    m_content = nullptr;
}

bool HostWindow::openWindow(const QString &title, const QPoint &origin, const QSize &size)
{
    setWindowTitle(title);
    move(origin);
    resize(size);

    delete m_content;
    m_content = new QWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_content);

    // Makes the native window without showing it; until then windowHandle() is null.
    create();
    if (!windowHandle()) {
        qCWarning(lcHost, "[host][window] no native window - the program cannot start");
        return false;
    }
    return onWindowCreated();
}

bool HostWindow::onWindowCreated()
{
    // The font database's fill, on its own thread, asks the loader for what
    // its first font needs before the application file's load holds it.
    waitForFontFillPrepared();
    if (!m_application.load(m_project.applicationLibraryPath)) {
        qCWarning(lcHost, "[host][application] loading %s failed - the program cannot start: %s",
                  qUtf8Printable(m_project.applicationLibraryPath), qUtf8Printable(m_application.errorString()));
        return false;
    }

    RegisterPlatformPlugins(m_messenger->registry());
    RegisterPushChannel(m_messenger.get(), m_pushProvider.get());

    m_context.contractVersion = kHostContractVersion;
    m_context.argumentsUtf8 = m_project.entryArguments;
    m_context.contentArea = m_content;
    m_context.services = m_messenger.get();
    QPointer<HostWindow> self(this);
    // The guarded pointer turns a report made after the window is gone into nothing. Queuing lets
    // the entry point return first, even if it reports from inside its own call.
    m_context.reportFirstFrame = [self] {
        if (self)
            QMetaObject::invokeMethod(self.data(), &HostWindow::onFirstFrame, Qt::QueuedConnection);
    };
    // The application's first text reads the font configuration.
    waitForFontConfigWarmup();
    if (!m_application.entryPoint()(&m_context)) {
        qCWarning(lcHost, "[host][application] the application did not start - the program cannot start");
        return false;
    }

    QTimer::singleShot(kRevealFallbackMs, this, &HostWindow::revealWindow);
    return true;
}

void HostWindow::revealWindow()
{
    if (!isVisible())
        showNormal();
}

void HostWindow::onFirstFrame()
{
    // Several reports may already be queued, so the flag keeps the signal to one emission.
    if (m_firstFrameSeen)
        return;
    m_firstFrameSeen = true;
    revealWindow();
    Q_EMIT firstFrameReported();
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    // The base class settles acceptance first; a refused close must not end the event loop.
    QWidget::closeEvent(event);
    if (event->isAccepted() && m_exitOnClose)
        QCoreApplication::quit();
}

} // namespace nuvela::host

#include "moc_host_window.cpp"
