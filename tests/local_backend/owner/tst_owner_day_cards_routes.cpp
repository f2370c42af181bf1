// The dashboard's cards of the day over HTTP: the morning board's figures
// follow today's marks, the smart alerts and their dismissals stay within
// one daycare, and only the owner side may ask.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::LocalBackend;

namespace {

// Reads the morning board and the smart alerts, changes marks and dismissals through the API, and
// reads again to see the effect. Each test starts from reset data: init() resets the backend first
// and then signs in every role, so the tokens belong to the fresh state. Replies are searched by
// alert id or class name, not by position. The second daycare's owner is asked alongside to show
// that counts and dismissals stay apart.
QStringList idsOf(const QJsonObject &reply)
{
    QStringList out;
    for (const QJsonValue &alert : reply.value(u"alerts"_s).toArray())
        out.append(alert[u"id"].toString());
    return out;
}

// Answers an empty object when no class has the name. Its numbers then read as 0, which could pass
// for a real count, so the checks on status are what tells a missing class from an empty one.
QJsonObject classNamed(const QJsonObject &cards, const QString &name)
{
    for (const QJsonValue &cls : cards.value(u"classes"_s).toArray())
        if (cls[u"name"].toString() == name)
            return cls.toObject();
    return {};
}

} // namespace

class TestOwnerDayCardsRoutes : public QObject {
    Q_OBJECT

    LocalBackend backend{nuvela::test::demoBackendOptions()};
    // Keyed by the role's name as the API writes it. A role that is not there gives an empty
    // token, the same as not being signed in.
    QHash<QString, QString> tokens;

    QString owner() const { return tokens.value(u"owner"_s); }
    QString northOwner() { return backend.signIn(u"0505678901"_s, u"owner"_s).value(u"token"_s).toString(); }
    // Drops the status: a refusal reads like a reply without the expected keys. Tests of who may
    // ask use backend.send directly.
    QJsonObject get(const QString &path, const QString &token) { return backend.send("GET", path, {}, token).json(); }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    // Runs before each test function. A failure here skips the test itself, so a test does not
    // start with old data or without an owner.
    void init()
    {
        QVERIFY(backend.reset());
        tokens = nuvela::test::signInEveryRole(backend);
        QVERIFY(!owner().isEmpty());
    }

    void morningBoardFollowsToday()
    {
        QJsonObject reply = get(u"/owner/morning-board"_s, owner());
        QCOMPARE(reply.value(u"success"_s), QJsonValue(true));
        QJsonObject cards = reply.value(u"cards"_s).toObject();
        // The totals are taken from the dashboard route and not written as numbers, so the two
        // routes must agree with each other.
        const QJsonObject dashboard = get(u"/owner/dashboard"_s, owner());
        const QJsonObject children = cards[u"attendance"][u"children"].toObject();
        const QJsonObject staff = cards[u"attendance"][u"staff"].toObject();
        // Three children and one staff member came in today (daycare 1).
        QCOMPARE(children.value(u"present"_s).toInt(), 3);
        QCOMPARE(children.value(u"total"_s).toInt(), dashboard.value(u"total_children"_s).toInt());
        QCOMPARE(staff.value(u"present"_s).toInt(), 1);
        QCOMPARE(staff.value(u"total"_s).toInt(), dashboard.value(u"total_employees"_s).toInt());
        // Two unpaid invoices are past their due date.
        QCOMPARE(cards[u"payments"][u"overdue_children"].toInt(), 2);
        QCOMPARE(cards[u"payments"][u"overdue_amount"].toDouble(), 6400.0);
        QVERIFY(cards[u"messages"][u"unread"].toInt() > 0);
        QCOMPARE(cards.value(u"classes"_s).toArray().size(), 4);
        QJsonObject hatzavim = classNamed(cards, u"כיתת החצבים"_s);
        QCOMPARE(hatzavim.value(u"present_children"_s).toInt(), 0);
        // A class with no child in needs no staff, so nobody present is still "ok".
        QCOMPARE(hatzavim.value(u"status"_s).toString(), u"ok"_s);
        const QJsonObject kalaniyot = classNamed(cards, u"כיתת הכלניות"_s);
        QCOMPARE(kalaniyot.value(u"present_children"_s).toInt(), 3);
        QCOMPARE(kalaniyot.value(u"present_staff"_s).toInt(), 1);
        // Three children need one staff member, and one is in. The five children below raise the
        // need to two.
        QCOMPARE(kalaniyot.value(u"needed_staff"_s).toInt(), 1);
        QCOMPARE(kalaniyot.value(u"status"_s).toString(), u"ok"_s);

        // Five children come into a class with nobody of its staff in: short of two.
        for (const int child : {1, 2, 3, 5, 6})
            QCOMPARE(backend
                         .send("POST", u"/attendance"_s,
                               QJsonObject{{u"person_type"_s, u"child"_s},
                                           {u"person_id"_s, child},
                                           {u"action"_s, u"check_in"_s}},
                               owner())
                         .status,
                     200);
        // The earlier objects are copies of the first reply and do not change with the check-ins,
        // so the board is asked for again.
        cards = get(u"/owner/morning-board"_s, owner()).value(u"cards"_s).toObject();
        QCOMPARE(cards[u"attendance"][u"children"][u"present"].toInt(), 8);
        hatzavim = classNamed(cards, u"כיתת החצבים"_s);
        QCOMPARE(hatzavim.value(u"present_children"_s).toInt(), 5);
        QCOMPARE(hatzavim.value(u"present_staff"_s).toInt(), 0);
        QCOMPARE(hatzavim.value(u"needed_staff"_s).toInt(), 2);
        // Needed 2, present 0. The other class's staff member does not count here.
        QCOMPARE(hatzavim.value(u"status"_s).toString(), u"shortage"_s);

        // The other daycare counts only its own.
        const QJsonObject north = get(u"/owner/morning-board"_s, northOwner()).value(u"cards"_s).toObject();
        QCOMPARE(north[u"attendance"][u"children"][u"present"].toInt(), 1);
        QCOMPARE(north.value(u"classes"_s).toArray().size(), 2);
        QCOMPARE(north[u"payments"][u"overdue_children"].toInt(), 1);
    }

