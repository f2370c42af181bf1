/*
 * Shapes a staff member's personal data for display and for sending back: the profile, uploaded
 * documents, the weekly rota and web links. The profile makes a round trip, read from the reply
 * into editable fields and fixed details, then reduced to an update that holds just the filled
 * fields. Most formatters fall back to the text they were given when they cannot read it, so odd
 * backend values stay visible. Only the link opener acts on the outside, through the URL launcher
 * and the snack bar; the rest computes a result from its arguments.
 */
#include "services/staff/staff_personal_pages.h"

#include "services/platform/url_launcher.h"
#include "services/shell/ui_bridge.h"
#include "utils/json_readers.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QVariantMap>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::staff_personal {

namespace {

QString textOf(const QJsonObject &object, const QString &key)
{
    return safeString(object.value(key)).value_or(QString());
}

QString trimmedOf(const QJsonObject &object, const QString &key)
{
    return textOf(object, key).trimmed();
}

// A blank input leaves the slot unset instead of storing an empty text, so an update cannot tell a
// field the member cleared from one never filled.
void keepIfGiven(std::optional<QString> &slot, const QString &value)
{
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty())
        slot = trimmed;
}

} // namespace

QList<std::pair<QString, QString>> ProfileDetails::rows() const
{
    // The array order is the display order. Blank details are dropped below, so the number of rows
    // varies.
    const std::pair<QString, QString> all[] = {
        {u"שם מלא"_s, fullName},          {u"תעודת זהות"_s, personalId},
        {u"תפקיד"_s, position},           {u"תאריך תחילת עבודה"_s, startDate},
        {u"סוג העסקה"_s, employmentType}, {u"שכר"_s, salary},
    };
    QList<std::pair<QString, QString>> out;
    for (const auto &[label, value] : all) {
        if (!value.trimmed().isEmpty())
            out.append({label, value.trimmed()});
    }
    return out;
}

std::optional<ProfileForm> profileFromPersonalInfo(const QJsonValue &personalInfo)
{
    // None means there was no personal info at all; an empty object still gives a form, with blank
    // fields.
    if (!personalInfo.isObject())
        return std::nullopt;
    const QJsonObject info = personalInfo.toObject();
    ProfileForm form;
    // The editable fields keep their spaces as sent and are trimmed only in profileUpdate, whereas
    // the read-only details are trimmed here.
    form.fields.email = textOf(info, u"email"_s);
    form.fields.phone = textOf(info, u"phone"_s);
    form.fields.phoneSecondary = textOf(info, u"phone_secondary"_s);
    form.fields.address = textOf(info, u"address"_s);
    form.fields.city = textOf(info, u"city"_s);
    // The trim also removes the joining space when the first or last name is absent.
    form.details.fullName = QString(textOf(info, u"first_name"_s) + u' ' + textOf(info, u"last_name"_s)).trimmed();
    form.details.personalId = trimmedOf(info, u"personal_id"_s);
    form.details.position = trimmedOf(info, u"position"_s);
    form.details.startDate = trimmedOf(info, u"start_date"_s);
    form.details.employmentType = employmentTypeHe(textOf(info, u"employment_type"_s));
    form.details.salary = formatSalary(info.value(u"salary_type"_s), info.value(u"salary_amount"_s));
    return form;
}

QString employmentTypeHe(const QString &type)
{
    if (type == u"full_time"_s)
        return u"משרה מלאה"_s;
    if (type == u"part_time"_s)
        return u"משרה חלקית"_s;
    if (type == u"hourly"_s)
        return u"שעתי"_s;
    // An unknown type is shown as sent, and an empty one stays empty, so rows() leaves it out.
    return type;
}

// Gives an empty text, and so no salary row, for anything but a positive amount. 5200 with
// "monthly" reads "₪5200 לחודש" and 45.5 with "hourly" reads "₪45.50 לשעה"; another type shows the
// amount alone.
QString formatSalary(const QJsonValue &salaryType, const QJsonValue &salaryAmount)
{
    double amount = 0;
    if (salaryAmount.isDouble()) {
        amount = salaryAmount.toDouble();
    } else {
        bool ok = false;
        // Amounts sent as text are accepted when they are plain numbers; "5,200" fails because the
        // conversion takes no group separators.
        amount = safeString(salaryAmount).value_or(QString()).trimmed().toDouble(&ok);
        if (!ok)
            return {};
    }
    // The text conversion accepts "inf" and "nan", so a successful parse alone does not make an
    // amount showable.
    if (!std::isfinite(amount) || amount <= 0)
        return {};
    const QString number =
        amount == std::floor(amount) ? QString::number(amount, 'f', 0) : QString::number(amount, 'f', 2);
    const QString type = safeString(salaryType).value_or(QString());
    QString text = u"₪"_s + number;
    if (type == u"monthly"_s)
        text += u" לחודש"_s;
    else if (type == u"hourly"_s)
        text += u" לשעה"_s;
    return text;
}

ProfileUpdate profileUpdate(const ProfileFields &fields)
{
    ProfileUpdate update;
    keepIfGiven(update.email, fields.email);
    keepIfGiven(update.phone, fields.phone);
    keepIfGiven(update.phoneSecondary, fields.phoneSecondary);
    keepIfGiven(update.address, fields.address);
    keepIfGiven(update.city, fields.city);
    return update;
}

