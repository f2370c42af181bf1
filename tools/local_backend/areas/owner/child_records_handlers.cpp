/*
 * Answers requests about the records kept around one child: parents, health declarations,
 * documents, milestones and development items. Apart from parentPhoto, whose path names a parent,
 * the handlers first resolve the child through childOf, so a child the caller may not see ends in
 * a 404 before its rows are read or written. Lists come from ofChild, which narrows a daycare's
 * collection to that child. Updates load the stored document, change some fields and hand the
 * whole document back to the store. A picture goes to file storage first, and the record then
 * keeps the id found in the returned address.
 */
#include "areas/owner/child_records_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/files/file_handlers.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::child_records {

namespace {

const QString kChildren = u"children"_s;
const QString kParents = u"parents"_s;
const QString kDeclarations = u"health_declarations"_s;
const QString kDocuments = u"child_documents"_s;
const QString kMilestones = u"milestones"_s;
const QString kDevelopment = u"development_items"_s;

// Compared exactly, in lower case, with the trimmed `document_type` part in uploadDocument.
const QStringList kDocumentTypes{u"birth_certificate"_s, u"health_form"_s, u"vaccination_card"_s,
                                 u"id_copy"_s,           u"photo"_s,       u"other"_s};
// Shared by milestones and development items. The statistics in milestones() start with a zero for
// each of these four, so a status added here needs a zero there too, or it is counted only in the
// total.
const QStringList kMilestoneStatuses{u"not_started"_s, u"in_progress"_s, u"achieved"_s, u"needs_support"_s};

// One reply for a child that does not exist and for a child that is not the parent's own, so a
// parent cannot tell the two cases apart.
ApiError childNotFound()
{
    return ApiError(404, u"not_found"_s, u"הילד לא נמצא במעון."_s);
}

// The child of the path within the caller's daycare; a parent finds only
// their own children.
QJsonObject childOf(Backend &backend, const RouteRequest &request)
{
    const Caller &who = request.who();
    const std::optional<QJsonObject> doc = backend.store().document(kChildren, request.idParam(), who.daycareId);
    if (!doc)
        throw childNotFound();
    // The stored list is searched for the user id as a JSON number, so an id kept there as text
    // does not match. A missing `parent_ids` reads as an empty list, and the parent is refused.
    if (who.type == UserType::Parent && !doc->value(u"parent_ids"_s).toArray().contains(QJsonValue(who.userId)))
        throw childNotFound();
    return *doc;
}

// The documents of a collection that belong to one child, in id order.
QList<QJsonObject> ofChild(Backend &backend, const QString &collection, qint64 daycareId, qint64 childId)
{
    QList<QJsonObject> out;
    // Filters in memory over all of the daycare's rows in the collection. A row without a numeric
    // `child_id` reads as 0.
    for (const QJsonObject &doc : backend.store().documents(collection, daycareId))
        if (doc.value(u"child_id"_s).toInteger() == childId)
            out.append(doc);
    return out;
}

// Builds the answer field by field, so whatever else the parent's record holds stays out of the
// reply. A missing `parent_type` is shown as guardian.
QJsonObject parentView(Backend &backend, const QJsonObject &parent, qint64 daycareId)
{
    QString photo = parent.value(u"profile_photo_url"_s).toString();
    // A stored address wins; the file id is used to build one only when no address is kept.
    if (photo.isEmpty() && parent.contains(u"photo_file_id"_s))
        photo = fileAddress(backend, parent.value(u"photo_file_id"_s).toInteger(), daycareId);
    return QJsonObject{
        {u"id"_s, parent.value(u"id"_s)},
        {u"parent_type"_s, parent.value(u"parent_type"_s).toString(u"guardian"_s)},
        {u"first_name"_s, parent.value(u"first_name"_s)},
        {u"last_name"_s, parent.value(u"last_name"_s)},
        {u"phone"_s, parent.value(u"phone"_s)},
        {u"email"_s, parent.value(u"email"_s)},
        {u"profile_photo_url"_s, photo},
        {u"photo_id"_s, parent.value(u"photo_file_id"_s)},
    };
}

// The id of a stored file from the address it is served at ("…/files/<id>/<name>").
QJsonValue fileIdOf(const QString &address)
{
    // For example, "/files/42/photo.png" gives 42, while an address without that pattern gives
    // null. Being static, the expression is built once and reused by later calls.
    static const QRegularExpression kId(u"/files/(\\d+)/"_s);
    const QRegularExpressionMatch match = kId.match(address);
    return match.hasMatch() ? QJsonValue(match.captured(1).toLongLong()) : QJsonValue(QJsonValue::Null);
}

// Counts completed months and words them in Hebrew, in months below one year and in years and
// months from then on. A date that cannot be read or lies in the future gives an empty text.
QString ageDisplay(const QString &birthDate, const QDate &today)
{
    // The first ten characters are the date part, so a time after it does not spoil the parsing.
    const QDate born = QDate::fromString(birthDate.left(10), Qt::ISODate);
    if (!born.isValid() || born > today)
        return QString();
    // The month of the last birthday day counts only once that day is reached. Born 2023-05-20 and
    // seen on 2024-08-10, the difference is 12 + 8 - 5 = 15, less one for the day, so 14: one year
    // and two months.
    int months = (today.year() - born.year()) * 12 + today.month() - born.month();
    if (today.day() < born.day())
        --months;
    if (months < 12)
        return u"גיל: %1 חודשים"_s.arg(months);
    return u"גיל: %1 שנים ו-%2 חודשים"_s.arg(months / 12).arg(months % 12);
}

// Keeps updateMilestone and updateDevelopment on the same field name and the same refusal text.
QString statusOf(const QJsonObject &body, const QStringList &allowed)
{
    return requiredChoice(body, u"status"_s, allowed, u"סטטוס לא תקין."_s);
}

} // namespace

