#pragma once

// The rules behind the journal screen: the manager's work journal (its
// record types, priorities, statuses and the body of a new record), the
// child journal's daily summary and severity pills, and the draft of a new
// child-journal entry with the content and fields it is sent with.

#include "models/journal_entry.h"

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela::journal {

// The colour family of a pill or a mark; the screen picks the shade.
enum class Tone { grey, blue, orange, red, green };

struct Choice {
    QString value;
    QString label;
    QString icon; // an emoji, or empty
};

// ---- Work journal ----

// The record types in their order: "note" … "other" (no "all").
const QList<Choice> &workEntryTypes();
// The type filter's rows: "all" "כל הסוגים", then every type as its icon, a space and its label.
QList<Choice> workTypeFilterRows();
// A type's icon and label; an unknown type has "📋" and its own text.
QString workTypeIcon(const QString &type);
QString workTypeLabel(const QString &type);
// "low" … "urgent" in their order.
const QList<Choice> &workPriorities();
QString workPriorityLabel(const QString &priority); // any other value as it is
Tone workPriorityTone(const QString &priority);
QString workStatusLabel(const QString &status); // any other value "ממתין"
Tone workStatusTone(const QString &status);
// Pinned when the value's text form is exactly "1" (1 and "1", not true).
bool isPinned(const QJsonValue &value);

// One work-journal record read leniently from the backend's map.
struct WorkEntryView {
    QString type;
    QString heading; // the title, or the type label when it is empty
    QString typeLabel;
    QString icon;
    QString content;
    QString priority;
    QString status;
    QString date;
    QString tags;
    bool pinned = false;
    bool urgent = false;
};
WorkEntryView workEntryView(const QJsonObject &entry);

// The body POST /owner/work-journal takes: the title trimmed, content and
// tags as typed, the day as "yyyy-MM-dd" and `related_employee_id` only
// for a chosen staff member.
QJsonObject workEntryBody(const QString &type, const QString &title, const QString &content, const QDate &date,
                          const QString &priority, const QString &tags, std::optional<qint64> relatedEmployeeId);
// The date picker's range: 1 January of the year before to 31 December of the year after.
std::pair<QDate, QDate> workDateRange(const QDate &date);

// ---- Child journal ----

// How far back the tab reads: now less seven days, as "yyyy-MM-dd".
QString childJournalFrom(const QDateTime &now);

struct DailySummary {
    int meals = 0;
    int sleeps = 0;
    int diapers = 0;
    int incidents = 0; // incident, illness and safety
};
// The counts of the entries dated `today`.
DailySummary dailySummary(const QList<JournalEntry> &entries, const QDate &today);

struct Pill {
    QString text;
    Tone tone = Tone::grey;
};
// The severity pill; none for "info" and for no severity.
std::optional<Pill> severityPill(const std::optional<QString> &severity);

// ---- A new child-journal entry ----

// The chips: "general" … "illness".
const QList<Choice> &childEntryTypes();
const QList<Choice> &severities();
const QList<Choice> &mealKinds();
const QList<Choice> &mealAmounts();
const QList<Choice> &diaperKinds();
const QList<Choice> &sleepQualities();
const QList<Choice> &illnessKinds();
// The label of `value` among `choices`; empty for none.
QString labelOf(const QList<Choice> &choices, const QString &value);
// "07:00", "07:15", … "18:00".
const QStringList &timeSlots();
// Illness kinds that call for sending the child home.
bool illnessRequiresSendingHome(const QString &illness);

struct ChildEntryDraft {
    QString entryType = QStringLiteral("general");
    QString severity = QStringLiteral("info");
    QString description;
    bool shareWithParents = true;
    bool followUpRequired = false;
    QString mealType = QStringLiteral("solid");
    QString mealRating = QStringLiteral("all");
    int bottleMl = 120;
    QString diaperType = QStringLiteral("wet");
    int diarrheaCount = 1;
    QString illnessType = QStringLiteral("fever");
    bool sentHome = false;
    QString sentHomeTime = QStringLiteral("12:00");
    QString sleepStart = QStringLiteral("12:30");
    QString sleepEnd = QStringLiteral("14:00");
    QString sleepQuality = QStringLiteral("good");

    // Opened with a preset type (none: "general"); the severity stays "info".
    explicit ChildEntryDraft(const std::optional<QString> &initialType = std::nullopt);
    // A type chip chosen (again): the type, and the severity it starts with.
    void chooseType(const QString &type);
    // An AI description: it becomes the description and the type general;
    // the severity stays.
    void adoptAiDescription(const QString &text);

    // Which parts of the form the type shows.
    bool needsDescription() const; // general, incident, safety
    bool showsSeverity() const; // incident, safety
    bool showsDiarrheaWarning() const;

    // The entry's content and the extra fields it is sent with.
    QString content() const;
    QJsonObject extraFields() const;
};

// The millilitre unit after an amount: " מ\"ל".
QString millilitres(int amount);

} // namespace nuvela::journal
