// A tapped notification or a pressed quick action: the answers sent to the
// backend and the pages opened.

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/common/messaging/notification_detail_screen.h"
#include "screens/common/pending_invitations_screen.h"
#include "screens/notification_payload_router.h"
#include "screens/parent/services/parent_missing_items_screen.h"
#include "services/api/api_core.h"
#include "widgets/base/placeholder_page.h"
#include "widgets/frame/nuvela_app_bar.h"

#include "support/auth_test_fixture.h"
#include "support/recording_server.h"
#include "support/test_main.h"

#include <QLabel>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {
// The entries differ on purpose: resp_3 and late carry a label, on_way has none, and the bare 7 is
// no object, so a reader has to step over it to reach late. The list travels as JSON text inside
// the payload, not as a nested list.
const QString kReplies = uR"([{"key":"resp_3","label":"מגיע/ה"},{"key":"on_way"},7,{"key":"late","label":"מאחר/ת"}])"_s;
} // namespace

// Each test signs in on a real AppScope, hands a payload to onPushData and then looks in two
// places: the requests that reached the recording server and the page on top of the navigator.
// QtTest runs init and cleanup around every data row too, so each row starts with no requests and
// one page.
class TstNotificationPayloadRouter : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    std::unique_ptr<AppScope> scope;
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<QWidget> router;

    // Sets the identity directly, without a login request, so the server's count stays at zero.
    // With withToken false the user type is still set, but there is no token and the session
    // counts as signed out. A null type gives a signed-in session without a role.
    void signIn(std::optional<UserType> type, bool withToken = true)
    {
        AuthProvider::Identity id;
        if (withToken)
            id.token = u"t-session"_s;
        id.userType = type;
        scope->auth()->setIdentity(id);
        scope->auth()->setAuthenticated(withToken);
    }

    // The title of the page shown: a placeholder's, or the app bar's of a real screen.
    QString currentTitle() const
    {
        if (auto *page = qobject_cast<PlaceholderPage *>(navigator->currentPage()))
            return page->title();
        // With no page, or a page without an app bar, the title is an empty string. The bare
        // widget pushed in init gives just that, and the rows that expect no page to open rely on
        // it.
        auto *bar = navigator->currentPage() ? navigator->currentPage()->findChild<NuvelaAppBar *>() : nullptr;
        return bar ? bar->titleLabel()->text() : QString();
    }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        // Requests are answered with a plain success, so these tests judge what is sent, not how a
        // refusal is handled.
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"ok"_s, true}}));
        AppScope::Options options;
        options.followNetwork = false;
        options.loadSettings = false;
        scope = std::make_unique<AppScope>(std::move(options));
        // The provider must have finished its own start before a test sets an identity on it.
        QTRY_VERIFY(!scope->auth()->isLoading());
        navigator = std::make_unique<Navigator>();
        // This bottom page makes the resting depth 1: a depth of 1 later means that nothing was
        // opened, 2 that one page was.
        navigator->push(new QWidget);
        navigator->show();
        // onPushData gets no navigator as an argument, only the router widget and the payload; it
        // reaches the navigator through this key. That is why quickActionIsDropped can take the
        // navigator away by detaching it.
        nuvelaNavigatorKey().attach(navigator.get());
        router = std::make_unique<QWidget>();
    }
    void cleanup()
    {
        // The reverse of the order in init: the pages go before the scope whose provider they may
        // use, and the fixture with its server and preferences goes last.
        router.reset();
        navigator.reset();
        scope.reset();
        fx.reset(); // runs the deferred deletions first
    }

    void quickActions_data()
    {
        QTest::addColumn<QVariantMap>("payload");
        QTest::addColumn<QString>("path"); // empty: nothing is sent
        QTest::addColumn<QJsonObject>("body");
        // resp_3 is split into its prefix and the code 3. The outbox goes into the path and not
        // into the body, and the label found in quick_replies under the whole key resp_3 becomes
        // free_text.
        QTest::newRow("answer code 3 for outbox 12")
            << QVariantMap{{u"quick_action"_s, u"resp_3"_s}, {u"outbox_id"_s, u"12"_s}, {u"quick_replies"_s, kReplies}}
            << u"/messages/respond/12"_s << QJsonObject{{u"action_code"_s, 3}, {u"free_text"_s, u"מגיע/ה"_s}};
        // With an outbox present the key counts as an answer even though x is no number. It is
        // dropped, not passed on as a quick reply with the key resp_x.
        QTest::newRow("answer code that is not a number")
            << QVariantMap{{u"quick_action"_s, u"resp_x"_s}, {u"outbox_id"_s, 12}} << QString() << QJsonObject();
        // Zero does parse as a number but is refused as a code, just as notificationActionCodes
        // leaves it out.
        QTest::newRow("answer code 0") << QVariantMap{{u"quick_action"_s, u"resp_0"_s}, {u"outbox_id"_s, 12}}
                                       << QString() << QJsonObject();
        // A message id of 0 counts as no message, so there is nothing to acknowledge.
        QTest::newRow("approved without a message")
            << QVariantMap{{u"quick_action"_s, u"ack_approved"_s}, {u"message_id"_s, 0}} << QString() << QJsonObject();
        QTest::newRow("approved for message 7")
            << QVariantMap{{u"quick_action"_s, u"ack_approved"_s}, {u"message_id"_s, 7}} << u"/messaging/ack"_s
            << QJsonObject{{u"message_id"_s, 7}, {u"action"_s, u"approved"_s}};
        // The id arrives as the text "7" and leaves as the number 7; the row above starts from a
        // number and must end in the same form.
        QTest::newRow("seen for message 7")
            << QVariantMap{{u"quick_action"_s, u"ack_seen"_s}, {u"message_id"_s, u"7"_s}} << u"/messaging/ack"_s
            << QJsonObject{{u"message_id"_s, 7}, {u"action"_s, u"seen"_s}};
        // The body is compared as a whole, so a message_id sent as null would fail this row: ids
        // that the payload lacks must be left out.
        QTest::newRow("quick reply for a missing item")
            << QVariantMap{{u"quick_action"_s, u"late"_s}, {u"missing_item_id"_s, 5}, {u"quick_replies"_s, kReplies}}
            << u"/messaging/quick-reply"_s
            << QJsonObject{{u"key"_s, u"late"_s}, {u"label"_s, u"מאחר/ת"_s}, {u"missing_item_id"_s, 5}};
        // The key is the one from the first row, but without an outbox it is sent whole and
        // unsplit. There is no quick_replies either, so the body has no label.
        QTest::newRow("answer without an outbox goes as a quick reply")
            << QVariantMap{{u"quick_action"_s, u"resp_3"_s}, {u"message_id"_s, 9}} << u"/messaging/quick-reply"_s
            << QJsonObject{{u"key"_s, u"resp_3"_s}, {u"message_id"_s, 9}};
        // The entry is found but has no label, and the body then leaves the field out instead of
        // sending an empty one.
        QTest::newRow("a key without a label")
            << QVariantMap{{u"quick_action"_s, u"on_way"_s}, {u"quick_replies"_s, kReplies}}
            << u"/messaging/quick-reply"_s << QJsonObject{{u"key"_s, u"on_way"_s}};
    }
    void quickActions()
    {
        QFETCH(QVariantMap, payload);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        signIn(UserType::parent);
        onPushData(router.get(), payload);
        if (path.isEmpty()) {
            // That nothing is sent can only be shown by running the event loop for a while;
            // without the wait the count would be 0 even for a request about to leave.
            QTest::qWait(50);
            QCOMPARE(fx->server.count(), 0);
        } else {
            // The request leaves asynchronously, so the count is polled first; last() is read once
            // one request has arrived.
            QTRY_COMPARE(fx->server.count(), 1);
            QCOMPARE(fx->server.last().verb, QByteArray("POST"));
            QCOMPARE(fx->server.last().apiPath(), path);
            QCOMPARE(fx->server.last().json.toObject(), body);
            QCOMPARE(fx->server.last().header("Authorization"), QByteArray("Bearer t-session"));
        }
        QCOMPARE(navigator->depth(), 1); // a quick action opens nothing
    }

    void quickActionIsDropped()
    {
        // The same payload values are sent in the row "seen for message 7". Here a missing token
        // and then a missing navigator stop them, and the last call must also cope with a null
        // router.
        const QVariantMap payload{{u"quick_action"_s, u"ack_seen"_s}, {u"message_id"_s, 7}};
        signIn(UserType::parent, false); // no session token
        onPushData(router.get(), payload);
        signIn(UserType::parent);
        nuvelaNavigatorKey().detach(navigator.get()); // no navigator yet
        onPushData(router.get(), payload);
        onPushData(nullptr, payload); // the router is gone
        QTest::qWait(50);
        QCOMPARE(fx->server.count(), 0);
    }

    void unreadableRepliesSendTheKeyAlone()
    {
        signIn(UserType::employee);
        // The expected message has to be announced before the call. It is also a check: QtTest
        // fails the test if the message does not appear.
        QTest::ignoreMessage(
            QtInfoMsg,
            QRegularExpression(
                u"^\\[main/labelForQuickReply\\] jsonDecode of quick_replies failed — falling back to key as label: "_s));
        onPushData(router.get(), {{u"quick_action"_s, u"late"_s}, {u"quick_replies"_s, u"[{oops"_s}});
        QTRY_COMPARE(fx->server.count(), 1);
        QCOMPARE(fx->server.last().json.toObject(), (QJsonObject{{u"key"_s, u"late"_s}}));
    }

    void actionCodes()
    {
        // Numbers and numeric text both become ints, in their original order. Text that is no
        // number and values below 1 are left out, so of the five entries 3 and 4 remain.
        QCOMPARE(notificationActionCodes(uR"([3, "4", "x", 0, -2])"_s), (QList<int>{3, 4}));
        QTest::ignoreMessage(
            QtInfoMsg,
            QRegularExpression(
                u"^\\[main/notificationTap\\] jsonDecode action_codes \"\\[3,\" failed — opening detail screen with no reply buttons: "_s));
        // Text that cannot be decoded gives an empty list, so the detail can still open, without
        // reply buttons.
        QCOMPARE(notificationActionCodes(u"[3,"_s), QList<int>());
    }

    void tapOpensTheDetail()
    {
        signIn(UserType::parent);
        // The payload also names the type missing_item, but a template key together with a usable
        // outbox wins, and the detail opens instead of the missing items.
        onPushData(router.get(),
                   {{u"template_key"_s, u"pickup_ask"_s},
                    {u"outbox_id"_s, u"12"_s},
                    {u"action_codes"_s, uR"([3, "4", "x", 0])"_s},
                    {u"type"_s, u"missing_item"_s}});
        QCOMPARE(currentTitle(), u"הודעה"_s);
        const QVariantMap args = navigator->routeOf(navigator->currentPage())->arguments.toMap();
        QCOMPARE(args.value(u"outbox_id"_s).toLongLong(), 12);
        // The route's arguments hold the cleaned codes, not the JSON text of the payload. The same
        // values are checked again on the screen below, which shows that they got from the route
        // to the page.
        QCOMPARE(args.value(u"action_codes"_s).toList(), (QVariantList{3, 4}));
        auto *detail = qobject_cast<NotificationDetailScreen *>(navigator->currentPage());
        QVERIFY(detail);
        QCOMPARE(detail->outboxId(), 12);
        QCOMPARE(detail->actionCodes(), (QList<int>{3, 4}));
    }

    // A template key without an outbox falls through to the type.
    void tapOpensMissingItems()
    {
        signIn(UserType::parent);
        // An outbox of 0 counts as none, which is what lets the type decide here.
        onPushData(router.get(),
                   {{u"template_key"_s, u"x"_s},
                    {u"outbox_id"_s, 0},
                    {u"type"_s, u"missing_item"_s},
                    {u"missing_item_id"_s, 9}});
        QCOMPARE(currentTitle(), u"החוסרים שלי"_s);
        // The id changes its name on the way: missing_item_id in the payload is report_id in the
        // route's arguments and focusReportId on the screen.
        QCOMPARE(navigator->routeOf(navigator->currentPage())->arguments.toMap().value(u"report_id"_s).toLongLong(), 9);
        auto *screen = qobject_cast<ParentMissingItemsScreen *>(navigator->currentPage());
        QVERIFY(screen);
        QCOMPARE(screen->focusReportId(), std::optional<qint64>(9));
        onPushData(router.get(), {{u"type"_s, u"missing_item"_s}});
        // Without an id the route has no arguments at all, an invalid QVariant and not an empty
        // map.
        QVERIFY(!navigator->routeOf(navigator->currentPage())->arguments.isValid()); // none focused
        // The second tap opens a new page, so the pointer has to be fetched again; the old one
        // still names the screen that is focused on report 9.
        screen = qobject_cast<ParentMissingItemsScreen *>(navigator->currentPage());
        QVERIFY(screen && !screen->focusReportId());
    }

    void tapOpensTheRolesMessages_data()
    {
        QTest::addColumn<int>("role"); // -1: no type
        QTest::addColumn<QString>("title");
        QTest::newRow("parent") << int(UserType::parent) << u"הודעות"_s;
        QTest::newRow("staff member") << int(UserType::employee) << u"הודעות"_s;
        QTest::newRow("owner") << int(UserType::owner) << u"מרכז תקשורת"_s;
        QTest::newRow("support administrator") << int(UserType::supportAdmin) << u"מרכז תקשורת"_s;
        QTest::newRow("tablet") << int(UserType::tablet) << QString();
        QTest::newRow("no type") << -1 << QString();
    }
    void tapOpensTheRolesMessages()
    {
        QFETCH(int, role);
        QFETCH(QString, title);
        // The sign is tested before the cast, so -1 becomes an empty optional and is not turned
        // into a UserType.
        signIn(role < 0 ? std::nullopt : std::optional<UserType>(UserType(role)));
        onPushData(router.get(), {{u"type"_s, u"internal_message"_s}});
        // An empty title in the data stands for no page at all: the depth then stays at 1 and the
        // bare bottom page gives the empty title.
        QCOMPARE(navigator->depth(), title.isEmpty() ? 1 : 2);
        QCOMPARE(currentTitle(), title);
        // Parent and staff share one title, as do owner and support administrator, so the object
        // name has to tell which screen was opened.
        if (role == int(UserType::employee))
            QCOMPARE(navigator->currentPage()->objectName(), u"EmployeeMessagesScreen"_s);
        if (role == int(UserType::parent))
            QCOMPARE(navigator->currentPage()->objectName(), u"ParentMessagesScreen"_s);
        if (role == int(UserType::owner) || role == int(UserType::supportAdmin))
            QCOMPARE(navigator->currentPage()->objectName(), u"MessagesScreen"_s);
    }

    void invitations()
    {
        signIn(UserType::parent);
        onPushData(router.get(), {{u"type"_s, u"invitation"_s}});
        // The opening is put off until the event loop runs, so right after the call the depth is
        // unchanged.
        QCOMPARE(navigator->depth(), 1); // after the next frame
        QTRY_VERIFY(qobject_cast<PendingInvitationsScreen *>(navigator->currentPage()));
        // Moving the fixture's clock on gives a delayed second opening the chance to show itself
        // before the depth is checked.
        fx->clock.advance(700);
        QCOMPARE(navigator->depth(), 2); // opened once

        // Signed out: kept for the next sign-in.
        navigator->pop();
        // An empty identity and a cleared flag sign out directly, without a logout request.
        scope->auth()->setIdentity({});
        scope->auth()->setAuthenticated(false);
        onPushData(router.get(), {{u"type"_s, u"invitation"_s}});
        // The invitation is remembered as a flag in the preferences, so it does not depend on this
        // navigator or scope staying alive.
        QTRY_VERIFY(fx->prefs.value(u"pending_invitation_deep_link"_s).toBool());
        QCOMPARE(navigator->depth(), 1);
    }
};

NUVELA_TEST_MAIN(TstNotificationPayloadRouter)
#include "tst_notification_payload_router.moc"
