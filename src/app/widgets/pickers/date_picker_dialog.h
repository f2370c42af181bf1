#pragma once

// A date picker in Hebrew over the window: a month calendar limited to a
// range of days, "אישור" and "ביטול". Answers the chosen day, or nothing
// when it was cancelled (or there is no window).
//
//   const std::optional<QDate> day = co_await pickDate(this, selected, today.addDays(-30), today);

#include <QCoro/QCoroTask>
#include <QDate>

#include <optional>

class QCalendarWidget;
class QWidget;

namespace nuvela {

QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QDate initial, QDate first, QDate last);

// The calendar of the picker shown now over `context`'s navigator, or null
// (tests pick through it).
QCalendarWidget *shownDatePicker(QWidget *context);

} // namespace nuvela
