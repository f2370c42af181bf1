#pragma once

// "בקשות חופשה": the staff members' leave requests by status, and for a
// pending one approval or rejection after a question.

#include "models/staff_office.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class ModalCard;
class NuvelaAppBar;
class OwnerProvider;

namespace leave_requests_ui {

// The filter chips in order: value and label.
const QList<QPair<QString, QString>> &filterChips();
// Compared lower-cased: "ממתין", "אושר", "נדחה", or the status as it is.
QString statusLabel(const QString &status);
QRgb statusColor(const QString &status);
// The requests the filter shows ("all", or a lower-cased status), in order.
QList<LeaveRequest> filtered(const QList<LeaveRequest> &requests, const QString &filter);
// "dd/MM/yyyy" of an ISO date or date-time; other text as it is.
QString formatDate(const std::optional<QString> &value);

} // namespace leave_requests_ui

class LeaveRequestsScreen : public QWidget {
    Q_OBJECT
public:
    explicit LeaveRequestsScreen(OwnerProvider *owner = nullptr, QWidget *parent = nullptr);

    NuvelaAppBar *appBar() const { return m_bar; }
    const QString &filter() const { return m_filter; }
    void setFilter(const QString &value);
    // "loading", "empty" or "list".
    QString state() const;

    QCoro::Task<> load();
    QCoro::Task<> confirmAndUpdate(qint64 requestId, QString status);

Q_SIGNALS:
    void loadEnded();
    void updateEnded();
    void confirmationOpened(ModalCard *dialog);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget *card(const LeaveRequest &request, QWidget *parent);

    QPointer<OwnerProvider> m_owner;
    QString m_filter = QStringLiteral("all");
    bool m_started = false;
    bool m_rebuildQueued = false;

    NuvelaAppBar *m_bar = nullptr;
    QList<QPushButton *> m_chips;
    QStackedWidget *m_states = nullptr;
    QWidget *m_loadingView = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
