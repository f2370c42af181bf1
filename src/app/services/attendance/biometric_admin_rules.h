#pragma once

// The texts and colours of the owner's lists of failed verification
// attempts and of locked-out users, computed from their backend records.

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace nuvela::biometric_admin {

// ---- Failed attempts ----

// "face_no_match" → "פנים לא תאמו" …; any other outcome as it came.
QString outcomeLabel(const QString &outcome);
// Orange, amber, red, or grey for everything else (0xAARRGGBB).
quint32 outcomeColor(const QString &outcome);
// The trimmed "employee_name"; else "עובד #" and the "employee_id".
QString attemptTitle(const QJsonObject &attempt);
// "attempted_at" (ISO 8601; a space may stand for the T; no zone is local
// time) in local time as "dd/MM HH:mm:ss"; unreadable as it came; absent empty.
QString attemptTime(const QJsonValue &attemptedAt);
// "ציון 0.80" for a number (or a numeric text); none otherwise.
std::optional<QString> similarityText(const QJsonValue &score);

// ---- Lockouts ----

// "parent" → "הורה", "employee" → "עובד/ת", "owner" → "מנהל/ת", "accountant" → רו"ח.
QString userTypeLabel(const QJsonValue &userType);
// The name, else the identifier, else empty.
QString lockoutName(const QJsonObject &lockout);
bool isManualBlock(const QJsonObject &lockout);
// "חסום ידנית עד שחרור", "פג", "נעול עוד N דק'", "נעול עוד N שעות", or empty
// when "locked_until" ("yyyy-MM-dd HH:mm:ss" in UTC) is missing or unreadable.
QString untilLabel(const QJsonObject &lockout, const QDateTime &now);
// The failed attempts shown under a timed lock: above 0 only, a real number
// cut to its integer part; none otherwise.
std::optional<qint64> failedCountShown(const QJsonObject &lockout);

} // namespace nuvela::biometric_admin
