// Every row of the owner's drawer opened and closed again, the whole root
// against the local backend, for the demo owner (the drawer built from the
// daycare's layout) and the owner of "גן נובלה צפון" (the fixed drawer):
// each page, sheet or tab the row opens starts its loads and is left at
// once, the way a new user walks the menu. Under the sanitizers of the test
// build a page that outlives its widgets, or a reply that lands on a page
// already gone, ends the run; here it must end clean, with the home whole.

#include "nuvela_app.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "widgets/frame/navigator.h"

#include "support/app_program.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

class TstOwnerDrawerPagesFlow : public QObject, AppProgram {
    Q_OBJECT

    // Back to the home alone, every page and pop-up closed and deleted.
    void backHome()
    {
        while (navigator()->depth() > 1)
            navigator()->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareProgram();
        QVERIFY(startProgram(QSize(1400, 900)));
    }
    void cleanupTestCase() { stopProgram(); }
    void cleanup()
    {
        if (auth()->isAuthenticated()) {
            backHome();
            runTask(auth()->logout());
            QTRY_COMPARE_WITH_TIMEOUT(router()->view(), AuthWrapper::View::login, 10000);
        }
    }

    void everyRowOpensAndCloses_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("fixedList");
        QTest::newRow("the layout's drawer") << u"0501234567"_s << false;
        QTest::newRow("the fixed drawer") << u"0505678901"_s << true;
    }
    void everyRowOpensAndCloses()
    {
        QFETCH(QString, phone);
        QFETCH(bool, fixedList);
        QPointer<OwnerHomeScreen> home = signIn<OwnerHomeScreen>(phone, u"owner"_s);
        QVERIFY(home);
        OwnerProvider *owner = app->scope()->owner();
        QTRY_VERIFY_WITH_TIMEOUT(!owner->isLoading() && owner->dashboard(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(home->drawer()->showsFixedList(), fixedList, 15000);

        QStringList labels;
        test::scrollThrough(home->drawer());
        for (const OwnerDrawerItem *item : home->drawer()->findChildren<OwnerDrawerItem *>())
            if (!item->label().contains(u"התנתק"_s))
                labels.append(item->label());
        QVERIFY(labels.size() > 30);
        int opened = 0;
        for (const QString &label : std::as_const(labels)) {
            // The drawer is built anew as the holders notify: the row of now.
            QVERIFY(home);
            OwnerDrawerItem *row = home->drawer()->itemLabelled(label);
            QVERIFY2(row, qPrintable(label));
            const int depth = navigator()->depth();
            row->click();
            // The page shows and starts its loads; then the user leaves it.
            QTest::qWait(250);
            if (navigator()->depth() > depth)
                ++opened;
            backHome();
            QTest::qWait(50);
        }
        // Every page's late replies land on nothing.
        QTest::qWait(1500);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(home);
        QCOMPARE(navigator()->depth(), 1);
        QVERIFY2(opened > 20, qPrintable(QString::number(opened)));
    }
};

NUVELA_TEST_MAIN(TstOwnerDrawerPagesFlow)
#include "tst_owner_drawer_pages_flow.moc"
