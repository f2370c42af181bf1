// Support administration and assistant endpoints.

#include "services/api/admin_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace endpoints_admin_test {

namespace {

using Api = AdminEndpoints;
using Row = EndpointRow<Api>;

// Describes the support administration and assistant calls as a table: each row pairs a call with
// the request it must produce and, where stated, a rule for reading the reply. `table_data`
// registers the rows and `table` runs one against the fixture's server. Both build the table
// afresh through this function, so it must give the same names in the same order each time.
QList<Row> rows()
{
    // The lambdas copy this token and the context, because they are called after this function has
    // returned and its locals are gone.
    const QString t = kTestToken;
    // The null "extra" is there on purpose: the chat row expects the context to arrive nested and
    // unchanged, null included.
    const QJsonObject context{{u"screen"_s, u"journal"_s}, {u"class_id"_s, 4}, {u"extra"_s, QJsonValue::Null}};
    // Search texts are trimmed, but a blank one is treated in two ways: the daycare list drops "q"
    // and sends just the limit, while the user search still sends "q" with an empty value. The
    // broadcast call takes audience, message and title in that order, all of them texts, so
    // swapped arguments would compile; the expected body is what catches it. Release is a post
    // with no `json` expectation, unlike the assume call.
    return {
        Row("adminSupportAssumeState", [=](Api &a) { return a.adminSupportAssumeState(t); })
            .get(u"/admin/support/assume-state"_s),
        Row("adminSupportAssumeDaycare acknowledges privacy",
            [=](Api &a) { return a.adminSupportAssumeDaycare(t, 27); })
            .post(u"/admin/support/assume-daycare"_s)
            .json(QJsonObject{{u"daycare_id"_s, 27}, {u"gdpr_ack"_s, true}}),
        Row("adminSupportReleaseAssume has no body", [=](Api &a) { return a.adminSupportReleaseAssume(t); })
            .post(u"/admin/support/release-assume"_s),
        Row("adminListSupportDaycares without search", [=](Api &a) { return a.adminListSupportDaycares(t); })
            .get(u"/admin/support/daycares"_s, {{u"limit"_s, u"50"_s}}),
        Row("adminListSupportDaycares with a blank search",
            [=](Api &a) { return a.adminListSupportDaycares(t, u"  \t "_s); })
            .get(u"/admin/support/daycares"_s, {{u"limit"_s, u"50"_s}}),
        Row("adminListSupportDaycares with a padded word",
            [=](Api &a) { return a.adminListSupportDaycares(t, u"  גן שושנים "_s); })
            .get(u"/admin/support/daycares"_s, {{u"q"_s, u"גן שושנים"_s}, {u"limit"_s, u"50"_s}}),
        Row("adminListSupportHelpRequests", [=](Api &a) { return a.adminListSupportHelpRequests(t); })
            .get(u"/admin/support/help-requests"_s),
        Row("adminUpdateSupportHelpRequestStatus",
            [=](Api &a) { return a.adminUpdateSupportHelpRequestStatus(t, 311, u"resolved"_s); })
            .patch(u"/admin/support/help-requests/311/status"_s)
            .json(QJsonObject{{u"status"_s, u"resolved"_s}}),
        Row("adminListSupportAuditLog asks for 100", [=](Api &a) { return a.adminListSupportAuditLog(t); })
            .get(u"/admin/support/audit-log"_s, {{u"limit"_s, u"100"_s}}),
        Row("adminGetSystemStats", [=](Api &a) { return a.adminGetSystemStats(t); })
            .get(u"/admin/support/system-stats"_s),
        Row("adminSearchUser trims", [=](Api &a) { return a.adminSearchUser(t, u" 0501234567 "_s); })
            .get(u"/admin/support/search-user"_s, {{u"q"_s, u"0501234567"_s}}),
        Row("adminSearchUser sends an empty text", [=](Api &a) { return a.adminSearchUser(t, u"   "_s); })
            .get(u"/admin/support/search-user"_s, {{u"q"_s, QString()}}),
        Row("adminOrgBroadcast",
            [=](Api &a) { return a.adminOrgBroadcast(t, u"owners"_s, u"עדכון גרסה הלילה"_s, u"הודעת מערכת"_s); })
            .post(u"/admin/support/org-broadcast"_s)
            .json(QJsonObject{
                {u"title"_s, u"הודעת מערכת"_s}, {u"message"_s, u"עדכון גרסה הלילה"_s}, {u"audience"_s, u"owners"_s}})
            .reads(ReplyRule::logo),
        Row("aiChat", [=](Api &a) { return a.aiChat(t, context, u"סכם את היום"_s, u"daily_summary"_s); })
            .post(u"/ai/chat"_s)
            .json(
                QJsonObject{{u"tool"_s, u"daily_summary"_s}, {u"prompt"_s, u"סכם את היום"_s}, {u"context"_s, context}})
            .reads(ReplyRule::lenient),
    };
}

} // namespace

class TstEndpointsAdmin : public QObject {
    Q_OBJECT

    ApiTestFixture fx;

private Q_SLOTS:
    void table_data() { addRows(rows()); }
    // The fixture is a member and so is shared by the rows, while the table is rebuilt for each
    // run.
    void table() { runRow(fx, rows()); }
};

// The class is named without its namespace here, so this line has to stay inside
// `endpoints_admin_test`.
NUVELA_TEST_GUILESS_MAIN(TstEndpointsAdmin)
} // namespace endpoints_admin_test
#include "tst_endpoints_admin.moc"
