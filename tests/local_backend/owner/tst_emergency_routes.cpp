// The emergency routes over HTTP: the message to everyone and the record of
// the emergency sheet, and the alarm, open to exactly the managers of a
// daycare (owner, a staff member with the manager flag, a manager tablet,
// an administrator acting for it), stored per daycare with the backend's
// clock.

#include "local_backend/seed_helpers.h"
#include "support/test_main.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <utility>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::LocalBackend;
using nuvela::test::tabletToken;

namespace {

// The seed with a manager tablet beside the daycare's all-classes one.
QString seedWithManagerTablet(const QTemporaryDir &dir)
{
    // An empty string stands for failure, whether the seed could not be copied or tablets.json
    // could not be opened for reading or writing. initTestCase checks for it before it starts a
    // backend.
    if (!nuvela::test::copyBackendSeed(dir.path()))
        return {};
    QFile file(dir.filePath(u"tablets.json"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The file holds one JSON array of tablets. Its first entry serves as the template, so the
    // array must not be empty, and the new tablet keeps each field that is not overwritten below.
    QJsonArray tablets = QJsonDocument::fromJson(file.readAll()).array();
    // The same QFile is opened again below for writing, and open() fails on a file that is still
    // open.
    file.close();
    QJsonObject manager = tablets.first().toObject();
    // insert() replaces the value the copied entry already had. The id has to differ from the
    // template's, and the device key is the one initTestCase later uses to get the "manager
    // tablet" token.
    manager.insert(u"id"_s, 2);
    manager.insert(u"device_key"_s, u"DEMO-MGR-0001"_s);
    manager.insert(u"device_name"_s, u"טאבלט המשרד"_s);
    manager.insert(u"tablet_type"_s, u"manager"_s);
    tablets.append(manager);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    // The QFile destructor flushes and closes the file on return, so the caller gets the path of a
    // directory whose tablets.json is written out.
    file.write(QJsonDocument(tablets).toJson());
    return dir.path();
}

} // namespace

// One backend serves all the tests here, and Qt Test runs the slots in the order they are
// declared, so rows stored by one test are still there for the next. For that reason the tests
// compare counts taken before and after a request, not fixed totals. The HTTP replies show what a
// caller sees, while stored() reads the database itself to show what was kept. The order matters
// once more: rowsCarryTheBackendsClock moves the clock on, and the tests from there on sign in
// again.
class TestEmergencyRoutes : public QObject {
    Q_OBJECT

    QTemporaryDir seed;
    // Created in initTestCase, because its options need the finished seed directory. It is
    // declared after the seed, so it is destroyed first, before the temporary directory is
    // removed.
    std::unique_ptr<LocalBackend> backend;
    // Tokens by caller name, the same names that the "who" column of the data rows uses. They
    // serve only until the clock is moved on a day.
    QHash<QString, QString> tokens;

    // The stored rows of one collection for the demo daycare.
    QList<QJsonObject> stored(const QString &collection) const
    {
        // The rows come oldest first by id, so last() is the newest one, which the tests rely on
        // after a request. If the database cannot be opened the list is empty, just as it is for a
        // collection without rows.
        QList<QJsonObject> rows;
        {
            // The inner block ends the life of the query and the connection handle before
            // removeDatabase() runs. Qt warns about a connection that is still in use, and queries
            // on it stop working. The fixed connection name means that two calls must not overlap.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"emergency"_s);
            db.setDatabaseName(backend->dataFile());
            if (db.open()) {
                QSqlQuery query(db);
                // The daycare is fixed at 1, so a row filed under another daycare does not count,
                // and a test that expects one more row here fails.
                query.prepare(u"SELECT doc FROM documents WHERE collection = ? AND daycare_id = 1 ORDER BY id"_s);
                query.addBindValue(collection);
                query.exec();
                // Each document is stored as JSON text. Text that does not parse to an object
                // gives an empty object, which still counts as a row.
                while (query.next())
                    rows.append(QJsonDocument::fromJson(query.value(0).toString().toUtf8()).object());
            }
            db.close();
        }
        // This frees the name, so the next call can register the connection again.
        QSqlDatabase::removeDatabase(u"emergency"_s);
        return rows;
    }

private Q_SLOTS:
    void initTestCase()
    {
        LocalBackend::Options options = nuvela::test::demoBackendOptions();
        options.seedDir = seedWithManagerTablet(seed);
        QVERIFY(!options.seedDir.isEmpty());
        backend = std::make_unique<LocalBackend>(options);
        QVERIFY2(backend->isRunning(), qPrintable(backend->errorString()));
        // A failed sign-in has no token and ends up as an empty string in the table. The loop at
        // the end of this function finds it.
        tokens.insert(u"owner"_s, backend->signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString());
        tokens.insert(u"manager"_s, backend->signIn(u"0502345678"_s, u"employee"_s).value(u"token"_s).toString());
        tokens.insert(u"staff"_s, backend->signIn(u"0503456789"_s, u"employee"_s).value(u"token"_s).toString());
        tokens.insert(u"parent"_s, backend->signIn(u"0541000002"_s, u"parent"_s).value(u"token"_s).toString());
        tokens.insert(u"class tablet"_s, tabletToken(*backend, u"DEMO-TABL-0001"_s));
        tokens.insert(u"manager tablet"_s, tabletToken(*backend, u"DEMO-MGR-0001"_s));
        // The administrator needs two steps: sign in, then take on daycare 1 with the
        // acknowledgement set. The same token is used afterwards, so acting for the daycare
        // belongs to the session and brings no new token.
        const QString admin = backend->signIn(u"0509876543"_s, u"support_admin"_s).value(u"token"_s).toString();
        QCOMPARE(backend
                     ->send("POST", u"/admin/support/assume-daycare"_s,
                            QJsonObject{{u"daycare_id"_s, 1}, {u"gdpr_ack"_s, true}}, admin)
                     .status,
                 200);
        tokens.insert(u"acting admin"_s, admin);
        // Checked here by name, because an empty token would otherwise only show later as a wrong
        // status in some test.
        for (auto it = tokens.cbegin(); it != tokens.cend(); ++it)
            QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
    }

    void onlyTheManagersMayRaise_data()
    {
        // "who" must be a key of tokens, since a name that is not there silently gives an empty
        // token. "status" is the answer expected from all three emergency requests.
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("status");
        QTest::newRow("owner") << u"owner"_s << 200;
        QTest::newRow("manager staff member") << u"manager"_s << 200;
        QTest::newRow("manager tablet") << u"manager tablet"_s << 200;
        QTest::newRow("acting administrator") << u"acting admin"_s << 200;
        QTest::newRow("plain staff member") << u"staff"_s << 403;
        QTest::newRow("parent") << u"parent"_s << 403;
        QTest::newRow("all-classes tablet") << u"class tablet"_s << 403;
    }
    void onlyTheManagersMayRaise()
    {
        QFETCH(QString, who);
        QFETCH(int, status);
        const QString token = tokens.value(who);
        // Counted before the requests, because the earlier data rows have already stored theirs.
        const qsizetype broadcasts = stored(u"emergency_broadcasts"_s).size();
        const qsizetype incidents = stored(u"emergency_incidents"_s).size();
        // An empty object is enough for a broadcast: the location is optional, and the allowed
        // callers get 200 without it.
        QCOMPARE(backend->send("POST", u"/owner/emergency/broadcast"_s, QJsonObject(), token).status, status);
        QCOMPARE(backend
                     ->send("POST", u"/owner/emergency/incidents"_s,
                            QJsonObject{{u"type"_s, u"photo"_s},
                                        {u"description"_s, u"תמונת תיעוד חירום"_s},
                                        {u"severity"_s, u"high"_s}},
                            token)
                     .status,
                 status);
        // For the alarm only the answer is checked here. Its stored row is read in
        // rowsCarryTheBackendsClock.
        QCOMPARE(backend->send("POST", u"/panic"_s, QJsonObject(), token).status, status);
        // A refusal must also leave nothing behind. With 3 broadcasts stored, the owner's request
        // has to make it 4, while a parent's 403 has to leave it at 3.
        const qsizetype added = status == 200 ? 1 : 0;
        QCOMPARE(stored(u"emergency_broadcasts"_s).size(), broadcasts + added);
        QCOMPARE(stored(u"emergency_incidents"_s).size(), incidents + added);
    }

    // The message reaches its readers: the daycare's parents in their
    // messages, each staff member in theirs, with the location's link.
    void theBroadcastReachesParentsAndStaff()
    {
        // Reads a message list as the given caller and keeps the entries whose text under the key
        // contains the emergency phrase. A refused request has no "messages" and gives an empty
        // array, so it looks like an empty inbox.
        const auto emergencyOf = [this](const QString &who, const QString &path, const QString &key) {
            QJsonArray found;
            for (const QJsonValue &message :
                 backend->send("GET", path, {}, tokens.value(who)).json().value(u"messages"_s).toArray())
                if (message[key].toString().contains(u"הודעת חירום"_s))
                    found.append(message);
            return found;
        };
        // The counts start above zero when onlyTheManagersMayRaise has run, as its four allowed
        // callers each sent a broadcast. Only the difference says anything about this test.
        const qsizetype parentBefore = emergencyOf(u"parent"_s, u"/messages"_s, u"subject"_s).size();
        const qsizetype staffBefore = emergencyOf(u"staff"_s, u"/employee/messages"_s, u"subject"_s).size();
        const QString link = u"https://maps.nuvela.example/?q=32.08,34.78"_s;
        QCOMPARE(backend
                     ->send("POST", u"/owner/emergency/broadcast"_s, QJsonObject{{u"location"_s, link}},
                            tokens.value(u"owner"_s))
                     .status,
                 200);
        // Two broadcasts of the same second are in either order: look for the one with the link.
        const auto holdsLink = [&link](const QJsonArray &messages, const QString &key) {
            for (const QJsonValue &message : messages)
                if (message[key].toString().contains(link))
                    return true;
            return false;
        };
        // Both lists have a "subject", but the text itself is under "body" for parents and under
        // "content" for staff, hence the key passed to holdsLink.
        const QJsonArray toParent = emergencyOf(u"parent"_s, u"/messages"_s, u"subject"_s);
        QCOMPARE(toParent.size(), parentBefore + 1);
        QVERIFY(holdsLink(toParent, u"body"_s));
        const QJsonArray toStaff = emergencyOf(u"staff"_s, u"/employee/messages"_s, u"subject"_s);
        QCOMPARE(toStaff.size(), staffBefore + 1);
        QVERIFY(holdsLink(toStaff, u"content"_s));
        // A manager who sends it does not get it back; the owner's message reaches the manager.
        const qsizetype managerBefore = emergencyOf(u"manager"_s, u"/employee/messages"_s, u"subject"_s).size();
        QCOMPARE(
            backend->send("POST", u"/owner/emergency/broadcast"_s, QJsonObject(), tokens.value(u"manager"_s)).status,
            200);
        QCOMPARE(emergencyOf(u"manager"_s, u"/employee/messages"_s, u"subject"_s).size(), managerBefore);
        // Two more than at the start: one from the owner and one from the manager. This shows that
        // the manager's message did go out, so the unchanged count above means the sender was left
        // out.
        QCOMPARE(emergencyOf(u"staff"_s, u"/employee/messages"_s, u"subject"_s).size(), staffBefore + 2);
    }

    // What is stored, stamped by the backend's clock (moved a day on here).
    void rowsCarryTheBackendsClock()
    {
        // 86400 seconds are one day. The backend's clock now differs from the machine's, so a row
        // stamped with the machine's time would carry today's date and fail below.
        QVERIFY(backend->advanceClock(86400));
        // Yesterday's session has run out by now: a new one.
        const QString owner = backend->signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString();
        const QString link = u"https://maps.nuvela.example/?q=32.08,34.78"_s;
        BackendReply reply =
            backend->send("POST", u"/owner/emergency/broadcast"_s, QJsonObject{{u"location"_s, link}}, owner);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"success"_s), QJsonValue(true));
        reply = backend->send("POST", u"/owner/emergency/incidents"_s,
                              QJsonObject{{u"type"_s, u"location"_s},
                                          {u"description"_s, u"שליחת מיקום למנהלים (פוש+מייל)"_s},
                                          {u"severity"_s, u"high"_s},
                                          {u"location_lat"_s, 32.08},
                                          {u"location_lng"_s, 34.78},
                                          {u"location_url"_s, link}},
                              owner);
        QCOMPARE(reply.status, 200);
        QCOMPARE(backend->send("POST", u"/panic"_s, QJsonObject(), owner).status, 200);
        // The expected day comes from the machine's own date plus the one day the backend was
        // moved on. Only the date part is compared, as the exact second is not known.
        const QString tomorrow = QDate::currentDate().addDays(1).toString(u"yyyy-MM-dd"_s);
        // The newest row is the one this test has just sent, as stored() sorts by id.
        const QJsonObject broadcast = stored(u"emergency_broadcasts"_s).last();
        QCOMPARE(broadcast.value(u"location"_s).toString(), link);
        const QJsonObject incident = stored(u"emergency_incidents"_s).last();
        QCOMPARE(incident.value(u"type"_s).toString(), u"location"_s);
        // QCOMPARE compares doubles with a small tolerance, so the coordinate need not survive the
        // JSON round trip bit for bit.
        QCOMPARE(incident.value(u"location_lat"_s).toDouble(), 32.08);
        QCOMPARE(incident.value(u"location_url"_s).toString(), link);
        // The alarm is sent with an empty body, so its time cannot come from the sender. Its row
        // is in a collection of its own, emergency_alerts.
        for (const QJsonObject &row : {broadcast, incident, stored(u"emergency_alerts"_s).last()})
            QVERIFY2(row.value(u"created_at"_s).toString().startsWith(tomorrow),
                     qPrintable(row.value(u"created_at"_s).toString()));
        // A record without what it is about is refused.
        QCOMPARE(
            backend->send("POST", u"/owner/emergency/incidents"_s, QJsonObject{{u"type"_s, u"photo"_s}}, owner).status,
            400);
    }

