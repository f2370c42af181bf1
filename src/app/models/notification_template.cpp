/*
 * Reads an automatic notification's settings and texts, tells whether the owner's wording differs
 * from the default, and makes edited copies. fromJson keeps the own, default and preview texts
 * apart, and isCustomized compares the first two. copyWith leaves the original untouched and takes
 * the previews as given, so the caller supplies previews that fit the new wording.
 */
#include "models/notification_template.h"

#include "models/reading/record_fields.h"
#include "utils/json_readers.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

NotificationTemplate NotificationTemplate::fromJson(const QJsonObject &json)
{
    NotificationTemplate t;
    t.key = fields::text(json, u"key"_s);
    t.label = fields::text(json, u"label"_s);
    t.description = fields::text(json, u"description"_s);
    t.channel = fields::text(json, u"channel"_s, u"push"_s);
    t.target = fields::text(json, u"target"_s);
    const QJsonValue editable = json.value(u"editable"_s);
    if (editable.isArray())
        for (const QJsonValue &field : editable.toArray())
            if (const std::optional<QString> text = safeString(field))
                t.editable.append(*text);
    const QJsonValue placeholders = json.value(u"placeholders"_s);
    if (placeholders.isObject()) {
        const QJsonObject map = placeholders.toObject();
        // QJsonObject iterates in key order, so the placeholders come out sorted by name, whatever
        // order the backend sent. One without a description stays in the list with an empty text.
        for (auto it = map.begin(); it != map.end(); ++it)
            t.placeholders.append({it.key(), safeString(it.value()).value_or(QString())});
    }
    // Compares kind as well as value: the number 1, the text "true" and an absent member all read
    // as off.
    t.enabled = json.value(u"enabled"_s) == QJsonValue(true);
    t.defaultEnabled = json.value(u"default_enabled"_s) == QJsonValue(true);
    t.title = fields::text(json, u"title"_s);
    t.body = fields::text(json, u"body"_s);
    t.defaultTitle = fields::text(json, u"default_title"_s);
    t.defaultBody = fields::text(json, u"default_body"_s);
    t.previewTitle = fields::text(json, u"preview_title"_s);
    t.previewBody = fields::text(json, u"preview_body"_s);
    return t;
}

bool NotificationTemplate::isCustomized() const
{
    // An empty own text means the default is in use, so it does not count as a change. Title ""
    // against default "Hello", with an equal body, gives false.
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
    // Only this argument can be left out to keep the old value; an engaged false turns the
    // notification off. The four texts are always replaced, so passing an empty title clears it.
    if (newEnabled)
        copy.enabled = *newEnabled;
    return copy;
}

} // namespace nuvela
