/*
 * Holds the rules behind the vendors, quick expenses, accounts and reconciliation views, free of
 * widgets. Records stay raw JSON and are read through a few small text and number readers near the
 * top, which give empty text or 0 for unusable values. For editing, a record is read into a draft
 * or preset, and body functions turn the entered values into the JSON to send. Several list
 * readers throw std::runtime_error when a list or its elements have the wrong shape, so their
 * callers must be ready to catch it.
 */
#include "services/finance/ledger_rules.h"

#include "services/finance/finance_rules.h"
#include "utils/json_readers.h"
#include "utils/labels/finance_labels.h"

#include <QMetaType>
#include <QVariant>

#include <cmath>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::ledger {

namespace {

// Colours are 0xAARRGGBB with full alpha. The blue also serves as a fallback in parseHexColor().
constexpr quint32 kBlue = 0xFF1976D2;
constexpr quint32 kPurple = 0xFF7B1FA2;
constexpr quint32 kOrange = 0xFFF57C00;
constexpr quint32 kTeal = 0xFF00897B;
constexpr quint32 kGrey = 0xFF757575;
constexpr quint32 kDarkGreen = 0xFF2E7D32;
// The screen's accent colour.
constexpr quint32 kAccent = 0xFF7C9EB2;

// Lowers only the record's side of a comparison; the value compared with it must already be in
// lower case. Null and missing values become empty text.
QString lower(const QJsonValue &value)
{
    return textForm(value).toLower();
}

// Empty parts are dropped before joining, so a missing field leaves no stray separator.
QString joined(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.isEmpty())
            kept.append(part);
    return kept.join(u" · "_s);
}

// One element that is no record rejects the whole list, where finance::parseMapList() would drop
// it. A value that is no array reads as an empty list here, so callers that must reject it check
// before calling.
QList<QJsonObject> recordsOf(const QJsonValue &value, const char *what)
{
    QList<QJsonObject> out;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isObject())
            throw std::runtime_error(what);
        out.append(element.toObject());
    }
    return out;
}

// Shared by both sides of the reconciliation: `document` selects which keys hold the title and
// date. A missing or null list is an empty result, while any other value that is no list throws.
QList<UnreconciledItem> itemsOf(const QJsonObject &reply, const QString &key, bool document)
{
    const QJsonValue value = reply.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw std::runtime_error("the reply's list is no list");
    QList<UnreconciledItem> out;
    for (const QJsonObject &record : recordsOf(value, "an element of the list is no record")) {
        UnreconciledItem item;
        item.id = intOf(record.value(u"id"_s));
        bool ok = false;
        const double amount = textForm(record.value(u"amount"_s)).trimmed().toDouble(&ok);
        // The sign is dropped, so both sides carry sizes only: -120.5 becomes 120.5. Text that is
        // no number gives 0.
        item.amount = ok ? std::abs(amount) : 0;
        if (document) {
            item.title = firstText(record, {u"vendor_name", u"title"});
            // The placeholder stands in only when both keys are absent or null; a title sent as
            // empty text stays empty.
            if (!holds(record, u"vendor_name"_s) && !holds(record, u"title"_s))
                item.title = u"(ללא ספק)"_s;
            item.date = textForm(record.value(u"document_date"_s));
        } else {
            item.title = firstText(record, {u"description", u"narration"});
            item.date = firstText(record, {u"transaction_date", u"date"});
        }
        out.append(item);
    }
    return out;
}

} // namespace

// The one conversion from JSON value to text, on which the other readers here build. Null, missing
// values, arrays and objects all give empty text, so a caller that must tell missing from empty
// asks holds() first.
QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double: {
        // The variant's type tells an integer from a floating-point number, so a large id is
        // printed from its 64-bit value and does not lose digits through a double.
        const QVariant variant = value.toVariant();
        if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
            return QString::number(variant.toLongLong());
        const double number = value.toDouble();
        // A whole number still held as a double keeps a ".0". The bound of 1e15 also keeps the
        // cast to qint64 in range.
        if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 1e15)
            return QString::number(qint64(number)) + u".0"_s;
        // Seventeen significant digits are enough to read the same double back.
        return QString::number(number, 'g', 17);
    }
    default:
        return QString();
    }
}

