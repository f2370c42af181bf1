/*
 * Answers the requests on a daycare's finance documents: the paged monthly list, uploads, tags,
 * batch jobs over the documents, linked accounts and the mail sync. Each handler first checks the
 * caller through requireDocumentBooks, then works on the store's records of that daycare. The sync
 * has no worker of its own: toggleSync records a start time, and the first later handler that goes
 * through fdSettledSync once the 60 seconds are over ends the run and adds its documents, whose
 * contents are fixed here. The batch jobs remember no position between calls, so the client sends
 * the offset with each one.
 */
#include "areas/finance/finance_documents_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/files/file_handlers.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::finance_documents {

namespace {

// Names of the store's collections. The handlers read them by daycare id, but update and remove
// records by record id alone.
const QString kFdDocs = u"finance_documents"_s;
const QString kFdTags = u"document_tags"_s;
const QString kFdAccounts = u"finance_mail_accounts"_s;
const QString kFdAccountants = u"finance_accountants"_s;
const QString kFdSync = u"finance_sync_state"_s;
const QString kFdCloud = u"cloud_connections"_s;
constexpr int kFdPageSize = 10;
// 10 × 1024 × 1024 = 10485760 bytes; a file of exactly this size still passes, as upload refuses
// only what is larger.
constexpr qsizetype kFdMaxUpload = 10 * 1024 * 1024;
// Length of a sync run. fdSettledSync ends a run by it and syncProgress divides by it, so both
// must use the same value.
constexpr qint64 kFdSyncSeconds = 60;
constexpr int kFdMaxSearch = 100;
constexpr int kFdMaxTagName = 50;
constexpr int kFdMaxTagDescription = 200;

// Serves both as the accepted values of the list's `tab` and as the keys of its `counts`. Apart
// from "all" and "suspicious", an entry is compared with a document's `category` as it stands, so
// a new tab needs documents stored under the same word or a case of its own in fdInTab.
const QStringList kFdTabs{u"all"_s, u"expense"_s, u"income"_s, u"credit"_s, u"orders"_s, u"payroll"_s, u"suspicious"_s};
// The first entry of this list and of the payroll list means no narrowing, the same as leaving the
// parameter out; list tests for these two words by name.
const QStringList kFdCreditSubTabs{u"all-credits"_s, u"credit-to-customers"_s, u"credit-from-vendors"_s};
const QStringList kFdPayrollSubTabs{u"all-payroll"_s, u"payslips"_s, u"distributions"_s, u"bituach-leumi"_s,
                                    u"pension"_s};
// The values a document's `source` can be filtered by. Here upload writes "manual" and a finished
// mail sync writes "email".
const QStringList kFdSources{u"email"_s, u"whatsapp"_s, u"manual"_s, u"mobile_payment"_s, u"bank_api"_s};

// The documents are the owner's, a manager's and an acting administrator's.
const Caller &requireDocumentBooks(const RouteRequest &request)
{
    const Caller &caller = request.who();
    // An employee passes only with a manager's record, and a support administrator only while
    // acting for a daycare. Anyone else, parents included, is refused before a handler reads or
    // changes a record.
    const bool allowed = caller.type == UserType::Owner
        || (caller.type == UserType::Employee && isManagerRecord(caller.record))
        || (caller.type == UserType::SupportAdmin && caller.actingForDaycare);
    if (!allowed)
        throw roleRefusal(u"אין הרשאה למסמכי הכספים של המעון."_s);
    return caller;
}

// Builds the 400 answer for a bad parameter and names the parameter under `params`. It only
// returns the error; the caller has to throw it.
ApiError fdInvalid(const QString &key, const QString &message)
{
    return ApiError(400, u"rest_invalid_param"_s, message, {{u"params"_s, QJsonArray{key}}});
}

// A whole number of the query (absent: `fallback`) within `low` … `high`.
int fdQueryNumber(const RouteRequest &request, const QString &key, int fallback, int low, int high)
{
    // Only a missing key gives the fallback. A key sent without a value, as in `page=`, fails the
    // conversion below and is refused.
    if (!request.query.hasQueryItem(key))
        return fallback;
    bool ok = false;
    const int value = request.query.queryItemValue(key).trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        throw fdInvalid(key, u"ערך לא תקין."_s);
    return value;
}

// A whole number of the body (absent: `fallback`) within `low` … `high`.
int fdBodyNumber(const QJsonObject &body, const QString &key, int fallback, int low, int high)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    double number = 0;
    // Accepts a JSON number or a string that holds one, so 5 and "5" mean the same. Other types,
    // such as true or an array, read as an empty string here, which does not convert and is
    // refused.
    if (value.isDouble())
        number = value.toDouble();
    else {
        bool ok = false;
        number = value.toString().trimmed().toInt(&ok);
        if (!ok)
            throw fdInvalid(key, u"ערך לא תקין."_s);
    }
    // The fraction is tested before the cast, so 5.0 passes and 5.5 is refused instead of being
    // cut to 5. The range test comes before the cast too, which keeps a huge number from
    // overflowing the int.
    if (std::trunc(number) != number || number < low || number > high)
        throw fdInvalid(key, u"ערך לא תקין."_s);
    return int(number);
}

