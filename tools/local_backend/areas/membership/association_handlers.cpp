/*
 * Answers a daycare's calls about its association membership: its fee documents, the standing
 * order and its cancellation, and bank, contact and card details. Where a call names a daycare, it
 * is checked against the caller before anything is looked up. Documents are built anew from stored
 * records on each call, with dates counted back from today. Account changes work on a copy of the
 * record, which is written back only after the checks have passed, so a refused call stores
 * nothing. Files and pages for a browser are put on one shelf, and servedFile hands them out from
 * there.
 */
#include "areas/membership/association_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/files/download_links.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"
#include "documents/pdf_document.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::association {

namespace {

const QString kAssocDocuments = u"quorvel_documents"_s;
// The handlers work on the first record a daycare has in this collection. The documents collection
// above is only read here.
const QString kAssocAccounts = u"quorvel_accounts"_s;
// Document views and card pages a browser opens from the address answered.
const download_links::Shelf kAssocFiles{u"quorvel_files"_s, u"/quorvel-files"_s, false, 1800};

// Caps both the documents on one listed page and the documents one mail may name.
constexpr int kAssocMaxPage = 200;
// sendDocumentsEmail drops the oldest entries of `mails_sent` beyond this number, so the account
// record does not grow without end.
constexpr int kAssocMaxMails = 50;
const QList<int> kAssocBanks{4, 9, 10, 11, 12, 14, 17, 20, 31, 46, 52, 54};

// The refusal for a bad field: status 400, with the field's name in `params` so that the caller
// can tell which one failed.
ApiError assocInvalid(const QString &key, const QString &message)
{
    return ApiError(400, u"rest_invalid_param"_s, message, {{u"params"_s, QJsonArray{key}}});
}

// A whole number of the body or the query's text; none when absent or not one.
std::optional<qint64> assocWhole(const QJsonValue &value)
{
    // toInteger() gives 0 for a number with a fraction, so 3.5 is compared with 0 and refused,
    // while 3.0 passes as 3.
    if (value.isDouble() && value.toDouble() == double(value.toInteger()))
        return value.toInteger();
    if (value.isString()) {
        // Query values arrive as text, so digits in a string count too. The limit of 15 digits
        // keeps toLongLong() far from overflow.
        static const QRegularExpression kDigits(u"^-?[0-9]{1,15}$"_s);
        const QString text = value.toString().trimmed();
        if (kDigits.match(text).hasMatch())
            return text.toLongLong();
    }
    return std::nullopt;
}

// The daycare the call names must be the caller's own.
void requireOwnStore(const RouteRequest &request, const QJsonValue &storeId)
{
    // A missing or unreadable id is a bad request (400); a readable id of another daycare is a
    // refusal (403).
    const std::optional<qint64> store = assocWhole(storeId);
    if (!store)
        throw assocInvalid(u"store_id"_s, u"חסר מזהה מעון."_s);
    if (*store != request.who().daycareId)
        throw ApiError(403, u"forbidden_store"_s, u"אין הרשאה למעון זה."_s, {{u"reason"_s, u"daycare"_s}});
}

// Reads the body and checks its `store_id` in one step. Handlers that need only the check call it
// and drop the result.
QJsonObject assocBody(RouteRequest &request)
{
    const QJsonObject body = request.bodyObject();
    requireOwnStore(request, body.value(u"store_id"_s));
    return body;
}

// Gives a copy of the daycare's first account, or throws 404 when it has none. Changes to the copy
// count only once the caller passes it to store().update() under its `id`.
QJsonObject accountOf(Backend &backend, const RouteRequest &request)
{
    const QList<QJsonObject> accounts = backend.store().documents(kAssocAccounts, request.who().daycareId);
    if (accounts.isEmpty())
        throw ApiError(404, u"no_membership"_s, u"לא נמצא מנוי בעמותה למעון זה."_s);
    return accounts.first();
}

// A day `daysAgo` before today in the notation the record uses.
QString assocDate(const QDate &day, const QString &format)
{
    // For 5 March 2024 the notations give 20240305, 05/03/2024 and 2024-03-05T10:30:00. An unknown
    // or empty format falls through to the plain 2024-03-05.
    if (format == u"digits"_s)
        return day.toString(u"yyyyMMdd"_s);
    if (format == u"slashes"_s)
        return day.toString(u"dd/MM/yyyy"_s);
    if (format == u"iso_time"_s)
        return day.toString(u"yyyy-MM-dd"_s) + u"T10:30:00"_s;
    return day.toString(u"yyyy-MM-dd"_s);
}

// One document in two shapes: `stored` is our own record, used for lookups and the PDF, and
// `record` is what the caller gets in the list. `day` is worked out for the call and not stored.
struct AssocDocument {
    QJsonObject stored;
    QDate day;
    QJsonObject record; // as the provider lists it, with our three keys
};

// Builds the daycare's documents, newest first. documents() pages through this order and
// findDocument searches the same list, so both see the same days and numbers.
QList<AssocDocument> documentsOf(Backend &backend, qint64 daycareId)
{
    QList<AssocDocument> out;
    const QDate today = backend.today();
    for (const QJsonObject &doc : backend.store().documents(kAssocDocuments, daycareId)) {
        AssocDocument item;
        item.stored = doc;
        // The store holds an age, not a date: with today at 10 March, a `days_ago` of 9 gives 1
        // March. The dates therefore move along with the backend's today.
        item.day = today.addDays(-doc.value(u"days_ago"_s).toInteger());
        item.record = doc.value(u"record"_s).toObject();
        const QString dateKey = doc.value(u"date_key"_s).toString();
        // The name of the date field differs by record and is stored in `date_key`; without one
        // the record is listed with no date added.
        if (!dateKey.isEmpty())
            item.record.insert(dateKey, assocDate(item.day, doc.value(u"date_format"_s).toString()));
        item.record.insert(u"_nuvela_document_type_for_url"_s, doc.value(u"document_type"_s));
        item.record.insert(u"_nuvela_document_number"_s, doc.value(u"document_number"_s));
        // A document without a stored amount is listed without this key, not with a zero.
        if (doc.contains(u"amount"_s))
            item.record.insert(u"_nuvela_document_amount"_s, doc.value(u"amount"_s));
        out.append(item);
    }
    std::sort(out.begin(), out.end(), [](const AssocDocument &a, const AssocDocument &b) { return a.day > b.day; });
    return out;
}

// Finds one document of the caller's daycare by type and number, which may come from a body or
// from query text. Bad input gives 400 before the search; a well-formed pair that matches nothing
// gives 404.
AssocDocument findDocument(Backend &backend, const RouteRequest &request, const QJsonValue &type,
                           const QJsonValue &number)
{
    const QString typeText = type.isString() ? type.toString().trimmed() : QString();
    const std::optional<qint64> numberValue = assocWhole(number);
    if (typeText.isEmpty() || typeText.size() > 40)
        throw assocInvalid(u"document_type"_s, u"סוג מסמך לא תקין."_s);
    if (!numberValue || *numberValue <= 0)
        throw assocInvalid(u"document_number"_s, u"מספר מסמך לא תקין."_s);
    for (const AssocDocument &item : documentsOf(backend, request.who().daycareId)) {
        // Both parts must match, since the number is only compared together with its type.
        if (item.stored.value(u"document_type"_s).toString() == typeText
            && item.stored.value(u"document_number"_s).toInteger() == *numberValue)
            return item;
    }
    throw ApiError(404, u"not_found"_s, u"המסמך לא נמצא."_s);
}

// Only a missing or null value takes the fallback. The text "20240305" is read as a day;
// "20240230" is no real day, and the bare number 20240305 reads as empty text, so both give 400.
QDate assocDayParam(const QJsonObject &body, const QString &key, const QDate &fallback)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    const QDate day = QDate::fromString(value.toString(), u"yyyyMMdd"_s);
    if (!day.isValid())
        throw assocInvalid(key, u"תאריך לא תקין (yyyymmdd): "_s + key);
    return day;
}

