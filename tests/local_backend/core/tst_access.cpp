// The checks every request passes: token, role and daycare; and input that
// looks like SQL, against the local backend over HTTP.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::kSeedOwnerPhone;
using nuvela::test::LocalBackend;

namespace {

// A file that cannot be opened and one that holds no JSON array both come back as an empty array,
// so the caller cannot tell them from an empty list.
QJsonArray readArray(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

bool writeArray(const QString &path, const QJsonArray &array)
{
    QFile file(path);
    // The file is replaced as a whole. An empty array still writes its brackets, so a count of 0
    // or -1 means the write failed.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(array).toJson()) > 0;
}

// The backend's seed plus a daycare with its own owner, class and tablet.
bool writeTwoDaycareSeed(const QString &dir)
{
    // The copy comes first, since the records below are appended to the copied files.
    if (!nuvela::test::copyBackendSeed(dir))
        return false;
    const QDir target(dir);

    // Reads the file, appends one record and writes it all back, so the records of the seed stay
    // in front of the new one.
    const auto add = [&target](const QString &file, const QJsonObject &doc) {
        QJsonArray docs = readArray(target.filePath(file));
        docs.append(doc);
        return writeArray(target.filePath(file), docs);
    };
    // The chain stops at the first write that fails. The number 9 serves as daycare, owner, class
    // and tablet id alike, so the tests can ask for class 9 or tablet 9 and know that the record
    // exists, only in the other daycare.
    return add(u"daycares.json"_s, {{u"id"_s, 9}, {u"daycare_id"_s, 9}, {u"name"_s, u"גן אחר"_s}})
        && add(u"owners.json"_s,
               {{u"id"_s, 9},
                {u"daycare_id"_s, 9},
                {u"display_name"_s, u"בעלים אחרת"_s},
                {u"phone"_s, u"0507777777"_s}})
        && add(u"classes.json"_s, {{u"id"_s, 9}, {u"daycare_id"_s, 9}, {u"name"_s, u"כיתה של גן אחר"_s}})
        && add(u"tablets.json"_s,
               {{u"id"_s, 9},
                {u"daycare_id"_s, 9},
                {u"device_key"_s, u"OTHERTABLET2"_s},
                {u"tablet_type"_s, u"all_classes"_s},
                {u"is_active"_s, 1}});
}

// Runs while the members of the test class are being initialised, where no QVERIFY can report a
// failure, so a failed seed is passed on as a directory that does not exist.
LocalBackend::Options twoDaycareBackend(const QString &seedDir)
{
    LocalBackend::Options options;
    options.seedDir = seedDir;
    if (!writeTwoDaycareSeed(seedDir))
        options.seedDir = seedDir + u"/missing"_s; // the backend then refuses to start, and initTestCase says so
    return options;
}

// Keeps the order of the reply, so a comparison with a list checks the order as well as the names.
// A record without a name gives an empty string.
QStringList names(const QJsonArray &docs)
{
    QStringList list;
    for (const QJsonValue &doc : docs)
        list.append(doc.toObject().value(u"name"_s).toString());
    return list;
}

} // namespace

// Both daycares live in one backend process, which init() resets before each test function and
// each data row. A test may therefore create or change records without tidying up, but must not
// count on what another test left.
class TestAccess : public QObject {
    Q_OBJECT

private:
    // Declared before the backend, since members are built in this order and destroyed in reverse:
    // the directory is there when the backend starts and goes only after it.
    QTemporaryDir seedDir;
    LocalBackend backend{twoDaycareBackend(seedDir.path())};
    QHash<QString, QString> tokens; // by who: "owner", "employee", "parent", "support_admin", "tablet"

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    void init()
    {
        // The reset comes before the sign-ins, so the tokens belong to the state the test runs on.
        QVERIFY(backend.reset());
        tokens = nuvela::test::signInEveryRole(backend);
        for (auto it = tokens.cbegin(); it != tokens.cend(); ++it)
            QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
    }