// A query choice of `choices`; empty when absent.
QString fdQueryChoice(const RouteRequest &request, const QString &key, const QStringList &choices)
{
    const QString value = request.query.queryItemValue(key).trimmed();
    if (!value.isEmpty() && !choices.contains(value))
        throw fdInvalid(key, u"ערך לא תקין."_s);
    return value;
}

// Reads a flag stored either as true or as the number 1. An absent key, null, another number or a
// string, even "1", counts as not set.
bool fdFlag(const QJsonObject &doc, const QString &key)
{
    const QJsonValue value = doc.value(key);
    return value.isBool() ? value.toBool() : value.toDouble() == 1;
}

// Sorts a copy by id, oldest id first. The batch handlers depend on this order: their offsets and
// batches mean the same documents on the next call only if the order does not change in between.
QList<QJsonObject> fdById(QList<QJsonObject> docs)
{
    std::sort(docs.begin(), docs.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"id"_s).toInteger() < b.value(u"id"_s).toInteger();
    });
    return docs;
}

// Tabs overlap: a document with `has_issues` set is in "suspicious", in "all" and in the tab of
// its own category, so the counts of the tabs do not add up to the count of "all".
bool fdInTab(const QJsonObject &doc, const QString &tab)
{
    if (tab == u"all")
        return true;
    if (tab == u"suspicious")
        return fdFlag(doc, u"has_issues"_s);
    return doc.value(u"category"_s).toString() == tab;
}

// ---- The mail sync ----

QJsonObject fdSyncStateOf(Backend &backend, qint64 daycareId)
{
    // A daycare that never synced gets a stopped, disabled state without an id. Nothing is stored
    // for it until fdSaveSyncState is called.
    const QList<QJsonObject> states = backend.store().documents(kFdSync, daycareId);
    return states.isEmpty() ? QJsonObject{{u"enabled"_s, false}, {u"running"_s, false}} : states.first();
}

// Keeps one state record per daycare: the first save inserts it, later ones overwrite the first
// record found. It looks the record up again because a default state from fdSyncStateOf carries no
// id.
void fdSaveSyncState(Backend &backend, qint64 daycareId, QJsonObject state)
{
    const QList<QJsonObject> states = backend.store().documents(kFdSync, daycareId);
    if (states.isEmpty())
        backend.store().insert(kFdSync, daycareId, state);
    else
        backend.store().update(kFdSync, states.first().value(u"id"_s).toInteger(), state);
}

// The accounts that take part in a sync, in id order. Both the order in which fdSettledSync gives
// out its documents and the rows of syncProgress rest on that order.
QList<QJsonObject> fdSyncingAccounts(Backend &backend, qint64 daycareId)
{
    QList<QJsonObject> out;
    for (const QJsonObject &account : fdById(backend.store().documents(kFdAccounts, daycareId)))
        if (fdFlag(account, u"sync_enabled"_s))
            out.append(account);
    return out;
}

// Ends a run whose time is up: its documents are kept and the last sync is its end.
QJsonObject fdSettledSync(Backend &backend, qint64 daycareId)
{
    QJsonObject state = fdSyncStateOf(backend, daycareId);
    if (!state.value(u"running"_s).toBool())
        return state;
    const qint64 started = state.value(u"started_at"_s).toInteger();
    // A run started at 1000 is still running at 1059 and is ended by the first call at 1060 or
    // later, however late that call comes.
    if (backend.now() - started < kFdSyncSeconds)
        return state;
    // The accounts are those with sync enabled now, at the end of the run, not those that were
    // enabled when it started.
    const QList<QJsonObject> accounts = fdSyncingAccounts(backend, daycareId);
    const QString day = backend.today().toString(u"yyyy-MM-dd"_s);
    // At most two documents come out of a run, one for each of the first two accounts. With one
    // account only the first vendor is added, with none nothing is.
    for (qsizetype i = 0; i < accounts.size() && i < 2; ++i) {
        backend.store().insert(kFdDocs, daycareId,
                               {{u"document_type"_s, u"invoice"_s},
                                {u"category"_s, u"expense"_s},
                                {u"income_type"_s, u"expense"_s},
                                {u"vendor_name"_s, i == 0 ? u"חברת החשמל"_s : u"בזק"_s},
                                {u"subject"_s, u"חשבונית מהמייל"_s},
                                {u"amount"_s, i == 0 ? 642.3 : 189.9},
                                {u"currency"_s, u"ILS"_s},
                                {u"document_date"_s, day},
                                {u"payment_status"_s, u"pending"_s},
                                {u"source"_s, u"email"_s},
                                {u"mail_account_id"_s, accounts.at(i).value(u"id"_s).toInteger()},
                                {u"ai_done"_s, false},
                                {u"ocr_done"_s, true}});
    }
    // Clearing `running` and saving it is what makes a run end once. If the state stayed as it
    // was, each later call would add the same documents again. `enabled` is left as it is.
    state.insert(u"running"_s, false);
    // The end is the start plus 60 seconds, not the moment of this call. A run started at 12:00:00
    // and first looked at an hour later is still recorded as ended at 12:01:00.
    state.insert(u"last_sync_at"_s, Backend::formatTime(started + kFdSyncSeconds));
    state.insert(u"last_created"_s, int(std::min<qsizetype>(accounts.size(), 2)));
    fdSaveSyncState(backend, daycareId, state);
    // Each account is taken by value, as the stored record is written back whole with only
    // `last_sync` changed.
    for (QJsonObject account : accounts) {
        account.insert(u"last_sync"_s, Backend::formatTime(started + kFdSyncSeconds));
        backend.store().update(kFdAccounts, account.value(u"id"_s).toInteger(), account);
    }
    return state;
}

