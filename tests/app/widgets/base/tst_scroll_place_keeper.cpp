// A scroll area keeps its place when the focused widget in it goes away
// (hidden, turned off, or the whole list built again), and still follows a
// move of the focus by the keyboard.

#include "support/test_main.h"
#include "widgets/base/scroll_place_keeper.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

// A window with a scroll area of thirty buttons, 60 pixels each.
struct ButtonList {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QScrollArea *scroll = new QScrollArea(window.get());
    QVBoxLayout *rows = nullptr;

    ButtonList()
    {
        auto *column = new QVBoxLayout(window.get());
        column->addWidget(scroll);
        scroll->setWidgetResizable(true);
        auto *host = new QWidget;
        rows = new QVBoxLayout(host);
        fill();
        scroll->setWidget(host);
        window->resize(300, 400);
    }
    void fill()
    {
        for (int i = 0; i < 30; ++i) {
            auto *button = new QPushButton(QString::number(i));
            button->setFixedHeight(60);
            rows->addWidget(button);
        }
    }
    QPushButton *button(int i) const { return qobject_cast<QPushButton *>(rows->itemAt(i)->widget()); }
    int value() const { return scroll->verticalScrollBar()->value(); }
};

} // namespace

class TstScrollPlaceKeeper : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Installed with the application already; a second install does nothing.
    void initTestCase() { ScrollPlaceKeeper::install(QCoreApplication::instance()); }

    void keepsThePlaceWhenTheFocusedWidgetGoes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("hidden") << u"hidden"_s;
        QTest::newRow("turned off") << u"disabled"_s;
        QTest::newRow("list built again") << u"rebuilt"_s;
    }
    void keepsThePlaceWhenTheFocusedWidgetGoes()
    {
        QFETCH(QString, how);
        ButtonList list;
        list.window->show();
        QVERIFY(QTest::qWaitForWindowActive(list.window.get()));
        // The row clicked is the last that shows; the next lies below the edge.
        QPushButton *clicked = list.button(12);
        list.scroll->verticalScrollBar()->setValue(clicked->geometry().bottom() - list.scroll->viewport()->height()
                                                   + 4);
        const int before = list.value();
        QVERIFY(before > 0);
        QTest::mouseClick(clicked, Qt::LeftButton);
        QVERIFY(clicked->hasFocus());

        if (how == u"hidden") {
            clicked->hide();
        } else if (how == u"disabled") {
            clicked->setEnabled(false);
        } else {
            while (QLayoutItem *item = list.rows->takeAt(0)) {
                item->widget()->hide();
                item->widget()->deleteLater();
                delete item;
            }
            list.fill();
        }
        QCoreApplication::sendPostedEvents();
        QTest::qWait(20);
        QCOMPARE(list.value(), before);
    }

    // Once the focus has moved on, the page may still scroll where it wants
    // (back to the top after its own hide or turning off).
    void thePageMayScrollRightAfter()
    {
        ButtonList list;
        list.window->show();
        QVERIFY(QTest::qWaitForWindowActive(list.window.get()));
        list.scroll->verticalScrollBar()->setValue(600);
        QPushButton *clicked = list.button(12);
        QTest::mouseClick(clicked, Qt::LeftButton);
        clicked->setEnabled(false);
        list.scroll->verticalScrollBar()->setValue(0);
        QCOMPARE(list.value(), 0);
        QPushButton *next = list.button(1);
        next->setFocus(Qt::MouseFocusReason);
        next->hide();
        list.scroll->verticalScrollBar()->setValue(300);
        QCOMPARE(list.value(), 300);
    }

    void theKeyboardStillScrollsToTheFocus()
    {
        ButtonList list;
        list.window->show();
        QVERIFY(QTest::qWaitForWindowActive(list.window.get()));
        // The last row that shows has the focus; Tab moves on to one below.
        list.button(5)->setFocus(Qt::MouseFocusReason);
        QCOMPARE(list.value(), 0);
        QTest::keyClick(list.button(5), Qt::Key_Tab);
        QVERIFY(list.button(6)->hasFocus());
        QVERIFY(list.value() > 0);
    }
};

NUVELA_TEST_MAIN(TstScrollPlaceKeeper)
#include "tst_scroll_place_keeper.moc"
