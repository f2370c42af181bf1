// The daily operations' routes over HTTP: the emergency dossier (a PDF of
// the caller's daycare at a short-lived address that needs no token) and
// the incident reports of the work log with their severity and notice,
// for the owner and an administrator acting for the daycare only.

#include "local_backend/seed_helpers.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::DemoBackendFixture;

namespace {

// Stands between the host and the route in each address the backend hands out.
const QString kApi = u"/wp-json/nuvela/v1"_s;

// The path of an address the backend handed over, below the API namespace.
QString apiPathOf(const QString &address)
{
    // Searches for the namespace instead of cutting a fixed length, so host and port do not
    // matter: an address ending in /wp-json/nuvela/v1/emergency-dossier/abc gives
    // /emergency-dossier/abc. An address without the namespace gives a null string.
    const qsizetype at = address.indexOf(kApi);
    return at < 0 ? QString() : address.mid(at + kApi.size());
}

// Builds a work log entry that is valid except for what the caller passes as severity and notify,
// so a refusal can be traced to those two. The date is today's because workLog reads only today's
// entries.
QJsonObject incident(const QJsonValue &severity, const QJsonValue &notify = {})
{
    QJsonObject body{{u"employee_id"_s, 2},
                     {u"date"_s, QDate::currentDate().toString(u"yyyy-MM-dd"_s)},
                     {u"time"_s, u"10:15:00"_s},
                     {u"type"_s, u"incident"_s},
                     {u"title"_s, u"דוח תאונה — נפילה / חבלה"_s},
                     {u"content"_s, u"תאריך ושעה: …\n\nנפל בחצר"_s},
                     {u"child_id"_s, 3}};
    // Null stands for a field not sent.
    if (!severity.isNull() && !severity.isUndefined())
        body.insert(u"severity"_s, severity);
    // The default argument is a null value, so callers that say nothing about the notice send no
    // such field at all.
    if (!notify.isNull() && !notify.isUndefined())
        body.insert(u"notify"_s, notify);
    return body;
}

} // namespace

// There is no reset between these tests, so entries add up in the work log. Tests that depend on
// its content either reset the backend themselves or compare counts from before and after. Qt Test
// runs the slots in the order they are declared, and the administrator's token is used only in the
// first test, before the clock is moved or the data reset.
class TestOperationsRoutes : public QObject, DemoBackendFixture {
    Q_OBJECT

    QString m_actingAdmin;

    QString parent() { return token(u"0541000002"_s, u"parent"_s); }
    QString plainStaff() { return token(u"0503456789"_s, u"employee"_s); }

    // Asks for a range of one day. Both placeholders are %1, so a single arg call fills in the
    // start and the end.
    QJsonArray workLog(const QString &bearer)
    {
        const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        const BackendReply reply =
            backend.send("GET", u"/owner/work-log?start_date=%1&end_date=%1"_s.arg(today), QJsonValue(), bearer);
        return reply.json().value(u"entries"_s).toArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(backend.isRunning(), qPrintable(backend.errorString()));
        // Signing in is not enough for this role: the administrator must also take on daycare 1
        // and confirm gdpr_ack. The token is kept in a member because it is this very session that
        // acts for the daycare.
        m_actingAdmin = backend.signIn(u"0509876543"_s, u"support_admin"_s).value(u"token"_s).toString();
        QCOMPARE(backend
                     .send("POST", u"/admin/support/assume-daycare"_s,
                           QJsonObject{{u"daycare_id"_s, 1}, {u"gdpr_ack"_s, true}}, m_actingAdmin)
                     .status,
                 200);
    }