// The short status that list sends along. Asking for it can end a due run and add documents, so it
// is not a plain read.
QJsonObject fdSyncStatus(Backend &backend, qint64 daycareId)
{
    const QJsonObject state = fdSettledSync(backend, daycareId);
    QJsonObject status{{u"enabled"_s, state.value(u"enabled"_s).toBool()},
                       {u"running"_s, state.value(u"running"_s).toBool()},
                       {u"connected_accounts"_s, int(fdSyncingAccounts(backend, daycareId).size())}};
    const QString last = state.value(u"last_sync_at"_s).toString();
    // A daycare that has not finished a sync gets an explicit null rather than an empty string, so
    // the key is present either way.
    status.insert(u"last_sync_at"_s, last.isEmpty() ? QJsonValue() : QJsonValue(last));
    return status;
}

// ---- Tags ----

const QRegularExpression &fdTagColorPattern()
{
    // Compiled once and shared by later calls. It wants six or eight hex digits after the #, so
    // #1A2B3C and #1A2B3CFF match and the short form #FFF does not.
    static const QRegularExpression pattern(u"^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"_s);
    return pattern;
}

// Checks the body for createTag and updateTag alike and returns the three fields ready to store.
// `selfId` is the tag being changed, which may keep its own name; createTag passes 0, as its tag
// has no id yet.
QJsonObject fdTagFields(Backend &backend, const RouteRequest &request, qint64 daycareId, qint64 selfId)
{
    const QJsonObject body = request.bodyObject();
    const QString name = requiredText(body, u"name"_s);
    if (name.size() > kFdMaxTagName)
        throw fdInvalid(u"name"_s, u"שם התגית ארוך מדי."_s);
    const QString color = textField(body, u"color"_s);
    if (!fdTagColorPattern().match(color).hasMatch())
        throw fdInvalid(u"color"_s, u"צבע לא תקין."_s);
    // A missing or null description becomes an empty one, while a number or an object is refused.
    // The returned fields hold the key in each case, so an update that leaves the description out
    // clears the stored one.
    const QJsonValue given = body.value(u"description"_s);
    if (!given.isUndefined() && !given.isNull() && !given.isString())
        throw fdInvalid(u"description"_s, u"תיאור לא תקין."_s);
    const QString description = given.toString().trimmed();
    if (description.size() > kFdMaxTagDescription)
        throw fdInvalid(u"description"_s, u"התיאור ארוך מדי."_s);
    // Names are compared exactly and within the daycare only: "Rent" and "rent" can stand side by
    // side, a second "Rent" answers 409.
    for (const QJsonObject &tag : backend.store().documents(kFdTags, daycareId))
        if (tag.value(u"id"_s).toInteger() != selfId && tag.value(u"name"_s).toString() == name)
            throw ApiError(409, u"tag_exists"_s, u"תגית בשם זה כבר קיימת."_s);
    // The colour is stored in capitals, so #a1b2c3 and #A1B2C3 end up as the same value.
    return {{u"name"_s, name}, {u"color"_s, color.toUpper()}, {u"description"_s, description}};
}

} // namespace

