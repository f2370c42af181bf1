// Linked roles: the load, the tests of what is offered, the swap to a
// linked identity and the return, the forced end of a borrowed session and
// a parent's daycare switch.

#include "models/linked_roles.h"
#include "providers/auth_provider.h"
#include "services/api/api_core.h"
#include "services/shell/app_log_service.h"
#include "services/shell/push_services.h"
#include "services/shell/ui_bridge.h"

#include "support/auth_test_fixture.h"
#include "support/recording_server.h"
#include "support/recording_ui_bridge.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// The daycare is fixed at 12, the same as the owner's in the reply below.
QJsonObject child(int id, const QString &first, const QString &last)
{
    return QJsonObject{{u"id"_s, id}, {u"first_name"_s, first}, {u"last_name"_s, last}, {u"daycare_id"_s, 12}};
}

// The owner of daycare 12 who also works there and has two children there.
QJsonObject linkedRolesReply(QJsonArray children = QJsonArray{child(31, u"נועה"_s, u"לוי"_s),
                                                              child(32, u"איתי"_s, u"לוי"_s)})
{
    // Each identity has its own token pair, so a token is enough to tell who the session acts as.
    // is_manager is the text "1" and must be read as true, and neither identity names its daycare.
    // `children` can be replaced to test an empty list.
    return QJsonObject{
        {u"primary"_s, QJsonObject{{u"user_type"_s, u"owner"_s}, {u"user_id"_s, 7}, {u"daycare_id"_s, 12}}},
        {u"also_employee"_s,
         QJsonObject{{u"id"_s, 21},
                     {u"first_name"_s, u"דנה"_s},
                     {u"last_name"_s, u"לוי"_s},
                     {u"role"_s, u"גננת"_s},
                     {u"is_manager"_s, u"1"_s},
                     {u"daycare_id"_s, 12},
                     {u"token"_s, u"t-staff"_s},
                     {u"refresh_token"_s, u"r-staff"_s},
                     {u"expires_at"_s, u"2026-12-16 10:00:00"_s}}},
        {u"also_parent"_s,
         QJsonObject{{u"id"_s, 41},
                     {u"daycare_id"_s, 12},
                     {u"children"_s, children},
                     {u"token"_s, u"t-parent"_s},
                     {u"refresh_token"_s, u"r-parent"_s}}},
    };
}

} // namespace

