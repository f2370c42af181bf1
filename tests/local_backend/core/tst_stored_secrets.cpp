// What the local backend's data file and log keep of a secret: tablet
// activation codes, gallery share tokens and face templates only as
// hashes, the file itself readable by its owner only, and no share token
// in the access log.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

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
using nuvela::test::DemoBackendFixture;

namespace {
const QString kGolan = u"0541000003"_s; // a parent of children 3 and 4
} // namespace

class TestStoredSecrets : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    // Every stored document's text, for looking a secret up in it.
    QString dataFileText()
    {
        QString all;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"secrets"_s);
            db.setDatabaseName(backend.dataFile());
            if (db.open()) {
                QSqlQuery query(db);
                query.exec(u"SELECT doc FROM documents"_s);
                while (query.next())
                    all += query.value(0).toString() + u'\n';
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(u"secrets"_s);
        return all;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    void theDataFileIsTheOwnersOnly()
    {
        QCOMPARE(
            QFile::permissions(backend.dataFile())
                & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
            QFileDevice::Permissions());
    }

    // The audit's reproduction: the seed's codes, a new tablet's code, a
    // share token and a face template, each looked up in the data file.
    void secretsAreKeptAsHashes()
    {
        QVERIFY(!nuvela::test::tabletToken(backend, u"DEMO-TABL-0001"_s).isEmpty());
        const QString created =
            backend
                .send("POST", u"/owner/tablets"_s,
                      QJsonObject{{u"tablet_type"_s, u"all_classes"_s}, {u"device_name"_s, u"חדש"_s}}, owner())
                .json()
                .value(u"device_key"_s)
                .toString();
        QCOMPARE(created.size(), 12);
        QVERIFY(!nuvela::test::tabletToken(backend, created).isEmpty());
        const QString link = backend.send("POST", u"/gallery/9003/share-as-parent"_s, {}, token(kGolan, u"parent"_s))
                                 .json()
                                 .value(u"share_url"_s)
                                 .toString();
        const QString shareToken = link.section(u'/', -1);
        QVERIFY(shareToken.size() >= 16);
        QCOMPARE(backend.send("GET", QUrl(link).path()).status, 200);

        const QString stored = dataFileText();
        QVERIFY(!stored.isEmpty());
        for (const QString &secret : {u"DEMO-TABL-0001"_s, u"DEMOTABL0001"_s, created, shareToken})
            QVERIFY2(!stored.contains(secret), qPrintable(secret));
        QVERIFY(!stored.contains(u"face_embedding_base64"_s));
        QVERIFY(!stored.contains(u"\"device_key\""_s));
        // The owner's list shows the last characters of a code only.
        const QJsonArray tablets =
            backend.send("GET", u"/owner/tablets"_s, {}, owner()).json().value(u"tablets"_s).toArray();
        QVERIFY(!tablets.isEmpty());
        for (const QJsonValue &tablet : tablets) {
            QVERIFY(tablet.toObject().value(u"device_key"_s).toString().startsWith(u"••••-••••-"_s));
            QVERIFY(!tablet.toObject().contains(u"device_key_hash"_s));
        }
    }

    // The access log names the share route without its token.
    void noShareTokenInTheLog()
    {
        QProcess program;
        program.start(qEnvironmentVariable("NUVELA_LOCAL_BACKEND"), {u"--port"_s, u"0"_s, u"--demo-otp"_s, QString()});
        QVERIFY(program.waitForStarted(10000));
        QByteArray out;
        const QByteArray listening("listening on port ");
        auto portLine = [&] {
            const qsizetype at = out.indexOf(listening);
            return at >= 0 && out.indexOf('\n', at) > at
                ? out.mid(at + listening.size(), out.indexOf('\n', at) - at - listening.size())
                : QByteArray();
        };
        while (portLine().isEmpty() && program.waitForReadyRead(10000))
            out += program.readAllStandardOutput();
        const quint16 port = quint16(portLine().trimmed().toUInt());
        QVERIFY2(port != 0, out.constData());

        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /wp-json/nuvela/v1/gallery/shared/SECRETSHARETOKEN123 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QVERIFY(socket.waitForReadyRead(5000));
        QVERIFY(socket.readAll().startsWith("HTTP/1.1 404"));
        QByteArray log;
        QDeadlineTimer deadline(5000);
        while (!log.contains("→") && !deadline.hasExpired()) {
            program.waitForReadyRead(100);
            log += program.readAllStandardError();
        }
        QVERIFY2(log.contains("[http] GET /wp-json/nuvela/v1/gallery/shared/… → 404"), log.constData());
        QVERIFY(!log.contains("SECRETSHARETOKEN123"));
        program.terminate();
        QVERIFY(program.waitForFinished(5000));
    }
};

NUVELA_TEST_GUILESS_MAIN(TestStoredSecrets)
#include "tst_stored_secrets.moc"
