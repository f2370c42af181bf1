// The communication centre's inbox and missing things without widgets: the
// filters and the search, the sender line, the preview, the date and the
// subject of a card, and the entry a new missing thing becomes.

#include "services/messaging/inbox_rules.h"
#include "support/test_main.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::inbox;

namespace {

// The id goes in after the copy, so it replaces an "id" that the fields may already hold. Going
// through Message::fromJson lets a case leave a key out and see what the parser makes of its
// absence.
Message message(qint64 id, const QJsonObject &fields)
{
    QJsonObject json = fields;
    json.insert(u"id"_s, id);
    return Message::fromJson(json);
}

// Reducing messages to their ids lets one comparison check both which messages passed a filter and
// the order they came out in.
QList<qint64> ids(const QList<Message> &messages)
{
    QList<qint64> out;
    for (const Message &m : messages)
        out.append(m.id);
    return out;
}

} // namespace

// Q_OBJECT in a .cpp file needs the generated .moc included at the end of that file; without it
// the slots cannot be found or linked.
class TestInboxRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filtersAndSearches()
    {
        const QList<Message> all{
            message(1, {{u"subject"_s, u"Pickup"_s}, {u"sender_type"_s, u"parent"_s}, {u"sender_name"_s, u"יעל"_s}}),
            message(2, {{u"body"_s, u"משמרת"_s}, {u"sender_type"_s, u"manager"_s}, {u"is_read"_s, 1}}),
            message(3, {{u"body"_s, u"שאלה"_s}, {u"sender_type"_s, u"staff"_s}}),
            message(4, {{u"body"_s, u"מערכת"_s}}), // no sender type at all
            message(5, {{u"body"_s, u"pickup later"_s}, {u"sender_type"_s, u"employee"_s}, {u"is_read"_s, 1}}),
        };
        QCOMPARE(ids(filtered(all, u"all"_s, QString())), (QList<qint64>{1, 2, 3, 4, 5}));
        // Messages 1, 3 and 4 have no is_read key and count as unread; 2 and 5 carry 1 and drop
        // out.
        QCOMPARE(ids(filtered(all, u"unread"_s, QString())), (QList<qint64>{1, 3, 4}));
        QCOMPARE(ids(filtered(all, u"parents"_s, QString())), QList<qint64>{1});
        // Manager, staff and employee form one group. Message 4 has no sender type, so it is in
        // neither this list nor the parents' one, though "all" and "unread" keep it.
        QCOMPARE(ids(filtered(all, u"staff"_s, QString())), (QList<qint64>{2, 3, 5}));
        // Case and surrounding blanks ignored; unread and matching both.
        QCOMPARE(ids(filtered(all, u"all"_s, u"  PICKUP "_s)), (QList<qint64>{1, 5}));
        // Message 5 matches the text too but is read, so the filter and the search must both hold.
        QCOMPARE(ids(filtered(all, u"unread"_s, u"pickup"_s)), QList<qint64>{1});
        // The Hebrew sender line is not searched, only the raw name.
        QVERIFY(filtered(all, u"all"_s, u"הורה"_s).isEmpty());
        QCOMPARE(ids(filtered(all, u"all"_s, u"יעל"_s)), QList<qint64>{1});
    }

    void sendersPreviewsAndDates()
    {
        QCOMPARE(inbox::sender(message(1, {{u"sender_name"_s, u"  רונית  "_s}, {u"sender_type"_s, u"parent"_s}})),
                 u"רונית"_s);
        // A name of blanks counts as no name, and the line falls back to the Hebrew word for the
        // sender type.
        QCOMPARE(inbox::sender(message(1, {{u"sender_name"_s, u"   "_s}, {u"sender_type"_s, u"parent"_s}})), u"הורה"_s);
        // An unknown type such as "robot" is shown as it came. The empty string in the last pair
        // stands for an absent type and becomes nullopt in the loop.
        const QList<std::pair<QString, QString>> types{{u"manager"_s, u"מנהל/ת"_s}, {u"staff"_s, u"צוות"_s},
                                                       {u"employee"_s, u"צוות"_s},  {u"system"_s, u"מערכת"_s},
                                                       {u"robot"_s, u"robot"_s},    {QString(), u"לא ידוע"_s}};
        for (const auto &[type, text] : types)
            QCOMPARE(senderTypeHebrew(type.isEmpty() ? std::nullopt : std::optional<QString>(type)), text);

        // Text of exactly the limit stays whole; one character more is cut back to the limit and
        // gets three dots, so the result is longer than the limit.
        const QString exact(kPreviewLength, u'א');
        QCOMPARE(preview(message(1, QJsonObject{{u"body"_s, exact}})), exact);
        QCOMPARE(preview(message(1, QJsonObject{{u"body"_s, QString(exact + u'ב')}})), QString(exact + u"..."_s));
        QCOMPARE(preview(message(1, {})), QString());

        QCOMPARE(subjectOrDefault(message(1, {})), u"(ללא נושא)"_s);
        QCOMPARE(subjectOrDefault(message(1, {{u"subject"_s, u"שלום"_s}})), u"שלום"_s);
        QCOMPARE(dateText(message(1, {{u"created_at"_s, u"2025-03-07 08:05:00"_s}})), u"07/03/2025 08:05"_s);
        // A date that cannot be read gives empty text, not the raw value.
        QCOMPARE(dateText(message(1, {{u"created_at"_s, u"later"_s}})), QString());
    }

    void missingThingsNeedADescription()
    {
        // The time is passed in, so the entry's date can be compared with a fixed text.
        const QDateTime now(QDate(2025, 3, 7), QTime(8, 5));
        QVERIFY(!missingThing(u"נועה"_s, u"   "_s, now));
        // Unlike the description, the child may be blank: it is stored as empty text and the entry
        // is still made.
        const std::optional<MissingThing> entry = missingThing(u"  "_s, u" חיתולים "_s, now);
        QVERIFY(entry);
        QCOMPARE(entry->child, QString());
        QCOMPARE(entry->description, u"חיתולים"_s);
        QCOMPARE(entry->date, u"07/03/2025 08:05"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestInboxRules)
#include "tst_inbox_rules.moc"
