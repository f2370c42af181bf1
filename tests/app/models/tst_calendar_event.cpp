/*
 * Checks how calendar records read backend JSON, what they derive from it and what they write
 * back. CalendarEvent is tested through its derived answers: label, icon, dot colour, and whether
 * a day is a managed event or a closure. Event and MenuEntry are tested on the way out, where the
 * exact key order counts. Table tests parse the JSON of each row afresh, so rows do not affect one
 * another.
 */
#include "models/calendar_event.h"
#include "utils/calendar_types.h"

#include "json_fixture.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using test::parse;

// Qt Test runs the slot ending in _data first and then calls its partner once per row, so the two
// names must stay paired.
class TestCalendarEvent : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void styles_data();
    void styles();
    void defaults();
    void managedEvent_data();
    void managedEvent();
    void closureDay_data();
    void closureDay();
    void eventToJson();
    void menuEntryToJson();
};

// The type picks the style, and for vacation_calendar the kind then picks label and icon while the
// colour stays the same. The label of an unknown type is the type's own text.
void TestCalendarEvent::styles_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("icon");
    // QTEST reads the column by the type of the value it compares, so this must match what
    // dotColor() returns.
    QTest::addColumn<quint32>("color");
    QTest::newRow("no type") << QByteArray("{}") << u"אירוע"_s << u"event"_s << quint32(0xFF2196F3);
    QTest::newRow("birthday") << QByteArray(R"({"type":"birthday"})") << u"יום הולדת"_s << u"cake"_s
                              << quint32(0xFF4CAF50);
    QTest::newRow("shabbat_parent") << QByteArray(R"({"type":"shabbat_parent"})") << u"הורי שבת"_s << u"people"_s
                                    << quint32(0xFFFF9800);
    QTest::newRow("holiday") << QByteArray(R"({"type":"holiday"})") << u"חופשה/סגירה"_s << u"cancel"_s
                             << quint32(0xFFF44336);
    // Types are matched by exact case: "Birthday" misses the birthday style and gets the grey one
    // for unknown types.
    QTest::newRow("other case is another type")
        << QByteArray(R"({"type":"Birthday"})") << u"Birthday"_s << u"calendar_today"_s << quint32(0xFF9E9E9E);
    QTest::newRow("erev_chag") << QByteArray(R"({"type":"vacation_calendar","vacation_event_kind":"erev_chag"})")
                               << u"ערב חג — שעות מקוצרות"_s << u"schedule"_s << quint32(0xFF7C4DFF);
    QTest::newRow("vacation holiday") << QByteArray(R"({"type":"vacation_calendar","vacation_event_kind":"holiday"})")
                                      << u"חג — מעון סגור"_s << u"cancel"_s << quint32(0xFF7C4DFF);
    QTest::newRow("staff_training") << QByteArray(
        R"({"type":"vacation_calendar","vacation_event_kind":"staff_training"})")
                                    << u"הדרכת צוות"_s << u"co_present"_s << quint32(0xFF7C4DFF);
    QTest::newRow("school_year_marker") << QByteArray(
        R"({"type":"vacation_calendar","vacation_event_kind":"school_year_marker"})")
                                        << u"ציון לוח שנה"_s << u"flag"_s << quint32(0xFF7C4DFF);
    QTest::newRow("personal holiday") << QByteArray(
        R"({"type":"vacation_calendar","vacation_event_kind":"employee_personal_holiday"})")
                                      << u"חג אישי לעובד"_s << u"person"_s << quint32(0xFF7C4DFF);
    // An unknown kind and a missing kind share one general label and icon, so a new backend kind
    // still shows up as a vacation day.
    QTest::newRow("other kind") << QByteArray(R"({"type":"vacation_calendar","vacation_event_kind":"x"})")
                                << u"לוח חופשות מעון"_s << u"event_busy"_s << quint32(0xFF7C4DFF);
    QTest::newRow("no kind") << QByteArray(R"({"type":"vacation_calendar"})") << u"לוח חופשות מעון"_s << u"event_busy"_s
                             << quint32(0xFF7C4DFF);
}

void TestCalendarEvent::styles()
{
    QFETCH(QByteArray, json);
    const CalendarEvent c = CalendarEvent::fromJson(parse(json));
    QTEST(c.typeLabel(), "label");
    QTEST(c.typeIcon(), "icon");
    QTEST(c.dotColor(), "color");
}

