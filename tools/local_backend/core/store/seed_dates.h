#pragma once

// Seed documents speak of days relative to the day they are loaded, so the
// demo always shows a current day: a text may hold "{today}", "{today+1}",
// "{today-3}" (a date, "YYYY-MM-DD") and "{month}", "{month-1}" (a month,
// "YYYY-MM"), alone or within other text ("{today-1} 07:55:00"). A years
// offset after the days moves the date by whole years ("{today+7-3y}": the
// day a week from now, three years back, as a birth date).

#include <QDate>
#include <QJsonObject>

namespace nuvela::backend {

// Whether any text of the document holds a relative day.
bool hasRelativeDays(const QJsonObject &doc);
// The document with every relative day written out for `day`.
QJsonObject datedFor(const QJsonObject &doc, const QDate &day);

} // namespace nuvela::backend
