// The annual work plan's document and the weekly menu's rules: the lenient
// reading, the written shape with its ids, the editing steps, the strict
// decoders, the menu's day bodies and the recommended weeks.

#include "services/calendars/annual_work_plan_document.h"
#include "services/calendars/weekly_menu_rules.h"

#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
namespace ap = nuvela::annual_plan;
namespace wm = nuvela::weekly_menu;

namespace {

// Text that fails to parse gives a null document, so isObject() is false and the result is an
// empty array. A typo in a test's JSON therefore reads as a plan that is not an object, not as an
// error.
QJsonValue parsePlan(const char *text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text));
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

// A fixed time in milliseconds. Generated ids are built from it, so the tests can spell them out,
// such as r1700000000123_year_0.
constexpr qint64 kPlanNow = 1700000000123;

} // namespace

class TstAnnualWorkPlanDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void versionsAndEmptyDocuments()
    {
        // A version given as numeric text is read as a number, so "3" gives 3. A fraction is not
        // rounded: 2.5 falls back to 1.
        QCOMPARE(ap::documentOf(parsePlan(R"({"version": "3"})"), kPlanNow).version, 3);
        QCOMPARE(ap::documentOf(parsePlan(R"({"version": 2.5})"), kPlanNow).version, 1);
        QCOMPARE(ap::documentOf(parsePlan(R"({"version": 2})"), kPlanNow).version, 2);
        // A null value, an array and a plain text all read without error and are written as the
        // empty document: version 1, no columns, five tabs without rows.
        for (const QJsonValue &plan : {QJsonValue(), parsePlan("[1, 2]"), QJsonValue(u"text"_s)}) {
            const QJsonObject written = ap::payloadOf(ap::documentOf(plan, kPlanNow), kPlanNow);
            QCOMPARE(written.value(u"version"_s).toInt(), 1);
            QCOMPARE(written.value(u"columns"_s).toArray(), QJsonArray());
            const QJsonObject tabs = written.value(u"tabs"_s).toObject();
            // QJsonObject returns its keys sorted, so this list is alphabetical and says nothing
            // about the order in the written text. That order is checked on payloadText below.
            QCOMPARE(tabs.keys(), (QStringList{u"day"_s, u"month"_s, u"quarter"_s, u"week"_s, u"year"_s}));
            for (const QString &key : ap::tabKeys())
                QCOMPARE(tabs.value(key).toObject(), (QJsonObject{{u"rows"_s, QJsonArray()}}));
        }
        // The written text keeps the key order.
        const QByteArray text = ap::payloadText(ap::documentOf({}, kPlanNow), kPlanNow);
        // An order a QJsonObject could not give by itself: sorted keys would put "columns" before
        // "version" and "day" before "year".
        QVERIFY(text.indexOf("\"version\"") < text.indexOf("\"columns\""));
        QVERIFY(text.indexOf("\"columns\"") < text.indexOf("\"tabs\""));
        QVERIFY(text.indexOf("\"year\"") < text.indexOf("\"day\""));
        QVERIFY(text.startsWith("{\n  \"version\": 1,"));
    }

    void cellsAreTrimmedAndForeignKeysDropped()
    {
        // One plan with many kinds of broken input: a column without an id, one that is a text, a
        // repeated id, a row without an id, cells that are not an object, rows that are not a list
        // and a tab with an unknown name.
        const ap::PlanDocument read = ap::documentOf(parsePlan(R"({
            "columns": [{"id": "c1", "title": " א "}, {"title": "no id"}, "skip", {"id": "c1", "title": "twin"}],
            "tabs": {"year": {"rows": [{"cells": {"c1": 5, "x": "gone"}}, {"id": "k", "cells": {"c1": " a\nb "}},
                                       {"cells": "not an object"}]},
                     "month": {"rows": "nope"}, "extra": {"rows": [{}]}}})"),
                                                     kPlanNow);
        // The column without an id takes c2, the text entry is dropped, and the twin keeps its
        // repeated c1. Ids are therefore not unique in columnIds, and code that looks a column up
        // by id has to allow for that.
        QCOMPARE(read.columnIds, (QStringList{u"c1"_s, u"c2"_s, u"c1"_s}));
        const QJsonObject written = ap::payloadOf(read, kPlanNow);
        const QJsonArray columns = written.value(u"columns"_s).toArray();
        QCOMPARE(columns.at(0).toObject().value(u"title"_s).toString(), u"א"_s);
        const QJsonArray rows =
            written.value(u"tabs"_s).toObject().value(u"year"_s).toObject().value(u"rows"_s).toArray();
        // The third row's cells are unusable, yet the row stays. Reading loses the cell values,
        // not the row.
        QCOMPARE(rows.size(), 3);
        // A row without an id gets one made of the time, the tab and the row's index, so rows that
        // lack ids in one reading do not collide.
        QCOMPARE(rows.at(0).toObject().value(u"id"_s).toString(), u"r%1_year_0"_s.arg(kPlanNow));
        // The number 5 becomes the text "5", c2 is filled in as empty because the row had no such
        // cell, and x goes because no column has that id.
        QCOMPARE(rows.at(0).toObject().value(u"cells"_s).toObject(),
                 (QJsonObject{{u"c1"_s, u"5"_s}, {u"c2"_s, u""_s}}));
        // Trimming touches the ends only; the line break inside the cell survives.
        QCOMPARE(rows.at(1).toObject().value(u"cells"_s).toObject().value(u"c1"_s).toString(), u"a\nb"_s);
        QCOMPARE(rows.at(2).toObject().value(u"cells"_s).toObject().value(u"c1"_s).toString(), u""_s);
        QVERIFY(!written.value(u"tabs"_s).toObject().contains(u"extra"_s));
        // A shared id is written once in each row's text.
        QCOMPARE(ap::payloadText(read, kPlanNow).count("\"c1\": \"5\""), 1);
        // Tabs that are not an object keep the columns and empty every tab.
        const ap::PlanDocument noTabs =
            ap::documentOf(parsePlan(R"({"columns": [{"id": "a"}], "tabs": []})"), kPlanNow);
        // The broken tabs value does not affect the columns, which are read on their own.
        QCOMPARE(noTabs.columnIds, QStringList{u"a"_s});
        // In memory the tabs are simply missing. As the empty documents above show, payloadOf
        // still writes all five.
        QVERIFY(noTabs.tabs.isEmpty());
    }

    void editingSteps()
    {
        ap::PlanDocument doc;
        QVERIFY(!ap::addRow(doc, u"year"_s, kPlanNow)); // no columns: nothing
        // A tab with no rows gives false, so a caller can tell that nothing changed.
        QVERIFY(!ap::removeLastRow(doc, u"day"_s));
        ap::addColumn(doc, kPlanNow);
        // A new column's id is "c" and the time passed in. The steps below pass different times,
        // which keeps the ids apart.
        QCOMPARE(doc.columnIds, QStringList{u"c%1"_s.arg(kPlanNow)});
        QCOMPARE(doc.columnTitles, QStringList{u"עמודה חדשה"_s});
        QVERIFY(ap::addRow(doc, u"week"_s, kPlanNow + 1));
        ap::addColumn(doc, kPlanNow + 2);
        // The row was added while there was one column. Adding a second column also widens rows
        // that exist already, so the cells keep matching columnIds by position.
        QCOMPARE(doc.tabs.value(u"week"_s).first().cells.size(), 2);
        QCOMPARE(doc.tabs.value(u"week"_s).first().id, u"r%1"_s.arg(kPlanNow + 1));
        QVERIFY(ap::removeLastRow(doc, u"week"_s));
        QVERIFY(doc.tabs.value(u"week"_s).isEmpty());
    }

    void strictDecoders()
    {
        QCOMPARE(ap::strictUtf8("שלום"_ba), u"שלום"_s);
        // The bytes 0xFF and 0xFE cannot occur in UTF-8. The strict decoder gives no value where a
        // lenient one would put replacement characters.
        QVERIFY(!ap::strictUtf8("\xff\xfe"_ba));
        QCOMPARE(ap::strictBase64(u"aGk="_s), "hi"_ba);
        // QByteArray::fromBase64 skips foreign characters by default and would still decode this
        // text. The strict form refuses the whole input.
        QVERIFY(!ap::strictBase64(u"a*Gk="_s));
        QVERIFY(!ap::strictBase64(u"שלום"_s));
        // Ids arrive as numbers or as numeric text, and both give the same number; other text
        // gives no id.
        QCOMPARE(ap::planIdOf(u"12"_s), 12);
        QCOMPARE(ap::planIdOf(7), 7);
        QVERIFY(!ap::planIdOf(u"x"_s));
        // The brackets are written even when there is nothing to put in them.
        QCOMPARE(ap::pickerLabel(QJsonObject{{u"title"_s, u"א"_s}}), u"א ()"_s);
    }

    void menuDayBodiesAndKeys()
    {
        wm::DayContent day;
        // The screen's meal keys differ from the backend's: snack_am is sent as morning_snack.
        // Values are trimmed first, so the empty lunch and the blank breakfast are left out of the
        // body altogether.
        day.meals = {{u"snack_am"_s, u" תפוח "_s}, {u"lunch"_s, u""_s}, {u"breakfast"_s, u"  "_s}};
        const std::optional<QJsonObject> body = wm::dayBody(u"2026-12-15"_s, day);
        QVERIFY(body);
        QCOMPARE(*body,
                 (QJsonObject{
                     {u"date"_s, u"2026-12-15"_s}, {u"menu_type"_s, u"regular"_s}, {u"morning_snack"_s, u"תפוח"_s}}));
        // A day without meals has no body at all, so a caller must check the optional before
        // sending.
        QVERIFY(!wm::dayBody(u"2026-12-16"_s, wm::DayContent{}));
        QCOMPARE(wm::screenMealKey(u"afternoon_snack"_s), u"snack_pm"_s);
        QCOMPARE(wm::backendMealKey(u"lunch"_s), u"lunch"_s);
        QCOMPARE(wm::weekStartOf(QDate(2026, 12, 13)), QDate(2026, 12, 13)); // a Sunday
        QCOMPARE(wm::weekStartOf(QDate(2026, 12, 19)), QDate(2026, 12, 13)); // its Saturday
        // The label ends on Friday the 18th, five days after the Sunday, although weekStartOf
        // counts the Saturday to the same week.
        QCOMPARE(wm::weekLabel(QDate(2026, 12, 13)), u"13/12 - 18/12"_s);
    }

    void recommendedWeeks()
    {
        const auto week1 = wm::presetWeek(u"regular"_s, 0);
        QVERIFY(week1);
        // Six days, Sunday to Friday, matching the span of the week label; index 5 is the Friday.
        QCOMPARE(week1->size(), 6);
        QCOMPARE(week1->at(0).value(u"breakfast"_s),
                 u"גבינה לבנה, ביצה קשה, לחם מלא+שמן זית+זעתר, שיבולת שועל, סלט, טחינה"_s);
        QVERIFY(week1->at(5).value(u"snack_pm"_s).isEmpty());
        QCOMPARE(wm::presetWeek(u"regular"_s, 1)->at(0).value(u"lunch"_s),
                 u"תבשיל שעועית לבנה, אורז מלא, ירקות, מרק ירקות שורש, סלט"_s);
        // Weeks are counted from 0 to 3, so 4 is the first index out of range. It gives no value,
        // as does an unknown variant.
        QVERIFY(!wm::presetWeek(u"regular"_s, 4));
        QVERIFY(!wm::presetWeek(u"keto"_s, 0));
        // Every week of every variant: six days, no morning snack, true to its label.
        const QHash<QString, QStringList> forbidden{
            {u"vegetarian"_s, {u"עוף"_s, u"בקר"_s, u"הודו"_s, u"דג"_s, u"טונה"_s, u"סרדינים"_s, u"פרגיות"_s}},
            {u"no_nuts"_s, {u"טחינה"_s, u"בוטנים"_s, u"שקדים"_s, u"זעתר"_s, u"חומוס"_s, u"שומשום "_s}},
            {u"dairy_free"_s,
             {u"גבינה "_s, u"גבינה,"_s, u"יוגורט"_s, u"קוטג'"_s, u"לבן,"_s, u"לבן/"_s, u"/לבן"_s, u"לאבנה"_s, u"אשל"_s,
              u"חמאה"_s, u"מוצרלה"_s, u"שמנת"_s}}};
        // A variant without an entry in forbidden gets an empty list from value(), so it is
        // checked for its days and lunches but not for words.
        for (const wm::Variant &variant : wm::variants()) {
            for (int w = 0; w < 4; ++w) {
                const auto days = wm::presetWeek(variant.key, w);
                // On failure QVERIFY2 returns from the test, so the loop below never dereferences
                // an empty optional.
                QVERIFY2(days && days->size() == 6, qPrintable(variant.key));
                for (const QHash<QString, QString> &day : *days) {
                    QVERIFY(!day.contains(u"snack_am"_s));
                    QVERIFY(!day.value(u"lunch"_s).isEmpty());
                    for (const QString &meal : wm::presetMeals())
                        for (const QString &word : forbidden.value(variant.key)) {
                            const QString text = day.value(meal);
                            // "גרגירי חומוס" (chickpeas) and "ללא שומשום" say what they are.
                            if (word == u"חומוס" && text.contains(u"גרגירי חומוס"_s) && text.count(word) == 1)
                                continue;
                            // A word counts as a breach unless the text also says "ללא" (without)
                            // before it. The word is trimmed for this, since some entries carry a
                            // trailing space that would be missing at the end of a text.
                            QVERIFY2(!text.contains(word) || text.contains(u"ללא "_s + word.trimmed()),
                                     qPrintable(variant.key + u": "_s + text));
                        }
                }
            }
        }
    }
};

// A class with Q_OBJECT declared in a .cpp file needs the .moc include that follows; without it
// the meta-object is undefined at link time.
NUVELA_TEST_GUILESS_MAIN(TstAnnualWorkPlanDocument)

#include "tst_annual_work_plan_document.moc"
