/*
 * Turns loosely typed JSON records of payments, payment requests, saved cards, document providers
 * and debts into the texts, tones, totals, lists and request bodies that payment screens need. The
 * functions keep no state between calls apart from constant lookup tables, and they signal bad
 * input through empty texts, empty lists, zeros or empty optionals. Field values mostly pass
 * through lenientText and dates through parseIsoMoment, so a number sent as text and a date with
 * or without a time are both accepted. For a list, displayEntries must run first: it sorts the
 * records and stamps them with `_entry_kind`, which applyStatusFilter and cardTitle then read. The
 * totals take a figure from the summary when it has one and otherwise add up the records
 * themselves.
 */
#include "services/payments/payment_rules.h"

#include "services/finance/finance_rules.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::payments {

namespace {

QString textOf(const QJsonObject &entry, const QString &key)
{
    return lenientText(entry.value(key));
}

// The text of the first key that is present (not absent, not null).
QString firstText(const QJsonObject &entry, std::initializer_list<const char16_t *> keys)
{
    for (const char16_t *key : keys) {
        const QJsonValue value = entry.value(QString::fromUtf16(key));
        // An empty string counts as present, so it ends the search and the later keys are not
        // consulted.
        if (!value.isUndefined() && !value.isNull())
            return lenientText(value);
    }
    return {};
}

bool isPresentKey(const QJsonObject &entry, const char16_t *key)
{
    const QJsonValue value = entry.value(QString::fromUtf16(key));
    return !value.isUndefined() && !value.isNull();
}

// Milliseconds since the epoch for displayEntries. The first key that is present decides alone: if
// its text can't be read as a moment the result is 0, without trying the later keys. An entry with
// none of the keys also gets 0, which puts it after those dated later than 1970.
qint64 sortKey(const QJsonObject &entry)
{
    for (const char16_t *key : {u"paid_at", u"created_at", u"updated_at"}) {
        if (!isPresentKey(entry, key))
            continue;
        const std::optional<QDateTime> moment = parseIsoMoment(lenientText(entry.value(QString::fromUtf16(key))));
        return moment ? moment->toMSecsSinceEpoch() : 0;
    }
    return 0;
}

// Works by exclusion: a missing or unknown status counts as pending, so a new closing status has
// to be added to this list or totalPending will go on adding its requests.
bool isPendingRequest(const QJsonObject &entry)
{
    static const QStringList kClosed{u"paid"_s, u"cancelled"_s, u"expired"_s, u"failed"_s, u"בוטל"_s};
    return !kClosed.contains(statusRaw(entry).toLower());
}

bool isPaidPayment(const QJsonObject &entry)
{
    const QString status = statusRaw(entry).toLower();
    return status.contains(u"paid"_s) || status == u"שולם"_s || status == u"completed"_s || status == u"success"_s;
}

QLocale hebrew()
{
    return QLocale(QLocale::Hebrew, QLocale::Israel);
}

} // namespace

// Gives scalars a text form whatever JSON type they came in. Null, undefined, arrays and objects
// all give an empty text, so callers can't tell those apart from an empty string.
QString lenientText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers are printed as integers so that ids and phone numbers don't gain an
        // exponent: 12345678 stays "12345678". The bound of 1e15 keeps the cast to qint64 in
        // range; fractions and larger numbers go to the general format with 15 significant digits.
        if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    }
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    default:
        return {};
    }
}

// Tells a bare date from a moment by length after trimming: under 10 characters is nothing,
// exactly 10 is a date, more is a date with a time.
std::optional<QDateTime> parseIsoMoment(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() < 10)
        return std::nullopt;
    if (trimmed.size() == 10) {
        const QDate day = QDate::fromString(trimmed, Qt::ISODate);
        if (!day.isValid())
            return std::nullopt;
        // A bare date stands at local midnight, so it sorts before timed records of the same local
        // day.
        return QDateTime(day, QTime(0, 0));
    }
    QString iso = trimmed;
    // Index 10 is the character right after YYYY-MM-DD, so "2024-05-01 09:30:00" is parsed as
    // "2024-05-01T09:30:00".
    if (iso.at(10) == u' ')
        iso[10] = u'T';
    const QDateTime moment = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

