// The session hands its token to the desktop notification poll and the
// push channel's registration: at sign-in, for a restored session, at a
// swap to a linked role and at the return, and stops them at sign-out.

#include "providers/auth_provider.h"
#include "services/shell/push_services.h"

#include "support/auth_test_fixture.h"
#include "support/recorded_requests.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

const QString kPoll = u"/push/poll-windows"_s;

// The primary and the staff identity share daycare 12 but have different tokens, so the header of
// a poll shows which identity it was sent for.
QJsonObject linkedRoles()
{
    return {{u"primary"_s, QJsonObject{{u"user_type"_s, u"owner"_s}, {u"user_id"_s, 7}, {u"daycare_id"_s, 12}}},
            {u"also_employee"_s,
             QJsonObject{{u"id"_s, 21},
                         {u"first_name"_s, u"דנה"_s},
                         {u"is_manager"_s, u"1"_s},
                         {u"daycare_id"_s, 12},
                         {u"token"_s, u"t-staff"_s},
                         {u"refresh_token"_s, u"r-staff"_s}}}};
}

} // namespace

// The push service is a single instance for the whole process, so its state would carry over from
// one slot to the next. It is therefore reset both before the fixture is built and after it is
// gone.
class TstAuthDesktopPush : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;

    // Gives empty bytes when no poll was recorded, so a comparison fails with a readable
    // difference instead of reading through a null pointer.
    QByteArray lastPollToken() const
    {
        const RecordedRequest *poll = lastTo(fx->server, kPoll);
        return poll ? poll->header("Authorization") : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        WindowsPushService::instance().resetForTests();
        fx = std::make_unique<AuthTestFixture>(true);
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
    }
    void cleanup()
    {
        fx.reset();
        WindowsPushService::instance().resetForTests();
    }

    void signInPollsAtOnceAndSignOutStops()
    {
        auto auth = fx->restore();
        QCOMPARE(requestsTo(fx->server, kPoll).size(), 0); // nothing stored: no poll
        fx->server.enqueue(CannedReply::json(200,
                                             QJsonObject{{u"token"_s, u"t-1"_s},
                                                         {u"refresh_token"_s, u"r-1"_s},
                                                         {u"daycare_id"_s, 12},
                                                         {u"owner"_s, QJsonObject{}}}));
        QVERIFY(runTask(auth->verifyOtp(u"123456"_s, u"0501234567"_s, u"owner"_s)).ok());
        // The poll is not part of the sign-in task, so it may arrive after the task has ended; the
        // macro keeps the event loop running until it does.
        QTRY_COMPARE(requestsTo(fx->server, kPoll).size(), 1);
        QCOMPARE(lastPollToken(), QByteArray("Bearer t-1"));
        QVERIFY(WindowsPushService::instance().isPolling());

        QVERIFY(runTask(auth->logout()).ok());
        QVERIFY(!WindowsPushService::instance().isPolling());
        // Stopping the timer is not enough: the token must be dropped too, so that the service
        // holds nothing of the ended session.
        QVERIFY(!WindowsPushService::instance().hasToken());
    }

    // A restored session polls at once; after a linked role and the return
    // the next poll carries the primary token again.
    void restoredSessionAndTheReturnToThePrimaryRole()
    {
        fx->storeSession(u"owner"_s, u"t-primary"_s, u"r-primary"_s);
        // Queued before the provider is made, because constructing it over a stored session
        // already starts requests.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"id"_s, 12}}));
        auto auth = std::make_unique<AuthProvider>();
        QTRY_COMPARE(requestsTo(fx->server, kPoll).size(), 1);
        QCOMPARE(lastPollToken(), QByteArray("Bearer t-primary"));

        fx->server.enqueue(CannedReply::json(200, linkedRoles()));
        // The list has to be loaded before the swap, since the linked identity's token comes from
        // it.
        QVERIFY(runTask(auth->loadLinkedRoles()).ok());
        QVERIFY(runTask(auth->swapToLinkedRole(UserType::employee)).value.value_or(false));
        // The push channel's registration has the new token as soon as the swap task ends, while
        // the poll shows it only at its next turn.
        QCOMPARE(LiveActivityService::instance().sessionToken(), u"t-staff"_s);
        // Polling follows the fixture's clock, so the test moves time on by one interval instead
        // of waiting for it.
        fx->clock.advance(WindowsPushService::kPollInterval);
        QTRY_COMPARE(requestsTo(fx->server, kPoll).size(), 2);
        QCOMPARE(lastPollToken(), QByteArray("Bearer t-staff"));

        QVERIFY(runTask(auth->restorePrimaryRole()).ok());
        QCOMPARE(requestsTo(fx->server, kPoll).size(), 2); // no extra poll at the return
        fx->clock.advance(WindowsPushService::kPollInterval);
        // The count goes from 2 to 3 only through the elapsed interval, and this third poll proves
        // that the borrowed token is no longer used.
        QTRY_COMPARE(requestsTo(fx->server, kPoll).size(), 3);
        QCOMPARE(lastPollToken(), QByteArray("Bearer t-primary"));
    }
};

NUVELA_TEST_GUILESS_MAIN(TstAuthDesktopPush)
#include "tst_auth_desktop_push.moc"
