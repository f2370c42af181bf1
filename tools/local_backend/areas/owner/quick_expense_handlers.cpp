/*
 * Serves the routes for small expenses of a daycare and moves each one through pending, approved
 * and synced. The shared document handlers, configured by one spec, do the listing and editing,
 * while the code here adds the checks, the multipart form with a receipt, and the status steps. An
 * expense must be approved before it can be synced, and syncing books an entry in
 * `finance_entries`, with each record holding the other's id. Receipt addresses and wallet names
 * are worked out for the replies and are not written back to the store by this code.
 */
#include "areas/owner/quick_expense_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/collection_handlers.h"
#include "core/files/file_handlers.h"
#include "core/handler_support.h"
#include "core/store/store.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::quick_expenses {

namespace {

// Must stay above `kQuickSpec`, which copies it while it is initialised: globals of one source
// file are initialised in the order they are written.
const QString kQuick = u"quick_expenses"_s;

// Fills and checks a record for the shared handlers, which receive it through `kQuickSpec`.
// Without `previous` the record is new and also gets its recorder and its first status. Throws a
// 400 naming the bad field.
void prepareQuick(QJsonObject &doc, const QJsonObject *previous, RouteRequest &request, Backend &backend)
{
    // Reads a number or numeric text alike. A missing or unreadable amount becomes 0 and is
    // refused with the negative ones, so a credit is marked by `is_credit` and not by its sign.
    if (doc.value(u"amount"_s).toVariant().toDouble() <= 0)
        throw ApiError(400, u"rest_invalid_param"_s, u"יש להזין סכום."_s, {{u"params"_s, QJsonArray{u"amount"_s}}});
    QString date = doc.value(u"expense_date"_s).toString().trimmed();
    if (date.isEmpty()) {
        date = backend.today().toString(Qt::ISODate);
        doc.insert(u"expense_date"_s, date);
    }
    // Checks the calendar as well as the shape: "2024-02-30" is refused.
    if (!QDate::fromString(date, u"yyyy-MM-dd"_s).isValid())
        throw ApiError(400, u"rest_invalid_param"_s, u"תאריך ההוצאה אינו תקין."_s,
                       {{u"params"_s, QJsonArray{u"expense_date"_s}}});
    // Derived from the date each time, so that the two agree after the date is changed:
    // "2024-03-15" gives "2024-03".
    doc.insert(u"month"_s, date.left(7));
    // Only for a new record: doing this on an edit would put an approved or synced expense back to
    // pending and hand it to whoever edited it.
    if (!previous) {
        // Who recorded it is the token's, whatever the body says.
        doc.insert(u"employee_id"_s, request.who().userId);
        doc.insert(u"recorded_by_type"_s, userTypeText(request.who().type));
        doc.insert(u"status"_s, u"pending"_s);
    }
}

using K = FieldKind;

// The protected fields are those this code sets itself, in `prepareQuick`, `create`, `approve`,
// `syncOne` or `shownExpense`. `fields` gives the kind of each value a caller may send and also
// drives `formBody`, so a field added here is read from forms too.
const CollectionSpec kQuickSpec{.collection = kQuick,
                                .itemKey = u"expense"_s,
                                .listKey = u"expenses"_s,
                                .protectedFields = {u"month"_s, u"employee_id"_s, u"recorded_by_type"_s, u"status"_s,
                                                    u"receipt_image_url"_s, u"receipt_file_id"_s, u"approved_by"_s,
                                                    u"approved_at"_s, u"synced_at"_s, u"cashflow_entry_id"_s,
                                                    u"wallet_name"_s},
                                .prepare = prepareQuick,
                                .fields = {{u"category_id"_s, K::Id},
                                           {u"wallet_id"_s, K::Id},
                                           {u"expense_date"_s, K::Text},
                                           {u"expense_time"_s, K::Text},
                                           {u"description"_s, K::Text},
                                           {u"vendor_name"_s, K::Text},
                                           {u"vendor_id"_s, K::Text},
                                           {u"payment_source"_s, K::Text},
                                           {u"document_type"_s, K::Text},
                                           {u"document_number"_s, K::Text},
                                           {u"notes"_s, K::Text},
                                           {u"amount"_s, K::Amount},
                                           {u"vat_amount"_s, K::Amount},
                                           {u"amount_before_vat"_s, K::Amount},
                                           {u"has_vat"_s, K::Flag},
                                           {u"is_credit"_s, K::Flag}}};

// The expense as callers see it: its receipt's address and its wallet's name.
QJsonObject shownExpense(Backend &backend, QJsonObject expense)
{
    const qint64 daycare = expense.value(u"daycare_id"_s).toInteger();
    const qint64 fileId = expense.value(u"receipt_file_id"_s).toInteger();
    // An id of 0 means no receipt, since a missing value also reads as 0. With no receipt or no
    // address the field is left as it was.
    if (fileId > 0) {
        const QString address = fileAddress(backend, fileId, daycare);
        if (!address.isEmpty())
            expense.insert(u"receipt_image_url"_s, address);
    }
    const qint64 walletId = expense.value(u"wallet_id"_s).toInteger();
    // Looked up by id for each reply, so a renamed wallet shows its present name on old expenses
    // as well.
    if (walletId > 0)
        if (const std::optional<QJsonObject> wallet = backend.store().document(u"expense_wallets"_s, walletId, daycare))
            expense.insert(u"wallet_name"_s, wallet->value(u"wallet_name"_s));
    return expense;
}

// Handles both reply shapes, one `expense` or a list of `expenses`; other keys pass through
// unchanged.
QJsonObject shownReply(Backend &backend, QJsonObject reply)
{
    if (reply.value(u"expense"_s).isObject())
        reply.insert(u"expense"_s, shownExpense(backend, reply.value(u"expense"_s).toObject()));
    if (reply.value(u"expenses"_s).isArray()) {
        // `toArray` gives a copy, so the list is built anew and put back under its key.
        QJsonArray list;
        for (const QJsonValue &expense : reply.value(u"expenses"_s).toArray())
            list.append(shownExpense(backend, expense.toObject()));
        reply.insert(u"expenses"_s, list);
    }
    return reply;
}

RouteReply withShown(Backend &backend, RouteReply reply)
{
    if (reply.body.isObject())
        reply.body = shownReply(backend, reply.body.toObject());
    return reply;
}

// The text parts of a multipart form as a body: flags written as text
// ("true", "false") become flags; everything else is checked as JSON would be.
QJsonObject formBody(const RouteRequest &request)
{
    QJsonObject body;
    for (auto it = kQuickSpec.fields.cbegin(); it != kQuickSpec.fields.cend(); ++it) {
        const std::optional<FormFile> part = formFile(request, it.key().toUtf8());
        // A part with a file name is an upload and not a text value. A skipped field stays out of
        // the body altogether, instead of arriving as empty text.
        if (!part || part->fileName.size() > 0)
            continue;
        const QString text = QString::fromUtf8(part->data).trimmed();
        // Only flag fields are converted: "true" in `notes` stays text, and so does an amount such
        // as "12.50".
        if (it.value() == K::Flag && (text == u"true"_s || text == u"false"_s))
            body.insert(it.key(), text == u"true"_s);
        else
            body.insert(it.key(), text);
    }
    return body;
}

// A cash-flow entry of the daycare for the expense (a credit as income).
qint64 bookInCashflow(Backend &backend, const Caller &caller, const QJsonObject &expense)
{
    // The amount is written without a sign, so this type alone tells money in from money out.
    const bool credit = expense.value(u"is_credit"_s).toVariant().toBool();
    const QString type = credit ? u"income"_s : u"expense"_s;
    QString description = expense.value(u"vendor_name"_s).toString();
    const QString what = expense.value(u"description"_s).toString();
    // Vendor "A" with description "B" gives "A · B"; when one of them is empty the other stands
    // alone, without the separator.
    if (!what.isEmpty())
        description = description.isEmpty() ? what : description + u" · "_s + what;
    // The amount is stored as text with two decimals, 12.5 as "12.50". `quick_expense_id` leads
    // back from the entry to its expense.
    return backend.store().insert(
        u"finance_entries"_s, caller.daycareId,
        {{u"type"_s, type},
         {u"category_type"_s, type},
         {u"category_id"_s, QJsonValue::Null},
         {u"category"_s, credit ? u"other_income"_s : QString()},
         {u"section"_s, u"business"_s},
         {u"amount"_s, QString::number(expense.value(u"amount"_s).toVariant().toDouble(), 'f', 2)},
         {u"description"_s, description.left(500)},
         {u"date"_s, expense.value(u"expense_date"_s).toString()},
         {u"quick_expense_id"_s, expense.value(u"id"_s)},
         // The owner's quick-expenses tab shows the entries marked quick.
         {u"source"_s, u"quick_expense"_s},
         {u"status"_s, u"synced"_s},
         {u"created_by_type"_s, userTypeText(caller.type)},
         {u"created_by_id"_s, caller.userId},
         {u"created_at"_s, Backend::formatTime(backend.now())}});
}

// Builds the 409 for a step taken in the wrong status; the caller throws it.
ApiError wrongStatus(const QString &message)
{
    return ApiError(409, u"invalid_status"_s, message);
}

// Books the approved expense and marks it synced; its entry's id.
qint64 syncOne(Backend &backend, const Caller &caller, QJsonObject expense)
{
    // The entry comes first because the expense has to store its id. The status is not checked
    // here: callers must pass only approved expenses, and the change to synced is what keeps a
    // later run from booking the same one again.
    const qint64 entry = bookInCashflow(backend, caller, expense);
    expense.insert(u"status"_s, u"synced"_s);
    expense.insert(u"synced_at"_s, Backend::formatTime(backend.now()));
    expense.insert(u"cashflow_entry_id"_s, entry);
    backend.store().update(kQuick, expense.value(u"id"_s).toInteger(), expense);
    return entry;
}

} // namespace

