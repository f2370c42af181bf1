// The daycare's door codes at the local backend: the codes printed at
// start mark the staff member who scans them; a wrong signature waits for
// a manager as a pending mark; a parent of several children is asked which
// one; the QR secret is never served; a door mark is always for today.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::LocalBackend;

// Plays the part of a phone at the daycare's door: it reads the codes the demo backend printed,
// posts them as marks and looks up what was recorded. doorCode() finds the printed JSON, markOf()
// turns it into a request body and qrMark() sends it, so a test can alter a single field in
// between. Accepted marks are read back over HTTP with todayRow(), while waiting ones are read
// from the backend's SQLite file with pendingMarks(). The backend is reset before each test, so a
// mark made in one is not there in the next.
class TstQrMarkRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalBackend> backend;

    // Gives an empty token when the sign-in fails, without stopping the test.
    QString tokenOf(const QString &phone, const QString &role)
    {
        return backend->signIn(phone, role).value(u"token"_s).toString();
    }
    // The door code the backend printed for daycare `id` and `direction`.
    QJsonObject doorCode(int id, const QString &direction)
    {
        // The whole line must match, and the part in braces is captured as JSON. With no such line
        // the result is an empty object, so a daycare without a printed code shows as isEmpty().
        const QRegularExpression line(u"^\\[qr\\] daycare %1 %2: (\\{.*\\})$"_s.arg(id).arg(direction),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = line.match(backend->consoleOutput());
        return match.hasMatch() ? QJsonDocument::fromJson(match.captured(1).toUtf8()).object() : QJsonObject();
    }
    QJsonObject markOf(const QJsonObject &code)
    {
        // The code carries the daycare's number as text while the body wants an integer, hence the
        // conversion; a missing number becomes 0. The other two values are passed on unchanged.
        return {{u"daycare_id"_s, code.value(u"d"_s).toString().toInt()},
                {u"direction"_s, code.value(u"a"_s)},
                {u"signature"_s, code.value(u"s"_s)}};
    }
    BackendReply qrMark(const QJsonObject &body, const QString &token)
    {
        return backend->send("POST", u"/attendance/qr-mark"_s, body, token);
    }
    // Today's row of one person, or empty.
    QJsonObject todayRow(const QString &token, const QString &type, qint64 id)
    {
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // Only rows the given token may see come back, so an empty result can also mean that the
        // caller has no view of that person.
        const BackendReply reply = backend->send("GET", u"/attendance?date="_s + today, {}, token);
        for (const QJsonValue &row : reply.json().value(u"attendance"_s).toArray()) {
            const QJsonObject o = row.toObject();
            // The id alone is not enough: children and staff are told apart by person_type, and
            // the tests use small ids for both.
            if (o.value(u"person_type"_s).toString() == type && o.value(u"person_id"_s).toInteger() == id)
                return o;
        }
        return {};
    }
    QList<QJsonObject> pendingMarks()
    {
        QList<QJsonObject> rows;
        {
            // The connection and its query live in this inner block so that both are gone before
            // removeDatabase() runs. Qt warns about a connection still in use if either outlives
            // the call.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"pending"_s);
            db.setDatabaseName(backend->dataFile());
            // A file that cannot be opened gives an empty list, the same as one with no waiting
            // marks.
            if (db.open()) {
                QSqlQuery query(db);
                // Sorting by id puts the newest mark at the end, which lets a test take last() as
                // the one it just made.
                query.exec(u"SELECT doc FROM documents WHERE collection = 'pending_attendance' ORDER BY id"_s);
                while (query.next())
                    rows.append(QJsonDocument::fromJson(query.value(0).toString().toUtf8()).object());
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(u"pending"_s);
        return rows;
    }

private Q_SLOTS:
    void initTestCase()
    {
        backend = std::make_unique<LocalBackend>(nuvela::test::demoBackendOptions());
        QVERIFY2(backend->isRunning(), qPrintable(backend->errorString()));
    }
    void init() { QVERIFY(backend->reset()); }
    void cleanupTestCase() { backend.reset(); }

    void printedCodesMarkTheStaffMember()
    {
        const QString dana = tokenOf(u"0503456789"_s, u"employee"_s);
        const QJsonObject in = doorCode(1, u"in"_s);
        const QJsonObject out = doorCode(1, u"out"_s);
        QCOMPARE(in.value(u"v"_s).toString(), u"1"_s);
        QVERIFY(!doorCode(2, u"in"_s).isEmpty());
        // Both codes are for the same direction, so the signatures differ because of the daycare.
        QVERIFY(in.value(u"s"_s) != doorCode(2, u"in"_s).value(u"s"_s));

        BackendReply reply = qrMark(markOf(in), dana);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"direction"_s).toString(), u"in"_s);
        // An accepted mark has no "pending" key at all; false would not pass either.
        QVERIFY(!reply.json().contains(u"pending"_s));
        QCOMPARE(todayRow(dana, u"employee"_s, 2).value(u"status"_s).toString(), u"arrived"_s);
        // The code for leaving changes the status of the same row from arrived to left, which the
        // dated mark further down relies on.
        reply = qrMark(markOf(out), dana);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"direction"_s).toString(), u"out"_s);
        QCOMPARE(todayRow(dana, u"employee"_s, 2).value(u"status"_s).toString(), u"left"_s);
        // The code of the other daycare is refused before anything else.
        QCOMPARE(qrMark(markOf(doorCode(2, u"in"_s)), dana).json().value(u"code"_s).toString(), u"wrong_daycare"_s);
        // The day is always today, whatever the body says.
        QJsonObject dated = markOf(in);
        dated.insert(u"date"_s, QDate::currentDate().addDays(-3).toString(Qt::ISODate));
        // The body asks for three days ago. Today's row stood at left after the previous mark, so
        // finding it at arrived again shows that the scan was written to today.
        QCOMPARE(qrMark(dated, dana).status, 200);
        QCOMPARE(todayRow(dana, u"employee"_s, 2).value(u"status"_s).toString(), u"arrived"_s);
    }

    // A member the owner put on the verified route gets no arrival by the
    // door code either: the same refusal as the clock's own route.
    void theDoorCodeKeepsTheClocksRules()
    {
        const QString noa = tokenOf(u"0507000008"_s, u"employee"_s);
        // The clock's own route is called first, so the refusal of the door code can be compared
        // with it.
        QCOMPARE(backend->send("POST", u"/employee/clock-in"_s, QJsonObject{}, noa).json().value(u"code"_s).toString(),
                 u"hardened_required"_s);
        const BackendReply reply = qrMark(markOf(doorCode(1, u"in"_s)), noa);
        QCOMPARE(reply.status, 403);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"hardened_required"_s);
        // Looked up with the owner's token: the refused scan must not have left a row for person
        // 8.
        QVERIFY(todayRow(tokenOf(u"0501234567"_s, u"owner"_s), u"employee"_s, 8).isEmpty());
    }

    void wrongSignatureWaitsForAManager()
    {
        const QString dana = tokenOf(u"0503456789"_s, u"employee"_s);
        QJsonObject forged = markOf(doorCode(1, u"in"_s));
        // Daycare and direction stay correct, so the signature is the only thing wrong with this
        // mark.
        forged.insert(u"signature"_s, u"x"_s);
        // The seed holds marks waiting already; the new one comes last.
        const qsizetype seeded = pendingMarks().size();
        const BackendReply reply = qrMark(forged, dana);
        // The scan is not refused: the reply is 200, and only its "pending" flag tells that a
        // manager has still to decide.
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"pending"_s), QJsonValue(true));
        QCOMPARE(reply.json().value(u"direction"_s).toString(), u"in"_s);
        QVERIFY(todayRow(dana, u"employee"_s, 2).isEmpty()); // nothing recorded yet
        const QList<QJsonObject> pending = pendingMarks();
        // Exactly one mark more than before, so a single scan is not queued twice.
        QCOMPARE(pending.size(), seeded + 1);
        QCOMPARE(pending.last().value(u"pending_reason"_s).toString(), u"qr_signature_invalid"_s);
        QCOMPARE(pending.last().value(u"person_type"_s).toString(), u"employee"_s);
        QCOMPARE(pending.last().value(u"person_id"_s).toInteger(), 2);
        QCOMPARE(pending.last().value(u"person_name"_s).toString(), u"דנה אברהם"_s);
        QCOMPARE(pending.last().value(u"attendance_date"_s).toString(), QDate::currentDate().toString(Qt::ISODate));
        // A scan for arriving fills check_in_1, so the time of the scan is kept while the mark
        // waits.
        QVERIFY(!pending.last().value(u"check_in_1"_s).toString().isEmpty());
    }

    // רונן גולן has two children, אורית one.
    void parentsChild()
    {
        const QString ronen = tokenOf(u"0541000003"_s, u"parent"_s);
        const QJsonObject in = markOf(doorCode(1, u"in"_s));
        // The body names no child. With two to choose from the backend answers 409 and lists them
        // instead of picking one.
        BackendReply reply = qrMark(in, ronen);
        QCOMPARE(reply.status, 409);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"multiple_children"_s);
        const QJsonArray children = reply.json().value(u"data"_s).toObject().value(u"children"_s).toArray();
        QCOMPARE(children.size(), 2);
        for (const QJsonValue &child : children) {
            QVERIFY(child.toObject().value(u"id"_s).toInteger() > 0);
            QVERIFY(!child.toObject().value(u"first_name"_s).toString().isEmpty());
            // A last name has to be present but may be empty, while the first name must have text.
            // The ids of the parents are kept out of the list.
            QVERIFY(child.toObject().contains(u"last_name"_s));
            QVERIFY(!child.toObject().contains(u"parent_ids"_s));
        }
        const qint64 chosen = children.first().toObject().value(u"id"_s).toInteger();
        // Works on a copy, since the plain body is sent once more below for the parent with one
        // child.
        QJsonObject withChild = in;
        withChild.insert(u"person_type"_s, u"child"_s);
        withChild.insert(u"person_id"_s, chosen);
        QCOMPARE(qrMark(withChild, ronen).status, 200);
        QCOMPARE(todayRow(ronen, u"child"_s, chosen).value(u"status"_s).toString(), u"arrived"_s);
        // Someone else's child, or a staff member, is not theirs to mark.
        withChild.insert(u"person_id"_s, 1);
        QCOMPARE(qrMark(withChild, ronen).status, 403);
        // Changes the type as well, so the refusal is tried for a staff member and not only for a
        // child.
        withChild.insert(u"person_type"_s, u"employee"_s);
        withChild.insert(u"person_id"_s, 2);
        QCOMPARE(qrMark(withChild, ronen).status, 403);

        const QString orit = tokenOf(u"0541000002"_s, u"parent"_s);
        // The very body that gave 409 before is enough here: with one child there is nothing to
        // ask, and the arrival is recorded at once.
        reply = qrMark(in, orit);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"status"_s).toString(), u"arrived"_s);
    }

    void secretIsNeverServed()
    {
        const QString owner = tokenOf(u"0501234567"_s, u"owner"_s);
        const QString parent = tokenOf(u"0541000002"_s, u"parent"_s);
        // Searches the raw body for the key's name, so it would be found at any depth of the
        // document.
        QVERIFY(!backend->send("GET", u"/daycare"_s, {}, parent).body.contains("qr_secret"));
        QVERIFY(!backend->send("GET", u"/owner/settings"_s, {}, owner).body.contains("qr_secret"));
        // Makes sure the owner's reply really carries the daycare. An error reply would also lack
        // the secret, and the check above would pass for the wrong reason.
        QVERIFY(backend->send("GET", u"/owner/settings"_s, {}, owner).json().contains(u"name"_s));
    }
};

NUVELA_TEST_GUILESS_MAIN(TstQrMarkRoutes)
#include "tst_qr_mark_routes.moc"
