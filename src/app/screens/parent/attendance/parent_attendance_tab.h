#pragma once

// The parent home's attendance tab: for a chosen day, one card per child
// with the day's status, the entry and exit times, on the current day the
// gate button while the child is not yet in, and the gate hand-over chain
// once the child is at the gate, being received or present.

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class ChildrenProvider;
struct Child;

class ParentAttendanceTab : public QWidget {
    Q_OBJECT
public:
    ParentAttendanceTab(AuthProvider *auth, ChildrenProvider *children, QWidget *parent = nullptr);
    ~ParentAttendanceTab() override;

    QDate selectedDate() const { return m_date; }
    // Moves to `day` and loads it (the arrows, the picker).
    void selectDate(const QDate &day);
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    const QList<QJsonObject> &rows() const { return m_rows; }
    bool isSending(qint64 childId) const { return m_sending.contains(childId); }

    // Reloads the rows of the selected day.
    QCoro::Task<> loadAttendance();
    // The gate report of one child.
    QCoro::Task<> markAtGate(qint64 childId);
    // The date picker.
    QCoro::Task<> pickDay();

Q_SIGNALS:
    void loadEnded();
    void gateReportEnded(qint64 childId);

private:
    void render();
    QWidget *buildCard(const Child &child, const QJsonObject &row, QWidget *parent);

    QPointer<AuthProvider> m_auth;
    QPointer<ChildrenProvider> m_children;
    QDate m_date;
    QList<QJsonObject> m_rows;
    bool m_loading = true;
    std::optional<QString> m_error;
    QSet<qint64> m_sending;
    bool m_loadedWithoutChildren = false;

    QPushButton *m_dateBox = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_errorLabel = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
