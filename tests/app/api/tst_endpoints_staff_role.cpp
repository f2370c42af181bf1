// Staff, tablet and role endpoints.

#include "services/api/staff_role_endpoints.h"

#include "services/shell/local_error_log.h"

#include "endpoint_table.h"
#include "support/test_main.h"

#include <QRegularExpression>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace endpoints_staff_role_test {

namespace {

using Api = StaffRoleEndpoints;
using Row = EndpointRow<Api>;

// The same bytes go into the selfie file on disk and into the expected form part, so the submit
// row can compare what was uploaded with what was written. Change them here only, never in one of
// the two places.
const QByteArray kSelfie = "\xff\xd8\xff\xe0 selfie";
// Expected when switchParentDaycare gets a reply that is not an object. getTabletEmployees answers
// the same kind of reply with kParseFailure, so the two texts are not interchangeable.
const QString kShapeError = u"Unexpected response shape"_s;

// Replies for getTabletEmployees and what must come of each. The list is handed over only if
// success is the JSON value true. Any other success gives an empty list and no error, while a
// wrong shape under a true success is a parse failure.
QList<Probe> tabletEmployeeProbes()
{
    const QJsonObject a{{u"id"_s, 1}, {u"first_name"_s, u"דנה"_s}};
    const QJsonObject b{{u"id"_s, 2}};
    // Undefined means the key is left out, so that a null employees and a missing one can be
    // tested as two separate cases.
    const auto reply = [](const QJsonValue &success, const QJsonValue &employees) {
        QJsonObject o{{u"success"_s, success}};
        if (!employees.isUndefined())
            o.insert(u"employees"_s, employees);
        return CannedReply::json(200, o);
    };
    // The number 1 and the text "true" do not count as success, although a loose conversion would
    // accept them. One bad element spoils the whole list: [a, 3] ends in an error, not in a list
    // holding just a. Null and absent employees both read as no staff.
    return {
        {"staff", reply(true, QJsonArray{a, b}), valueOf(QJsonArray{a, b})},
        {"success 1", reply(1, QJsonArray{a}), valueOf(QJsonArray())},
        {"success as text", reply(u"true"_s, QJsonArray{a}), valueOf(QJsonArray())},
        {"success false", reply(false, QJsonArray{a}), valueOf(QJsonArray())},
        {"no success", CannedReply::json(200, QJsonObject{{u"employees"_s, QJsonArray{a}}}), valueOf(QJsonArray())},
        {"employees null", reply(true, QJsonValue::Null), valueOf(QJsonArray())},
        {"employees absent", reply(true, QJsonValue::Undefined), valueOf(QJsonArray())},
        {"employees not a list", reply(true, QJsonObject{{u"0"_s, a}}), appError(kParseFailure)},
        {"element not an object", reply(true, QJsonArray{a, 3}), appError(kParseFailure)},
        {"list reply", CannedReply::json(200, QJsonArray{a}), appError(kParseFailure)},
        {"empty reply", CannedReply::empty(), appError(kParseFailure)},
    };
}

// The reply object must come back whole, with parent_id and daycare_name still in it. The same
// object wrapped in a list is refused, so the call does not unwrap a single element.
QList<Probe> switchDaycareProbes()
{
    const QJsonObject switched{{u"success"_s, true}, {u"parent_id"_s, 88}, {u"daycare_name"_s, u"גן אורן"_s}};
    return {
        {"object reply", CannedReply::json(200, switched), valueOf(switched)},
        {"list reply", CannedReply::json(200, QJsonArray{switched}), appError(kShapeError)},
        {"empty reply", CannedReply::empty(), appError(kShapeError)},
    };
}

// Builds one row for the key cleaning: typed is the key as passed to connectTablet, sent is the
// device_key expected in the body. For example "ab12-cd34 ef56" must arrive as "AB12CD34EF56", and
// a key of punctuation alone still goes out, as an empty text.
Row connecting(const char *name, const QString &typed, const QString &sent)
{
    return Row(name,
               [typed](Api &a) {
                   // connectTablet takes no token argument, unlike the other calls in this table,
                   // so the token has to be in the instance before the call starts.
                   a.setAuthToken(kTestToken);
                   return a.connectTablet(typed);
               })
        .post(u"/tablet/connect"_s)
        .json(QJsonObject{{u"device_key"_s, sent}});
}

// Built anew for the row names and again for each run, so both callers must pass the same
// arguments. The expected upload name contains nowMs, which holds only as long as the fixture's
// clock shows that same time when hardenedSubmit stamps the file.
QList<Row> rows(const QString &selfie, qint64 nowMs)
{
    const QString t = kTestToken;
    // The null note is there on purpose: the expected body is this same object, so a null from the
    // caller must be sent as null and not dropped.
    const QJsonObject entry{{u"date"_s, u"2026-12-15"_s},
                            {u"text"_s, u"יום רגוע"_s},
                            {u"child_ids"_s, QJsonArray{4, 5}},
                            {u"note"_s, QJsonValue::Null}};
    const QJsonObject list{{u"items"_s, QJsonArray{QJsonObject{{u"name"_s, u"חלב"_s}, {u"done"_s, false}}}}};
    // The lambdas copy what they use, since they run after this function has returned. Mind the
    // argument order of hardenedVerifyOtp: the email code comes before the push code, so 111222
    // leaves as otp_email and 333444 as otp_push. A missing selfie file must end the submit before
    // any request is sent.
    return {
        Row("hardenedRequestOtp with location and person",
            [=](Api &a) {
                // Accuracy comes before the coordinates in the argument list: 12.5 must arrive as
                // gps_accuracy, 32.0853 as gps_lat and 34.7818 as gps_lng. Swapping them would
                // still compile, so the distinct values are what catches it.
                return a.hardenedRequestOtp(t, u"clock_in"_s, u"gps_out_of_range"_s, 12.5, 32.0853, 34.7818, 61,
                                            u"employee"_s);
            })
            .post(u"/attendance/hardened/request-otp"_s)
            .json(QJsonObject{{u"action"_s, u"clock_in"_s},
                              {u"fail_reason"_s, u"gps_out_of_range"_s},
                              {u"gps_lat"_s, 32.0853},
                              {u"gps_lng"_s, 34.7818},
                              {u"gps_accuracy"_s, 12.5},
                              {u"person_type"_s, u"employee"_s},
                              {u"person_id"_s, 61}})
            .reads(ReplyRule::objectPassOn),
        Row("hardenedRequestOtp without location or person",
            [=](Api &a) {
                // Values that are none must be missing from the body, not sent as null. The person
                // type is still sent when there is no person id.
                return a.hardenedRequestOtp(t, u"clock_out"_s, u"gps_disabled"_s, none, none, none, none,
                                            u"employee"_s);
            })
            .post(u"/attendance/hardened/request-otp"_s)
            .json(QJsonObject{{u"action"_s, u"clock_out"_s},
                              {u"fail_reason"_s, u"gps_disabled"_s},
                              {u"person_type"_s, u"employee"_s}})
            .reads(ReplyRule::objectPassOn),
        Row("hardenedConsent", [=](Api &a) { return a.hardenedConsent(t); })
            .post(u"/attendance/hardened/consent"_s)
            .json(QJsonObject{{u"consent"_s, true}})
            .reads(ReplyRule::objectPassOn),
        Row("hardenedVerifyOtp", [=](Api &a) { return a.hardenedVerifyOtp(t, 905, u"111222"_s, u"333444"_s); })
            .post(u"/attendance/hardened/verify-otp"_s)
            .json(QJsonObject{{u"attempt_id"_s, 905}, {u"otp_push"_s, u"333444"_s}, {u"otp_email"_s, u"111222"_s}})
            .reads(ReplyRule::objectPassOn),
        Row("hardenedSubmit sends the stamped selfie", [=](Api &a) { return a.hardenedSubmit(t, 905, selfie); })
            .post(u"/attendance/hardened/submit"_s)
            .form({{u"attempt_id"_s, none, "905"},
                   {u"photo"_s, u"hardened-"_s + QString::number(nowMs) + u".jpg"_s, kSelfie}})
            .reads(ReplyRule::objectPassOn)
            .waits(45'000),
        Row("hardenedSubmit of a missing selfie",
            [=](Api &a) { return a.hardenedSubmit(t, 905, missingFile(u"gone.jpg"_s)); })
            .sendsNothing(passedOn(u"gone.jpg"_s)),
        Row("employeeGetShabbatUpcoming asks for four weeks", [=](Api &a) { return a.employeeGetShabbatUpcoming(t); })
            .get(u"/employee/shabbat-parents/upcoming"_s, {{u"weeks"_s, u"4"_s}}),
        Row("postEmployeeStaffWorklog sends the caller's map",
            [=](Api &a) { return a.postEmployeeStaffWorklog(t, entry); })
            .post(u"/employee/staff-worklog"_s)
            .json(entry)
            .reads(ReplyRule::lenient),
        Row("getEmployeeWorklogChildren", [=](Api &a) { return a.getEmployeeWorklogChildren(t); })
            .get(u"/employee/worklog-children"_s),
        Row("employeeMarkChildReceived", [=](Api &a) { return a.employeeMarkChildReceived(t, 17); })
            .post(u"/employee/children/17/mark-received"_s)
            .reads(ReplyRule::objectPassOn),
        Row("employeeAcknowledgeOnTheWay", [=](Api &a) { return a.employeeAcknowledgeOnTheWay(t, 17); })
            .post(u"/employee/children/17/acknowledge-on-the-way"_s)
            .reads(ReplyRule::objectPassOn),
        Row("getEmployeeShoppingList", [=](Api &a) { return a.getEmployeeShoppingList(t); })
            .get(u"/employee/shopping-list"_s)
            .reads(ReplyRule::lenient),
        Row("putEmployeeShoppingList sends the caller's map",
            [=](Api &a) { return a.putEmployeeShoppingList(t, list); })
            .put(u"/employee/shopping-list"_s)
            .json(list)
            .reads(ReplyRule::lenient),
        Row("employeeGetUiLayout", [=](Api &a) { return a.employeeGetUiLayout(t); }).get(u"/employee/ui-layout"_s),
        Row("getTabletEmployees", [=](Api &a) { return a.getTabletEmployees(t); })
            .get(u"/tablet/employees"_s)
            .reads(tabletEmployeeProbes()),
        Row("switchParentDaycare", [=](Api &a) { return a.switchParentDaycare(t, 12); })
            .post(u"/auth/switch-daycare"_s)
            .json(QJsonObject{{u"daycare_id"_s, 12}})
            .reads(switchDaycareProbes()),
        // The cleaned key goes out as it is. The call sets no token of its
        // own: it sends the one the instance holds.
        connecting("lower case with dash and space", u"ab12-cd34 ef56"_s, u"AB12CD34EF56"_s),
        connecting("punctuation only", u"--- !! ."_s, QString()),
        connecting("other scripts and digits", u"אב7ж٣１x"_s, u"7X"_s),
        connecting("already clean", u"K9Q2"_s, u"K9Q2"_s),
    };
}

// Turns the typed result into JSON, so that it can go through the same outcome helpers as the
// other calls. No result becomes {"absent": true}, while a result with neither role would become
// {"roles": {}}, which keeps the two apart. The task holds a reference to api, so the caller's
// instance must live until it has finished.
QCoro::Task<QJsonObject> linkedRolesOutcome(Api &api)
{
    const std::optional<LinkedRoles> roles = co_await api.getLinkedRoles(kTestToken);
    if (!roles)
        co_return QJsonObject{{u"absent"_s, true}};
    // What was read, in short.
    QJsonObject read;
    // The employee is reduced to the id and the parent to the number of children. A parent without
    // children therefore shows as 0, and a missing parent as a missing key.
    if (roles->alsoEmployee)
        read.insert(u"employee"_s, roles->alsoEmployee->id);
    if (roles->alsoParent)
        read.insert(u"parent_children"_s, roles->alsoParent->children.size());
    co_return QJsonObject{{u"roles"_s, read}};
}

} // namespace

class TstEndpointsStaffRole : public QObject {
    Q_OBJECT

