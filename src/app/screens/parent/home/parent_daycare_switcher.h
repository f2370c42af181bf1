#pragma once

// The first action of the parent home's app bar: for a parent registered at
// two daycares or more, a button that lists them (with the children at
// each) and moves the session to the one chosen. The list is asked for once
// per life of the action; nothing shows while it loads, after a failure or
// for a single daycare.

#include "services/parent/parent_daycare_choice.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace nuvela {

class AuthProvider;

class ParentDaycareSwitcherAppBarAction : public QWidget {
    Q_OBJECT
public:
    explicit ParentDaycareSwitcherAppBarAction(AuthProvider *auth, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const std::optional<QList<parent_daycares::DaycareChoice>> &daycares() const { return m_daycares; }
    QToolButton *button() const { return m_button; }

    // The choice sheet; then, for another daycare than the current one, the switch.
    QCoro::Task<> openSheet();
    // Moves the session to `daycareId`: "עברת לגן <name>" on success, the red
    // "המעבר נכשל: <error>" on failure (nothing of the session changes).
    QCoro::Task<> switchTo(qint64 daycareId);

Q_SIGNALS:
    // The list's request has ended (with a list or without).
    void loadEnded();
    void switchEnded();

private:
    QCoro::Task<> load();
    void refresh();

    QPointer<AuthProvider> m_auth;
    std::optional<QList<parent_daycares::DaycareChoice>> m_daycares;
    bool m_loading = true;
    QToolButton *m_button = nullptr;
};

} // namespace nuvela
