// The flow layout: items wrap onto new rows by the width, rows start at the
// leading side, and the height follows the width.

#include "support/test_main.h"
#include "widgets/base/flow_layout.h"

#include <QtTest>

using namespace nuvela;

// Uses three items of 100 by 30 with a gap of 10, so each expected number can be worked out by
// hand.
class TstFlowLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wrapsAndStartsAtTheLeadingSide_data()
    {
        QTest::addColumn<int>("direction");
        QTest::newRow("left to right") << int(Qt::LeftToRight);
        QTest::newRow("right to left") << int(Qt::RightToLeft);
    }
    void wrapsAndStartsAtTheLeadingSide()
    {
        QFETCH(int, direction);
        QWidget host;
        host.setLayoutDirection(Qt::LayoutDirection(direction));
        auto *flow = new FlowLayout(&host, 10);
        QList<QWidget *> items;
        for (int i = 0; i < 3; ++i) {
            auto *item = new QWidget;
            item->setFixedSize(100, 30);
            flow->addWidget(item);
            items.append(item);
        }
        // Three items and two gaps need 3 * 100 + 2 * 10 = 340, which just fits in one row. At 250
        // two fit (210), so two rows take 30 + 10 + 30 = 70. At 90 not even one fits, yet each
        // still gets a row: 3 * 30 + 2 * 10 = 110.
        QCOMPARE(flow->heightForWidth(340), 30);
        QCOMPARE(flow->heightForWidth(250), 70);
        QCOMPARE(flow->heightForWidth(90), 110);
        QCOMPARE(flow->minimumSize(), QSize(100, 30));

        // Set by hand, as the host is never shown.
        flow->setGeometry(QRect(0, 0, 250, 70));
        QCOMPARE(items[0]->geometry().top(), 0);
        QCOMPARE(items[1]->geometry().top(), 0);
        QCOMPARE(items[2]->geometry().top(), 40);
        if (direction == int(Qt::RightToLeft)) {
            // QRect::right() is left + width - 1, so the leading edge is 249 and the second item
            // ends at 249 - 100 - 10 = 139.
            QCOMPARE(items[0]->geometry().right(), 249);
            QCOMPARE(items[1]->geometry().right(), 139);
            QCOMPARE(items[2]->geometry().right(), 249);
        } else {
            QCOMPARE(items[0]->geometry().left(), 0);
            QCOMPARE(items[1]->geometry().left(), 110);
            QCOMPARE(items[2]->geometry().left(), 0);
        }
    }
};

NUVELA_TEST_MAIN(TstFlowLayout)
#include "tst_flow_layout.moc"