// Accepts an integer or its text, so 7 and " 7 " both give 7. Text such as "7.5" or "7.0", a
// number too large for 64 bits and a missing value give 0, which a caller cannot tell from a real
// 0.
qint64 intOf(const QJsonValue &value)
{
    bool ok = false;
    const qint64 number = textForm(value).trimmed().toLongLong(&ok);
    return ok ? number : 0;
}

// Empty text, 0 and false count as held; only a missing key or null does not.
bool holds(const QJsonObject &record, const QString &key)
{
    const QJsonValue value = record.value(key);
    return !value.isUndefined() && !value.isNull();
}

// The first held key decides even when its text is empty; later keys are tried only past missing
// or null ones.
QString firstText(const QJsonObject &record, std::initializer_list<const char16_t *> keys)
{
    for (const char16_t *key : keys) {
        const QString name = QString::fromUtf16(key);
        if (holds(record, name))
            return textForm(record.value(name));
    }
    return QString();
}

double amountOf(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (!value.isString())
        return 0;
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok ? number : 0;
}

// ---- Vendors ----

VendorList parseVendors(const QJsonObject &reply)
{
    VendorList out;
    const QJsonValue vendors = reply.value(u"vendors"_s);
    // Missing and null both mean no vendors; only a value of the wrong type is an error. The
    // summary below follows the same rule.
    if (!vendors.isUndefined() && !vendors.isNull()) {
        if (!vendors.isArray())
            throw std::runtime_error("vendors is no list");
        out.vendors = recordsOf(vendors, "a vendor is no record");
    }
    const QJsonValue summaryValue = reply.value(u"summary"_s);
    QJsonObject summary;
    if (!summaryValue.isUndefined() && !summaryValue.isNull()) {
        if (!summaryValue.isObject())
            throw std::runtime_error("summary is no record");
        summary = summaryValue.toObject();
    }
    // The list's size stands in only when the `total` key is absent: twelve vendors without a
    // summary give a total of 12 and 0 for the other counts. A `total` that is there but null
    // reads as 0.
    out.counts.total = summary.contains(u"total"_s) ? intOf(summary.value(u"total"_s)) : qint64(out.vendors.size());
    out.counts.business = intOf(summary.value(u"business"_s));
    out.counts.home = intOf(summary.value(u"home"_s));
    out.counts.autoLearned = intOf(summary.value(u"auto_learned"_s));
    return out;
}

// A vendor must pass all three filters, and an empty filter lets everything through. The search is
// trimmed and lowered here, but the type and source are compared as given and so must arrive in
// lower case. Order is kept.
QList<QJsonObject> filterVendors(const QList<QJsonObject> &vendors, const VendorFilter &filter)
{
    const QString search = filter.search.trimmed().toLower();
    QList<QJsonObject> out;
    for (const QJsonObject &vendor : vendors) {
        if (!filter.type.isEmpty()
            && (!holds(vendor, u"vendor_type"_s) || lower(vendor.value(u"vendor_type"_s)) != filter.type))
            continue;
        if (!filter.source.isEmpty() && lower(vendor.value(u"source"_s)) != filter.source)
            continue;
        // The search matches part of the display name, the pattern or the category name; one hit
        // is enough.
        if (!search.isEmpty() && !lower(vendor.value(u"vendor_display_name"_s)).contains(search)
            && !lower(vendor.value(u"vendor_pattern"_s)).contains(search)
            && !lower(vendor.value(u"category_name"_s)).contains(search))
            continue;
        out.append(vendor);
    }
    return out;
}

// Choosing the active value again clears it, and filterVendors() reads the empty text as no
// filter.
QString toggledFilter(const QString &current, const QString &value)
{
    return current == value ? QString() : value;
}

QString vendorTypeIcon(const QString &type)
{
    const QString key = type.toLower();
    if (key == u"business"_s)
        return u"🏢"_s;
    if (key == u"home"_s)
        return u"🏠"_s;
    return u"❓"_s;
}

// Known sources match in any letter case; an unknown one is returned with its own spelling.
QString vendorSourceLabel(const QString &source)
{
    const QString key = source.toLower();
    if (key == u"manual"_s)
        return u"ידני"_s;
    if (key == u"ai"_s)
        return u"AI"_s;
    if (key == u"auto"_s)
        return u"אוטומטי"_s;
    if (key == u"global"_s)
        return u"גלובלי"_s;
    return source;
}

