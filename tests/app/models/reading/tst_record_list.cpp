#include "models/child.h"
#include "models/reading/record_list.h"

#include "support/test_main.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

// A record that keeps which object it was made from; an object marked
// "fail" cannot be made.
struct Probe {
    qint64 id = -1;
    static Probe fromJson(const QJsonObject &json)
    {
        if (json.value(u"fail"_s).toBool())
            throw std::runtime_error("unreadable record");
        return Probe{json.value(u"id"_s).toInteger()};
    }
};

QList<QJsonObject> probeObjects(qsizetype count, qsizetype failAt = -1)
{
    QList<QJsonObject> out;
    for (qsizetype i = 0; i < count; ++i)
        out.append(QJsonObject{{u"id"_s, i}, {u"fail"_s, i == failAt}});
    return out;
}

// Children of every shape the readers meet: aliases, numbers as text,
// embedded lists, absent members.
QList<QJsonObject> childObjects(qsizetype count)
{
    QList<QJsonObject> out;
    for (qsizetype i = 0; i < count; ++i) {
        QJsonObject child{{u"id"_s, i + 1},
                          {u"daycare_id"_s, u"7"_s},
                          {u"first_name"_s, u"ילד %1"_s.arg(i)},
                          {u"last_name"_s, u"משפחה"_s},
                          {u"class_id"_s, i % 6}};
        if (i % 2)
            child.insert(u"birth_date"_s, u"2024-03-14"_s);
        else
            child.insert(u"date_of_birth"_s, u"2023-11-02"_s);
        if (i % 3 == 0)
            child.insert(u"allergies_json"_s, QJsonArray{u"milk"_s});
        if (i % 5 == 0)
            child.insert(u"contacts"_s, QJsonArray{QJsonObject{{u"name"_s, u"סבתא"_s}, {u"phone"_s, u"050"_s}}});
        child.insert(u"updated_at"_s, u"2026-12-%1 08:30:00"_s.arg(1 + i % 28, 2, 10, QChar(u'0')));
        out.append(child);
    }
    return out;
}

} // namespace

class TestRecordList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepsOrder_data();
    void keepsOrder();
    void childrenAsOneByOne();
    void failureReachesCaller();
    void busyPoolStillFinishes();
};

void TestRecordList::keepsOrder_data()
{
    QTest::addColumn<int>("count");
    for (const int count : {0, 1, 255, 256, 511, 512, 513, 3001})
        QTest::addRow("%d", count) << count;
}

// Short lists are made here and long ones in parts: each record sits where
// its object was, none is missing or made twice.
void TestRecordList::keepsOrder()
{
    QFETCH(int, count);
    const QList<Probe> records = recordsFromObjects<Probe>(probeObjects(count));
    QCOMPARE(records.size(), count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(records.at(i).id, i);
}

void TestRecordList::childrenAsOneByOne()
{
    const QList<QJsonObject> objects = childObjects(2000);
    const QList<Child> together = recordsFromObjects<Child>(objects);
    QCOMPARE(together.size(), objects.size());
    for (qsizetype i = 0; i < objects.size(); ++i)
        QVERIFY2(together.at(i) == Child::fromJson(objects.at(i)), qPrintable(QString::number(i)));
}

void TestRecordList::failureReachesCaller()
{
    for (const qsizetype failAt : {qsizetype(0), qsizetype(1500), qsizetype(2999)}) {
        bool thrown = false;
        try {
            recordsFromObjects<Probe>(probeObjects(3000, failAt));
        } catch (const std::runtime_error &) {
            thrown = true;
        }
        QVERIFY2(thrown, qPrintable(QString::number(failAt)));
    }
}

// Every thread of the shared pool is held by other work: the list is still
// made, by the caller alone, without waiting for any of them.
void TestRecordList::busyPoolStillFinishes()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    QSemaphore release;
    QSemaphore holding;
    const int threads = pool->maxThreadCount();
    for (int i = 0; i < threads; ++i) {
        pool->start([&] {
            holding.release();
            release.acquire();
        });
    }
    QVERIFY(holding.tryAcquire(threads, 10'000));
    const QList<Probe> records = recordsFromObjects<Probe>(probeObjects(4000));
    release.release(threads);
    pool->waitForDone();
    QCOMPARE(records.size(), 4000);
    QCOMPARE(records.constLast().id, 3999);
}

NUVELA_TEST_GUILESS_MAIN(TestRecordList)
#include "tst_record_list.moc"
