// The session and account routes of the local backend over HTTP: consent,
// account deletion, rating, push, diagnostics, invitations, a parent's
// daycares and the switch between them, linked roles and a support
// administrator acting for a daycare.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::kSeedPeretzPhone;
using nuvela::test::LocalBackend;

namespace {

// Signing in with this phone starts at daycare 1. parentSwitchesDaycare needs it because the
// "parent" of the token map belongs to one daycare and is refused the switch to daycare 2.
const QString kTwoDaycareParent = u"0541000001"_s; // a parent at both seed daycares

// The backend's seed plus one invitation waiting for the parent of kParentPhone.
bool writeSeedWithInvitation(const QString &dir)
{
    // The copy comes first because the invitations file is written into the same directory
    // afterwards. A failed copy ends here, so no half-made seed is reported as good.
    if (!nuvela::test::copyBackendSeed(dir))
        return false;
    const QDir target(dir);
    // The tests lean on these values: invitations() answers id 1, looks for this daycare name, and
    // expects the "parent" role to see the entry and the "employee" role not to.
    const QJsonArray invitations{QJsonObject{{u"id"_s, 1},
                                             {u"daycare_id"_s, 2},
                                             {u"daycare_name"_s, u"גן נובלה צפון"_s},
                                             {u"entity_type"_s, u"parent"_s},
                                             {u"invite_name"_s, u"אורית פרץ"_s},
                                             {u"invite_phone"_s, kSeedPeretzPhone},
                                             {u"status"_s, u"pending_invitee"_s}}};
    QFile file(target.filePath(u"invitations.json"_s));
    // The write is tried only after the file opened. A JSON array is never written as zero bytes,
    // so a result above 0 means success and -1 an error. The file is closed when the function
    // returns, which is before the backend is constructed from this directory.
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(invitations).toJson()) > 0;
}

// Runs inside a member initialiser, where a QVERIFY cannot be used. A failed seed is therefore
// passed on as a path to a "missing" subdirectory that nothing here creates, and initTestCase is
// where the state of the backend is checked.
LocalBackend::Options seededBackend(const QString &seedDir)
{
    LocalBackend::Options options;
    options.seedDir = writeSeedWithInvitation(seedDir) ? seedDir : seedDir + u"/missing"_s;
    return options;
}

// Keeps the order of the array and adds an empty string for a child without a first name, so the
// list is as long as the array. Comparing it with an expected list thus also catches a child too
// many or a changed order.
QStringList childNames(const QJsonArray &children)
{
    QStringList names;
    for (const QJsonValue &child : children)
        names.append(child.toObject().value(u"first_name"_s).toString());
    return names;
}

} // namespace

// One backend process state is shared by the whole class, and init() resets it and signs every
// role in again before each test function and each data row. Tests may therefore change accounts,
// invitations or logs freely, but must not rely on what an earlier test left behind.
class TestSessionRoutes : public QObject {
    Q_OBJECT

private:
    // Must stay declared above backend: members are initialised in declaration order, and the
    // initialiser of backend writes the seed into this directory. Destruction runs the other way
    // round, so the directory outlives the backend.
    QTemporaryDir seedDir;
    LocalBackend backend{seededBackend(seedDir.path())};
    QHash<QString, QString> tokens; // by who: "owner", "employee", "parent", "support_admin", "tablet"

    // An unknown name gives an empty string rather than an error, and a request sent with an empty
    // token counts as not signed in.
    QString token(const QString &who) const { return tokens.value(who); }
    // The status is dropped and just the body returned. Tests that check a refusal by its status
    // call backend.send themselves.
    QJsonObject get(const QString &path, const QString &who) const
    {
        return backend.send("GET", path, {}, token(who)).json();
    }

private Q_SLOTS:
    // QtTest runs this once before the tests and skips them all if it fails, so a backend that did
    // not start is reported once with its own error text.
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    void init()
    {
        // The reset comes before the sign-in so that the tokens belong to the fresh state. A
        // QVERIFY that fails in init() makes QtTest skip the test function it was preparing.
        QVERIFY(backend.reset());
        tokens = nuvela::test::signInEveryRole(backend);
        // An empty token would turn later checks into checks of a caller who is not signed in, so
        // it is caught here, with the role's name as the message.
        for (auto it = tokens.cbegin(); it != tokens.cend(); ++it)
            QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
    }