RouteReply list(RouteRequest &request, Backend &backend)
{
    static const RouteHandler handler = listDocuments(kQuickSpec);
    const QString month = request.query.queryItemValue(u"month"_s).trimmed();
    static const QRegularExpression kMonth(u"^\\d{4}-\\d{2}$"_s);
    // Checks the shape only: "2024-13" passes but matches no valid expense date.
    if (!month.isEmpty() && !kMonth.match(month).hasMatch())
        throw ApiError(400, u"rest_invalid_param"_s, u"חודש לא תקין (YYYY-MM)."_s,
                       {{u"params"_s, QJsonArray{u"month"_s}}});
    RouteReply reply = handler(request, backend);
    // The month is the expense date's.
    if (!month.isEmpty() && reply.body.isObject()) {
        // Narrows the list the handler has returned, before `withShown`, so receipts and wallets
        // are looked up only for the expenses kept. Other keys of the body stay as the handler set
        // them.
        QJsonObject body = reply.body.toObject();
        QJsonArray kept;
        for (const QJsonValue &expense : body.value(u"expenses"_s).toArray())
            if (expense[u"expense_date"_s].toString().left(7) == month)
                kept.append(expense);
        body.insert(u"expenses"_s, kept);
        reply.body = body;
    }
    return withShown(backend, reply);
}

