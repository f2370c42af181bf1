/*
 * Handles the daycare's money: the owner's month view, payment requests, manual payments,
 * accounting documents and debts, and the parent's requests, history and invoices. A request
 * starts as "pending"; `payPageAddress` gives it a temporary page with a key in its address, and
 * submitting that page marks the request paid, records a payment and removes the page. Invoice
 * PDFs are rendered when an address is asked for and offered through `kPaymentFiles`. The handlers
 * share the store's collections, so the status texts and the `daycare_id` on each record are what
 * ties them together.
 */
#include "areas/payments/payments_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/files/address_keys.h"
#include "core/files/download_links.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"
#include "documents/pdf_document.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::payments {

namespace {

// Collections of the store. `kPayRequests` holds what is asked for and `kPayReceived` what was
// paid or tried; paying a request leaves a record in both. `kPayPages` holds short-lived pay pages
// that are removed once paid or expired.
const QString kPayRequests = u"payment_requests"_s;
const QString kPayReceived = u"payments"_s;
const QString kPayCards = u"payment_tokens"_s;
const QString kPayOrders = u"standing_orders"_s;
const QString kPayInvoices = u"invoices"_s;
const QString kPayProviders = u"payment_providers"_s;
const QString kPayPages = u"pay_pages"_s;
// Invoice PDFs, each fetched once by the browser from the address answered.
const download_links::Shelf kPaymentFiles{u"payment_files"_s, u"/payment-files"_s, true, 3600};

// Limits on what a body may carry. The texts of the matching error messages repeat the amount and
// check limits, so change them together.
constexpr double kPayMaxAmount = 1'000'000;
constexpr int kPayMaxText = 500;
constexpr int kPayMaxChecks = 36;

// The lists differ on purpose of use: a manual payment can be a series of advance checks but not a
// credit card, while a document can name a credit card but not advance checks.
const QStringList kManualMethods{u"cash"_s, u"check"_s, u"advance_checks"_s, u"bank_transfer"_s, u"bit"_s, u"paybox"_s};
const QStringList kDocumentMethods{u"cash"_s, u"check"_s, u"credit_card"_s, u"bank_transfer"_s, u"bit"_s, u"paybox"_s};

// Builds the 400 and returns it; the caller has to throw it.
ApiError payInvalid(const QString &key, const QString &message)
{
    return ApiError(400, u"rest_invalid_param"_s, message, {{u"params"_s, QJsonArray{key}}});
}

// An amount of a body: a number, or a text of digits with an optional
// decimal point, above 0, at most kPayMaxAmount and in whole agorot.
double payAmountOf(const QJsonObject &body, const QString &key = u"amount"_s)
{
    const QJsonValue value = body.value(key);
    std::optional<double> amount;
    // A JSON number is taken as it is; a text must fit the pattern first, so "12.50" passes while
    // "1,200", "-5" and "1e3" do not. Any other type leaves the amount empty.
    if (value.isDouble() && std::isfinite(value.toDouble())) {
        amount = value.toDouble();
    } else if (value.isString()) {
        static const QRegularExpression kPlain(u"^[0-9]{1,9}(\\.[0-9]{1,9})?$"_s);
        const QString text = value.toString().trimmed();
        if (kPlain.match(text).hasMatch())
            amount = text.toDouble();
    }
    // One message covers a missing, unreadable, zero or negative amount.
    if (!amount || *amount <= 0)
        throw payInvalid(key, u"יש להזין סכום חיובי."_s);
    if (*amount > kPayMaxAmount)
        throw payInvalid(key, u"הסכום גדול מדי (עד 1,000,000 ₪)."_s);
    // The tolerance is needed because decimal amounts are not exact in binary: 19.99 * 100 comes
    // out slightly under 1999 and must pass. 10.005 gives about 1000.5, which is half a unit from
    // a whole number, and is refused.
    const double scaled = *amount * 100;
    if (std::abs(scaled - std::round(scaled)) > 1e-6)
        throw payInvalid(key, u"הסכום יכול לכלול עד שתי ספרות אחרי הנקודה."_s);
    return *amount;
}

// An optional text of the body, trimmed, at most `limit` characters.
QString payShortText(const QJsonObject &body, const QString &key, int limit = kPayMaxText)
{
    // Missing and null both give an empty text, so a caller that requires the value must test for
    // empty itself. A number or object is an error, not an empty text.
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw payInvalid(key, u"הערך אינו טקסט: "_s + key);
    const QString text = value.toString().trimmed();
    // Measured after trimming, so surrounding spaces do not count towards the limit.
    if (text.size() > limit)
        throw payInvalid(key, u"הטקסט ארוך מדי: "_s + key);
    return text;
}

// Takes the first ten characters, so "2025-03-09 14:20:00" and "2025-03-09" give the same day. A
// missing or unreadable value gives an invalid date, which callers must check before comparing.
QDate payDayOf(const QJsonValue &value)
{
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

// Only these statuses can still be paid. A status that is not listed counts as closed, so a new
// open status has to be added here to appear in the debts and on the pay page.
bool isOpenRequest(const QJsonObject &request)
{
    static const QStringList kOpen{u"pending"_s, u"sent"_s, u"overdue"_s, u"unpaid"_s, u"open"_s};
    return kOpen.contains(request.value(u"status"_s).toString());
}

// Failed and other unfinished payments stay in the lists but do not count in the received total.
bool isReceived(const QJsonObject &payment)
{
    const QString status = payment.value(u"status"_s).toString();
    return status == u"paid"_s || status == u"completed"_s;
}

// The day a payment counts in: when it was paid, else when it was made.
QDate receivedDay(const QJsonObject &payment)
{
    const QDate paid = payDayOf(payment.value(u"paid_at"_s));
    return paid.isValid() ? paid : payDayOf(payment.value(u"created_at"_s));
}

// The day a request belongs to: its due date, else the day it was made.
QDate requestDay(const QJsonObject &request)
{
    const QDate due = payDayOf(request.value(u"due_date"_s));
    return due.isValid() ? due : payDayOf(request.value(u"created_at"_s));
}

// The day an invoice counts in: when it was issued, else when it is due. It may still be invalid
// when neither is readable.
QDate invoiceDay(const QJsonObject &invoice)
{
    const QDate issued = payDayOf(invoice.value(u"invoice_date"_s));
    return issued.isValid() ? issued : payDayOf(invoice.value(u"due_date"_s));
}

double payAmount(const QJsonObject &doc)
{
    return doc.value(u"amount"_s).toDouble();
}

// Rounds to two decimals and stays in the same unit; it does not return a count of hundredths.
// Used on totals because added doubles drift: 0.1 + 0.2 becomes 0.3 again.
double agorot(double value)
{
    return std::round(value * 100) / 100;
}

// The names a card shows beside the record's ids.
QJsonObject withPeople(Backend &backend, QJsonObject doc)
{
    // The daycare is read from the record itself, so a freshly built record must be given its
    // `daycare_id` before it comes here, or the people are looked up in daycare 0.
    const qint64 daycare = doc.value(u"daycare_id"_s).toInteger();
    const qint64 childId = doc.value(u"child_id"_s).toInteger();
    if (childId > 0)
        if (const std::optional<QJsonObject> child = backend.store().document(u"children"_s, childId, daycare))
            doc.insert(u"child_name"_s, displayName(*child));
    // A record without a parent borrows the first parent of its child for the name and phone.
    // `parent_id` itself is not written, so a reader sees that the record does not hold one.
    qint64 parentId = doc.value(u"parent_id"_s).toInteger();
    if (parentId <= 0 && childId > 0)
        if (const std::optional<QJsonObject> child = backend.store().document(u"children"_s, childId, daycare)) {
            const QJsonArray parents = child->value(u"parent_ids"_s).toArray();
            parentId = parents.isEmpty() ? 0 : parents.first().toInteger();
        }
    if (parentId > 0)
        if (const std::optional<QJsonObject> parent = backend.store().document(u"parents"_s, parentId, daycare)) {
            doc.insert(u"parent_name"_s, displayName(*parent));
            doc.insert(u"parent_phone"_s, parent->value(u"phone"_s).toString());
        }
    return doc;
}

// The month of the query: `month` 1 to 12 and `year` 2000 to 2100.
std::pair<int, int> payQueryMonth(const RouteRequest &request)
{
    // Both flags are needed because a missing or unreadable number converts to 0 without any error
    // of its own.
    bool monthOk = false;
    bool yearOk = false;
    const int month = request.query.queryItemValue(u"month"_s).toInt(&monthOk);
    const int year = request.query.queryItemValue(u"year"_s).toInt(&yearOk);
    if (!monthOk || !yearOk || month < 1 || month > 12 || year < 2000 || year > 2100)
        throw ApiError(400, u"rest_invalid_param"_s, u"שנה או חודש לא תקינים."_s,
                       {{u"params"_s, QJsonArray{u"year"_s, u"month"_s}}});
    // Year comes first; `ownerPayments` unpacks the pair in this order.
    return {year, month};
}

// The address of the request's pay page: an unexpired one of the request
// made in this run again, else a new one.
QString payPageAddress(Backend &backend, const QJsonObject &request)
{
    const qint64 requestId = request.value(u"id"_s).toInteger();
    const qint64 now = backend.now();
    QString key;
    qint64 pageId = 0;
    // Looks through the pages of all daycares and clears expired ones on the way, so asking for an
    // address also tidies the collection.
    for (const QJsonObject &page : backend.store().documents(kPayPages)) {
        if (page.value(u"expires_at"_s).toInteger() < now) {
            backend.store().remove(kPayPages, page.value(u"id"_s).toInteger());
            continue;
        }
        if (page.value(u"request_id"_s).toInteger() == requestId) {
            // An empty key means this page's address cannot be given again. The page is then left
            // in place and a new one is made below.
            if (const QString again = address_keys::reusedKey(page); !again.isEmpty()) {
                key = again;
                pageId = page.value(u"id"_s).toInteger();
            }
        }
    }
    // `made.key` goes into the address and `made.kept` into the store; `livePayPage` later matches
    // one against the other. The page is filed under the request's daycare and lasts
    // `kPayPageSeconds` from now.
    if (pageId == 0) {
        const address_keys::Reusable made = address_keys::newReusableKey();
        key = made.key;
        QJsonObject page = made.kept;
        page.insert(u"request_id"_s, requestId);
        page.insert(u"expires_at"_s, now + kPayPageSeconds);
        pageId = backend.store().insert(kPayPages, request.value(u"daycare_id"_s).toInteger(), page);
    }
    // Page id and key together form the address, and `livePayPage` needs both.
    return backend.apiBase() + u"/pay-page/%1/%2"_s.arg(pageId).arg(key);
}

// A one-time address of the invoice's PDF.
QString invoicePdfAddress(Backend &backend, const QJsonObject &invoice)
{
    // Each call renders the PDF anew and offers a new file, so the content follows the record as
    // it is now. The people are looked up here because a stored invoice holds ids and not names.
    const QJsonObject named = withPeople(backend, invoice);
    const QString number = invoice.value(u"invoice_number"_s).toString();
    const QString daycareName =
        daycareOf(backend, invoice.value(u"daycare_id"_s).toInteger()).value(u"name"_s).toString();
    // `client_name` wins whenever the key exists, even if it is empty; otherwise the customer is
    // the parent found by `withPeople`. The amount is shown with two decimals.
    QList<pdf::Block> blocks{
        {pdf::Block::Style::title, u"חשבונית "_s + number},
        {pdf::Block::Style::heading, daycareName},
        {pdf::Block::Style::body, u"תאריך: "_s + invoiceDay(invoice).toString(u"dd/MM/yyyy"_s)},
        {pdf::Block::Style::body, u"ילד: "_s + named.value(u"child_name"_s).toString()},
        {pdf::Block::Style::body,
         u"לקוח: "_s
             + (invoice.contains(u"client_name"_s) ? invoice.value(u"client_name"_s).toString()
                                                   : named.value(u"parent_name"_s).toString())},
        {pdf::Block::Style::body, u"תיאור: "_s + invoice.value(u"description"_s).toString()},
        {pdf::Block::Style::strong, u"סכום: %1 ₪"_s.arg(QString::number(agorot(payAmount(invoice)), 'f', 2))},
        {pdf::Block::Style::note, invoice.value(u"status"_s).toString() == u"paid"_s ? u"שולם"_s : u"טרם שולם"_s}};
    // An empty result is the renderer's failure. Throwing here keeps an empty file from being
    // offered.
    const QByteArray file = pdf::render(u"חשבונית "_s + number, blocks);
    if (file.isEmpty())
        throw ApiError(500, u"pdf_failed"_s, u"יצירת קובץ החשבונית נכשלה."_s);
    // Characters other than plain letters, digits, underscore and dash become underscores in the
    // file name: "DOC-0007" stays, "12/2024" becomes "12_2024". An invoice without a number uses
    // its id.
    static const QRegularExpression kUnsafe(u"[^A-Za-z0-9_-]"_s);
    QString stem = number;
    stem.replace(kUnsafe, u"_"_s);
    return download_links::offer(
        backend, kPaymentFiles, invoice.value(u"daycare_id"_s).toInteger(),
        u"invoice-%1.pdf"_s.arg(stem.isEmpty() ? QString::number(invoice.value(u"id"_s).toInteger()) : stem),
        "application/pdf", file);
}

// Adds the people's names and repeats the amount as `total_amount`. Asking for the PDF renders a
// file for this invoice, which makes long lists costly.
QJsonObject shownInvoice(Backend &backend, const QJsonObject &invoice, bool withPdf)
{
    QJsonObject shown = withPeople(backend, invoice);
    shown.insert(u"total_amount"_s, payAmount(invoice));
    if (withPdf)
        shown.insert(u"pdf_url"_s, invoicePdfAddress(backend, invoice));
    return shown;
}

// The provider's document types: its `doc_types` keys, else a receipt and
// the invoices as its flags allow.
QStringList documentTypesOf(const QJsonObject &provider)
{
    QStringList types;
    const QJsonValue listed = provider.value(u"doc_types"_s);
    // A listed array is final: even when it is empty, the flags below are not consulted.
    if (listed.isArray()) {
        for (const QJsonValue &type : listed.toArray())
            types.append(type.toObject().value(u"key"_s).toString());
        return types;
    }
    if (provider.value(u"has_receipt"_s).toBool())
        types.append(u"receipt"_s);
    if (provider.value(u"has_invoice"_s).toBool())
        types << u"invoice"_s << u"invoice_receipt"_s;
    return types;
}

// Looks at the flags alone. A provider that lists `doc_types` but has neither flag is refused by
// `providerOf`.
bool issuesDocuments(const QJsonObject &provider)
{
    return provider.value(u"has_invoice"_s).toBool() || provider.value(u"has_receipt"_s).toBool();
}

QJsonObject providerOf(Backend &backend, const QJsonObject &body, const Caller &caller)
{
    // The lookup is limited to the caller's daycare, so a provider of another daycare gives the
    // same 404 as one that does not exist. One that exists but issues nothing gives a 400.
    const qint64 id = requiredId(body, u"provider_id"_s);
    const std::optional<QJsonObject> provider = backend.store().document(kPayProviders, id, caller.daycareId);
    if (!provider)
        throw ApiError(404, u"not_found"_s, u"הספק לא נמצא במעון."_s);
    if (!issuesDocuments(*provider))
        throw payInvalid(u"provider_id"_s, u"הספק אינו מפיק מסמכים."_s);
    return *provider;
}

// A new accounting document of the daycare, numbered after its id.
QJsonObject issueDocument(Backend &backend, const Caller &caller, QJsonObject document)
{
    // `document` is taken by value and comes back complete, with its id, daycare and number.
    // Callers check provider, type and amount before this point, because the record is stored as
    // already paid.
    document.insert(u"status"_s, u"paid"_s);
    document.insert(u"invoice_date"_s, backend.today().toString(Qt::ISODate));
    document.insert(u"created_at"_s, Backend::formatTime(backend.now()));
    // The number needs the id, and the id exists only after the insert, hence the second write.
    // The id is padded to four digits: 7 gives "DOC-0007", while 12345 gives "DOC-12345" uncut.
    const qint64 id = backend.store().insert(kPayInvoices, caller.daycareId, document);
    document.insert(u"id"_s, id);
    document.insert(u"daycare_id"_s, caller.daycareId);
    document.insert(u"invoice_number"_s, u"DOC-%1"_s.arg(id, 4, 10, QChar(u'0')));
    backend.store().update(kPayInvoices, id, document);
    return document;
}

// Whether the record is the parent's: for their child, or addressed to them.
bool isParentsOwn(const QJsonObject &doc, const QList<qint64> &children, const Caller &who)
{
    // Either link is enough, so a record made for a child is visible to each parent of that child,
    // even when it is addressed to one of them.
    return children.contains(doc.value(u"child_id"_s).toInteger())
        || doc.value(u"parent_id"_s).toInteger() == who.userId;
}

// The parent's record at the path's id: 404 outside the daycare, 403 when
// it is someone else's.
QJsonObject parentsRecord(Backend &backend, RouteRequest &request, const QString &collection, const QString &notFound)
{
    const Caller &who = request.who();
    // `daycareRecord` reports an unknown id first, so the 403 is reached only for a record of the
    // caller's own daycare.
    const QJsonObject doc = daycareRecord(backend, request, collection, notFound);
    if (!isParentsOwn(doc, parentChildIds(backend, who), who))
        throw ApiError(403, u"rest_forbidden"_s, u"אין הרשאה לרשומה זו."_s);
    return doc;
}

RouteReply payHtml(int status, const QString &title, const QString &body)
{
    // The title is escaped here but the body goes in as HTML, so callers must escape any stored
    // text they put in it. Both places are filled by one `arg` call, which keeps a "%2" inside the
    // title from being taken for the body's place.
    const QString html =
        u"<!DOCTYPE html><html lang=\"he\" dir=\"rtl\"><head><meta charset=\"utf-8\">"
        u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>%1</title>"
        u"<style>body{font-family:sans-serif;background:#f4f6f8;margin:0;padding:32px}"
        u".card{max-width:420px;margin:auto;background:#fff;border-radius:14px;padding:24px;"
        u"box-shadow:0 2px 8px rgba(0,0,0,.1)}h1{font-size:22px}.amount{font-size:32px;font-weight:700}"
        u"button{width:100%;padding:14px;font-size:18px;border:0;border-radius:10px;background:#2d5b3f;"
        u"color:#fff;cursor:pointer}</style></head><body><div class=\"card\">%2</div></body></html>"_s.arg(
            title.toHtmlEscaped(), body);
    RouteReply reply = RouteReply::file(html.toUtf8(), "text/html; charset=UTF-8");
    // Set afterwards because `RouteReply::file` is given no status of its own.
    reply.status = status;
    return reply;
}

// The pay page at the path, while it lasts; 404 otherwise.
QJsonObject livePayPage(Backend &backend, const RouteRequest &request)
{
    // An unknown page, a wrong key and an expired page give the same 404, so the answer does not
    // tell which it was. No daycare is passed, since the visitor is known by the address alone.
    // The expiry comparison matches the one in `payPageAddress`: a page is still good in its last
    // second.
    const std::optional<QJsonObject> page = backend.store().document(kPayPages, request.idParam());
    if (!page || !address_keys::matches(*page, request.params.value(u"key"_s))
        || page->value(u"expires_at"_s).toInteger() < backend.now())
        throw ApiError(404, u"not_found"_s, u"דף התשלום לא נמצא או שפג תוקפו."_s);
    return *page;
}

// Every closed status other than "paid" is shown as cancelled.
RouteReply closedRequestPage(const QJsonObject &request)
{
    const bool paid = request.value(u"status"_s).toString() == u"paid"_s;
    return payHtml(409, u"תשלום"_s,
                   paid ? u"<h1>הבקשה כבר שולמה</h1><p>אין צורך לשלם שוב.</p>"_s
                        : u"<h1>הבקשה בוטלה</h1><p>לא ניתן לשלם בקשה שבוטלה.</p>"_s);
}

} // namespace

RouteReply ownerPayments(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    const auto [year, month] = payQueryMonth(request);
    const QString status = request.query.queryItemValue(u"status"_s).trimmed();
    static const QStringList kFilters{u"pending"_s, u"paid"_s, u"overdue"_s};
    if (!status.isEmpty() && !kFilters.contains(status))
        throw payInvalid(u"status"_s, u"סינון סטטוס לא תקין."_s);
    const QDate first(year, month, 1);
    // Going one month on and one day back gives the right end for any length: February 2024 ends
    // on the 29th.
    const QDate last = first.addMonths(1).addDays(-1);
    const QDate today = backend.today();

    double totalPending = 0;
    QJsonArray pending;
    // There is no lower bound here: an open request from an earlier month stays in the list until
    // it is paid. Only those that belong after the viewed month are left out.
    for (const QJsonObject &req : backend.store().documents(kPayRequests, caller.daycareId)) {
        const QDate day = requestDay(req);
        if (!isOpenRequest(req) || !day.isValid() || day > last)
            continue;
        // Added before the status filter, so the summary stays the same whichever filter is
        // chosen.
        totalPending += payAmount(req);
        const QDate due = payDayOf(req.value(u"due_date"_s));
        // Judged by the due date against today, not by the stored status. A request due today is
        // not overdue, and one without a due date never is.
        const bool overdue = due.isValid() && due < today;
        if (status == u"paid"_s || (status == u"overdue"_s && !overdue))
            continue;
        pending.append(withPeople(backend, req));
    }
    double totalReceived = 0;
    QJsonArray received;
    for (const QJsonObject &payment : backend.store().documents(kPayReceived, caller.daycareId)) {
        // Unlike the requests, a payment must fall inside the month itself.
        const QDate day = receivedDay(payment);
        if (!day.isValid() || day < first || day > last)
            continue;
        if (isReceived(payment))
            totalReceived += payAmount(payment);
        // Without a filter, failed and unfinished payments are listed too. The filter "paid" keeps
        // the received ones; "pending" and "overdue" empty this list but leave the total alone.
        if (status == u"pending"_s || status == u"overdue"_s || (status == u"paid"_s && !isReceived(payment)))
            continue;
        received.append(withPeople(backend, payment));
    }
    // Saved cards and standing orders are not tied to a month, so neither the month nor the status
    // filter applies to them.
    QJsonArray cards;
    for (const QJsonObject &card : backend.store().documents(kPayCards, caller.daycareId))
        cards.append(withPeople(backend, card));
    QJsonArray orders;
    for (const QJsonObject &order : backend.store().documents(kPayOrders, caller.daycareId))
        orders.append(withPeople(backend, order));
    QJsonArray invoices;
    for (const QJsonObject &invoice : backend.store().documents(kPayInvoices, caller.daycareId)) {
        const QDate day = invoiceDay(invoice);
        // Each listed invoice gets its own PDF address, so one call renders as many files as the
        // month has invoices. An invoice without any readable day is left out.
        if (day.isValid() && day >= first && day <= last)
            invoices.append(shownInvoice(backend, invoice, true));
    }
    // True when at least one provider of kind "clearing" is active.
    bool clearing = false;
    for (const QJsonObject &provider : backend.store().documents(kPayProviders, caller.daycareId))
        clearing =
            clearing || (provider.value(u"kind"_s).toString() == u"clearing"_s && provider.value(u"active"_s).toBool());
    return RouteReply::ok(
        {{u"success"_s, true},
         {u"year"_s, year},
         {u"month"_s, month},
         {u"summary"_s,
          QJsonObject{{u"total_pending"_s, agorot(totalPending)}, {u"total_received"_s, agorot(totalReceived)}}},
         {u"pending_requests"_s, pending},
         {u"payments"_s, received},
         {u"payment_tokens"_s, cards},
         {u"standing_orders"_s, orders},
         {u"invoices"_s, invoices},
         {u"cardcom_configured"_s, clearing}});
}

RouteReply requestPayment(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    const QJsonObject body = request.bodyObject();
    // Inner runs of spaces are joined as well, because the name is compared below with a name
    // treated the same way.
    const QString typed = payShortText(body, u"parent"_s, 120).simplified();
    if (typed.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"נא לבחור או להזין הורה"_s,
                       {{u"params"_s, QJsonArray{u"parent"_s}}});
    const double amount = payAmountOf(body);
    const QString description = payShortText(body, u"description"_s);
    QString dueText;
    // Optional: missing or null leaves `dueText` empty, which the record stores as an empty text.
    // When given, it must be today or later and no later than the year 2100.
    if (body.contains(u"due_date"_s) && !body.value(u"due_date"_s).isNull()) {
        const QDate due = QDate::fromString(body.value(u"due_date"_s).toString(), u"yyyy-MM-dd"_s);
        if (!due.isValid() || due < backend.today() || due.year() > 2100)
            throw payInvalid(u"due_date"_s, u"תאריך היעד אינו תקין."_s);
        dueText = due.toString(Qt::ISODate);
    }

    // The parent: by phone, or by full name when one parent of the daycare has it.
    const QString digits = digitsOnly(typed);
    QList<QJsonObject> matches;
    for (const QJsonObject &parent : backend.store().documents(u"parents"_s, caller.daycareId)) {
        // At least nine digits are needed, so a typed name, which has few or none, cannot match
        // parents without a phone. Digits are compared exactly, with no change of country prefix.
        const bool byPhone = digits.size() >= 9 && digits == digitsOnly(parent.value(u"phone"_s).toString());
        const bool byName = displayName(parent).simplified() == typed;
        if (byPhone || byName)
            matches.append(parent);
    }
    // None and several are separate errors, so the owner knows whether to correct the name or to
    // type the phone instead. A request is never attached to a guess.
    if (matches.isEmpty())
        throw ApiError(404, u"parent_not_found"_s, u"לא נמצא במעון הורה בשם או בטלפון הזה."_s);
    if (matches.size() > 1)
        throw ApiError(409, u"parent_ambiguous"_s, u"במעון כמה הורים בשם הזה; נא להזין את מספר הטלפון."_s);
    const QJsonObject parent = matches.first();
    const qint64 parentId = parent.value(u"id"_s).toInteger();
    // Takes the parent's first child in store order and stays null when there is none. The request
    // then depends on `parent_id` alone to be found as the parent's own.
    QJsonValue childId = QJsonValue::Null;
    for (const QJsonObject &child : backend.store().documents(u"children"_s, caller.daycareId))
        if (childId.isNull() && child.value(u"parent_ids"_s).toArray().contains(QJsonValue(parentId)))
            childId = child.value(u"id"_s);

    QJsonObject doc{{u"child_id"_s, childId},        {u"parent_id"_s, parentId},
                    {u"amount"_s, amount},           {u"currency"_s, u"ILS"_s},
                    {u"description"_s, description}, {u"due_date"_s, dueText},
                    {u"status"_s, u"pending"_s},     {u"created_at"_s, Backend::formatTime(backend.now())}};
    // Stored twice for the same reason as in `issueDocument`: the request number is built from the
    // new id, so id 12 gives "PR-12". `daycare_id` has to be set before `withPeople` reads it for
    // the reply.
    const qint64 id = backend.store().insert(kPayRequests, caller.daycareId, doc);
    doc.insert(u"id"_s, id);
    doc.insert(u"daycare_id"_s, caller.daycareId);
    doc.insert(u"request_number"_s, u"PR-%1"_s.arg(id));
    backend.store().update(kPayRequests, id, doc);
    return RouteReply::ok({{u"success"_s, true},
                           {u"request_id"_s, id},
                           {u"request"_s, withPeople(backend, doc)},
                           {u"message"_s, u"קישור התשלום נשלח להורה."_s}},
                          201);
}

RouteReply manualPayment(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    const QJsonObject body = request.bodyObject();
    const qint64 childId = requiredId(body, u"child_id"_s);
    // Looked up within the caller's daycare, so a payment cannot be recorded for a child of
    // another one.
    const std::optional<QJsonObject> child = backend.store().document(u"children"_s, childId, caller.daycareId);
    if (!child)
        throw ApiError(404, u"not_found"_s, u"הילד לא נמצא במעון."_s);
    const double amount = payAmountOf(body);
    const QString method = requiredChoice(body, u"payment_method"_s, kManualMethods, u"אמצעי התשלום אינו מוכר."_s);
    const QString description = payShortText(body, u"description"_s);

    // A manual payment is recorded as paid at once, with the time of entry as its payment time and
    // the id of whoever entered it.
    QJsonObject payment{{u"child_id"_s, childId},
                        {u"amount"_s, amount},
                        {u"payment_method"_s, method},
                        {u"description"_s, description},
                        {u"status"_s, u"paid"_s},
                        {u"manual"_s, true},
                        {u"recorded_by_id"_s, caller.userId},
                        {u"paid_at"_s, Backend::formatTime(backend.now())},
                        {u"created_at"_s, Backend::formatTime(backend.now())}};
    // Filed under the child's first parent. A child without parents gives a payment without
    // `parent_id`.
    const QJsonArray parents = child->value(u"parent_ids"_s).toArray();
    if (!parents.isEmpty())
        payment.insert(u"parent_id"_s, parents.first().toInteger());
    if (method == u"advance_checks"_s) {
        const QJsonValue countValue = body.value(u"num_checks"_s);
        // The count must be a whole JSON number: 2.5 becomes 2, differs from the original and is
        // refused, and a text gives -1. A single check is not a series, so the lowest count is 2.
        const int count = countValue.isDouble() ? int(countValue.toDouble()) : -1;
        if (!countValue.isDouble() || countValue.toDouble() != count || count < 2 || count > kPayMaxChecks)
            throw payInvalid(u"num_checks"_s, u"מספר הצ'קים הוא 2 עד 36."_s);
        const QDate firstCheck = QDate::fromString(body.value(u"first_check_date"_s).toString(), u"yyyy-MM-dd"_s);
        // The first check may be dated up to 30 days back, for checks entered after they were
        // handed over.
        if (!firstCheck.isValid() || firstCheck < backend.today().addDays(-30) || firstCheck.year() > 2100)
            throw payInvalid(u"first_check_date"_s, u"תאריך הצ'ק הראשון אינו תקין."_s);
        QJsonArray checks;
        // Each date is counted from the first check and not from the one before, so a short month
        // does not shift the rest: January 31 is followed by February 28 (29 in a leap year) and
        // then March 31.
        for (int i = 0; i < count; ++i)
            checks.append(firstCheck.addMonths(i).toString(Qt::ISODate));
        payment.insert(u"num_checks"_s, count);
        payment.insert(u"check_dates"_s, checks);
    }
    // Checked and prepared before anything is stored. An unknown provider or document type throws
    // here, so a refused document leaves no payment behind.
    std::optional<QJsonObject> document;
    if (body.value(u"create_document"_s).toBool()) {
        const QJsonObject provider = providerOf(backend, body, caller);
        // Defaults to a receipt, which still has to be among the provider's types.
        const QString type = body.value(u"doc_type"_s).toString(u"receipt"_s);
        if (!documentTypesOf(provider).contains(type))
            throw payInvalid(u"doc_type"_s, u"הספק אינו מפיק מסמך מסוג זה."_s);
        document = QJsonObject{
            {u"child_id"_s, childId}, {u"doc_type"_s, type},         {u"provider_id"_s, provider.value(u"id"_s)},
            {u"amount"_s, amount},    {u"payment_method"_s, method}, {u"description"_s, description}};
    }
    // The id and daycare are added to the local copy for the reply; `withPeople` needs the daycare
    // to find the names.
    const qint64 id = backend.store().insert(kPayReceived, caller.daycareId, payment);
    payment.insert(u"id"_s, id);
    payment.insert(u"daycare_id"_s, caller.daycareId);
    QJsonObject reply{{u"success"_s, true}, {u"payment_id"_s, id}, {u"payment"_s, withPeople(backend, payment)}};
    if (document)
        reply.insert(u"document"_s, issueDocument(backend, caller, *document));
    return RouteReply::ok(reply, 201);
}

RouteReply providers(RouteRequest &request, Backend &backend)
{
    QJsonArray list;
    // Records go out as stored, and inactive providers are listed too.
    for (const QJsonObject &provider : backend.store().documents(kPayProviders, request.who().daycareId))
        list.append(provider);
    return RouteReply::ok({{u"success"_s, true}, {u"providers"_s, list}});
}

RouteReply createDocument(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    const QJsonObject body = request.bodyObject();
    // Checks run from provider to type, amount, client and method, and the document is issued only
    // after all of them, so a refused body stores nothing.
    const QJsonObject provider = providerOf(backend, body, caller);
    const QString type = requiredText(body, u"doc_type"_s);
    if (!documentTypesOf(provider).contains(type))
        throw payInvalid(u"doc_type"_s, u"הספק אינו מפיק מסמך מסוג זה."_s);
    const double amount = payAmountOf(body);
    const QString client = payShortText(body, u"client_name"_s, 120);
    if (client.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"נא להזין שם לקוח"_s,
                       {{u"params"_s, QJsonArray{u"client_name"_s}}});
    const QString email = payShortText(body, u"client_email"_s, 200);
    // Wants one "@", a dot in the part after it, and no spaces, commas or semicolons, so a list of
    // several addresses is refused. An empty address is allowed.
    static const QRegularExpression kMail(u"^[^@\\s,;]+@[^@\\s,;]+\\.[^@\\s,;]+$"_s);
    if (!email.isEmpty() && !kMail.match(email).hasMatch())
        throw payInvalid(u"client_email"_s, u"כתובת האימייל אינה תקינה."_s);
    const QString method = requiredChoice(body, u"payment_method"_s, kDocumentMethods, u"אמצעי התשלום אינו מוכר."_s);
    // Mail goes only where an address was given.
    const bool mailed = body.value(u"send_email"_s).toBool() && !email.isEmpty();
    // The document has no child or parent. Its PDF therefore takes the customer from
    // `client_name`, and it does not appear in the list of `parentInvoices`.
    const QJsonObject document = issueDocument(backend, caller,
                                               {{u"doc_type"_s, type},
                                                {u"provider_id"_s, provider.value(u"id"_s)},
                                                {u"amount"_s, amount},
                                                {u"client_name"_s, client},
                                                {u"client_email"_s, email},
                                                {u"payment_method"_s, method},
                                                {u"emailed"_s, mailed},
                                                {u"description"_s, u"מסמך ללקוח"_s}});
    return RouteReply::ok({{u"success"_s, true}, {u"document"_s, document}, {u"emailed"_s, mailed}}, 201);
}

RouteReply unpaidDebts(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    const QDate today = backend.today();
    // Keeps the real date beside the finished item, because the item's own `due_date` is day-first
    // text and would not sort by calendar.
    struct Debt {
        QDate due;
        QJsonObject item;
    };
    QList<Debt> debts;
    int requests = 0;
    int invoices = 0;
    int failed = 0;
    double total = 0;
    // Turns one record of any source into an item and adds its amount to the total. The counts are
    // kept by the loops below, so a new source needs its own counter as well.
    const auto add = [&](const QString &source, const QJsonObject &doc, const QDate &due, const QString &address) {
        const QJsonObject named = withPeople(backend, doc);
        // Whole days past the due date: due on March 1 and today March 4 gives 3. Due today, due
        // later and undated all give 0.
        const qint64 late = due.isValid() && due < today ? due.daysTo(today) : 0;
        QJsonObject item{{u"id"_s, doc.value(u"id"_s)},
                         {u"source_type"_s, source},
                         {u"amount"_s, payAmount(doc)},
                         {u"days_overdue"_s, late},
                         {u"is_overdue"_s, late > 0},
                         {u"child_name"_s, named.value(u"child_name"_s).toString()},
                         {u"parent_name"_s, named.value(u"parent_name"_s).toString()},
                         {u"parent_phone"_s, named.value(u"parent_phone"_s).toString()},
                         {u"description"_s, doc.value(u"description"_s).toString()},
                         {u"due_date"_s, due.isValid() ? due.toString(u"dd/MM/yyyy"_s) : QString()},
                         {u"action_url"_s, address.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(address)}};
        total += payAmount(doc);
        debts.append({due, item});
    };
    // Only open requests count as debts. `payPageAddress` may store a new page for each, so this
    // read can write to the store.
    for (const QJsonObject &req : backend.store().documents(kPayRequests, caller.daycareId)) {
        if (!isOpenRequest(req))
            continue;
        ++requests;
        add(u"payment_request"_s, req, payDayOf(req.value(u"due_date"_s)), payPageAddress(backend, req));
    }
    for (const QJsonObject &invoice : backend.store().documents(kPayInvoices, caller.daycareId)) {
        // Only the exact status "unpaid" counts; documents made by `issueDocument` are stored as
        // paid and do not appear.
        if (invoice.value(u"status"_s).toString() != u"unpaid"_s)
            continue;
        ++invoices;
        add(u"invoice"_s, invoice, payDayOf(invoice.value(u"due_date"_s)), invoicePdfAddress(backend, invoice));
    }
    for (const QJsonObject &payment : backend.store().documents(kPayReceived, caller.daycareId)) {
        if (payment.value(u"status"_s).toString() != u"failed"_s)
            continue;
        ++failed;
        // A failed payment has neither a due date nor an address to act on, so it is never
        // overdue, its `action_url` is null, and it sorts after the dated debts.
        add(u"failed_payment"_s, payment, QDate(), QString());
    }
    // The longest overdue first; undated ones last.
    std::stable_sort(debts.begin(), debts.end(), [](const Debt &a, const Debt &b) {
        if (a.due.isValid() != b.due.isValid())
            return a.due.isValid();
        return a.due < b.due;
    });
    QJsonArray items;
    for (const Debt &debt : std::as_const(debts))
        items.append(debt.item);
    // The count is the sum of the three counters and equals the number of items. The amount is
    // rounded only here, after all of it has been added.
    return RouteReply::ok({{u"success"_s, true},
                           {u"summary"_s,
                            QJsonObject{{u"total_count"_s, requests + invoices + failed},
                                        {u"total_amount"_s, agorot(total)},
                                        {u"requests"_s, QJsonObject{{u"count"_s, requests}}},
                                        {u"invoices"_s, QJsonObject{{u"count"_s, invoices}}},
                                        {u"failed"_s, QJsonObject{{u"count"_s, failed}}}}},
                           {u"items"_s, items}});
}

RouteReply parentRequests(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QList<qint64> children = parentChildIds(backend, who);
    QList<QJsonObject> mine;
    // Paid requests stay in the list; cancelled ones are dropped.
    for (const QJsonObject &req : backend.store().documents(kPayRequests, who.daycareId))
        if (isParentsOwn(req, children, who) && req.value(u"status"_s).toString() != u"cancelled"_s)
            mine.append(req);
    // Open ones first, soonest due first; then the paid ones.
    std::stable_sort(mine.begin(), mine.end(), [](const QJsonObject &a, const QJsonObject &b) {
        if (isOpenRequest(a) != isOpenRequest(b))
            return isOpenRequest(a);
        // Requests without a due date are placed by the day they were made, through `requestDay`.
        return requestDay(a) < requestDay(b);
    });
    QJsonArray list;
    // Works on a copy. The due date is repeated as `expires_at`, and a request without one gets no
    // such key.
    for (QJsonObject req : std::as_const(mine)) {
        const QString due = req.value(u"due_date"_s).toString();
        if (!due.isEmpty())
            req.insert(u"expires_at"_s, due);
        list.append(req);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"requests"_s, list}});
}

