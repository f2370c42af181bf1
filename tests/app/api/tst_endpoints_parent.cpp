// The parent's home-card endpoints.

#include "services/api/parent_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace endpoints_parent_test {

namespace {

using Api = ParentEndpoints;
using Row = EndpointRow<Api>;

// Builds the table afresh on every call. Each row pairs a label with a lambda that makes one API
// call, then states the request it must produce: verb, path, and query or JSON body where there is
// one. The seven in the parentUpcoming query comes from the endpoint, since the lambda passes only
// the token.
QList<Row> rows()
{
    return {
        Row("parentGetDailyReport", [](Api &a) { return a.parentGetDailyReport(kTestToken, 21); })
            .get(u"/parent/children/21/daily-report"_s),
        Row("parentMarkChildAtGate without body", [](Api &a) { return a.parentMarkChildAtGate(kTestToken, 21); })
            .post(u"/parent/children/21/arrive-at-gate"_s)
            .reads(ReplyRule::objectPassOn),
        Row("getParentMonthlyReport", [](Api &a) { return a.getParentMonthlyReport(kTestToken, 21); })
            .get(u"/parent/reports/monthly/21"_s),
        Row("parentMissingItemsList", [](Api &a) { return a.parentMissingItemsList(kTestToken); })
            .get(u"/parent/missing-items"_s),
        Row("parentMissingItemsAcknowledge", [](Api &a) { return a.parentMissingItemsAcknowledge(kTestToken, 300); })
            .post(u"/parent/missing-items/300/acknowledge"_s),
        Row("parentPaymentsSummary", [](Api &a) { return a.parentPaymentsSummary(kTestToken); })
            .get(u"/parent/payments/summary"_s)
            .reads(ReplyRule::anyToEmpty),
        Row("parentUpcoming always seven days", [](Api &a) { return a.parentUpcoming(kTestToken); })
            .get(u"/parent/upcoming"_s, {{u"days"_s, u"7"_s}})
            .reads(ReplyRule::anyToEmpty),
        Row("getParentCalendarEvents", [](Api &a) { return a.getParentCalendarEvents(kTestToken, 12, 2026); })
            .get(u"/parent/calendar/events"_s, {{u"month"_s, u"12"_s}, {u"year"_s, u"2026"_s}}),
        Row("parentCreateEventRequest child 0 and empty notes",
            [](Api &a) {
                // Child 0 and null notes mean not given: the expected body has only title and
                // preferred_date, so neither child_id 0 nor an empty notes string may go out.
                return a.parentCreateEventRequest(kTestToken, 0, QString(), u"2027-01-10"_s, u"יום הולדת"_s);
            })
            .post(u"/parent/event-request"_s)
            .json(QJsonObject{{u"title"_s, u"יום הולדת"_s}, {u"preferred_date"_s, u"2027-01-10"_s}}),
        Row("parentCreateEventRequest with child and notes",
            [](Api &a) {
                // The arguments run child, notes, date, title. Three are neighbouring strings that
                // would compile in any order, so their distinct values let the expected body show
                // a swap.
                return a.parentCreateEventRequest(kTestToken, 4, u"בבקשה"_s, u"2027-01-10"_s, u"יום הולדת"_s);
            })
            .post(u"/parent/event-request"_s)
            .json(QJsonObject{{u"title"_s, u"יום הולדת"_s},
                              {u"preferred_date"_s, u"2027-01-10"_s},
                              {u"notes"_s, u"בבקשה"_s},
                              {u"child_id"_s, 4}}),
    };
}

} // namespace

class TstEndpointsParent : public QObject {
    Q_OBJECT

    ApiTestFixture fx;

private Q_SLOTS:
    // QtTest calls table_data() first, then table() once for each data row. Both take their list
    // from rows(), which keeps them in step.
    void table_data() { addRows(rows()); }
    void table() { runRow(fx, rows()); }
};

// Stands inside the namespace so that the class name resolves. The moc include below is needed
// because a Q_OBJECT class is declared in a source file.
NUVELA_TEST_GUILESS_MAIN(TstEndpointsParent)
} // namespace endpoints_parent_test
#include "tst_endpoints_parent.moc"