// Renders the document from its stored title, number and `shown_amount`, a text kept apart from
// the `amount` in the list. Empty bytes mean that rendering failed.
QByteArray documentPdf(const AssocDocument &item)
{
    const QString number = QString::number(item.stored.value(u"document_number"_s).toInteger());
    const QString title = item.stored.value(u"title"_s).toString();
    QList<pdf::Block> blocks{
        {pdf::Block::Style::title, title + u" "_s + number},
        {pdf::Block::Style::body, u"עמותת Quorvel — דמי חבר חודשיים"_s},
        {pdf::Block::Style::body, u"תאריך: "_s + item.day.toString(u"dd/MM/yyyy"_s)},
        {pdf::Block::Style::strong, u"סכום: ₪"_s + item.stored.value(u"shown_amount"_s).toString()},
        {pdf::Block::Style::note, u"מסמך הדגמה של השרת המקומי."_s},
    };
    return pdf::render(title + u" "_s + number, blocks);
}

// The title is escaped, but the body goes in as it is, so callers must pass finished markup and
// escape any outside text in it themselves. The two-argument arg() fills both places in one pass,
// so a "%2" within the title stays plain text.
QString assocHtml(const QString &title, const QString &body)
{
    return u"<!DOCTYPE html><html lang=\"he\" dir=\"rtl\"><head><meta charset=\"utf-8\"><title>%1</title>"
           u"<style>body{font-family:sans-serif;background:#f4f6f8;padding:32px}.card{max-width:480px;margin:auto;"
           u"background:#fff;border-radius:14px;padding:24px}</style></head><body><div class=\"card\">%2</div>"
           u"</body></html>"_s.arg(title.toHtmlEscaped(), body);
}

