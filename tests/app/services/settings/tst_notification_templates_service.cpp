// The notification template record and its service against a scripted
// server: how a reply's entry is read (only the flag true is on, no
// channel is an app notification, what counts as her own wording), the
// list that skips entries that are no object and is empty after a
// failure, a save that gives none without a template, and the test send's
// result and reasons.

#include "models/notification_template.h"
#include "services/settings/notification_templates_service.h"

#include "support/api_test_fixture.h"
#include "support/test_main.h"
#include <QJsonArray>
#include <QtTest>

using namespace nuvela;
using namespace nuvela::test;
using namespace Qt::Literals::StringLiterals;

// Each slot queues one reply per call on the fixture's server, runs the service coroutine to its
// end, then checks the returned value and often the last request the server received. The order
// matters: the reply has to be queued before the call that consumes it. The first two tests need
// no server at all, since they only read JSON into a record.
class TstNotificationTemplatesService : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestFixture> fx;

    // Turns a coroutine into a plain blocking call: waitFor runs an event loop until the task is
    // done and hands back its result. The task is moved because QCoro tasks cannot be copied.
    template <typename T>
    T run(QCoro::Task<T> task)
    {
        return QCoro::waitFor(std::move(task));
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and before every data row, so no queued reply
    // or recorded request carries over from one row to the next.
    void init() { fx = std::make_unique<ApiTestFixture>(); }
    // Runs even after a failed check has left the slot early, so the fixture goes away at the end
    // of each row.
    void cleanup() { fx.reset(); }

    void enabledOnlyForTrue_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("true") << QJsonValue(true) << true;
        QTest::newRow("text true") << QJsonValue(u"true"_s) << false;
        QTest::newRow("1") << QJsonValue(1) << false;
        // A default-built QJsonValue is null; the test takes that as the sign to leave the key out
        // instead of sending null.
        QTest::newRow("absent") << QJsonValue() << false;
    }
    void enabledOnlyForTrue()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, on);
        QJsonObject json{{u"key"_s, u"k"_s}};
        if (!value.isNull())
            json.insert(u"enabled"_s, value);
        QCOMPARE(NotificationTemplate::fromJson(json).enabled, on);
    }

    void readingAndCustomised()
    {
        // Numbers stand where texts are expected, the title is null, and channel and enabled are
        // missing, so one record shows the conversions and the defaults together.
        const NotificationTemplate t = NotificationTemplate::fromJson(
            {{u"key"_s, 7},
             {u"editable"_s, QJsonArray{u"title"_s, 3}},
             {u"placeholders"_s, QJsonObject{{u"child_name"_s, u"שם"_s}, {u"time"_s, 8}}},
             {u"title"_s, QJsonValue::Null},
             {u"default_title"_s, u"ברירת מחדל"_s}});
        QCOMPARE(t.key, u"7"_s);
        QCOMPARE(t.channel, u"push"_s);
        QVERIFY(!t.isEmail());
        QCOMPARE(t.editable, (QStringList{u"title"_s, u"3"_s}));
        QCOMPARE(t.placeholders.size(), 2);
        // QJsonObject keeps its keys sorted, so child_name comes before time and index 1 is the
        // number 8, read as text.
        QCOMPARE(t.placeholders.at(1).second, u"8"_s);
        QCOMPARE(t.title, QString());

        NotificationTemplate same = t;
        same.title = same.defaultTitle; // equal to the default, empty body
        QVERIFY(!same.isCustomized());
        NotificationTemplate ownBody = t;
        // The default body is absent and so empty; any other body is a difference, even while the
        // title stays empty.
        ownBody.body = u"שלי"_s;
        QVERIFY(ownBody.isCustomized());
        const NotificationTemplate copy = ownBody.copyWith(u"א"_s, u"ב"_s, u"ג"_s, u"ד"_s, true);
        QCOMPARE(copy.previewBody, u"ד"_s);
        QVERIFY(copy.enabled);
        QCOMPARE(copy.placeholders, ownBody.placeholders);
        // Without the last argument the flag comes from the source record, here off because the
        // reply had no enabled key.
        QCOMPARE(ownBody.copyWith(u"א"_s, u"ב"_s, u"ג"_s, u"ד"_s).enabled, ownBody.enabled);
    }

    void list()
    {
        fx->server.enqueue(CannedReply::json(
            200,
            QJsonObject{{u"templates"_s,
                         QJsonArray{QJsonObject{{u"key"_s, u"a"_s}}, 5, u"x"_s, QJsonObject{{u"key"_s, u"b"_s}}}}}));
        // Of the four entries only the two objects survive; 5 and "x" are dropped without failing
        // the list, and the order is kept, so "b" moves from index 3 to 1.
        const QList<NotificationTemplate> got = run(NotificationTemplatesService::instance().getAll(u"tok"_s));
        QCOMPARE(got.size(), 2);
        QCOMPARE(got.at(1).key, u"b"_s);
        QCOMPARE(fx->server.last().header("authorization"), QByteArray("Bearer tok"));
        fx->server.enqueue(CannedReply::json(403, QJsonObject{{u"code"_s, u"forbidden"_s}, {u"message"_s, u"x"_s}}));
        QVERIFY(run(NotificationTemplatesService::instance().getAll(u"tok"_s)).isEmpty());
        // A bare array with a good entry still gives nothing: the entries are looked for only
        // under the templates key of an object.
        fx->server.enqueue(CannedReply::json(200, QJsonArray{QJsonObject{{u"key"_s, u"a"_s}}}));
        QVERIFY(run(NotificationTemplatesService::instance().getAll(u"tok"_s)).isEmpty());
    }

    void save()
    {
        fx->server.enqueue(CannedReply::json(
            200, QJsonObject{{u"success"_s, true}, {u"template"_s, QJsonObject{{u"key"_s, u"a/b"_s}}}}));
        const std::optional<NotificationTemplate> saved =
            run(NotificationTemplatesService::instance().save(u"tok"_s, u"a/b"_s, true));
        QVERIFY(saved);
        // Only the flag was passed, so the body holds nothing else; texts that were not given are
        // not sent as empty ones.
        QCOMPARE(fx->server.last().body, QByteArray(R"({"enabled":true})"));
        // The slash in the key must be escaped as %2F, or "a/b" would become two path segments.
        // The raw path is checked because a decoded one would hide the difference.
        QVERIFY(fx->server.last().rawPath.endsWith("/templates/a%2Fb"));
        // A reply that claims success but carries no template gives none, just as the 404 below
        // does, so a caller cannot tell the two apart from the result.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        QVERIFY(!run(NotificationTemplatesService::instance().save(u"tok"_s, u"a"_s, false)));
        fx->server.enqueue(CannedReply::json(404, QJsonObject{{u"code"_s, u"template_not_found"_s}}));
        QVERIFY(!run(NotificationTemplatesService::instance().save(u"tok"_s, u"a"_s, false)));
    }

    void testSend_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::newRow("sent, no message") << 200 << QJsonValue(QJsonObject{{u"success"_s, true}}) << true << QString();
        QTest::newRow("not sent, with message")
            << 200 << QJsonValue(QJsonObject{{u"success"_s, false}, {u"message"_s, u"כבויה"_s}}) << false << u"כבויה"_s;
        QTest::newRow("success text is no success")
            << 200 << QJsonValue(QJsonObject{{u"success"_s, u"true"_s}}) << false << QString();
        // A 200 whose body is an array counts as not sent and gets the unexpected-error text,
        // unlike an object without a message, which leaves the message empty.
        QTest::newRow("reply no object") << 200 << QJsonValue(QJsonArray{}) << false << u"שגיאה בלתי-צפויה"_s;
        QTest::newRow("refused with a message")
            << 400 << QJsonValue(QJsonObject{{u"code"_s, u"bad"_s}, {u"message"_s, u"אין הרשאה לשלוח"_s}}) << false
            << u"אין הרשאה לשלוח"_s;
        // The body is a bare string with no message field to show, so the general
        // communication-error text stands in for it.
        QTest::newRow("refused without one") << 404 << QJsonValue(u"nope"_s) << false << u"שגיאת תקשורת"_s;
    }
    void testSend()
    {
        QFETCH(int, status);
        QFETCH(QJsonValue, reply);
        QFETCH(bool, success);
        QFETCH(QString, message);
        fx->server.enqueue(CannedReply::json(status, reply));
        const TestSendResult result = run(NotificationTemplatesService::instance().testSend(u"tok"_s, u"late"_s));
        QCOMPARE(result.success, success);
        QCOMPARE(result.message, message);
        // The test send posts no body, whatever the outcome of the row.
        QVERIFY(fx->server.last().body.isEmpty());
    }
};

// A Q_OBJECT class in a source file needs its moc include after the class, or the slots'
// meta-object is left undefined.
NUVELA_TEST_GUILESS_MAIN(TstNotificationTemplatesService)
#include "tst_notification_templates_service.moc"
