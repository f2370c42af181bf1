#pragma once

// The missing-item reports the daycare sent to the parent, filtered into
// open ("פתוחים"), brought ("הובאו") or all ("הכל"); a report's details in
// a sheet; and "הבאתי", which marks a report as brought. Opened from the
// home's missing-items card, and with a report to focus on from a tapped
// notification: that report's details open by themselves once the list
// has loaded.

#include "models/missing_item.h"
#include "services/parent/parent_home_cards.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace nuvela {

class ApiService;
class AuthProvider;

namespace missing_items {

// The details sheet of a report; completes true when the parent chose
// "הבאתי / סומן כנפתר". The full screen's sheet shows the status and the
// dates too, and offers the button only for an open report.
enum class DetailsKind { card, screen };
QCoro::Task<bool> openDetailsSheet(QWidget *context, MissingItemReport report, DetailsKind kind);

// A report's row: a tap opens its details, a long press (half a second)
// marks it as brought when `onLongPress` is set.
class ReportRow : public QFrame {
public:
    ReportRow(qint64 reportId, std::function<void()> onTap, std::function<void()> onLongPress,
              QWidget *parent = nullptr);
    qint64 reportId() const { return m_id; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    qint64 m_id;
    std::function<void()> m_onTap;
    std::function<void()> m_onLongPress;
    QTimer *m_timer = nullptr;
    bool m_longPressed = false;
};

// The status chip of a report.
QWidget *statusChipLabel(const QString &status, QWidget *parent);

} // namespace missing_items

class ParentMissingItemsScreen : public QWidget {
    Q_OBJECT
public:
    ParentMissingItemsScreen(AuthProvider *auth, std::optional<qint64> focusReportId = std::nullopt,
                             QWidget *parent = nullptr);
    ~ParentMissingItemsScreen() override;

    std::optional<qint64> focusReportId() const { return m_focusReportId; }
    bool isLoading() const { return m_loading; }
    bool hasError() const { return m_error; }
    const QList<MissingItemReport> &reports() const { return m_reports; }
    parent_cards::MissingFilter filter() const { return m_filter; }
    void setFilter(parent_cards::MissingFilter filter);
    QPushButton *segment(parent_cards::MissingFilter filter) const;
    // The ids of the rows shown now, in order.
    QList<qint64> shownIds() const;
    QString emptyTextShown() const;

    QCoro::Task<> load();
    QCoro::Task<> acknowledge(qint64 reportId);
    QCoro::Task<> openDetails(qint64 reportId);

Q_SIGNALS:
    void loadEnded();
    void acknowledgeEnded();
    // When a report's details sheet opens.
    void detailsOpened(qint64 reportId);

private:
    void render();
    QWidget *buildRow(const MissingItemReport &report, QWidget *parent);

    QPointer<AuthProvider> m_auth;
    std::optional<qint64> m_focusReportId;
    bool m_focusHandled = false;
    bool m_loading = true;
    bool m_error = false;
    QList<MissingItemReport> m_reports;
    parent_cards::MissingFilter m_filter = parent_cards::MissingFilter::open;

    QList<QPushButton *> m_segments;
    QStackedWidget *m_stack = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