RouteReply parentHistory(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QList<qint64> children = parentChildIds(backend, who);
    QList<QJsonObject> mine;
    // Payments of any status are included, failed ones too, so the client has to read `status`.
    for (const QJsonObject &payment : backend.store().documents(kPayReceived, who.daycareId))
        if (isParentsOwn(payment, children, who))
            mine.append(payment);
    std::stable_sort(mine.begin(), mine.end(),
                     [](const QJsonObject &a, const QJsonObject &b) { return receivedDay(a) > receivedDay(b); });
    QJsonArray list;
    for (const QJsonObject &payment : std::as_const(mine)) {
        // The reply's `created_at` is the time of payment when there is one, and otherwise the
        // time the record was made. `receivedDay` makes the same choice for the order, but by day:
        // two payments of one day keep the store's order.
        const QString when = payment.value(u"paid_at"_s).toString();
        list.append(QJsonObject{{u"id"_s, payment.value(u"id"_s)},
                                {u"description"_s, payment.value(u"description"_s)},
                                {u"amount"_s, payAmount(payment)},
                                {u"status"_s, payment.value(u"status"_s)},
                                {u"payment_method"_s, payment.value(u"payment_method"_s)},
                                {u"created_at"_s, when.isEmpty() ? payment.value(u"created_at"_s).toString() : when}});
    }
    return RouteReply::ok({{u"success"_s, true}, {u"payments"_s, list}});
}

