// The fault table: each failure a request can meet on its way to the
// backend and back, for the request machinery itself and four holder
// operations (sign-in verify, owner dashboard load, attendance mark, staff
// clock-in), against the local backend and its fault switches. In every
// cell the caller gets a Hebrew text or the operation's quiet result,
// nothing is reported as done that the backend did not keep, nothing stays
// busy, and nothing crashes (the tests run under the sanitizers).
//
// A send time-out has no cell: these calls send small JSON bodies that
// leave in one write, so their upload cannot stall; the stalled upload is
// in tst_api_core (stalledUploadEndsWithSendTimeout).

#include "models/dashboard_data.h"
#include "providers/attendance_provider.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "services/api/api_core.h"
#include "services/api_service.h"
#include "services/attendance/employee_schedule_clock_in.h"
#include "services/shell/app_log_service.h"
#include "services/shell/widget_sync_service.h"

#include "silent_conversation.h"
#include "support/fake_clock.h"
#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/local_backend_fixture.h"
#include "support/task_runner.h"
#include "support/test_main.h"
#include "support/untrusted_tls.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

const QString kOwnerPhone = u"0501234567"_s;
const QString kStaffPhone = u"0503456789"_s; // on the schedule every day
const QString kCode = u"123456"_s;
constexpr qint64 kChild = 4;

bool isHebrew(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x0590 && c.unicode() <= 0x05FF; });
}

// A listener that takes one connection and no more: every later connect
// stays unanswered, as with a server that cannot be reached in time.
class StalledListener {
public:
    StalledListener()
    {
        m_server.setListenBacklogSize(0);
        m_server.listen(QHostAddress::LocalHost, 0);
        m_server.pauseAccepting();
        m_filler.connectToHost(QHostAddress::LocalHost, m_server.serverPort());
        m_filler.waitForConnected(2000);
    }
    QString siteUrl() const { return u"http://127.0.0.1:%1"_s.arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
    QTcpSocket m_filler;
};

// Where the client's requests go.
enum class Peer {
    backend, // the local backend
    stalled, // a listener that takes no more connections
    untrusted, // a TLS server with a certificate no one trusts
    outside, // an address the client may not send to (plain http, not this machine)
};
// How the test moves the fake clock while a call runs.
enum class Drive {
    retries, // wakes the retry waits only
    connectWait, // also lets every connect run out of time
    replyWait, // also lets every answer run out of time once the backend holds the request
};
// What happens half-way, once the backend holds the request.
enum class Midway { nothing, signOut, closeClient };

struct Cell {
    const char *name;
    Peer peer = Peer::backend;
    Drive drive = Drive::retries;
    Midway midway = Midway::nothing;
    // The switch for the row's request.
    std::function<void(LocalBackend &, const QString &path, const QString &verb)> fault;
};

// What one operation ended with.
struct FaultVerdict {
    bool failed = false;
    QString shown{}; // the text the caller shows; empty: nothing
    bool reportedDone = false;
    bool kept = false; // what the backend keeps of it
    bool busy = false;
    QString note{}; // the request machinery's failure kind
};

// The request of a row, which the cell's switch is for.
struct Row {
    const char *name;
    QString path;
    QString verb;
};

struct Env {
    LocalBackend &backend;
    FakeClock clock;
    FakePreferences prefs;
    FakeSecureStorage secure;
    WidgetSyncService tiles;
    QString ownerToken;
    QString staffToken;
    std::unique_ptr<StalledListener> stalled;
    std::unique_ptr<QSslServer> tls;
    bool midwayTaken = false; // the cell's midway step ran while the backend held the request

    explicit Env(LocalBackend &b) : backend(b)
    {
        WidgetSyncService::setInstance(&tiles);
        AppLogService::instance().resetForTesting();
    }
    ~Env()
    {
        QTest::qWait(20); // requests of closed clients end on the next pass
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WidgetSyncService::setInstance(nullptr);
        ApiCore::setSiteUrl(backend.siteUrl());
    }

    qsizetype requestsTo(const QString &path, const QString &verb) const
    {
        return backend.requestsTo(verb, path).size();
    }

