#include "services/api/owner_dashboard_endpoints.h"

#include "owner_endpoint_cases.h"
#include <QtTest>

using namespace nuvela;
using namespace nuvela::test;
using namespace Qt::Literals::StringLiterals;

using Api = OwnerDashboardEndpoints;
using Case = EndpointCase<Api>;
using Query = QList<QPair<QString, QString>>;

class TestEndpointsOwnerDashboard : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;
    QString m_image = f.writeFile(u"logo.png"_s, "PNGDATA");

    QList<Case> cases() const
    {
        const QString t = kTestToken;
        const QString image = m_image;
        const QJsonObject layout{{u"tiles"_s, QJsonArray{u"attendance"_s, u"finance"_s}}};
        QList<Case> c;

        // Home figures and pending attendance.
        c.append({"ownerGetDashboard", invoking<Api>([=](Api &a) { return a.ownerGetDashboard(t); }), "GET",
                  u"/owner/dashboard"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerGetKpis", invoking<Api>([=](Api &a) { return a.ownerGetKpis(t, u"month"_s); }), "GET",
                  u"/owner/kpis"_s, Query{{u"period"_s, u"month"_s}}, {}, {}, ReplyRule::object});
        c.append({"getOwnerInsights", invoking<Api>([=](Api &a) { return a.getOwnerInsights(t, u"week"_s); }),
                  "GET", u"/owner/insights"_s, Query{{u"period"_s, u"week"_s}}, {}, {}, ReplyRule::anyToEmpty});
        c.append({"getWidgetSnapshot", invoking<Api>([=](Api &a) { return a.getWidgetSnapshot(t); }), "GET",
                  u"/owner/widget/snapshot"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerGetPendingAttendance",
                  invoking<Api>([=](Api &a) {
                      return a.ownerGetPendingAttendance(t, u"2026-12-31"_s, u"2026-12-01"_s);
                  }),
                  "GET", u"/owner/attendance/pending"_s,
                  Query{{u"start_date"_s, u"2026-12-01"_s}, {u"end_date"_s, u"2026-12-31"_s}}, {}, {},
                  ReplyRule::objectPassOn});
        c.append({"ownerGetStaffingStatus",
                  invoking<Api>([=](Api &a) { return a.ownerGetStaffingStatus(t, u"2026-12-13"_s); }), "GET",
                  u"/owner/staffing-status"_s, Query{{u"week"_s, u"2026-12-13"_s}}, {}, {}, ReplyRule::objectPassOn});

        // Settings, logo, photo and layout.
        c.append({"ownerGetSettings", invoking<Api>([=](Api &a) { return a.ownerGetSettings(t); }), "GET",
                  u"/owner/settings"_s, {}, {}, {}, ReplyRule::object});
        c.append({"uploadDaycareLogo", invoking<Api>([=](Api &a) { return a.uploadDaycareLogo(t, image); }), "POST",
                  u"/owner/daycare/logo"_s, {}, {}, QList<FormPart>{{u"logo"_s, u"logo.png"_s, "PNGDATA"}},
                  ReplyRule::logo});
        c.append({"uploadOwnerProfilePhoto",
                  invoking<Api>([=](Api &a) { return a.uploadOwnerProfilePhoto(t, image); }), "POST",
                  u"/owner/profile/photo"_s, {}, {}, QList<FormPart>{{u"photo"_s, u"logo.png"_s, "PNGDATA"}},
                  ReplyRule::object});
        c.append({"ownerGetUiLayout", invoking<Api>([=](Api &a) { return a.ownerGetUiLayout(t); }), "GET",
                  u"/owner/ui-layout"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerPutUiLayout", invoking<Api>([=](Api &a) { return a.ownerPutUiLayout(t, layout); }), "PUT",
                  u"/owner/ui-layout"_s, {}, QJsonValue(layout), {}, ReplyRule::object});

        // Messages, events and calendar.
        c.append({"ownerGetMessages", invoking<Api>([=](Api &a) { return a.ownerGetMessages(t); }), "GET",
                  u"/owner/messages"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerDeleteEvent", invoking<Api>([=](Api &a) { return a.ownerDeleteEvent(t, 31); }), "DELETE",
                  u"/owner/events/31"_s, {}, {}, {}, ReplyRule::object});
        c.append({"getOwnerCalendarEvents",
                  invoking<Api>([=](Api &a) { return a.getOwnerCalendarEvents(t, 2, 2027); }), "GET",
                  u"/owner/calendar/events"_s, Query{{u"month"_s, u"2"_s}, {u"year"_s, u"2027"_s}}, {}, {},
                  ReplyRule::object});

        // Payments, packages and finance categories.
        c.append({"ownerGetPayments without status",
                  invoking<Api>([=](Api &a) { return a.ownerGetPayments(t, 11, std::nullopt, 2026); }), "GET",
                  u"/owner/payments"_s, Query{{u"month"_s, u"11"_s}, {u"year"_s, u"2026"_s}}, {}, {},
                  ReplyRule::object});
        c.append({"ownerGetPayments with status",
                  invoking<Api>([=](Api &a) { return a.ownerGetPayments(t, 11, u"paid"_s, 2026); }), "GET",
                  u"/owner/payments"_s,
                  Query{{u"status"_s, u"paid"_s}, {u"month"_s, u"11"_s}, {u"year"_s, u"2026"_s}}, {}, {},
                  ReplyRule::object});
        c.append({"getPackagesBalance", invoking<Api>([=](Api &a) { return a.getPackagesBalance(t); }), "GET",
                  u"/owner/packages/balance"_s, {}, {}, {}, ReplyRule::lenient});
        c.append({"ownerUpdateCategoryColor",
                  invoking<Api>([=](Api &a) { return a.ownerUpdateCategoryColor(t, 6, u"#FF7C9EB2"_s); }), "POST",
                  u"/owner/categories/6/color"_s, {}, QJsonValue(QJsonObject{{u"color"_s, u"#FF7C9EB2"_s}}), {},
                  ReplyRule::lenient});
        return c;
    }