// One mail address: no blanks, line breaks, commas or semicolons.
bool isSingleAddress(const QString &text)
{
    static const QRegularExpression kAddress(u"^[^\\s@,;<>\"]{1,64}@[^\\s@,;<>\"]{1,190}\\.[^\\s@,;<>\"]{2,63}$"_s);
    return kAddress.match(text).hasMatch();
}

// Gives empty text for a missing, null or blank value, so callers cannot tell these apart. Length
// and line breaks are checked after trimming, so a line break at the very end does no harm, while
// one inside gives 400.
QString optionalText(const QJsonObject &body, const QString &key, int limit)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw assocInvalid(key, u"הערך אינו טקסט: "_s + key);
    const QString text = value.toString().trimmed();
    if (text.size() > limit)
        throw assocInvalid(key, u"הערך ארוך מדי: "_s + key);
    if (text.contains(u'\n') || text.contains(u'\r'))
        throw assocInvalid(key, u"הערך אינו יכול לכלול שורות: "_s + key);
    return text;
}

} // namespace

RouteReply documents(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = assocBody(request);
    const QDate today = backend.today();
    // Both ends of the range are included. Without dates it runs from one year ago to today.
    const QDate from = assocDayParam(body, u"from_yyyymmdd"_s, today.addYears(-1));
    const QDate to = assocDayParam(body, u"to_yyyymmdd"_s, today);
    // An unreadable page number counts as page 1, and so does zero or less. The page size is held
    // between 1 and kAssocMaxPage.
    const qint64 page = std::max<qint64>(1, assocWhole(body.value(u"page_number"_s)).value_or(1));
    const qint64 perPage =
        std::clamp<qint64>(assocWhole(body.value(u"items_per_page"_s)).value_or(kAssocMaxPage), 1, kAssocMaxPage);
    QJsonArray list;
    qint64 matched = 0;
    for (const AssocDocument &item : documentsOf(backend, request.who().daycareId)) {
        if (item.day < from || item.day > to)
            continue;
        ++matched;
        // `matched` counts from 1 across the whole range: page 2 with 50 per page takes documents
        // 51 to 100. The loop runs on after the page is full because `total` must cover the other
        // pages too.
        if (matched > (page - 1) * perPage && matched <= page * perPage)
            list.append(item.record);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"documents"_s, list}, {u"total"_s, matched}});
}

RouteReply documentFile(RouteRequest &request, Backend &backend)
{
    // This call has no body, so the daycare is checked from the query's `store_id`.
    requireOwnStore(request, QJsonValue(request.query.queryItemValue(u"store_id"_s)));
    const AssocDocument item = findDocument(backend, request, request.query.queryItemValue(u"document_type"_s),
                                            request.query.queryItemValue(u"document_number"_s));
    const QByteArray file = documentPdf(item);
    if (file.isEmpty())
        throw ApiError(500, u"pdf_failed"_s, u"יצירת המסמך נכשלה."_s);
    return RouteReply::file(file, "application/pdf");
}

// Renders the PDF at once and leaves it on the kAssocFiles shelf; the answer holds only the
// address, which a browser can open.
RouteReply documentUrl(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = assocBody(request);
    const AssocDocument item =
        findDocument(backend, request, body.value(u"document_type"_s), body.value(u"document_number"_s));
    const QString name = u"cardcom-%1.pdf"_s.arg(item.stored.value(u"document_number"_s).toInteger());
    const QString url = download_links::offer(backend, kAssocFiles, request.who().daycareId, name, "application/pdf",
                                              documentPdf(item));
    return RouteReply::ok({{u"success"_s, true}, {u"url"_s, url}});
}