RouteReply create(RouteRequest &request, Backend &backend)
{
    static const RouteHandler handler = createDocument(kQuickSpec);
    // Only the start is compared, because a multipart content type goes on with its subtype and
    // boundary.
    const bool form = request.contentType.toLower().startsWith("multipart/");
    std::optional<UploadedImage> receipt;
    if (form) {
        // The image is read before the handler creates the record. The text parts then take the
        // place of the body, so the same handler and checks serve forms and JSON.
        receipt = requireImage(request, "receipt_image");
        request.body = formBody(request);
    }
    RouteReply reply = handler(request, backend);
    if (receipt) {
        // The receipt is attached in a second step, as the record needs its id before it can be
        // updated.
        const qint64 id = reply.body.toObject().value(u"id"_s).toInteger();
        const Caller &caller = request.who();
        const QString address = storeFile(
            backend, caller, {u"document"_s, userTypeText(caller.type), caller.userId, receipt->data, receipt->kind});
        QJsonObject expense = backend.store().document(kQuick, id).value_or(QJsonObject());
        // The file's id after its address's "/files/".
        const QString tail = address.mid(address.indexOf(u"/files/"_s) + 7);
        // An address containing "/files/42/x" leaves "42/x" after the seven characters of
        // "/files/", and its first section gives 42. Text that is not a number gives 0, which
        // `shownExpense` takes as no receipt.
        expense.insert(u"receipt_file_id"_s, tail.section(u'/', 0, 0).toLongLong());
        backend.store().update(kQuick, id, expense);
        // The handler's reply was made before the receipt was attached; without the newer record
        // `withShown` would find no file id to turn into an address.
        QJsonObject body = reply.body.toObject();
        body.insert(u"expense"_s, expense);
        reply.body = body;
    }
    return withShown(backend, reply);
}

