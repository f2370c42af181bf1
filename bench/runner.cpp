// nuvela_bench: runs every benchmark several times against the local
// backend and prints one table: each figure beside its floor measured in the
// same rounds, their ratio, and the figure's min / median / max over the runs.
//
//   nuvela_bench --bundle DIR --backend FILE --client FILE --bare FILE [--runs N] [--smoke]
//
// The program's own start-up figures run the built bundle with
// NUVELA_BENCH_EXIT_AFTER (see src/host/paint_probe.h) in a home folder of
// its own. The figures after a restored session need a keyring; scripts/bench
// starts a private one and says so with NUVELA_BENCH_KEYRING=1, otherwise
// those rows are skipped. --smoke runs each benchmark once (CI: no figure is
// judged there).

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Three minutes, in milliseconds. It bounds a child's start, the wait for its report line and the
// whole of a session preparation, so a child that hangs costs one measurement and not the bench.
constexpr int kProcessLimitMs = 180000;

struct Paths {
    QString host; // the program (bundle/nuvela_attendance)
    QString backend; // nuvela_local_backend
    QString client; // nuvela_bench_client
    QString bare; // nuvela_bench_bare_window
};

// One measured run: the time to the report line and its key=value fields.
struct Sample {
    // Taken by this process's clock from before the start to the report line. It is not the "ms"
    // field that the bench client prints about its own work: start-up rows use this member, client
    // rows use field("ms").
    double ms = 0;
    std::map<QString, double> fields;
    // A key the line did not carry reads as 0, the same as a reported zero, so callers that divide
    // by a field raise it to at least 1 first.
    double field(const QString &key) const
    {
        const auto it = fields.find(key);
        return it == fields.end() ? 0 : it->second;
    }
};

// Splits a report line at spaces and keeps the words that have a key before their '='.
// "nuvela-bench painted=first-frame hwm_kb=51200" gives painted=0 and hwm_kb=51200: the first word
// has no '=' and is skipped, and text that is no number converts to 0.
std::map<QString, double> fieldsOf(const QByteArray &line)
{
    std::map<QString, double> out;
    for (const QByteArray &part : line.trimmed().split(' ')) {
        const qsizetype eq = part.indexOf('=');
        if (eq > 0)
            out[QString::fromLatin1(part.left(eq))] = part.mid(eq + 1).toDouble();
    }
    return out;
}