    void dismissalsStayWithinTheDaycare()
    {
        // Signed in once and kept, since northOwner() signs in anew at each call.
        const QString north = northOwner();
        QStringList ids = idsOf(get(u"/owner/smart-alerts"_s, owner()));
        // Two alerts carry the same id, so the number is counted where contains() would be content
        // with one.
        QCOMPARE(ids.count(u"late-staff"_s), 2);
        QVERIFY(ids.contains(u"supply-diapers"_s));
        // Worked out from today: children without a mark, overdue invoices.
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        // On a list, startsWith compares the whole first element. The alert must therefore have
        // exactly this id and stand first. The id ends in the day, so tomorrow's alert is a
        // different one.
        QVERIFY2(ids.startsWith(u"unmarked_children-"_s + day), qPrintable(ids.join(u' ')));
        QVERIFY(ids.contains(u"unpaid_parents-"_s + day));
        // Both daycares have an alert with this id, which makes it the one to show whose copy a
        // dismissal hides.
        QVERIFY(idsOf(get(u"/owner/smart-alerts"_s, north)).contains(u"supply-diapers"_s));

        // One dismissal hides both copies, for this daycare only, and twice is fine.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(backend.send("POST", u"/owner/smart-alerts/late-staff/dismiss"_s, {}, owner()).status, 200);
        QCOMPARE(backend.send("POST", u"/owner/smart-alerts/supply-diapers/dismiss"_s, {}, owner()).status, 200);
        ids = idsOf(get(u"/owner/smart-alerts"_s, owner()));
        QVERIFY(!ids.contains(u"late-staff"_s));
        QVERIFY(!ids.contains(u"supply-diapers"_s));
        // An alert that was not dismissed has to stay, or hiding the whole list would pass.
        QVERIFY(ids.contains(u"flu-hatzavim"_s));
        QVERIFY(idsOf(get(u"/owner/smart-alerts"_s, north)).contains(u"supply-diapers"_s));
        // The backend's record of requests shows that both dismissals reached it, the repeated one
        // included.
        QCOMPARE(backend.requestsTo(u"POST"_s, u"/owner/smart-alerts/late-staff/dismiss"_s).size(), 2);

        // Ids the daycare has no alert of: another daycare's alone, unknown ones.
        QCOMPARE(backend.send("POST", u"/owner/smart-alerts/flu-hatzavim/dismiss"_s, {}, north).status, 404);
        QCOMPARE(backend.send("POST", u"/owner/smart-alerts/no-such/dismiss"_s, {}, owner()).status, 404);
        QVERIFY(idsOf(get(u"/owner/smart-alerts"_s, owner())).contains(u"flu-hatzavim"_s));
    }

    void onlyTheOwnerSide()
    {
        const QList<QPair<QByteArray, QString>> routes{{"GET", u"/owner/morning-board"_s},
                                                       {"GET", u"/owner/smart-alerts"_s},
                                                       {"POST", u"/owner/smart-alerts/late-staff/dismiss"_s}};
        for (const auto &[method, path] : routes) {
            // The support administrator is refused as well at this point, so this loop has to come
            // before the one below takes on a daycare.
            for (const QString &who : {u"employee"_s, u"parent"_s, u"tablet"_s, u"support_admin"_s})
                QCOMPARE(backend.send(method, path, {}, tokens.value(who)).status, 403);
            QCOMPARE(backend.send(method, path).status, 401);
        }
        // The refused dismissals above named this very alert, so it must still be shown.
        QVERIFY(idsOf(get(u"/owner/smart-alerts"_s, owner())).contains(u"late-staff"_s));

        // A support administrator acting for the daycare passes, within it.
        const QString admin = tokens.value(u"support_admin"_s);
        // The token stays the same; the backend remembers which daycare it now acts for.
        QCOMPARE(backend
                     .send("POST", u"/admin/support/assume-daycare"_s,
                           QJsonObject{{u"daycare_id"_s, 2}, {u"gdpr_ack"_s, true}}, admin)
                     .status,
                 200);
        // One child present is the second daycare's figure; daycare 1 would show three.
        QCOMPARE(get(u"/owner/morning-board"_s, admin)[u"cards"][u"attendance"][u"children"][u"present"].toInt(), 1);
        QCOMPARE(backend.send("POST", u"/owner/smart-alerts/supply-diapers/dismiss"_s, {}, admin).status, 200);
        QVERIFY(!idsOf(get(u"/owner/smart-alerts"_s, northOwner())).contains(u"supply-diapers"_s));
        QVERIFY(idsOf(get(u"/owner/smart-alerts"_s, owner())).contains(u"supply-diapers"_s));
    }
};

NUVELA_TEST_GUILESS_MAIN(TestOwnerDayCardsRoutes)
#include "tst_owner_day_cards_routes.moc"
