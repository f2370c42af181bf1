#pragma once

// "ניהול טאבלטים": the daycare's kiosk tablets. The owner creates an
// activation code (type, optional device name and, for a class tablet, the
// class), sees every tablet with its code, type, class, state and last
// contact, copies a code, edits a tablet and cancels a code.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <exception>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class OwnerProvider;

class TabletManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit TabletManagementScreen(AuthProvider *auth = nullptr, OwnerProvider *owner = nullptr,
                                    QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    const std::optional<QList<QJsonObject>> &tablets() const { return m_tablets; }
    QPushButton *createButton() const { return m_create; }
    // The shown card of the tablet with that id, or null.
    QWidget *card(qint64 id) const;

    // Active: `is_active` 1 or true; anything else is cancelled.
    static bool isActive(const QJsonObject &tablet);
    // "🏠 מנהל", "👥 כל הכיתות", "📂 כיתה", else the type as it came.
    static QString typeLabel(const QString &type);

    QCoro::Task<> load();
    QCoro::Task<> createTablet();
    QCoro::Task<> editTablet(QJsonObject tablet);
    QCoro::Task<> deactivate(QJsonObject tablet);

Q_SIGNALS:
    void loadEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    QWidget *buildCard(const QJsonObject &tablet, QWidget *parent);
    void copyCode(const QString &code);
    // A create or edit call that failed: the list back and "שגיאה: " with why.
    void actionFailed(const std::exception_ptr &error);

    QPointer<AuthProvider> m_auth;
    QPointer<OwnerProvider> m_owner;
    std::optional<QList<QJsonObject>> m_tablets;
    bool m_loading = true;
    bool m_started = false;
    std::optional<QString> m_error;

    QStackedWidget *m_views = nullptr; // loading, error, empty, list
    QLabel *m_errorLabel = nullptr;
    QVBoxLayout *m_list = nullptr;
    QPushButton *m_create = nullptr;
};

} // namespace nuvela
