#pragma once

// "תעודות ורישיונות": every staff member's documents that are certificates
// or licences, classed by expiry as expired, expiring within 30 days or
// valid, with a summary of those that need care and chips that filter the
// list. The documents are fetched five staff members at a time.

#include "services/staff/staff_records_rules.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class OwnerProvider;
struct Employee;

class CertificatesScreen : public QWidget {
    Q_OBJECT
public:
    enum class Filter { all, valid, expiringSoon, expired };
    struct Row {
        QString employeeName;
        QString title;
        std::optional<QDateTime> issued;
        std::optional<QDateTime> expires;
        staff_records::CertStatus status = staff_records::CertStatus::valid;
    };

    explicit CertificatesScreen(OwnerProvider *owner, QWidget *parent = nullptr);

    const QList<Row> &rows() const { return m_rows; }
    QList<Row> filtered() const;
    Filter filter() const { return m_filter; }
    void setFilter(Filter filter);
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    int expiredCount() const;
    int soonCount() const;

    QCoro::Task<> load();

Q_SIGNALS:
    void loadEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Fetched {
        bool failed = false;
        QList<Row> rows;
    };
    QCoro::Task<Fetched> fetchCertRowsForEmployee(QPointer<OwnerProvider> owner, Employee employee);
    void render();

    QPointer<OwnerProvider> m_owner;
    Filter m_filter = Filter::all;
    bool m_loading = false;
    bool m_started = false;
    std::optional<QString> m_error;
    QList<Row> m_rows;
    QToolButton *m_refresh = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
