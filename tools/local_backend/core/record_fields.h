#pragma once

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>

namespace nuvela::backend {

// Whether a stored person or tablet is active: `is_active` false or 0 says
// no, anything else (or nothing) yes.
bool isActiveRecord(const QJsonObject &doc);

// Whether a staff member's record carries the manager flag (`is_manager`
// true or 1).
bool isManagerRecord(const QJsonObject &doc);

// Whether a stored kiosk tablet is of the manager type.
bool isManagerTablet(const QJsonObject &doc);

// A person's birth date as stored: a form and an import keep it under
// `date_of_birth`, the seed under `birth_date`; the first that is set.
QString birthDateText(const QJsonObject &person);
// That date (its first ten characters read as YYYY-MM-DD); invalid when none.
QDate birthDate(const QJsonObject &person);

// The digits 0 to 9 of a text, in order.
QString digitsOnly(QStringView text);

// Free text the backend stores is kept to this many characters.
inline constexpr qsizetype kMaxStoredText = 2000;
// The text cut to kMaxStoredText characters.
QString storedText(const QString &text);
// The value with every text in it (values and member names, at any depth)
// cut to kMaxStoredText characters.
QJsonValue withStoredTexts(const QJsonValue &value);
QJsonObject withStoredTexts(const QJsonObject &object);

// What a stored field holds.
enum class FieldKind {
    Text, // a text (cut to kMaxStoredText), or null
    Number, // a number, a text of one (kept as sent; a decimal comma too) or "", or null
    Id, // a positive whole number or a text of one; null, 0 or "" for none (stored as null)
    Flag, // true, false, 0 or 1 (or the texts "0" and "1")
    IdList, // a list of positive whole numbers
    Object, // an object (its texts cut at any depth)
    ObjectList, // a list of objects (their texts cut at any depth)
};
using FieldKinds = QHash<QString, FieldKind>;

// The fields of a body as a route stores them: a field named in `kinds`
// must be of its kind, any other a text, a number, a flag or null; a field
// of another kind (an object where a text belongs, a list, …) is refused
// with 400 `rest_invalid_param` and a Hebrew message naming it.
QJsonObject checkedFields(const QJsonObject &body, const FieldKinds &kinds = {});
// The body's `key` as a stored text: absent or null gives `fallback`; a
// text is trimmed and cut to kMaxStoredText; anything else is refused with
// 400 `rest_invalid_param`.
QString storedTextField(const QJsonObject &body, const QString &key, const QString &fallback = {});

} // namespace nuvela::backend