// Branches on the same keys as vendorSourceLabel(), so a new source needs an entry in both;
// otherwise it shows its raw name in grey.
quint32 vendorSourceColor(const QString &source)
{
    const QString key = source.toLower();
    if (key == u"manual"_s)
        return kBlue;
    if (key == u"ai"_s)
        return kPurple;
    if (key == u"auto"_s)
        return kOrange;
    if (key == u"global"_s)
        return kTeal;
    return kGrey;
}

// An empty display name falls through to the pattern, just as a missing one does.
QString vendorTitle(const QJsonObject &vendor)
{
    const QString name = textForm(vendor.value(u"vendor_display_name"_s));
    return name.isEmpty() ? textForm(vendor.value(u"vendor_pattern"_s)) : name;
}

// Unlike vendorTitle(), this asks whether the key is held, so an empty display name is returned
// empty and the default word is used only when both keys are missing or null.
QString vendorDeleteName(const QJsonObject &vendor)
{
    if (holds(vendor, u"vendor_display_name"_s))
        return textForm(vendor.value(u"vendor_display_name"_s));
    if (holds(vendor, u"vendor_pattern"_s))
        return textForm(vendor.value(u"vendor_pattern"_s));
    return u"ספק"_s;
}

QString vendorFooter(const VendorCounts &counts)
{
    return u"%1 סה\"כ ספקים | %2 ספקי עסק | %3 ספקי בית | %4 נלמדו אוטומטית"_s.arg(counts.total)
        .arg(counts.business)
        .arg(counts.home)
        .arg(counts.autoLearned);
}

// The three choices keep the struct's defaults when the record lacks them, so an empty record
// gives the draft for a new vendor. The texts simply become empty.
VendorDraft vendorDraft(const QJsonObject &existing)
{
    VendorDraft draft;
    draft.pattern = textForm(existing.value(u"vendor_pattern"_s));
    draft.displayName = textForm(existing.value(u"vendor_display_name"_s));
    draft.notes = textForm(existing.value(u"notes"_s));
    if (holds(existing, u"match_type"_s))
        draft.matchType = textForm(existing.value(u"match_type"_s));
    if (holds(existing, u"default_section"_s))
        draft.section = textForm(existing.value(u"default_section"_s));
    if (holds(existing, u"default_document_type"_s))
        draft.documentType = textForm(existing.value(u"default_document_type"_s));
    return draft;
}

// Trims as vendorBody() does, so a field of spaces cannot pass here and then be sent empty.
bool vendorDraftComplete(const VendorDraft &draft)
{
    return !draft.pattern.trimmed().isEmpty() && !draft.displayName.trimmed().isEmpty();
}

QJsonObject vendorBody(const VendorDraft &draft)
{
    // The source is always "manual", also for a draft filled from a vendor with another source,
    // since the draft does not carry one.
    return {{u"vendor_pattern"_s, draft.pattern.trimmed()},
            {u"vendor_display_name"_s, draft.displayName.trimmed()},
            {u"match_type"_s, draft.matchType},
            {u"default_document_type"_s, draft.documentType},
            {u"default_section"_s, draft.section},
            {u"notes"_s, draft.notes.trimmed()},
            {u"source"_s, u"manual"_s}};
}

// ---- Quick expenses ----

bool isQuickEntry(const QJsonObject &entry)
{
    // Matches a part of the text, so a section such as "quick_expense" counts too.
    return lower(entry.value(u"section"_s)).contains(u"quick"_s)
        || lower(entry.value(u"source"_s)).contains(u"quick"_s);
}

QString quickStatus(const QJsonObject &entry)
{
    return lower(entry.value(u"status"_s));
}

double quickAmount(const QJsonObject &entry)
{
    for (const char16_t *key : {u"amount", u"sum", u"value"}) {
        const QString name = QString::fromUtf16(key);
        // The first key that exists decides, even when it is null: {amount: null, sum: 50} gives
        // 0, not 50.
        if (entry.contains(name))
            return amountOf(entry.value(name));
    }
    return 0;
}

QList<QJsonObject> quickEntries(const QList<QJsonObject> &entries)
{
    QList<QJsonObject> out;
    for (const QJsonObject &entry : entries)
        if (isQuickEntry(entry))
            out.append(entry);
    return out;
}

