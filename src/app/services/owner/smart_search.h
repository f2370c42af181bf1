#pragma once

// The quick search's matching, without a window: the fixed table of the 32
// modules a user can jump to, beside it the entries of the shown home's own
// menu that the table does not name, the owner's children and staff members
// as people entries, the scores that order them, the result list's plan
// (what shows under which heading, and the "show all" and "show more" rows)
// and where a chosen result leads.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela {

struct Child;
struct Employee;

namespace smart_search {

// One module of the table.
struct SearchItem {
    QString id;
    QString title;
    QString subtitle;
    QString icon; // a glyph of the bundled set
    QString category;
    QStringList keywords;
};

// One person: a child or a staff member of the owner's lists.
struct DynamicSearchEntry {
    QString id; // "child:<id>" or "employee:<id>"
    QString title;
    QString subtitle;
    QString icon;
    QString category;
    QString route; // always equal to id
};

// The 32 modules in table order.
const QList<SearchItem> &allItems();

// One entry of the shown home's own menu, as the home hands it over.
struct HomeModule {
    QString id; // what the home opens it by
    QString label; // as the menu shows it, a leading emoji and all
    QString icon; // a glyph of the bundled set; empty: a generic one
    QString group; // the menu's group it sits in; empty at the top
};
// The menu's entries as items to search beside the table: the id is the
// entry's after "menu:" (kMenuPrefix), the title its label without the
// leading emoji, the category the group's label without its emoji ("ראשי"
// at the top). Entries titled as a module of the table (that row stands
// for them), repeats and entries without an id are left out.
inline const QString kMenuPrefix = QStringLiteral("menu:");
QList<SearchItem> homeModuleItems(const QList<HomeModule> &modules);
// A menu label without the emoji (and its blank) that leads it.
QString menuTitle(const QString &label);

DynamicSearchEntry childEntry(const Child &child);
DynamicSearchEntry employeeEntry(const Employee &employee);
// The children first, then the staff, each in list order.
QList<DynamicSearchEntry> peopleEntries(const QList<Child> &children, const QList<Employee> &staff);

// Modules matching `query` among the table and `extra` after it, best first
// (equal scores keep that order); the whole table, unscored, for an empty
// query (the extra ones show only for what is typed).
QList<SearchItem> searchModules(const QString &query, const QList<SearchItem> &extra = {});
// People matching `query`, best first (equal scores keep list order); none
// for an empty query.
QList<DynamicSearchEntry> searchDynamic(const QString &query, const QList<DynamicSearchEntry> &people);

// The scores themselves (the query is trimmed and lowered here).
double moduleScore(const SearchItem &item, const QString &query);
double personScore(const DynamicSearchEntry &person, const QString &query);

// What the result list shows for a query.
struct ResultPlan {
    int total = 0;
    bool empty = false; // nothing matched a query that is not empty
    QString emptyText; // "לא נמצאו תוצאות עבור "<query>""
    std::optional<QString> header; // "הצג הכל (N תוצאות)" or "הצג פחות"; none up to 5 results
    struct PeopleGroup {
        QString category;
        QList<DynamicSearchEntry> rows;
    };
    struct ModuleGroup {
        QString category;
        QList<SearchItem> rows;
    };
    QList<PeopleGroup> people;
    QList<ModuleGroup> modules;
    std::optional<QString> moreButton; // "הצג עוד תוצאות (total − 5)" while more is hidden
};
constexpr int kPerKindLimit = 5;
ResultPlan planResults(const QString &query, const QList<DynamicSearchEntry> &people, bool showAll,
                       const QList<SearchItem> &extra = {});

// Where a chosen result leads.
struct SearchTarget {
    enum class Kind { none, child, employee, dailySchedule, widgetPreferences, homeOnly };
    Kind kind = Kind::none;
    qint64 id = 0; // the person, for child and employee
    QString screen; // the page's name
    QString title; // the page's title
    QString message; // the snack bar of homeOnly (when the home does not open it either)
};
SearchTarget targetFor(const QString &resultId);

} // namespace smart_search
} // namespace nuvela
