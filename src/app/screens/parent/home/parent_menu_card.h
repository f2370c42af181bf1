#pragma once

// Today's meals on the parent's home: the first menu of today's reply as
// up to four rows at the slots' fixed times, or two "לא פורסם עדיין" rows
// while nothing is published. Loads once, when made; a slow reply keeps
// the spinner for 20 seconds at most and still fills the rows later.

#include "services/parent/parent_day_state.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class ClockTimer;

class ParentMenuCard : public QWidget {
    Q_OBJECT
public:
    explicit ParentMenuCard(AuthProvider *auth, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const QList<parent_day::MenuRow> &rows() const { return m_rows; }

Q_SIGNALS:
    void loadEnded();

private:
    QCoro::Task<> load();
    void render();

    QPointer<AuthProvider> m_auth;
    QList<QJsonObject> m_menus;
    QList<parent_day::MenuRow> m_rows;
    bool m_loading = true;
    ClockTimer *m_spinnerTimer = nullptr;
    QStackedWidget *m_stack = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
