// The invitee's side of an invitation against a scripted server: the
// banner's count, the list and its answers, the conflict sheet's six
// answers, and that only the card being answered waits.

#include "providers/auth_provider.h"
#include "screens/common/pending_invitations_screen.h"
#include "theme/theme.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"

#include "support/auth_test_fixture.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Malformed text gives a null document, whose object() is empty. A slip in a scripted reply
// therefore shows up as missing fields in the test, not as an error here.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Cards are told apart by their invitationId property. Visibility is asked relative to root, so
// cards that are still children but hidden are passed over, and the answer does not depend on root
// itself being on screen.
QWidget *shownCard(QWidget *root, qint64 id)
{
    for (QWidget *card : root->findChildren<QWidget *>(u"PendingInvitationCard"_s))
        if (card->isVisibleTo(root) && card->property("invitationId").toLongLong() == id)
            return card;
    return nullptr;
}

// The card of that invitation once the list on show has it (a reload builds the cards again).
QWidget *cardOf(QWidget *root, qint64 id)
{
    QWidget *card = nullptr;
    // QTRY_VERIFY leaves its function with a bare return on failure, which does not compile in a
    // function that returns a pointer; the lambda gives it a void one. After a timeout the test is
    // marked as failed and cardOf still returns, with null.
    [&] { QTRY_VERIFY_WITH_TIMEOUT((card = shownCard(root, id)), 10000); }();
    return card;
}

} // namespace

