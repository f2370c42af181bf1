#include "services/api/owner_finance_endpoints.h"

#include "owner_endpoint_cases.h"
#include <QtTest>

using namespace nuvela;
using namespace nuvela::test;
using namespace Qt::Literals::StringLiterals;

using Api = OwnerFinanceEndpoints;
using Case = EndpointCase<Api>;
using Query = QList<QPair<QString, QString>>;

class TestEndpointsOwnerFinance : public QObject {
    Q_OBJECT

    EndpointFixture f;

    static QList<Case> cases()
    {
        const QString t = kTestToken;
        const OrderedJson period = ordered(
            {{u"start_year"_s, 2025}, {u"start_month"_s, 9}, {u"end_year"_s, 2026}, {u"end_month"_s, 8}});
        QList<Case> c;
        c.append({"ownerGetFinanceSummary without arguments",
                  invoking<Api>([=](Api &a) { return a.ownerGetFinanceSummary(t); }), "GET",
                  u"/owner/finance/summary"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerGetFinanceSummary with a year only",
                  invoking<Api>([=](Api &a) { return a.ownerGetFinanceSummary(t, std::nullopt, 2026); }), "GET",
                  u"/owner/finance/summary"_s, Query{{u"year"_s, u"2026"_s}}, {}, {}, ReplyRule::object});
        c.append({"ownerGetFinanceSummary with both",
                  invoking<Api>([=](Api &a) { return a.ownerGetFinanceSummary(t, 5, 2026); }), "GET",
                  u"/owner/finance/summary"_s, Query{{u"year"_s, u"2026"_s}, {u"month"_s, u"5"_s}}, {}, {},
                  ReplyRule::object});
        c.append({"ownerGetCashflow", invoking<Api>([=](Api &a) { return a.ownerGetCashflow(t, 5, 2026); }), "GET",
                  u"/owner/finance/cashflow"_s, Query{{u"year"_s, u"2026"_s}, {u"month"_s, u"5"_s}}, {}, {},
                  ReplyRule::object});
        c.append({"ownerGetCashflowForecast",
                  invoking<Api>([=](Api &a) { return a.ownerGetCashflowForecast(t, 9, 2026, 2); }), "GET",
                  u"/owner/finance/forecast"_s,
                  Query{{u"start_year"_s, u"2026"_s}, {u"start_month"_s, u"9"_s}, {u"years_ahead"_s, u"2"_s}}, {}, {},
                  ReplyRule::object});
        c.append({"ownerGetFinanceCategories", invoking<Api>([=](Api &a) { return a.ownerGetFinanceCategories(t); }),
                  "GET", u"/owner/finance/categories"_s, {}, {}, {}, ReplyRule::object});
        c.append({"getExpenseCategories", invoking<Api>([=](Api &a) { return a.getExpenseCategories(t); }), "GET",
                  u"/owner/finance/categories"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerDeleteFinanceEntry", invoking<Api>([=](Api &a) { return a.ownerDeleteFinanceEntry(t, 77); }),
                  "DELETE", u"/owner/finance/entries/77"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerExportCashflowPdf",
                  invoking<Api>([=](Api &a) { return a.ownerExportCashflowPdf(t, 2025, 9, 2026, 8); }), "POST",
                  u"/owner/finance/export/pdf"_s, {}, period, {}, ReplyRule::object});
        c.append({"ownerExportCashflowExcel",
                  invoking<Api>([=](Api &a) { return a.ownerExportCashflowExcel(t, 2025, 9, 2026, 8); }), "POST",
                  u"/owner/finance/export/excel"_s, {}, period, {}, ReplyRule::object});
        c.append({"ownerGetUnpaidDebts", invoking<Api>([=](Api &a) { return a.ownerGetUnpaidDebts(t); }), "GET",
                  u"/owner/finance/unpaid-debts"_s, {}, {}, {}, ReplyRule::object});
        return c;
    }

private Q_SLOTS:
    void endpoints_data() { addCaseRows(cases()); }
    void endpoints() { runCaseRow(f.server, cases()); }
};

QTEST_GUILESS_MAIN(TestEndpointsOwnerFinance)
#include "tst_endpoints_owner_finance.moc"
