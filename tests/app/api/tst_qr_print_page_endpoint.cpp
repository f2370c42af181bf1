// The request for the door codes' printing page: the site's address with
// the token, the daycare (0 without one) and the time in that order, read
// as the page's bytes; the address's query never reaches the breadcrumbs.

#include "services/api_service.h"
#include "services/shell/app_log_service.h"

#include "support/api_test_fixture.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

class TstQrPrintPageEndpoint : public QObject {
    Q_OBJECT
    std::unique_ptr<ApiTestFixture> fx;

private Q_SLOTS:
    void init() { fx = std::make_unique<ApiTestFixture>(); }
    void cleanup() { fx.reset(); }

    void theAddressAndThePage()
    {
        ApiService api;
        fx->server.enqueue(CannedReply::text(200, "<html><body>QR</body></html>", "text/html; charset=utf-8"));
        const auto page = runTask(api.getOwnerQrCodesPrintPage(u"a+b/c"_s, 12, 1765961234567), fx->clock);
        QVERIFY(page.ok());
        QCOMPARE(*page.value, QByteArray("<html><body>QR</body></html>"));
        const RecordedRequest &sent = fx->server.at(0);
        QCOMPARE(sent.apiPath(), u"/owner/qr-codes/print"_s);
        QCOMPARE(sent.rawQuery, QByteArray("token=a%2Bb%2Fc&daycare_id=12&t=1765961234567"));
        QCOMPARE(sent.queryValue(u"token"_s), u"a+b/c"_s);

        fx->server.enqueue(CannedReply::text(200, "<html></html>", "text/html"));
        QVERIFY(runTask(api.getOwnerQrCodesPrintPage(u"tok"_s, std::nullopt, 5), fx->clock).ok());
        QCOMPARE(fx->server.at(1).rawQuery, QByteArray("token=tok&daycare_id=0&t=5"));
        for (const QVariantMap &crumb : AppLogService::instance().breadcrumbs())
            QVERIFY2(!crumb.value(u"url"_s).toString().contains(u'?'), qPrintable(crumb.value(u"url"_s).toString()));
    }
};

NUVELA_TEST_GUILESS_MAIN(TstQrPrintPageEndpoint)
#include "tst_qr_print_page_endpoint.moc"
