// The staff side's children routes over HTTP: the parents' phones by the
// staff member's rights, absences reported ahead, the quick care log's
// journal entries and the gate list, each within the caller's daycare.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::byId;
using nuvela::test::DemoBackendFixture;

// Sends requests to the demo backend with staff, owner and parent tokens and compares the status,
// the reply body and what a later read returns. The fixture supplies the backend, the token store
// and owner(). Since init() puts the seed back before each test function, the tests can change
// absences, journal and gate list without depending on one another's order. The expectations name
// seed ids directly: children 1, 3, 4 and 5 are within reach of dana(), child 14 belongs to the
// other daycare, so a change to the seed must be carried over here.
class TestStaffChildrenRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QString token(const QString &phone, const QString &role = u"employee"_s) { return tokens.token(phone, role); }
    // These three sign in under the same employee role, so any difference in their replies comes
    // from the staff record behind the phone: ronit() gets the parents' phones, dana() does not,
    // and hila() reaches child 14, which dana() cannot.
    QString dana() { return token(u"0503456789"_s); }
    QString ronit() { return token(u"0502345678"_s); }
    QString hila() { return token(u"0506789012"_s); }
    QString today() const { return QDate::currentDate().toString(Qt::ISODate); }

private Q_SLOTS:
    // A failure here makes QtTest skip the test functions, so a backend that did not start is
    // reported once, with its own error text.
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    void init()
    {
        // QtTest calls init() before each test function and again before each data row, so a row
        // never sees what the row before it stored.
        QVERIFY(backend.reset());
        tokens.clear(); // a reset ends every session
    }

    void parentsPhonesFollowTheStaffMembersRights()
    {
        // The same list is fetched with three tokens, and only the token differs, so the presence
        // of phones is decided by the caller's rights alone.
        const QJsonArray forDana =
            backend.send("GET", u"/children"_s, {}, dana()).json().value(u"children"_s).toArray();
        // Looked up by id, so the check does not depend on the order of the list.
        const QJsonObject noa = byId(forDana, 1);
        QCOMPARE(noa.value(u"father_name"_s).toString(), u"יעל ביטון"_s);
        // The keys must be missing altogether from each child; a key present with an empty or null
        // value would fail too. The key is printed on failure to show which field leaked through.
        for (const QJsonValue &child : forDana) {
            for (const QString &key : {u"father_phone"_s, u"mother_phone"_s, u"parent_phone"_s})
                QVERIFY2(!child.toObject().contains(key), qPrintable(key));
        }
        const QJsonArray forRonit =
            backend.send("GET", u"/children"_s, {}, ronit()).json().value(u"children"_s).toArray();
        QCOMPARE(byId(forRonit, 1).value(u"father_phone"_s).toString(), u"0541000001"_s);
        // The field arrives as a real JSON array despite its name, and the comparison covers the
        // order as well: milk first, then eggs.
        QCOMPARE(byId(forRonit, 5).value(u"allergies_json"_s).toArray(), (QJsonArray{u"milk"_s, u"eggs"_s}));
        QVERIFY(!byId(forRonit, 3).value(u"vacation_until"_s).toString().isEmpty());
        const QJsonArray forOwner =
            backend.send("GET", u"/children"_s, {}, owner()).json().value(u"children"_s).toArray();
        QCOMPARE(byId(forOwner, 1).value(u"father_phone"_s).toString(), u"0541000001"_s);
        // The classes carry their children's count.
        const QJsonArray classes = backend.send("GET", u"/classes"_s, {}, dana()).json().value(u"classes"_s).toArray();
        // Relies on the class with six children being first in the reply.
        QCOMPARE(classes.at(0).toObject().value(u"children_count"_s).toInt(), 6);
    }

    void anAbsenceBecomesTheChildsDay()
    {
        // Hands back just the status, because what was stored is read through the attendance route
        // further down.
        const auto report = [this](const QJsonObject &body, const QString &by) {
            return backend.send("POST", u"/attendance/report-absence"_s, body, by).status;
        };
        QCOMPARE(report({{u"child_id"_s, 3}, {u"status"_s, u"late"_s}, {u"date"_s, today()}}, dana()), 200);
        // No date is sent here, yet the row is found under today's date below: a report without a
        // date counts for today.
        QCOMPARE(report({{u"child_id"_s, 4}, {u"status"_s, u"not_coming"_s}}, owner()), 200);
        const QJsonArray rows =
            backend.send("GET", u"/attendance?date="_s + today(), {}, dana()).json().value(u"attendance"_s).toArray();
        // Each matching row becomes a text such as "3:late", so id and status are compared
        // together. Comparing the full list also shows that neither child got a second row.
        QStringList statuses;
        for (const QJsonValue &row : rows) {
            const qint64 id = row.toObject().value(u"person_id"_s).toInteger();
            // The type has to be checked along with the id, because staff members and children are
            // numbered separately and a staff row may also carry the id 3.
            if (row.toObject().value(u"person_type"_s) == u"child"_s && (id == 3 || id == 4))
                statuses.append(QString::number(id) + u":"_s + row.toObject().value(u"status"_s).toString());
        }
        // Sorted so that the order in which the route returns the rows has no effect.
        statuses.sort();
        QCOMPARE(statuses, (QStringList{u"3:late"_s, u"4:not_coming"_s}));

        // An arrival is not an absence, so this route refuses the status although the child and
        // the caller are valid.
        QCOMPARE(report({{u"child_id"_s, 3}, {u"status"_s, u"arrived"_s}}, dana()), 400);
        // The status is a valid one this time, so the 400 is due to the date, 31 days in the past.
        QCOMPARE(report({{u"child_id"_s, 3},
                         {u"status"_s, u"sick"_s},
                         {u"date"_s, QDate::currentDate().addDays(-31).toString(Qt::ISODate)}},
                        dana()),
                 400);
        // A child of daycare 2 with a daycare-1 token, and a parent.
        QCOMPARE(report({{u"child_id"_s, 14}, {u"status"_s, u"sick"_s}}, dana()), 404);
        // Refused by role, even though child 1 is the one whose record carries this parent's
        // phone.
        QCOMPARE(report({{u"child_id"_s, 1}, {u"status"_s, u"sick"_s}}, token(u"0541000001"_s, u"parent"_s)), 403);
    }

    void journalEntriesStayInTheirDaycare()
    {
        // A complete entry for a child of the caller's own daycare sets the baseline: 201 and a
        // positive id.
        const auto reply = backend.send("POST", u"/journal"_s,
                                        QJsonObject{{u"child_id"_s, 1},
                                                    {u"entry_type"_s, u"drink"_s},
                                                    {u"drink_type"_s, u"water"_s},
                                                    {u"drink_amount"_s, u"half_cup"_s}},
                                        dana());
        QCOMPARE(reply.status, 201);
        QVERIFY(reply.json().value(u"entry_id"_s).toInteger() > 0);
        // This body is sent again unchanged with the other daycare's token and then accepted, so
        // the 404 stems from who is asking and not from the entry. The reply is the one for a
        // child that does not exist.
        QCOMPARE(
            backend.send("POST", u"/journal"_s, QJsonObject{{u"child_id"_s, 14}, {u"entry_type"_s, u"drink"_s}}, dana())
                .status,
            404);
        QCOMPARE(
            backend.send("POST", u"/journal"_s, QJsonObject{{u"child_id"_s, 14}, {u"entry_type"_s, u"drink"_s}}, hila())
                .status,
            201);
        // The child is within reach, so the refusal is for the entry type, which is not one of the
        // known kinds.
        QCOMPARE(
            backend
                .send("POST", u"/journal"_s, QJsonObject{{u"child_id"_s, 1}, {u"entry_type"_s, u"'; drop"_s}}, dana())
                .status,
            400);
    }

    // The audit's reproduction: the journal stored an object, a list, a
    // number or a flag where a text belongs. Each is refused and nothing is
    // stored; a long text is kept to its stored length.
    void journalFieldsAreOfTheirKind_data()
    {
        // Each row holds only the fields under test; the test function merges them into a body
        // that is otherwise complete, so the wrong kind is the one reason left for a refusal.
        QTest::addColumn<QJsonObject>("fields");
        QTest::newRow("an object for the content") << QJsonObject{{u"content"_s, QJsonObject{{u"a"_s, 1}}}};
        QTest::newRow("a list for the notes") << QJsonObject{{u"notes"_s, QJsonArray{u"x"_s}}};
        QTest::newRow("a number for the time") << QJsonObject{{u"entry_time"_s, 930}};
        QTest::newRow("a flag for the content") << QJsonObject{{u"content"_s, true}};
        // The drink fields are checked for their kind even though the entry sent is a note.
        QTest::newRow("an object for another field") << QJsonObject{{u"drink_type"_s, QJsonObject{{u"a"_s, 1}}}};
        QTest::newRow("a list for another field") << QJsonObject{{u"drink_amount"_s, QJsonArray{1, 2}}};
    }
    void journalFieldsAreOfTheirKind()
    {
        QFETCH(QJsonObject, fields);
        const QString parent = token(u"0541000001"_s, u"parent"_s);
        // Reads today's entries of child 1 through the parent's route, so the count shows what a
        // parent would see and not just what the staff reply claims.
        const auto entries = [&] {
            return backend.send("GET", u"/journal?child_id=1&date="_s + today(), {}, parent)
                .json()
                .value(u"entries"_s)
                .toArray();
        };
        // Counted first because the comparison is relative: the test does not need to know how
        // many entries the seed has for today.
        const qsizetype before = entries().size();
        QJsonObject body{{u"child_id"_s, 1}, {u"entry_type"_s, u"note"_s}};
        for (auto it = fields.begin(); it != fields.end(); ++it)
            body.insert(it.key(), it.value());
        const BackendReply refused = backend.send("POST", u"/journal"_s, body, dana());
        QCOMPARE(refused.status, 400);
        QCOMPARE(refused.json().value(u"code"_s).toString(), u"rest_invalid_param"_s);
        // The message opens with the Hebrew for "the field"; only this start is compared, as the
        // rest differs with the field.
        QVERIFY(refused.json().value(u"message"_s).toString().startsWith(u"השדה "_s));
        QCOMPARE(entries().size(), before);

        // Past 2000 characters a text is refused, not cut; up to them it is kept whole.
        const auto withContent = [](const QString &content) {
            // Captures nothing and varies only the content, so length alone separates the refused
            // entry from the accepted one.
            return QJsonObject{{u"child_id"_s, 1}, {u"entry_type"_s, u"note"_s}, {u"content"_s, content}};
        };
        const BackendReply tooLong = backend.send("POST", u"/journal"_s, withContent(QString(3000, u'א')), dana());
        QCOMPARE(tooLong.status, 400);
        QCOMPARE(tooLong.json().value(u"code"_s).toString(), u"text_too_long"_s);
        QCOMPARE(entries().size(), before);
        // The letter takes two bytes in UTF-8, so 2000 of them are 4000 bytes; that they are
        // accepted shows the limit counts characters and not bytes.
        QCOMPARE(backend.send("POST", u"/journal"_s, withContent(QString(2000, u'א')), dana()).status, 201);
        const QJsonArray after = entries();
        QCOMPARE(after.size(), before + 1);
        bool whole = false;
        // Searches the whole list instead of taking the last entry, so the order of the entries
        // does not matter. A shortened text would leave the flag false.
        for (const QJsonValue &entry : after)
            whole = whole || entry[u"content"_s].toString().size() == 2000;
        QVERIFY(whole);
    }

    void theGateListAndItsTwoActions()
    {
        // Fetches the list anew on each call, so every check below sees the state after the latest
        // action.
        const auto list = [this](const QString &by) {
            return backend.send("GET", u"/employee/waiting-at-gate"_s, {}, by).json().value(u"children"_s).toArray();
        };
        // The seed has one child waiting in this daycare, child 5, and the staff member and the
        // owner both see it.
        QCOMPARE(list(dana()).size(), 1);
        QCOMPARE(list(dana()).at(0).toObject().value(u"child_id"_s).toInteger(), 5);
        QCOMPARE(list(owner()).size(), 1);
        // Across daycares: 404, and nothing changes.
        QCOMPARE(backend.send("POST", u"/employee/children/14/acknowledge-on-the-way"_s, {}, dana()).status, 404);
        QCOMPARE(backend.send("POST", u"/employee/children/14/mark-received"_s, {}, owner()).status, 404);
        // Read with the other daycare's own token, since the refused callers could not see this
        // child in their lists.
        QCOMPARE(list(hila()).at(0).toObject().value(u"status"_s).toString(), u"waiting_at_gate"_s);

        QCOMPARE(backend.send("POST", u"/employee/children/5/acknowledge-on-the-way"_s, {}, dana()).status, 200);
        // The first one on the way keeps the child.
        QCOMPARE(backend.send("POST", u"/employee/children/5/acknowledge-on-the-way"_s, {}, ronit()).status, 200);
        // Acknowledging changes the entry but leaves it on the list; it goes only once the child
        // is marked received. The name must still be the first caller's, although the second call
        // also got 200.
        const QJsonObject entry = list(owner()).at(0).toObject();
        QCOMPARE(entry.value(u"status"_s).toString(), u"being_received"_s);
        QCOMPARE(entry.value(u"acknowledged_by_name"_s).toString(), u"דנה אברהם"_s);
        // The owner may finish what a staff member acknowledged, and the list then empties for the
        // staff as well.
        QCOMPARE(backend.send("POST", u"/employee/children/5/mark-received"_s, {}, owner()).status, 200);
        QVERIFY(list(dana()).isEmpty());
        // A second "received" finds nobody waiting.
        QCOMPARE(backend.send("POST", u"/employee/children/5/mark-received"_s, {}, dana()).status, 404);
        QCOMPARE(backend.send("GET", u"/employee/waiting-at-gate"_s, {}, token(u"0541000001"_s, u"parent"_s)).status,
                 403);
    }
};

// The guiless variant needs no display. The moc output is included after it because the Q_OBJECT
// class is declared in this source file and not in a header.
NUVELA_TEST_GUILESS_MAIN(TestStaffChildrenRoutes)
#include "tst_staff_children_routes.moc"
