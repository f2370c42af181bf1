#pragma once

// The capacity calculator's two ways of filling its model without typing:
// scenarios the owner saved on this device (the preference
// "capacity_calc_scenarios", a JSON array, oldest first), and the daycare's
// own classes, children, staff and opening hours.

#include "models/child.h"
#include "models/daycare_class.h"
#include "models/daycare_settings.h"
#include "models/employee.h"
#include "services/children/capacity_calculation.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

namespace nuvela::capacity {

inline const QString kScenariosKey = QStringLiteral("capacity_calc_scenarios");

// The stored scenarios; a text that is not a JSON array gives none and its
// reason in `error`. Elements that are not objects are left out.
struct StoredScenarios {
    QList<QJsonObject> scenarios;
    std::optional<QString> error;
};
StoredScenarios decodeScenarios(const QString &text);
// The array as stored: every scenario's keys in their fixed order (keys of
// other writers after them, as they came).
QByteArray encodeScenarios(const QList<QJsonObject> &scenarios);

// A scenario of the model as it stands, saved `when` (local time). A staff
// member's classroom is written as the classroom's position counted from 1,
// the number a load gives it back; -1 is every classroom, null none.
QJsonObject scenarioFromModel(const CapacityModel &model, const QString &name, const QDateTime &when);
// Puts a scenario into the model (renumbered from 1). Values of other JSON
// types are read leniently; a regulation type outside the table reads as
// "standard"; unreadable times and working days keep the model's; a staff
// member's classroom number that no loaded classroom bears reads as none.
void loadScenario(CapacityModel &model, const QJsonObject &scenario);

// The entry's title: its name, or "תרחיש <position>" without one.
QString scenarioTitle(const QJsonObject &scenario, int position);
// "14/12/2026 | 3 כיתות, 5 עובדים"; an absent or unreadable date leaves its
// part empty (an unreadable one is noted in the developer log).
QString scenarioSubtitle(const QJsonObject &scenario);

// The age group of a daycare class: from its type text (Hebrew or English
// words, or a key), else from its minimum age in months.
QString mapAgeGroupType(const std::optional<QString> &type, std::optional<qint64> minAgeMonths);
// The role key of a staff record's role text.
QString mapEmployeeRole(const std::optional<QString> &role);
// "07:30" and "07:30:00" give 07:30; anything without a readable hour and
// minute (or outside the day) gives none.
std::optional<QTime> parseTimeString(const QString &text);

// Replaces the model's classrooms and staff with the daycare's, in the
// holder's order, and takes Sunday's opening and closing times when they
// read; the regulation type, sector and working days stay.
void loadFromDaycare(CapacityModel &model, const QList<DaycareClass> &classes, const QList<Child> &children,
                     const QList<Employee> &employees, const std::optional<DaycareSettings> &settings);

} // namespace nuvela::capacity
