// The quick expenses at the local backend: the owner and the staff members
// with the manager flag keep them, no other staff member; the wallets and
// the figures are each daycare's own.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::DemoBackendFixture;

// The fixture supplies the running backend and the tokens of its usual callers. The tests set two
// kinds of staff against each other: staff() may read the expenses, plainStaff() may not. Two
// daycares are compared as well, through owner() and northOwner(). QObject has to stay the first
// base class, as moc requires.
class TestExpenseRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QString plainStaff() { return token(u"0503456789"_s, u"employee"_s); } // no manager flag

private Q_SLOTS:
    // When this check fails, Qt Test skips the other tests, so a backend that did not start is
    // reported once with its own error.
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    // The audit's reproduction: a staff member without the manager flag
    // read, added and deleted expenses.
    void onlyTheOwnerAndManagers_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");
        QTest::newRow("list") << QByteArray("GET") << u"/expense/quick"_s;
        QTest::newRow("add") << QByteArray("POST") << u"/expense/quick"_s;
        QTest::newRow("change") << QByteArray("PUT") << u"/expense/quick/1"_s;
        QTest::newRow("delete") << QByteArray("DELETE") << u"/expense/quick/1"_s;
        QTest::newRow("stats") << QByteArray("GET") << u"/expense/stats"_s;
        QTest::newRow("wallets") << QByteArray("GET") << u"/expense/wallets"_s;
        QTest::newRow("receipt reading") << QByteArray("POST") << u"/expense/ocr"_s;
        QTest::newRow("categories") << QByteArray("GET") << u"/owner/finance/categories"_s;
    }
    void onlyTheOwnerAndManagers()
    {
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        // Reading and deleting send no body, adding and changing send an empty object.
        const QJsonValue body = verb == "GET" || verb == "DELETE" ? QJsonValue() : QJsonValue(QJsonObject());
        // The empty body has no amount, and yet the answer must be 403 and not 400: the role is
        // checked before the content.
        const BackendReply refused = backend.send(verb, path, body, plainStaff());
        QCOMPARE(refused.status, 403);
        // The reason tells this refusal apart from a 403 given on other grounds.
        QCOMPARE(refused.json().value(u"data"_s).toObject().value(u"reason"_s).toString(), u"role"_s);
        // Only the reading rows are repeated with allowed callers. The writing rows check the
        // refusal alone.
        if (verb == "GET") {
            QCOMPARE(backend.send(verb, path, body, staff()).status, 200);
            QCOMPARE(backend.send(verb, path, body, owner()).status, 200);
        }
    }

    // The audit's reproduction: daycare 2 was served daycare 1's wallets.
    void walletsAndFiguresAreEachDaycaresOwn()
    {
        // Collects the wallet names a caller sees. A wallet of the wrong daycare adds a marker to
        // the list, so the comparison below fails and shows where. The expected daycare is 1 for
        // the owner's token and 2 for any other, which relies on owner() returning the same token
        // on each call.
        const auto names = [this](const QString &bearer) {
            QStringList out;
            for (const QJsonValue &wallet :
                 backend.send("GET", u"/expense/wallets"_s, {}, bearer).json().value(u"wallets"_s).toArray()) {
                out.append(wallet.toObject().value(u"wallet_name"_s).toString());
                if (wallet.toObject().value(u"daycare_id"_s).toInteger() != (bearer == owner() ? 1 : 2))
                    out.append(u"(another daycare's)"_s);
            }
            return out;
        };
        // The whole list is compared, so an extra wallet, a missing one or another order fails.
        QCOMPARE(names(owner()), (QStringList{u"ביט של הגן"_s, u"כרטיס העסק"_s}));
        QCOMPARE(names(northOwner()), QStringList{u"ביט של גן צפון"_s});

        // The figures count the caller's own expenses.
        const auto pending = [this](const QString &bearer) {
            // A refused request or a missing figure reads as 0 here.
            return backend.send("GET", u"/expense/stats"_s, {}, bearer)
                .json()
                .value(u"stats"_s)
                .toObject()
                .value(u"pending"_s)
                .toInt();
        };
        // Both figures are taken before the expense is added. If the north daycare has 2 pending
        // and the other 5, they must be 3 and 5 afterwards.
        const int northBefore = pending(northOwner());
        const int ownBefore = pending(owner());
        const BackendReply added = backend.send(
            "POST", u"/expense/quick"_s,
            QJsonObject{{u"amount"_s, 40}, {u"description"_s, u"חלב"_s}, {u"status"_s, u"pending"_s}}, northOwner());
        QCOMPARE(added.status, 201);
        QCOMPARE(pending(northOwner()), northBefore + 1);
        QCOMPARE(pending(owner()), ownBefore);
        // A month outside 1 to 12 is refused, not answered with empty figures.
        QCOMPARE(backend.send("GET", u"/expense/stats?month=13"_s, {}, owner()).status, 400);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestExpenseRoutes)
#include "tst_expense_routes.moc"
