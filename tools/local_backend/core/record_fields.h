#pragma once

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

} // namespace nuvela::backend
