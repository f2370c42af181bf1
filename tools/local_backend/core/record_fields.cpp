/*
 * Checks and trims the JSON fields that routes store, and reads a few fields back from stored
 * records. A request body goes through checkedFields, which looks up each field's kind and hands
 * the value to checkedValue. That either returns the value in the form to store or throws the
 * ApiError built by wrongKind. Texts are cut by storedText on the way, and nested objects and
 * lists go through the two withStoredTexts overloads, which call each other down to the last
 * level. The record readers never throw: they fall back to a default, an empty text or an invalid
 * date. Nothing here keeps state between calls.
 */
#include "core/record_fields.h"

#include "core/api_error.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

bool isActiveRecord(const QJsonObject &doc)
{
    const QJsonValue value = doc.value(u"is_active"_s);
    if (value.isBool())
        return value.toBool();
    // The flag is stored as a JSON boolean by some writers and as 0 or 1 by others, such as the
    // tablet's is_active, so both forms are read.
    if (value.isDouble())
        return value.toInt() != 0;
    return true;
}

bool isManagerRecord(const QJsonObject &doc)
{
    const QJsonValue flag = doc.value(u"is_manager"_s);
    // toInt gives 0 for a boolean and toBool gives false for a number, so each half covers one
    // form: true and 1 pass, while 2 or the text "1" do not.
    return flag.toInt() == 1 || flag.toBool();
}

bool isManagerTablet(const QJsonObject &doc)
{
    return doc.value(u"tablet_type"_s).toString() == u"manager";
}