// Checks the parameters, settles the sync, then narrows in two stages: month, source and search
// decide the counts, and after that the tab and its sub-tab decide which documents are paged.
RouteReply list(RouteRequest &request, Backend &backend)
{
    const Caller &caller = requireDocumentBooks(request);
    const QDate today = backend.today();
    const QString tab = fdQueryChoice(request, u"tab"_s, kFdTabs);
    const int page = fdQueryNumber(request, u"page"_s, 1, 1, 100000);
    const int month = fdQueryNumber(request, u"month"_s, today.month(), 1, 12);
    const int year = fdQueryNumber(request, u"year"_s, today.year(), 2000, 2100);
    const QString source = fdQueryChoice(request, u"source"_s, kFdSources);
    const QString credit = fdQueryChoice(request, u"credit_sub_tab"_s, kFdCreditSubTabs);
    const QString payroll = fdQueryChoice(request, u"payroll_sub_tab"_s, kFdPayrollSubTabs);
    // Fully decoded, so that characters sent percent-encoded are compared as the user typed them.
    const QString search = request.query.queryItemValue(u"search"_s, QUrl::FullyDecoded).trimmed();
    if (search.size() > kFdMaxSearch)
        throw fdInvalid(u"search"_s, u"החיפוש ארוך מדי."_s);
    // Has to come before the documents are read: it may end a sync run, and the documents of that
    // run then already show in this answer.
    const QJsonObject status = fdSyncStatus(backend, caller.daycareId);

    // The month's documents that the source and the search keep, newest first.
    QList<QJsonObject> docs;
    for (const QJsonObject &doc : backend.store().documents(kFdDocs, caller.daycareId)) {
        // Only the first ten characters are the date, so a value with a time after it still
        // counts. A document whose date is missing or unreadable belongs to no month and does not
        // show in the list.
        const QDate dated = QDate::fromString(doc.value(u"document_date"_s).toString().left(10), u"yyyy-MM-dd"_s);
        if (!dated.isValid() || dated.month() != month || dated.year() != year)
            continue;
        if (!source.isEmpty() && doc.value(u"source"_s).toString() != source)
            continue;
        if (!search.isEmpty()) {
            // The line breaks keep a one-line search from matching across two fields: vendor "ab"
            // and subject "cd" are not found by "bc".
            const QString haystack = doc.value(u"vendor_name"_s).toString() + u'\n' + doc.value(u"subject"_s).toString()
                + u'\n' + doc.value(u"document_number"_s).toString();
            if (!haystack.contains(search, Qt::CaseInsensitive))
                continue;
        }
        docs.append(doc);
    }
    // Dates written year first sort correctly as text. The sort is stable, so documents with equal
    // date text keep the order the store gave them.
    std::stable_sort(docs.begin(), docs.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"document_date"_s).toString() > b.value(u"document_date"_s).toString();
    });
    // Counted before the tab is applied, so each tab shows its number whichever one is open. The
    // credit and payroll sub-tabs do not change these numbers.
    QJsonObject counts;
    for (const QString &key : kFdTabs)
        counts.insert(key, int(std::count_if(docs.begin(), docs.end(), [&key](const QJsonObject &doc) {
                          return fdInTab(doc, key);
                      })));
    const QString shownTab = tab.isEmpty() ? u"all"_s : tab;
    QList<QJsonObject> shown;
    for (const QJsonObject &doc : docs) {
        if (!fdInTab(doc, shownTab))
            continue;
        // A sub-tab counts only inside its own tab; a payroll sub-tab sent along with the credit
        // tab is checked for a known value and then ignored.
        if (shownTab == u"credit" && !credit.isEmpty() && credit != u"all-credits"
            && doc.value(u"credit_sub_tab"_s).toString() != credit)
            continue;
        if (shownTab == u"payroll" && !payroll.isEmpty() && payroll != u"all-payroll"
            && doc.value(u"payroll_sub_tab"_s).toString() != payroll)
            continue;
        shown.append(doc);
    }
    const int total = int(shown.size());
    // Rounds up, with at least one page: 23 documents give (23 + 9) / 10 = 3 pages, and none give
    // 1.
    const int pages = std::max(1, (total + kFdPageSize - 1) / kFdPageSize);
    // A page past the end shows the last one: page 9 of 3 becomes 3, and the reply carries 3 as
    // `page`. This can happen when a filter or a clean-up shortens the list.
    const int at = std::min(page, pages);
    QJsonArray pageDocs;
    // Page 3 of 23 documents runs over the indexes 20 to 22; the first condition stops it before
    // the page is full.
    for (qsizetype i = qsizetype(at - 1) * kFdPageSize; i < shown.size() && i < qsizetype(at) * kFdPageSize; ++i) {
        QJsonObject doc = shown.at(i);
        // Bookkeeping of the batch jobs, the clean-up and the sync. It is removed from the copy
        // that goes out, not from the stored document.
        for (const QString &inner : {u"ai_done"_s, u"ocr_done"_s, u"duplicate_of"_s, u"is_system_report"_s,
                                     u"ocr_error"_s, u"mail_account_id"_s})
            doc.remove(inner);
        pageDocs.append(doc);
    }
    return RouteReply::ok({{u"success"_s, true},
                           {u"documents"_s, pageDocs},
                           {u"total"_s, total},
                           {u"page"_s, at},
                           {u"total_pages"_s, pages},
                           {u"counts"_s, counts},
                           {u"sync_status"_s, status}});
}

// Checks the file in the order present, size, kind; then stores it and adds a pending expense
// dated today, so it appears in the list of the current month.
RouteReply upload(RouteRequest &request, Backend &backend)
{
    const Caller &caller = requireDocumentBooks(request);
    // A part that was sent but holds no bytes is answered like a missing one.
    const std::optional<FormFile> file = formFile(request, "document");
    if (!file || file->data.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"לא צורף קובץ."_s,
                       {{u"params"_s, QJsonArray{u"document"_s}}});
    if (file->data.size() > kFdMaxUpload)
        throw ApiError(413, u"file_too_large"_s, u"הקובץ גדול מדי (עד 10MB)."_s);
    // The kind comes from the bytes, not from the sent name or its ending, and an empty kind means
    // neither a PDF nor an image.
    const QString kind = imageOrPdfKind(file->data);
    if (kind.isEmpty())
        throw ApiError(400, u"invalid_file"_s, u"ניתן להעלות רק PDF או תמונה."_s);
    // The sent name is only a label: the stored file gets a name of its own.
    QString label = file->fileName;
    // Cuts at both kinds of separator, since the name may come from any system: "C:\bills\may.pdf"
    // becomes "may.pdf". Without a separator lastIndexOf gives -1, and the cut at 0 keeps the
    // whole name.
    label = label.mid(label.lastIndexOf(u'/') + 1);
    label = label.mid(label.lastIndexOf(u'\\') + 1);
    // Control characters go before the trim and the cut to 120, so a name made only of them ends
    // up empty and takes the default below.
    label.remove(QRegularExpression(u"[\\x00-\\x1F\\x7F]"_s));
    label = label.trimmed().left(120);
    if (label.isEmpty())
        label = u"מסמך שהועלה"_s;
    // Stored before the document is inserted, as the document needs the address of the file.
    const QString url = storeFile(backend, caller, {u"document"_s, u"finance"_s, caller.daycareId, file->data, kind});
    // Both flags start as false, which puts the document in the backlog of processAi and among
    // those reprocessOcr still has to handle. A PDF is entered as an invoice, an image as a
    // receipt.
    const qint64 id = backend.store().insert(kFdDocs, caller.daycareId,
                                             {{u"document_type"_s, kind == u"pdf" ? u"invoice"_s : u"receipt"_s},
                                              {u"category"_s, u"expense"_s},
                                              {u"income_type"_s, u"expense"_s},
                                              {u"subject"_s, label},
                                              {u"currency"_s, u"ILS"_s},
                                              {u"document_date"_s, backend.today().toString(u"yyyy-MM-dd"_s)},
                                              {u"created_at"_s, Backend::formatTime(backend.now())},
                                              {u"payment_status"_s, u"pending"_s},
                                              {u"source"_s, u"manual"_s},
                                              {u"file_url"_s, url},
                                              {u"ai_done"_s, false},
                                              {u"ocr_done"_s, false}});
    return RouteReply::ok({{u"success"_s, true}, {u"document_id"_s, id}, {u"file_url"_s, url}, {u"ocr_failed"_s, true}},
                          201);
}

