// The local backend's monthly hours: the owner's approval record and its
// actions through the statuses, the staff member's side of the same store,
// the timesheet over the clock's day rows, the channel preferences, and the
// role and daycare checks.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QDate>
#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::LocalBackend;

namespace {

// Checks one staff member's monthly hours from both sides, the owner's routes and the member's
// own, against a single local backend. Its data returns to the seed and four people sign in before
// a test or data row runs. HoursMonth gives a month as query, body or ISO day. Tests mostly act
// through one route and read the result through another: a send is looked up in the approval
// record, a timesheet edit in the report and in the member's history. Status changes build on each
// other, so the order of requests within a test matters.
struct HoursMonth {
    int year;
    int month;
    // Starts with the question mark, so it has to be the first and only query on a path.
    QString query() const { return u"?year=%1&month=%2"_s.arg(year).arg(month); }
    // The least a month action needs; tests copy it and add channels, a note or an address.
    QJsonObject body() const { return {{u"year"_s, year}, {u"month"_s, month}}; }
    // Padded ISO form, as the backend's day rows have it: day 3 of January 2026 is "2026-01-03".
    QString day(int d) const { return QDate(year, month, d).toString(Qt::ISODate); }
};

// The seed's months count back from the day the backend starts.
HoursMonth hoursMonthsBack(int n)
{
    // Only the year and month of this date are used. addMonths() shortens a day the earlier month
    // lacks, so running on the 31st still lands in the right month.
    const QDate first = QDate::currentDate().addMonths(-n);
    return {first.year(), first.month()};
}

// Path of staff member 2 of daycare 1, to which tests add the route; approvalOf() uses it unless
// told otherwise.
const QString kDana = u"/owner/employees/2"_s;

} // namespace

