/*
 * Checks which addresses may leave the app and what becomes of the others. An address has to pass
 * the scheme rule before it is handed to the system; a refused one is logged and dropped.
 * Constructing a FakeUrlLauncher routes UrlLauncher::instance() to it, so its list of opened
 * addresses shows what would have reached the system. The last test builds no fake and so sees the
 * behaviour without a desktop.
 */
#include "services/platform/url_launcher.h"
#include "support/fake_url_launcher.h"
#include "support/test_main.h"

#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

class TestUrlLauncher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this table with schemeRule() by name and runs that slot once for each row.
    void schemeRule_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https with query") << u"https://pay.example.com/checkout?order=12&sig=ab"_s << true;
        QTest::newRow("http") << u"http://example.com"_s << true;
        // QUrl lower-cases the scheme while parsing, so this row meets the rule as https.
        QTest::newRow("upper-case scheme") << u"HTTPS://EXAMPLE.COM/"_s << true;
        QTest::newRow("tel") << u"tel:+972501234567"_s << true;
        QTest::newRow("tel short number") << u"tel:101"_s << true;
        QTest::newRow("mailto") << u"mailto:office@example.com?subject=hi"_s << true;
        QTest::newRow("mailto without address") << u"mailto:?subject=hi"_s << true;
        QTest::newRow("https without host") << u"https:///path"_s << false;
        QTest::newRow("tel without number") << u"tel:"_s << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("ftp") << u"ftp://example.com/file"_s << false;
        QTest::newRow("data") << u"data:text/html,<b>x</b>"_s << false;
        QTest::newRow("custom scheme") << u"nuvela://otp?code=123456"_s << false;
        QTest::newRow("app settings") << u"app-settings:"_s << false;
        QTest::newRow("sms") << u"sms:+972501234567"_s << false;
        QTest::newRow("relative") << u"pay/checkout"_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    void schemeRule()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        const QUrl url(address);
        test::FakeUrlLauncher launcher;

        QCOMPARE(UrlLauncher::isAllowed(url), allowed);
        QCOMPARE(UrlLauncher::instance().canOpen(url), allowed);
        // Has to be set up before open() runs; Qt Test also fails the row if the warning never
        // comes.
        if (!allowed)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^\\[url/open\\] refused an address"_s));
        QCOMPARE(UrlLauncher::instance().open(url), allowed);
        QCOMPARE(launcher.opened, allowed ? QList<QUrl>{url} : QList<QUrl>{});
    }

    void refusalIsLoggedWithoutQuery()
    {
        test::FakeUrlLauncher launcher;
        QTest::ignoreMessage(
            QtWarningMsg,
            u"[url/open] refused an address of scheme \"nuvela\" (nuvela://otp) - not opened"_s.toUtf8().constData());
        QVERIFY(!launcher.open(QUrl(u"nuvela://otp?code=123456#frag"_s)));
    }

    void systemFailureIsReported()
    {
        test::FakeUrlLauncher launcher;
        launcher.systemOpens = false;
        QTest::ignoreMessage(QtWarningMsg, "[url/open] the system did not open a tel address - not opened");
        QVERIFY(!UrlLauncher::instance().open(QUrl(u"tel:101"_s)));
        // The fake records the attempt even though it reports failure, so the address did pass the
        // rule first.
        QCOMPARE(launcher.opened.size(), 1);
    }

    void withoutDesktopNothingOpens()
    {
        const QUrl url(u"https://example.com"_s);
        // False although https passes the rule, because there is no desktop to open it.
        QVERIFY(!UrlLauncher::instance().canOpen(url));
        QTest::ignoreMessage(QtWarningMsg, "[url/open] no desktop to open a https address - not opened");
        QVERIFY(!UrlLauncher::instance().open(url));
    }
};

NUVELA_TEST_GUILESS_MAIN(TestUrlLauncher)
#include "tst_url_launcher.moc"
