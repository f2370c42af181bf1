// What the staff messages, incident report, daily summary and work journal
// derive from the backend's replies and the staff member's input.

#include "services/staff/staff_self_service_rules.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::staff_self_service;

// Lets the optional serve as a column type, since addColumn and QFETCH go through the meta-type
// system. The macro belongs outside any namespace and before the type's first use there.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TstStaffSelfServiceRules : public QObject {
    Q_OBJECT

    static Message parentMessage(qint64 id, const QString &created, const QString &sender = u"parent"_s,
                                 const QString &recipient = u"manager"_s)
    {
        // The message is built through fromJson and not field by field, so these tests also cover
        // how the keys of a reply are read. The defaults describe a message the sheet keeps: from
        // a parent, to the manager.
        QJsonObject json{{u"id"_s, id}, {u"sender_type"_s, sender}, {u"recipient_type"_s, recipient}};
        // An empty time leaves the key out altogether instead of sending an empty text.
        if (!created.isEmpty())
            json.insert(u"created_at"_s, created);
        return Message::fromJson(json);
    }

private Q_SLOTS:
    void sheetRowsKeepParentsToTheManagementNewestFirst()
    {
        // The internal messages write a space between date and time and the parents' messages a T,
        // yet both kinds are merged into one order.
        const QJsonArray internal{QJsonObject{{u"id"_s, 1}, {u"created_at"_s, u"2026-03-02 08:00:00"_s}},
                                  QJsonObject{{u"id"_s, 2}}, // no time: last
                                  QJsonObject{{u"id"_s, 3}, {u"created_at"_s, u"2026-03-04 09:00:00"_s}}};
        // Message 11 comes from the owner and message 12 is addressed to the parents, so neither
        // belongs on the sheet. Both carry the newest time, so one that slipped through would
        // stand at the top of the result.
        const QList<Message> parents{parentMessage(10, u"2026-03-03T10:00:00"_s),
                                     parentMessage(11, u"2026-03-05T10:00:00"_s, u"owner"_s),
                                     parentMessage(12, u"2026-03-05T10:00:00"_s, u"parent"_s, u"parents"_s)};
        // A row holds either a raw internal object or a parsed parent message, and its kind tells
        // which of the two to read.
        const auto order = [](const QList<SheetRow> &rows) {
            QList<qint64> ids;
            for (const SheetRow &row : rows)
                ids.append(row.kind == SheetRow::Kind::internal ? row.internal.value(u"id"_s).toInteger()
                                                                : row.parent.id);
            return ids;
        };
        // Message 3 is from 4 March, 10 from 3 March and 1 from 2 March; 2 has no time and closes
        // the list.
        QCOMPARE(order(sheetRows(internal, &parents)), (QList<qint64>{3, 10, 1, 2}));
        // Without the manager flag the parents' messages are not there at all.
        QCOMPARE(order(sheetRows(internal, nullptr)), (QList<qint64>{3, 1, 2}));
    }

    void internalMessageFields_data()
    {
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<bool>("read");
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<QString>("date");
        // The read flag may be the number 1 or true, and the id a number or a text of digits. The
        // date is the part before the time.
        QTest::newRow("numbers") << QJsonObject{{u"id"_s, 7},
                                                {u"is_read"_s, 1},
                                                {u"created_at"_s, u"2026-03-02 08:00"_s}}
                                 << true << std::optional<qint64>(7) << u"2026-03-02"_s;
        // A time shorter than a full date is kept whole: "2026" stays "2026".
        QTest::newRow("texts") << QJsonObject{{u"id"_s, u"12"_s}, {u"is_read"_s, true}, {u"created_at"_s, u"2026"_s}}
                               << true << std::optional<qint64>(12) << u"2026"_s;
        // "x1" is no number, so there is no id, which is kept apart from an id of 0 by the empty
        // optional.
        QTest::newRow("unmarkable") << QJsonObject{{u"id"_s, u"x1"_s}, {u"is_read"_s, 0}} << false
                                    << std::optional<qint64>() << QString();
        // The text "1" does not count as read, although the number 1 does. A message without an id
        // key gives the same empty optional as an unreadable one.
        QTest::newRow("read as text") << QJsonObject{{u"is_read"_s, u"1"_s}} << false << std::optional<qint64>()
                                      << QString();
    }
    void internalMessageFields()
    {
        QFETCH(QJsonObject, message);
        QFETCH(bool, read);
        QFETCH(std::optional<qint64>, id);
        QFETCH(QString, date);
        QCOMPARE(internalIsRead(message), read);
        QCOMPARE(internalId(message), id);
        QCOMPARE(internalDate(message), date);
    }

    void eventRequestPrefillAndApproval()
    {
        // The request data is JSON stored as a text inside the message, so it has to be decoded a
        // second time to reach the title and the date.
        QJsonObject json{
            {u"id"_s, 4},
            {u"subject"_s, u"בקשה"_s},
            {u"parent_event_request_data"_s, u"{\"title\":\"בוקר הורים\",\"preferred_date\":\"2026-03-10\"}"_s}};
        EventPrefill prefill = eventPrefill(Message::fromJson(json));
        QCOMPARE(prefill.title, u"בוקר הורים"_s);
        QCOMPARE(prefill.date, u"2026-03-10"_s);
        QVERIFY(prefill.decodeError.isEmpty());
        // insert replaces the value already under this key, so the same message now carries broken
        // request data. The title then falls back to the message's subject, the date stays empty,
        // and the decode error is set so that the caller can report it.
        json.insert(u"parent_event_request_data"_s, u"{not json"_s);
        prefill = eventPrefill(Message::fromJson(json));
        QCOMPARE(prefill.title, u"בקשה"_s);
        QCOMPARE(prefill.date, QString());
        QVERIFY(!prefill.decodeError.isEmpty());

        // The count is understood as a text or as a number. At 0, or without the key, the sentence
        // about other events that day is left out.
        QCOMPARE(approvalMessage({{u"same_day_existing"_s, u"2"_s}}),
                 u"האירוע נוסף ליומן. שים לב: באותו יום כבר היו 2 אירוע/ים."_s);
        QCOMPARE(approvalMessage({{u"same_day_existing"_s, 0}}), u"האירוע נוסף ליומן."_s);
        QCOMPARE(approvalMessage({}), u"האירוע נוסף ליומן."_s);
    }

    void inboxSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<qint64>>("found");
        QTest::newRow("phone") << u"0541000002"_s << QList<qint64>{2};
        // The search ignores case: "SURE" finds the reply "Sure".
        QTest::newRow("capitals") << u"SURE"_s << QList<qint64>{2};
        // Part of a field is enough: "pickup" lies inside "pickup_confirm".
        QTest::newRow("template") << u"pickup"_s << QList<qint64>{1};
        // A search of spaces is the same as no search and keeps both items in their order.
        QTest::newRow("spaces") << u"   "_s << QList<qint64>{1, 2};
        QTest::newRow("none") << u"nothing"_s << QList<qint64>{};
    }
    void inboxSearch()
    {
        const QList<InboxItem> items{
            InboxItem::fromJson({{u"id"_s, 1},
                                 {u"sender_phone"_s, u"0541000001"_s},
                                 {u"reply_text"_s, u"1"_s},
                                 {u"matched_template"_s, u"pickup_confirm"_s}}),
            // No template or topic: still found by its text and phone.
            InboxItem::fromJson({{u"id"_s, 2}, {u"sender_phone"_s, u"0541000002"_s}, {u"reply_text"_s, u"Sure"_s}})};
        QFETCH(QString, search);
        QFETCH(QList<qint64>, found);
        QList<qint64> ids;
        for (const InboxItem &item : filterInbox(items, search))
            ids.append(item.id);
        QCOMPARE(ids, found);
    }

    void rowTexts()
    {
        const auto outbox = [](const QJsonObject &json) { return OutboxItem::fromJson(json); };
        // The title is the recipient's name, then the phone, then a dash. An empty name counts as
        // missing, so it does not leave a blank title.
        QCOMPARE(outboxTitle(outbox({{u"recipient_name"_s, u"יעל"_s}, {u"recipient_phone"_s, u"050"_s}})), u"יעל"_s);
        QCOMPARE(outboxTitle(outbox({{u"recipient_name"_s, u""_s}, {u"recipient_phone"_s, u"050"_s}})), u"050"_s);
        QCOMPARE(outboxTitle(outbox({})), u"—"_s);
        // An empty topic summary likewise gives way to the template key.
        QCOMPARE(outboxSubtitle(outbox({{u"template_key"_s, u"k"_s}, {u"topic_summary"_s, u""_s}})), u"k"_s);
        // An item without a send status is shown as waiting in the queue.
        QCOMPARE(statusLook(outbox({}).sendStatus).label, u"בתור"_s);
        QCOMPARE(statusLook(u"failed"_s).label, u"נכשל"_s);
        // A status that is not known keeps its own text as the label and takes the muted colour.
        QCOMPARE(statusLook(u"bounced"_s).label, u"bounced"_s);
        QCOMPARE(statusLook(u"bounced"_s).colorToken, u"muted"_s);
        QCOMPARE(channelLook(u"in_app"_s).colorToken, u"muted"_s);
        // A topic alone gives no reply line. Once there is a template the line appears, and a
        // topic sent along with it is shown in the template's place.
        QCOMPARE(inboxReplyLine(InboxItem::fromJson({{u"matched_topic"_s, u"t"_s}})), QString());
        QCOMPARE(inboxReplyLine(InboxItem::fromJson({{u"matched_template"_s, u"tpl"_s}})), u"תגובה ל: tpl"_s);
        QCOMPARE(inboxReplyLine(InboxItem::fromJson({{u"matched_template"_s, u"tpl"_s}, {u"matched_topic"_s, u"t"_s}})),
                 u"תגובה ל: t"_s);
        QCOMPARE(rowTime(std::nullopt), QString());
    }

    void incidentChannelsNeverEmpty()
    {
        ChannelSet set;
        // Push and in-app are chosen from the start. Removing push leaves in-app, and removing
        // that one too would leave nobody to notify, so it is restored.
        QCOMPARE(set.keys(), (QStringList{u"push"_s, u"inapp"_s}));
        set.toggle(u"push"_s);
        set.toggle(u"inapp"_s); // the last one comes straight back
        QCOMPARE(set.keys(), QStringList{u"inapp"_s});
        // A channel switched on goes to the end of the list, so push, which was first, now follows
        // whatsapp. The sent message names the channels in that order.
        set.toggle(u"whatsapp"_s);
        set.toggle(u"push"_s);
        QCOMPARE(incidentSentMessage(set.keys()), u"דיווח נשלח לכל המנהלים (inapp + whatsapp + push)"_s);
    }

    void daySummaryFollowsTheListOrder()
    {
        const QDate day(2026, 3, 2);
        const auto record = [](const QString &date, const QString &action, const QString &time) {
            return QJsonObject{{u"date"_s, date}, {u"action"_s, action}, {u"time"_s, time}};
        };
        // Six records, the first from the day before. Its 07:00 must not become the first entry,
        // which is why the records are narrowed to the day before the times are looked up.
        const QJsonObject report{
            {u"records"_s,
             QJsonArray{record(u"2026-03-01"_s, u"in"_s, u"07:00"_s), record(u"2026-03-02"_s, u"in"_s, u"08:00"_s),
                        record(u"2026-03-02"_s, u"out"_s, u"12:00"_s), record(u"2026-03-02"_s, u"in"_s, u"13:00"_s),
                        record(u"2026-03-02"_s, u"out"_s, u"16:30"_s),
                        record(u"2026-03-02"_s, u"break"_s, u"17:00"_s)}},
            {u"summary"_s, QJsonObject{{u"total_hours"_s, u"7:30"_s}}}};
        const DaySummary summary = daySummary(report, day);
        // The "break" record still counts as one of the day's records, though it affects neither
        // the first entry nor the last exit.
        QCOMPARE(summary.records.size(), 5);
        QCOMPARE(summary.firstEntry, u"08:00"_s);
        QCOMPARE(summary.lastExit, u"16:30"_s); // the "break" record is neither
        // The total is the text from the report's summary. It agrees with the records: 08:00 to
        // 12:00 is 4:00, 13:00 to 16:30 is 3:30, together 7:30.
        QCOMPARE(summary.total, u"7:30"_s);
        // Records that are no list, with no summary beside them, give the defaults the page can
        // show as they are.
        const DaySummary empty = daySummary({{u"records"_s, u"x"_s}}, day);
        QCOMPARE(empty.total, u"0:00"_s);
        QCOMPARE(empty.firstEntry, u"—"_s);
        QCOMPARE(empty.lastExit, u"—"_s);

        // Of these four only the first counts for 2 March. The second writes its date day first
        // and is not matched, the third falls one minute before midnight of the day before, and
        // the last has no time at all.
        const QJsonObject outbox{{u"items"_s,
                                  QJsonArray{QJsonObject{{u"sent_at"_s, u"2026-03-02 07:30:00"_s}},
                                             QJsonObject{{u"sent_at"_s, u"02/03/2026 08:00"_s}},
                                             QJsonObject{{u"sent_at"_s, u"2026-03-01 23:59:00"_s}}, QJsonObject{}}}};
        QCOMPARE(sentOnDay(outbox, day), 1);
    }

    void journalBody_data()
    {
        // The drafts below are filled by position: type, custom label, title, content, child.
        // Reordering the struct's fields would shift the texts without an error, as the first four
        // are all texts.
        QTest::addColumn<JournalDraft>("draft");
        QTest::addColumn<QJsonObject>("extra"); // besides entry_type, content, entry_date and entry_time
        QTest::addColumn<bool>("sent");
        // The custom label is used with the type "other" alone, so "ignored" must not appear in
        // the body.
        QTest::newRow("title trimmed, no child")
            << JournalDraft{u"general"_s, u"ignored"_s, u"  בוקר  "_s, u" תוכן "_s, std::nullopt}
            << QJsonObject{{u"title"_s, u"בוקר"_s}} << true;
        // Child 0 stands for no child: the key is left out, not sent as 0.
        QTest::newRow("child 0 not sent") << JournalDraft{u"health"_s, {}, {}, u"חום"_s, 0} << QJsonObject{} << true;
        QTest::newRow("child") << JournalDraft{u"health"_s, {}, {}, u"חום"_s, 5} << QJsonObject{{u"child_id"_s, 5}}
                               << true;
        // Title and content are both blank once trimmed, so there is nothing to save and no body
        // is made.
        QTest::newRow("neither") << JournalDraft{u"general"_s, {}, u"  "_s, u" "_s, std::nullopt} << QJsonObject{}
                                 << false;
        // With neither label nor content, "other" is still saved under a title of its own. The
        // title typed while the type was general is dropped, and the label goes out as an empty
        // text.
        QTest::newRow("other bare") << JournalDraft{u"other"_s, u" "_s, u"title under general"_s, {}, std::nullopt}
                                    << QJsonObject{{u"custom_type_label"_s, u""_s}, {u"title"_s, u"אחר"_s}} << true;
        // Once a label is given, content is required as well: this draft is refused, and the next
        // row, with content added, is sent.
        QTest::newRow("other label only")
            << JournalDraft{u"other"_s, u"ביקור"_s, {}, {}, std::nullopt} << QJsonObject{} << false;
        QTest::newRow("other label and content") << JournalDraft{u"other"_s, u" ביקור "_s, {}, u"x"_s, std::nullopt}
                                                 << QJsonObject{{u"custom_type_label"_s, u"ביקור"_s}} << true;
    }
    void journalBody()
    {
        QFETCH(JournalDraft, draft);
        QFETCH(QJsonObject, extra);
        QFETCH(bool, sent);
        // The moment is passed in, so no fake clock is needed. Its single digits check the
        // padding: 9:5:7 must be sent as 09:05:07.
        const QDateTime now(QDate(2026, 3, 2), QTime(9, 5, 7));
        // The namespace has to be written out because this slot has the same name and would hide
        // the function inside the class.
        const std::optional<QJsonObject> body = staff_self_service::journalBody(draft, now);
        QCOMPARE(body.has_value(), sent);
        // A refused draft has no body to compare; its absence was checked on the line above.
        if (!body)
            return;
        // The whole object is compared and not key by key, so a key that should have been left
        // out, such as child_id for child 0, fails the row.
        QJsonObject expected{{u"entry_type"_s, draft.type},
                             {u"content"_s, draft.content.trimmed()},
                             {u"entry_date"_s, u"2026-03-02"_s},
                             {u"entry_time"_s, u"09:05:07"_s}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            expected.insert(it.key(), it.value());
        QCOMPARE(*body, expected);
    }

    void journalCardsAndChildren()
    {
        // The line is the date, a space and the time. Without a time the space stays, and a time
        // without a date gives nothing.
        QCOMPARE(journalDateLine({{u"date"_s, u"2026-03-02"_s}}), u"2026-03-02 "_s);
        QCOMPARE(journalDateLine({{u"time"_s, u"10:00"_s}}), QString());
        // A child can be linked only with an id that is a number other than 0. That drops the id
        // 0, the missing one and "x", while the text "3" is read as 3.
        const QList<LinkableChild> children = linkableChildren({{{u"id"_s, 0}, {u"full_name"_s, u"a"_s}},
                                                                {{u"full_name"_s, u"b"_s}},
                                                                {{u"id"_s, u"x"_s}},
                                                                {{u"id"_s, u"3"_s}, {u"full_name"_s, u"נועה"_s}}});
        // The size is checked first because at(0) on an empty list would stop the whole test
        // program.
        QCOMPARE(children.size(), 1);
        QCOMPARE(children.at(0).id, 3);
        QCOMPARE(children.at(0).name, u"נועה"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstStaffSelfServiceRules)
#include "tst_staff_self_service_rules.moc"
