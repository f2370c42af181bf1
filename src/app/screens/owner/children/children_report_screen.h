#pragma once

// The owner's report of the daycare's children: a class and a status
// filter (each reloads the owner holder's children list), a summary (total,
// average age, counts by gender and by class), a card per child, and the
// monthly children export of a chosen month, announced as going out by mail
// (app bar) or reporting the file the backend prepared (bundle export).
// When the screen closes after a filtered load, it reloads the shared list
// without filters, so other screens do not keep seeing the filtered one.

#include "models/child.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class OwnerProvider;

class ChildrenReportScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChildrenReportScreen(OwnerProvider *owner, QWidget *parent = nullptr);
    ~ChildrenReportScreen() override;

    // The first day of the month `delta` months from `month`'s.
    static QDate shiftReportMonth(QDate month, int delta);
    // Whole years from an ISO date (or date and time) to `today`; -1 when
    // missing or unreadable.
    static int ageYears(const std::optional<QString> &birthDate, QDate today);
    // The address the mail notice of the monthly export names.
    static QString supportMail();

    QComboBox *classPicker() const { return m_classPicker; }
    QComboBox *statusPicker() const { return m_statusPicker; }
    QToolButton *exportAction() const { return m_exportAction; }
    QToolButton *refreshAction() const { return m_refreshAction; }
    QToolButton *previousMonthButton() const { return m_previous; }
    QToolButton *nextMonthButton() const { return m_next; }
    QLabel *monthLabel() const { return m_monthLabel; }
    QPushButton *bundleButton() const { return m_bundle; }
    QDate reportMonth() const { return m_reportMonth; }

    QCoro::Task<> reloadChildren();
    QCoro::Task<> exportMonthly();
    QCoro::Task<> exportServerBundle();

Q_SIGNALS:
    // A load of the children ended.
    void loadEnded();
    // An export's request ended.
    void exportEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> start();
    void render();
    void fillContent();
    void fillClassPicker();
    QString statusFilterOrAll() const;

    QPointer<OwnerProvider> m_owner;
    std::optional<qint64> m_classFilter;
    std::optional<QString> m_statusFilter;
    QDate m_reportMonth;
    bool m_exporting = false;
    bool m_started = false;
    bool m_loadedFiltered = false;

    QComboBox *m_classPicker = nullptr;
    QComboBox *m_statusPicker = nullptr;
    QToolButton *m_exportAction = nullptr;
    QToolButton *m_refreshAction = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QLabel *m_monthLabel = nullptr;
    QPushButton *m_bundle = nullptr;
    QVBoxLayout *m_contentHost = nullptr;
    QPointer<QWidget> m_body;
    QVBoxLayout *m_content = nullptr;
};

} // namespace nuvela
