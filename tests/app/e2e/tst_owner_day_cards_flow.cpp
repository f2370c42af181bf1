// The dashboard's cards of the day end to end: the role router against the
// local backend. The demo owner signs in, the home opens on "בית" with the
// smart alerts on top and the morning board below; she dismisses the late
// staff alert (both of its rows go) and, after a restart of the program,
// it stays away while the others come back. Pictures at a narrow and a
// wide window.

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/owner/home/morning_board.h"
#include "screens/owner/home/owner_dashboard_tab.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/home/smart_alerts_card.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/frame/navigator.h"

#include "support/router_program.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

namespace {

QStringList alertIds(SmartAlertsCard *card)
{
    QStringList out;
    for (const smart_alerts::Alert &alert : card->alerts())
        out.append(alert.id);
    return out;
}

} // namespace

class TstOwnerDayCardsFlow : public QObject, public RouterProgram {
    Q_OBJECT

    // The home with both cards loaded.
    OwnerHomeScreen *homeWithCards()
    {
        OwnerHomeScreen *home = walkHome<OwnerHomeScreen>(navigator, router);
        if (!home)
            return nullptr;
        OwnerDashboardTab *dash = home->dashboard();
        [&] {
            QCOMPARE(home->currentTabId(), u"attendance_today"_s);
            QCOMPARE(home->tabLabels().first(), u"בית"_s);
            QTRY_VERIFY_WITH_TIMEOUT(!dash->smartAlertsCard()->isLoading(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!dash->morningBoard()->isLoading(), 10000);
        }();
        return home;
    }

    void shoot(OwnerHomeScreen *home, const QString &name, QWidget *show)
    {
        auto *scroll = home->dashboard()->findChild<QScrollArea *>(u"OwnerDashboardScroll"_s);
        QTest::qWait(100);
        // Only down the column: the view keeps its reading side.
        if (scroll && show)
            scroll->verticalScrollBar()->setValue(show->mapTo(scroll->widget(), QPoint()).y());
        QTest::qWait(50);
        saveShot(window->root.get(), u"owner_day_cards_"_s + name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
    }
    void cleanupTestCase() { stopAll(); }

    void seedOwnerSeesAndDismisses()
    {
        startRouter(QSize(460, 900));
        QTRY_COMPARE(router->view(), View::login);
        QVERIFY(runTask(scope->auth()->requestOtp(u"0501234567"_s, u"owner"_s)).ok());
        QVERIFY(runTask(scope->auth()->verifyOtp(u"123456"_s, u"0501234567"_s, u"owner"_s)).ok());
        OwnerHomeScreen *home = homeWithCards();
        QVERIFY(home);
        OwnerDashboardTab *dash = home->dashboard();
        test::scrollThrough(dash);
        SmartAlertsCard *alerts = dash->smartAlertsCard();
        MorningBoard *board = dash->morningBoard();
        QVERIFY(alerts->isVisible());
        QVERIFY(board->isVisible());
        // The alerts stand first in the column, the board a few sections below.
        QVERIFY(alerts->mapTo(dash, QPoint()).y() < board->mapTo(dash, QPoint()).y());
        QCOMPARE(alertIds(alerts).count(u"late-staff"_s), 2);
        QStringList values;
        for (auto *label : board->findChildren<QLabel *>(u"MorningBoardFigureValue"_s))
            values.append(label->text());
        QCOMPARE(values.size(), 6);
        QVERIFY2(values.at(0).startsWith(u"3/"_s), qPrintable(values.join(u' ')));
        QVERIFY2(values.at(1).startsWith(u"1/"_s), qPrintable(values.join(u' ')));
        QCOMPARE(values.at(3), u"2"_s);
        // Later rebuilds of the column keep the cards and their data.
        const qsizetype alertLoads = backend->requestsTo(u"GET"_s, u"/owner/smart-alerts"_s).size();
        const qsizetype boardLoads = backend->requestsTo(u"GET"_s, u"/owner/morning-board"_s).size();
        dash->rebuild();
        QCOMPARE(dash->smartAlertsCard(), alerts);
        QCOMPARE(dash->morningBoard(), board);
        QTRY_VERIFY(alerts->isVisible());
        QTRY_VERIFY(board->isVisible());
        QTest::qWait(200);
        QCOMPARE(backend->requestsTo(u"GET"_s, u"/owner/smart-alerts"_s).size(), alertLoads);
        QCOMPARE(backend->requestsTo(u"GET"_s, u"/owner/morning-board"_s).size(), boardLoads);
        shoot(home, u"narrow_alerts"_s, alerts);
        shoot(home, u"narrow_board"_s, board);

        // Dismiss the late staff alert: both of its rows go.
        QToolButton *close = nullptr;
        for (auto *tile : alerts->findChildren<QWidget *>(u"SmartAlertTile"_s))
            if (tile->property("alertId").toString() == u"late-staff")
                close = tile->findChild<QToolButton *>(u"SmartAlertDismiss"_s);
        QVERIFY(close);
        QSignalSpy dismissed(alerts, &SmartAlertsCard::dismissFinished);
        close->click();
        QTRY_COMPARE(dismissed.size(), 1);
        QCOMPARE(dismissed.at(0).at(0).toBool(), true);
        QVERIFY(!alertIds(alerts).contains(u"late-staff"_s));
        QVERIFY(alertIds(alerts).contains(u"supply-diapers"_s));

        // After a restart, at a wide window, the dismissal holds.
        stopRouter();
        startRouter(QSize(1100, 820));
        home = homeWithCards();
        QVERIFY(home);
        alerts = home->dashboard()->smartAlertsCard();
        QVERIFY(!alertIds(alerts).contains(u"late-staff"_s));
        QVERIFY(alertIds(alerts).contains(u"flu-hatzavim"_s));
        shoot(home, u"wide_alerts"_s, alerts);
        shoot(home, u"wide_board"_s, home->dashboard()->morningBoard());
    }
};

NUVELA_TEST_MAIN(TstOwnerDayCardsFlow)
#include "tst_owner_day_cards_flow.moc"
