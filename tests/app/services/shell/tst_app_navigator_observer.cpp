/*
 * Exercises the navigation observer with route values built by hand, with no window involved. One
 * group of tests passes routes through safeArgs and checks which arguments are masked, shortened
 * or dropped. The last test feeds push, pop, remove and replace events to the observer and reads
 * the outcome from AppLogService, both as the newest breadcrumb and as the current screen. That
 * log service is a process-wide singleton, so it is reset before each test.
 */
#include "services/shell/app_log_service.h"
#include "services/shell/app_navigator_observer.h"
#include "support/fake_clock.h"
#include "support/test_main.h"

#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

namespace {
RouteInfo route(const QString &name, QVariant args = {}, bool popup = false)
{
    return RouteInfo{name, u"SomeScreen"_s, std::move(args), popup};
}
// constLast needs a non-empty list, so call this after an observer event has left a breadcrumb.
QVariantMap lastCrumbData()
{
    return AppLogService::instance().breadcrumbs().constLast().value(u"data"_s).toMap();
}
} // namespace

class TestAppNavigatorObserver : public QObject {
    Q_OBJECT
    test::FakeClock m_clock;
    AppNavigatorObserver observer;

private Q_SLOTS:
    void init() { AppLogService::instance().resetForTesting(); }

    void redactsSecretLookingKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("redacted");
        QTest::newRow("user id") << u"user_id"_s << false;
        QTest::newRow("pin code") << u"pinCode"_s << true;
        // The match is on substrings: shipping contains the letters pin, so an ordinary address is
        // masked too.
        QTest::newRow("inside a word") << u"shipping_address"_s << true;
        QTest::newRow("password") << u"Password"_s << true;
        QTest::newRow("refresh token") << u"refresh_token"_s << true;
        QTest::newRow("client secret") << u"clientSecret"_s << true;
        QTest::newRow("one-time code") << u"otp"_s << true;
        QTest::newRow("otp in a word") << u"sms_otp_value"_s << true;
    }
    void redactsSecretLookingKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, redacted);
        // Each row sends the same value under a different key, so the key alone decides whether it
        // is masked.
        const RouteInfo page = route(u"/verify"_s, QVariantMap{{key, u"123456"_s}});
        const QVariantMap safe = AppNavigatorObserver::safeArgs(&page).toMap();
        QCOMPARE(safe.value(key).toString(), redacted ? u"[REDACTED]"_s : u"123456"_s);
    }

    void cutsLongValues()
    {
        const QString exactly80(80, u'a');
        // Map values keep 80 characters: 80 pass whole, while 81 become 80 plus an ellipsis.
        const RouteInfo map = route(u"x"_s, QVariantMap{{u"a"_s, exactly80}, {u"b"_s, QString(81, u'b')}});
        const QVariantMap safe = AppNavigatorObserver::safeArgs(&map).toMap();
        QCOMPARE(safe.value(u"a"_s).toString(), exactly80);
        QCOMPARE(safe.value(u"b"_s).toString(), QString(QString(80, u'b') + u"…"_s));

        const RouteInfo text = route(u"x"_s, QString(200, u'c'));
        // A bare string argument is filed under _arg and has a longer limit: 200 characters become
        // 120 plus an ellipsis.
        QCOMPARE(AppNavigatorObserver::safeArgs(&text).toMap().value(u"_arg"_s).toString(),
                 QString(QString(120, u'c') + u"…"_s));
        // No arguments must give an invalid QVariant, not an empty map.
        const RouteInfo none = route(u"x"_s);
        QVERIFY(!AppNavigatorObserver::safeArgs(&none).isValid());
    }

    void writesBreadcrumbsAndCurrentScreen()
    {
        AppLogService &log = AppLogService::instance();
        const RouteInfo home = route(u"/home"_s);
        // With an empty name the route is reported by its second field, ChildDetailScreen.
        const RouteInfo detail{QString(), u"ChildDetailScreen"_s, QVariantMap{{u"child_id"_s, 7}}, false};
        const RouteInfo dialog = route(u"confirm"_s, {}, true);

        observer.didPush(&detail, &home);
        QCOMPARE(lastCrumbData().value(u"action"_s).toString(), u"push"_s);
        QCOMPARE(lastCrumbData().value(u"from"_s).toString(), u"/home"_s);
        QCOMPARE(lastCrumbData().value(u"to"_s).toString(), u"ChildDetailScreen"_s);
        QCOMPARE(lastCrumbData().value(u"args"_s).toMap().value(u"child_id"_s).toInt(), 7);
        QCOMPARE(log.breadcrumbs().constLast().value(u"type"_s).toString(), u"nav"_s);
        QCOMPARE(log.currentScreen(), std::optional<QString>(u"ChildDetailScreen"_s));

        // A popup leaves the current screen on the page beneath it.
        observer.didPush(&dialog, &detail);
        QCOMPARE(log.currentScreen(), std::optional<QString>(u"ChildDetailScreen"_s));
        // Closing a dialog over a dialog keeps the screen; over a page it is the page.
        observer.didPop(&dialog, &dialog);
        QCOMPARE(log.currentScreen(), std::optional<QString>(u"ChildDetailScreen"_s));
        observer.didPop(&dialog, &home);
        QCOMPARE(lastCrumbData().value(u"action"_s).toString(), u"pop"_s);
        QCOMPARE(log.currentScreen(), std::optional<QString>(u"/home"_s));

        observer.didRemove(&detail, &home);
        QCOMPARE(lastCrumbData().value(u"removed"_s).toString(), u"ChildDetailScreen"_s);
        QCOMPARE(lastCrumbData().value(u"now_at"_s).toString(), u"/home"_s);

        // A replace without an old route must cope with null and report an empty from.
        observer.didReplace(&detail, nullptr);
        QCOMPARE(lastCrumbData().value(u"action"_s).toString(), u"replace"_s);
        QCOMPARE(lastCrumbData().value(u"from"_s).toString(), u""_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestAppNavigatorObserver)
#include "tst_app_navigator_observer.moc"
