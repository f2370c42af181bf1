// The daily schedule over HTTP: what each caller reads (a class, the whole
// daycare, a closed scheduleDay, the week), the owner's segments with their checks,
// nesting that never loops, the reorder, templates of the system and of the
// daycare, and the extraction's file kinds; no route reaches another
// daycare's segments.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/sample_files.h"
#include "support/test_main.h"

#include <QDate>
#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::byId;
using nuvela::test::DemoBackendFixture;
using nuvela::test::tabletToken;

namespace {

// Counts from the local clock's today, so 0 is today and 1 tomorrow. The ISO form is the one the
// date parameter takes; a day-first date is refused below.
QString scheduleDay(int offset)
{
    return QDate::currentDate().addDays(offset).toString(u"yyyy-MM-dd"_s);
}

// The first day from today + `offset` on that is not a Saturday.
int openDayFrom(int offset)
{
    // Qt numbers the days from Monday as 1 to Sunday as 7, so 6 is Saturday. The result is the
    // offset itself or one more: asked for 1 on a Friday, it skips Saturday and returns 2.
    while (QDate::currentDate().addDays(offset).dayOfWeek() == 6)
        ++offset;
    return offset;
}

// Wraps the bytes as a one-file multipart body with the boundary XyZ. The file name and the type
// say PDF whatever the bytes are, which lets the extraction test send plain text as a PDF.
QByteArray scheduleForm(const QByteArray &bytes)
{
    // The blank line ends the part's headers, and the CRLF before the closing boundary belongs to
    // that boundary, so the bytes arrive unchanged. They must not hold a boundary line themselves.
    return "--XyZ\r\nContent-Disposition: scheduleForm-data; name=\"file\"; filename=\"seder.pdf\"\r\n"
           "Content-Type: application/pdf\r\n\r\n"
        + bytes + "\r\n--XyZ--\r\n";
}

// Keeps the order of the reply. An entry without a title adds an empty string, so the list is as
// long as the array.
QStringList scheduleTitles(const QJsonArray &entries)
{
    QStringList out;
    for (const QJsonValue &entry : entries)
        out.append(entry.toObject().value(u"title"_s).toString());
    return out;
}

// A body the save route accepts. Tests alter it with insert, which replaces a key that is already
// there. It has no schedule_date, so the segment is not bound to one date.
QJsonObject scheduleSegment(const QString &title, qint64 classId = 1)
{
    // Id 0 asks for a new segment; a real id turns the same request into an edit. The start lacks
    // its leading zero, which the save has to add: 8:05 comes back as 08:05.
    return {{u"id"_s, 0},
            {u"start_time"_s, u"8:05"_s},
            {u"end_time"_s, u"08:40"_s},
            {u"title"_s, title},
            {u"activity_type"_s, u"art"_s},
            {u"description"_s, u""_s},
            {u"transition_guidance"_s, u""_s},
            {u"class_id"_s, classId}};
}

} // namespace

// QtTest runs the slots in their declared order on one object, against the one backend the fixture
// holds, so what a slot saves is still there for the next. Expected days are counted from today,
// as the seed's are. Classes 1, 2 and 5 are the owner's here, and class 3 is another daycare's.
class TestDailyScheduleRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QJsonObject daily(const QString &query, const QString &bearer)
    {
        // Returns the JSON alone and drops the status, so the tests of refusals call backend.send
        // themselves.
        return backend.send("GET", u"/schedule/daily?"_s + query, {}, bearer).json();
    }

