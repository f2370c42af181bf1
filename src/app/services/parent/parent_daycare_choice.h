#pragma once

// The parent's daycares as the daycare switcher lists them, and what a
// switch reply says. GUI-free so the rules are tested without the sheet.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela::parent_daycares {

struct DaycareChoice {
    qint64 id = 0;
    QString name;
    // The row's title: the name, or "גן <id>" when it has none.
    QString title;
    // The children there, "first last" each, joined by ", "; none when no
    // name remains.
    std::optional<QString> childrenLine;
};

// The daycares of a GET /auth/parent-daycares reply; none unless its
// `success` is exactly true. Elements that are not maps are dropped.
std::optional<QList<DaycareChoice>> fromReply(const std::optional<QJsonObject> &reply);

// The switch button shows only for two daycares or more.
bool offersSwitch(const std::optional<QList<DaycareChoice>> &daycares);

// What a POST /auth/switch-daycare reply says.
struct SwitchResult {
    bool switched = false; // `success` exactly true
    QString daycareName; // empty when absent
    std::optional<qint64> parentId;
};
SwitchResult switchResultOf(const QJsonObject &reply);

} // namespace nuvela::parent_daycares
