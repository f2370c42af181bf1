#pragma once

// Walks the role router from a fresh sign-in to the role's home, passing
// its gates the way a user would: the app-lock offer is skipped, the cloud
// prompt skipped, the owner's settings wizard finished and the
// notifications prompt put off ("אולי אחר כך"). Answers the home
// once it has settled (no check still running could bring a gate, see
// homeSettled), or null after `timeoutMs`.
//
//   auto *home = walkHome<EmployeeHomeScreen>(navigator, router);

#include "screens/auth_wrapper.h"
#include "screens/common/cloud_connect_screen.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/security/app_lock_setup_screen.h"
#include "widgets/frame/navigator.h"
#include "widgets/shell/push_permission_dialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace nuvela::test {

// Whether the home in front can bring no more gate: its first data are
// shown (the homes mark that in "nuvelaBenchReady"; the notifications
// prompt is asked only after it) and no notifications question is being
// asked. Under load the first data can come seconds after the home shows.
inline bool homeSettled(QWidget *home)
{
    const QVariant ready = home ? home->property("nuvelaBenchReady") : QVariant();
    return home && (!ready.isValid() || ready.toBool()) && !PushPermissionDialog::isAsking();
}

template <typename Home>
Home *walkHome(Navigator *navigator, AuthWrapper *router, int timeoutMs = 15000)
{
    using View = AuthWrapper::View;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (auto *prompt = qobject_cast<PushPermissionDialog *>(navigator->currentPage())) {
            prompt->snoozeButton()->click();
            continue;
        }
        if (auto *offer = qobject_cast<AppLockSetupScreen *>(navigator->currentPage())) {
            if (offer->skipButton())
                offer->skipButton()->click();
            continue;
        }
        if (router->view() == View::cloudPrompt) {
            if (auto *prompt = qobject_cast<CloudConnectScreen *>(router->currentPage()))
                prompt->skipButton()->click();
            continue;
        }
        if (router->view() == View::ownerWizard) {
            if (auto *wizard = qobject_cast<OwnerSettingsScreen *>(router->currentPage()))
                wizard->finishButton()->click();
            continue;
        }
        if (router->view() == View::home && navigator->depth() == 1 && homeSettled(router->currentPage())) {
            // The prompt is asked at the turn after the first paint with
            // data: that paint now, not at the window's next frame.
            router->currentPage()->repaint();
            QTest::qWait(300);
            auto *home = qobject_cast<Home *>(router->currentPage());
            if (home && router->view() == View::home && navigator->depth() == 1 && homeSettled(home))
                return home;
        }
    }
    return nullptr;
}

} // namespace nuvela::test