// Works off the unclassified documents batch by batch. The batch is always taken from the front of
// the backlog, because a handled document drops out of it; `offset` only carries the running
// total. With 12 pending and batches of 5, the calls send the offsets 0, 5 and 10, take 5, 5 and 2
// documents and leave 7, 2 and 0.
RouteReply processAi(RouteRequest &request, Backend &backend)
{
    const Caller &caller = requireDocumentBooks(request);
    const QJsonObject body = request.bodyObject();
    const int size = fdBodyNumber(body, u"batch_size"_s, 5, 1, 20);
    const int offset = fdBodyNumber(body, u"offset"_s, 0, 0, 1000000);
    QList<QJsonObject> pending;
    for (const QJsonObject &doc : fdById(backend.store().documents(kFdDocs, caller.daycareId)))
        if (!fdFlag(doc, u"ai_done"_s))
            pending.append(doc);
    // Answers the size of the backlog without touching a document. Only a JSON true counts; the
    // string "true" goes on to classify.
    if (body.value(u"count_only"_s).toBool())
        return RouteReply::ok({{u"success"_s, true}, {u"total_pending"_s, int(pending.size())}});
    // Each batch takes the next pending documents; a document the
    // classifier cannot read counts as an error and leaves the backlog too.
    int successes = 0;
    int errors = 0;
    const qsizetype taken = std::min<qsizetype>(size, pending.size());
    for (qsizetype i = 0; i < taken; ++i) {
        QJsonObject doc = pending.at(i);
        // Set for failures as well. Otherwise an unreadable document would return at the front of
        // each batch and `has_more` would stay true.
        doc.insert(u"ai_done"_s, true);
        if (fdFlag(doc, u"ocr_error"_s)) {
            ++errors;
            doc.insert(u"ai_error"_s, u"לא ניתן לסווג מסמך ללא טקסט"_s);
        } else {
            ++successes;
        }
        backend.store().update(kFdDocs, doc.value(u"id"_s).toInteger(), doc);
    }
    const int remaining = int(pending.size() - taken);
    return RouteReply::ok({{u"success"_s, true},
                           {u"processed"_s, int(taken)},
                           {u"success_count"_s, successes},
                           {u"errors"_s, errors},
                           {u"total_pending"_s, remaining},
                           {u"total_processed"_s, offset + int(taken)},
                           {u"has_more"_s, remaining > 0},
                           {u"message"_s, u"סווגו %1 מסמכים, נותרו %2"_s.arg(offset + int(taken)).arg(remaining)}});
}

// Here the offset is a real position in the list of all the daycare's documents, done ones
// included, so the list does not shrink while a run goes on. The positions hold as long as no
// document is removed between two calls.
RouteReply reprocessOcr(RouteRequest &request, Backend &backend)
{
    const Caller &caller = requireDocumentBooks(request);
    const QJsonObject body = request.bodyObject();
    const int offset = fdBodyNumber(body, u"batch_offset"_s, 0, 0, 1000000);
    const int size = fdBodyNumber(body, u"batch_size"_s, 50, 1, 100);
    const QList<QJsonObject> docs = fdById(backend.store().documents(kFdDocs, caller.daycareId));
    int updated = 0;
    // The last batch is cut at the end of the list: 120 documents with offset 100 and size 50 give
    // 120, and 20 documents are looked at.
    const qsizetype end = std::min<qsizetype>(qsizetype(offset) + size, docs.size());
    for (qsizetype i = offset; i < end; ++i) {
        QJsonObject doc = docs.at(i);
        // A failed recognition stays failed: the clean-up removes it.
        if (fdFlag(doc, u"ocr_done"_s) || fdFlag(doc, u"ocr_error"_s))
            continue;
        doc.insert(u"ocr_done"_s, true);
        backend.store().update(kFdDocs, doc.value(u"id"_s).toInteger(), doc);
        ++updated;
    }
    // Counts positions passed, not documents changed, so a batch of finished documents still moves
    // the client forward. An offset past the end gives itself back, which makes `has_more` false
    // and ends the run.
    const int processed = int(std::max<qsizetype>(end, offset));
    return RouteReply::ok({{u"success"_s, true},
                           {u"updated_count"_s, updated},
                           {u"total_processed"_s, processed},
                           {u"total_documents"_s, int(docs.size())},
                           {u"has_more"_s, processed < docs.size()},
                           {u"message"_s, u"עובדו %1 מתוך %2 מסמכים"_s.arg(processed).arg(docs.size())}});
}

