// The missing-items screen's rules without a window: reading the lists, the
// first tab's title, the catalogue's groups, the report being written and
// its checks, the move to the next child, the badges of sent reports and
// the lines of a recurring reminder.

#include "services/missing_items/missing_items_rules.h"

#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::missing_items;

namespace {

// An empty category is left unset instead of stored as empty text, so a template without one can
// be built for the grouping test.
MissingItemTemplate item(const QString &key, const QString &label, const QString &category = {})
{
    MissingItemTemplate t;
    t.key = key;
    t.label = label;
    if (!category.isEmpty())
        t.category = category;
    return t;
}

// A classId of nullopt makes a child who belongs to no class. The last name is the same for
// everyone because no check here depends on it.
Child childOf(qint64 id, std::optional<qint64> classId, const QString &first)
{
    Child child;
    child.id = id;
    child.classId = classId;
    child.firstName = first;
    child.lastName = u"כהן"_s;
    return child;
}

} // namespace

class TestMissingItemsRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readingTheLists()
    {
        // The list mixes in a bare number, and just one report has a status, so one reply covers
        // both the reading and the count in the title.
        const QJsonObject reply{
            {u"reports"_s,
             QJsonArray{QJsonObject{{u"id"_s, 1}}, 5, QJsonObject{{u"id"_s, 2}, {u"status"_s, u"closed"_s}},
                        QJsonObject{{u"id"_s, 3}}, QJsonObject{{u"id"_s, 4}}}}};
        const QList<MissingItemReport> reports = reportsOf(reply);
        QCOMPARE(reports.size(), 4); // the number is skipped
        // The title counts reports that are not closed: of the four, number 2 is closed, and the
        // three without a status count as open.
        QCOMPARE(reportsTabTitle(reports), u"דיווחים (3)"_s);
        QCOMPARE(reportsTabTitle({}), u"דיווחים"_s);
        // A missing key reads as an empty list, but a value of the wrong type, as in the next
        // check, throws and so cannot pass for "nothing there".
        QVERIFY(templatesOf({}).isEmpty());
        QVERIFY_THROWS_EXCEPTION(std::exception, recurringOf({{u"recurring"_s, u"many"_s}}));
    }

    void theCatalogueInGroups()
    {
        // The two hygiene templates are not neighbours, yet they land in one group. Groups follow
        // the first appearance of their category, templates keep their order inside, and the one
        // without a category goes under "אחר".
        const QList<TemplateGroup> groups =
            templateGroups({item(u"a"_s, u"חיתולים"_s, u"היגיינה"_s), item(u"b"_s, u"בקבוק"_s),
                            item(u"c"_s, u"מגבונים"_s, u"היגיינה"_s)});
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).category, u"היגיינה"_s);
        QCOMPARE(groups.at(0).templates.size(), 2);
        QCOMPARE(groups.at(0).templates.at(1).label, u"מגבונים"_s);
        QCOMPARE(groups.at(1).category, u"אחר"_s);
    }

    // The checks in their order, the items and what the report is sent with.
    void theReportBeingWritten()
    {
        // One draft is carried through the whole method and later checks build on earlier steps,
        // so moving a line changes what the following ones see.
        ReportDraft draft;
        // Nothing is chosen yet, neither items nor a child, and the message about items comes
        // first.
        QCOMPARE(draft.refusal(), std::optional<QString>(u"יש לבחור לפחות פריט אחד"_s));
        draft.addTemplate(item(u"diapers"_s, u"חיתולים"_s));
        draft.addTemplate(item(u"diapers"_s, u"חיתולים"_s)); // a chip tapped twice selects once
        // Blank text is refused and adds nothing, which is why the count below is 3: one template
        // and two typed items.
        QVERIFY(!draft.addCustom(u"   "_s));
        QVERIFY(draft.addCustom(u" כובע "_s));
        QVERIFY(draft.addCustom(u"כובע"_s)); // typed twice, twice
        QCOMPARE(draft.items.size(), 3);
        // Typed items share the key "free" and are told apart by their trimmed label. That is also
        // why the duplicate check for chips does not hold for them.
        QCOMPARE(draft.items.at(1).key, u"free"_s);
        QCOMPARE(draft.items.at(1).label, u"כובע"_s);
        // The whole object is compared, so an extra field in the JSON of a plain item would fail
        // here.
        QCOMPARE(draft.itemsJson().at(0), (QJsonObject{{u"key"_s, u"diapers"_s}, {u"label"_s, u"חיתולים"_s}}));

        draft.wholeClass = true;
        QCOMPARE(draft.refusal(), std::optional<QString>(u"דיווח לכיתה דורש בחירת כיתה"_s));
        draft.wholeClass = false;
        QCOMPARE(draft.refusal(), std::optional<QString>(u"יש לבחור ילד/ה"_s));
        // Both ids stay in the draft from here on. The whole-class switch decides which one is
        // sent and the other is held back, so switching modes does not lose the choice.
        draft.childId = 3;
        draft.classId = 1;
        QVERIFY(!draft.refusal());
        QCOMPARE(draft.sentChildId(), std::optional<qint64>(3));
        QVERIFY(!draft.sentClassId());
        draft.wholeClass = true;
        QVERIFY(!draft.sentChildId());
        QCOMPARE(draft.sentClassId(), std::optional<qint64>(1));

        // Push is on by default, and the in-app channel stays when push is switched off.
        QCOMPARE(draft.channels(), (QStringList{u"inapp"_s, u"push"_s}));
        draft.sendPush = false;
        QCOMPARE(draft.channels(), QStringList{u"inapp"_s});
        // The order of the list is fixed, email before WhatsApp, whatever order the switches were
        // set in.
        draft.sendWhatsapp = draft.sendEmail = true;
        QCOMPARE(draft.channels(), (QStringList{u"inapp"_s, u"email"_s, u"whatsapp"_s}));

        // Notes are not trimmed, unlike typed items: blanks are sent as written, and only empty
        // text means no notes.
        QCOMPARE(notesValue(u"  "_s), std::optional<QString>(u"  "_s));
        QVERIFY(!notesValue(QString()));
        draft.recurringTime = QTime(18, 30);
        QCOMPARE(draft.scheduleTime(), u"18:30:00"_s);
        draft.removeAt(0);
        // An index past the end is ignored, so of the three items only the first was removed.
        draft.removeAt(9);
        QCOMPARE(draft.items.size(), 2);
    }

    void theClassAndItsNextChild()
    {
        const QList<Child> children{childOf(1, 1, u"א"_s), childOf(2, 2, u"ב"_s), childOf(3, 1, u"ג"_s),
                                    childOf(4, std::nullopt, u"ד"_s)};
        const QList<Child> first = childrenOfClass(children, 1);
        QCOMPARE(first.size(), 2);
        // Asking for no class gives the children without one, here number 4, and not the whole
        // list.
        QCOMPARE(childrenOfClass(children, std::nullopt).constFirst().id, 4);
        // The step is taken inside the class list, so child 2, who is in another class, is skipped
        // and 3 follows 1.
        QCOMPARE(nextChild(first, 1)->id, 3);
        QVERIFY(!nextChild(first, 3)); // the last
        QVERIFY(!nextChild(first, 2)); // not in the class
        QVERIFY(!nextChild(first, std::nullopt));
    }

    void aSentReportAndAReminder()
    {
        QCOMPARE(statusBadge(u"acknowledged"_s).text, u"ההורה אישר"_s);
        QCOMPARE(statusBadge(u"acknowledged"_s).color, 0xFFA8C5E8u);
        QCOMPARE(statusBadge(u"closed"_s).text, u"סגור"_s);
        // A report with an empty status is shown as open.
        QCOMPARE(statusBadge(QString()).text, u"פתוח"_s);
        QCOMPARE(statusBadge(QString()).color, 0xFFF5D89Au);

        // With a class id and no child name the title is the word for a class. Once a name is set
        // below it takes over, although the class id is still there.
        MissingItemReport report = MissingItemReport::fromJson({{u"class_id"_s, 2}, {u"reminder_count"_s, 2}});
        QCOMPARE(reportTitle(report), u"כיתה"_s);
        QCOMPARE(reminderCounter(report), u"🔁 2"_s);
        report.reminderCount = 0;
        QVERIFY(reminderCounter(report).isEmpty());
        report.childName = u"תמר גולן"_s;
        QCOMPARE(reportTitle(report), u"תמר גולן"_s);
        QCOMPARE(reportTitle(MissingItemReport::fromJson({})), QString());

        // Seven, minus one and no day at all read as "every day". The reminder below shows day 2
        // as Tuesday, so counting starts with Sunday as 0.
        for (const std::optional<qint64> day :
             {std::optional<qint64>(7), std::optional<qint64>(-1), std::optional<qint64>()})
            QCOMPARE(dayName(day), u"כל יום"_s);
        const MissingItemRecurring reminder = MissingItemRecurring::fromJson(
            {{u"day_of_week"_s, 2},
             {u"schedule_time"_s, u"07:30:00"_s},
             {u"last_fired_at"_s, u""_s},
             {u"items"_s,
              QJsonArray{QJsonObject{{u"key"_s, u"a"_s}, {u"label"_s, u"חיתולים"_s}},
                         QJsonObject{{u"key"_s, u"b"_s}, {u"label"_s, u"מגבונים"_s}, {u"qty"_s, 3}}}}});
        // The quantity is added only where the item has one: the first item has no qty and gets no
        // suffix.
        QCOMPARE(recurringTitle(reminder), u"חיתולים, מגבונים x3"_s);
        QCOMPARE(recurringSubtitle(reminder), u"יום שלישי · 07:30 · הופעל לאחרונה"_s);
        // An empty reminder falls back to every day at 07:00, and without a last_fired_at key the
        // closing part of the line is left out.
        QCOMPARE(recurringSubtitle(MissingItemRecurring::fromJson({})), u"כל יום · 07:00"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestMissingItemsRules)

#include "tst_missing_items_rules.moc"
