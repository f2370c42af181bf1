#pragma once

// The communication centre's internal messages and its scratch list of
// missing things, without widgets: the filters and the search of the inbox,
// the sender line, the short preview and the date of a message card, and the
// entry a new missing thing becomes.

#include "models/message.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace nuvela::inbox {

// The filter chips in order: "all" "הכל", "unread" "לא נקראו", "parents"
// "מהורים", "staff" "מצוות".
const QList<QPair<QString, QString>> &filters();

// Whether the message passes the filter: unread ones for "unread", a parent
// sender for "parents", a staff sender ("employee", "manager", "staff") for
// "staff", every message for "all" (and any other key).
bool passesFilter(const Message &message, const QString &filter);

// The messages that pass the filter and whose subject, body and sender name
// (not the sender line) hold the trimmed query, case ignored; in their order.
QList<Message> filtered(const QList<Message> &messages, const QString &filter, const QString &query);

// "מנהל/ת", "הורה", "צוות", "מערכת", any other type as it is, "לא ידוע"
// for none.
QString senderTypeHebrew(const std::optional<QString> &senderType);
// The trimmed sender name, else the Hebrew sender type.
QString sender(const Message &message);
// The body whole up to 120 characters, else its first 120 and "...".
QString preview(const Message &message);
// The created time as "dd/MM/yyyy HH:mm" as received; empty without one.
QString dateText(const Message &message);
// The subject, or "(ללא נושא)" without one.
QString subjectOrDefault(const Message &message);

inline constexpr int kPreviewLength = 120;

// One entry of the missing-things list.
struct MissingThing {
    QString child; // may be empty
    QString description; // never empty
    QString date; // "dd/MM/yyyy HH:mm" of the moment it was added
};
// The entry for the dialog's fields at `now`, both trimmed; none when the
// description is blank.
std::optional<MissingThing> missingThing(const QString &child, const QString &description, const QDateTime &now);

} // namespace nuvela::inbox