QString statusRaw(const QJsonObject &entry)
{
    return textOf(entry, u"status"_s);
}

// The lookup is by exact letter case, unlike statusTone, which lowers the text first. An unknown
// status is shown as it came.
QString statusLabel(const QString &raw)
{
    static const QHash<QString, QString> kLabels{
        {u"pending"_s, u"ממתין"_s}, {u"sent"_s, u"נשלח"_s}, {u"viewed"_s, u"נצפה"_s},   {u"draft"_s, u"טיוטה"_s},
        {u"partial"_s, u"חלקי"_s},  {u"paid"_s, u"שולם"_s}, {u"overdue"_s, u"באיחור"_s}};
    if (raw.isEmpty())
        return u"לא ידוע"_s;
    return kLabels.value(raw, raw);
}

// The first match wins, so the order of the tests is part of the rule. The first three look for a
// word anywhere in the text, in English or Hebrew, while the in-progress statuses must match
// whole.
StatusTone statusTone(const QString &raw)
{
    const QString s = raw.toLower();
    if (s.contains(u"paid"_s) || s.contains(u"שולם"_s))
        return StatusTone::paid;
    if (s.contains(u"overdue"_s) || s.contains(u"איחור"_s))
        return StatusTone::overdue;
    if (s.contains(u"pending"_s) || s.contains(u"ממתין"_s))
        return StatusTone::waiting;
    if (s == u"sent"_s || s == u"viewed"_s || s == u"draft"_s || s == u"partial"_s)
        return StatusTone::inProgress;
    return StatusTone::other;
}

// Sorts free-text method names into groups by looking for words inside the lowered text. The order
// matters because words can overlap: "debit card" contains "bit" too, but lands in the card group
// since "card" is tested earlier. "advance_checks" falls in the check group through "check". An
// empty method gives no group, while an unrecognised one gives the catch-all.
std::optional<QPair<QString, QString>> methodGroup(const QString &method)
{
    const QString m = method.toLower();
    const auto has = [&m](std::initializer_list<const char16_t *> words) {
        return std::any_of(words.begin(), words.end(),
                           [&m](const char16_t *word) { return m.contains(QString::fromUtf16(word)); });
    };
    if (has({u"cash", u"מזומן"}))
        return QPair<QString, QString>(u"מזומן"_s, u"💵"_s);
    if (has({u"check", u"צ'ק", u"cheque"}))
        return QPair<QString, QString>(u"צ'ק"_s, u"🏦"_s);
    if (has({u"credit", u"card", u"אשראי"}))
        return QPair<QString, QString>(u"אשראי"_s, u"💳"_s);
    if (has({u"transfer", u"העברה", u"bank"}))
        return QPair<QString, QString>(u"העברה"_s, u"🏛"_s);
    if (has({u"bit", u"ביט"}))
        return QPair<QString, QString>(u"ביט"_s, u"📱"_s);
    if (has({u"paybox", u"פייבוקס"}))
        return QPair<QString, QString>(u"פייבוקס"_s, u"📱"_s);
    if (m.isEmpty())
        return std::nullopt;
    return QPair<QString, QString>(u"אחר"_s, u"💰"_s);
}

// Counts payments per group, merging by label, so "cash" and "מזומן" add to one count. The groups
// stand in the order in which they first occur, and payments without a method are left out.
QList<MethodCount> methodCounts(const QJsonArray &payments)
{
    QList<MethodCount> counts;
    for (const QJsonValue &value : payments) {
        if (!value.isObject())
            continue;
        const std::optional<QPair<QString, QString>> group =
            methodGroup(firstText(value.toObject(), {u"payment_method", u"method"}));
        if (!group)
            continue;
        auto found = std::find_if(counts.begin(), counts.end(),
                                  [&group](const MethodCount &count) { return count.label == group->first; });
        if (found == counts.end())
            counts.append({group->first, group->second, 1});
        else
            ++found->count;
    }
    return counts;
}

