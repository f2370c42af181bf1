#pragma once

// The children whose parent reported them waiting at the daycare's gate.
// A staff member announces "אני בדרך" (the alarm stops for the whole staff)
// and marks the child received; the list reloads after each action.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

class WaitingAtGateScreen : public QWidget {
    Q_OBJECT
public:
    explicit WaitingAtGateScreen(QWidget *parent = nullptr);
    // With the session holder given (by default the root's).
    WaitingAtGateScreen(AuthProvider *auth, QWidget *parent);
    ~WaitingAtGateScreen() override;

    bool isLoading() const { return m_loading; }
    const QList<QJsonObject> &entries() const { return m_entries; }
    const std::optional<QString> &error() const { return m_error; }
    QToolButton *refreshButton() const { return m_refresh; }
    // The cards shown now.
    QList<QWidget *> cards() const;

    QCoro::Task<> load();
    QCoro::Task<> acknowledge(QJsonObject entry);
    QCoro::Task<> markReceived(QJsonObject entry);

private:
    // One of the two actions on the entry's child; a reload after success.
    QCoro::Task<> act(QJsonObject entry, bool received);

    AuthProvider *auth() const;
    void render();
    QWidget *card(const QJsonObject &entry);

    QPointer<AuthProvider> m_auth;
    QList<QJsonObject> m_entries;
    bool m_loading = true;
    std::optional<QString> m_error;

    QToolButton *m_refresh = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_emptyError = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
