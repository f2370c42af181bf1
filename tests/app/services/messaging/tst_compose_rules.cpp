// The compose sheet's rules without widgets: reading the options and the
// templates, the recipient choice and its count, the channels, the search,
// the summary line, templates put into the message, the checks before a
// send, the request and the outcome text.

#include "services/messaging/compose_rules.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::compose;

namespace {

// Follows a message from the options the server offers to the text shown after sending, without
// building a widget. A shared options fixture, holding usable and unusable entries, feeds the
// reading, counting and search tests. Selections start empty and are changed through their toggle
// and select calls, and the request is then built from the result. Counts need both the options
// and the selection, since a group is only a key until the options say whom it holds. Replies are
// parsed from raw JSON, so that wrongly typed values reach the rules as well.
QJsonObject person(qint64 id, const QString &name, const QJsonObject &extra = {})
{
    QJsonObject out{{u"id"_s, id}, {u"name"_s, name}};
    // Inserting replaces a value already under the same key, so an extra field named id or name
    // would override the argument.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

ComposeOptions fullOptions()
{
    // The odd entries are deliberate: groups without a label, a class whose id is text, plain
    // strings among the employees and a parent without an id. Tests below rely on the sizes and
    // positions left after reading, so a new entry here can shift their indexes.
    return ComposeOptions::fromJson(QJsonObject{
        {u"permissions"_s,
         QJsonObject{{u"quick_groups"_s, true},
                     {u"class_parent_groups"_s, true},
                     {u"individual_managers"_s, true},
                     {u"individual_employees"_s, true},
                     {u"individual_parents"_s, true}}},
        {u"groups"_s,
         QJsonArray{QJsonObject{{u"key"_s, u"all_parents"_s}, {u"label"_s, u"כל ההורים"_s}},
                    QJsonObject{{u"key"_s, u"all_employees"_s}}, QJsonObject{{u"key"_s, u"odd"_s}}}},
        {u"class_parents"_s,
         QJsonArray{QJsonObject{{u"class_id"_s, 1}, {u"class_name"_s, u"כיתת החצבים"_s}, {u"parent_count"_s, 6}},
                    QJsonObject{{u"class_id"_s, u"x"_s}, {u"class_name"_s, u"ללא מספר"_s}}}},
        {u"managers"_s, QJsonArray{person(1, u"רונית כהן"_s, {{u"role"_s, u"manager"_s}})}},
        {u"employees"_s,
         QJsonArray{person(1, u"רונית כהן"_s, {{u"role"_s, u"manager"_s}}),
                    person(7, u"Dana Avraham"_s, {{u"role"_s, u"caregiver"_s}}), u"not an object"_s,
                    person(0, u"x"_s).value(u"name"_s)}},
        {u"all_parents"_s,
         QJsonArray{person(2, u"אורית פרץ"_s, {{u"child_name"_s, u"איתי פרץ"_s}}),
                    person(3, u"רונן גולן"_s, {{u"child_name"_s, u"תמר גולן, אלון גולן"_s}}),
                    QJsonObject{{u"name"_s, u"בלי מספר"_s}}}},
        {u"is_manager"_s, true},
        {u"allowed_channels"_s, QJsonArray{u"push"_s, u"sms"_s}},
    });
}

} // namespace

class TestComposeRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTheOptionsLeniently()
    {
        const ComposeOptions full = fullOptions();
        QVERIFY(full.quickGroups && full.classParentGroups && full.individualParents);
        // All three groups are kept, even the one with a key the rules do not know; that key
        // matters only when recipients are counted.
        QCOMPARE(full.groups.size(), 3);
        // Without a label the chip shows the key itself.
        QCOMPARE(full.groups.at(1).chipText(), u"all_employees"_s);
        QCOMPARE(full.classParents.size(), 1); // the entry without an integer id is passed over
        QCOMPARE(full.classParents.constFirst().chipText(), u"כיתת החצבים (6)"_s);
        // Two of the four list items are plain strings, one of them the name taken out of a person
        // object. They are skipped and the two objects remain.
        QCOMPARE(full.employees.size(), 2);
        // The parent without an id is dropped, as it could not be ticked or addressed.
        QCOMPARE(full.allParents.size(), 2);
        QCOMPARE(full.allowedChannels, (QStringList{u"push"_s, u"sms"_s}));

