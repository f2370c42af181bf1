#pragma once

// Walks the role router home after a sign-in, passing its gates the way a
// user would: skips the app-lock offer and the cloud prompt, finishes the
// owner's first-run wizard. Returns the home once the router has settled
// on it (no check still running that could bring a gate), or null after 15
// seconds.

#include "screens/auth_wrapper.h"
#include "screens/common/cloud_connect_screen.h"
#include "screens/owner/owner_settings_screen.h"
#include "screens/security/app_lock_setup_screen.h"
#include "widgets/navigator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace nuvela::test {

template <typename Home>
Home *walkHome(Navigator *navigator, AuthWrapper *router)
{
    using View = AuthWrapper::View;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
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
        if (router->view() == View::home && navigator->depth() == 1) {
            QTest::qWait(300);
            auto *home = qobject_cast<Home *>(router->currentPage());
            if (home && router->view() == View::home && navigator->depth() == 1)
                return home;
        }
    }
    return nullptr;
}

} // namespace nuvela::test
