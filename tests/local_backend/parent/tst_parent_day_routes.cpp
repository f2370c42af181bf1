// The parent's day over HTTP: the children list's day state and attendance
// model, a parent's mark against the daycare's range, the gate bell, an
// absence ahead, the health declaration and the menus of a day, each for
// the parent's own children only.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::byId;
using nuvela::test::dayFromToday;
using nuvela::test::DemoBackendFixture;
using nuvela::test::kSeedGolanPhone;
using nuvela::test::kSeedPeretzPhone;

namespace {

// The gate bell test rings for child 14 with this account and expects 404, so the account has to
// keep a child that lies outside the daycare its token is for.
const QString kNorthParentPhone = u"0541000001"_s; // also a parent at daycare 2 (child 14)
// The contrast to parent(): its list must name the other attendance model, and its menu list for
// today must be empty.
const QString kDirectParent = u"0541000011"_s; // the "direct" daycare 3, child 15

} // namespace

// Every test goes through HTTP: it signs in by phone and role, sends requests and compares the
// status, the error code or the JSON that a later read returns. A mark is mostly judged by reading
// the children list or the day rows again, not by the reply to the mark itself. QObject has to
// stay the first base, as moc requires.
class TestParentDayRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QString token(const QString &phone, const QString &role = u"parent"_s) { return tokens.token(phone, role); }
    // The default caller, whose one child is child 2. That is why the tests use child 2 for what
    // is allowed and child 3 for what must be refused.
    QString parent() { return token(kSeedPeretzPhone); }
    // Returns the whole reply object, because the attendance model stands beside the list under
    // daycare_preferences. The status is dropped, so a refused call shows up as missing fields in
    // the comparisons that follow.
    QJsonObject children(const QString &who) { return backend.send("GET", u"/children"_s, {}, who).json(); }