RouteReply update(RouteRequest &request, Backend &backend)
{
    static const RouteHandler handler = updateDocument(kQuickSpec);
    return withShown(backend, handler(request, backend));
}

RouteReply remove(RouteRequest &request, Backend &backend)
{
    static const RouteHandler handler = deleteDocument(kQuickSpec);
    return handler(request, backend);
}

RouteReply approve(RouteRequest &request, Backend &backend)
{
    QJsonObject expense = daycareRecord(backend, request, kQuick, u"ההוצאה לא נמצאה."_s);
    // A repeated approval gets a 409, so the first approver and time are kept.
    if (expense.value(u"status"_s).toString() != u"pending"_s)
        throw wrongStatus(u"אפשר לאשר רק הוצאה ממתינה."_s);
    expense.insert(u"status"_s, u"approved"_s);
    expense.insert(u"approved_by"_s, request.who().userId);
    expense.insert(u"approved_at"_s, Backend::formatTime(backend.now()));
    // Stored before `shownExpense` adds its fields to a copy, which keeps the address and wallet
    // name out of the saved record.
    backend.store().update(kQuick, expense.value(u"id"_s).toInteger(), expense);
    return RouteReply::ok({{u"success"_s, true}, {u"expense"_s, shownExpense(backend, expense)}});
}

RouteReply sync(RouteRequest &request, Backend &backend)
{
    const QJsonObject expense = daycareRecord(backend, request, kQuick, u"ההוצאה לא נמצאה."_s);
    if (expense.value(u"status"_s).toString() != u"approved"_s)
        throw wrongStatus(u"אפשר לסנכרן לתזרים רק הוצאה מאושרת."_s);
    const qint64 entry = syncOne(backend, request.who(), expense);
    return RouteReply::ok({{u"success"_s, true}, {u"cashflow_entry_id"_s, entry}});
}

// Books the approved expenses of the caller's daycare in one call. Those in another status are
// passed over and counted nowhere: with three approved, one of them undated, and two pending, the
// reply says 2 synced and 1 failed.
RouteReply syncAll(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    int synced = 0;
    int failed = 0;
    for (const QJsonObject &expense : backend.store().documents(kQuick, caller.daycareId)) {
        if (expense.value(u"status"_s).toString() != u"approved"_s)
            continue;
        // The entry takes its date from the expense, so an undated one is not booked. It stays
        // approved and counts as failed again on the next run until it has a date.
        if (expense.value(u"expense_date"_s).toString().isEmpty()) {
            ++failed;
            continue;
        }
        syncOne(backend, caller, expense);
        ++synced;
    }
    return RouteReply::ok({{u"success"_s, true}, {u"synced_count"_s, synced}, {u"failed_count"_s, failed}});
}

} // namespace nuvela::backend::quick_expenses