// Records the mail in the account's `mails_sent`; nothing is sent from here. `sent` in the answer
// counts the documents, not the mails.
RouteReply sendDocumentsEmail(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = assocBody(request);
    const QJsonValue mail = body.value(u"email"_s);
    const QString address = mail.isString() ? mail.toString().trimmed() : QString();
    if (!isSingleAddress(address))
        throw assocInvalid(u"email"_s, u"כתובת מייל לא תקינה (כתובת אחת בלבד)."_s);
    const QJsonValue documents = body.value(u"documents"_s);
    if (!documents.isArray() || documents.toArray().isEmpty() || documents.toArray().size() > kAssocMaxPage)
        throw assocInvalid(u"documents"_s, u"בחרו מסמכים לשליחה."_s);
    QJsonArray names;
    for (const QJsonValue &entry : documents.toArray()) {
        const QJsonObject ref = entry.toObject();
        // Looking up each document before the account is touched means one unknown reference
        // refuses the whole call. An entry that is no object reads as an empty one and fails as a
        // bad type.
        const AssocDocument item =
            findDocument(backend, request, ref.value(u"document_type"_s), ref.value(u"document_number"_s));
        names.append(QJsonObject{{u"document_type"_s, item.stored.value(u"document_type"_s)},
                                 {u"document_number"_s, item.stored.value(u"document_number"_s)}});
    }
    QJsonObject account = accountOf(backend, request);
    QJsonArray sent = account.value(u"mails_sent"_s).toArray();
    sent.append(QJsonObject{
        {u"email"_s, address}, {u"documents"_s, names}, {u"sent_at"_s, Backend::formatTime(backend.now())}});
    // New entries go at the end, so removing from the front keeps the latest ones.
    while (sent.size() > kAssocMaxMails)
        sent.removeFirst();
    account.insert(u"mails_sent"_s, sent);
    backend.store().update(kAssocAccounts, account.value(u"id"_s).toInteger(), account);
    return RouteReply::ok({{u"success"_s, true}, {u"sent"_s, names.size()}});
}

RouteReply recurringInfo(RouteRequest &request, Backend &backend)
{
    // Called for the daycare check alone.
    assocBody(request);
    const QJsonObject account = accountOf(backend, request);
    return RouteReply::ok({{u"success"_s, true},
                           {u"UpdateList"_s, account.value(u"update_list"_s).toArray()},
                           {u"cancel_requested_at"_s, account.value(u"cancel_requested_at"_s).toString()},
                           {u"cancel_after_bills"_s, account.value(u"cancel_after_bills"_s)}});
}

// Marks the account as asked to be cancelled; the standing orders in `update_list` stay as they
// are. The confirmation must be the JSON value true, so "true" or 1 gives 400.
RouteReply cancelSubscription(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = assocBody(request);
    if (body.value(u"confirmation"_s) != QJsonValue(true))
        throw assocInvalid(u"confirmation"_s, u"נדרש אישור לביטול המנוי."_s);
    QJsonObject account = accountOf(backend, request);
    // A repeated call keeps the time and bill count of the first request and is answered with
    // status 200 and `success` false.
    if (!account.value(u"cancel_requested_at"_s).toString().trimmed().isEmpty())
        return RouteReply::ok({{u"success"_s, false}, {u"error"_s, u"המנוי כבר נשלח לביטול."_s}});
    // The charges so far of the standing order shown: the active one, else the first.
    const QJsonArray orders = account.value(u"update_list"_s).toArray();
    QJsonObject shown = orders.isEmpty() ? QJsonObject() : orders.first().toObject();
    for (const QJsonValue &order : orders)
        if (order.toObject().value(u"IsActive"_s) == QJsonValue(true)) {
            shown = order.toObject();
            break;
        }
    // One more bill is allowed after those already charged: 7 charges store "8", and an account
    // without orders stores "1". The count is kept as text.
    const qint64 charged = shown.value(u"NumOfPaymentsAlreadyCharged"_s).toInteger();
    account.insert(u"cancel_requested_at"_s, Backend::formatTime(backend.now()));
    account.insert(u"cancel_after_bills"_s, QString::number(charged + 1));
    backend.store().update(kAssocAccounts, account.value(u"id"_s).toInteger(), account);
    return RouteReply::ok({{u"success"_s, true}});
}

