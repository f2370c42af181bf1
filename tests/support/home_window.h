#pragma once

// A right-to-left window as the root lays it out for a home: a navigator
// and a snack-bar messenger attached as the window's services, with every
// snack bar shown recorded. And the sign-in by the code the local backend
// printed.
//
//   HomeWindow window(599);
//   window.navigator->push(new ParentHomeScreen, RouteSettings(u"/"_s));
//   QTRY_VERIFY(window.snacks.contains(u"…"_s));

#include "navigator_keys.h"
#include "providers/auth_provider.h"
#include "support/local_backend_fixture.h"
#include "support/task_runner.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/snack_bar.h"

#include <QObject>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace nuvela::test {

struct HomeWindow {
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    Navigator *navigator = nullptr;
    SnackBarMessenger *messenger = nullptr;
    QStringList snacks; // texts, oldest first
    QList<SnackKind> kinds; // of the same snack bars

    explicit HomeWindow(int width, int height = 820)
    {
        root->setLayoutDirection(Qt::RightToLeft);
        auto *column = new QVBoxLayout(root.get());
        column->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(root.get());
        column->addWidget(navigator);
        messenger = new SnackBarMessenger(root.get());
        QObject::connect(messenger, &SnackBarMessenger::snackBarShown, root.get(), [this](const QString &text) {
            snacks << text;
            kinds << (messenger->currentSnackBar() ? messenger->currentSnackBar()->kind() : SnackKind::info);
        });
        attachWindowServices(root.get(), navigator, messenger);
        root->resize(width, height);
        root->show();
    }
};

// Asks for a code, reads it from the backend's console and signs in; the
// failure's text, empty on success.
inline QString signInByCode(AuthProvider &auth, LocalBackend &backend, const QString &phone, const QString &userType)
{
    const auto requested = runTask(auth.requestOtp(phone, userType));
    if (!requested.ok())
        return requested.message();
    const QString code = backend.otpFor(phone);
    if (code.isEmpty())
        return QStringLiteral("no code on the console");
    const auto signedIn = runTask(auth.verifyOtp(code, phone, userType));
    return signedIn.ok() ? QString() : signedIn.message();
}

} // namespace nuvela::test