RouteReply parents(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject child = childOf(backend, request);
    QJsonArray out;
    // The answer follows the order of `parent_ids`. An id with no parent record in this daycare is
    // passed over, so one stale link does not fail the whole request.
    for (const QJsonValue &id : child.value(u"parent_ids"_s).toArray()) {
        const std::optional<QJsonObject> parent = backend.store().document(kParents, id.toInteger(), who.daycareId);
        if (parent)
            out.append(parentView(backend, *parent, who.daycareId));
    }
    return RouteReply::ok({{u"success"_s, true}, {u"parents"_s, out}});
}

// The path id is a parent's, so childOf plays no part here; the lookup within the caller's daycare
// is what limits whose photo can be replaced.
RouteReply parentPhoto(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 id = request.idParam();
    std::optional<QJsonObject> parent = backend.store().document(kParents, id, who.daycareId);
    if (!parent)
        throw ApiError(404, u"not_found"_s, u"ההורה לא נמצא במעון."_s);
    // The parent is looked up before the picture is read and stored, so an unknown id leaves no
    // file behind.
    const UploadedImage image = requireImage(request, "image");
    const QString url = storeFile(backend, who, {u"photo"_s, u"parent"_s, id, image.data, image.kind});
    const QJsonValue fileId = fileIdOf(url);
    // The address is kept under two names, and the file id beside it. All three change together,
    // because parentView prefers the address and an old one would hide the new picture.
    parent->insert(u"profile_photo_url"_s, url);
    parent->insert(u"photo"_s, url);
    parent->insert(u"photo_file_id"_s, fileId);
    backend.store().update(kParents, id, *parent);
    return RouteReply::ok({{u"success"_s, true}, {u"profile_photo_url"_s, url}, {u"photo_id"_s, fileId}});
}

RouteReply healthDeclarations(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject child = childOf(backend, request);
    QList<QJsonObject> rows = ofChild(backend, kDeclarations, who.daycareId, child.value(u"id"_s).toInteger());
    // The times are compared as text, which equals time order while the rows share one year-first
    // layout. The stable sort leaves declarations with the same time in id order.
    std::stable_sort(rows.begin(), rows.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"created_at"_s).toString() > b.value(u"created_at"_s).toString();
    });
    QJsonArray out;
    for (const QJsonObject &row : rows)
        out.append(row);
    return RouteReply::ok({{u"success"_s, true}, {u"declarations"_s, out}});
}

