// Floor of the start-up and memory figures: a bare Qt Widgets window with
// one Hebrew label, right to left, that paints one frame and ends. It reports
// the frame as the program does with NUVELA_BENCH_EXIT_AFTER (one line:
// "nuvela-bench painted=first-frame hwm_kb=… rss_kb=…").

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

QByteArray statusValue(const QByteArray &status, const QByteArray &name)
{
    const qsizetype at = status.indexOf(QByteArray('\n' + name + ':'));
    if (at < 0)
        return "0";
    const qsizetype end = status.indexOf('\n', at + 1);
    QByteArray value = status.mid(at + name.size() + 2, end - at - name.size() - 2).trimmed();
    if (value.endsWith(" kB"))
        value.chop(3);
    return value;
}

class Label final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        if (m_painted)
            return;
        m_painted = true;
        // As the program does: the line goes out right after this frame.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
    }
    void customEvent(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QLabel::customEvent(event);
        // As the program does with NUVELA_BENCH_IDLE_MS: idle first, then
        // report the processor time used meanwhile.
        const int idleMs = qEnvironmentVariableIntValue("NUVELA_BENCH_IDLE_MS");
        if (idleMs <= 0)
            return report(0, 0);
        const double before = cpuMs();
        QTimer::singleShot(idleMs, qApp, [idleMs, before] { report(idleMs, before); });
    }

private:
    static double cpuMs()
    {
        timespec used{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
        return double(used.tv_sec) * 1000.0 + double(used.tv_nsec) / 1e6;
    }
    static void report(int idleMs, double before)
    {
        QFile file(QStringLiteral("/proc/self/status"));
        QByteArray status = "\n";
        if (file.open(QIODevice::ReadOnly))
            status += file.readAll();
        QByteArray line = "nuvela-bench painted=first-frame hwm_kb=" + statusValue(status, "VmHWM")
            + " rss_kb=" + statusValue(status, "VmRSS");
        if (idleMs > 0)
            line += " idle_ms=" + QByteArray::number(idleMs)
                + " idle_cpu_ms=" + QByteArray::number(cpuMs() - before, 'f', 1);
        line += '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    bool m_painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    Label label(QString::fromUtf8("שלום, נובלה"));
    label.setAlignment(Qt::AlignCenter);
    label.resize(1280, 720);
    label.show();
    return app.exec();
}
