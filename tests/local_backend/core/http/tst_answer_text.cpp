// The text of the backend's answers, long lists among them (a daycare of
// some thousand children, written in parts and joined): each is what Qt's
// compact writer makes of what it holds, whole and in order, short or long.

#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::LocalBackend;

class TestAnswerText : public QObject {
    Q_OBJECT

    LocalBackend backend{
        LocalBackend::Options{.demoOtp = u"123456"_s, .extraArguments = {u"--seed-scale"_s, u"3000"_s}}};
    QString owner;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(backend.isRunning(), qPrintable(backend.errorString()));
        owner = backend.signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString();
        QVERIFY(!owner.isEmpty());
    }

    void answersAsQtWritesThem_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("atLeast");
        QTest::newRow("every child") << u"/owner/children"_s << u"children"_s << 3000;
        QTest::newRow("the children of one class") << u"/owner/children?class_id=1"_s << u"children"_s << 1;
        QTest::newRow("every staff member") << u"/owner/employees"_s << u"employees"_s << 600;
        QTest::newRow("the classes") << u"/owner/classes"_s << u"classes"_s << 1;
    }
    void answersAsQtWritesThem()
    {
        QFETCH(QString, path);
        QFETCH(QString, list);
        QFETCH(int, atLeast);
        const nuvela::test::BackendReply reply = backend.send("GET", path, {}, owner);
        QCOMPARE(reply.status, 200);
        QJsonParseError error;
        const QJsonDocument read = QJsonDocument::fromJson(reply.body, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(read.isObject());
        const QJsonArray records = read.object().value(list).toArray();
        QVERIFY2(records.size() >= atLeast, qPrintable(QString::number(records.size())));
        // Written again by Qt, the text is the same to the byte: no element
        // lost, doubled or moved, no joint other than Qt's own.
        QCOMPARE(read.toJson(QJsonDocument::Compact), reply.body);
        // In the order the records are kept, each once.
        qint64 previous = 0;
        for (const QJsonValue &record : records) {
            const qint64 id = record.toObject().value(u"id"_s).toInteger();
            QVERIFY2(id > previous, qPrintable(u"%1 after %2"_s.arg(id).arg(previous)));
            previous = id;
        }
    }
};

NUVELA_TEST_GUILESS_MAIN(TestAnswerText)
#include "tst_answer_text.moc"
