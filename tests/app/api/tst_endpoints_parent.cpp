// The parent's home-card endpoints.

#include "services/api/parent_endpoints.h"

#include "endpoint_family_checks.h"

#include <QtTest>


using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

using Api = ParentEndpoints;

QList<FamilyCase<Api>> cases()
{
    const auto r = [](auto... args) { return row<Api>(args...); };
    return {
        r("parentGetDailyReport", invoking<Api>([](Api &a) { return a.parentGetDailyReport(kTestToken, 21); }),
          "GET", u"/parent/children/21/daily-report"_s),
        r("parentMarkChildAtGate without body",
          invoking<Api>([](Api &a) { return a.parentMarkChildAtGate(kTestToken, 21); }),
          "POST", u"/parent/children/21/arrive-at-gate"_s, QueryList{}, std::nullopt, ReplyRule::objectPassOn),
        r("getParentMonthlyReport", invoking<Api>([](Api &a) { return a.getParentMonthlyReport(kTestToken, 21); }),
          "GET", u"/parent/reports/monthly/21"_s),
        r("parentMissingItemsList", invoking<Api>([](Api &a) { return a.parentMissingItemsList(kTestToken); }),
          "GET", u"/parent/missing-items"_s),
        r("parentMissingItemsAcknowledge",
          invoking<Api>([](Api &a) { return a.parentMissingItemsAcknowledge(kTestToken, 300); }),
          "POST", u"/parent/missing-items/300/acknowledge"_s),
        r("parentPaymentsSummary", invoking<Api>([](Api &a) { return a.parentPaymentsSummary(kTestToken); }),
          "GET", u"/parent/payments/summary"_s, QueryList{}, std::nullopt, ReplyRule::anyToEmpty),
        r("parentUpcoming always seven days", invoking<Api>([](Api &a) { return a.parentUpcoming(kTestToken); }),
          "GET", u"/parent/upcoming"_s, QueryList{{u"days"_s, u"7"_s}}, std::nullopt, ReplyRule::anyToEmpty),
        r("getParentCalendarEvents",
          invoking<Api>([](Api &a) { return a.getParentCalendarEvents(kTestToken, 12, 2026); }),
          "GET", u"/parent/calendar/events"_s, QueryList{{u"month"_s, u"12"_s}, {u"year"_s, u"2026"_s}}),
        r("parentCreateEventRequest child 0 and empty notes",
          invoking<Api>([](Api &a) {
              return a.parentCreateEventRequest(kTestToken, 0, QString(), u"2027-01-10"_s, u"יום הולדת"_s);
          }),
          "POST", u"/parent/event-request"_s, QueryList{},
          QJsonObject{{u"title"_s, u"יום הולדת"_s}, {u"preferred_date"_s, u"2027-01-10"_s}}),
        r("parentCreateEventRequest with child and notes",
          invoking<Api>([](Api &a) {
              return a.parentCreateEventRequest(kTestToken, 4, u"בבקשה"_s, u"2027-01-10"_s, u"יום הולדת"_s);
          }),
          "POST", u"/parent/event-request"_s, QueryList{},
          QJsonObject{{u"title"_s, u"יום הולדת"_s}, {u"preferred_date"_s, u"2027-01-10"_s},
                      {u"notes"_s, u"בבקשה"_s}, {u"child_id"_s, 4}}),
    };
}

} // namespace

class TstEndpointsParent : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;

private Q_SLOTS:
    void table_data() { addFamilyRows(cases()); }
    void table() { runFamilyRow(m_server, cases()); }
};

QTEST_GUILESS_MAIN(TstEndpointsParent)
#include "tst_endpoints_parent.moc"
