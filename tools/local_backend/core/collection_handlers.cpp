/*
 * Turns a CollectionSpec into route handlers that list, read, create, change and delete the JSON
 * documents of one collection. Each builder moves its spec into a shared constant object held by
 * the returned lambda, so a handler does not depend on the caller's spec staying alive. A written
 * body goes through writableFields, then the spec's prepare, a time stamp and the store, and is
 * read back for the reply. Reads, updates and deletes of one document start at stored(), which
 * ties the id to the caller's daycare.
 */
#include "core/collection_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/store/record_fields.h"

#include <QJsonArray>
#include <QVariant>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

namespace {

using SpecPtr = std::shared_ptr<const CollectionSpec>;

// The test is needed because calling an empty std::function throws std::bad_function_call.
QJsonObject shownOf(const CollectionSpec &spec, QJsonObject doc)
{
    return spec.shown ? spec.shown(std::move(doc)) : doc;
}

QJsonObject stored(const CollectionSpec &spec, RouteRequest &request, Backend &backend)
{
    // The lookup includes the caller's daycare, so another daycare's id gives the same 404 as an
    // unknown one.
    const auto doc = backend.store().document(spec.collection, request.idParam(), request.who().daycareId);
    if (!doc)
        throw ApiError(404, u"not_found"_s, u"הפריט לא נמצא."_s);
    return *doc;
}

// The body without the keys a caller may not set, each field of its kind
// and its texts kept to their stored length.
QJsonObject writableFields(const CollectionSpec &spec, const RouteRequest &request)
{
    QJsonObject body = request.bodyObject();
    body.remove(u"id"_s);
    body.remove(u"daycare_id"_s);
    // Protected keys are dropped silently, not refused; on an update the stored value therefore
    // survives the merge.
    for (const QString &key : spec.protectedFields)
        body.remove(key);
    return checkedFields(body, spec.fields);
}

// Every filter present in the query must match. Values compare as text, so a stored 3 matches "3",
// and a field the document lacks matches only an empty value.
bool matchesFilters(const CollectionSpec &spec, const QJsonObject &doc, const QUrlQuery &query)
{
    for (const QString &key : spec.queryFilters) {
        if (query.hasQueryItem(key)
            && doc.value(key).toVariant().toString() != query.queryItemValue(key, QUrl::FullyDecoded))
            return false;
    }
    return true;
}

} // namespace

RouteHandler listDocuments(CollectionSpec spec)
{
    const SpecPtr s = std::make_shared<const CollectionSpec>(std::move(spec));
    return [s](RouteRequest &request, Backend &backend) {
        QJsonArray items;
        for (const QJsonObject &doc : backend.store().documents(s->collection, request.who().daycareId)) {
            // Filters test the stored document, before shown may hide or change the field they
            // name.
            if (matchesFilters(*s, doc, request.query))
                items.append(shownOf(*s, doc));
        }
        return RouteReply::ok({{u"success"_s, true}, {s->listKey, items}});
    };
}

RouteHandler getDocument(CollectionSpec spec)
{
    const SpecPtr s = std::make_shared<const CollectionSpec>(std::move(spec));
    return [s](RouteRequest &request, Backend &backend) {
        return RouteReply::ok({{u"success"_s, true}, {s->itemKey, shownOf(*s, stored(*s, request, backend))}});
    };
}

RouteHandler createDocument(CollectionSpec spec)
{
    const SpecPtr s = std::make_shared<const CollectionSpec>(std::move(spec));
    return [s](RouteRequest &request, Backend &backend) {
        QJsonObject doc = writableFields(*s, request);
        // Runs after the protected keys are gone, so prepare can set those fields itself.
        if (s->prepare)
            s->prepare(doc, nullptr, request, backend);
        // Stamped after prepare, so a created_at from the body or from prepare is overwritten.
        doc.insert(u"created_at"_s, Backend::formatTime(backend.now()));
        QJsonObject once;
        // Taken out before the insert, so these values reach only the reply. A field that is
        // absent yields an undefined value, and inserting that adds no key.
        for (const QString &key : s->onceFields)
            once.insert(key, doc.take(key));
        const qint64 id = backend.store().insert(s->collection, request.who().daycareId, doc);
        const QJsonObject created = backend.store().document(s->collection, id).value_or(QJsonObject());
        QJsonObject reply{{u"success"_s, true}, {u"id"_s, id}, {s->itemKey, shownOf(*s, created)}};
        // Read from the stored document, not the shown one, so a field that shown hides can still
        // be repeated here.
        for (const QString &key : s->replyFields)
            reply.insert(key, created.value(key));
        for (auto it = once.begin(); it != once.end(); ++it)
            reply.insert(it.key(), it.value());
        return RouteReply::ok(reply, 201);
    };
}

