#pragma once

// The dates on which the parent's child is in the daycare's weekend
// ceremony rota ("אבא של שבת" and "אמא של שבת"), with both children's
// status and, once the ceremony is done, its certificates.

#include "models/weekend_rota.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

class ParentShabbatScreen : public QWidget {
    Q_OBJECT
public:
    explicit ParentShabbatScreen(AuthProvider *auth, QWidget *parent = nullptr);

    QCoro::Task<> load();
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    const QList<ShabbatSchedule> &entries() const { return m_entries; }

Q_SIGNALS:
    void loadEnded();

private:
    void render();

    QPointer<AuthProvider> m_auth;
    bool m_loading = true;
    std::optional<QString> m_error;
    QList<ShabbatSchedule> m_entries;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_errorLabel = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