    // The emergency texts are kept whole up to the 2,000 characters of every
    // stored text, a longer one is refused rather than cut, and a text field
    // takes no object.
    void textsAreCappedAndOfTheirKind()
    {
        // A new sign-in, because the clock has moved past the life of the tokens from
        // initTestCase.
        const QString owner = backend->signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString();
        const QString tooLong(3000, u'א');
        const qsizetype broadcasts = stored(u"emergency_broadcasts"_s).size();
        const qsizetype incidentsBefore = stored(u"emergency_incidents"_s).size();
        // Both routes must refuse with the same code. The incident has a valid type as well, so
        // the long description is the only reason left for the refusal.
        for (const auto &[path, body] :
             {std::pair{u"/owner/emergency/broadcast"_s, QJsonObject{{u"location"_s, tooLong}}},
              std::pair{u"/owner/emergency/incidents"_s,
                        QJsonObject{{u"type"_s, u"fire"_s}, {u"description"_s, tooLong}}}}) {
            const BackendReply refused = backend->send("POST", path, body, owner);
            QCOMPARE(refused.status, 400);
            QCOMPARE(refused.json().value(u"code"_s).toString(), u"text_too_long"_s);
        }
        // A refused text must not be stored in a shortened form either, so neither collection may
        // grow.
        QCOMPARE(stored(u"emergency_broadcasts"_s).size(), broadcasts);
        QCOMPARE(stored(u"emergency_incidents"_s).size(), incidentsBefore);
        // Exactly at the limit. The letter takes two bytes in UTF-8, so these 2000 characters are
        // 4000 bytes, and a limit counted in bytes would refuse them.
        const QString longText(2000, u'א');
        QCOMPARE(backend->send("POST", u"/owner/emergency/broadcast"_s, QJsonObject{{u"location"_s, longText}}, owner)
                     .status,
                 200);
        // The limit holds for each field by itself: three fields of 2000 characters, 6000 in all,
        // are accepted.
        QCOMPARE(
            backend
                ->send("POST", u"/owner/emergency/incidents"_s,
                       QJsonObject{{u"type"_s, longText}, {u"description"_s, longText}, {u"location_url"_s, longText}},
                       owner)
                .status,
            200);
        // A status of 200 would not reveal a cut text, so the stored length is compared too.
        QCOMPARE(stored(u"emergency_broadcasts"_s).last().value(u"location"_s).toString().size(), 2000);
        const QJsonObject incident = stored(u"emergency_incidents"_s).last();
        for (const QString &key : {u"type"_s, u"description"_s, u"location_url"_s})
            QCOMPARE(incident.value(key).toString().size(), 2000);

        // Counted anew, since the accepted incident above has added a row.
        const qsizetype incidents = stored(u"emergency_incidents"_s).size();
        // The description is present but is an object. That is refused with a code of its own,
        // different from the one for a text that is too long, and stores nothing.
        const BackendReply wrong =
            backend->send("POST", u"/owner/emergency/incidents"_s,
                          QJsonObject{{u"type"_s, u"fire"_s}, {u"description"_s, QJsonObject{{u"a"_s, 1}}}}, owner);
        QCOMPARE(wrong.status, 400);
        QCOMPARE(wrong.json().value(u"code"_s).toString(), u"rest_invalid_param"_s);
        QCOMPARE(stored(u"emergency_incidents"_s).size(), incidents);
        // An array in place of the location text is refused in the same way.
        QCOMPARE(
            backend->send("POST", u"/owner/emergency/broadcast"_s, QJsonObject{{u"location"_s, QJsonArray{1}}}, owner)
                .status,
            400);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestEmergencyRoutes)
#include "tst_emergency_routes.moc"