// A test scripts the server, opens a page on the navigator and waits for the page's own signals,
// loadEnded or respondEnded, before it looks at widgets, at the requests that arrived or at the
// snacks collected by the bridge. Nothing is carried over between tests, since init and cleanup
// rebuild every member.
class TstPendingInvitations : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<RecordingUiBridge> bridge;
    std::unique_ptr<Navigator> nav;

    // Verb and path must both match. Requests keep the order of arrival, so constLast() on the
    // result is the newest one, which the tests use to read the answer just sent.
    QList<RecordedRequest> requestsTo(const QByteArray &verb, const QString &path) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &request : fx->server.requests())
            if (request.verb == verb && request.apiPath() == path)
                out.append(request);
        return out;
    }
    PendingInvitationsScreen *openScreen()
    {
        auto *screen = new PendingInvitationsScreen(auth.get());
        // The spy stands before the push, so a load that ends at any time from then on is caught.
        // If none ends within 10 seconds the result is null, which callers check.
        QSignalSpy loaded(screen, &PendingInvitationsScreen::loadEnded);
        nav->push(screen, {u"/pending-invitations"_s});
        return loaded.wait(10000) ? screen : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Assets, theme and layout direction belong to the whole application, so setting them once
        // before the first test is enough.
        ensureBundledAssets();
        AppTheme::apply(qApp, 1.0);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        // The session has to be stored before restoreWithProbe, which builds the provider from
        // what is stored.
        fx->storeSession(u"employee"_s, u"tok"_s, u"ref"_s);
        auth = fx->restoreWithProbe();
        // Stops the test here if no session came back, so that a failure further on speaks of
        // invitations and not of signing in.
        QVERIFY(auth->token());
        bridge = std::make_unique<RecordingUiBridge>();
        nav = std::make_unique<Navigator>();
        nav->push(new QWidget, {u"home"_s});
        nav->resize(480, 860);
        nav->show();
        // Geometry, visibility and screenshots are checked later, and they need a window that is
        // really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
    }
    void cleanup()
    {
        nav.reset();
        // Widgets given to deleteLater are destroyed here, while the bridge and the provider they
        // may point to still exist. Without this line they could outlive both.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bridge.reset();
        auth.reset();
        fx.reset();
    }

    void bannerCounts_data()
    {
        QTest::addColumn<QJsonValue>("count");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("accessible");
        // A single invitation has its own wording, without a digit, for the eye and for the
        // accessible name alike.
        QTest::newRow("one") << QJsonValue(1) << u"יש לך הזמנה אחת ממתינה"_s << u"הזמנה אחת ממתינה, פתח רשימה"_s;
        // The count may come as text: "3" is read as the number 3 and gets the plural wording.
        QTest::newRow("text three") << QJsonValue(u"3"_s) << u"יש לך 3 הזמנות ממתינות"_s
                                    << u"3 הזמנות ממתינות, פתח רשימה"_s;
        // Text that is no number is treated like a count of 0. The empty strings tell the test to
        // expect a hidden banner.
        QTest::newRow("not a number") << QJsonValue(u"כמה"_s) << QString() << QString();
        QTest::newRow("none") << QJsonValue(0) << QString() << QString();
    }
    void bannerCounts()
    {
        QFETCH(QJsonValue, count);
        QFETCH(QString, shown);
        QFETCH(QString, accessible);
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"count"_s, count}}));
        auto *host = new QWidget;
        auto *column = new QVBoxLayout(host);
        auto *above = new QLabel(u"above"_s, host);
        column->addWidget(above);
        auto *banner = new PendingInvitationsBanner(auth.get(), host);
        column->addWidget(banner);
        auto *below = new QLabel(u"below"_s, host);
        column->addWidget(below);
        column->addStretch(1);
        // Its panel is made only once there is a count to show.
        QVERIFY(banner->findChildren<QWidget *>().isEmpty());
        nav->push(host, {u"dashboard"_s});
        // Attaching the spy after the push relies on the load ending only once the event loop
        // runs, which happens in the wait below.
        QSignalSpy loaded(banner, &PendingInvitationsBanner::loadEnded);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(banner->isVisibleTo(host), !shown.isEmpty());
        // Without a count the banner is not merely hidden: its panel has not been made, so panel()
        // must be checked before use.
        QCOMPARE(banner->panel() != nullptr, !shown.isEmpty());
        if (!shown.isEmpty()) {
            QCOMPARE(banner->textLabel()->text(), shown);
            QCOMPARE(banner->panel()->accessibleName(), accessible);
            // Between its neighbours, on screen and in the order they are read,
            // with the panel filling it.
            QTRY_VERIFY(banner->geometry().top() > above->geometry().bottom());
            QVERIFY(below->geometry().top() > banner->geometry().bottom());
            QCOMPARE(host->children().indexOf(banner), host->children().indexOf(above) + 1);
            QCOMPARE(banner->panel()->geometry(), banner->rect());
            QVERIFY(banner->panel()->isVisible());
        }
        // Exactly one request: neither being pushed nor becoming visible may start a second load.
        QCOMPARE(requestsTo("GET", u"/invitations/pending"_s).size(), 1);
    }

    void listAnswersAndTheConflictSheet()
    {
        // The entries cover the gaps a reply can have: a blank name, an element that is no object,
        // and an invitation without name or daycare. The text element is dropped, which leaves
        // three of the four.
        fx->server.setDefaultReply(CannedReply::json(200, parse(R"({"count": 3, "invitations": [
            {"id": 1, "entity_type": "employee", "invite_name": " ", "daycare_name": "גן נובלה צפון",
             "status": "pending_both"},
            "not an invitation",
            {"id": 2, "entity_type": "parent", "invite_name": "אורית", "status": "conflict"},
            {"id": 3, "entity_type": "contact", "status": "pending_invitee"}]})")));
        PendingInvitationsScreen *screen = openScreen();
        QVERIFY(screen);
        QCOMPARE(screen->invitations().size(), 3);
        QVERIFY(cardOf(screen, 1)->findChild<QLabel *>(u"PendingInvitationNote"_s));
        // The name " " counts as missing, so the title falls back to the general word.
        QCOMPARE(cardOf(screen, 1)->findChild<QLabel *>(u"PendingInvitationTitle"_s)->text(), u"הזמנה"_s);
        // Invitation 3 has no daycare_name and gets a general word in its place.
        QCOMPARE(cardOf(screen, 3)->findChild<QLabel *>(u"PendingInvitationDaycare"_s)->text(), u"מעון"_s);
        // One line joins two fields: employee gives the part before the dot, pending_both the part
        // after it.
        QCOMPARE(cardOf(screen, 1)->findChild<QLabel *>(u"PendingInvitationKind"_s)->text(),
                 u"עובד/ת · ממתין לשני הצדדים"_s);
        QVERIFY(cardOf(screen, 1)->findChild<QPushButton *>(u"PendingInvitationAccept"_s));
        // A conflict cannot simply be accepted, so card 2 offers the button that opens the sheet
        // in place of the accept button.
        QVERIFY(!cardOf(screen, 2)->findChild<QPushButton *>(u"PendingInvitationAccept"_s));
        QVERIFY(cardOf(screen, 2)->findChild<QPushButton *>(u"PendingInvitationConflict"_s));
        saveShot(nav.get(), u"pending_invitations_list"_s);

        // Each row of the conflict sheet sends its own answer.
        QStringList sent;
        // The server goes on listing invitation 2 as a conflict, so the same card can be answered
        // six times, one row of the sheet per round.
        for (int row = 0; row < 6; ++row) {
            // New spies in each round make the first recorded signal the one of this round, which
            // constFirst() below depends on.
            QSignalSpy opened(screen, &PendingInvitationsScreen::conflictSheetOpened);
            QSignalSpy answered(screen, &PendingInvitationsScreen::respondEnded);
            cardOf(screen, 2)->findChild<QPushButton *>(u"PendingInvitationConflict"_s)->click();
            QTRY_COMPARE(opened.size(), 1);
            // The first constFirst() picks the emission, the second its first argument, the sheet.
            auto *sheet = opened.constFirst().constFirst().value<BottomSheet *>();
            QList<QPushButton *> rows = sheet->findChildren<QPushButton *>(u"InvitationConflictAnswer"_s);
            QCOMPARE(rows.size(), 6);
            if (row == 0)
                saveShot(nav.get(), u"pending_invitations_conflict_sheet"_s);
            rows.at(row)->click();
            QVERIFY(answered.wait(10000));
            sent << requestsTo("POST", u"/invitations/2/respond"_s).constLast().json[u"resolution"].toString();
        }
        // The order is that of the rows on the sheet: row 0 sends accept, row 5 sends mistake.
        // Moving a row without its answer breaks this comparison.
        QCOMPARE(sent,
                 (QStringList{u"accept"_s, u"leaving_old"_s, u"dual"_s, u"staying"_s, u"reject"_s, u"mistake"_s}));
        QVERIFY(bridge->snacks.contains(u"התגובה נשמרה"_s));

        // While one answer is on its way only that card waits.
        fx->server.enqueue(CannedReply::json(200, parse(R"({"success": true})")).delayed(1500));
        // This spy also serves the failed answer further down: wait() returns on the next
        // emission, not on those already recorded.
        QSignalSpy answered(screen, &PendingInvitationsScreen::respondEnded);
        cardOf(screen, 3)->findChild<QPushButton *>(u"PendingInvitationReject"_s)->click();
        QTRY_VERIFY(screen->isAnswering(3));
        // The card is looked up anew for each check, because a pointer kept from before could
        // belong to a card that has since been rebuilt.
        QTRY_VERIFY(!cardOf(screen, 3)->findChild<QPushButton *>(u"PendingInvitationReject"_s)->isEnabled());
        QVERIFY(cardOf(screen, 1)->findChild<QPushButton *>(u"PendingInvitationReject"_s)->isEnabled());
        QVERIFY(answered.wait(10000));
        QVERIFY(!screen->isAnswering(3));
        QCOMPARE(requestsTo("POST", u"/invitations/3/respond"_s).constLast().json[u"resolution"].toString(),
                 u"reject"_s);

        // A failed answer says so and leaves the card answerable.
        fx->server.enqueue(CannedReply::json(409, parse(R"({"code": "invitation_closed",
                                                           "message": "כבר נענית להזמנה זו."})")));
        // Snacks of the earlier answers are removed, so that the whole list can be compared with
        // the one error expected.
        bridge->clear();
        cardOf(screen, 1)->findChild<QPushButton *>(u"PendingInvitationMistake"_s)->click();
        // respondEnded is emitted after a refusal as well, so waiting for it says nothing about
        // success.
        QVERIFY(answered.wait(10000));
        QCOMPARE(bridge->snacks, QStringList{u"שגיאה: כבר נענית להזמנה זו."_s});
        QVERIFY(cardOf(screen, 1)->findChild<QPushButton *>(u"PendingInvitationMistake"_s)->isEnabled());
    }

    void emptyAndFailedLists()
    {
        // An object where the list should be counts as an empty list: the page shows its empty
        // text and no error.
        fx->server.setDefaultReply(CannedReply::json(200, parse(R"({"count": 0, "invitations": {"id": 1}})")));
        PendingInvitationsScreen *screen = openScreen();
        QVERIFY(screen);
        auto *message = screen->findChild<QLabel *>(u"PendingInvitationsMessage"_s);
        QCOMPARE(message->text(), u"אין הזמנות ממתינות"_s);
        QVERIFY(message->isVisibleTo(screen));
        fx->server.setDefaultReply(CannedReply::json(500, parse(R"({"code": "x", "message": "השרת נפל"})")));
        QSignalSpy loaded(screen, &PendingInvitationsScreen::loadEnded);
        // The same screen loads again and reuses its message label, so the pointer taken above
        // shows the error text too.
        screen->load();
        QVERIFY(loaded.wait(10000));
        QVERIFY(screen->errorText());
        QVERIFY(message->text().contains(u"השרת נפל"_s));
    }
};

NUVELA_TEST_MAIN(TstPendingInvitations)
#include "tst_pending_invitations.moc"
