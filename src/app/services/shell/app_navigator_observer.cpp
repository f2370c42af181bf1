/*
 * Turns navigation events into breadcrumbs in AppLogService and tells it which screen is showing.
 * Each event writes its breadcrumb first and, except for a removal, then updates the current
 * screen, so the breadcrumb still carries the screen that was showing before the change. Page
 * arguments pass through safeArgs(), which masks values by key and shortens long ones.
 */
#include "services/shell/app_navigator_observer.h"

#include "services/shell/app_log_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Limits in QChars, for one value of an argument map and for a whole argument that is not a map;
// the ellipsis comes on top.
constexpr qsizetype kValueCut = 80;
constexpr qsizetype kArgumentCut = 120;

// Matches anywhere in the key, ignoring case: "accessToken" is masked, and so is "shipping",
// because it contains "pin".
bool looksSecret(const QString &key)
{
    static const QStringList words = {u"password"_s, u"token"_s, u"secret"_s, u"pin"_s, u"otp"_s};
    const QString lower = key.toLower();
    for (const QString &word : words) {
        if (lower.contains(word))
            return true;
    }
    return false;
}

// Gives plain text for simple values and compact JSON for lists and maps. A value that JSON cannot
// hold is shown by its type name.
QString variantText(const QVariant &value)
{
    if (value.canConvert<QString>() && value.typeId() != QMetaType::QVariantList
        && value.typeId() != QMetaType::QVariantMap)
        return value.toString();
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (json.isArray())
        return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
    if (json.isObject())
        return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    if (!json.isNull() && !json.isUndefined())
        return json.toVariant().toString();
    return QString::fromUtf8(value.typeName());
}

QString clippedText(const QString &text, qsizetype limit)
{
    return text.size() > limit ? text.left(limit) + u"…"_s : text;
}

void addNavBreadcrumb(const QVariantMap &data)
{
    AppLogService::instance().addBreadcrumb(u"nav"_s, data);
}

// A pop-up or a null route yields no name, so the screen beneath a dialog remains the current one.
void becomeCurrentScreen(const RouteInfo *route)
{
    if (const auto name = AppNavigatorObserver::screenNameForContext(route))
        AppLogService::instance().setUserContext(*name);
}

} // namespace

QString AppNavigatorObserver::routeName(const RouteInfo *route)
{
    if (!route)
        return {};
    return route->name.isEmpty() ? route->typeName : route->name;
}

std::optional<QString> AppNavigatorObserver::screenNameForContext(const RouteInfo *route)
{
    if (!route || route->isPopup)
        return std::nullopt;
    return routeName(route);
}

QVariant AppNavigatorObserver::safeArgs(const RouteInfo *route)
{
    if (!route || !route->arguments.isValid() || route->arguments.isNull())
        return {};
    const QVariant &args = route->arguments;
    if (args.typeId() == QMetaType::QVariantMap || args.typeId() == QMetaType::QVariantHash) {
        const QVariantMap map = args.toMap();
        QVariantMap safe;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (looksSecret(it.key())) {
                safe.insert(it.key(), u"[REDACTED]"_s);
                continue;
            }
            const QString text = variantText(it.value());
            // The text form only measures the value: a short one keeps its own type, so 42 stays a
            // number, while 100 characters become 80 and an ellipsis.
            safe.insert(it.key(), text.size() > kValueCut ? QVariant(clippedText(text, kValueCut)) : it.value());
        }
        return safe;
    }
    // An argument without keys is wrapped so the result is still a map: 42 becomes {"_arg": "42"}.
    return QVariantMap{{u"_arg"_s, clippedText(variantText(args), kArgumentCut)}};
}

void AppNavigatorObserver::didPush(const RouteInfo *route, const RouteInfo *previous)
{
    addNavBreadcrumb({{u"action"_s, u"push"_s},
                      {u"from"_s, routeName(previous)},
                      {u"to"_s, routeName(route)},
                      {u"args"_s, safeArgs(route)}});
    becomeCurrentScreen(route);
}

// The page uncovered by the pop becomes the current screen.
void AppNavigatorObserver::didPop(const RouteInfo *route, const RouteInfo *previous)
{
    addNavBreadcrumb({{u"action"_s, u"pop"_s}, {u"from"_s, routeName(route)}, {u"to"_s, routeName(previous)}});
    becomeCurrentScreen(previous);
}

void AppNavigatorObserver::didReplace(const RouteInfo *newRoute, const RouteInfo *oldRoute)
{
    addNavBreadcrumb({{u"action"_s, u"replace"_s},
                      {u"from"_s, routeName(oldRoute)},
                      {u"to"_s, routeName(newRoute)},
                      {u"args"_s, safeArgs(newRoute)}});
    becomeCurrentScreen(newRoute);
}

// Leaves the current screen unchanged, unlike the other three events.
void AppNavigatorObserver::didRemove(const RouteInfo *route, const RouteInfo *previous)
{
    addNavBreadcrumb(
        {{u"action"_s, u"remove"_s}, {u"removed"_s, routeName(route)}, {u"now_at"_s, routeName(previous)}});
}

} // namespace nuvela
