#pragma once

// "אבא ואמא של שבת": the coming weeks of the weekend ceremony rota of the
// staff member's class, read-only: per week the ceremony's date and the two
// children whose turn it is, with their photos and the state of each turn.
// The first week listed stands for the current one.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

class EmployeeShabbatScreen : public QWidget {
    Q_OBJECT
public:
    // The load starts at once.
    explicit EmployeeShabbatScreen(AuthProvider *auth, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    QString errorText() const { return m_error; }
    const QList<QJsonObject> &weeks() const { return m_weeks; }
    QPushButton *retryButton() const { return m_retry; }

    QCoro::Task<> load();

private:
    void render();
    QWidget *weekCard(const QJsonObject &week, bool first, QWidget *parent);
    QWidget *kidTile(const QString &colorToken, const QString &label, const QString &name, const QString &photoUrl,
                     const QString &status, QWidget *parent);

    QPointer<AuthProvider> m_auth;
    bool m_loading = true;
    QString m_error;
    QList<QJsonObject> m_weeks;

    QStackedWidget *m_stack = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_retry = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
