// What the owner's per-child screens and the milestones screen derive from
// records: the invitation's body, the payment and date texts, a
// declaration's body, document labels, milestone statuses, the development
// record's tabs and editor, and the allergies summary of a coded child.

#include "services/children/child_records_rules.h"
#include "services/children/daycare_allergies_summary.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::child_records;

namespace {

// Malformed text gives an empty object without any error, so a mistake in a literal shows up only
// in a later comparison.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Reduces a list to its names so that content and order can be compared at once. An item without a
// name adds an empty string, which keeps the length true.
QStringList names(const QList<QJsonObject> &items)
{
    QStringList out;
    for (const QJsonObject &item : items)
        out.append(item.value(u"name"_s).toString());
    return out;
}

} // namespace

// Only the invitation test is driven by a table. The other slots group plain checks, and a failed
// QCOMPARE or QVERIFY leaves its slot at once, so later checks in that slot do not run.
class TstChildRecordsRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The keys are listed in the order the body must keep. That order is not alphabetical, so a
    // body type that sorts its keys would fail here.
    void invitation_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        // Undefined is what a lookup of a missing key returns; it differs from null and from an
        // empty string, so it proves that no e-mail was sent.
        QTest::addColumn<QJsonValue>("email");
        QTest::newRow("first parent") << parse(R"({"id": 6, "father_name": "דוד", "father_phone": "050",
            "father_email": "d@x", "mother_email": "m@x"})")
                                      << QStringList{u"entity_type"_s, u"name"_s, u"phone"_s, u"email"_s, u"child_id"_s}
                                      << u"דוד"_s << u"050"_s << QJsonValue(u"d@x"_s);
        // An e-mail that is present but empty still counts as the first parent's, so the second
        // parent's address is not used and the key is dropped.
        QTest::newRow("empty first e-mail sends none")
            << parse(R"({"id": 6, "father_name": "דוד", "father_phone": "050",
            "father_email": "", "mother_email": "m@x"})")
            << QStringList{u"entity_type"_s, u"name"_s, u"phone"_s, u"child_id"_s} << u"דוד"_s << u"050"_s
            << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("missing first e-mail sends the second")
            << parse(R"({"id": 6, "mother_name": "שני", "mother_phone": "052", "mother_email": "m@x"})")
            << QStringList{u"entity_type"_s, u"name"_s, u"phone"_s, u"email"_s, u"child_id"_s} << u"שני"_s << u"052"_s
            << QJsonValue(u"m@x"_s);
        // Each field falls back on its own: the name comes from the father while the phone, which
        // he lacks, comes from the mother.
        QTest::newRow("name and phone fall back apart")
            << parse(R"({"id": 6, "father_name": "דוד", "mother_phone": "052"})")
            << QStringList{u"entity_type"_s, u"name"_s, u"phone"_s, u"child_id"_s} << u"דוד"_s << u"052"_s
            << QJsonValue(QJsonValue::Undefined);
    }
    void invitation()
    {
        QFETCH(QJsonObject, record);
        QFETCH(QStringList, keys);
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QJsonValue, email);
        // The namespace is needed because this slot has the same name and would hide the function.
        const Invitation out = child_records::invitation(Child::fromJson(record));
        QCOMPARE(out.body.keys(), keys);
        QCOMPARE(out.name, name);
        QCOMPARE(out.phone, phone);
        QCOMPARE(out.body.value(u"email"_s), email);
        QCOMPARE(out.body.value(u"entity_type"_s), QJsonValue(u"parent"_s));
        QCOMPARE(out.body.value(u"child_id"_s).toInteger(), 6);
    }

    void detailTexts()
    {
        // The amount is rounded to a whole number, 1499.5 to 1500, and written without a thousands
        // separator.
        QCOMPARE(monthlyPaymentText(1499.5), std::optional<QString>(u"₪1500"_s));
        QCOMPARE(monthlyPaymentText(2200), std::optional<QString>(u"₪2200"_s));
        // Zero is treated like a missing amount: there is no text at all, not "₪0".
        QVERIFY(!monthlyPaymentText(0));
        QVERIFY(!monthlyPaymentText(std::nullopt));
        QCOMPARE(notificationLabel(u"none"_s), std::optional<QString>(u"ללא"_s));
        QCOMPARE(notificationLabel(u"push"_s), std::optional<QString>(u"התראה ומייל"_s));
        QVERIFY(!notificationLabel(std::nullopt));
        // An unknown gender gives no label, while an unknown relation two lines down is shown as
        // its own code.
        QVERIFY(!genderLabel(u"other"_s));
        QCOMPARE(relationLabel(u"mother"_s), u"אם"_s);
        QCOMPARE(relationLabel(u"grandmother"_s), u"grandmother"_s);
        // The 7 and the "x" are skipped because they are not objects. The remaining parent has no
        // type and is read as a guardian.
        const QList<Parent> parents =
            parseParents(QJsonArray{QJsonObject{{u"id"_s, 3}, {u"first_name"_s, u"שני"_s}}, 7, u"x"_s});
        QCOMPARE(parents.size(), 1);
        QCOMPARE(parents.first().parentType, u"guardian"_s);
        QVERIFY(parseParents(QJsonObject()).isEmpty());
    }

    void declarations()
    {
        // The comparison is byte for byte, so it fixes the key order and the compact form too. The
        // decimal comma in "37,8" is read as a point, the symptoms are trimmed, and empty notes
        // are still sent.
        QCOMPARE(declarationBody(u"37,8"_s, u" שיעול "_s, QString()).toBytes(),
                 QByteArray(R"({"symptoms":"שיעול","notes":"","temperature":37.8})"));
        QCOMPARE(declarationBody(u"37.8 "_s, {}, {}).value(u"temperature"_s).toDouble(), 37.8);
        // A temperature that cannot be read is left out, just like an empty one; no zero is sent
        // in its place.
        QVERIFY(!declarationBody(u"חם"_s, {}, {}).contains(u"temperature"_s));
        QVERIFY(!declarationBody(QString(), {}, {}).contains(u"temperature"_s));
        QCOMPARE(declarationDate(u"2025-03-09T07:05:00"_s), u"09/03/2025 07:05"_s);
        // The offset is ignored and the time shown as written, so the result does not depend on
        // the time zone of the machine.
        QCOMPARE(declarationDate(u"2025-03-09T07:05:00+03:00"_s), u"09/03/2025 07:05"_s);
        // Text that is not a date is shown unchanged, and a null gives an empty string.
        QCOMPARE(declarationDate(u"אתמול"_s), u"אתמול"_s);
        QCOMPARE(declarationDate(QJsonValue()), QString());
        // The first present key wins, also when it is empty.
        QCOMPARE(firstPresent(parse(R"({"declared_by": "", "reporter_name": "דוד"})"),
                              {u"declared_by"_s, u"reporter_name"_s}),
                 QString());
        // Null counts as absent and lets the next key answer, unlike the empty string above.
        QCOMPARE(firstPresent(parse(R"({"declared_by": null, "reporter_name": "דוד"})"),
                              {u"declared_by"_s, u"reporter_name"_s}),
                 u"דוד"_s);
        // The named key is missing, so the list is taken from "data". A value that is not a list,
        // or no reply at all, gives an empty list.
        QCOMPARE(replyList(parse(R"({"data": [{"a": 1}]})"), u"declarations"_s).size(), 1);
        QVERIFY(replyList(parse(R"({"declarations": "x"})"), u"declarations"_s).isEmpty());
        QVERIFY(replyList(std::nullopt, u"declarations"_s).isEmpty());
    }

    void documents()
    {
        QCOMPARE(documentTypes().first().key, u"birth_certificate"_s);
        QCOMPARE(documentTypeLabel(u"id_copy"_s), u"צילום ת״ז"_s);
        // An unknown document type is shown by its key.
        QCOMPARE(documentTypeLabel(u"passport"_s), u"passport"_s);
        QCOMPARE(documentDate(u"2024-11-02"_s), u"02/11/2024"_s);
        // Null and empty dates both show a dash here, whereas declarationDate returns an empty
        // string for null.
        QCOMPARE(documentDate(QJsonValue()), u"—"_s);
        QCOMPARE(documentDate(u""_s), u"—"_s);
        QCOMPARE(documentDate(u"בקרוב"_s), u"בקרוב"_s);
    }

    void milestones()
    {
        QCOMPARE(milestoneStatus(u"needs_support"_s).chipLabel, u"דורש תמיכה"_s);
        // A status outside the list falls back to the "not checked" entry.
        QCOMPARE(milestoneStatus(u"done"_s).chipLabel, u"לא נבדק"_s);
        QCOMPARE(milestoneStatus(QString()).colour, 0xFF9E9E9Eu);
        QCOMPARE(milestoneStatuses().size(), 4);
        QCOMPARE(milestoneCategories().size(), 7);
        // The first category has no key, so a caller must test the key before reading it.
        QVERIFY(!milestoneCategories().first().key);
        // A missing bound reads as "0"; numbers and text both come out as text.
        QCOMPARE(ageBound(QJsonValue()), u"0"_s);
        QCOMPARE(ageBound(12), u"12"_s);
        QCOMPARE(ageBound(u"18"_s), u"18"_s);
    }

    void developmentTabs()
    {
        // An empty `milestones` falls to `data`.
        QCOMPARE(names(allMilestones(parse(R"({"milestones": [], "data": [{"name": "a"}]})"))), QStringList{u"a"_s});
        // Lists under the tab keys take their key as category.
        const QList<QJsonObject> keyed = allMilestones(
            parse(R"({"social": [{"name": "s"}, 7], "language": [{"name": "l", "category": "cognitive"}]})"));
        // The 7 is skipped, and "l" comes before "s" although the text names "social" first.
        QCOMPARE(names(keyed), (QStringList{u"l"_s, u"s"_s}));
        QCOMPARE(keyed.at(1).value(u"category"_s).toString(), u"social"_s);
        // No "motor" item: the first tab shows every milestone.
        QCOMPARE(names(forCategory(keyed, u"motor"_s)), (QStringList{u"l"_s, u"s"_s}));
        QCOMPARE(names(forCategory(keyed, u"social"_s)), QStringList{u"s"_s});
        // An item's own category beats the key it was listed under: "l" stays "cognitive", so the
        // language tab is empty. The fallback to every milestone, seen for "motor", does not apply
        // here.
        QVERIFY(forCategory(keyed, u"language"_s).isEmpty());
        // "Motor" matches "motor" despite the capital, so the tab filters and "x" is left out.
        const QList<QJsonObject> capital = allMilestones(parse(R"({"data": [{"name": "m", "category": "Motor"},
            {"name": "x", "category": "language"}]})"));
        QCOMPARE(names(forCategory(capital, u"motor"_s)), QStringList{u"m"_s});

        QCOMPARE(developmentStatus(u"ACHIEVED"_s).label, u"הושג"_s);
        QCOMPARE(developmentStatus(u"ACHIEVED"_s).colour, 0xFF2D5B3Fu);
        // This code has its own label among the milestone statuses but not here, so the code
        // itself is shown in a neutral colour.
        QCOMPARE(developmentStatus(u"needs_support"_s).label, u"needs_support"_s);
        QCOMPARE(developmentStatus(u"needs_support"_s).colour, 0xFF718096u);
        // A known status is brought to lower case for the editor, and an empty one starts at
        // "not_started".
        QCOMPARE(developmentEditorStart(u"ACHIEVED"_s), u"achieved"_s);
        QCOMPARE(developmentEditorStart(QString()), u"not_started"_s);
        // A status the editor does not offer is sent back as stored.
        QCOMPARE(developmentEditorStart(u"needs_support"_s), u"needs_support"_s);
        QCOMPARE(developmentDate(u"2024-03-05T10:00:00"_s), u"05/03/2024"_s);
        QCOMPARE(developmentDate(u"מרץ"_s), u"מרץ"_s);
        // Notes made only of spaces are sent as an empty string. The milestone_id is copied from
        // the record when it has one and left out otherwise, as the next check shows.
        QCOMPARE(developmentBody(parse(R"({"milestone_id": 9})"), u"in_progress"_s, u"   "_s),
                 parse(R"({"status": "in_progress", "notes": "", "milestone_id": 9})"));
        QCOMPARE(developmentBody(QJsonObject(), u"achieved"_s, u" ok "_s),
                 parse(R"({"status": "achieved", "notes": "ok"})"));
    }

    void allergySummaryOfCodesAndText()
    {
        // Milk appears both as a code and as the word "חלב" in the text, but counts once for the
        // child. The text is split at the semicolon, so "kiwi" becomes a label of its own. With
        // equal counts the chips come out in label order, not in the order of the record.
        const Child coded = Child::fromJson(parse(R"({"id": 1, "first_name": "נועה", "last_name": "ב",
            "allergies_json": ["milk", "eggs"], "allergies": "חלב; kiwi"})"));
        const Child unspecified = Child::fromJson(parse(R"({"id": 2, "first_name": "אבי", "is_allergic": true})"));
        QStringList chips;
        for (const allergy_summary::Label &label : allergy_summary::summarize({coded}))
            chips.append(allergy_summary::chipText(label));
        QCOMPARE(chips, (QStringList{u"kiwi (1)"_s, u"ביצים (1)"_s, u"חלב (1)"_s}));
        // A child marked allergic without codes or text gets one placeholder label, so it does not
        // drop out of the summary. A child with no allergy data at all adds nothing.
        const auto alone = allergy_summary::summarize({unspecified});
        QCOMPARE(alone.size(), 1);
        QCOMPARE(alone.first().label, u"אלרגיה (ללא פירוט סוג)"_s);
        QVERIFY(allergy_summary::summarize({Child::fromJson(parse(R"({"id": 3})"))}).isEmpty());
    }
};

NUVELA_TEST_GUILESS_MAIN(TstChildRecordsRules)
#include "tst_child_records_rules.moc"
