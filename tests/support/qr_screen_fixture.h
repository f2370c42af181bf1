#pragma once

// What a test of a QR attendance screen needs around it: a restored
// session of daycare 12 against a recording server, the marks' holder
// online, the fake camera, and a window that shows the screen as a page
// and keeps what the page closed with.
//
//   QrScreenFixture qr(u"parent"_s);
//   auto *screen = qr.open<ParentQrAttendanceScreen>();
//   qr.camera->show(qrFrame(u"{\"d\":\"12\",...}"_s));

#include "providers/attendance_provider.h"
#include "support/auth_test_fixture.h"
#include "support/fake_camera.h"
#include "support/navigator_window.h"

#include <QtTest>

#include <memory>

namespace nuvela::test {

struct QrScreenFixture {
    struct Answer {
        bool closed = false;
        QVariant value;
    };

    // Destroyed in reverse: the window first, the session's fakes last.
    AuthTestFixture fx;
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<AttendanceProvider> attendance = std::make_unique<AttendanceProvider>();
    std::unique_ptr<FakeCamera> camera = std::make_unique<FakeCamera>();
    std::unique_ptr<NavigatorWindow> window;
    std::shared_ptr<Answer> answer;

    explicit QrScreenFixture(const QString &userType)
    {
        fx.storeSession(userType, QStringLiteral("tok"), QStringLiteral("ref"), QStringLiteral("12"),
                        QStringLiteral("גן נובלה"));
        auth = fx.restoreWithProbe();
        attendance->setOnlineCheck([] { return true; });
        camera->interval = std::chrono::milliseconds(40);
    }
    ~QrScreenFixture() { closeWindow(); }
    QrScreenFixture(const QrScreenFixture &) = delete;
    QrScreenFixture &operator=(const QrScreenFixture &) = delete;

    // A new window `width` wide showing the screen as its second page.
    template <typename Screen>
    Screen *open(int width = 500)
    {
        closeWindow();
        window = std::make_unique<NavigatorWindow>(nullptr, QSize(width, 760));
        auto *screen = new Screen(auth.get(), attendance.get());
        answer = std::make_shared<Answer>();
        [](Navigator *navigator, QWidget *page, std::shared_ptr<Answer> out) -> QCoro::Task<> {
            out->value = co_await navigator->push(page, RouteSettings(page->objectName()));
            out->closed = true;
        }(window->navigator, screen, answer);
        [&] { QVERIFY(QTest::qWaitForWindowExposed(window->root.get())); }();
        [&] { QTRY_VERIFY(screen->isVisible()); }();
        return screen;
    }
    void closeWindow()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The bodies of the marks sent so far.
    QList<QJsonObject> marks() const
    {
        QList<QJsonObject> out;
        for (const RecordedRequest &request : fx.server.requests()) {
            if (request.apiPath() == QStringLiteral("/attendance/qr-mark"))
                out.append(request.json.toObject());
        }
        return out;
    }
};

} // namespace nuvela::test
