// The location failure recovery sheet: its prompt, message box and the
// parent form; cancel, a tap outside and the answer it gives its opener;
// the QR option's page and what it closes with.

#include "navigator_keys.h"
#include "theme/theme.h"
#include "widgets/attendance/gps_failure_recovery_sheet.h"
#include "widgets/frame/navigator.h"

#include "support/task_runner.h"
#include "support/test_main.h"

#include <QLabel>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Every test starts with a fresh navigator holding one home page, so a depth of 1 at the end means
// that the sheet and whatever it opened have gone.
class TstGpsFailureRecoverySheet : public QObject {
    Q_OBJECT

    std::unique_ptr<Navigator> nav;

    // Finds the sheet that showGpsFailureRecoverySheet made, since that function hands back only
    // an answer. Hidden sheets are passed over. The result is null until a sheet is visible, so
    // callers wait for it with QTRY_VERIFY first.
    GpsFailureRecoverySheet *shownSheet() const
    {
        for (auto *sheet : nav->findChildren<GpsFailureRecoverySheet *>()) {
            if (sheet->isVisible())
                return sheet;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() { ensureBundledAssets(); }
    void init()
    {
        nav = std::make_unique<Navigator>();
        // The home page also serves as the context widget from which the sheet is opened.
        nav->push(new QWidget, {u"home"_s});
        nav->resize(420, 800);
        nav->show();
        // A failure inside init makes Qt Test skip the test function, so no test runs on a window
        // that never appeared.
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
    }
    void cleanup()
    {
        nav.reset();
        // Objects released with deleteLater go only when their DeferredDelete event is handled.
        // Sending these events here keeps leftovers of one test out of the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Only check_out asks about a departure; the row with another action shows that anything else
    // gets the arrival prompt. The rows also vary the message and the form.
    void content_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("forParent");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("staff departure") << u"check_out"_s << u"מחוץ לטווח"_s << false << u"בחר/י כיצד לרשום יציאה:"_s;
        QTest::newRow("arrival, no message") << u"check_in"_s << QString() << false << u"בחר/י כיצד לרשום כניסה:"_s;
        QTest::newRow("other action, parent") << u"mark"_s << u"x"_s << true << u"בחר/י כיצד לרשום כניסה:"_s;
    }
    void content()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        QFETCH(bool, forParent);
        QFETCH(QString, prompt);
        GpsRecoveryRequest request;
        request.action = action;
        request.message = message;
        request.forParent = forParent;
        auto *sheet = new GpsFailureRecoverySheet(request);
        nav->push(sheet, RouteSettings::popup(u"/gps-failure-recovery"_s));
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(sheet->promptLabel()->text(), prompt);
        // A child of a hidden widget is never visible, so this comparison means something only
        // after the wait for the sheet above.
        QCOMPARE(sheet->messageLabel()->isVisible(), !message.isEmpty());
        // For a parent the verified option is not created at all, so callers have to test the
        // pointer.
        QCOMPARE(sheet->verifiedOption() != nullptr, !forParent);
        QVERIFY(sheet->qrOption()->isVisible());
    }

    void answers_data()
    {
        QTest::addColumn<int>("how");
        // The numbers pick the branch in answers(): 0 clicks cancel, 1 taps beside the panel, 2
        // finishes the sheet with true.
        QTest::newRow("cancel") << 0;
        QTest::newRow("tap outside") << 1;
        QTest::newRow("closed with true") << 2;
    }
    void answers()
    {
        QFETCH(int, how);
        GpsRecoveryRequest request;
        request.action = u"check_in"_s;
        // Shared between the test and the coroutine, so the result has a place to go even if the
        // test function returns early on a failed check.
        auto task = std::make_shared<Outcome<bool>>();
        // Everything is passed as a parameter and nothing is captured: parameters are copied into
        // the coroutine frame, while captures live in the lambda object, which may be gone when
        // the coroutine resumes.
        auto run = [](std::shared_ptr<Outcome<bool>> out, QWidget *context, GpsRecoveryRequest r) -> QCoro::Task<> {
            const bool recorded = co_await showGpsFailureRecoverySheet(context, r);
            // The value is stored before finished is set, so once the wait on finished succeeds
            // the value can be read.
            out->value = recorded;
            out->finished = true;
        };
        // The returned task is dropped on purpose: a QCoro coroutine starts at once and runs on to
        // its end without its task object.
        run(task, nav->currentPage(), request);
        QTRY_VERIFY(shownSheet());
        GpsFailureRecoverySheet *sheet = shownSheet();
        if (how == 0)
            sheet->cancelButton()->click();
        else if (how == 1)
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
        else
            sheet->finish(true);
        QTRY_VERIFY(task->finished);
        // Only the last row gives true; cancel and the tap outside both count as not recorded.
        QCOMPARE(*task->value, how == 2);
    }

    // "סרוק QR" opens the QR page of the sheet's form over it; the sheet
    // answers true only when that page closed with true.
    void qrOptionOpensTheFormsPage_data()
    {
        QTest::addColumn<bool>("forParent");
        QTest::addColumn<QVariant>("pageAnswer");
        QTest::newRow("staff, saved") << false << QVariant(true);
        // An invalid QVariant stands for a page closed without any answer, which differs from the
        // answer false.
        QTest::newRow("staff, back arrow") << false << QVariant();
        QTest::newRow("parent, saved") << true << QVariant(true);
        QTest::newRow("parent, closed with false") << true << QVariant(false);
    }
    void qrOptionOpensTheFormsPage()
    {
        QFETCH(bool, forParent);
        QFETCH(QVariant, pageAnswer);
        // Both routes are registered in every row, so opening the wrong form shows up as a wrong
        // object name. The route is captured by value because the registered builder outlives the
        // loop.
        for (const QString &route : {kStaffQrAttendanceRoute, kParentQrAttendanceRoute}) {
            Navigator::registerPage(route, [route](const QVariantMap &) {
                auto *page = new QWidget;
                page->setObjectName(route);
                return page;
            });
        }
        GpsRecoveryRequest request;
        request.forParent = forParent;
        auto task = std::make_shared<Outcome<bool>>();
        auto run = [](std::shared_ptr<Outcome<bool>> out, QWidget *context, GpsRecoveryRequest r) -> QCoro::Task<> {
            out->value = co_await showGpsFailureRecoverySheet(context, r);
            out->finished = true;
        };
        run(task, nav->currentPage(), request);
        QTRY_VERIFY(shownSheet());
        shownSheet()->qrOption()->click();
        QTRY_COMPARE(nav->currentPage()->objectName(), forParent ? kParentQrAttendanceRoute : kStaffQrAttendanceRoute);
        // The opener gets no answer while the QR page is open; the sheet still waits for that
        // page's result.
        QVERIFY(!task->finished);
        nav->pop(pageAnswer);
        QTRY_VERIFY(task->finished);
        // True gives true. An invalid answer and a valid false both give false, so a page that was
        // simply left never counts as recorded.
        QCOMPARE(*task->value, pageAnswer.isValid() && pageAnswer.toBool());
        // One pop by the test is enough: the sheet closes itself after the QR page, leaving the
        // home page.
        QCOMPARE(nav->depth(), 1);
    }

    // "מסלול מאומת" opens the verified route's page for the request's
    // person and fix; the sheet answers true only when the page did.
    void verifiedOptionOpensTheRoute_data()
    {
        QTest::addColumn<QVariant>("pageAnswer");
        QTest::newRow("recorded") << QVariant(true);
        QTest::newRow("back arrow") << QVariant();
        QTest::newRow("consent refused") << QVariant(false);
    }
    void verifiedOptionOpensTheRoute()
    {
        QFETCH(QVariant, pageAnswer);
        // Filled by the builder when the page is made. It is shared because the builder stays
        // registered with the Navigator class after this function returns.
        auto opened = std::make_shared<QVariantMap>();
        Navigator::registerPage(kHardenedAttendanceRoute, [opened](const QVariantMap &arguments) {
            *opened = arguments;
            auto *page = new QWidget;
            page->setObjectName(kHardenedAttendanceRoute);
            return page;
        });
        // forParent is left alone here, since a sheet for a parent has no verified option to
        // click.
        GpsRecoveryRequest request;
        request.action = u"check_out"_s;
        request.code = u"gps_out_of_range"_s;
        request.personType = u"child"_s;
        request.personId = 7;
        request.personName = u"נועה ברק"_s;
        request.daycareName = u"גן נובלה"_s;
        request.gpsLat = 32.5;
        request.gpsLng = 34.5;
        auto task = std::make_shared<Outcome<bool>>();
        auto run = [](std::shared_ptr<Outcome<bool>> out, QWidget *context, GpsRecoveryRequest r) -> QCoro::Task<> {
            out->value = co_await showGpsFailureRecoverySheet(context, r);
            out->finished = true;
        };
        run(task, nav->currentPage(), request);
        QTRY_VERIFY(shownSheet());
        shownSheet()->verifiedOption()->click();
        QTRY_COMPARE(nav->currentPage()->objectName(), kHardenedAttendanceRoute);
        // The whole map is compared, so a missing or an extra argument fails as well. The
        // request's code travels under the name fail_reason; the other keys follow their fields.
        QCOMPARE(*opened,
                 (QVariantMap{{u"action"_s, u"check_out"_s},
                              {u"fail_reason"_s, u"gps_out_of_range"_s},
                              {u"person_type"_s, u"child"_s},
                              {u"person_id"_s, qint64(7)},
                              {u"person_name"_s, u"נועה ברק"_s},
                              {u"daycare_name"_s, u"גן נובלה"_s},
                              {u"gps_lat"_s, 32.5},
                              {u"gps_lng"_s, 34.5}}));
        nav->pop(pageAnswer);
        QTRY_VERIFY(task->finished);
        QCOMPARE(*task->value, pageAnswer.isValid() && pageAnswer.toBool());
        // As with the QR page, the sheet closes itself once the page above it has answered.
        QCOMPARE(nav->depth(), 1);
    }
};

NUVELA_TEST_MAIN(TstGpsFailureRecoverySheet)
#include "tst_gps_failure_recovery_sheet.moc"
