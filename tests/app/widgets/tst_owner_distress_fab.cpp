// The owner's emergency button and its quick-dial sheet over a navigator:
// the drag and the folded tab, the numbers handed to the dialler unchanged
// (and shown in a dialog when no dialler takes them), the confirmation of
// the emergency message, the photo record, the install banner of the
// emergency app, and the desktop's lookup of a telephone handler.

#include "services/attendance/attendance_gps.h"
#include "services/owner/emergency_actions.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"
#include "widgets/platform/desktop_url_launcher.h"
#include "widgets/shell/emergency_quick_dial.h"
#include "widgets/shell/mda_install_banner.h"
#include "widgets/shell/owner_global_distress_fab.h"

#include "support/api_test_fixture.h"
#include "support/fake_image_picker.h"
#include "support/fake_position_source.h"
#include "support/fake_url_launcher.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Drives the owner's distress button and its helpers against fakes, with a new fixture, navigator
// and home page for each test row. Widget tests push pages onto the navigator, click children
// found by object name, and wait for its depth to return to 1, which means only the home page is
// left. What left the app is then read from the fakes: addresses from the launcher, snack texts
// from the bridge, bodies from the fixture's server. The desktop lookup test at the end uses only
// temporary directories.
class TestOwnerDistressFab : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestFixture> fx;
    std::unique_ptr<Navigator> nav;
    // Plain pointer to the page pushed onto the navigator. init() replaces it for each row, and no
    // test deletes it.
    QWidget *page = nullptr;

    // Returns null when the top page is not a BottomSheet, so callers verify the result before
    // looking for children in it.
    BottomSheet *openSheet()
    {
        showOwnerDistressDialSheet(nav.get(), [] { return std::optional<QString>(u"tok"_s); });
        return qobject_cast<BottomSheet *>(nav->currentPage());
    }

    QList<QJsonObject> bodiesTo(const QString &path) const
    {
        // Keeps the order of arrival. A body that is not a JSON object comes out as {}, because
        // toObject() falls back to an empty object.
        QList<QJsonObject> out;
        for (const RecordedRequest &request : fx->server.requests())
            if (request.apiPath() == path)
                out.append(request.json.toObject());
        return out;
    }

