/*
 * Filters the events of the whole application and turns the first matching paint into one report.
 * eventFilter spots the paint and posts a private event to the probe itself, customEvent receives
 * it once the frame is done, and report hands the finished line to m_report. When an idle time is
 * set, a timer sits between the last two and processor time is read at both ends.
 */
#include "host/paint_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace nuvela::host {

namespace {

// Posted when the counted frame is painted; at the highest priority it is
// taken right after that frame's event, ahead of what was queued before.
const QEvent::Type kFrameEndEvent = QEvent::Type(QEvent::registerEventType());

// One "Name:   123 kB" line of /proc/self/status, in KiB.
QByteArray statusField(const QByteArray &status, const QByteArray &name)
{
    // The line feed before the name and the colon after it make only a whole field name at the
    // start of a line match. reportLine puts a line feed in front of the text so that its first
    // line can match too.
    const qsizetype at = status.indexOf(QByteArray('\n' + name + ':'));
    // An unreadable status file ends here as well, so the report then shows 0.
    if (at < 0)
        return QByteArrayLiteral("0");
    const qsizetype end = status.indexOf('\n', at + 1);
    // Skips the line feed, the name and the colon. For "\nVmRSS:   123 kB\n" the match is at 0 and
    // the end at 16, so 9 characters are taken from position 7 and become "123".
    QByteArray value = status.mid(at + name.size() + 2, end < 0 ? -1 : end - at - name.size() - 2).trimmed();
    if (value.endsWith(" kB"))
        value.chop(3);
    return value;
}

} // namespace

void PaintProbe::installFromEnvironment()
{
    // Needs the application object to exist already, since it is both the watched object and the
    // probe's owner.
    const QByteArray screen = qgetenv(kBenchExitAfterEnv);
    if (screen.isEmpty() || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(new PaintProbe(screen, QCoreApplication::instance()));
}

PaintProbe::PaintProbe(QByteArray screen, QObject *parent, Report report)
    : QObject(parent),
      m_screen(std::move(screen)),
      m_report(std::move(report))
{
    // A report function passed in replaces the exit as well as the output, so the program then
    // keeps running.
    if (!m_report) {
        m_report = [](const QByteArray &line) {
            const QByteArray out = line + '\n';
            std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        };
    }
}

bool PaintProbe::isScreen(const QObject *widget, const QByteArray &screen)
{
    if (!widget || !widget->isWidgetType())
        return false;
    if (screen == kFirstFrameScreen)
        return true;
    // className() includes namespaces, so "a::LoginScreen" is cut to "LoginScreen" before the
    // comparison.
    QByteArray name(widget->metaObject()->className());
    if (const qsizetype colon = name.lastIndexOf(':'); colon >= 0)
        name = name.mid(colon + 1);
    if (name != screen)
        return false;
    // A widget that never set the property yields an invalid value and counts as ready.
    const QVariant ready = widget->property("nuvelaBenchReady");
    return !ready.isValid() || ready.toBool();
}

QByteArray PaintProbe::reportLine(const QByteArray &screen)
{
    QFile file(QStringLiteral("/proc/self/status"));
    QByteArray status = "\n";
    if (file.open(QIODevice::ReadOnly))
        status += file.readAll();
    return "nuvela-bench painted=" + screen + " hwm_kb=" + statusField(status, "VmHWM")
        + " rss_kb=" + statusField(status, "VmRSS");
}

double PaintProbe::processCpuMs()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) * 1000.0 + double(used.tv_nsec) / 1e6;
}

bool PaintProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_seen && event->type() == QEvent::Paint && isScreen(watched, m_screen)) {
        m_seen = true;
        // The rest of this frame is painted first.
        QCoreApplication::postEvent(this, new QEvent(kFrameEndEvent), Qt::HighEventPriority);
    }
    return QObject::eventFilter(watched, event);
}

void PaintProbe::customEvent(QEvent *event)
{
    if (event->type() != kFrameEndEvent)
        return QObject::customEvent(event);
    const int idleMs = qEnvironmentVariableIntValue(kBenchIdleEnv);
    // An unset, non-numeric or zero variable reports at once.
    if (idleMs <= 0)
        return report({});
    const double before = processCpuMs();
    QTimer::singleShot(idleMs, this, [this, idleMs, before] {
        report(" idle_ms=" + QByteArray::number(idleMs)
               + " idle_cpu_ms=" + QByteArray::number(processCpuMs() - before, 'f', 1));
    });
}

void PaintProbe::report(const QByteArray &extra)
{
    m_report(reportLine(m_screen) + extra);
}

} // namespace nuvela::host

#include "moc_paint_probe.cpp"
