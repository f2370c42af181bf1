// The notification templates and the insights over HTTP: each daycare sees
// and changes only its own templates, a key holding "/" travels as one
// segment, only the fields sent change (an empty text or the default wording
// goes back to the default), the texts are kept to their size, a test send
// of a template that is off sends nothing, and the insights answer the
// three periods of the caller's daycare only.

#include "local_backend/seed_helpers.h"
#include "support/test_main.h"

#include <QDate>
#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::DemoBackendFixture;

namespace {

// Reads and changes templates under this path for two daycares of a running demo backend, then
// checks the insights against the dashboard. Most template tests follow one pattern: send a
// change, then pick the template by its key from a fresh list or from the reply. No slot here
// resets the backend between tests, so what one test stores is there for the next, which is why
// refusals compare with a copy read just before. The insights test makes its one change, an
// attendance mark, only after its comparisons of the three periods.
const QString kTemplates = u"/owner/notifications/templates"_s;
// "attendance/late_arrival" as one path segment.
const QString kLateArrival = u"/owner/notifications/templates/attendance%2Flate_arrival"_s;

// Looks a template up by key, so the tests do not depend on the order of the list.
QJsonObject byKey(const QJsonArray &templates, const QString &key)
{
    for (const QJsonValue &entry : templates)
        if (entry.toObject().value(u"key"_s).toString() == key)
            return entry.toObject();
    // An unknown key gives an empty object, whose fields then read as empty text or false instead
    // of stopping the test.
    return {};
}

} // namespace

class TstNotificationTemplateRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QJsonArray listOf(const QString &who)
    {
        return backend.send("GET", kTemplates, {}, who).json().value(u"templates"_s).toArray();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    void eachDaycareItsOwn()
    {
        const QJsonArray first = listOf(owner());
        const QJsonArray north = listOf(northOwner());
        // The sizes differ because the two daycares do not have the same templates:
        // `staff_shift_change` is known to the first and not to the second.
        QCOMPARE(first.size(), 5);
        QCOMPARE(north.size(), 4);
        const QJsonObject late = byKey(first, u"attendance/late_arrival"_s);
        QCOMPARE(late.value(u"channel"_s).toString(), u"push"_s);
        QVERIFY(!late.contains(u"samples"_s));
        // The preview is the finished text with a sample child's name filled in, so it can be
        // compared word for word.
        QCOMPARE(late.value(u"preview_title"_s).toString(), u"נועה עדיין לא הגיע/ה"_s);
        QVERIFY(!byKey(first, u"child_checked_in"_s).contains(u"channel"_s));
        QCOMPARE(byKey(north, u"child_checked_in"_s).value(u"preview_body"_s).toString(),
                 u"נועה נקלט/ה בכיתת הרקפות בשעה 08:45. יום נעים!"_s);

        // Daycare 2's change leaves daycare 1's template as it was.
        QCOMPARE(backend.send("POST", kLateArrival, QJsonObject{{u"enabled"_s, false}}, northOwner()).status, 200);
        // Both lists are read afresh after the change: off for the daycare that sent it, still on
        // for the other, though the key is the same.
        QVERIFY(!byKey(listOf(northOwner()), u"attendance/late_arrival"_s).value(u"enabled"_s).toBool());
        QVERIFY(byKey(listOf(owner()), u"attendance/late_arrival"_s).value(u"enabled"_s).toBool());
        // Switched on again so that the test does not leave the template off for those that
        // follow.
        QCOMPARE(backend.send("POST", kLateArrival, QJsonObject{{u"enabled"_s, true}}, northOwner()).status, 200);
    }

    void onlyTheFieldsSentChange()
    {
        // Only the title is sent, with spaces around it. It is stored trimmed and with its
        // placeholder, while the preview shows the name in place of {child_name}.
        const QJsonObject reply =
            backend.send("POST", kLateArrival, QJsonObject{{u"title"_s, u"  {child_name} מאחר/ת היום  "_s}}, owner())
                .json();
        QVERIFY(reply.value(u"success"_s).toBool());
        const QJsonObject saved = reply.value(u"template"_s).toObject();
        QCOMPARE(saved.value(u"title"_s).toString(), u"{child_name} מאחר/ת היום"_s);
        QCOMPARE(saved.value(u"preview_title"_s).toString(), u"נועה מאחר/ת היום"_s);
        // An empty body means that the default wording is in use; it stays empty because the
        // request did not name it.
        QCOMPARE(saved.value(u"body"_s).toString(), QString());
        QVERIFY(saved.value(u"enabled"_s).toBool());

        // The default wording sent back is no wording of her own.
        const QJsonObject back =
            backend
                .send("POST", kLateArrival,
                      QJsonObject{{u"title"_s, saved.value(u"default_title"_s)}, {u"body"_s, QString()}}, owner())
                .json()
                .value(u"template"_s)
                .toObject();
        // The title sent equals the default, so it is stored as empty and the preview shows the
        // default again. Kept as a text of its own, it would come back here in full.
        QCOMPARE(back.value(u"title"_s).toString(), QString());
        QCOMPARE(back.value(u"preview_title"_s).toString(), u"נועה עדיין לא הגיע/ה"_s);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        // The key does not exist for either daycare, while the next row uses one that the owner's
        // daycare does have.
        QTest::newRow("unknown key") << kTemplates + u"/nothing"_s << QJsonObject{{u"enabled"_s, true}} << 404;
        QTest::newRow("a key of daycare 1 only, asked by daycare 2")
            << kTemplates + u"/staff_shift_change"_s << QJsonObject{{u"enabled"_s, true}} << 404;
        // 121 letters, a length refused for a title.
        QTest::newRow("title too long") << kLateArrival << QJsonObject{{u"title"_s, QString(121, u'א')}} << 400;
        // A text that is no flag must be refused and not read as on or off.
        QTest::newRow("flag of another kind") << kLateArrival << QJsonObject{{u"enabled"_s, u"maybe"_s}} << 400;
        QTest::newRow("title a list") << kLateArrival << QJsonObject{{u"title"_s, QJsonArray{1}}} << 400;
    }
    void refusals()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        // The caller follows from the path: only the `staff_shift_change` row is asked by the
        // north owner, to whom that key must look unknown. The other rows are the owner's.
        const QString who = path.endsWith(u"staff_shift_change"_s) ? northOwner() : owner();
        // Whatever the row asks for, the late arrival template is watched. For the three 400 rows
        // it is the very one addressed, so a value stored before the refusal would show.
        const QJsonObject before = byKey(listOf(who), u"attendance/late_arrival"_s);
        QCOMPARE(backend.send("POST", path, body, who).status, status);
        QCOMPARE(byKey(listOf(who), u"attendance/late_arrival"_s), before);
    }

    void testSend()
    {
        // Relies on the owner's template being on, as the tests before leave it.
        const QJsonObject sent = backend.send("POST", kLateArrival + u"/test-send"_s, {}, owner()).json();
        QVERIFY(sent.value(u"success"_s).toBool());
        QVERIFY(!sent.value(u"message"_s).toString().isEmpty());
        const QJsonObject off =
            backend.send("POST", kTemplates + u"/staff_shift_change/test-send"_s, {}, owner()).json();
        // The default of true makes a reply without a `success` flag fail; only an explicit false
        // passes.
        QCOMPARE(off.value(u"success"_s).toBool(true), false);
    }

    void insights()
    {
        for (const QString &period : {u"week"_s, u"month"_s, u"year"_s}) {
            const QJsonObject reply = backend.send("GET", u"/owner/insights?period="_s + period, {}, owner()).json();
            QCOMPARE(reply.value(u"period"_s).toString(), period);
            // The lists keep their length in every period: the period changes what is measured,
            // not who or which class is listed.
            QCOMPARE(reply.value(u"employee_punctuality"_s).toArray().size(), 10);
            QCOMPARE(reply.value(u"class_comparison"_s).toArray().size(), 4);
        }
        // Today's attendance is the dashboard's, at the same moment and for every period.
        const QJsonObject dashboard = backend.send("GET", u"/owner/dashboard"_s, {}, owner()).json();
        const QJsonObject stats = dashboard.value(u"additional_stats"_s).toObject();
        for (const QString &period : {u"week"_s, u"month"_s, u"year"_s}) {
            const QJsonObject reply = backend.send("GET", u"/owner/insights?period="_s + period, {}, owner()).json();
            const QJsonObject today = reply.value(u"today_attendance"_s).toObject();
            QCOMPARE(today.value(u"present"_s).toInteger(), dashboard.value(u"present_today"_s).toInteger());
            QCOMPARE(today.value(u"absent"_s).toInteger(), dashboard.value(u"absent_today"_s).toInteger());
            QCOMPARE(today.value(u"sick"_s).toInteger(), stats.value(u"sick"_s).toInteger());
            QCOMPARE(today.value(u"vacation"_s).toInteger(), stats.value(u"vacation"_s).toInteger());
            // Six months, this one last.
            const QJsonArray trend = reply.value(u"monthly_trend"_s).toArray();
            QCOMPARE(trend.size(), 6);
            QCOMPARE(trend.last()[u"month"_s].toString(), QDate::currentDate().toString(u"yyyy-MM"_s));
            // Five months back plus the current one make six. In March the first entry is October
            // of the year before, so the year has to turn with it.
            QCOMPARE(trend.first()[u"month"_s].toString(), QDate::currentDate().addMonths(-5).toString(u"yyyy-MM"_s));
        }
        // A mark the owner makes now shows in both at once.
        QCOMPARE(backend.send("PUT", u"/owner/children/1/attendance"_s, QJsonObject{{u"status"_s, u"sick"_s}}, owner())
                     .status,
                 200);
        const qint64 sick = backend.send("GET", u"/owner/dashboard"_s, {}, owner())
                                .json()[u"additional_stats"_s][u"sick"_s]
                                .toInteger();
        // `stats` is the copy from before the mark, so the count must be exactly one higher. The
        // insights are then asked again and must give the same new number, which a stored older
        // result would not.
        QCOMPARE(sick, stats.value(u"sick"_s).toInteger() + 1);
        QCOMPARE(backend.send("GET", u"/owner/insights?period=week"_s, {}, owner())
                     .json()[u"today_attendance"_s][u"sick"_s]
                     .toInteger(),
                 sick);
        const QJsonObject north = backend.send("GET", u"/owner/insights?period=week"_s, {}, northOwner()).json();
        // One class against the owner's four: the comparison covers only the caller's daycare.
        QCOMPARE(north.value(u"class_comparison"_s).toArray().size(), 1);
        // Neither an unknown period nor a missing one falls back to a default; both are refused.
        QCOMPARE(backend.send("GET", u"/owner/insights?period=day"_s, {}, owner()).status, 400);
        QCOMPARE(backend.send("GET", u"/owner/insights"_s, {}, owner()).status, 400);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstNotificationTemplateRoutes)
#include "tst_notification_template_routes.moc"