// Most slots start from signedIn(), which restores a stored primary session and loads its linked
// roles. The swaps then replace the identity in memory and keep a snapshot of the primary one,
// which restorePrimaryRole() or a failed token renewal brings back. Secure storage keeps the
// primary session throughout the swaps.
class TstAuthLinkedRoles : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;

    // A restored session of `type` (the probe answered), with its list loaded.
    std::unique_ptr<AuthProvider> signedIn(const QString &type, QJsonObject roles = linkedRolesReply())
    {
        fx->storeSession(type, u"t-primary"_s, u"r-primary"_s, u"12"_s, u"גן נובלה"_s);
        auto auth = fx->restoreWithProbe();
        // An empty object means that the list is not loaded, for slots that test the load itself
        // or a session without a list.
        if (!roles.isEmpty()) {
            fx->server.enqueue(CannedReply::json(200, roles));
            runTask(auth->loadLinkedRoles());
        }
        // The requests of the restore and the load are dropped, so a slot counts only what it
        // causes itself.
        fx->server.clearRequests();
        return auth;
    }

    // The token the client log uploads with.
    QString clientLogToken()
    {
        // Writes one entry and flushes it so that an upload happens whose header can be read. This
        // erases the recorded requests, so counts a test still needs have to be taken before the
        // call.
        fx->server.clearRequests();
        AppLogService::instance().info(u"test"_s, u"probe"_s);
        runTask(AppLogService::instance().flushNow());
        // No upload means no token to report; last() is then not asked for a request that does not
        // exist.
        if (fx->server.count() == 0)
            return {};
        return QString::fromUtf8(fx->server.last().header("Authorization"));
    }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        // The log service is one instance for the process, so a token or entries left by an
        // earlier slot would otherwise be seen here.
        AppLogService::instance().resetForTesting();
    }
    void cleanup() { fx.reset(); }

    // Loaded once; a failed load leaves the list unset and a later call
    // tries again.
    void loadOnceAndRetryAfterFailure()
    {
        auto auth = signedIn(u"owner"_s, {});
        // Has to be set before the call that prints the message. Qt Test also fails the slot if
        // the message never comes, so this checks that the failure is logged.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^getLinkedRoles failed: "_s));
        fx->server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"boom"_s}}));
        QSignalSpy changed(auth.get(), &AuthProvider::changed);
        runTask(auth->loadLinkedRoles(), fx->clock);
        QVERIFY(!auth->linkedRoles());
        QVERIFY(!auth->isLoadingLinkedRoles());
        QCOMPARE(changed.count(), 0);

        // The failed attempt is removed from the record, so the count of 1 at the end covers the
        // two later calls: the first one loads and the second finds the list present.
        fx->server.clearRequests();
        fx->server.enqueue(CannedReply::json(200, linkedRolesReply()));
        runTask(auth->loadLinkedRoles());
        QVERIFY(auth->linkedRoles());
        QCOMPARE(auth->linkedRoles()->alsoEmployee->id, 21);
        QVERIFY(auth->linkedRoles()->alsoEmployee->isManager);
        QCOMPARE(changed.count(), 1);
        runTask(auth->loadLinkedRoles());
        QCOMPARE(fx->server.countFor(u"/auth/linked-roles"_s), 1);
    }

    // A tablet (a manager tablet shows the owner's home) has no list to
    // ask for.
    void noListForATablet()
    {
        auto auth = signedIn(u"tablet"_s, {});
        runTask(auth->loadLinkedRoles());
        // value_or(true) makes a task without a result fail the check, so only a real false
        // passes. Where success is expected, the tests use value_or(false) for the same reason.
        QVERIFY(!runTask(auth->reloadLinkedRoles()).value.value_or(true));
        QCOMPARE(fx->server.countFor(u"/auth/linked-roles"_s), 0);
        QVERIFY(!auth->linkedRoles());
    }

    // An empty children list hides the parent offer; the swap still works.
    void emptyChildrenHideTheOfferButSwap()
    {
        // The parent identity still has its id and token here, and only its children are missing.
        // The offer depends on the children, the swap does not.
        auto auth = signedIn(u"owner"_s, linkedRolesReply(QJsonArray{}));
        QVERIFY(!auth->hasAlsoParent());
        QVERIFY(auth->hasAlsoEmployee());
        QVERIFY(!auth->hasAlsoOwner());
        const auto swapped = runTask(auth->swapToLinkedRole(UserType::parent));
        QVERIFY(swapped.value.value_or(false));
        QCOMPARE(auth->userType(), std::optional<UserType>(UserType::parent));
        // After a swap the identity sits in the user data under the name of its role, here
        // "parent", with id 41.
        const QJsonObject parent = auth->user()->value(u"parent"_s).toObject();
        QCOMPARE(parent.value(u"id"_s).toInteger(), 41);
        QCOMPARE(parent.value(u"children"_s).toArray().size(), 0);
    }

    void swapsThatCannotBeMade()
    {
        // Without a loaded list there is no token to take over, so the swap reports false.
        auto unlisted = signedIn(u"owner"_s, {});
        QVERIFY(!runTask(unlisted->swapToLinkedRole(UserType::employee)).value.value_or(true));

        QJsonObject roles = linkedRolesReply();
        // The owner identity is listed but its token is empty, which must be refused like a
        // missing identity.
        roles.insert(u"also_owner"_s, QJsonObject{{u"wp_user_id"_s, 7}, {u"store_id"_s, 12}, {u"token"_s, u""_s}});
        auto auth = signedIn(u"employee"_s, roles);
        QSignalSpy changed(auth.get(), &AuthProvider::changed);
        QVERIFY(!runTask(auth->swapToLinkedRole(UserType::owner)).value.value_or(true));
        QVERIFY(!runTask(auth->swapToLinkedRole(UserType::tablet)).value.value_or(true));
        // A snapshot exists only after a swap has succeeded. One left by a refused swap would make
        // the session look borrowed.
        QVERIFY(!auth->primarySnapshot());
        QCOMPARE(auth->token(), std::optional<QString>(u"t-primary"_s));
        QCOMPARE(changed.count(), 0);
    }

    // Owner → staff member → parent → back: the owner's identity and token
    // are back on the session client and the client log, the stored
    // session never changed and the resets ran at each change.
    void ownerToStaffToParentAndBack()
    {
        auto auth = signedIn(u"owner"_s);
        int resets = 0;
        auth->registerResetOperation(u"count"_s, [&] { ++resets; });
        // A copy of the whole store, taken before the first swap and compared after the return.
        // Borrowed tokens must not be written, or the stored session would no longer be the
        // owner's.
        const QMap<QString, QString> stored = fx->secure.values;
        QVERIFY(auth->hasAlsoEmployee());
        QVERIFY(auth->hasAlsoParent());
        // The label is for the way back, so it is empty while the person acts in the primary role.
        QCOMPARE(auth->primaryRoleLabel(), QString());

        QVERIFY(runTask(auth->swapToLinkedRole(UserType::employee)).value.value_or(false));
        QCOMPARE(auth->sessionState(), AuthProvider::SessionState::linkedRole);
        QCOMPARE(auth->token(), std::optional<QString>(u"t-staff"_s));
        QCOMPARE(auth->userId(), std::optional<qint64>(21));
        QCOMPARE(auth->daycareName(), std::optional<QString>(u"גן נובלה"_s)); // no store name: kept
        // The text "1" of the reply has become a JSON boolean in the user data.
        QCOMPARE(auth->user()->value(u"employee"_s).toObject().value(u"is_manager"_s), QJsonValue(true));
        QCOMPARE(auth->api().authToken(), std::optional<QString>(u"t-staff"_s));
        QCOMPARE(clientLogToken(), u"Bearer t-staff"_s);
        QVERIFY(WindowsPushService::instance().isPolling());
        QCOMPARE(resets, 1);
        // Offers depend on the current identity: as staff member the employee offer goes and the
        // parent offer stays, and after the next swap the parent offer goes.
        QVERIFY(!auth->hasAlsoEmployee()); // the session acts as that identity
        QVERIFY(auth->hasAlsoParent());
        QCOMPARE(auth->primaryUserType(), std::optional<UserType>(UserType::owner));
        QCOMPARE(auth->primaryRoleLabel(), u"חזרה למסך מנהל מעון"_s);

        QVERIFY(runTask(auth->swapToLinkedRole(UserType::parent)).value.value_or(false));
        QCOMPARE(auth->token(), std::optional<QString>(u"t-parent"_s));
        // The second swap starts from the staff identity. If it took a new snapshot, the return
        // would lead to "t-staff" and the owner's token would be lost.
        QCOMPARE(auth->primarySnapshot()->token, std::optional<QString>(u"t-primary"_s)); // the first one kept
        QCOMPARE(resets, 2);
        QVERIFY(!auth->hasAlsoParent());

        runTask(auth->restorePrimaryRole());
        QCOMPARE(auth->sessionState(), AuthProvider::SessionState::signedIn);
        QCOMPARE(auth->userType(), std::optional<UserType>(UserType::owner));
        QCOMPARE(auth->token(), std::optional<QString>(u"t-primary"_s));
        QCOMPARE(auth->refreshToken(), std::optional<QString>(u"r-primary"_s));
        // The stored session had no user id, so the return must clear the one the linked identity
        // brought, not keep it.
        QVERIFY(!auth->userId());
        QCOMPARE(auth->api().authToken(), std::optional<QString>(u"t-primary"_s));
        QCOMPARE(clientLogToken(), u"Bearer t-primary"_s);
        // One reset for each change of identity: to staff 1, to parent 2, back to owner 3. The
        // call below changes nothing and leaves the count at 3.
        QCOMPARE(resets, 3);
        QVERIFY(auth->linkedRoles()); // kept for the person
        QCOMPARE(fx->secure.values, stored);

        runTask(auth->restorePrimaryRole()); // nothing to return from
        QCOMPARE(resets, 3);
    }

    void primaryRoleLabels_data()
    {
        QTest::addColumn<QString>("primary");
        // The target role travels through the table as an int and is cast back to UserType in the
        // test.
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("label");
        QTest::newRow("staff member as parent") << u"employee"_s << int(UserType::parent) << u"חזרה למסך עובד/ת"_s;
        QTest::newRow("parent as staff member") << u"parent"_s << int(UserType::employee) << u"חזרה למסך הורה"_s;
        QTest::newRow("support as staff member")
            << u"support_admin"_s << int(UserType::employee) << u"חזרה למסך תמיכה"_s;
    }
    void primaryRoleLabels()
    {
        QFETCH(QString, primary);
        QFETCH(int, target);
        QFETCH(QString, label);
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"assume"_s, QJsonObject{}}}));
        auto auth = signedIn(primary);
        // The label names the role to return to, not the one being acted, so the same target gives
        // different texts for different primaries.
        QVERIFY(runTask(auth->swapToLinkedRole(UserType(target))).value.value_or(false));
        QCOMPARE(auth->primaryRoleLabel(), label);
    }

    // A borrowed token that cannot be renewed ends the borrowed role only.
    void unrenewableLinkedTokenReturnsToPrimary()
    {
        // Declared before the provider, so it is destroyed after it and is still there for
        // everything the provider shows.
        RecordingUiBridge ui;
        ui.navigatorPresent = true;
        auto auth = signedIn(u"owner"_s);
        QVERIFY(runTask(auth->swapToLinkedRole(UserType::parent)).value.value_or(false));
        // Set only after the swap, so that the restore and the swap get good answers. From here on
        // the token renewal is refused as well as the call itself.
        fx->server.setDefaultReply(
            CannedReply::json(401, QJsonObject{{u"code"_s, u"invalid_token"_s}, {u"message"_s, u"expired"_s}}));
        // The call is refused, one renewal is tried and refused too, and this ends the borrowed
        // role. The caller still gets the error, although the session goes on as the owner.
        const auto call = runTask(auth->api().getDaycareInfo(u"t-parent"_s));
        QVERIFY(!call.ok());
        QCOMPARE(fx->server.countFor(u"/auth/refresh"_s), 1);
        QCOMPARE(ui.snacks, QStringList{u"הסשן במצב המושאל הסתיים. חזרה לכובע ראשי."_s});
        QCOMPARE(ui.durations, QList<std::chrono::milliseconds>{std::chrono::milliseconds(4000)});
        QCOMPARE(ui.removed, 1);
        QCOMPARE(auth->sessionState(), AuthProvider::SessionState::signedIn);
        QCOMPARE(auth->token(), std::optional<QString>(u"t-primary"_s));
        QCOMPARE(fx->secure.values.value(AuthProvider::kTokenKey), u"t-primary"_s);

        // A later refusal of the primary session itself still signs out.
        QCoreApplication::processEvents();
        // The default reply is still the 401, but now there is no borrowed role to leave, so the
        // same refusal ends the session.
        runTask(auth->api().getDaycareInfo(u"t-primary"_s));
        QCOMPARE(auth->sessionState(), AuthProvider::SessionState::signedOut);
    }

    void daycareSwitch()
    {
        auto staff = signedIn(u"employee"_s, {});
        // Only a parent can switch daycare this way: for a staff member the call is ignored and
        // daycare 12 stays, even with a name and a user id given.
        runTask(staff->applyDaycareSwitch(14, u"גן אחר"_s, 41));
        QCOMPARE(staff->daycareId(), std::optional<qint64>(12));

        auto auth = signedIn(u"parent"_s, {});
        int resets = 0;
        auth->registerResetOperation(u"count"_s, [&] { ++resets; });
        QSignalSpy changed(auth.get(), &AuthProvider::changed);
        // An empty name keeps the old one and an omitted user id writes none; only the daycare id
        // changes, from 12 to 14, in the session and in storage.
        runTask(auth->applyDaycareSwitch(14, QString()));
        QCOMPARE(auth->daycareId(), std::optional<qint64>(14));
        QCOMPARE(auth->daycareName(), std::optional<QString>(u"גן נובלה"_s));
        QCOMPARE(fx->secure.values.value(AuthProvider::kDaycareIdKey), u"14"_s);
        QVERIFY(!fx->secure.values.contains(AuthProvider::kUserIdKey));
        QCOMPARE(resets, 1);
        QCOMPARE(changed.count(), 1);

        runTask(auth->applyDaycareSwitch(15, u"גן הדקל"_s, 88));
        QCOMPARE(auth->userId(), std::optional<qint64>(88));
        QCOMPARE(fx->secure.values.value(AuthProvider::kDaycareNameKey), u"גן הדקל"_s);
        QCOMPARE(fx->secure.values.value(AuthProvider::kUserIdKey), u"88"_s);
        // A switch changes the daycare and the user id under the same token, unlike a swap to a
        // linked role.
        QCOMPARE(auth->token(), std::optional<QString>(u"t-primary"_s));

        // A failing keyring: printed, and the switch still happens.
        fx->secure.failing = true;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"^\\[AuthProvider\\] applyDaycareSwitch storage write failed: "_s));
        // The write error is caught and logged, and the session still moves to 16. The resets run
        // for this switch as well, which makes 3 for daycares 14, 15 and 16.
        runTask(auth->applyDaycareSwitch(16, u"גן השקד"_s));
        QCOMPARE(auth->daycareId(), std::optional<qint64>(16));
        QCOMPARE(resets, 3);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstAuthLinkedRoles)
#include "tst_auth_linked_roles.moc"