    // Each route's answer for a role it serves, a role it refuses and a bad body.
    void routeChecks_data()
    {
        // Column names and types have to match the QFETCH calls in routeChecks exactly, and each
        // row must stream its values in this order. That is why the rows spell out "_ba", "_s" and
        // QJsonValue instead of plain literals.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("status");
        // An empty code stands for a row that should succeed. Otherwise it is the error code
        // expected in the reply.
        QTest::addColumn<QString>("code");
        // A complete body, shared by the rows that differ in role alone. The tablet's 403
        // therefore comes from who is asking and not from a missing field.
        const QJsonObject consent{{u"purpose"_s, u"terms"_s},
                                  {u"granted"_s, true},
                                  {u"channel"_s, u"all"_s},
                                  {u"policy_version"_s, u"2025-01"_s},
                                  {u"source"_s, u"app_consent_screen"_s}};
        // An object without fields, for rows that send a body lacking the required id. It is not
        // the same as the QJsonValue() of the GET rows, which is JSON null.
        const QJsonObject none;
        QTest::newRow("consent") << "POST"_ba << u"/consent"_s << QJsonValue(consent) << u"owner"_s << 200 << QString();
        QTest::newRow("consent by support")
            << "POST"_ba << u"/consent"_s << QJsonValue(consent) << u"support_admin"_s << 200 << QString();
        QTest::newRow("consent by tablet")
            << "POST"_ba << u"/consent"_s << QJsonValue(consent) << u"tablet"_s << 403 << u"rest_forbidden"_s;
        // Parents may give consent, as storedTextsAreCapped shows, so the 400 here is about the
        // missing purpose and not about the role.
        QTest::newRow("consent without purpose")
            << "POST"_ba << u"/consent"_s << QJsonValue(QJsonObject{{u"granted"_s, true}}) << u"parent"_s << 400
            << u"rest_missing_callback_param"_s;
        QTest::newRow("rating") << "POST"_ba << u"/feedback/app-rating"_s
                                << QJsonValue(QJsonObject{{u"rating"_s, 5}, {u"feedback"_s, u"מצוין"_s}}) << u"parent"_s
                                << 200 << QString();
        // One above the 5 that the previous row gets accepted, so this pins the upper end of the
        // range.
        QTest::newRow("rating out of range")
            << "POST"_ba << u"/feedback/app-rating"_s << QJsonValue(QJsonObject{{u"rating"_s, 6}}) << u"parent"_s << 400
            << u"rest_invalid_param"_s;
        // The number 5 is accepted and the text "5" is not: the route does not convert a string to
        // a number.
        QTest::newRow("rating as text") << "POST"_ba << u"/feedback/app-rating"_s
                                        << QJsonValue(QJsonObject{{u"rating"_s, u"5"_s}}) << u"owner"_s << 400
                                        << u"rest_invalid_param"_s;
        // A rating of 4 lies within the range, which leaves the role as the reason for the
        // refusal.
        QTest::newRow("rating by tablet")
            << "POST"_ba << u"/feedback/app-rating"_s << QJsonValue(QJsonObject{{u"rating"_s, 4}}) << u"tablet"_s << 403
            << u"rest_forbidden"_s;
        const QJsonObject device{{u"push_token"_s, u"push-abc"_s}, {u"device_type"_s, u"windows"_s}};
        QTest::newRow("push register") << "POST"_ba << u"/push/register"_s << QJsonValue(device) << u"employee"_s << 200
                                       << QString();
        QTest::newRow("push register by tablet")
            << "POST"_ba << u"/push/register"_s << QJsonValue(device) << u"tablet"_s << 403 << u"rest_forbidden"_s;
        QTest::newRow("push register without token")
            << "POST"_ba << u"/push/register"_s << QJsonValue(QJsonObject{{u"device_type"_s, u"windows"_s}})
            << u"owner"_s << 400 << u"rest_missing_callback_param"_s;
        // The preferences must be a JSON object. A bare true is refused as an invalid parameter,
        // while an empty object is accepted, as pushPreferencesAreMerged relies on.
        QTest::newRow("push preferences not an object")
            << "POST"_ba << u"/push/preferences"_s << QJsonValue(QJsonObject{{u"preferences"_s, true}}) << u"parent"_s
            << 400 << u"rest_invalid_param"_s;
        QTest::newRow("push preferences by tablet")
            << "POST"_ba << u"/push/preferences"_s << QJsonValue(QJsonObject{{u"preferences"_s, QJsonObject()}})
            << u"tablet"_s << 403 << u"rest_forbidden"_s;
        QTest::newRow("push sound") << "POST"_ba << u"/push/sound-prefs"_s
                                    << QJsonValue(QJsonObject{{u"sound_name"_s, u"chime"_s}}) << u"owner"_s << 200
                                    << QString();
        QTest::newRow("push sound by tablet")
            << "POST"_ba << u"/push/sound-prefs"_s << QJsonValue(QJsonObject{{u"sound_name"_s, u"chime"_s}})
            << u"tablet"_s << 403 << u"rest_forbidden"_s;
        const QJsonObject diagnostic{{u"context"_s, u"home"_s}, {u"severity"_s, u"error"_s}};
        // Unlike the push, rating and consent routes, this one serves the tablet too, so a device
        // signed in as a tablet can still report its errors.
        QTest::newRow("diagnostic by tablet")
            << "POST"_ba << u"/client-diagnostic"_s << QJsonValue(diagnostic) << u"tablet"_s << 200 << QString();
        // "none" is no key of the token map. routeChecks turns it into an empty token, and the
        // answer is 401 with no_token instead of the 403 that a signed-in but refused role gets.
        QTest::newRow("diagnostic without token")
            << "POST"_ba << u"/client-diagnostic"_s << QJsonValue(diagnostic) << u"none"_s << 401 << u"no_token"_s;
        QTest::newRow("invitations by tablet")
            << "GET"_ba << u"/invitations/pending"_s << QJsonValue() << u"tablet"_s << 403 << u"rest_forbidden"_s;
        QTest::newRow("deletion status by support") << "GET"_ba << u"/account/deletion/status"_s << QJsonValue()
                                                    << u"support_admin"_s << 403 << u"rest_forbidden"_s;
        QTest::newRow("deletion request by tablet") << "POST"_ba << u"/account/deletion/request"_s << QJsonValue(none)
                                                    << u"tablet"_s << 403 << u"rest_forbidden"_s;
        // After the reset this parent has no deletion request at all, yet the answer is 400 and
        // not 404: the missing id is reported before any request is looked up.
        QTest::newRow("deletion cancel without id") << "POST"_ba << u"/account/deletion/cancel"_s << QJsonValue(none)
                                                    << u"parent"_s << 400 << u"rest_missing_callback_param"_s;
        QTest::newRow("parent daycares by owner")
            << "GET"_ba << u"/auth/parent-daycares"_s << QJsonValue() << u"owner"_s << 403 << u"rest_forbidden"_s;
        // The body is a valid one, the same that a parent at both daycares uses with success in
        // parentSwitchesDaycare, so the refusal rests on the role.
        QTest::newRow("daycare switch by staff")
            << "POST"_ba << u"/auth/switch-daycare"_s << QJsonValue(QJsonObject{{u"daycare_id"_s, 2}}) << u"employee"_s
            << 403 << u"rest_forbidden"_s;
        QTest::newRow("daycare switch without id") << "POST"_ba << u"/auth/switch-daycare"_s << QJsonValue(none)
                                                   << u"parent"_s << 400 << u"rest_missing_callback_param"_s;
        QTest::newRow("linked roles by tablet")
            << "GET"_ba << u"/auth/linked-roles"_s << QJsonValue() << u"tablet"_s << 403 << u"rest_forbidden"_s;
        QTest::newRow("linked roles by support")
            << "GET"_ba << u"/auth/linked-roles"_s << QJsonValue() << u"support_admin"_s << 403 << u"rest_forbidden"_s;
        // Includes the acknowledgement that the route demands, so that the owner's row fails on
        // the role. The same body gets 200 from the support administrator in
        // supportAdminActsForDaycare.
        const QJsonObject assume{{u"daycare_id"_s, 1}, {u"gdpr_ack"_s, true}};
        QTest::newRow("assume by owner") << "POST"_ba << u"/admin/support/assume-daycare"_s << QJsonValue(assume)
                                         << u"owner"_s << 403 << u"rest_forbidden"_s;
        QTest::newRow("release by parent") << "POST"_ba << u"/admin/support/release-assume"_s << QJsonValue()
                                           << u"parent"_s << 403 << u"rest_forbidden"_s;
    }
    // Runs once for each row above, with init() before each, so a row that stores something, such
    // as a consent or a push registration, does not influence the next one.
    void routeChecks()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonValue, body);
        QFETCH(QString, who);
        QFETCH(int, status);
        QFETCH(QString, code);
        // "none" is translated here to an empty token, which keeps it apart from a role name
        // mistyped in a row.
        const BackendReply reply = backend.send(method, path, body, who == u"none"_s ? QString() : token(who));
        QCOMPARE(reply.status, status);
        // A successful reply is recognised by its success flag and a refused one by its code,
        // since two refusals can share a status: 400 covers both a missing and an invalid
        // parameter.
        if (code.isEmpty())
            QCOMPARE(reply.json().value(u"success"_s), QJsonValue(true));
        else
            QCOMPARE(reply.json().value(u"code"_s).toString(), code);
    }

    // Saving preferences adds to the stored ones instead of replacing them, and the reply carries
    // the merged result, which is what this test reads.
    void pushPreferencesAreMerged()
    {
        const auto set = [this](const QJsonObject &preferences) {
            return backend
                .send("POST", u"/push/preferences"_s, QJsonObject{{u"preferences"_s, preferences}}, token(u"parent"_s))
                .json()
                .value(u"preferences"_s)
                .toObject();
        };
        set({{u"push_enabled"_s, false}});
        // The second call names sms_enabled alone, yet the reply must hold both keys:
        // {push_enabled: false} followed by {sms_enabled: true} gives the two together.
        const QJsonObject both = set({{u"sms_enabled"_s, true}});
        // Compared as a QJsonValue and not through toBool(), because a lost key would read as
        // false with toBool() but is undefined here and fails the comparison.
        QCOMPARE(both.value(u"push_enabled"_s), QJsonValue(false));
        QCOMPARE(both.value(u"sms_enabled"_s), QJsonValue(true));
        // Each person has preferences of their own.
        QVERIFY(!backend
                     .send("POST", u"/push/preferences"_s, QJsonObject{{u"preferences"_s, QJsonObject()}},
                           token(u"owner"_s))
                     .json()
                     .value(u"preferences"_s)
                     .toObject()
                     .contains(u"push_enabled"_s));
    }

    // The steps build on each other and cannot be reordered: request, code, confirmation, then
    // cancellation. The refusals in between also prove that a failed attempt leaves the state as
    // it was, because the proper step after them still succeeds.
    void accountDeletionFlow()
    {
        const QString parent = token(u"parent"_s);
        QJsonObject status = get(u"/account/deletion/status"_s, u"parent"_s);
        QCOMPARE(status.value(u"active"_s), QJsonValue(false));
        const QJsonObject info = get(u"/account/deletion/info"_s, u"parent"_s);
        QCOMPARE(info.value(u"user_type"_s).toString(), u"parent"_s);
        // The number of days within which a confirmed deletion can be cancelled, as the client is
        // told. The confirmation below has to return a matching kind of deadline in
        // cancellable_until.
        QCOMPARE(info.value(u"cancel_window_days"_s).toInt(), 30);

        // A code before any request is refused.
        BackendReply reply =
            backend.send("POST", u"/account/deletion/confirm"_s, QJsonObject{{u"otp"_s, u"123456"_s}}, parent);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"no_deletion_request"_s);

        QCOMPARE(backend.send("POST", u"/account/deletion/request"_s, QJsonObject(), parent).status, 200);
        // Read after the request, for the phone of the "parent" role, because the code is
        // delivered to the phone and is not taken from the reply.
        const QString code = backend.otpFor(kSeedPeretzPhone);
        QVERIFY(!code.isEmpty());
        // Guarantees a code that differs from the real one: normally 000000, and 111111 in the
        // rare case that 000000 was the code issued.
        const QString wrong = code == u"000000"_s ? u"111111"_s : u"000000"_s;
        reply = backend.send("POST", u"/account/deletion/confirm"_s, QJsonObject{{u"otp"_s, wrong}}, parent);
        // One wrong code does not use up the request, since the right code is still accepted
        // further down.
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"invalid_otp"_s);
        // The sign-in code of the same phone is another code.
        QCOMPARE(backend
                     .send("POST", u"/auth/verify-otp"_s,
                           QJsonObject{{u"phone"_s, kSeedPeretzPhone}, {u"user_type"_s, u"parent"_s}, {u"otp"_s, code}})
                     .status,
                 400);

        // The same code that verify-otp has just refused is accepted here, so trying it at sign-in
        // did not consume it. The reason is sent along with the code.
        reply = backend.send("POST", u"/account/deletion/confirm"_s,
                             QJsonObject{{u"otp"_s, code}, {u"reason"_s, u"עוברים דירה"_s}}, parent);
        QCOMPARE(reply.status, 200);
        const QJsonObject confirmed = reply.json();
        QCOMPARE(confirmed.value(u"active"_s), QJsonValue(true));
        // toInt() gives 0 when the field is missing, so the check for a positive id covers both a
        // missing and a zero id.
        const int requestId = confirmed.value(u"request_id"_s).toInt();
        QVERIFY(requestId > 0);
        QVERIFY(!confirmed.value(u"cancellable_until"_s).toString().isEmpty());

        status = get(u"/account/deletion/status"_s, u"parent"_s);
        QCOMPARE(status.value(u"active"_s), QJsonValue(true));
        // The status route must name the same request that the confirmation returned, because a
        // client that restarts has just this route to learn the id it needs for cancelling.
        QCOMPARE(status.value(u"request_id"_s).toInt(), requestId);
        // Another person's status is their own; a second request waits for the first.
        QCOMPARE(get(u"/account/deletion/status"_s, u"owner"_s).value(u"active"_s), QJsonValue(false));
        // 409 tells that a request is already active, which differs from the 404 for a request
        // that the caller does not have.
        QCOMPARE(backend.send("POST", u"/account/deletion/request"_s, QJsonObject(), parent).status, 409);
        // Nobody else cancels it, nor does a wrong id.
        QCOMPARE(backend
                     .send("POST", u"/account/deletion/cancel"_s, QJsonObject{{u"request_id"_s, requestId}},
                           token(u"owner"_s))
                     .status,
                 404);
        // The right person with a wrong id gets the same 404 as the wrong person with the right id
        // above, so the answer does not reveal whether a request exists.
        QCOMPARE(
            backend.send("POST", u"/account/deletion/cancel"_s, QJsonObject{{u"request_id"_s, requestId + 1}}, parent)
                .status,
            404);

        // This cancellation uses the caller's own id and works after the two refused ones, which
        // shows that neither of them had touched the request.
        reply = backend.send("POST", u"/account/deletion/cancel"_s, QJsonObject{{u"request_id"_s, requestId}}, parent);
        QCOMPARE(reply.status, 200);
        QCOMPARE(get(u"/account/deletion/status"_s, u"parent"_s).value(u"active"_s), QJsonValue(false));
    }

    // Works on the single invitation that writeSeedWithInvitation adds. The refusals are tried
    // first because they need it pending: once it is accepted, another answer gets 409 whatever it
    // says.
    void invitations()
    {
        QJsonObject pending = get(u"/invitations/pending"_s, u"parent"_s);
        QCOMPARE(pending.value(u"count"_s).toInt(), 1);
        QCOMPARE(pending.value(u"invitations"_s).toArray().first().toObject().value(u"daycare_name"_s).toString(),
                 u"גן נובלה צפון"_s);
        // For a person without invitations the reply still has a count of 0 and an empty list.
        pending = get(u"/invitations/pending"_s, u"employee"_s);
        QCOMPARE(pending.value(u"count"_s).toInt(), 0);
        QCOMPARE(pending.value(u"invitations"_s).toArray().size(), 0);

        const QJsonObject accept{{u"resolution"_s, u"accept"_s}};
        // Invitation 1 exists but belongs to someone else, and the answer is the same 404 as for
        // id 7, which does not exist.
        QCOMPARE(backend.send("POST", u"/invitations/1/respond"_s, accept, token(u"employee"_s)).status, 404);
        QCOMPARE(backend.send("POST", u"/invitations/7/respond"_s, accept, token(u"parent"_s)).status, 404);
        // An unknown resolution is refused with 400 and the invitation stays pending, or the
        // acceptance that follows would fail.
        QCOMPARE(backend
                     .send("POST", u"/invitations/1/respond"_s, QJsonObject{{u"resolution"_s, u"maybe"_s}},
                           token(u"parent"_s))
                     .status,
                 400);
        const BackendReply reply = backend.send("POST", u"/invitations/1/respond"_s, accept, token(u"parent"_s));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"invitation"_s).toObject().value(u"status"_s).toString(), u"accepted"_s);
        QCOMPARE(get(u"/invitations/pending"_s, u"parent"_s).value(u"count"_s).toInt(), 0);
        // The person does own this invitation, so a repeated answer is a conflict, 409, and not a
        // 404.
        QCOMPARE(backend.send("POST", u"/invitations/1/respond"_s, accept, token(u"parent"_s)).status, 409);
    }

    // The chosen daycare belongs to the session: it survives a token refresh, does not spread to
    // other sessions of the same parent, and stays unchanged when a switch is refused.
    void parentSwitchesDaycare()
    {
        // Signs in separately because the whole session is needed, with its refresh token, and the
        // token map holds nothing but access tokens.
        const QJsonObject session = backend.signIn(kTwoDaycareParent, u"parent"_s);
        const QString parent = session.value(u"token"_s).toString();
        QCOMPARE(session.value(u"daycare_id"_s).toInt(), 1);

        QJsonObject listed = backend.send("GET", u"/auth/parent-daycares"_s, {}, parent).json();
        QCOMPARE(listed.value(u"success"_s), QJsonValue(true));
        const QJsonArray daycares = listed.value(u"daycares"_s).toArray();
        // The entries are checked by position below, so the order matters as well: daycare 1
        // first, then daycare 2, each with the children this parent has there.
        QCOMPARE(daycares.size(), 2);
        QCOMPARE(daycares.at(0).toObject().value(u"name"_s).toString(), u"גן נובלה הדגמה"_s);
        QCOMPARE(childNames(daycares.at(0).toObject().value(u"children"_s).toArray()), QStringList{u"נועה"_s});
        QCOMPARE(daycares.at(1).toObject().value(u"id"_s).toInt(), 2);
        QCOMPARE(childNames(daycares.at(1).toObject().value(u"children"_s).toArray()), QStringList{u"עומרי"_s});
        // A parent at one daycare sees just that one.
        QCOMPARE(get(u"/auth/parent-daycares"_s, u"parent"_s).value(u"daycares"_s).toArray().size(), 1);

        BackendReply reply = backend.send("POST", u"/auth/switch-daycare"_s, QJsonObject{{u"daycare_id"_s, 2}}, parent);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"success"_s), QJsonValue(true));
        QCOMPARE(reply.json().value(u"daycare_name"_s).toString(), u"גן נובלה צפון"_s);
        // The reply names the parent's id at the new daycare, which a client needs after the
        // switch.
        QCOMPARE(reply.json().value(u"parent_id"_s).toInt(), 12);

        // The same token now serves the chosen daycare, and so does the one a refresh gives.
        QCOMPARE(backend.send("GET", u"/daycare"_s, {}, parent)
                     .json()
                     .value(u"daycare"_s)
                     .toObject()
                     .value(u"name"_s)
                     .toString(),
                 u"גן נובלה צפון"_s);
        // Shows that the data follows the switch and not just the daycare's name: the child at
        // daycare 1 is no longer in the list.
        QCOMPARE(childNames(backend.send("GET", u"/children"_s, {}, parent).json().value(u"children"_s).toArray()),
                 QStringList{u"עומרי"_s});
        // The refresh token was issued at sign-in, before the switch, and still leads to daycare
        // 2. The choice is therefore not fixed in the tokens at the time they are issued.
        const QString renewed =
            backend
                .send("POST", u"/auth/refresh"_s, QJsonObject{{u"refresh_token"_s, session.value(u"refresh_token"_s)}})
                .json()
                .value(u"token"_s)
                .toString();
        QCOMPARE(backend.send("GET", u"/app/session-refresh"_s, {}, renewed).json().value(u"daycare_id"_s).toInt(), 2);
        // Another session of the same parent stays where it was.
        QCOMPARE(backend
                     .send("GET", u"/app/session-refresh"_s, {},
                           backend.signIn(kTwoDaycareParent, u"parent"_s).value(u"token"_s).toString())
                     .json()
                     .value(u"daycare_id"_s)
                     .toInt(),
                 1);

        // A daycare the parent is not registered at is refused.
        reply = backend.send("POST", u"/auth/switch-daycare"_s, QJsonObject{{u"daycare_id"_s, 2}}, token(u"parent"_s));
        // Daycare 2 exists, as the switch above proves, so the refusal is about this parent having
        // no link to it. The next checks make sure that the session then still stands at daycare
        // 1.
        QCOMPARE(reply.status, 403);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"daycare_not_linked"_s);
        QCOMPARE(get(u"/app/session-refresh"_s, u"parent"_s).value(u"daycare_id"_s).toInt(), 1);
    }

    // The "owner" of the seed is also a staff member and a parent. Each linked role comes with a
    // token of its own, and the test uses those tokens to check that an identity has its own
    // rights and not the owner's.
    void linkedRolesSwap()
    {
        const QJsonObject roles = get(u"/auth/linked-roles"_s, u"owner"_s);
        QCOMPARE(roles.value(u"primary"_s).toObject().value(u"user_type"_s).toString(), u"owner"_s);
        // The role that asks is listed as primary and left out of the also_ entries. The same rule
        // is checked from the parent's side further down.
        QVERIFY(!roles.contains(u"also_owner"_s));
        const QJsonObject staff = roles.value(u"also_employee"_s).toObject();
        QCOMPARE(staff.value(u"id"_s).toInt(), 4);
        QCOMPARE(staff.value(u"daycare_id"_s).toInt(), 1);
        QCOMPARE(staff.value(u"is_manager"_s), QJsonValue(true));
        const QJsonObject parent = roles.value(u"also_parent"_s).toObject();
        QCOMPARE(parent.value(u"id"_s).toInt(), 11);
        QCOMPARE(childNames(parent.value(u"children"_s).toArray()), QStringList{u"עלמה"_s});
        const QString staffToken = staff.value(u"token"_s).toString();
        const QString parentToken = parent.value(u"token"_s).toString();
        // Both tokens are used below, and an empty one would give 401 where the test looks for a
        // role's 403 or 200.
        QVERIFY(!staffToken.isEmpty() && !parentToken.isEmpty()
                && !staff.value(u"refresh_token"_s).toString().isEmpty());

        // The staff token acts as that staff member: not on the owner's routes.
        QCOMPARE(backend.send("GET", u"/app/session-refresh"_s, {}, staffToken).json().value(u"user_type"_s).toString(),
                 u"employee"_s);
        QCOMPARE(backend.send("GET", u"/owner/classes"_s, {}, staffToken).status, 403);
        // The 200 shows that the staff token is valid, so the 403 on the owner's route just before
        // is a matter of rights and not of a broken token.
        QCOMPARE(backend.send("GET", u"/children"_s, {}, staffToken).status, 200);
        // The parent token sees that parent's child only, and no staff or owner route.
        QCOMPARE(childNames(backend.send("GET", u"/children"_s, {}, parentToken).json().value(u"children"_s).toArray()),
                 QStringList{u"עלמה"_s});
        QCOMPARE(backend.send("GET", u"/owner/classes"_s, {}, parentToken).status, 403);
        // The body is empty, yet the answer is 403 and not 400: the role is refused before the
        // fields are looked at.
        QCOMPARE(backend.send("POST", u"/attendance/mark"_s, QJsonObject(), parentToken).status, 403);
        // From the parent identity the owner and the staff member are the linked ones.
        const QJsonObject fromParent = backend.send("GET", u"/auth/linked-roles"_s, {}, parentToken).json();
        // The owner entry names its daycare with store_id and store_name, while the staff entry
        // above uses daycare_id, so a client has to read the two differently.
        QCOMPARE(fromParent.value(u"also_owner"_s).toObject().value(u"store_id"_s).toInt(), 1);
        QCOMPARE(fromParent.value(u"also_owner"_s).toObject().value(u"store_name"_s).toString(), u"גן נובלה הדגמה"_s);
        QVERIFY(fromParent.contains(u"also_employee"_s));
        QVERIFY(!fromParent.contains(u"also_parent"_s));

        // A person with one role has no linked ones.
        const QJsonObject single = get(u"/auth/linked-roles"_s, u"parent"_s);
        QVERIFY(!single.contains(u"also_owner"_s) && !single.contains(u"also_employee"_s)
                && !single.contains(u"also_parent"_s));

        // Signing out ends the linked identities with the session.
        QCOMPARE(backend.send("POST", u"/auth/logout"_s, {}, token(u"owner"_s)).status, 200);
        QCOMPARE(backend.send("GET", u"/children"_s, {}, staffToken).status, 401);
    }

    // Free text is stored whole up to 2000 characters and a longer one is
    // refused, never cut, whichever route stores it; a home layout up to a
    // size fit for one.
    void storedTextsAreCapped()
    {
        // The letter takes two bytes in UTF-8, so the 2000 characters of longText are 4000 bytes.
        // A limit that counted bytes would refuse longText and be noticed here.
        const QString tooLong(3000, u'א');
        const QString longText(2000, u'א');
        // Checks the code besides the status, because 400 alone could also mean a missing or
        // invalid field.
        const auto refusedLong = [](const BackendReply &reply) {
            return reply.status == 400 && reply.json().value(u"code"_s).toString() == u"text_too_long"_s;
        };
        QVERIFY(
            refusedLong(backend.send("POST", u"/consent"_s, QJsonObject{{u"purpose"_s, tooLong}}, token(u"parent"_s))));
        // The long text sits inside the preferences object under a key of its own, so the limit
        // has to reach nested values and not just the top-level fields.
        QVERIFY(refusedLong(backend.send("POST", u"/push/preferences"_s,
                                         QJsonObject{{u"preferences"_s, QJsonObject{{u"note"_s, tooLong}}}},
                                         token(u"parent"_s))));
        // Title and classes are valid here, and the same request with 2000 characters is accepted
        // below, which leaves the length as the one difference.
        QVERIFY(refusedLong(backend.send(
            "POST", u"/owner/events"_s,
            QJsonObject{{u"title"_s, u"טיול"_s}, {u"description"_s, tooLong}, {u"class_ids"_s, QJsonArray{1, 2}}},
            token(u"owner"_s))));
        // Exactly at the limit, so 2000 is still allowed. This consent is the one read back from
        // the data file further down.
        QCOMPARE(backend.send("POST", u"/consent"_s, QJsonObject{{u"purpose"_s, longText}}, token(u"parent"_s)).status,
                 200);
        BackendReply reply =
            backend.send("POST", u"/push/preferences"_s,
                         QJsonObject{{u"preferences"_s, QJsonObject{{u"note"_s, longText}}}}, token(u"parent"_s));
        QCOMPARE(reply.json().value(u"preferences"_s).toObject().value(u"note"_s).toString().size(), 2000);
        reply = backend.send(
            "POST", u"/owner/events"_s,
            QJsonObject{{u"title"_s, u"טיול"_s}, {u"description"_s, longText}, {u"class_ids"_s, QJsonArray{1, 2}}},
            token(u"owner"_s));
        // Creating an event answers 201, unlike the consent route, which answers 200.
        QCOMPARE(reply.status, 201);
        const QJsonObject event = reply.json().value(u"event"_s).toObject();
        QCOMPARE(event.value(u"description"_s).toString().size(), 2000);
        QCOMPARE(event.value(u"title"_s).toString(), u"טיול"_s);
        // A field of another kind than it holds is refused, and nothing is stored.
        const qsizetype events = get(u"/owner/events"_s, u"owner"_s).value(u"events"_s).toArray().size();
        // One wrong type for each kind of field: an object as the title, an array as the location
        // and a string as the list of classes. The last two have a valid title, so the refusal has
        // to come from the other field.
        for (const QJsonObject &wrong : {QJsonObject{{u"title"_s, QJsonObject{{u"a"_s, 1}}}},
                                         QJsonObject{{u"title"_s, u"טיול"_s}, {u"location"_s, QJsonArray{u"x"_s}}},
                                         QJsonObject{{u"title"_s, u"טיול"_s}, {u"class_ids"_s, u"1"_s}}}) {
            reply = backend.send("POST", u"/owner/events"_s, wrong, token(u"owner"_s));
            QCOMPARE(reply.status, 400);
            QCOMPARE(reply.json().value(u"code"_s).toString(), u"rest_invalid_param"_s);
            QVERIFY(reply.json().value(u"message"_s).toString().startsWith(u"השדה "_s));
        }
        QCOMPARE(get(u"/owner/events"_s, u"owner"_s).value(u"events"_s).toArray().size(), events);

        // Declared outside the block because the value is needed after the connection is gone. The
        // block ends the life of the query and the database handle, which Qt requires before
        // removeDatabase is called.
        QString purpose;
        {
            // A connection name of its own keeps this apart from Qt's default connection and from
            // the names used by the other tests.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"consents"_s);
            db.setDatabaseName(backend.dataFile());
            QVERIFY(db.open());
            QSqlQuery query(db);
            // The document is stored as JSON text in one column. next() moves to the first row and
            // fails when there is none, so a consent that was never stored ends the test here.
            QVERIFY(query.exec(u"SELECT doc FROM documents WHERE collection = 'consents'"_s) && query.next());
            purpose =
                QJsonDocument::fromJson(query.value(0).toString().toUtf8()).object().value(u"purpose"_s).toString();
            db.close();
        }
        // Called after the block, when no QSqlDatabase or QSqlQuery refers to the connection any
        // more. Otherwise Qt warns that the connection is still in use and its queries stop
        // working.
        QSqlDatabase::removeDatabase(u"consents"_s);
        QCOMPARE(purpose.size(), 2000);

        QJsonArray nodes;
        // Each label has 1900 characters and so stays under the 2000 limit for a single text, but
        // 200 of them make 380,000 characters, about 760,000 bytes in UTF-8. The refusal must then
        // come from the size of the layout as a whole, with 413 and not 400.
        for (int i = 0; i < 200; ++i)
            nodes.append(QJsonObject{{u"id"_s, i}, {u"label_he"_s, QString(1900, u'ב')}});
        reply =
            backend.send("PUT", u"/owner/ui-layout"_s,
                         QJsonObject{{u"layout"_s, QJsonObject{{u"surfaces"_s, QJsonObject{{u"drawer"_s, nodes}}}}}},
                         token(u"owner"_s));
        QCOMPARE(reply.status, 413);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"layout_too_large"_s);
    }

    // A sign-in code is kept as a keyed hash: not the plain SHA-256 of its
    // six digits, and the same code of two people gives two hashes.
    void signInCodesAreKeptKeyed()
    {
        // A second backend with the demo options, which issue a known code; the shared one has
        // already handled sign-ins in init(). The table is therefore expected to hold just the two
        // codes requested here.
        LocalBackend demo(nuvela::test::demoBackendOptions());
        QVERIFY2(demo.isRunning(), qPrintable(demo.errorString()));
        // Two people are needed to compare hashes of the same code. Their roles differ, so the
        // user type has to be chosen to match the phone.
        for (const QString &phone : {u"0501234567"_s, u"0503456789"_s}) {
            const QString type = phone == u"0501234567"_s ? u"owner"_s : u"employee"_s;
            QCOMPARE(demo.send("POST", u"/auth/request-otp"_s, QJsonObject{{u"phone"_s, phone}, {u"user_type"_s, type}})
                         .status,
                     200);
        }
        QStringList hashes;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"codes"_s);
            db.setDatabaseName(demo.dataFile());
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(u"SELECT code_hash FROM otp_codes"_s));
            while (query.next())
                hashes.append(query.value(0).toString());
            db.close();
        }
        QSqlDatabase::removeDatabase(u"codes"_s);
        // One row for each of the two requests. It also protects the at(0) and at(1) below, which
        // would be out of range on a shorter list.
        QCOMPARE(hashes.size(), 2);
        // The unkeyed hash in lower-case hex, as anyone could compute it for a six-digit code by
        // trying the million possibilities.
        const QString plain =
            QString::fromLatin1(QCryptographicHash::hash("123456", QCryptographicHash::Sha256).toHex());
        QVERIFY(!hashes.contains(plain));
        // Both people were given the same code, so different hashes mean that more than the code
        // goes into the hash.
        QVERIFY(hashes.at(0) != hashes.at(1));
        // Confirms that the code hashed above really is the one issued to the owner. Without this,
        // the comparison with the plain hash would prove nothing.
        QCOMPARE(
            demo.send("POST", u"/auth/verify-otp"_s,
                      QJsonObject{{u"phone"_s, u"0501234567"_s}, {u"user_type"_s, u"owner"_s}, {u"otp"_s, u"123456"_s}})
                .status,
            200);
    }

    // Follows the administrator from no access, through daycare 1 and daycare 2, back to no
    // access. The token stays the same throughout, so what it may do depends on the assumed
    // daycare that the backend keeps for it.
    void supportAdminActsForDaycare()
    {
        const QString admin = token(u"support_admin"_s);
        // Asks the backend anew on each call, so the state can be compared before and after a
        // step.
        const auto state = [&] {
            return get(u"/admin/support/assume-state"_s, u"support_admin"_s).value(u"assume"_s).toObject();
        };
        QCOMPARE(state().value(u"active"_s), QJsonValue(false));
        // The starting point for both routes is 403. The 200 they give later can then be put down
        // to the assumed daycare.
        QCOMPARE(backend.send("GET", u"/owner/classes"_s, {}, admin).status, 403);
        QCOMPARE(backend.send("POST", u"/panic"_s, QJsonObject(), admin).status, 403);

        const auto assume = [&](const QJsonObject &body) {
            return backend.send("POST", u"/admin/support/assume-daycare"_s, body, admin);
        };
        BackendReply reply = assume({{u"daycare_id"_s, 1}});
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"gdpr_ack_required"_s);
        // The acknowledgement has to be the JSON value true. The text "true" is refused like a
        // missing one.
        QCOMPARE(assume({{u"daycare_id"_s, 1}, {u"gdpr_ack"_s, u"true"_s}}).status, 400);
        // With the acknowledgement in place the daycare itself is looked up, and an unknown id
        // gives 404.
        QCOMPARE(assume({{u"daycare_id"_s, 99}, {u"gdpr_ack"_s, true}}).status, 404);
        // None of the three refused attempts may leave a daycare assumed, not even partly.
        QCOMPARE(state().value(u"active"_s), QJsonValue(false));

        reply = assume({{u"daycare_id"_s, 1}, {u"gdpr_ack"_s, true}});
        QCOMPARE(reply.status, 200);
        QCOMPARE(state().value(u"active"_s), QJsonValue(true));
        QCOMPARE(state().value(u"store_name"_s).toString(), u"גן נובלה הדגמה"_s);
        // The administrator's own token now passes the owner's routes of that daycare, and only those.
        reply = backend.send("GET", u"/owner/classes"_s, {}, admin);
        QCOMPARE(reply.status, 200);
        // The class list is that of daycare 1, which shows that the owner's route works on the
        // assumed daycare. The next check confirms it by the daycare's id.
        QCOMPARE(reply.json().value(u"classes"_s).toArray().size(), 4);
        QCOMPARE(
            backend.send("GET", u"/daycare"_s, {}, admin).json().value(u"daycare"_s).toObject().value(u"id"_s).toInt(),
            1);
        // Acting for a daycare does not make the administrator one of its staff or a person with
        // linked roles, so these two routes go on refusing.
        QCOMPARE(backend.send("POST", u"/attendance/qr-mark"_s, QJsonObject(), admin).status, 403);
        QCOMPARE(backend.send("GET", u"/auth/linked-roles"_s, {}, admin).status, 403);
        // Routes that name the administrator act inside the daycare too: the emergency button.
        reply = backend.send("POST", u"/panic"_s, QJsonObject(), admin);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"ok"_s), QJsonValue(true));

        // Another daycare replaces the first.
        QCOMPARE(assume({{u"daycare_id"_s, 2}, {u"gdpr_ack"_s, true}}).status, 200);
        QCOMPARE(backend.send("GET", u"/owner/classes"_s, {}, admin)
                     .json()
                     .value(u"classes"_s)
                     .toArray()
                     .first()
                     .toObject()
                     .value(u"name"_s)
                     .toString(),
                 u"כיתת הרקפות"_s);

        // Afterwards the same token is back to the 403 it got at the start, on the owner's route
        // and on the emergency button alike.
        QCOMPARE(backend.send("POST", u"/admin/support/release-assume"_s, {}, admin).status, 200);
        QCOMPARE(state().value(u"active"_s), QJsonValue(false));
        QCOMPARE(backend.send("GET", u"/owner/classes"_s, {}, admin).status, 403);
        QCOMPARE(backend.send("POST", u"/panic"_s, QJsonObject(), admin).status, 403);
    }

    // Whether the account is active is checked on each request and not just at sign-in, so a token
    // issued earlier by init() stops working as soon as the account is turned off.
    void sessionRefreshOfInactiveAccount()
    {
        // The flag is the number 1 and not a boolean. toInt() on a JSON true would give 0 and fail
        // here.
        QCOMPARE(get(u"/app/session-refresh"_s, u"employee"_s).value(u"is_active"_s).toInt(), 1);
        {
            // The owner turns the staff member off (straight in the data file; no route here does it).
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"inactive"_s);
            db.setDatabaseName(backend.dataFile());
            QVERIFY(db.open());
            QSqlQuery query(db);
            // Takes the whole document first so that just one field is changed and the rest is
            // written back as it was. Employee 1 is the person behind the "employee" token.
            QVERIFY(query.exec(u"SELECT doc FROM documents WHERE collection = 'employees' AND id = 1"_s)
                    && query.next());
            QJsonObject doc = QJsonDocument::fromJson(query.value(0).toString().toUtf8()).object();
            doc.insert(u"is_active"_s, 0);
            QVERIFY(query.prepare(u"UPDATE documents SET doc = ? WHERE collection = 'employees' AND id = 1"_s));
            // Bound as a QString so that SQLite stores text. A QByteArray would be stored as a
            // blob, a different type from what the column held before.
            query.addBindValue(QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact)));
            QVERIFY(query.exec());
            // Closed before the request below, so that this second connection no longer holds the
            // data file the backend works with.
            db.close();
        }
        QSqlDatabase::removeDatabase(u"inactive"_s);
        // A person made inactive holds no session, even with a token issued before.
        const BackendReply reply = backend.send("GET", u"/app/session-refresh"_s, {}, token(u"employee"_s));
        // 401 and not 403: the session itself has ended. The account_inactive code lets a client
        // tell this from a missing token.
        QCOMPARE(reply.status, 401);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"account_inactive"_s);
    }

    // The client log: batches of up to 25 from every signed-in caller, read
    // back by each caller, who sees their own entries only, newest first.
    void clientLog()
    {
        const auto entry = [](const QString &level, const QString &message) {
            return QJsonObject{{u"level"_s, level},
                               {u"source"_s, u"auth"_s},
                               {u"message"_s, message},
                               {u"context"_s, QJsonObject{{u"screen"_s, u"LoginScreen"_s}}},
                               {u"created_at"_s, u"2026-12-17T08:00:00.000"_s}};
        };
        // The app and device fields are sent once for the batch, yet each stored entry gives them
        // back, as the device_model check below shows.
        const auto batch = [](const QJsonArray &entries) {
            return QJsonObject{{u"entries"_s, entries},           {u"app_version"_s, u"1.0.1+6"_s},
                               {u"device_type"_s, u"linux"_s},    {u"device_model"_s, u"test-pc"_s},
                               {u"os_version"_s, u"Test OS 1"_s}, {u"device_details"_s, QJsonObject{{u"cores"_s, 4}}}};
        };
        QJsonArray full;
        // Exactly 25 entries, the largest batch allowed, named "entry 0" to "entry 24". The last
        // one alone is an error, which the filter and order checks below depend on.
        for (int i = 0; i < 25; ++i)
            full.append(entry(i == 24 ? u"error"_s : u"info"_s, u"entry %1"_s.arg(i)));
        BackendReply reply = backend.send("POST", u"/app/logs"_s, batch(full), token(u"owner"_s));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"stored"_s).toInt(), 25);
        // Others upload too, and keep their entries to themselves.
        for (const QString &who : {u"parent"_s, u"employee"_s, u"tablet"_s}) {
            // The role's name serves as the message, so that reading the log back later shows
            // whose entry it is.
            QCOMPARE(backend.send("POST", u"/app/logs"_s, batch({entry(u"warn"_s, who)}), token(who)).status, 200);
        }

        // Refused whole: more than 25, none, an entry of the wrong shape, a context too large.
        QJsonArray tooMany = full;
        tooMany.append(entry(u"info"_s, u"26"_s));
        // Each text is cut to 2000 characters; 80 of them still make more than 64 KB.
        QJsonObject huge;
        // 80 values of 1000 characters make 80,000 bytes, more than the 65,536 of 64 KB. Each
        // value is under 2000 characters, so cutting single texts does not bring the context below
        // the limit.
        for (int i = 0; i < 80; ++i)
            huge.insert(u"k%1"_s.arg(i), QString(1000, u'x'));
        QJsonObject withHuge = entry(u"info"_s, u"huge"_s);
        withHuge.insert(u"context"_s, huge);
        // The third batch pairs a valid entry with the number 7. As the owner still has 25 entries
        // afterwards, the valid one was not stored either.
        for (const QJsonObject &bad : {batch(tooMany), batch({}), batch({entry(u"info"_s, u"ok"_s), 7}),
                                       batch({QJsonObject{{u"level"_s, 3}}}), batch({withHuge})}) {
            reply = backend.send("POST", u"/app/logs"_s, bad, token(u"owner"_s));
            QCOMPARE(reply.status, 400);
            QCOMPARE(reply.json().value(u"code"_s).toString(), u"rest_invalid_param"_s);
        }

        QJsonArray logs = get(u"/app/logs?limit=200"_s, u"owner"_s).value(u"logs"_s).toArray();
        QCOMPARE(logs.size(), 25);
        // The 25 entries share one created_at, so newest first cannot rest on that time alone: the
        // entry sent last in the batch has to come out first.
        QCOMPARE(logs.first()[u"message"_s].toString(), u"entry 24"_s);
        QCOMPARE(logs.first()[u"level"_s].toString(), u"error"_s);
        QCOMPARE(logs.first()[u"created_at"_s].toString(), u"2026-12-17T08:00:00.000"_s);
        QCOMPARE(logs.first()[u"device_model"_s].toString(), u"test-pc"_s);
        QCOMPARE(logs.first()[u"context"_s][u"screen"_s].toString(), u"LoginScreen"_s);
        QCOMPARE(get(u"/app/logs?level=error"_s, u"owner"_s).value(u"logs"_s).toArray().size(), 1);
        // The search matches part of a message: "entry 1" itself and "entry 10" to "entry 19",
        // which is 1 + 10 = 11.
        QCOMPARE(get(u"/app/logs?q=entry%201"_s, u"owner"_s).value(u"logs"_s).toArray().size(), 11);
        QCOMPARE(get(u"/app/logs?limit=3"_s, u"owner"_s).value(u"logs"_s).toArray().size(), 3);
        // A limit of 200 is accepted above, while 500 is refused with 400 and not quietly lowered.
        QCOMPARE(backend.send("GET", u"/app/logs?limit=500"_s, {}, token(u"owner"_s)).status, 400);
        // Another owner sees none of them; the other roles read their own.
        const QString north = backend.signIn(u"0505678901"_s, u"owner"_s).value(u"token"_s).toString();
        QVERIFY(!north.isEmpty());
        QCOMPARE(backend.send("GET", u"/app/logs"_s, {}, north).json().value(u"logs"_s).toArray().size(), 0);
        for (const QString &who : {u"parent"_s, u"employee"_s, u"tablet"_s}) {
            logs = get(u"/app/logs"_s, who).value(u"logs"_s).toArray();
            QCOMPARE(logs.size(), 1);
            // Together with the size of 1 this proves that the 25 entries of the owner and those
            // of the other roles are kept out.
            QCOMPARE(logs.first()[u"message"_s].toString(), who);
        }
        // Support uploaded nothing and sees nothing, so this role has no view of other people's
        // entries either.
        QCOMPARE(get(u"/app/logs"_s, u"support_admin"_s).value(u"logs"_s).toArray().size(), 0);
        // Sent without a token: even a well-formed batch is refused from a caller who is not
        // signed in.
        QCOMPARE(backend.send("POST", u"/app/logs"_s, batch(full)).status, 401);

        // Secrets never reach the store: values under secret keys, at any depth, and bearer credentials.
        QJsonObject leaky = entry(u"error"_s, u"failed with Bearer abc.DEF-123 sent"_s);
        // Secrets in several forms: under a telling key at the top, one level deeper, inside an
        // ordinary note with "bearer" in lower case, and as a number instead of a text.
        leaky.insert(u"context"_s,
                     QJsonObject{{u"access_token"_s, u"abc"_s},
                                 {u"request"_s,
                                  QJsonObject{{u"Authorization"_s, u"Bearer abc"_s},
                                              {u"path"_s, u"/x"_s},
                                              {u"note"_s, u"bearer zzz"_s}}},
                                 {u"otp_code"_s, 123456}});
        QCOMPARE(backend.send("POST", u"/app/logs"_s, batch({leaky}), token(u"employee"_s)).status, 200);
        // The level filter matters, because the employee already has the "warn" entry from the
        // loop above. Their one error entry is the one just sent.
        const QJsonObject stored = get(u"/app/logs?level=error"_s, u"employee"_s).value(u"logs"_s)[0].toObject();
        QCOMPARE(stored[u"message"_s].toString(), u"failed with Bearer [הוסר] sent"_s);
        const QByteArray storedText = QJsonDocument(stored).toJson(QJsonDocument::Compact);
        // Searches the whole stored entry as text, so a secret that moved to another field is
        // found too. "abc" covers the message, the access token and the Authorization value, "zzz"
        // the note, and the digits the numeric code.
        QVERIFY(!storedText.contains("abc") && !storedText.contains("zzz") && !storedText.contains("123456"));
        // Removal must not go too far: the harmless path next to the Authorization key is kept.
        QCOMPARE(stored[u"context"_s][u"request"_s][u"path"_s].toString(), u"/x"_s);
    }

    // The version reply announces no build unless the backend is told one.
    void versionAnnouncesNoBuildByDefault()
    {
        // Sent without a token, so a client can ask for the version before anyone has signed in.
        const BackendReply reply = backend.send("GET", u"/app/version"_s);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"success"_s), QJsonValue(true));
        QCOMPARE(reply.json().value(u"latest_build"_s).toInteger(), 0);
    }
};

// The moc include has to follow the class: a Q_OBJECT class defined in a .cpp file gets its
// meta-object code from there, and QtTest finds the test slots through that meta-object.
NUVELA_TEST_GUILESS_MAIN(TestSessionRoutes)
#include "tst_session_routes.moc"
