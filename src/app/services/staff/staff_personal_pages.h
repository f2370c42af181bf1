#pragma once

// What the staff member's personal pages derive from the backend's replies
// and from what the staff member typed, without any screen: the profile
// form and its read-only employment details, the body of a profile save and
// the answer after a photo upload; the upload time of a medical document;
// the weeks of the weekend rota, their dates and the state chips of a turn;
// the daycare page's texts; and which addresses may open as web links.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace nuvela::staff_personal {

// ---- Profile ----

// The five fields the staff member may change.
struct ProfileFields {
    QString email;
    QString phone;
    QString phoneSecondary;
    QString address;
    QString city;
};

// The employment details shown read-only, each empty when unknown.
struct ProfileDetails {
    QString fullName;
    QString personalId;
    QString position;
    QString startDate;
    QString employmentType;
    QString salary;

    // The label and value of each detail that is not blank, in the order
    // "שם מלא", "תעודת זהות", "תפקיד", "תאריך תחילת עבודה", "סוג העסקה", "שכר".
    QList<std::pair<QString, QString>> rows() const;
};

struct ProfileForm {
    ProfileFields fields;
    ProfileDetails details;
};

// The form filled from `personal_info`; none when that is not an object
// (the form then keeps what it had).
std::optional<ProfileForm> profileFromPersonalInfo(const QJsonValue &personalInfo);

// "full_time" "משרה מלאה", "part_time" "משרה חלקית", "hourly" "שעתי";
// any other text as it came.
QString employmentTypeHe(const QString &type);

// "₪" and the amount (no decimals when whole, else two), followed by
// " לחודש" for "monthly" and " לשעה" for "hourly"; empty for an amount that
// is absent, not a number, or 0 or less.
QString formatSalary(const QJsonValue &salaryType, const QJsonValue &salaryAmount);

// What a save sends: each field trimmed, an empty one left out.
struct ProfileUpdate {
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> phoneSecondary;
    std::optional<QString> address;
    std::optional<QString> city;
};
ProfileUpdate profileUpdate(const ProfileFields &fields);

// What the profile page answers after an uploaded photo: a map whose only
// key `profile_photo_url` holds the reply's address when that is a
// non-empty text, else true.
QVariant photoUploadAnswer(const QJsonObject &reply);

// ---- Medical documents ----

// An ISO 8601 date-time (a blank may stand for the "T") as "dd/MM HH:mm",
// without any time-zone conversion; empty stays empty, text that cannot be
// read is shown as it came.
QString uploadTime(const QString &text);

// The document's `document_id` (a number or numeric text), or none.
std::optional<qint64> documentId(const QJsonObject &document);

// ---- Weekend rota ----

// The objects of the reply's `schedule` list, in order; nothing when it is
// not a list.
QList<QJsonObject> rotaWeeks(const QJsonObject &reply);

// A week entry's value as text, trimmed; empty when absent.
QString rotaText(const QJsonObject &week, const QString &key);

// "dddd · d/M/yyyy" in Hebrew ("יום שישי · 14/3/2025"); empty stays empty;
// text that is not a date is shown as it came.
QString rotaDate(const QString &text);

// The chip of a turn's state; none for "scheduled" and for empty text.
struct TurnChip {
    QString text;
    QString colorToken; // the name of its theme colour
};
std::optional<TurnChip> turnChip(const QString &status);

// Whether a child's photo address is loaded (not empty and beginning with
// "http"); otherwise the tile shows the person icon.
bool loadsRotaPhoto(const QString &url);

// ---- Daycare information ----

// The value under `key` as text, trimmed; empty for an absent key, value or
// object.
QString infoText(const std::optional<QJsonObject> &object, const QString &key);

// A class entry's name; "—" when it has none or is not an object.
QString className(const QJsonValue &entry);

// ---- Links ----

// The address as a web link that may be opened: http or https with a host;
// none for anything else (no scheme, another scheme, unreadable).
std::optional<QUrl> webLink(const QString &text);

// Opens the address outside the program when it is a web link: otherwise
// the snack bar "קישור לא תקין", and "לא ניתן לפתוח את הקישור" when the
// system cannot open it. True when it was opened.
bool openWebLink(const QString &text);

} // namespace nuvela::staff_personal
