// The owner's people routes over HTTP: today's corrections of a child or a
// staff member and how the lists show them, staffing, the held-back marks,
// deletions and invitations, and who may call them for which daycare.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::byId;
using nuvela::test::DemoBackendFixture;

// Drives the owner's routes with real requests against the seeded demo backend and checks status
// codes and JSON replies. The class has no init() slot that resets the backend, so what one slot
// writes is still there for the next. Qt Test runs the slots in the order they are declared, and
// the expected counts rely on that order: a new slot that adds, marks or deletes something can
// change the figures further down.
class TestOwnerPeopleRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QString today() const { return QDate::currentDate().toString(Qt::ISODate); }

private Q_SLOTS:
    // When this check fails, Qt Test runs none of the other slots, so a backend that did not start
    // is reported once with its own error text.
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    // Supplies the rows for the slot of the same name without _data, which then runs once per row.
    // A new owner route is covered by adding a row here.
    void onlyTheOwnerOfTheDaycare_data()
    {
        // The column names and types have to match the QFETCH calls exactly, because Qt Test
        // aborts the test on a type mismatch. A default QJsonValue() in the body column stands for
        // a request without content.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("body");
        QTest::newRow("child mark") << "PUT"_ba << u"/owner/children/1/attendance"_s
                                    << QJsonValue(QJsonObject{{u"status"_s, u"arrived"_s}});
        QTest::newRow("staff mark") << "PUT"_ba << u"/owner/employees/3/attendance"_s
                                    << QJsonValue(QJsonObject{{u"status"_s, u"sick"_s}});
        QTest::newRow("staffing") << "GET"_ba << u"/owner/staffing-status?week=2025-01-05"_s << QJsonValue();
        QTest::newRow("pending") << "GET"_ba << u"/owner/attendance/pending"_s << QJsonValue();
        QTest::newRow("approve") << "POST"_ba << u"/owner/attendance/1/approve-pending"_s << QJsonValue();
        QTest::newRow("reject") << "POST"_ba << u"/owner/attendance/1/reject-pending"_s
                                << QJsonValue(QJsonObject{{u"note"_s, u"x"_s}});
        // Child 12 has to survive this row and the mark approved above has to stay pending,
        // because later slots delete that child and count the pending marks themselves.
        QTest::newRow("delete child") << "DELETE"_ba << u"/owner/children/12"_s << QJsonValue();
        QTest::newRow("delete staff") << "DELETE"_ba << u"/owner/employees/7"_s << QJsonValue();
        QTest::newRow("invitations") << "GET"_ba << u"/owner/invitations"_s << QJsonValue();
        QTest::newRow("invite") << "POST"_ba << u"/owner/invitations"_s
                                << QJsonValue(
                                       QJsonObject{{u"entity_type"_s, u"parent"_s}, {u"phone"_s, u"0541000009"_s}});
        QTest::newRow("resolve") << "POST"_ba << u"/owner/invitations/12006/resolve"_s
                                 << QJsonValue(QJsonObject{{u"resolution"_s, u"mistake"_s}});
        QTest::newRow("cancel invitation") << "DELETE"_ba << u"/owner/invitations/12001"_s << QJsonValue();
        QTest::newRow("resend") << "POST"_ba << u"/owner/invitations/12001/resend"_s << QJsonValue();
        QTest::newRow("work log") << "GET"_ba << u"/owner/work-log?start_date=2026-01-01&end_date=2026-12-31"_s
                                  << QJsonValue();
        QTest::newRow("add work log") << "POST"_ba << u"/owner/work-log"_s
                                      << QJsonValue(QJsonObject{{u"employee_id"_s, 1}, {u"title"_s, u"x"_s}});
        QTest::newRow("notes") << "GET"_ba << u"/owner/employee-manager-notes?employee_id=1"_s << QJsonValue();
        QTest::newRow("add note") << "POST"_ba << u"/owner/employee-manager-notes"_s
                                  << QJsonValue(QJsonObject{{u"employee_id"_s, 1}, {u"body"_s, u"x"_s}});
        QTest::newRow("archive note") << "PATCH"_ba << u"/owner/employee-manager-notes/12030"_s
                                      << QJsonValue(QJsonObject{{u"is_archived"_s, 1}});
    }
    // Sends each row with a staff member's token. The ids mostly name things the owner's own slots
    // use successfully, so 403 shows that the role is refused, not that the target is unknown. A
    // row that got through would also disturb the counts of later slots.
    void onlyTheOwnerOfTheDaycare()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonValue, body);
        QCOMPARE(backend.send(method, path, body, staff()).status, 403);
    }

    // For an owner, people of another daycare look the same as people who do not exist: 404 and
    // not 403, so the reply does not reveal that the id is in use.
    void anotherDaycaresPeopleAreNotFound()
    {
        // Child 14 and staff member 5 belong to the second daycare.
        QCOMPARE(backend.send("PUT", u"/owner/children/14/attendance"_s, QJsonObject{{u"status"_s, u"sick"_s}}, owner())
                     .status,
                 404);
        QCOMPARE(backend.send("DELETE", u"/owner/children/14"_s, {}, owner()).status, 404);
        QCOMPARE(backend.send("PUT", u"/owner/employees/5/attendance"_s, QJsonObject{{u"status"_s, u"sick"_s}}, owner())
                     .status,
                 404);
        // Attendance mark 4 is refused in the same way, although the path names a mark and not a
        // person. The daycare has to be worked out from the mark itself.
        QCOMPARE(backend.send("POST", u"/owner/attendance/4/approve-pending"_s, QJsonObject(), owner()).status, 404);
        // Read with the other owner's token to show that child 14 does exist. It also proves that
        // the DELETE refused above removed nothing.
        const QJsonArray north =
            backend.send("GET", u"/owner/children"_s, {}, northOwner()).json()[u"children"].toArray();
        QVERIFY(!byId(north, 14).isEmpty());
    }

    // Corrects one child, then reads the owner's list once and checks several children against
    // that single copy. The refused requests at the end come after the copy was taken, so they
    // cannot influence the earlier checks.
    void childCorrectionShowsInTheList()
    {
        const QJsonObject reply = backend
                                      .send("PUT", u"/owner/children/2/attendance"_s,
                                            QJsonObject{{u"status"_s, u"sick"_s}, {u"date"_s, today()}}, owner())
                                      .json();
        QCOMPARE(reply.value(u"success"_s), QJsonValue(true));
        const QJsonArray children =
            backend.send("GET", u"/owner/children"_s, {}, owner()).json()[u"children"].toArray();
        QCOMPARE(byId(children, 2).value(u"attendance_status"_s).toString(), u"sick"_s);
        // In reads as present, no mark yet as absent.
        QCOMPARE(byId(children, 4).value(u"attendance_status"_s).toString(), u"present"_s);
        // Child 1 is also the target of the "child mark" row that was refused with 403, so absent
        // here confirms that the refused request left no mark behind.
        QCOMPARE(byId(children, 1).value(u"attendance_status"_s).toString(), u"absent"_s);
        // The parent's contact comes from the parent's account.
        QCOMPARE(byId(children, 2).value(u"parent_phone"_s).toString(), u"0541000002"_s);
        QCOMPARE(byId(children, 2).value(u"class_name"_s).toString(), u"כיתת החצבים"_s);
        // A child whose record says so may not be marked; a bad status or day is refused.
        QCOMPARE(
            backend.send("PUT", u"/owner/children/13/attendance"_s, QJsonObject{{u"status"_s, u"arrived"_s}}, owner())
                .status,
            403);
        // The list carries the same rule that the 403 enforces, so a client can disable marking
        // before it sends anything.
        QCOMPARE(byId(children, 13).value(u"can_mark_attendance"_s), QJsonValue(false));
        // An unknown status is a malformed request, hence 400, while the forbidden child above
        // gives 403 for a well-formed one.
        QCOMPARE(
            backend.send("PUT", u"/owner/children/2/attendance"_s, QJsonObject{{u"status"_s, u"flying"_s}}, owner())
                .status,
            400);
        // The status is valid here and the date is tomorrow, so the refusal comes from the day
        // alone. The same child and status with today's date were accepted at the start of the
        // slot.
        QCOMPARE(backend
                     .send("PUT", u"/owner/children/2/attendance"_s,
                           QJsonObject{{u"status"_s, u"sick"_s},
                                       {u"date"_s, QDate::currentDate().addDays(1).toString(Qt::ISODate)}},
                           owner())
                     .status,
                 400);
    }

    // Follows one staff member through two corrections on the same day. The first sends only a
    // leaving time and must keep the stored entry time, the second changes the status to sick and
    // must clear it.
    void staffCorrectionKeepsTheEntryTime()
    {
        // Staff member 4 came in at 07:30 today (the seed).
        QJsonObject reply =
            backend
                .send("PUT", u"/owner/employees/4/attendance"_s,
                      QJsonObject{{u"status"_s, u"left"_s}, {u"date"_s, today()}, {u"clock_out"_s, u"15:10:20"_s}},
                      owner())
                .json();
        // The request held no clock_in, so the 07:30:00 read back below can come only from the
        // stored mark. A correction that replaced the whole record would lose it.
        QCOMPARE(reply.value(u"success"_s), QJsonValue(true));
        QJsonObject member =
            byId(backend.send("GET", u"/owner/employees"_s, {}, owner()).json()[u"employees"].toArray(), 4);
        QCOMPARE(member.value(u"today_status"_s).toString(), u"left"_s);
        QCOMPARE(member.value(u"clock_in"_s).toString(), u"07:30:00"_s);
        QCOMPARE(member.value(u"clock_out"_s).toString(), u"15:10:20"_s);
        // A day off has no hours.
        backend.send("PUT", u"/owner/employees/4/attendance"_s, QJsonObject{{u"status"_s, u"sick"_s}}, owner());
        // The sick correction was sent without a date, yet it shows up as today's status, so a
        // missing date means today.
        member = byId(backend.send("GET", u"/owner/employees"_s, {}, owner()).json()[u"employees"].toArray(), 4);
        QCOMPARE(member.value(u"today_status"_s).toString(), u"sick"_s);
        // toString() gives an empty string for a missing, null or empty value, so each of these
        // counts as no entry time.
        QCOMPARE(member.value(u"clock_in"_s).toString(), QString());
        // Times are expected in clock form such as 07:30:00. Free text such as 7am is refused with
        // 400 and is not stored as it stands.
        QCOMPARE(backend
                     .send("PUT", u"/owner/employees/4/attendance"_s,
                           QJsonObject{{u"status"_s, u"arrived"_s}, {u"clock_in"_s, u"7am"_s}}, owner())
                     .status,
                 400);
        // The employment counts include those who left and the inactive.
        const QJsonObject counts = backend.send("GET", u"/owner/employees?employment_status=left"_s, {}, owner())
                                       .json()[u"employment_status_counts"]
                                       .toObject();
        // The list was requested with employment_status=left, yet the inactive member is counted
        // too. The filter narrows the employees and leaves the counts alone, so a client can show
        // all totals beside a filtered list.
        QCOMPARE(counts.value(u"left"_s).toInt(), 1);
        QCOMPARE(counts.value(u"inactive"_s).toInt(), 1);
    }

    // Uses a fixed past week so that the planned figures do not depend on the day the test runs.
    // 2025-01-05 is a Sunday, the first day of the week in this reply.
    void staffingPerClass()
    {
        const QJsonObject reply = backend.send("GET", u"/owner/staffing-status?week=2025-01-05"_s, {}, owner()).json();
        const QJsonArray classes = reply.value(u"classes"_s).toArray();
        QCOMPARE(classes.size(), 4);
        QCOMPARE(classes.at(1)[u"class_name"].toString(), u"כיתת הכלניות"_s);
        // Classes are keyed by their id written as a string, because JSON object keys are strings.
        // Seven children divided by four is 1.75, which is rounded up to 2: a started group needs
        // a whole staff member.
        const QJsonObject plan = reply[u"days"][u"wednesday"][u"per_class"][u"2"].toObject();
        // Seven children at four per staff member.
        QCOMPARE(plan.value(u"required"_s).toInt(), 2);
        // A week with no schedule plans nobody: the figures show what is missing.
        for (const QString &day : {u"sunday"_s, u"wednesday"_s, u"friday"_s})
            for (const QJsonValue cls : reply[u"days"][day][u"per_class"].toObject()) {
                // The default of -1 separates a missing figure from a real zero. With plain
                // toInt() a reply that left the field out would read as 0 and pass.
                QCOMPARE(cls[u"planned_open"].toInt(-1), 0);
                QCOMPARE(cls[u"planned_close"].toInt(-1), 0);
            }
        // The number present now depends on the current state of the marks, so the test asks only
        // that it is a JSON number and does not fix its value.
        QVERIFY(reply[u"present_now"][u"2"][u"staff_present"].isDouble());
        // Day names are resolved from the requested week: Sunday the 5th plus five days gives
        // Friday the 10th.
        QCOMPARE(reply[u"days"][u"friday"][u"date"].toString(), u"2025-01-10"_s);
        QCOMPARE(backend.send("GET", u"/owner/staffing-status?week=soon"_s, {}, owner()).status, 400);
    }

    // Takes the three pending marks through approval and rejection. Mark 1 is approved, mark 2 is
    // rejected and mark 3 is left alone, so the final list must hold mark 3 and nothing else.
    void pendingMarksApprovedAndRejected()
    {
        // The range reaches back thirty days because the seed spreads its pending marks over
        // several days. The same path is used before and after the decisions, so the two counts
        // can be compared.
        const QString start = QDate::currentDate().addDays(-30).toString(Qt::ISODate);
        const QString path = u"/owner/attendance/pending?start_date=%1&end_date=%2"_s.arg(start, today());
        QJsonArray pending = backend.send("GET", path, {}, owner()).json()[u"pending"].toArray();
        QCOMPARE(pending.size(), 3);
        QCOMPARE(byId(pending, 1).value(u"check_in_3"_s).toString(), u"07:55:00"_s);
        // Only today: one mark.
        QCOMPARE(backend.send("GET", u"/owner/attendance/pending?start_date=%1&end_date=%1"_s.arg(today()), {}, owner())
                     .json()[u"pending"]
                     .toArray()
                     .size(),
                 1);

        QCOMPARE(backend.send("POST", u"/owner/attendance/1/approve-pending"_s, QJsonObject(), owner()).status, 200);
        // A decision can be made once. The mark still exists, so repeating the approval is a
        // conflict, 409, and not a 404.
        QCOMPARE(backend.send("POST", u"/owner/attendance/1/approve-pending"_s, QJsonObject(), owner()).status, 409);
        // A note made of spaces counts as no note, and a rejection needs one. The refusal leaves
        // the mark pending, which is why the next rejection of the same mark still succeeds.
        QCOMPARE(
            backend.send("POST", u"/owner/attendance/2/reject-pending"_s, QJsonObject{{u"note"_s, u"  "_s}}, owner())
                .status,
            400);
        QCOMPARE(backend
                     .send("POST", u"/owner/attendance/2/reject-pending"_s, QJsonObject{{u"note"_s, u"לא היה במעון"_s}},
                           owner())
                     .status,
                 200);
        // Three marks less one approved and one rejected leaves one. The two refused requests in
        // between must not have changed the total.
        pending = backend.send("GET", path, {}, owner()).json()[u"pending"].toArray();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.at(0)[u"id"].toInt(), 3);
    }

    // Deletes a child and a staff member, then creates an invitation and looks at it from both
    // owners and from the invitee. It has to run before invitationsOnBothSides, which adds more
    // invitations and would break the count of eight.
    void deletionsAndInvitations()
    {
        QCOMPARE(backend.send("DELETE", u"/owner/children/12"_s, {}, owner()).status, 200);
        QVERIFY(
            byId(backend.send("GET", u"/owner/children"_s, {}, owner()).json()[u"children"].toArray(), 12).isEmpty());
        // A deleted child is treated like an unknown one, so a second DELETE answers 404 and does
        // not report success again.
        QCOMPARE(backend.send("DELETE", u"/owner/children/12"_s, {}, owner()).status, 404);
        QCOMPARE(backend.send("DELETE", u"/owner/employees/7"_s, {}, owner()).status, 200);

        // The phone is written with a dash on purpose. The invitee signs in below as 0541000002
        // and finds the invitation, so 054-1000002 must be brought to the plain digits before
        // numbers are compared.
        const QJsonObject sent = backend
                                     .send("POST", u"/owner/invitations"_s,
                                           QJsonObject{{u"entity_type"_s, u"parent"_s},
                                                       {u"name"_s, u"אורית"_s},
                                                       {u"phone"_s, u"054-1000002"_s},
                                                       {u"child_id"_s, 2}},
                                           owner())
                                     .json();
        QCOMPARE(sent.value(u"success"_s), QJsonValue(true));
        // The seed's seven of daycare 1 and the new one; daycare 2 keeps its own.
        QCOMPARE(backend.send("GET", u"/owner/invitations"_s, {}, owner()).json()[u"invitations"].toArray().size(), 8);
        // The other daycare still has its single invitation, so the new one was stored for the
        // inviting owner's daycare and the list is filtered by it.
        QCOMPARE(backend.send("GET", u"/owner/invitations"_s, {}, northOwner()).json()[u"invitations"].toArray().size(),
                 1);
        // The invitee sees it among their pending invitations.
        const QJsonArray invited =
            backend.send("GET", u"/invitations/pending"_s, {}, token(u"0541000002"_s, u"parent"_s))
                .json()[u"invitations"]
                .toArray();
        QCOMPARE(invited.size(), 1);
        QCOMPARE(invited.at(0)[u"child_id"].toInt(), 2);
        // Three digits are not a full phone number. Without this check an invitation could be
        // stored that no account can ever match.
        QCOMPARE(backend
                     .send("POST", u"/owner/invitations"_s,
                           QJsonObject{{u"entity_type"_s, u"parent"_s}, {u"phone"_s, u"054"_s}}, owner())
                     .status,
                 400);
        // The phone is acceptable here and the child is from the second daycare, so 404 comes from
        // the child. An owner cannot attach a parent to someone else's child.
        QCOMPARE(
            backend
                .send("POST", u"/owner/invitations"_s,
                      QJsonObject{{u"entity_type"_s, u"parent"_s}, {u"phone"_s, u"0541000009"_s}, {u"child_id"_s, 14}},
                      owner())
                .status,
            404);
    }

    // The owner's side of an invitation and the invitee's meet in one
    // collection: a staff member of another daycare is a conflict, which the
    // invitee answers; the owner resolves, cancels and resends only its own.
    void invitationsOnBothSides()
    {
        const QJsonObject sent = backend
                                     .send("POST", u"/owner/invitations"_s,
                                           QJsonObject{{u"entity_type"_s, u"employee"_s},
                                                       {u"name"_s, u"הילה שמש"_s},
                                                       {u"phone"_s, u"050-6789012"_s}},
                                           owner())
                                     .json()[u"invitation"]
                                     .toObject();
        // The conflict is found from the phone alone, since the request does not name the other
        // daycare. The reply supplies that name so that the owner can see where the person is
        // already employed.
        QCOMPARE(sent[u"status"].toString(), u"conflict"_s);
        QCOMPARE(sent[u"source_daycare_name"].toString(), u"גן נובלה צפון"_s);
        QCOMPARE(sent[u"invite_name"].toString(), u"הילה שמש"_s);
        const qint64 id = sent[u"id"].toInteger();
        const QString hila = token(u"0506789012"_s, u"employee"_s);
        // The invitee sees the invitation while it is still in conflict, before the inviting owner
        // has resolved anything.
        const QJsonObject pending = backend.send("GET", u"/invitations/pending"_s, {}, hila).json();
        QCOMPARE(pending[u"count"].toInt(), 1);
        QCOMPARE(pending[u"invitations"][0][u"daycare_name"].toString(), u"גן נובלה הדגמה"_s);

        // Only the inviting daycare's owner may act on it.
        QCOMPARE(backend
                     .send("POST", u"/owner/invitations/%1/resolve"_s.arg(id),
                           QJsonObject{{u"resolution"_s, u"employee_leaving"_s}}, northOwner())
                     .status,
                 404);
        QCOMPARE(backend.send("DELETE", u"/owner/invitations/%1"_s.arg(id), {}, northOwner()).status, 404);
        QCOMPARE(backend.send("POST", u"/owner/invitations/12000/resend"_s, {}, owner()).status, 404);
        // Resending is refused while the conflict is open. The same request succeeds further down,
        // once the invitation has been resolved.
        QCOMPARE(backend.send("POST", u"/owner/invitations/%1/resend"_s.arg(id), {}, owner()).status, 409);
        // A resolution outside the accepted values is refused with 400 and leaves the conflict
        // open, so the valid one that follows still applies.
        QCOMPARE(backend
                     .send("POST", u"/owner/invitations/%1/resolve"_s.arg(id),
                           QJsonObject{{u"resolution"_s, u"keep"_s}}, owner())
                     .status,
                 400);
        // Resolving does not close the invitation. It records the owner's answer in
        // inviter_resolution and passes the decision to the invitee.
        const QJsonObject resolved = backend
                                         .send("POST", u"/owner/invitations/%1/resolve"_s.arg(id),
                                               QJsonObject{{u"resolution"_s, u"employee_leaving"_s}}, owner())
                                         .json();
        QCOMPARE(resolved[u"invitation"][u"status"].toString(), u"pending_invitee"_s);
        QCOMPARE(resolved[u"invitation"][u"inviter_resolution"].toString(), u"employee_leaving"_s);
        // Creating the invitation counts as the first sending, so one successful resend gives 2.
        // The resend refused with 409 above is not counted.
        QCOMPARE(backend.send("POST", u"/owner/invitations/%1/resend"_s.arg(id), {}, owner())
                     .json()[u"invitation"][u"sent_count"]
                     .toInt(),
                 2);
        // The invitee answers with their own token and on a different route from the owner's.
        // Accepting is what takes the invitation off their pending list, checked next.
        QCOMPARE(
            backend.send("POST", u"/invitations/%1/respond"_s.arg(id), QJsonObject{{u"resolution"_s, u"dual"_s}}, hila)
                .json()[u"invitation"][u"status"]
                .toString(),
            u"accepted"_s);
        QCOMPARE(backend.send("GET", u"/invitations/pending"_s, {}, hila).json()[u"count"].toInt(), 0);
        // Closed: nothing more to cancel or resolve.
        QCOMPARE(backend.send("DELETE", u"/owner/invitations/%1"_s.arg(id), {}, owner()).status, 409);
        // An invitation of the seed that is not open to a resolution gives the same conflict, so
        // the rule does not depend on having been closed during this slot.
        QCOMPARE(backend
                     .send("POST", u"/owner/invitations/12003/resolve"_s, QJsonObject{{u"resolution"_s, u"mistake"_s}},
                           owner())
                     .status,
                 409);
        // A waiting one is cancelled; a parent of another daycare is a conflict, a contact is not.
        QCOMPARE(backend.send("DELETE", u"/owner/invitations/12002"_s, {}, owner()).json()[u"invitation"][u"status"],
                 QJsonValue(u"cancelled"_s));
        // The same phone number is used for both requests from here on, so the different results
        // come from entity_type alone.
        QCOMPARE(backend
                     .send("POST", u"/owner/invitations"_s,
                           QJsonObject{{u"entity_type"_s, u"parent"_s}, {u"phone"_s, u"0541000011"_s}}, owner())
                     .json()[u"invitation"][u"source_daycare_name"],
                 QJsonValue(u"גן נובלה דרום"_s));
        QCOMPARE(backend
                     .send("POST", u"/owner/invitations"_s,
                           QJsonObject{{u"entity_type"_s, u"contact"_s}, {u"phone"_s, u"0541000011"_s}}, owner())
                     .json()[u"invitation"][u"status"],
                 QJsonValue(u"pending_invitee"_s));
    }

    // Covers the work log and the manager notes about staff member 1. Both are limited to the
    // owner's daycare, and the other owner's token is used to show that writing across daycares
    // gives 404.
    void staffJournalOfTheOwner()
    {
        const QString range =
            u"start_date=%1&end_date=%2"_s.arg(QDate::currentDate().addDays(-14).toString(Qt::ISODate), today());
        // Fourteen days back is far enough to include both entries of the seed. The employee
        // filter ends in an ampersand because the shared range is appended to it.
        QJsonArray entries =
            backend.send("GET", u"/owner/work-log?employee_id=1&"_s + range, {}, owner()).json()[u"entries"].toArray();
        QCOMPARE(entries.size(), 2); // רונית's two of the seed, newest first
        QCOMPARE(entries.at(0)[u"title"].toString(), u"ישיבת צוות"_s);
        QCOMPARE(backend.send("GET", u"/owner/work-log?employee_id=5&"_s + range, {}, owner()).status, 404);
        QCOMPARE(backend.send("GET", u"/owner/work-log?start_date=x&end_date=y"_s, {}, owner()).status, 400);

        // The time 23:59:00 places this entry ahead of others from today, so in a newest-first
        // list it must be at index 0, where the checks below look for it.
        const QJsonObject entry{{u"employee_id"_s, 1},           {u"date"_s, today()},     {u"time"_s, u"23:59:00"_s},
                                {u"type"_s, u"health"_s},        {u"title"_s, u"רשומה"_s}, {u"content"_s, u"חום"_s},
                                {u"share_with_supervisor"_s, 1}, {u"child_id"_s, 5}};
        const nuvela::test::BackendReply added = backend.send("POST", u"/owner/work-log"_s, entry, owner());
        QCOMPARE(added.status, 201);
        QVERIFY(added.json()[u"entry_id"].toInteger() > 0);
        entries =
            backend.send("GET", u"/owner/work-log?employee_id=1&"_s + range, {}, owner()).json()[u"entries"].toArray();
        // The two entries of the seed plus the new one. The request gave only child_id, so
        // child_name in the reply is looked up from the child's record.
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(0)[u"child_name"].toString(), u"מאיה שפירא"_s);
        QCOMPARE(entries.at(0)[u"entry_type"].toString(), u"health"_s);
        // insert() replaces the value of an existing key, so this copy differs from the accepted
        // entry in the child alone and the 404 can be put down to it.
        QJsonObject foreignChild = entry;
        foreignChild.insert(u"child_id"_s, 14);
        QCOMPARE(backend.send("POST", u"/owner/work-log"_s, foreignChild, owner()).status, 404);
        // An employee id alone lacks the rest of an entry, which makes the request incomplete,
        // 400, and not a matter of access.
        QCOMPARE(backend.send("POST", u"/owner/work-log"_s, QJsonObject{{u"employee_id"_s, 1}}, owner()).status, 400);
        QCOMPARE(backend.send("POST", u"/owner/work-log"_s, entry, northOwner()).status, 404);

        QJsonArray notes = backend.send("GET", u"/owner/employee-manager-notes?employee_id=1"_s, {}, owner())
                               .json()[u"notes"]
                               .toArray();
        QCOMPARE(notes.size(), 2);
        QCOMPARE(backend
                     .send("POST", u"/owner/employee-manager-notes"_s,
                           QJsonObject{{u"employee_id"_s, 1}, {u"body"_s, u"הערה חדשה"_s}}, owner())
                     .status,
                 201);
        // Staff member 1 now has three notes. The search must leave just the new one, which also
        // shows that Hebrew text in the query string is matched correctly.
        notes = backend.send("GET", u"/owner/employee-manager-notes?employee_id=1&search=חדשה"_s, {}, owner())
                    .json()[u"notes"]
                    .toArray();
        QCOMPARE(notes.size(), 1);
        // The id is taken from the search result because the backend assigns it, and the two PATCH
        // requests need it in their path.
        const qint64 noteId = notes.at(0)[u"id"].toInteger();
        QCOMPARE(backend
                     .send("PATCH", u"/owner/employee-manager-notes/%1"_s.arg(noteId),
                           QJsonObject{{u"is_archived"_s, 1}}, northOwner())
                     .status,
                 404);
        // toInt() returns 0 for a JSON boolean, so this passes only if is_archived comes back as
        // the number 1, the form in which it was sent.
        QCOMPARE(backend
                     .send("PATCH", u"/owner/employee-manager-notes/%1"_s.arg(noteId),
                           QJsonObject{{u"is_archived"_s, 1}}, owner())
                     .json()[u"note"][u"is_archived"]
                     .toInt(),
                 1);
        // Compared with an empty array as a QJsonValue, so a reply without the notes field fails.
        // Calling toArray() first would make both cases look equal.
        QCOMPARE(
            backend.send("GET", u"/owner/employee-manager-notes?employee_id=5"_s, {}, northOwner()).json()[u"notes"],
            QJsonValue(QJsonArray()));
    }
};

// The moc include has to follow the class, because a class with Q_OBJECT defined in a .cpp file
// needs its generated code compiled in the same file.
NUVELA_TEST_GUILESS_MAIN(TestOwnerPeopleRoutes)
#include "tst_owner_people_routes.moc"