RouteHandler updateDocument(CollectionSpec spec)
{
    const SpecPtr s = std::make_shared<const CollectionSpec>(std::move(spec));
    return [s](RouteRequest &request, Backend &backend) {
        // Loaded before the body is read, so a missing document answers 404 whatever was sent.
        const QJsonObject previous = stored(*s, request, backend);
        QJsonObject doc = previous;
        const QJsonObject fields = writableFields(*s, request);
        // Fields the body leaves out keep their values: {name: "A", active: 1} with body {name:
        // "B"} becomes {name: "B", active: 1}.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            doc.insert(it.key(), it.value());
        // Sees the merged document, with the untouched previous one beside it for comparison.
        if (s->prepare)
            s->prepare(doc, &previous, request, backend);
        doc.insert(u"updated_at"_s, Backend::formatTime(backend.now()));
        const qint64 id = request.idParam();
        // No daycare is passed here; stored() above has already settled that the document is the
        // caller's.
        backend.store().update(s->collection, id, doc);
        return RouteReply::ok(
            {{u"success"_s, true},
             {s->itemKey, shownOf(*s, backend.store().document(s->collection, id).value_or(QJsonObject()))}});
    };
}

RouteHandler deleteDocument(CollectionSpec spec)
{
    const SpecPtr s = std::make_shared<const CollectionSpec>(std::move(spec));
    return [s](RouteRequest &request, Backend &backend) {
        QJsonObject doc = stored(*s, request, backend);
        const qint64 id = request.idParam();
        if (s->softDeleteField.isEmpty()) {
            backend.store().remove(s->collection, id);
        } else {
            // The document stays in the collection, and the handlers here do not test this field
            // themselves, so it can still be read and listed.
            doc.insert(s->softDeleteField, 0);
            doc.insert(u"updated_at"_s, Backend::formatTime(backend.now()));
            backend.store().update(s->collection, id, doc);
        }
        return RouteReply::ok({{u"success"_s, true}, {u"deleted"_s, true}, {u"id"_s, id}});
    };
}

RouteHandler fixtureReply(QString name)
{
    return [name](RouteRequest &, Backend &backend) {
        const QJsonValue reply = backend.fixture(name);
        // Undefined means there is no such fixture; a fixture holding JSON null is still a valid
        // reply.
        if (reply.isUndefined())
            throw ApiError(500, u"missing_fixture"_s, u"תשובה קבועה חסרה: "_s + name);
        return RouteReply{200, reply};
    };
}

void addCollectionRoutes(RouteTable &table, const QString &path, UserTypes allowed, const CollectionSpec &spec,
                         CollectionVerbs verbs)
{
    // The placeholder must be called id, since the item handlers read it through idParam().
    const QString item = path + u"/{id}"_s;
    if (verbs.testFlag(CollectionVerb::List))
        table.add(u"GET"_s, path, allowed, listDocuments(spec));
    if (verbs.testFlag(CollectionVerb::Create))
        table.add(u"POST"_s, path, allowed, createDocument(spec));
    if (verbs.testFlag(CollectionVerb::Get))
        table.add(u"GET"_s, item, allowed, getDocument(spec));
    if (verbs.testFlag(CollectionVerb::Update))
        table.add(u"PUT"_s, item, allowed, updateDocument(spec));
    if (verbs.testFlag(CollectionVerb::Delete))
        table.add(u"DELETE"_s, item, allowed, deleteDocument(spec));
}

} // namespace nuvela::backend
