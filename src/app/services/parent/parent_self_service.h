#pragma once

// The rules behind the parent's self-service pages: the checks of the
// profile form, the readers and forms of the pickup people, the child form's
// prefill and body, the medical clearance's readers and the display
// preferences as stored. Backend objects without a record of their own are
// read here as they came: only the JSON value true counts as true, and
// other values are shown as their text.

#include "models/child.h"
#include "services/api/parent_services_endpoints.h"
#include "utils/labels/allergy_catalogue.h"

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace nuvela::parent_self_service {

// The text form of a value: a text as it is, a whole number without
// decimals, true/false as words; null and absent give the empty text.
QString jsonText(const QJsonValue &value);
// Whether the value is the JSON value true (1 and "true" are not).
bool isJsonTrue(const QJsonValue &value);

// ---- Profile form ----

// "נא למלא " and the label when the text is blank; empty when it passes.
QString validateRequired(const QString &text, const QString &label);
// Blank passes; otherwise some text, "@", some text, a dot, some text.
QString validateEmail(const QString &text);
// "נא למלא טלפון" when blank, "מספר טלפון קצר מדי" below nine digits.
QString validatePhone(const QString &text);
// The phone field differs from the loaded phone, both trimmed.
bool phoneChanged(const QString &field, const QString &loaded);

// ---- Pickup people ----

inline constexpr char16_t kDefaultRelationship[] = u"סב/סבתא";
// "סב/סבתא", "דוד/דודה", "שכן/ה", "אחר": sent as written.
const QStringList &relationships();
struct PickupKind {
    QString value;
    QString label;
};
// permanent, temporary, one_time with their labels.
const QList<PickupKind> &pickupKinds();

// "id", else "auth_id", else "authorization_id": a number as it is, other
// values parsed from their text; none when missing or unreadable.
std::optional<qint64> pickupId(const QJsonObject &record);
QString pickupName(const QJsonObject &record); // "ללא שם" when blank
QString pickupPhone(const QJsonObject &record); // "—" when missing
QString pickupIdNumber(const QJsonObject &record); // "—" when missing
QString pickupRelationship(const QJsonObject &record); // "—" when missing
std::optional<QString> pickupPhoto(const QJsonObject &record);
bool pickupExpiringSoon(const QJsonObject &record);
// Only an integer counts.
std::optional<qint64> pickupDaysLeft(const QJsonObject &record);
// "פג היום" or "פג בעוד N ימים" while expiring soon with a days figure.
std::optional<QString> pickupExpiryBadge(const QJsonObject &record);
// A stored date as "d MMMM y" in Hebrew; unreadable text as received.
QString hebrewCardDate(const QString &text);
// The card's dates line for the kind ("" when none), dates already formatted.
QString pickupDatesLine(const QString &kind, const QString &from, const QString &until);

// One opening of the add or edit form.
struct PickupForm {
    QString name;
    QString phone;
    QString idNumber;
    QString notes;
    QString relationship = QString::fromUtf16(kDefaultRelationship);
    QString kind = QStringLiteral("permanent");
    std::optional<QDate> from;
    std::optional<QDate> until;

    // Permanent clears both dates; the other kinds keep them.
    void setKind(const QString &value);
    // A start after the end moves the end to it.
    void setStart(const QDate &day);
    void setEnd(const QDate &day);
    // One day: both dates.
    void setOneDay(const QDate &day);
};
// The edit form's prefill from a record as received.
PickupForm pickupFormFrom(const QJsonObject &record);
// The message that refuses the form, or empty when it may be sent.
QString pickupFormError(const PickupForm &form, bool adding);
// What goes out: an add leaves unset dates and empty notes out, an edit
// sends them as empty texts.
PickupPerson pickupPerson(const PickupForm &form, bool adding);

// ---- Child form ----

// The child's editable texts, in the order of the page.
struct ChildFields {
    QString parentPhone;
    QString parentEmail;
    QString address;
    QString city;
    QString emergencyName;
    QString emergencyPhone;
    QString allergies;
    QString healthIssues;
    QString specialNeeds;
};
// Prefilled from the record: the first parent's phone and e-mail, else the
// second parent's.
ChildFields childFieldsOf(const Child &child);
// The selected codes from the record's codes: the entries of a JSON array
// that are non-empty texts, in order (a list value or its JSON text).
QStringList childAllergyCodes(const std::optional<QString> &codesJson);
// The body: every text trimmed and left out when empty; the codes always.
ParentChildDetails childDetails(const ChildFields &fields, const QStringList &codes);
// "בן", "בת", or the stored gender as it is.
QString genderHe(const QString &gender);
// "₪1200 לחודש", "₪1200.50 לחודש"; empty for none or 0.
QString monthlyPaymentText(const std::optional<double> &amount);
// The read-only rows with a value, in order.
QList<std::pair<QString, QString>> childReadOnlyRows(const Child &child);
inline constexpr const char16_t *kNoKnownAllergies = kNoKnownAllergiesSentence;

// ---- Medical clearance ----

bool clearanceRequired(const QJsonObject &status);
// The number 1 or true.
bool documentVerified(const QJsonValue &value);
// "אין ימי הרחקה", "מינימום N ימים", or empty when there is no figure.
QString quarantineLine(const QJsonValue &days);
// "הורה", "עובד/ת", "מנהל/ת", "בעלים", or empty.
QString uploaderRoleLabel(const QString &type);
// An ISO date-time as "dd/MM/yyyy HH:mm" of its clock time; other text as it is.
QString clearanceDate(const QString &text);
// The two lines under a document's title.
QString documentUploadLine(const QJsonObject &document);
QString documentStatusLine(const QJsonObject &document);
// An address that may be opened: http or https with a host; none otherwise.
std::optional<QUrl> openableWebAddress(const QString &text);

// ---- Display preferences ----

inline constexpr char16_t kDisplayPrefsKey[] = u"nuvela_parent_display_prefs";
inline constexpr int kDisplayPrefsCount = 5;
// Five flags from the stored list: item i is on exactly when it is "1"; a
// missing list or one shorter than five leaves all on.
QList<bool> displayPrefsFrom(const QVariant &stored);
QStringList displayPrefsToStore(const QList<bool> &flags);

} // namespace nuvela::parent_self_service