// Goes through the marked documents by position and clears the marks that need no decision.
// `processed` counts those looked at, `fixed` those cleared in this call.
RouteReply fixSuspicious(RouteRequest &request, Backend &backend)
{
    const Caller &caller = requireDocumentBooks(request);
    const QJsonObject body = request.bodyObject();
    const int size = fdBodyNumber(body, u"batch_size"_s, 5, 1, 20);
    const int offset = fdBodyNumber(body, u"batch_offset"_s, 0, 0, 1000000);
    // Every document that was ever marked, in a stable order, so the
    // offsets of one run keep their place while documents are fixed.
    QList<QJsonObject> marked;
    for (const QJsonObject &doc : fdById(backend.store().documents(kFdDocs, caller.daycareId)))
        if (fdFlag(doc, u"has_issues"_s) || doc.contains(u"issue_fixed_at"_s))
            marked.append(doc);
    const qsizetype end = std::min<qsizetype>(qsizetype(offset) + size, marked.size());
    int processed = 0;
    int fixed = 0;
    for (qsizetype i = offset; i < end; ++i) {
        QJsonObject doc = marked.at(i);
        ++processed;
        // Fixed by an earlier call and in the list only to hold its place. Skipping it also keeps
        // its first `issue_fixed_at`.
        if (!fdFlag(doc, u"has_issues"_s))
            continue;
        // A missing amount or date is read again; a possible duplicate needs the owner.
        if (doc.value(u"issue_type"_s).toString() == u"כפילות אפשרית")
            continue;
        doc.insert(u"has_issues"_s, false);
        // This time is what keeps the document in the list above once its mark is gone. Without it
        // the list would shrink, and the next offset would jump over documents not yet looked at.
        doc.insert(u"issue_fixed_at"_s, Backend::formatTime(backend.now()));
        backend.store().update(kFdDocs, doc.value(u"id"_s).toInteger(), doc);
        ++fixed;
    }
    // What lies behind this batch, not what is still suspicious: of 7 marked documents the first
    // batch of 5 leaves 2, even if some of the 5 were possible duplicates and stay marked.
    const int remaining = int(marked.size() - std::max<qsizetype>(end, offset));
    return RouteReply::ok({{u"success"_s, true},
                           {u"processed"_s, processed},
                           {u"fixed"_s, fixed},
                           {u"remaining"_s, remaining},
                           {u"has_more"_s, remaining > 0},
                           {u"message"_s, u"נבדקו %1 מסמכים חשודים"_s.arg(offset + processed)}});
}

// Removes the documents of one kind, or of all three kinds at once. A document that fits several
// kinds is removed and counted once.
RouteReply cleanup(RouteRequest &request, Backend &backend)
{
    const Caller &caller = requireDocumentBooks(request);
    const QString action =
        requiredChoice(request.bodyObject(), u"cleanup_action"_s,
                       {u"all"_s, u"duplicates"_s, u"system_reports"_s, u"errors"_s}, u"פעולת ניקוי לא מוכרת."_s);
    int cleaned = 0;
    for (const QJsonObject &doc : backend.store().documents(kFdDocs, caller.daycareId)) {
        // An absent or null `duplicate_of` reads as 0, so only a document that points to another
        // one counts as a duplicate.
        const bool duplicate = doc.value(u"duplicate_of"_s).toInteger() > 0;
        const bool report = fdFlag(doc, u"is_system_report"_s);
        const bool failed = fdFlag(doc, u"ocr_error"_s);
        const bool goes = (action == u"all" && (duplicate || report || failed))
            || (action == u"duplicates" && duplicate) || (action == u"system_reports" && report)
            || (action == u"errors" && failed);
        if (!goes)
            continue;
        backend.store().remove(kFdDocs, doc.value(u"id"_s).toInteger());
        ++cleaned;
    }
    return RouteReply::ok({{u"success"_s, true}, {u"total_cleaned"_s, cleaned}});
}