QString birthDateText(const QJsonObject &person)
{
    // A field that is missing, blank or not a text trims to empty, so the next key gets its turn.
    for (const QString &key : {u"date_of_birth"_s, u"birth_date"_s}) {
        const QString text = person.value(key).toString().trimmed();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QDate birthDate(const QJsonObject &person)
{
    // Cutting to ten characters lets a stored time stamp count too: "2021-03-05T08:00:00" reads as
    // 5 March 2021.
    return QDate::fromString(birthDateText(person).left(10), Qt::ISODate);
}

QString digitsOnly(QStringView text)
{
    QString digits;
    for (QChar c : text) {
        // Compared by range because QChar::isDigit would also accept the digits of other scripts.
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits;
}

QString storedText(const QString &text)
{
    return text.left(kMaxStoredText);
}

QJsonObject withStoredTexts(const QJsonObject &object)
{
    QJsonObject out;
    // Names are cut as well as values, so two names that agree in their first 2000 characters end
    // up as one member, holding the later value.
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(storedText(it.key()), withStoredTexts(it.value()));
    return out;
}

QJsonValue withStoredTexts(const QJsonValue &value)
{
    if (value.isString())
        return storedText(value.toString());
    if (value.isObject())
        return withStoredTexts(value.toObject());
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &item : value.toArray())
            out.append(withStoredTexts(item));
        return out;
    }
    // Numbers, booleans and null carry no text and pass unchanged.
    return value;
}

namespace {

// Returns the error rather than throwing it, so each caller's own throw shows where its path ends.
// The field's name goes into both the message and `params`.
ApiError wrongKind(const QString &key, const QString &what)
{
    return ApiError(400, u"rest_invalid_param"_s, u"השדה %1 חייב להיות %2."_s.arg(key, what),
                    {{u"params"_s, QJsonArray{key}}});
}

bool isWholePositive(double number)
{
    // Below 9.0e15 a double still holds each whole number exactly (the limit is 2^53, about
    // 9.007e15), so the cast to qint64 in checkedValue loses nothing. 12.5 fails the floor test,
    // and NaN and infinity fail isfinite.
    return std::isfinite(number) && number > 0 && number == std::floor(number) && number < 9.0e15;
}

QJsonValue checkedValue(const QString &key, const QJsonValue &value, std::optional<FieldKind> kind)
{
    // A field without a declared kind may hold a single plain value only, so a route that takes a
    // list or an object must name it in its kinds.
    if (!kind) {
        if (value.isString())
            return storedText(value.toString());
        if (value.isDouble() || value.isBool() || value.isNull())
            return value;
        throw wrongKind(key, u"טקסט, מספר או ערך כן/לא"_s);
    }
    switch (*kind) {
    case FieldKind::Text:
        if (value.isString())
            return storedText(value.toString());
        if (value.isNull())
            return value;
        throw wrongKind(key, u"טקסט"_s);
    case FieldKind::Number: {
        if (value.isDouble() || value.isNull())
            return value;
        // A text of a number (with a decimal point or comma) is kept as sent.
        bool ok = false;
        const QString text = value.toString().trimmed();
        const double number = QString(text).replace(u',', u'.').toDouble(&ok);
        if (value.isString() && (text.isEmpty() || (ok && std::isfinite(number))))
            return text;
        throw wrongKind(key, u"מספר"_s);
    }
    case FieldKind::Id: {
        // Every way of saying "none" becomes null, so later code has one case to test: after this,
        // a number in the field means a real choice.
        if (value.isNull() || (value.isDouble() && value.toDouble() == 0)
            || (value.isString() && (value.toString().trimmed().isEmpty() || value.toString().trimmed() == u"0")))
            return QJsonValue::Null;
        bool ok = true;
        const double number = value.isDouble() ? value.toDouble() : value.toString().trimmed().toDouble(&ok);
        // " 42 " is stored as the number 42. `ok` starts true because a JSON number skips the
        // parsing that would set it.
        if ((value.isDouble() || value.isString()) && ok && isWholePositive(number))
            return qint64(number);
        throw wrongKind(key, u"מזהה"_s);
    }
    case FieldKind::Flag:
        if (value.isBool() || (value.isDouble() && (value.toDouble() == 0 || value.toDouble() == 1)))
            return value;
        // The texts become the numbers 0 and 1, while a boolean stays a boolean, so readers of a
        // stored flag must accept both forms.
        if (value.isString() && (value.toString() == u"0" || value.toString() == u"1"))
            return value.toString().toInt();
        throw wrongKind(key, u"ערך כן/לא"_s);
    case FieldKind::IdList: {
        const QJsonArray list = value.toArray();
        // toArray gives an empty list for any other kind of value, so isArray has to be asked as
        // well. An empty list passes; a text such as "5" inside the list does not.
        if (!value.isArray() || std::any_of(list.begin(), list.end(), [](const QJsonValue &item) {
                return !item.isDouble() || !isWholePositive(item.toDouble());
            }))
            throw wrongKind(key, u"רשימת מזהים"_s);
        return value;
    }
    case FieldKind::Object:
        if (value.isObject() || value.isNull())
            return withStoredTexts(value);
        throw wrongKind(key, u"אובייקט"_s);
    case FieldKind::ObjectList: {
        const QJsonArray list = value.toArray();
        if (!value.isArray()
            || std::any_of(list.begin(), list.end(), [](const QJsonValue &item) { return !item.isObject(); }))
            throw wrongKind(key, u"רשימת אובייקטים"_s);
        return withStoredTexts(value);
    }
    }
    return value;
}

} // namespace

QJsonObject checkedFields(const QJsonObject &body, const FieldKinds &kinds)
{
    QJsonObject out;
    for (auto it = body.begin(); it != body.end(); ++it) {
        // The kind is looked up by the name as sent, and only the stored name is cut. Fields the
        // body lacks are not reported, so a required field has to be checked by the route itself.
        const auto kind = kinds.constFind(it.key());
        out.insert(storedText(it.key()),
                   checkedValue(it.key(), it.value(),
                                kind == kinds.constEnd() ? std::nullopt : std::optional<FieldKind>(*kind)));
    }
    return out;
}

QString storedTextField(const QJsonObject &body, const QString &key, const QString &fallback)
{
    const QJsonValue value = body.value(key);
    // Only a missing or null field gives the fallback, which is returned as it is. A blank text
    // counts as given and comes back empty.
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        throw wrongKind(key, u"טקסט"_s);
    // Trimmed before the cut, so leading spaces do not use up the 2000 characters.
    return storedText(value.toString().trimmed());
}

} // namespace nuvela::backend
