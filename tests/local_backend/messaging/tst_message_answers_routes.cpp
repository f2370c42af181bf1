// The answers from a notification's buttons, over HTTP: a quick reply to a
// message or a missing-item report and the acknowledgement of a message,
// each only about what reached the caller, with their bounds and what they
// leave stored.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::DemoBackendFixture;
using nuvela::test::storedDocuments;

class TestMessageAnswersRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QString dana() { return token(u"0503456789"_s, u"employee"_s); } // internal messages 1 and 2; no manager flag
    QString ronen() { return token(u"0541000003"_s, u"parent"_s); } // message 50; children 3 and 4
    QString yael() { return token(u"0541000001"_s, u"parent"_s); } // child 1 in class 1

    BackendReply post(const QString &path, const QJsonObject &body, const QString &by)
    {
        return backend.send("POST", path, body, by);
    }
    BackendReply reply(const QJsonObject &body, const QString &by)
    {
        return post(u"/messaging/quick-reply"_s, body, by);
    }
    BackendReply ack(qint64 message, const QString &action, const QString &by)
    {
        return post(u"/messaging/ack"_s, {{u"message_id"_s, message}, {u"action"_s, action}}, by);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    void init()
    {
        QVERIFY(backend.reset());
        tokens.clear();
    }

    void aQuickReplyIsKeptForWhatReachedTheCaller()
    {
        // A parent's own message, one to all parents and a report of the parent's child.
        BackendReply sent =
            reply({{u"key"_s, u"will_bring"_s}, {u"label"_s, u"  אביא מחר  "_s}, {u"message_id"_s, 50}}, ronen());
        QCOMPARE(sent.status, 201);
        QCOMPARE(sent.json()[u"label"_s].toString(), u"אביא מחר"_s);
        QCOMPARE(reply({{u"key"_s, u"thanks"_s}, {u"message_id"_s, u"51"_s}}, yael()).status, 201);
        QCOMPARE(reply({{u"key"_s, u"on_it"_s}, {u"missing_item_id"_s, 52}}, ronen()).status, 201);
        // Class 2's report without a child reaches Ronen through child 4.
        QCOMPARE(reply({{u"key"_s, u"on_it"_s}, {u"missing_item_id"_s, 56}}, ronen()).status, 201);
        const QList<QJsonObject> kept = storedDocuments(backend, u"message_quick_replies"_s, 1);
        QCOMPARE(kept.size(), 4);
        QCOMPARE(kept.at(0)[u"key"_s].toString(), u"will_bring"_s);
        QCOMPARE(kept.at(0)[u"message_id"_s].toInteger(), 50);
        QCOMPARE(kept.at(0)[u"user_type"_s].toString(), u"parent"_s);
        QCOMPARE(kept.at(0)[u"user_id"_s].toInteger(), 3);
        QCOMPARE(kept.at(2)[u"missing_item_id"_s].toInteger(), 52);

        // What did not reach the caller: another parent's message or child,
        // another daycare's message, a report to staff, a message to parents for staff.
        struct Refused {
            QJsonObject body;
            QString by;
        };
        const QList<Refused> refused{
            {{{u"key"_s, u"x"_s}, {u"message_id"_s, 52}}, ronen()}, // to parent 4
            {{{u"key"_s, u"x"_s}, {u"message_id"_s, 3}}, yael()}, // daycare 2's
            {{{u"key"_s, u"x"_s}, {u"missing_item_id"_s, 50}}, yael()}, // child 3
            {{{u"key"_s, u"x"_s}, {u"missing_item_id"_s, 50}}, owner()},
            {{{u"key"_s, u"x"_s}, {u"message_id"_s, 50}}, dana()},
            {{{u"key"_s, u"x"_s}, {u"message_id"_s, 4}}, dana()}, // to the management; she has no manager flag
            {{{u"key"_s, u"x"_s}, {u"message_id"_s, 9999}}, owner()},
        };
        for (const Refused &r : refused)
            QCOMPARE(reply(r.body, r.by).status, 404);
        QCOMPARE(storedDocuments(backend, u"message_quick_replies"_s, 1).size(), 4);
    }

    void aQuickReplyOutOfBoundsIsRefused()
    {
        const QString longLabel(201, u'א');
        struct Case {
            const char *name;
            QJsonObject body;
        };
        const QList<Case> cases{
            {"no key", {{u"message_id"_s, 50}}},
            {"no message or report", {{u"key"_s, u"ok"_s}}},
            {"a key of spaces and signs", {{u"key"_s, u"ok now!"_s}, {u"message_id"_s, 50}}},
            {"a key too long", {{u"key"_s, QString(65, u'k')}, {u"message_id"_s, 50}}},
            {"a label too long", {{u"key"_s, u"ok"_s}, {u"label"_s, longLabel}, {u"message_id"_s, 50}}},
            {"a label that is no text", {{u"key"_s, u"ok"_s}, {u"label"_s, 5}, {u"message_id"_s, 50}}},
            {"an id that is no whole number", {{u"key"_s, u"ok"_s}, {u"message_id"_s, 5.5}}},
            {"an id of zero", {{u"key"_s, u"ok"_s}, {u"missing_item_id"_s, 0}}},
        };
        for (const Case &c : cases) {
            const BackendReply refused = reply(c.body, ronen());
            QVERIFY2(refused.status == 400, c.name);
            QVERIFY2(!refused.json()[u"message"_s].toString().isEmpty(), c.name);
        }
        // 200 characters are taken whole.
        const BackendReply taken =
            reply({{u"key"_s, u"ok"_s}, {u"label"_s, QString(200, u'א')}, {u"message_id"_s, 50}}, ronen());
        QCOMPARE(taken.status, 201);
        QCOMPARE(storedDocuments(backend, u"message_quick_replies"_s, 1).constLast()[u"label"_s].toString().size(),
                 200);
    }

    void anAcknowledgementIsKeptOnceAndReadsAsRead()
    {
        // Dana's internal message: read, and kept once; an approval stays one.
        BackendReply seen = ack(1, u"seen"_s, dana());
        QCOMPARE(seen.status, 200);
        QCOMPARE(seen.json()[u"action"_s].toString(), u"seen"_s);
        QCOMPARE(ack(1, u"approved"_s, dana()).json()[u"action"_s].toString(), u"approved"_s);
        QCOMPARE(ack(1, u"seen"_s, dana()).json()[u"action"_s].toString(), u"approved"_s);
        const QList<QJsonObject> acks = storedDocuments(backend, u"message_acks"_s, 1);
        QCOMPARE(acks.size(), 1);
        QCOMPARE(acks.at(0)[u"message_collection"_s].toString(), u"internal_messages"_s);
        bool read = false;
        for (const QJsonObject &doc : storedDocuments(backend, u"internal_messages"_s, 1))
            if (doc[u"id"_s].toInteger() == 1)
                read = doc[u"is_read"_s].toInt() == 1 && !doc[u"read_at"_s].toString().isEmpty();
        QVERIFY(read);

        // A parent's own message, and the management's first read of a parent's.
        QCOMPARE(ack(50, u"seen"_s, ronen()).status, 200);
        QCOMPARE(ack(4, u"approved"_s, owner()).status, 200);
        QCOMPARE(ack(4, u"seen"_s, staff()).status, 200); // the manager
        for (const QJsonObject &doc : storedDocuments(backend, u"messages"_s, 1)) {
            if (doc[u"id"_s].toInteger() == 50)
                QCOMPARE(doc[u"is_read"_s].toInt(), 1);
            if (doc[u"id"_s].toInteger() == 4)
                QVERIFY(!doc[u"manager_read_at"_s].toString().isEmpty());
        }
        // One message to all parents: each parent's acknowledgement apart.
        QCOMPARE(ack(1, u"seen"_s, yael()).status, 200);
        QCOMPARE(ack(1, u"seen"_s, ronen()).status, 200);
        QCOMPARE(storedDocuments(backend, u"message_acks"_s, 1).size(), 6);

        // Not the caller's, another daycare's, no such action or message.
        QCOMPARE(ack(3, u"seen"_s, dana()).status, 404); // Ronit's internal message
        QCOMPARE(ack(52, u"seen"_s, ronen()).status, 404);
        QCOMPARE(ack(7, u"seen"_s, owner()).status, 404);
        QCOMPARE(ack(4, u"seen"_s, dana()).status, 404);
        QCOMPARE(ack(50, u"liked"_s, ronen()).status, 400);
        QCOMPARE(post(u"/messaging/ack"_s, {{u"action"_s, u"seen"_s}}, ronen()).status, 400);
        QCOMPARE(storedDocuments(backend, u"message_acks"_s, 1).size(), 6);
    }
};

NUVELA_TEST_MAIN(TestMessageAnswersRoutes)

#include "tst_message_answers_routes.moc"