private Q_SLOTS:
    // A failure here makes Qt Test skip all the test functions, so a backend that did not start is
    // reported once, with its own error text.
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    // Qt Test runs this before each test function and before each row of a data-driven one.
    void init()
    {
        // Several tests mark the day of the same child 2. Without the seed put back, a check_in
        // left by one would turn the 200 the next expects into a 409.
        QVERIFY(backend.reset());
        // Done after the reset, so that no test goes on with a token obtained against the earlier
        // data.
        tokens.clear();
    }

    // Each daycare's model; the children carry their allergy codes and,
    // while the gate hand-over runs, its state.
    void theChildrenListCarriesTheModelAndTheDayState()
    {
        const QJsonObject mine = children(parent());
        QCOMPARE(mine.value(u"daycare_preferences"_s).toObject().value(u"attendance_model"_s).toString(),
                 u"combined"_s);
        const QJsonArray list = mine.value(u"children"_s).toArray();
        QCOMPARE(list.size(), 1);
        // The codes arrive as a string holding JSON text, not as a nested array, so their order
        // and the lack of spaces count in this comparison.
        QCOMPARE(list.at(0).toObject().value(u"allergies_json"_s).toString(), u"[\"milk\",\"sesame\"]"_s);
        // Before a mark the key must be absent altogether: contains() would also be true for a key
        // holding null or an empty string.
        QVERIFY(!list.at(0).toObject().contains(u"today_attendance_full_status"_s));

        const QJsonObject direct = children(token(kDirectParent));
        QCOMPARE(direct.value(u"daycare_preferences"_s).toObject().value(u"attendance_model"_s).toString(),
                 u"direct"_s);
        QCOMPARE(direct.value(u"children"_s).toArray().size(), 1);

        // The owner sees the gate hand-over of child 5 and the mark of child 4.
        const QString owner = token(u"0501234567"_s, u"owner"_s);
        const QJsonArray all = children(owner).value(u"children"_s).toArray();
        QCOMPARE(byId(all, 5).value(u"today_attendance_full_status"_s).toString(), u"waiting_at_gate"_s);
        QCOMPARE(byId(all, 4).value(u"today_attendance_full_status"_s).toString(), u"arrived"_s);
        const QString staff = token(u"0503456789"_s, u"employee"_s);
        // Child 5 passes through the hand-over in order: waiting_at_gate from the seed,
        // being_received after this call, present after mark-received. The owner's list is fetched
        // again after each call, since the array read above is only a snapshot.
        QCOMPARE(backend.send("POST", u"/employee/children/5/acknowledge-on-the-way"_s, {}, staff).status, 200);
        QCOMPARE(
            byId(children(owner).value(u"children"_s).toArray(), 5).value(u"today_attendance_full_status"_s).toString(),
            u"being_received"_s);
        QCOMPARE(backend.send("POST", u"/employee/children/5/mark-received"_s, {}, staff).status, 200);
        QCOMPARE(
            byId(children(owner).value(u"children"_s).toArray(), 5).value(u"today_attendance_full_status"_s).toString(),
            u"present"_s);
    }

    // A parent's fix must lie within the daycare's range; no fix passes;
    // someone else's child is refused before the location is looked at.
    void aParentsMarkChecksTheSite()
    {
        // Copies each field of the fix into the body, so an empty fix sends no gps keys at all
        // instead of zeros, which would be a real position.
        const auto mark = [this](const QString &who, qint64 child, const QString &action, QJsonObject fix) {
            QJsonObject body{{u"person_type"_s, u"child"_s}, {u"person_id"_s, child}, {u"action"_s, action}};
            for (auto it = fix.begin(); it != fix.end(); ++it)
                body.insert(it.key(), it.value());
            return backend.send("POST", u"/attendance"_s, body, who);
        };
        // More than one degree of latitude south of the fix below (31.0 against 32.0854), which is
        // well over 100 km.
        const QJsonObject far{{u"gps_lat"_s, 31.0}, {u"gps_lng"_s, 35.0}, {u"gps_accuracy"_s, 10}};
        const QJsonObject near{{u"gps_lat"_s, 32.0854}, {u"gps_lng"_s, 34.7819}};
        const auto refused = mark(parent(), 2, u"check_in"_s, far);
        QCOMPARE(refused.status, 400);
        QCOMPARE(refused.json().value(u"code"_s).toString(), u"gps_out_of_range"_s);
        // The same far fix that gave 400 for the parent's own child gives 403 here, which proves
        // the order of the two checks.
        QCOMPARE(mark(parent(), 3, u"check_in"_s, far).status, 403);
        // This also shows that the refused attempt stored nothing; a mark left by it would make
        // this a 409.
        QCOMPARE(mark(parent(), 2, u"check_in"_s, near).status, 200);
        // With no fix sent, the location cannot be the cause: the 409 comes from the check_in just
        // made. The refusal leaves the day open, so the check_out after it still passes.
        QCOMPARE(mark(parent(), 2, u"check_in"_s, {}).status, 409);
        QCOMPARE(mark(parent(), 2, u"check_out"_s, {}).status, 200);
        const QJsonObject child = byId(children(parent()).value(u"children"_s).toArray(), 2);
        QCOMPARE(child.value(u"attendance_status"_s).toString(), u"left"_s);
    }

    // The refusals come first, so that the 200 for child 2 proves they left no mark, and the 409
    // after it can only come from that one ring.
    void theGateBell()
    {
        const QString north = token(kNorthParentPhone);
        // Child 14 of daycare 2 is not in daycare 1: not found.
        QCOMPARE(backend.send("POST", u"/parent/children/14/arrive-at-gate"_s, {}, north).status, 404);
        // Child 2 is in the caller's daycare but in another family, hence 403 and not the 404
        // above.
        QCOMPARE(backend.send("POST", u"/parent/children/2/arrive-at-gate"_s, {}, token(kSeedGolanPhone)).status, 403);
        QCOMPARE(backend.send("POST", u"/parent/children/2/arrive-at-gate"_s, {}, parent()).status, 200);
        const QJsonObject child = byId(children(parent()).value(u"children"_s).toArray(), 2);
        // One ring shows in two fields: the plain status says arrived, while the full status tells
        // that the child still waits for the staff.
        QCOMPARE(child.value(u"attendance_status"_s).toString(), u"arrived"_s);
        QCOMPARE(child.value(u"today_attendance_full_status"_s).toString(), u"waiting_at_gate"_s);
        const auto again = backend.send("POST", u"/parent/children/2/arrive-at-gate"_s, {}, parent());
        QCOMPARE(again.status, 409);
        QCOMPARE(again.json().value(u"code"_s).toString(), u"already_marked"_s);
        // The staff's gate list now holds the child.
        const QJsonArray waiting =
            backend.send("GET", u"/employee/waiting-at-gate"_s, {}, token(u"0503456789"_s, u"employee"_s))
                .json()
                .value(u"children"_s)
                .toArray();
        // Child 5, who waits at the gate in the seed, and child 2, who has just been rung for.
        QCOMPARE(waiting.size(), 2);
        // Staff may not ring it.
        QCOMPARE(
            backend.send("POST", u"/parent/children/3/arrive-at-gate"_s, {}, token(u"0501234567"_s, u"owner"_s)).status,
            403);
    }

    void anAbsenceAhead_data()
    {
        // The columns are the body to post, the expected status and the expected count of days. In
        // the refused rows the 0 is a filler that is not compared. Dates are counted from today,
        // so the rows do not age.
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("days");
        QTest::newRow("one day") << QJsonObject{{u"child_id"_s, 2},
                                                {u"reason"_s, u"sick"_s},
                                                {u"date"_s, dayFromToday(1)}}
                                 << 200 << 1;
        // Days 1 to 3 make 3 - 1 + 1 = 3. The row also shows that the reason "other" passes with
        // an empty reason_text.
        QTest::newRow("both ends counted") << QJsonObject{{u"child_id"_s, 2},
                                                          {u"reason"_s, u"other"_s},
                                                          {u"reason_text"_s, u""_s},
                                                          {u"date"_s, dayFromToday(1)},
                                                          {u"end_date"_s, dayFromToday(3)}}
                                           << 200 << 3;
        // Both limits at their edge: the start is 60 days ahead, and the end lies 120 - 60 = 60
        // days after it. With both ends counted that makes 61 days.
        QTest::newRow("sixty days after the start") << QJsonObject{{u"child_id"_s, 2},
                                                                   {u"reason"_s, u"vacation"_s},
                                                                   {u"date"_s, dayFromToday(60)},
                                                                   {u"end_date"_s, dayFromToday(120)}}
                                                    << 200 << 61;
        QTest::newRow("start in the past")
            << QJsonObject{{u"child_id"_s, 2}, {u"reason"_s, u"sick"_s}, {u"date"_s, dayFromToday(-1)}} << 400 << 0;
        // One day past the last start accepted in the row above.
        QTest::newRow("start too far ahead")
            << QJsonObject{{u"child_id"_s, 2}, {u"reason"_s, u"sick"_s}, {u"date"_s, dayFromToday(61)}} << 400 << 0;
        QTest::newRow("end before start") << QJsonObject{{u"child_id"_s, 2},
                                                         {u"reason"_s, u"sick"_s},
                                                         {u"date"_s, dayFromToday(3)},
                                                         {u"end_date"_s, dayFromToday(2)}}
                                          << 400 << 0;
        // Today is a valid start, as the test of the marked days shows, so only the reason can
        // cause this 400.
        QTest::newRow("unknown reason") << QJsonObject{{u"child_id"_s, 2},
                                                       {u"reason"_s, u"party"_s},
                                                       {u"date"_s, dayFromToday(0)}}
                                        << 400 << 0;
        // The rest of the body is valid, so the 403 is about the child alone.
        QTest::newRow("someone else's child")
            << QJsonObject{{u"child_id"_s, 3}, {u"reason"_s, u"sick"_s}, {u"date"_s, dayFromToday(0)}} << 403 << 0;
    }
    void anAbsenceAhead()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(int, days);
        const auto reply = backend.send("POST", u"/parent/report-absence"_s, body, parent());
        QCOMPARE(reply.status, status);
        // A refused reply is judged by its status only.
        if (status == 200)
            QCOMPARE(reply.json().value(u"days"_s).toInt(), days);
    }

    // The absence becomes the child's day; a day already marked stays.
    void anAbsenceMarksItsDays()
    {
        // Marks today first, so that the absence below meets one day already taken and one still
        // free.
        QCOMPARE(
            backend
                .send("POST", u"/attendance"_s,
                      QJsonObject{{u"person_type"_s, u"child"_s}, {u"person_id"_s, 2}, {u"action"_s, u"check_in"_s}},
                      parent())
                .status,
            200);
        // The report is accepted as a whole even though it covers the marked day; that day is
        // passed over, not answered with an error.
        QCOMPARE(backend
                     .send("POST", u"/parent/report-absence"_s,
                           QJsonObject{{u"child_id"_s, 2},
                                       {u"reason"_s, u"sick"_s},
                                       {u"date"_s, dayFromToday(0)},
                                       {u"end_date"_s, dayFromToday(1)}},
                           parent())
                     .status,
                 200);
        // Reads one child's rows for one day. If there are none, at(0) gives an undefined value
        // and the comparison fails on an empty string instead of crashing.
        const auto rows = [this](const QString &date) {
            return backend.send("GET", u"/attendance?date="_s + date + u"&child_id=2"_s, {}, parent())
                .json()
                .value(u"attendance"_s)
                .toArray();
        };
        QCOMPARE(rows(dayFromToday(0)).at(0).toObject().value(u"status"_s).toString(), u"arrived"_s);
        // The free day takes the reason itself as its status, not a general word for absent.
        QCOMPARE(rows(dayFromToday(1)).at(0).toObject().value(u"status"_s).toString(), u"sick"_s);
    }

    void theHealthDeclaration()
    {
        const QJsonObject full{
            {u"child_id"_s, 2}, {u"is_healthy"_s, true}, {u"no_symptoms"_s, true}, {u"no_contact"_s, true}};
        QCOMPARE(backend.send("POST", u"/health-declaration"_s, full, parent()).status, 201);
        QJsonObject partial = full;
        // The answer is sent as false, not left out: a "no" to one of the questions is enough to
        // make the declaration incomplete.
        partial.insert(u"no_contact"_s, false);
        const auto refused = backend.send("POST", u"/health-declaration"_s, partial, parent());
        QCOMPARE(refused.status, 400);
        QCOMPARE(refused.json().value(u"code"_s).toString(), u"declaration_incomplete"_s);
        // Copied from the full declaration, not the partial one, so that the 403 cannot be mixed
        // up with the 400 for an incomplete one.
        QJsonObject other = full;
        other.insert(u"child_id"_s, 3);
        QCOMPARE(backend.send("POST", u"/health-declaration"_s, other, parent()).status, 403);
        QCOMPARE(backend.send("POST", u"/health-declaration"_s, full, token(u"0503456789"_s, u"employee"_s)).status,
                 403);
    }

    void theMenusOfADay()
    {
        // Returns the whole reply, because the last two checks need its status and the others its
        // list.
        const auto menus = [this](const QString &who, const QString &date) {
            return backend.send("GET", u"/menus?date="_s + date, {}, who);
        };
        const QJsonArray today = menus(parent(), dayFromToday(0)).json().value(u"menus"_s).toArray();
        QCOMPARE(today.size(), 1);
        QVERIFY(!today.at(0).toObject().value(u"breakfast"_s).toString().isEmpty());
        QCOMPARE(menus(parent(), dayFromToday(4)).json().value(u"menus"_s).toArray().size(), 1);
        // A day without a menu is an empty list, not an error.
        QCOMPARE(menus(parent(), dayFromToday(30)).json().value(u"menus"_s).toArray().size(), 0);
        // Each daycare its own: daycare 2 has lunch only, daycare 3 nothing.
        const QJsonArray north =
            menus(token(u"0505678901"_s, u"owner"_s), dayFromToday(0)).json().value(u"menus"_s).toArray();
        QCOMPARE(north.size(), 1);
        // A meal that is not served has no key at all.
        QVERIFY(!north.at(0).toObject().contains(u"breakfast"_s));
        QCOMPARE(menus(token(kDirectParent), dayFromToday(0)).json().value(u"menus"_s).toArray().size(), 0);
        // Text that is not a date is refused instead of being read as a day without menus.
        QCOMPARE(menus(parent(), u"tomorrow"_s).status, 400);
        QCOMPARE(menus(QString(), dayFromToday(0)).status, 401);
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in this .cpp and not in
// a header.
NUVELA_TEST_GUILESS_MAIN(TestParentDayRoutes)
#include "tst_parent_day_routes.moc"