// Works the progress out of the time passed since the start. 45 seconds into a run it reports 45 ×
// 100 / 60 = 75 percent and 40 × 75 / 100 = 30 messages.
RouteReply syncProgress(RouteRequest &request, Backend &backend)
{
    const Caller &caller = requireDocumentBooks(request);
    // Settled first, so a run whose time is up is reported as finished and its documents are
    // already in the total below.
    const QJsonObject state = fdSettledSync(backend, caller.daycareId);
    const bool running = state.value(u"running"_s).toBool();
    const qint64 elapsed = running ? backend.now() - state.value(u"started_at"_s).toInteger() : 0;
    const bool ranBefore = !state.value(u"last_sync_at"_s).toString().isEmpty();
    // Held below 100 because only a settled run is complete; the lower bound covers a clock that
    // stands before the start. When nothing runs, a daycare with a finished sync shows 100 and one
    // without shows 0.
    const int percent =
        running ? int(std::clamp<qint64>(elapsed * 100 / kFdSyncSeconds, 0, 99)) : (ranBefore ? 100 : 0);
    const QList<QJsonObject> accounts = fdSyncingAccounts(backend, caller.daycareId);
    QJsonArray rows;
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        // The accounts are scanned one after the other.
        const int share = accounts.isEmpty() ? 0 : 100 / int(accounts.size());
        // Stretches the account's slice of the run to its own 0 to 100. At 75 percent with two
        // accounts the slices are 50 wide: the first gets 75 × 2 = 150, held at 100 and completed,
        // the second (75 − 50) × 2 = 50 and running.
        const int own = std::clamp(int((percent - i * share) * accounts.size()), 0, 100);
        QString status = u"idle"_s;
        if (running)
            status = own >= 100 ? u"completed"_s : (own > 0 ? u"running"_s : u"idle"_s);
        else if (ranBefore)
            status = u"completed"_s;
        rows.append(QJsonObject{{u"email"_s, accounts.at(i).value(u"email"_s).toString()},
                                {u"status"_s, status},
                                {u"progress_percent"_s, running ? own : (ranBefore ? 100 : 0)}});
    }
    // Documents are added only when a run ends, so a running one reports none; afterwards this is
    // the number fdSettledSync stored for the last finished run.
    const int created = running ? 0 : state.value(u"last_created"_s).toInt();
    return RouteReply::ok({{u"success"_s, true},
                           {u"is_running"_s, running},
                           {u"progress_percent"_s, percent},
                           {u"messages_processed"_s, running ? int(40 * percent / 100) : (ranBefore ? 40 : 0)},
                           {u"documents_created"_s, created},
                           {u"total_documents"_s, int(backend.store().documents(kFdDocs, caller.daycareId).size())},
                           {u"accounts"_s, rows}});
}

// Starts the sync, or stops it while it runs. Because the state is settled first, a run whose 60
// seconds are over is ended with its documents, and the same call then starts a new one.
RouteReply toggleSync(RouteRequest &request, Backend &backend)
{
    const Caller &caller = requireDocumentBooks(request);
    QJsonObject state = fdSettledSync(backend, caller.daycareId);
    if (state.value(u"running"_s).toBool()) {
        // Stopping drops the run: no documents are added, and `last_sync_at` stays at the last run
        // that finished.
        state.insert(u"running"_s, false);
        state.insert(u"enabled"_s, false);
        fdSaveSyncState(backend, caller.daycareId, state);
        return RouteReply::ok({{u"success"_s, true}, {u"state"_s, u"stopped"_s}});
    }
    // Without an account to scan nothing is stored, and the answer is a normal reply with
    // `success` false instead of a thrown error.
    if (fdSyncingAccounts(backend, caller.daycareId).isEmpty())
        return RouteReply::ok(
            {{u"success"_s, false}, {u"state"_s, u"stopped"_s}, {u"message"_s, u"אין חשבונות מייל מחוברים"_s}});
    state.insert(u"running"_s, true);
    state.insert(u"enabled"_s, true);
    // The only record of when the run began; fdSettledSync and syncProgress both count from it.
    state.insert(u"started_at"_s, backend.now());
    fdSaveSyncState(backend, caller.daycareId, state);
    return RouteReply::ok({{u"success"_s, true}, {u"state"_s, u"running"_s}});
}

// Counts the use of each tag from the documents' `tag_ids` on each call. Nothing is stored, so
// there is no counter to keep in step when documents or tags change.
RouteReply listTags(RouteRequest &request, Backend &backend)
{
    const Caller &caller = requireDocumentBooks(request);
    const QList<QJsonObject> docs = backend.store().documents(kFdDocs, caller.daycareId);
    QJsonArray tags;
    for (QJsonObject tag : fdById(backend.store().documents(kFdTags, caller.daycareId))) {
        const qint64 id = tag.value(u"id"_s).toInteger();
        int used = 0;
        for (const QJsonObject &doc : docs)
            for (const QJsonValue &tagged : doc.value(u"tag_ids"_s).toArray())
                used += tagged.toInteger() == id ? 1 : 0;
        tag.insert(u"usage_count"_s, used);
        tag.remove(u"daycare_id"_s);
        tags.append(tag);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"tags"_s, tags}});
}

// Answers with the cleaned fields, not the sent ones, plus the new id, so the client sees the
// colour and description as stored.
RouteReply createTag(RouteRequest &request, Backend &backend)
{
    const Caller &caller = requireDocumentBooks(request);
    const QJsonObject fields = fdTagFields(backend, request, caller.daycareId, 0);
    const qint64 id = backend.store().insert(kFdTags, caller.daycareId, fields);
    QJsonObject tag = fields;
    tag.insert(u"id"_s, id);
    return RouteReply::ok({{u"success"_s, true}, {u"tag"_s, tag}}, 201);
}

RouteReply updateTag(RouteRequest &request, Backend &backend)
{
    const Caller &caller = requireDocumentBooks(request);
    QJsonObject tag = daycareRecord(backend, request, kFdTags, u"התגית לא נמצאה."_s);
    // The tag's own id is passed so that saving it under its present name is not taken for a
    // duplicate.
    const QJsonObject fields = fdTagFields(backend, request, caller.daycareId, request.idParam());
    // Only name, colour and description are replaced; other keys of the stored tag stay, as the
    // whole record is written back.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        tag.insert(it.key(), it.value());
    backend.store().update(kFdTags, request.idParam(), tag);
    return RouteReply::ok({{u"success"_s, true}, {u"tag"_s, tag}});
}

