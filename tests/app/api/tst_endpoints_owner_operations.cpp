// The owner's operations endpoints.

#include "services/api/owner_operations_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace endpoints_owner_operations_test {

namespace {

using Api = OwnerOperationsEndpoints;
using Row = EndpointRow<Api>;

// Takes the common probes for a list under `tablets` and adjusts them to this call: one
// expectation is replaced, and a reply without a body is added, which must give an empty list
// rather than an error.
QList<Probe> tabletProbes()
{
    QList<Probe> probes = listProbes(u"tablets"_s, true);
    // By reference, since the expectation is changed in place. The probe is found by its text,
    // compared as a QByteArray so that contents count and not pointers. If that text changes in
    // listProbes(), nothing matches here and the old expectation silently stays.
    for (Probe &p : probes)
        if (QByteArray(p.what) == "reply not an object")
            p.expect = appError(kCommunicationFailure); // typed request
    probes.append({"no body", CannedReply::empty(), valueOf(QJsonArray())});
    return probes;
}

// A free function, as no row needs the fixture or a file. It is called anew for registering and
// for running, so it must return the same list each time.
QList<Row> rows()
{
    const QString t = kTestToken;
    // Includes a null on purpose: the settings, notification and layout reset calls must send
    // `note` as null and not drop it, since they forward the caller's object as it is.
    const QJsonObject map{{u"birthday_reminders"_s, true}, {u"note"_s, QJsonValue::Null}};
    const ReplyRule passOn = ReplyRule::objectPassOn;
    // The permissions expected in both tablet creation rows. The first row passes none, so these
    // are also the defaults; the second asks for settings access and must still send false for it.
    const QJsonObject permissions{
        {u"can_mark_children"_s, true}, {u"can_mark_employees"_s, true}, {u"can_access_settings"_s, false}};
    // Empty input is handled differently from call to call. A bell sound without an address sends
    // an explicit null, not a missing key. An attendance note that is empty is left out, but two
    // blanks are sent unchanged, whereas a support message is trimmed and a blank one leaves an
    // empty object. For tablets, class 3 is passed even with "all_classes", and `class_id` must
    // then stay out of the body.
    return {
        Row("ownerUpdateSettings", [=](Api &a) { return a.ownerUpdateSettings(t, map); })
            .put(u"/owner/settings"_s)
            .json(map),
        Row("ownerGetGmailStatus", [=](Api &a) { return a.ownerGetGmailStatus(t); })
            .get(u"/gmail/status"_s)
            .reads(ReplyRule::logo),
        Row("ownerGetGmailAuthUrl", [=](Api &a) { return a.ownerGetGmailAuthUrl(t); })
            .get(u"/gmail/auth"_s)
            .reads(probesFor(ReplyRule::logo) + httpsProbes(u"auth_url"_s)),
        Row("ownerGmailExchangeAppCode", [=](Api &a) { return a.ownerGmailExchangeAppCode(t, u"4/0Aab"_s); })
            .post(u"/gmail/exchange-app-code"_s)
            .json(QJsonObject{{u"server_auth_code"_s, u"4/0Aab"_s}})
            .reads(ReplyRule::logo),
        Row("ownerGetNotificationsHistory", [=](Api &a) { return a.ownerGetNotificationsHistory(t); })
            .get(u"/owner/notifications/history"_s, {{u"limit"_s, u"50"_s}}),
        Row("ownerSendNotification", [=](Api &a) { return a.ownerSendNotification(t, map); })
            .post(u"/owner/notifications/send"_s)
            .json(map),
        Row("getOwnerBellSound", [=](Api &a) { return a.getOwnerBellSound(t); })
            .get(u"/owner/bell-sound"_s)
            .reads(passOn),
        Row("updateOwnerBellSound without an address",
            [=](Api &a) { return a.updateOwnerBellSound(t, u"פעמון"_s, none); })
            .put(u"/owner/bell-sound"_s)
            .json(ordered({{u"bell_sound_url"_s, QJsonValue::Null}, {u"bell_sound_name"_s, u"פעמון"_s}}))
            .reads(passOn),
        Row("updateOwnerBellSound with both",
            [=](Api &a) { return a.updateOwnerBellSound(t, u"פעמון"_s, u"https://x/b.mp3"_s); })
            .put(u"/owner/bell-sound"_s)
            .json(ordered({{u"bell_sound_url"_s, u"https://x/b.mp3"_s}, {u"bell_sound_name"_s, u"פעמון"_s}}))
            .reads(passOn),
        Row("ownerPostUiLayoutReset", [=](Api &a) { return a.ownerPostUiLayoutReset(t, map); })
            .post(u"/owner/ui-layout/reset"_s)
            .json(map),
        Row("ownerApprovePendingAttendance without a note",
            [=](Api &a) { return a.ownerApprovePendingAttendance(t, 70); })
            .post(u"/owner/attendance/70/approve-pending"_s)
            .json(QJsonObject())
            .reads(passOn),
        Row("ownerApprovePendingAttendance with an empty note",
            [=](Api &a) { return a.ownerApprovePendingAttendance(t, 70, QString()); })
            .post(u"/owner/attendance/70/approve-pending"_s)
            .json(QJsonObject())
            .reads(passOn),
        Row("ownerApprovePendingAttendance with blanks",
            [=](Api &a) { return a.ownerApprovePendingAttendance(t, 70, u"  "_s); })
            .post(u"/owner/attendance/70/approve-pending"_s)
            .json(QJsonObject{{u"note"_s, u"  "_s}})
            .reads(passOn),
        Row("ownerRejectPendingAttendance", [=](Api &a) { return a.ownerRejectPendingAttendance(t, 70, u"לא הגיע"_s); })
            .post(u"/owner/attendance/70/reject-pending"_s)
            .json(QJsonObject{{u"note"_s, u"לא הגיע"_s}})
            .reads(passOn),
        Row("ownerListTablets", [=](Api &a) { return a.ownerListTablets(t); })
            .get(u"/owner/tablets"_s)
            .reads(tabletProbes()),
        Row("ownerCreateTablet for all classes",
            [=](Api &a) { return a.ownerCreateTablet(t, none, 3, u"all_classes"_s); })
            .post(u"/owner/tablets"_s)
            .json(ordered({{u"tablet_type"_s, u"all_classes"_s}, {u"permissions"_s, permissions}}))
            .reads(ReplyRule::lenient),
        Row("ownerCreateTablet for a class, settings refused",
            [=](Api &a) {
                // Here the type is "class", so `class_id` 3 is sent, and so is the device name.
                // All three permissions are passed as true, yet the expected body has
                // `can_access_settings` false: the call overrules the caller on that one key and
                // keeps the other two.
                return a.ownerCreateTablet(t, u"כניסה"_s, 3, u"class"_s,
                                           QJsonObject{{u"can_mark_children"_s, true},
                                                       {u"can_mark_employees"_s, true},
                                                       {u"can_access_settings"_s, true}});
            })
            .post(u"/owner/tablets"_s)
            .json(ordered({{u"device_name"_s, u"כניסה"_s},
                           {u"class_id"_s, 3},
                           {u"tablet_type"_s, u"class"_s},
                           {u"permissions"_s, permissions}}))
            .reads(ReplyRule::lenient),
        Row("ownerUpdateTablet bare", [=](Api &a) { return a.ownerUpdateTablet(t, 11, u"all_classes"_s, 3); })
            .put(u"/owner/tablets/11"_s)
            .json(QJsonObject{{u"tablet_type"_s, u"all_classes"_s}})
            .reads(ReplyRule::lenient),
        Row("ownerUpdateTablet for a class",
            [=](Api &a) { return a.ownerUpdateTablet(t, 11, u"class"_s, 3, u"כניסה"_s); })
            .put(u"/owner/tablets/11"_s)
            .json(ordered({{u"tablet_type"_s, u"class"_s}, {u"class_id"_s, 3}, {u"device_name"_s, u"כניסה"_s}}))
            .reads(ReplyRule::lenient),
        Row("ownerDeleteTablet", [=](Api &a) { return a.ownerDeleteTablet(t, 11); })
            .del(u"/owner/tablets/11"_s)
            .reads(nothingProbes()),
        Row("ownerGetChannelPreferences", [=](Api &a) { return a.ownerGetChannelPreferences(t); })
            .get(u"/owner/channel-preferences"_s)
            .reads(ReplyRule::lenient),
        Row("ownerGetMorningBoard", [=](Api &a) { return a.ownerGetMorningBoard(t); }).get(u"/owner/morning-board"_s),
        Row("ownerGetSmartAlerts", [=](Api &a) { return a.ownerGetSmartAlerts(t); }).get(u"/owner/smart-alerts"_s),
        Row("ownerDismissSmartAlert", [=](Api &a) { return a.ownerDismissSmartAlert(t, u"late-7"_s); })
            .post(u"/owner/smart-alerts/late-7/dismiss"_s),
        Row("listMySupportHelpRequests", [=](Api &a) { return a.listMySupportHelpRequests(t); })
            .get(u"/support/help-requests"_s),
        Row("cancelMySupportHelpRequest", [=](Api &a) { return a.cancelMySupportHelpRequest(t, 12); })
            .post(u"/support/help-requests/12/cancel"_s),
        Row("createSupportHelpRequest trimmed", [=](Api &a) { return a.createSupportHelpRequest(t, u"  עזרה \n"_s); })
            .post(u"/support/help-request"_s)
            .json(QJsonObject{{u"message"_s, u"עזרה"_s}}),
        Row("createSupportHelpRequest blank", [=](Api &a) { return a.createSupportHelpRequest(t, u"   "_s); })
            .post(u"/support/help-request"_s)
            .json(QJsonObject()),
        // The warm-up asks for no one's data and ignores whatever comes back.
        Row("preWarmConnection", [](Api &a) { return a.preWarmConnection(); })
            .get(u"/app/version"_s)
            .withoutToken()
            .header("Cache-Control", "no-cache")
            .reads(nothingProbes())
            .whenRefused(completes()),
    };
}

} // namespace

