// The settings screen's saves, one at a time: a document sent while another
// is on its way waits, a newer one takes the waiting one's place, a save
// stays aloud when any of the documents it stands for was, and a finished
// queue sends what it holds and then goes.

#include "services/settings/settings_save_queue.h"

#include "support/fake_clock.h"
#include "support/test_main.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

struct Sent {
    QString mark;
    bool quiet;
};

QCoro::Task<std::optional<QJsonObject>> slowReply(qint64 ms, bool fail)
{
    co_await Clock::instance().sleep(std::chrono::milliseconds(ms));
    if (fail)
        co_return std::nullopt;
    co_return QJsonObject{{u"success"_s, true}};
}

OrderedJson documentMarked(const QString &mark)
{
    OrderedJson document;
    document.insert(u"mark"_s, mark);
    return document;
}

} // namespace

class TstSettingsSaveQueue : public QObject {
    Q_OBJECT

    QList<Sent> sent;
    bool failNext = false;

    SettingsSaveQueue::Sender sender()
    {
        return [this](OrderedJson document, bool quiet) {
            sent.append({document.value(u"mark"_s).toString(), quiet});
            const bool fail = std::exchange(failNext, false);
            return slowReply(1000, fail);
        };
    }

private Q_SLOTS:
    void init()
    {
        sent.clear();
        failNext = false;
    }

    void oneAtATimeTheNewestWaiting()
    {
        FakeClock clock;
        SettingsSaveQueue queue(sender());
        QSignalSpy saving(&queue, &SettingsSaveQueue::savingChanged);
        QSignalSpy saved(&queue, &SettingsSaveQueue::saved);
        queue.submit(documentMarked(u"a"_s), true);
        queue.submit(documentMarked(u"b"_s), false);
        queue.submit(documentMarked(u"c"_s), true);
        QCOMPARE(sent.size(), 1);
        QVERIFY(queue.isSaving());
        QVERIFY(queue.hasWaiting());
        clock.advance(1000);
        // "c" took "b"'s place and stays aloud, as "b" was.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).mark, u"c"_s);
        QVERIFY(!sent.at(1).quiet);
        clock.advance(1000);
        QCOMPARE(sent.size(), 2);
        QVERIFY(!queue.isSaving());
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.at(0), (QVariantList{true, true}));
        QCOMPARE(saved.at(1), (QVariantList{false, true}));
        QCOMPARE(saving.size(), 2);
    }

    void aFailureIsReportedAndTheNextGoesOn()
    {
        FakeClock clock;
        SettingsSaveQueue queue(sender());
        QSignalSpy saved(&queue, &SettingsSaveQueue::saved);
        failNext = true;
        queue.submit(documentMarked(u"a"_s), false);
        queue.submit(documentMarked(u"b"_s), true);
        clock.advance(2000);
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.at(0), (QVariantList{false, false}));
        QCOMPARE(saved.at(1), (QVariantList{true, true}));
    }

    void finishedQueueSendsWhatItHoldsThenGoes()
    {
        FakeClock clock;
        QObject owner;
        QPointer<SettingsSaveQueue> queue = new SettingsSaveQueue(sender(), &owner);
        queue->submit(documentMarked(u"a"_s), true);
        queue->submit(documentMarked(u"b"_s), true);
        queue->finish();
        QCOMPARE(queue->parent(), nullptr);
        clock.advance(1000);
        QCOMPARE(sent.size(), 2);
        clock.advance(1000);
        QTRY_VERIFY(!queue);
        // Idle, it goes at once.
        QPointer<SettingsSaveQueue> idle = new SettingsSaveQueue(sender());
        idle->finish();
        QTRY_VERIFY(!idle);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstSettingsSaveQueue)
#include "tst_settings_save_queue.moc"