    // Points the client at the cell's peer.
    void usePeer(Peer peer)
    {
        switch (peer) {
        case Peer::backend:
            ApiCore::setSiteUrl(backend.siteUrl());
            break;
        case Peer::stalled:
            stalled = std::make_unique<StalledListener>();
            ApiCore::setSiteUrl(stalled->siteUrl());
            break;
        case Peer::untrusted:
            tls = std::make_unique<QSslServer>();
            tls->setSslConfiguration(untrustedServerConfiguration());
            tls->listen(QHostAddress::LocalHost, 0);
            QObject::connect(tls.get(), &QTcpServer::pendingConnectionAvailable, tls.get(), [server = tls.get()] {
                while (QTcpSocket *socket = server->nextPendingConnection())
                    socket->setParent(server);
            });
            ApiCore::setSiteUrl(u"https://127.0.0.1:%1"_s.arg(tls->serverPort()));
            break;
        case Peer::outside:
            ApiCore::setSiteUrl(u"http://192.0.2.10"_s);
            break;
        }
    }

    void signOutAtBackend(const QString &token) const { backend.send("POST", u"/auth/logout"_s, {}, token); }

    // Runs the call, moving the fake clock as the cell asks and doing the
    // cell's midway step once the backend holds the request.
    // `start` makes the call's task (which sends at once).
    template <typename Start, typename T = typename std::invoke_result_t<Start>::value_type>
    Outcome<T> drive(Start start, const Cell &cell, const Row &row, const std::function<void()> &midway)
    {
        qsizetype seen = requestsTo(row.path, row.verb);
        bool midwayDone = cell.midway == Midway::nothing;
        auto out = std::make_shared<Outcome<T>>();
        test::detail::capture<T>(start(), out);
        QElapsedTimer elapsed;
        elapsed.start();
        int rounds = 0;
        while (!out->finished && elapsed.elapsed() < 60000) {
            QTest::qWait(10);
            if (out->finished)
                break;
            if (clock.pendingSleeps() > 0) {
                clock.advance(clock.sleeps().constLast());
                continue;
            }
            if (cell.drive == Drive::connectWait && ++rounds % 20 == 0) {
                clock.advance(15000);
                continue;
            }
            if (cell.drive == Drive::replyWait || !midwayDone) {
                const qsizetype now = requestsTo(row.path, row.verb);
                if (now > seen) {
                    seen = now;
                    QTest::qWait(30);
                    if (!midwayDone) {
                        midwayDone = true;
                        midwayTaken = true;
                        midway();
                    } else {
                        clock.advance(15000);
                    }
                }
            }
        }
        return *out;
    }
};

template <typename T>
QString shownText(const Outcome<T> &out)
{
    return out.error ? out.message() : QString();
}

// ---- the rows ----

// The failure kind and status of the call's last failed attempt, from its breadcrumbs.
QString lastFailureKind()
{
    QString kind;
    for (const QVariantMap &crumb : AppLogService::instance().breadcrumbs()) {
        const QVariantMap data = crumb.value(u"data"_s).toMap();
        if (data.value(u"phase"_s).toString() != u"error"_s)
            continue;
        kind = data.value(u"type"_s).toString().remove(u"TransportFailureKind."_s);
        if (const int status = data.value(u"status"_s).toInt())
            kind += u' ' + QString::number(status);
    }
    return kind;
}

// The common call pattern: send, shape the reply as an object, map failures.
FaultVerdict machinery(Env &env, const Cell &cell, const Row &row)
{
    cell.fault(env.backend, row.path, row.verb);
    auto api = std::make_unique<ApiCore>();
    const auto out = env.drive(
        [&] { return api->call(env.ownerToken, ApiRequest::get(u"/owner/dashboard"_s), shape::object, parse()); }, cell,
        row,
        [&] {
            if (cell.midway == Midway::signOut) {
                api->clearAuthToken();
                env.signOutAtBackend(env.ownerToken);
            } else {
                api.reset();
            }
        });
    ApiCore::setSiteUrl(env.backend.siteUrl());
    FaultVerdict v;
    v.failed = !out.ok();
    v.shown = shownText(out);
    v.note = lastFailureKind();
    v.reportedDone = out.ok();
    v.kept = out.ok() && out.value->value(u"success"_s) == QJsonValue(true) && out.value->contains(u"total_children"_s);
    return v;
}

FaultVerdict signInVerify(Env &env, const Cell &cell, const Row &row)
{
    if (env.backend
            .send("POST", u"/auth/request-otp"_s, QJsonObject{{u"phone"_s, kOwnerPhone}, {u"user_type"_s, u"owner"_s}})
            .status
        != 200) {
        FaultVerdict failed;
        failed.failed = true;
        failed.shown = u"the code request failed"_s;
        return failed;
    }
    auto auth = std::make_unique<AuthProvider>();
    (void)QTest::qWaitFor([&] { return !auth->isLoading(); }, 5000);
    cell.fault(env.backend, row.path, row.verb);
    std::shared_ptr<Outcome<void>> logout;
    const auto out = env.drive([&] { return auth->verifyOtp(kCode, kOwnerPhone, u"owner"_s); }, cell, row,
                               [&] {
                                   if (cell.midway == Midway::signOut) {
                                       logout = std::make_shared<Outcome<void>>();
                                       test::detail::capture<void>(auth->logout(), logout);
                                   } else {
                                       auth.reset();
                                   }
                               });
    ApiCore::setSiteUrl(env.backend.siteUrl());
    if (logout)
        (void)QTest::qWaitFor([&] { return logout->finished; }, 5000);
    FaultVerdict v;
    v.failed = !out.ok();
    v.shown = shownText(out);
    if (!auth)
        return v;
    const QString stored = env.secure.values.value(AuthProvider::kTokenKey);
    v.reportedDone = auth->isAuthenticated() || !stored.isEmpty();
    // A session the backend made, held the same in memory and in the store.
    v.kept = auth->isAuthenticated() && auth->token() == stored
        && env.backend.send("GET", u"/app/session-refresh"_s, {}, stored).status == 200;
    v.busy = auth->isLoading() || auth->isLoadingLinkedRoles();
    runTask(auth->logout());
    return v;
}

FaultVerdict ownerDashboard(Env &env, const Cell &cell, const Row &row)
{
    auto owner = std::make_unique<OwnerProvider>();
    owner->setToken(env.ownerToken);
    cell.fault(env.backend, row.path, row.verb);
    (void)env.drive([&] { return owner->loadDashboard(); }, cell, row,
                    [&] {
                        if (cell.midway == Midway::signOut) {
                            owner->clearData();
                            env.signOutAtBackend(env.ownerToken);
                        } else {
                            owner.reset();
                        }
                    });
    ApiCore::setSiteUrl(env.backend.siteUrl());
    FaultVerdict v;
    if (!owner)
        return v;
    v.shown = owner->error().value_or(QString());
    v.failed = !owner->dashboard().has_value();
    v.reportedDone = owner->dashboard().has_value();
    // The figures are the backend's: eighteen active children, four classes.
    v.kept = v.reportedDone && owner->dashboard()->totalChildren == 18 && owner->dashboard()->totalClasses == 4;
    v.busy = owner->isLoading();
    return v;
}

bool childMarkedToday(const Env &env)
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QJsonArray rows = env.backend.send("GET", u"/attendance?date="_s + today, {}, env.ownerToken)
                                .json()
                                .value(u"attendance"_s)
                                .toArray();
    return std::any_of(rows.begin(), rows.end(), [](const QJsonValue &row) {
        return row.toObject().value(u"person_type"_s).toString() == u"child"_s
            && row.toObject().value(u"person_id"_s).toInteger() == kChild;
    });
}

