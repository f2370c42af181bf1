// The owner's operations endpoints.

#include "services/api/owner_operations_endpoints.h"

#include "family_table.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

using Api = OwnerOperationsEndpoints;
using Query = QList<QPair<QString, QString>>;

const std::nullopt_t none = std::nullopt;

QList<Probe> tabletProbes()
{
    QList<Probe> probes = listProbes(u"tablets"_s, true);
    for (Probe &p : probes)
        if (QByteArray(p.what) == "reply not an object")
            p.expect = appError(kCommunicationFailure); // typed request
    probes.append({"no body", CannedReply::empty(), valueOf(QJsonArray())});
    return probes;
}

QList<FamilyCase<Api>> cases()
{
    const QString t = kTestToken;
    const QJsonObject map{{u"birthday_reminders"_s, true}, {u"note"_s, QJsonValue::Null}};
    const ReplyRule passOn = ReplyRule::objectPassOn;
    const QJsonObject permissions{{u"can_mark_children"_s, true}, {u"can_mark_employees"_s, true},
                                  {u"can_access_settings"_s, false}};
    return {
        row<Api>("ownerUpdateSettings", invoking<Api>([=](Api &a) { return a.ownerUpdateSettings(t, map); }), "PUT",
                 u"/owner/settings"_s, {}, map),
        row<Api>("ownerGetGmailStatus", invoking<Api>([=](Api &a) { return a.ownerGetGmailStatus(t); }), "GET",
                 u"/gmail/status"_s, {}, none, ReplyRule::logo),
        row<Api>("ownerGetGmailAuthUrl", invoking<Api>([=](Api &a) { return a.ownerGetGmailAuthUrl(t); }), "GET",
                 u"/gmail/auth"_s, {}, none, ReplyRule::logo),
        row<Api>("ownerGmailExchangeAppCode",
                 invoking<Api>([=](Api &a) { return a.ownerGmailExchangeAppCode(t, u"4/0Aab"_s); }), "POST",
                 u"/gmail/exchange-app-code"_s, {}, QJsonObject{{u"server_auth_code"_s, u"4/0Aab"_s}},
                 ReplyRule::logo),
        row<Api>("ownerGetNotificationsHistory",
                 invoking<Api>([=](Api &a) { return a.ownerGetNotificationsHistory(t); }), "GET",
                 u"/owner/notifications/history"_s, Query{{u"limit"_s, u"50"_s}}),
        row<Api>("ownerSendNotification", invoking<Api>([=](Api &a) { return a.ownerSendNotification(t, map); }),
                 "POST", u"/owner/notifications/send"_s, {}, map),
        row<Api>("getOwnerBellSound", invoking<Api>([=](Api &a) { return a.getOwnerBellSound(t); }), "GET",
                 u"/owner/bell-sound"_s, {}, none, passOn),
        row<Api>("updateOwnerBellSound without an address",
                 invoking<Api>([=](Api &a) { return a.updateOwnerBellSound(t, u"פעמון"_s, none); }), "PUT",
                 u"/owner/bell-sound"_s, {},
                 ordered({{u"bell_sound_url"_s, QJsonValue::Null}, {u"bell_sound_name"_s, u"פעמון"_s}}), passOn),
        row<Api>("updateOwnerBellSound with both",
                 invoking<Api>([=](Api &a) { return a.updateOwnerBellSound(t, u"פעמון"_s, u"https://x/b.mp3"_s); }),
                 "PUT", u"/owner/bell-sound"_s, {},
                 ordered({{u"bell_sound_url"_s, u"https://x/b.mp3"_s}, {u"bell_sound_name"_s, u"פעמון"_s}}), passOn),
        row<Api>("ownerPostUiLayoutReset", invoking<Api>([=](Api &a) { return a.ownerPostUiLayoutReset(t, map); }),
                 "POST", u"/owner/ui-layout/reset"_s, {}, map),
        row<Api>("ownerApprovePendingAttendance without a note",
                 invoking<Api>([=](Api &a) { return a.ownerApprovePendingAttendance(t, 70); }), "POST",
                 u"/owner/attendance/70/approve-pending"_s, {}, QJsonObject(), passOn),
        row<Api>("ownerApprovePendingAttendance with an empty note",
                 invoking<Api>([=](Api &a) { return a.ownerApprovePendingAttendance(t, 70, QString()); }), "POST",
                 u"/owner/attendance/70/approve-pending"_s, {}, QJsonObject(), passOn),
        row<Api>("ownerApprovePendingAttendance with blanks",
                 invoking<Api>([=](Api &a) { return a.ownerApprovePendingAttendance(t, 70, u"  "_s); }), "POST",
                 u"/owner/attendance/70/approve-pending"_s, {}, QJsonObject{{u"note"_s, u"  "_s}}, passOn),
        row<Api>("ownerRejectPendingAttendance",
                 invoking<Api>([=](Api &a) { return a.ownerRejectPendingAttendance(t, 70, u"לא הגיע"_s); }), "POST",
                 u"/owner/attendance/70/reject-pending"_s, {}, QJsonObject{{u"note"_s, u"לא הגיע"_s}}, passOn),
        row<Api>("ownerListTablets", invoking<Api>([=](Api &a) { return a.ownerListTablets(t); }), "GET",
                 u"/owner/tablets"_s, {}, none, ReplyRule::custom, tabletProbes()),
        row<Api>("ownerCreateTablet for all classes",
                 invoking<Api>([=](Api &a) { return a.ownerCreateTablet(t, none, 3, u"all_classes"_s); }), "POST",
                 u"/owner/tablets"_s, {},
                 ordered({{u"tablet_type"_s, u"all_classes"_s}, {u"permissions"_s, permissions}}),
                 ReplyRule::lenient),
        row<Api>("ownerCreateTablet for a class, settings refused",
                 invoking<Api>([=](Api &a) {
                     return a.ownerCreateTablet(t, u"כניסה"_s, 3, u"class"_s,
                                                QJsonObject{{u"can_mark_children"_s, true},
                                                            {u"can_mark_employees"_s, true},
                                                            {u"can_access_settings"_s, true}});
                 }),
                 "POST", u"/owner/tablets"_s, {},
                 ordered({{u"device_name"_s, u"כניסה"_s}, {u"class_id"_s, 3}, {u"tablet_type"_s, u"class"_s},
                          {u"permissions"_s, permissions}}),
                 ReplyRule::lenient),
        row<Api>("ownerUpdateTablet bare",
                 invoking<Api>([=](Api &a) { return a.ownerUpdateTablet(t, 11, u"all_classes"_s, 3); }), "PUT",
                 u"/owner/tablets/11"_s, {}, QJsonObject{{u"tablet_type"_s, u"all_classes"_s}}, ReplyRule::lenient),
        row<Api>("ownerUpdateTablet for a class",
                 invoking<Api>([=](Api &a) { return a.ownerUpdateTablet(t, 11, u"class"_s, 3, u"כניסה"_s); }), "PUT",
                 u"/owner/tablets/11"_s, {},
                 ordered({{u"tablet_type"_s, u"class"_s}, {u"class_id"_s, 3}, {u"device_name"_s, u"כניסה"_s}}),
                 ReplyRule::lenient),
        row<Api>("ownerDeleteTablet", invokingVoid<Api>([=](Api &a) { return a.ownerDeleteTablet(t, 11); }),
                 "DELETE", u"/owner/tablets/11"_s, {}, none, ReplyRule::custom, nothingProbes()),
        row<Api>("ownerGetChannelPreferences",
                 invoking<Api>([=](Api &a) { return a.ownerGetChannelPreferences(t); }), "GET",
                 u"/owner/channel-preferences"_s, {}, none, ReplyRule::lenient),
        row<Api>("ownerGetMorningBoard", invoking<Api>([=](Api &a) { return a.ownerGetMorningBoard(t); }), "GET",
                 u"/owner/morning-board"_s),
        row<Api>("ownerGetSmartAlerts", invoking<Api>([=](Api &a) { return a.ownerGetSmartAlerts(t); }), "GET",
                 u"/owner/smart-alerts"_s),
        row<Api>("ownerDismissSmartAlert",
                 invoking<Api>([=](Api &a) { return a.ownerDismissSmartAlert(t, u"late-7"_s); }), "POST",
                 u"/owner/smart-alerts/late-7/dismiss"_s),
        row<Api>("listMySupportHelpRequests", invoking<Api>([=](Api &a) { return a.listMySupportHelpRequests(t); }),
                 "GET", u"/support/help-requests"_s),
        row<Api>("cancelMySupportHelpRequest",
                 invoking<Api>([=](Api &a) { return a.cancelMySupportHelpRequest(t, 12); }), "POST",
                 u"/support/help-requests/12/cancel"_s),
        row<Api>("createSupportHelpRequest trimmed",
                 invoking<Api>([=](Api &a) { return a.createSupportHelpRequest(t, u"  עזרה \n"_s); }), "POST",
                 u"/support/help-request"_s, {}, QJsonObject{{u"message"_s, u"עזרה"_s}}),
        row<Api>("createSupportHelpRequest blank",
                 invoking<Api>([=](Api &a) { return a.createSupportHelpRequest(t, u"   "_s); }), "POST",
                 u"/support/help-request"_s, {}, QJsonObject()),
    };
}

} // namespace

