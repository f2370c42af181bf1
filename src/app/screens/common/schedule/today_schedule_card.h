#pragma once

// "סדר היום" on the role homes: today's routine of the user's class (all
// classes for the owner, a manager and the kiosk), with what ended last,
// what runs now and what comes next. The marks follow the clock every 30
// seconds without a reload; the card loads at start, when its class
// changes, when the daily schedule opened from it closes, and on retry.

#include "services/calendars/daily_schedule_rules.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class ChildrenProvider;
class ClockTimer;

class TodayScheduleCard : public QWidget {
    Q_OBJECT
public:
    // Null holders: those of the window's scope.
    explicit TodayScheduleCard(bool hideOwnerActions = false, AuthProvider *auth = nullptr,
                               ChildrenProvider *children = nullptr, QWidget *parent = nullptr);

    enum class State { loading, error, closed, empty, showing };
    State state() const;
    bool isLoading() const { return m_loading; }
    bool isExpanded() const { return m_expanded; }
    const QList<QJsonObject> &entries() const { return m_entries; }
    std::optional<qint64> loadedClassId() const { return m_classId; }
    bool showsOwnerActions() const;
    int loadCount() const { return m_loads; }

    // The class the signed-in user sees (none: all classes).
    std::optional<qint64> resolveClassId() const;

    QCoro::Task<> load();
    void toggleExpanded();
    // Pushes the daily schedule screen; loads again once it closes.
    QCoro::Task<> openEditScreen();
    void openSamplesPdf();

Q_SIGNALS:
    void loadEnded();

private:
    void dependencyChanged();
    // Whether the clock has moved what ended, runs now or comes next since
    // the card was drawn.
    bool clockMovedTheMarks() const;
    // Builds the card's look afresh, unless it would show just what it
    // shows already.
    void render();
    QWidget *activityRow(const QJsonObject &entry, const QString &label, bool highlight, bool dimmed, QWidget *parent);
    QWidget *ownerActions(QWidget *parent);

    QPointer<AuthProvider> m_auth;
    QPointer<ChildrenProvider> m_children;
    bool m_hideOwnerActions = false;
    bool m_expanded = false;
    bool m_loading = true;
    std::optional<QString> m_error;
    QList<QJsonObject> m_entries;
    std::optional<qint64> m_classId;
    bool m_closed = false;
    QString m_closedReason;
    QString m_closedReasonType;
    // The marks the card shows.
    daily_schedule::Bracket m_shownBracket;
    // What the card's look was built from.
    struct Look {
        State state = State::loading;
        std::optional<QString> error;
        QString closedReason;
        QString closedReasonType;
        QList<QJsonObject> entries;
        daily_schedule::Bracket bracket;
        bool expanded = false;
        bool ownerActions = false;
        bool operator==(const Look &) const = default;
    };
    std::optional<Look> m_shownLook;
    ClockTimer *m_timer = nullptr;
    int m_loads = 0;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace nuvela
