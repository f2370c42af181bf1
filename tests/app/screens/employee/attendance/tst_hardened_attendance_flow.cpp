// The verified route's page against a recording server: what the code
// request sends and how its reply shows, its failures (the no-reception
// text only for a failure naming the connection), the consent dialog, the
// codes' check, and the photo's submit with the done step, the answer after
// an accepted photo and the private folder that goes with the page.

#include "screens/employee/attendance/hardened_attendance_flow.h"
#include "screens/employee/attendance/watermarked_camera_service.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/fitted_modal_card.h"
#include "widgets/frame/nuvela_app_bar.h"

#include "support/auth_test_fixture.h"
#include "support/navigator_window.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Takes the verified route's page through its steps in a real window, with a test server that
// answers from a queue filled by each test before the request that needs it. open() pushes the
// page and lets a coroutine put the value it closes with into answer, while atCodes() goes on
// until the codes step. From there the tests fill fields and click buttons on the page, then read
// back what was sent with requestsTo(). init() builds a signed-in session for each test; cleanup()
// takes the window down before the provider and server it relies on.
CannedReply refusal(int status, const QString &code, const QString &message)
{
    return CannedReply::json(
        status,
        QJsonObject{{u"code"_s, code}, {u"message"_s, message}, {u"data"_s, QJsonObject{{u"status"_s, status}}}});
}

// Returned by value, so a data row can change its own copy. The attempt number 905 has to come
// back in the later verify and submit requests.
QJsonObject codesSent()
{
    return {{u"attempt_id"_s, 905},
            {u"phone_masked"_s, u"050*****08"_s},
            {u"email_masked"_s, u"n***@nuvela.example"_s},
            {u"push_sent"_s, true},
            {u"email_sent"_s, true},
            {u"expires_at"_s, u"2026-12-15T09:05:00+02:00"_s}};
}

} // namespace

// Lets a reply be a column of test data, which addColumn and QFETCH need a metatype for. The macro
// has to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(nuvela::test::CannedReply)

class TstHardenedAttendanceFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    // The page gets this as a raw pointer, so it must outlive the window.
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<NavigatorWindow> window;
    // Shared with the coroutine in open(). The optional is empty while the page is open; once it
    // has a value, the QVariant inside is what the page closed with.
    std::shared_ptr<std::optional<QVariant>> answer;

    // The smallest input: no position and no person id. A test that needs them adds them to its
    // copy.
    HardenedAttendanceInput input() const
    {
        HardenedAttendanceInput in;
        in.action = u"check_in"_s;
        in.failReason = u"forced_hardened"_s;
        in.personType = u"employee"_s;
        in.name = u"נועה ברק"_s;
        in.daycareName = u"גן נובלה"_s;
        return in;
    }

    // Returns while the page is still open. The page asks for codes by itself, so the reply has to
    // be queued before this is called.
    HardenedAttendanceFlow *open(const HardenedAttendanceInput &in)
    {
        window = std::make_unique<NavigatorWindow>(nullptr, QSize(420, 760));
        auto *page = new HardenedAttendanceFlow(auth.get(), in);
        // A new holder for each page, so an earlier page's coroutine can't write into this one's
        // answer.
        answer = std::make_shared<std::optional<QVariant>>();
        // Everything the coroutine uses is passed as a parameter, because parameters are copied
        // into its frame. Captures would belong to the temporary lambda, which is gone while the
        // coroutine still waits for the page to close.
        [](Navigator *navigator, QWidget *p, std::shared_ptr<std::optional<QVariant>> out) -> QCoro::Task<> {
            *out = co_await navigator->push(p, RouteSettings(u"/hardened-attendance"_s));
        }(window->navigator, page, answer);
        // QVERIFY returns without a value when it fails, which this method can't do, so it sits in
        // a lambda. A failure is still recorded, but open() goes on and returns the page.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(window->root.get())); }();
        return page;
    }

    // A card that has been closed but not yet deleted is still found among the children, so only a
    // visible one counts. Null means no consent question is on screen.
    FittedModalCard *consentDialog() const
    {
        for (auto *card : window->navigator->findChildren<FittedModalCard *>()) {
            if (card->isVisible() && card->objectName() == u"HardenedConsentDialog"_s)
                return card;
        }
        return nullptr;
    }

    // Callers take value(0) of the result: when nothing was sent, that is an empty request and the
    // comparison fails instead of reading past the end.
    QList<RecordedRequest> requestsTo(const QString &path) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : fx->server.requests()) {
            if (r.apiPath() == path)
                out.append(r);
        }
        return out;
    }

    // A page on the codes step (attempt 905).
    HardenedAttendanceFlow *atCodes()
    {
        fx->server.enqueue(CannedReply::json(200, codesSent()));
        HardenedAttendanceFlow *page = open(input());
        // The lambda is there for the same reason as in open(): the QtTest macro can't return a
        // page.
        [&] { QTRY_COMPARE(page->step(), int(HardenedAttendanceFlow::codes)); }();
        return page;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            AppTheme::apply(app, 1.0);
    }
    void init()
    {
        // The session has to be stored before the provider is restored from it.
        fx = std::make_unique<AuthTestFixture>();
        fx->storeSession(u"employee"_s, u"tok"_s, u"ref"_s, u"12"_s, u"גן נובלה"_s);
        auth = fx->restoreWithProbe();
    }
    void cleanup()
    {
        // The camera override is static and would carry over into the next test. It is taken back
        // here because cleanup() runs even after a test that failed halfway.
        WatermarkedCameraService::setSelfieCameraForTesting({});
        window.reset();
        // Deferred deletes are run now, while the provider and the server still exist. Left to the
        // event loop, they would come after both were gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auth.reset();
        fx.reset();
    }

    void codeRequestAndItsReply_data()
    {
        // "push" and "mail" are compared only when "box" is true, so a row without the box leaves
        // them empty.
        QTest::addColumn<bool>("withFix");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("box");
        QTest::addColumn<QString>("push");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<bool>("validity");
        // Starts from the good reply and spoils three things: push_sent is a number instead of
        // true, email_sent is false, and the expiry is missing. Both lines then report a failure
        // and the validity line is hidden.
        QJsonObject failed = codesSent();
        failed.insert(u"push_sent"_s, 1);
        failed.insert(u"email_sent"_s, false);
        failed.remove(u"expires_at"_s);
        QTest::newRow("both sent") << true << codesSent() << true << u"נשלחה התראה למכשיר עם קוד"_s
                                   << u"נשלח מייל ל-n***@nuvela.example"_s << true;
        QTest::newRow("push_sent 1 counts as not sent")
            << false << failed << true << u"שליחת התראה נכשלה — בדוק/י שיש קליטה"_s
            << u"שליחת מייל נכשלה — בדוק/י את כתובת המייל"_s << false;
        // An attempt id alone is enough to reach the codes step; the status box just stays hidden.
        QTest::newRow("nothing masked") << false << QJsonObject{{u"attempt_id"_s, 905}} << false << QString()
                                        << QString() << false;
    }
    void codeRequestAndItsReply()
    {
        QFETCH(bool, withFix);
        QFETCH(QJsonObject, reply);
        QFETCH(bool, box);
        QFETCH(QString, push);
        QFETCH(QString, mail);
        QFETCH(bool, validity);
        HardenedAttendanceInput in = input();
        // One row sets all the optional fields together; the other rows leave them unset.
        if (withFix) {
            in.gpsLat = 32.08;
            in.gpsLng = 34.78;
            in.gpsAccuracy = 12.5;
            in.personType = u"child"_s;
            in.personId = 7;
        }
        fx->server.enqueue(CannedReply::json(200, reply));
        HardenedAttendanceFlow *page = open(in);
        QTRY_COMPARE(page->step(), int(HardenedAttendanceFlow::codes));
        const QJsonObject sent = requestsTo(u"/attendance/hardened/request-otp"_s).value(0).json.toObject();
        // The whole object is compared, so an unset position or person id has to be left out of
        // the request: sending it as null would fail here.
        QJsonObject expected{
            {u"action"_s, u"check_in"_s}, {u"fail_reason"_s, u"forced_hardened"_s}, {u"person_type"_s, in.personType}};
        if (withFix) {
            expected.insert(u"gps_lat"_s, 32.08);
            expected.insert(u"gps_lng"_s, 34.78);
            expected.insert(u"gps_accuracy"_s, 12.5);
            expected.insert(u"person_id"_s, 7);
        }
        QCOMPARE(sent, expected);
        QCOMPARE(page->appBar()->titleLabel()->text(), u"מסלול מאומת — כניסה"_s);
        QCOMPARE(page->statusBox()->isVisible(), box);
        if (box) {
            QCOMPARE(page->pushLine()->text(), push);
            QCOMPARE(page->mailLine()->text(), mail);
        }
        QCOMPARE(page->validityLine()->isVisible(), validity);
        if (withFix)
            saveShot(window->root.get(), u"hardened_flow_codes_step"_s);
    }

    void codeRequestFailures_data()
    {
        QTest::addColumn<CannedReply>("reply");
        QTest::addColumn<QString>("banner");
        // No code in the body and a message that names a connection: the page shows its own
        // no-reception text instead of the message.
        QTest::newRow("plain failure naming a timeout")
            << CannedReply::json(500, QJsonObject{{u"message"_s, u"Connection timeout"_s}})
            << HardenedAttendanceFlow::kNoReceptionText;
        // The body is not JSON, so the text comes from the client. It speaks of communication, yet
        // it is shown as it is and not swapped for the no-reception text.
        QTest::newRow("the client's communication failure")
            << CannedReply::text(500, "oops") << u"שגיאה בתקשורת עם השרת"_s;
        // The message contains "timeout" as well, but the refusal has a code, so the server's own
        // words are kept.
        QTest::newRow("refusal with a code")
            << refusal(429, u"too_many_requests"_s, u"יותר מדי בקשות timeout"_s) << u"יותר מדי בקשות timeout"_s;
    }
    void codeRequestFailures()
    {
        QFETCH(CannedReply, reply);
        QFETCH(QString, banner);
        fx->server.enqueue(reply);
        HardenedAttendanceFlow *page = open(input());
        // The step doesn't change on a failure, so the error text is what is waited for. The page
        // stays on its sending step, with the banner shown alongside the sending label.
        QTRY_VERIFY(page->errorText().has_value());
        QCOMPARE(page->step(), int(HardenedAttendanceFlow::sending));
        QVERIFY(page->errorBanner()->isVisible());
        QCOMPARE(page->errorLabel()->text(), banner);
        QVERIFY(page->sendingLabel()->isVisible());
        if (banner == HardenedAttendanceFlow::kNoReceptionText)
            saveShot(window->root.get(), u"hardened_flow_no_reception"_s);
    }

    // "consent_required" asks; a refusal closes with false, a consent is
    // posted and the codes asked for again, which may ask again.
    void consent()
    {
        fx->server.enqueue(refusal(403, u"consent_required"_s, u"נדרשת הסכמה"_s));
        HardenedAttendanceFlow *page = open(input());
        QTRY_VERIFY(consentDialog());
        saveShot(window->root.get(), u"hardened_flow_consent"_s);
        // Both replies are queued before the click and taken in order: the first answers the
        // posted consent, the second the repeated code request, which asks for consent again.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        fx->server.enqueue(refusal(403, u"consent_required"_s, u"נדרשת הסכמה"_s));
        consentDialog()->findChild<QPushButton *>(u"HardenedConsentAccept"_s)->click();
        // One request came from opening the page and one follows the consent. Waiting for the
        // second keeps the first dialog from being taken for the new one below.
        QTRY_COMPARE(requestsTo(u"/attendance/hardened/request-otp"_s).size(), 2);
        QCOMPARE(requestsTo(u"/attendance/hardened/consent"_s).value(0).json.toObject(),
                 (QJsonObject{{u"consent"_s, true}}));
        QTRY_VERIFY(consentDialog());
        QCOMPARE(page->step(), int(HardenedAttendanceFlow::sending));
        consentDialog()->findChild<QPushButton *>(u"HardenedConsentRefuse"_s)->click();
        QTRY_VERIFY(answer->has_value());
        // A refusal closes with an explicit false, which differs from an invalid QVariant.
        QCOMPARE(answer->value(), QVariant(false));
        // Still the one consent posted earlier: refusing sends nothing.
        QCOMPARE(requestsTo(u"/attendance/hardened/consent"_s).size(), 1);
    }

    void codesAreChecked_data()
    {
        QTest::addColumn<QString>("push");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<bool>("sent");
        // Three characters are refused and four pass in the last row, so the shortest accepted
        // code has four. One short code is enough to stop both.
        QTest::newRow("three characters") << u"123"_s << u"123456"_s << false;
        // Four characters as typed, but two once trimmed: the length is taken after trimming. The
        // other code is long enough, so only this one can cause the error.
        QTest::newRow("blank after trimming") << u" 12 "_s << u"1234"_s << false;
        QTest::newRow("four and five") << u"1234"_s << u"12345"_s << true;
    }
    void codesAreChecked()
    {
        QFETCH(QString, push);
        QFETCH(QString, mail);
        QFETCH(bool, sent);
        HardenedAttendanceFlow *page = atCodes();
        page->pushCodeField()->setText(push);
        page->mailCodeField()->setText(mail);
        // Queued only for the row that really sends; the others must stop before the server.
        if (sent)
            fx->server.enqueue(refusal(400, u"invalid_otp"_s, u"אחד הקודים שגוי."_s));
        page->verifyButton()->click();
        if (!sent) {
            // Compared straight after the click, without polling, because the length check answers
            // within the click itself.
            QCOMPARE(page->errorText(), std::optional<QString>(u"נא להזין שני הקודים שהתקבלו"_s));
            QVERIFY(requestsTo(u"/attendance/hardened/verify-otp"_s).isEmpty());
            return;
        }
        QTRY_COMPARE(page->errorText(), std::optional<QString>(u"אחד הקודים שגוי."_s));
        QCOMPARE(requestsTo(u"/attendance/hardened/verify-otp"_s).value(0).json.toObject(),
                 (QJsonObject{{u"attempt_id"_s, 905}, {u"otp_push"_s, push}, {u"otp_email"_s, mail}}));
        // A wrong code leaves the page on this step with both fields filled, so a second click
        // sends the same codes again and takes the next reply.
        QCOMPARE(page->step(), int(HardenedAttendanceFlow::codes));
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        page->verifyButton()->click();
        QTRY_COMPARE(page->step(), int(HardenedAttendanceFlow::photo));
        // The step forward also removes the banner left by the refusal.
        QVERIFY(!page->errorBanner()->isVisible());
    }

    // An accepted photo shows the done step; the back arrow then answers
    // true, and the photos' folder goes with the page.
    void acceptedPhotoCountsHoweverThePageCloses()
    {
        HardenedAttendanceFlow *page = atCodes();
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        page->pushCodeField()->setText(u"111111"_s);
        page->mailCodeField()->setText(u"222222"_s);
        page->verifyButton()->click();
        QTRY_COMPARE(page->step(), int(HardenedAttendanceFlow::photo));

        // Read now because the page, and its photoFolder(), will be gone when the folder is
        // checked at the end.
        const QString folder = page->photoFolder();
        // The mask keeps only the read bits of group and others, and none may be left. A folder
        // with mode 0700 gives nothing here; 0750 would leave ReadGroup.
        QCOMPARE(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        // The "camera" hands over a picture that is no image: it goes unstamped.
        WatermarkedCameraService::setSelfieCameraForTesting([](QWidget *, QString into) -> QCoro::Task<QString> {
            // Written into the folder the page passes in, which is why photoPath() can be compared
            // with that folder below.
            const QString path = QDir(into).filePath(u"nuvela_selfie_1.jpg"_s);
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            // The QFile is local to the coroutine and is closed before the waiting page goes on,
            // so the page reads a complete file.
            file.write("\xFF\xD8\xFF not a picture");
            co_return path;
        });
        // Answers the submit, which is sent only after the liveness countdown, so it can wait in
        // the queue through the clicks below.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"pending"_s, true}}));
        page->captureButton()->click();
        // The countdown: three seconds on the test's clock.
        QTRY_VERIFY(window->navigator->findChild<QPushButton *>(u"LivenessStart"_s));
        window->navigator->findChild<QPushButton *>(u"LivenessStart"_s)->click();
        // Moved in three steps of 1000 ms, 3000 ms in all, so each second of the countdown passes
        // by itself. No real time is spent.
        for (int i = 0; i < 3; ++i)
            fx->clock.advance(1000);
        QTRY_COMPARE(page->step(), int(HardenedAttendanceFlow::done));
        QCOMPARE(page->photoPath(), QDir(folder).filePath(u"nuvela_selfie_1.jpg"_s));
        const RecordedRequest submit = requestsTo(u"/attendance/hardened/submit"_s).value(0);
        // The submit is a multipart form, so the attempt number arrives as text and not as a JSON
        // number.
        QCOMPARE(submit.part(u"attempt_id"_s)->text(), u"905"_s);
        // The bytes are the ones the camera wrote: a picture that can't be decoded is uploaded
        // unchanged.
        QVERIFY(submit.part(u"photo"_s)->data.startsWith("\xFF\xD8\xFF not"));
        QCOMPARE(page->doneTitle()->text(), u"סימון כניסה נרשם — ממתין לאישור מנהל"_s);
        QCOMPARE(page->doneMessage()->text(), u"השעות נשמרו, המנהל יראה ויאשר."_s);
        QVERIFY(page->pendingBox()->isVisible());

        page->backButton()->click();
        QTRY_VERIFY(answer->has_value());
        // The back arrow alone would not mean success; the answer is true because the photo was
        // already accepted.
        QCOMPARE(answer->value(), QVariant(true));
        // Lets a deferred delete of the page happen here, since the folder goes only when the page
        // does.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!QFileInfo::exists(folder));
    }
};

NUVELA_TEST_MAIN(TstHardenedAttendanceFlow)
#include "tst_hardened_attendance_flow.moc"
