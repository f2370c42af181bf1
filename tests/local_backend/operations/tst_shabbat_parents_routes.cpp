// The weekend-parent rota's owner routes over HTTP: who may call them, the
// settings' checks, the rotation started for a class, generation within 1
// to 52 weeks leaving out skip dates, a month's schedule, completion, the
// certificate of a completed side and the swap that the staff member's
// upcoming list shows.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QDate>
#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::DemoBackendFixture;

// Works mainly as the owner of daycare 2, whose classes 3 and 8 and turns 9 and 10 come from the
// demo data. The data is reset before each test, so the fixed ids and counts stay valid.
class TestShabbatParentsRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QString hila() { return token(u"0506789012"_s, u"employee"_s); } // daycare 2, class 3
    // Taking the body as an object lets the calls write it in braces, with {} for a request that
    // has no fields.
    nuvela::test::BackendReply send(const char *method, const QString &path, const QJsonObject &body, const QString &by)
    {
        return backend.send(method, path, body, by);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    void init()
    {
        QVERIFY(backend.reset());
        tokens.clear();
    }

    // The employee belongs to daycare 2 and class 3 is that daycare's own, so the 403 is about the
    // role. The owner of the other daycare has the right role and gets 404 instead.
    void onlyTheOwnerOfTheDaycare()
    {
        const QString parent = token(u"0541000001"_s, u"parent"_s);
        for (const QString &who : {hila(), parent}) {
            QCOMPARE(send("GET", u"/owner/shabbat-parents/settings"_s, {}, who).status, 403);
            QCOMPARE(
                send("POST", u"/owner/shabbat-parents/generate"_s, {{u"class_id"_s, 3}, {u"weeks_ahead"_s, 4}}, who)
                    .status,
                403);
        }
        // Another daycare's class and turn are not found.
        QCOMPARE(send("GET", u"/owner/shabbat-parents/rotation?class_id=3"_s, {}, owner()).status, 404);
        QCOMPARE(send("POST", u"/owner/shabbat-parents/schedule/9/complete"_s, {}, owner()).status, 404);
    }

    void settingsAreChecked()
    {
        // Day 5 is the setting in the demo data; the Friday worked out in the rotation test
        // depends on it.
        const QJsonObject stored = send("GET", u"/owner/shabbat-parents/settings"_s, {}, northOwner()).json();
        QCOMPARE(stored[u"settings"_s][u"shabbat_parents_day"_s].toInt(), 5);
        QCOMPARE(
            send("PUT", u"/owner/shabbat-parents/settings"_s, {{u"shabbat_parents_time"_s, u"25:00"_s}}, northOwner())
                .status,
            400);
        // Unlike an unknown channel, an empty list of channels is accepted, as the next request
        // shows, even while the rota is enabled.
        QCOMPARE(send("PUT", u"/owner/shabbat-parents/settings"_s,
                      {{u"shabbat_parents_channels"_s, QJsonArray{u"sms"_s}}}, northOwner())
                     .status,
                 400);
        QCOMPARE(send("PUT", u"/owner/shabbat-parents/settings"_s,
                      {{u"shabbat_parents_enabled"_s, true}, {u"shabbat_parents_channels"_s, QJsonArray{}}},
                      northOwner())
                     .status,
                 200);
        // Reads the settings again instead of relying on the reply to PUT, so the check covers
        // what was stored.
        const QJsonObject after = send("GET", u"/owner/shabbat-parents/settings"_s, {}, northOwner()).json();
        QCOMPARE(after[u"settings"_s][u"shabbat_parents_enabled"_s].toBool(), true);
        QCOMPARE(after[u"settings"_s][u"shabbat_parents_channels"_s].toArray(), QJsonArray{});
    }

    // The steps build on each other: a class needs a rotation before turns can be generated, and
    // the skip date must be saved before generating, as it is then that the date is left out.
    void rotationGenerationAndTheCeremony()
    {
        // 0 and 53 lie just outside the allowed 1 to 52 weeks on either side.
        QCOMPARE(send("POST", u"/owner/shabbat-parents/generate"_s, {{u"class_id"_s, 3}, {u"weeks_ahead"_s, 0}},
                      northOwner())
                     .status,
                 400);
        QCOMPARE(send("POST", u"/owner/shabbat-parents/generate"_s, {{u"class_id"_s, 3}, {u"weeks_ahead"_s, 53}},
                      northOwner())
                     .status,
                 400);
        // Class 8 has no rotation until it is started.
        QCOMPARE(send("POST", u"/owner/shabbat-parents/generate"_s, {{u"class_id"_s, 8}, {u"weeks_ahead"_s, 4}},
                      northOwner())
                     .status,
                 409);
        // The same kind of generate request that was refused with 409 a moment ago works further
        // down because of this step.
        QCOMPARE(send("POST", u"/owner/shabbat-parents/init-rotation"_s, {{u"class_id"_s, 8}}, northOwner()).status,
                 200);
        const QJsonObject rotation =
            send("GET", u"/owner/shabbat-parents/rotation?class_id=8"_s, {}, northOwner()).json();
        QCOMPARE(rotation[u"boys"_s].toArray().size(), 1);
        QCOMPARE(rotation[u"girls"_s].toArray().size(), 2);
        // A skip date is left out.
        QDate friday = QDate::currentDate().addDays(5 - QDate::currentDate().dayOfWeek() % 7);
        // Qt counts Monday as 1 and Sunday as 7, which the remainder turns into 0. A Wednesday
        // gives 5 - 3, two days ahead, and a Friday gives today. A Saturday gives 5 - 6, which is
        // yesterday, so a week is added to reach the coming Friday.
        if (friday < QDate::currentDate())
            friday = friday.addDays(7);
        // The second Friday is skipped, so it falls inside the three weeks generated below.
        const QString skipped = friday.addDays(7).toString(Qt::ISODate);
        QCOMPARE(send("PUT", u"/owner/shabbat-parents/settings"_s,
                      {{u"shabbat_parents_skip_dates"_s, QJsonArray{skipped}}}, northOwner())
                     .status,
                 200);
        const QJsonObject made = send("POST", u"/owner/shabbat-parents/generate"_s,
                                      {{u"class_id"_s, 8}, {u"weeks_ahead"_s, 3}}, northOwner())
                                     .json();
        // Three weeks less the one skipped date make two turns.
        QCOMPARE(made[u"created"_s].toInt(), 2);
        // Asks for the month of the first Friday, which has a turn in any case, so the list cannot
        // be empty even when the following Fridays fall into the next month.
        const QJsonArray month =
            send(
                "GET",
                u"/owner/shabbat-parents/schedule?class_id=8&month=%1&year=%2"_s.arg(friday.month()).arg(friday.year()),
                {}, northOwner())
                .json()[u"schedule"_s]
                .toArray();
        QVERIFY(!month.isEmpty());
        for (const QJsonValue &turn : month)
            QVERIFY(turn[u"ceremony_date"_s].toString() != skipped);
        QCOMPARE(send("GET", u"/owner/shabbat-parents/schedule?month=13&year=2026"_s, {}, northOwner()).status, 400);

        // Turn 9: the boy done; a certificate for him, none yet for the girl; then the girl swapped.
        QCOMPARE(
            send("POST", u"/owner/shabbat-parents/schedule/9/certificate"_s, {{u"gender"_s, u"female"_s}}, northOwner())
                .status,
            409);
        // A certificate goes by side and not by turn: the boy's is issued although the girl's was
        // just refused.
        const QJsonObject certificate =
            send("POST", u"/owner/shabbat-parents/schedule/9/certificate"_s, {{u"gender"_s, u"male"_s}}, northOwner())
                .json();
        QVERIFY(certificate[u"url"_s].toString().startsWith(u"https://"_s));
        const QJsonObject swap =
            send("POST", u"/owner/shabbat-parents/schedule/9/swap"_s, {{u"gender"_s, u"female"_s}}, northOwner())
                .json();
        QCOMPARE(swap[u"replacement_name"_s].toString(), u"נוי כץ"_s);
        QVERIFY(swap[u"message"_s].toString().contains(u"נוי כץ"_s));
        // The girl's side has already been swapped, so a second request conflicts and no further
        // replacement is picked.
        QCOMPARE(send("POST", u"/owner/shabbat-parents/schedule/9/swap"_s, {{u"gender"_s, u"female"_s}}, northOwner())
                     .status,
                 409);
        bool shown = false;
        // Reads the staff member's own list, so the swap made by the owner has to be visible
        // there, on turn 9 and with the girl marked as swapped.
        for (const QJsonValue &row :
             send("GET", u"/employee/shabbat-parents/upcoming"_s, {}, hila()).json()[u"schedule"_s].toArray())
            shown = shown || (row[u"id"_s].toInteger() == 9 && row[u"girl_status"_s].toString() == u"absent_swapped"_s);
        QVERIFY(shown);
        // Completing turn 10 marks both and counts the turns.
        QCOMPARE(send("POST", u"/owner/shabbat-parents/schedule/10/complete"_s, {}, northOwner()).status, 200);
        // Completing the turn again is refused, so it cannot be counted twice.
        QCOMPARE(send("POST", u"/owner/shabbat-parents/schedule/10/complete"_s, {}, northOwner()).status, 409);
        const QJsonArray boys =
            send("GET", u"/owner/shabbat-parents/rotation?class_id=3"_s, {}, northOwner()).json()[u"boys"_s].toArray();
        // Adds up all the boys of class 3, so the check does not depend on which of them had the
        // turn. Had the refused repeat been counted as well, the sum would be above 2.
        qint64 served = 0;
        for (const QJsonValue &boy : boys)
            served += boy[u"times_served"_s].toInteger();
        QCOMPARE(served, 2);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestShabbatParentsRoutes)
#include "tst_shabbat_parents_routes.moc"
