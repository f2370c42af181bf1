// The daycare's holiday-pay settings over HTTP: who may read and change
// them, a change merged into what is stored, each daycare's document its
// own, and the keys and values refused.

#include "local_backend/seed_helpers.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::DemoBackendFixture;

// Each test writes with PUT and reads the document back with GET on the same path, because a
// successful PUT answers with `success` alone. The owner and the staff member work on one shared
// document, the north owner on another. No slot here resets the backend, so values stay from test
// to test, and refusals are checked against a document read beforehand.
class TstHolidayPayRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    const QString kPath = u"/owner/holiday-pay-settings"_s;

    QJsonObject stored(const QString &who) { return backend.send("GET", kPath, {}, who).json(); }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    void whoMayCallThem()
    {
        // A valid change, so that a 403 further down can only come from who is calling.
        const QJsonObject change{{u"pay_holiday_premium"_s, 0}};
        for (const QString &who : {owner(), staff()}) {
            QCOMPARE(backend.send("GET", kPath, {}, who).status, 200);
            QCOMPARE(backend.send("PUT", kPath, change, who).status, 200);
        }
        const QString dana = token(u"0503456789"_s, u"employee"_s);
        const QString parent = token(u"0541000001"_s, u"parent"_s);
        for (const QString &who : {dana, parent}) {
            QCOMPARE(backend.send("GET", kPath, {}, who).status, 403);
            QCOMPARE(backend.send("PUT", kPath, change, who).status, 403);
        }
    }

    void aChangeIsMergedIntoItsDaycaresDocument()
    {
        // The whole reply is compared, so an extra key would fail too. The round brackets around
        // the expected object keep its comma from splitting the macro's arguments.
        QCOMPARE(backend.send("PUT", kPath, QJsonObject{{u"holiday_pay_lookback_days"_s, 120}}, owner()).json(),
                 (QJsonObject{{u"success"_s, true}}));
        // The second change names another key and comes from the staff member. Both 120 and 0 must
        // then be in the owner's document: a PUT that replaced the document would lose the 120.
        QCOMPARE(backend.send("PUT", kPath, QJsonObject{{u"holiday_pay_min_tenure_days"_s, 0}}, staff()).status, 200);
        const QJsonObject first = stored(owner());
        QCOMPARE(first.value(u"holiday_pay_lookback_days"_s).toInteger(), 120);
        QCOMPARE(first.value(u"holiday_pay_min_tenure_days"_s).toInteger(), 0);
        // The document's daycare is not given away in the reply, nor may a caller set it, as the
        // refused bodies below show.
        QVERIFY(!first.contains(u"daycare_id"_s));

        // Daycare 2's owner changes only daycare 2's.
        QVERIFY(stored(northOwner()).value(u"holiday_pay_lookback_days"_s).isUndefined());
        // 30 here against 120 in the other daycare: different values, so a shared document would
        // show in the last comparison.
        QCOMPARE(backend.send("PUT", kPath, QJsonObject{{u"holiday_pay_lookback_days"_s, 30}}, northOwner()).status,
                 200);
        QCOMPARE(stored(northOwner()).value(u"holiday_pay_lookback_days"_s).toInteger(), 30);
        QCOMPARE(stored(owner()), first);
    }

    void wrongKeysAndValuesAreRefused()
    {
        const QJsonObject before = stored(owner());
        // Each body breaks one rule: a flag of 2, a number below the range, a number as text,
        // eight days in a week, a fraction of a day, and a key callers may not set. The last one
        // pairs a known key with an unknown one and must be refused whole.
        for (const QJsonObject &body :
             {QJsonObject{{u"pay_holiday_premium"_s, 2}}, QJsonObject{{u"holiday_pay_lookback_days"_s, 6}},
              QJsonObject{{u"holiday_pay_lookback_days"_s, u"90"_s}},
              QJsonObject{{u"presumption_of_workday_min_days_per_week"_s, 8}},
              QJsonObject{{u"holiday_pay_min_tenure_days"_s, 12.5}}, QJsonObject{{u"daycare_id"_s, 2}},
              QJsonObject{{u"chol_hamoed_short_day"_s, 1}, {u"surprise"_s, 1}}}) {
            const auto reply = backend.send("PUT", kPath, body, owner());
            QCOMPARE(reply.status, 400);
            QCOMPARE(reply.json().value(u"code"_s).toString(), u"rest_invalid_param"_s);
        }
        // Compared once after the loop: had one of the seven bodies changed a stored value, the
        // documents would differ.
        QCOMPARE(stored(owner()), before);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstHolidayPayRoutes)
#include "tst_holiday_pay_routes.moc"
