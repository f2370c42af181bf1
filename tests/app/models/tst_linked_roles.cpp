/*
 * Checks how LinkedRoles::fromJson turns the linked-account part of a reply into typed roles, and
 * how roleObject turns an owner or parent back into a user record. Fixtures enter as JSON text, go
 * through parsed(), and reach the model as a QJsonObject. Reading is strict about ids, where a
 * value that is not a JSON number throws, and lenient about shapes, flags and texts, which are
 * converted or dropped.
 */
#include "models/linked_roles.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

namespace {
// Malformed text gives a null document and then an empty object, so a typo in a fixture shows up
// as missing roles, not as a parse error.
QJsonObject parsed(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}
} // namespace

class TstLinkedRoles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A number that is not a JSON number makes the whole list unreadable.
    void unreadableNumbers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("staff id as digits") << QByteArray(R"({"also_employee":{"id":"12"}})");
        QTest::newRow("owner store as a flag") << QByteArray(R"({"also_owner":{"store_id":true}})");
        QTest::newRow("child id as a text") << QByteArray(R"({"also_parent":{"children":[{"id":"3"}]}})");
        QTest::newRow("primary user id as a text") << QByteArray(R"({"primary":{"user_id":"7"}})");
    }
    // Runs once for each row above. Each fixture holds a single bad value, so a failing row names
    // the field whose check was lost. Digits in quotes, such as "12", are refused too.
    void unreadableNumbers()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(LinkedRolesFormatError, LinkedRoles::fromJson(parsed(json.constData())));
    }

    void readsLeniently()
    {
        const LinkedRoles roles = LinkedRoles::fromJson(parsed(R"({
            "also_owner": "not an object",
            "also_employee": {"id": 12.0, "first_name": " דנה", "last_name": null, "is_manager": "1",
                              "daycare_id": 3.9, "token": 5, "expires_at": "2026-12-16 10:00:00"},
            "also_parent": {"id": 41, "children": [{"id": 1, "first_name": "נועה", "last_name": "לוי"}, 7, null,
                                                   {"id": 2}], "token": "t"}
        })"));
        // A role of the wrong shape counts as absent; only its numbers can make the read throw.
        QVERIFY(!roles.alsoOwner);
        QCOMPARE(roles.alsoEmployee->id, 12);
        // Fractions are cut, not rounded: 3.9 gives 3.
        QCOMPARE(roles.alsoEmployee->daycareId, 3);
        QCOMPARE(roles.alsoEmployee->token, u"5"_s);
        // A key that was not sent leaves the optional unset, while the numeric token above became
        // the text "5".
        QVERIFY(!roles.alsoEmployee->refreshToken);
        QVERIFY(roles.alsoEmployee->isManager);
        // The leading space is trimmed and the null last name adds no trailing space.
        QCOMPARE(roles.alsoEmployee->displayName(), u"דנה"_s);
        // Four entries were sent; 7 and null are not objects and are skipped. The macro leaves the
        // slot on failure, so this line also guards first() and last() below.
        QCOMPARE(roles.alsoParent->children.size(), 2);
        QCOMPARE(roles.alsoParent->children.first().displayName(), u"נועה לוי"_s);
        QCOMPARE(roles.alsoParent->children.last().displayName(), QString());
        QVERIFY(roles.hasAlsoParent());

        const LinkedRoles empty = LinkedRoles::fromJson(parsed(R"({"also_parent": {"id": 41, "children": []}})"));
        // The role object is present, yet hasAlsoParent() is false because it also needs at least
        // one child.
        QVERIFY(empty.alsoParent);
        QVERIFY(!empty.hasAlsoParent());
    }

    void managerFlag_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("manager");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("text 1") << QByteArray("\"1\"") << true;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("text yes") << QByteArray("\"yes\"") << false;
        QTest::newRow("absent") << QByteArray("null") << false;
    }
    void managerFlag()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, manager);
        // The value is spliced in unquoted, so rows that mean a JSON text must bring their own
        // quotes.
        const QByteArray json = R"({"also_employee":{"is_manager":)" + value + "}}";
        QCOMPARE(LinkedRoles::fromJson(parsed(json.constData())).alsoEmployee->isManager, manager);
    }

    // The user records a swap stores.
    void roleObjects()
    {
        LinkedRoleOwner owner;
        owner.wpUserId = 7;
        owner.storeId = 12;
        owner.storeName = u"גן נובלה"_s;
        owner.token = u"t"_s;
        const QJsonObject o = owner.roleObject();
        QCOMPARE(o.value(u"user_type"_s).toString(), u"owner"_s);
        // The store id doubles as the daycare id: 12 appears here and again as store_id in the
        // nested owner object.
        QCOMPARE(o.value(u"daycare_id"_s).toInteger(), 12);
        QCOMPARE(o.value(u"daycare_name"_s).toString(), u"גן נובלה"_s);
        // An unset token is written as JSON null. A missing key would give Undefined, which is not
        // equal to Null, so this also proves that the key is there.
        QCOMPARE(o.value(u"refresh_token"_s), QJsonValue(QJsonValue::Null));
        QCOMPARE(o.value(u"owner"_s).toObject(),
                 (QJsonObject{{u"wp_user_id"_s, 7}, {u"store_id"_s, 12}, {u"store_name"_s, u"גן נובלה"_s}}));

        LinkedRoleParent parent;
        parent.id = 41;
        parent.daycareId = 12;
        LinkedRoleChild child;
        child.id = 3;
        child.firstName = u"נועה"_s;
        child.daycareId = 12;
        parent.children = {child};
        const QJsonObject p = parent.roleObject();
        // The name was not set on this parent, and its key is left out instead of being written as
        // null.
        QVERIFY(!p.contains(u"daycare_name"_s));
        QCOMPARE(
            p.value(u"parent"_s).toObject().value(u"children"_s).toArray().first().toObject().value(u"first_name"_s),
            QJsonValue(u"נועה"_s));
    }
};

NUVELA_TEST_GUILESS_MAIN(TstLinkedRoles)
#include "tst_linked_roles.moc"
