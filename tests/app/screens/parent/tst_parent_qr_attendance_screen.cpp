// A parent's QR attendance screen over the fake camera and a scripted
// backend: a code without a version is taken, "multiple_children" asks
// which child and sends the second mark for it, a cancelled picker goes
// back to scanning, and a refused code left in view is not sent again
// before the pause after the failure.

#include "screens/parent/attendance/parent_qr_attendance_screen.h"
#include "screens/parent/attendance/qr_child_picker_sheet.h"
#include "theme/theme.h"
#include "widgets/attendance/qr_mark_success_view.h"
#include "widgets/attendance/qr_scan_layers.h"
#include "widgets/frame/nuvela_app_bar.h"

#include "parent_replies.h"
#include "support/qr_screen_fixture.h"
#include "support/qr_test_frames.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// The text "12" under d comes out of the screen as the number 12 in daycare_id, a becomes
// direction and s becomes signature; codeWithoutVersionIsTaken compares all three.
const QString kNoVersion = u"{\"d\":\"12\",\"a\":\"in\",\"s\":\"x\"}"_s;

} // namespace

class TstParentQrAttendanceScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<QrScreenFixture> qr;
    // Not owned here: it is null until open() has run and turns null by itself once the screen is
    // destroyed.
    QPointer<ParentQrAttendanceScreen> screen;

    void open() { screen = qr->open<ParentQrAttendanceScreen>(); }
    // Searched afresh on each call and null while no sheet is visible, so QTRY_VERIFY(picker())
    // can wait for the sheet to appear.
    QrChildPickerSheet *picker() const
    {
        for (auto *sheet : qr->window->navigator->findChildren<QrChildPickerSheet *>()) {
            if (sheet->isVisible())
                return sheet;
        }
        return nullptr;
    }
    QList<QJsonObject> marks() const { return qr->marks(); }