RouteReply parentInvoices(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QList<qint64> children = parentChildIds(backend, who);
    QJsonArray list;
    for (const QJsonObject &invoice : backend.store().documents(kPayInvoices, who.daycareId)) {
        // Lists by child alone. `parentInvoicePdf` is wider and also accepts an invoice addressed
        // to the parent by `parent_id`.
        if (!children.contains(invoice.value(u"child_id"_s).toInteger()))
            continue;
        // `has_pdf` is always true because the file is made on request from the record, not stored
        // with it. Invoices come in store order, and one without a readable day has an empty
        // `invoice_date`.
        list.append(QJsonObject{{u"id"_s, invoice.value(u"id"_s)},
                                {u"invoice_number"_s, invoice.value(u"invoice_number"_s)},
                                {u"amount"_s, payAmount(invoice)},
                                {u"invoice_date"_s, invoiceDay(invoice).toString(Qt::ISODate)},
                                {u"status"_s, invoice.value(u"status"_s)},
                                {u"has_pdf"_s, true}});
    }
    return RouteReply::ok({{u"success"_s, true}, {u"invoices"_s, list}});
}

RouteReply parentInvoicePdf(RouteRequest &request, Backend &backend)
{
    // Ownership is checked before the PDF is rendered and an address for it is offered.
    const QJsonObject invoice = parentsRecord(backend, request, kPayInvoices, u"החשבונית לא נמצאה."_s);
    return RouteReply::ok({{u"success"_s, true}, {u"pdf_url"_s, invoicePdfAddress(backend, invoice)}});
}