RouteReply addHealthDeclaration(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject child = childOf(backend, request);
    const QJsonObject body = request.bodyObject();
    QJsonObject doc{
        {u"child_id"_s, child.value(u"id"_s)},
        {u"symptoms"_s, storedText(textField(body, u"symptoms"_s), u"symptoms"_s)},
        {u"notes"_s, storedText(textField(body, u"notes"_s), u"notes"_s)},
        {u"declared_by"_s, displayName(who.record)},
        {u"created_at"_s, Backend::formatTime(backend.now()).replace(u' ', u'T')},
    };
    // A temperature that is absent or null leaves the field out of the document. Otherwise it must
    // be a JSON number from 30 to 45, both ends included: 38.5 is kept, while the text "38.5" is
    // refused. The check comes before the insert, so a refused declaration is not stored.
    if (body.contains(u"temperature"_s) && !body.value(u"temperature"_s).isNull()) {
        const QJsonValue temperature = body.value(u"temperature"_s);
        if (!temperature.isDouble() || temperature.toDouble() < 30 || temperature.toDouble() > 45)
            throw ApiError(400, u"rest_invalid_param"_s, u"החום אינו מספר תקין."_s,
                           {{u"params"_s, QJsonArray{u"temperature"_s}}});
        doc.insert(u"temperature"_s, temperature.toDouble());
    }
    const qint64 id = backend.store().insert(kDeclarations, who.daycareId, doc);
    doc.insert(u"id"_s, id);
    return RouteReply::ok({{u"success"_s, true}, {u"declaration"_s, doc}}, 201);
}

RouteReply documents(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject child = childOf(backend, request);
    QJsonArray out;
    for (const QJsonObject &row : ofChild(backend, kDocuments, who.daycareId, child.value(u"id"_s).toInteger())) {
        // Description and address are added only when the row has them, so a client must expect
        // either key to be absent. The address is built from the file id on each request, since
        // uploadDocument keeps the id and not the address.
        QJsonObject doc{{u"id"_s, row.value(u"id"_s)},
                        {u"type"_s, row.value(u"type"_s)},
                        {u"upload_date"_s, row.value(u"upload_date"_s)}};
        if (row.contains(u"description"_s))
            doc.insert(u"description"_s, row.value(u"description"_s));
        if (row.contains(u"file_id"_s))
            doc.insert(u"file_url"_s, fileAddress(backend, row.value(u"file_id"_s).toInteger(), who.daycareId));
        out.append(doc);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"documents"_s, out}});
}

RouteReply uploadDocument(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject child = childOf(backend, request);
    const std::optional<FormFile> typePart = formFile(request, "document_type");
    // The type arrives as a form part, not as JSON. A missing part becomes an empty text, which is
    // not in the list, so it gets the same 400 as an unknown type. This happens before storeFile,
    // so a wrong type stores no picture.
    const QString type = typePart ? QString::fromUtf8(typePart->data).trimmed() : QString();
    if (!kDocumentTypes.contains(type))
        throw ApiError(400, u"rest_invalid_param"_s, u"סוג המסמך אינו תקין."_s,
                       {{u"params"_s, QJsonArray{u"document_type"_s}}});
    const UploadedImage image = requireImage(request, "file");
    const qint64 childId = child.value(u"id"_s).toInteger();
    const QString url = storeFile(backend, who, {u"document"_s, u"child"_s, childId, image.data, image.kind});
    QJsonObject doc{{u"child_id"_s, childId},
                    {u"type"_s, type},
                    {u"upload_date"_s, backend.today().toString(Qt::ISODate)},
                    {u"file_id"_s, fileIdOf(url)}};
    const qint64 id = backend.store().insert(kDocuments, who.daycareId, doc);
    return RouteReply::ok({{u"success"_s, true}, {u"document_id"_s, id}, {u"type"_s, type}, {u"file_url"_s, url}}, 201);
}

