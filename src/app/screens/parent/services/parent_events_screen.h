#pragma once

// The daycare's events from today on, soonest first: title, when, place
// and description. Read-only; F5 loads again.

#include "models/calendar_event.h"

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

class ParentEventsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ParentEventsScreen(AuthProvider *auth, QWidget *parent = nullptr);

    QCoro::Task<> load();
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    const QList<Event> &events() const { return m_events; }

Q_SIGNALS:
    void loadEnded();

private:
    void render();

    QPointer<AuthProvider> m_auth;
    bool m_loading = true;
    std::optional<QString> m_error;
    QList<Event> m_events;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_errorLabel = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
