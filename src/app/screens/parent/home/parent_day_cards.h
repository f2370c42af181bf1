#pragma once

// The home cards that read each child's daily report, one child after the
// other: what the caregivers logged today ("מה היה היום", only where the
// daycare mirrors the log to parents), whether each child has arrived and
// left ("נוכחות היום") and what each child ate and did ("שגרת היום").

#include "screens/parent/home/parent_home_card.h"
#include "services/parent/parent_home_cards.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace nuvela {

class ParentDailyLogWidget : public ParentHomeCard {
    Q_OBJECT
public:
    struct PerChildLog {
        QString firstName;
        QList<QJsonObject> entries;
    };

    ParentDailyLogWidget(AuthProvider *auth, ChildrenProvider *children, OpenAction open, QWidget *parent = nullptr);

    bool logOn() const { return m_logOn; }
    const QList<PerChildLog> &childLogs() const { return m_logs; }
    std::optional<QString> error() const { return m_error; }

protected:
    QCoro::Task<> fetch(bool silent) override;
    void render() override;

private:
    QWidget *entryRow(const QJsonObject &entry, QWidget *parent) const;

    std::optional<QString> m_error;
    bool m_logOn = false;
    QList<PerChildLog> m_logs;
};

class ParentTodayAttendanceWidget : public ParentHomeCard {
    Q_OBJECT
public:
    ParentTodayAttendanceWidget(AuthProvider *auth, ChildrenProvider *children, OpenAction open,
                                QWidget *parent = nullptr);

    const QList<parent_cards::DayTimes> &lines() const { return m_lines; }

protected:
    QCoro::Task<> fetch(bool silent) override;
    void render() override;

private:
    QList<parent_cards::DayTimes> m_lines;
};

class ParentRoutineWidget : public ParentHomeCard {
    Q_OBJECT
public:
    struct ChildRoutine {
        QString firstName;
        QStringList meals;
        QStringList activities;
        bool isEmpty() const { return meals.isEmpty() && activities.isEmpty(); }
    };

    ParentRoutineWidget(AuthProvider *auth, ChildrenProvider *children, OpenAction open, QWidget *parent = nullptr);

    const QList<ChildRoutine> &routines() const { return m_routines; }

protected:
    QCoro::Task<> fetch(bool silent) override;
    void render() override;

private:
    QList<ChildRoutine> m_routines;
};

} // namespace nuvela