private Q_SLOTS:
    void endpoints_data() { addCaseRows(cases()); }
    void endpoints() { runCaseRow(m_server, cases()); }

    // The key figures are strict where the insights are not.
    void kpisFailOnAListWhereInsightsGiveEmpty()
    {
        Api api;
        m_server.enqueue(CannedReply::json(200, QJsonArray{QJsonObject{{u"a"_s, 1}}}));
        const Outcome kpis = outcomeOf(api.ownerGetKpis(kTestToken, u"month"_s));
        QCOMPARE(int(kpis.kind), int(Outcome::Kind::appError));
        QCOMPARE(kpis.message, kParseFailure);

        m_server.enqueue(CannedReply::json(200, QJsonArray{QJsonObject{{u"a"_s, 1}}}));
        const Outcome insights = outcomeOf(api.getOwnerInsights(kTestToken, u"month"_s));
        QCOMPARE(int(insights.kind), int(Outcome::Kind::value));
        QCOMPARE(insights.value, QJsonValue(QJsonObject()));
    }

    // A failed exchange is still an error for the insights.
    void insightsStillRaiseTransportFailures()
    {
        Api api;
        m_server.enqueue(CannedReply::text(500, "oops"));
        const Outcome got = outcomeOf(api.getOwnerInsights(kTestToken, u"month"_s));
        QCOMPARE(int(got.kind), int(Outcome::Kind::appError));
        QCOMPARE(got.message, kCommunicationFailure);
    }

    // An empty reply to the logo upload is reported as unreadable, not with
    // a text of its own.
    void logoUploadWithEmptyReplyIsTheParseFailure()
    {
        Api api;
        m_server.enqueue(CannedReply::empty());
        const Outcome got = outcomeOf(api.uploadDaycareLogo(kTestToken, m_image));
        QCOMPARE(int(got.kind), int(Outcome::Kind::appError));
        QCOMPARE(got.message, kParseFailure);
    }
};

QTEST_GUILESS_MAIN(TestEndpointsOwnerDashboard)
#include "tst_endpoints_owner_dashboard.moc"
