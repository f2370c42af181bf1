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

// Free text the backend stores holds at most this many characters; a
// longer one is refused, never cut, so that what a person saw saved is
// what is kept.
inline constexpr qsizetype kMaxStoredText = 2000;
// The text as it is stored; above kMaxStoredText characters refused with
// 400 `text_too_long` (a Hebrew message with the length, `data`:
// `max_length`, `length` and `params` naming `key` when given).
QString storedText(const QString &text, const QString &key = {});
// The same for a text of a shorter bound (a title, a label).
QString textWithin(const QString &text, qsizetype most, const QString &key = {});
// The value with every text in it (values and member names, at any depth)
// held to kMaxStoredText characters the same way.
QJsonValue withStoredTexts(const QJsonValue &value, const QString &key = {});
QJsonObject withStoredTexts(const QJsonObject &object, const QString &key = {});

// The largest sum of money any route stores (in shekels).
inline constexpr double kMaxAmount = 10'000'000;
// The largest size of any other number a record stores.
inline constexpr double kMaxStoredNumber = 1e12;

// What a stored field holds.
enum class FieldKind {
    Text, // a text (at most kMaxStoredText), or null
    Number, // a number or a text of one (kept as sent; a decimal comma too) within ±kMaxStoredNumber, "", or null
    Amount, // a sum of money: a number or a text of one (kept as sent) from 0 to kMaxAmount, "", or null
    Id, // a positive whole number or a text of one; null, 0 or "" for none (stored as null)
    Flag, // true, false, 0 or 1 (or the texts "0" and "1")
    IdList, // a list of positive whole numbers
    TextList, // a list of texts
    Object, // an object (its texts held at any depth)
    ObjectList, // a list of objects (their texts held at any depth)
};
using FieldKinds = QHash<QString, FieldKind>;

// Which fields a body may carry besides those named in the kinds.
enum class OtherFields {
    Plain, // any other field a text, a number, a flag or null
    Refused, // no other field: one is refused with 400 `unknown_field`
};

// The fields of a body as a route stores them: a field named in `kinds`
// must be of its kind, and the others as `others` says; a field of another
// kind (an object where a text belongs, a list, an amount out of bounds, …)
// is refused with 400 `rest_invalid_param` and a Hebrew message naming it.
QJsonObject checkedFields(const QJsonObject &body, const FieldKinds &kinds = {},
                          OtherFields others = OtherFields::Plain);
// The body's `key` checked as `kind` (as checkedFields does).
QJsonValue checkedField(const QString &key, const QJsonValue &value, FieldKind kind);
// The body's `key` as a stored text: absent or null gives `fallback`; a
// text is trimmed and held to kMaxStoredText; anything else is refused with
// 400 `rest_invalid_param`.
QString storedTextField(const QJsonObject &body, const QString &key, const QString &fallback = {});

} // namespace nuvela::backend
