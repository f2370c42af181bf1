#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela {

// One entry of a child's daily journal (a meal, sleep, an incident, …).
struct JournalEntry {
    qint64 id = 0;
    std::optional<QString> entryType;
    std::optional<QString> entryDate;
    std::optional<QString> entryTime;
    std::optional<QString> severity;
    std::optional<QString> content;
    std::optional<qint64> followUpRequired;
    std::optional<qint64> followUpCompleted;
    std::optional<QString> recordedByName;

    static JournalEntry fromJson(const QJsonObject &json);

    // By type ("general" when absent); see utils/labels/journal_entry_types.h.
    QString entryTypeLabel() const;
    QString entryTypeIcon() const; // an emoji
    // The severity is "urgent" or "warning" (exactly).
    bool isUrgent() const;

    static QString entryTypeToLabel(const QString &entryType);
    static QString entryTypeToIcon(const QString &entryType);
};

} // namespace nuvela