// Starts `program` and waits for its first output line that begins with
// `prefix`; the time is taken from the start to that line.
std::optional<Sample> runToLine(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                                const QByteArray &prefix)
{
    // Local to the call, so no child outlives it: the code below either sees the process end or
    // kills it before returning.
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    // Started before the process is, so the cost of creating the process counts as part of a cold
    // start.
    timer.start();
    process.start();
    if (!process.waitForStarted(kProcessLimitMs))
        return std::nullopt;
    QByteArray pending;
    std::optional<Sample> sample;
    // Ends with the sample, at the time limit, or when the wait below fails because the child
    // ended or nothing more came in the time left.
    while (!sample && timer.elapsed() < kProcessLimitMs) {
        if (!process.waitForReadyRead(int(kProcessLimitMs - timer.elapsed())))
            break;
        // Output comes in chunks that need not end at a line's end. The unfinished rest stays in
        // `pending` until a later chunk brings its newline.
        pending += process.readAllStandardOutput();
        qsizetype newline;
        // Takes whole lines off the front one by one. With "note\nms=1.5 rec" pending, "note" is
        // dropped as it lacks the prefix, and "ms=1.5 rec" waits for its newline, so a
        // half-written line is not parsed.
        while (!sample && (newline = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(newline);
            pending.remove(0, newline + 1);
            if (line.startsWith(prefix)) {
                sample = Sample{double(timer.nsecsElapsed()) / 1e6, fieldsOf(line)};
            }
        }
    }
    // A child that has reported gets 30 s to shut down by itself. One without a report has ended
    // already or used up its limit, so a second is enough before it is killed. The shutdown is not
    // part of the sample, whose time is already fixed.
    if (!process.waitForFinished(sample ? 30000 : 1000)) {
        process.kill();
        process.waitForFinished();
    }
    // A bad exit after the report line is only told on stderr: the sample stays valid, because the
    // figure was complete when the line went out.
    if (sample && (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0))
        std::fprintf(stderr, "bench: %s %s ended with code %d\n", qPrintable(QFileInfo(program).fileName()),
                     qPrintable(args.join(u' ')), process.exitCode());
    return sample;
}

// ---- the local backend ----------------------------------------------------

class LocalBackend {
public:
    // Only stores the path; the process and the port come with start(), and site() is meaningful
    // once that has returned true.
    explicit LocalBackend(const QString &program) : m_program(program) { }
    ~LocalBackend() { stop(); }

    // Starts the backend and waits until it says which port it listens on, so that a true result
    // means site() can be used at once. A scale of 0 leaves the option out and gives the backend's
    // own seed.
    bool start(int seedScale)
    {
        // Lets one object serve several scales in a row: a second start() replaces the running
        // process, and with it the port.
        stop();
        // Every measured run signs in again, far more often than the code
        // requests a person may make.
        QStringList args{u"--port"_s, u"0"_s, u"--demo-otp"_s, u"123456"_s, u"--quiet"_s, u"--otp-request-limit"_s,
                         u"1000000"_s};
        if (seedScale > 0)
            args << u"--seed-scale"_s << QString::number(seedScale);
        m_process.setProgram(m_program);
        m_process.setArguments(args);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        // Waits for the first full line, at most about a minute per wait; a backend that ends
        // early makes waitForReadyRead fail and leaves the loop.
        while (!out.contains('\n') && timer.elapsed() < 60000 && m_process.waitForReadyRead(60000))
            out += m_process.readAllStandardOutput();
        const QByteArray line = out.left(out.indexOf('\n')).trimmed();
        if (!line.startsWith("listening on port "))
            return false;
        // 18 is the length of "listening on port ", so "listening on port 40321" gives 40321. Text
        // that is no number gives 0, which the next line turns into a failed start.
        m_port = line.mid(18).toInt();
        return m_port > 0;
    }
    // Asks the process to end, waits 5 s, then kills it. It does nothing when no process runs, so
    // start() and the destructor can both call it without a check.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    QString site() const { return u"http://127.0.0.1:%1"_s.arg(m_port); }

private:
    QString m_program;
    QProcess m_process;
    int m_port = 0;
};

// ---- figures and the table ------------------------------------------------

struct Stats {
    // In the order of the rounds. ratioOf() pairs the entries of two lists by index, so they must
    // not be sorted in place.
    QList<double> values;
    double median() const
    {
        if (values.isEmpty())
            return 0;
        // Sorts a copy, to leave the order of the rounds in `values` as it is.
        QList<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const qsizetype n = sorted.size();
        // An odd count has a middle value: 3, 1, 2 gives 2. An even one takes the mean of the
        // middle two: 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5.
        return n % 2 ? sorted.at(n / 2) : (sorted.at(n / 2 - 1) + sorted.at(n / 2)) / 2;
    }
    double min() const { return values.isEmpty() ? 0 : *std::min_element(values.cbegin(), values.cend()); }
    double max() const { return values.isEmpty() ? 0 : *std::max_element(values.cbegin(), values.cend()); }
};

// One line of the table. Both sides hold values in the row's unit, so their ratio has none. A row
// with a note is printed without its values, and run() also reads the note to decide whether a
// home is still to be measured.
struct Row {
    // In the initialiser list the names in brackets are the parameters, which hide the members, so
    // the moves take from the arguments.
    Row(QString figure, QString floorName, QString unit)
        : figure(std::move(figure)),
          floorName(std::move(floorName)),
          unit(std::move(unit))
    {
    }
    QString figure;
    QString floorName;
    QString unit;
    Stats value;
    // Appended to once per round, as `value` is; while no run fails, index i is the same round in
    // both.
    Stats floor;
    QString note; // why a row has no values
    QString goal = u"—"_s; // the ratio (or value) the figure should keep to
};

// The median of each round's figure over its floor: a round's two runs meet
// the machine at one speed, where the two medians may come from stretches
// minutes apart. Rows whose runs do not pair up (a run failed) fall back to
// the ratio of the medians.
double ratioOf(const Row &row)
{
    const QList<double> &value = row.value.values;
    const QList<double> &floor = row.floor.values;
    // With figures 100 and 300 over floors 50 and 100, the rounds give 2 and 3, so the result is
    // 2.5; the medians, 200 and 75, would have given 2.67.
    if (value.size() == floor.size() && !value.isEmpty()) {
        Stats rounds;
        for (qsizetype i = 0; i < value.size(); ++i) {
            // A floor of 0 has no ratio, so that round is left out instead of dividing by it.
            if (floor.at(i) > 0)
                rounds.values.append(value.at(i) / floor.at(i));
        }
        // 0 stands for "no ratio" here and in the fallback below; printTable() shows it as a dash.
        return rounds.values.isEmpty() ? 0 : rounds.median();
    }
    const double floorValue = row.floor.median();
    return floorValue > 0 ? row.value.median() / floorValue : 0;
}

// Formats a value for the table by its unit. The unit itself is printed once, beside the figure's
// name.
QString number(double value, const QString &unit)
{
    if (unit == u"B/rec")
        return QString::number(qRound64(value));
    // A share of the processor is read against a goal of tenths of a per cent.
    if (unit == u"%")
        return QString::number(value, 'f', 2);
    // Large values drop their decimals and small ones keep one: 812.4 becomes "812" and 99.46
    // becomes "99.5".
    return QString::number(value, 'f', value >= 100 ? 0 : 1);
}

// Turns all rows into text first and prints afterwards, because a column's width is known only
// when its longest cell is.
void printTable(const QList<Row> &rows, int runs)
{
    const QStringList head{u"figure"_s, u"floor"_s, u"ratio"_s, u"goal"_s, u"min"_s, u"median"_s, u"max"_s, u"runs"_s};
    QList<QStringList> lines;
    for (const Row &row : rows) {
        // The note wins over values the row may hold: it takes the place of the run count, and the
        // measured cells become dashes.
        if (!row.note.isEmpty()) {
            lines.append({row.figure, row.floorName, u"—"_s, row.goal, u"—"_s, u"—"_s, u"—"_s, row.note});
            continue;
        }
        // Only shown in the floor column. The ratio comes from the rounds, so it need not equal
        // the printed median divided by this number.
        const double floorValue = row.floor.median();
        const double rounds = ratioOf(row);
        const QString ratio = rounds > 0 ? QString::number(rounds, 'f', 2) + u"×"_s : u"—"_s;
        lines.append({row.figure + u" ("_s + row.unit + u')',
                      row.floorName + u' ' + (row.floor.values.isEmpty() ? u"—"_s : number(floorValue, row.unit)),
                      ratio, row.goal, number(row.value.min(), row.unit), number(row.value.median(), row.unit),
                      number(row.value.max(), row.unit), QString::number(row.value.values.size())});
    }
    // Counted in QString characters and not in UTF-8 bytes, so that "≤", "×" and "—" take one
    // place each and the columns stay in line.
    QList<qsizetype> widths(head.size(), 0);
    for (int c = 0; c < head.size(); ++c) {
        widths[c] = head.at(c).size();
        // Reads a cell for each column of the head, so both forms of line built above must have as
        // many cells as the head; a new column has to be added to all three.
        for (const QStringList &line : lines)
            widths[c] = std::max(widths[c], line.at(c).size());
    }
    // Pads each cell to its column's width, names to the left and figures to the right. It holds
    // `widths` by reference and must be called only after they are filled.
    auto print = [&](const QStringList &cells) {
        QString out = u"|"_s;
        for (int c = 0; c < cells.size(); ++c)
            out += u' '
                + (c == 0 || c == 1 ? cells.at(c).leftJustified(widths[c]) : cells.at(c).rightJustified(widths[c]))
                + u" |"_s;
        std::printf("%s\n", out.toUtf8().constData());
    };
    std::printf("\nNuvela benchmarks, %d run(s) each; ratio = median over the rounds of figure / floor\n\n", runs);
    print(head);
    // A row of dashes printed through the same function, which makes the output a Markdown table
    // as well.
    QStringList rule;
    for (qsizetype w : widths)
        rule.append(QString(w, u'-'));
    print(rule);
    for (const QStringList &line : lines)
        print(line);
    // Puts the table out before run() writes its count of failures to stderr, as stdout may be
    // buffered when it goes to a file or a pipe.
    std::fflush(stdout);
}

// Owns what the children share: a temporary home, the environment that points to it, and the
// address of the backend in use. program(), client() and prepareSession() all read m_site at the
// time of the call, so whoever changes it decides which backend the next child meets.
class Bench {
public:
    Bench(Paths paths, int runs, int idleSeconds, bool smoke, bool keyring)
        : m_paths(std::move(paths)),
          m_runs(runs),
          m_smoke(smoke),
          m_idleMs(idleSeconds * 1000),
          m_keyring(keyring)
    {
        // Starts from the caller's environment, so that what a child needs from the session, such
        // as a display or the private keyring's bus, still reaches it; only the variables below
        // are changed.
        m_env = QProcessEnvironment::systemEnvironment();
        const QString home = m_home.path();
        for (const QString &dir : {u"config"_s, u"data"_s, u"cache"_s, u"run"_s, u"diagnostics"_s})
            QDir(home).mkpath(dir);
        // The XDG rules want a runtime folder that only its owner can use, while mkpath() leaves
        // the mode to the umask.
        QFile::setPermissions(home + u"/run"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_env.insert(u"HOME"_s, home);
        m_env.insert(u"XDG_CONFIG_HOME"_s, home + u"/config"_s);
        m_env.insert(u"XDG_DATA_HOME"_s, home + u"/data"_s);
        m_env.insert(u"XDG_CACHE_HOME"_s, home + u"/cache"_s);
        m_env.insert(u"XDG_RUNTIME_DIR"_s, home + u"/run"_s);
        m_env.insert(u"NUVELA_DIAGNOSTICS_DIR"_s, home + u"/diagnostics"_s);
        // Without a choice by the caller the windows are painted off screen, so the bench runs on
        // a machine with no display.
        if (!m_env.contains(u"QT_QPA_PLATFORM"_s))
            m_env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // In a sanitizer build a leak report at exit gives a non-zero code, which prepareSession()
        // would take for a failed sign-in. Options set by the caller are kept.
        if (!m_env.contains(u"ASAN_OPTIONS"_s))
            m_env.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0"_s);
        // programEnv() sets this for its own runs. A value from the caller's shell must not reach
        // the children that get m_env as it is.
        m_env.remove(QString::fromLatin1("NUVELA_BENCH_EXIT_AFTER"));
    }

    // Measures in a fixed order: signed-out start-ups, homes of a restored session, requests, then
    // the holders at three sizes. It returns 1 if a backend does not start, in which case no table
    // is printed, or if any measurement was counted as failed, after the table.
    int run()
    {
        LocalBackend backend(m_paths.backend);
        if (!backend.start(0)) {
            std::fprintf(stderr, "bench: the local backend did not start\n");
            return 1;
        }
        // Needed before the first child starts, since programs and clients alike are given this
        // address.
        m_site = backend.site();
        markFirstRunDone();

        Row firstFrame{u"cold start to the first painted frame"_s, u"bare window"_s, u"ms"_s};
        Row signIn{u"cold start to the sign-in screen, no splash video"_s, u"bare window"_s, u"ms"_s};
        Row signInRss{u"peak RSS at the sign-in screen"_s, u"bare window"_s, u"MiB"_s};
        Row home{u"cold start to the owner home, restored session, seed"_s, u"bare window"_s, u"ms"_s};
        Row homeRss{u"peak RSS at the owner home, restored session, seed"_s, u"bare window"_s, u"MiB"_s};
        Row requests{u"1,000 sequential GETs through one ApiService"_s, u"raw client"_s, u"ms"_s};
        Row requestsPerCall{u"1,000 sequential GETs, a new ApiService for each"_s, u"raw client"_s, u"ms"_s};
        Row homeScaled{u"owner home painted, 500 children and 100 staff"_s, u"seed home"_s, u"ms"_s};
        Row homeScaledRss{u"peak RSS at the owner home, 500 children and 100 staff"_s, u"seed home"_s, u"MiB"_s};
        Row homeHuge{u"owner home painted, 5,000 children and 1,000 staff"_s, u"seed home"_s, u"ms"_s};
        Row homeHugeRss{u"peak RSS at the owner home, 5,000 children and 1,000 staff"_s, u"seed home"_s, u"MiB"_s};
        Row idle{u"owner home idle, processor over "_s + QString::number(m_idleMs / 1000) + u" s, seed"_s,
                 u"bare window"_s, u"%"_s};
        Row staffHome{u"cold start to the staff home, restored session, seed"_s, u"bare window"_s, u"ms"_s};
        Row staffHomeRss{u"peak RSS at the staff home, seed"_s, u"bare window"_s, u"MiB"_s};
        Row staffScaled{u"staff home painted, 500 children and 100 staff"_s, u"seed staff home"_s, u"ms"_s};
        Row staffScaledRss{u"peak RSS at the staff home, 500 children and 100 staff"_s, u"seed staff home"_s, u"MiB"_s};
        Row parentHome{u"cold start to the parent home, restored session, seed"_s, u"bare window"_s, u"ms"_s};
        Row parentHomeRss{u"peak RSS at the parent home, seed"_s, u"bare window"_s, u"MiB"_s};
        Row parentScaled{u"parent home painted, 500 children and 100 staff"_s, u"seed parent home"_s, u"ms"_s};
        Row parentScaledRss{u"peak RSS at the parent home, 500 children and 100 staff"_s, u"seed parent home"_s,
                            u"MiB"_s};
        // Goals are text for the reader: nothing here compares them with the result or lets them
        // change the exit code. Rows not named below keep the dash.
        firstFrame.goal = u"≤ 1.2×"_s;
        signIn.goal = u"≤ 1.5×"_s;
        signInRss.goal = u"≤ 1.5×"_s;
        home.goal = u"≤ 4×"_s;
        homeRss.goal = u"≤ 2.5×"_s;
        homeScaled.goal = homeScaledRss.goal = u"≤ 1.5×"_s;
        requests.goal = requestsPerCall.goal = u"≤ 1.2×"_s;
        idle.goal = u"≤ 0.5 %"_s;
        staffHome.goal = parentHome.goal = u"≤ 3×"_s;
        // The rows that need a kept session, gathered so that one failure can mark them all. They
        // are pointers to the locals above, so the notes land in the rows printed later.
        const QList<Row *> restored{&home,           &homeRss,    &homeScaled,    &homeScaledRss, &homeHuge,
                                    &homeHugeRss,    &idle,       &staffHome,     &staffHomeRss,  &staffScaled,
                                    &staffScaledRss, &parentHome, &parentHomeRss, &parentScaled,  &parentScaledRss};

        for (int i = 0; i < m_runs; ++i) {
            // One bare run is the floor of all three rows here, while the figures take two runs of
            // the program, one that ends at its first frame and one at the sign-in screen.
            inTurn(
                i,
                [&] {
                    addRun(bare(), &Row::floor, {&firstFrame, &signIn}, {&signInRss});
                },
                [&] {
                    addRun(program(u"first-frame"_s), &Row::value, {&firstFrame});
                    addRun(program(u"LoginScreen"_s), &Row::value, {&signIn}, {&signInRss});
                });
        }

        // Comes after the signed-out figures, because from here on the keyring holds a session and
        // the program would restore it. Without a keyring the sign-in is not even tried.
        if (m_keyring && prepareSession()) {
            for (int i = 0; i < m_runs; ++i) {
                inTurn(
                    i, [&] { addRun(bare(), &Row::floor, {&home}, {&homeRss}); },
                    [&] { addRun(program(u"OwnerHomeScreen"_s), &Row::value, {&home}, {&homeRss}); });
            }
            // An idle run lasts as long as its idle time: with the defaults, 5 rounds of two runs
            // at 30 s each take 5 minutes.
            for (int i = 0; i < m_runs; ++i) {
                if (auto s = program(u"OwnerHomeScreen"_s, m_idleMs))
                    idle.value.values.append(idleShare(*s));
                // Calls runToLine() directly because bare() passes no idle time; with it the bare
                // window waits after its frame and adds idle_ms and idle_cpu_ms to its line.
                if (auto s =
                        runToLine(m_paths.bare, {}, programEnv(u"first-frame"_s, m_idleMs), "nuvela-bench painted="))
                    idle.floor.values.append(idleShare(*s));
            }
            // Signing in somebody else clears the owner's session from the keyring, so these two
            // must follow the owner's home and idle runs.
            homeOf(u"prepare-staff"_s, u"EmployeeHomeScreen"_s, staffHome, staffHomeRss);
            homeOf(u"prepare-parent"_s, u"ParentHomeScreen"_s, parentHome, parentHomeRss);
        } else {
            // The note also switches off the larger homes further down, which are measured only
            // while their row has none.
            const QString why = m_keyring ? u"sign-in failed"_s : u"no keyring"_s;
            for (Row *row : restored)
                row->note = why;
        }

        // Uses the client's own "ms" field, which leaves out its start and sign-in. One raw run a
        // round is the floor of both rows.
        for (int i = 0; i < m_runs; ++i) {
            if (auto s = client(u"requests"_s))
                requests.value.values.append(s->field(u"ms"_s));
            if (auto s = client(u"requests-per-call"_s))
                requestsPerCall.value.values.append(s->field(u"ms"_s));
            if (auto s = client(u"raw-requests"_s)) {
                requests.floor.values.append(s->field(u"ms"_s));
                requestsPerCall.floor.values.append(s->field(u"ms"_s));
            }
        }

        QList<Row> scale;
        const struct {
            int seedScale;
            QString label;
        } sizes[] = {{0, u"12 children, 4 staff"_s},
                     {500, u"500 children, 100 staff"_s},
                     {5000, u"5,000 children, 1,000 staff"_s}};
        // The seed's backend keeps running beside a larger one: the larger
        // homes take their floor, the seed home, in the same rounds.
        const QString seedSite = m_site;
        LocalBackend scaledBackend(m_paths.backend);
        // The first size uses the backend already running at m_site. The other two share
        // scaledBackend, whose start() stops the smaller one before the larger begins.
        for (const auto &size : sizes) {
            if (size.seedScale > 0) {
                if (!scaledBackend.start(size.seedScale)) {
                    std::fprintf(stderr, "bench: the local backend did not start at scale %d\n", size.seedScale);
                    return 1;
                }
                m_site = scaledBackend.site();
            }
            if (size.seedScale == 500 && homeScaled.note.isEmpty()) {
                scaledHomeOf(u"prepare"_s, u"OwnerHomeScreen"_s, seedSite, homeScaled, homeScaledRss);
                scaledHomeOf(u"prepare-staff"_s, u"EmployeeHomeScreen"_s, seedSite, staffScaled, staffScaledRss);
                scaledHomeOf(u"prepare-parent"_s, u"ParentHomeScreen"_s, seedSite, parentScaled, parentScaledRss);
            }
            // Must stand before the next condition: the note it sets is what keeps a smoke run
            // from measuring the largest home.
            if (size.seedScale == 5000 && homeHuge.note.isEmpty() && m_smoke)
                homeHuge.note = homeHugeRss.note = u"not in a smoke run"_s;
            if (size.seedScale == 5000 && homeHuge.note.isEmpty())
                scaledHomeOf(u"prepare"_s, u"OwnerHomeScreen"_s, seedSite, homeHuge, homeHugeRss);
            // scaledHomeOf() has put m_site back by now, so these samples come from the size named
            // in the label.
            const Pairs holder = samplesOf(u"children"_s, u"raw-children"_s);
            const Pairs records = samplesOf(u"records"_s, u"raw-records"_s);
            const Pairs owner = samplesOf(u"owner"_s, u"raw-owner"_s);
            scale.append(rowOf(u"children holder load, "_s + size.label, u"ms"_s, holder, u"ms"_s));
            // The same samples give two rows, one of time and one of memory, so the extra row
            // costs no further runs.
            scale.append(rowOf(u"children records from the reply, "_s + size.label, u"ms"_s, records, u"ms"_s));
            scale.append(rowOf(u"children records memory, "_s + size.label, u"B/rec"_s, records, u"heap_bytes"_s));
            scale.append(rowOf(u"owner holder load, "_s + size.label, u"ms"_s, owner, u"ms"_s));
            scale.append(rowOf(u"owner holder memory, "_s + size.label, u"B/rec"_s, owner, u"heap_bytes"_s));
        }

        // Copies the rows, so they must all be complete here; a later change to a named row would
        // not reach the table.
        QList<Row> rows{firstFrame,    signIn,        signInRss,       home,           homeRss,
                        homeScaled,    homeScaledRss, homeHuge,        homeHugeRss,    idle,
                        staffHome,     staffHomeRss,  staffScaled,     staffScaledRss, parentHome,
                        parentHomeRss, parentScaled,  parentScaledRss, requests,       requestsPerCall};
        rows += scale;
        printTable(rows, m_runs);
        if (m_failures > 0)
            std::fprintf(stderr, "bench: %d measurement(s) failed\n", m_failures);
        return m_failures > 0 ? 1 : 0;
    }

private:
    // Works on a copy, so that the screen and idle time of one run do not carry over into the next
    // or into the bare window's.
    QProcessEnvironment programEnv(const QString &screen, int idleMs) const
    {
        QProcessEnvironment env = m_env;
        env.insert(u"NUVELA_BENCH_EXIT_AFTER"_s, screen);
        env.insert(u"NUVELA_BENCH_SITE_URL"_s, m_site);
        if (idleMs > 0)
            env.insert(u"NUVELA_BENCH_IDLE_MS"_s, QString::number(idleMs));
        return env;
    }
    // The processor share of an idle run's sample, in per cent of one core.
    static double idleShare(const Sample &s)
    {
        // 150 ms of processor time over 30,000 ms idle is 0.5 %. The lower bound of 1 keeps a line
        // without idle_ms from dividing by zero.
        return s.field(u"idle_cpu_ms"_s) * 100.0 / std::max(1.0, s.field(u"idle_ms"_s));
    }
    std::optional<Sample> program(const QString &screen, int idleMs = 0) const
    {
        // With an idle time the report line comes only after it, so the sample's `ms` then
        // includes the wait and only its idle fields are of use.
        std::optional<Sample> s = runToLine(m_paths.host, {}, programEnv(screen, idleMs), "nuvela-bench painted=");
        if (!s) {
            std::fprintf(stderr, "bench: the program did not paint %s\n", qPrintable(screen));
            ++m_failures;
        }
        return s;
    }
    // The bare window, the floor of the start-up figures. Each figure runs it
    // in the same rounds as its own runs: the machine's speed drifts over a
    // bench of several minutes, and a floor measured minutes apart from its
    // figure would carry that drift into the ratio.
    std::optional<Sample> bare() const
    {
        std::optional<Sample> s = runToLine(m_paths.bare, {}, m_env, "nuvela-bench painted=");
        if (!s)
            ++m_failures;
        return s;
    }
    // Adds a run to one side (&Row::value or &Row::floor) of the time rows
    // and, in MiB, of the RSS rows; a run that failed adds nothing.
    static void addRun(const std::optional<Sample> &s, Stats Row::*side, std::initializer_list<Row *> time,
                       std::initializer_list<Row *> rss = {})
    {
        if (!s)
            return;
        // `side` is a pointer to a member: it picks the value or the floor of whichever row it is
        // applied to.
        for (Row *row : time)
            (row->*side).values.append(s->ms);
        // The peak and not the current size, turned from KiB into MiB: 51200 becomes 50.
        for (Row *row : rss)
            (row->*side).values.append(s->field(u"hwm_kb"_s) / 1024);
    }
    // The two halves of a round, the floor's run first in even rounds and
    // second in odd ones, so that neither always meets a warmer cache.
    template <typename Floor, typename Figure>
    static void inTurn(int round, Floor floorRun, Figure figureRun)
    {
        // Round 0 runs the floor first, round 1 the figure. Each side appends to its own list, so
        // the change of order does not disturb the pairing by index.
        if (round % 2 == 0) {
            floorRun();
            figureRun();
        } else {
            figureRun();
            floorRun();
        }
    }
    // Signs `who` in and measures their home `screen` into `time` and `rss`,
    // each round with a run of the bare window as their floor.
    void homeOf(const QString &who, const QString &screen, Row &time, Row &rss) const
    {
        if (!prepareSession(who)) {
            time.note = rss.note = u"sign-in failed"_s;
            return;
        }
        for (int i = 0; i < m_runs; ++i) {
            inTurn(
                i, [&] { addRun(bare(), &Row::floor, {&time}, {&rss}); },
                [&] { addRun(program(screen), &Row::value, {&time}, {&rss}); });
        }
    }
    // The same home on the larger seed the bench points at now (`time`,
    // `rss`) and on the seed at `seedSite` (their floor), in turn in each
    // round. A session belongs to one backend, so each run signs in first.
    void scaledHomeOf(const QString &who, const QString &screen, const QString &seedSite, Row &time, Row &rss)
    {
        const QString scaledSite = m_site;
        // Sets m_site before signing in, because both the sign-in and the program read it. If the
        // sign-in fails the program is not started and the round adds nothing on that side.
        auto atSite = [&](const QString &site) -> std::optional<Sample> {
            m_site = site;
            if (!prepareSession(who))
                return std::nullopt;
            return program(screen);
        };
        for (int i = 0; i < m_runs; ++i) {
            inTurn(
                i, [&] { addRun(atSite(seedSite), &Row::floor, {&time}, {&rss}); },
                [&] { addRun(atSite(scaledSite), &Row::value, {&time}, {&rss}); });
        }
        // An odd round ends on the seed's backend, so with 2 runs m_site would be left there and
        // the holder figures that follow would be taken at the wrong size.
        m_site = scaledSite;
        // Only when no run succeeded; if some did, the row keeps their values and shows a lower
        // run count.
        if (time.value.values.isEmpty())
            time.note = rss.note = u"sign-in failed"_s;
    }
    std::optional<Sample> client(const QString &figure) const
    {
        // The count goes to all figures, though only the request figures use it. The prefix passes
        // over whatever else the client may print before its result line.
        std::optional<Sample> s =
            runToLine(m_paths.client, {figure, u"--site"_s, m_site, u"--count"_s, u"1000"_s}, m_env, "ms=");
        if (!s) {
            std::fprintf(stderr, "bench: %s gave no figure\n", qPrintable(figure));
            ++m_failures;
        }
        return s;
    }
    // The runs of a figure and of its floor, taken in turn.
    using Pairs = std::pair<QList<Sample>, QList<Sample>>;
    Pairs samplesOf(const QString &measured, const QString &raw) const
    {
        Pairs out;
        // A failed run leaves its list shorter than the other, and ratioOf() then falls back to
        // the medians.
        for (int i = 0; i < m_runs; ++i) {
            if (auto s = client(measured))
                out.first.append(*s);
            if (auto s = client(raw))
                out.second.append(*s);
        }
        return out;
    }
    // A row of one field of the samples; "heap_bytes" gives the growth per record.
    static Row rowOf(const QString &figure, const QString &unit, const Pairs &samples, const QString &field)
    {
        Row row{figure, u"raw"_s, unit};
        // A growth of 1,200,000 bytes over 500 records gives 2,400 per record. With no records the
        // divisor is 1, so the growth is shown whole.
        auto value = [&](const Sample &s) {
            return field == u"heap_bytes" ? s.field(field) / std::max(1.0, s.field(u"records"_s)) : s.field(field);
        };
        for (const Sample &s : samples.first)
            row.value.values.append(value(s));
        for (const Sample &s : samples.second)
            row.floor.values.append(value(s));
        return row;
    }
    // Writes the same first-run keys that the client's prepare step sets. They are needed here
    // too, since the signed-out figures run before any sign-in and without a keyring none takes
    // place. The file lies under the folder m_env names as XDG_CONFIG_HOME.
    void markFirstRunDone() const
    {
        QSettings prefs(m_home.path() + u"/config/nuvela/preferences.ini"_s, QSettings::IniFormat);
        prefs.setValue(u"language_selected"_s, true);
        prefs.setValue(u"consents_accepted"_s, true);
        prefs.setValue(u"consent_version"_s, 2);
        prefs.setValue(u"onboarding_complete"_s, true);
        // Writes the file out now, so that it exists when its permissions are set on the next
        // line.
        prefs.sync();
        QFile::setPermissions(prefs.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    }
    // Signs in who the restored session belongs to: "prepare" (the owner),
    // "prepare-staff" or "prepare-parent".
    bool prepareSession(const QString &who = u"prepare"_s) const
    {
        QProcess process;
        // The same environment the program gets, so the session is stored in the home and keyring
        // where the program will look for it.
        process.setProcessEnvironment(m_env);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(m_paths.client, {who, u"--site"_s, m_site});
        // A client that did not start, ran past the limit, crashed or returned a non-zero code
        // counts as a failed sign-in.
        const bool ok = process.waitForFinished(kProcessLimitMs) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
        if (!ok) {
            std::fprintf(stderr, "bench: %s failed: %s\n", qPrintable(who), process.readAllStandardError().constData());
            ++m_failures;
        }
        return ok;
    }

    Paths m_paths;
    int m_runs;
    bool m_smoke;
    int m_idleMs;
    bool m_keyring;
    // Deleted with the Bench, along with the preferences and caches the runs left in it. The
    // methods wait for their children, so none should still be using it by then.
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    // The backend the next child is sent to. scaledHomeOf() switches it between two addresses
    // within a round and restores it at the end.
    QString m_site;
    // Mutable because the measuring methods are const and still have to count their failures; a
    // count above 0 makes run() return 1.
    mutable int m_failures = 0;
};

} // namespace

// Returns 2 when a needed option is missing, otherwise what Bench::run() returns.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Runs the Nuvela benchmarks and prints their table."_s);
    parser.addHelpOption();
    const QCommandLineOption bundle(u"bundle"_s, u"The bundle folder (nuvela_attendance)."_s, u"dir"_s);
    const QCommandLineOption backend(u"backend"_s, u"nuvela_local_backend."_s, u"file"_s);
    const QCommandLineOption client(u"client"_s, u"nuvela_bench_client."_s, u"file"_s);
    const QCommandLineOption bare(u"bare"_s, u"nuvela_bench_bare_window."_s, u"file"_s);
    const QCommandLineOption runs(u"runs"_s, u"Runs of each benchmark (default 5)."_s, u"n"_s, u"5"_s);
    const QCommandLineOption smoke(u"smoke"_s, u"Run each benchmark once (idle figures over 2 s)."_s);
    const QCommandLineOption idleSeconds(u"idle-seconds"_s, u"Length of an idle figure's run (default 30)."_s, u"s"_s,
                                         u"30"_s);
    parser.addOptions({bundle, backend, client, bare, runs, smoke, idleSeconds});
    parser.process(app);
    for (const QCommandLineOption &option : {bundle, backend, client, bare}) {
        if (!parser.isSet(option)) {
            std::fprintf(stderr, "nuvela_bench: --%s is needed\n", qPrintable(option.names().constFirst()));
            return 2;
        }
    }
    Paths paths{parser.value(bundle) + u"/nuvela_attendance"_s, parser.value(backend), parser.value(client),
                parser.value(bare)};
    // A smoke run overrides --runs. Text that is no number converts to 0 and is raised to 1, so
    // there is at least one round.
    const int runCount = parser.isSet(smoke) ? 1 : std::max(1, parser.value(runs).toInt());
    const bool keyring = qEnvironmentVariable("NUVELA_BENCH_KEYRING") == u"1";
    // In whole seconds; the constructor turns them into milliseconds. At least 1, because an idle
    // time of 0 would make the children report without idling.
    const int idle = parser.isSet(smoke) ? 2 : std::max(1, parser.value(idleSeconds).toInt());
    // The Bench is a temporary that lives until run() has returned, so its home folder is removed
    // before the program ends.
    return Bench(paths, runCount, idle, parser.isSet(smoke), keyring).run();
}
