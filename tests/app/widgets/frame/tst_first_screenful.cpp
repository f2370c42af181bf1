// The column that makes its rows down to the window's height at once and
// the rest once they are reached: the rows made later stand in their order
// above the closing stretch, a column off screen makes every row at once, and a
// new start drops the rows an earlier one left waiting; the rows made
// later are laid out in that turn, where rows made at once would stand.

#include "support/shown_widget.h"
#include "support/test_main.h"
#include "widgets/frame/first_screenful.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

class TstFirstScreenful : public QObject {
    Q_OBJECT

    struct Column {
        QScrollArea scroll;
        QWidget *content = nullptr;
        QVBoxLayout *layout = nullptr;
        FirstScreenful *rows = nullptr;
        QStringList made;

        Column()
        {
            content = new QWidget;
            layout = new QVBoxLayout(content);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            scroll.setWidget(content);
            scroll.setWidgetResizable(true);
            scroll.resize(300, 300);
            rows = new FirstScreenful(layout, content);
        }
        void place(const QString &name, int height = 100)
        {
            rows->place([this, name, height] {
                made.append(name);
                auto *row = new QWidget(content);
                row->setObjectName(name);
                row->setFixedHeight(height);
                return row;
            });
        }
        // The rows in the layout, top to bottom; "|" for the stretch.
        QStringList order() const
        {
            QStringList out;
            for (int i = 0; i < layout->count(); ++i)
                out.append(layout->itemAt(i)->widget() ? layout->itemAt(i)->widget()->objectName() : u"|"_s);
            return out;
        }
    };

private Q_SLOTS:
    // After the paint the rows below wait for the person: each way of
    // reaching them makes them, in their order, before the column moves.
    void rowsBelowWaitUntilReached_data()
    {
        QTest::addColumn<QString>("reach");
        for (const char *reach : {"wheel", "keys", "bar pressed", "focus", "taller", "asked"})
            QTest::newRow(reach) << QString::fromLatin1(reach);
    }
    void rowsBelowWaitUntilReached()
    {
        QFETCH(QString, reach);
        Column c;
        c.scroll.show();
        c.scroll.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&c.scroll));
        c.rows->begin(true);
        for (int i = 0; i < 6; ++i)
            c.place(QString::number(i));
        c.rows->end();
        // Three rows of 100 fill the window of 300.
        QCOMPARE(c.made, (QStringList{u"0"_s, u"1"_s, u"2"_s}));
        QVERIFY(c.rows->hasWaitingRows());
        QCOMPARE(c.order(), (QStringList{u"0"_s, u"1"_s, u"2"_s, u"|"_s}));
        // The column was taller than the window from its first frame: the scroll bar stands.
        QTRY_VERIFY(c.scroll.verticalScrollBar()->maximum() > 0);

        // Scrolled before the paint (a column restoring its place): nothing yet.
        c.rows->finishWhenReachedAfterPaintOf(c.content);
        c.scroll.verticalScrollBar()->setValue(1);
        c.scroll.verticalScrollBar()->setValue(0);
        QCOMPARE(c.made.size(), 3);
        c.content->update();
        QTest::qWait(50);
        // Painted, and nobody has gone below the first screenful.
        QCOMPARE(c.made.size(), 3);

        QScrollBar *bar = c.scroll.verticalScrollBar();
        if (reach == u"wheel"_s) {
            test::scrollThrough(&c.scroll);
        } else if (reach == u"keys"_s) {
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        } else if (reach == u"bar pressed"_s) {
            bar->resize(12, 300);
            QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(6, 150));
            QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(6, 150));
        } else if (reach == u"focus"_s) {
            QWidget *row = c.content->findChild<QWidget *>(u"0"_s);
            row->setFocusPolicy(Qt::StrongFocus);
            row->setFocus(Qt::TabFocusReason);
        } else if (reach == u"taller"_s) {
            c.scroll.resize(300, 400);
        } else {
            c.rows->finish();
        }
        QCOMPARE(c.made, (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
        QVERIFY(!c.rows->hasWaitingRows());
        QCOMPARE(c.order(), (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"|"_s}));
        QVERIFY(c.content->findChild<QWidget *>(u"5"_s)->isVisible());
        QTRY_COMPARE(bar->maximum(), 600 - c.scroll.viewport()->height());
    }

    // An area shown again no taller than when the watch began (a page
    // covered meanwhile, its resize held back) shows no room below: the rows
    // still wait; taller, they come.
    void anAreaShownAgainWaitsUntilTaller()
    {
        Column c;
        c.scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c.scroll));
        c.rows->begin(true);
        for (int i = 0; i < 6; ++i)
            c.place(QString::number(i));
        c.rows->end();
        c.rows->finishWhenReachedAfterPaintOf(c.content);
        c.content->update();
        QTest::qWait(50);
        c.scroll.hide();
        c.scroll.resize(300, 250);
        c.scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c.scroll));
        QCOMPARE(c.made.size(), 3);
        c.scroll.resize(300, 400);
        QTRY_COMPARE(c.made.size(), 6);
    }

    // A column that does not scroll has nothing to reach it by: its rows
    // come right after the paint.
    void aColumnThatDoesNotScrollFinishesAfterThePaint()
    {
        QWidget window;
        window.setFixedSize(300, 300);
        auto *layout = new QVBoxLayout(&window);
        FirstScreenful rows(layout);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        rows.begin(true);
        for (int i = 0; i < 5; ++i)
            rows.place([&window] {
                auto *row = new QWidget(&window);
                row->setFixedHeight(100);
                return row;
            });
        rows.end();
        QVERIFY(rows.hasWaitingRows());
        rows.finishWhenReachedAfterPaintOf(&window);
        window.update();
        QTRY_VERIFY(!rows.hasWaitingRows());
    }

    // What stands above a column takes its share of the window: the rows
    // above ask for their heights (a row hidden by hand takes none).
    void whatStandsAboveTakesItsShare()
    {
        QWidget page;
        auto *outer = new QVBoxLayout(&page);
        outer->setContentsMargins(0, 10, 0, 0);
        outer->setSpacing(5);
        for (int height : {80, 40, 60}) {
            auto *above = new QWidget(&page);
            above->setFixedHeight(height);
            outer->addWidget(above);
        }
        outer->itemAt(1)->widget()->hide();
        QCOMPARE(FirstScreenful::heightOfRows(outer, 3), 10 + 80 + 5 + 60 + 5);
        QCOMPARE(FirstScreenful::heightOfRows(outer, 1), 10 + 80 + 5);

        Column c;
        c.scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c.scroll));
        c.rows->begin(true, 150);
        for (int i = 0; i < 4; ++i)
            c.place(QString::number(i));
        c.rows->end();
        // 150 above and two rows of 100 reach the window's 300.
        QCOMPARE(c.made, (QStringList{u"0"_s, u"1"_s}));

        // What stands above fills the window alone: every row waits.
        c.made.clear();
        c.rows->begin(true, 300);
        c.place(u"below"_s);
        QVERIFY(c.made.isEmpty());
        QVERIFY(c.rows->hasWaitingRows());
        c.rows->finish();
        QCOMPARE(c.made, (QStringList{u"below"_s}));
    }

    void rowsMadeLaterStandWhereRowsMadeAtOnceDo()
    {
        // Rows of wrapping text, whose height follows their width.
        auto fill = [](Column &c) {
            for (int i = 0; i < 8; ++i)
                c.rows->place([&c, i] {
                    auto *row = new QLabel(QString(u"שורה ארוכה של מילים שנשברת "_s).repeated(4 + i), c.content);
                    row->setObjectName(QString::number(i));
                    row->setWordWrap(true);
                    return row;
                });
            c.rows->end();
        };
        Column atOnce;
        Column later;
        for (Column *c : {&atOnce, &later}) {
            c->scroll.show();
            QVERIFY(QTest::qWaitForWindowExposed(&c->scroll));
        }
        atOnce.rows->begin(false);
        fill(atOnce);
        QCoreApplication::processEvents();
        later.rows->begin(true);
        fill(later);
        QVERIFY(later.rows->hasWaitingRows());
        later.rows->finish();
        QVERIFY(later.layout->isEnabled());
        for (int i = 0; i < 8; ++i) {
            const QString name = QString::number(i);
            QTRY_COMPARE(later.content->findChild<QLabel *>(name)->geometry(),
                         atOnce.content->findChild<QLabel *>(name)->geometry());
            QVERIFY(later.content->findChild<QLabel *>(name)->isVisible());
        }
        QCOMPARE(later.content->height(), atOnce.content->height());

        // Rows made while the column is off screen are laid out when it shows.
        Column hidden;
        hidden.rows->begin(true);
        hidden.scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hidden.scroll));
        fill(hidden);
        hidden.scroll.hide();
        hidden.rows->finish();
        hidden.scroll.show();
        for (int i = 0; i < 8; ++i) {
            const QString name = QString::number(i);
            QTRY_COMPARE(hidden.content->findChild<QLabel *>(name)->geometry(),
                         atOnce.content->findChild<QLabel *>(name)->geometry());
        }
    }

    void aColumnOffScreenMakesEveryRow()
    {
        Column c;
        c.rows->begin(false);
        for (int i = 0; i < 6; ++i)
            c.place(QString::number(i));
        c.rows->end();
        QCOMPARE(c.made.size(), 6);
        QVERIFY(!c.rows->hasWaitingRows());
    }

    void aNewStartDropsTheWaitingRows()
    {
        Column c;
        c.scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c.scroll));
        c.rows->begin(true);
        for (int i = 0; i < 5; ++i)
            c.place(u"old"_s + QString::number(i));
        c.rows->end();
        QCOMPARE(c.made.size(), 3);

        // The owner of the column clears it and starts again.
        while (QLayoutItem *item = c.layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        c.made.clear();
        c.rows->begin(true);
        for (int i = 0; i < 4; ++i)
            c.place(u"new"_s + QString::number(i), 200);
        c.rows->end();
        QCOMPARE(c.made, (QStringList{u"new0"_s, u"new1"_s}));
        // Asked for at once (a reader of the rows): made now, in order.
        c.rows->finish();
        QCOMPARE(c.made, (QStringList{u"new0"_s, u"new1"_s, u"new2"_s, u"new3"_s}));
        QCOMPARE(c.order(), (QStringList{u"new0"_s, u"new1"_s, u"new2"_s, u"new3"_s, u"|"_s}));
    }
};

NUVELA_TEST_MAIN(TstFirstScreenful)
#include "tst_first_screenful.moc"
