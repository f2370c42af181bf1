// Cloud storage links and the daycare's Gmail link over HTTP: whose
// connections each caller sees, a link through the consent page and its
// code, a state of another session refused, wrong codes limited, the
// primary connection and disconnecting, and Gmail's status, consent page
// and code exchange.

#include "local_backend/seed_helpers.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QUrl>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::test::DemoBackendFixture;

class TstCloudRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QJsonArray connections(const QString &who)
    {
        return backend.send("GET", u"/cloud/connections"_s, {}, who).json().value(u"connections"_s).toArray();
    }
    QStringList providers(const QString &who)
    {
        QStringList out;
        for (const QJsonValue &item : connections(who))
            out.append(item.toObject().value(u"provider"_s).toString());
        return out;
    }
    // The page's path as the backend serves it.
    static QString pagePath(const QString &address) { return QUrl(address).path(); }
    // The code and state the approved page shows.
    static QPair<QString, QString> shownCode(const QByteArray &html)
    {
        const QString page = QString::fromUtf8(html);
        const auto between = [&page](const QString &id) {
            const QString open = u"id=\""_s + id + u"\">"_s;
            const qsizetype from = page.indexOf(open);
            if (from < 0)
                return QString();
            const qsizetype start = from + open.size();
            return page.mid(start, page.indexOf(u'<', start) - start);
        };
        return {between(u"code"_s), between(u"state"_s)};
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    // The owner sees the daycare's, a parent and a staff member their own;
    // the other daycare's owner none.
    void eachCallerSeesTheirOwn()
    {
        QCOMPARE(providers(owner()), QStringList{u"google_drive"_s});
        QCOMPARE(providers(token(u"0541000001"_s, u"parent"_s)), QStringList{u"dropbox"_s});
        QCOMPARE(providers(token(u"0503456789"_s, u"employee"_s)), QStringList{});
        QCOMPARE(providers(northOwner()), QStringList{});
        const QJsonObject shown = connections(owner()).first().toObject();
        QVERIFY(!shown.contains(u"scope"_s));
        QVERIFY(!shown.contains(u"daycare_id"_s));
        // Another person's connection is not found, by id either.
        const QString staff = token(u"0503456789"_s, u"employee"_s);
        QCOMPARE(backend.send("DELETE", u"/cloud/connections/2"_s, {}, staff).status, 404);
        QCOMPARE(backend.send("PUT", u"/cloud/connections/1/primary"_s, {}, staff).status, 404);
        QCOMPARE(providers(owner()), QStringList{u"google_drive"_s});
    }

    // The consent page links the provider and shows the code and state,
    // which its own session may hand back; another session may not.
    void linkThroughTheConsentPage()
    {
        const QString first = backend.signIn(u"0503456789"_s, u"employee"_s).value(u"token"_s).toString();
        const QString second = backend.signIn(u"0503456789"_s, u"employee"_s).value(u"token"_s).toString();
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        const QJsonObject started =
            backend.send("POST", u"/cloud/connect"_s, QJsonObject{{u"provider"_s, u"onedrive"_s}}, first).json();
        const QString address = started.value(u"auth_url"_s).toString();
        QVERIFY2(address.startsWith(u"http://127.0.0.1:"_s), qPrintable(address));
        const test::BackendReply page = backend.send("GET", pagePath(address));
        QCOMPARE(page.status, 200);
        QVERIFY(QString::fromUtf8(page.body).contains(u"אישור גישה"_s));
        // A wrong key finds no page (its last character changed, so that a
        // key that happens to end as the wrong one would is still wrong).
        QString wrongPage = pagePath(address);
        wrongPage.back() = wrongPage.back() == u'0' ? u'1' : u'0';
        QCOMPARE(backend.send("GET", wrongPage).status, 404);
        const test::BackendReply approved = backend.send("POST", pagePath(address));
        QCOMPARE(approved.status, 200);
        const auto [code, state] = shownCode(approved.body);
        QVERIFY(!code.isEmpty());
        QCOMPARE(state, started.value(u"state"_s).toString());
        QCOMPARE(providers(first), QStringList{u"onedrive"_s});
        QVERIFY(connections(first).first().toObject().value(u"is_primary"_s).toInt() == 1);

        const QJsonObject body{{u"provider"_s, u"onedrive"_s}, {u"code"_s, code}, {u"state"_s, state}};
        const test::BackendReply stolen = backend.send("POST", u"/cloud/callback"_s, body, second);
        QCOMPARE(stolen.status, 403);
        QCOMPARE(stolen.json().value(u"code"_s).toString(), u"invalid_state"_s);
        const test::BackendReply done = backend.send("POST", u"/cloud/callback"_s, body, first);
        QCOMPARE(done.status, 200);
        QCOMPARE(done.json().value(u"success"_s).toBool(), true);
        // Used once; the provider is linked once.
        QCOMPARE(backend.send("POST", u"/cloud/callback"_s, body, first).status, 400);
        QCOMPARE(backend.send("POST", u"/cloud/connect"_s, QJsonObject{{u"provider"_s, u"onedrive"_s}}, first).status,
                 409);
        QCOMPARE(backend.send("POST", u"/cloud/connect"_s, QJsonObject{{u"provider"_s, u"box"_s}}, first).status, 400);
    }

    // Five wrong codes void the link; the right one then no longer helps.
    void wrongCodesAreLimited()
    {
        const QString parent = token(u"0541000002"_s, u"parent"_s);
        const QJsonObject started =
            backend.send("POST", u"/cloud/connect"_s, QJsonObject{{u"provider"_s, u"google_drive"_s}}, parent).json();
        const QString state = started.value(u"state"_s).toString();
        QJsonObject body{{u"provider"_s, u"google_drive"_s}, {u"code"_s, u"nope"_s}, {u"state"_s, state}};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(backend.send("POST", u"/cloud/callback"_s, body, parent).json().value(u"code"_s).toString(),
                     u"invalid_code"_s);
        QCOMPARE(backend.send("POST", u"/cloud/callback"_s, body, parent).status, 429);
        const test::BackendReply gone = backend.send("POST", pagePath(started.value(u"auth_url"_s).toString()));
        QCOMPARE(gone.status, 404);
        QCOMPARE(providers(parent), QStringList{});
    }

    // The primary role moves, and passes on when the primary is removed.
    void primaryAndDisconnect()
    {
        const QString parent = token(u"0541000001"_s, u"parent"_s);
        const QJsonObject started =
            backend.send("POST", u"/cloud/connect"_s, QJsonObject{{u"provider"_s, u"google_drive"_s}}, parent).json();
        QCOMPARE(backend.send("POST", pagePath(started.value(u"auth_url"_s).toString())).status, 200);
        QJsonArray list = connections(parent);
        QCOMPARE(list.size(), 2);
        const qint64 drive = list.at(1).toObject().value(u"id"_s).toInteger();
        QCOMPARE(list.at(1).toObject().value(u"is_primary"_s).toInt(), 0);
        QCOMPARE(backend.send("PUT", u"/cloud/connections/%1/primary"_s.arg(drive), {}, parent).status, 200);
        list = connections(parent);
        QCOMPARE(list.at(0).toObject().value(u"is_primary"_s).toInt(), 0);
        QCOMPARE(list.at(1).toObject().value(u"is_primary"_s).toInt(), 1);
        QCOMPARE(backend.send("DELETE", u"/cloud/connections/%1"_s.arg(drive), {}, parent).status, 200);
        list = connections(parent);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).toObject().value(u"is_primary"_s).toInt(), 1);
    }

    void gmail()
    {
        QJsonObject status = backend.send("GET", u"/gmail/status"_s, {}, owner()).json();
        QCOMPARE(status.value(u"connected"_s), QJsonValue(true));
        QCOMPARE(status.value(u"email"_s).toString(), u"gan.nuvela@gmail.example"_s);
        status = backend.send("GET", u"/gmail/status"_s, {}, northOwner()).json();
        QCOMPARE(status.value(u"connected"_s), QJsonValue(false));
        QCOMPARE(backend.send("GET", u"/gmail/status"_s, {}, staff()).status, 403);

        const QString address =
            backend.send("GET", u"/gmail/auth"_s, {}, northOwner()).json().value(u"auth_url"_s).toString();
        QCOMPARE(backend.send("GET", pagePath(address)).status, 200);
        QCOMPARE(backend.send("POST", pagePath(address)).status, 200);
        status = backend.send("GET", u"/gmail/status"_s, {}, northOwner()).json();
        QCOMPARE(status.value(u"connected"_s), QJsonValue(true));
        QCOMPARE(status.value(u"email"_s).toString(), u"north@nuvela.example"_s);
        // The page is used once.
        QCOMPARE(backend.send("POST", pagePath(address)).status, 404);

        QCOMPARE(backend.send("POST", u"/gmail/exchange-app-code"_s, QJsonObject{}, owner()).status, 400);
        const QJsonObject exchanged =
            backend
                .send("POST", u"/gmail/exchange-app-code"_s, QJsonObject{{u"server_auth_code"_s, u"4/abc"_s}}, owner())
                .json();
        QCOMPARE(exchanged.value(u"success"_s), QJsonValue(true));
        QCOMPARE(exchanged.value(u"email"_s).toString(), u"gan@nuvela.example"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstCloudRoutes)
#include "tst_cloud_routes.moc"