FaultVerdict attendanceMark(Env &env, const Cell &cell, const Row &row)
{
    auto attendance = std::make_unique<AttendanceProvider>();
    attendance->setOnlineCheck([] { return true; });
    cell.fault(env.backend, row.path, row.verb);
    const auto out =
        env.drive([&] { return attendance->markAttendance(env.staffToken, kChild, u"child"_s); }, cell, row,
                  [&] {
                      if (cell.midway == Midway::signOut) {
                          attendance->resetForRoleSwap();
                          env.signOutAtBackend(env.staffToken);
                      } else {
                          attendance.reset();
                      }
                  });
    ApiCore::setSiteUrl(env.backend.siteUrl());
    FaultVerdict v;
    v.failed = !out.ok() || !*out.value;
    v.reportedDone = out.ok() && *out.value;
    v.shown = out.error ? out.message() : attendance ? attendance->error().value_or(QString()) : QString();
    v.kept = childMarkedToday(env);
    return v;
}

FaultVerdict staffClockIn(Env &env, const Cell &cell, const Row &row)
{
    // The clock card's client lives in the call itself: it cannot close
    // half-way.
    if (cell.midway == Midway::closeClient) {
        FaultVerdict none;
        none.note = u"n/a"_s;
        return none;
    }
    ApiService api;
    SilentConversation screen;
    cell.fault(env.backend, row.path, row.verb);
    const auto out = env.drive([&] { return employeeClockInRespectingSchedule(screen, api, env.staffToken); }, cell,
                               row, [&] { env.signOutAtBackend(env.staffToken); });
    ApiCore::setSiteUrl(env.backend.siteUrl());
    FaultVerdict v;
    v.failed = !out.ok() || !out.value->clockedIn;
    v.reportedDone = out.ok() && out.value->clockedIn;
    v.shown = shownText(out);
    // A second clock-in is refused once the first was kept.
    const QString probeToken = env.backend.signIn(kStaffPhone, u"employee"_s).value(u"token"_s).toString();
    v.kept = env.backend.send("POST", u"/employee/clock-in"_s, QJsonObject(), probeToken).json().value(u"code"_s)
        == u"already_clocked_in"_s;
    return v;
}

