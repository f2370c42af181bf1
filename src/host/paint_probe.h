// Measuring hook: ends the program once a named screen has been painted.
//
// With NUVELA_BENCH_EXIT_AFTER=<screen> in the environment the program
// watches the paint events of its window. At the end of the first frame in
// which the screen was painted it writes one line to standard output,
//   nuvela-bench painted=<screen> hwm_kb=<peak resident KiB> rss_kb=<resident KiB>
// and quits. <screen> is "first-frame" (any first paint of the window) or
// the class name of a screen widget ("LoginScreen", "OwnerHomeScreen"); a
// screen that sets the property "nuvelaBenchReady" to false is counted only
// once it has set it to true again (its first data are shown). The line is
// written as soon as that frame's event has been handled, before any work
// the event loop had queued meanwhile (answers that came, timers). With
// NUVELA_BENCH_IDLE_MS=<ms> as well, the program first stays idle that long
// after the frame and adds the processor time it used meanwhile to the line
// (" idle_ms=<ms> idle_cpu_ms=<ms>"). Used only by
// the benchmarks (bench/); without the variable nothing is watched.
#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>

namespace nuvela::host {

inline constexpr char kBenchExitAfterEnv[] = "NUVELA_BENCH_EXIT_AFTER";
inline constexpr char kFirstFrameScreen[] = "first-frame";
inline constexpr char kBenchIdleEnv[] = "NUVELA_BENCH_IDLE_MS";

class PaintProbe : public QObject {
    Q_OBJECT
public:
    // Installs the probe on the application when the variable is set.
    static void installFromEnvironment();

    // Takes the report line; by default it goes to standard output and the
    // program ends.
    using Report = std::function<void(const QByteArray &line)>;
    explicit PaintProbe(QByteArray screen, QObject *parent = nullptr, Report report = {});

    // Whether a paint of `widget` counts as a paint of `screen`.
    static bool isScreen(const QObject *widget, const QByteArray &screen);
    // The report line (without the line feed).
    static QByteArray reportLine(const QByteArray &screen);
    // Processor time the process has used so far, user and system, in ms.
    static double processCpuMs();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    void report(const QByteArray &extra);

    QByteArray m_screen;
    Report m_report;
    bool m_seen = false;
};

} // namespace nuvela::host