private Q_SLOTS:
    // QtTest skips the other slots when this one fails, so a backend that did not start is
    // reported once, with its own error.
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    void everyoneAtTheDaycareReadsTheDay()
    {
        const QString date = scheduleDay(openDayFrom(0));
        // The same question goes out for the owner, the staff login, an employee, a parent and a
        // tablet, and has to bring the same answer to each of them.
        const QStringList readers{owner(), staff(), token(u"0503456789"_s, u"employee"_s),
                                  token(u"0541000003"_s, u"parent"_s), tabletToken(backend, u"DEMO-TABL-0001"_s)};
        for (const QString &bearer : readers) {
            const QJsonObject reply = daily(u"date="_s + date + u"&class_id=1"_s, bearer);
            QCOMPARE(reply.value(u"ok"_s), QJsonValue(true));
            // Membership is checked rather than the whole list, so further segments in class 1 do
            // not disturb the test.
            QVERIFY(scheduleTitles(reply.value(u"entries"_s).toArray()).contains(u"מפגש בוקר"_s));
            QVERIFY(!scheduleTitles(reply.value(u"entries"_s).toArray()).contains(u"חוג מוזיקה"_s)); // class 2's
        }
        // The nested scheduleSegment names its parent; the type comes with its label and icon.
        const QJsonArray entries = daily(u"date="_s + date + u"&class_id=1"_s, owner()).value(u"entries"_s).toArray();
        const QJsonObject song = byId(entries, 12);
        // Segment 4 is the parent here; the nesting test relies on this same pair when it tries to
        // put 4 under 12.
        QCOMPARE(song.value(u"parent_id"_s).toInteger(), 4);
        QCOMPARE(song.value(u"activity_icon"_s).toString(), u"🎵"_s);
        QCOMPARE(song.value(u"activity_label"_s).toString(), u"מוזיקה"_s);
        // All classes; another daycare sees only its own.
        QVERIFY(
            scheduleTitles(daily(u"date="_s + date, owner()).value(u"entries"_s).toArray()).contains(u"חוג מוזיקה"_s));
        QVERIFY(!scheduleTitles(daily(u"date="_s + date, northOwner()).value(u"entries"_s).toArray())
                     .contains(u"מפגש בוקר"_s));
        // Class 3 belongs to another daycare. Reading it answers 404, while saving a segment into
        // it answers 400 in the save test.
        QCOMPARE(backend.send("GET", u"/schedule/daily?date="_s + date + u"&class_id=3"_s, {}, owner()).status, 404);
        QCOMPARE(backend.send("GET", u"/schedule/daily?date=17-12-2026"_s, {}, owner()).status, 400);
    }

    void closedDaysAndTheWeek()
    {
        // The seed's published Hanukkah closure, six to eight days on: a day
        // of it that is not a Saturday (which the weekly closure answers).
        const int closedDay = openDayFrom(6);
        // Two days in a row cannot both be Saturday, so the offset is 6 or 7 and stays within the
        // closure's days 6 to 8.
        QVERIFY(closedDay <= 8);
        const QJsonObject holiday = daily(u"date="_s + scheduleDay(closedDay), owner());
        QCOMPARE(holiday.value(u"closed_today"_s), QJsonValue(true));
        QCOMPARE(holiday.value(u"closed_reason_type"_s).toString(), u"holiday"_s);
        QVERIFY(!holiday.value(u"closed_reason"_s).toString().isEmpty());

        // The week runs from the date asked for, not from a Sunday, so day i of the reply is today
        // plus i.
        const QJsonObject week = backend.send("GET", u"/schedule/week?start="_s + scheduleDay(0), {}, owner()).json();
        const QJsonArray days = week.value(u"days"_s).toArray();
        QCOMPARE(days.size(), 7);
        for (int i = 0; i < 7; ++i) {
            const QJsonObject one = days.at(i).toObject();
            const QDate date = QDate::currentDate().addDays(i);
            QCOMPARE(one.value(u"date"_s).toString(), scheduleDay(i));
            // Modulo 7 turns Qt's Sunday, 7, into 0 and leaves Monday to Saturday as 1 to 6. In
            // the check below, i == 6 is the first day of the holiday closure, and its later days
            // fall outside the seven. When today is a Saturday, both i = 0 and i = 6 are closed.
            QCOMPARE(one.value(u"weekday"_s).toInteger(), date.dayOfWeek() % 7);
            // Saturday is closed while the daycare is not open on it.
            QCOMPARE(one.value(u"closed_today"_s).toBool(), date.dayOfWeek() == 6 || i == 6);
        }
    }

    // Follows one segment from its creation to its deletion. Its id is kept throughout, because
    // the requests of the other daycare's owner have to aim at a segment that exists.
    void theOwnerSavesChecksAndDeletes()
    {
        // The title goes out with spaces around it and the time without its leading zero; the
        // reply has to show both tidied.
        BackendReply saved =
            backend.send("POST", u"/owner/schedule/entries"_s, scheduleSegment(u"  ציור  "_s), owner());
        QCOMPARE(saved.status, 200);
        const qint64 id = saved.json().value(u"id"_s).toInteger();
        QVERIFY(id > 0);
        const QJsonObject entry = saved.json().value(u"entry"_s).toObject();
        QCOMPARE(entry.value(u"start_time"_s).toString(), u"08:05"_s);
        QCOMPARE(entry.value(u"title"_s).toString(), u"ציור"_s);

        // Refusals: a time, a blank title, an unknown type, another daycare's class.
        const QList<std::pair<QString, QJsonValue>> refusals{{u"start_time"_s, u"25:00"_s},
                                                             {u"title"_s, u"   "_s},
                                                             {u"activity_type"_s, u"party"_s},
                                                             {u"class_id"_s, 3},
                                                             {u"title"_s, QString(151, u'א')}};
        // Each round starts from a fresh valid body and replaces one value, so the 400 can only
        // come from that value. The list holds pairs because title is tried twice, once blank and
        // once with 151 letters.
        for (const auto &[key, value] : refusals) {
            QJsonObject body = scheduleSegment(u"x"_s);
            body.insert(key, value);
            QCOMPARE(backend.send("POST", u"/owner/schedule/entries"_s, body, owner()).status, 400);
        }
        // A dated scheduleSegment shows on its date only.
        QJsonObject dated = scheduleSegment(u"טיול"_s);
        // Two different open days, whatever day today is.
        const int datedDay = openDayFrom(1);
        // Searching from the day after datedDay keeps the two days apart. On a Thursday datedDay
        // is 1, a Friday, and this search starts at 2, a Saturday, and gives 3.
        const int otherDay = openDayFrom(datedDay + 1);
        dated.insert(u"schedule_date"_s, scheduleDay(datedDay));
        QCOMPARE(backend.send("POST", u"/owner/schedule/entries"_s, dated, owner()).status, 200);
        QVERIFY(scheduleTitles(
                    daily(u"date="_s + scheduleDay(datedDay) + u"&class_id=1"_s, owner()).value(u"entries"_s).toArray())
                    .contains(u"טיול"_s));
        // The same class is asked on the other day, so only the date can account for the missing
        // title.
        QVERIFY(
            !scheduleTitles(
                 daily(u"date="_s + scheduleDay(otherDay) + u"&class_id=1"_s, owner()).value(u"entries"_s).toArray())
                 .contains(u"טיול"_s));

        // Another daycare's owner reaches none of it.
        QJsonObject edit = scheduleSegment(u"x"_s);
        // With a real id the save route edits instead of creating, so it has to look up whose
        // segment it is.
        edit.insert(u"id"_s, id);
        QCOMPARE(backend.send("POST", u"/owner/schedule/entries"_s, edit, northOwner()).status, 404);
        QCOMPARE(backend.send("DELETE", u"/owner/schedule/entries/%1"_s.arg(id), {}, northOwner()).status, 404);
        QCOMPARE(backend
                     .send("POST", u"/owner/schedule/entries/%1/parent"_s.arg(id), QJsonObject{{u"parent_id"_s, 0}},
                           northOwner())
                     .status,
                 404);
        // The ids of a reorder come in the body rather than the path, and one that belongs to
        // another daycare still answers 404.
        QCOMPARE(backend
                     .send("POST", u"/owner/schedule/entries/reorder"_s, QJsonObject{{u"ids"_s, QJsonArray{id}}},
                           northOwner())
                     .status,
                 404);
        // Comes last, since the refusals above need the segment to exist; it also shows that the
        // other owner's DELETE removed nothing.
        QCOMPARE(backend.send("DELETE", u"/owner/schedule/entries/%1"_s.arg(id), {}, owner()).json().value(u"ok"_s),
                 QJsonValue(true));
    }

    void nestingNeverLoopsAndTheOrderHolds()
    {
        // 4 "מפגש בוקר" holds 12: 4 under 12 would loop.
        QCOMPARE(backend.send("POST", u"/owner/schedule/entries/4/parent"_s, QJsonObject{{u"parent_id"_s, 12}}, owner())
                     .status,
                 400);
        // A segment cannot be its own parent, which is the shortest loop.
        QCOMPARE(backend.send("POST", u"/owner/schedule/entries/4/parent"_s, QJsonObject{{u"parent_id"_s, 4}}, owner())
                     .status,
                 400);
        // A move that makes no loop is accepted, so the two refusals above are not a route that
        // refuses everything. Segment 5 stays under 4 afterwards.
        QCOMPARE(backend.send("POST", u"/owner/schedule/entries/5/parent"_s, QJsonObject{{u"parent_id"_s, 4}}, owner())
                     .status,
                 200);
        const QString query = u"date="_s + scheduleDay(openDayFrom(0)) + u"&class_id=2"_s;
        QJsonArray entries = daily(query, owner()).value(u"entries"_s).toArray();
        QJsonArray reversed;
        // Prepending turns the order round: ids a, b, c become c, b, a. The values are copied as
        // they came, so they can be compared directly after the second read.
        for (const QJsonValue &entry : entries)
            reversed.prepend(entry.toObject().value(u"id"_s));
        QCOMPARE(backend.send("POST", u"/owner/schedule/entries/reorder"_s, QJsonObject{{u"ids"_s, reversed}}, owner())
                     .status,
                 200);
        // Reads the day again instead of trusting the reorder's reply. The two ends have to have
        // changed places, which needs at least two entries in class 2.
        entries = daily(query, owner()).value(u"entries"_s).toArray();
        QCOMPARE(entries.first().toObject().value(u"id"_s), reversed.first());
        QCOMPARE(entries.last().toObject().value(u"id"_s), reversed.last());
    }

    void templatesOfTheSystemAndTheDaycare()
    {
        const QJsonArray list =
            backend.send("GET", u"/schedule/templates"_s, {}, owner()).json().value(u"templates"_s).toArray();
        QCOMPARE(byId(list, 1).value(u"is_system"_s), QJsonValue(true));
        QCOMPARE(byId(list, 3).value(u"is_system"_s), QJsonValue(false));
        QVERIFY(byId(list, 4).isEmpty()); // daycare 2's own
        // A template the list hides cannot be applied by its number either.
        QCOMPARE(backend.send("POST", u"/owner/schedule/templates/apply"_s, QJsonObject{{u"template_id"_s, 4}}, owner())
                     .status,
                 404);
        // Template 3 is the daycare's own and goes into class 5 only; the two reads below look for
        // its title in class 5 and for its absence from class 1.
        const BackendReply applied = backend.send("POST", u"/owner/schedule/templates/apply"_s,
                                                  QJsonObject{{u"template_id"_s, 3}, {u"class_id"_s, 5}}, owner());
        QCOMPARE(applied.json().value(u"ok"_s), QJsonValue(true));
        const QStringList shown = scheduleTitles(
            daily(u"date="_s + scheduleDay(openDayFrom(0)) + u"&class_id=5"_s, owner()).value(u"entries"_s).toArray());
        QVERIFY(shown.contains(u"קבלת שבת"_s));
        QVERIFY(!scheduleTitles(daily(u"date="_s + scheduleDay(openDayFrom(0)) + u"&class_id=1"_s, owner())
                                    .value(u"entries"_s)
                                    .toArray())
                     .contains(u"קבלת שבת"_s));
    }

    void extractionReadsTheFileByItsContent()
    {
        // The positive case: a real sample PDF gives ok and at least one entry.
        const QJsonObject pdf =
            upload(u"/owner/schedule/extract-from-file"_s, scheduleForm(nuvela::test::samplePdf()), owner()).json();
        QCOMPARE(pdf.value(u"ok"_s), QJsonValue(true));
        QVERIFY(!pdf.value(u"entries"_s).toArray().isEmpty());
        // Both bodies carry a PDF's name and type, and the second also begins like one, yet
        // neither may be read as a PDF. The refusal comes as ok false with a reason to show.
        for (const QByteArray &data : {QByteArray("just text"), QByteArray("%PDF-1.4 then just text")}) {
            const QJsonObject text = upload(u"/owner/schedule/extract-from-file"_s, scheduleForm(data), owner()).json();
            QCOMPARE(text.value(u"ok"_s), QJsonValue(false));
            QVERIFY(!text.value(u"reason"_s).toString().isEmpty());
        }
        // One byte over 10 MiB, 10,485,761 bytes of file content, is refused for its size.
        QCOMPARE(
            upload(u"/owner/schedule/extract-from-file"_s, scheduleForm(QByteArray(10 * 1024 * 1024 + 1, 'x')), owner())
                .status,
            413);
        // The staff login may read the day but not extract from a file, so the answer is 403
        // whatever the bytes are.
        QCOMPARE(upload(u"/owner/schedule/extract-from-file"_s, scheduleForm("%PDF-1.4"), staff()).status, 403);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output is included below,
// after the definition it needs.
NUVELA_TEST_GUILESS_MAIN(TestDailyScheduleRoutes)

#include "tst_daily_schedule_routes.moc"
