// The owner's drawer pictures and the emergency photo end to end, the whole
// root against the local backend: the demo owner replaces the profile photo
// and the daycare's logo from the drawer header, which loads both from the
// backend's file addresses and shows them again after signing in anew; and
// the emergency button's photo opens the camera card and is recorded.

#include "nuvela_app.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/app_wrapper.h"
#include "screens/auth_wrapper.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_home_screen.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/drawer_branded_header.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/snack_bar.h"
#include "widgets/pickers/profile_photo_picker.h"
#include "widgets/platform/image_picker.h"
#include "widgets/platform/platform_image_cropper.h"
#include "widgets/platform/qt_camera_source.h"
#include "widgets/shell/owner_global_distress_fab.h"

#include "support/app_program.h"
#include "support/fake_camera.h"
#include "support/fake_device_authentication.h"
#include "support/fake_image_picker.h"
#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/local_backend_fixture.h"
#include "support/role_router_walk.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// A square picture of one colour with a white ring, as a file.
QString writeDrawerPicture(const QTemporaryDir &dir, const QString &name, QColor colour)
{
    QImage picture(240, 240, QImage::Format_RGB32);
    picture.fill(colour);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::white, 16));
    painter.drawEllipse(QRect(40, 40, 160, 160));
    painter.end();
    const QString path = dir.filePath(name);
    return picture.save(path) ? path : QString();
}

} // namespace

class TstOwnerDrawerPicturesFlow : public QObject, AppProgram {
    Q_OBJECT

    std::unique_ptr<FakeDeviceAuthentication> deviceAuth;

