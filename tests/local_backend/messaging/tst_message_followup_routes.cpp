// What follows a message out, over HTTP: the owner's (and an acting
// administrator's) outgoing list and replies across senders, one message's
// conversation and who may read it, the chat between parents and managers
// (who may take part, the thread after a time, the unread count) and the
// operational mailing with its approval threshold.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::DemoBackendFixture;

namespace {

QList<qint64> followupIds(const QJsonArray &rows, const QString &key = QStringLiteral("id"))
{
    QList<qint64> out;
    for (const QJsonValue &row : rows)
        out.append(row[key].toInteger());
    return out;
}

} // namespace

class TestMessageFollowupRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QString dana() { return token(u"0503456789"_s, u"employee"_s); } // no manager flag
    QString parent1() { return token(u"0541000001"_s, u"parent"_s); } // daycare 1, parent 1
    QString parent2() { return token(u"0541000002"_s, u"parent"_s); }
    QString admin() { return token(u"0509876543"_s, u"support_admin"_s); }

    nuvela::test::BackendReply get(const QString &path, const QString &by) { return backend.send("GET", path, {}, by); }
    nuvela::test::BackendReply post(const QString &path, const QJsonObject &body, const QString &by)
    {
        return backend.send("POST", path, body, by);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    void init()
    {
        QVERIFY(backend.reset());
        tokens.clear();
    }

    void theOwnerSeesEverySenderAndActingSupportToo()
    {
        const QJsonArray items = get(u"/messages/outbox?limit=100&offset=0"_s, owner()).json()[u"items"_s].toArray();
        const QList<qint64> ids = followupIds(items);
        for (const qint64 id : {20, 21, 24, 7001, 7004}) // staff members' and the daycare's own
            QVERIFY2(ids.contains(id), qPrintable(QString::number(id)));
        QCOMPARE(followupIds(get(u"/messages/outbox?channel=telegram"_s, owner()).json()[u"items"_s].toArray()),
                 QList<qint64>{7004});
        // The replies include the one that answers no known message.
        const QJsonArray replies = get(u"/messages/inbox"_s, owner()).json()[u"items"_s].toArray();
        QVERIFY(followupIds(replies).contains(7003));
        QVERIFY(followupIds(replies).contains(1));
        // A staff member still sees only her own.
        for (const QJsonValue &item : get(u"/messages/outbox"_s, dana()).json()[u"items"_s].toArray())
            QCOMPARE(item[u"sender_name"_s].toString(), u"דנה אברהם"_s);
        // An administrator acting for daycare 2 sees daycare 2's items only.
        QCOMPARE(
            post(u"/admin/support/assume-daycare"_s, {{u"daycare_id"_s, 2}, {u"gdpr_ack"_s, true}}, admin()).status,
            200);
        const nuvela::test::BackendReply acting = get(u"/messages/outbox"_s, admin());
        QCOMPARE(acting.status, 200);
        QVERIFY(acting.json()[u"items"_s].toArray().isEmpty());
    }

    void aConversationIsReadByWhomItConcerns()
    {
        const nuvela::test::BackendReply mine = get(u"/messages/conversation/20"_s, owner());
        QCOMPARE(mine.status, 200);
        QCOMPARE(mine.json()[u"outbox"_s][u"id"_s].toInteger(), 20);
        QCOMPARE(mine.json()[u"outbox"_s][u"reply_count"_s].toInteger(), 2);
        QCOMPARE(followupIds(mine.json()[u"replies"_s].toArray()), (QList<qint64>{1, 2}));
        // The parent it went to reads it; another parent, a staff member it did not go to and daycare 2 do not.
        QCOMPARE(get(u"/messages/conversation/20"_s, parent1()).status, 200);
        QCOMPARE(get(u"/messages/conversation/20"_s, parent2()).status, 404);
        QCOMPARE(get(u"/messages/conversation/24"_s, dana()).status, 404);
        QCOMPARE(get(u"/messages/conversation/20"_s, dana()).status, 200); // she sent it
        QCOMPARE(get(u"/messages/conversation/20"_s, northOwner()).status, 404);
        // An answer with the message's buttons shows among its replies.
        QCOMPARE(post(u"/messages/respond/12"_s, {{u"action_code"_s, 2}, {u"free_text"_s, u"לא מגיע"_s}},
                      token(u"0501234567"_s, u"parent"_s))
                     .status,
                 200);
        const QJsonArray answered = get(u"/messages/conversation/12"_s, owner()).json()[u"replies"_s].toArray();
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered.at(0)[u"parsed_code"_s].toInteger(), 2);
        QCOMPARE(answered.at(0)[u"reply_text"_s].toString(), u"לא מגיע"_s);
    }

    void chatBetweenAParentAndTheManagers()
    {
        // The parent's managers: the owner and the staff member with the manager flag.
        const QJsonArray managers = get(u"/parent/messaging-managers"_s, parent1()).json()[u"managers"_s].toArray();
        QStringList keys;
        for (const QJsonValue &m : managers)
            keys.append(m[u"type"_s].toString() + u'_' + QString::number(m[u"id"_s].toInteger()));
        QVERIFY(keys.contains(u"owner_1"_s) && keys.contains(u"employee_1"_s) && !keys.contains(u"employee_2"_s));

        const QJsonArray listed = get(u"/chat/conversations"_s, owner()).json()[u"conversations"_s].toArray();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.at(0)[u"conversation_id"_s].toString(), u"1:owner_1:parent_1"_s);
        QCOMPARE(listed.at(0)[u"other_name"_s].toString(), u"יעל ביטון"_s);
        QCOMPARE(listed.at(0)[u"unread_count"_s].toInteger(), 1);

        // Reading the thread marks the other party's messages read.
        const QJsonArray thread =
            get(u"/chat/messages?conversation_id=1%3Aowner_1%3Aparent_1"_s, owner()).json()[u"messages"_s].toArray();
        QCOMPARE(followupIds(thread), (QList<qint64>{1, 2, 3}));
        QVERIFY(thread.at(1)[u"is_mine"_s].toBool());
        QCOMPARE(get(u"/chat/conversations"_s, owner()).json()[u"conversations"_s][0][u"unread_count"_s].toInteger(),
                 0);

        // A new conversation with the manager staff member; the thread after a time holds only what came later.
        const nuvela::test::BackendReply sent =
            post(u"/chat/messages"_s, {{u"conversation_id"_s, u"1:employee_1:parent_1"_s}, {u"body"_s, u" שלום "_s}},
                 parent1());
        QCOMPARE(sent.status, 201);
        const QString at = sent.json()[u"created_at"_s].toString();
        QVERIFY(!at.isEmpty());
        QCOMPARE(get(u"/chat/messages?conversation_id=1:employee_1:parent_1&since="_s + QString(at).replace(u' ', u'T'),
                     staff())
                     .json()[u"messages"_s]
                     .toArray()
                     .size(),
                 0);
        const QJsonArray seen =
            get(u"/chat/messages?conversation_id=1:employee_1:parent_1"_s, staff()).json()[u"messages"_s].toArray();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.at(0)[u"body"_s].toString(), u"שלום"_s);

        // Who may not take part: a staff member without the flag, another parent, another daycare,
        // a conversation the caller is not in, ids out of order, an empty text.
        struct Refused {
            const char *id;
            QString by;
            int status;
        };
        const QList<Refused> refused{
            {"1:employee_2:parent_1", parent1(), 403}, {"1:owner_1:parent_2", parent1(), 403},
            {"2:owner_2:parent_1", parent1(), 403},    {"1:owner_1:parent_1", parent2(), 403},
            {"1:parent_1:owner_1", parent1(), 403},    {"1:owner_1:parent_999", owner(), 403},
        };
        for (const Refused &r : refused)
            QVERIFY2(post(u"/chat/messages"_s, {{u"conversation_id"_s, QString::fromLatin1(r.id)}, {u"body"_s, u"x"_s}},
                          r.by)
                             .status
                         == r.status,
                     r.id);
        QCOMPARE(
            post(u"/chat/messages"_s, {{u"conversation_id"_s, u"1:owner_1:parent_1"_s}, {u"body"_s, u"   "_s}}, owner())
                .status,
            400);
        QCOMPARE(get(u"/chat/conversations"_s, dana()).status, 403);
        // Daycare 2 sees its own conversation only.
        const QJsonArray north = get(u"/chat/conversations"_s, northOwner()).json()[u"conversations"_s].toArray();
        QCOMPARE(north.size(), 1);
        QCOMPARE(north.at(0)[u"conversation_id"_s].toString(), u"2:owner_2:parent_12"_s);
    }

    void theMailingPreviewsAndWaitsAboveTheThreshold()
    {
        const QJsonObject preview = get(u"/broadcast/preview?audience=employees"_s, owner()).json();
        QVERIFY(preview[u"count"_s].toInteger() >= 5);
        QVERIFY(preview[u"reachable_email"_s].toInteger() <= preview[u"count"_s].toInteger());
        QVERIFY(!preview[u"sample"_s].toArray().isEmpty());
        QCOMPARE(get(u"/broadcast/preview?audience=managers"_s, owner()).json()[u"count"_s].toInteger(), 2);
        QCOMPARE(get(u"/broadcast/preview?audience=everyone"_s, owner()).status, 400);

        const QJsonObject letter{{u"audience"_s, u"managers"_s},
                                 {u"subject"_s, u"ישיבת צוות"_s},
                                 {u"body"_s, u"מחר ב-8"_s},
                                 {u"channels"_s, QJsonArray{u"push"_s}}};
        const QJsonObject sent = post(u"/broadcast/send"_s, letter, owner()).json();
        QCOMPARE(sent[u"queued_for_approval"_s].toBool(), false);
        QCOMPARE(sent[u"push"_s][u"attempted"_s].toInteger(), 2);
        QCOMPARE(sent[u"email"_s][u"attempted"_s].toInteger(), 0);
        // Daycare 1 waits for approval above ten recipients; its parents are more.
        QJsonObject many = letter;
        many[u"audience"_s] = u"parents"_s;
        QCOMPARE(post(u"/broadcast/send"_s, many, owner()).json()[u"queued_for_approval"_s].toBool(), true);
        QJsonObject none = letter;
        none[u"channels"_s] = QJsonArray{};
        QCOMPARE(post(u"/broadcast/send"_s, none, owner()).status, 400);
        none[u"channels"_s] = QJsonArray{u"sms"_s};
        QCOMPARE(post(u"/broadcast/send"_s, none, owner()).status, 400);
        QJsonObject blank = letter;
        blank[u"subject"_s] = u"  "_s;
        QCOMPARE(post(u"/broadcast/send"_s, blank, owner()).status, 400);
        QCOMPARE(post(u"/broadcast/send"_s, letter, staff()).status, 403);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestMessageFollowupRoutes)
#include "tst_message_followup_routes.moc"
