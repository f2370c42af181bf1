#pragma once

// The daily journal the staff keep about the parent's children, one day at
// a time and grouped by child; with several children, the day can be
// narrowed to one of them.

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class ChildrenProvider;
class VacationDayBanner;

class ParentJournalScreen : public QWidget {
    Q_OBJECT
public:
    ParentJournalScreen(AuthProvider *auth, ChildrenProvider *children, QWidget *parent = nullptr);

    QDate shownDay() const { return m_day; }
    // Moves to `day` and loads it (the arrows, the picker).
    void showDay(const QDate &day);
    // The chip of one child, or none for "כל הילדים"; loads again.
    void chooseChild(std::optional<qint64> childId);
    std::optional<qint64> chosenChild() const { return m_child; }
    bool isLoading() const { return m_loading; }
    const QList<QJsonObject> &entries() const { return m_entries; }
    VacationDayBanner *dayBanner() const { return m_dayBanner; }

    QCoro::Task<> loadJournal();
    QCoro::Task<> pickDay();

Q_SIGNALS:
    void loadEnded();

private:
    QCoro::Task<> bootstrap();
    void render();
    void renderChips();

    QPointer<AuthProvider> m_auth;
    QPointer<ChildrenProvider> m_children;
    QDate m_day;
    QList<QJsonObject> m_entries;
    bool m_loading = true;
    std::optional<qint64> m_child;

    QPushButton *m_dayBox = nullptr;
    VacationDayBanner *m_dayBanner = nullptr;
    QWidget *m_chips = nullptr;
    QStackedWidget *m_stack = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
