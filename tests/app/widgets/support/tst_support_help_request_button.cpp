// The app bar's help-request menu: a blank request posts {} and reports
// success, a kiosk tablet sends nothing, and the requester's list offers
// "ביטול" only for an open request with an id of 1 or more.

#include "providers/auth_provider.h"
#include "theme/theme.h"
#include "widgets/frame/navigator.h"
#include "widgets/support/support_help_request_button.h"

#include "support/auth_test_fixture.h"
#include "support/recording_ui_bridge.h"
#include "support/test_main.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Drives the help-request menu with a stored session, a navigator and a server that gives queued
// replies. Each test stores a session for one role, restores it into an AuthProvider, puts the
// button on a page in the navigator and calls choose() with a menu entry. It then finds dialogs
// and tiles by object name under the navigator, clicks them, and checks the snacks in the bridge
// and the requests the server counted. Dialogs, replies and snacks are waited for, because they
// arrive through the event loop.
class TstSupportHelpRequestButton : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    std::unique_ptr<RecordingUiBridge> bridge;
    std::unique_ptr<Navigator> nav;

    int postsOfRequests() const { return fx->server.countFor(u"/support/help-request"_s); }
    // The button is a child of the page, so the returned pointer is good only as long as that page
    // lives.
    SupportHelpRequestAppBarButton *button(AuthProvider *auth)
    {
        auto *page = new QWidget;
        auto *b = new SupportHelpRequestAppBarButton(auth, page);
        nav->push(page, {u"home"_s});
        return b;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(qApp, 1.0);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        bridge = std::make_unique<RecordingUiBridge>();
        nav = std::make_unique<Navigator>();
        nav->resize(500, 800);
        nav->show();
    }
    void cleanup()
    {
        nav.reset();
        // Widgets ended with deleteLater() are destroyed when this event is delivered. Sending it
        // now ends them while the bridge and the fixture still exist, and keeps them out of the
        // next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bridge.reset();
        fx.reset();
    }

    void blankRequestIsSent()
    {
        fx->storeSession(u"parent"_s, u"tok"_s, u"ref"_s);
        auto auth = fx->restoreWithProbe();
        SupportHelpRequestAppBarButton *b = button(auth.get());
        QCOMPARE(b->toolTip(), u"עזרה מאדמין"_s);
        b->choose(u"new"_s);
        QPlainTextEdit *field = nullptr;
        QTRY_VERIFY((field = nav->findChild<QPlainTextEdit *>(u"SupportHelpRequestMessage"_s)));
        field->setPlainText(u"   "_s);
        nav->findChild<QPushButton *>(u"SupportHelpRequestDialogYes"_s)->click();
        QTRY_COMPARE(bridge->snacks, QStringList{u"בקשת העזרה נשלחה"_s});
        QCOMPARE(postsOfRequests(), 1);
        // Three spaces count as no message: the body is an empty object, with no key holding blank
        // text.
        QCOMPARE(fx->server.last().json.toObject(), QJsonObject{});
    }

    void tabletSendsNothing()
    {
        fx->storeSession(u"tablet"_s, u"tok"_s, u"ref"_s);
        auto auth = fx->restoreWithProbe();
        QVERIFY(auth->isTabletMode());
        // The menu entry still opens the dialog in tablet mode; the refusal comes after the yes
        // button, as a snack in place of a request.
        button(auth.get())->choose(u"new"_s);
        QPushButton *yes = nullptr;
        QTRY_VERIFY((yes = nav->findChild<QPushButton *>(u"SupportHelpRequestDialogYes"_s)));
        yes->click();
        QTRY_COMPARE(bridge->snacks, QStringList{u"לא זמין במצב טאבלט"_s});
        QCOMPARE(postsOfRequests(), 0);
    }

    void cancelOnlyForOpenRequests()
    {
        fx->storeSession(u"employee"_s, u"tok"_s, u"ref"_s);
        auto auth = fx->restoreWithProbe();
        // Queued before the list is opened, so the reply is waiting when the request arrives. Of
        // the four entries the bare 7 is no object and gets no tile, which leaves three. Id 0
        // fails on the id and 6 on its status, so the one cancel button belongs to 5.
        fx->server.enqueue(
            CannedReply::json(200,
                              QJsonObject{{u"requests"_s,
                                           QJsonArray{QJsonObject{{u"id"_s, 5}, {u"status"_s, u"open"_s}},
                                                      QJsonObject{{u"id"_s, 0}, {u"status"_s, u"open"_s}},
                                                      QJsonObject{{u"id"_s, 6}, {u"status"_s, u"closed"_s}}, 7}}}));
        button(auth.get())->choose(u"mine"_s);
        QTRY_COMPARE(nav->findChildren<QWidget *>(u"MySupportHelpRequestTile"_s).size(), 3);
        QCOMPARE(nav->findChildren<QPushButton *>(u"MySupportHelpRequestCancel"_s).size(), 1);

        // The question says what is cancelled; "כן" cancels and the list is read again.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        // Replies are queued in the order they are used: the one above answers the cancel, this
        // one the second reading of the list.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"requests"_s, QJsonArray()}}));
        nav->findChild<QPushButton *>(u"MySupportHelpRequestCancel"_s)->click();
        QLabel *question = nullptr;
        QTRY_VERIFY((question = nav->findChild<QLabel *>(u"HelpRequestCancelDialogText"_s)));
        QCOMPARE(question->text(), u"לבטל את בקשת העזרה?"_s);
        QVERIFY(question->isVisible());
        nav->findChild<QPushButton *>(u"HelpRequestCancelDialogYes"_s)->click();
        QTRY_COMPARE(bridge->snacks, QStringList{u"הבקשה בוטלה"_s});
        QCOMPARE(fx->server.countFor(u"/support/help-requests/5/cancel"_s), 1);
    }
};

NUVELA_TEST_MAIN(TstSupportHelpRequestButton)
#include "tst_support_help_request_button.moc"