// "all" switches a filter off. Status and payment method are lowered on the entry's side only, so
// the filter's values must be in lower case.
QList<QJsonObject> filteredQuickEntries(const QList<QJsonObject> &entries, const QuickFilter &filter)
{
    QList<QJsonObject> out;
    for (const QJsonObject &entry : quickEntries(entries)) {
        if (filter.status != u"all"_s && filter.status != quickStatus(entry))
            continue;
        if (filter.payment != u"all"_s && filter.payment != lower(entry.value(u"payment_method"_s)))
            continue;
        out.append(entry);
    }
    return out;
}

// Picks out the quick entries itself, so the full list may be passed. With 100 approved and 40
// synced, "approved" gives 100 and "total" gives 140; any other key is compared with the status.
double quickSum(const QList<QJsonObject> &entries, const QString &statusKey)
{
    double sum = 0;
    for (const QJsonObject &entry : quickEntries(entries))
        if (statusKey == u"total"_s || quickStatus(entry) == statusKey)
            sum += quickAmount(entry);
    return sum;
}

// Every status other than the two known ones, an empty one included, shows as waiting. The
// comparison is case sensitive and fits the lower-case text of quickStatus().
QuickBadge quickBadge(const QString &status)
{
    if (status == u"approved"_s)
        return {u"מאושר"_s, kDarkGreen};
    if (status == u"synced"_s)
        return {u"סונכרן"_s, kBlue};
    return {u"ממתין"_s, kOrange};
}

// The fallback is for entries that hold neither key; a held but empty title is returned as it is.
QString quickTitle(const QJsonObject &entry, const QString &fallback)
{
    for (const char16_t *key : {u"title", u"description"}) {
        const QString name = QString::fromUtf16(key);
        if (holds(entry, name))
            return textForm(entry.value(name));
    }
    return fallback;
}

QString quickSubtitle(const QJsonObject &entry)
{
    return joined({finance::entryDate(entry), financeEntryCategoryLabel(entry)});
}

QString quickReceiptAddress(const QJsonObject &entry)
{
    return firstText(entry, {u"receipt_url", u"receipt_image"}).trimmed();
}

// Optional values that are not set leave their keys out of the body instead of sending null. Of
// the period only year and month are sent; the day is ignored. The receipt's content and name are
// added independently, so a caller sending a receipt passes both.
QJsonObject quickAddBody(double amount, const QString &description, const QDate &period,
                         std::optional<qint64> categoryId, const std::optional<QString> &receiptBase64,
                         const std::optional<QString> &receiptName)
{
    QJsonObject body{{u"amount"_s, amount},
                     {u"description"_s, description.trimmed()},
                     {u"year"_s, period.year()},
                     {u"month"_s, period.month()},
                     {u"source"_s, u"quick"_s}};
    if (categoryId)
        body.insert(u"category_id"_s, *categoryId);
    if (receiptBase64)
        body.insert(u"receipt_image_base64"_s, *receiptBase64);
    if (receiptName)
        body.insert(u"receipt_image_name"_s, *receiptName);
    return body;
}

// Carries no period, source or receipt, so a change to any of these cannot be sent through this
// body.
QJsonObject quickUpdateBody(double amount, const QString &description, std::optional<qint64> categoryId)
{
    QJsonObject body{{u"amount"_s, amount}, {u"description"_s, description.trimmed()}};
    if (categoryId)
        body.insert(u"category_id"_s, *categoryId);
    return body;
}

// The amount is kept as text, ready for an input field: 1200.5 becomes "1200.5", and a missing one
// stays empty where a number would show 0.
QuickPreset quickPreset(const QJsonObject &entry)
{
    QuickPreset preset;
    preset.amount = textForm(entry.value(u"amount"_s));
    preset.description = firstText(entry, {u"description", u"title"});
    bool ok = false;
    const qint64 category = textForm(entry.value(u"category_id"_s)).trimmed().toLongLong(&ok);
    // Ids start above 0 here, so a 0, a negative or an unreadable id leaves the category unset,
    // and a body built from it then has no `category_id`.
    if (ok && category > 0)
        preset.categoryId = category;
    return preset;
}

// ---- Accounts ----

QList<QJsonObject> accountList(const QJsonObject &reply, std::initializer_list<const char16_t *> keys)
{
    for (const char16_t *key : keys) {
        const QString name = QString::fromUtf16(key);
        // The first key that exists settles the answer, even when its value is null or no list;
        // the result is then empty and later keys are not tried. Only a list with an element that
        // is no record throws.
        if (!reply.contains(name))
            continue;
        const QJsonValue value = reply.value(name);
        if (!value.isArray())
            return {};
        return recordsOf(value, "an account is no record");
    }
    return {};
}