// Stores the wanted bank details as a `bank_request` with status "frozen", replacing an earlier
// request. The standing orders are not changed.
RouteReply updateBankInfo(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = assocBody(request);
    const std::optional<qint64> bank = assocWhole(body.value(u"bank"_s));
    if (!bank || !kAssocBanks.contains(int(*bank)))
        throw assocInvalid(u"bank"_s, u"בנק לא מוכר."_s);
    const std::optional<qint64> branch = assocWhole(body.value(u"branch"_s));
    if (!branch || *branch <= 0 || *branch > 999)
        throw ApiError(400, u"rest_invalid_param"_s, u"מספר סניף לא תקין."_s, {{u"params"_s, QJsonArray{u"branch"_s}}});
    const QJsonValue accountValue = body.value(u"account_number"_s);
    static const QRegularExpression kAccountDigits(u"^[0-9]{4,12}$"_s);
    // The account number is taken only as text, since a JSON number would lose leading zeros.
    if (!accountValue.isString() || !kAccountDigits.match(accountValue.toString()).hasMatch())
        throw assocInvalid(u"account_number"_s, u"מספר חשבון לא תקין."_s);
    const QString description = optionalText(body, u"description"_s, 50);
    QJsonObject account = accountOf(backend, request);
    account.insert(u"bank_request"_s,
                   QJsonObject{{u"bank"_s, *bank},
                               {u"branch"_s, *branch},
                               {u"account_number"_s, accountValue.toString()},
                               {u"description"_s, description},
                               {u"status"_s, u"frozen"_s},
                               {u"requested_at"_s, Backend::formatTime(backend.now())}});
    backend.store().update(kAssocAccounts, account.value(u"id"_s).toInteger(), account);
    return RouteReply::ok({{u"success"_s, true}, {u"status"_s, u"frozen"_s}});
}

// Lays the sent fields over the stored details. A missing or blank field keeps its old value, so a
// detail cannot be cleared here. A bad field throws before the update, so the fields ahead of it
// are not stored either.
RouteReply updateAccountDetails(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = assocBody(request);
    QJsonObject account = accountOf(backend, request);
    QJsonObject details = account.value(u"account_details"_s).toObject();
    const QList<std::pair<QString, int>> fields{{u"full_name"_s, 120}, {u"email"_s, 190},   {u"mobile"_s, 20},
                                                {u"city"_s, 80},       {u"street1"_s, 120}, {u"zip"_s, 10}};
    int changed = 0;
    for (const auto &[key, limit] : fields) {
        const QString text = optionalText(body, key, limit);
        if (text.isEmpty())
            continue;
        if (key == u"email"_s && !isSingleAddress(text))
            throw assocInvalid(key, u"כתובת מייל לא תקינה."_s);
        if ((key == u"mobile"_s || key == u"zip"_s) && digitsOnly(text) != text)
            throw assocInvalid(key, u"יש להזין ספרות בלבד: "_s + key);
        details.insert(key, text);
        // Counts the fields that were sent with text, even if the text equals what was stored.
        ++changed;
    }
    account.insert(u"account_details"_s, details);
    backend.store().update(kAssocAccounts, account.value(u"id"_s).toInteger(), account);
    return RouteReply::ok({{u"success"_s, true}, {u"updated"_s, changed}});
}

RouteReply startCardUpdate(RouteRequest &request, Backend &backend)
{
    assocBody(request);
    // Called only for its 404: a daycare without an account gets no card page.
    accountOf(backend, request);
    const QString page = assocHtml(u"החלפת כרטיס אשראי"_s,
                                   u"<h1>החלפת כרטיס אשראי למנוי</h1><p>דף מאובטח מקומי להדגמה: פרטי הכרטיס אינם"
                                   u" נשמרים ואינם נשלחים לשום מקום.</p>"_s);
    const QString url = download_links::offer(backend, kAssocFiles, request.who().daycareId, u"card-update.html"_s,
                                              "text/html; charset=UTF-8", page.toUtf8());
    return RouteReply::ok({{u"success"_s, true}, {u"url"_s, url}});
}