    OwnerHomeScreen *signIn() { return AppProgram::signIn<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s); }
    // The drawer is rebuilt on every change of the session: found anew each time.
    DrawerBrandedHeader *header(OwnerHomeScreen *home) const
    {
        return home && home->drawer() ? home->drawer()->findChild<DrawerBrandedHeader *>() : nullptr;
    }
    void shoot(const QString &name)
    {
        QTest::qWait(200); // the drawer's rows and the snack bar settle
        saveShot(app.get(), u"owner_drawer_pictures_"_s + name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareProgram();
        deviceAuth = std::make_unique<FakeDeviceAuthentication>();
        QVERIFY(startProgram());
    }
    void cleanupTestCase()
    {
        setProfilePhotoChooserForTests({});
        stopProgram();
        deviceAuth.reset();
    }

    void ownerReplacesPhotoAndLogo()
    {
        QTemporaryDir dir;
        const QString photo = writeDrawerPicture(dir, u"me.jpg"_s, QColor(0xE9, 0x1E, 0x63));
        const QString logo = writeDrawerPicture(dir, u"logo.png"_s, QColor(0x3F, 0x51, 0xB5));
        QVERIFY(!photo.isEmpty() && !logo.isEmpty());

        OwnerHomeScreen *home = signIn();
        QVERIFY(home);
        // The docked drawer of the wide window shows the header.
        QTRY_VERIFY_WITH_TIMEOUT(home->isWideLayout(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(header(home) && header(home)->isVisible(), 10000);
        QVERIFY(header(home)->showsLogoPlaceholder());
        QVERIFY(!header(home)->avatar()->hasPhoto());
        shoot(u"1_before"_s);

        // The photo: the chosen picture goes to the backend, whose address
        // the header loads with the session's token.
        setProfilePhotoChooserForTests([photo](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return photo; });
        auto *changePhoto = home->drawer()->findChild<QToolButton *>(u"changePhotoButton"_s);
        QVERIFY(changePhoto);
        changePhoto->click();
        QVERIFY2(sawSnack(u"תמונת הפרופיל עודכנה"_s), qPrintable(snacksShown.join(u" | "_s)));
        const QString photoUrl = auth()->ownerProfilePhotoUrl().value_or(QString());
        QVERIFY2(photoUrl.startsWith(backend->apiUrl() + u"/files/"_s), qPrintable(photoUrl));
        QTRY_VERIFY_WITH_TIMEOUT(header(home) && header(home)->avatar()->hasPhoto(), 10000);
        QCOMPARE(header(home)->avatar()->resolvedUrl(), photoUrl);

        // The logo: from the source sheet's gallery through the square crop.
        FakeImagePicker picker;
        picker.answer = PickedImage{logo, false};
        header(home)->changeLogoButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<BottomSheet *>(navigator()->currentPage()), 10000);
        navigator()->currentPage()->findChild<QPushButton *>(u"ImageSourceGallery"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<InteractiveCropScreen *>(navigator()->currentPage()), 10000);
        auto *crop = qobject_cast<InteractiveCropScreen *>(navigator()->currentPage());
        QTRY_VERIFY_WITH_TIMEOUT(crop->isLoaded(), 10000);
        crop->confirm();
        QVERIFY2(sawSnack(u"הלוגו עודכן במערכת"_s), qPrintable(snacksShown.join(u" | "_s)));
        const QString logoUrl = auth()->daycareLogoUrl().value_or(QString());
        QVERIFY2(logoUrl.startsWith(backend->apiUrl() + u"/files/"_s), qPrintable(logoUrl));
        QTRY_VERIFY_WITH_TIMEOUT(header(home) && header(home)->hasLogo(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(header(home)->avatar()->hasPhoto(), 10000);
        shoot(u"2_after"_s);

        // Signed in anew, the session brings both addresses back.
        runTask(auth()->logout());
        QTRY_COMPARE_WITH_TIMEOUT(router()->view(), AuthWrapper::View::login, 10000);
        QVERIFY(!auth()->daycareLogoUrl());
        home = signIn();
        QVERIFY(home);
        QCOMPARE(auth()->ownerProfilePhotoUrl(), std::optional<QString>(photoUrl));
        QCOMPARE(auth()->daycareLogoUrl(), std::optional<QString>(logoUrl));
        QTRY_VERIFY_WITH_TIMEOUT(header(home) && header(home)->hasLogo() && header(home)->avatar()->hasPhoto(), 10000);
        // The start-up loads rebuild the drawer once more: the picture after them.
        OwnerProvider *owner = app->scope()->owner();
        QTRY_VERIFY_WITH_TIMEOUT(owner->ownerUiLayoutEffective().has_value() && !owner->isLoading(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(header(home) && header(home)->hasLogo() && header(home)->avatar()->hasPhoto(), 10000);
        shoot(u"3_next_sign_in"_s);
    }

    // The emergency button's photo opens the back camera in the capture
    // card; the picture taken is recorded as the emergency photo.
    void emergencyPhotoFromTheCamera()
    {
        FakeCamera camera;
        camera.interval = std::chrono::milliseconds(50);
        QImage scene(1280, 960, QImage::Format_RGB32);
        scene.fill(QColor(0x60, 0x7D, 0x8B));
        camera.show(frameOfImage(scene));
        QTRY_VERIFY_WITH_TIMEOUT(app->distressFab() && app->distressFab()->isVisible(), 10000);
        const qsizetype before = backend->requestsTo(u"POST"_s, u"/owner/emergency/incidents"_s).size();
        app->distressFab()->dialButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<BottomSheet *>(navigator()->currentPage()), 10000);
        navigator()->currentPage()->findChild<QPushButton *>(u"OwnerDistressPhoto"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(navigator()->currentPage()->objectName(), u"CameraCaptureCard"_s, 10000);
        QCOMPARE(camera.lastFacing(), std::optional<CameraFacing>(CameraFacing::back));
        QPushButton *shoot = navigator()->currentPage()->findChild<QPushButton *>(u"CameraCaptureShoot"_s);
        QTRY_VERIFY_WITH_TIMEOUT(shoot->isEnabled(), 10000);
        this->shoot(u"4_emergency_camera"_s);
        shoot->click();
        QVERIFY2(sawSnack(u"התמונה נשמרה בתיעוד חירום"_s), qPrintable(snacksShown.join(u" | "_s)));
        const QList<QJsonObject> incidents = backend->requestsTo(u"POST"_s, u"/owner/emergency/incidents"_s);
        QCOMPARE(incidents.size(), before + 1);
        QTRY_COMPARE_WITH_TIMEOUT(camera.runningCount(), 0, 10000);
    }
};

NUVELA_TEST_MAIN(TstOwnerDrawerPicturesFlow)
#include "tst_owner_drawer_pictures_flow.moc"
