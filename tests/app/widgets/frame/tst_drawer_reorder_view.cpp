// The cards of the drawer's edit mode keep their text readable while one
// is selected, as the card being dragged is until the order is saved, and
// a card let go between two others lands there.

#include "support/test_main.h"
#include "widgets/frame/drawer_reorder_view.h"

#include <QImage>
#include <QListWidget>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

// The dark pixels (the label's letters) in the label's part of a card, away
// from the drag handle at its end.
int darkPixelsOfLabel(const QImage &shot, QRect card)
{
    const QRect label = card.adjusted(card.width() / 3, 0, 0, 0); // right to left: the label is on the right
    int dark = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            dark += qGray(shot.pixel(x, y)) < 140;
    return dark;
}

} // namespace

class TstDrawerReorderView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void selectedCardKeepsItsLabel()
    {
        DrawerReorderView view({{u"a"_s, u"נוכחות היום"_s, {}}, {u"b"_s, u"ילדים"_s, {}}, {u"c"_s, u"יציאה"_s, {}}},
                               u"drawer_"_s, Qt::red);
        view.resize(360, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *list = view.findChild<QListWidget *>(u"ReorderList"_s);
        QVERIFY(list);
        list->setCurrentRow(1);
        QVERIFY(list->item(1)->isSelected());

        const QImage shot = list->viewport()->grab().toImage();
        const int plain = darkPixelsOfLabel(shot, list->visualItemRect(list->item(0)));
        const int selected = darkPixelsOfLabel(shot, list->visualItemRect(list->item(1)));
        QVERIFY2(plain > 20, qPrintable(QString::number(plain)));
        QVERIFY2(selected > plain / 3, qPrintable(u"%1 dark pixels against %2"_s.arg(selected).arg(plain)));
    }

    // The cards leave no gap between them: a drop in a gap of the list
    // would put the card at the end, not where it was let go.
    void cardsLeaveNoGapToDropIn()
    {
        DrawerReorderView view({{u"a"_s, u"נוכחות היום"_s, {}}, {u"b"_s, u"ילדים"_s, {}}, {u"c"_s, u"יציאה"_s, {}}},
                               u"drawer_"_s, Qt::red);
        view.resize(360, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *list = view.findChild<QListWidget *>(u"ReorderList"_s);
        for (int row = 0; row + 1 < list->count(); ++row)
            QCOMPARE(list->visualItemRect(list->item(row)).bottom() + 1,
                     list->visualItemRect(list->item(row + 1)).top());
    }
};

NUVELA_TEST_MAIN(TstDrawerReorderView)
#include "tst_drawer_reorder_view.moc"