    ApiTestFixture fx;
    // Must stay declared below fx: members are initialised in order of declaration, and this one
    // writes its file through the fixture.
    QString m_selfie = fx.writeFile(u"camera/selfie.jpg"_s, kSelfie);

private Q_SLOTS:
    void table_data() { addRows(rows(m_selfie, fx.clock.nowMs())); }
    void table() { runRow(fx, rows(m_selfie, fx.clock.nowMs())); }

    // Covers the case the table cannot, as its connecting rows all set a token first.
    void connectTabletWithoutTokenSendsNoAuthorization()
    {
        Api api;
        // The fixture is shared by the tests of this class, so old requests are cleared to make
        // the count below belong to this call alone.
        fx.server.clearRequests();
        fx.server.enqueue(CannedReply::json(200, QJsonObject{{u"token"_s, u"tablet-token"_s}}));
        const CallOutcome got = outcomeOf(api.connectTablet(u"abc-123"_s));
        QCOMPARE(int(got.kind), int(CallOutcome::Kind::value));
        QCOMPARE(fx.server.count(), 1);
        QVERIFY(!fx.server.last().hasHeader("Authorization"));
        // The reply carried a token, yet the call must not store it in the instance. Taking it
        // over is left to whoever called.
        QVERIFY(!api.authToken());
    }

