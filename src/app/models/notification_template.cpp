#include "models/notification_template.h"

#include "utils/json_readers.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QString textOr(const QJsonObject &json, const QString &key, const QString &fallback = {})
{
    return safeString(json.value(key)).value_or(fallback);
}

} // namespace

NotificationTemplate NotificationTemplate::fromJson(const QJsonObject &json)
{
    NotificationTemplate t;
    t.key = textOr(json, u"key"_s);
    t.label = textOr(json, u"label"_s);
    t.description = textOr(json, u"description"_s);
    t.channel = textOr(json, u"channel"_s, u"push"_s);
    t.target = textOr(json, u"target"_s);
    const QJsonValue editable = json.value(u"editable"_s);
    if (editable.isArray())
        for (const QJsonValue &field : editable.toArray())
            if (const std::optional<QString> text = safeString(field))
                t.editable.append(*text);
    const QJsonValue placeholders = json.value(u"placeholders"_s);
    if (placeholders.isObject()) {
        const QJsonObject map = placeholders.toObject();
        for (auto it = map.begin(); it != map.end(); ++it)
            t.placeholders.append({it.key(), safeString(it.value()).value_or(QString())});
    }
    t.enabled = json.value(u"enabled"_s) == QJsonValue(true);
    t.defaultEnabled = json.value(u"default_enabled"_s) == QJsonValue(true);
    t.title = textOr(json, u"title"_s);
    t.body = textOr(json, u"body"_s);
    t.defaultTitle = textOr(json, u"default_title"_s);
    t.defaultBody = textOr(json, u"default_body"_s);
    t.previewTitle = textOr(json, u"preview_title"_s);
    t.previewBody = textOr(json, u"preview_body"_s);
    return t;
}

bool NotificationTemplate::isCustomized() const
{
    return (!title.isEmpty() && title != defaultTitle) || (!body.isEmpty() && body != defaultBody);
}

NotificationTemplate NotificationTemplate::copyWith(const QString &newTitle, const QString &newBody,
                                                    const QString &newPreviewTitle, const QString &newPreviewBody,
                                                    std::optional<bool> newEnabled) const
{
    NotificationTemplate copy = *this;
    copy.title = newTitle;
    copy.body = newBody;
    copy.previewTitle = newPreviewTitle;
    copy.previewBody = newPreviewBody;
    if (newEnabled)
        copy.enabled = *newEnabled;
    return copy;
}

} // namespace nuvela
