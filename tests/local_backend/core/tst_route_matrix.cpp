// Every route of the local backend against the table of who may call it,
// route_matrix.txt beside this file: the callers a line names get through to
// the route's handler, every other caller is refused for who they are (401
// without a token, else the line's status), and a route of the backend's
// table without a line fails the test, naming the line to add.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::LocalBackend;

namespace {

// Used for messages only, as the "path:line" prefix; readMatrix() builds the path it opens from
// the source directory.
const QString kMatrixFile = u"tests/local_backend/core/route_matrix.txt"_s;

// Every caller the lines may name, in the order they are tried.
const QStringList kCallers{u"none"_s,  u"owner"_s,  u"acting_admin"_s, u"admin"_s,        u"manager"_s,
                           u"staff"_s, u"parent"_s, u"tablet"_s,       u"class_tablet"_s, u"manager_tablet"_s};

// Shorthands for the CALLERS column. They are expanded while the table is read, so the tests only
// see the single callers of kCallers.
const QHash<QString, QStringList> &groups()
{
    // mid(1) drops "none", which therefore has to stay the first entry of kCallers. "public" keeps
    // it, and that is what marks a route as open without a token.
    static const QHash<QString, QStringList> table{
        {u"public"_s, kCallers},
        {u"anyone"_s, kCallers.mid(1)},
        {u"people"_s, {u"owner"_s, u"acting_admin"_s, u"admin"_s, u"manager"_s, u"staff"_s, u"parent"_s}},
        {u"owners"_s, {u"owner"_s, u"acting_admin"_s}},
        {u"admins"_s, {u"admin"_s, u"acting_admin"_s}},
        {u"employees"_s, {u"manager"_s, u"staff"_s}},
        {u"tablets"_s, {u"tablet"_s, u"class_tablet"_s, u"manager_tablet"_s}},
    };
    return table;
}

// One readable line of the table, with its groups already expanded into callers.
struct Line {
    int number = 0;
    QString method;
    QString pattern;
    QSet<QString> callers;
    // The status for callers who have a token but are not named. It does not apply to "none", for
    // whom callersAsTheLinesSay() expects 401.
    int denial = 403;
};

// The lines of the table; a line that cannot be read is an error.
QList<Line> readMatrix(QString *error)
{
    QFile file(QStringLiteral(NUVELA_TEST_SOURCE_DIR "/local_backend/core/route_matrix.txt"));
    // On failure the list is empty and the error is set. An empty table gives an empty list as
    // well, so callers must look at the error, not at the list.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"cannot read "_s + file.fileName();
        return {};
    }
    QList<Line> lines;
    int number = 0;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        // Counted before blank lines and comments are skipped, so the numbers in the messages
        // match those of an editor.
        ++number;
        // Keeps what stands before the first #: "GET /x owner # note" becomes "GET /x owner".
        const QString text = QString::fromUtf8(raw).section(u'#', 0, 0).trimmed();
        if (text.isEmpty())
            continue;
        // Blanks separate the columns, so the callers are joined by commas alone. "GET /x owner,
        // staff" has four words, and "staff" fails as the status.
        const QStringList words = text.split(QRegularExpression(u"\\s+"_s));
        // Three words are complete. With four, toInt() decides below; any other number of words
        // leaves this false.
        bool statusOk = words.size() == 3;
        // value() gives an empty string where a word is absent, so a short line gets as far as the
        // check below, while at() would go out of range.
        Line line{number, words.value(0), words.value(1), {}, 403};
        if (words.size() == 4)
            line.denial = words.at(3).toInt(&statusOk);
        if (!statusOk || (line.denial != 401 && line.denial != 403 && line.denial != 404)) {
            *error = u"%1:%2: a line is METHOD PATTERN CALLERS [401|403|404]"_s.arg(kMatrixFile).arg(number);
            return {};
        }
        // Only lines of three or four words get here, so at(2) exists. "owners,manager" gives
        // owner, acting_admin and manager; a caller named twice counts once, as the callers are a
        // set.
        for (const QString &name : words.at(2).split(u',', Qt::SkipEmptyParts)) {
            if (groups().contains(name)) {
                for (const QString &caller : groups().value(name))
                    line.callers.insert(caller);
            } else if (kCallers.contains(name)) {
                line.callers.insert(name);
            } else {
                *error = u"%1:%2: unknown caller %3"_s.arg(kMatrixFile).arg(number).arg(name);
                return {};
            }
        }
        lines.append(line);
    }
    return lines;
}

