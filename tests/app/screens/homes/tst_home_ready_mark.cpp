// The frame a home counts as its first data frame, when the home settles
// first: the rows its last answer put into a card on screen are shown and
// laid out in that frame, though the window had a frame queued before the
// answer came.

#include "screens/homes/home_ready_mark.h"

#include "support/test_main.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

// Sends `answered` as an answer's end would.
class Answer : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void answered();
};

} // namespace

class TstHomeReadyMark : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theFirstDataFrameShowsTheLastAnswersRowsLaidOut()
    {
        QWidget window;
        window.resize(320, 480);
        auto *column = new QVBoxLayout(&window);
        auto *home = new QWidget(&window);
        column->addWidget(home);
        auto *homeColumn = new QVBoxLayout(home);
        auto *card = new QWidget(home);
        homeColumn->addWidget(card);
        homeColumn->addStretch(1);
        auto *body = new QWidget(card);
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->addWidget(body);
        auto *rows = new QVBoxLayout(body);
        rows->addWidget(new QLabel(u"loading"_s, body));

        auto *mark = new HomeReadyMark(home);
        mark->settleFirst();
        Answer answer;
        QList<QLabel *> added;
        // The card's own answer to the end comes before the mark's.
        connect(&answer, &Answer::answered, body, [&] {
            for (int i = 0; i < 3; ++i) {
                auto *row = new QLabel(u"row %1"_s.arg(i), body);
                row->setMinimumHeight(40);
                rows->addWidget(row);
                added.append(row);
            }
        });
        mark->waitFor(&answer, &Answer::answered);
        mark->seal();

        struct FrameWatch : QObject {
            std::function<void()> atFrame;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint && atFrame && watched->property("nuvelaBenchReady").toBool())
                    std::exchange(atFrame, {})();
                return false;
            }
        } watch;
        QStringList wrong;
        watch.atFrame = [&] {
            for (QLabel *row : std::as_const(added)) {
                if (!row->isVisible())
                    wrong.append(row->text() + u" hidden"_s);
            }
            if (card->height() < card->minimumSizeHint().height())
                wrong.append(u"card %1 < %2"_s.arg(card->height()).arg(card->minimumSizeHint().height()));
        };
        home->installEventFilter(&watch);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(20);
        QVERIFY(!mark->isReady());

        // A frame is queued when the answer comes.
        home->update();
        QMetaObject::invokeMethod(&answer, &Answer::answered, Qt::QueuedConnection);
        QTRY_VERIFY(!watch.atFrame);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u", "_s)));
        QVERIFY(mark->isReady());
    }

    // A wait given while the mark settles holds it back until it ends.
    void aWaitGivenWhileSettlingHoldsTheMark()
    {
        QWidget home;
        auto *mark = new HomeReadyMark(&home);
        mark->settleFirst();
        QSignalSpy ready(mark, &HomeReadyMark::ready);
        mark->seal();
        QVERIFY(!mark->isReady());
        Answer answer;
        mark->waitFor(&answer, &Answer::answered);
        QTest::qWait(20);
        QVERIFY(!mark->isReady());
        Q_EMIT answer.answered();
        QTRY_VERIFY(mark->isReady());
        QCOMPARE(ready.count(), 1);
        QCOMPARE(home.property("nuvelaBenchReady"), QVariant(true));
    }
};

NUVELA_TEST_MAIN(TstHomeReadyMark)
#include "tst_home_ready_mark.moc"
