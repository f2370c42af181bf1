#pragma once

// What a notification's payload says: whether it carries a message someone
// wrote, and the reply buttons it carries (the labels of its quick replies
// and its reply codes), read leniently.

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace nuvela {

// Whether a payload's "type" is a message someone wrote (from the managers,
// a parent, a staff member or a broadcast), as opposed to an alert or a
// reminder.
bool isMessageNotificationType(const QString &type);

// The label under `key` in the payload's "quick_replies" (a JSON array of
// {key, label} as text); none when absent, empty or not found.
std::optional<QString> labelForQuickReply(const QVariantMap &payload, const QString &key);

// The reply codes above 0 of an "action_codes" text (a JSON array); an
// unreadable text gives none and a diagnostic line.
QList<int> notificationActionCodes(const QString &text);

} // namespace nuvela
