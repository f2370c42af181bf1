// A stand-in application file for the host's tests. It never reports a first
// frame, so the window shows only through the host's fallback; it writes
// what it was handed and saw into NUVELA_FIXTURE_APP_LOG, one line each, and
// closes the window once it is shown. NUVELA_FIXTURE_APP_MODE=refuse makes
// the entry decline to start.
#include "host_api/host_context.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

namespace {

void record(const QByteArray &line)
{
    QFile log(qEnvironmentVariable("NUVELA_FIXTURE_APP_LOG"));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(line + '\n');
}

class ShowProbe : public QObject {
public:
    explicit ShowProbe(QWidget *window) : QObject(window) { m_started.start(); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_seen) {
            m_seen = true;
            record("shown_after_ms=" + QByteArray::number(m_started.elapsed()));
            QTimer::singleShot(0, static_cast<QWidget *>(watched), &QWidget::close);
        }
        return false;
    }

private:
    QElapsedTimer m_started;
    bool m_seen = false;
};

} // namespace

extern "C" Q_DECL_EXPORT bool nuvela_app_entry(const nuvela::host::HostContext *context)
{
    using namespace nuvela::host;
    if (qEnvironmentVariable("NUVELA_FIXTURE_APP_MODE") == QStringLiteral("refuse"))
        return false;

    record("args=" + context->argumentsUtf8.join(' '));
    QByteArray services;
    for (const PlatformService &service : context->services->platformServices().entries())
        services += (service.available ? "+" : "-") + service.key.toUtf8() + ' ';
    record("services=" + services.trimmed());

    context->services->invokeMethod(
        QStringLiteral("nuvela/wns_channel"), QStringLiteral("subscribe"), {}, [](const MethodResponse &response) {
            record("subscribe=" + response.errorCode.toUtf8() + " hresult="
                   + QByteArray::number(response.errorDetails.toMap().value(QStringLiteral("hresult")).toLongLong()));
        });

    QWidget *window = context->contentArea->window();
    window->installEventFilter(new ShowProbe(window));
    return true;
}