RouteReply parentPayUrl(RouteRequest &request, Backend &backend)
{
    const QJsonObject req = parentsRecord(backend, request, kPayRequests, u"בקשת התשלום לא נמצאה."_s);
    // Paid and cancelled have their own error codes, so the client can explain which it is.
    // Repeated calls may return the same address while its page lasts.
    const QString status = req.value(u"status"_s).toString();
    if (status == u"paid"_s)
        throw ApiError(409, u"already_paid"_s, u"בקשת התשלום כבר שולמה."_s);
    if (status == u"cancelled"_s)
        throw ApiError(409, u"request_cancelled"_s, u"בקשת התשלום בוטלה."_s);
    return RouteReply::ok({{u"success"_s, true}, {u"payment_url"_s, payPageAddress(backend, req)}});
}

RouteReply payPage(RouteRequest &request, Backend &backend)
{
    // The page's key stands in for a sign-in: no caller is read here, and the request is found
    // through the page, without a daycare.
    const QJsonObject page = livePayPage(backend, request);
    const std::optional<QJsonObject> req =
        backend.store().document(kPayRequests, page.value(u"request_id"_s).toInteger());
    if (!req)
        throw ApiError(404, u"not_found"_s, u"בקשת התשלום לא נמצאה."_s);
    // The request may have been paid or cancelled after the page was made, so its present state is
    // checked before the button is shown.
    if (!isOpenRequest(*req))
        return closedRequestPage(*req);
    const QString daycare = daycareOf(backend, req->value(u"daycare_id"_s).toInteger()).value(u"name"_s).toString();
    // The daycare's name and the description are stored texts and are escaped here, since
    // `payHtml` does not escape the body. The form names no action, so the browser posts to this
    // same address, where `payPageSubmit` takes over.
    const QString body = u"<h1>תשלום ל%1</h1><p>%2</p><p class=\"amount\">₪%3</p>"
                         u"<form method=\"post\"><button id=\"pay\" type=\"submit\">שלם עכשיו</button></form>"
                         u"<p style=\"color:#667\">דף תשלום מקומי להדגמה: לא נגבה כסף.</p>"_s.arg(
                             daycare.toHtmlEscaped(), req->value(u"description"_s).toString().toHtmlEscaped(),
                             QString::number(agorot(payAmount(*req)), 'f', 2));
    return payHtml(200, u"תשלום"_s, body);
}