// Runs the table and adds two cases it cannot express: the raw form of a path, and a request that
// stays unanswered until a timeout. All slots share one fixture, so the separate cases clear the
// recorded requests before they look at them.
class TstEndpointsOwnerOperations : public QObject {
    Q_OBJECT

    ApiTestFixture fx;

private Q_SLOTS:
    // Makes one Qt Test data row per entry, so a failure is reported under the name of the call
    // and its variant.
    void table_data() { addRows(rows()); }
    void table() { runRow(fx, rows()); }

    // An alert id from a reply stays one path segment.
    void alertIdIsOneSegment()
    {
        Api api;
        // Without this, last() could return a request left over from the table if the call sent
        // nothing.
        fx.server.clearRequests();
        (void)outcomeOf(api.ownerDismissSmartAlert(kTestToken, u"../settings?x=1#"_s));
        // Slash, question mark, equals sign and hash become %2F, %3F, %3D and %23, while the dots
        // stay. Left as they are, the slash would add a path segment and the question mark would
        // start a query, so the request would miss the dismiss address. The raw path is compared
        // because a decoded one would look the same either way, and endsWith leaves room for a
        // prefix before /owner.
        QVERIFY2(fx.server.last().rawPath.endsWith("/owner/smart-alerts/..%2Fsettings%3Fx%3D1%23/dismiss"),
                 fx.server.last().rawPath.constData());
    }