// The answer has two shapes: a map with the new address when the reply carries one, else plain
// true. A caller must test for the map before reading the key.
QVariant photoUploadAnswer(const QJsonObject &reply)
{
    const QJsonValue url = reply.value(u"profile_photo_url"_s);
    if (url.isString() && !url.toString().isEmpty())
        return QVariantMap{{u"profile_photo_url"_s, url.toString()}};
    return true;
}

// "2025-03-14T09:05:30Z" becomes "14/03/2025 09:05". Text that does not match, or matches but
// names no real date or time, comes back unchanged.
QString uploadTime(const QString &text)
{
    if (text.isEmpty())
        return {};
    // The wall-clock digits as sent: any zone or fraction after the minutes is not converted.
    static const QRegularExpression kDateTime(
        u"^\\s*(\\d{4})-(\\d{2})-(\\d{2})[T ](\\d{2}):(\\d{2})(:\\d{2}(\\.\\d+)?)?"
        u"(Z|[+-]\\d{2}(:?\\d{2})?)?\\s*$"_s);
    const QRegularExpressionMatch match = kDateTime.match(text);
    if (!match.hasMatch())
        return text;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const int hour = match.captured(4).toInt();
    const int minute = match.captured(5).toInt();
    // The pattern checks only digit counts, so "2025-02-30 10:00" gets this far and is stopped by
    // the date test.
    if (!date.isValid() || hour > 23 || minute > 59)
        return text;
    // The captured texts are used rather than the parsed numbers, which keeps the leading zeros.
    return u"%1/%2 %3:%4"_s.arg(match.captured(3), match.captured(2), match.captured(4), match.captured(5));
}

std::optional<qint64> documentId(const QJsonObject &document)
{
    return safeInt(document.value(u"document_id"_s));
}

QList<QJsonObject> rotaWeeks(const QJsonObject &reply)
{
    return safeObjectList(reply.value(u"schedule"_s));
}

QString rotaText(const QJsonObject &week, const QString &key)
{
    return trimmedOf(week, key);
}

QString rotaDate(const QString &text)
{
    if (text.isEmpty())
        return {};
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid()) {
        // A date-time reads as its day.
        const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
        date = moment.isValid() ? moment.date() : QDate();
    }
    // Unreadable text is shown as sent rather than hidden.
    if (!date.isValid())
        return text;
    // The locale is fixed, so the weekday is Hebrew whatever the system language.
    const QLocale hebrew(QLocale::Hebrew, QLocale::Israel);
    const QString weekday = hebrew.dayName(date.dayOfWeek(), QLocale::LongFormat);
    // Built from numbers, so there are no leading zeros: 5 March 2025 reads "5/3/2025", unlike the
    // padded form of uploadTime.
    const QString digits = u"%1/%2/%3"_s.arg(date.day()).arg(date.month()).arg(date.year());
    return weekday.isEmpty() ? digits : weekday + u" · "_s + digits;
}

std::optional<TurnChip> turnChip(const QString &status)
{
    // An ordinary turn carries no chip; only a status that departs from the plan is marked.
    if (status.isEmpty() || status == u"scheduled"_s)
        return std::nullopt;
    if (status == u"completed"_s)
        return TurnChip{u"בוצע"_s, u"turnCompleted"_s};
    if (status == u"absent_swapped"_s)
        return TurnChip{u"הוחלף"_s, u"declinedOrange"_s};
    if (status == u"manual"_s)
        return TurnChip{u"ידני"_s, u"turnManual"_s};
    // An unknown status becomes its own label, so a new backend value still shows.
    return TurnChip{status, u"turnOther"_s};
}

bool loadsRotaPhoto(const QString &url)
{
    // The prefix also covers https. The comparison is case-sensitive, and a relative path is
    // refused.
    return !url.isEmpty() && url.startsWith(u"http"_s);
}

QString infoText(const std::optional<QJsonObject> &object, const QString &key)
{
    return object ? trimmedOf(*object, key) : QString();
}

QString className(const QJsonValue &entry)
{
    const QString name = entry.isObject() ? trimmedOf(entry.toObject(), u"name"_s) : QString();
    // An entry that is not a map and one with a blank name both give the dash.
    return name.isEmpty() ? u"—"_s : name;
}

std::optional<QUrl> webLink(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // The host test turns away "example.com" without a scheme, which parses as a mere path, and
    // forms such as "mailto:" that have no host.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http"_s && scheme != u"https"_s)
        return std::nullopt;
    return url;
}

// True means the launcher reported success. Each failure has already shown its own message, so a
// caller need not add another.
bool openWebLink(const QString &text)
{
    const std::optional<QUrl> url = webLink(text);
    if (!url) {
        UiBridge::snack(u"קישור לא תקין"_s, SnackKind::failure);
        return false;
    }
    // The address is handed to open only after canOpen accepts it; a refusal by either one leads
    // to the same message.
    if (UrlLauncher::instance().canOpen(*url) && UrlLauncher::instance().open(*url))
        return true;
    UiBridge::snack(u"לא ניתן לפתוח את הקישור"_s, SnackKind::failure);
    return false;
}

} // namespace nuvela::staff_personal
