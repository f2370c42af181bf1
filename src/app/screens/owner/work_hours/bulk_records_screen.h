#pragma once

// "עריכה מרוכזת (ווב)": every child and every staff member in two grids of
// plain text cells, as the backend holds the fields. Saving sends each
// changed row of the grid on show as its own update of only the changed
// fields; the bar also starts the month's employees and children exports.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace nuvela {

class OwnerProvider;

class BulkRecordsScreen : public QWidget {
    Q_OBJECT
public:
    struct GridRow {
        qint64 id = 0;
        QString className; // children only, read-only
        QMap<QString, QString> stored;
        QMap<QString, QPointer<QLineEdit>> editors;
        QMap<QString, QString> texts() const;
    };

    explicit BulkRecordsScreen(OwnerProvider *owner, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    const std::optional<QString> &errorText() const { return m_error; }
    const QList<GridRow> &childRows() const { return m_children; }
    const QList<GridRow> &employeeRows() const { return m_employees; }
    // 0 children, 1 staff members.
    int currentTab() const;
    void setCurrentTab(int tab);
    QPushButton *saveButton() const { return m_save; }
    // The cell of one row (by its id) and key, or null.
    QLineEdit *cell(int tab, qint64 id, const QString &key) const;

    QCoro::Task<> loadAll();
    QCoro::Task<> saveCurrent();
    QCoro::Task<> saveChildren();
    QCoro::Task<> saveEmployees();
    QCoro::Task<> exportMonthlyReports();

Q_SIGNALS:
    void loadEnded();
    void saveEnded();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> saveRows(bool children);
    void renderState();
    QWidget *buildGrid(bool children);

    QPointer<OwnerProvider> m_owner;
    bool m_started = false;
    bool m_loading = true;
    bool m_saving = false;
    std::optional<QString> m_error;
    QList<GridRow> m_children;
    QList<GridRow> m_employees;
    QTabBar *m_tabs = nullptr;
    QToolButton *m_export = nullptr;
    QToolButton *m_refresh = nullptr;
    QStackedWidget *m_stack = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_errorLabel = nullptr;
    QScrollArea *m_childGrid = nullptr;
    QScrollArea *m_employeeGrid = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace nuvela
