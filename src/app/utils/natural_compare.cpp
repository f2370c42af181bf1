/*
 * Orders texts so that numbers inside them count by value. Each text is cut into alternating digit
 * and non-digit runs, and the runs are compared in pairs until one pair differs. "a10" and "a9"
 * agree on "a", then 10 against 9 puts "a9" first.
 */
#include "utils/natural_compare.h"

#include <QList>
#include <QStringView>

#include <optional>

namespace nuvela {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The views point into the given text, which must outlive the list. "a10b" gives "a", "10", "b";
// an empty text gives no runs.
QList<QStringView> runs(const QString &text)
{
    QList<QStringView> out;
    qsizetype start = 0;
    for (qsizetype i = 1; i <= text.size(); ++i) {
        // The end is tested first, because at(i) would be out of range there; this pass also
        // stores the last run.
        if (i == text.size() || isAsciiDigit(text.at(i)) != isAsciiDigit(text.at(start))) {
            out.append(QStringView(text).mid(start, i - start));
            start = i;
        }
    }
    return out;
}

std::optional<qint64> asNumber(QStringView run)
{
    if (run.isEmpty() || !isAsciiDigit(run.front()))
        return std::nullopt;
    bool ok = false;
    const qint64 value = run.toLongLong(&ok);
    // A digit run too large for 64 bits gives nothing, and its pair is then compared as text.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

int compareCodeUnits(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a.at(i) != b.at(i))
            return a.at(i).unicode() < b.at(i).unicode() ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

int naturalCompareStrings(const QString &left, const QString &right)
{
    const QList<QStringView> a = runs(left);
    const QList<QStringView> b = runs(right);
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const std::optional<qint64> x = asNumber(a.at(i));
        const std::optional<qint64> y = asNumber(b.at(i));
        int result = 0;
        if (x && y)
            result = *x == *y ? 0 : (*x < *y ? -1 : 1);
        else
            result = compareCodeUnits(a.at(i), b.at(i));
        if (result != 0)
            return result;
    }
    // Zero doesn't prove identical texts: "a07" and "a7" also end here as equal.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace nuvela