    void linkedRoles_data()
    {
        QTest::addColumn<CannedReply>("reply");
        QTest::addColumn<QJsonObject>("expected");
        QTest::addColumn<QString>("logLine"); // a pattern, or empty for none

        const QJsonObject roles{{u"also_parent"_s, QJsonObject{{u"id"_s, 9}, {u"children"_s, QJsonArray()}}}};
        const QJsonObject absent{{u"absent"_s, true}};
        QTest::newRow("object") << CannedReply::json(200, roles)
                                << QJsonObject{{u"roles"_s, QJsonObject{{u"parent_children"_s, 0}}}} << QString();
        // Written as raw text because a QJsonObject would write 12.0 out as 12 and the case would
        // be lost.
        QTest::newRow("staff id as a real")
            << CannedReply::text(200, R"({"also_employee":{"id":12.0,"token":"t"}})", "application/json")
            << QJsonObject{{u"roles"_s, QJsonObject{{u"employee"_s, 12}}}} << QString();
        // An id given as text is not converted. The whole result is then absent, and the debug
        // line speaks of a parse error instead of a failure.
        QTest::newRow("staff id as digits in a text")
            << CannedReply::json(200, QJsonObject{{u"also_employee"_s, QJsonObject{{u"id"_s, u"12"_s}}}}) << absent
            << u"^getLinkedRoles parse error: "_s;
        // A reply that is no object gives absent without the debug line that a malformed object
        // causes.
        QTest::newRow("list reply") << CannedReply::json(200, QJsonArray{roles}) << absent << QString();
        QTest::newRow("empty reply") << CannedReply::empty() << absent << QString();
        QTest::newRow("HTTP 500") << CannedReply::json(500, QJsonObject{{u"message"_s, u"boom"_s}}) << absent
                                  << u"^getLinkedRoles failed: "_s;
        QTest::newRow("coded refusal") << CannedReply::json(
            403, QJsonObject{{u"code"_s, u"forbidden"_s}, {u"message"_s, u"no"_s}})
                                       << absent << u"^getLinkedRoles failed: "_s;
    }

