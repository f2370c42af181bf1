/*
 * Converts the floating button's place between window fractions, pixels and stored JSON. Fractions
 * are the lasting form, so the place follows a resized window; pixels are computed from them for
 * the current window. A drag goes from pixels back to fractions, and both a drag and a restore
 * hold the result within the same limits.
 */
#include "services/assistant/ai_fab_position.h"

#include <QJsonDocument>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::ai_fab {

namespace {

// Held between `low` and `high`; the lower bound wins when they cross.
double heldBetween(double value, double low, double high)
{
    // The order matters: taking the maximum last lets `low` win. std::clamp would be undefined
    // here when the bounds cross, as in a window 60 wide, where they are 8 and -4.
    return std::max(low, std::min(value, high));
}

double fractionHeld(double value)
{
    return std::clamp(value, kMinFraction, kMaxFraction);
}

} // namespace

QPointF centreFor(QPointF fraction, QSizeF window, double topInset, double bottomInset)
{
    // In a window 400 wide the initial 0.92 gives 368, which is held to 400 - 64 = 336.
    const double x = heldBetween(fraction.x() * window.width(), 8, window.width() - 64);
    const double y = heldBetween(fraction.y() * window.height(), topInset + 8, window.height() - bottomInset - 64);
    return {x, y};
}

QPointF dragged(QPointF centre, QPointF delta, QSizeF window)
{
    // Guards the divisions below against a window that has no size yet.
    if (window.width() <= 0 || window.height() <= 0)
        return initialPosition();
    return {fractionHeld((centre.x() + delta.x()) / window.width()),
            fractionHeld((centre.y() + delta.y()) / window.height())};
}

Restored restored(const QString &stored)
{
    Restored out;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        out.decodeError = error.errorString();
        return out;
    }
    // Valid JSON of another shape leaves both fields empty, so decodeError stays reserved for text
    // the parser rejected.
    if (!doc.isObject())
        return out;
    const QJsonValue x = doc.object().value(u"x"_s);
    const QJsonValue y = doc.object().value(u"y"_s);
    if (!x.isDouble() || !y.isDouble())
        return out;
    out.position = QPointF(fractionHeld(x.toDouble()), fractionHeld(y.toDouble()));
    return out;
}

QJsonObject positionObject(QPointF fraction)
{
    return {{u"x"_s, fraction.x()}, {u"y"_s, fraction.y()}};
}

QString storedText(QPointF fraction)
{
    return QString::fromUtf8(QJsonDocument(positionObject(fraction)).toJson(QJsonDocument::Compact));
}

QJsonObject userSettingsBody(QPointF fraction)
{
    return {{u"fab_position"_s, positionObject(fraction)}};
}

} // namespace nuvela::ai_fab
