// The desktop's push routes: the poll's queue per person (the managers'
// notifications reach the owner and the managers only, messages their
// addressee), the position it reports, and the two registrations.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::LocalBackend;

// Checks over HTTP who receives which queued notification and which requests the push routes
// refuse. One backend serves the whole class, and it is reset with fresh sign-ins before each
// test. The delivery tests share a pattern: poll once to learn the current last_id, cause a
// notification, then poll each person again from that position, so that only what came afterwards
// counts.
class TstPushRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalBackend> backend;
    // These hold session tokens, not names or ids; init() replaces them after each reset.
    QString owner;
    QString manager; // ronit
    QString shira; // staff, not in the schedule

    QString tokenOf(const QString &phone, const QString &type)
    {
        return backend->signIn(phone, type).value(u"token"_s).toString();
    }
    // Returns the whole reply, because callers need last_id as well as the notifications. Without
    // a position it asks from 0.
    QJsonObject poll(const QString &token, qint64 since = 0)
    {
        const BackendReply reply = backend->send("GET", u"/push/poll-windows?since_id=%1"_s.arg(since), {}, token);
        // QCOMPARE leaves by a bare return when it fails, which a function returning QJsonObject
        // can't compile, so the lambda takes that return. A wrong status is still recorded as a
        // failure, but poll() goes on and returns the body.
        [&] { QCOMPARE(reply.status, 200); }();
        return reply.json();
    }
    static QStringList titles(const QJsonObject &reply)
    {
        QStringList out;
        for (const QJsonValue &item : reply.value(u"notifications"_s).toArray())
            out.append(item.toObject().value(u"title"_s).toString());
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        backend = std::make_unique<LocalBackend>(nuvela::test::demoBackendOptions());
        QVERIFY2(backend->isRunning(), qPrintable(backend->errorString()));
    }
    // Runs before every test function. The reset comes first, so the tokens belong to the state
    // the test starts from; if a check here fails, Qt Test doesn't run that test's body.
    void init()
    {
        QVERIFY(backend->reset());
        owner = tokenOf(u"0501234567"_s, u"owner"_s);
        manager = tokenOf(u"0502345678"_s, u"employee"_s);
        shira = tokenOf(u"0504567890"_s, u"employee"_s);
        QVERIFY(!owner.isEmpty() && !manager.isEmpty() && !shira.isEmpty());
    }
    // This is the unique_ptr's reset, which destroys the backend; init() calls the backend's own
    // reset() through the arrow.
    void cleanupTestCase() { backend.reset(); }

    // The first poll marks where the data stands; a forced clock-in's
    // request then reaches the owner and the manager once, not the member.
    void managersNotificationReachesTheManagers()
    {
        const QJsonObject first = poll(owner);
        QVERIFY(first.value(u"notifications"_s).toArray().isEmpty());
        const qint64 start = first.value(u"last_id"_s).toInteger();
        QCOMPARE(backend
                     ->send("POST", u"/employee/clock-in"_s,
                            QJsonObject{{u"force"_s, 1}, {u"force_reason"_s, u"schedule_missing"_s}}, shira)
                     .status,
                 200);
        const QJsonObject toOwner = poll(owner, start);
        QCOMPARE(titles(toOwner), QStringList{u"בקשת שינוי סידור"_s});
        const QJsonObject item = toOwner.value(u"notifications"_s).toArray().first().toObject();
        QVERIFY(item.value(u"body"_s).toString().contains(u"ממתין/ה לאישור"_s));
        QCOMPARE(item.value(u"data"_s).toObject().value(u"kind"_s).toString(), u"schedule_change_request"_s);
        const qint64 last = toOwner.value(u"last_id"_s).toInteger();
        // The position a poll reports is the id of the newest notification, here the single one
        // delivered.
        QCOMPARE(item.value(u"id"_s).toInteger(), last);
        QCOMPARE(titles(poll(manager, start)), QStringList{u"בקשת שינוי סידור"_s});
        QVERIFY(titles(poll(shira, start)).isEmpty());
        QVERIFY(titles(poll(owner, last)).isEmpty()); // nothing twice
        // The member gets no titles, yet her position moves as far as the owner's: last_id also
        // passes notifications meant for others.
        QCOMPARE(poll(shira, start).value(u"last_id"_s).toInteger(), last);
    }

    void testControlQueuesForOnePerson()
    {
        // Taken before queuing, so the later polls see only the test's own notification.
        const qint64 start = poll(owner).value(u"last_id"_s).toInteger();
        const BackendReply queued = backend->send("POST", u"/__test/push-notification"_s,
                                                  QJsonObject{{u"daycare_id"_s, 1},
                                                              {u"user_type"_s, u"owner"_s},
                                                              {u"user_id"_s, 1},
                                                              {u"title"_s, u"בדיקה"_s},
                                                              {u"body"_s, u"גוף"_s}});
        QCOMPARE(queued.status, 200);
        QCOMPARE(titles(poll(owner, start)), QStringList{u"בדיקה"_s});
        QVERIFY(titles(poll(manager, start)).isEmpty());
    }

    void refusals()
    {
        QCOMPARE(backend->send("GET", u"/push/poll-windows?since_id=x"_s, {}, owner).status, 400);
        QCOMPARE(backend->send("GET", u"/push/poll-windows"_s).status, 401);
        // The accepted body; each refused one below is a copy with a single field changed, so the
        // 400 comes from that field.
        const QJsonObject good{{u"channel_uri"_s, u"https://wns.example/ch/1"_s},
                               {u"expires_at"_s, u"2023-11-14T22:13:20.000Z"_s},
                               {u"device_type"_s, u"windows"_s}};
        QCOMPARE(backend->send("POST", u"/push/register-wns"_s, good, owner).status, 200);
        QJsonObject plain = good;
        // Only the scheme matters to this case: the https address was accepted above.
        plain.insert(u"channel_uri"_s, u"http://wns.example/ch"_s);
        QCOMPARE(backend->send("POST", u"/push/register-wns"_s, plain, owner).status, 400);
        QJsonObject badExpiry = good;
        badExpiry.insert(u"expires_at"_s, u"tomorrow"_s);
        QCOMPARE(backend->send("POST", u"/push/register-wns"_s, badExpiry, owner).status, 400);
        QCOMPARE(backend
                     ->send("POST", u"/live-activity/register"_s,
                            QJsonObject{{u"activity_id"_s, u"a"_s}, {u"event_type"_s, u"distress"_s}}, owner)
                     .status,
                 400);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after the
// declaration.
NUVELA_TEST_GUILESS_MAIN(TstPushRoutes)
#include "tst_push_routes.moc"