QList<QJsonObject> displayEntries(const QJsonArray &list, const QString &kind)
{
    QList<std::pair<qint64, QJsonObject>> keyed;
    for (const QJsonValue &value : list) {
        if (!value.isObject())
            continue;
        QJsonObject entry = value.toObject();
        // The stamp goes on a copy of the record, so the caller's array is unchanged.
        entry.insert(u"_entry_kind"_s, kind);
        keyed.append({sortKey(entry), entry});
    }
    // Newest first. The sort is stable, so entries with equal keys, including all those that got
    // 0, keep the order of the incoming list.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<QJsonObject> out;
    for (const auto &[key, entry] : keyed)
        out.append(entry);
    return out;
}

// Strictly before today: a request due today is not overdue yet. A missing or unreadable due date
// is not overdue either. The status plays no part here.
bool isOverdueRequest(const QJsonObject &entry, const QDate &today)
{
    const QString due = textOf(entry, u"due_date"_s);
    if (due.isEmpty())
        return false;
    const std::optional<QDateTime> moment = parseIsoMoment(due);
    return moment && moment->date() < today;
}

// "pending" and "paid" select by the kind stamped in displayEntries, not by the entry's status.
// Entries without the stamp are dropped by the three known filters, while no filter or an unknown
// one keeps everything.
QList<QJsonObject> applyStatusFilter(const QList<QJsonObject> &entries, const std::optional<QString> &filter,
                                     const QDate &today)
{
    if (!filter)
        return entries;
    QList<QJsonObject> out;
    for (const QJsonObject &entry : entries) {
        const QString kind = entry.value(u"_entry_kind"_s).toString();
        bool keep = true;
        if (*filter == u"pending"_s)
            keep = kind == u"request"_s;
        else if (*filter == u"paid"_s)
            keep = kind == u"payment"_s;
        else if (*filter == u"overdue"_s)
            keep = kind == u"request"_s && isOverdueRequest(entry, today);
        if (keep)
            out.append(entry);
    }
    return out;
}

double entryAmount(const QJsonObject &entry)
{
    return finance::num(finance::firstPresent(entry, {u"amount", u"sum"}));
}

// As in sortKey, the first present key settles it: an unreadable `paid_at` gives no date even when
// `created_at` is good. The key order differs from sortKey's, so the date shown may come from
// another field than the one sorted by.
std::optional<QDate> paymentDate(const QJsonObject &entry)
{
    for (const char16_t *key : {u"paid_at", u"payment_date", u"date", u"created_at"}) {
        if (!isPresentKey(entry, key))
            continue;
        const std::optional<QDateTime> moment = parseIsoMoment(lenientText(entry.value(QString::fromUtf16(key))));
        if (!moment)
            return std::nullopt;
        return moment->date();
    }
    return std::nullopt;
}

// The summary wins as soon as it holds the key, even with a value of zero; the requests are added
// up only when the key is absent.
double totalPending(const std::optional<QJsonObject> &summary, const QJsonArray &requests)
{
    if (summary && summary->contains(u"total_pending"_s))
        return finance::num(summary->value(u"total_pending"_s));
    double total = 0;
    for (const QJsonValue &value : requests)
        if (value.isObject() && isPendingRequest(value.toObject()))
            total += entryAmount(value.toObject());
    return total;
}

// The fallback sum covers just the calendar month that `month` falls in; its day is ignored. A
// paid record without a readable date can't be placed in a month and is left out.
double totalReceived(const std::optional<QJsonObject> &summary, const QJsonArray &payments, const QDate &month)
{
    if (summary && summary->contains(u"total_received"_s))
        return finance::num(summary->value(u"total_received"_s));
    double total = 0;
    for (const QJsonValue &value : payments) {
        if (!value.isObject() || !isPaidPayment(value.toObject()))
            continue;
        const std::optional<QDate> day = paymentDate(value.toObject());
        if (day && day->year() == month.year() && day->month() == month.month())
            total += entryAmount(value.toObject());
    }
    return total;
}

