/*
 * Checks the calls behind the owner's home screen, settings, calendar and payments, one table row
 * per case. A row states the call, the expected method, path, query or body, and in places a reply
 * rule that differs from the row's default. The rows need no further state than the fixture and
 * one image file written through it, and there are no separate scenario tests: new cases belong in
 * rows().
 */
#include "services/api/owner_dashboard_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"
#include <QtTest>

using namespace nuvela;
using namespace nuvela::test;
using namespace Qt::Literals::StringLiterals;

namespace endpoints_owner_dashboard_test {

using Api = OwnerDashboardEndpoints;
using Row = EndpointRow<Api>;

// table_data() and table() both go through rows(), so a row added there is registered and run
// without further changes.
class TestEndpointsOwnerDashboard : public QObject {
    Q_OBJECT

    ApiTestFixture fx;
    // Has to follow fx, which it uses during construction. Both upload rows send this one file, so
    // they differ in the form field: `logo` for the daycare, `photo` for the profile, each with
    // the file name logo.png.
    QString m_image = fx.writeFile(u"logo.png"_s, "PNGDATA");

    // Const rather than static because it reads m_image. The upload lambdas hold copies of the
    // path and do not refer back to the test object.
    QList<Row> rows() const
    {
        const QString t = kTestToken;
        const QString image = m_image;
        // Given to the call and expected back as the body, so the layout must go through
        // untouched, including the order of its tiles.
        const QJsonObject layout{{u"tiles"_s, QJsonArray{u"attendance"_s, u"finance"_s}}};
        // Some calls take arguments in another order than the request shows. Pending attendance is
        // called with 2026-12-31 first and 2026-12-01 second, and must send the earlier date as
        // `start_date`. Payments take month, status, year, but `status` leads the query and is
        // missing when the argument is nullopt. The colour keeps its leading # and all eight
        // digits.
        return {
            // Home figures and pending attendance.
            Row("ownerGetDashboard", [=](Api &a) { return a.ownerGetDashboard(t); }).get(u"/owner/dashboard"_s),
            Row("ownerGetKpis", [=](Api &a) { return a.ownerGetKpis(t, u"month"_s); })
                .get(u"/owner/kpis"_s, {{u"period"_s, u"month"_s}}),
            Row("getOwnerInsights", [=](Api &a) { return a.getOwnerInsights(t, u"week"_s); })
                .get(u"/owner/insights"_s, {{u"period"_s, u"week"_s}})
                .reads(ReplyRule::anyToEmpty),
            Row("getWidgetSnapshot", [=](Api &a) { return a.getWidgetSnapshot(t); }).get(u"/owner/widget/snapshot"_s),
            Row("ownerGetPendingAttendance",
                [=](Api &a) { return a.ownerGetPendingAttendance(t, u"2026-12-31"_s, u"2026-12-01"_s); })
                .get(u"/owner/attendance/pending"_s,
                     {{u"start_date"_s, u"2026-12-01"_s}, {u"end_date"_s, u"2026-12-31"_s}})
                .reads(ReplyRule::objectPassOn),
            Row("ownerGetStaffingStatus", [=](Api &a) { return a.ownerGetStaffingStatus(t, u"2026-12-13"_s); })
                .get(u"/owner/staffing-status"_s, {{u"week"_s, u"2026-12-13"_s}})
                .reads(ReplyRule::objectPassOn),

            // Settings, logo, photo and layout.
            Row("ownerGetSettings", [=](Api &a) { return a.ownerGetSettings(t); }).get(u"/owner/settings"_s),
            Row("uploadDaycareLogo", [=](Api &a) { return a.uploadDaycareLogo(t, image); })
                .post(u"/owner/daycare/logo"_s)
                .form({{u"logo"_s, u"logo.png"_s, "PNGDATA"}})
                .reads(ReplyRule::logo),
            Row("uploadOwnerProfilePhoto", [=](Api &a) { return a.uploadOwnerProfilePhoto(t, image); })
                .post(u"/owner/profile/photo"_s)
                .form({{u"photo"_s, u"logo.png"_s, "PNGDATA"}}),
            Row("ownerGetUiLayout", [=](Api &a) { return a.ownerGetUiLayout(t); }).get(u"/owner/ui-layout"_s),
            Row("ownerPutUiLayout", [=](Api &a) { return a.ownerPutUiLayout(t, layout); })
                .put(u"/owner/ui-layout"_s)
                .json(layout),

            // Messages, events and calendar.
            Row("ownerGetMessages", [=](Api &a) { return a.ownerGetMessages(t); }).get(u"/owner/messages"_s),
            Row("ownerDeleteEvent", [=](Api &a) { return a.ownerDeleteEvent(t, 31); }).del(u"/owner/events/31"_s),
            Row("getOwnerCalendarEvents", [=](Api &a) { return a.getOwnerCalendarEvents(t, 2, 2027); })
                .get(u"/owner/calendar/events"_s, {{u"month"_s, u"2"_s}, {u"year"_s, u"2027"_s}}),

            // Payments, packages and finance categories.
            Row("ownerGetPayments without status",
                [=](Api &a) { return a.ownerGetPayments(t, 11, std::nullopt, 2026); })
                .get(u"/owner/payments"_s, {{u"month"_s, u"11"_s}, {u"year"_s, u"2026"_s}}),
            Row("ownerGetPayments with status", [=](Api &a) { return a.ownerGetPayments(t, 11, u"paid"_s, 2026); })
                .get(u"/owner/payments"_s, {{u"status"_s, u"paid"_s}, {u"month"_s, u"11"_s}, {u"year"_s, u"2026"_s}}),
            Row("getPackagesBalance", [=](Api &a) { return a.getPackagesBalance(t); })
                .get(u"/owner/packages/balance"_s)
                .reads(ReplyRule::lenient),
            Row("ownerUpdateCategoryColor", [=](Api &a) { return a.ownerUpdateCategoryColor(t, 6, u"#FF7C9EB2"_s); })
                .post(u"/owner/categories/6/color"_s)
                .json(QJsonObject{{u"color"_s, u"#FF7C9EB2"_s}})
                .reads(ReplyRule::lenient),
        };
    }

private Q_SLOTS:
    void table_data() { addRows(rows()); }
    // Runs once per registered row and rebuilds the list each time, so the rows must not depend on
    // what an earlier one did.
    void table() { runRow(fx, rows()); }
};

NUVELA_TEST_GUILESS_MAIN(TestEndpointsOwnerDashboard)
} // namespace endpoints_owner_dashboard_test
#include "tst_endpoints_owner_dashboard.moc"