        // Nothing granted without the object; flags count only when exactly true.
        const ComposeOptions bare = ComposeOptions::fromJson(
            QJsonObject{{u"permissions"_s, QJsonObject{{u"quick_groups"_s, 1}, {u"individual_managers"_s, u"true"_s}}},
                        {u"is_manager"_s, 1}});
        // The number 1 and the text "true" grant nothing, so a loosely typed reply cannot open a
        // recipient group.
        QVERIFY(!bare.quickGroups && !bare.individualManagers && !bare.isManager);
        // Without a channel list in the reply, push and in-app are offered.
        QCOMPARE(bare.allowedChannels, (QStringList{u"push"_s, u"inapp"_s}));
        const ComposeOptions none = ComposeOptions::fromJson({});
        QVERIFY(!none.quickGroups && !none.classParentGroups && !none.individualManagers && !none.individualEmployees
                && !none.individualParents);
        QCOMPARE(recipientCount(none, Selection{}), 0);
    }

    void keepsOnlyUsableTemplates()
    {
        const QJsonObject reply{
            {u"templates"_s,
             QJsonArray{QJsonObject{{u"key"_s, u"nuvela_a"_s}, {u"label"_s, u"א"_s}, {u"body"_s, u"גוף"_s}},
                        QJsonObject{{u"label"_s, u"ללא גוף"_s}}, u"text"_s,
                        QJsonObject{{u"label"_s, u""_s}, {u"body"_s, u"ללא שם"_s}},
                        QJsonObject{{u"label"_s, u"ב"_s}, {u"body"_s, u"שני"_s}}}}};
        const QList<MessageTemplate> usable = usableTemplates(reply);
        // Two of five entries remain. A template needs a label and a body, both with text; the key
        // may be missing and is then empty.
        QCOMPARE(usable.size(), 2);
        QCOMPARE(usable.at(0).key, u"nuvela_a"_s);
        QCOMPARE(usable.at(1).key, QString());
        QVERIFY(usableTemplates(QJsonObject{}).isEmpty());
    }

    void groupsAndPeopleNeverStandTogether()
    {
        const ComposeOptions options = fullOptions();
        Selection selection;
        selection.toggleRecipient(u"parent"_s, 2);
        selection.toggleRecipient(u"parent"_s, 3);
        QCOMPARE(recipientCount(options, selection), 2);
        selection.selectGroup(u"all_employees"_s);
        QVERIFY(selection.recipients.isEmpty());
        // The count is 2 before and after the switch, so the empty recipient list checked above is
        // what shows that the ticks were dropped.
        QCOMPARE(recipientCount(options, selection), 2); // the staff list
        // A person ticked while a class chip is chosen clears group and class.
        selection.selectGroup(u"class_parents"_s, 1);
        QCOMPARE(recipientCount(options, selection), 6); // from parent_count, not a list
        selection.toggleRecipient(u"employee"_s, 7);
        QVERIFY(!selection.group && !selection.classId);
        // Ticks are stored as "kind:id" texts, so a parent and an employee with the same id stay
        // apart.
        QCOMPARE(selection.recipients, QStringList{u"employee:7"_s});
        // The same call a second time removes the tick.
        selection.toggleRecipient(u"employee"_s, 7);
        QVERIFY(selection.recipients.isEmpty());
        // A key with no meaning here reaches nobody: choosing it emptied the ticks.
        selection.toggleRecipient(u"parent"_s, 2);
        selection.selectGroup(u"odd"_s);
        QCOMPARE(recipientCount(options, selection), 0);
        // A class that is not offered counts 0; clearing the group keeps the ticks empty.
        selection.selectGroup(u"class_parents"_s, 99);
        QCOMPARE(recipientCount(options, selection), 0);
        selection.selectGroup(std::nullopt);
        QVERIFY(!selection.group && !selection.classId);
    }