// Removes the tag and then takes its id out of the daycare's documents, which would otherwise go
// on pointing to a tag that is gone.
RouteReply deleteTag(RouteRequest &request, Backend &backend)
{
    const Caller &caller = requireDocumentBooks(request);
    daycareRecord(backend, request, kFdTags, u"התגית לא נמצאה."_s);
    const qint64 id = request.idParam();
    backend.store().remove(kFdTags, id);
    for (QJsonObject doc : backend.store().documents(kFdDocs, caller.daycareId)) {
        QJsonArray tags = doc.value(u"tag_ids"_s).toArray();
        const qsizetype before = tags.size();
        // Runs from the back, so that removing an entry does not move one that is still to be
        // looked at.
        for (qsizetype i = tags.size() - 1; i >= 0; --i)
            if (tags.at(i).toInteger() == id)
                tags.removeAt(i);
        // A document that did not carry the tag is not written again.
        if (tags.size() == before)
            continue;
        doc.insert(u"tag_ids"_s, tags);
        backend.store().update(kFdDocs, doc.value(u"id"_s).toInteger(), doc);
    }
    return RouteReply::ok({{u"success"_s, true}});
}

// Gathers the linked mail accounts, the daycare's cloud storage and the accountant's details in
// one answer, picking the fields to send one by one rather than passing on stored records.
RouteReply connections(RouteRequest &request, Backend &backend)
{
    const Caller &caller = requireDocumentBooks(request);
    // Called for its effect alone: ending a due run updates the `last_sync` of the accounts that
    // are read next.
    fdSettledSync(backend, caller.daycareId);
    QJsonArray accounts;
    QString lastSync;
    for (const QJsonObject &account : fdById(backend.store().documents(kFdAccounts, caller.daycareId))) {
        const QString last = account.value(u"last_sync"_s).toString();
        // The latest time is found by comparing text, so the stored format has to sort in order of
        // time. An account never synced holds an empty string, which is lower than any time.
        lastSync = std::max(lastSync, last);
        accounts.append(QJsonObject{{u"id"_s, account.value(u"id"_s)},
                                    {u"email"_s, account.value(u"email"_s)},
                                    {u"provider"_s, account.value(u"provider"_s)},
                                    {u"last_sync"_s, last.isEmpty() ? QJsonValue() : QJsonValue(last)},
                                    {u"sync_enabled"_s, fdFlag(account, u"sync_enabled"_s)}});
    }
    QJsonArray clouds;
    for (const QJsonObject &cloud : fdById(backend.store().documents(kFdCloud, caller.daycareId))) {
        // The daycare's own storage, not a parent's or a staff member's.
        const QString scope = cloud.value(u"scope"_s).toString();
        // A connection without a scope counts as the daycare's own.
        if (!scope.isEmpty() && scope != u"daycare"_s)
            continue;
        clouds.append(QJsonObject{{u"provider"_s, cloud.value(u"provider"_s)},
                                  {u"account_email"_s, cloud.value(u"account_email"_s)},
                                  {u"is_primary"_s, fdFlag(cloud, u"is_primary"_s)}});
    }
    QJsonObject accountant;
    const QList<QJsonObject> offices = backend.store().documents(kFdAccountants, caller.daycareId);
    // Only the first stored office is used. With one, the five keys are present, empty where
    // nothing is stored; with none, the object itself stays empty.
    if (!offices.isEmpty())
        for (const QString &key : {u"office_name"_s, u"contact_name"_s, u"phone"_s, u"email"_s, u"software"_s})
            accountant.insert(key, offices.first().value(key).toString());
    return RouteReply::ok({{u"success"_s, true},
                           {u"email_accounts"_s, accounts},
                           {u"cloud_connections"_s, clouds},
                           {u"accountant"_s, accountant},
                           {u"last_sync"_s, lastSync.isEmpty() ? QJsonValue() : QJsonValue(lastSync)}});
}

// Stamps one account as synced now and counts the documents already tied to it. It neither starts
// a run nor adds documents, and leaves the shared sync state alone, so the `last_sync` of
// connections can be later than the `last_sync_at` of the sync status.
RouteReply syncAccount(RouteRequest &request, Backend &backend)
{
    const Caller &caller = requireDocumentBooks(request);
    QJsonObject account = daycareRecord(backend, request, kFdAccounts, u"החשבון לא נמצא."_s);
    const qint64 id = request.idParam();
    int found = 0;
    for (const QJsonObject &doc : backend.store().documents(kFdDocs, caller.daycareId))
        if (doc.value(u"mail_account_id"_s).toInteger() == id)
            ++found;
    account.insert(u"last_sync"_s, Backend::formatTime(backend.now()));
    backend.store().update(kFdAccounts, id, account);
    return RouteReply::ok({{u"success"_s, true}, {u"messages_processed"_s, 12 + found}, {u"documents_found"_s, found}});
}

// Removes the account only. Documents that came from it stay in the books with their old
// `mail_account_id`, and later sync runs no longer count it among their accounts.
RouteReply disconnectAccount(RouteRequest &request, Backend &backend)
{
    requireDocumentBooks(request);
    daycareRecord(backend, request, kFdAccounts, u"החשבון לא נמצא."_s);
    backend.store().remove(kFdAccounts, request.idParam());
    return RouteReply::ok({{u"success"_s, true}});
}

} // namespace nuvela::backend::finance_documents