RouteReply payPageSubmit(RouteRequest &request, Backend &backend)
{
    const QJsonObject page = livePayPage(backend, request);
    std::optional<QJsonObject> req = backend.store().document(kPayRequests, page.value(u"request_id"_s).toInteger());
    if (!req)
        throw ApiError(404, u"not_found"_s, u"בקשת התשלום לא נמצאה."_s);
    // Checked again on submit, because the page may have stood open while the request was closed
    // elsewhere. This keeps a closed request from getting a second payment record.
    if (!isOpenRequest(*req))
        return closedRequestPage(*req);
    // Taken once, so the request and its payment carry exactly the same time.
    const QString now = Backend::formatTime(backend.now());
    req->insert(u"status"_s, u"paid"_s);
    req->insert(u"paid_at"_s, now);
    const qint64 requestId = req->value(u"id"_s).toInteger();
    backend.store().update(kPayRequests, requestId, *req);
    // The payment copies the request's child and parent, which makes it show up in the parent's
    // history, and keeps `request_id` as the link back.
    backend.store().insert(kPayReceived, req->value(u"daycare_id"_s).toInteger(),
                           {{u"child_id"_s, req->value(u"child_id"_s)},
                            {u"parent_id"_s, req->value(u"parent_id"_s)},
                            {u"request_id"_s, requestId},
                            {u"description"_s, req->value(u"description"_s)},
                            {u"amount"_s, payAmount(*req)},
                            {u"payment_method"_s, u"credit_card"_s},
                            {u"status"_s, u"paid"_s},
                            {u"paid_at"_s, now},
                            {u"created_at"_s, now}});
    // Ends the address: sending the form again finds no page and gets the 404 of `livePayPage`.
    backend.store().remove(kPayPages, page.value(u"id"_s).toInteger());
    return payHtml(200, u"התשלום התקבל"_s,
                   u"<h1>התשלום התקבל</h1><p class=\"amount\">₪%1</p><p>אפשר לסגור את הדף ולחזור לאפליקציה.</p>"_s.arg(
                       QString::number(agorot(payAmount(*req)), 'f', 2)));
}

RouteReply paymentFile(RouteRequest &request, Backend &backend)
{
    // Must use the same shelf as `invoicePdfAddress`, since the files offered there are served
    // from here.
    return download_links::serve(request, backend, kPaymentFiles);
}

} // namespace nuvela::backend::payments
