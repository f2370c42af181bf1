// The notifications prompt: when it is due, what its two buttons do, and
// the notification's two-part snack bar it shares the window with.

#include "services/shell/push_services.h"
#include "utils/clock.h"
#include "widgets/frame/snack_bar.h"
#include "widgets/shell/push_permission_dialog.h"

#include "support/fake_clock.h"
#include "support/fake_preferences.h"
#include "support/navigator_window.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {
constexpr qint64 kMinute = 60'000;

// A permission check that takes a moment, so the home can go meanwhile.
class SlowNotificationService final : public NotificationService {
public:
    SlowNotificationService() { NotificationService::setInstance(this); }
    ~SlowNotificationService() override { NotificationService::setInstance(nullptr); }
    QCoro::Task<QString> getPermissionStatus() override
    {
        co_await Clock::instance().sleep(std::chrono::milliseconds(100));
        co_return u"unknown"_s;
    }
};
} // namespace

class TstPushPermissionDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<FakePreferences> prefs;

private Q_SLOTS:
    void init()
    {
        clock = std::make_unique<FakeClock>();
        prefs = std::make_unique<FakePreferences>();
    }
    void cleanup()
    {
        prefs.reset();
        clock.reset();
    }

    void due_data()
    {
        QTest::addColumn<QVariant>("snoozedAgoMs"); // invalid: never snoozed
        QTest::addColumn<bool>("due");
        QTest::newRow("never") << QVariant() << true;
        QTest::newRow("23 h 59 min ago") << QVariant(24 * 60 * kMinute - kMinute) << false;
        QTest::newRow("24 h ago") << QVariant(24 * 60 * kMinute) << true;
        QTest::newRow("in the future") << QVariant(-5 * kMinute) << false;
    }
    void due()
    {
        QFETCH(QVariant, snoozedAgoMs);
        QFETCH(bool, due);
        if (snoozedAgoMs.isValid())
            prefs->setValue(PushPermissionDialog::kSnoozeKey, clock->nowMs() - snoozedAgoMs.toLongLong());
        QCOMPARE(runTask(PushPermissionDialog::shouldShow()).value, std::optional<bool>(due));
    }

    // "אולי אחר כך" stores the time before it closes; the prompt is then
    // not due for a day.
    void snoozeStoresTheTimeAndCloses()
    {
        NavigatorWindow window(nullptr, QSize(500, 760));
        auto task = PushPermissionDialog::showIfNeeded(window.navigator);
        QTRY_VERIFY(window.top<PushPermissionDialog>());
        auto *prompt = window.top<PushPermissionDialog>();
        QVERIFY(prompt->findChild<QLabel *>(u"PushPermissionText"_s)
                    ->accessibleName()
                    .contains(u"בלחיצה על \"אפשר התראות\" יופיע מסך הרשאה של מערכת ההפעלה."_s));
        saveShot(window.root.get(), u"push_permission_prompt_500"_s);
        QVERIFY(!prefs->contains(PushPermissionDialog::kSnoozeKey));
        prompt->snoozeButton()->click();
        QTRY_VERIFY(task.isReady());
        QCOMPARE(prefs->value(PushPermissionDialog::kSnoozeKey).toLongLong(), clock->nowMs());
        QVERIFY(!window.top<PushPermissionDialog>());
        QCOMPARE(runTask(PushPermissionDialog::shouldShow()).value, std::optional<bool>(false));
    }

    // On the desktop "אפשר התראות" closes with false, stores nothing, and
    // the prompt comes again at the next entry.
    void enableClosesWithFalseAndComesAgain()
    {
        NavigatorWindow window(nullptr, QSize(1400, 900));
        auto task = PushPermissionDialog::showIfNeeded(window.navigator);
        QTRY_VERIFY(window.top<PushPermissionDialog>());
        saveShot(window.root.get(), u"push_permission_prompt_1400"_s);
        window.top<PushPermissionDialog>()->enableButton()->click();
        QTRY_VERIFY(task.isReady());
        QVERIFY(!window.top<PushPermissionDialog>());
        QVERIFY(!prefs->contains(PushPermissionDialog::kSnoozeKey));
        auto again = PushPermissionDialog::showIfNeeded(window.navigator);
        QTRY_VERIFY(window.top<PushPermissionDialog>());
        window.top<PushPermissionDialog>()->snoozeButton()->click();
        QTRY_VERIFY(again.isReady());
    }

    // A home that asks again while the prompt is checked for or shown (it
    // loads more than once as it opens) adds no second prompt under it: one
    // tap closes it.
    void oneTapClosesThePromptAHomeAskedForTwice()
    {
        SlowNotificationService slow;
        NavigatorWindow window;
        auto first = PushPermissionDialog::showIfNeeded(window.navigator);
        auto second = PushPermissionDialog::showIfNeeded(window.navigator);
        clock->advance(100);
        QTRY_VERIFY(window.top<PushPermissionDialog>());
        auto third = PushPermissionDialog::showIfNeeded(window.navigator);
        clock->advance(100);
        QTRY_VERIFY(second.isReady() && third.isReady());
        QCOMPARE(window.root->findChildren<PushPermissionDialog *>().size(), 1);
        window.top<PushPermissionDialog>()->snoozeButton()->click();
        QTRY_VERIFY(first.isReady());
        QVERIFY(!window.top<PushPermissionDialog>());
    }

    void goneCallerShowsNothing()
    {
        SlowNotificationService slow;
        NavigatorWindow window;
        auto *page = new QWidget;
        window.navigator->push(page, RouteSettings(u"/home"_s));
        auto task = PushPermissionDialog::showIfNeeded(page);
        window.navigator->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clock->advance(100);
        QTRY_VERIFY(task.isReady());
        QCOMPARE(runTask(std::move(task)).value, std::optional<bool>(false));
        QVERIFY(!window.top<PushPermissionDialog>());
    }

    // A notification shown in the window: the title on one line, the body
    // cut to two, the whole text for listeners.
    void notificationSnackBar()
    {
        QWidget host;
        host.setLayoutDirection(Qt::RightToLeft);
        host.resize(500, 400);
        host.show();
        SnackBarMessenger messenger(&host);
        QSignalSpy shown(&messenger, &SnackBarMessenger::snackBarShown);
        const QString longBody = QString(u"מילה "_s).repeated(80).trimmed();
        messenger.showNotificationBar(u"בקשת שינוי סידור"_s, longBody, std::chrono::milliseconds(6000));
        SnackBar *bar = messenger.currentSnackBar();
        QVERIFY(bar && bar->titleLabel());
        QCOMPARE(shown.first().first().toString(), u"בקשת שינוי סידור\n"_s + longBody);
        QCOMPARE(bar->bodyLabel()->text().count(u'\n'), 1);
        QVERIFY(bar->bodyLabel()->text().endsWith(u'…'));
        saveShot(&host, u"push_notification_snack_500"_s);
        host.resize(1400, 400);
        saveShot(&host, u"push_notification_snack_1400"_s);
        clock->advance(6000);
        QVERIFY(!messenger.currentSnackBar());
        messenger.showNotificationBar(u"כותרת"_s, QString(), std::chrono::milliseconds(6000));
        QVERIFY(messenger.currentSnackBar()->bodyLabel()->isHidden());
    }
};

NUVELA_TEST_MAIN(TstPushPermissionDialog)
#include "tst_push_permission_dialog.moc"
