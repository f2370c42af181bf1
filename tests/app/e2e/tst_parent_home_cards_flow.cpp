// The parent home's cards end to end: the role router against the local
// backend. רונן גולן (two children at the demo daycare) sees every card on
// the home tab, moves one card up and hides another in the customise
// sheet, finds that order again after a restart, marks a missing item as
// brought on the card and finds it under "הובאו" in the full list opened
// from "ראה הכל".

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/parent/home/parent_home_card.h"
#include "screens/parent/home/parent_home_customize_sheet.h"
#include "screens/parent/home/parent_home_screen.h"
#include "screens/parent/home/parent_home_tab.h"
#include "screens/parent/home/parent_missing_items_card.h"
#include "screens/parent/services/parent_missing_items_screen.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/frame/navigator.h"

#include "support/router_program.h"
#include "support/test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

class TstParentHomeCardsFlow : public QObject, public RouterProgram {
    Q_OBJECT

    void shot(QWidget *widget, const QString &name)
    {
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        QTest::qWait(200);
        saveShot(widget, name);
    }

    // The window, the shared state and the router, as at a start of the
    // program; the preferences and the stored session stay.

    // The home tab once every card placed has loaded.
    ParentHomeTab *homeTab()
    {
        auto *home = walkHome<ParentHomeScreen>(navigator, router);
        if (!home)
            return nullptr;
        auto *tab = qobject_cast<ParentHomeTab *>(home->currentTab());
        if (!tab)
            return nullptr;
        const bool loaded = QTest::qWaitFor(
            [tab] {
                for (const QString &id : tab->placedCardIds()) {
                    auto *card = qobject_cast<ParentHomeCard *>(tab->card(id));
                    if (!card || card->isLoading())
                        return false;
                }
                return true;
            },
            10000);
        return loaded ? tab : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        startRouter(QSize(500, 900));
        QTRY_COMPARE_WITH_TIMEOUT(router->view(), View::login, 10000);
    }
    void cleanupTestCase() { stopAll(); }

    void cardsCustomisedKeptAndAnItemBrought()
    {
        const QString phone = u"0541000003"_s;
        QVERIFY(runTask(auth()->requestOtp(phone, u"parent"_s)).ok());
        const auto verified = runTask(auth()->verifyOtp(u"123456"_s, phone, u"parent"_s));
        QVERIFY2(verified.ok(), qPrintable(verified.message()));
        ParentHomeTab *tab = homeTab();
        QVERIFY(tab);
        const QStringList everyCard{u"missing_items"_s, u"recent_messages"_s, u"attendance"_s, u"payment"_s,
                                    u"reminders"_s,     u"routine"_s,         u"daily_log"_s,  u"gallery"_s};
        QCOMPARE(tab->placedCardIds(), everyCard);
        for (const QString &id : everyCard)
            QTRY_VERIFY2_WITH_TIMEOUT(qobject_cast<ParentHomeCard *>(tab->card(id))->isCardShown(), qPrintable(id),
                                      10000);
        auto *missing = qobject_cast<ParentMissingItemsWidget *>(tab->card(u"missing_items"_s));
        // 56 is about the whole class of her second child.
        QTRY_COMPARE_WITH_TIMEOUT(missing->shownIds(), (QList<qint64>{50, 51, 52, 53, 56}), 10000);
        QCOMPARE(missing->seeAllButton()->text(), u"ראה הכל"_s);
        QTRY_VERIFY_WITH_TIMEOUT(
            qobject_cast<ParentHomeCard *>(tab->card(u"daily_log"_s))->bodyTexts().contains(u"שתן • צואה (רכה)"_s),
            10000);
        shot(tab->findChild<QWidget *>(u"ParentHomeTabPage"_s), u"parent_home_every_card"_s);

        // The daily log to the top, the reminders off.
        tab->customizeButton()->click();
        ParentHomeCustomizeSheet *sheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sheet = shown<ParentHomeCustomizeSheet>()), 10000);
        sheet->moveRow(6, 0);
        sheet->switchFor(u"reminders"_s)->click();
        shot(window->root.get(), u"parent_home_customize_sheet"_s);
        sheet->saveButton()->click();
        const QStringList chosen{u"daily_log"_s, u"missing_items"_s, u"recent_messages"_s, u"attendance"_s,
                                 u"payment"_s,   u"routine"_s,       u"gallery"_s};
        QTRY_COMPARE_WITH_TIMEOUT(tab->placedCardIds(), chosen, 10000);

        // After a restart the home keeps that order.
        stopRouter();
        startRouter(QSize(500, 900));
        tab = homeTab();
        QVERIFY(tab);
        QCOMPARE(tab->placedCardIds(), chosen);

        // "הבאתי" on the card, then the full list from "ראה הכל".
        missing = qobject_cast<ParentMissingItemsWidget *>(tab->card(u"missing_items"_s));
        QVERIFY(missing);
        bridge->snacks.clear();
        missing->broughtButton(50)->click();
        QVERIFY(!missing->shownIds().contains(50));
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"סומן כהובא, תודה!"_s), 10000);
        QCOMPARE(missing->shownIds(), (QList<qint64>{51, 52, 53, 56}));
        missing->seeAllButton()->click();
        ParentMissingItemsScreen *screen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((screen = qobject_cast<ParentMissingItemsScreen *>(navigator->currentPage())), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000);
        QCOMPARE(screen->shownIds(), (QList<qint64>{51, 52, 53, 56}));
        shot(window->root.get(), u"parent_missing_items_open"_s);
        screen->segment(parent_cards::MissingFilter::acknowledged)->click();
        QCOMPARE(screen->shownIds(), (QList<qint64>{50, 54, 55}));
        shot(window->root.get(), u"parent_missing_items_brought"_s);
        screen->segment(parent_cards::MissingFilter::all)->click();
        QCOMPARE(screen->shownIds().size(), 7);
        shot(window->root.get(), u"parent_missing_items_all"_s);
    }
};

NUVELA_TEST_MAIN(TstParentHomeCardsFlow)
#include "tst_parent_home_cards_flow.moc"
