#pragma once

// The weekly food menu's rules that need no screen: the four meals with
// their labels and backend keys, the cell keys of the shown week, the body
// of one day's save, the week's label and the text sent to the parents,
// and the association's recommended menus (four variants of four weeks).

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela::weekly_menu {

// "breakfast", "snack_am", "lunch", "snack_pm", in table order.
const QStringList &mealKeys();
// "🌅 בוקר", "🍎 פרי", "🍲 צהריים", "🥪 ארבע".
QString mealLabel(const QString &meal);
// The label's emoji and the words after it.
QString mealEmoji(const QString &meal);
QString mealName(const QString &meal);
// The backend's key of a screen meal ("morning_snack", "afternoon_snack"),
// and back; other keys pass unchanged.
QString backendMealKey(const QString &meal);
QString screenMealKey(const QString &backendKey);

// "יום ראשון" … "יום שישי" for 0 to 5.
QString dayName(int index);
// The Sunday of the week of `day` (the day itself on a Sunday).
QDate weekStartOf(const QDate &day);
// "dd/MM - dd/MM" of the Sunday and the Friday.
QString weekLabel(const QDate &weekStart);
// "date|meal".
QString cellKey(const QString &date, const QString &meal);

// The body of one day: `date`, `menu_type` "regular" and each meal whose
// trimmed content is not empty under its backend key; none when all four
// are empty. `content` gives a meal's text for the day.
struct DayContent {
    QHash<QString, QString> meals; // by screen key
};
std::optional<QJsonObject> dayBody(const QString &date, const DayContent &content);

// The week's menu as a message to the parents (days without meals left out).
QString parentsMessage(const QDate &weekStart, const QList<DayContent> &days);

// ---- Recommended menus ----

struct Variant {
    QString key;
    QString chip;
    QString longLabel;
};
// "regular", "vegetarian", "no_nuts", "dairy_free", in chip order.
const QList<Variant> &variants();
// "בוקר", "צהריים", "ארבע" for breakfast, lunch and snack_pm.
QString presetMealLabel(const QString &meal);
// The three meals a recommendation fills.
const QStringList &presetMeals();
// The six days of week `week` (0 to 3) of the variant, each a map from
// breakfast, lunch and snack_pm to a text (may be empty); none for an
// unknown variant or week.
std::optional<QList<QHash<QString, QString>>> presetWeek(const QString &variant, int week);

} // namespace nuvela::weekly_menu