// Gathers what the membership form shows from the account, the caller and the daycare. Having no
// account is no error here, unlike in accountOf: `has_account` is false and `cardcom` is empty.
RouteReply membershipDetails(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject daycare = daycareOf(backend, who.daycareId);
    const QList<QJsonObject> accounts = backend.store().documents(kAssocAccounts, who.daycareId);
    const QJsonObject owner = who.record;
    QJsonObject cardcom;
    if (!accounts.isEmpty()) {
        const QJsonObject details = accounts.first().value(u"account_details"_s).toObject();
        // The fallbacks to the daycare's name and the caller's phone apply when the stored detail
        // is missing or not text; an empty text is kept.
        cardcom = {{u"name"_s, details.value(u"full_name"_s).toString(daycare.value(u"name"_s).toString())},
                   {u"email"_s, details.value(u"email"_s).toString()},
                   {u"mobile"_s, details.value(u"mobile"_s).toString(owner.value(u"phone"_s).toString())}};
    }
    return RouteReply::ok(
        {{u"success"_s, true},
         {u"has_account"_s, !accounts.isEmpty()},
         {u"cardcom"_s, cardcom},
         {u"profile"_s,
          QJsonObject{{u"full_name"_s, displayName(owner)}, {u"email"_s, owner.value(u"email"_s).toString()}}},
         {u"store"_s,
          QJsonObject{{u"email"_s, daycare.value(u"email"_s).toString()},
                      {u"phone"_s, daycare.value(u"phone"_s).toString()},
                      {u"city"_s, daycare.value(u"city"_s).toString()},
                      {u"address"_s, daycare.value(u"address"_s).toString()}}}});
}

// Offers a card page as startCardUpdate does, but reads no body: the daycare comes from the caller
// alone.
RouteReply membershipCardUpdateUrl(RouteRequest &request, Backend &backend)
{
    accountOf(backend, request);
    const QString page = assocHtml(u"החלפת כרטיס אשראי"_s,
                                   u"<h1>החלפת אמצעי תשלום</h1><p>דף מאובטח מקומי להדגמה: פרטי הכרטיס אינם נשמרים"
                                   u" ואינם נשלחים לשום מקום.</p>"_s);
    return RouteReply::ok({{u"success"_s, true},
                           {u"url"_s,
                            download_links::offer(backend, kAssocFiles, request.who().daycareId, u"card-update.html"_s,
                                                  "text/html; charset=UTF-8", page.toUtf8())}});
}

// The presence of a key decides, whatever its value. A change of `email` alone gives false;
// `email` with `city` gives true.
bool isPersonalChange(const QJsonObject &body)
{
    const QJsonObject changes = body.value(u"changes"_s).toObject();
    for (const QString &key : {u"full_name"_s, u"mobile"_s, u"city"_s, u"street1"_s})
        if (changes.contains(key))
            return true;
    return false;
}

// Files the changes as a pending request and applies none of them to a profile or account.
RouteReply createChangeRequest(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    const QJsonValue changesValue = body.value(u"changes"_s);
    if (!changesValue.isObject() || changesValue.toObject().isEmpty())
        throw assocInvalid(u"changes"_s, u"לא נשלחו שינויים."_s);
    // Doubles as the list of allowed fields: a key outside it refuses the whole request.
    const QHash<QString, int> limits{{u"full_name"_s, 120}, {u"email"_s, 190}, {u"mobile"_s, 20},
                                     {u"phone"_s, 20},      {u"city"_s, 80},   {u"street1"_s, 120}};
    const QJsonObject changes = changesValue.toObject();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (!limits.contains(it.key()))
            throw assocInvalid(u"changes"_s, u"שדה לא מוכר: "_s + it.key());
        const QString text = optionalText(changes, it.key(), limits.value(it.key()));
        if (it.key() == u"email"_s && !text.isEmpty() && !isSingleAddress(text))
            throw assocInvalid(u"changes"_s, u"כתובת מייל לא תקינה."_s);
    }
    const qint64 id = insertCallerDocument(
        backend, u"identity_change_requests"_s, request.who(),
        {{u"changes"_s, changes}, {u"status"_s, u"pending"_s}, {u"created_at"_s, Backend::formatTime(backend.now())}});
    return RouteReply::ok({{u"success"_s, true}, {u"identity_change_pending"_s, true}, {u"request_id"_s, id}});
}

// Must use the same shelf as the offer() calls above, or the addresses they gave out would not be
// found.
RouteReply servedFile(RouteRequest &request, Backend &backend)
{
    return download_links::serve(request, backend, kAssocFiles);
}

} // namespace nuvela::backend::association
