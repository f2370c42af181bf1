// Support administration and assistant endpoints.

#include "services/api/admin_endpoints.h"

#include "family_table.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

using Api = AdminEndpoints;

QList<FamilyCase<Api>> cases()
{
    const QString t = kTestToken;
    const QJsonObject context{{u"screen"_s, u"journal"_s}, {u"class_id"_s, 4}, {u"extra"_s, QJsonValue::Null}};
    const auto r = [](auto... args) { return row<Api>(args...); };
    return {
        r("adminSupportAssumeState", invoking<Api>([=](Api &a) { return a.adminSupportAssumeState(t); }), "GET",
          u"/admin/support/assume-state"_s),
        r("adminSupportAssumeDaycare acknowledges privacy",
          invoking<Api>([=](Api &a) { return a.adminSupportAssumeDaycare(t, 27); }), "POST",
          u"/admin/support/assume-daycare"_s, QueryList{},
          QJsonObject{{u"daycare_id"_s, 27}, {u"gdpr_ack"_s, true}}),
        r("adminSupportReleaseAssume has no body",
          invoking<Api>([=](Api &a) { return a.adminSupportReleaseAssume(t); }), "POST",
          u"/admin/support/release-assume"_s),
        r("adminListSupportDaycares without search",
          invoking<Api>([=](Api &a) { return a.adminListSupportDaycares(t); }), "GET", u"/admin/support/daycares"_s,
          QueryList{{u"limit"_s, u"50"_s}}),
        r("adminListSupportDaycares with a blank search",
          invoking<Api>([=](Api &a) { return a.adminListSupportDaycares(t, u"  \t "_s); }), "GET",
          u"/admin/support/daycares"_s, QueryList{{u"limit"_s, u"50"_s}}),
        r("adminListSupportDaycares with a padded word",
          invoking<Api>([=](Api &a) { return a.adminListSupportDaycares(t, u"  גן שושנים "_s); }), "GET",
          u"/admin/support/daycares"_s, QueryList{{u"q"_s, u"גן שושנים"_s}, {u"limit"_s, u"50"_s}}),
        r("adminListSupportHelpRequests", invoking<Api>([=](Api &a) { return a.adminListSupportHelpRequests(t); }),
          "GET", u"/admin/support/help-requests"_s),
        r("adminUpdateSupportHelpRequestStatus",
          invoking<Api>([=](Api &a) { return a.adminUpdateSupportHelpRequestStatus(t, 311, u"resolved"_s); }),
          "PATCH", u"/admin/support/help-requests/311/status"_s, QueryList{},
          QJsonObject{{u"status"_s, u"resolved"_s}}),
        r("adminListSupportAuditLog asks for 100",
          invoking<Api>([=](Api &a) { return a.adminListSupportAuditLog(t); }), "GET",
          u"/admin/support/audit-log"_s, QueryList{{u"limit"_s, u"100"_s}}),
        r("adminGetSystemStats", invoking<Api>([=](Api &a) { return a.adminGetSystemStats(t); }), "GET",
          u"/admin/support/system-stats"_s),
        r("adminSearchUser trims", invoking<Api>([=](Api &a) { return a.adminSearchUser(t, u" 0501234567 "_s); }),
          "GET", u"/admin/support/search-user"_s, QueryList{{u"q"_s, u"0501234567"_s}}),
        r("adminSearchUser sends an empty text",
          invoking<Api>([=](Api &a) { return a.adminSearchUser(t, u"   "_s); }), "GET",
          u"/admin/support/search-user"_s, QueryList{{u"q"_s, QString()}}),
        r("adminOrgBroadcast",
          invoking<Api>([=](Api &a) {
              return a.adminOrgBroadcast(t, u"owners"_s, u"עדכון גרסה הלילה"_s, u"הודעת מערכת"_s);
          }),
          "POST", u"/admin/support/org-broadcast"_s, QueryList{},
          QJsonObject{{u"title"_s, u"הודעת מערכת"_s}, {u"message"_s, u"עדכון גרסה הלילה"_s},
                      {u"audience"_s, u"owners"_s}},
          ReplyRule::logo),
        r("aiChat", invoking<Api>([=](Api &a) { return a.aiChat(t, context, u"סכם את היום"_s, u"daily_summary"_s); }),
          "POST", u"/ai/chat"_s, QueryList{},
          QJsonObject{{u"tool"_s, u"daily_summary"_s}, {u"prompt"_s, u"סכם את היום"_s}, {u"context"_s, context}},
          ReplyRule::lenient),
    };
}

} // namespace

class TstEndpointsAdmin : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;

private Q_SLOTS:
    FAMILY_TABLE_SLOTS(Api, cases())
};

QTEST_GUILESS_MAIN(TstEndpointsAdmin)
#include "tst_endpoints_admin.moc"
