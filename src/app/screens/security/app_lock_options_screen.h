#pragma once

// The lock's options: the auto-lock minutes, the screenshot blocking (shown
// only; it cannot be changed here) and the re-authentication of sensitive
// actions. Every change is stored at once; "סיים" closes with true.

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace nuvela {

class AppLockProvider;

class AppLockOptionsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AppLockOptionsScreen(AppLockProvider *lock = nullptr, QWidget *parent = nullptr);

    QList<QPushButton *> minuteChips() const { return m_chips; }
    QLabel *outsideNotice() const { return m_notice; }
    QCheckBox *screenshotSwitch() const { return m_screenshots; }
    QCheckBox *sensitiveSwitch() const { return m_sensitive; }
    QPushButton *doneButton() const { return m_done; }

private:
    void refresh();

    QPointer<AppLockProvider> m_lock;
    QList<QPushButton *> m_chips;
    QWidget *m_noticeBox = nullptr;
    QLabel *m_notice = nullptr;
    QCheckBox *m_screenshots = nullptr;
    QCheckBox *m_sensitive = nullptr;
    QPushButton *m_done = nullptr;
};

} // namespace nuvela
