/*
 * Serves a daycare's notification templates and keeps the owner's wording beside the defaults.
 * Lookups go through templatesOf(), which reads the caller's daycare only, and shown() turns a
 * stored document into what the screen gets. An empty stored title or body means that the default
 * is in use: update() writes that form, and shown() fills in the default for the preview.
 */
#include "areas/settings/notification_templates_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::notification_templates {

namespace {

const QString kTemplates = u"notification_templates"_s;
// A notification's title is one line; its body a few sentences.
constexpr qsizetype kMaxTitle = 120;
constexpr qsizetype kMaxBody = 1000;

QList<QJsonObject> templatesOf(Backend &backend, qint64 daycare)
{
    QList<QJsonObject> out = backend.store().documents(kTemplates, daycare);
    // Stable, so templates with the same `sort` keep the store's order; one without the field
    // counts as 0.
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"sort"_s).toInt() < b.value(u"sort"_s).toInt();
    });
    return out;
}

// Throws when the key matches none, so the optional it gives is never empty and the callers
// dereference it untested.
std::optional<QJsonObject> templateOf(RouteRequest &request, Backend &backend)
{
    const QString key = request.params.value(u"key"_s);
    for (const QJsonObject &doc : templatesOf(backend, request.who().daycareId))
        if (doc.value(u"key"_s).toString() == key)
            return doc;
    throw ApiError(404, u"template_not_found"_s, u"תבנית ההתראה לא נמצאה"_s);
}

// Every {name} of the text that the template knows, replaced by its sample.
QString rendered(QString text, const QJsonObject &samples)
{
    // With a sample `time` of "08:15", "Arrived at {time}" becomes "Arrived at 08:15"; a name with
    // no sample stays in its braces. Samples are read as text, so one held as a number would come
    // out empty.
    for (auto it = samples.begin(); it != samples.end(); ++it)
        text.replace(u'{' + it.key() + u'}', it.value().toString());
    return text;
}

// The template as the owner's screen reads it: the stored fields without
// the backend's own, and the preview of the wording in use.
QJsonObject shown(const QJsonObject &doc)
{
    QJsonObject out;
    // The fields that may go out: `samples`, `sort` and `id` stay behind, and a field the document
    // lacks is left out rather than sent as null.
    for (const QString &key :
         {u"key"_s, u"label"_s, u"description"_s, u"channel"_s, u"target"_s, u"editable"_s, u"placeholders"_s,
          u"enabled"_s, u"default_enabled"_s, u"title"_s, u"body"_s, u"default_title"_s, u"default_body"_s})
        if (doc.contains(key))
            out.insert(key, doc.value(key));
    const QJsonObject samples = doc.value(u"samples"_s).toObject();
    const QString title = doc.value(u"title"_s).toString();
    const QString body = doc.value(u"body"_s).toString();
    out.insert(u"preview_title"_s,
               rendered(title.isEmpty() ? doc.value(u"default_title"_s).toString() : title, samples));
    out.insert(u"preview_body"_s, rendered(body.isEmpty() ? doc.value(u"default_body"_s).toString() : body, samples));
    return out;
}

QString limitedText(const QJsonObject &body, const QString &key, qsizetype limit)
{
    const QString text = storedTextField(body, key);
    if (text.size() > limit)
        throw ApiError(400, u"rest_invalid_param"_s, u"הנוסח ארוך מדי."_s, {{u"params"_s, QJsonArray{key}}});
    return text;
}

} // namespace

RouteReply list(RouteRequest &request, Backend &backend)
{
    QJsonArray out;
    for (const QJsonObject &doc : templatesOf(backend, request.who().daycareId))
        out.append(shown(doc));
    return RouteReply::ok({{u"success"_s, true}, {u"templates"_s, out}});
}

RouteReply update(RouteRequest &request, Backend &backend)
{
    QJsonObject doc = *templateOf(request, backend);
    const QJsonObject body =
        checkedFields(request.bodyObject(),
                      {{u"enabled"_s, FieldKind::Flag}, {u"title"_s, FieldKind::Text}, {u"body"_s, FieldKind::Text}});
    const QStringList editable = [&] {
        QStringList fields;
        for (const QJsonValue &field : doc.value(u"editable"_s).toArray())
            fields.append(field.toString());
        return fields;
    }();
    if (body.contains(u"enabled"_s)) {
        const QJsonValue enabled = body.value(u"enabled"_s);
        // Stored as a bool whatever form was sent, because testSend() reads it with toBool(),
        // which gives false for a number. Going through QVariant lets a text "1" count as on,
        // where QJsonValue::toInt() would give 0.
        doc.insert(u"enabled"_s, enabled.isBool() ? enabled.toBool() : enabled.toVariant().toInt() != 0);
    }
    // A field the template does not offer keeps its default wording; the
    // screen sends both texts whatever it offered.
    if (body.contains(u"title"_s) && editable.contains(u"title"_s)) {
        const QString title = limitedText(body, u"title"_s, kMaxTitle);
        // Wording equal to the default is stored as empty, so the template goes on following its
        // default if that changes.
        doc.insert(u"title"_s, title == doc.value(u"default_title"_s).toString() ? QString() : title);
    }
    if (body.contains(u"body"_s) && editable.contains(u"body"_s)) {
        const QString text = limitedText(body, u"body"_s, kMaxBody);
        doc.insert(u"body"_s, text == doc.value(u"default_body"_s).toString() ? QString() : text);
    }
    // Reached only when the texts passed their limits, so a refused body leaves the stored
    // template as it was.
    backend.store().update(kTemplates, doc.value(u"id"_s).toInteger(), doc);
    return RouteReply::ok({{u"success"_s, true}, {u"template"_s, shown(doc)}});
}

RouteReply testSend(RouteRequest &request, Backend &backend)
{
    const QJsonObject doc = *templateOf(request, backend);
    // Answered as an ordinary reply with `success` false, not as an ApiError.
    if (!doc.value(u"enabled"_s).toBool())
        return RouteReply::ok({{u"success"_s, false}, {u"message"_s, u"ההתראה כבויה — הפעילי אותה לפני בדיקה"_s}});
    const QString where = doc.value(u"channel"_s).toString() == u"email"_s ? u"לתיבת המייל שלך"_s : u"לאפליקציה שלך"_s;
    return RouteReply::ok({{u"success"_s, true}, {u"message"_s, QString(u"נשלחה הודעת בדיקה "_s + where)}});
}

} // namespace nuvela::backend::notification_templates