QString cardTitle(const QJsonObject &entry)
{
    const QString parent = firstText(entry, {u"parent_name", u"payer_name"});
    if (!parent.isEmpty())
        return parent;
    // A payment without a payer name stops at this generic title, so the phone and description
    // below serve the other entries.
    if (entry.value(u"_entry_kind"_s).toString() == u"payment"_s)
        return u"תשלום"_s;
    const QString phone = textOf(entry, u"parent_phone"_s).trimmed();
    if (!phone.isEmpty())
        return phone;
    const QString description = textOf(entry, u"description"_s).trimmed();
    if (!description.isEmpty())
        return description;
    return u"דרישת תשלום"_s;
}

QString childName(const QJsonObject &entry)
{
    return firstText(entry, {u"child_name", u"student_name"});
}

// paymentDate also looks at `created_at`, so a request that has a readable one shows its creation
// date. The due date appears when no date was found, and then as raw text.
QString entryDateText(const QJsonObject &entry)
{
    if (const std::optional<QDate> day = paymentDate(entry))
        return day->toString(u"dd/MM/yyyy"_s);
    return textOf(entry, u"due_date"_s);
}

QString savedCardTitle(const QJsonObject &card)
{
    const QString mask = textOf(card, u"card_mask"_s);
    QString title = textOf(card, u"card_brand"_s);
    if (!mask.isEmpty())
        title += u" •••• "_s + mask;
    return title;
}

QString moneyOrDash(const QJsonValue &value)
{
    const double amount = finance::num(value);
    // Compared with a small tolerance, so a remainder from floating-point sums reads as the dash
    // too.
    if (std::abs(amount) < 1e-9)
        return u"—"_s;
    QString text = finance::money(amount, finance::MoneyPlaces::exact);
    // Swaps the second character from the end for a no-break space, so the amount and its sign
    // stay on one line. This relies on finance::money ending in a one-character separator and a
    // one-character sign; a change to that format would overwrite something else.
    text.replace(text.size() - 2, 1, QChar(0x00A0));
    return text;
}

QJsonObject requestBody(const QString &parent, double amount, const QString &description,
                        const std::optional<QDate> &due)
{
    const QString name = parent.trimmed();
    QJsonObject body{{u"parent"_s, name},
                     {u"parent_name"_s, name},
                     {u"amount"_s, amount},
                     {u"description"_s, description.trimmed()}};
    if (due)
        body.insert(u"due_date"_s, due->toString(u"yyyy-MM-dd"_s));
    return body;
}

// Unreadable count text means 2 checks, zero or a negative number gives an empty list, and
// anything above 12 stops at 12.
QList<QDate> checkDates(const QDate &first, const QString &countText)
{
    bool ok = false;
    int count = countText.trimmed().toInt(&ok);
    if (!ok)
        count = 2;
    QList<QDate> dates;
    for (int i = 0; i < count && i < 12; ++i) {
        // Calendar arithmetic: the day carries past a shorter month's end.
        int month = first.month() + i;
        // The year must be taken before the month is wrapped on the next line. Starting in
        // November, i = 2 gives month 13: (13 - 1) / 12 adds one year, then 12 % 12 + 1 makes it
        // January. December gives 11 / 12 = 0 and stays in its year.
        const int year = first.year() + (month - 1) / 12;
        month = (month - 1) % 12 + 1;
        // Counts on from the first of the month, so the date is valid for any day. With a first
        // check on 31 January 2023 the second is 1 February plus 30 days, 3 March, and the third
        // is 31 March.
        dates.append(QDate(year, month, 1).addDays(first.day() - 1));
    }
    return dates;
}

QString checkDatesPreview(const QDate &first, const QString &countText)
{
    QStringList texts;
    for (const QDate &day : checkDates(first, countText))
        texts.append(day.toString(u"dd/MM/yyyy"_s));
    return u"תאריכי צ'קים: "_s + texts.join(u", "_s);
}