// The pattern with its placeholders filled: numbers of no record, so that a
// caller who gets through reaches the handler without changing anything.
QString samplePath(const QString &pattern)
{
    // The two patterns cannot take each other's placeholders, since the second allows no colon.
    // "/x/{id}/{key:text}" becomes "/x/999999/none".
    static const QRegularExpression textPlaceholder(u"\\{[A-Za-z_]+:text\\}"_s);
    static const QRegularExpression idPlaceholder(u"\\{[A-Za-z_]+\\}"_s);
    QString path = pattern;
    path.replace(textPlaceholder, u"none"_s);
    path.replace(idPlaceholder, u"999999"_s);
    return path;
}

// The backend's seed with a second support administrator, who acts for the
// first daycare while the seed's own acts for none.
bool writeSeed(const QString &dir)
{
    // Gives two support administrators to compare: the same role, with and without a daycare to
    // act for.
    if (!nuvela::test::copyBackendSeed(dir))
        return false;
    QFile file(QDir(dir).filePath(u"support_admins.json"_s));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonArray admins = QJsonDocument::fromJson(file.readAll()).array();
    // Closed first, because a QFile that is still open cannot be opened again for writing.
    file.close();
    // The daycare is 0 here; acting for daycare 1 begins in ensureSession(), which signs in with
    // this phone number. The two have to change together.
    admins.append(QJsonObject{{u"id"_s, 2},
                              {u"daycare_id"_s, 0},
                              {u"first_name"_s, u"טל"_s},
                              {u"last_name"_s, u"רון"_s},
                              {u"display_name"_s, u"טל רון (תמיכה)"_s},
                              {u"phone"_s, u"0509876501"_s},
                              {u"is_active"_s, 1}});
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(admins).toJson()) > 0;
}

// Starts from the demo options and replaces only the seed directory. A seed that could not be
// written becomes a directory that does not exist, which initTestCase() reports as a backend that
// is not running.
LocalBackend::Options matrixBackend(const QString &seedDir)
{
    LocalBackend::Options options = nuvela::test::demoBackendOptions();
    options.seedDir = writeSeed(seedDir) ? seedDir : seedDir + u"/missing"_s;
    return options;
}

// Refused for who the caller is: for want of a token, or for the role.
bool refusedForWho(const BackendReply &reply)
{
    const QJsonObject body = reply.json();
    // A 401 counts only with the code no_token, and any other status only with the reason "role".
    // So a plain 404 for record 999999 is no refusal of the caller, while a 404 with that reason
    // is one.
    return (reply.status == 401 && body.value(u"code"_s).toString() == u"no_token"_s)
        || body.value(u"data"_s).toObject().value(u"reason"_s).toString() == u"role"_s;
}

} // namespace

// The table is checked in three steps: it covers the backend's routes exactly, the backend behaves
// as each line says, and the tablets are given no owner route beyond the lists written here. The
// backend is not reset between tests, so sessions and changes carry over, and ensureSession()
// renews a session when it is needed.
class TestRouteMatrix : public QObject {
    Q_OBJECT

    QTemporaryDir seedDir;
    // Built after seedDir, whose path it needs, and destroyed before it.
    LocalBackend backend{matrixBackend(seedDir.path())};
    QHash<QString, QString> tokens; // by caller; "none" has none

    // A failed sign-in gives an empty string, which ensureSession() takes as failure.
    QString signIn(const QString &phone, const QString &role)
    {
        return backend.signIn(phone, role).value(u"token"_s).toString();
    }

