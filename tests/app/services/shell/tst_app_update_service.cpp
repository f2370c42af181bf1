// The update check: the version reply, when an update is offered, the link
// the dialog offers, the whole check against a scripted backend, and that
// the checks of one start share one request.

#include "services/api/api_core.h"
#include "services/shell/app_update_service.h"

#include "support/api_test_fixture.h"
#include "support/fake_device_info.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Each test runs with its own scripted server, fake clock, preferences and device build, while
// AppUpdateService keeps static state that init must reset. Offers that would open a dialog land
// in shown, through the presenter set in init.
class TstAppUpdateService : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestFixture> fx;
    std::unique_ptr<FakeDeviceInfo> device;
    QList<AppUpdateService::Offer> shown;

    // Takes the build as a JSON value so that a row can send text in place of a number. The store
    // link is empty, so an offer made from this reply falls through to the website link.
    QJsonObject reply(const QJsonValue &latestBuild, const QString &version = u"1.2.0"_s)
    {
        return {{u"success"_s, true},
                {u"latest_build"_s, latestBuild},
                {u"latest_version"_s, version},
                {u"ios_store_url"_s, u""_s},
                {u"website_info_url"_s, u"https://nuvela.example/update"_s}};
    }

    // Runs one check to its end and demands that the task itself succeeds, whatever the server
    // answered. Tests then judge the check by shown and by the request count.
    void check()
    {
        QObject context;
        auto out = runTask(AppUpdateService::checkAndShowDialogIfNeeded(&context), fx->clock);
        QVERIFY(out.ok());
    }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<ApiTestFixture>();
        device = std::make_unique<FakeDeviceInfo>();
        // Installed build 57, taken from after the plus sign: replies with 58 or 59 are newer, 57
        // is not.
        device->versionAndBuild = u"1.0.1+57"_s;
        shown.clear();
        // Drops what an earlier test left in the static service, such as a kept answer that would
        // spare the next test its request.
        AppUpdateService::resetForTesting();
        AppUpdateService::setDialogPresenter([this](QObject *, AppUpdateService::Offer offer) -> QCoro::Task<> {
            shown.append(offer);
            co_return;
        });
    }
    void cleanup()
    {
        AppUpdateService::setDialogPresenter({});
        device.reset();
        fx.reset();
    }

    void offeredRule_data()
    {
        QTest::addColumn<qint64>("latest");
        QTest::addColumn<qint64>("installed");
        QTest::addColumn<qint64>("dismissed");
        QTest::addColumn<bool>("offered");
        QTest::newRow("same build") << qint64(57) << qint64(57) << qint64(0) << false;
        QTest::newRow("newer build") << qint64(58) << qint64(57) << qint64(0) << true;
        QTest::newRow("set aside") << qint64(58) << qint64(57) << qint64(58) << false;
        // Setting build 58 aside silences 58 alone; 59 is above both 57 and 58 and is offered.
        QTest::newRow("higher than set aside") << qint64(59) << qint64(57) << qint64(58) << true;
        // Build 0 is what readReply gives when latest_build is absent.
        QTest::newRow("none announced") << qint64(0) << qint64(0) << qint64(0) << false;
    }
    void offeredRule()
    {
        QFETCH(qint64, latest);
        QFETCH(qint64, installed);
        QFETCH(qint64, dismissed);
        QFETCH(bool, offered);
        QCOMPARE(AppUpdateService::updateOffered(latest, installed, dismissed), offered);
    }

    void readsTheReply()
    {
        // A reply counts only with success set to true; a missing flag is refused like a false
        // one, even with a build in it.
        QVERIFY(!AppUpdateService::readReply({{u"success"_s, false}, {u"latest_build"_s, 58}}));
        QVERIFY(!AppUpdateService::readReply({{u"latest_build"_s, 58}}));
        // A fraction is cut, not rounded (58.9 gives 58), and the version text loses its outer
        // spaces.
        const auto truncated = AppUpdateService::readReply(
            {{u"success"_s, true}, {u"latest_build"_s, 58.9}, {u"latest_version"_s, u"  2.0 "_s}});
        QVERIFY(truncated);
        QCOMPARE(truncated->latestBuild, 58);
        QCOMPARE(truncated->latestVersion, u"2.0"_s);
        // A missing build is a valid reply with build 0, whereas a build of the wrong type throws.
        const auto absent = AppUpdateService::readReply({{u"success"_s, true}});
        QVERIFY(absent);
        QCOMPARE(absent->latestBuild, 0);
        QVERIFY_THROWS_EXCEPTION(AppException,
                                 AppUpdateService::readReply({{u"success"_s, true}, {u"latest_build"_s, u"58"_s}}));
    }

    void dialogText()
    {
        QVERIFY(AppUpdateService::dialogText(u"1.2.0"_s).startsWith(u"יש גרסה חדשה של Nuvela (1.2.0).\nבאנדרואיד"_s));
        QVERIFY(AppUpdateService::dialogText(QString()).startsWith(u"יש גרסה חדשה של Nuvela.\nבאנדרואיד"_s));
        QVERIFY(AppUpdateService::dialogText(QString()).endsWith(u"או הורד מהאתר (APK)."_s));
    }

    void linkChoice_data()
    {
        QTest::addColumn<QString>("ios");
        QTest::addColumn<QString>("web");
        QTest::addColumn<QString>("apk");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("url");
        // The order is store, website, direct download; the first usable address wins and sets the
        // label.
        QTest::newRow("store first") << u"https://apps.example/nuvela"_s << u"https://nuvela.example"_s << QString()
                                     << u"מעבר לעדכון (App Store / TestFlight)"_s << u"https://apps.example/nuvela"_s;
        QTest::newRow("web page") << QString() << u"https://nuvela.example"_s << u"https://dl.example/a.apk"_s
                                  << u"דף מידע באתר"_s << u"https://nuvela.example"_s;
        // The download link borrows the label of the web page, and plain http is accepted.
        QTest::newRow("direct download") << QString() << QString() << u"http://dl.example/a.apk"_s << u"דף מידע באתר"_s
                                         << u"http://dl.example/a.apk"_s;
        QTest::newRow("none") << QString() << QString() << QString() << QString() << QString();
        // The link must be an http or https address with a host; anything else is passed over as
        // if empty, which leaves both label and link blank here.
        QTest::newRow("not a web address")
            << QString() << u"file:///etc/passwd"_s << QString() << QString() << QString();
        QTest::newRow("script address") << u"javascript:alert(1)"_s << QString() << QString() << QString() << QString();
        QTest::newRow("no host") << QString() << u"https://"_s << QString() << QString() << QString();
    }
    void linkChoice()
    {
        QFETCH(QString, ios);
        QFETCH(QString, web);
        QFETCH(QString, apk);
        QFETCH(QString, label);
        QFETCH(QString, url);
        AppUpdateService::VersionReply reply;
        reply.latestBuild = 58;
        reply.iosStoreUrl = ios;
        reply.websiteInfoUrl = web;
        reply.apkDirectUrl = apk;
        const AppUpdateService::Offer offer = AppUpdateService::offerFor(reply);
        QCOMPARE(offer.linkLabel, label);
        QCOMPARE(offer.linkUrl, url);
        QCOMPARE(offer.latestBuild, 58);
    }

    void checkAsksWithoutTokenAndShowsOnce()
    {
        fx->server.enqueue(CannedReply::json(200, reply(58)));
        check();
        QCOMPARE(fx->server.count(), 1);
        QCOMPARE(fx->server.last().verb, QByteArray("GET"));
        QCOMPARE(fx->server.last().apiPath(), u"/app/version"_s);
        QCOMPARE(fx->server.last().header("accept"), QByteArray("application/json"));
        // The check goes out without a sign-in header, so it can't depend on a logged-in user.
        QVERIFY(!fx->server.last().hasHeader("authorization"));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().latestBuild, 58);
        QCOMPARE(shown.first().linkUrl, u"https://nuvela.example/update"_s);
    }

    void setAsideLastsUntilAHigherBuild()
    {
        AppUpdateService::setAside(58);
        QCOMPARE(fx->preferences.value(AppUpdateService::kDismissedKey).toLongLong(), 58);
        fx->server.enqueue(CannedReply::json(200, reply(58)));
        check();
        QVERIFY(shown.isEmpty());
        // Moves past the time a reply is kept; otherwise the next check would reuse the answer
        // with 58 and never fetch 59.
        fx->clock.advance(AppUpdateService::kReplyKept);
        fx->server.enqueue(CannedReply::json(200, reply(59)));
        check();
        QCOMPARE(shown.size(), 1);
    }

    // The strip asks at start and the dialog some seconds later: one answer
    // serves both while it is fresh; a failure or a stale answer asks again.
    void laterChecksReadTheKeptAnswer_data()
    {
        QTest::addColumn<int>("firstStatus");
        QTest::addColumn<qint64>("laterMs");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("offers");
        // Reusing the answer saves the request, not the offer: the presenter runs for both checks.
        QTest::newRow("the dialog's check") << 200 << qint64(6'000) << 1 << 2;
        // The age limit is exclusive: an answer exactly kReplyKept old is already stale.
        QTest::newRow("kept time over") << 200 << qint64(AppUpdateService::kReplyKept.count()) << 2 << 2;
        // With the clock one second behind the time of the answer, its age comes out negative;
        // that counts as stale, not as fresh.
        QTest::newRow("clock set back") << 200 << qint64(-1'000) << 2 << 2;
        // A failed check keeps nothing and shows nothing, so two requests yield one offer.
        QTest::newRow("first failed") << 500 << qint64(6'000) << 2 << 1;
    }
    void laterChecksReadTheKeptAnswer()
    {
        QFETCH(int, firstStatus);
        QFETCH(qint64, laterMs);
        QFETCH(int, requests);
        QFETCH(int, offers);
        fx->server.enqueue(CannedReply::json(firstStatus, reply(58)));
        fx->server.enqueue(CannedReply::json(200, reply(58)));
        check();
        fx->clock.advance(laterMs);
        check();
        QCOMPARE(fx->server.count(), requests);
        QCOMPARE(shown.size(), offers);
    }

    void checksAtOnceShareTheRequest()
    {
        // The delay holds the first request open while the second check starts. The spare reply
        // would let a second request succeed, so the count of 1 proves the sharing.
        fx->server.enqueue(CannedReply::json(200, reply(58)).delayed(50));
        fx->server.enqueue(CannedReply::json(200, reply(58)));
        QObject context;
        auto first = startTask(AppUpdateService::checkAndShowDialogIfNeeded(&context));
        auto second = runTask(AppUpdateService::checkAndShowDialogIfNeeded(&context));
        QVERIFY(QTest::qWaitFor([&] { return first->finished; }));
        QVERIFY(first->ok() && second.ok());
        QCOMPARE(fx->server.count(), 1);
        QCOMPARE(shown.size(), 2);
    }

    void anotherAddressAsksItself()
    {
        fx->server.enqueue(CannedReply::json(200, reply(58)));
        check();
        RecordingServer other;
        other.enqueue(CannedReply::json(200, reply(59)));
        // The clock has not moved, so the kept 58 is still fresh; asking the new server shows that
        // an answer belongs to the address it came from.
        ApiCore::setSiteUrl(other.siteUrl());
        check();
        QCOMPARE(other.count(), 1);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().latestBuild, 59);
    }

    void failuresAreSilent_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("body");
        QTest::newRow("same build") << 200 << QJsonValue(reply(57));
        QTest::newRow("success false") << 200
                                       << QJsonValue(QJsonObject{{u"success"_s, false}, {u"latest_build"_s, 99}});
        // readReply throws on a build sent as text; the check must absorb that exception.
        QTest::newRow("build as text") << 200 << QJsonValue(reply(u"58"_s));
        QTest::newRow("server error") << 500 << QJsonValue(reply(58));
        QTest::newRow("not an object") << 200 << QJsonValue(QJsonArray{1, 2});
    }
    void failuresAreSilent()
    {
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        fx->server.enqueue(CannedReply::json(status, body));
        check();
        QVERIFY(shown.isEmpty());
    }

    void noConnectionIsSilent()
    {
        fx->server.stop();
        check();
        QVERIFY(shown.isEmpty());
    }

    void goneContextShowsNothing()
    {
        auto *context = new QObject;
        fx->server.enqueue(CannedReply::json(200, reply(58)).delayed(50));
        auto task = AppUpdateService::checkAndShowDialogIfNeeded(context);
        // The delayed reply is still outstanding here, so the task resumes with its context
        // already destroyed. It must notice this and end normally without calling the presenter.
        delete context;
        auto out = runTask(std::move(task));
        QVERIFY(out.ok());
        QVERIFY(shown.isEmpty());
    }
};

NUVELA_TEST_GUILESS_MAIN(TstAppUpdateService)
#include "tst_app_update_service.moc"
