/*
 * Turns the filters, server replies and run totals of the finance documents tab into plain values
 * and Hebrew texts. Filters are changed in place and then read by listQuery. List and batch counts
 * go through a strict reader that throws on a wrong type, while sync counts go through a lenient
 * one that gives 0. For the batch tools a caller feeds each reply to the add function with the
 * same run object, then builds the closing text from that run. Apart from constant lists, nothing
 * is kept between calls.
 */
#include "services/finance/finance_documents_rules.h"

#include "utils/errors.h"
#include "utils/iso_date_time.h"
#include "utils/json_readers.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::finance_docs {

namespace {

// Several of these colours serve unrelated items: the blue is used by the "all" tab and the OCR
// tool, the purple by the suspicious tab and the AI tool, the orange by the credit tab and the
// waiting badge. Changing one value recolours each of its users.
constexpr quint32 kDocBlue = 0xFF1976D2;
constexpr quint32 kDocRed = 0xFFD32F2F;
constexpr quint32 kDocGreen = 0xFF388E3C;
constexpr quint32 kDocOrange = 0xFFF57C00;
constexpr quint32 kDocLightBlue = 0xFF0288D1;
constexpr quint32 kDocBlueGrey = 0xFF546E7A;
constexpr quint32 kDocPurple = 0xFF7B1FA2;
constexpr quint32 kDocDarkGreen = 0xFF2E7D32;
constexpr quint32 kDocGrey = 0xFF757575;
constexpr quint32 kDocDarkOrange = 0xFFE65100;
constexpr quint32 kDocDarkRed = 0xFFB71C1C;

// Folds a missing value into an empty string, so callers test isEmpty() alone and cannot tell the
// two apart. Code that needs the difference, such as dateText, looks at the raw QJsonValue first.
QString docText(const QJsonObject &record, const QString &key)
{
    return safeString(record.value(key)).value_or(QString());
}

// QJsonObject::value gives Undefined for a missing key and Null for an explicit null. Both count
// as not sent, whereas 0 and "" count as sent.
bool docAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// The single failure of the strict readers, so a reply of the wrong shape gives the same text
// whichever field was at fault.
[[noreturn]] void docUnreadable()
{
    throw AppException(u"תשובה לא תקינה מהשרת."_s);
}

// A number docTruncated to an integer, held within int.
int docTruncated(double value)
{
    // NaN has to go first: clamp would let it through, and converting it to int is undefined
    // behaviour.
    if (!std::isfinite(value))
        return 0;
    // The clamp works on the double, before the conversion, because a double outside int's range
    // has no defined int value. 3.9 gives 3, -3.9 gives -3 and 1e12 gives 2147483647.
    return int(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

// A count of a reply: absent or null `fallback`, a number docTruncated; else throws.
int docStrictCount(const QJsonValue &value, int fallback)
{
    if (docAbsent(value))
        return fallback;
    // A number sent as text, such as "12", is refused too and not parsed.
    if (!value.isDouble())
        docUnreadable();
    return docTruncated(value.toDouble());
}

// A count of the sync replies, whose odd values read as 0.
int docLenientCount(const QJsonValue &value)
{
    return value.isDouble() ? docTruncated(value.toDouble()) : 0;
}

// Makes a filter holding just spaces count as not set: "  " gives no value and " abc " gives
// "abc".
std::optional<QString> docNonEmptyTrimmed(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

const QList<CategoryTab> &categoryTabs()
{
    // Built on the first call and alive until the program ends, so the returned reference stays
    // valid. The keys matter beyond display: changeTab and listQuery compare "credit" and
    // "payroll" literally, and chipText finds its count by key.
    static const QList<CategoryTab> tabs{
        {u"all"_s, u"📋"_s, u"הכל"_s, kDocBlue},
        {u"expense"_s, u"📤"_s, u"הוצאות"_s, kDocRed},
        {u"income"_s, u"📥"_s, u"הכנסות"_s, kDocGreen},
        {u"credit"_s, u"💳"_s, u"זיכויים"_s, kDocOrange},
        {u"orders"_s, u"🛒"_s, u"הזמנות"_s, kDocLightBlue},
        {u"payroll"_s, u"💼"_s, u"שכר"_s, kDocBlueGrey},
        {u"suspicious"_s, u"⚠️"_s, u"חשודים"_s, kDocPurple},
    };
    return tabs;
}

const QList<Option> &creditSubTabs()
{
    // The first key must stay equal to the default in Filters and to the value changeTab puts
    // back, or a reset would select an entry that is not in this list.
    static const QList<Option> options{{u"all-credits"_s, u"📋 כל הזיכויים"_s},
                                       {u"credit-to-customers"_s, u"📤 זיכויים ללקוחות"_s},
                                       {u"credit-from-vendors"_s, u"📥 זיכויים מספקים"_s}};
    return options;
}

const QList<Option> &payrollSubTabs()
{
    // The same tie holds here for "all-payroll".
    static const QList<Option> options{{u"all-payroll"_s, u"📋 הכל"_s},
                                       {u"payslips"_s, u"📄 תלושים"_s},
                                       {u"distributions"_s, u"📊 דוח פיזורים"_s},
                                       {u"bituach-leumi"_s, u"🏛️ ביטוח לאומי"_s},
                                       {u"pension"_s, u"💰 פנסיה"_s}};
    return options;
}

const QList<Option> &sourceOptions()
{
    static const QList<Option> options{{QString(), u"כל המקורות"_s},           {u"email"_s, u"מייל"_s},
                                       {u"whatsapp"_s, u"וואטסאפ"_s},          {u"manual"_s, u"ידני"_s},
                                       {u"mobile_payment"_s, u"תשלום נייד"_s}, {u"bank_api"_s, u"API בנק"_s}};
    return options;
}

const QList<Option> &monthOptions()
{
    // The keys have no leading zero, like the text listQuery makes from QDate::month(), so March
    // is "3" on both paths.
    static const QList<Option> options{{QString(), u"כל החודשים"_s}, {u"1"_s, u"ינואר"_s},    {u"2"_s, u"פברואר"_s},
                                       {u"3"_s, u"מרץ"_s},           {u"4"_s, u"אפריל"_s},    {u"5"_s, u"מאי"_s},
                                       {u"6"_s, u"יוני"_s},          {u"7"_s, u"יולי"_s},     {u"8"_s, u"אוגוסט"_s},
                                       {u"9"_s, u"ספטמבר"_s},        {u"10"_s, u"אוקטובר"_s}, {u"11"_s, u"נובמבר"_s},
                                       {u"12"_s, u"דצמבר"_s}};
    return options;
}

QList<Option> yearOptions(int currentYear)
{
    // For 2025 this gives the empty key and then 2021 to 2026, oldest first.
    QList<Option> options{{QString(), u"כל השנים"_s}};
    for (int year = currentYear - 4; year <= currentYear + 1; ++year)
        options.append({QString::number(year), QString::number(year)});
    return options;
}

QString chipText(const CategoryTab &tab, const QMap<QString, int> &counts)
{
    QString text = tab.emoji + u' ' + tab.label;
    // A count of 0 is still shown, as "(0)"; a key missing from the map leaves the label bare.
    const auto found = counts.constFind(tab.key);
    if (found != counts.cend())
        text += u" (%1)"_s.arg(*found);
    return text;
}

bool changeTab(Filters &filters, const QString &key)
{
    if (key == filters.tab)
        return false;
    filters.tab = key;
    // The old page number belongs to another list and might lie past the end of the new one.
    filters.page = 1;
    // Both tests run on each change: going to "orders" resets both sub-tabs, going to "payroll"
    // resets the credit one alone.
    if (key != u"credit")
        filters.creditSubTab = u"all-credits"_s;
    if (key != u"payroll")
        filters.payrollSubTab = u"all-payroll"_s;
    return true;
}

bool changeCreditSubTab(Filters &filters, const QString &key)
{
    // Leaving before anything is written keeps the page, so choosing the selected sub-tab again
    // does not jump back to page 1.
    if (key == filters.creditSubTab)
        return false;
    filters.creditSubTab = key;
    filters.page = 1;
    return true;
}

bool changePayrollSubTab(Filters &filters, const QString &key)
{
    if (key == filters.payrollSubTab)
        return false;
    filters.payrollSubTab = key;
    filters.page = 1;
    return true;
}

bool goPage(Filters &filters, int step, int totalPages)
{
    // The target is checked before it is stored, so a refusal leaves the page as it was. On page 3
    // of 3 a step of 1 gives 4 and is refused; with totalPages 0 no target can pass.
    const int target = filters.page + step;
    if (target < 1 || target > totalPages)
        return false;
    filters.page = target;
    return true;
}

ListQuery listQuery(const Filters &filters, const QDate &period)
{
    // The optionals are tested for being set, not for their text, so an empty key counts as a
    // choice and is sent as an empty month or year. A source alone does not switch the advanced
    // values on.
    const bool advanced = filters.advancedOpen && (filters.advancedMonth || filters.advancedYear);
    ListQuery query;
    query.tab = filters.tab;
    query.page = filters.page;
    // Month and year fall back separately. With the year "2023" chosen, no month, and a period in
    // May 2025, the request asks for month "5" of "2023".
    query.month = advanced && filters.advancedMonth ? *filters.advancedMonth : QString::number(period.month());
    query.year = advanced && filters.advancedYear ? *filters.advancedYear : QString::number(period.year());
    // The search applies whether or not the advanced panel is open, unlike the source below.
    query.search = docNonEmptyTrimmed(filters.searchText);
    if (advanced)
        query.source = docNonEmptyTrimmed(filters.source);
    // Filters holds a value for both sub-tabs at all times, so each is sent just with its own tab.
    if (filters.tab == u"credit")
        query.creditSubTab = filters.creditSubTab;
    if (filters.tab == u"payroll")
        query.payrollSubTab = filters.payrollSubTab;
    return query;
}

ListPage readListReply(const QJsonObject &reply)
{
    ListPage page;
    const QJsonValue documents = reply.value(u"documents"_s);
    // An absent or null list reads as a page without documents; a value of another type throws.
    if (!docAbsent(documents)) {
        if (!documents.isArray())
            docUnreadable();
        // An element that is not an object becomes an empty QJsonObject and keeps its place in the
        // list.
        for (const QJsonValue &doc : documents.toArray())
            page.documents.append(doc.toObject());
    }
    // The fallbacks equal the defaults of ListPage, so a reply without paging fields reads as page
    // 1 of 1.
    page.total = docStrictCount(reply.value(u"total"_s), 0);
    page.page = docStrictCount(reply.value(u"page"_s), 1);
    page.totalPages = docStrictCount(reply.value(u"total_pages"_s), 1);
    const QJsonValue counts = reply.value(u"counts"_s);
    // An empty object still sets page.counts, to an empty map, while a missing one leaves it
    // unset. A count inside that is not a number throws.
    if (counts.isObject()) {
        QMap<QString, int> read;
        const QJsonObject object = counts.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            read.insert(it.key(), docStrictCount(it.value(), 0));
        page.counts = read;
    }
    // Unlike `documents`, a sync status of the wrong type is passed over without an error.
    const QJsonValue status = reply.value(u"sync_status"_s);
    if (status.isObject())
        page.syncStatus = status.toObject();
    return page;
}

QString typeIcon(const QJsonObject &doc)
{
    // Lower-casing lets "Receipt" match the literals below. A missing or unknown type ends at the
    // paper clip.
    const QString type = docText(doc, u"document_type"_s).toLower();
    if (type == u"receipt")
        return u"🧾"_s;
    if (type == u"bank_statement" || type == u"bank statement")
        return u"🏦"_s;
    if (type == u"email")
        return u"📧"_s;
    return u"📎"_s;
}

bool isExpense(const QJsonObject &doc)
{
    // The type may come in English or in Hebrew; a missing one makes the document no expense.
    const QString type = docText(doc, u"income_type"_s).toLower();
    return type == u"expense" || type == u"הוצאה";
}

QString title(const QJsonObject &doc)
{
    for (const QString &key : {u"vendor_name"_s, u"subject"_s}) {
        const QString text = docText(doc, key);
        if (!text.isEmpty())
            return text;
    }
    return u"מסמך"_s;
}

QString groupedNumber(double value)
{
    // Rounding to hundredths comes first so that the split below carries properly: 1.999 becomes 2
    // with 0 cents. The sign is read after it, so -0.001 prints as "0" and not "-0".
    const double rounded = std::round(value * 100) / 100;
    const bool negative = rounded < 0;
    const double magnitude = std::abs(rounded);
    const qint64 whole = qint64(std::floor(magnitude));
    // The subtraction leaves a small binary error, so the cents are rounded; truncation could turn
    // 29 into 28.
    const int cents = int(std::llround((magnitude - double(whole)) * 100));
    QString digits = QString::number(whole);
    // Commas go in from the right, so an insertion does not shift the positions still to come.
    // "1234567" gets one at 4 and then at 1, giving "1,234,567".
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    QString out = (negative ? u"-"_s : QString()) + digits;
    if (cents > 0) {
        // The padding keeps 5 cents as "05". For 1250.5 the 50 cents become "50", then "5", and
        // the result is "1,250.5". As cents is above 0, a non-zero digit ends the loop.
        QString fraction = QString::number(cents).rightJustified(2, u'0');
        while (fraction.endsWith(u'0'))
            fraction.chop(1);
        out += u'.' + fraction;
    }
    return out;
}

QString amountText(const QJsonObject &doc)
{
    const QJsonValue value = doc.value(u"amount"_s);
    double amount = 0;
    if (value.isDouble())
        amount = value.toDouble();
    else if (value.isString())
        amount = value.toString().trimmed().toDouble();
    if (!(amount > 0) || !std::isfinite(amount))
        return {};
    const QJsonValue currency = doc.value(u"currency"_s);
    // Shekels are assumed when the currency is absent or null. An empty currency stays empty, and
    // the trim below removes the space left after the number.
    const QString unit = docAbsent(currency) ? u"ILS"_s : safeString(currency).value_or(QString());
    return QString(groupedNumber(amount) + u' ' + unit).trimmed();
}

QString dateText(const QJsonObject &doc)
{
    const QJsonValue dated = doc.value(u"document_date"_s);
    // The fallback needs an absent or null `document_date`; one that is sent but empty gives no
    // date at all.
    const QString text = docAbsent(dated) ? docText(doc, u"created_at"_s) : safeString(dated).value_or(QString());
    if (text.isEmpty())
        return {};
    if (const std::optional<QDateTime> parsed = parseIsoDateTime(text))
        return parsed->toString(u"dd/MM/yyyy"_s);
    return text.size() > 10 ? text.left(10) : text;
}

Badge paymentBadge(const QJsonObject &doc)
{
    const QString status = docText(doc, u"payment_status"_s).toLower();
    if (status == u"paid" || status == u"שולם")
        return {u"שולם"_s, kDocDarkGreen};
    if (status == u"cancelled" || status == u"canceled" || status == u"בוטל")
        return {u"בוטל"_s, kDocGrey};
    // Each status not matched above, a missing one included, shows as waiting.
    return {u"ממתין"_s, kDocOrange};
}

bool isSuspicious(const QJsonObject &doc)
{
    const QJsonValue flag = doc.value(u"has_issues"_s);
    // Each JSON type has its own rule: a number must equal 1, so 2 is not suspicious, and a text
    // must be "1", so "true" is not.
    if (flag.isBool())
        return flag.toBool();
    if (flag.isDouble())
        return flag.toDouble() == 1;
    return flag.isString() && flag.toString() == u"1";
}

QString issueType(const QJsonObject &doc)
{
    const QString text = docText(doc, u"issue_type"_s);
    return text.isEmpty() ? u"חשוד"_s : text;
}

QString detailsLine(const QJsonObject &doc)
{
    QStringList parts;
    const QString number = docText(doc, u"document_number"_s);
    if (!number.isEmpty())
        parts.append(u"מס׳ "_s + number);
    const QString source = docText(doc, u"source"_s);
    if (!source.isEmpty())
        parts.append(u"מקור: "_s + source);
    // join puts the bullet between parts, so a single part stands without one.
    return parts.join(u"  •  "_s);
}

SnackText uploadOutcome(const QJsonObject &reply)
{
    // toBool gives the default for a value that is not a boolean, so 1 or "true" reads as no
    // failure.
    const bool ocrFailed = reply.value(u"ocr_failed"_s).toBool(false);
    const QJsonValue message = reply.value(u"message"_s);
    // Trimming just decides whether there is a message; the text is shown as sent. The warning
    // still follows `ocr_failed`.
    if (message.isString() && !message.toString().trimmed().isEmpty())
        return {message.toString(), ocrFailed};
    return {ocrFailed ? u"הועלה ללא OCR"_s : u"הועלה בהצלחה"_s, ocrFailed};
}

// ---- Maintenance tools ----

int replyCount(const QJsonObject &reply, const QString &key)
{
    return docStrictCount(reply.value(key), 0);
}

bool hasMore(const QJsonObject &reply)
{
    // Comparing with a QJsonValue tests the type as well: 1, "true" and a missing key give false,
    // which ends a batch loop.
    return reply.value(u"has_more"_s) == QJsonValue(true);
}

std::optional<QString> replyMessage(const QJsonObject &reply)
{
    const QJsonValue message = reply.value(u"message"_s);
    return message.isString() ? std::optional<QString>(message.toString()) : std::nullopt;
}

double progressFraction(const ToolProgress &progress)
{
    // Keeps a zero or negative total out of the division.
    if (progress.total < 1)
        return 0;
    return std::clamp(double(progress.processed) / double(progress.total), 0.0, 1.0);
}

QString progressText(const ToolProgress &progress)
{
    return progress.message && !progress.message->isEmpty() ? *progress.message : u"מעבד..."_s;
}

const QList<ToolInfo> &tools()
{
    static const QList<ToolInfo> list{{u"ai"_s, u"עיבוד AI"_s, kDocPurple, u"ai"_s},
                                      {u"ocr"_s, u"עיבוד OCR"_s, kDocBlue, u"document_text"_s},
                                      {u"cleanup"_s, u"נקה כפילויות"_s, kDocDarkOrange, u"delete"_s},
                                      {u"suspicious"_s, u"תקן חשודים"_s, kDocDarkRed, u"warning_2"_s}};
    return list;
}

const QList<Option> &cleanupActions()
{
    static const QList<Option> actions{
        {u"all"_s, u"🧹 הכל (כפילויות + דוחות מערכת + שגיאות)"_s},
        {u"duplicates"_s, u"📑 רק כפילויות"_s},
        {u"system_reports"_s, u"🗑️ רק דוחות מערכת"_s},
        {u"errors"_s, u"⚠️ רק שגיאות OCR"_s}};
    return actions;
}

ToolProgress addAiBatch(AiRun &run, const QJsonObject &reply)
{
    // The counts are read before the run is touched, so a reply that throws leaves the totals
    // unchanged.
    const int successes = replyCount(reply, u"success_count"_s);
    const int errors = replyCount(reply, u"errors"_s);
    const int totalProcessed = replyCount(reply, u"total_processed"_s);
    const int pending = replyCount(reply, u"total_pending"_s);
    // The result is dropped on purpose of the check alone: a `processed` that is not a number
    // throws here, before the run changes, and not later in aiGoesOn.
    replyCount(reply, u"processed"_s);
    run.successes += successes;
    run.errors += errors;
    // The offset is replaced by the reply's running total, while successes and errors are added up
    // batch by batch.
    run.offset = totalProcessed;
    // With 40 processed and 60 pending the progress shows 40 of 100.
    return {totalProcessed, totalProcessed + pending, run.successes, run.errors, replyMessage(reply)};
}

bool aiGoesOn(const QJsonObject &reply)
{
    // Without the second test, replies that report more but process nothing would keep the loop
    // going. A missing `processed` reads as 0 and stops it too.
    return hasMore(reply) && replyCount(reply, u"processed"_s) != 0;
}

SnackText aiClosing(const AiRun &run)
{
    return {u"עיבוד AI הסתיים — %1 הצלחות, %2 שגיאות"_s.arg(run.successes).arg(run.errors), run.errors != 0};
}

ToolProgress addOcrBatch(OcrRun &run, const QJsonObject &reply)
{
    const int updated = replyCount(reply, u"updated_count"_s);
    const int totalProcessed = replyCount(reply, u"total_processed"_s);
    const int totalDocuments = replyCount(reply, u"total_documents"_s);
    run.updated += updated;
    run.offset = totalProcessed;
    // Here the reply gives the full total itself, so nothing is added to it. No error count is
    // read for OCR, hence the fixed 0.
    return {totalProcessed, totalDocuments, run.updated, 0, replyMessage(reply)};
}

QString ocrClosing(const OcrRun &run)
{
    return u"עיבוד OCR הסתיים — %1 מסמכים עודכנו"_s.arg(run.updated);
}

ToolProgress addSuspiciousBatch(SuspiciousRun &run, const QJsonObject &reply)
{
    const int processed = replyCount(reply, u"processed"_s);
    const int fixed = replyCount(reply, u"fixed"_s);
    const int remaining = replyCount(reply, u"remaining"_s);
    run.processed += processed;
    run.fixed += fixed;
    // Unlike the AI and OCR runs, the offset is summed from the batch sizes.
    run.offset += processed;
    // After batches of 10 and 5 with 7 and 4 fixed and 20 remaining, this shows 15 of 35, with 11
    // successes and 4 errors.
    return {run.processed, run.processed + remaining, run.fixed, run.processed - run.fixed, replyMessage(reply)};
}

bool suspiciousGoesOn(const QJsonObject &reply)
{
    return hasMore(reply) && replyCount(reply, u"processed"_s) != 0;
}

SnackText suspiciousClosing(const SuspiciousRun &run)
{
    // The warning means that nothing was fixed; a run that fixed some and left others does not set
    // it.
    return {u"תיקון חשודים הסתיים — %1 תוקנו מתוך %2"_s.arg(run.fixed).arg(run.processed), run.fixed < 1};
}

CleanupClosing cleanupClosing(const QJsonObject &reply)
{
    // Read even when the reply brings its own message, because the count also decides the
    // `nothing` flag.
    const int cleaned = replyCount(reply, u"total_cleaned"_s);
    const std::optional<QString> message = replyMessage(reply);
    return {message && !message->isEmpty() ? *message : u"נוקו %1 מסמכים"_s.arg(cleaned), cleaned < 1};
}

// ---- Mail sync ----

SyncStatus readSyncStatus(const QJsonObject &status)
{
    SyncStatus out;
    out.enabled = status.value(u"enabled"_s) == QJsonValue(true);
    out.running = status.value(u"running"_s) == QJsonValue(true);
    out.connectedAccounts = docLenientCount(status.value(u"connected_accounts"_s));
    const QJsonValue last = status.value(u"last_sync_at"_s);
    // Trimming here lets syncSubtitle use isEmpty() to mean that no sync took place.
    out.lastSyncAt = last.isString() ? last.toString().trimmed() : QString();
    return out;
}

QString syncTitle(const SyncStatus &status)
{
    // active() covers enabled as well as running, so an enabled sync between runs gets this title
    // in place of the account count.
    if (status.active())
        return u"סנכרון פעיל כעת"_s;
    if (status.connectedAccounts < 1)
        return u"אין חשבונות מחוברים"_s;
    return u"%1 חשבונות מחוברים"_s.arg(status.connectedAccounts);
}

QString syncSubtitle(const SyncStatus &status)
{
    return u"סנכרון אחרון: "_s + (status.lastSyncAt.isEmpty() ? u"אף פעם"_s : formatHebDateTime(status.lastSyncAt));
}

QString formatHebDateTime(const QString &text)
{
    QString iso = text;
    // The change is made on a copy, so text that does not parse is returned with its spaces.
    iso.replace(u' ', u'T');
    const std::optional<QDateTime> parsed = parseIsoDateTime(iso);
    if (!parsed)
        return text;
    // The fields as written: a time with a zone keeps that zone's clock.
    return parsed->toString(u"dd/MM/yyyy HH:mm"_s);
}

SyncProgress readSyncProgress(const QJsonObject &reply)
{
    SyncProgress out;
    out.isRunning = reply.value(u"is_running"_s) == QJsonValue(true);
    out.percent = docLenientCount(reply.value(u"progress_percent"_s));
    out.messagesProcessed = docLenientCount(reply.value(u"messages_processed"_s));
    out.documentsCreated = docLenientCount(reply.value(u"documents_created"_s));
    out.totalDocuments = docLenientCount(reply.value(u"total_documents"_s));
    // toArray gives an empty array for a missing or mistyped value, which leaves the account list
    // empty.
    for (const QJsonValue &element : reply.value(u"accounts"_s).toArray()) {
        const QJsonObject account = element.toObject();
        const QJsonValue status = account.value(u"status"_s);
        out.accounts.append({docText(account, u"email"_s), status.isString() ? status.toString() : u"idle"_s,
                             docLenientCount(account.value(u"progress_percent"_s))});
    }
    return out;
}

SyncPanel syncPanel(const std::optional<QJsonObject> &progress, const SyncStatus &status)
{
    SyncPanel panel;
    // Before the first reply a default progress, not running and at 0, stands in, so
    // status.running alone decides. The enabled flag plays no part here.
    const SyncProgress read = progress ? readSyncProgress(*progress) : SyncProgress();
    panel.running = read.isRunning || status.running;
    panel.percent = std::clamp(read.percent, 0, 100);
    // Idle is tested first, so a percent left by a finished run picks no working stage. Each bound
    // belongs to the later stage: 32 is in the first, 33 in the second and 66 in the third.
    if (!panel.running) {
        panel.emoji = u"🥕"_s;
        panel.stage = u"בהמתנה"_s;
    } else if (panel.percent < 33) {
        panel.emoji = u"🤖"_s;
        panel.stage = u"מחפש מסמכים במייל..."_s;
    } else if (panel.percent < 66) {
        panel.emoji = u"🐰"_s;
        panel.stage = u"קופץ ממייל למייל..."_s;
    } else {
        panel.emoji = u"🥕"_s;
        panel.stage = u"מוצא מסמכים ושומר..."_s;
    }
    return panel;
}

ToggleOutcome toggleOutcome(const QJsonObject &reply)
{
    ToggleOutcome out;
    out.success = reply.value(u"success"_s) == QJsonValue(true);
    out.state = docText(reply, u"state"_s);
    const QString message = docText(reply, u"message"_s);
    // On success without a message, a state other than "running", even a missing one, reads as
    // stopped.
    if (out.success)
        out.text = !message.isEmpty() ? message : (out.state == u"running" ? u"סנכרון הופעל"_s : u"סנכרון הופסק"_s);
    else
        out.text = u"שגיאה: "_s + (message.isEmpty() ? u"כשל בהפעלה"_s : message);
    return out;
}

} // namespace nuvela::finance_docs
