// Help requests and the support administrator's tools over HTTP: each
// requester sees and cancels only their own requests, the administrator
// lists and changes them (an audit line each), finds daycares and users
// (no secrets), reads the figures and broadcasts; everyone else is refused.
// Acting for a daycare belongs to the session that began it.

#include "local_backend/seed_helpers.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::test::BackendReply;
using nuvela::test::DemoBackendFixture;
using nuvela::test::tabletToken;

class TstSupportRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QString admin() { return token(u"0509876543"_s, u"support_admin"_s); }
    QString dana() { return token(u"0503456789"_s, u"employee"_s); }
    QString parent() { return token(u"0541000001"_s, u"parent"_s); }
    QJsonObject get(const QString &path, const QString &who)
    {
        const BackendReply reply = backend.send("GET", path, {}, who);
        [&] { QCOMPARE(reply.status, 200); }();
        return reply.json();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    void helpRequestsOfTheirOwn()
    {
        // The seed has one open request each of Dana and the parent.
        QCOMPARE(get(u"/support/help-requests"_s, dana()).value(u"requests"_s).toArray().size(), 1);
        BackendReply reply = backend.send("POST", u"/support/help-request"_s, QJsonObject{}, parent());
        QCOMPARE(reply.status, 201);
        const qint64 id = reply.json()[u"request"_s][u"id"_s].toInteger();
        QCOMPARE(reply.json()[u"request"_s][u"message"_s].toString(), QString());
        QCOMPARE(backend.send("POST", u"/support/help-request"_s, QJsonObject{{u"message"_s, 5}}, parent()).status,
                 400);
        QCOMPARE(
            backend.send("POST", u"/support/help-request"_s, QJsonObject{{u"message"_s, QString(4001, u'x')}}, parent())
                .status,
            400);
        const QJsonArray mine = get(u"/support/help-requests"_s, parent()).value(u"requests"_s).toArray();
        QCOMPARE(mine.size(), 2);
        QVERIFY(!mine.first().toObject().contains(u"requester_phone"_s));
        // Another's request cannot be cancelled; one's own open request can, once.
        const qint64 danas = get(u"/support/help-requests"_s, dana())[u"requests"_s][0][u"id"_s].toInteger();
        QCOMPARE(backend.send("POST", u"/support/help-requests/%1/cancel"_s.arg(danas), {}, parent()).status, 404);
        QCOMPARE(backend.send("POST", u"/support/help-requests/%1/cancel"_s.arg(id), {}, parent()).status, 200);
        QCOMPARE(backend.send("POST", u"/support/help-requests/%1/cancel"_s.arg(id), {}, parent()).status, 409);
        // Tablets and administrators send none.
        QCOMPARE(backend.send("POST", u"/support/help-request"_s, {}, tabletToken(backend, u"DEMOTABL0001"_s)).status,
                 403);
        QCOMPARE(backend.send("POST", u"/support/help-request"_s, {}, admin()).status, 403);
    }

    void administratorsTools()
    {
        const QJsonArray all = get(u"/admin/support/help-requests"_s, admin()).value(u"requests"_s).toArray();
        QVERIFY(all.size() >= 2);
        const qint64 id = all.last()[u"id"_s].toInteger();
        QVERIFY(!all.last()[u"requester_phone"_s].toString().isEmpty());
        const QString path = u"/admin/support/help-requests/%1/status"_s.arg(id);
        QCOMPARE(backend.send("PATCH", path, QJsonObject{{u"status"_s, u"cancelled_by_user"_s}}, admin()).status, 400);
        QCOMPARE(backend.send("PATCH", path, QJsonObject{{u"status"_s, u"phone_resolved"_s}}, admin()).status, 200);
        const QJsonArray audit = get(u"/admin/support/audit-log?limit=100"_s, admin()).value(u"entries"_s).toArray();
        QCOMPARE(audit.first()[u"action"_s].toString(), u"help_request_status"_s);
        QCOMPARE(audit.first()[u"entity_id"_s].toInteger(), id);
        QCOMPARE(audit.first()[u"daycare_id"_s].toInteger(), 1);

        const qsizetype daycareCount =
            get(u"/admin/support/daycares?limit=50"_s, admin()).value(u"daycares"_s).toArray().size();
        QVERIFY(daycareCount >= 2);
        const QJsonArray found = get(u"/admin/support/daycares?q=%D7%A6%D7%A4%D7%95%D7%9F&limit=50"_s, admin())
                                     .value(u"daycares"_s)
                                     .toArray();
        QCOMPARE(found.size(), 1);
        QVERIFY(!found.first().toObject().contains(u"qr_secret"_s));

        QCOMPARE(backend.send("GET", u"/admin/support/search-user?q=ab"_s, {}, admin()).status, 400);
        const QJsonObject people = get(u"/admin/support/search-user?q=0503456789"_s, admin());
        QCOMPARE(people.value(u"count"_s).toInt(), 1);
        const QJsonObject person = people[u"results"_s][0].toObject();
        QCOMPARE(person.value(u"role"_s).toString(), u"employee"_s);
        const QStringList keys = person.keys();
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()),
                 (QSet<QString>{u"role"_s, u"name"_s, u"phone"_s, u"email"_s, u"daycare_id"_s, u"context"_s}));

        const QJsonObject stats = get(u"/admin/support/system-stats"_s, admin());
        QCOMPARE(stats[u"daycares"_s][u"total"_s].toInt(), daycareCount);
        QVERIFY(stats[u"sessions"_s][u"by_role"_s].toObject().contains(u"support_admin"_s));

        BackendReply sent = backend.send(
            "POST", u"/admin/support/org-broadcast"_s,
            QJsonObject{{u"title"_s, u"t"_s}, {u"message"_s, u"m"_s}, {u"audience"_s, u"parents_all"_s}}, admin());
        QCOMPARE(sent.status, 200);
        QVERIFY(sent.json().value(u"sent_count"_s).isDouble());
        QCOMPARE(backend
                     .send("POST", u"/admin/support/org-broadcast"_s,
                           QJsonObject{{u"title"_s, u" "_s}, {u"message"_s, u"m"_s}, {u"audience"_s, u"all_devices"_s}},
                           admin())
                     .status,
                 400);

        // Entering and leaving a daycare are written to the log.
        QCOMPARE(backend
                     .send("POST", u"/admin/support/assume-daycare"_s,
                           QJsonObject{{u"daycare_id"_s, 1}, {u"gdpr_ack"_s, true}}, admin())
                     .status,
                 200);
        QCOMPARE(backend.send("POST", u"/admin/support/release-assume"_s, {}, admin()).status, 200);
        const QJsonArray after = get(u"/admin/support/audit-log"_s, admin()).value(u"entries"_s).toArray();
        QCOMPARE(after.at(0)[u"action"_s].toString(), u"release_assume"_s);
        QCOMPARE(after.at(1)[u"action"_s].toString(), u"assume_daycare"_s);

        for (const QString &who : {owner(), staff(), parent()})
            QCOMPARE(backend.send("GET", u"/admin/support/help-requests"_s, {}, who).status, 403);
    }

    // The audit's reproduction: a second session acted as soon as the first
    // assumed, the acting outlived sign-out and time, only its start and end
    // were logged (the end naming daycare 1), and a manager tablet made
    // while acting kept working after the release.
    void actingBelongsToTheSessionThatBeganIt()
    {
        const auto signIn = [this] {
            return backend.signIn(u"0509876543"_s, u"support_admin"_s)[u"token"_s].toString();
        };
        const auto assume = [this](const QString &who, int daycare) {
            return backend
                .send("POST", u"/admin/support/assume-daycare"_s,
                      QJsonObject{{u"daycare_id"_s, daycare}, {u"gdpr_ack"_s, true}}, who)
                .status;
        };
        const auto acts = [this](const QString &who) {
            return backend.send("GET", u"/owner/classes"_s, {}, who).status == 200;
        };
        const auto lastEntry = [this](const QString &who) {
            return get(u"/admin/support/audit-log"_s, who).value(u"entries"_s).toArray().first().toObject();
        };
        const QString first = signIn();
        const QString second = signIn();
        QCOMPARE(assume(first, 2), 200);
        QVERIFY(acts(first));
        QVERIFY(!acts(second));
        QCOMPARE(get(u"/admin/support/assume-state"_s, second)[u"assume"_s][u"active"_s], QJsonValue(false));
        QVERIFY(!get(u"/admin/support/assume-state"_s, first)[u"assume"_s][u"ends_at"_s].toString().isEmpty());

        // Every change made while acting is logged under the administrator's name.
        const BackendReply made =
            backend.send("POST", u"/owner/tablets"_s,
                         QJsonObject{{u"device_name"_s, u"משרד"_s}, {u"tablet_type"_s, u"manager"_s}}, first);
        QCOMPARE(made.status, 201);
        const QString code = made.json().value(u"device_key"_s).toString();
        QJsonObject entry = lastEntry(first);
        QCOMPARE(entry[u"action"_s].toString(), u"acting_write"_s);
        QCOMPARE(entry[u"actor_name"_s].toString(), u"גלעד שטרן (תמיכה)"_s);
        QCOMPARE(entry[u"daycare_id"_s].toInteger(), 2);
        QCOMPARE(entry[u"entity_id"_s].toInteger(), made.json().value(u"id"_s).toInteger());
        QVERIFY(entry[u"details_json"_s].toString().contains(u"/owner/tablets"_s));
        const QString tablet = tabletToken(backend, code);
        QCOMPARE(backend.send("GET", u"/owner/employees"_s, {}, tablet).status, 200);
        QCOMPARE(backend.send("PUT", u"/owner/classes/3"_s, QJsonObject{{u"name"_s, u"כיתת הרקפות"_s}}, first).status,
                 200);
        QCOMPARE(lastEntry(first)[u"details_json"_s].toString().contains(u"/owner/classes/3"_s), true);

        // The other session has nothing to release; the acting one ends it,
        // and the line names the daycare left.
        QCOMPARE(backend.send("POST", u"/admin/support/release-assume"_s, {}, second).status, 200);
        QVERIFY(acts(first));
        QCOMPARE(backend.send("POST", u"/admin/support/release-assume"_s, {}, first).status, 200);
        QVERIFY(!acts(first));
        entry = lastEntry(first);
        QCOMPARE(entry[u"action"_s].toString(), u"release_assume"_s);
        QCOMPARE(entry[u"daycare_id"_s].toInteger(), 2);
        QCOMPARE(entry[u"entity_id"_s].toInteger(), 2);
        // The tablet whose code only the administrator saw stops with the acting.
        QCOMPARE(backend.send("GET", u"/owner/employees"_s, {}, tablet).status, 401);
        QVERIFY(tabletToken(backend, code).isEmpty());

        // Signing out of the acting session ends the acting.
        QCOMPARE(assume(first, 1), 200);
        QCOMPARE(backend.send("POST", u"/auth/logout"_s, {}, first).status, 200);
        QVERIFY(!acts(signIn()));
        QVERIFY(lastEntry(second)[u"details_json"_s].toString().contains(u"logout"_s));

        // And so does time.
        QCOMPARE(assume(second, 1), 200);
        QVERIFY(backend.advanceClock(4 * 3600 + 1));
        QVERIFY(!acts(second));
        QCOMPARE(get(u"/admin/support/assume-state"_s, second)[u"assume"_s][u"active"_s], QJsonValue(false));
        QVERIFY(lastEntry(second)[u"details_json"_s].toString().contains(u"expired"_s));
        QVERIFY(backend.reset(true));
        tokens.clear();
    }

    // A staff member the administrator added while acting, and signed in
    // then, loses that session when the acting ends; one the owner added
    // keeps hers. The record stays the daycare's: its holder signs in again
    // with a code of her own.
    void aStaffSessionOpenedWhileActingEndsWithTheActing()
    {
        const QString acting = backend.signIn(u"0509876543"_s, u"support_admin"_s)[u"token"_s].toString();
        QCOMPARE(backend
                     .send("POST", u"/admin/support/assume-daycare"_s,
                           QJsonObject{{u"daycare_id"_s, 2}, {u"gdpr_ack"_s, true}}, acting)
                     .status,
                 200);
        const auto addMember = [this](const QString &who, const QString &phone) {
            return backend
                .send("POST", u"/owner/employees"_s,
                      QJsonObject{{u"first_name"_s, u"עדי"_s}, {u"last_name"_s, u"רון"_s}, {u"phone"_s, phone}}, who)
                .status;
        };
        QCOMPARE(addMember(acting, u"0527000601"_s), 201);
        QCOMPARE(addMember(token(u"0505678901"_s, u"owner"_s), u"0527000602"_s), 201);
        const QString made = backend.signIn(u"0527000601"_s, u"employee"_s)[u"token"_s].toString();
        const QString owners = backend.signIn(u"0527000602"_s, u"employee"_s)[u"token"_s].toString();
        const auto answers = [this](const QString &who) { return backend.send("GET", u"/daycare"_s, {}, who).status; };
        QCOMPARE(answers(made), 200);
        QCOMPARE(backend.send("POST", u"/admin/support/release-assume"_s, {}, acting).status, 200);
        QCOMPARE(answers(made), 401);
        QCOMPARE(answers(owners), 200);
        QVERIFY(backend.reset());
        tokens.clear();
    }
};

NUVELA_TEST_GUILESS_MAIN(TstSupportRoutes)
#include "tst_support_routes.moc"