// Stricter than accountList(): a present value that is no list throws instead of reading as empty,
// so a malformed reply is not mistaken for one without records.
QList<QJsonObject> strictList(const QJsonObject &reply, const QString &key)
{
    const QJsonValue value = reply.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw std::runtime_error("the list is no list");
    return recordsOf(value, "an element of the list is no record");
}

QString deletedText(const QString &word, const QString &name)
{
    // Both texts go in through one arg() call, which fills the markers in a single pass. With
    // chained calls a "%2" inside the first text would be replaced as well.
    return u"%1 \"%2\" נמחק"_s.arg(word, name);
}

QString deleteQuestion(const QString &question, const QString &name)
{
    return u"%1 \"%2\"?"_s.arg(question, name);
}

QString sectionLabel(const QString &section)
{
    return finance::sectorLabel(section);
}

QString bankName(const QJsonObject &account)
{
    if (holds(account, u"bank_name"_s) || holds(account, u"name"_s))
        return firstText(account, {u"bank_name", u"name"});
    return u"חשבון"_s;
}

QString bankDetailLine(const QJsonObject &account)
{
    const QString branch = textForm(account.value(u"branch"_s));
    const QString number = textForm(account.value(u"account_number"_s));
    // Each label is added only with its value, so an account without a branch shows the number
    // alone.
    return joined(
        {branch.isEmpty() ? QString() : u"סניף "_s + branch, number.isEmpty() ? QString() : u"חשבון "_s + number});
}

QString bankBalanceLine(const QJsonObject &account)
{
    // An unknown balance gives an empty line and not a balance of 0.
    if (!holds(account, u"last_balance"_s))
        return QString();
    return u"יתרה אחרונה: "_s + finance::money(amountOf(account.value(u"last_balance"_s)), finance::MoneyPlaces::exact);
}

BankDraft bankDraft(const QJsonObject &account)
{
    BankDraft draft;
    draft.bankName = textForm(account.value(u"bank_name"_s));
    // Reads `branch_code` before `branch`, since a record may hold the branch under either key.
    draft.branch = firstText(account, {u"branch_code", u"branch"});
    draft.accountNumber = textForm(account.value(u"account_number"_s));
    if (holds(account, u"section"_s))
        draft.section = textForm(account.value(u"section"_s));
    return draft;
}

QJsonObject bankCreateBody(const BankDraft &draft)
{
    return {{u"bank_name"_s, draft.bankName.trimmed()},
            {u"branch"_s, draft.branch.trimmed()},
            {u"account_number"_s, draft.accountNumber.trimmed()},
            {u"section"_s, draft.section}};
}

// The branch goes out as `branch_code` here but as `branch` in bankCreateBody(), so the two bodies
// are not interchangeable.
QJsonObject bankUpdateBody(const BankDraft &draft)
{
    return {{u"bank_name"_s, draft.bankName.trimmed()},
            {u"branch_code"_s, draft.branch.trimmed()},
            {u"account_number"_s, draft.accountNumber.trimmed()},
            {u"section"_s, draft.section}};
}

QString statementTooLargeText()
{
    return u"הקובץ גדול מדי לייבוא (עד 700KB). יש לפצל את הדף לכמה קבצים."_s;
}

// Returned as text for the message; "0" is used only when neither key is held.
QString importedCount(const QJsonObject &reply)
{
    if (holds(reply, u"imported_count"_s) || holds(reply, u"count"_s))
        return firstText(reply, {u"imported_count", u"count"});
    return u"0"_s;
}

bool importLeftRowsOut(const QJsonObject &reply)
{
    return safeBool(reply.value(u"truncated"_s)).value_or(false);
}

QString importedText(const QJsonObject &reply, const QString &accountName)
{
    const QString done = u"יובאו %1 תנועות לחשבון %2"_s.arg(importedCount(reply), accountName);
    if (!importLeftRowsOut(reply))
        return done;
    // Rows read are the imported plus the skipped ones. With 480 imported, 20 skipped and 130 left
    // out, the text names the first 500 rows as read and 130 as not imported.
    const qint64 read =
        safeInt(reply.value(u"imported_count"_s)).value_or(0) + safeInt(reply.value(u"skipped_count"_s)).value_or(0);
    const qint64 left = safeInt(reply.value(u"left_out_count"_s)).value_or(0);
    QString out = done + u". הקובץ ארוך מדי: נקראו רק "_s;
    // A count of 0 means the reply gave no usable number, so the wording without a number is used.
    out += read > 0 ? u"%1 השורות הראשונות"_s.arg(read) : u"השורות הראשונות"_s;
    out += left > 0 ? u", ו-%1 שורות לא יובאו."_s.arg(left) : u", ושאר השורות לא יובאו."_s;
    return out + u" יש לפצל את הקובץ ולייבא את השאר."_s;
}