// The helpers stand outside the slots section because Qt Test would take them for tests there.
class TstWorkHoursRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalBackend> backend;
    QString owner; // daycare 1
    QString northOwner; // daycare 2
    QString dana; // staff member 2 of daycare 1
    QString ronit; // staff member with the manager flag

    // Gives an empty string when the sign-in fails, which init() then reports.
    QString signIn(const QString &phone, const QString &role)
    {
        return backend->signIn(phone, role).value(u"token"_s).toString();
    }
    BackendReply get(const QString &path, const QString &token) { return backend->send("GET", path, {}, token); }
    BackendReply post(const QString &path, const QJsonObject &body, const QString &token)
    {
        return backend->send("POST", path, body, token);
    }
    // Reads the record from the backend afresh at each call, so it shows what was stored and not
    // what an action replied. A month without a report gives an empty object, and so does a
    // refused request; a test that must tell them apart looks at the reply itself.
    QJsonObject approvalOf(const QString &token, const HoursMonth &month, const QString &base = kDana)
    {
        const BackendReply reply = get(base + u"/work-hours-approval"_s + month.query(), token);
        return reply.json().value(u"approval"_s).toObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        backend = std::make_unique<LocalBackend>(nuvela::test::demoBackendOptions());
        QVERIFY2(backend->isRunning(), qPrintable(backend->errorString()));
    }
    void init()
    {
        // Puts the seed back before signing in, so that months signed or sent by one test are open
        // again for the next.
        QVERIFY(backend->reset());
        owner = signIn(u"0501234567"_s, u"owner"_s);
        northOwner = signIn(u"0505678901"_s, u"owner"_s);
        dana = signIn(u"0503456789"_s, u"employee"_s);
        ronit = signIn(u"0502345678"_s, u"employee"_s);
        QVERIFY(!owner.isEmpty() && !northOwner.isEmpty() && !dana.isEmpty() && !ronit.isEmpty());
    }
    // Destroys the backend through the smart pointer; the reset() in init() is the backend's own
    // and leaves it running.
    void cleanupTestCase() { backend.reset(); }

    // Each route answers 404 for a staff member of another daycare, 403 for
    // the other side's token and 401 without one.
    void rolesAndDaycares_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        // Holds a name and not a token, because Qt Test calls this method before init() signs
        // anyone in. The test turns the name into a token.
        QTest::addColumn<QString>("caller");
        QTest::addColumn<int>("status");
        const HoursMonth m = hoursMonthsBack(1);
        const QString approval = kDana + u"/work-hours-approval"_s;
        QTest::newRow("north owner, dana's record") << QByteArray("GET") << approval + m.query() << u"north"_s << 404;
        QTest::newRow("north owner, dana's timesheet")
            << QByteArray("GET") << kDana + u"/timesheet"_s + m.query() << u"north"_s << 404;
        QTest::newRow("north owner, sends for dana")
            << QByteArray("POST") << approval + u"/send"_s << u"north"_s << 404;
        // Ronit's manager flag does not open the owner's routes: she signs in as an employee and
        // is refused like one.
        QTest::newRow("manager's token, owner route") << QByteArray("GET") << approval + m.query() << u"ronit"_s << 403;
        QTest::newRow("staff token, channel preferences")
            << QByteArray("GET") << u"/owner/channel-preferences"_s << u"dana"_s << 403;
        QTest::newRow("owner's token, staff route")
            << QByteArray("GET") << u"/employee/work-hours-approval"_s + m.query() << u"owner"_s << 403;
        // The empty name is not in the test's table, so the lookup gives an empty token.
        QTest::newRow("no token") << QByteArray("GET") << approval + m.query() << QString() << 401;
        // The caller is the right one here, so the 400 is about the month.
        QTest::newRow("month 13") << QByteArray("GET") << approval + u"?year=2026&month=13"_s << u"owner"_s << 400;
    }
    void rolesAndDaycares()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, caller);
        QFETCH(int, status);
        // Built in the test body, where the tokens of this very row exist.
        const QHash<QString, QString> tokens{
            {u"owner"_s, owner}, {u"north"_s, northOwner}, {u"dana"_s, dana}, {u"ronit"_s, ronit}};
        // A POST carries a valid month, so that its 404 speaks of the staff member and not of a
        // missing field; a GET goes without a body.
        const BackendReply reply =
            backend->send(method, path, method == "POST" ? QJsonValue(hoursMonthsBack(1).body()) : QJsonValue(),
                          tokens.value(caller));
        QCOMPARE(reply.status, status);
    }

    // The seed: last month a draft with rows, the month before signed by
    // dana, three months back no report yet; her terms come along.
    void seedMonthsAndTerms()
    {
        const BackendReply reply = get(kDana + u"/work-hours-approval"_s + hoursMonthsBack(1).query(), owner);
        QCOMPARE(reply.status, 200);
        const QJsonObject json = reply.json();
        QCOMPARE(json.value(u"employee"_s).toObject().value(u"name"_s).toString(), u"דנה אברהם"_s);
        QCOMPARE(json.value(u"employee"_s).toObject().value(u"travel_calc_mode"_s).toString(), u"auto_daily"_s);
        const QJsonObject draft = json.value(u"approval"_s).toObject();
        QCOMPARE(draft.value(u"status"_s).toString(), u"draft"_s);
        QCOMPARE(draft.value(u"hours_json"_s).toArray().size(), 6);
        QCOMPARE(draft.value(u"year"_s).toInt(), hoursMonthsBack(1).year);
        QCOMPARE(json.value(u"aggregate"_s).toObject().value(u"late_count"_s).toInt(), 1);
        QCOMPARE(json.value(u"aggregate"_s).toObject().value(u"sick_count"_s).toInt(), 1);
        QCOMPARE(approvalOf(owner, hoursMonthsBack(2)).value(u"status"_s).toString(), u"employee_signed"_s);
        // The key must be there with a null in it. A missing key, as in a failed reply, is
        // undefined and not null in Qt, so it would not pass.
        QVERIFY(get(kDana + u"/work-hours-approval"_s + hoursMonthsBack(3).query(), owner)
                    .json()
                    .value(u"approval"_s)
                    .isNull());
        // The staff member does not see a draft.
        const QJsonObject own = get(u"/employee/work-hours-approval"_s + hoursMonthsBack(1).query(), dana).json();
        // The owner has just read this same month as a draft; the member gets null and a message
        // in its place.
        QVERIFY(own.value(u"approval"_s).isNull());
        QCOMPARE(own.value(u"message"_s).toString(), u"אין דוח שעות לחתימה לחודש זה"_s);
    }

    // none → pending_employee (send) → employee_signed (the member) →
    // manager_signed → sent_to_accountant; each step only from its status.
    void aMonthThroughItsStatuses()
    {
        // Three months back has day rows but no report yet, which makes it the month to start
        // from.
        const HoursMonth m = hoursMonthsBack(3);
        const QString base = kDana + u"/work-hours-approval"_s;
        // With no report there is nothing to sign, and the answer is a status conflict (409) and
        // not 404, for the owner and for Dana alike.
        BackendReply reply = post(base + u"/sign"_s, m.body(), owner);
        QCOMPARE(reply.status, 409);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"invalid_status"_s);
        QCOMPARE(post(u"/employee/work-hours-approval/sign"_s, m.body(), dana).status, 409);

        QJsonObject body = m.body();
        // Two channels are named, and the reply must then list just these two and the copy by
        // e-mail.
        body.insert(u"channels"_s, QJsonArray{u"push"_s, u"whatsapp"_s});
        body.insert(u"override_email"_s, u"copy@example.com"_s);
        reply = post(base + u"/send"_s, body, owner);
        QCOMPARE(reply.status, 200);
        // WhatsApp is off for the daycare: tried, not delivered.
        QCOMPARE(reply.json().value(u"notifications"_s).toObject(),
                 (QJsonObject{{u"push"_s, true}, {u"whatsapp"_s, false}, {u"override_email_sent"_s, true}}));
        const QJsonObject sent = approvalOf(owner, m);
        QCOMPARE(sent.value(u"status"_s).toString(), u"pending_employee"_s);
        // The report was made from the month's day rows.
        QCOMPARE(sent.value(u"hours_json"_s).toArray().size(), 4);
        // The report has four rows but counts three days, so total_days is not simply the number
        // of rows.
        QCOMPARE(sent.value(u"total_days"_s).toInt(), 3);
        QVERIFY(!sent.value(u"sent_to_employee_at"_s).toString().isEmpty());

        // The staff member sees it and signs.
        const QJsonObject own = get(u"/employee/work-hours-approval"_s + m.query(), dana).json();
        QCOMPARE(own.value(u"approval"_s).toObject().value(u"status"_s).toString(), u"pending_employee"_s);
        QJsonObject signature = m.body();
        signature.insert(u"note"_s, u"תקין"_s);
        QCOMPARE(post(u"/employee/work-hours-approval/sign"_s, signature, dana).status, 200);
        // Her first signature moved the report to employee_signed, so a second one no longer finds
        // it waiting. The note checked below is still the one from the first.
        QCOMPARE(post(u"/employee/work-hours-approval/sign"_s, m.body(), dana).status, 409);
        const QJsonObject signedByDana = approvalOf(owner, m);
        QCOMPARE(signedByDana.value(u"status"_s).toString(), u"employee_signed"_s);
        QCOMPARE(signedByDana.value(u"employee_signature_note"_s).toString(), u"תקין"_s);
        // A signed report is not sent again.
        QCOMPARE(post(base + u"/send"_s, m.body(), owner).status, 409);
        // The manager's signature is still missing at this point, and this route does not let the
        // step be skipped.
        QCOMPARE(post(base + u"/send-to-accountant"_s, m.body(), owner).status, 409);

        QCOMPARE(post(base + u"/sign"_s, m.body(), owner).status, 200);
        // The same request as the line before: the first moved the report to manager_signed, so
        // the repeat is a conflict.
        QCOMPARE(post(base + u"/sign"_s, m.body(), owner).status, 409);
        reply = post(base + u"/send-to-accountant"_s, m.body(), owner);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"sent_to"_s).toString(), u"accountant@nuvela.example"_s);
        QCOMPARE(approvalOf(owner, m).value(u"status"_s).toString(), u"sent_to_accountant"_s);
    }

    void sendingNeedsAChannelAndDraftsOnlyBeforeSending()
    {
        // Last month is a draft in the seed. The refused sends below must leave it one, or saving
        // the draft afterwards would not answer 200.
        const HoursMonth m = hoursMonthsBack(1);
        const QString base = kDana + u"/work-hours-approval"_s;
        QJsonObject none = m.body();
        // An empty list is not the same as no list: this one is refused with no_channels, while
        // leaving the key out brings in the daycare's defaults further down.
        none.insert(u"channels"_s, QJsonArray());
        QCOMPARE(post(base + u"/send"_s, none, owner).json().value(u"code"_s).toString(), u"no_channels"_s);
        QJsonObject unknown = m.body();
        unknown.insert(u"channels"_s, QJsonArray{u"fax"_s});
        QCOMPARE(post(base + u"/send"_s, unknown, owner).status, 400);

        // The draft's own rows are sent back as they are, so the first save can fail only for its
        // status and not for its content.
        const QJsonArray rows = approvalOf(owner, m).value(u"hours_json"_s).toArray();
        QCOMPARE(post(base + u"/draft"_s + m.query(), {{u"hours_json"_s, rows}}, owner).status, 200);
        // Text where the list of rows belongs is a bad request, even while the draft may still be
        // edited.
        QCOMPARE(post(base + u"/draft"_s + m.query(), {{u"hours_json"_s, u"rows"_s}}, owner).status, 400);
        // Without channels the daycare's defaults go.
        const BackendReply sent = post(base + u"/send"_s, m.body(), owner);
        QCOMPARE(sent.status, 200);
        // keys() comes sorted by name, hence this order. Which channels were tried is checked
        // here, not whether they delivered.
        QCOMPARE(sent.json().value(u"notifications"_s).toObject().keys(),
                 (QStringList{u"email"_s, u"push"_s, u"sms"_s}));
        // The same rows were accepted before the send; now that the report waits for a signature
        // the answer is a conflict.
        QCOMPARE(post(base + u"/draft"_s + m.query(), {{u"hours_json"_s, rows}}, owner).status, 409);
        // Sending again while waiting for the signature is allowed.
        QCOMPARE(post(base + u"/send"_s, m.body(), owner).status, 200);
    }

    void channelPreferencesOfEachDaycare()
    {
        const QJsonObject north = get(u"/owner/channel-preferences"_s, northOwner).json();
        // Compared with a JSON false and not through toBool(), which would also give false for a
        // missing key and so hide a setting that is not there.
        QCOMPARE(north.value(u"masters"_s).toObject().value(u"whatsapp"_s), QJsonValue(false));
        QCOMPARE(north.value(u"prefs"_s)
                     .toObject()
                     .value(u"sms"_s)
                     .toObject()
                     .value(u"report_review_request"_s)
                     .toObject()
                     .value(u"enabled"_s),
                 QJsonValue(false));
        // The first daycare has stored no preferences, so what the other one has set must not
        // appear here.
        QVERIFY(get(u"/owner/channel-preferences"_s, owner).json().value(u"prefs"_s).toObject().isEmpty());
    }

    // The timesheet reads the clock's rows and writes them back: a day's
    // edit reaches the staff member's own history and an unsigned report.
    void timesheetOverTheDayRows()
    {
        const HoursMonth m = hoursMonthsBack(1);
        QJsonObject sheet = get(kDana + u"/timesheet"_s + m.query(), owner).json();
        const QJsonArray rows = sheet.value(u"timesheet"_s).toArray();
        // There is one row for each day of the month, marked or not, so the row of day d is at
        // index d - 1 and the third is at(2).
        QCOMPARE(rows.size(), QDate(m.year, m.month, 1).daysInMonth());
        const QJsonObject third = rows.at(2).toObject();
        QCOMPARE(third.value(u"date"_s).toString(), m.day(3));
        QCOMPARE(third.value(u"status"_s).toString(), u"arrived"_s); // the clock's "left"
        QCOMPARE(third.value(u"check_in_1"_s).toString(), u"07:30:00"_s);
        QCOMPARE(third.value(u"total_minutes"_s).toInt(), 480);
        QCOMPARE(rows.at(0).toObject().value(u"status"_s).toString(), u"unmarked"_s);
        QCOMPARE(sheet.value(u"summary"_s).toObject().value(u"work_days"_s).toInt(), 4);

        // Splits the day in two: 07:00 to 11:00 is 240 minutes and 12:00 to 16:30 is 270, together
        // 510. The empty third pair adds nothing.
        const QJsonObject edit{
            {u"date"_s, m.day(3)},          {u"status"_s, u"arrived"_s},    {u"notes"_s, u"פיצול"_s},
            {u"check_in_1"_s, u"07:00"_s},  {u"check_out_1"_s, u"11:00"_s}, {u"check_in_2"_s, u"12:00"_s},
            {u"check_out_2"_s, u"16:30"_s}, {u"check_in_3"_s, u""_s},       {u"check_out_3"_s, u""_s}};
        // Setting a day back to unmarked takes it out of the report, as the row count below shows.
        const QJsonObject cleared{{u"date"_s, m.day(12)}, {u"status"_s, u"unmarked"_s}, {u"notes"_s, u""_s}};
        // A time typed on a day nobody marked: a worked day in the report.
        const QJsonObject timedOnly{
            {u"date"_s, m.day(13)}, {u"status"_s, u"unmarked"_s}, {u"check_in_1"_s, u"09:00"_s}};
        // No month is given: the dates in the rows say where they belong. All three count as
        // saved, the cleared day included.
        BackendReply reply =
            post(kDana + u"/timesheet"_s, {{u"timesheet"_s, QJsonArray{edit, cleared, timedOnly}}}, owner);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"saved"_s).toInt(), 3);
        sheet = get(kDana + u"/timesheet"_s + m.query(), owner).json();
        const QJsonObject saved = sheet.value(u"timesheet"_s).toArray().at(2).toObject();
        // The time comes back as it was typed, without seconds, while the clock's own rows have
        // them.
        QCOMPARE(saved.value(u"check_in_2"_s).toString(), u"12:00"_s);
        QCOMPARE(saved.value(u"total_minutes"_s).toInt(), 510);
        QCOMPARE(saved.value(u"notes"_s).toString(), u"פיצול"_s);
        // Index 11 is the 12th, the cleared day: its row stays in the timesheet and only its mark
        // is gone.
        QCOMPARE(sheet.value(u"timesheet"_s).toArray().at(11).toObject().value(u"status"_s).toString(), u"unmarked"_s);
        // The draft follows; the member's own history shows the first pair.
        const QJsonArray report = approvalOf(owner, m).value(u"hours_json"_s).toArray();
        // Still six rows as in the seed: the 12th went and the 13th came.
        QCOMPARE(report.size(), 6);
        // The edited 3rd is the first row of the report, with 510 / 60 = 8.5 hours.
        QCOMPARE(report.at(0).toObject().value(u"hours"_s).toDouble(), 8.5);
        QCOMPARE(report.at(5).toObject().value(u"date"_s).toString(), m.day(13));
        QCOMPARE(report.at(5).toObject().value(u"status"_s).toString(), u"present"_s);
        const QJsonArray history =
            get(u"/employee/attendance-history"_s + m.query(), dana).json().value(u"days"_s).toArray();
        // The history writes the edited time with seconds, although it was typed as 07:00.
        QCOMPARE(history.at(0).toObject().value(u"check_in_1"_s).toString(), u"07:00:00"_s);
        // A signed report keeps what was signed.
        const HoursMonth signedMonth = hoursMonthsBack(2);
        // Read before the edit, so that there is a figure to compare with afterwards.
        const double signedHours = approvalOf(owner, signedMonth).value(u"total_hours"_s).toDouble();
        // The same split day, moved to the month Dana has signed. The timesheet accepts it with
        // 200, yet the total of the signed report must not move.
        QJsonObject late = edit;
        late.insert(u"date"_s, signedMonth.day(3));
        QCOMPARE(post(kDana + u"/timesheet"_s, {{u"timesheet"_s, QJsonArray{late}}}, owner).status, 200);
        QCOMPARE(approvalOf(owner, signedMonth).value(u"total_hours"_s).toDouble(), signedHours);
    }

    // Each row spoils one value: an unknown status, an hour past 23 and a day February does not
    // have. Fixed dates will do, as none of these rows may be stored.
    void timesheetRefusesBadRowsWhole_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::newRow("status") << QJsonObject{{u"date"_s, u"2026-01-05"_s}, {u"status"_s, u"partying"_s}};
        QTest::newRow("time") << QJsonObject{{u"date"_s, u"2026-01-05"_s}, {u"check_in_1"_s, u"25:00"_s}};
        QTest::newRow("date") << QJsonObject{{u"date"_s, u"2026-02-30"_s}, {u"status"_s, u"sick"_s}};
    }
    void timesheetRefusesBadRowsWhole()
    {
        QFETCH(QJsonObject, row);
        const HoursMonth m = hoursMonthsBack(1);
        // The valid row goes first in the request, so a backend that wrote row by row would have
        // stored it before meeting the bad one.
        const QJsonObject good{{u"date"_s, m.day(20)}, {u"status"_s, u"sick"_s}};
        const BackendReply reply = post(kDana + u"/timesheet"_s, {{u"timesheet"_s, QJsonArray{good, row}}}, owner);
        QCOMPARE(reply.status, 400);
        // Nothing of the request was written.
        const QJsonArray rows = get(kDana + u"/timesheet"_s + m.query(), owner).json().value(u"timesheet"_s).toArray();
        // Index 19 is the 20th, the day of the valid row, which has to be as unmarked as before.
        QCOMPARE(rows.at(19).toObject().value(u"status"_s).toString(), u"unmarked"_s);
    }
};

// Keep the .moc include that follows: the Q_OBJECT class lives in this .cpp, and without it
// linking fails.
NUVELA_TEST_GUILESS_MAIN(TstWorkHoursRoutes)
#include "tst_work_hours_routes.moc"
