#pragma once

// The prompt that asks the user to allow notifications. The three role
// homes call showIfNeeded once after their first frame, without waiting.
// It is due while the permission is neither granted nor provisional and
// the user has not put it off within the last 24 hours
// ("push_consent_snoozed_at_v1", milliseconds since the epoch). On the
// desktop the permission reads "unknown", so it comes at every entry to a
// home unless put off; its enable button closes it without enabling
// anything. A tap outside does not close it. One prompt at a time: a call
// while one is being checked for or shown adds none.

#include "widgets/frame/modal_card.h"

#include <QCoro/QCoroTask>

class QPushButton;

namespace nuvela {

class PushPermissionDialog : public ModalCard {
    Q_OBJECT
public:
    static inline const QString kSnoozeKey = QStringLiteral("push_consent_snoozed_at_v1");
    static constexpr qint64 kSnoozeMs = 24LL * 60 * 60 * 1000;

    explicit PushPermissionDialog(QWidget *parent = nullptr);

    // Shows the prompt over `context`'s navigator when it is due; true only
    // when the user enabled notifications.
    static QCoro::Task<bool> showIfNeeded(QWidget *context);
    static QCoro::Task<bool> shouldShow();
    // Whether a showIfNeeded is still deciding or showing the prompt.
    static bool isAsking();

    QPushButton *enableButton() const { return m_enable; }
    QPushButton *snoozeButton() const { return m_snooze; }
    static QString explanationText();

private:
    QCoro::Task<> enableTap();
    void snoozeTap();
    void close(bool result);

    QPushButton *m_enable = nullptr;
    QPushButton *m_snooze = nullptr;
};

} // namespace nuvela