    // Each row is one request and the answer expected. An empty code marks a row that should
    // succeed, for which accessChecks() leaves out the checks on the error body.
    void accessChecks_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("who"); // a role, "none", or a literal Authorization header after "header:"
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // No header at all is told apart from a header that holds no usable token: the first is
        // no_token, the next three rows are invalid_token, even where nothing follows "Bearer ".
        QTest::newRow("no token") << "GET"_ba << u"/daycare"_s << u"none"_s << 401 << u"no_token"_s;
        QTest::newRow("unknown token") << "GET"_ba << u"/daycare"_s << u"header:Bearer abcdef"_s << 401
                                       << u"invalid_token"_s;
        QTest::newRow("other scheme") << "GET"_ba << u"/daycare"_s << u"header:Basic b3duZXI6cGFzcw=="_s << 401
                                      << u"invalid_token"_s;
        QTest::newRow("empty bearer") << "GET"_ba << u"/daycare"_s << u"header:Bearer "_s << 401 << u"invalid_token"_s;
        QTest::newRow("staff on owner route")
            << "GET"_ba << u"/owner/tablets"_s << u"employee"_s << 403 << u"rest_forbidden"_s;
        QTest::newRow("parent on owner route")
            << "POST"_ba << u"/owner/classes"_s << u"parent"_s << 403 << u"rest_forbidden"_s;
        QTest::newRow("tablet on owner route")
            << "GET"_ba << u"/owner/classes"_s << u"tablet"_s << 403 << u"rest_forbidden"_s;
        QTest::newRow("parent on tablet route")
            << "GET"_ba << u"/tablet/info"_s << u"parent"_s << 403 << u"rest_forbidden"_s;
        QTest::newRow("owner on support route")
            << "GET"_ba << u"/admin/support/assume-state"_s << u"owner"_s << 403 << u"rest_forbidden"_s;
        // The token is valid here. The 403 comes from the seed's support administrator acting for
        // no daycare, while /daycare needs one.
        QTest::newRow("support admin has no daycare")
            << "GET"_ba << u"/daycare"_s << u"support_admin"_s << 403 << u"rest_forbidden"_s;
        QTest::newRow("owner route for the owner") << "GET"_ba << u"/owner/tablets"_s << u"owner"_s << 200 << QString();
        QTest::newRow("no token needed") << "GET"_ba << u"/app/version"_s << u"none"_s << 200 << QString();
        QTest::newRow("unknown route") << "GET"_ba << u"/owner/nothing"_s << u"owner"_s << 404 << u"rest_no_route"_s;
        // The same 404 as with the owner's token in the row above: an unknown path is not answered
        // with 401 when the token is absent.
        QTest::newRow("unknown route, no token")
            << "GET"_ba << u"/owner/nothing"_s << u"none"_s << 404 << u"rest_no_route"_s;
        // The path exists for GET, yet another verb on it is answered as an unknown route, with
        // 404 and not 405.
        QTest::newRow("wrong verb") << "DELETE"_ba << u"/daycare"_s << u"owner"_s << 404 << u"rest_no_route"_s;
        QTest::newRow("outside the namespace")
            << "GET"_ba << u"/wp-json/other/v1/daycare"_s << u"owner"_s << 404 << u"rest_no_route"_s;
    }
    void accessChecks()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, who);
        QFETCH(int, status);
        QFETCH(QString, code);
        QList<QPair<QByteArray, QByteArray>> headers;
        // The prefix is 7 characters long, so "header:Basic abc" sends "Basic abc" as it stands.
        // Any other value but "none" is looked up among the tokens of init().
        if (who.startsWith(u"header:"_s))
            headers.append({"Authorization", who.mid(7).toUtf8()});
        else if (who != u"none"_s)
            headers.append({"Authorization", "Bearer " + tokens.value(who).toUtf8()});
        const BackendReply reply = backend.sendRaw(method, path, {}, headers);
        QCOMPARE(reply.status, status);
        // Only the start is compared, so a charset may follow. This holds for successes and errors
        // alike.
        QVERIFY(reply.header("content-type").startsWith("application/json"));
        // An error body has a code, a message that is not empty, and the HTTP status once more
        // under data.status.
        if (!code.isEmpty()) {
            const QJsonObject error = reply.json();
            QCOMPARE(error.value(u"code"_s).toString(), code);
            QVERIFY(!error.value(u"message"_s).toString().isEmpty());
            QCOMPARE(error.value(u"data"_s).toObject().value(u"status"_s).toInt(), status);
        }
    }

    void dataStaysInTheCallersDaycare()
    {
        const QString owner = tokens.value(u"owner"_s);
        BackendReply reply = backend.send("GET", u"/owner/classes"_s, {}, owner);
        // The list is compared in full, so the class of daycare 9 would show up as a fifth name.
        QCOMPARE(names(reply.json().value(u"classes"_s).toArray()),
                 (QStringList{u"כיתת החצבים"_s, u"כיתת הכלניות"_s, u"כיתת הדקלים"_s, u"כיתת השקדים"_s}));
        // Class 9 exists, so the 404 is about its daycare. The caller gets the status of a record
        // that is not there, for reading, changing and deleting.
        QCOMPARE(backend.send("GET", u"/owner/classes/9"_s, {}, owner).status, 404);
        QCOMPARE(backend.send("PUT", u"/owner/classes/9"_s, QJsonObject{{u"name"_s, u"נלקחה"_s}}, owner).status, 404);
        QCOMPARE(backend.send("DELETE", u"/owner/tablets/9"_s, {}, owner).status, 404);
        // Here the foreign class is named in the body and not in the path, so the answer is a 400
        // with its own code.
        reply = backend.send("POST", u"/owner/tablets"_s,
                             QJsonObject{{u"tablet_type"_s, u"class"_s}, {u"class_id"_s, 9}}, owner);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"invalid_class"_s);

        // A daycare named in the body is ignored: the new class is the caller's.
        reply = backend.send("POST", u"/owner/classes"_s,
                             QJsonObject{{u"name"_s, u"כיתה חדשה"_s}, {u"daycare_id"_s, 9}, {u"id"_s, 9}}, owner);
        QCOMPARE(reply.status, 201);
        QCOMPARE(reply.json().value(u"class"_s).toObject().value(u"daycare_id"_s).toInt(), 1);
        // The id in the body is ignored too; taking it would collide with the other daycare's
        // class 9.
        QVERIFY(reply.json().value(u"id"_s).toInt() != 9);

        // The second owner signs in with the phone number that writeTwoDaycareSeed() wrote.
        const QString other = backend.signIn(u"0507777777"_s, u"owner"_s).value(u"token"_s).toString();
        reply = backend.send("GET", u"/owner/classes"_s, {}, other);
        // One comparison shows three things: this owner sees no class of daycare 1, the refused
        // PUT above did not rename class 9, and the class created with daycare_id 9 did not land
        // here.
        QCOMPARE(names(reply.json().value(u"classes"_s).toArray()), QStringList{u"כיתה של גן אחר"_s});
        QCOMPARE(backend.send("GET", u"/daycare"_s, {}, other)
                     .json()
                     .value(u"daycare"_s)
                     .toObject()
                     .value(u"name"_s)
                     .toString(),
                 u"גן אחר"_s);
    }

    // Follows one tablet through creation, change and connection; the steps share its id and key,
    // so their order matters.
    void tabletRecords()
    {
        const QString owner = tokens.value(u"owner"_s);
        // The body also names a key and an inactive state, which the checks below expect to be
        // ignored.
        BackendReply reply = backend.send("POST", u"/owner/tablets"_s,
                                          QJsonObject{{u"tablet_type"_s, u"class"_s},
                                                      {u"class_id"_s, 2},
                                                      {u"device_name"_s, u"טאבלט הכלניות"_s},
                                                      {u"device_key"_s, u"CHOSEN000001"_s},
                                                      {u"is_active"_s, 0}},
                                          owner);
        QCOMPARE(reply.status, 201);
        const QString key = reply.json().value(u"device_key"_s).toString();
        QCOMPARE(key.size(), 12);
        // The key sent is 12 characters long as well, so the length alone would not show that the
        // backend made its own.
        QVERIFY(key != u"CHOSEN000001"_s);
        const QJsonObject created = reply.json().value(u"tablet"_s).toObject();
        // Only class_id 2 was sent; the backend adds the name of that class to its answer.
        QCOMPARE(created.value(u"class_name"_s).toString(), u"כיתת הכלניות"_s);
        QCOMPARE(created.value(u"is_active"_s).toInt(), 1);

        const int id = reply.json().value(u"id"_s).toInt();
        // Changes the type, clears the class and tries to replace the key. The device name is left
        // out on purpose: a field that is not sent must keep its value.
        reply = backend.send("PUT", u"/owner/tablets/%1"_s.arg(id),
                             QJsonObject{{u"tablet_type"_s, u"all_classes"_s},
                                         {u"class_id"_s, QJsonValue::Null},
                                         {u"device_key"_s, u"CHANGED00001"_s}},
                             owner);
        QCOMPARE(reply.status, 200);
        // The code is answered at creation only; the list shows its last characters.
        QCOMPARE(reply.json().value(u"tablet"_s).toObject().value(u"device_key"_s).toString(),
                 u"••••-••••-"_s + key.right(4));
        QCOMPARE(reply.json().value(u"tablet"_s).toObject().value(u"device_name"_s).toString(), u"טאבלט הכלניות"_s);
        reply = backend.send("PUT", u"/owner/tablets/%1"_s.arg(id), QJsonObject{{u"tablet_type"_s, u"kiosk"_s}}, owner);
        QCOMPARE(reply.status, 400);

        // The full key from creation still connects after both PUTs, and needs no token.
        reply = backend.send("POST", u"/tablet/connect"_s, QJsonObject{{u"device_key"_s, key}});
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"device_name"_s).toString(), u"טאבלט הכלניות"_s);
        QCOMPARE(backend.send("POST", u"/owner/classes"_s, QJsonObject{{u"name"_s, u"  "_s}}, owner).status, 400);
    }

    void sqlLookingInputIsHarmless()
    {
        const QString owner = tokens.value(u"owner"_s);
        const QString nasty = u"x'); DROP TABLE documents; --"_s;
        // In each body one field carries the SQL and the other an ordinary value, so the refusal
        // is due to that one field.
        const QList<QJsonObject> requests{
            {{u"phone"_s, u"0501234567' OR '1'='1"_s}, {u"user_type"_s, u"owner"_s}},
            {{u"phone"_s, kSeedOwnerPhone}, {u"user_type"_s, u"owner' OR 1=1 --"_s}},
            {{u"phone"_s, u"' OR 1=1; DELETE FROM tokens; --"_s}, {u"user_type"_s, u"owner"_s}},
        };
        for (const QJsonObject &body : requests) {
            const int status = backend.send("POST", u"/auth/request-otp"_s, body).status;
            // Either refusal will do, as malformed or as unknown. A 200 would mean that the
            // condition matched, a 500 that the statement broke.
            QVERIFY2(status == 400 || status == 404, qPrintable(QString::number(status)));
        }
        BackendReply reply =
            backend.send("POST", u"/auth/refresh"_s, QJsonObject{{u"refresh_token"_s, u"' OR '1'='1"_s}});
        QCOMPARE(reply.status, 401);
        reply = backend.sendRaw("GET", u"/daycare"_s, {}, {{"Authorization", "Bearer ' OR token_hash IS NOT NULL --"}});
        QCOMPARE(reply.status, 401);
        // Both paths begin with 1, so reading the id only up to the first character that is no
        // digit would ask for class 1. The whole segment has to be a number.
        QCOMPARE(backend.send("GET", u"/owner/classes/1%20OR%201=1"_s, {}, owner).status, 404);
        QCOMPARE(backend.send("GET", u"/owner/classes/1;DROP%20TABLE%20documents"_s, {}, owner).status, 404);

        // In a name the same kind of text is legitimate: it must be stored and read back
        // unchanged, neither refused nor altered.
        reply = backend.send("POST", u"/owner/classes"_s, QJsonObject{{u"name"_s, nasty}}, owner);
        QCOMPARE(reply.status, 201);
        const int id = reply.json().value(u"id"_s).toInt();
        reply = backend.send("GET", u"/owner/classes/%1"_s.arg(id), {}, owner);
        QCOMPARE(reply.json().value(u"class"_s).toObject().value(u"name"_s).toString(), nasty);

        // Everything is still in place: the classes, the tokens, sign-in.
        QCOMPARE(backend.send("GET", u"/owner/classes"_s, {}, owner).json().value(u"classes"_s).toArray().size(), 5);
        // This token dates from init(), so its row has outlived the request that tried to delete
        // from tokens.
        QCOMPARE(backend.send("GET", u"/daycare"_s, {}, tokens.value(u"parent"_s)).status, 200);
        QVERIFY(!backend.signIn(u"0504567890"_s, u"employee"_s).isEmpty());
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the moc output has to be included after
// it.
NUVELA_TEST_GUILESS_MAIN(TestAccess)
#include "tst_access.moc"