    // An unanswered warm-up ends after 10 seconds, without an error.
    void preWarmGivesUpAfterTenSeconds()
    {
        // A reference, so that advancing it moves the fixture's own clock; the ten seconds pass
        // without a real wait.
        FakeClock &clock = fx.clock;
        // Held by pointer so that the client can be destroyed in the middle of the test, before
        // the clock moves one last time.
        auto api = std::make_unique<Api>();
        fx.server.clearRequests();
        // Keeps the request open, which leaves the timeout as the way for the call to end.
        fx.server.enqueue(CannedReply::neverAnswer());
        // Kept in a variable instead of being waited for, because the test itself has to move the
        // clock while the call is pending. The client must outlive this task.
        QCoro::Task<CallOutcome> pending = outcomeAsync(api->preWarmConnection());
        // Waits until the request has reached the server, so the clock is not moved before the
        // call is really under way.
        QTRY_COMPARE(fx.server.count(), 1);
        QTest::qWait(30);
        // One millisecond short of the 10,000 allowed, to catch a limit that is too short.
        clock.advance(9'999);
        // Lets the event loop run, so that a call which had ended too early would be seen as
        // ready. Without the wait, the next check could pass merely because nothing had been
        // processed yet.
        QTest::qWait(30);
        QVERIFY(!pending.isReady());
        // 9,999 + 1 reaches exactly 10,000 ms. The call must end at the limit itself, not some
        // time after it.
        clock.advance(1);
        QTRY_VERIFY(pending.isReady());
        // The task is moved into finish() and must not be used afterwards. Expecting completes()
        // means that the timeout counts as a normal end, so callers of the warm-up have no error
        // to handle.
        QVERIFY(matches(finish(std::move(pending)), completes()));
        // Done after the task has finished, as a running call would still need its client.
        api.reset();
        // Moves time on with the client gone, so that a timer it had left behind would fire now.
        // No check follows; such a leftover would show in how the run itself behaves.
        clock.advance(5'000);
    }
};

// Needs the class name in scope, so it stays inside the outer namespace; the helpers above sit in
// an unnamed one, which keeps them local to this source.
NUVELA_TEST_GUILESS_MAIN(TstEndpointsOwnerOperations)
} // namespace endpoints_owner_operations_test
#include "tst_endpoints_owner_operations.moc"
