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

// One "Name:   123 kB" line of /proc/self/status, in KiB.
QByteArray statusField(const QByteArray &status, const QByteArray &name)
{
    const qsizetype at = status.indexOf(QByteArray('\n' + name + ':'));
    if (at < 0)
        return QByteArrayLiteral("0");
    const qsizetype end = status.indexOf('\n', at + 1);
    QByteArray value = status.mid(at + name.size() + 2, end < 0 ? -1 : end - at - name.size() - 2).trimmed();
    if (value.endsWith(" kB"))
        value.chop(3);
    return value;
}

} // namespace

void PaintProbe::installFromEnvironment()
{
    const QByteArray screen = qgetenv(kBenchExitAfterEnv);
    if (screen.isEmpty() || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(new PaintProbe(screen, QCoreApplication::instance()));
}

PaintProbe::PaintProbe(QByteArray screen, QObject *parent) : QObject(parent), m_screen(std::move(screen)) { }

bool PaintProbe::isScreen(const QObject *widget, const QByteArray &screen)
{
    if (!widget || !widget->isWidgetType())
        return false;
    if (screen == kFirstFrameScreen)
        return true;
    QByteArray name(widget->metaObject()->className());
    if (const qsizetype colon = name.lastIndexOf(':'); colon >= 0)
        name = name.mid(colon + 1);
    if (name != screen)
        return false;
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
        const int idleMs = qEnvironmentVariableIntValue(kBenchIdleEnv);
        auto report = [this](QByteArray extra) {
            const QByteArray line = reportLine(m_screen) + extra + '\n';
            std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        };
        // The rest of this frame is painted first.
        QTimer::singleShot(0, this, [this, idleMs, report] {
            if (idleMs <= 0)
                return report({});
            const double before = processCpuMs();
            QTimer::singleShot(idleMs, this, [idleMs, before, report] {
                report(" idle_ms=" + QByteArray::number(idleMs)
                       + " idle_cpu_ms=" + QByteArray::number(processCpuMs() - before, 'f', 1));
            });
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace nuvela::host

#include "moc_paint_probe.cpp"
