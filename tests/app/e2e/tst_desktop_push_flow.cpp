// End to end against the local backend: the owner signs in, meets the
// notifications prompt after the first frame and puts it off; a staff
// member's clock-in without a schedule asks the managers for a change; the
// owner's next poll shows it in the window when no notification server
// answers. A restored session polls again.

#include "screens/owner/home/owner_home_screen.h"
#include "services/push/windows_push_service.h"
#include "widgets/frame/navigator.h"
#include "widgets/shell/push_permission_dialog.h"

#include "support/app_program.h"
#include "support/recording_desktop_notifier.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

class TstDesktopPushFlow : public QObject, AppProgram {
    Q_OBJECT

    std::unique_ptr<RecordingDesktopNotifier> notifier;

private Q_SLOTS:
    void initTestCase()
    {
        WindowsPushService::instance().resetForTests();
        notifier = std::make_unique<RecordingDesktopNotifier>();
        notifier->accept = false; // no notification server: the window's snack bar
        prepareProgram();
        QVERIFY(startProgram(QSize(500, 860)));
    }
    void cleanupTestCase()
    {
        stopProgram();
        notifier.reset();
        WindowsPushService::instance().resetForTests();
    }

    void promptThenTheManagersNotification()
    {
        QVERIFY(runTask(auth()->requestOtp(u"0501234567"_s, u"owner"_s)).ok());
        QVERIFY(runTask(auth()->verifyOtp(u"123456"_s, u"0501234567"_s, u"owner"_s)).ok());
        // The prompt comes over the home after its first frame; the walk puts
        // it off, which only its "אולי אחר כך" stores.
        QVERIFY(!prefs->contains(PushPermissionDialog::kSnoozeKey));
        auto *home = walkHome<OwnerHomeScreen>(navigator(), router());
        QVERIFY(home);
        QVERIFY(prefs->contains(PushPermissionDialog::kSnoozeKey));
        QTRY_VERIFY(WindowsPushService::instance().isPolling());
        QTRY_VERIFY(!WindowsPushService::instance().pollUnderWay());

        const QString shira = backend->signIn(u"0504567890"_s, u"employee"_s).value(u"token"_s).toString();
        QVERIFY(!shira.isEmpty());
        QCOMPARE(backend
                     ->send("POST", u"/employee/clock-in"_s,
                            QJsonObject{{u"force"_s, 1}, {u"force_reason"_s, u"schedule_missing"_s}}, shira)
                     .status,
                 200);
        QVERIFY(runTask(WindowsPushService::instance().pollOnce()).ok()); // the 30-second tick
        QTRY_VERIFY(std::any_of(snacksShown.begin(), snacksShown.end(),
                                [](const QString &text) { return text.startsWith(u"בקשת שינוי סידור\n"_s); }));
        QCOMPARE(notifier->asked.size(), 1);
        QCOMPARE(notifier->asked.first().title, u"בקשת שינוי סידור"_s);
        saveShot(app.get(), u"push_notification_snack_e2e_500"_s);
    }
};

NUVELA_TEST_MAIN(TstDesktopPushFlow)
#include "tst_desktop_push_flow.moc"
