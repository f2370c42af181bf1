#pragma once

// The caregiver's quick daily log of one child: the five kinds of entry,
// their choice lists, and the journal entry a filled form becomes.

#include "utils/labels/label_table.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <span>

namespace nuvela::quick_log {

struct EntryType {
    QStringView key; // "meal", "sleep", "mood", "diaper", "drink"
    QStringView label; // "ארוחה", …
    QStringView icon; // a glyph of the bundled set
    quint32 color; // 0xAARRGGBB
};
// The five kinds, in the order the grid shows them.
std::span<const EntryType> entryTypes();
// The label of a kind; any other key as it is.
QString typeLabel(const QString &key);

struct OptionList {
    QStringView caption;
    std::span<const LabelRow> options;
};
OptionList mealTypes();
OptionList mealRatings();
OptionList sleepQualities();
OptionList moods();
OptionList stoolTypes();
OptionList drinkTypes();
OptionList drinkAmounts();

// Everything the forms hold; the choices are option keys.
struct Choices {
    std::optional<QString> type;
    std::optional<QString> mealType;
    std::optional<QString> mealRating;
    QString sleepStart;
    QString sleepEnd;
    std::optional<QString> sleepQuality;
    std::optional<QString> mood;
    QString moodNote;
    bool urine = false;
    bool stool = false;
    std::optional<QString> stoolType;
    std::optional<QString> drinkType;
    std::optional<QString> drinkAmount;
    QString note; // the meal form's and the diaper form's note
};

// What a save sends: the entry type, the extra fields and the content (only
// when not empty), or the snack bar's text when a required choice is
// missing.
struct Entry {
    QString entryType;
    QJsonObject fields;
    std::optional<QString> content;
    std::optional<QString> missing;
};
// Nothing without a selected type.
std::optional<Entry> buildEntry(const Choices &choices);

// "נשמר: שתייה".
QString savedMessage(const QString &typeKey);

} // namespace nuvela::quick_log
