#include "core/store/record_fields.h"

#include "core/api_error.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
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
    if (value.isDouble())
        return value.toInt() != 0;
    return true;
}

bool isManagerRecord(const QJsonObject &doc)
{
    const QJsonValue flag = doc.value(u"is_manager"_s);
    return flag.toInt() == 1 || flag.toBool();
}

bool isManagerTablet(const QJsonObject &doc)
{
    return doc.value(u"tablet_type"_s).toString() == u"manager";
}

QString birthDateText(const QJsonObject &person)
{
    for (const QString &key : {u"date_of_birth"_s, u"birth_date"_s}) {
        const QString text = person.value(key).toString().trimmed();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QDate birthDate(const QJsonObject &person)
{
    return QDate::fromString(birthDateText(person).left(10), Qt::ISODate);
}

QString digitsOnly(QStringView text)
{
    QString digits;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits;
}

QString textWithin(const QString &text, qsizetype most, const QString &key)
{
    if (text.size() <= most)
        return text;
    QJsonObject data{{u"max_length"_s, most}, {u"length"_s, text.size()}};
    if (!key.isEmpty())
        data.insert(u"params"_s, QJsonArray{key});
    throw ApiError(400, u"text_too_long"_s,
                   u"הטקסט ארוך מדי (%1 תווים). אפשר לשמור עד %2 תווים."_s.arg(text.size()).arg(most), data);
}

QString storedText(const QString &text, const QString &key)
{
    return textWithin(text, kMaxStoredText, key);
}

namespace {

// Whether the text, read where it stands in its object or array, is
// surely within kMaxStoredText, learnt without a copy of it where that
// can be: QCborValue::compare orders texts by their length first, and
// only then by their characters. A text read from JSON is kept as ASCII
// or UTF-8 (bytes, never fewer than its UTF-16 units), one made here of
// other characters than ASCII as UTF-16. Two texts kept alike are ordered
// in place; otherwise the one not kept as UTF-16 is converted to it
// first. So a text is ordered with a short bound of ASCII (in place for
// the short texts of JSON and of names, the bound converted, a small
// copy, for one of UTF-16) and then, when longer, with the whole bound
// in UTF-16 (in place for a text of UTF-16; a text of JSON converted, no
// dearer than the copy that would measure it). Each bound is of its
// kind's last character, so that a text as long is ordered at or before
// it.
template <typename Text>
bool surelyStored(const Text &text)
{
    static const QCborValue kShortAscii(QString(64, QChar(0x7f)));
    static const QCborValue kUtf16Bound(QString(kMaxStoredText, QChar(0xffff)));
    return text.compare(kShortAscii) <= 0 || text.compare(kUtf16Bound) <= 0;
}

// Refuses the value as storedText does its first text (in the order of
// its members and items, a name before its value) that is too long. A
// stored text is the text itself, so a value that passes is stored as
// it stands, without being made again. Members and items are read where
// they stand in their object or array (as CBOR, which a JSON value is
// kept as), and only a text that may be too long is copied (to be
// measured).
void checkStoredTexts(const QCborMap &object, const QString &key);
void checkStoredTexts(const QCborArray &items, const QString &key);

template <typename Value>
void checkStoredTextsOf(const Value &value, const QString &key)
{
    switch (value.type()) {
    case QCborValue::String:
        if (!surelyStored(value))
            (void)storedText(value.toString(), key);
        break;
    case QCborValue::Map:
        checkStoredTexts(value.toMap(), key);
        break;
    case QCborValue::Array:
        checkStoredTexts(value.toArray(), key);
        break;
    default:
        break;
    }
}

void checkStoredTexts(const QCborArray &items, const QString &key)
{
    for (auto it = items.constBegin(); it != items.constEnd(); ++it)
        checkStoredTextsOf(*it, key);
}

void checkStoredTexts(const QCborMap &object, const QString &key)
{
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        checkStoredTextsOf(it.key(), key);
        checkStoredTextsOf(it.value(), key);
    }
}

} // namespace

QJsonObject withStoredTexts(const QJsonObject &object, const QString &key)
{
    checkStoredTexts(QCborMap::fromJsonObject(object), key);
    return object;
}

QJsonValue withStoredTexts(const QJsonValue &value, const QString &key)
{
    switch (value.type()) {
    case QJsonValue::String:
        (void)storedText(value.toString(), key);
        break;
    case QJsonValue::Object:
        checkStoredTexts(QCborMap::fromJsonObject(value.toObject()), key);
        break;
    case QJsonValue::Array:
        checkStoredTexts(QCborArray::fromJsonArray(value.toArray()), key);
        break;
    default:
        break;
    }
    return value;
}

namespace {

ApiError wrongKind(const QString &key, const QString &what)
{
    return ApiError(400, u"rest_invalid_param"_s, u"השדה %1 חייב להיות %2."_s.arg(key, what),
                    {{u"params"_s, QJsonArray{key}}});
}

bool isWholePositive(double number)
{
    return std::isfinite(number) && number > 0 && number == std::floor(number) && number < 9.0e15;
}

// The number a value stands for: a JSON number, or a text of one (with a
// decimal point or comma); none for anything else or a text of none.
std::optional<double> numberOf(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (!value.isString())
        return std::nullopt;
    bool ok = false;
    const double number = value.toString().trimmed().replace(u',', u'.').toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// A number, or a text of one kept as sent, within [low, high]; "" and null
// are kept as none.
QJsonValue boundedNumber(const QString &key, const QJsonValue &value, double low, double high, const QString &refusal)
{
    if (value.isNull() || (value.isString() && value.toString().trimmed().isEmpty()))
        return value.isNull() ? value : QJsonValue(QString());
    const std::optional<double> number = numberOf(value);
    if (!number || !std::isfinite(*number))
        throw wrongKind(key, u"מספר"_s);
    if (*number < low || *number > high)
        throw ApiError(400, u"rest_invalid_param"_s, refusal, {{u"params"_s, QJsonArray{key}}});
    return value.isString() ? QJsonValue(value.toString().trimmed()) : value;
}

QJsonValue checkedValue(const QString &key, const QJsonValue &value, std::optional<FieldKind> kind)
{
    if (!kind) {
        if (value.isString())
            return storedText(value.toString(), key);
        if (value.isDouble())
            return boundedNumber(key, value, -kMaxStoredNumber, kMaxStoredNumber, u"המספר אינו בטווח המותר."_s);
        if (value.isBool() || value.isNull())
            return value;
        throw wrongKind(key, u"טקסט, מספר או ערך כן/לא"_s);
    }
    switch (*kind) {
    case FieldKind::Text:
        if (value.isString())
            return storedText(value.toString(), key);
        if (value.isNull())
            return value;
        throw wrongKind(key, u"טקסט"_s);
    case FieldKind::Number:
        if (!value.isDouble() && !value.isString() && !value.isNull())
            throw wrongKind(key, u"מספר"_s);
        return boundedNumber(key, value, -kMaxStoredNumber, kMaxStoredNumber, u"המספר אינו בטווח המותר."_s);
    case FieldKind::Amount:
        if (!value.isDouble() && !value.isString() && !value.isNull())
            throw wrongKind(key, u"סכום"_s);
        return boundedNumber(key, value, 0, kMaxAmount, u"הסכום חייב להיות בין 0 ל-10,000,000 ₪."_s);
    case FieldKind::Id: {
        if (value.isNull() || (value.isDouble() && value.toDouble() == 0)
            || (value.isString() && (value.toString().trimmed().isEmpty() || value.toString().trimmed() == u"0")))
            return QJsonValue::Null;
        bool ok = true;
        const double number = value.isDouble() ? value.toDouble() : value.toString().trimmed().toDouble(&ok);
        if ((value.isDouble() || value.isString()) && ok && isWholePositive(number))
            return qint64(number);
        throw wrongKind(key, u"מזהה"_s);
    }
    case FieldKind::Flag:
        if (value.isBool() || (value.isDouble() && (value.toDouble() == 0 || value.toDouble() == 1)))
            return value;
        if (value.isString() && (value.toString() == u"0" || value.toString() == u"1"))
            return value.toString().toInt();
        throw wrongKind(key, u"ערך כן/לא"_s);
    case FieldKind::IdList: {
        const QJsonArray list = value.toArray();
        if (!value.isArray() || std::any_of(list.begin(), list.end(), [](const QJsonValue &item) {
                return !item.isDouble() || !isWholePositive(item.toDouble());
            }))
            throw wrongKind(key, u"רשימת מזהים"_s);
        return value;
    }
    case FieldKind::TextList: {
        const QJsonArray list = value.toArray();
        if (!value.isArray()
            || std::any_of(list.begin(), list.end(), [](const QJsonValue &item) { return !item.isString(); }))
            throw wrongKind(key, u"רשימת טקסטים"_s);
        return withStoredTexts(value, key);
    }
    case FieldKind::Object:
        if (value.isObject() || value.isNull())
            return withStoredTexts(value, key);
        throw wrongKind(key, u"אובייקט"_s);
    case FieldKind::ObjectList: {
        const QJsonArray list = value.toArray();
        if (!value.isArray()
            || std::any_of(list.begin(), list.end(), [](const QJsonValue &item) { return !item.isObject(); }))
            throw wrongKind(key, u"רשימת אובייקטים"_s);
        return withStoredTexts(value, key);
    }
    }
    return value;
}

} // namespace

QJsonValue checkedField(const QString &key, const QJsonValue &value, FieldKind kind)
{
    return checkedValue(key, value, kind);
}

QJsonObject checkedFields(const QJsonObject &body, const FieldKinds &kinds, OtherFields others)
{
    QJsonObject out;
    for (auto it = body.begin(); it != body.end(); ++it) {
        const auto kind = kinds.constFind(it.key());
        if (kind == kinds.constEnd() && others == OtherFields::Refused)
            throw ApiError(400, u"unknown_field"_s, u"השדה %1 אינו מוכר ולא נשמר."_s.arg(storedText(it.key())),
                           {{u"params"_s, QJsonArray{it.key()}}});
        out.insert(storedText(it.key()),
                   checkedValue(it.key(), it.value(),
                                kind == kinds.constEnd() ? std::nullopt : std::optional<FieldKind>(*kind)));
    }
    return out;
}

QString storedTextField(const QJsonObject &body, const QString &key, const QString &fallback)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        throw wrongKind(key, u"טקסט"_s);
    return storedText(value.toString().trimmed(), key);
}

} // namespace nuvela::backend
