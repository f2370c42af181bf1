// The lock options screen's cards keep the height of what they hold: the
// timer card shrinks at once when the notice about outside minutes goes.

#include "providers/app_lock_provider.h"
#include "screens/security/app_lock_options_screen.h"
#include "theme/theme.h"
#include "widgets/base/card_frame.h"

#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

class TstAppLockOptionsLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            AppTheme::apply(app, 1.0);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }

    void cardsFitTheirContent_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 420;
        QTest::newRow("wide") << 1264;
    }
    void cardsFitTheirContent()
    {
        QFETCH(int, width);
        FakeSecureStorage storage;
        FakePreferences prefs;
        storage.values[u"app_lock_method"_s] = u"pin"_s;
        storage.values[u"app_lock_auto_minutes"_s] = u"0"_s;
        AppLockProvider lock;
        QVERIFY(runTask(lock.load()).ok());
        AppLockOptionsScreen screen(&lock);
        screen.resize(width, 760);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QVERIFY(screen.outsideNotice()->isVisible());

        // A chip in the list: the notice goes, and the card is no taller than
        // what is left in it, without waiting for another pass.
        screen.minuteChips().at(2)->click();
        QVERIFY(!screen.outsideNotice()->isVisible());
        QFrame *timeCard = nullptr;
        for (QFrame *frame : screen.findChildren<QFrame *>()) {
            if (qobject_cast<CardFrame *>(frame) && frame->isAncestorOf(screen.minuteChips().first()))
                timeCard = frame;
        }
        QVERIFY(timeCard);
        QCOMPARE(timeCard->height(), timeCard->heightForWidth(timeCard->width()));
    }
};

NUVELA_TEST_MAIN(TstAppLockOptionsLayout)
#include "tst_app_lock_options_layout.moc"
