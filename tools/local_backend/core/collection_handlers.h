#pragma once

#include "core/route_table.h"
#include "core/store/record_fields.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace nuvela::backend {

// How the generic handlers serve one collection. Every document belongs to
// a daycare; a caller only ever sees and changes those of its own daycare.
struct CollectionSpec {
    QString collection{}; // stored name, e.g. "tablets"
    QString itemKey{}; // reply key of one document, e.g. "tablet"
    QString listKey{}; // reply key of a list, e.g. "tablets"
    QStringList protectedFields{}; // body keys a caller may not set (`id` and `daycare_id` never)
    QStringList replyFields{}; // fields of a new document repeated at the top of the create reply
    QString softDeleteField{}; // when set, delete sets this field to 0 instead of removing
    QStringList queryFilters{}; // query keys a list may be filtered by (the field's text equals the value)
    // Checks and completes a document before it is stored; `previous` is the
    // stored document on an update, null on a create. Throws ApiError to refuse.
    std::function<void(QJsonObject &doc, const QJsonObject *previous, RouteRequest &, Backend &)> prepare{};
    // The kinds of the fields the collection knows; any other field a body
    // sets must be a text, a number, a flag or null (checkedFields).
    FieldKinds fields{};
    // Fields `prepare` sets on a new document for the create reply only
    // (repeated at its top) and never stored: a secret shown once.
    QStringList onceFields{};
    // What callers see of a stored document; none: the document as stored.
    std::function<QJsonObject(QJsonObject)> shown{};
};

RouteHandler listDocuments(CollectionSpec spec);
RouteHandler getDocument(CollectionSpec spec);
RouteHandler createDocument(CollectionSpec spec);
RouteHandler updateDocument(CollectionSpec spec);
RouteHandler deleteDocument(CollectionSpec spec);

// The reply kept in seed/fixtures/<name>.json.
RouteHandler fixtureReply(QString name);

enum class CollectionVerb { List = 1, Get = 2, Create = 4, Update = 8, Delete = 16 };
Q_DECLARE_FLAGS(CollectionVerbs, CollectionVerb)
Q_DECLARE_OPERATORS_FOR_FLAGS(CollectionVerbs)
inline constexpr CollectionVerbs kAllCollectionVerbs = CollectionVerb::List | CollectionVerb::Get
    | CollectionVerb::Create | CollectionVerb::Update | CollectionVerb::Delete;

// GET and POST at `path`, GET, PUT and DELETE at `path/{id}`.
void addCollectionRoutes(RouteTable &table, const QString &path, UserTypes allowed, const CollectionSpec &spec,
                         CollectionVerbs verbs = kAllCollectionVerbs);

} // namespace nuvela::backend
