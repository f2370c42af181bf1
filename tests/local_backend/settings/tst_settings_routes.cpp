// The daycare's settings document over HTTP: who may read and change it
// (the owner, a manager, an administrator acting for the daycare; other
// staff, parents and tablets 403), what the seed's daycare carries, the
// whole document the settings screen sends stored as sent and read back the
// same, the keys refused for their kind or size (nothing stored then), the
// keys never taken from a body, and the identity keys that wait for the
// administrator's approval instead.

#include "local_backend/seed_helpers.h"
#include "services/settings/settings_document.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::test::DemoBackendFixture;
using nuvela::test::tabletToken;

// Sends requests to the settings route of a running demo backend and checks both the status of the
// reply and what a later read returns. stored() reads the nested document for a given token and
// put() sends a partial or full body, so a test writes with one and confirms with the other, at
// times with the token of a different caller. The document of the settings screen is made by
// settings_document itself, so that test follows the keys the builder produces. The remaining
// tests write their bodies by hand, to reach keys and values the builder would not send.
class TstSettingsRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QJsonObject stored(const QString &who)
    {
        // The reply carries the settings twice, at its top level and under "settings"; the nested
        // copy is the one taken. A reply without it gives an empty object, so a refused read shows
        // up as missing values and not as an error.
        return backend.send("GET", u"/owner/settings"_s, {}, who).json().value(u"settings"_s).toObject();
    }
    int put(const QJsonObject &body, const QString &who)
    {
        // Only the status is handed back; tests that need the body of the reply call
        // backend.send() themselves.
        return backend.send("PUT", u"/owner/settings"_s, body, who).status;
    }