RouteReply milestones(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject child = childOf(backend, request);
    const qint64 childId = child.value(u"id"_s).toInteger();
    const QString category = request.query.queryItemValue(u"category"_s).trimmed();
    static const QList<std::pair<QString, QString>> kCategories{
        {u"motor_gross"_s, u"מוטוריקה גסה"_s}, {u"motor_fine"_s, u"מוטוריקה עדינה"_s},
        {u"language"_s, u"שפה ותקשורת"_s},     {u"social"_s, u"חברתי-רגשי"_s},
        {u"cognitive"_s, u"קוגניטיבי"_s},      {u"self_care"_s, u"טיפול עצמי"_s},
    };
    // The statistics run over all of the child's rows, before the category filter, so asking for
    // one category changes the list but not the totals.
    const QList<QJsonObject> rows = ofChild(backend, kMilestones, who.daycareId, childId);
    QJsonObject stats{
        {u"total"_s, 0}, {u"achieved"_s, 0}, {u"in_progress"_s, 0}, {u"needs_support"_s, 0}, {u"not_started"_s, 0}};
    for (const QJsonObject &row : rows) {
        // A row without a status counts as not started. An unknown status adds to the total alone,
        // so the four counts can sum to less than it.
        const QString status = row.value(u"status"_s).toString(u"not_started"_s);
        stats.insert(u"total"_s, stats.value(u"total"_s).toInt() + 1);
        if (stats.contains(status))
            stats.insert(status, stats.value(status).toInt() + 1);
    }
    QJsonArray categories;
    // This order is the order of the answer. Categories without rows are left out, an unknown
    // `category` gives an empty list instead of an error, and a row whose category is not listed
    // appears only in the statistics.
    for (const auto &[key, label] : kCategories) {
        if (!category.isEmpty() && category != key)
            continue;
        QJsonArray items;
        for (const QJsonObject &row : rows) {
            if (row.value(u"category"_s).toString() != key)
                continue;
            QJsonObject item = row;
            item.remove(u"daycare_id"_s);
            item.remove(u"child_id"_s);
            items.append(item);
        }
        if (!items.isEmpty())
            categories.append(QJsonObject{{u"key"_s, key}, {u"label"_s, label}, {u"milestones"_s, items}});
    }
    const QJsonObject summary{
        {u"id"_s, childId},
        {u"name"_s, displayName(child)},
        {u"age_display"_s, ageDisplay(birthDateText(child), backend.today())},
    };
    return RouteReply::ok(
        {{u"success"_s, true}, {u"child"_s, summary}, {u"categories"_s, categories}, {u"stats"_s, stats}});
}

RouteReply updateMilestone(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject child = childOf(backend, request);
    const qint64 milestoneId = request.idParam(u"milestoneId"_s);
    std::optional<QJsonObject> row = backend.store().document(kMilestones, milestoneId, who.daycareId);
    // The milestone must belong to the child in the path. Checking the daycare alone would let a
    // request that names one child change another child's milestone.
    if (!row || row->value(u"child_id"_s).toInteger() != child.value(u"id"_s).toInteger())
        throw ApiError(404, u"not_found"_s, u"אבן הדרך לא נמצאה."_s);
    const QJsonObject body = request.bodyObject();
    row->insert(u"status"_s, statusOf(body, kMilestoneStatuses));
    // Notes that are not sent stay as they were; sending them replaces them.
    if (body.contains(u"notes"_s))
        row->insert(u"notes"_s, storedText(textField(body, u"notes"_s), u"notes"_s));
    row->insert(u"updated_at"_s, Backend::formatTime(backend.now()));
    row->insert(u"updated_by"_s, displayName(who.record));
    backend.store().update(kMilestones, milestoneId, *row);
    return RouteReply::ok({{u"success"_s, true}, {u"message"_s, u"אבן הדרך עודכנה"_s}});
}

RouteReply development(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject child = childOf(backend, request);
    QJsonArray out;
    // The loop variable is a copy, so dropping the daycare id shapes only the answer.
    for (QJsonObject row : ofChild(backend, kDevelopment, who.daycareId, child.value(u"id"_s).toInteger())) {
        row.remove(u"daycare_id"_s);
        out.append(row);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"milestones"_s, out}});
}

RouteReply updateDevelopment(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject child = childOf(backend, request);
    const QJsonObject body = request.bodyObject();
    // Here the item's id comes from the body, while the path names the child. The pair is checked
    // below just as in updateMilestone.
    const qint64 itemId = requiredId(body, u"milestone_id"_s);
    std::optional<QJsonObject> row = backend.store().document(kDevelopment, itemId, who.daycareId);
    if (!row || row->value(u"child_id"_s).toInteger() != child.value(u"id"_s).toInteger())
        throw ApiError(404, u"not_found"_s, u"אבן הדרך לא נמצאה."_s);
    row->insert(u"status"_s, statusOf(body, kMilestoneStatuses));
    if (body.contains(u"notes"_s))
        row->insert(u"notes"_s, storedText(textField(body, u"notes"_s), u"notes"_s));
    row->insert(u"updated_at"_s, Backend::formatTime(backend.now()).replace(u' ', u'T'));
    backend.store().update(kDevelopment, itemId, *row);
    return RouteReply::ok({{u"success"_s, true}, {u"milestone"_s, *row}});
}

} // namespace nuvela::backend::child_records
