/*
 * Reads loosely shaped backend records into display texts and form values, checks what the parent
 * typed, and builds the bodies that go back. Readers choose a field among its alternative names
 * and then bring it to text or to a day through a few shared helpers. A pickup record becomes a
 * form, the form's setters keep its dates in step with its kind, and the check answers with a
 * message or an empty text. Building the outgoing person or child checks nothing, so the form
 * check has to come first. Apart from constant tables built on first use, no state is kept between
 * calls.
 */
#include "services/parent/parent_self_service.h"

#include "utils/iso_date_time.h"
#include "utils/log_categories.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::parent_self_service {

namespace {

// The first of `keys` that is present and not null.
QJsonValue firstPresent(const QJsonObject &record, std::initializer_list<QString> keys)
{
    // The order of the keys is their priority: {"id": null, "auth_id": 7} skips the null and gives
    // 7. An empty text counts as present and ends the search.
    for (const QString &key : keys) {
        const QJsonValue value = record.value(key);
        if (!value.isUndefined() && !value.isNull())
            return value;
    }
    // Undefined is the one marker for "nothing found", also when the keys were there but null, so
    // callers need only isUndefined().
    return QJsonValue(QJsonValue::Undefined);
}

QString textOr(const QJsonValue &value, const QString &fallback)
{
    // The fallback replaces a missing value only; a present empty text stays empty.
    return value.isUndefined() ? fallback : jsonText(value);
}

std::optional<QDate> isoDay(const QJsonValue &value)
{
    const QString text = jsonText(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The first ten characters are tried as a plain day, so "2024-05-03T22:30:00Z" gives 3 May as
    // written, without a shift into the local zone.
    QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    // Other shapes get a second try as a full date-time, with the whole text rather than its first
    // ten characters.
    if (!day.isValid()) {
        if (const std::optional<QDateTime> stamp = parseIsoDateTime(text))
            day = stamp->date();
    }
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

QString jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers go through qint64 because QString::number(double) keeps six significant
        // digits: 123456789 would come out as 1.23457e+08. Below 1e15 the cast is exact. Fractions
        // and larger numbers take the short form, so 12.3456789 gives 12.3457.
        if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number);
    }
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Array:
        // Containers become compact JSON, so a field that holds a list where a text was expected
        // still has something to show.
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

bool isJsonTrue(const QJsonValue &value)
{
    return value.isBool() && value.toBool();
}

// ---- Profile form ----

QString validateRequired(const QString &text, const QString &label)
{
    return text.trimmed().isEmpty() ? u"נא למלא "_s + label : QString();
}

QString validateEmail(const QString &text)
{
    static const QRegularExpression kShape(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || kShape.match(trimmed).hasMatch())
        return {};
    return u"כתובת מייל לא תקינה"_s;
}

QString validatePhone(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return u"נא למלא טלפון"_s;
    qsizetype digits = 0;
    // Only the digits 0 to 9 count; dashes, spaces and a leading plus are passed over.
    // "050-123-456" has nine digits and passes.
    for (const QChar c : trimmed)
        digits += c >= u'0' && c <= u'9';
    return digits < 9 ? u"מספר טלפון קצר מדי"_s : QString();
}

bool phoneChanged(const QString &field, const QString &loaded)
{
    return field.trimmed() != loaded.trimmed();
}

// ---- Pickup people ----

const QStringList &relationships()
{
    // pickupFormFrom looks up a record's relationship in this list. If a wording changes here,
    // records that hold the old one are prefilled as the last entry.
    static const QStringList list{QString::fromUtf16(kDefaultRelationship), u"דוד/דודה"_s, u"שכן/ה"_s, u"אחר"_s};
    return list;
}

const QList<PickupKind> &pickupKinds()
{
    // The values are the exact texts that setKind, pickupFormError and pickupDatesLine compare
    // with; a value changed here alone would slip past their date rules.
    static const QList<PickupKind> kinds{{u"permanent"_s, u"הרשאה קבועה"_s},
                                         {u"temporary"_s, u"הרשאה זמנית (טווח תאריכים)"_s},
                                         {u"one_time"_s, u"איסוף חד-פעמי (תאריך אחד)"_s}};
    return kinds;
}

std::optional<qint64> pickupId(const QJsonObject &record)
{
    const QJsonValue value = firstPresent(record, {u"id"_s, u"auth_id"_s, u"authorization_id"_s});
    if (value.isUndefined())
        return std::nullopt;
    // A whole number is taken directly, since jsonText would write 1e15 and above in exponent
    // form, which toLongLong refuses.
    if (value.isDouble() && value.toDouble() == std::floor(value.toDouble()))
        return qint64(value.toDouble());
    bool ok = false;
    // The text " 42 " gives 42, while "12a", true and the number 1.5 fail to parse and give none.
    const qint64 id = jsonText(value).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

QString pickupName(const QJsonObject &record)
{
    const QString name = jsonText(firstPresent(record, {u"name"_s, u"full_name"_s})).trimmed();
    return name.isEmpty() ? u"ללא שם"_s : name;
}

QString pickupPhone(const QJsonObject &record)
{
    return textOr(firstPresent(record, {u"phone"_s, u"mobile"_s}), u"—"_s);
}

QString pickupIdNumber(const QJsonObject &record)
{
    return textOr(firstPresent(record, {u"id_number"_s, u"personal_id"_s, u"teudat_zehut"_s}), u"—"_s);
}

QString pickupRelationship(const QJsonObject &record)
{
    return textOr(firstPresent(record, {u"relationship"_s, u"relation"_s}), u"—"_s);
}

std::optional<QString> pickupPhoto(const QJsonObject &record)
{
    const QString photo = jsonText(firstPresent(record, {u"photo_url"_s, u"photo"_s, u"image_url"_s}));
    return photo.isEmpty() ? std::nullopt : std::optional<QString>(photo);
}

bool pickupExpiringSoon(const QJsonObject &record)
{
    return isJsonTrue(record.value(u"is_expiring_soon"_s));
}

std::optional<qint64> pickupDaysLeft(const QJsonObject &record)
{
    const QJsonValue days = record.value(u"days_until_expiry"_s);
    // A fraction or a number sent as text gives none, which also keeps the expiry badge away.
    if (!days.isDouble() || days.toDouble() != std::floor(days.toDouble()))
        return std::nullopt;
    return qint64(days.toDouble());
}

std::optional<QString> pickupExpiryBadge(const QJsonObject &record)
{
    const std::optional<qint64> days = pickupDaysLeft(record);
    // Both are needed. The flag is taken from the record and not worked out from the figure, so 3
    // days left without the flag shows no badge.
    if (!pickupExpiringSoon(record) || !days)
        return std::nullopt;
    if (*days == 0)
        return u"פג היום"_s;
    return u"פג בעוד "_s + QString::number(*days) + u" ימים"_s;
}

QString hebrewCardDate(const QString &text)
{
    if (text.isEmpty())
        return {};
    // Wrapped as a JSON value so that cards read dates by the same rules as the form's prefill.
    const std::optional<QDate> day = isoDay(QJsonValue(text));
    if (!day)
        return text;
    // The locale is fixed, so the month name is Hebrew whatever the system language is.
    return QLocale(QLocale::Hebrew).toString(*day, u"d MMMM yyyy"_s);
}

QString pickupDatesLine(const QString &kind, const QString &from, const QString &until)
{
    if (kind == u"temporary") {
        if (!from.isEmpty() && !until.isEmpty())
            return u"תקף: "_s + from + u" — "_s + until;
        // An end alone is enough for a line; a start alone gives none.
        if (!until.isEmpty())
            return u"תקף עד: "_s + until;
        return {};
    }
    if (kind == u"one_time") {
        // The start wins, and the end is the fallback for a record that carries only that one.
        const QString day = from.isEmpty() ? until : from;
        return day.isEmpty() ? QString() : u"תאריך איסוף: "_s + day;
    }
    return {};
}

void PickupForm::setKind(const QString &value)
{
    kind = value;
    // Dates left from an earlier choice must go, because pickupPerson sends whatever dates the
    // form holds without looking at its kind.
    if (kind == u"permanent") {
        from.reset();
        until.reset();
    }
}

void PickupForm::setStart(const QDate &day)
{
    from = day;
    // Keeps the range from turning round: with 10 to 12 May chosen, a new start of 15 May moves
    // the end to 15 May, while 11 May leaves it alone.
    if (until && *until < day)
        until = day;
}

void PickupForm::setEnd(const QDate &day)
{
    until = day;
}

void PickupForm::setOneDay(const QDate &day)
{
    // pickupFormError asks only for the start of a one-time pickup, so the end has to be written
    // together with it for both dates to go out.
    from = day;
    until = day;
}

PickupForm pickupFormFrom(const QJsonObject &record)
{
    PickupForm form;
    form.name = pickupName(record);
    // Read from the record and not through pickupPhone, whose dash for a missing phone would land
    // in the field and be sent back as if typed. The same goes for the ID number below.
    form.phone = jsonText(firstPresent(record, {u"phone"_s, u"mobile"_s}));
    form.idNumber = jsonText(firstPresent(record, {u"id_number"_s, u"personal_id"_s, u"teudat_zehut"_s}));
    form.notes = jsonText(record.value(u"notes"_s));
    const QJsonValue relation = firstPresent(record, {u"relationship"_s, u"relation"_s});
    // A missing relationship leaves the form's default, and one outside the list becomes "other",
    // so the form holds an entry of relationships() either way.
    if (!relation.isUndefined())
        form.relationship = relationships().contains(jsonText(relation)) ? jsonText(relation) : u"אחר"_s;
    const QString kind = jsonText(record.value(u"authorization_type"_s));
    // An unknown or missing kind counts as permanent. It is assigned without setKind and the dates
    // are read afterwards, so they stay as received.
    form.kind = kind == u"temporary" || kind == u"one_time" ? kind : u"permanent"_s;
    form.from = isoDay(record.value(u"valid_from"_s));
    form.until = isoDay(record.value(u"valid_until"_s));
    return form;
}

QString pickupFormError(const PickupForm &form, bool adding)
{
    const QString name = form.name.trimmed();
    const QString phone = form.phone.trimmed();
    // Checks run in order and the first failure gives the message. The ID number is demanded only
    // when adding, so a record that came without one can still be edited.
    if (adding && (name.isEmpty() || phone.isEmpty() || form.idNumber.trimmed().isEmpty()))
        return u"נא למלא שם, טלפון ות״ז"_s;
    if (!adding && (name.isEmpty() || phone.isEmpty()))
        return u"שם וטלפון הם שדות חובה"_s;
    if (form.kind == u"temporary" && (!form.from || !form.until))
        return u"נא לבחור תאריך התחלה ותאריך סיום"_s;
    if (form.kind == u"one_time" && !form.from)
        return u"נא לבחור תאריך לאיסוף"_s;
    return {};
}

PickupPerson pickupPerson(const PickupForm &form, bool adding)
{
    PickupPerson person;
    person.name = form.name.trimmed();
    person.phone = form.phone.trimmed();
    person.idNumber = form.idNumber.trimmed();
    person.relationship = form.relationship;
    person.authorizationType = form.kind;
    // With no dates set, an add gives none for both and an edit gives two empty texts. A set date
    // gives "2024-05-03" in either case.
    const auto day = [adding](const std::optional<QDate> &date) -> std::optional<QString> {
        if (date)
            return date->toString(Qt::ISODate);
        return adding ? std::nullopt : std::optional<QString>(QString());
    };
    person.validFrom = day(form.from);
    person.validUntil = day(form.until);
    const QString notes = form.notes.trimmed();
    // An edit sets the notes even when blank, so notes that the parent emptied still reach the
    // body.
    if (!adding || !notes.isEmpty())
        person.notes = notes;
    return person;
}

// ---- Child form ----

ChildFields childFieldsOf(const Child &child)
{
    const auto either = [](const std::optional<QString> &first, const std::optional<QString> &second) {
        // Present but empty counts as missing, so the second parent's value steps in. Phone and
        // e-mail are chosen separately and may come from different parents.
        if (first && !first->isEmpty())
            return *first;
        return second.value_or(QString());
    };
    ChildFields fields;
    fields.parentPhone = either(child.fatherPhone, child.motherPhone);
    fields.parentEmail = either(child.fatherEmail, child.motherEmail);
    fields.address = child.address.value_or(QString());
    fields.city = child.city.value_or(QString());
    fields.emergencyName = child.emergencyContact.value_or(QString());
    fields.emergencyPhone = child.emergencyPhone.value_or(QString());
    fields.allergies = child.allergies.value_or(QString());
    fields.healthIssues = child.healthIssues.value_or(QString());
    fields.specialNeeds = child.specialNeeds.value_or(QString());
    return fields;
}

QStringList childAllergyCodes(const std::optional<QString> &codesJson)
{
    // Having no codes is normal and returns quietly; an empty text would otherwise fail the parse
    // below and log a warning.
    if (!codesJson || codesJson->trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(codesJson->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcParentHome).noquote()
            << u"[parentEditChild/loadAllergies] jsonDecode allergiesJson failed — list stays empty: "_s
                + error.errorString();
        return {};
    }
    QStringList codes;
    // An object is valid JSON too, but array() is then empty and no code is selected. Repeats are
    // dropped: ["a", "", "a", 5, "b"] gives a, b.
    for (const QJsonValue &entry : doc.array()) {
        if (entry.isString() && !entry.toString().isEmpty() && !codes.contains(entry.toString()))
            codes.append(entry.toString());
    }
    return codes;
}

ParentChildDetails childDetails(const ChildFields &fields, const QStringList &codes)
{
    ParentChildDetails details;
    details.address = trimmedOrNone(fields.address);
    details.city = trimmedOrNone(fields.city);
    details.emergencyContact = trimmedOrNone(fields.emergencyName);
    details.emergencyPhone = trimmedOrNone(fields.emergencyPhone);
    details.parentPhone = trimmedOrNone(fields.parentPhone);
    details.parentEmail = trimmedOrNone(fields.parentEmail);
    details.allergies = trimmedOrNone(fields.allergies);
    // Set without a test for emptiness, so that deselecting the last code also reaches the body.
    details.allergyCodes = codes;
    details.healthIssues = trimmedOrNone(fields.healthIssues);
    details.specialNeeds = trimmedOrNone(fields.specialNeeds);
    return details;
}

QString genderHe(const QString &gender)
{
    // Only the comparison uses the trimmed lower-case form; an unknown word is returned with its
    // own case and spaces.
    const QString lower = gender.trimmed().toLower();
    if (lower == u"male" || lower == u"boy" || lower == u"זכר")
        return u"בן"_s;
    if (lower == u"female" || lower == u"girl" || lower == u"נקבה")
        return u"בת"_s;
    return gender;
}

QString monthlyPaymentText(const std::optional<double> &amount)
{
    // Written as "not greater than 0" so that NaN, which fails every such comparison, is refused
    // along with zero and negative amounts.
    if (!amount || !(*amount > 0))
        return {};
    const bool whole = *amount == std::floor(*amount);
    // The 'f' format keeps exponents out: the default one would show 1200000 as 1.2e+06.
    return u"₪"_s + QString::number(*amount, 'f', whole ? 0 : 2) + u" לחודש"_s;
}

QList<std::pair<QString, QString>> childReadOnlyRows(const Child &child)
{
    // Missing fields enter as empty texts, so the one filter below drops them and the remaining
    // rows keep this order.
    const QList<std::pair<QString, QString>> all{
        {u"שם מלא"_s, child.fullName()},
        {u"תעודת זהות"_s, child.personalId.value_or(QString())},
        {u"תאריך לידה"_s, child.dateOfBirth.value_or(QString())},
        {u"מין"_s, child.gender ? genderHe(*child.gender) : QString()},
        {u"כיתה"_s, child.className.value_or(QString())},
        {u"תשלום חודשי"_s, monthlyPaymentText(child.monthlyPayment)},
    };
    QList<std::pair<QString, QString>> rows;
    for (const auto &[label, value] : all) {
        if (!value.trimmed().isEmpty())
            rows.append({label, value.trimmed()});
    }
    return rows;
}

// ---- Medical clearance ----

bool clearanceRequired(const QJsonObject &status)
{
    return isJsonTrue(status.value(u"requires_medical_clearance"_s));
}

bool documentVerified(const QJsonValue &value)
{
    return isJsonTrue(value) || (value.isDouble() && value.toDouble() == 1.0);
}

QString quarantineLine(const QJsonValue &days)
{
    // Has to come first: jsonText turns null into an empty text, which would leave the sentence
    // without its number.
    if (days.isUndefined() || days.isNull())
        return {};
    if (days.isDouble() && days.toDouble() == 0.0)
        return u"אין ימי הרחקה"_s;
    return u"מינימום "_s + jsonText(days) + u" ימים"_s;
}

QString uploaderRoleLabel(const QString &type)
{
    if (type == u"parent")
        return u"הורה"_s;
    if (type == u"employee")
        return u"עובד/ת"_s;
    if (type == u"manager")
        return u"מנהל/ת"_s;
    if (type == u"owner")
        return u"בעלים"_s;
    return {};
}

QString clearanceDate(const QString &text)
{
    if (text.isEmpty())
        return {};
    const std::optional<QDateTime> stamp = parseIsoDateTime(text);
    // The clock time as written: the value keeps the zone it was read in.
    return stamp ? stamp->toString(u"dd/MM/yyyy HH:mm"_s) : text;
}

QString documentUploadLine(const QJsonObject &document)
{
    const QString name = jsonText(document.value(u"uploaded_by_name"_s));
    const QString when = clearanceDate(jsonText(document.value(u"created_at"_s)));
    // Without a name the role is left out as well, and only the date follows.
    if (name.isEmpty())
        return u"הועלה · "_s + when;
    const QString role = uploaderRoleLabel(jsonText(document.value(u"uploaded_by_type"_s)));
    QString line = u"הועלה ע\"י "_s + name;
    // A known role gives "name (role) · date". An unknown one gives "name · date", so no empty
    // brackets appear.
    line += role.isEmpty() ? u" · "_s : u" ("_s + role + u") · "_s;
    return line + when;
}

QString documentStatusLine(const QJsonObject &document)
{
    // The approval date is read only for a verified document, so a date on an unverified one is
    // not shown.
    if (!documentVerified(document.value(u"is_verified"_s)))
        return u"ממתין לאישור המעון"_s;
    return u"אושר ע\"י המעון · "_s + clearanceDate(jsonText(document.value(u"verified_at"_s)));
}

std::optional<QUrl> openableWebAddress(const QString &text)
{
    // Strict mode makes a malformed address invalid where the tolerant default would try to repair
    // it.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The scheme test keeps out file: and other schemes that lead somewhere other than a web page,
    // and text typed without a scheme. The host test refuses a bare "https:".
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// ---- Display preferences ----

QList<bool> displayPrefsFrom(const QVariant &stored)
{
    // An unset value converts to an empty list, so a first run ends in the all-on default.
    const QStringList items = stored.toStringList();
    QList<bool> flags(kDisplayPrefsCount, true);
    // A short list is dropped whole and not read in part: two stored "0" items still give five
    // flags on. The test also keeps at(i) in range below; items past the fifth are ignored.
    if (items.size() < kDisplayPrefsCount)
        return flags;
    for (int i = 0; i < kDisplayPrefsCount; ++i)
        flags[i] = items.at(i) == u"1";
    return flags;
}

QStringList displayPrefsToStore(const QList<bool> &flags)
{
    QStringList items;
    // Writes as many items as it is given. Fewer than kDisplayPrefsCount would be read back as all
    // on, so the full set must be passed.
    for (const bool on : flags)
        items.append(on ? u"1"_s : u"0"_s);
    return items;
}

} // namespace nuvela::parent_self_service
