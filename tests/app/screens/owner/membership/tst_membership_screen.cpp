// The card-clearing membership screen against the local backend, signed in
// as the daycare-2 owner: the six details from their sources, nothing to
// save when only blanks were added, the change detection with trimmed
// texts, the card page, and no session.

#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/membership/membership_screen.h"

#include "app/screens/owner/membership/north_owner.h"
#include "support/fake_url_launcher.h"
#include "support/owner_backend_fixture.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Drives MembershipScreen and the functions beneath it with a fresh owner session for each test
// function. The backend starts once; init then resets it, signs in and copies the token from auth
// into a new OwnerProvider, on which the screen is built. Snack texts are read back from the
// bridge, so it has to exist before a test saves. Two tests go past the widgets: one feeds literal
// JSON to the detail readers, the other posts change requests straight to the backend.
class TstMembershipScreen : public QObject, OwnerBackendFixture {
    Q_OBJECT

    std::unique_ptr<OwnerProvider> owner;
    std::unique_ptr<RecordingUiBridge> bridge;

private Q_SLOTS:
    void initTestCase() { QVERIFY(startBackend()); }
    void init()
    {
        signInNorthOwner(*this);
        // A QVERIFY that fails inside signInNorthOwner returns from that helper alone, so init
        // looks at the result itself; going on would dereference a token that may not be there.
        if (QTest::currentTestFailed())
            return;
        owner = std::make_unique<OwnerProvider>();
        owner->setToken(*auth->token());
        bridge = std::make_unique<RecordingUiBridge>();
    }
    void cleanup()
    {
        bridge.reset();
        owner.reset();
        auth.reset();
    }
    void cleanupTestCase() { stopBackend(); }

    void detailsFromTheirSources()
    {
        // The card name is three blanks and loses to the profile's full_name. The card's mobile
        // 050 does not become the phone either, which is the store's 04.
        const QJsonObject reply = QJsonDocument::fromJson(R"({"cardcom":{"name":"   ","mobile":"050"},
            "profile":{"full_name":"אסנת","email":"p@x.example"},"store":{"phone":"04","city":"חיפה"}})")
                                      .object();
        const QHash<QString, QString> loaded = membership::loadedDetails(reply);
        QCOMPARE(loaded.value(u"full_name"_s), u"אסנת"_s);
        QCOMPARE(loaded.value(u"email"_s), u"p@x.example"_s);
        QCOMPARE(loaded.value(u"phone"_s), u"04"_s);
        QHash<QString, QString> typed = loaded;
        typed[u"city"_s] = u"  חיפה  "_s;
        // Trimmed, the typed city equals the loaded one, so blanks alone are no change.
        QVERIFY(membership::detectChanges(typed, loaded).isEmpty());
        typed[u"city"_s] = u" עכו "_s;
        QCOMPARE(membership::detectChanges(typed, loaded), (QJsonObject{{u"city"_s, u"עכו"_s}}));
        const QHash<QString, QString> spaced{{u"city"_s, u" חיפה"_s}};
        // The typed text is trimmed but the loaded one is compared as it came: the same text with
        // a leading blank on both sides therefore counts as a change to the trimmed city.
        QCOMPARE(membership::detectChanges(spaced, spaced), (QJsonObject{{u"city"_s, u"חיפה"_s}}));
    }

    void loadsAndOpensTheCardPage()
    {
        FakeUrlLauncher launcher;
        MembershipScreen screen(owner.get());
        screen.resize(500, 900);
        screen.show();
        runTask(screen.load());
        QVERIFY(screen.hasAccount());
        QCOMPARE(screen.findChild<QLineEdit *>(u"MembershipField_city"_s)->text(), u"חיפה"_s);
        QVERIFY(!screen.findChild<QLineEdit *>(u"MembershipField_full_name"_s)->text().isEmpty());
        saveShot(&screen, u"membership_profile_500"_s);
        screen.resize(1400, 900);
        saveShot(&screen, u"membership_profile_1400"_s);
        QLineEdit *city = screen.findChild<QLineEdit *>(u"MembershipField_city"_s);
        // The field now differs from the loaded city by its blanks only, so save must end with the
        // "no change" snack.
        city->setText(u"  "_s + city->text() + u" "_s);
        runTask(screen.save());
        QCOMPARE(bridge->snacks.last(), u"לא בוצע שינוי"_s);
        runTask(screen.openCardUpdate());
        QCOMPARE(launcher.opened.size(), 1);
        QVERIFY(!screen.isBusy());
    }

    void changeRequestGoesToApproval()
    {
        // A city is accepted but waits for approval, while a password sent the same way is refused
        // with 400.
        const BackendReply reply =
            backend->send("POST", u"/owner/change-requests"_s,
                          QJsonObject{{u"changes"_s, QJsonObject{{u"city"_s, u"עכו"_s}}}}, *auth->token());
        QCOMPARE(reply.json().value(u"identity_change_pending"_s).toBool(), true);
        QCOMPARE(backend
                     ->send("POST", u"/owner/change-requests"_s,
                            QJsonObject{{u"changes"_s, QJsonObject{{u"password"_s, u"x"_s}}}}, *auth->token())
                     .status,
                 400);
    }

    void withoutASession()
    {
        // No token is set on this provider; load still has to end, and without an account.
        OwnerProvider signedOut;
        MembershipScreen screen(&signedOut);
        runTask(screen.load());
        QVERIFY(!screen.hasAccount());
    }
};

NUVELA_TEST_MAIN(TstMembershipScreen)
#include "tst_membership_screen.moc"
