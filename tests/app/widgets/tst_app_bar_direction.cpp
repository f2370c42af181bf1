// The app bar's back arrow points towards the start side of the screen it
// stands in, whatever the direction was when the bar was made.

#include "support/test_main.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QApplication>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

// Checks the back arrow by its pixels, since QIcon has no equality: drawsAs() renders the button's
// icon and the named icon at 24 by 24 and compares the images. Each data row sets the
// application's direction before the bar is made and the page's own direction after it, then shows
// the page in a navigator and names the icon expected there.
bool drawsAs(const QToolButton *button, const QString &iconName)
{
    return button->icon().pixmap(24, 24).toImage() == appIcon(iconName).pixmap(24, 24).toImage();
}

} // namespace

class TstAppBarDirection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void arrowFollowsTheScreen_data()
    {
        QTest::addColumn<int>("appDirection");
        QTest::addColumn<int>("screenDirection");
        QTest::addColumn<QString>("icon");
        QTest::newRow("made left to right, shown right to left")
            << int(Qt::LeftToRight) << int(Qt::RightToLeft) << u"arrow_forward"_s;
        QTest::newRow("right to left throughout") << int(Qt::RightToLeft) << int(Qt::RightToLeft) << u"arrow_forward"_s;
        QTest::newRow("left to right throughout") << int(Qt::LeftToRight) << int(Qt::LeftToRight) << u"arrow_back"_s;
    }
    void arrowFollowsTheScreen()
    {
        QFETCH(int, appDirection);
        QFETCH(int, screenDirection);
        QFETCH(QString, icon);
        // Set before the bar is constructed, so an icon chosen once in the constructor would
        // follow this direction and fail the first row, where the page differs.
        QApplication::setLayoutDirection(Qt::LayoutDirection(appDirection));
        auto *bar = new NuvelaAppBar(u"כותרת"_s);
        auto *page = new QWidget;
        page->setLayoutDirection(Qt::LayoutDirection(screenDirection));
        auto *column = new QVBoxLayout(page);
        column->addWidget(bar);
        column->addStretch();

        QWidget root;
        auto *layout = new QVBoxLayout(&root);
        auto *navigator = new Navigator(&root);
        layout->addWidget(navigator);
        // A first page lies underneath, so the bar's page has something to go back to and its back
        // button is expected to show.
        navigator->push(new QWidget, RouteSettings(u"/"_s));
        navigator->push(page, RouteSettings(u"/page"_s));
        root.resize(400, 300);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QVERIFY(bar->backButton()->isVisible());
        QVERIFY(drawsAs(bar->backButton(), icon));
        // The direction is application-wide, so it is put back after the row.
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

NUVELA_TEST_MAIN(TstAppBarDirection)
#include "tst_app_bar_direction.moc"