QJsonObject manualBody(const ManualPayment &payment)
{
    QJsonObject body{{u"child_id"_s, payment.childId},
                     {u"amount"_s, payment.amount},
                     {u"payment_method"_s, payment.method},
                     {u"description"_s, payment.description.trimmed()}};
    // The check fields go out for this one method alone, and the first date just when it is set.
    if (payment.method == u"advance_checks"_s) {
        body.insert(u"num_checks"_s, payment.checkCount);
        if (payment.firstCheck)
            body.insert(u"first_check_date"_s, payment.firstCheck->toString(u"yyyy-MM-dd"_s));
    }
    if (payment.createDocument) {
        body.insert(u"create_document"_s, true);
        // Without a chosen type the document is a receipt.
        body.insert(u"doc_type"_s, payment.docType.value_or(u"receipt"_s));
        body.insert(u"provider_id"_s, payment.providerId);
    }
    return body;
}

// A missing reply, or one whose `providers` is not an array, gives an empty list. An element that
// isn't an object comes through as an empty object.
QList<QJsonObject> allProviders(const std::optional<QJsonObject> &reply)
{
    QList<QJsonObject> out;
    if (!reply || !reply->value(u"providers"_s).isArray())
        return out;
    for (const QJsonValue &value : reply->value(u"providers"_s).toArray())
        out.append(value.toObject());
    return out;
}

QList<QJsonObject> documentProviders(const std::optional<QJsonObject> &reply)
{
    QList<QJsonObject> out;
    for (const QJsonObject &provider : allProviders(reply)) {
        const QJsonValue invoice = provider.value(u"has_invoice"_s);
        const QJsonValue receipt = provider.value(u"has_receipt"_s);
        // Only a JSON true counts; 1 or "true" does not. This also drops the empty objects that
        // allProviders may pass on.
        if ((invoice.isBool() && invoice.toBool()) || (receipt.isBool() && receipt.toBool()))
            out.append(provider);
    }
    return out;
}

// The provider's own `doc_types` array takes precedence, even when it is empty; the has_receipt
// and has_invoice flags are the fallback. An id that matches no provider leaves an empty object,
// which yields no items.
QList<DocTypeItem> docTypeItems(const QList<QJsonObject> &providers, const std::optional<QString> &providerId)
{
    QList<DocTypeItem> items;
    if (!providerId)
        return items;
    QJsonObject provider;
    for (const QJsonObject &candidate : providers) {
        // Compared as text, so a numeric id 7 matches "7".
        if (lenientText(candidate.value(u"id"_s)) == *providerId) {
            provider = candidate;
            break;
        }
    }
    const QJsonValue listed = provider.value(u"doc_types"_s);
    if (listed.isArray()) {
        for (const QJsonValue &element : listed.toArray()) {
            const QJsonObject type = element.toObject();
            const QString key = lenientText(type.value(u"key"_s));
            const QJsonValue label = type.value(u"label"_s);
            // The key stands in for a label that is absent or null, but an empty label is kept.
            items.append({key, label.isUndefined() || label.isNull() ? key : lenientText(label)});
        }
        return items;
    }
    const QJsonValue receipt = provider.value(u"has_receipt"_s);
    const QJsonValue invoice = provider.value(u"has_invoice"_s);
    if (receipt.isBool() && receipt.toBool())
        items.append({u"receipt"_s, u"קבלה"_s});
    // One flag opens two types, the plain invoice and the combined invoice and receipt.
    if (invoice.isBool() && invoice.toBool()) {
        items.append({u"invoice"_s, u"חשבונית"_s});
        items.append({u"invoice_receipt"_s, u"חשבונית/קבלה"_s});
    }
    return items;
}

QJsonObject documentBody(const DocumentRequest &request)
{
    return {{u"provider_id"_s, request.providerId},
            {u"doc_type"_s, request.docType},
            {u"amount"_s, request.amount},
            {u"client_name"_s, request.clientName.trimmed()},
            {u"client_email"_s, request.clientEmail.trimmed()},
            {u"payment_method"_s, request.method},
            {u"send_email"_s, request.sendEmail}};
}