    // The caller's token, signed in (again) when it no longer answers.
    bool ensureSession(const QString &caller)
    {
        if (caller == u"none")
            return true;
        // A reference into the hash, so the assignment below stores the new token. Nothing may be
        // inserted into tokens while it is in use.
        QString &token = tokens[caller];
        // Asks the backend whether the token still works, since a route tried earlier with it may
        // have ended the session.
        if (!token.isEmpty() && backend.send("GET", u"/app/session-refresh"_s, {}, token).status == 200) {
            // For the acting administrator a working token is not enough: the daycare must still
            // be assumed, or the caller would be the same as "admin". If it is not, a new sign-in
            // and a new assumption follow.
            if (caller != u"acting_admin"
                || backend.send("GET", u"/admin/support/assume-state"_s, {}, token)
                       .json()
                       .value(u"assume"_s)
                       .toObject()
                       .value(u"active"_s)
                       .toBool())
                return true;
        }
        // Phone number and role for each person. Both administrators sign in with the same role
        // and differ only in the phone number.
        static const QHash<QString, QPair<QString, QString>> people{
            {u"owner"_s, {u"0501234567"_s, u"owner"_s}},
            {u"acting_admin"_s, {u"0509876501"_s, u"support_admin"_s}},
            {u"admin"_s, {u"0509876543"_s, u"support_admin"_s}},
            {u"manager"_s, {u"0502345678"_s, u"employee"_s}},
            {u"staff"_s, {u"0503456789"_s, u"employee"_s}},
            {u"parent"_s, {u"0541000002"_s, u"parent"_s}},
        };
        // Tablets have no phone number to sign in with; they get their token for a device key.
        static const QHash<QString, QString> tablets{{u"tablet"_s, u"DEMO-TABL-0001"_s},
                                                     {u"class_tablet"_s, u"DEMO-CLAS-2000"_s},
                                                     {u"manager_tablet"_s, u"DEMO-MNGR-2001"_s}};
        token = tablets.contains(caller) ? nuvela::test::tabletToken(backend, tablets.value(caller))
                                         : signIn(people.value(caller).first, people.value(caller).second);
        // The empty token stays in the hash, so the next call tries to sign in again.
        if (token.isEmpty())
            return false;
        // A fresh session acts for no daycare yet, so the daycare is assumed here, and a refusal
        // counts as a failed sign-in.
        if (caller == u"acting_admin") {
            return backend
                       .send("POST", u"/admin/support/assume-daycare"_s,
                             QJsonObject{{u"daycare_id"_s, 1}, {u"gdpr_ack"_s, true}}, token)
                       .status
                == 200;
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(backend.isRunning(), qPrintable(backend.errorString()));
        // Signing everyone in at the start shows a wrong phone number or device key here, under
        // the caller's name, and not in the middle of the matrix.
        for (const QString &caller : kCallers)
            QVERIFY2(ensureSession(caller), qPrintable(u"cannot sign in as "_s + caller));
    }

    // Every route of the backend has exactly one line, and every line a route.
    void everyRouteHasALine()
    {
        QString error;
        const QList<Line> lines = readMatrix(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // From "METHOD PATTERN" to the line number. The backend's routes are given the same form
        // below, so the patterns have to agree letter for letter, placeholders included.
        QHash<QString, int> byRoute;
        QStringList problems;
        for (const Line &line : lines) {
            const QString key = line.method + u' ' + line.pattern;
            // The second line is reported and then replaces the first, so a later message about
            // this route gives the later number.
            if (byRoute.contains(key))
                problems.append(u"%1:%2: a second line for %3"_s.arg(kMatrixFile).arg(line.number).arg(key));
            byRoute.insert(key, line.number);
        }
        QSet<QString> served;
        for (const QJsonValue &value : backend.send("GET", u"/__test/routes"_s).json().value(u"routes"_s).toArray()) {
            const QJsonObject route = value.toObject();
            const QString key = route.value(u"method"_s).toString() + u' ' + route.value(u"pattern"_s).toString();
            served.insert(key);
            if (!byRoute.contains(key)) {
                // All three values go into one arg() call, so %1 is filled in both places and a
                // percent sign inside a value is not taken for a placeholder.
                problems.append(u"the route %1 has no line in %2: add `%1 <callers> [denial]` (callers as the "
                                "file's head lists them; the route's table says %3)"_s.arg(
                                    key, kMatrixFile, route.value(u"roles"_s).toVariant().toStringList().join(u',')));
            }
        }
        // Otherwise an empty answer would be reported as every line of the table being no route of
        // the backend.
        QVERIFY2(!served.isEmpty(), "the backend listed no routes");
        // The other direction: a line left behind after its route was removed or renamed.
        for (auto it = byRoute.cbegin(); it != byRoute.cend(); ++it) {
            if (!served.contains(it.key()))
                problems.append(
                    u"%1:%2: %3 is no route of the backend"_s.arg(kMatrixFile).arg(it.value()).arg(it.key()));
        }
        // The problems are gathered and shown together, so one run lists everything to mend in the
        // table.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // Each line's callers get through, the others are refused for who they are.
    void callersAsTheLinesSay()
    {
        QString error;
        const QList<Line> lines = readMatrix(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList problems;
        for (const Line &line : lines) {
            // The sample path depends on the line alone, so all callers ask for the same thing and
            // only their identity differs.
            const QString path = samplePath(line.pattern);
            const bool isPublic = line.callers.contains(u"none"_s);
            for (const QString &caller : kCallers) {
                // A route open without a token is tried without one only.
                if (isPublic && caller != u"none")
                    continue;
                // Asked before each request, since the one before may have been a route that ends
                // the session or the acting.
                QVERIFY2(ensureSession(caller), qPrintable(u"cannot sign in again as "_s + caller));
                // The other methods send an empty object. The handler may well refuse it with a
                // 400; that still shows that the caller got through.
                const QJsonValue body =
                    line.method == u"GET" || line.method == u"DELETE" ? QJsonValue() : QJsonValue(QJsonObject());
                // For "none" the hash has no entry, so the token is empty.
                const BackendReply reply =
                    backend.send(line.method.toLatin1(), path, body, tokens.value(caller), 15000);
                // Names the request and the start of the answer; the cut is at 160 bytes, which
                // keeps a long body from filling the report.
                const QString seen = u"%1 %2 as %3 → %4 %5"_s.arg(line.method, path, caller)
                                         .arg(reply.status)
                                         .arg(QString::fromUtf8(reply.body.left(160)));
                // Checked first, since a 500 from a caller the line names would otherwise pass as
                // getting through.
                if (reply.status == 0 || reply.status >= 500) {
                    problems.append(u"no answer or a failure inside: "_s + seen);
                } else if (line.callers.contains(caller)) {
                    // With a token any 401 is a refusal. Without one only no_token is, so a public
                    // route may answer 401 for reasons of its own. A 404 for record 999999 passes,
                    // a 403 with the reason "role" does not.
                    if ((caller != u"none" && reply.status == 401) || refusedForWho(reply))
                        problems.append(u"%1:%2: refused a caller the line names: %3"_s.arg(kMatrixFile)
                                            .arg(line.number)
                                            .arg(seen));
                } else if (reply.status != (caller == u"none" ? 401 : line.denial) || !refusedForWho(reply)) {
                    // The status and the reason must both fit. On a line with denial 404 a plain
                    // "not found" is reported too, because it would mean that the handler had run.
                    problems.append(u"%1:%2: let through (or refused otherwise than with %3) a caller the line "
                                    "does not name: %4"_s.arg(kMatrixFile)
                                        .arg(line.number)
                                        .arg(caller == u"none" ? 401 : line.denial)
                                        .arg(seen));
                }
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // The kiosk tablets on the owner's routes: a manager tablet shows the
    // owner home, so it reads what that home shows and corrects today's
    // marks, and raises an emergency; staff administration and pay, finance
    // and the settings stay the owner's. The other tablets reach no owner
    // route but the kiosk's emergency notice.
    void tabletsOnOwnerRoutes()
    {
        // This list repeats part of the table on purpose: a line that opens another owner route to
        // the manager tablet fails here until the route is added to the list as well.
        static const QSet<QString> managerTablet{
            u"GET /owner/dashboard"_s,
            u"GET /owner/employees"_s,
            u"GET /owner/children"_s,
            u"GET /owner/classes"_s,
            u"GET /owner/registered-children"_s,
            u"GET /owner/calendar/events"_s,
            u"GET /owner/ui-layout"_s,
            u"GET /owner/events"_s,
            u"GET /owner/notifications/history"_s,
            u"GET /owner/kpis"_s,
            u"GET /owner/morning-board"_s,
            u"GET /owner/smart-alerts"_s,
            u"GET /owner/staffing-status"_s,
            u"GET /owner/settings"_s,
            u"GET /owner/widget/snapshot"_s,
            u"GET /owner/reports/attendance"_s,
            u"GET /owner/reports/attendance/export"_s,
            u"PUT /owner/children/{id}/attendance"_s,
            u"PUT /owner/employees/{id}/attendance"_s,
            u"POST /owner/emergency/broadcast"_s,
            u"POST /owner/emergency/incidents"_s,
            u"POST /owner/notifications/send"_s,
        };
        // Checked in one direction only: these tablets may reach this route, but nothing here
        // fails if they no longer do.
        static const QSet<QString> otherTablets{u"POST /owner/notifications/send"_s};
        QString error;
        const QList<Line> lines = readMatrix(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList problems;
        QSet<QString> managerSeen;
        for (const Line &line : lines) {
            if (!line.pattern.startsWith(u"/owner/"))
                continue;
            const QString key = line.method + u' ' + line.pattern;
            // This part compares the table with the lists only; callersAsTheLinesSay() is what
            // holds the backend to the table.
            if (line.callers.contains(u"manager_tablet"_s)) {
                managerSeen.insert(key);
                if (!managerTablet.contains(key))
                    problems.append(
                        u"%1:%2: the manager tablet reaches %3"_s.arg(kMatrixFile).arg(line.number).arg(key));
            }
            for (const QString &tablet : {u"tablet"_s, u"class_tablet"_s}) {
                if (line.callers.contains(tablet) && !otherTablets.contains(key))
                    problems.append(u"%1:%2: the %3 reaches %4"_s.arg(kMatrixFile).arg(line.number).arg(tablet, key));
            }
        }
        // The opposite check, so the manager tablet does not lose a route its screens need
        // unnoticed.
        for (const QString &key : managerTablet) {
            if (!managerSeen.contains(key))
                problems.append(u"the manager tablet no longer reaches "_s + key);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));

        // Its daycare's data only, without what the staff are paid.
        QVERIFY(ensureSession(u"manager_tablet"_s));
        const QString token = tokens.value(u"manager_tablet"_s);
        const QJsonArray staff =
            backend.send("GET", u"/owner/employees"_s, {}, token).json().value(u"employees"_s).toArray();
        // An empty list would let the loop below pass without checking anything.
        QVERIFY(!staff.isEmpty());
        for (const QJsonValue &member : staff) {
            QCOMPARE(member.toObject().value(u"daycare_id"_s).toInteger(), 1);
            QVERIFY(!member.toObject().contains(u"salary_amount"_s));
            QVERIFY(!member.toObject().contains(u"salary_type"_s));
        }
        // The counterpart to the loop above: the owner does see salary_amount, so its absence for
        // the tablet comes from who is asking.
        const QJsonArray ownersView = backend.send("GET", u"/owner/employees"_s, {}, tokens.value(u"owner"_s))
                                          .json()
                                          .value(u"employees"_s)
                                          .toArray();
        QVERIFY(!ownersView.isEmpty());
        QVERIFY(ownersView.first().toObject().contains(u"salary_amount"_s));
        for (const QJsonValue &child :
             backend.send("GET", u"/owner/children"_s, {}, token).json().value(u"children"_s).toArray())
            QCOMPARE(child.toObject().value(u"daycare_id"_s).toInteger(), 1);
        // A child of another daycare (14, of daycare 2) is no child of this tablet's.
        QCOMPARE(
            backend.send("PUT", u"/owner/children/14/attendance"_s, QJsonObject{{u"status"_s, u"arrived"_s}}, token)
                .status,
            404);
    }

    // What the owner keeps of a staff member beyond the day's work (identity
    // number, bank and pension accounts, bonus, travel, address, emergency
    // contact) never reaches a tablet, which still gets the names, classes
    // and phones its screens show.
    void tabletsReadNoStaffPersonalFields()
    {
        QVERIFY(ensureSession(u"owner"_s));
        QVERIFY(ensureSession(u"manager_tablet"_s));
        const QString owner = tokens.value(u"owner"_s);
        const QJsonArray ownersView =
            backend.send("GET", u"/owner/employees"_s, {}, owner).json().value(u"employees"_s).toArray();
        QVERIFY(!ownersView.isEmpty());
        // The first employee of the list is given the fields; which one it is does not matter, as
        // the whole staff list is checked below.
        const qint64 id = ownersView.first().toObject().value(u"id"_s).toInteger();
        // One value for each kind of field to be hidden. The keys serve twice: for the owner's PUT
        // and as the list of what the tablet must not see.
        const QJsonObject personal{{u"personal_id"_s, u"039337423"_s},
                                   {u"bank_code"_s, u"12"_s},
                                   {u"bank_branch"_s, u"634"_s},
                                   {u"bank_account"_s, u"215599"_s},
                                   {u"bank_owner_name"_s, u"דנה לוי"_s},
                                   {u"pension_fund_type"_s, u"מקיפה"_s},
                                   {u"pension_policy_number"_s, u"77-123456"_s},
                                   {u"pension_bank_account"_s, u"998877"_s},
                                   {u"fixed_monthly_bonus_amount"_s, 450},
                                   {u"travel_monthly_pass_cost"_s, 225},
                                   {u"address_street"_s, u"הרצל"_s},
                                   {u"address_house_number"_s, u"12"_s},
                                   {u"birth_date"_s, u"1990-04-02"_s},
                                   {u"emergency_contact_phone"_s, u"0527654321"_s}};
        const QString path = u"/owner/employees/%1"_s.arg(id);
        QCOMPARE(backend.send("PUT", path, personal, owner).status, 200);
        const QJsonObject stored = backend.send("GET", path, {}, owner).json().value(u"employee"_s).toObject();
        // First shows that the owner gets every field back. Without this, a field the backend had
        // dropped would look hidden from the tablet. Only the presence is checked, not the value.
        for (auto it = personal.begin(); it != personal.end(); ++it)
            QVERIFY2(stored.contains(it.key()), qPrintable(it.key()));

        const QJsonArray staff = backend.send("GET", u"/owner/employees"_s, {}, tokens.value(u"manager_tablet"_s))
                                     .json()
                                     .value(u"employees"_s)
                                     .toArray();
        // The tablet sees as many staff members as the owner: fields are left out, not people.
        QCOMPARE(staff.size(), ownersView.size());
        // Adds four fields that the PUT does not set, so 18 keys are looked for in each member.
        const QStringList hidden = QStringList(personal.keys())
            << u"address"_s << u"salary_amount"_s << u"monthly_salary"_s << u"email"_s;
        for (const QJsonValue &value : staff) {
            const QJsonObject member = value.toObject();
            // The key itself must be absent; an empty or null value would fail as well.
            for (const QString &key : hidden)
                QVERIFY2(!member.contains(key), qPrintable(u"%1 of %2"_s.arg(key).arg(member[u"id"].toInteger())));
            // The other side of the rule: hiding must not go so far that the screens lose the
            // name, the phone or today's status.
            QVERIFY(!member.value(u"first_name"_s).toString().isEmpty());
            QVERIFY(member.contains(u"phone"_s));
            QVERIFY(member.contains(u"today_status"_s));
        }
    }
};

// The moc output is included after the class, as Q_OBJECT stands in a .cpp file here.
NUVELA_TEST_GUILESS_MAIN(TestRouteMatrix)
#include "tst_route_matrix.moc"
