// The staff home's small tiles: the leave card's counts and bar, a chip
// without an action, and the strip entry.

#include "screens/employee/home/staff_home_tiles.h"
#include "support/test_main.h"
#include "widgets/shell/home_nav_item.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

// Checks the staff home's tiles one widget at a time, with no backend or navigator. The leave card
// is driven by a table of counts, and the chip and strip entry by simulated mouse clicks. Each
// test builds its widgets on the stack and shares nothing with the others. Drawing is exercised
// through grab(), which renders a widget into a pixmap.
class TestStaffHomeTiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void leaveCard_data()
    {
        QTest::addColumn<int>("used");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("fraction");
        // A total of zero or below must not be divided by: the bar is empty, while the text still
        // shows both numbers as given.
        QTest::newRow("no total") << 3 << 0 << u"3 / 0"_s << 0.0;
        QTest::newRow("negative total") << 1 << -2 << u"1 / -2"_s << 0.0;
        // 12 of 10 would be 1.2; the bar stops at full and only the text tells of the excess.
        QTest::newRow("over the total") << 12 << 10 << u"12 / 10"_s << 1.0;
        QTest::newRow("part") << 3 << 12 << u"3 / 12"_s << 0.25;
    }
    void leaveCard()
    {
        QFETCH(int, used);
        QFETCH(int, total);
        QFETCH(QString, text);
        QFETCH(qreal, fraction);
        LeaveTypeMiniCard card(u"חופשה"_s, used, total, QColor(0xA8D5BA));
        QCOMPARE(LeaveTypeMiniCard::countsText(used, total), text);
        QCOMPARE(card.fraction(), fraction);
        card.resize(120, 84);
        // Rendering runs the paint code, so each row of the table is also painted once.
        QVERIFY(!card.grab().isNull());
    }

    void chipWithoutActionIsInert()
    {
        IncidentTypeChip inert(u"רפואי"_s, QIcon(), QColor(0xE8A8A8), false, {});
        QVERIFY(!inert.isEnabled());
        QCOMPARE(inert.accessibleName(), u"רפואי"_s);
        inert.resize(120, 40);
        // The click itself is the check: the action is empty and must not be called.
        QTest::mouseClick(&inert, Qt::LeftButton);

        int taps = 0;
        IncidentTypeChip live(u"אחר"_s, QIcon(), QColor(0x8896A6), true, [&taps] { ++taps; });
        live.resize(120, 40);
        live.show();
        QVERIFY(live.isEnabled());
        QCOMPARE(live.look().content, QColor(Qt::white));
        QTest::mouseClick(&live, Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    void navItem()
    {
        HomeNavItem item(QIcon(), QIcon(), u"תווית ארוכה מאוד שלא נכנסת ברוחב של הפריט"_s, false);
        item.resize(50, 60);
        item.show();
        QSignalSpy tapped(&item, &HomeNavItem::tapped);
        // The point lies in the bottom left corner of a 50 by 60 entry, so the tap must count away
        // from the icon and label too.
        QTest::mouseClick(&item, Qt::LeftButton, {}, QPoint(5, 55));
        QCOMPARE(tapped.count(), 1);
        item.setSelected(true);
        QVERIFY(item.isSelected());
        QVERIFY(!item.grab().isNull());
    }

    // The label fitted at one width is fitted again at another: after a
    // resize the entry looks as one made at that width.
    void navItemLabelFollowsItsWidth()
    {
        const QString label = u"תווית ארוכה מאוד שלא נכנסת ברוחב של הפריט"_s;
        HomeNavItem resized(QIcon(), QIcon(), label, false);
        // Narrow, wide, then between: the label has to be shortened, given back its room and
        // shortened again on the same widget.
        for (const int width : {50, 300, 90}) {
            resized.resize(width, 60);
            HomeNavItem fresh(QIcon(), QIcon(), label, false);
            fresh.resize(width, 60);
            QCOMPARE(resized.grab().toImage(), fresh.grab().toImage());
        }
    }
};

NUVELA_TEST_MAIN(TestStaffHomeTiles)
#include "tst_staff_home_tiles.moc"