QString cardName(const QJsonObject &card)
{
    return holds(card, u"name"_s) ? textForm(card.value(u"name"_s)) : u"כרטיס"_s;
}

QString cardSubtitle(const QJsonObject &card)
{
    const QString last4 = firstText(card, {u"last4", u"last_four"});
    QString type = firstText(card, {u"card_type", u"type"});
    // Only a card holding neither type key is shown as "OTHER"; a type sent as empty text is left
    // out of the line.
    if (!holds(card, u"card_type"_s) && !holds(card, u"type"_s))
        type = u"other"_s;
    const QString section = textForm(card.value(u"section"_s));
    return joined({last4.isEmpty() ? QString() : u"•••• "_s + last4, type.toUpper(),
                   section.isEmpty() ? QString() : sectionLabel(section)});
}

bool cardUsesOutlinedIcon(const QString &type)
{
    const QString key = type.toLower();
    return key == u"amex"_s || key == u"isracard"_s;
}

CardDraft cardDraft(const QJsonObject &card)
{
    CardDraft draft;
    draft.name = textForm(card.value(u"name"_s));
    draft.last4 = firstText(card, {u"last4", u"last_four"});
    // Without a held key the struct's default type and section remain, which is also what a new
    // card's empty record gives.
    if (holds(card, u"card_type"_s) || holds(card, u"type"_s))
        draft.type = firstText(card, {u"card_type", u"type"});
    if (holds(card, u"section"_s))
        draft.section = textForm(card.value(u"section"_s));
    return draft;
}

QJsonObject cardBody(const CardDraft &draft)
{
    return {{u"name"_s, draft.name.trimmed()},
            {u"last4"_s, draft.last4.trimmed()},
            {u"card_type"_s, draft.type},
            {u"section"_s, draft.section}};
}

QString walletName(const QJsonObject &wallet)
{
    return firstText(wallet, {u"wallet_name", u"name"});
}

bool walletIsBusiness(const QJsonObject &wallet)
{
    // A wallet that says nothing about its kind counts as a business one.
    if (!holds(wallet, u"is_business"_s))
        return true;
    // Both the number 1 and the text "1" match, in line with the 1 or 0 that walletBody() writes;
    // any other held value counts as home.
    return textForm(wallet.value(u"is_business"_s)) == u"1"_s;
}

// Adds income and subtracts everything else: income of 300 and an expense of 120 give 180. An
// entry without a wallet id reads as wallet 0, so pass a real id to keep such entries out.
double walletSum(const QList<QJsonObject> &entries, qint64 walletId)
{
    double sum = 0;
    for (const QJsonObject &entry : entries) {
        if (intOf(entry.value(u"mobile_wallet_id"_s)) != walletId)
            continue;
        const double amount = amountOf(entry.value(u"amount"_s));
        // Either key may mark the entry as income; one match is enough.
        const bool income =
            lower(entry.value(u"category_type"_s)) == u"income"_s || lower(entry.value(u"type"_s)) == u"income"_s;
        sum += income ? amount : -amount;
    }
    return sum;
}

// "#1976D2" gives 0xFF1976D2, with full alpha put before six digits. There are two fallbacks: a
// text of the wrong length, such as an empty one, gives the accent colour, while eight characters
// that are not all hex digits give blue.
quint32 parseHexColor(const QString &text)
{
    QString digits = QString(text).remove(u'#').trimmed();
    if (digits.size() == 6)
        digits.prepend(u"FF"_s);
    if (digits.size() != 8)
        return kAccent;
    bool ok = false;
    const quint32 value = digits.toUInt(&ok, 16);
    return ok ? value : kBlue;
}

