// What the local backend's data file and log keep of a secret: tablet
// activation codes, gallery share tokens, face templates and the keys of
// the addresses opened without a token (pay pages, files to fetch,
// card-update and consent pages) only as hashes, the file itself readable
// by its owner only, and none of those keys in the access log.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QUrl>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::DemoBackendFixture;

namespace {
const QString kGolan = u"0541000003"_s; // a parent of children 3 and 4
const QString kPeretz = u"0541000002"_s; // a parent with open payment requests and invoice 1
// Request paths given to send() start below this prefix, as "/owner/tablets" does, so a handed-out
// address has to lose it before it can be requested.
const QString kApi = u"/wp-json/nuvela/v1"_s;

// The path below the namespace of an address the backend handed out.
QString apiPath(const QString &address)
{
    // FullyEncoded keeps percent escapes as they were handed out, and path() drops host and query.
    // An address ending in "/wp-json/nuvela/v1/pay-page/7/K" gives "/pay-page/7/K"; one outside
    // the namespace gives an empty string, which the caller checks for.
    const QString path = QUrl(address).path(QUrl::FullyEncoded);
    return path.startsWith(kApi) ? path.mid(kApi.size()) : QString();
}
} // namespace

// QObject has to come first among the bases, as moc requires. QtTest runs the private slots in the
// order they are declared; dataFileText() stands outside that section so that it is not run as a
// test.
class TestStoredSecrets : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    // Every stored document's text, for looking a secret up in it.
    QString dataFileText()
    {
        // Stays empty when the file can't be opened or read, and every "does not contain" check
        // passes on an empty text.
        QString all;
        {
            // The inner scope ends the life of the query and the connection object before
            // removeDatabase(), which would otherwise warn that the connection is still in use. A
            // connection name of its own leaves the default connection alone.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"secrets"_s);
            db.setDatabaseName(backend.dataFile());
            if (db.open()) {
                QSqlQuery query(db);
                query.exec(u"SELECT doc FROM documents"_s);
                // The newline keeps the end of one document and the start of the next from joining
                // into a match that neither holds.
                while (query.next())
                    all += query.value(0).toString() + u'\n';
                db.close();
            }
        }
        // Frees the name, so that the next call can add a connection called "secrets" again.
        QSqlDatabase::removeDatabase(u"secrets"_s);
        return all;
    }

