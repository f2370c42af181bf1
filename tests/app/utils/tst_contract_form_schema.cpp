// The template field schema: ids of new fields, typed ids, the fields the
// builder makes, order numbers, the palette groups, card subtitles and the
// schema reply.

#include "support/test_main.h"
#include "utils/contract_form_schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace nuvela;
using namespace nuvela::contract_schema;
using namespace Qt::Literals::StringLiterals;

namespace {

// Text that does not parse, or whose top level is not an object, comes out as an empty object and
// raises nothing, so a slip in a literal shows only in the comparison that uses it.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Keeps the list order, so one comparison checks both the ids and the places of the fields.
QStringList ids(const QList<QJsonObject> &fields)
{
    QStringList out;
    for (const QJsonObject &field : fields)
        out << field.value(u"id").toString();
    return out;
}

// A field without an order reads as 0, which matches none of the expected numbers: these start at
// 1.
QList<int> orders(const QList<QJsonObject> &fields)
{
    QList<int> out;
    for (const QJsonObject &field : fields)
        out << field.value(u"order").toInt();
    return out;
}

} // namespace

// Each slot builds its own fields, so none relies on another having run before it.
class TestContractFormSchema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newIdsTakeTheFirstFreeNumber()
    {
        QList<QJsonObject> fields;
        // The list built so far goes into each call, because the number is chosen against the ids
        // already in it: with f_signature_1 present the next call gives f_signature_2.
        fields << newField(fields, u"signature"_s, u"חתימה"_s, {});
        fields << newField(fields, u"signature"_s, u"חתימה"_s, {});
        QCOMPARE(ids(fields), (QStringList{u"f_signature_1"_s, u"f_signature_2"_s}));
        fields.removeFirst();
        // Only f_signature_2 is left here, so number 1 is free and is used again. Counting the
        // fields would give 2, a duplicate, and going on from the highest number would give 3.
        fields << newField(fields, u"signature"_s, u"חתימה"_s, {});
        QCOMPARE(ids(fields), (QStringList{u"f_signature_2"_s, u"f_signature_1"_s}));
        // A type in capitals gives a lower-case id and keeps its own case.
        const QJsonObject odd = newField(fields, u"IdNumber"_s, QString(), {});
        QCOMPARE(odd.value(u"id").toString(), u"f_idnumber_1"_s);
        QCOMPARE(odd.value(u"type").toString(), u"IdNumber"_s);
    }

    void typedIdsKeepOnlyLowerLettersDigitsAndUnderscore_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("capitals and a space") << u"My Id"_s << u"_y__d"_s;
        // The two Hebrew letters give two underscores, and the typed underscore makes the third.
        QTest::newRow("hebrew") << u"שם_1"_s << u"___1"_s;
        QTest::newRow("clean") << u"f_text_2"_s << u"f_text_2"_s;
        // Cleaning makes up no id for empty input; idProblem is what refuses an empty one.
        QTest::newRow("empty") << QString() << QString();
    }
    void typedIdsKeepOnlyLowerLettersDigitsAndUnderscore()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QCOMPARE(cleanFieldId(typed), saved);
    }

    void fieldsAsTheBuilderMakesThem()
    {
        const QList<QJsonObject> none;
        const QJsonObject dropdown = newField(none, u"dropdown"_s, u"רשימה"_s, {});
        // Comparing whole objects also fails on a missing or an extra key, so a key added to new
        // fields must be added here too. With no fields before it, the field gets number 1 and
        // order 1.
        QCOMPARE(dropdown, parse(R"({"id": "f_dropdown_1", "type": "dropdown", "label": "רשימה", "required": false,
            "width": "full", "order": 1, "options": [{"value": "opt1", "label": "אופציה 1"},
                                                      {"value": "opt2", "label": "אופציה 2"}]})"));
        QCOMPARE(newField(none, u"checkbox"_s, u"x"_s, {}).value(u"options").toArray().size(), 1);
        // A header builds its html from the label, while an html field starts with a fixed
        // paragraph and leaves the label "x" out of it.
        QCOMPARE(newField(none, u"header"_s, u"כותרת"_s, {}).value(u"html").toString(), u"<h2>כותרת</h2>"_s);
        QCOMPARE(newField(none, u"html"_s, u"x"_s, {}).value(u"html").toString(), u"<p>טקסט פסקה...</p>"_s);
        QVERIFY(!newField(none, u"divider"_s, u"x"_s, {}).contains(u"html"_s));
        // An automatic field takes the catalogue's first placeholder and its label, else CHILD_NAME.
        const QJsonObject bare = newField(none, u"auto"_s, u"ערך אוטומטי"_s, {});
        QCOMPARE(bare.value(u"auto_placeholder").toString(), u"CHILD_NAME"_s);
        QCOMPARE(bare.value(u"label").toString(), u"ערך אוטומטי"_s);
        // With one field already in the list the order is 2. The catalogue's label replaces the
        // one passed in, which the bare field above had kept.
        const QJsonObject named =
            newField({bare}, u"auto"_s, u"ערך אוטומטי"_s, {{u"TODAY"_s, parse(R"({"label": "תאריך היום"})")}});
        QCOMPARE(named.value(u"auto_placeholder").toString(), u"TODAY"_s);
        QCOMPARE(named.value(u"label").toString(), u"תאריך היום"_s);
        QCOMPARE(named.value(u"order").toInt(), 2);
        // The argument counts from zero, the value and label from one: 2 gives opt3.
        QCOMPARE(newOption(2), parse(R"({"value": "opt3", "label": "אופציה 3"})"));
    }

    void movingRenumbersAndDeletingDoesNot()
    {
        QList<QJsonObject> fields;
        for (const QString &type : {u"text"_s, u"date"_s, u"signature"_s})
            fields << newField(fields, type, type, {});
        // The target is a gap counted before the field is taken out, so 3 is the gap after the
        // last of three fields and text ends up at index 2.
        moveField(fields, 0, 3); // the first let go after the last
        QCOMPARE(ids(fields), (QStringList{u"f_date_1"_s, u"f_signature_1"_s, u"f_text_1"_s}));
        QCOMPARE(orders(fields), (QList<int>{1, 2, 3}));
        fields.removeAt(1);
        QCOMPARE(orders(fields), (QList<int>{1, 3}));
        // Date has order 1 and text order 3 at this point. The move numbers the whole list anew,
        // which also closes the gap left by the deletion.
        moveField(fields, 1, 0);
        QCOMPARE(ids(fields), (QStringList{u"f_text_1"_s, u"f_date_1"_s}));
        QCOMPARE(orders(fields), (QList<int>{1, 2}));
    }

    void propertiesKeepUnknownKeys()
    {
        const QJsonObject field = parse(R"({"id": "f_header_1", "type": "header", "label": "x", "crm_key": {"a": [1]},
                                            "order": 4})");
        // The values are, in turn, label, placeholder, help, html and typed id. The id comes out
        // as cleanFieldId would give it.
        const QJsonObject saved =
            withProperties(field, {u"כותרת"_s, QString(), QString(), u"<h2>ש</h2>"_s, u"My Id"_s});
        QCOMPARE(saved.value(u"crm_key"), field.value(u"crm_key"));
        QCOMPARE(saved.value(u"order").toInt(), 4);
        QCOMPARE(saved.value(u"id").toString(), u"_y__d"_s);
        // Compared as a JSON value, because toString() would also give empty text for a missing
        // key; the key must be there and hold an empty string.
        QCOMPARE(saved.value(u"placeholder"), QJsonValue(u""_s));
        QCOMPARE(saved.value(u"help"), QJsonValue(u""_s));
        QCOMPARE(saved.value(u"html").toString(), u"<h2>ש</h2>"_s);
        // Only the content types take html.
        const QJsonObject text =
            withProperties(parse(R"({"id": "a", "type": "text"})"), {u"l"_s, {}, {}, u"<b>"_s, u"a"_s});
        QVERIFY(!text.contains(u"html"_s));
    }

    void idsStayUnique()
    {
        const QList<QJsonObject> fields{parse(R"({"id": "a"})"), parse(R"({"id": "b"})")};
        QCOMPARE(idProblem(QString(), fields, 0), std::optional<QString>(u"נא להזין מזהה"_s));
        // The last argument is the index of the field being edited, which is left out of the
        // search. So "b" clashes for field 0, while "a" in the next check is that field's own id
        // and is accepted.
        QCOMPARE(idProblem(u"b"_s, fields, 0), std::optional<QString>(u"מזהה זה כבר קיים בשדה אחר"_s));
        QCOMPARE(idProblem(u"a"_s, fields, 0), std::optional<QString>());
        QCOMPARE(idProblem(u"c"_s, fields, 1), std::optional<QString>());
    }

    void paletteGroupsInTheirOrder()
    {
        // The entries stand in another order than the expected headings, so the order must come
        // from the groups. An entry without a group goes to the basic fields, and an unknown group
        // comes last under its own name.
        const QList<QJsonObject> entries{parse(R"({"type": "auto", "group": "auto"})"),
                                         parse(R"({"type": "x", "group": "extra"})"), parse(R"({"type": "text"})"),
                                         parse(R"({"type": "header", "group": "display"})")};
        QStringList headings;
        for (const PaletteGroup &group : paletteGroups(entries))
            headings << group.heading;
        QCOMPARE(headings,
                 (QStringList{u"שדות בסיסיים"_s, u"תצוגה / טקסט"_s, u"placeholders אוטומטיים"_s, u"extra"_s}));
    }

    void subtitlesAndTitles()
    {
        const QList<QJsonObject> types{parse(R"({"type": "dropdown", "label_he": "רשימה נפתחת"})")};
        QCOMPARE(fieldSubtitle(parse(R"({"type": "dropdown", "width": "half", "options": [{}, {}]})"), types),
                 u"רשימה נפתחת • רוחב: half • 2 אופציות"_s);
        // The list has no entry for auto, so the raw type stands in for the Hebrew name. Full
        // width is not mentioned, unlike half above.
        QCOMPARE(fieldSubtitle(parse(R"({"type": "auto", "width": "full", "auto_placeholder": "TODAY"})"), types),
                 u"auto • placeholder: TODAY"_s);
        // A label of blanks counts as none, and the id is shown instead.
        QCOMPARE(fieldTitle(parse(R"({"id": "f_x_1", "label": "  "})")), u"f_x_1"_s);
        QCOMPARE(withoutTags(u"<p>שלום <b>עולם</b></p>"_s), u"שלום עולם"_s);
    }

    void schemaReply()
    {
        QVERIFY(!TemplateSchema::fromReply(parse(R"({"fields": [{"id": "a"}]})")));
        // The text "1" does not count as success here, even with a field list present.
        QVERIFY(!TemplateSchema::fromReply(parse(R"({"success": "1", "fields": []})")));
        // The second argument is the name to use when the reply has none. The entry 3 is dropped
        // because it is not an object, and the unknown key zz is kept.
        const auto schema =
            TemplateSchema::fromReply(parse(R"({"success": true, "fields": [{"id": "a", "zz": 1}, 3]})"), u"קודם"_s);
        QVERIFY(schema);
        QCOMPARE(schema->name, u"קודם"_s);
        QCOMPARE(schema->editorMode, u"html_legacy"_s);
        QVERIFY(!schema->hasLegacyHtml);
        QCOMPARE(schema->fields.size(), 1);
        QCOMPARE(schema->fields.constFirst().value(u"zz").toInt(), 1);
        const Catalog catalog = Catalog::fromReply(parse(R"({"field_types": [{"type": "text"}],
            "auto_placeholders": {"CHILD_NAME": {"label": "שם"}}})"));
        QCOMPARE(catalog.fieldTypes.size(), 1);
        QCOMPARE(catalog.autoPlaceholders.constFirst().first, u"CHILD_NAME"_s);
    }
};

// Q_OBJECT is used in a .cpp file, so the generated moc code is included below, where the class is
// already defined.
NUVELA_TEST_GUILESS_MAIN(TestContractFormSchema)
#include "tst_contract_form_schema.moc"