const QList<Row> &rows()
{
    static const QList<Row> table{
        {"request machinery", u"/owner/dashboard"_s, u"GET"_s},    {"sign-in verify", u"/auth/verify-otp"_s, u"POST"_s},
        {"owner dashboard load", u"/owner/dashboard"_s, u"GET"_s}, {"attendance mark", u"/attendance"_s, u"POST"_s},
        {"staff clock-in", u"/employee/clock-in"_s, u"POST"_s},
    };
    return table;
}

FaultVerdict runRow(int index, Env &env, const Cell &cell)
{
    const Row &row = rows().at(index);
    switch (index) {
    case 0:
        return machinery(env, cell, row);
    case 1:
        return signInVerify(env, cell, row);
    case 2:
        return ownerDashboard(env, cell, row);
    case 3:
        return attendanceMark(env, cell, row);
    default:
        return staffClockIn(env, cell, row);
    }
}

// ---- the cells ----

auto switchOf(BackendFault fault)
{
    return [fault](LocalBackend &backend, const QString &path, const QString &verb) mutable {
        fault.pathPrefix = path;
        fault.method = verb;
        QVERIFY(backend.setFault(fault));
    };
}

auto noSwitch()
{
    return [](LocalBackend &, const QString &, const QString &) {};
}

QJsonObject refusalBody(const QString &code, const QString &message)
{
    QJsonObject body{{u"message"_s, message}};
    if (!code.isEmpty())
        body.insert(u"code"_s, code);
    return body;
}

const QList<Cell> &cells()
{
    static const QList<Cell> table{
        {"connect time-out", Peer::stalled, Drive::connectWait, Midway::nothing, noSwitch()},
        {"receive time-out", Peer::backend, Drive::replyWait, Midway::nothing,
         switchOf({.delayMs = 60000, .times = 0})},
        {"bad certificate", Peer::untrusted, Drive::retries, Midway::nothing, noSwitch()},
        {"cancel (client closed)", Peer::backend, Drive::retries, Midway::closeClient, switchOf({.delayMs = 1500})},
        {"connection error", Peer::backend, Drive::retries, Midway::nothing,
         switchOf({.closeConnection = true, .times = 0})},
        {"unknown (address refused)", Peer::outside, Drive::retries, Midway::nothing, noSwitch()},
        {"401", Peer::backend, Drive::retries, Midway::nothing,
         switchOf({.status = 401, .body = refusalBody(u"jwt_expired"_s, u"Expired token"_s)})},
        {"403", Peer::backend, Drive::retries, Midway::nothing,
         switchOf(
             {.status = 403, .body = refusalBody(u"rest_forbidden"_s, u"Sorry, you are not allowed to do that."_s)})},
        {"404", Peer::backend, Drive::retries, Midway::nothing,
         switchOf(
             {.status = 404, .body = refusalBody(u"rest_no_route"_s, u"לא נמצא נתיב התואם לכתובת ולשיטת הבקשה."_s)})},
        {"409", Peer::backend, Drive::retries, Midway::nothing,
         switchOf({.status = 409, .body = refusalBody({}, u"הרשומה כבר קיימת"_s)})},
        {"500 without a body", Peer::backend, Drive::retries, Midway::nothing,
         switchOf({.status = 500, .emptyBody = true})},
        {"502 with an HTML page", Peer::backend, Drive::retries, Midway::nothing,
         switchOf({.status = 502, .nonJson = true, .times = 0})},
        {"empty body", Peer::backend, Drive::retries, Midway::nothing, switchOf({.emptyBody = true})},
        {"non-JSON body", Peer::backend, Drive::retries, Midway::nothing, switchOf({.nonJson = true})},
        // Handled, then cut: the retry of the same request meets what the first one did.
        {"truncated body", Peer::backend, Drive::retries, Midway::nothing, switchOf({.truncated = true})},
        {"reply after a sign-out", Peer::backend, Drive::retries, Midway::signOut, switchOf({.delayMs = 1500})},
    };
    return table;
}

} // namespace

