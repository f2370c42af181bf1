// The staff side's messages, incident reports and work journal over HTTP:
// who may read the parents' messages, the event requests' approval, each
// member's own messages, boxes and journal, and the daycare checks.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QHash>
#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::DemoBackendFixture;

// QObject has to stay the first base, because moc requires it. Only the functions under Q_SLOTS
// run as tests. The private helpers above them sign a member in by phone and shorten the requests,
// so a test reads as who asks for what. No test may count on what an earlier one stored, since
// init() resets the backend before each.
class TestStaffMessageRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QString token(const QString &phone, const QString &role = u"employee"_s) { return tokens.token(phone, role); }
    // The named members are functions, not stored tokens, so each call goes back through the token
    // helper after init() has cleared it. All four sign in with the same "employee" role, so any
    // difference in what they may do comes from their seeded records.
    QString dana() { return token(u"0503456789"_s); }
    QString shira() { return token(u"0504567890"_s); }
    QString ronit() { return token(u"0502345678"_s); }
    QString hila() { return token(u"0506789012"_s); }
    // Dates are counted from the current day because the seed's are too: day(-30) is the date
    // thirty days ago and day(1) is tomorrow, in the yyyy-MM-dd form the routes exchange.
    static QString day(int offset) { return QDate::currentDate().addDays(offset).toString(Qt::ISODate); }

    // The status is dropped here, and a reply without the key gives an empty array. Tests that
    // expect a refusal therefore call backend.send themselves and compare its status.
    QJsonArray list(const QString &path, const QString &by, const QString &key)
    {
        return backend.send("GET", path, {}, by).json().value(key).toArray();
    }
    // The order of the rows is kept, so comparing the result with a literal list checks the
    // sorting as well as the content. A row without an id would show up as 0.
    static QList<qint64> ids(const QJsonArray &rows)
    {
        QList<qint64> out;
        for (const QJsonValue &row : rows)
            out.append(row.toObject().value(u"id"_s).toInteger());
        return out;
    }

