#pragma once

// The kiosk tablet's home. TabletRouter shows the owner's home, the kiosk
// for every class or the kiosk for the tablet's class, as the mode stored
// on the device (else the tablet's type) says; TabletModeSwitcher lays the
// hidden corner gesture over it: five taps within 3 seconds in the 80 by 80
// square at the top right ask for the mode-switch PIN and then the mode
// this device keeps from its next start.

#include "services/attendance/tablet_mode.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace nuvela {

class AuthProvider;

class TabletModeSwitcher : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCornerSide = 80;
    static constexpr int kTapCount = 5;
    static constexpr qint64 kTapWindowMs = 3000;

    explicit TabletModeSwitcher(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    QWidget *corner() const { return m_corner; }
    // Counts one tap in the corner (the gesture's square calls it).
    void onCornerTap();

    // The mode stored on this device, or none.
    static std::optional<QString> currentMode();
    // The PIN dialog, then the mode dialog, over `context`'s window; true
    // when a mode was stored (or the stored one removed).
    static QCoro::Task<bool> promptAndSwitch(QWidget *context);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeCorner();

    QWidget *m_child = nullptr;
    QWidget *m_corner = nullptr;
    QList<QDateTime> m_taps;
};

class TabletRouter : public QWidget {
    Q_OBJECT
public:
    explicit TabletRouter(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    bool isLoaded() const { return m_loaded; }
    const std::optional<QString> &storedMode() const { return m_storedMode; }
    // The home chosen now and the switcher around it (null until loaded).
    const tablet_mode::Home &home() const { return m_home; }
    TabletModeSwitcher *switcher() const { return m_switcher; }

private:
    void loadOverride();
    void choose();

    QPointer<AuthProvider> m_auth;
    bool m_loaded = false;
    std::optional<QString> m_storedMode;
    tablet_mode::Home m_home;
    QWidget *m_waiting = nullptr;
    TabletModeSwitcher *m_switcher = nullptr;
};

} // namespace nuvela
