/*
 * Judges the text typed into form fields and turns it into numbers. problem trims the text, lets
 * an empty one pass, and hands the rest to the reader or shape check its format calls for, giving
 * back a message only when that check refuses. readNumber and readWholeNumber can also be called
 * alone, so a form that saves through them accepts the same numbers that problem let through.
 * Nothing is kept between calls except two compiled patterns.
 */
#include "utils/field_checks.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::field_checks {

namespace {

// Compares with '0' to '9' directly, so digits of other scripts are refused; an empty text is
// refused too.
bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool isPhone(const QString &text)
{
    // The pattern allows a plus only at the start but does not limit the digits, so they are
    // counted separately: "+972 50-123-4567" has 12 and passes.
    static const QRegularExpression shape(u"^\\+?[0-9 ()./-]+$"_s);
    if (!shape.match(text).hasMatch())
        return false;
    qsizetype digits = 0;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            ++digits;
    return digits >= 9 && digits <= 15;
}

bool isEmail(const QString &text)
{
    static const QRegularExpression shape(u"^[^@\\s]+@[^@\\s.]+(\\.[^@\\s.]+)+$"_s);
    return shape.match(text).hasMatch();
}

} // namespace

std::optional<double> readNumber(const QString &text)
{
    QString typed = text.trimmed();
    // With one separator at most, "1,250.5" is refused instead of being guessed at.
    if (typed.count(u',') + typed.count(u'.') > 1)
        return std::nullopt;
    // Must come before the views below are taken, because they point into this string's buffer.
    typed.replace(u',', u'.');
    const qsizetype point = typed.indexOf(u'.');
    const QStringView whole = point < 0 ? QStringView(typed) : QStringView(typed).first(point);
    const QStringView fraction = point < 0 ? QStringView() : QStringView(typed).sliced(point + 1);
    const QStringView unsignedWhole = whole.startsWith(u'-') ? whole.sliced(1) : whole;
    // "5", "5.25" and ".5" read; "5.", "-" and "5a" do not.
    if (!(allDigits(unsignedWhole) || (unsignedWhole.isEmpty() && point >= 0)) || (point >= 0 && !allDigits(fraction)))
        return std::nullopt;
    bool ok = false;
    const double number = typed.toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

std::optional<qint64> readWholeNumber(const QString &text)
{
    const QString typed = text.trimmed();
    // Refuses signs, which toLongLong would accept; a digit run too long for 64 bits fails there
    // and gives none.
    if (!allDigits(typed))
        return std::nullopt;
    bool ok = false;
    const qint64 number = typed.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<QString> problem(Format format, const QString &text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    switch (format) {
    case Format::text:
        return std::nullopt;
    case Format::number:
        return readNumber(typed) ? std::nullopt : std::optional<QString>(kNotANumber.toString());
    case Format::amount: {
        const std::optional<double> amount = readNumber(typed);
        // Zero passes; "-5" reads as a number but is refused here.
        return amount && *amount >= 0 ? std::nullopt : std::optional<QString>(kNotAnAmount.toString());
    }
    case Format::wholeNumber:
        return readWholeNumber(typed) ? std::nullopt : std::optional<QString>(kNotAWholeNumber.toString());
    case Format::digits:
        return allDigits(typed) ? std::nullopt : std::optional<QString>(kNotDigits.toString());
    case Format::phone:
        return isPhone(typed) ? std::nullopt : std::optional<QString>(kNotAPhone.toString());
    case Format::email:
        return isEmail(typed) ? std::nullopt : std::optional<QString>(kNotAnEmail.toString());
    }
    return std::nullopt;
}

} // namespace nuvela::field_checks
