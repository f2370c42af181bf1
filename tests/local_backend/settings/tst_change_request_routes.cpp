// Requests to change the daycare's identifying details over HTTP: filed as
// pending without touching the settings, kept to the caller's daycare,
// checked for their keys, kinds and sizes; the PayCall real number only with
// the one-time code sent for exactly that number, a limited number of wrong
// tries.

#include "local_backend/seed_helpers.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::test::BackendReply;
using nuvela::test::DemoBackendFixture;

// Drives the change-request routes of a running demo backend and judges each call by its HTTP
// status, its error code and what a later read returns. Small helpers list what is pending, file
// changes with or without a code, and have a code sent; the tests combine them under different
// sign-ins. Tests run in declaration order and no slot here resets the backend, so filed requests
// pile up: the first test counts on an empty list, later ones compare with a count taken
// beforehand. The owner's daycare has no active PayCall, so the code tests use the north owner's,
// which has a real number stored.
class TstChangeRequestRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QJsonArray pending(const QString &who)
    {
        // A reply without a `requests` array reads as an empty list here, so a size of 0 alone
        // does not tell a refusal from nothing pending.
        return backend.send("GET", u"/owner/change-requests?status=pending"_s, {}, who)
            .json()
            .value(u"requests"_s)
            .toArray();
    }
    BackendReply request(const QJsonObject &changes, const QString &who, const QString &otp = {})
    {
        QJsonObject body{{u"changes"_s, changes}};
        // The key is left out, not sent empty, when no code is given; that is the call the backend
        // answers with `otp_required` for a real number.
        if (!otp.isEmpty())
            body.insert(u"otp"_s, otp);
        return backend.send("POST", u"/owner/change-requests"_s, body, who);
    }
    // Takes the same changes object as the filing call, because the code is tied to the number
    // inside it and not just to the caller.
    BackendReply sendCode(const QJsonObject &changes, const QString &who)
    {
        return backend.send("POST", u"/owner/change-requests/send-otp"_s, QJsonObject{{u"changes"_s, changes}}, who);
    }

