// Linked roles against the local backend: the demo owner, who also works
// at the daycare and has a child there, swaps to each identity, acts as it
// and returns.

#include "providers/auth_provider.h"
#include "services/api/api_core.h"

#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/local_backend_fixture.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// One slot tells the whole story, since each step uses the tokens obtained by the step before it;
// split up, the swaps would have no owner session to start from.
class TstAuthLinkedRolesLocalBackend : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ownerActsAsStaffAndParentAndReturns()
    {
        // The fakes and the backend are declared before the provider, so they are destroyed after
        // it and outlive whatever it still does while ending.
        FakePreferences prefs;
        FakeSecureStorage secure;
        LocalBackend backend;
        QVERIFY2(backend.isRunning(), qPrintable(backend.errorString()));
        // The site address must point at the local backend before the provider exists, because the
        // sign-in below goes through it.
        ApiCore::setSiteUrl(backend.siteUrl());
        AuthProvider auth;
        QTRY_VERIFY(!auth.isLoading());
        QVERIFY(runTask(auth.requestOtp(u"0501234567"_s, u"owner"_s)).ok());
        QVERIFY(runTask(auth.verifyOtp(backend.otpFor(u"0501234567"_s), u"0501234567"_s, u"owner"_s)).ok());
        // Kept to compare with later: the return to the owner must bring back this very token.
        const QString ownerToken = auth.token().value_or(QString());

        runTask(auth.loadLinkedRoles());
        QVERIFY(auth.linkedRoles());
        QVERIFY(auth.hasAlsoEmployee());
        QVERIFY(auth.hasAlsoParent());
        QVERIFY(!auth.hasAlsoOwner());

        // An error and a plain false both fail here, since value_or(false) turns a missing value
        // into false.
        QVERIFY(runTask(auth.swapToLinkedRole(UserType::employee)).value.value_or(false));
        const QString staffToken = auth.token().value_or(QString());
        QVERIFY(staffToken != ownerToken);
        // The backend is asked whose token this is, so the check doesn't rest on the provider's
        // own idea of its role.
        const auto asStaff = runTask(auth.api().appSessionRefresh(staffToken));
        QCOMPARE(asStaff.value->value(u"user_type"_s).toString(), u"employee"_s);

        QVERIFY(runTask(auth.swapToLinkedRole(UserType::parent)).value.value_or(false));
        const QString parentToken = auth.token().value_or(QString());
        // The parent answers the daycare's message with reply buttons.
        const auto answered = runTask(auth.api().respondToMessage(parentToken, 12, 2, u"סבתא אוספת"_s));
        QVERIFY2(answered.ok(), qPrintable(answered.message()));
        QCOMPARE(answered.value->value(u"action_code"_s).toInt(), 2);
        QVERIFY(!runTask(auth.api().respondToMessage(parentToken, 12, 9)).ok()); // not one of its codes
        QCOMPARE(backend.send("POST", u"/messages/respond/12"_s, QJsonObject{{u"action_code"_s, 1}}, staffToken).status,
                 403); // sent to the parent, not to the staff member
        QCOMPARE(backend.send("POST", u"/messages/respond/12"_s, QJsonObject{{u"action_code"_s, 1}}, ownerToken).status,
                 403);

        runTask(auth.restorePrimaryRole());
        // The return must show in the provider's role, its token and the API client's token, and
        // the backend must still accept that token as an owner's.
        QCOMPARE(auth.userType(), std::optional<UserType>(UserType::owner));
        QCOMPARE(auth.token(), std::optional<QString>(ownerToken));
        QCOMPARE(auth.api().authToken(), std::optional<QString>(ownerToken));
        const auto asOwner = runTask(auth.api().appSessionRefresh(ownerToken));
        QCOMPARE(asOwner.value->value(u"user_type"_s).toString(), u"owner"_s);
        QCOMPARE(secure.values.value(AuthProvider::kTokenKey), ownerToken);
        runTask(auth.logout());
    }
};

NUVELA_TEST_GUILESS_MAIN(TstAuthLinkedRolesLocalBackend)
#include "tst_auth_linked_roles_local_backend.moc"
