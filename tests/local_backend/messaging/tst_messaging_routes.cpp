// The broadcast composer's routes over HTTP: what each role may address and
// over which channels, the templates, and the send, which puts the message
// where its recipients read it, refuses whatever the options do not offer
// (storing nothing then), takes an image as a multipart form and keeps a
// send time for later.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/sample_files.h"
#include "support/test_main.h"

#include <QDateTime>
#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::DemoBackendFixture;

namespace {

// Reads one number from each row, keeping the rows' order, so a comparison checks order as well as
// content. The key defaults to "id", and the class lists pass "class_id" instead. A row without
// the key gives 0 rather than being skipped, so a missing id makes the comparison fail.
QList<qint64> idsOf(const QJsonArray &rows, const QString &key = QStringLiteral("id"))
{
    QList<qint64> out;
    for (const QJsonValue &row : rows)
        out.append(row[key].toInteger());
    return out;
}

// Works like idsOf for rows named by a text "key", such as groups and templates. A row without one
// gives an empty string, so the list keeps the length of the rows.
QStringList keysOf(const QJsonArray &rows)
{
    QStringList out;
    for (const QJsonValue &row : rows)
        out.append(row[u"key"_s].toString());
    return out;
}

QByteArray png()
{
    return nuvela::test::samplePng();
}

// A multipart form of text fields and, when given, the file part "image".
QByteArray form(const QList<std::pair<QByteArray, QByteArray>> &fields, const QByteArray &image = {})
{
    // The boundary XyZ is written out by hand, so the request's content type has to name the same
    // one. With the single field message=x the body is one part opened by "--XyZ", a blank line,
    // "x", and the closing "--XyZ--".
    QByteArray body;
    for (const auto &[name, value] : fields)
        body += "--XyZ\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    // An empty image means no file part at all, not an empty file. The part is labelled a.png and
    // image/png whatever its bytes are, which lets a test send plain text under a picture's label.
    if (!image.isEmpty())
        body += "--XyZ\r\nContent-Disposition: form-data; name=\"image\"; filename=\"a.png\"\r\n"
                "Content-Type: image/png\r\n\r\n"
            + image + "\r\n";
    return body + "--XyZ--\r\n";
}

} // namespace

// The tests talk to one running backend over HTTP and judge a send by reading it back as its
// recipients, as the owner, or as counts from stored(). The expected ids and totals are those of
// the demo data, so a change there has to be followed here. Class 1 with its seven parents is the
// recurring example: the options announce 7, the send reports 7, and the message and outbox counts
// grow by 7.
class TestMessagingRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QString dana() { return token(u"0503456789"_s, u"employee"_s); } // class 1, no manager flag
    QString noa() { return token(u"0507000008"_s, u"employee"_s); } // no permissions at all
    QString parent1() { return token(u"0541000001"_s, u"parent"_s); }
    QString parent2() { return token(u"0541000002"_s, u"parent"_s); }
    QString parent3() { return token(u"0541000003"_s, u"parent"_s); }

    // The status is dropped, so a refused request shows up only through missing keys, which read
    // as an empty array, false or 0. Tests about refusals call backend.send themselves and check
    // the status.
    QJsonObject get(const QString &path, const QString &by) { return backend.send("GET", path, {}, by).json(); }
    QJsonArray parentMessages(const QString &by) { return get(u"/messages"_s, by)[u"messages"_s].toArray(); }
    // What the daycare stores, as the owner sees it.
    std::pair<qsizetype, qsizetype> stored()
    {
        // Pairs the number of messages with the outbox total, so one comparison covers both places
        // a send can write to. The second number is the reply's "total" field, not the length of
        // the page returned.
        return {get(u"/owner/messages"_s, owner())[u"messages"_s].toArray().size(),
                get(u"/messages/outbox?limit=100"_s, owner())[u"total"_s].toInteger()};
    }
    nuvela::test::BackendReply broadcast(const QJsonObject &body, const QString &by)
    {
        // Sends the body as JSON. A send with an image goes through form() and postForm to the
        // same route instead.
        return backend.send("POST", u"/messaging/broadcast"_s, body, by);
    }

