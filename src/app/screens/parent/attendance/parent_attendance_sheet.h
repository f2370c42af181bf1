#pragma once

// The parent's arrival or departure report: the parent picks the child (a
// family of one is reported at once), one location fix is taken and the
// mark goes out with the daycare's attendance flow; the shared children
// list is patched and the sheet closes. A refusal for the location hands
// over to the location recovery sheet, whose QR route records the mark.
// Also the child row that the gate-bell chooser shares.

#include "models/child.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class ChildrenProvider;

namespace parent_sheets {
// A child row: child icon, full name, class name (or an empty line) and a
// forward arrow, on a light grey tile.
QPushButton *childSelectItem(const Child &child, QWidget *parent);
// The white panel with top corners of 24 that the parent's sheets draw.
void styleParentSheet(BottomSheet *sheet, const QString &title);
} // namespace parent_sheets

class ParentAttendanceSheet : public BottomSheet {
    Q_OBJECT
public:
    // `action` is "check_in" or "check_out".
    ParentAttendanceSheet(AuthProvider *auth, ChildrenProvider *children, QString action, QWidget *parent = nullptr);

    static QCoro::Task<> show(QWidget *context, AuthProvider *auth, ChildrenProvider *children, QString action);

    const QString &action() const { return m_action; }
    bool isSending() const { return m_sending; }
    bool isAutomatic() const { return m_automatic; }
    QList<QPushButton *> childRows() const;

    // Reports one child; nothing while a report runs.
    QCoro::Task<> reportAttendance(qint64 childId);

Q_SIGNALS:
    // A report ended (whatever its outcome).
    void reportEnded();

private:
    void render();
    void startAutomatic();

    QPointer<AuthProvider> m_auth;
    QPointer<ChildrenProvider> m_children;
    QString m_action;
    bool m_sending = false;
    bool m_automatic = false;
    QVBoxLayout *m_body = nullptr;
};

} // namespace nuvela