private Q_SLOTS:
    // A failure here makes QtTest skip the tests that follow, so they don't each fail for want of
    // a backend.
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    void theDataFileIsTheOwnersOnly()
    {
        // The mask leaves out the owner's own bits and the execute bits. Mode 0600 masks to no
        // flags and passes; 0640 leaves ReadGroup and fails.
        QCOMPARE(
            QFile::permissions(backend.dataFile())
                & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
            QFileDevice::Permissions());
    }

    // The audit's reproduction: the seed's codes, a new tablet's code, a
    // share token and a face template, each looked up in the data file.
    void secretsAreKeptAsHashes()
    {
        // The seeded code must still sign a tablet in: its absence from the file counts only if
        // the backend can recognise it.
        QVERIFY(!nuvela::test::tabletToken(backend, u"DEMO-TABL-0001"_s).isEmpty());
        const QString created =
            backend
                .send("POST", u"/owner/tablets"_s,
                      QJsonObject{{u"tablet_type"_s, u"all_classes"_s}, {u"device_name"_s, u"חדש"_s}}, owner())
                .json()
                .value(u"device_key"_s)
                .toString();
        // A reply without the field would give an empty string; the length check stops here rather
        // than at a later search for it.
        QCOMPARE(created.size(), 12);
        QVERIFY(!nuvela::test::tabletToken(backend, created).isEmpty());
        const QString link = backend.send("POST", u"/gallery/9003/share-as-parent"_s, {}, token(kGolan, u"parent"_s))
                                 .json()
                                 .value(u"share_url"_s)
                                 .toString();
        // The token is what follows the last slash of the link.
        const QString shareToken = link.section(u'/', -1);
        QVERIFY(shareToken.size() >= 16);
        // No token is sent along, so the link alone must open the gallery and shareToken is a live
        // secret.
        QCOMPARE(backend.send("GET", QUrl(link).path()).status, 200);

        // Read only after each secret was used, so a copy written at sign-in or on opening the
        // link would be found as well.
        const QString stored = dataFileText();
        QVERIFY(!stored.isEmpty());
        // The seeded code is looked up both with and without its dashes, since either spelling
        // would give it away.
        for (const QString &secret : {u"DEMO-TABL-0001"_s, u"DEMOTABL0001"_s, created, shareToken})
            QVERIFY2(!stored.contains(secret), qPrintable(secret));
        // A face template is looked for by its field name, not by a value.
        QVERIFY(!stored.contains(u"face_embedding_base64"_s));
        // The quotes are part of the search: without them a field called "device_key_hash" would
        // match too.
        QVERIFY(!stored.contains(u"\"device_key\""_s));
        // The owner's list shows the last characters of a code only.
        const QJsonArray tablets =
            backend.send("GET", u"/owner/tablets"_s, {}, owner()).json().value(u"tablets"_s).toArray();
        // Without a tablet in the list the loop below would check nothing and pass.
        QVERIFY(!tablets.isEmpty());
        for (const QJsonValue &tablet : tablets) {
            QVERIFY(tablet.toObject().value(u"device_key"_s).toString().startsWith(u"••••-••••-"_s));
            // The hash is for the backend's own lookup and must not reach the client, not even the
            // owner's.
            QVERIFY(!tablet.toObject().contains(u"device_key_hash"_s));
        }
    }

    // The audit's reproduction: each kind of keyed address is handed out,
    // its key looked up in the data file, and the address still opens.
    void keyedAddressesAreKeptAsHashes()
    {
        const QString parent = token(kPeretz, u"parent"_s);
        // Zero means that no pending request was found. The loop doesn't stop at a match, so the
        // last pending one in the list is used.
        qint64 openRequest = 0;
        for (const QJsonValue &request :
             backend.send("GET", u"/payments/requests"_s, {}, parent).json().value(u"requests"_s).toArray()) {
            if (request[u"status"_s].toString() == u"pending"_s)
                openRequest = request[u"id"_s].toInteger();
        }
        QVERIFY(openRequest > 0);
        // Read once, so that year and month come from the same day. Start and end are equal, which
        // makes the period a single month.
        const QDate today = QDate::currentDate();
        const QJsonObject period{{u"start_year"_s, today.year()},
                                 {u"start_month"_s, today.month()},
                                 {u"end_year"_s, today.year()},
                                 {u"end_month"_s, today.month()}};
        const QString payPage = backend.send("GET", u"/payments/pay/%1"_s.arg(openRequest), {}, parent)
                                    .json()
                                    .value(u"payment_url"_s)
                                    .toString();
        // The routes name their address differently (payment_url, pdf_url, url and so on). A
        // missing field gives an empty string, which ends as an empty path and fails in the loop
        // below.
        const QStringList addresses{
            payPage,
            backend.send("GET", u"/payments/invoices/1/pdf"_s, {}, parent).json().value(u"pdf_url"_s).toString(),
            backend.send("POST", u"/owner/finance/export/pdf"_s, period, owner())
                .json()
                .value(u"download_url"_s)
                .toString(),
            backend
                .send("GET", u"/owner/reports/management/lateness/export?from_date=2026-01-01&to_date=2026-01-31"_s, {},
                      owner())
                .json()
                .value(u"url"_s)
                .toString(),
            backend
                .send("POST", u"/quorvel-association/start-card-update"_s, QJsonObject{{u"store_id"_s, 2}},
                      northOwner())
                .json()
                .value(u"url"_s)
                .toString(),
            backend
                .send("POST", u"/owner/packages/buy"_s, QJsonObject{{u"channel"_s, u"sms"_s}, {u"quantity"_s, 5000}},
                      northOwner())
                .json()
                .value(u"payment_page_url"_s)
                .toString(),
            backend.send("GET", u"/gmail/auth"_s, {}, northOwner()).json().value(u"auth_url"_s).toString(),
            backend.send("POST", u"/cloud/connect"_s, QJsonObject{{u"provider"_s, u"onedrive"_s}}, owner())
                .json()
                .value(u"auth_url"_s)
                .toString(),
        };
        // The pay page stays the same while it lasts.
        QCOMPARE(backend.send("GET", u"/payments/pay/%1"_s.arg(openRequest), {}, parent)
                     .json()
                     .value(u"payment_url"_s)
                     .toString(),
                 payPage);
        const QString stored = dataFileText();
        for (const QString &address : addresses) {
            const QString path = apiPath(address);
            QVERIFY2(!path.isEmpty(), qPrintable(address));
            // <prefix>/<id>/<key>[/<name>]
            const QStringList segments = path.split(u'/');
            // Finds the first segment that is a number other than zero; toLongLong() gives 0 for
            // words. "/pay-page/7/K" splits into "", "pay-page", "7", "K", so id stops at 2 and
            // the key is segment 3.
            qsizetype id = 0;
            while (id < segments.size() && (segments.at(id).isEmpty() || segments.at(id).toLongLong() == 0))
                ++id;
            // value() gives an empty string past the end, so a path without id or key fails the
            // length check instead of reading out of range.
            const QString key = segments.value(id + 1);
            QVERIFY2(key.size() >= 32, qPrintable(path));
            QVERIFY2(!stored.contains(key), qPrintable(path));
            // Sent without a token: the key in the path has to be enough.
            const BackendReply opened = backend.send("GET", path);
            QVERIFY2(opened.status == 200, qPrintable(path + u" → "_s + QString::number(opened.status)));
            QCOMPARE(opened.header("X-Content-Type-Options"), QByteArray("nosniff"));
        }
    }

    // The access log names every keyed address without its key.
    void noKeyInTheLog()
    {
        // A process of its own, so that its error output can be read here. Port 0 lets the system
        // choose a free port, which then has to be read from the output. If a check returns early,
        // the QProcess destructor kills the program.
        QProcess program;
        program.start(qEnvironmentVariable("NUVELA_LOCAL_BACKEND"), {u"--port"_s, u"0"_s, u"--demo-otp"_s, QString()});
        QVERIFY(program.waitForStarted(10000));
        QByteArray out;
        const QByteArray listening("listening on port ");
        // Empty until the whole line has arrived. "listening on port 543" without its newline
        // gives nothing, so a port cut in two by a read is not taken for a number.
        auto portLine = [&] {
            const qsizetype at = out.indexOf(listening);
            return at >= 0 && out.indexOf('\n', at) > at
                ? out.mid(at + listening.size(), out.indexOf('\n', at) - at - listening.size())
                : QByteArray();
        };
        while (portLine().isEmpty() && program.waitForReadyRead(10000))
            out += program.readAllStandardOutput();
        // An empty or unreadable line converts to 0, and the next check then prints all the output
        // there was.
        const quint16 port = quint16(portLine().trimmed().toUInt());
        QVERIFY2(port != 0, out.constData());

        // Each route whose key the log hides, by the verb it is opened with;
        // "K" stands for the key.
        const QList<QPair<QByteArray, QByteArray>> keyed{
            {"GET", "/gallery/shared/K"},
            {"GET", "/emergency-dossier/K"},
            {"GET", "/pay-page/7/K"},
            {"POST", "/pay-page/7/K"},
            {"GET", "/payment-files/7/K/invoice-7.pdf"},
            {"GET", "/finance-exports/7/K/cashflow.pdf"},
            {"GET", "/exports/7/K/report.csv"},
            {"GET", "/quorvel-files/7/K/card-update.html"},
            {"GET", "/package-pay/7/K"},
            {"GET", "/cloud/consent/7/K"},
            {"POST", "/gmail/consent/7/K"},
        };
        // Not a key the backend handed out, so each request is answered with 404; the log line is
        // written all the same.
        const QByteArray secret = "SECRETKEY0123456789";
        // Collected over all the routes, so the last check sees every line read so far.
        QByteArray log;
        for (const auto &[verb, route] : keyed) {
            QByteArray path = "/wp-json/nuvela/v1" + route;
            // replace() changes every capital K, so a route in the list may hold no other.
            path.replace("K", secret);
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(socket.waitForConnected(5000));
            // The empty Content-Length lets one request text serve both verbs: a POST is complete
            // without a body.
            socket.write(verb + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
            QVERIFY(socket.waitForReadyRead(5000));
            QVERIFY(socket.readAll().startsWith("HTTP/1.1 404"));
            QByteArray shown = "[http] " + verb + " /wp-json/nuvela/v1" + route + " → 404";
            shown.replace("K", "…");
            // The log comes through a pipe and may arrive after the reply. waitForReadyRead()
            // watches standard output here, so its result is ignored; the short wait only gives
            // the pipes time before standard error is read.
            QDeadlineTimer deadline(5000);
            while (!log.contains(shown) && !deadline.hasExpired()) {
                program.waitForReadyRead(100);
                log += program.readAllStandardError();
            }
            QVERIFY2(log.contains(shown), log.constData());
        }
        // Checked over the whole log, so a key in some other line than the expected one fails too.
        QVERIFY(!log.contains(secret));
        program.terminate();
        QVERIFY(program.waitForFinished(5000));
    }
};

NUVELA_TEST_GUILESS_MAIN(TestStoredSecrets)
#include "tst_stored_secrets.moc"