// An empty object is a valid event of type "event", which is why the "no type" row above gets that
// type's style.
void TestCalendarEvent::defaults()
{
    const CalendarEvent c = CalendarEvent::fromJson({});
    QCOMPARE(c.type, u"event"_s);
    // QCOMPARE treats a null and an empty QString as equal, so this holds only that the date has
    // no text.
    QCOMPARE(c.date, QString());
    QCOMPARE(c.title, QString());
    // The reminder is kept as an optional number, and a JSON true has to arrive as 1.
    QCOMPARE(CalendarEvent::fromJson(parse(R"({"send_reminder":true})")).sendReminder, std::optional<qint64>(1));
}

// Two conditions must hold together: the type is "event" and the event id is not 0. The id may
// come as text, so "8" passes, while a birthday with id 8 does not.
void TestCalendarEvent::managedEvent_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("managed");
    QTest::newRow("event with id") << QByteArray(R"({"type":"event","event_id":"8"})") << true;
    QTest::newRow("event id 0") << QByteArray(R"({"type":"event","event_id":0})") << false;
    QTest::newRow("no event id") << QByteArray(R"({"type":"event"})") << false;
    QTest::newRow("birthday with id") << QByteArray(R"({"type":"birthday","event_id":8})") << false;
}

void TestCalendarEvent::managedEvent()
{
    QFETCH(QByteArray, json);
    QTEST(CalendarEvent::fromJson(parse(json)).isDaycareManagedEvent(), "managed");
}

// Only 1 or true marks a closure, as text or as a number; 2 does not count although it is not
// zero. The type must be vacation_calendar as well, so a holiday with the flag set is still no
// closure day.
void TestCalendarEvent::closureDay_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("closure");
    QTest::newRow("text 1") << QByteArray(R"({"type":"vacation_calendar","vacation_skip_schedule":"1"})") << true;
    QTest::newRow("flag true") << QByteArray(R"({"type":"vacation_calendar","vacation_skip_schedule":true})") << true;
    QTest::newRow("2") << QByteArray(R"({"type":"vacation_calendar","vacation_skip_schedule":2})") << false;
    QTest::newRow("missing") << QByteArray(R"({"type":"vacation_calendar"})") << false;
    QTest::newRow("other type") << QByteArray(R"({"type":"holiday","vacation_skip_schedule":1})") << false;
}

void TestCalendarEvent::closureDay()
{
    QFETCH(QByteArray, json);
    QTEST(CalendarEvent::fromJson(parse(json)).isClosureDay(), "closure");
}

// Five of the nine keys, such as daycare_id and title, are absent from the input and are written
// all the same. The text "1" is read as a set flag and goes out as the number 1.
void TestCalendarEvent::eventToJson()
{
    const Event e = Event::fromJson(parse(R"({"id":2,"send_reminder":"1","location":"חצר","reminder_minutes":"30"})"));
    QVERIFY(e.sendReminder);
    const OrderedJson json = e.toOrderedJson();
    QCOMPARE(json.keys(),
             (QStringList{u"id"_s, u"daycare_id"_s, u"title"_s, u"location"_s, u"send_reminder"_s, u"reminder_sent"_s,
                          u"reminder_minutes"_s, u"is_all_day"_s, u"all_classes"_s}));
    QCOMPARE(json.value(u"send_reminder"_s).toInteger(), 1);
    QCOMPARE(json.value(u"reminder_sent"_s).toInteger(), 0);
    QCOMPARE(json.value(u"title"_s).toString(), QString());
    // toString() gives an empty text for null or a missing member too, so this check is what
    // proves that a real empty string is written.
    QVERIFY(json.value(u"title"_s).isString());
}

// The category array is kept as its JSON text without spaces, not as a list. The id is read from
// the input but left out of the output, while the date and meal type are written even when they
// were not given.
void TestCalendarEvent::menuEntryToJson()
{
    const MenuEntry m = MenuEntry::fromJson(parse(R"({"id":5,"food_categories":["dairy","fruit"]})"));
    QCOMPARE(m.foodCategories, std::optional<QString>(uR"(["dairy","fruit"])"_s));
    const OrderedJson json = m.toOrderedJson();
    QCOMPARE(json.keys(), (QStringList{u"menu_date"_s, u"meal_type"_s, u"food_categories"_s}));
    // The key list checked just before shows that meal_type is present, so the empty text here is
    // not merely a missing member.
    QCOMPARE(json.value(u"meal_type"_s).toString(), QString());
}

NUVELA_TEST_GUILESS_MAIN(TestCalendarEvent)
#include "tst_calendar_event.moc"