private Q_SLOTS:
    // When this check fails, Qt Test skips the test functions, so a backend that did not start is
    // reported once with its own error text.
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    void init()
    {
        // The reset comes before the tokens are cleared, so no token fetched from here on can
        // belong to the state before it.
        QVERIFY(backend.reset());
        tokens.clear();
    }

    void internalMessagesAreEachMembersOwn()
    {
        QCOMPARE(ids(list(u"/employee/messages?limit=50"_s, dana(), u"messages"_s)), (QList<qint64>{1, 2}));
        // Another member's message can be neither listed nor marked.
        QCOMPARE(backend.send("POST", u"/employee/messages/3/read"_s, {}, dana()).status, 404);
        QCOMPARE(backend.send("POST", u"/employee/messages/1/read"_s, {}, dana()).status, 200);
        // The flag travels as the number 1. A JSON true would fail here, because toInt() gives 0
        // for a boolean. Row 0 is message 1, by the order checked above.
        QCOMPARE(list(u"/employee/messages"_s, dana(), u"messages"_s).at(0).toObject().value(u"is_read"_s).toInt(), 1);

        // The note to the managers reaches the daycare's manager staff, not the sender's peers.
        const auto sent =
            backend.send("POST", u"/employee/messages"_s, QJsonObject{{u"content"_s, u"צריכה עזרה"_s}}, dana());
        QCOMPARE(sent.status, 201);
        QVERIFY(sent.json().value(u"message_id"_s).toInteger() > 0);
        // The newest message comes first, so the note just sent must be at index 0 of the
        // manager's list.
        const QJsonObject newest = list(u"/employee/messages"_s, ronit(), u"messages"_s).at(0).toObject();
        QCOMPARE(newest.value(u"content"_s).toString(), u"צריכה עזרה"_s);
        // The request carried only the content. The subject is composed by the backend from the
        // sender's name.
        QCOMPARE(newest.value(u"subject"_s).toString(), u"הודעה מדנה אברהם"_s);
        for (const QJsonValue &m : list(u"/employee/messages"_s, shira(), u"messages"_s))
            QVERIFY(m.toObject().value(u"content"_s).toString() != u"צריכה עזרה"_s);
        // A text of blanks counts as empty and is refused.
        QCOMPARE(backend.send("POST", u"/employee/messages"_s, QJsonObject{{u"content"_s, u"  "_s}}, dana()).status,
                 400);
        // The owner is refused outright instead of getting an empty list: this route belongs to
        // the staff role, whatever rights the caller has elsewhere.
        QCOMPARE(backend.send("GET", u"/employee/messages"_s, {}, owner()).status, 403);
    }

    void parentsMessagesAreTheManagements()
    {
        QCOMPARE(backend.send("GET", u"/messages"_s, {}, dana()).status, 403);
        // Ronit signs in with the same role as Dana, who has just been refused, so the role alone
        // does not open this route.
        const QJsonArray forRonit = list(u"/messages"_s, ronit(), u"messages"_s);
        QCOMPARE(ids(forRonit).constFirst(), 4); // newest first
        QVERIFY(!ids(forRonit).contains(7)); // daycare 2's
        QCOMPARE(forRonit.at(0).toObject().value(u"recipient_type"_s).toString(), u"manager"_s);
        // The request's data must arrive as text. toString() gives an empty string for a nested
        // JSON object, which would fail this check.
        QVERIFY(!forRonit.at(0).toObject().value(u"parent_event_request_data"_s).toString().isEmpty());
        QCOMPARE(list(u"/messages"_s, owner(), u"messages"_s).size(), forRonit.size());
        // The two refusals differ on purpose: a manager asking for another daycare's message gets
        // 404, as for an id that does not exist, while a member without the management right gets
        // 403 even for a message of their own daycare.
        QCOMPARE(backend.send("POST", u"/messages/7/manager-read"_s, {}, ronit()).status, 404);
        QCOMPARE(backend.send("POST", u"/messages/5/manager-read"_s, {}, dana()).status, 403);
        QCOMPARE(backend.send("POST", u"/messages/5/manager-read"_s, {}, ronit()).status, 200);
        // The list is fetched again, so this proves the read time was stored and not merely
        // acknowledged in the reply.
        for (const QJsonValue &m : list(u"/messages"_s, ronit(), u"messages"_s)) {
            if (m.toObject().value(u"id"_s).toInteger() == 5)
                QVERIFY(!m.toObject().value(u"manager_read_at"_s).toString().isEmpty());
        }
    }

    void approvingAnEventRequestAddsOneEvent()
    {
        // The count is taken first so that the test depends on the difference and not on how many
        // events the seed holds.
        const int before = list(u"/owner/events"_s, owner(), u"events"_s).size();
        // The seed's request asks for tomorrow, which has one event already.
        QCOMPARE(backend
                     .send("POST", u"/messages/4/approve-event-request"_s,
                           QJsonObject{{u"event_date"_s, u"31-12-2026"_s}}, ronit())
                     .status,
                 400);
        // An empty body approves the request with the date it asked for. That this succeeds also
        // shows that the 400 above, for a date not in year-month-day order, left the request open.
        const auto approved = backend.send("POST", u"/messages/4/approve-event-request"_s, QJsonObject{}, ronit());
        QCOMPARE(approved.status, 200);
        // The count covers the events that day had before the approval. Including the new one
        // would make it 2.
        QCOMPARE(approved.json().value(u"same_day_existing"_s).toInt(), 1);
        const QJsonArray events = list(u"/owner/events"_s, owner(), u"events"_s);
        QCOMPARE(events.size(), before + 1);
        bool found = false;
        for (const QJsonValue &e : events) {
            const QJsonObject event = e.toObject();
            // The title alone would not prove the date was taken from the request, so both must
            // match on the same event, with tomorrow as its date.
            if (event.value(u"title"_s) == u"בוקר הורים בגן"_s && event.value(u"event_date"_s) == QJsonValue(day(1)))
                found = true;
        }
        QVERIFY(found);
        // Answered once only, either way.
        QCOMPARE(backend.send("POST", u"/messages/4/approve-event-request"_s, QJsonObject{}, ronit()).status, 409);
        QCOMPARE(backend.send("POST", u"/messages/4/decline-event-request"_s, QJsonObject{}, ronit()).status, 409);
        // Message 5 is refused in the same way although nothing in this test has answered it.
        QCOMPARE(backend.send("POST", u"/messages/5/decline-event-request"_s, QJsonObject{}, ronit()).status, 409);
        // Message 4 is already answered, yet Dana gets 403 and not 409: the caller's right is
        // checked before the state of the request.
        QCOMPARE(backend.send("POST", u"/messages/4/approve-event-request"_s, QJsonObject{}, dana()).status, 403);
    }

    void boxesHoldTheCallersOwnItems()
    {
        const QJsonObject outbox = backend.send("GET", u"/messages/outbox?limit=100&offset=0"_s, {}, dana()).json();
        // The expected ids are not in numerical order, so the list must not be sorted by id to
        // make this pass.
        QCOMPARE(ids(outbox.value(u"items"_s).toArray()), (QList<qint64>{21, 20, 22, 23}));
        // Index 1 is message 20, by the order in the line above.
        QCOMPARE(outbox.value(u"items"_s).toArray().at(1).toObject().value(u"reply_count"_s).toInt(), 2);
        QCOMPARE(ids(list(u"/messages/outbox?channel=sms"_s, dana(), u"items"_s)), QList<qint64>{21});
        // The offset is applied before the limit: from 21, 20, 22, 23 one is skipped and two are
        // taken, which leaves 20 and 22.
        QCOMPARE(ids(list(u"/messages/outbox?limit=2&offset=1"_s, dana(), u"items"_s)), (QList<qint64>{20, 22}));
        // Being a manager does not widen the box: none of Dana's messages appear in Ronit's.
        QCOMPARE(ids(list(u"/messages/outbox"_s, ronit(), u"items"_s)), (QList<qint64>{24, 25}));
        QCOMPARE(ids(list(u"/messages/outbox"_s, hila(), u"items"_s)), QList<qint64>{});

        const QJsonArray inbox = list(u"/messages/inbox?limit=100&offset=0"_s, dana(), u"items"_s);
        QCOMPARE(ids(inbox), (QList<qint64>{3, 2, 1}));
        QCOMPARE(inbox.at(0).toObject().value(u"matched_template"_s).toString(), u"spare_clothes"_s);
        QCOMPARE(ids(list(u"/messages/inbox"_s, ronit(), u"items"_s)), QList<qint64>{4});
        // A parent reads only the replies sent from their own phone.
        QCOMPARE(ids(list(u"/messages/inbox"_s, token(u"0541000001"_s, u"parent"_s), u"items"_s)),
                 (QList<qint64>{2, 1}));
    }

    void incidentReportsReachTheManagers()
    {
        // Every report goes out as Dana, so the cases below differ only in their bodies.
        const auto report = [this](const QJsonObject &body) {
            return backend.send("POST", u"/employee/incident-report"_s, body, dana());
        };
        const auto accepted = report({{u"incident_type"_s, u"safety"_s},
                                      {u"description"_s, u"שער פתוח"_s},
                                      {u"child_id"_s, 2},
                                      {u"channels"_s, QJsonArray{u"inapp"_s, u"whatsapp"_s}}});
        QCOMPARE(accepted.status, 201);
        QVERIFY(accepted.json().value(u"report_id"_s).toInteger() > 0);
        // Each refused body has a single fault: here an unlisted type with a usable description,
        // next a valid type with a blank description. A case with two faults would not show which
        // rule refused it.
        QCOMPARE(report({{u"incident_type"_s, u"fire"_s}, {u"description"_s, u"x"_s}}).status, 400);
        QCOMPARE(report({{u"incident_type"_s, u"medical"_s}, {u"description"_s, u"  "_s}}).status, 400);
        // The body is well formed, so the 404 can only come from the child: 14 is refused where
        // child 2 was accepted above.
        QCOMPARE(report({{u"incident_type"_s, u"medical"_s}, {u"description"_s, u"x"_s}, {u"child_id"_s, 14}}).status,
                 404);
    }

    void workJournalIsOwnAndRangeBound()
    {
        // Only the entries are returned, with the newest first unless a test asks otherwise. The
        // malformed range further down needs the status and so does not go through this helper.
        const auto journal = [this](const QString &from, const QString &to, const QString &by,
                                    const QString &order = u"newest_first"_s) {
            return list(u"/employee/unified-journal?date_from="_s + from + u"&date_to="_s + to + u"&list_order="_s
                            + order,
                        by, u"entries"_s);
        };
        const QJsonArray entries = journal(day(-60), day(0), dana());
        QCOMPARE(entries.size(), 6); // the 70-day-old entry is outside the range
        QCOMPARE(entries.at(0).toObject().value(u"date"_s).toString(), day(0));
        // Turning the order round brings the earliest entry inside the range to index 0, the one
        // from thirty days ago. The 70-day-old entry must stay out in this order too.
        QCOMPARE(journal(day(-60), day(0), dana(), u"oldest_first"_s).at(0).toObject().value(u"date"_s).toString(),
                 day(-30));
        QCOMPARE(journal(day(-60), day(0), ronit()).size(), 2);
        // Dates that cannot be read are refused, not taken as an open or empty range.
        QCOMPARE(backend.send("GET", u"/employee/unified-journal?date_from=x&date_to=y"_s, {}, dana()).status, 400);

        const QJsonArray children = list(u"/employee/worklog-children"_s, dana(), u"children"_s);
        QVERIFY(!children.isEmpty());
        QCOMPARE(children.at(0).toObject().value(u"full_name"_s).toString(), u"נועה ביטון"_s);

        const auto saved = backend.send("POST", u"/employee/staff-worklog"_s,
                                        QJsonObject{{u"entry_type"_s, u"parent_talk"_s},
                                                    {u"title"_s, u"שיחה"_s},
                                                    {u"content"_s, u"תוכן"_s},
                                                    {u"entry_date"_s, day(0)},
                                                    {u"entry_time"_s, u"09:15:00"_s},
                                                    {u"child_id"_s, 1}},
                                        dana());
        QCOMPARE(saved.status, 201);
        // The reply holds the entry as the journal shows it: the child's name is looked up from
        // child_id 1, and the time sent as 09:15:00 comes back without its seconds.
        const QJsonObject entry = saved.json().value(u"entry"_s).toObject();
        QCOMPARE(entry.value(u"child_name"_s).toString(), u"נועה ביטון"_s);
        QCOMPARE(entry.value(u"time"_s).toString(), u"09:15"_s);
        // The six entries counted before plus the one just saved make seven, while Shira's journal
        // gains nothing from it.
        QCOMPARE(journal(day(-60), day(0), dana()).size(), 7);
        QCOMPARE(journal(day(-60), day(0), shira()).size(), 0);
        const auto post = [this](const QJsonObject &body) {
            return backend.send("POST", u"/employee/staff-worklog"_s, body, dana()).status;
        };
        // An entry needs a title or a content. This one has neither; the next has only a title and
        // is accepted, even with an empty label for its own type.
        QCOMPARE(post({{u"entry_type"_s, u"general"_s}}), 400);
        QCOMPARE(post({{u"entry_type"_s, u"other"_s}, {u"title"_s, u"אחר"_s}, {u"custom_type_label"_s, u""_s}}), 201);
        QCOMPARE(post({{u"entry_type"_s, u"general"_s}, {u"content"_s, u"x"_s}, {u"child_id"_s, 14}}), 404);
        // Tomorrow is refused: an entry may be dated today, as the saved one above, but not ahead.
        QCOMPARE(post({{u"entry_type"_s, u"general"_s}, {u"content"_s, u"x"_s}, {u"entry_date"_s, day(1)}}), 400);
    }

    // A journal entry or a note to the managers over 2,000 characters is
    // refused with a Hebrew message; one of 2,000 is kept whole.
    void longTextIsRefusedNotCut()
    {
        // A Hebrew letter takes two bytes in UTF-8, so these 2,000 characters are 4,000 bytes. A
        // limit counted in bytes would wrongly refuse the longest text allowed.
        const QString longest(2000, u'א');
        const auto journal = [this](const QJsonObject &body) {
            return backend.send("POST", u"/employee/staff-worklog"_s, body, dana());
        };
        // Each field is sent too long on its own, so the limit is shown to hold for the title and
        // the content separately. One added letter makes 2,001, the number the message must quote.
        for (const QString &key : {u"title"_s, u"content"_s}) {
            const auto refused = journal({{u"entry_type"_s, u"general"_s}, {key, QString(longest + u'ב')}});
            QCOMPARE(refused.status, 400);
            QCOMPARE(refused.json().value(u"message"_s).toString(),
                     u"הטקסט ארוך מדי (2001 תווים). אפשר לשמור עד 2000 תווים."_s);
        }
        const auto kept = journal({{u"entry_type"_s, u"general"_s}, {u"content"_s, longest}});
        QCOMPARE(kept.status, 201);
        // The whole text is compared, because a success status alone would not reveal a shortened
        // entry.
        QCOMPARE(kept.json()[u"entry"_s][u"content"_s].toString(), longest);

        // The manager's count before the refused note is compared with the count after it, which
        // shows that nothing was delivered, not even a shortened text.
        const int before = int(list(u"/employee/messages"_s, ronit(), u"messages"_s).size());
        const auto note =
            backend.send("POST", u"/employee/messages"_s, QJsonObject{{u"content"_s, QString(longest + u'ב')}}, dana());
        QCOMPARE(note.status, 400);
        QCOMPARE(note.json().value(u"message"_s).toString(),
                 u"הטקסט ארוך מדי (2001 תווים). אפשר לשמור עד 2000 תווים."_s);
        QCOMPARE(list(u"/employee/messages"_s, ronit(), u"messages"_s).size(), before);
        QCOMPARE(backend.send("POST", u"/employee/messages"_s, QJsonObject{{u"content"_s, longest}}, dana()).status,
                 201);
        QCOMPARE(list(u"/employee/messages"_s, ronit(), u"messages"_s).at(0)[u"content"_s].toString(), longest);
    }

    void careLogEntriesAreTitledInHebrew()
    {
        // The quick care log's entries reach the writer's work journal under their type's Hebrew name.
        for (const QString &type : {u"meal"_s, u"drink"_s, u"own_kind"_s})
            QCOMPARE(backend
                         .send("POST", u"/journal"_s,
                               QJsonObject{{u"child_id"_s, 1}, {u"entry_type"_s, type}, {u"notes"_s, type}}, dana())
                         .status,
                     201);
        // The notes were set to the type's own name and come back as the entry's content, so they
        // serve as the key for finding each title.
        QHash<QString, QString> titles;
        for (const QJsonValue &entry : list(u"/employee/unified-journal?date_from="_s + day(0) + u"&date_to="_s + day(0)
                                                + u"&list_order=oldest_first"_s,
                                            dana(), u"entries"_s)) {
            // The unified journal mixes several sources. Only entries from the child journal are
            // collected, so others of the same day cannot overwrite a title.
            if (entry[u"source"_s] == u"child_journal"_s)
                titles.insert(entry[u"content"_s].toString(), entry[u"title"_s].toString());
        }
        QCOMPARE(titles.value(u"meal"_s), u"יומן ילד: ארוחה"_s);
        QCOMPARE(titles.value(u"drink"_s), u"יומן ילד: שתייה"_s);
        // A type without a Hebrew name is accepted and gets the bare heading, with no colon and no
        // raw type name. A missing entry would fail too, since value() then gives an empty string.
        QCOMPARE(titles.value(u"own_kind"_s), u"יומן ילד"_s);
    }

    void attendanceHistoryListsEntriesAndExits()
    {
        QCOMPARE(backend.send("POST", u"/employee/clock-in"_s, QJsonObject{}, dana()).status, 200);
        const QJsonObject history =
            backend
                .send("GET",
                      u"/employee/attendance-history?month="_s + QString::number(QDate::currentDate().month())
                          + u"&year="_s + QString::number(QDate::currentDate().year()),
                      {}, dana())
                .json();
        const QJsonArray records = history.value(u"records"_s).toArray();
        // The clock-in just made is the only record expected for the month, so the seed must not
        // add one for Dana in the current month.
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0).toObject().value(u"action"_s).toString(), u"in"_s);
        QCOMPARE(records.at(0).toObject().value(u"date"_s).toString(), day(0));
        // The clock is running, so only the length is checked: five characters, as in 09:15.
        QCOMPARE(records.at(0).toObject().value(u"time"_s).toString().size(), 5);
        // There is an entry but no exit yet, so no finished stretch adds to the total.
        QCOMPARE(history.value(u"summary"_s).toObject().value(u"total_hours"_s).toString(), u"0:00"_s);
    }
};

// The .moc include that follows must stay, because the Q_OBJECT class is declared in this .cpp and
// its generated code is compiled as part of it.
NUVELA_TEST_GUILESS_MAIN(TestStaffMessageRoutes)
#include "tst_staff_message_routes.moc"
