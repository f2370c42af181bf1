#pragma once

// The national emergency medical service's video-call app, opened from the
// emergency sheets: every attempt is recorded with the backend as an
// emergency incident (with the device's position when one comes quickly),
// and when no outside application opens the user is told what to check.

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace nuvela {

class MdaEmergency {
public:
    static constexpr int kPositionLimitMs = 4000;
    static constexpr std::chrono::milliseconds kHintDuration{10000};

    // The app's page (a build setting); the launch and the install page both open it.
    static QUrl appPageUrl();
    // The app's package on managed devices (a build setting), named in the hint.
    static QString appPackageId();
    // The hint shown when no outside application opened for `actionLabel`.
    static QString blockedLaunchHint(const QString &actionLabel);

    // Records the attempt (with a token that is not empty), opens the app's
    // page outside the program and, when that fails, records the failure
    // and shows the hint for "שיחת וידאו מד״א". Never fails.
    static QCoro::Task<> launchVideoOrFallback(std::optional<QString> token);
    // Opens the app's page to install it; when that fails, the hint for
    // "הורדת אפליקציית מד״א". Records nothing. Never fails.
    static QCoro::Task<> openInstallPage();

private:
    static QCoro::Task<> logToServer(std::optional<QString> token, QString event);
    static void showExternalLaunchBlockedHint(const QString &actionLabel);
};

} // namespace nuvela
