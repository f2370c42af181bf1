#pragma once

// The rules of the owner's birthday reminders: which children's birthdays
// come up today, this week and this month, the three birthday message
// tracks as the owner settings store them, their save body, and the
// shortcodes of the message templates with their previews.

#include "models/child.h"
#include "utils/ordered_json.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace nuvela::birthday_reminders {

// ---- The list ----

enum class Section { today = 0, thisWeek = 1, thisMonth = 2 };

struct Row {
    Child child;
    QDate date; // the coming birthday
    int age = 0; // the age reached on it
    Section section = Section::today;
};

// The birth date text, trimmed, as an ISO date or date and time; none when
// missing, blank or unreadable.
std::optional<QDate> parseBirthDate(const std::optional<QString> &text);
// This year's birthday (29 February rolls over to 1 March in a year without
// it), or next year's when this year's is already past.
QDate nextBirthday(const QDate &born, const QDate &today);
// Whole years from `born` to `on`.
int turningAgeOn(const QDate &born, const QDate &on);
// The children with a birthday today, within seven days (counted in elapsed
// time from today's midnight) or later this month, earliest first; the rest
// are left out.
QList<Row> upcomingBirthdays(const QList<Child> &children, const QDateTime &now);

// ---- The three tracks ----

struct Track {
    bool enabled = false;
    QTime sendTime;
    QString messageTemplate;
    bool email = false;
};

struct Settings {
    Track greeting{true, QTime(6, 30), {}, false};
    Track celebration{false, QTime(8, 0), {}, false};
    Track staff{true, QTime(6, 30), {}, false};
    int daysBefore = 3;
    QString daycareName;
    QString managerName;

    // Read from the owner settings object; every key missing (or null)
    // keeps its default.
    static Settings fromJson(const QJsonObject &settings);
};

// On for the number or text 1 and for true (the JSON value or the text);
// off for any other value; `fallback` when the value is missing.
bool readOnOff(const QJsonValue &value, bool fallback);
// A stored send time ("7:05", "06:30:00"); the fallback for a missing value,
// a text of fewer than four characters or of a single part.
QTime parseTimeLabel(const QJsonValue &value, const QTime &fallback);
// The channel names of a list, or of a text holding a JSON list; ["push"]
// otherwise.
QStringList parseChannels(const QJsonValue &value);
// Days before the celebration, held within 1 to 30; 3 when unreadable.
int readDaysBefore(const QJsonValue &value);
// "HH:MM".
QString timeLabel(const QTime &time);
// The thirteen keys in the order the settings form writes them.
OrderedJson saveBody(const Settings &settings);

// ---- Shortcodes and previews ----

struct Shortcode {
    QString code;
    QString label;
};
// The children shortcodes (greeting and celebration tracks) and the staff
// ones, in the order of their chips.
const QList<Shortcode> &childShortcodes();
const QList<Shortcode> &staffShortcodes();

// The built-in templates, previewed while a track's own is blank.
QString builtInGreeting();
QString builtInCelebration();
QString builtInStaff();

// Every children shortcode of `text` replaced for `child`, one after the
// other in the order of the chips; unknown ones stay.
QString applyShortcodes(const QString &text, const Child &child, const QString &daycareName,
                        const QString &managerName);
// A track's preview for `child`: its template when not blank, else the built-in one.
QString previewForChild(const QString &editorText, const QString &builtIn, const Child &child,
                        const QString &daycareName, const QString &managerName);
// The staff track's preview with sample names.
QString staffPreview(const QString &editorText, const QString &daycareName, const QString &managerName);
// The greeting offered for `child` when the greeting track's template is blank.
QString plainGreeting(const Child &child);

} // namespace nuvela::birthday_reminders