private Q_SLOTS:
    // When this check fails Qt Test runs none of the test functions, so a backend that did not
    // start is reported once, with its own error text.
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    void whoMayCallThem()
    {
        // The same harmless change is sent for every token in the two loops, so a different status
        // can only come from who is asking.
        const QJsonObject change{{u"reminder_time"_s, u"07:00"_s}};
        for (const QString &who : {owner(), staff()}) {
            QCOMPARE(backend.send("GET", u"/owner/settings"_s, {}, who).status, 200);
            QCOMPARE(put(change, who), 200);
        }
        const QString dana = token(u"0503456789"_s, u"employee"_s);
        const QString parent = token(u"0541000002"_s, u"parent"_s);
        const QString tablet = tabletToken(backend, u"DEMOTABL0001"_s);
        const QString admin = token(u"0509876543"_s, u"support_admin"_s);
        // The administrator is refused here like the others because no daycare has been assumed
        // yet. This loop has to stay ahead of the assume-daycare call, which makes the same token
        // acceptable.
        for (const QString &who : {dana, parent, tablet, admin}) {
            QCOMPARE(backend.send("GET", u"/owner/settings"_s, {}, who).status, 403);
            QCOMPARE(put(change, who), 403);
        }
        QCOMPARE(backend
                     .send("POST", u"/admin/support/assume-daycare"_s,
                           QJsonObject{{u"daycare_id"_s, 2}, {u"gdpr_ack"_s, true}}, admin)
                     .status,
                 200);
        QCOMPARE(stored(admin).value(u"daycare_name"_s).toString(), u"גן נובלה צפון"_s);
        // Daycare 2 gets 09:00 here while daycare 1 was given 07:00 in the first loop. The two
        // different values show that the administrator's write reached the assumed daycare and
        // left the other alone.
        QCOMPARE(put(QJsonObject{{u"reminder_time"_s, u"09:00"_s}}, admin), 200);
        QCOMPARE(stored(northOwner()).value(u"reminder_time"_s).toString(), u"09:00"_s);
        // The manager of daycare 1 reads daycare 1.
        QCOMPARE(stored(staff()).value(u"reminder_time"_s).toString(), u"07:00"_s);
    }

    void theSeedDaycare()
    {
        const QJsonObject reply = backend.send("GET", u"/owner/settings"_s, {}, owner()).json();
        QJsonObject flat = reply;
        // With "settings" and "success" taken out, what is left at the top level must equal the
        // nested object exactly. A key added to only one of the two copies fails the comparison.
        flat.remove(u"settings"_s);
        flat.remove(u"success"_s);
        QCOMPARE(flat, reply.value(u"settings"_s).toObject());
        QCOMPARE(flat.value(u"daycare_name"_s).toString(), u"גן נובלה הדגמה"_s);
        QCOMPARE(flat.value(u"daycare_address"_s).toString(), u"רחוב הדקל 12"_s);
        QCOMPARE(flat.value(u"daycare_phone"_s).toString(), u"035551234"_s);
        QCOMPARE(flat.value(u"manager_name"_s).toString(), u"מיכל לוי"_s);
        QCOMPARE(flat.value(u"close_time_friday"_s).toString(), u"12:30"_s);
        // The key itself has to be absent; an empty value would not pass.
        QVERIFY(!flat.contains(u"sms_sender_name"_s));
        QVERIFY(!flat.contains(u"qr_secret"_s));
    }

    void theScreensDocumentIsStoredAsSent()
    {
        SettingsValues values;
        // Starts from what the backend already holds, so the payload built later is a complete
        // document and the edits below are the only differences.
        settings_document::applyFromSettings(
            values, DaycareSettings::fromJson(backend.send("GET", u"/owner/settings"_s, {}, owner()).json()));
        values.permissions.setStaffMay(u"view_payroll"_s, true);
        // rolePermissions is the text form of permissions and has to be renewed after the change
        // above, because the stored text is compared with it further down.
        values.rolePermissions = values.permissions.toJsonText();
        values.insuranceAgent.agentName = u"דורון ביטוחים"_s;
        values.breakAfterHours = u"6.5"_s;
        values.fridayMode = u"alternate"_s;
        // 2 January 2026 is a Friday.
        values.fridayWeekStart = QDate(2026, 1, 2);
        const OrderedJson document = settings_document::buildSettingsPayload(values);
        // The bytes go out just as toBytes() made them; passing through a QJsonObject would sort
        // the keys. Sending raw also means the content type and the bearer token are given by
        // hand.
        const auto reply =
            backend.sendRaw("PUT", u"/owner/settings"_s, document.toBytes(),
                            {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + owner().toLatin1()}});
        QCOMPARE(reply.status, 200);
        const QJsonObject after = stored(owner());
        // Walks the keys that were sent, so further keys in the stored document are allowed. The
        // failure message names the key that differs.
        for (const auto &[key, value] : document.entries())
            QVERIFY2(after.value(key) == value, qPrintable(key));
        QCOMPARE(after.value(u"role_permissions"_s).toString(), values.rolePermissions);
        // Read back, the same document.
        SettingsValues again;
        settings_document::applyFromSettings(again, DaycareSettings::fromJson(after));
        // Comparing bytes catches a value that was lost or changed on the way as well as a change
        // in the order of keys.
        QCOMPARE(settings_document::buildSettingsPayload(again).toBytes(), document.toBytes());
    }

    // The value column is a QJsonValue, so one test function can take text, numbers, arrays,
    // objects and null. Each row holds a single bad key.
    void keysOfTheWrongKindOrSizeAreRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("unknown key") << u"name"_s << QJsonValue(u"גן"_s);
        QTest::newRow("radius as text") << u"gps_radius"_s << QJsonValue(u"abc"_s);
        QTest::newRow("negative radius") << u"gps_radius"_s << QJsonValue(-5);
        QTest::newRow("flag 2") << u"closed_sunday"_s << QJsonValue(2);
        QTest::newRow("45 days before") << u"birthday_celebration_days_before"_s << QJsonValue(45);
        QTest::newRow("long name") << u"daycare_name"_s << QJsonValue(QString(121, u'א'));
        // Permissions travel as JSON text, so an object is refused even though it is valid JSON.
        QTest::newRow("permissions object") << u"role_permissions"_s << QJsonValue(QJsonObject{{u"a"_s, 1}});
        QTest::newRow("channel of a number") << u"birthday_reminder_channels"_s << QJsonValue(QJsonArray{1});
        QTest::newRow("agent's unknown member")
            << u"insurance_agent"_s << QJsonValue(QJsonObject{{u"password"_s, u"x"_s}});
        // The text has the shape of a date, but February has no 30th day, so checking the pattern
        // alone would let it through.
        QTest::newRow("no such day") << u"friday_week_start"_s << QJsonValue(u"2026-02-30"_s);
        QTest::newRow("latitude 91") << u"gps_center_lat"_s << QJsonValue(91.0);
        QTest::newRow("null") << u"mission"_s << QJsonValue(QJsonValue::Null);
    }
    void keysOfTheWrongKindOrSizeAreRefused()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        const QJsonObject before = stored(owner());
        // A valid reminder_time goes along with the bad key. If the backend stored keys one by
        // one, 05:55 would remain and the comparison at the end would fail.
        const QJsonObject body{{u"reminder_time"_s, u"05:55"_s}, {key, value}};
        const auto reply = backend.send("PUT", u"/owner/settings"_s, body, owner());
        QCOMPARE(reply.status, 400);
        // Only the refused key is named, not the valid one sent beside it.
        QCOMPARE(reply.json().value(u"data"_s).toObject().value(u"params"_s).toArray(), QJsonArray{key});
        QCOMPARE(stored(owner()), before);
    }

    void fixedAndIdentityKeys()
    {
        // The first three keys are passed over without an error, unlike the unknown key "name" in
        // the rows above, which gives 400. The last two are identity keys: a new name with spaces
        // around it and an emptied phone.
        const QJsonObject body{{u"daycare_id"_s, 2},
                               {u"id"_s, 9},
                               {u"qr_secret"_s, u"guessed"_s},
                               {u"daycare_name"_s, u"  גן הדקל  "_s},
                               {u"daycare_phone"_s, u""_s}};
        QCOMPARE(put(body, owner()), 200);
        const QJsonObject after = stored(owner());
        QCOMPARE(after.value(u"daycare_id"_s).toInteger(), 1);
        QCOMPARE(after.value(u"id"_s).toInteger(), 1);
        // Searches the raw body, so the sent secret would be found under whatever key it came
        // back.
        QVERIFY(!backend.send("GET", u"/owner/settings"_s, {}, owner()).body.contains("guessed"));
        // A new name waits for the administrator's approval; an emptied
        // phone is no change at all.
        QCOMPARE(after.value(u"name"_s).toString(), u"גן נובלה הדגמה"_s);
        QCOMPARE(after.value(u"daycare_name"_s).toString(), u"גן נובלה הדגמה"_s);
        QCOMPARE(after.value(u"daycare_phone"_s).toString(), u"035551234"_s);
        const QJsonArray pending = backend.send("GET", u"/owner/change-requests?status=pending"_s, {}, owner())
                                       .json()
                                       .value(u"requests"_s)
                                       .toArray();
        QCOMPARE(pending.size(), 1);
        const QJsonObject changes = pending.first().toObject().value(u"field_changes"_s).toObject();
        // The list must hold the name alone; an entry for the emptied phone would make it longer.
        // The proposed name is then expected without its outer spaces.
        QCOMPARE(changes.keys(), QStringList{u"daycare_name"_s});
        QCOMPARE(changes.value(u"daycare_name"_s).toObject().value(u"new"_s).toString(), u"גן הדקל"_s);
        // A body with no keys at all is an error, not a change of nothing.
        QCOMPARE(put(QJsonObject(), owner()), 400);
    }

    void theStaffSeeTheHoursAsSetDayByDay()
    {
        const QString hila = token(u"0506789012"_s, u"employee"_s); // staff of daycare 2
        // Asks the backend anew at each call, so the text reflects the last change made by the
        // owner.
        const auto hours = [this, &hila] {
            return backend.send("GET", u"/daycare"_s, {}, hila).json()[u"daycare"_s][u"hours"_s].toString();
        };
        // A daycare whose days have no hours yet keeps the text it was given.
        QCOMPARE(hours(), u"א׳–ה׳ 07:30–16:00"_s);
        QJsonObject week{{u"closed_friday"_s, 1}};
        for (const QString &day : {u"sunday"_s, u"monday"_s, u"tuesday"_s, u"wednesday"_s, u"thursday"_s}) {
            week.insert(u"open_time_"_s + day, u"07:00"_s);
            // Tuesday closes at 14:00 and the other four days at 16:30. Tuesday therefore breaks
            // the run, and the text shows Sunday to Monday, Tuesday alone, then Wednesday to
            // Thursday.
            week.insert(u"close_time_"_s + day, day == u"tuesday"_s ? u"14:00"_s : u"16:30"_s);
        }
        QCOMPARE(put(week, northOwner()), 200);
        QCOMPARE(hours(), u"א׳–ב׳ 07:00–16:30, ג׳ 07:00–14:00, ד׳–ה׳ 07:00–16:30"_s);
        // Only the changed keys are sent; the other hours stay from the first request. With
        // Tuesday back at 16:30 the five days join into one range, and the opened Friday follows
        // with its own 07:00 to 12:00.
        QCOMPARE(put(QJsonObject{{u"closed_friday"_s, 0},
                                 {u"open_time_friday"_s, u"07:00"_s},
                                 {u"close_time_friday"_s, u"12:00"_s},
                                 {u"close_time_tuesday"_s, u"16:30"_s}},
                     northOwner()),
                 200);
        QCOMPARE(hours(), u"א׳–ה׳ 07:00–16:30, ו׳ 07:00–12:00"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstSettingsRoutes)
#include "tst_settings_routes.moc"
