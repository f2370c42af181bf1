#pragma once

// The owner's attendance report over a date range: for the staff, the
// children or both, optionally one class, one card per person with the days
// present, absences, sick and vacation days and the attendance percentage;
// the same report is exported as a file (PDF, Word, Excel, CSV) for the
// share sheet, or mailed. Opened from the owner's home without arguments;
// the report runs once the screen is first shown.

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class NuvelaAppBar;
class OwnerProvider;

class AttendanceReportScreen : public QWidget {
    Q_OBJECT
public:
    explicit AttendanceReportScreen(AuthProvider *auth = nullptr, OwnerProvider *owner = nullptr,
                                    QWidget *parent = nullptr);

    QCoro::Task<> runReport();
    QCoro::Task<> pickFrom();
    QCoro::Task<> pickTo();
    // Asks for the format in a sheet, then exports.
    QCoro::Task<> exportReport();
    // Exports in one format: "pdf", "doc", "xlsx", "csv" or "email".
    QCoro::Task<> exportAs(QString key);

    void setRange(const QDate &from, const QDate &to);
    // none: everyone; "children" or "employees".
    void setPersonType(std::optional<QString> type);
    void setClassId(std::optional<qint64> classId);

    bool isBusy() const { return m_busy; }
    const std::optional<QString> &errorText() const { return m_error; }
    const std::optional<QJsonObject> &report() const { return m_report; }
    NuvelaAppBar *appBar() const { return m_bar; }
    QToolButton *exportButton() const { return m_export; }
    QPushButton *runButton() const { return m_run; }
    QComboBox *typeBox() const { return m_type; }
    QComboBox *classBox() const { return m_class; }
    QWidget *body() const { return m_body; }
    // The cards on show, each with its counter texts.
    QList<QWidget *> rowCards() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> start();
    void fillClassBox();
    void render();
    // The date picker for the range's first day (`from`) or its last.
    QCoro::Task<> pickDay(bool from);
    QWidget *rowCard(const QJsonObject &row, int workingDays, QWidget *parent);
    // Writes the export reply in the format and shares it; throws on an empty
    // reply or a failed write or share.
    QCoro::Task<> saveAndOpenExport(QJsonObject reply, QString key);

    QPointer<AuthProvider> m_auth;
    QPointer<OwnerProvider> m_owner;
    QDateTime m_from;
    QDateTime m_to;
    std::optional<QString> m_personType;
    std::optional<qint64> m_classId;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<QJsonObject> m_report;
    bool m_started = false;

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_export = nullptr;
    QWidget *m_body = nullptr;
    QPushButton *m_fromButton = nullptr;
    QPushButton *m_toButton = nullptr;
    QComboBox *m_type = nullptr;
    QComboBox *m_class = nullptr;
    QPushButton *m_run = nullptr;
    QWidget *m_results = nullptr;
};

namespace attendance_report {

// The HTML document as a PDF file (A4, the text's own direction).
QByteArray htmlToPdf(const QString &html);

} // namespace attendance_report

} // namespace nuvela
