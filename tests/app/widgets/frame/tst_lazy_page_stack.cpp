// The stack whose pages are made when first shown: each page once, in the
// stack, in its place; inserting and removing pages keeps the page on show.

#include "support/test_main.h"
#include "widgets/frame/lazy_page_stack.h"

#include <QLabel>
#include <QPointer>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

// Fills a LazyPageStack with makers that count their calls by name, then steers it by index and
// checks which pages were built, shown and kept. m_made is the shared record: a maker raises its
// name's count when the stack calls it, and init() empties it before each test, so the counts
// belong to one test alone.
class TstLazyPageStack : public QObject {
    Q_OBJECT

    QMap<QString, int> m_made;

    LazyPageStack::Maker maker(const QString &name)
    {
        // The name is captured by value because the maker can run long after the caller's loop
        // variable is gone.
        return [this, name](QWidget *parent) {
            ++m_made[name];
            auto *page = new QLabel(name, parent);
            page->setObjectName(name);
            return page;
        };
    }

private Q_SLOTS:
    void init() { m_made.clear(); }

    void pagesAreMadeOnceWhenFirstShown()
    {
        LazyPageStack stack;
        for (const QString &name : {u"a"_s, u"b"_s, u"c"_s})
            stack.addPage(maker(name));
        stack.resize(300, 200);
        stack.show();
        QCOMPARE(stack.count(), 3);
        // Comparing the whole map also proves that b and c have no entry: adding three pages and
        // showing the stack ran one maker.
        QCOMPARE(m_made, (QMap<QString, int>{{u"a"_s, 1}}));
        QVERIFY(stack.isMade(0) && !stack.isMade(1) && !stack.isMade(2));

        stack.setCurrentIndex(2);
        QWidget *c = stack.currentPage();
        QCOMPARE(c->objectName(), u"c"_s);
        QCOMPARE(c->parentWidget(), stack.widget(2));
        QVERIFY(c->isVisible());
        QCOMPARE(stack.currentIndex(), 2);
        QCOMPARE(stack.page(2), c);
        QVERIFY(stack.isMade(2) && !stack.isMade(1));

        // Asking for a page makes it without showing it.
        QWidget *b = stack.page(1);
        QCOMPARE(b->objectName(), u"b"_s);
        QVERIFY(!b->isVisible());
        QCOMPARE(stack.currentPage(), c);

        stack.setCurrentIndex(0);
        stack.setCurrentIndex(2);
        stack.setCurrentIndex(1);
        QCOMPARE(stack.currentPage(), b);
        QVERIFY(b->isVisible());
        QCOMPARE(stack.page(2), c);
        QCOMPARE(m_made, (QMap<QString, int>{{u"a"_s, 1}, {u"b"_s, 1}, {u"c"_s, 1}}));
        QCOMPARE(stack.findChildren<QLabel *>().size(), 3);
    }

    void insertingAndRemovingKeepsThePageOnShow()
    {
        LazyPageStack stack;
        for (const QString &name : {u"a"_s, u"b"_s, u"c"_s})
            stack.addPage(maker(name));
        stack.show();
        stack.setCurrentIndex(2);
        QWidget *c = stack.currentPage();

        stack.insertPage(1, maker(u"new"_s));
        QCOMPARE(stack.count(), 4);
        QCOMPARE(stack.currentPage(), c);
        // c was at 2; a page put in at 1 pushes it to 3, and the index follows the page.
        QCOMPARE(stack.currentIndex(), 3);
        QVERIFY(!m_made.contains(u"new"_s));

        stack.removePage(1); // never made
        QCOMPARE(stack.currentPage(), c);
        QCOMPARE(stack.currentIndex(), 2);
        QVERIFY(!m_made.contains(u"new"_s));

        // The page on show goes: another one shows, made for it.
        const QPointer<QWidget> gone = c;
        // c is the last of a, b, c, so index 1 takes over, and b is made now because nothing had
        // shown it before.
        stack.removePage(2);
        QCOMPARE(stack.count(), 2);
        QVERIFY(stack.isMade(1));
        QCOMPARE(stack.currentPage()->objectName(), u"b"_s);
        QVERIFY(stack.currentPage()->isVisible());
        // Carries out any pending deleteLater(), which would otherwise wait for the event loop;
        // the QPointer turns null once the page is destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);
    }
};

NUVELA_TEST_MAIN(TstLazyPageStack)
#include "tst_lazy_page_stack.moc"