class TstRequestFaults : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalBackend> backend;
    // The table as it passed: cell → row → outcome.
    QMap<int, QMap<int, QString>> table;

private Q_SLOTS:
    void initTestCase()
    {
        backend = std::make_unique<LocalBackend>(LocalBackend::Options{.demoOtp = kCode});
        QVERIFY2(backend->isRunning(), qPrintable(backend->errorString()));
    }

    void cleanupTestCase()
    {
        QString text = u"\n| fault |"_s;
        for (const Row &row : rows())
            text += u' ' + QString::fromUtf8(row.name) + u" |"_s;
        text += u"\n|---|"_s + QString(u"---|"_s).repeated(rows().size()) + u'\n';
        for (auto cell = table.cbegin(); cell != table.cend(); ++cell) {
            text += u"| "_s + QString::fromUtf8(cells().at(cell.key()).name) + u" |"_s;
            for (int r = 0; r < rows().size(); ++r)
                text += u' ' + cell->value(r, u"—"_s) + u" |"_s;
            text += u'\n';
        }
        qInfo().noquote() << text;
        backend.reset();
    }

    void faultTable_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("row");
        for (int c = 0; c < cells().size(); ++c)
            for (int r = 0; r < rows().size(); ++r)
                QTest::addRow("%s / %s", cells().at(c).name, rows().at(r).name) << c << r;
    }
    void faultTable()
    {
        QFETCH(int, cell);
        QFETCH(int, row);
        const Cell &what = cells().at(cell);
        QVERIFY(backend->reset());
        ApiCore::setSiteUrl(backend->siteUrl());
        Env env(*backend);
        env.ownerToken = backend->signIn(kOwnerPhone, u"owner"_s).value(u"token"_s).toString();
        env.staffToken = backend->signIn(kStaffPhone, u"employee"_s).value(u"token"_s).toString();
        QVERIFY(!env.ownerToken.isEmpty() && !env.staffToken.isEmpty());
        env.usePeer(what.peer);

        const FaultVerdict v = runRow(row, env, what);
        ApiCore::setSiteUrl(backend->siteUrl());

        if (what.midway != Midway::nothing && v.note != u"n/a"_s)
            QVERIFY2(env.midwayTaken, "the call ended before its midway step");
        const bool quietAllowed = what.midway != Midway::nothing;
        const QString detail = u"shown: \""_s + v.shown + u"\" done: "_s + (v.reportedDone ? u"yes"_s : u"no"_s)
            + u" kept: "_s + (v.kept ? u"yes"_s : u"no"_s) + u' ' + v.note;
        // A failure is told in Hebrew, unless the caller went away or signed out.
        if (v.failed && !(quietAllowed && v.shown.isEmpty()))
            QVERIFY2(isHebrew(v.shown), qPrintable(detail));
        // After a sign-out nothing is shown for the ended session.
        if (what.midway == Midway::signOut && row >= 2 && row <= 3)
            QVERIFY2(v.shown.isEmpty(), qPrintable(detail));
        // Done only when kept.
        QVERIFY2(!v.reportedDone || v.kept, qPrintable(detail));
        QVERIFY2(!v.busy, qPrintable(detail));

        QString outcome = v.reportedDone ? u"done, kept"_s : v.shown.isEmpty() ? u"quiet"_s : v.shown;
        if (!v.reportedDone && v.kept)
            outcome += u" (kept)"_s;
        if (!v.note.isEmpty())
            outcome = v.note + u": "_s + outcome;
        table[cell][row] = outcome;
    }
};

NUVELA_TEST_GUILESS_MAIN(TstRequestFaults)
#include "tst_request_faults.moc"
