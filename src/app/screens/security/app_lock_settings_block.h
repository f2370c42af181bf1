#pragma once

// Two cards for a settings screen: the lock's state (opens the set-up
// screen) and, while a lock is set, its options (opens the options screen).

#include "services/shell/app_lock_settings.h"

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;

namespace nuvela {

class AppLockProvider;

class AppLockSettingsBlock : public QWidget {
    Q_OBJECT
public:
    explicit AppLockSettingsBlock(AppLockProvider *lock = nullptr, QWidget *parent = nullptr);

    QLabel *stateSubtitle() const { return m_stateSubtitle; }
    QWidget *optionsCard() const { return m_optionsCard; }
    QLabel *optionsSubtitle() const { return m_optionsSubtitle; }

    // What a tap on each card does.
    void openSetup();
    void openOptions();

    // The label of a method: the title of its set-up tile.
    static QString methodLabel(AppLockMethod method);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    QPointer<AppLockProvider> m_lock;
    QFrame *m_stateCard = nullptr;
    QLabel *m_stateIcon = nullptr;
    QLabel *m_stateSubtitle = nullptr;
    QFrame *m_optionsCard = nullptr;
    QLabel *m_optionsSubtitle = nullptr;
};

} // namespace nuvela