    void channelsKeepTheirOrderAndNeverEmpty()
    {
        Selection selection;
        selection.channels = {u"push"_s, u"sms"_s};
        // Push goes first and leaves sms. Taking sms away would leave nothing, so the in-app
        // channel is put in its place.
        selection.toggleChannel(u"push"_s);
        selection.toggleChannel(u"sms"_s);
        QCOMPARE(selection.channels, QStringList{u"inapp"_s});
        selection.toggleChannel(u"sms"_s);
        // The fallback is an ordinary choice from then on, and adding sms does not remove it.
        QCOMPARE(selection.channels, (QStringList{u"inapp"_s, u"sms"_s}));
        QCOMPARE(channelsLabel(selection.channels), u"באפליקציה + SMS"_s);
        QCOMPARE(channelLabel(u"whatsapp"_s), u"WhatsApp"_s);
        // A channel without a known label is shown by its key.
        QCOMPARE(channelLabel(u"fax"_s), u"fax"_s);
        QVERIFY(summaryLine(0, {u"inapp"_s}, std::nullopt).endsWith(u"בערוצים: באפליקציה"_s));
    }

    void searchesNamesAndChildren()
    {
        const ComposeOptions options = fullOptions();
        // A query of spaces counts as no query and returns the whole list.
        QCOMPARE(applySearch(options.allParents, u"  "_s).size(), 2);
        // The query is trimmed first. Only person 3 has this child, whose name is one of two in a
        // single comma-separated text, so matching part of that text is enough.
        QCOMPARE(applySearch(options.allParents, u" תמר גולן "_s).constFirst().id, 3); // by the child's name
        QCOMPARE(applySearch(options.employees, u"dana"_s).constFirst().id, 7); // case ignored
        QVERIFY(applySearch(options.managers, u"dana"_s).isEmpty());
        QCOMPARE(personSubtitle(u"parent"_s, options.allParents.at(0)), u"הורה של איתי פרץ"_s);
        QCOMPARE(personSubtitle(u"manager"_s, options.managers.at(0)), u"מנהל/ת"_s);
        // The role decides the wording, so a caregiver reads as staff. A person without a role
        // gets an empty subtitle.
        QCOMPARE(personSubtitle(u"employee"_s, options.employees.at(1)), u"צוות"_s);
        QCOMPARE(personSubtitle(u"employee"_s, Person{}), QString());
    }

