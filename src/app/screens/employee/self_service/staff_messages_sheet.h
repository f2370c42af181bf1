#pragma once

// The staff member's quick message box: the internal messages the
// management addressed to the staff member and, for a manager, the
// parents' messages to the management, newest first. A tap marks an
// unread row as read; a manager approves or declines the event a parent
// asked for; the header's button opens the composer, and a long press on
// it writes a short note to the daycare's manager.

#include "services/staff/staff_self_service_rules.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

class StaffMessagesSheet : public BottomSheet {
    Q_OBJECT
public:
    explicit StaffMessagesSheet(AuthProvider *auth, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const QList<staff_self_service::SheetRow> &rows() const { return m_rows; }
    QToolButton *newMessageButton() const { return m_newMessage; }

    QCoro::Task<> load();
    QCoro::Task<> markInternalRead(qint64 id);
    QCoro::Task<> markParentRead(qint64 id);
    QCoro::Task<> approveParentEvent(Message message);
    QCoro::Task<> declineParentEvent(Message message);
    // The note to the daycare's manager (the long press of the header button).
    QCoro::Task<> showReply();
    // The full-page composer (the tap of the header button).
    QCoro::Task<> openComposer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    QWidget *internalRow(const QJsonObject &message);
    QWidget *parentRow(const Message &message);

    QPointer<AuthProvider> m_auth;
    QList<staff_self_service::SheetRow> m_rows;
    bool m_loading = true;
    bool m_longPressed = false;
    QStackedWidget *m_stack = nullptr;
    QVBoxLayout *m_list = nullptr;
    QToolButton *m_newMessage = nullptr;
};

} // namespace nuvela
