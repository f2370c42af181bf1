// The birthday reminders end to end: the role router against the local
// backend, whose seed has a child turning three today. The demo owner opens
// "🎂 ימי הולדת" from the drawer, greets today's child (her father gets the
// message), changes the three tracks and saves them; after a restart of the
// program (the same preferences and keyring, a new root) she opens the
// screen again and finds them kept.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/owner/children/birthday_reminders_screen.h"
#include "screens/owner/children/birthday_track_card.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "widgets/frame/navigator.h"

#include "support/router_program.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

class TstBirthdayRemindersFlow : public QObject, public RouterProgram {
    Q_OBJECT

    OwnerHomeScreen *walkHome() { return nuvela::test::walkHome<OwnerHomeScreen>(navigator, router); }
    BirthdayRemindersScreen *screen() const
    {
        return qobject_cast<BirthdayRemindersScreen *>(navigator->currentPage());
    }

    // The screen opened from the drawer, once its load has ended.
    BirthdayRemindersScreen *openFromDrawer(OwnerHomeScreen *home)
    {
        BirthdayRemindersScreen *shown = nullptr;
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(home->drawer()->itemLabelled(u"🎂 ימי הולדת"_s), 10000);
            home->drawer()->itemLabelled(u"🎂 ימי הולדת"_s)->click();
            QTRY_VERIFY_WITH_TIMEOUT((shown = screen()), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!shown->isLoading() && shown->saveButton()->isEnabled(), 10000);
        }();
        return shown;
    }

    void shoot(const QString &name, QWidget *show = nullptr)
    {
        if (auto *scroll = screen() ? screen()->findChild<QScrollArea *>(u"BirthdayRemindersScroll"_s) : nullptr) {
            QTest::qWait(50);
            if (show)
                scroll->verticalScrollBar()->setValue(show->mapTo(scroll->widget(), QPoint()).y() - 8);
        }
        QTest::qWait(100);
        saveShot(window->root.get(), u"birthday_flow_"_s + name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        startRouter(QSize(520, 940));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase() { stopAll(); }

    void ownerGreetsAndKeepsTheSettings()
    {
        QVERIFY(runTask(scope->auth()->requestOtp(u"0501234567"_s, u"owner"_s)).ok());
        QVERIFY(runTask(scope->auth()->verifyOtp(u"123456"_s, u"0501234567"_s, u"owner"_s)).ok());
        OwnerHomeScreen *home = walkHome();
        QVERIFY(home);
        BirthdayRemindersScreen *page = openFromDrawer(home);
        QVERIFY(page);

        // ליה turns three today; אריאל turns four in seven days.
        const QList<birthday_reminders::Row> rows = page->rows();
        QVERIFY(rows.size() >= 3);
        qsizetype lia = -1;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows.at(i).child.id == 7)
                lia = i;
        QVERIFY(lia >= 0);
        QCOMPARE(rows.at(lia).section, birthday_reminders::Section::today);
        QCOMPARE(rows.at(lia).age, 3);
        bool arielThisWeek = false;
        for (const birthday_reminders::Row &row : rows)
            arielThisWeek |= row.child.id == 8 && row.section == birthday_reminders::Section::thisWeek && row.age == 4;
        QVERIFY(arielThisWeek);
        QCOMPARE(page->greetingCard()->preview()->text().isEmpty(), false);
        shoot(u"1_cards"_s);
        shoot(u"2_list"_s, page->findChild<QWidget *>(u"BirthdaySections"_s));

        // The greeting to today's child goes to her father.
        bridge->clear();
        QSignalSpy greeted(page, &BirthdayRemindersScreen::greetingEnded);
        page->greetButtons().at(lia)->click();
        BirthdayGreetingDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = window->root->findChild<BirthdayGreetingDialog *>()));
        QCOMPARE(dialog->messageField()->toPlainText(), u"יום הולדת שמח לליה! 🎂🎉"_s);
        shoot(u"3_greeting"_s);
        dialog->sendButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(greeted.size(), 1, 10000);
        QCOMPARE(bridge->snacks, QStringList{u"הברכה נשלחה"_s});
        const QList<QJsonObject> sent = backend->requestsTo(u"POST"_s, u"/owner/messages"_s);
        QCOMPARE(sent.size(), 1);
        const QString parent = backend->signIn(u"0541000006"_s, u"parent"_s).value(u"token"_s).toString();
        const QJsonArray inbox = backend->send("GET", u"/messages"_s, {}, parent).json().value(u"messages"_s).toArray();
        QVERIFY(!inbox.isEmpty());
        QCOMPARE(inbox.first()[u"body"].toString(), u"יום הולדת שמח לליה! 🎂🎉"_s);

        // New settings for the three tracks, saved.
        page->greetingCard()->editor()->setPlainText(u"מזל טוב {your_child_phrase} {child_name}!"_s);
        page->celebrationCard()->enabledSwitch()->setChecked(true);
        page->celebrationCard()->increaseDays()->click();
        page->celebrationCard()->increaseDays()->click();
        page->staffCard()->emailBox()->setChecked(true);
        page->staffCard()->enabledSwitch()->setChecked(false);
        QSignalSpy saved(page, &BirthdayRemindersScreen::saveEnded);
        bridge->clear();
        page->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QCOMPARE(bridge->snacks, QStringList{u"ההגדרות נשמרו"_s});
        shoot(u"4_saved"_s, page->celebrationCard());

        // After a restart the screen shows them as saved.
        stopRouter();
        startRouter(QSize(520, 940));
        home = walkHome();
        QVERIFY2(home, "the stored session did not bring the owner home");
        page = openFromDrawer(home);
        QVERIFY(page);
        QCOMPARE(page->greetingCard()->editor()->toPlainText(), u"מזל טוב {your_child_phrase} {child_name}!"_s);
        // The preview's child is the first of the list.
        QCOMPARE(page->greetingCard()->preview()->text(), u"מזל טוב בתכם נועה!"_s);
        QVERIFY(page->celebrationCard()->enabledSwitch()->isChecked());
        // Two days more than the seed's two.
        QCOMPARE(page->celebrationCard()->daysLabel()->text(), u"4"_s);
        QVERIFY(page->staffCard()->emailBox()->isChecked());
        QVERIFY(!page->staffCard()->enabledSwitch()->isChecked());
        QVERIFY(page->greetingCard()->enabledSwitch()->isChecked());
        shoot(u"5_after_restart"_s, page->celebrationCard());
    }
};

NUVELA_TEST_MAIN(TstBirthdayRemindersFlow)
#include "tst_birthday_reminders_flow.moc"