private Q_SLOTS:
    void initTestCase() { AppTheme::apply(qApp, 1.0); }
    void init()
    {
        fx = std::make_unique<ApiTestFixture>();
        // The factory is global, so it is set for each row and cleared again in cleanup(). Its
        // source has no position and reports an access error, which is why the emergency message
        // below goes out with an empty body.
        setAttendancePositionSourceFactory([](QObject *) -> QGeoPositionInfoSource * {
            return new ScriptedPositionSource(std::nullopt, QGeoPositionInfoSource::AccessError);
        });
        nav = std::make_unique<Navigator>();
        nav->setLayoutDirection(Qt::RightToLeft);
        page = new QWidget;
        nav->push(page, {u"home"_s});
        nav->resize(420, 820);
        nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
    }
    void cleanup()
    {
        nav.reset();
        // A widget released with deleteLater() waits for a DeferredDelete event. Delivering those
        // here ends such widgets while the fixture still exists, so the order of these steps
        // matters.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setAttendancePositionSourceFactory({});
        fx.reset();
    }

    // Home at the bottom-left of its area; a window 100 wide allows no
    // sideways drag, 196 high none upwards; folding and unfolding returns
    // it home, pulsing.
    void dragFoldAndUnfold()
    {
        OwnerGlobalDistressFab fab(page);
        fab.setArea(QRect(40, 0, 100, 600), QSizeF(100, 600));
        // Left is the area's 40 plus a margin of 12, giving 52; top is 600 - 12 - 76 = 512.
        QCOMPARE(fab.geometry(), QRect(52, 600 - 12 - 76, 76, 76));
        fab.dragBy(QPointF(60, -30));
        // The offset counts upwards as positive, so a drag of -30 in y becomes +30. The 60 to the
        // right is lost: 100 - 12 - 76 - 12 leaves 0 to move sideways.
        QCOMPARE(fab.dragOffset(), QPointF(0, 30));
        fab.setArea(QRect(0, 0, 400, 196), QSizeF(400, 196));
        // Shrinking the area pulls an existing offset back within the new bounds: at height 196
        // the 30 gained above drops to 0.
        QCOMPARE(fab.dragOffset(), QPointF(0, 0));
        fab.dragBy(QPointF(120, -80));
        QCOMPARE(fab.dragOffset(), QPointF(120, 0));
        fab.setArea(QRect(0, 0, 400, 800), QSizeF(400, 800));
        // With 800 of height there is room again: up 50 gives 50, down 50 gives 0. The sideways
        // 120 survives both the resize and these drags.
        fab.dragBy(QPointF(0, -50));
        fab.dragBy(QPointF(0, 50));
        QCOMPARE(fab.dragOffset(), QPointF(120, 0));
        fab.collapseButton()->click();
        QVERIFY(fab.isCollapsed());
        QVERIFY(!fab.isPulsing());
        // QRect::bottom() is top + height - 1, hence the + 1. The folded tab ends 96 above the
        // area's bottom, at 704, flush with the left edge.
        QCOMPARE(fab.geometry().bottom() + 1, 800 - 96);
        QCOMPARE(fab.x(), 0);
        fab.expandButton()->click();
        QVERIFY(!fab.isCollapsed());
        QVERIFY(fab.isPulsing());
        QCOMPARE(fab.dragOffset(), QPointF(0, 0));
        QCOMPARE(fab.geometry(), QRect(12, 800 - 12 - 76, 76, 76));
        QSignalSpy taps(&fab, &DistressFab::dialRequested);
        fab.dialButton()->click();
        QCOMPARE(taps.size(), 1);
    }

    void cellsDialTheirNumbers_data()
    {
        QTest::addColumn<QString>("number");
        for (const QString &number : {u"101"_s, u"100"_s, u"102"_s, u"1221"_s})
            QTest::newRow(qPrintable(number)) << number;
    }
    void cellsDialTheirNumbers()
    {
        QFETCH(QString, number);
        FakeUrlLauncher launcher;
        BottomSheet *sheet = openSheet();
        QVERIFY(sheet);
        sheet->findChild<EmergencyDialCell *>(u"EmergencyDial_"_s + number)->click();
        // Polled, since the sheet need not be gone by the time click() returns.
        QTRY_COMPARE(nav->depth(), 1);
        // Comparing the whole list also proves that one tap opens exactly one address.
        QCOMPARE(launcher.opened, QList<QUrl>{QUrl(u"tel:"_s + number)});
    }

    // No dialler on the machine: the number shows in a dialog instead of
    // nothing happening.
    void withoutADiallerTheNumberShows()
    {
        FakeUrlLauncher launcher;
        // The fake now refuses tel addresses, which stands for a machine without a dialler.
        launcher.unhandledSchemes = {u"tel"_s};
        BottomSheet *sheet = openSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<QWidget *>(u"OwnerDistressDialBody"_s)->accessibleName(),
                 u"מוקדי חירום — חיוג מהיר"_s);
        QCOMPARE(sheet->findChild<QPushButton *>(u"OwnerDistressLocation"_s)->accessibleName(), u"שלח מיקום למנהלים"_s);
        saveShot(nav.get(), u"owner-distress-sheet"_s);
        sheet->findChild<EmergencyDialCell *>(u"EmergencyDial_102"_s)->click();
        QTRY_VERIFY(nav->findChild<QWidget *>(u"EmergencyNumberDialog"_s));
        QWidget *dialog = nav->findChild<QWidget *>(u"EmergencyNumberDialog"_s);
        QCOMPARE(dialog->findChild<QLabel *>(u"EmergencyNumberText"_s)->text(), u"102"_s);
        QVERIFY(launcher.opened.isEmpty());
        saveShot(nav.get(), u"owner-distress-number-dialog"_s);
        dialog->findChild<QPushButton *>(u"EmergencyNumberClose"_s)->click();
        QTRY_COMPARE(nav->depth(), 1);
    }

    // "ביטול" sends nothing; "שלח הודעה" sends the message without a
    // position here ({}) and says so.
    void emergencyMessageAsksFirst()
    {
        RecordingUiBridge bridge;
        // Cancelling runs first against the same server and bridge, so the single snack and single
        // request checked after the loop can only come from the second round.
        for (const bool send : {false, true}) {
            BottomSheet *sheet = openSheet();
            QVERIFY(sheet);
            sheet->findChild<QPushButton *>(u"OwnerDistressMessage"_s)->click();
            QTRY_COMPARE(nav->currentPage()->objectName(), u"EmergencyMessageConfirm"_s);
            QWidget *confirm = nav->currentPage();
            if (send)
                saveShot(nav.get(), u"owner-distress-confirm"_s);
            confirm->findChild<QPushButton *>(send ? u"EmergencyMessageSend"_s : u"EmergencyMessageCancel"_s)->click();
            QTRY_COMPARE(nav->depth(), 1);
        }
        QTRY_COMPARE(bridge.snacks, QStringList{u"הודעת חירום נשלחה להורים ולצוות!"_s});
        QCOMPARE(bodiesTo(u"/owner/emergency/broadcast"_s), QList<QJsonObject>{QJsonObject()});
        // Counts requests to every path, so a cancelled round that called some other endpoint
        // would fail here too.
        QCOMPARE(fx->server.count(), 1);
    }

    // The photo comes from the camera; cancelling does nothing, a failing
    // picker says "שגיאה: ", a picked one is recorded.
    void photoRecord()
    {
        RecordingUiBridge bridge;
        FakeImagePicker picker;
        // A picker with neither answer nor failure acts as a cancelled camera.
        QVERIFY(runTask(captureOwnerEmergencyPhoto(page, [] { return std::optional<QString>(u"tok"_s); })).ok());
        QCOMPARE(fx->server.count(), 0);
        QVERIFY(bridge.snacks.isEmpty());
        QCOMPARE(picker.requests.size(), 1);
        QCOMPARE(picker.requests.first().source, ImageSource::camera);
        QCOMPARE(picker.requests.first().limits.maxWidth, std::optional<int>(2048));
        QCOMPARE(picker.requests.first().limits.quality, std::optional<int>(85));
        picker.failure = u"אין גישה לתמונות"_s;
        // The task still ends ok: a picker failure is reported to the user as a snack and not
        // passed on as an error.
        QVERIFY(runTask(captureOwnerEmergencyPhoto(page, [] { return std::optional<QString>(u"tok"_s); })).ok());
        QCOMPARE(bridge.snacks, QStringList{u"שגיאה: אין גישה לתמונות"_s});
        // The failure must be cleared before an answer is set, so that the third run is a plain
        // success.
        picker.failure.clear();
        picker.answer = PickedImage{u"/pictures/scene.jpg"_s, false};
        QVERIFY(runTask(captureOwnerEmergencyPhoto(page, [] { return std::optional<QString>(u"tok"_s); })).ok());
        QCOMPARE(bridge.snacks.last(), u"התמונה נשמרה בתיעוד חירום"_s);
        // One record after three runs: neither the cancelled nor the failed run posted an
        // incident.
        QCOMPARE(bodiesTo(u"/owner/emergency/incidents"_s).size(), 1);
    }

    // The banner skips the month it was answered in (only that exact
    // month); "אחר כך" stores it.
    void installBanner_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("shown");
        const QDate today = Clock::instance().now().toLocalTime().date();
        QTest::newRow("never answered") << QString() << true;
        QTest::newRow("this month") << today.toString(u"yyyy-MM"_s) << false;
        // Guards against comparing the month alone: with today in 2031-05, a stored 2031-05 hides
        // the banner but 2030-05 does not.
        QTest::newRow("same month, last year") << today.addYears(-1).toString(u"yyyy-MM"_s) << true;
    }
    void installBanner()
    {
        QFETCH(QString, stored);
        QFETCH(bool, shown);
        RecordingUiBridge bridge;
        const QString key = QString::fromLatin1(MdaInstallBanner::kMonthKey);
        // The empty row leaves the key unset, as on a first start.
        if (!stored.isEmpty())
            fx->preferences.setValue(key, stored);
        auto *slot = new QVBoxLayout(page);
        QVERIFY(runTask(MdaInstallBanner::maybeShowOnOwnerHome(page, slot)).ok());
        auto *banner = page->findChild<MdaInstallBanner *>();
        QCOMPARE(banner != nullptr, shown);
        // The hidden row ends here; the rest needs a banner to click.
        if (!banner)
            return;
        QVERIFY(banner->findChild<QLabel *>(u"MdaInstallBannerText"_s)
                    ->text()
                    .startsWith(u"מומלץ להתקין את אפליקציית מד״א «מד״א שלי»"_s));
        saveShot(nav.get(), u"owner-mda-install-banner"_s);
        banner->laterButton()->click();
        QCOMPARE(fx->preferences.string(key), Clock::instance().now().toLocalTime().toString(u"yyyy-MM"_s));
        QVERIFY(banner->isHidden());
        // The banner is hidden at once but deleted later, so the pending deletion is delivered
        // before the page is searched again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!page->findChild<MdaInstallBanner *>());
        // Answered: the next start of the home shows nothing.
        QVERIFY(runTask(MdaInstallBanner::maybeShowOnOwnerHome(page, slot)).ok());
        QVERIFY(!page->findChild<MdaInstallBanner *>());
    }

    // A telephone address counts as openable only when the desktop names
    // a dialler whose entry exists.
    void desktopTelephoneHandler()
    {
        QTemporaryDir config;
        QTemporaryDir apps;
        // True only if the file opened and every byte was written. The QFile closes as the lambda
        // returns, so the next lookup reads the complete file.
        const auto write = [](const QString &path, const QByteArray &text) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
        };
        const QStringList configDirs{config.path()};
        const QStringList appDirs{apps.path()};
        QVERIFY(!xdgHasSchemeHandler(u"tel"_s, configDirs, appDirs));
        QVERIFY(write(config.filePath(u"mimeapps.list"_s),
                      "[Default Applications]\nx-scheme-handler/mailto=mail.desktop\n"
                      "x-scheme-handler/tel=dialer.desktop\n"));
        QVERIFY(!xdgHasSchemeHandler(u"tel"_s, configDirs, appDirs)); // the entry is missing
        QVERIFY(write(apps.filePath(u"dialer.desktop"_s), "[Desktop Entry]\nType=Application\n"));
        QVERIFY(xdgHasSchemeHandler(u"tel"_s, configDirs, appDirs));
        // The tel entry must not answer for another scheme.
        QVERIFY(!xdgHasSchemeHandler(u"sms"_s, configDirs, appDirs));
        // With the defaults list gone, only the cache in the applications directory can still link
        // tel to dialer.desktop, whose entry remains from the step above.
        QVERIFY(QFile::remove(config.filePath(u"mimeapps.list"_s)));
        QVERIFY(write(apps.filePath(u"mimeinfo.cache"_s), "[MIME Cache]\nx-scheme-handler/tel=dialer.desktop;\n"));
        QVERIFY(xdgHasSchemeHandler(u"tel"_s, configDirs, appDirs));
    }
};

// The class is declared in a .cpp file, so its generated moc code has to be included below it.
NUVELA_TEST_MAIN(TestOwnerDistressFab)
#include "tst_owner_distress_fab.moc"