    // Each row names a caller and the status expected for reading. A signed-in caller with the
    // wrong role gets 403, while a request without a token gets 401.
    void onlyTheOwnerSide_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("status");
        QTest::newRow("owner") << u"owner"_s << 200;
        QTest::newRow("acting administrator") << u"admin"_s << 200;
        QTest::newRow("manager staff member") << u"manager"_s << 403;
        QTest::newRow("staff member") << u"staff"_s << 403;
        QTest::newRow("parent") << u"parent"_s << 403;
        QTest::newRow("no token") << QString() << 401;
    }
    void onlyTheOwnerSide()
    {
        QFETCH(QString, who);
        QFETCH(int, status);
        // The rows hold names and not tokens, so a token is fetched only for the row being run. A
        // name not listed here would end up as a request without a token.
        const QString bearer = who == u"owner" ? owner()
            : who == u"admin"                  ? m_actingAdmin
            : who == u"manager"                ? staff()
            : who == u"staff"                  ? plainStaff()
            : who == u"parent"                 ? parent()
                                               : QString();
        QCOMPARE(backend.send("GET", u"/owner/emergency-dossier-pdf"_s, QJsonValue(), bearer).status, status);
        // Creating an entry answers 201 where reading answers 200, so the expected status is
        // translated for the callers who are let in; refusals are the same for both. The owner's
        // and the administrator's rows each leave an entry behind.
        QCOMPARE(backend.send("POST", u"/owner/work-log"_s, incident(u"notice"_s), bearer).status,
                 status == 200 ? 201 : status);
        const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        QCOMPARE(
            backend.send("GET", u"/owner/work-log?start_date=%1&end_date=%1"_s.arg(today), QJsonValue(), bearer).status,
            status);
    }

    // The dossier is a PDF of the caller's daycare, served without a token
    // for 15 minutes; only the address's hash is kept.
    void dossierAtAShortLivedAddress()
    {
        // The route does not return the document itself but an address for it together with its
        // expiry time.
        const BackendReply made = backend.send("GET", u"/owner/emergency-dossier-pdf"_s, QJsonValue(), owner());
        QCOMPARE(made.status, 200);
        const QString address = made.json().value(u"pdf_url"_s).toString();
        QVERIFY2(address.startsWith(backend.apiUrl() + u"/emergency-dossier/"_s), qPrintable(address));
        QVERIFY(!made.json().value(u"expires_at"_s).toString().isEmpty());
        const QString path = apiPathOf(address);

        // No bearer is passed, so the address alone has to open the document.
        const BackendReply pdf = backend.send("GET", path);
        QCOMPARE(pdf.status, 200);
        QCOMPARE(pdf.header("Content-Type"), QByteArray("application/pdf"));
        // A PDF file starts with this marker. The size check after it catches a document that has
        // the right header but hardly any content.
        QVERIFY(pdf.body.startsWith("%PDF-"));
        QVERIFY(pdf.body.size() > 4000);

        // Another daycare's dossier is its own document at its own address.
        const BackendReply north = backend.send("GET", u"/owner/emergency-dossier-pdf"_s, QJsonValue(), northOwner());
        QCOMPARE(north.status, 200);
        const QString northPath = apiPathOf(north.json().value(u"pdf_url"_s).toString());
        QVERIFY(northPath != path);
        const BackendReply northPdf = backend.send("GET", northPath);
        QCOMPARE(northPdf.status, 200);
        QVERIFY(northPdf.body != pdf.body);

        // A single added character must make the address unknown, so the whole of it has to match
        // and not just its beginning. An address with nothing after the slash is not found either.
        QCOMPARE(backend.send("GET", path + u"0"_s).status, 404);
        QCOMPARE(backend.send("GET", u"/emergency-dossier/"_s).status, 404);
        // Moves the backend's clock by 960 seconds, one minute past the 900 for which the address
        // is valid, so the test need not wait. Both addresses worked before this step, which makes
        // the 404s below a matter of time.
        QVERIFY(backend.advanceClock(16 * 60));
        tokens.clear(); // the sessions may have run out with the clock: signed in anew where needed
        QCOMPARE(backend.send("GET", path).status, 404);
        QCOMPARE(backend.send("GET", northPath).status, 404);
    }

    // An incident report keeps its severity and its notice, which reads back.
    void incidentReadsBackWithItsSeverity()
    {
        // Starts from fresh data, as the tests before this one have moved the clock and written
        // entries.
        QVERIFY(backend.reset());
        tokens.clear();
        // The target parents is listed twice; it must be stored once, at its first place, with the
        // order otherwise kept.
        const QJsonObject notify{{u"targets"_s, QJsonArray{u"parents"_s, u"all_app_users"_s, u"parents"_s}},
                                 {u"channels"_s, QJsonArray{u"push"_s, u"email"_s}}};
        const BackendReply stored = backend.send("POST", u"/owner/work-log"_s, incident(u"urgent"_s, notify), owner());
        QCOMPARE(stored.status, 201);
        // A missing entry_id reads as 0, so the next check catches a reply without one.
        const qint64 id = stored.json().value(u"entry_id"_s).toInteger();
        QVERIFY(id > 0);
        const QJsonObject entry = nuvela::test::byId(workLog(owner()), id);
        QCOMPARE(entry.value(u"severity"_s).toString(), u"urgent"_s);
        // The field is sent as type but reads back as entry_type.
        QCOMPARE(entry.value(u"entry_type"_s).toString(), u"incident"_s);
        QCOMPARE(entry.value(u"child_id"_s).toInteger(), 3);
        QCOMPARE(entry.value(u"notify_targets"_s).toArray(), (QJsonArray{u"parents"_s, u"all_app_users"_s}));
        QCOMPARE(entry.value(u"notify_channels"_s).toArray(), (QJsonArray{u"push"_s, u"email"_s}));
        QCOMPARE(entry.value(u"notify_status"_s).toString(), u"recorded"_s);

        // Without a severity or notice the entry has neither.
        const BackendReply plain = backend.send("POST", u"/owner/work-log"_s, incident(QJsonValue()), owner());
        QCOMPARE(plain.status, 201);
        const QJsonObject bare = nuvela::test::byId(workLog(owner()), plain.json().value(u"entry_id"_s).toInteger());
        QVERIFY(!bare.contains(u"severity"_s) && !bare.contains(u"notify_targets"_s));

        // Another daycare does not see it.
        QVERIFY(nuvela::test::byId(workLog(northOwner()), id).isEmpty());
    }

    // Each row spoils one thing. Where the notice is at fault the severity is a valid one, and
    // where the severity is at fault no notice is sent.
    void refusedIncidentFields_data()
    {
        QTest::addColumn<QJsonValue>("severity");
        QTest::addColumn<QJsonValue>("notify");
        QTest::newRow("unknown severity") << QJsonValue(u"purple"_s) << QJsonValue();
        QTest::newRow("severity not a text") << QJsonValue(3) << QJsonValue();
        QTest::newRow("notify not an object") << QJsonValue(u"notice"_s) << QJsonValue(u"parents"_s);
        QTest::newRow("unknown target") << QJsonValue(u"notice"_s)
                                        << QJsonValue(QJsonObject{{u"targets"_s, QJsonArray{u"everyone"_s}},
                                                                  {u"channels"_s, QJsonArray{u"push"_s}}});
        QTest::newRow("unknown channel") << QJsonValue(u"notice"_s)
                                         << QJsonValue(QJsonObject{{u"targets"_s, QJsonArray{u"parents"_s}},
                                                                   {u"channels"_s, QJsonArray{u"fax"_s}}});
        // The target is a known one, but an empty channel list leaves no way to reach it, so the
        // pair is refused.
        QTest::newRow("targets without a channel")
            << QJsonValue(u"notice"_s)
            << QJsonValue(QJsonObject{{u"targets"_s, QJsonArray{u"parents"_s}}, {u"channels"_s, QJsonArray()}});
    }
    void refusedIncidentFields()
    {
        QFETCH(QJsonValue, severity);
        QFETCH(QJsonValue, notify);
        // Counting before and after shows that a refused entry is not stored, whatever other tests
        // have left in today's log.
        const qsizetype before = workLog(owner()).size();
        const BackendReply reply = backend.send("POST", u"/owner/work-log"_s, incident(severity, notify), owner());
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"rest_invalid_param"_s);
        QCOMPARE(workLog(owner()).size(), before);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestOperationsRoutes)
#include "tst_operations_routes.moc"