// A missing value reads "0" without decimals, whereas text that isn't a number reads "0.00". Text
// is parsed without grouping marks, so "1234.5" works and "1,234.5" counts as 0.
QString parentAmount(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return u"0"_s;
    double amount = 0;
    if (value.isDouble()) {
        amount = value.toDouble();
    } else {
        bool ok = false;
        amount = lenientText(value).trimmed().toDouble(&ok);
        if (!ok)
            amount = 0;
    }
    return hebrew().toString(amount, 'f', 2);
}

// Text that can't be read as a date is shown unchanged rather than hidden.
QString parentDate(const std::optional<QString> &text)
{
    if (!text)
        return {};
    const std::optional<QDateTime> moment = parseIsoMoment(*text);
    if (!moment)
        return *text;
    return moment->date().toString(u"dd/MM/yyyy"_s);
}

// Here "sent" reads the same as "pending", unlike in statusLabel, which names them apart. The
// match is by exact letter case. The cases pair up with those of parentStatusTone, so a status
// added to one needs adding to the other to keep text and colour in step.
QString parentStatusLabel(const std::optional<QString> &status)
{
    if (!status)
        return {};
    if (*status == u"pending"_s || *status == u"sent"_s)
        return u"ממתין"_s;
    if (*status == u"paid"_s)
        return u"שולם"_s;
    if (*status == u"cancelled"_s)
        return u"בוטל"_s;
    if (*status == u"overdue"_s)
        return u"באיחור"_s;
    return *status;
}

ParentTone parentStatusTone(const std::optional<QString> &status)
{
    if (!status)
        return ParentTone::other;
    if (*status == u"pending"_s || *status == u"sent"_s)
        return ParentTone::waiting;
    if (*status == u"paid"_s)
        return ParentTone::paid;
    if (*status == u"cancelled"_s)
        return ParentTone::cancelled;
    if (*status == u"overdue"_s)
        return ParentTone::overdue;
    return ParentTone::other;
}

// Missing levels of the reply fall through as empty objects, so an absent group, or a count that
// isn't a number, gives 0.
DebtCounts debtCounts(const QJsonObject &reply)
{
    const QJsonObject summary = reply.value(u"summary"_s).toObject();
    const auto count = [&summary](const QString &key) {
        return summary.value(key).toObject().value(u"count"_s).toInt();
    };
    return {count(u"requests"_s), count(u"invoices"_s), count(u"failed"_s)};
}

QString debtCountLine(const QJsonObject &reply)
{
    const QJsonObject summary = reply.value(u"summary"_s).toObject();
    return u"%1 חובות פתוחים"_s.arg(summary.value(u"total_count"_s).toInt());
}

QString debtTotalLine(const QJsonObject &reply)
{
    const QJsonObject summary = reply.value(u"summary"_s).toObject();
    // The amount must be a JSON number; an amount sent as text counts as 0 here.
    return u"סה״כ: "_s + finance::money(summary.value(u"total_amount"_s).toDouble());
}

// "all" keeps the whole list; another filter must equal `source_type` exactly. The three sources
// that debtSourceLabel names are the raw values to compare with.
QList<QJsonObject> filteredDebts(const QJsonObject &reply, const QString &filter)
{
    QList<QJsonObject> out;
    for (const QJsonValue &value : reply.value(u"items"_s).toArray()) {
        const QJsonObject item = value.toObject();
        if (filter == u"all"_s || item.value(u"source_type"_s).toString() == filter)
            out.append(item);
    }
    return out;
}

QString debtSourceLabel(const QString &source)
{
    if (source == u"payment_request"_s)
        return u"דרישת תשלום"_s;
    if (source == u"invoice"_s)
        return u"חשבונית"_s;
    if (source == u"failed_payment"_s)
        return u"תשלום נכשל"_s;
    return source;
}

} // namespace nuvela::payments
