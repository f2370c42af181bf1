#pragma once

// A small notice that a feature is not available here. On the app-lock
// set-up screen it says, when this computer has no device authentication,
// that the fingerprint and device-sign-in locks cannot be used and the
// app's own PIN can. Otherwise it shows nothing.

#include <QCoro/QCoroTask>
#include <QFrame>

namespace nuvela {

class FeatureUnavailableBanner : public QFrame {
    Q_OBJECT
public:
    explicit FeatureUnavailableBanner(QWidget *parent = nullptr);

private:
    QCoro::Task<> detect();
};

} // namespace nuvela