private Q_SLOTS:
    void initTestCase()
    {
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            AppTheme::apply(app, 1.0);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    // Runs before each test and each data row, so queued replies, recorded marks and the clock
    // start anew.
    void init() { qr = std::make_unique<QrScreenFixture>(u"parent"_s); }
    void cleanup() { qr.reset(); }

    void codeWithoutVersionIsTaken()
    {
        // The reply is held back so that the processing state lasts long enough to be seen below.
        qr->fx.server.enqueue(
            CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"direction"_s, u"in"_s}}).delayed(300));
        open();
        QCOMPARE(screen->appBar()->titleLabel()->text(), u"סריקת QR לסימון ילד/ה"_s);
        QVERIFY(!screen->torchButton());
        qr->camera->show(qrFrame(kNoVersion));
        QTRY_VERIFY(screen->isProcessing());
        QCOMPARE(qr->camera->runningCount(), 1); // the camera keeps running
        QTRY_VERIFY(screen->successView());
        // The whole list is compared: a second mark, or an extra key such as person_id, fails here
        // as well.
        QCOMPARE(marks(),
                 (QList<QJsonObject>{{{u"daycare_id"_s, 12}, {u"direction"_s, u"in"_s}, {u"signature"_s, u"x"_s}}}));
        QCOMPARE(screen->successView()->titleLabel()->text(), u"כניסה נרשמה!"_s);
        // The reply carries no message, so this text has to come from the app itself.
        QCOMPARE(screen->successView()->messageLabel()->text(), u"הסימון נשמר"_s);
        QVERIFY(!screen->successView()->pendingNote());
    }

    void severalChildren_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("tap"); // -1: cancel
        // One id is text and the other a number, as both forms must be accepted.
        const QJsonObject two{
            {u"children"_s,
             QJsonArray{QJsonObject{{u"id"_s, u"7"_s}, {u"first_name"_s, u"נועה"_s}, {u"last_name"_s, u"גולן"_s}},
                        QJsonObject{{u"id"_s, 8}, {u"first_name"_s, u"איתי"_s}, {u"last_name"_s, u"גולן"_s}}}}};
        QTest::newRow("the row whose id is \"7\"") << two << 2 << 0;
        QTest::newRow("cancelled") << two << 2 << -1;
        // The picker still opens without any children, with no rows and a way to cancel.
        QTest::newRow("no children in the data") << QJsonObject() << 0 << -1;
    }
    void severalChildren()
    {
        QFETCH(QJsonObject, data);
        QFETCH(int, rows);
        QFETCH(int, tap);
        // Replies go out in order: the first mark gets the 409, the one sent after the choice gets
        // the 200. In the cancelled rows the second reply stays unused.
        qr->fx.server.enqueue(refusalReply(409, u"multiple_children"_s, u"יש לבחור ילד/ה"_s, data));
        qr->fx.server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"direction"_s, u"in"_s}}));
        open();
        qr->camera->show(qrFrame(kNoVersion));
        QTRY_VERIFY(picker());
        // The code leaves the view before the picker is answered. After a cancel the screen scans
        // again, and a code still in view could be sent anew and spoil the count of one mark.
        qr->camera->clear();
        QCOMPARE(picker()->findChild<QLabel *>(u"QrChildPickerTitle"_s)->text(), u"איזה ילד/ה לסמן?"_s);
        QCOMPARE(picker()->rows().size(), rows);
        if (rows == 2) {
            QCOMPARE(picker()->rows().first()->accessibleName(), u"נועה גולן"_s);
            saveShot(qr->window->root.get(), u"parent_qr_child_picker_500"_s);
        }
        if (tap < 0) {
            // Cancelling is no failure: processing ends with no error text, no banner and no
            // success view, and the camera goes on running.
            picker()->cancelButton()->click();
            QTRY_VERIFY(!screen->isProcessing());
            QVERIFY(!screen->errorText());
            QVERIFY(!screen->errorBanner()->isVisible());
            QVERIFY(!screen->successView());
            QCOMPARE(marks().size(), 1);
            QCOMPARE(qr->camera->runningCount(), 1);
            return;
        }
        picker()->rows().at(tap)->click();
        QTRY_VERIFY(screen->successView());
        const QList<QJsonObject> sent = marks();
        QCOMPARE(sent.size(), 2);
        // The first mark names no person, since the screen learns only from the refusal that a
        // choice is needed.
        QVERIFY(!sent.first().contains(u"person_id"_s) && !sent.first().contains(u"person_type"_s));
        QCOMPARE(sent.last().value(u"person_type"_s).toString(), u"child"_s);
        // QJsonValue compares types too, so the text "7" from the reply must have become a number.
        QCOMPARE(sent.last().value(u"person_id"_s), QJsonValue(7));
        QCOMPARE(sent.last().value(u"signature"_s).toString(), u"x"_s);
    }

    // A refused code that stays in view is tried again only after the
    // 1500 ms pause, and fails again with the same text.
    void refusedCodeWaitsForThePause()
    {
        // A default reply rather than a queued one, because both marks must get the same refusal.
        qr->fx.server.setDefaultReply(refusalReply(409, u"already_marked"_s, u"כבר נרשמה כניסה היום."_s));
        open();
        qr->camera->show(qrFrame(kNoVersion));
        QTRY_COMPARE(screen->errorBanner()->label()->text(), u"כבר נרשמה כניסה היום."_s);
        QVERIFY(screen->errorBanner()->isVisible());
        saveShot(qr->window->root.get(), u"parent_qr_refused_500"_s);
        // 1000 of the 1500 ms have passed on the fake clock; the real wait below gives a too early
        // mark time to show up.
        qr->fx.clock.advance(1000); // the code is reported again meanwhile
        QTest::qWait(300);
        QCOMPARE(marks().size(), 1);
        // 1000 + 600 = 1600 ms, past the pause, so the code still in view is sent again.
        qr->fx.clock.advance(600);
        QTRY_COMPARE(marks().size(), 2);
        QTRY_VERIFY(!screen->isProcessing());
        QCOMPARE(screen->errorBanner()->label()->text(), u"כבר נרשמה כניסה היום."_s);
        QVERIFY(!screen->successView());
    }
};

// The moc include has to follow the class, because Q_OBJECT is used in a .cpp file.
NUVELA_TEST_MAIN(TstParentQrAttendanceScreen)
#include "tst_parent_qr_attendance_screen.moc"