QString walletSubtitle(const QJsonObject &wallet, double sum)
{
    QStringList parts{textForm(wallet.value(u"wallet_type"_s))};
    const QString identifier = textForm(wallet.value(u"account_identifier"_s));
    if (!identifier.isEmpty())
        parts.append(identifier);
    parts.append(walletIsBusiness(wallet) ? u"עסקי"_s : u"ביתי"_s);
    // The balance is left off when the sum is exactly 0, as for a wallet without entries.
    if (sum != 0)
        parts.append(u"יתרה: "_s + finance::money(sum, finance::MoneyPlaces::exact));
    return parts.join(u" · "_s);
}

// Type and colour keep the struct's defaults when the record lacks them. The name and the business
// flag go through the same readers as the list, so the form shows what the list shows.
WalletDraft walletDraft(const QJsonObject &wallet)
{
    WalletDraft draft;
    draft.name = walletName(wallet);
    draft.identifier = textForm(wallet.value(u"account_identifier"_s));
    if (holds(wallet, u"wallet_type"_s))
        draft.type = textForm(wallet.value(u"wallet_type"_s));
    draft.business = walletIsBusiness(wallet);
    if (holds(wallet, u"color"_s))
        draft.color = textForm(wallet.value(u"color"_s));
    return draft;
}

QJsonObject walletBody(const WalletDraft &draft)
{
    return {{u"wallet_name"_s, draft.name.trimmed()},
            {u"wallet_type"_s, draft.type},
            {u"account_identifier"_s, draft.identifier.trimmed()},
            {u"is_business"_s, draft.business ? 1 : 0},
            {u"color"_s, draft.color}};
}

// Built once on first use and handed out by reference, so callers share one list.
const QStringList &walletPalette()
{
    static const QStringList palette{u"#1976D2"_s, u"#388E3C"_s, u"#D32F2F"_s, u"#F57C00"_s, u"#7B1FA2"_s,
                                     u"#0097A7"_s, u"#5D4037"_s, u"#455A64"_s, u"#FBC02D"_s, u"#C2185B"_s};
    return palette;
}

// ---- Reconciliation ----

bool ReconciliationRowFigures::balanced() const
{
    // Amounts are doubles, so a tiny remainder of a subtraction must not count as a gap. 0.004 is
    // balanced, 0.02 is not.
    return std::abs(gap) < 0.01;
}

ReconciliationFigures reconciliationFigures(const QJsonObject &summary)
{
    // Each figure may come under a newer or an older looking key; the first present one is read by
    // the lenient amount rule, and 0 results when none is there.
    const auto figure = [&summary](std::initializer_list<const char16_t *> keys) {
        return finance::num(finance::firstPresent(summary, keys));
    };
    const auto row = [&](std::initializer_list<const char16_t *> tx, std::initializer_list<const char16_t *> doc,
                         const char16_t *gapKey) {
        ReconciliationRowFigures out;
        out.transactions = figure(tx);
        out.documents = figure(doc);
        const QString gap = QString::fromUtf16(gapKey);
        // A gap sent by the backend wins, even when it differs from the two sums. Without one it
        // is transactions minus documents, so 1000 against 850 gives 150, and a negative gap means
        // the documents are larger.
        out.gap =
            finance::isPresent(summary, gap) ? finance::num(summary.value(gap)) : out.transactions - out.documents;
        return out;
    };
    ReconciliationFigures out;
    out.income = row({u"income_transactions", u"income_tx"}, {u"income_documents", u"income_doc"}, u"income_gap");
    out.expense = row({u"expense_transactions", u"expense_tx"}, {u"expense_documents", u"expense_doc"}, u"expense_gap");
    // The count passes through the amount rule as a double, so a fraction is cut off before the
    // conversion to a whole number.
    out.uncategorized = qint64(std::trunc(figure({u"uncategorized_count", u"uncategorized"})));
    return out;
}

QList<UnreconciledItem> unreconciledTransactions(const QJsonObject &reply)
{
    return itemsOf(reply, u"transactions"_s, false);
}

QList<UnreconciledItem> openDocuments(const QJsonObject &reply)
{
    return itemsOf(reply, u"documents"_s, true);
}

// Compares sizes only, so -120 and 120.004 match while 120 and 120.02 do not. The tolerance is the
// same as in balanced().
bool amountsMatch(double a, double b)
{
    return std::abs(std::abs(a) - std::abs(b)) < 0.01;
}

QString itemLine(const UnreconciledItem &item)
{
    return item.date + u" · "_s + finance::money(item.amount, finance::MoneyPlaces::exact);
}

} // namespace nuvela::ledger
