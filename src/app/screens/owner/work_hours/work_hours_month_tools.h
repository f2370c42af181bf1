#pragma once

// The month tools of the work-hours approval screen, each a collapsible
// card for the month and year chosen at the top: the month board with its
// batch sends, the hours variance with its chart, the attendance anomaly
// counts, and the export files of the month. Nothing loads by itself; a
// change of month empties the board, the variance and the anomalies.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>

#include "widgets/base/expansion_card.h"

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace nuvela {

class ApiService;
class WorkHoursApprovalScreen;

class WorkHoursBoardCard : public ExpansionCard {
    Q_OBJECT
public:
    WorkHoursBoardCard(WorkHoursApprovalScreen *screen, QWidget *parent = nullptr);

    QCoro::Task<> loadBoard();
    QCoro::Task<> batchSend();
    QCoro::Task<> batchSendToAccountant();
    // Ticks or unticks one row's staff member (as its tick box), or every
    // listed one (the header box).
    void setTicked(qint64 employeeId, bool ticked);
    void setAllTicked(bool ticked);
    void reset();

    const QList<QJsonObject> &rows() const { return m_rows; }
    const QList<qint64> &selection() const { return m_selection; }
    bool isBoardLoading() const { return m_boardLoading; }
    QPushButton *loadButton() const { return m_load; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *accountantButton() const { return m_accountant; }
    QTableWidget *table() const { return m_table; }

private:
    void render();
    // Confirms in a dialog; true only for "שלח".
    QCoro::Task<bool> confirm(QString title, QString text);
    // The batch request for the ticked staff of the month.
    using BatchRequest = std::function<QCoro::Task<QJsonObject>(ApiService &, const QString &token, int year, int month,
                                                                const QList<qint64> &ids)>;
    // The snack bar text of a sent batch, from the server's reply.
    using BatchSuccess = std::function<QString(const QJsonObject &reply)>;
    // One batch of the ticked staff: confirmed (`title`, `text`), sent, then
    // the board (and an open approval) reloaded; a failure is named after
    // `failurePrefix`. The screen is busy while it is sent.
    QCoro::Task<> runBatch(QString title, QString text, QString failurePrefix, BatchRequest request,
                           BatchSuccess success);

    QPointer<WorkHoursApprovalScreen> m_screen;
    QList<QJsonObject> m_rows;
    QList<qint64> m_selection;
    bool m_boardLoading = false;
    QPushButton *m_load = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_accountant = nullptr;
    QTableWidget *m_table = nullptr;
    QWidget *m_area = nullptr;
};

class WorkHoursVarianceCard : public ExpansionCard {
    Q_OBJECT
public:
    WorkHoursVarianceCard(WorkHoursApprovalScreen *screen, QWidget *parent = nullptr);

    QCoro::Task<> loadVariance();
    void reset();

    const QList<QJsonObject> &rows() const { return m_rows; }
    QPushButton *loadButton() const { return m_load; }
    QTableWidget *table() const { return m_table; }
    // The chart shown (null with fewer than two rows).
    QWidget *chart() const { return m_chart; }

private:
    void render();
    void updateSubtitle();

    QPointer<WorkHoursApprovalScreen> m_screen;
    QList<QJsonObject> m_rows;
    bool m_loading = false;
    QPushButton *m_load = nullptr;
    QTableWidget *m_table = nullptr;
    QWidget *m_chart = nullptr;
    QWidget *m_area = nullptr;
};

class WorkHoursAnomaliesCard : public ExpansionCard {
    Q_OBJECT
public:
    WorkHoursAnomaliesCard(WorkHoursApprovalScreen *screen, QWidget *parent = nullptr);

    QCoro::Task<> loadAnomalies();
    void reset();

    const std::optional<QJsonObject> &anomalies() const { return m_anomalies; }
    QPushButton *loadButton() const { return m_load; }
    // The lines on show.
    QStringList lines() const;

private:
    void render();

    QPointer<WorkHoursApprovalScreen> m_screen;
    std::optional<QJsonObject> m_anomalies;
    bool m_loading = false;
    QPushButton *m_load = nullptr;
    QWidget *m_area = nullptr;
};

class WorkHoursExportsCard : public ExpansionCard {
    Q_OBJECT
public:
    WorkHoursExportsCard(WorkHoursApprovalScreen *screen, QWidget *parent = nullptr);

    // "csv" or "xlsx".
    QCoro::Task<> exportAttendanceMonth(QString format);
    QCoro::Task<> exportEmployeesMonth(QString format);
    // One of the accountant formats.
    QCoro::Task<> exportAccountantFile(QString format);

    bool isExportBusy() const { return m_busy; }
    // The nineteen export buttons, in their order on the card.
    const QList<QPushButton *> &exportButtons() const { return m_buttons; }
    QPushButton *fullReportButton() const { return m_fullReport; }

private:
    // The server request of one export, with the screen's session.
    using ExportRequest =
        std::function<QCoro::Task<QJsonObject>(ApiService &, const QString &token, const WorkHoursApprovalScreen &)>;
    // What is done with the server's answer.
    using ExportDelivery = std::function<QCoro::Task<>(QJsonObject answer)>;
    // The frame of every export: busy on, the request, the delivery of its
    // answer, failures named after `prefix`, busy off.
    QCoro::Task<> runExport(QString prefix, ExportRequest request, ExportDelivery deliver);
    // The answer's file to the share sheet, then `done` in a snack bar.
    QCoro::Task<> shareExport(QJsonObject answer, QString done);
    // The accountant file shared, or its address opened.
    QCoro::Task<> deliverAccountantFile(QJsonObject answer, QString format);
    void setBusy(bool busy);
    void updateButtons();

    QPointer<WorkHoursApprovalScreen> m_screen;
    bool m_busy = false;
    QList<QPushButton *> m_buttons;
    QPushButton *m_fullReport = nullptr;
    QWidget *m_progress = nullptr;
};

namespace work_hours_exports {

// The export answer as one file handed to the share sheet (written to the
// private export folder first); throws with "אין תוכן ייצוא בתשובת השרת"
// when the answer holds none, and when the share fails.
QCoro::Task<> shareServerExport(QWidget *context, QJsonObject answer);

} // namespace work_hours_exports

} // namespace nuvela
