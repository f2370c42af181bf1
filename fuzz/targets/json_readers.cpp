// The lenient readers (safeInt, safeDouble, safeBool, safeString), the
// records' stricter whole-number reading and the date-time reader, over
// every value of a JSON document and over the input as one text.

#include "utils/json_readers.h"
#include "models/auth_user.h"
#include "models/reading/record_fields.h"
#include "support/fuzz_support.h"
#include "utils/iso_date_time.h"

#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::fuzz::jsonText;
using nuvela::fuzz::require;

namespace {

// The text must already be trimmed: `$` also matches just before a final line break, so an
// untrimmed "12\n" would pass. Only ASCII digits count, with at most one sign.
bool isWholeText(const QString &trimmed)
{
    static const QRegularExpression whole(u"^[+-]?[0-9]+$"_s);
    return whole.match(trimmed).hasMatch();
}

// Holds the readers to what is worked out here from the same text. The result of `wholeInt` is
// thrown away, so that call only shows that the reader gets through the text.
void checkText(const QString &text)
{
    const QJsonValue value(text);
    const QString trimmed = text.trimmed();
    const QString shown = u"text: "_s + text;

    require(safeString(value) == text, "safeString changes a text", shown);

    const std::optional<qint64> whole = safeInt(value);
    bool fits = false;
    // `fits` turns false on overflow, so 9223372036854775808, one past the largest qint64, looks
    // whole but sets no demand on safeInt.
    const qint64 plain = trimmed.toLongLong(&fits, 10);
    if (isWholeText(trimmed) && fits)
        require(whole == plain, "safeInt misreads a whole-number text", shown);
    if (trimmed.isEmpty())
        require(!whole, "safeInt reads an empty text", shown);

    const std::optional<double> real = safeDouble(value);
    if (real)
        require(std::isfinite(*real), "safeDouble gives a number that is not finite", shown);
    // Applies only when both readers give a value. The allowance grows with the number because
    // doubles thin out: near 9e18 neighbouring doubles lie 1024 apart, and the bound there is
    // about 9001.
    if (whole && real)
        require(std::fabs(double(*whole) - std::trunc(*real)) <= std::fabs(*real) * 1e-15 + 1.0,
                "safeInt and safeDouble disagree on a text", shown);

    static const QStringList yes{u"1"_s, u"true"_s, u"yes"_s, u"on"_s};
    static const QStringList no{u"0"_s, u"false"_s, u"no"_s, u"off"_s};
    const QString word = trimmed.toLower();
    const std::optional<bool> flag = safeBool(value);
    // Compares optionals, so a word in neither list must give no value rather than false. " YES "
    // is trimmed and lowered to true, while the text "2" must give nothing, although the number 2
    // reads as true in checkNumber.
    require(flag
                == (yes.contains(word)      ? std::optional(true)
                        : no.contains(word) ? std::optional(false)
                                            : std::nullopt),
            "safeBool reads a word it should not", shown);

    (void)fields::wholeInt(value);

    if (const std::optional<QDateTime> when = parseIsoDateTime(text))
        require(when->isValid(), "parseIsoDateTime gives an invalid date-time", shown);
}

void checkNumber(const QJsonValue &value)
{
    const double number = value.toDouble();
    const QString shown = u"number: "_s + jsonText(value);
    require(safeDouble(value) == number, "safeDouble changes a number", shown);
    require(safeBool(value) == (number != 0.0), "safeBool misreads a number", shown);

    // The fraction is cut towards zero, so -2.7 must give -2. A missing result is accepted only
    // from 9.2e18 in size, a little below the qint64 limit of about 9.22e18; between the two,
    // either outcome passes.
    const std::optional<qint64> whole = safeInt(value);
    if (whole)
        require(double(*whole) == std::trunc(number), "safeInt does not truncate a number", shown);
    else
        require(std::fabs(number) >= 9.2e18, "safeInt drops a number in range", shown);

    // The text form reads back as the same number.
    const std::optional<QString> text = safeString(value);
    require(text.has_value() && !text->isEmpty(), "safeString gives no text for a number", shown);
    require(safeDouble(QJsonValue(*text)) == number, "safeString of a number does not read back",
            [&]() -> QString { return shown + u" → "_s + *text; });
    // toInteger falls back to -1 for a fraction, which alone would let -1.5 through, since it
    // truncates to -1 as well; comparing with `number` rules it out. Text with a point or an
    // exponent is left out too.
    if (whole && value.toInteger(-1) == *whole && double(*whole) == number && text->indexOf(u'.') < 0
        && text->indexOf(u'e') < 0)
        require(safeInt(QJsonValue(*text)) == whole, "safeString of a whole number does not read back", shown);

    (void)auth_user::toInt(value);
    (void)auth_user::positiveId(value);
    (void)fields::wholeInt(value);
}

void visit(const QJsonValue &value, int depth)
{
    switch (value.type()) {
    case QJsonValue::String:
        checkText(value.toString());
        break;
    case QJsonValue::Double:
        checkNumber(value);
        break;
    case QJsonValue::Bool:
        require(safeInt(value) == (value.toBool() ? 1 : 0), "safeInt misreads a flag");
        require(safeBool(value) == value.toBool(), "safeBool changes a flag");
        require(safeString(value) == (value.toBool() ? u"true"_s : u"false"_s), "safeString misreads a flag");
        break;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        // Each `!` asks whether the optional is empty, so a returned 0, false or empty text fails
        // here too.
        require(!safeInt(value) && !safeDouble(value) && !safeBool(value) && !safeString(value),
                "a reader gives a value for null");
        break;
    case QJsonValue::Array:
    case QJsonValue::Object: {
        require(!safeInt(value) && !safeDouble(value) && !safeBool(value), "a reader gives a value for a list or map");
        // The text form of a list or map is its JSON.
        const std::optional<QString> text = safeString(value);
        // Must precede the next check, which dereferences the text.
        require(text.has_value(), "safeString gives nothing for a list or map");
        require(fuzz::jsonValueOf(text->toUtf8()) == value, "safeString of a list or map is not its JSON",
                [&]() -> QString { return *text; });
        // Bounds the recursion. A list or map at depth 65 is still checked itself, but its members
        // are not visited.
        if (depth > 64)
            break;
        if (value.isArray()) {
            for (const QJsonValue &item : value.toArray())
                visit(item, depth + 1);
        } else {
            // Kept in a local because each toObject call returns a separate object, and `begin`
            // and `end` must come from the same one.
            const QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it) {
                checkText(it.key());
                visit(it.value(), depth + 1);
            }
        }
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQuietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray raw = fuzz::bytesOf(data, size);
    // Runs whether or not the input is JSON. For ["12"] this sees the brackets and quotes as text,
    // and visit then reaches the bare 12.
    checkText(QString::fromUtf8(raw));
    if (const std::optional<QJsonValue> value = fuzz::jsonValueOf(raw))
        visit(*value, 0);
    return 0;
}