    // Never fails and leaves no local error log entry.
    void linkedRoles()
    {
        QFETCH(CannedReply, reply);
        QFETCH(QJsonObject, expected);
        QFETCH(QString, logLine);
        fx.clearLocalLog();
        Api api;
        fx.server.clearRequests();
        fx.server.enqueue(reply);
        // Has to be set up before the call. QtTest fails the test if an announced message never
        // comes, so this also proves that the line was logged.
        if (!logLine.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(logLine));
        const CallOutcome got = outcomeOf(linkedRolesOutcome(api));
        // One request even for HTTP 500: an answered error is not tried again, unlike the time-out
        // tested below.
        QCOMPARE(fx.server.count(), 1);
        QCOMPARE(fx.server.last().verb, QByteArray("GET"));
        QCOMPARE(fx.server.last().apiPath(), u"/auth/linked-roles"_s);
        QCOMPARE(fx.server.last().header("Authorization"), QByteArray("Bearer " + kTestToken.toUtf8()));
        QCOMPARE(int(got.kind), int(CallOutcome::Kind::value));
        QCOMPARE(got.value, QJsonValue(expected));
        QTest::qWait(20); // a local log entry would be written on a later pass
        QVERIFY(fx.localLog().isEmpty());
    }

    void linkedRolesTimeOut()
    {
        fx.clearLocalLog();
        Api api;
        fx.server.clearRequests();
        // One silent reply for each of the four tries, so that none of them finds the queue empty.
        fx.server.enqueue(CannedReply::neverAnswer(), 4);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^getLinkedRoles failed: "_s));
        // No reply will ever end this call, so it is started without waiting and finished with the
        // help of the fixture's clock. Running out of tries still gives absent and no error.
        const CallOutcome got = finishWithClock(outcomeAsync(linkedRolesOutcome(api)), fx.clock, fx.server);
        QCOMPARE(int(got.kind), int(CallOutcome::Kind::value));
        QCOMPARE(got.value, QJsonValue(QJsonObject{{u"absent"_s, true}}));
        QCOMPARE(fx.server.count(), 4); // the first try and three retries
        QTest::qWait(20);
        QVERIFY(fx.localLog().isEmpty());
    }
};

NUVELA_TEST_GUILESS_MAIN(TstEndpointsStaffRole)
} // namespace endpoints_staff_role_test
#include "tst_endpoints_staff_role.moc"