    void insertsTemplates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("expected");
        // A message of spaces is replaced as a whole; the caret at 1 does not keep the space in
        // front of it.
        QTest::newRow("blank message") << u"   "_s << 1 << 1 << u"BODY"_s;
        QTest::newRow("caret in the middle") << u"abcd"_s << 2 << 2 << u"abBODYcd"_s;
        // Start and end mark the selected part, here "bc", which the template replaces. When they
        // are equal nothing is removed.
        QTest::newRow("selection replaced") << u"abcd"_s << 1 << 3 << u"aBODYd"_s;
        // Positions of -1 mean there is no caret. The template then goes to the end on its own
        // line, and a line break already there is not doubled.
        QTest::newRow("no caret: on a new line") << u"abcd"_s << -1 << -1 << u"abcd\nBODY"_s;
        QTest::newRow("no caret after a line break") << u"abcd\n"_s << -1 << -1 << u"abcd\nBODY"_s;
        // A caret beyond the text is treated like none, so an old position cannot lead to reading
        // outside the string.
        QTest::newRow("caret past the end") << u"abcd"_s << 9 << 9 << u"abcd\nBODY"_s;
    }
    void insertsTemplates()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, expected);
        QCOMPARE(insertTemplate(text, start, end, u"BODY"_s).text, expected);
        // An empty template must change nothing, not even remove the selected part, and this is
        // checked for every row.
        QCOMPARE(insertTemplate(text, start, end, QString()).text, text);
    }

    void refusesInOrder()
    {
        // Each call fixes the order of the checks: a blank message is refused despite 3
        // recipients, and a missing recipient is reported before the clash of image and schedule.
        QCOMPARE(sendRefusal(u"   "_s, 3, false, false), u"נא לכתוב הודעה"_s);
        QCOMPARE(sendRefusal(u"שלום"_s, 0, true, true), u"נא לבחור לפחות נמען אחד"_s);
        QCOMPARE(sendRefusal(u"שלום"_s, 2, true, true),
                 u"לא ניתן לצרף תמונה להודעה מתוזמנת — שלח/י עכשיו, או הסר/י את התמונה"_s);
        // With only one of the two flags set there is no clash, and no refusal means the message
        // may go.
        QCOMPARE(sendRefusal(u"שלום"_s, 2, true, false), std::nullopt);
        QCOMPARE(sendReason(5), u"שליחת הודעה ל-5 נמענים"_s);
    }

    void schedulesAtLeastAMinuteAhead()
    {
        const QDateTime now(QDate(2025, 3, 7), QTime(8, 0, 30));
        const ScheduleWindow fresh = scheduleWindow(now, std::nullopt);
        QCOMPARE(fresh.first, QDate(2025, 3, 7));
        // The last day is 90 days after the first: 24 days to the end of March, 30 in April, 31 in
        // May and 5 in June.
        QCOMPARE(fresh.last, QDate(2025, 6, 5));
        QCOMPARE(fresh.initialDay, QDate(2025, 3, 7));
        QCOMPARE(fresh.initialTime, QTime(9, 0));
        // A past proposal opens five minutes ahead, at its own hour and minute.
        const ScheduleWindow past = scheduleWindow(now, QDateTime(QDate(2025, 3, 6), QTime(23, 58)));
        // The day comes from now plus five minutes, 08:05 on 7 March, while 23:58 is kept from the
        // proposal. Moving the proposal as a whole would give another time.
        QCOMPARE(past.initialDay, QDate(2025, 3, 7));
        QCOMPARE(past.initialTime, QTime(23, 58));

        const QDateTime lateNow(QDate(2025, 3, 7), QTime(8, 4, 30));
        // 08:05 is only 30 seconds after 08:04:30, less than the minute required, so no time is
        // returned and the refusal says why.
        const ScheduleChoice tooSoon = scheduleChoice(lateNow, QDate(2025, 3, 7), QTime(8, 5));
        QVERIFY(!tooSoon.at);
        QCOMPARE(tooSoon.refusal, u"הזמן לתזמון חייב להיות לפחות דקה בעתיד"_s);
        // The same 08:05 seen from 08:00:30 is four and a half minutes away and is accepted.
        const ScheduleChoice ahead = scheduleChoice(now, QDate(2025, 3, 7), QTime(8, 5));
        QCOMPARE(ahead.at, QDateTime(QDate(2025, 3, 7), QTime(8, 5)));
        QCOMPARE(formatScheduledAt(*ahead.at), u"07/03/2025 08:05"_s);
        // With a time the line names it, and without one it says the message goes now. Channels
        // appear in the order given.
        QCOMPARE(summaryLine(3, {u"push"_s, u"inapp"_s}, ahead.at),
                 u"הודעה תישלח ב-07/03/2025 08:05 ל-3 נמען/ים בערוצים: פוש + באפליקציה"_s);
        QCOMPARE(summaryLine(1, {u"push"_s}, std::nullopt), u"הודעה תישלח עכשיו ל-1 נמען/ים בערוצים: פוש"_s);
    }

    void buildsTheRequest()
    {
        Selection people;
        people.toggleRecipient(u"employee"_s, 7);
        people.toggleRecipient(u"parent"_s, 3);
        people.channels = {u"sms"_s, u"inapp"_s};
        // The message is trimmed, while a blank subject and an empty image path become absent
        // values and not empty texts.
        const MessagingBroadcast toPeople =
            broadcastRequest(u"  שלום  "_s, u"   "_s, people, QDateTime(QDate(2025, 3, 7), QTime(8, 5)), QString());
        QCOMPARE(toPeople.message, u"שלום"_s);
        QVERIFY(!toPeople.subject && !toPeople.group && !toPeople.classId && !toPeople.imagePath);
        // The stored "employee:7" is split again into a type and a numeric id, and the order of
        // ticking is kept.
        QCOMPARE(toPeople.recipients,
                 (QList<QJsonObject>{QJsonObject{{u"type"_s, u"employee"_s}, {u"id"_s, 7}},
                                     QJsonObject{{u"type"_s, u"parent"_s}, {u"id"_s, 3}}}));
        QCOMPARE(toPeople.channels, (QStringList{u"sms"_s, u"inapp"_s}));
        QCOMPARE(toPeople.scheduledAt, QDateTime(QDate(2025, 3, 7), QTime(8, 5)));

        Selection cls;
        cls.selectGroup(u"class_parents"_s, 1);
        const MessagingBroadcast toClass = broadcastRequest(u"א"_s, u" נושא "_s, cls, std::nullopt, u"/tmp/a.jpg"_s);
        // A class goes out as the group key plus the class id, with no list of people; the two
        // must be set together for the class to be known.
        QCOMPARE(toClass.group, u"class_parents"_s);
        QCOMPARE(toClass.classId, 1);
        QVERIFY(toClass.recipients.isEmpty());
        QCOMPARE(toClass.subject, u"נושא"_s);
        QCOMPARE(toClass.imagePath, u"/tmp/a.jpg"_s);
    }

    void tellsTheOutcome_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("scheduled");
        // Nothing delivered gives the plain sentence without a number, even though a total of 4 is
        // present.
        QTest::newRow("delivered 0") << QByteArray(R"({"delivered": 0, "total_recipients": 4})") << u"ההודעה נשלחה ✓"_s
                                     << false;
        // A fraction is cut, not rounded: 5.7 is shown as 5.
        QTest::newRow("delivered 5") << QByteArray(R"({"delivered": 5.7})") << u"ההודעה נשלחה ל-5 נמענים ✓"_s << false;
        // The total steps in only when there is no delivered count.
        QTest::newRow("total only") << QByteArray(R"({"total_recipients": 2})") << u"ההודעה נשלחה ל-2 נמענים ✓"_s
                                    << false;
        // A count sent as text is not read as a number. With no total either, the 3 that the test
        // passes in as the local count is used.
        QTest::newRow("local count") << QByteArray(R"({"delivered": "9"})") << u"ההודעה נשלחה ל-3 נמענים ✓"_s << false;
        QTest::newRow("scheduled, no text")
            << QByteArray(R"({"scheduled": true})") << u"ההודעה תוזמנה לשליחה"_s << true;
        QTest::newRow("scheduled, own text")
            << QByteArray(R"({"scheduled": true, "message": "מחר"})") << u"מחר"_s << true;
        // Only a real true marks the message as scheduled; the number 1 leaves it a normal send
        // with its delivered count.
        QTest::newRow("scheduled not true")
            << QByteArray(R"({"scheduled": 1, "delivered": 1})") << u"ההודעה נשלחה ל-1 נמענים ✓"_s << false;
    }
    void tellsTheOutcome()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        QFETCH(bool, scheduled);
        // The second argument is the sender's own recipient count, the last fallback for the
        // number in the text.
        const SendOutcome outcome = sendOutcome(QJsonDocument::fromJson(reply).object(), 3);
        QCOMPARE(outcome.text, text);
        QCOMPARE(outcome.scheduled, scheduled);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestComposeRules)
#include "tst_compose_rules.moc"