private Q_SLOTS:
    // QtTest runs this once before the other tests and skips them all if it fails, so a backend
    // that did not start is reported once, with its own error text.
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    void init()
    {
        // QtTest calls init before every test function and every data row, so no test sees what an
        // earlier one sent. The tokens held from before the reset are dropped with the old data.
        QVERIFY(backend.reset());
        tokens.clear();
    }

    void optionsFollowTheCaller()
    {
        // The owner is the widest case, and the narrower callers below are measured against it.
        // The group and id lists are compared in order, so a changed sort order fails here too.
        const QJsonObject full = get(u"/messaging/compose-options"_s, owner());
        QVERIFY(full[u"permissions"_s][u"individual_parents"_s].toBool());
        QCOMPARE(keysOf(full[u"groups"_s].toArray()),
                 (QStringList{u"all_parents"_s, u"all_employees"_s, u"all_managers"_s}));
        const QJsonArray classes = full[u"class_parents"_s].toArray();
        QCOMPARE(idsOf(classes, u"class_id"_s), (QList<qint64>{1, 2, 5, 6}));
        QCOMPARE(classes.at(0)[u"class_name"_s].toString(), u"כיתת החצבים"_s);
        // These seven parents are the number that a send to class 1 must report and store in the
        // tests below.
        QCOMPARE(classes.at(0)[u"parent_count"_s].toInt(), 7);
        QCOMPARE(idsOf(full[u"managers"_s].toArray()), (QList<qint64>{1, 4}));
        QCOMPARE(idsOf(full[u"employees"_s].toArray()), (QList<qint64>{1, 2, 3, 4, 8})); // not those who left
        QCOMPARE(full[u"all_parents"_s].toArray().size(), 12);
        // Parent 3 has two children in the daycare and still takes one row, with both names joined
        // by a comma. One row per child would make the list longer than the 12 parents expected
        // above.
        QCOMPARE(nuvela::test::byId(full[u"all_parents"_s].toArray(), 3)[u"child_name"_s].toString(),
                 u"תמר גולן, אלון גולן"_s);
        QVERIFY(full[u"is_manager"_s].toBool());
        QCOMPARE(full[u"allowed_channels"_s].toArray().size(), 5);

        // A staff member without the manager flag: the seed's settings, her own class.
        const QJsonObject staff = get(u"/messaging/compose-options"_s, dana());
        QCOMPARE(keysOf(staff[u"groups"_s].toArray()), (QStringList{u"all_managers"_s, u"my_class_staff"_s}));
        QCOMPARE(idsOf(staff[u"class_parents"_s].toArray(), u"class_id"_s), QList<qint64>{1});
        // Seven is the parent_count of class 1 in the owner's options, so the single parents
        // offered to her are no more than those of her own class.
        QCOMPARE(staff[u"all_parents"_s].toArray().size(), 7);
        // Employee 2 is this caller: a message sent to that id further down is read back with the
        // same token.
        QVERIFY(!idsOf(staff[u"employees"_s].toArray()).contains(2)); // not herself
        QVERIFY(!staff[u"is_manager"_s].toBool());
        // The list lacks sms, and the refusal table below checks that a send over sms by the same
        // caller gets 403. The two have to change together.
        QCOMPARE(staff[u"allowed_channels"_s].toArray(), (QJsonArray{u"push"_s, u"inapp"_s}));
        // The local object named staff hides the fixture's method of the same name, so the call
        // needs this-> to compile.
        const QJsonObject manager = get(u"/messaging/compose-options"_s, this->staff());
        QVERIFY(manager[u"is_manager"_s].toBool());
        // Four classes, as many as the owner is offered: the manager flag lifts the limit to one's
        // own class.
        QCOMPARE(manager[u"class_parents"_s].toArray().size(), 4);
        QVERIFY(manager[u"allowed_channels"_s].toArray().contains(u"sms"_s));

        // A parent: the managers only.
        const QJsonObject parent = get(u"/messaging/compose-options"_s, parent1());
        // The whole object is compared, so a permission added to the reply fails here until a
        // value for parents is decided. The lists checked next must agree with these flags:
        // managers filled, the others empty.
        QCOMPARE(parent[u"permissions"_s].toObject(),
                 (QJsonObject{{u"quick_groups"_s, false},
                              {u"class_parent_groups"_s, false},
                              {u"individual_managers"_s, true},
                              {u"individual_employees"_s, false},
                              {u"individual_parents"_s, false}}));
        QCOMPARE(idsOf(parent[u"managers"_s].toArray()), (QList<qint64>{1, 4}));
        QVERIFY(parent[u"employees"_s].toArray().isEmpty() && parent[u"all_parents"_s].toArray().isEmpty());
        QVERIFY(parent[u"groups"_s].toArray().isEmpty());

        // Nobody else: a staff member without the right to send, a tablet-free
        // administrator who acts for no daycare, no token at all.
        for (const QString &path : {u"/messaging/compose-options"_s, u"/messaging/templates"_s})
            QCOMPARE(backend.send("GET", path, {}, noa()).status, 403);
        const QString admin = token(u"0509876543"_s, u"support_admin"_s);
        // The token is valid, hence 403 and not 401. What is missing is a daycare to act for, and
        // the same token is accepted once one has been assumed below.
        QCOMPARE(backend.send("GET", u"/messaging/compose-options"_s, {}, admin).status, 403);
        QCOMPARE(backend.send("GET", u"/messaging/compose-options"_s).status, 401);
        QCOMPARE(backend
                     .send("POST", u"/admin/support/assume-daycare"_s,
                           QJsonObject{{u"daycare_id"_s, 2}, {u"gdpr_ack"_s, true}}, admin)
                     .status,
                 200);
        // No new login happens in between, so the assumed daycare takes effect for the token
        // already held. Classes 3 and 8 are absent from the first owner's list of 1, 2, 5 and 6,
        // which shows that the options switched to daycare 2.
        const QJsonObject acting = get(u"/messaging/compose-options"_s, admin);
        QCOMPARE(idsOf(acting[u"class_parents"_s].toArray(), u"class_id"_s), (QList<qint64>{3, 8}));
        QVERIFY(acting[u"is_manager"_s].toBool());
    }

    void templatesFollowTheRole()
    {
        // Owner and parent are compared by key and order, the staff member by count alone. The
        // parent's two templates share no key with the owner's three.
        QCOMPARE(keysOf(get(u"/messaging/templates"_s, owner())[u"templates"_s].toArray()),
                 (QStringList{u"nuvela_spare_clothes"_s, u"nuvela_early_close"_s, u"nuvela_staff_meeting"_s}));
        QCOMPARE(keysOf(get(u"/messaging/templates"_s, dana())[u"templates"_s].toArray()).size(), 2);
        QCOMPARE(keysOf(get(u"/messaging/templates"_s, parent1())[u"templates"_s].toArray()),
                 (QStringList{u"nuvela_parent_question"_s, u"nuvela_late_pickup"_s}));
    }

    void aClassGroupReachesItsParents()
    {
        // The counts are taken before the send and compared as differences, because the demo data
        // already holds messages and outbox rows.
        const auto [messagesBefore, outboxBefore] = stored();
        const auto sent = broadcast({{u"message"_s, u"מחר טיול"_s},
                                     {u"subject"_s, u"טיול"_s},
                                     {u"group"_s, u"class_parents"_s},
                                     {u"class_id"_s, 1},
                                     {u"channels"_s, QJsonArray{u"sms"_s, u"inapp"_s}}},
                                    owner());
        QCOMPARE(sent.status, 201);
        QCOMPARE(sent.json()[u"delivered"_s].toInt(), 7);
        QCOMPARE(sent.json()[u"total_recipients"_s].toInt(), 7);
        // The parent's list puts the newest message first, unlike the owner's list, where the
        // tests read the newest from the end.
        const QJsonObject newest = parentMessages(parent2()).at(0).toObject();
        QCOMPARE(newest[u"body"_s].toString(), u"מחר טיול"_s);
        QCOMPARE(newest[u"subject"_s].toString(), u"טיול"_s);
        QCOMPARE(newest[u"sender_name"_s].toString(), u"מיכל לוי"_s);
        // Not the parents of another class.
        for (const QJsonValue &m : parentMessages(token(u"0541000008"_s, u"parent"_s)))
            QVERIFY(m[u"body"_s].toString() != u"מחר טיול"_s);
        // One outgoing row per recipient for the outside channel.
        const auto [messagesAfter, outboxAfter] = stored();
        // The message is stored once per recipient, not once per send, so seven parents add seven
        // rows to the owner's list.
        QCOMPARE(messagesAfter, messagesBefore + 7);
        // Two channels were chosen, yet the outbox grows by 7 and not by 14: sms makes a row for
        // each parent, while inapp makes none there.
        QCOMPARE(outboxAfter, outboxBefore + 7);
        // The owner's list holds every sender's rows; seven of them are this one.
        int rows = 0;
        for (const QJsonValue &row : get(u"/messages/outbox?channel=sms"_s, owner())[u"items"_s].toArray())
            rows += row[u"rendered_body"_s].toString() == u"מחר טיול"_s ? 1 : 0;
        // The total above could also grow through rows of another text or channel, so this counts
        // the sms rows whose rendered body is the message itself.
        QCOMPARE(rows, 7);
    }

    void singlePeopleGetItWhereTheyRead()
    {
        // A recipient is a type together with an id, since ids are numbered per kind: the
        // management, the employees and the parents each have an id 1 or 2 of their own. One send
        // may mix the kinds.
        const auto sent = broadcast({{u"message"_s, u"שלום לשניכם"_s},
                                     {u"recipients"_s,
                                      QJsonArray{QJsonObject{{u"type"_s, u"employee"_s}, {u"id"_s, 2}},
                                                 QJsonObject{{u"type"_s, u"parent"_s}, {u"id"_s, 3}}}},
                                     {u"channels"_s, QJsonArray{u"inapp"_s}}},
                                    owner());
        QCOMPARE(sent.status, 201);
        QCOMPARE(sent.json()[u"delivered"_s].toInt(), 2);
        // Looked up by their text: the seed's messages of today may be dated
        // later in the day than the moment the test runs.
        const auto withText = [](const QJsonArray &list, const QString &key) {
            for (const QJsonValue &m : list)
                if (m[key].toString() == u"שלום לשניכם"_s)
                    return m.toObject();
            return QJsonObject();
        };
        const QJsonObject internal =
            withText(get(u"/employee/messages"_s, dana())[u"messages"_s].toArray(), u"content"_s);
        QVERIFY(!internal.isEmpty());
        // No subject was sent, and the employee's message then leaves the key out instead of
        // carrying an empty one.
        QVERIFY(!internal.contains(u"subject"_s));
        QVERIFY(!withText(parentMessages(parent3()), u"body"_s).isEmpty());

        // A parent writes to a manager: the management's messages hold it.
        const auto asked =
            broadcast({{u"message"_s, u"שאלה קטנה"_s},
                       {u"recipients"_s, QJsonArray{QJsonObject{{u"type"_s, u"manager"_s}, {u"id"_s, 1}}}},
                       {u"channels"_s, QJsonArray{u"inapp"_s}}},
                      parent1());
        QCOMPARE(asked.status, 201);
        // The owner's list ends with the newest message, so the parent's question is read with
        // last(). Reading the first entry, as for a parent's list, would find a seeded message.
        const QJsonObject mine = get(u"/owner/messages"_s, owner())[u"messages"_s].toArray().last().toObject();
        QCOMPARE(mine[u"body"_s].toString(), u"שאלה קטנה"_s);
        QCOMPARE(mine[u"sender_type"_s].toString(), u"parent"_s);
        QCOMPARE(mine[u"recipient_type"_s].toString(), u"manager"_s);
        // The id was sent as the number 1 and comes back as text. A comparison through toInt would
        // read 0 here, because QJsonValue does not convert strings.
        QCOMPARE(mine[u"recipient_id"_s].toString(), u"1"_s);

        // A staff member's own class group and a quick group.
        QCOMPARE(broadcast({{u"message"_s, u"לצוות"_s}, {u"group"_s, u"my_class_staff"_s}}, dana())
                     .json()[u"delivered"_s]
                     .toInt(),
                 2); // רונית and נועה
    }

    // Each row gives a caller, a body and the expected status. The rows fall into two kinds: 403
    // for a target or channel that the caller's options do not offer, and 400 for a body that is
    // incomplete or out of range whoever sends it. A new row should break one rule only, or the
    // status no longer tells which check refused it.
    void refusalsStoreNothing_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        const QJsonArray inApp{u"inapp"_s};
        QTest::newRow("parent to all parents")
            << u"parent"_s << QJsonObject{{u"message"_s, u"היי"_s}, {u"group"_s, u"all_parents"_s}} << 403;
        QTest::newRow("parent to another parent")
            << u"parent"_s
            << QJsonObject{{u"message"_s, u"היי"_s},
                           {u"recipients"_s, QJsonArray{QJsonObject{{u"type"_s, u"parent"_s}, {u"id"_s, 2}}}}}
            << 403;
        // The group is one that a staff member with the right to send is offered, so the refusal
        // comes from the caller and not from the group.
        QTest::newRow("staff without the right")
            << u"noa"_s << QJsonObject{{u"message"_s, u"היי"_s}, {u"group"_s, u"all_managers"_s}} << 403;
        QTest::newRow("staff to another class's parent")
            << u"dana"_s
            << QJsonObject{{u"message"_s, u"היי"_s},
                           {u"recipients"_s, QJsonArray{QJsonObject{{u"type"_s, u"parent"_s}, {u"id"_s, 8}}}}}
            << 403;
        // The group is allowed to her, which leaves the channel as the sole reason for the 403.
        QTest::newRow("staff over a channel not offered") << u"dana"_s
                                                          << QJsonObject{{u"message"_s, u"היי"_s},
                                                                         {u"group"_s, u"all_managers"_s},
                                                                         {u"channels"_s, QJsonArray{u"sms"_s}}}
                                                          << 403;
        QTest::newRow("staff to another class")
            << u"dana"_s << QJsonObject{{u"message"_s, u"היי"_s}, {u"group"_s, u"class_parents"_s}, {u"class_id"_s, 2}}
            << 403;
        // Even the owner, who has the widest options, gets 403 for an unknown group. It counts as
        // not offered, not as malformed, and the unknown channel below is treated alike.
        QTest::newRow("a group nobody offers")
            << u"owner"_s << QJsonObject{{u"message"_s, u"היי"_s}, {u"group"_s, u"everyone"_s}} << 403;
        QTest::newRow("a channel nobody has") << u"owner"_s
                                              << QJsonObject{{u"message"_s, u"היי"_s},
                                                             {u"group"_s, u"all_parents"_s},
                                                             {u"channels"_s, QJsonArray{u"fax"_s}}}
                                              << 403;
        // Three spaces are not an empty string, so this row fails if the check looks at the length
        // without trimming.
        QTest::newRow("blank message") << u"owner"_s
                                       << QJsonObject{{u"message"_s, u"   "_s}, {u"group"_s, u"all_parents"_s}} << 400;
        QTest::newRow("nobody chosen") << u"owner"_s << QJsonObject{{u"message"_s, u"היי"_s}, {u"channels"_s, inApp}}
                                       << 400;
        // The same group with class_id 1 is delivered to seven parents in another test, so the
        // missing class is what makes this a 400.
        QTest::newRow("class group without its class")
            << u"owner"_s << QJsonObject{{u"message"_s, u"היי"_s}, {u"group"_s, u"class_parents"_s}} << 400;
        QTest::newRow("a recipient without an id")
            << u"owner"_s
            << QJsonObject{{u"message"_s, u"היי"_s},
                           {u"recipients"_s, QJsonArray{QJsonObject{{u"type"_s, u"parent"_s}}}}}
            << 400;
        // The text is 2001 Hebrew letters, which is 2001 characters but 4002 bytes in UTF-8, so
        // the row is over a limit counted either way near 2000.
        QTest::newRow("a message too long")
            << u"owner"_s << QJsonObject{{u"message"_s, QString(2001, u'א')}, {u"group"_s, u"all_parents"_s}} << 400;
        // The date is worked out when the table is built, so it stays 120 days ahead whenever the
        // test runs. A fixed date would one day lie in the past and test something else.
        QTest::newRow("a schedule too far")
            << u"owner"_s
            << QJsonObject{{u"message"_s, u"היי"_s},
                           {u"group"_s, u"all_parents"_s},
                           {u"scheduled_at"_s,
                            QDateTime::currentDateTime().addDays(120).toString(u"yyyy-MM-dd HH:mm:ss"_s)}}
            << 400;
    }
    void refusalsStoreNothing()
    {
        QFETCH(QString, who);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        // The table names callers by word because tokens belong to the running backend and are
        // fetched after init has reset it. A word not listed here falls through to the owner, so a
        // row for a new caller needs its own branch.
        const QString by = who == u"parent"_s ? parent1()
            : who == u"noa"_s                 ? noa()
            : who == u"dana"_s                ? dana()
                                              : owner();
        const auto before = stored();
        const auto refused = broadcast(body, by);
        QCOMPARE(refused.status, status);
        // An error reply carries its explanation under "message", the same key that holds the text
        // in a request. The wording is left open, but it may not be empty.
        QVERIFY(!refused.json()[u"message"_s].toString().isEmpty());
        // Both counts must be unchanged. The status alone would not show a request that was
        // refused after some rows had been written.
        QCOMPARE(stored(), before);
    }

    void anImageComesAsAForm()
    {
        // A form has text fields only, so recipients and channels travel as JSON written into a
        // field, with the same shape as in the JSON body.
        const auto sent = nuvela::test::postForm(backend, u"/messaging/broadcast"_s,
                                                 form({{"message", "תמונה מהיום"},
                                                       {"recipients", R"([{"type":"parent","id":2}])"},
                                                       {"channels", R"(["inapp"])"}},
                                                      png()),
                                                 owner());
        QCOMPARE(sent.status, 201);
        QCOMPARE(sent.json()[u"delivered"_s].toInt(), 1);
        const QJsonObject newest = parentMessages(parent2()).at(0).toObject();
        QCOMPARE(newest[u"body"_s].toString(), u"תמונה מהיום"_s);
        const QString address = newest[u"image_url"_s].toString();
        QVERIFY(address.contains(u"/files/"_s));
        // Cuts the address down to the part from /files/ on, since backend.send takes a path. The
        // picture is then fetched with the recipient's own token, which shows that the one who got
        // the message can open it.
        const QString path = address.mid(address.indexOf(u"/files/"_s));
        QVERIFY(backend.send("GET", path, {}, parent2()).body.startsWith("\x89PNG"));

        // A class group in a form; a file that is no picture, and a picture
        // with a send time, are refused and store nothing.
        QCOMPARE(nuvela::test::postForm(backend, u"/messaging/broadcast"_s,
                                        form({{"message", "לכיתה"}, {"group", "class_parents"}, {"class_id", "1"}}),
                                        owner())
                     .json()[u"delivered"_s]
                     .toInt(),
                 7);
        // Taken after the two sends that succeed, so the comparison at the end covers the refused
        // ones alone.
        const auto before = stored();
        const QByteArray later = QDateTime::currentDateTime().addSecs(600).toString(u"yyyy-MM-dd HH:mm:ss"_s).toUtf8();
        // The part is named a.png and typed image/png, so a refusal here means that the bytes are
        // examined and not just the label.
        QCOMPARE(nuvela::test::postForm(backend, u"/messaging/broadcast"_s,
                                        form({{"message", "x"}, {"group", "all_parents"}}, "not a picture"), owner())
                     .status,
                 400);
        // Ten minutes ahead is far inside what may be scheduled and the picture is a real one, so
        // it is the combination of the two that is refused.
        QCOMPARE(nuvela::test::postForm(
                     backend, u"/messaging/broadcast"_s,
                     form({{"message", "x"}, {"group", "all_parents"}, {"scheduled_at", later}}, png()), owner())
                     .status,
                 400);
        QCOMPARE(nuvela::test::postForm(backend, u"/messaging/broadcast"_s,
                                        form({{"message", "x"}, {"group", "all_parents"}}), parent1())
                     .status,
                 403);
        QCOMPARE(stored(), before);
    }

    void aSendTimeAheadWaitsForItsTime()
    {
        // The time is written without a zone, in the format the other scheduled sends use. Two
        // minutes leave room for the check that nothing has arrived yet.
        const QString at = QDateTime::currentDateTime().addSecs(120).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        const auto sent = broadcast({{u"message"_s, u"בעוד שתי דקות"_s},
                                     {u"recipients"_s, QJsonArray{QJsonObject{{u"type"_s, u"parent"_s}, {u"id"_s, 2}}}},
                                     {u"scheduled_at"_s, at}},
                                    owner());
        QCOMPARE(sent.status, 201);
        // The status is 201 as for an immediate send, so this flag is what tells a caller that the
        // message is still waiting.
        QVERIFY(sent.json()[u"scheduled"_s].toBool());
        QVERIFY(sent.json()[u"message"_s].toString().startsWith(u"ההודעה תוזמנה ל-"_s));
        // Fetches the list anew on every call, so the same question can be asked before and after
        // the clock moves.
        const auto hasIt = [this] {
            for (const QJsonValue &m : parentMessages(parent2()))
                if (m[u"body"_s].toString() == u"בעוד שתי דקות"_s)
                    return true;
            return false;
        };
        QVERIFY(!hasIt());
        // Moves the backend's clock by 180 seconds instead of waiting. The message was due after
        // 120, so it is a minute overdue, but nothing delivers it until the next request to the
        // composer.
        QVERIFY(backend.advanceClock(180));
        get(u"/messaging/templates"_s, owner()); // any of the composer's routes sends what is due
        QVERIFY(hasIt());
    }
};

// The tests need no window, hence the main without a GUI. The class with Q_OBJECT is defined in
// this source file, so its moc output has to be included after it.
NUVELA_TEST_GUILESS_MAIN(TestMessagingRoutes)
#include "tst_messaging_routes.moc"