class TstEndpointsOwnerOperations : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;

private Q_SLOTS:
    FAMILY_TABLE_SLOTS(Api, cases())

    // An alert id from a reply stays one path segment.
    void alertIdIsOneSegment()
    {
        Api api;
        m_server.clearRequests();
        (void)outcomeOf(api.ownerDismissSmartAlert(kTestToken, u"../settings?x=1#"_s));
        QVERIFY2(m_server.last().rawPath.endsWith("/owner/smart-alerts/..%2Fsettings%3Fx%3D1%23/dismiss"),
                 m_server.last().rawPath.constData());
    }

    void gmailAuthAddressMustBeHttps()
    {
        Api api;
        m_server.enqueue(CannedReply::json(200, QJsonObject{{u"auth_url"_s, u"https://accounts.example/o"_s}}));
        QVERIFY(matches(outcomeOf(api.ownerGetGmailAuthUrl(kTestToken)),
                        valueOf(QJsonObject{{u"auth_url"_s, u"https://accounts.example/o"_s}})));
        m_server.enqueue(CannedReply::json(200, QJsonObject{{u"auth_url"_s, u"http://accounts.example/o"_s},
                                                            {u"success"_s, true}}));
        QVERIFY(matches(outcomeOf(api.ownerGetGmailAuthUrl(kTestToken)),
                        valueOf(QJsonObject{{u"success"_s, true}})));
    }

    void preWarmConnection()
    {
        Api api;
        m_server.clearRequests();
        const Outcome got = outcomeOfVoid(api.preWarmConnection());
        QVERIFY(got.kind == Outcome::Kind::value);
        const RecordedRequest &r = m_server.last();
        QCOMPARE(r.verb, QByteArray("GET"));
        QCOMPARE(r.apiPath(), u"/app/version"_s);
        QCOMPARE(r.header("Cache-Control"), QByteArray("no-cache"));
        QVERIFY(!r.hasHeader("Authorization"));
    }

    // An unanswered warm-up ends after 10 seconds, without an error.
    void preWarmGivesUpAfterTenSeconds()
    {
        FakeClock clock;
        auto api = std::make_unique<Api>();
        m_server.clearRequests();
        m_server.enqueue(CannedReply::neverAnswer());
        QCoro::Task<Outcome> pending = outcomeAsync([](QCoro::Task<> t) -> QCoro::Task<qint64> {
            co_await std::move(t);
            co_return 0;
        }(api->preWarmConnection()));
        QTRY_COMPARE(m_server.count(), 1);
        QTest::qWait(30);
        clock.advance(9'999);
        QTest::qWait(30);
        QVERIFY(!pending.isReady());
        clock.advance(1);
        QTRY_VERIFY(pending.isReady());
        QVERIFY(QCoro::waitFor(std::move(pending)).kind == Outcome::Kind::value);
        api.reset();
        clock.advance(5'000);
    }

    void preWarmFailureIsIgnored()
    {
        Api api;
        m_server.enqueue(CannedReply::json(400, QJsonObject{{u"code"_s, u"x"_s}}));
        QVERIFY(outcomeOfVoid(api.preWarmConnection()).kind == Outcome::Kind::value);
    }
};

QTEST_GUILESS_MAIN(TstEndpointsOwnerOperations)
#include "tst_endpoints_owner_operations.moc"
