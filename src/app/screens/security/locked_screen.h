#pragma once

// The lock screen: lies over the whole window while the program is locked
// and opens it again with the app PIN (five consecutive misses erase the
// lock and sign out) or with the device's authentication. Its ways out
// erase the lock and sign the user out, so they can sign in again with a
// one-time code.

#include "widgets/frame/modal_card.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace nuvela {

class AppLockProvider;

class PinBoxes;

class LockedScreen : public QWidget {
    Q_OBJECT
public:
    // The sign-out of the session (AuthProvider::logout in the window).
    using SignOut = std::function<QCoro::Task<>()>;

    LockedScreen(AppLockProvider *lock, SignOut signOut, QWidget *parent = nullptr);

    int pinLength() const { return m_pinLength; }
    QString errorText() const;
    PinBoxes *pinBoxes() const { return m_boxes; }
    QPushButton *deviceButton() const { return m_deviceButton; }
    QPushButton *exitButton() const { return m_exitButton; }
    // The forgotten-PIN dialog while it is shown.
    ModalCard *forgotDialog() const { return m_forgotDialog; }

    // Gives the PIN boxes the keyboard (on showing and on each return to
    // the window), unless the forgotten-PIN dialog is up.
    void takeKeyboard();

    // Starts the device check (the button's action).
    QCoro::Task<> runDeviceCheck();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> readPinLength();
    QCoro::Task<> checkPin(QString pin);
    void showForgotDialog();
    QCoro::Task<> resetAndSignOut(bool toLogin);
    void setError(const QString &text);

    QPointer<AppLockProvider> m_lock;
    SignOut m_signOut;
    int m_pinLength = 6;
    bool m_busy = false;
    bool m_autoPromptDone = false;
    PinBoxes *m_boxes = nullptr;
    QPushButton *m_deviceButton = nullptr;
    QPushButton *m_exitButton = nullptr;
    QLabel *m_error = nullptr;
    QPointer<ModalCard> m_forgotDialog;
};

} // namespace nuvela
