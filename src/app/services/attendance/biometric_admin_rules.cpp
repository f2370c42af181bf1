/*
 * Turns the backend's records of verification attempts and lockouts into the Hebrew texts, colours
 * and counts of the owner's lists. Each function reads its own fields and keeps no state, and the
 * current time is passed in. Fields of an unexpected type mostly become an empty text or no value,
 * so one odd record does not stop a list from being shown.
 */
#include "services/attendance/biometric_admin_rules.h"

#include "utils/json_readers.h"
#include <QLoggingCategory>

#include <QStringList>
#include <QTimeZone>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::biometric_admin {

namespace {

Q_LOGGING_CATEGORY(lcBiometric, "nuvela.biometric")

constexpr quint32 kOrange = 0xFFF57C00;
constexpr quint32 kAmber = 0xFFFF8F00;
constexpr quint32 kRed = 0xFFD32F2F;
constexpr quint32 kGrey = 0xFF616161;

QString textOf(const QJsonValue &value)
{
    // An unreadable value becomes an empty text, so callers need to test only for emptiness.
    return safeString(value).value_or(QString());
}

} // namespace

QString outcomeLabel(const QString &outcome)
{
    if (outcome == u"face_no_match"_s)
        return u"פנים לא תאמו"_s;
    if (outcome == u"face_timeout"_s)
        return u"הזיהוי לקח יותר מדי זמן"_s;
    if (outcome == u"otp_failed"_s)
        return u"OTP שגוי"_s;
    if (outcome == u"no_face_detected"_s)
        return u"לא זוהו פנים"_s;
    if (outcome == u"multiple_faces"_s)
        return u"מספר פנים בפריים"_s;
    return outcome;
}

quint32 outcomeColor(const QString &outcome)
{
    if (outcome == u"face_no_match"_s)
        return kOrange;
    if (outcome == u"face_timeout"_s)
        return kAmber;
    if (outcome == u"otp_failed"_s)
        return kRed;
    // "no_face_detected" and "multiple_faces" have labels of their own but share this grey with
    // unknown outcomes.
    return kGrey;
}

QString attemptTitle(const QJsonObject &attempt)
{
    // Trimmed before the test, so a name of nothing but spaces falls through to the employee id.
    const QString name = textOf(attempt.value(u"employee_name"_s)).trimmed();
    if (!name.isEmpty())
        return name;
    const QJsonValue id = attempt.value(u"employee_id"_s);
    if (id.isUndefined() || id.isNull() || textOf(id).isEmpty())
        return u"עובד לא מזוהה"_s;
    return u"עובד #"_s + textOf(id);
}

QString attemptTime(const QJsonValue &attemptedAt)
{
    if (attemptedAt.isUndefined() || attemptedAt.isNull())
        return {};
    const QString raw = textOf(attemptedAt);
    QString iso = raw.trimmed();
    const qsizetype space = iso.indexOf(u' ');
    // Only the first space is replaced, and only without a T: "2024-05-01 08:30:00" becomes
    // "2024-05-01T08:30:00", which the ISO parser reads.
    if (space > 0 && !iso.contains(u'T'))
        iso[space] = u'T';
    const QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!at.isValid()) {
        qCDebug(lcBiometric).noquote() << u"biometricAttempts/dateParse: unreadable attempted_at"_s;
        return raw;
    }
    // A time that carries a zone is converted here; one without a zone was already read as local
    // and stays unchanged.
    return at.toLocalTime().toString(u"dd/MM HH:mm:ss"_s);
}

std::optional<QString> similarityText(const QJsonValue &score)
{
    // Checked before the conversion, so a boolean, a null or a list gives no score whatever
    // safeDouble makes of it.
    if (!score.isDouble() && !score.isString())
        return std::nullopt;
    const std::optional<double> value = safeDouble(score);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return u"ציון "_s + QString::number(*value, 'f', 2);
}

QString userTypeLabel(const QJsonValue &userType)
{
    const QString type = textOf(userType);
    if (type == u"parent"_s)
        return u"הורה"_s;
    if (type == u"employee"_s)
        return u"עובד/ת"_s;
    if (type == u"owner"_s)
        return u"מנהל/ת"_s;
    if (type == u"accountant"_s)
        return u"רו\"ח"_s;
    return type;
}

QString lockoutName(const QJsonObject &lockout)
{
    const QString name = textOf(lockout.value(u"name"_s));
    if (!name.isEmpty())
        return name;
    return textOf(lockout.value(u"identifier"_s));
}

bool isManualBlock(const QJsonObject &lockout)
{
    const QJsonValue manual = lockout.value(u"manual_block"_s);
    // Only a JSON true counts; a 1 or the text "true" is not a manual block.
    return manual.isBool() && manual.toBool();
}

QString untilLabel(const QJsonObject &lockout, const QDateTime &now)
{
    // Comes first, so a manual block hides any "locked_until" in the same record.
    if (isManualBlock(lockout))
        return u"חסום ידנית עד שחרור"_s;
    const QString until = textOf(lockout.value(u"locked_until"_s));
    if (until.isEmpty())
        return {};
    // Exactly a date and a time with seconds, in UTC; anything else
    // (a T, a zone) is not read.
    const QStringList parts = until.split(u' ');
    // Splitting keeps empty parts, so two spaces between date and time give three parts and an
    // empty label.
    if (parts.size() != 2)
        return {};
    const QDate day = QDate::fromString(parts.at(0), u"yyyy-MM-dd"_s);
    const QTime time = QTime::fromString(parts.at(1), u"HH:mm:ss"_s);
    if (!day.isValid() || !time.isValid())
        return {};
    const QDateTime end(day, time, QTimeZone::utc());
    const qint64 leftMs = now.msecsTo(end);
    // Exactly zero left is not yet over; the label changes one millisecond later.
    if (leftMs < 0)
        return u"פג"_s;
    const qint64 minutes = leftMs / 60000;
    // Minutes are cut and then raised by 1, so a running lock never shows 0: 90 seconds left gives
    // 1 + 1 = 2, and 59:59 gives 60. From 60 minutes on, whole hours are shown, cut down: 119
    // minutes gives 1.
    if (minutes < 60)
        return u"נעול עוד %1 דק'"_s.arg(minutes + 1);
    return u"נעול עוד %1 שעות"_s.arg(leftMs / 3600000);
}

std::optional<qint64> failedCountShown(const QJsonObject &lockout)
{
    const QJsonValue count = lockout.value(u"failed_count"_s);
    if (!count.isDouble() && !count.isString())
        return std::nullopt;
    const std::optional<qint64> value = safeInt(count);
    // Zero and negative counts are treated like a missing one, so the caller has a single case for
    // showing nothing.
    if (!value || *value <= 0)
        return std::nullopt;
    return value;
}

} // namespace nuvela::biometric_admin