private Q_SLOTS:
    // When this check fails Qt Test runs none of the other tests, so a backend that did not start
    // is reported once with its own error text.
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    void identityRequestsWaitAndChangeNothing()
    {
        // The name carries spaces at both ends and the address equals the stored one. Only the
        // trimmed name may reach the request.
        const auto reply =
            request({{u"daycare_name"_s, u"  גן הדקל  "_s}, {u"daycare_address"_s, u"רחוב הדקל 12"_s}}, owner());
        QCOMPARE(reply.status, 201);
        QCOMPARE(reply.json().value(u"identity_change_pending"_s), QJsonValue(true));
        QCOMPARE(reply.json().value(u"success"_s), QJsonValue(true));
        // The settings are read back over HTTP after the 201: the old name must still be there,
        // since filing only records a wish.
        const QJsonObject settings =
            backend.send("GET", u"/owner/settings"_s, {}, owner()).json().value(u"settings"_s).toObject();
        QCOMPARE(settings.value(u"daycare_name"_s).toString(), u"גן נובלה הדגמה"_s);
        // The unchanged address is passed over; the manager sees the request too.
        const QJsonArray mine = pending(staff());
        // Exactly one is right only while no earlier test has filed for this daycare, so this test
        // has to stay the first one that files.
        QCOMPARE(mine.size(), 1);
        const QJsonObject changes = mine.first().toObject().value(u"field_changes"_s).toObject();
        QCOMPARE(changes.keys(), QStringList{u"daycare_name"_s});
        // The request keeps both sides of the change, the stored value and the trimmed new one.
        // The round brackets keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(changes.value(u"daycare_name"_s).toObject(),
                 QJsonObject({{u"old"_s, u"גן נובלה הדגמה"_s}, {u"new"_s, u"גן הדקל"_s}}));
        // Another daycare's owner sees none of it.
        QCOMPARE(pending(northOwner()).size(), 0);
    }

    void badRequestsAreRefused_data()
    {
        // The column holds any JSON value, not an object, so that a row can also send `changes` as
        // text.
        QTest::addColumn<QJsonValue>("changes");
        QTest::addColumn<QString>("code");
        QTest::newRow("no changes") << QJsonValue(QJsonObject()) << u"rest_missing_callback_param"_s;
        QTest::newRow("changes as text") << QJsonValue(u"{}"_s) << u"rest_missing_callback_param"_s;
        QTest::newRow("unknown key") << QJsonValue(QJsonObject{{u"manager_name"_s, u"x"_s}}) << u"rest_invalid_param"_s;
        QTest::newRow("emptied name") << QJsonValue(QJsonObject{{u"daycare_name"_s, u" "_s}})
                                      << u"rest_invalid_param"_s;
        // 201 letters, a length the backend refuses for an address.
        QTest::newRow("long address") << QJsonValue(QJsonObject{{u"daycare_address"_s, QString(201, u'א')}})
                                      << u"rest_invalid_param"_s;
        // The digits arrive as a JSON number; the kind is refused, the value is not converted to
        // text.
        QTest::newRow("phone as number") << QJsonValue(QJsonObject{{u"daycare_phone"_s, 35551234}})
                                         << u"rest_invalid_param"_s;
        QTest::newRow("bad mail") << QJsonValue(QJsonObject{{u"email"_s, u"gan@"_s}}) << u"rest_invalid_param"_s;
        QTest::newRow("same as stored") << QJsonValue(QJsonObject{{u"daycare_phone"_s, u"035551234"_s}})
                                        << u"no_changes"_s;
        // The owner's daycare has no active PayCall, and that is answered before any code is asked
        // for.
        QTest::newRow("real number without PayCall")
            << QJsonValue(QJsonObject{{u"paycall_real_phone"_s, u"0521112233"_s}}) << u"paycall_inactive"_s;
    }
    void badRequestsAreRefused()
    {
        QFETCH(QJsonValue, changes);
        QFETCH(QString, code);
        // Counted before and after, because requests of earlier tests are still pending; a refused
        // one must not be filed on the side.
        const int before = pending(owner()).size();
        const auto reply =
            backend.send("POST", u"/owner/change-requests"_s, QJsonObject{{u"changes"_s, changes}}, owner());
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json().value(u"code"_s).toString(), code);
        QCOMPARE(pending(owner()).size(), before);
    }

    void theRealNumberNeedsItsOwnCode()
    {
        // The hyphen and the space are there on purpose: "052-111 2233" must be handled as
        // 0521112233, both when the code is sent and when the request is filed.
        const QJsonObject changes{{u"paycall_real_phone"_s, u"052-111 2233"_s}};
        const auto noCode = request(changes, northOwner());
        QCOMPARE(noCode.status, 400);
        QCOMPARE(noCode.json().value(u"code"_s).toString(), u"otp_required"_s);
        // The stored number again, with or without its hyphen, is no change.
        QCOMPARE(sendCode({{u"paycall_real_phone"_s, u"0505678901"_s}}, northOwner()).json().value(u"code"_s),
                 QJsonValue(u"no_changes"_s));
        QCOMPARE(sendCode(changes, northOwner()).status, 200);
        // The console line shows what the code is bound to: the field and the number without its
        // separators.
        QVERIFY(backend.consoleOutput().contains(u"change_request:paycall_real_phone:0521112233"_s));
        // The code is good for that number only.
        const auto other = request({{u"paycall_real_phone"_s, u"0523334455"_s}}, northOwner(), u"123456"_s);
        // 123456 is the code that is accepted below, yet for 0523334455 it counts as never
        // requested, since no code was sent for that number.
        QCOMPARE(other.json().value(u"code"_s).toString(), u"no_otp_request"_s);
        // One wrong try does not spend the code: the right one is still accepted in the next step.
        QCOMPARE(request(changes, northOwner(), u"000000"_s).json().value(u"code"_s).toString(), u"invalid_otp"_s);
        const auto accepted = request(changes, northOwner(), u"123456"_s);
        QCOMPARE(accepted.status, 201);
        QCOMPARE(accepted.json().value(u"identity_change_pending"_s), QJsonValue(true));
        // Taking the first entry needs a list that is not empty; the 201 checked above ends the
        // test early if nothing was filed.
        const QJsonObject filed = pending(northOwner()).first().toObject().value(u"field_changes"_s).toObject();
        QCOMPARE(filed.value(u"paycall_real_phone"_s).toObject().value(u"new"_s).toString(), u"0521112233"_s);
        // Used up; and the stored number is untouched.
        QCOMPARE(request(changes, northOwner(), u"123456"_s).json().value(u"code"_s).toString(), u"no_otp_request"_s);
        const QJsonObject settings =
            backend.send("GET", u"/owner/settings"_s, {}, northOwner()).json().value(u"settings"_s).toObject();
        // The stored number keeps its hyphen, which shows that filing did not rewrite it in the
        // plain form either.
        QCOMPARE(settings.value(u"paycall_real_phone"_s).toString(), u"050-5678901"_s);
    }

    void wrongCodesRunOut()
    {
        // A number of its own, so that the code used up in the test before plays no part.
        const QJsonObject changes{{u"paycall_real_phone"_s, u"0546667788"_s}};
        QCOMPARE(sendCode(changes, northOwner()).status, 200);
        int status = 0;
        // Stops at the first 429 and gives up after twelve tries. The exact limit is left open; a
        // backend that never answers 429 leaves another status here and fails the check below.
        for (int tries = 0; tries < 12 && status != 429; ++tries)
            status = request(changes, northOwner(), u"999999"_s).status;
        QCOMPARE(status, 429);
        // Even the right code is refused now.
        QVERIFY(request(changes, northOwner(), u"123456"_s).status != 201);
    }

    // One PUT carries both sorts of field: the manager's name is saved at once, while the mail
    // address is filed as a request, listed in `pending_fields`, and stays at its old value in the
    // returned settings.
    void aPlainSaveFilesItsIdentityChanges()
    {
        const int before = pending(northOwner()).size();
        const auto reply = backend.send(
            "PUT", u"/owner/settings"_s,
            QJsonObject{{u"email"_s, u"new@nuvela.example"_s}, {u"manager_name"_s, u"אסנת גל-כהן"_s}}, northOwner());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"pending_fields"_s).toArray(), QJsonArray{u"email"_s});
        const QJsonObject settings = reply.json().value(u"settings"_s).toObject();
        QCOMPARE(settings.value(u"email"_s).toString(), u"north@nuvela.example"_s);
        QCOMPARE(settings.value(u"manager_name"_s).toString(), u"אסנת גל-כהן"_s);
        // One more than before, not one in all: the real number filed earlier for this daycare may
        // still be waiting.
        QCOMPARE(pending(northOwner()).size(), before + 1);
    }

    void whoMayCallThem()
    {
        const QString dana = token(u"0503456789"_s, u"employee"_s);
        const QString parent = token(u"0541000002"_s, u"parent"_s);
        // An employee and a parent are refused for reading as well as for filing.
        for (const QString &who : {dana, parent}) {
            QCOMPARE(backend.send("GET", u"/owner/change-requests"_s, {}, who).status, 403);
            QCOMPARE(request({{u"daycare_name"_s, u"x"_s}}, who).status, 403);
        }
        // An unknown status is an error and not an empty list, even for an owner who may call the
        // route.
        QCOMPARE(backend.send("GET", u"/owner/change-requests?status=open"_s, {}, owner()).status, 400);
    }
};

// The include after this line brings in the moc output. The Q_OBJECT class is defined in this
// .cpp, so without it the program would not link.
NUVELA_TEST_GUILESS_MAIN(TstChangeRequestRoutes)
#include "tst_change_request_routes.moc"
