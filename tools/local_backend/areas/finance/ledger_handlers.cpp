/*
 * Keeps a daycare's vendor rules, bank accounts, cards and wallets, turns bank statements into
 * stored transactions, and pairs transactions with reconciliation documents. registerRoutes binds
 * the handlers to their paths; the plain record types go through shared collection code given a
 * CollectionSpec, whose prepare function checks and completes the record. An import labels each
 * accepted row with the first vendor rule that fits, and the stored rows are what the
 * reconciliation handlers later pair. A pairing is written on both the transaction and the
 * document, so the two records have to agree. State lives in the backend's store, and bad input is
 * refused by throwing an ApiError.
 */
#include "areas/finance/ledger_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/collection_handlers.h"
#include "core/files/file_handlers.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"
#include "core/user_types.h"
#include "documents/sheet_reader.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::ledgers {

namespace {

// These are collection names in the store, so changing a value would leave the records saved under
// the old name out of reach.
const QString kVendors = u"vendor_rules"_s;
const QString kBanks = u"bank_accounts"_s;
const QString kCards = u"credit_cards"_s;
const QString kWallets = u"mobile_wallets"_s;
const QString kBankTx = u"bank_transactions"_s;
const QString kCardTx = u"credit_transactions"_s;
const QString kDocuments = u"reconciliation_documents"_s;
const QString kEntries = u"finance_entries"_s;
const QString kCategories = u"finance_categories"_s;
constexpr qsizetype kMaxName = 100;
// The limit is applied in two ways: a longer note or quick-entry description is refused, while a
// longer description on a statement line is cut to fit.
constexpr qsizetype kMaxDescription = 500;
// A statement line is matched against the rules within this many characters.
constexpr qsizetype kMaxMatchedText = 300;

using K = FieldKind;

// Builds the error and returns it; the caller has to throw it. The field's key goes into `params`,
// which tells the client which input to mark.
ApiError invalid(const QString &key, const QString &message)
{
    return ApiError(400, u"rest_invalid_param"_s, message, {{u"params"_s, QJsonArray{key}}});
}

// A text field of the document, trimmed, at most `max` characters; refused
// when empty and `required`.
QString checkedText(QJsonObject &doc, const QString &key, qsizetype max, bool required, const QString &message)
{
    // Going through a variant lets a JSON number pass as text, so 12 becomes "12". A missing or
    // null field becomes empty text, which fails only when the field is required.
    const QString text = doc.value(key).toVariant().toString().trimmed();
    if ((required && text.isEmpty()) || text.size() > max)
        throw invalid(key, message);
    // The trimmed text is written back, so the stored record holds exactly what was checked, and
    // an absent optional field ends up as empty text.
    doc.insert(key, text);
    return text;
}

// Reads a field that must be one of `choices` and writes the result back into the document. Empty
// or missing input takes the fallback, while an unknown value is refused rather than replaced. The
// comparison is case-sensitive, so "Visa" does not pass for "visa".
QString checkedChoice(QJsonObject &doc, const QString &key, const QStringList &choices, const QString &fallback,
                      const QString &message)
{
    QString value = doc.value(key).toVariant().toString().trimmed();
    if (value.isEmpty())
        value = fallback;
    if (!choices.contains(value))
        throw invalid(key, message);
    doc.insert(key, value);
    return value;
}

// Rounds to two decimals, which clears the residue of binary fractions: 0.1 + 0.2 gives
// 0.30000000000000004, times 100 rounds to 30, and the result is 0.3. Totals are rounded once,
// after summing.
double cents(double value)
{
    return std::round(value * 100) / 100;
}

// A typed amount: a number, or a text of digits with an optional decimal point.
std::optional<double> moneyOf(const QJsonValue &value)
{
    if (value.isDouble())
        return std::isfinite(value.toDouble()) ? std::optional<double>(value.toDouble()) : std::nullopt;
    if (!value.isString())
        return std::nullopt;
    // Grouping commas, exponents and a leading plus are refused, so "1200.50" is read but
    // "1,200.50" and "1e3" are not. Sign and range are left to the caller, since a minus is
    // accepted here.
    static const QRegularExpression kPlain(u"^-?[0-9]{1,12}(\\.[0-9]{1,12})?$"_s);
    const QString text = value.toString().trimmed();
    if (!kPlain.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

// Reads an amount already in the store, where bank transactions hold numbers and finance entries
// hold text such as "12.50". Text that is not a number counts as 0 instead of raising an error, so
// one such record does not stop a total.
double storedAmount(const QJsonValue &value)
{
    return value.isDouble() ? value.toDouble() : value.toString().trimmed().toDouble();
}

// Decides whether an entry may be changed through the quick-expense routes. Either field is
// enough, in any letter case; applyQuickAdd writes "quick" into `source`, so the entries it marks
// qualify.
bool isQuick(const QJsonObject &entry)
{
    return entry.value(u"section"_s).toString().toLower().contains(u"quick"_s)
        || entry.value(u"source"_s).toString().toLower().contains(u"quick"_s);
}

// ---- Vendor rules ----

// Whether the regular expression may be kept: it compiles and holds no
// back reference, look-around or engine verb, whose cost has no bound.
bool safeRegex(const QString &pattern)
{
    // The test looks at the raw pattern text, so it also turns down some harmless forms: a named
    // group starts with "(?<" just like a look-behind, and "\(*" contains the "(*" of a verb. For
    // example, "(a)\1" is refused for its back reference. Refusing "(*" also keeps a rule from
    // bringing engine settings of its own next to the limit that vendorMatches puts in front.
    static const QRegularExpression kRisky(u"\\\\[1-9]|\\\\[gk]|\\(\\?[=!<]|\\(\\*"_s);
    if (kRisky.match(pattern).hasMatch())
        return false;
    return QRegularExpression(pattern).isValid();
}

// Checks and completes a vendor rule before it is saved. The pattern is read before the match type
// because only a "regex" rule needs the pattern to pass safeRegex; for the other types the same
// characters are plain text.
void prepareVendor(QJsonObject &doc, const QJsonObject *, RouteRequest &, Backend &)
{
    checkedText(doc, u"vendor_display_name"_s, kMaxName, true, u"יש להזין שם תצוגה (עד 100 תווים)."_s);
    const QString pattern =
        checkedText(doc, u"vendor_pattern"_s, kMaxVendorPattern, true, u"יש להזין תבנית זיהוי (עד 120 תווים)."_s);
    const QString match = checkedChoice(doc, u"match_type"_s, {u"contains"_s, u"starts_with"_s, u"exact"_s, u"regex"_s},
                                        u"contains"_s, u"אופן ההתאמה אינו מוכר."_s);
    if (match == u"regex"_s && !safeRegex(pattern))
        throw invalid(u"vendor_pattern"_s, u"ביטוי ה-Regex אינו תקין או אינו נתמך (ללא הפניות לאחור והצצות)."_s);
    const QString section =
        checkedChoice(doc, u"default_section"_s, {u"business"_s, u"home"_s}, u"business"_s, u"המסלול אינו מוכר."_s);
    // The section is kept under a second name because listVendors counts business and home rules
    // by `vendor_type`. Dropping this line would leave those counts out of step with
    // `default_section`.
    doc.insert(u"vendor_type"_s, section);
    checkedChoice(doc, u"default_document_type"_s, {u"invoice"_s, u"receipt"_s, u"order"_s, u"other"_s}, u"invoice"_s,
                  u"סוג המסמך אינו מוכר."_s);
    checkedText(doc, u"notes"_s, kMaxDescription, false, u"ההערות ארוכות מדי."_s);
    // A rule saved here is the owner's own, whatever it was learned as.
    doc.insert(u"source"_s, u"manual"_s);
}

// The type and source are set by prepareVendor whatever the client sends, so a new field that the
// server derives belongs there, and one that the owner types belongs in `fields`.
const CollectionSpec kVendorSpec{.collection = kVendors,
                                 .itemKey = u"vendor"_s,
                                 .listKey = u"vendors"_s,
                                 .protectedFields = {u"vendor_type"_s, u"category_name"_s},
                                 .prepare = prepareVendor,
                                 .fields = {{u"vendor_display_name"_s, K::Text},
                                            {u"vendor_pattern"_s, K::Text},
                                            {u"match_type"_s, K::Text},
                                            {u"default_section"_s, K::Text},
                                            {u"default_document_type"_s, K::Text},
                                            {u"notes"_s, K::Text},
                                            {u"source"_s, K::Text}}};

// ---- Accounts ----

void prepareBank(QJsonObject &doc, const QJsonObject *, RouteRequest &, Backend &)
{
    // The branch comes as `branch` on a create and as `branch_code` on an update.
    if (doc.contains(u"branch_code"_s))
        doc.insert(u"branch"_s, doc.take(u"branch_code"_s));
    // The rename above has to come before these checks, so that a branch sent as `branch_code` is
    // tested under the same key and the record keeps a single branch field.
    checkedText(doc, u"bank_name"_s, kMaxName, true, u"יש להזין שם בנק (עד 100 תווים)."_s);
    // Digits, blanks and dashes are allowed, so "12-345 678" passes. An empty text passes too,
    // because the branch is optional; the account number is kept from being empty by its own
    // required check.
    static const QRegularExpression kDigits(u"^[0-9 -]{0,20}$"_s);
    const QString branch = checkedText(doc, u"branch"_s, 10, false, u"מספר הסניף אינו תקין."_s);
    const QString number = checkedText(doc, u"account_number"_s, 20, true, u"יש להזין מספר חשבון."_s);
    if (!kDigits.match(branch).hasMatch())
        throw invalid(u"branch"_s, u"מספר הסניף אינו תקין."_s);
    if (!kDigits.match(number).hasMatch())
        throw invalid(u"account_number"_s, u"מספר החשבון יכול לכלול ספרות בלבד."_s);
    checkedChoice(doc, u"section"_s, {u"business"_s, u"home"_s}, u"business"_s, u"המגזר אינו מוכר."_s);
}

void prepareCard(QJsonObject &doc, const QJsonObject *, RouteRequest &, Backend &)
{
    checkedText(doc, u"name"_s, kMaxName, true, u"יש להזין שם כרטיס (עד 100 תווים)."_s);
    // Only the last four digits are ever kept, never a card number.
    const QString last4 = checkedText(doc, u"last4"_s, 4, false, u"יש להזין 4 ספרות בדיוק."_s);
    // The length check alone would let "12" through. This pattern accepts either nothing or
    // exactly four digits, so the field may be left out but not half filled.
    static const QRegularExpression kFour(u"^([0-9]{4})?$"_s);
    if (!kFour.match(last4).hasMatch())
        throw invalid(u"last4"_s, u"יש להזין 4 ספרות בדיוק."_s);
    checkedChoice(doc, u"card_type"_s, {u"visa"_s, u"mastercard"_s, u"amex"_s, u"isracard"_s, u"diners"_s, u"other"_s},
                  u"other"_s, u"סוג הכרטיס אינו מוכר."_s);
    checkedChoice(doc, u"section"_s, {u"business"_s, u"home"_s}, u"business"_s, u"המגזר אינו מוכר."_s);
}

void prepareWallet(QJsonObject &doc, const QJsonObject *, RouteRequest &, Backend &)
{
    checkedText(doc, u"wallet_name"_s, kMaxName, true, u"שם הארנק נדרש (עד 100 תווים)."_s);
    checkedText(doc, u"account_identifier"_s, kMaxName, false, u"מזהה החשבון ארוך מדי."_s);
    checkedChoice(doc, u"wallet_type"_s,
                  {u"bit"_s, u"paybox"_s, u"pepper_pay"_s, u"apple_pay"_s, u"google_pay"_s, u"other"_s}, u"bit"_s,
                  u"סוג הארנק אינו מוכר."_s);
    // A missing or null flag means a business wallet. Otherwise only a value that converts to 1
    // counts, so true and "1" give 1, while 0, false and 2 give 0. The flag is stored as a number,
    // not a boolean.
    const QJsonValue business = doc.value(u"is_business"_s);
    doc.insert(u"is_business"_s,
               business.isUndefined() || business.isNull() || business.toVariant().toInt() == 1 ? 1 : 0);
    static const QRegularExpression kColor(u"^#[0-9A-Fa-f]{6}$"_s);
    // An empty colour takes the default before the pattern is tested. The result is stored in
    // upper case, so "#a1b2c3" is kept as "#A1B2C3" and equal colours compare equal as text.
    QString color = doc.value(u"color"_s).toString().trimmed();
    if (color.isEmpty())
        color = u"#1976D2"_s;
    if (!kColor.match(color).hasMatch())
        throw invalid(u"color"_s, u"צבע לא תקין."_s);
    doc.insert(u"color"_s, color.toUpper());
}

// The balance and the import date are protected because importStatement sets them from a
// statement. `branch_code` is listed beside `branch` so that either name can reach prepareBank.
const CollectionSpec kBankSpec{.collection = kBanks,
                               .itemKey = u"account"_s,
                               .listKey = u"accounts"_s,
                               .protectedFields = {u"last_balance"_s, u"last_import_date"_s},
                               .prepare = prepareBank,
                               .fields = {{u"bank_name"_s, K::Text},
                                          {u"branch"_s, K::Text},
                                          {u"branch_code"_s, K::Text},
                                          {u"account_number"_s, K::Text},
                                          {u"section"_s, K::Text}}};

const CollectionSpec kCardSpec{
    .collection = kCards,
    .itemKey = u"card"_s,
    .listKey = u"cards"_s,
    .prepare = prepareCard,
    .fields = {{u"name"_s, K::Text}, {u"last4"_s, K::Text}, {u"card_type"_s, K::Text}, {u"section"_s, K::Text}}};

const CollectionSpec kWalletSpec{.collection = kWallets,
                                 .itemKey = u"wallet"_s,
                                 .listKey = u"wallets"_s,
                                 .prepare = prepareWallet,
                                 .fields = {{u"wallet_name"_s, K::Text},
                                            {u"wallet_type"_s, K::Text},
                                            {u"account_identifier"_s, K::Text},
                                            {u"is_business"_s, K::Flag},
                                            {u"color"_s, K::Text}}};

// ---- Statements ----

// A statement's day: dd/MM/yyyy (or with dots or dashes, or a two-digit year) or yyyy-MM-dd.
QDate statementDay(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The first format that gives a valid day wins, and the slash, dot and dash forms put the day
    // before the month: 03/04/2024 is 3 April. The formats with four-digit years are tried first.
    for (const QString &format : {u"dd/MM/yyyy"_s, u"d/M/yyyy"_s, u"dd.MM.yyyy"_s, u"dd-MM-yyyy"_s, u"yyyy-MM-dd"_s,
                                  u"dd/MM/yy"_s, u"d/M/yy"_s}) {
        QDate day = QDate::fromString(trimmed, format);
        if (day.isValid()) {
            // Qt reads a two-digit year as 19xx, so 05/03/24 comes back as 1924 and is moved to
            // 2024. "yyyy" also ends in "yy", hence the second test, which leaves a year written
            // in full as it is.
            if (format.endsWith(u"yy"_s) && !format.endsWith(u"yyyy"_s) && day.year() < 2000)
                day = day.addYears(100);
            return day;
        }
    }
    return {};
}

// A statement's amount: grouping commas, a shekel sign and blanks allowed,
// a leading minus or brackets for a debit.
std::optional<double> statementAmount(const QString &text)
{
    QString cleaned = text;
    // U+200F and U+200E are invisible direction marks that can surround numbers in right-to-left
    // text. Left in place, they would make the number pattern fail on a cell that looks correct.
    cleaned.remove(u',').remove(u"₪"_s).remove(u' ').remove(QChar(0x200F)).remove(QChar(0x200E));
    if (cleaned.isEmpty())
        return std::nullopt;
    bool negative = false;
    // Brackets are the accounting form of a negative: "(1,234.50)" loses its comma, then its
    // brackets, and comes out as -1234.5.
    if (cleaned.startsWith(u'(') && cleaned.endsWith(u')')) {
        negative = true;
        cleaned = cleaned.mid(1, cleaned.size() - 2);
    }
    static const QRegularExpression kNumber(u"^-?[0-9]{1,12}(\\.[0-9]{1,4})?$"_s);
    // A cell with other text in it, such as a currency code, gives no amount rather than a partial
    // one. The import then treats it as if the cell were empty.
    if (!kNumber.match(cleaned).hasMatch())
        return std::nullopt;
    const double value = cleaned.toDouble();
    return negative ? -value : value;
}

// Finds the leftmost heading that contains one of the names, or gives -1. The position in the
// header decides, not the order of the names. Cells are lowered first, so the Latin names have to
// be passed in lower case; "Value Date" is found by "date".
int columnOf(const QStringList &header, std::initializer_list<const char16_t *> names)
{
    for (int i = 0; i < header.size(); ++i) {
        const QString cell = header.at(i).trimmed().toLower();
        for (const char16_t *name : names)
            if (cell.contains(QString::fromUtf16(name)))
                return i;
    }
    return -1;
}

// Gives empty text for a column that was not found (-1) and for a row shorter than the header.
// Callers can therefore pass any result of columnOf without testing it first.
QString cellAt(const QStringList &row, int column)
{
    return column >= 0 && column < row.size() ? row.at(column).trimmed() : QString();
}

// ---- Reconciliation ----

struct Transactions {
    // The store collection that holds transactions of this kind, as chosen by transactionsOf.
    QString collection;
    // The kind as the client names it, "bank" or "credit". It is saved on a paired document,
    // because a transaction id alone does not tell which of the two collections it belongs to.
    QString type;
};

// Turns the client's word into a collection and throws for anything else, a missing value
// included, so no collection name is ever taken from the request itself.
Transactions transactionsOf(const QString &type)
{
    if (type == u"bank"_s)
        return {kBankTx, type};
    if (type == u"credit"_s)
        return {kCardTx, type};
    throw invalid(u"type"_s, u"סוג התנועות הוא bank או credit."_s);
}

// Reads both forms of the mark: the `matched` flag of a document and the `document_id` of a
// transaction. Missing, null and 0 all mean open, so the null that importStatement writes counts
// as open, and an id such as 42 counts as paired.
bool isMatched(const QJsonObject &doc, const QString &key)
{
    const QJsonValue value = doc.value(key);
    return !(value.isUndefined() || value.isNull() || value.toVariant().toLongLong() == 0);
}

QJsonObject shownTransaction(const QJsonObject &transaction)
{
    return {{u"id"_s, transaction.value(u"id"_s)},
            {u"amount"_s, transaction.value(u"amount"_s)},
            {u"description"_s, transaction.value(u"description"_s)},
            {u"transaction_date"_s, transaction.value(u"transaction_date"_s)},
            {u"vendor_name"_s, transaction.value(u"vendor_name"_s)}};
}

// Writes the pairing on both records: the transaction gets the document's id, and the document
// gets the kind, the id and the time. The records are taken by value and saved whole, so callers
// must pass complete, current ones, not the reduced form of shownTransaction. It does not test
// whether either is already paired; match and autoReconcile do that first.
void link(Backend &backend, const Transactions &kind, QJsonObject transaction, QJsonObject document)
{
    const qint64 transactionId = transaction.value(u"id"_s).toInteger();
    const qint64 documentId = document.value(u"id"_s).toInteger();
    transaction.insert(u"document_id"_s, documentId);
    document.insert(u"matched"_s, 1);
    document.insert(u"matched_transaction_type"_s, kind.type);
    document.insert(u"matched_transaction_id"_s, transactionId);
    document.insert(u"matched_at"_s, Backend::formatTime(backend.now()));
    backend.store().update(kind.collection, transactionId, transaction);
    backend.store().update(kDocuments, documentId, document);
}

struct Month {
    int year = 0;
    int month = 0;
};

Month queryMonth(const RouteRequest &request)
{
    bool yearOk = false;
    bool monthOk = false;
    const int year = request.query.queryItemValue(u"year"_s).toInt(&yearOk);
    const int month = request.query.queryItemValue(u"month"_s).toInt(&monthOk);
    // A missing or non-numeric parameter fails the conversion and is refused here, so unlike the
    // monthly summary there is no fallback to the current month. Both names are reported together,
    // whichever one was wrong.
    if (!yearOk || !monthOk || year < 2000 || year > 2100 || month < 1 || month > 12)
        throw ApiError(400, u"rest_invalid_param"_s, u"שנה או חודש לא תקינים."_s,
                       {{u"params"_s, QJsonArray{u"year"_s, u"month"_s}}});
    return {year, month};
}

bool inMonth(const QString &date, const Month &month)
{
    // Only the first ten characters are parsed, so a date followed by a time still counts. Text
    // that is no date belongs to no month.
    const QDate day = QDate::fromString(date.left(10), Qt::ISODate);
    return day.isValid() && day.year() == month.year && day.month() == month.month;
}

} // namespace

// ---- Vendor rules ----

bool vendorMatches(const QJsonObject &rule, const QString &text)
{
    const QString pattern = rule.value(u"vendor_pattern"_s).toString().trimmed();
    // An empty pattern is contained in every text, so without this test such a rule would claim
    // every statement line. The length is tested again because the rule comes from the store, not
    // from the form.
    if (pattern.isEmpty() || pattern.size() > kMaxVendorPattern)
        return false;
    const QString line = text.left(kMaxMatchedText);
    const QString type = rule.value(u"match_type"_s).toString(u"contains"_s);
    // The "starts with" and "exact" types trim the line first, since a leading blank would defeat
    // them. Both ignore letter case. A rule with no type, or one not named here, falls through to
    // the "contains" test at the end.
    if (type == u"starts_with"_s)
        return line.trimmed().startsWith(pattern, Qt::CaseInsensitive);
    if (type == u"exact"_s)
        return line.trimmed().compare(pattern, Qt::CaseInsensitive) == 0;
    if (type == u"regex"_s) {
        // The pattern is tested again at the time of use, so a stored rule that fails the test
        // simply matches nothing. The limit must stand at the very start of the expression,
        // because the engine reads such settings only there.
        if (!safeRegex(pattern))
            return false;
        // The engine's own limit, lowered: a pattern that backtracks without
        // end stops there and counts as no match.
        const QRegularExpression expression(u"(*LIMIT_MATCH=20000)"_s + pattern,
                                            QRegularExpression::CaseInsensitiveOption);
        return expression.isValid() && expression.match(line).hasMatch();
    }
    return line.contains(pattern, Qt::CaseInsensitive);
}

RouteReply listVendors(RouteRequest &request, Backend &backend)
{
    QJsonArray vendors;
    qint64 business = 0;
    qint64 home = 0;
    qint64 learned = 0;
    for (const QJsonObject &vendor : backend.store().documents(kVendors, request.who().daycareId)) {
        const QString type = vendor.value(u"vendor_type"_s).toString();
        // A comparison adds 1 when it holds and 0 when it does not. A rule whose type is neither
        // business nor home is still listed and counted in the total, so the two counts need not
        // add up to it.
        business += type == u"business"_s;
        home += type == u"home"_s;
        learned += vendor.value(u"source"_s).toString() == u"auto"_s;
        vendors.append(vendor);
    }
    return RouteReply::ok({{u"success"_s, true},
                           {u"vendors"_s, vendors},
                           {u"summary"_s,
                            QJsonObject{{u"total"_s, vendors.size()},
                                        {u"business"_s, business},
                                        {u"home"_s, home},
                                        {u"auto_learned"_s, learned}}}});
}

// ---- Quick entries ----

RouteReply updateQuickEntry(RouteRequest &request, Backend &backend)
{
    QJsonObject entry = daycareRecord(backend, request, kEntries, u"ההוצאה לא נמצאה."_s);
    // An ordinary finance entry gets the same 404 as one that does not exist, so these routes
    // neither change it nor reveal that it is there.
    if (!isQuick(entry))
        throw ApiError(404, u"not_found"_s, u"ההוצאה לא נמצאה."_s);
    const QJsonObject body = request.bodyObject();
    const std::optional<double> amount = moneyOf(body.value(u"amount"_s));
    if (!amount || *amount <= 0 || *amount > kMaxAmount)
        throw invalid(u"amount"_s, u"יש להזין סכום חיובי (עד 10,000,000 ₪)."_s);
    // The product is compared with a small tolerance because most decimal amounts are not exact in
    // binary: 19.99 times 100 may fall just beside 1999 and must pass. For 12.345 the product is
    // 1234.5, half a unit from a whole number, and it is refused.
    if (std::abs(*amount * 100 - std::round(*amount * 100)) > 1e-6)
        throw invalid(u"amount"_s, u"הסכום יכול לכלול עד שתי ספרות אחרי הנקודה."_s);
    const QJsonValue description = body.value(u"description"_s);
    if (!description.isUndefined() && !description.isNull() && !description.isString())
        throw invalid(u"description"_s, u"התיאור אינו טקסט."_s);
    // A missing or null description reads as empty text here and is stored as such, so leaving it
    // out clears the old one.
    if (description.toString().trimmed().size() > kMaxDescription)
        throw invalid(u"description"_s, u"התיאור ארוך מדי."_s);
    // Entry amounts are stored as text with two decimals, so 19.9 becomes "19.90". Code that reads
    // them back has to convert, as storedAmount does.
    entry.insert(u"amount"_s, QString::number(cents(*amount), 'f', 2));
    entry.insert(u"description"_s, description.toString().trimmed());
    // The form sends its whole state: no category chosen is none.
    const QJsonValue category = body.value(u"category_id"_s);
    // The category's id, slug and display name are copies on the entry and must change together.
    // Clearing only the id would leave the old category showing.
    if (category.isUndefined() || category.isNull()) {
        entry.insert(u"category_id"_s, QJsonValue::Null);
        entry.insert(u"category"_s, QString());
        entry.remove(u"category_name_he"_s);
    } else {
        const qint64 categoryId = requiredId(body, u"category_id"_s);
        const std::optional<QJsonObject> found =
            backend.store().document(kCategories, categoryId, request.who().daycareId);
        // The category must belong to the caller's daycare and have the same type as the entry, so
        // an expense cannot be filed under an income category.
        if (!found || found->value(u"type"_s).toString() != entry.value(u"type"_s).toString())
            throw ApiError(400, u"invalid_category"_s, u"הקטגוריה אינה מתאימה להוצאה."_s,
                           {{u"params"_s, QJsonArray{u"category_id"_s}}});
        entry.insert(u"category_id"_s, categoryId);
        entry.insert(u"category"_s, found->value(u"name"_s));
        entry.insert(u"category_name_he"_s, found->value(u"name_he"_s));
    }
    entry.insert(u"updated_at"_s, Backend::formatTime(backend.now()));
    const qint64 id = entry.value(u"id"_s).toInteger();
    backend.store().update(kEntries, id, entry);
    return RouteReply::ok({{u"success"_s, true}, {u"entry"_s, entry}});
}

RouteReply deleteQuickEntry(RouteRequest &request, Backend &backend)
{
    const QJsonObject entry = daycareRecord(backend, request, kEntries, u"ההוצאה לא נמצאה."_s);
    if (!isQuick(entry))
        throw ApiError(404, u"not_found"_s, u"ההוצאה לא נמצאה."_s);
    backend.store().remove(kEntries, entry.value(u"id"_s).toInteger());
    return RouteReply::ok({{u"success"_s, true}, {u"deleted"_s, entry.value(u"id"_s)}});
}

// Completes a new entry with its quick-add fields before the caller saves it; it changes `entry`
// but does not store it. A body whose source does not contain "quick" leaves the entry untouched.
// Every refusal comes before storeFile, so a rejected photo or payment method leaves no file
// behind.
void applyQuickAdd(const QJsonObject &body, QJsonObject &entry, RouteRequest &request, Backend &backend)
{
    if (!body.value(u"source"_s).toString().toLower().contains(u"quick"_s))
        return;
    entry.insert(u"source"_s, u"quick"_s);
    entry.insert(u"status"_s, u"pending"_s);
    const QString payment = body.value(u"payment_method"_s).toString().trimmed().toLower();
    if (!payment.isEmpty()) {
        if (!QStringList{u"cash"_s, u"credit"_s, u"transfer"_s, u"check"_s}.contains(payment))
            throw invalid(u"payment_method"_s, u"אמצעי התשלום אינו מוכר."_s);
        entry.insert(u"payment_method"_s, payment);
    }
    const QJsonValue photo = body.value(u"receipt_image_base64"_s);
    if (photo.isUndefined() || photo.isNull())
        return;
    if (!photo.isString())
        throw invalid(u"receipt_image_base64"_s, u"תמונת הקבלה אינה תקינה."_s);
    // Characters outside Latin-1 turn into question marks, which are not part of base64, so
    // decoding stops with an error instead of skipping them.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(photo.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        throw invalid(u"receipt_image_base64"_s, u"תמונת הקבלה אינה תקינה."_s);
    if (decoded.decoded.size() > kMaxImageBytes)
        throw ApiError(413, u"file_too_large"_s, u"תמונת הקבלה גדולה מדי (עד 5MB)."_s);
    // The type is worked out from the decoded bytes, and an empty result means none of the
    // accepted image types. The same value is handed to storeFile as the file's kind.
    const QString kind = imageKind(decoded.decoded);
    if (kind.isEmpty())
        throw ApiError(400, u"invalid_image"_s, u"הקבלה אינה תמונה מסוג JPG, PNG, GIF או WEBP."_s);
    const Caller &caller = request.who();
    // The file's address is made by the backend, never from the name sent with it.
    const QString address =
        storeFile(backend, caller, {u"document"_s, userTypeText(caller.type), caller.userId, decoded.decoded, kind});
    // Keeps the file's id rather than its address. From an address containing "/files/42/…", the 7
    // characters of "/files/" are skipped and the part up to the next slash gives 42. shownEntry
    // builds a fresh address from that id.
    entry.insert(u"receipt_file_id"_s, address.mid(address.indexOf(u"/files/"_s) + 7).section(u'/', 0, 0).toLongLong());
    entry.insert(u"receipt_name"_s, storedText(body.value(u"receipt_image_name"_s).toString().trimmed().left(200)));
}

// Adds the receipt's address to an entry that is about to be sent. It works on a copy, so
// `receipt_url` never reaches the store. An entry without a receipt, or whose file yields no
// address, is returned unchanged.
QJsonObject shownEntry(Backend &backend, QJsonObject entry)
{
    const qint64 fileId = entry.value(u"receipt_file_id"_s).toInteger();
    if (fileId > 0) {
        const QString address = fileAddress(backend, fileId, entry.value(u"daycare_id"_s).toInteger());
        if (!address.isEmpty())
            entry.insert(u"receipt_url"_s, address);
    }
    return entry;
}

// ---- Statements ----

RouteReply importStatement(RouteRequest &request, Backend &backend)
{
    QJsonObject account = daycareRecord(backend, request, kBanks, u"החשבון לא נמצא."_s);
    const QJsonObject body = request.bodyObject();
    const QJsonValue file = body.value(u"file_base64"_s);
    if (!file.isString() || file.toString().isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"לא נשלח קובץ."_s,
                       {{u"params"_s, QJsonArray{u"file_base64"_s}}});
    // Checked before decoding: base64 is a third longer than the file.
    if (file.toString().size() > (kMaxStatementBytes / 3 + 1) * 4)
        throw ApiError(413, u"file_too_large"_s, u"הקובץ גדול מדי לייבוא (עד 700KB)."_s);
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(file.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        throw invalid(u"file_base64"_s, u"הקובץ אינו תקין."_s);
    const QString fileName = body.value(u"file_name"_s).toString().trimmed().left(200);
    const sheets::Kind kind = sheets::kindOf(decoded.decoded);
    // Both the content and the name are tested, so text that was merely named .xlsx is turned away
    // with the same advice as a real workbook.
    if (kind != sheets::Kind::csv || fileName.endsWith(u".xlsx"_s, Qt::CaseInsensitive)
        || fileName.endsWith(u".xls"_s, Qt::CaseInsensitive))
        throw ApiError(400, u"unsupported_format"_s,
                       u"ייבוא תנועות מקובצי Excel אינו נתמך. יש לשמור את הגיליון כקובץ CSV (UTF-8) ולייבא שוב."_s);
    sheets::Limits limits;
    // One heading row and up to 2000 transaction rows. Rows beyond that are reported to the client
    // through `truncated` and `left_out_count`.
    limits.maxRows = 2001;
    limits.maxColumns = 32;
    limits.maxFileBytes = kMaxStatementBytes;
    const sheets::Sheet sheet = sheets::read(decoded.decoded, fileName, limits);
    if (!sheet.error.isEmpty())
        throw ApiError(400, sheet.error, sheet.message);
    if (sheet.rows.isEmpty())
        throw ApiError(400, u"empty_file"_s, u"הקובץ ריק."_s);
    if (sheet.rows.size() == 1)
        throw ApiError(400, u"no_rows"_s, u"לא נמצאו בקובץ שורות תנועה מתחת לשורת הכותרות."_s);
    const QStringList header = sheet.rows.first();
    const int date = columnOf(header, {u"תאריך", u"date"});
    const int description = columnOf(header, {u"תיאור", u"פרטים", u"הפעולה", u"description", u"narration", u"details"});
    const int amount = columnOf(header, {u"סכום", u"amount"});
    const int debit = columnOf(header, {u"חובה", u"debit"});
    const int credit = columnOf(header, {u"זכות", u"credit"});
    const int balance = columnOf(header, {u"יתרה", u"balance"});
    // Date and description are required, together with at least one source of amounts: a single
    // amount column, or a debit or credit column. The balance is optional.
    if (date < 0 || description < 0 || (amount < 0 && debit < 0 && credit < 0))
        throw ApiError(400, u"missing_columns"_s, u"לא נמצאו בשורת הכותרת עמודות תאריך, תיאור וסכום."_s);

    const qint64 daycare = request.who().daycareId;
    const qint64 accountId = account.value(u"id"_s).toInteger();
    const QList<QJsonObject> rules = backend.store().documents(kVendors, daycare);
    qint64 imported = 0;
    qint64 skipped = 0;
    std::optional<double> lastBalance;
    // All the rows in one commit, so a long statement holds no other request up for long.
    backend.store().inOneTransaction([&] {
        for (qsizetype i = 1; i < sheet.rows.size(); ++i) {
            const QStringList &row = sheet.rows.at(i);
            const QDate day = statementDay(cellAt(row, date));
            std::optional<double> value;
            // A single signed amount column takes precedence over separate debit and credit
            // columns, which are then not read.
            if (amount >= 0) {
                value = statementAmount(cellAt(row, amount));
            } else {
                const std::optional<double> out = statementAmount(cellAt(row, debit));
                const std::optional<double> in = statementAmount(cellAt(row, credit));
                // Money out is made negative whatever sign the bank wrote: a debit of 250 or of
                // -250 both give -250, and a credit of 1000 gives 1000. A row with both cells
                // empty has no value and is skipped.
                if (out || in)
                    value = in.value_or(0) - std::abs(out.value_or(0));
            }
            // Lines such as totals or blank rows, which have no valid day or no amount, end up
            // here. They are counted and passed over, so one such line does not fail the whole
            // import.
            if (!day.isValid() || !value || *value == 0 || std::abs(*value) > kMaxAmount) {
                ++skipped;
                continue;
            }
            const QString text = cellAt(row, description).left(kMaxDescription);
            QJsonObject transaction{{u"account_id"_s, accountId},
                                    {u"transaction_date"_s, day.toString(Qt::ISODate)},
                                    {u"description"_s, text},
                                    {u"amount"_s, cents(*value)},
                                    {u"document_id"_s, QJsonValue::Null},
                                    {u"imported_at"_s, Backend::formatTime(backend.now())}};
            // The first rule that fits decides, in the order the store returned them, so a broad
            // rule can hide a narrower one behind it. A line that fits no rule is stored without a
            // vendor name or section.
            for (const QJsonObject &rule : rules) {
                if (vendorMatches(rule, text)) {
                    transaction.insert(u"vendor_name"_s, rule.value(u"vendor_display_name"_s));
                    transaction.insert(u"section"_s, rule.value(u"default_section"_s));
                    break;
                }
            }
            backend.store().insert(kBankTx, daycare, transaction);
            ++imported;
            // The last imported row with a readable balance wins, in file order and not by date.
            // Without a balance column the cell is empty and nothing is recorded.
            if (const std::optional<double> after = statementAmount(cellAt(row, balance)))
                lastBalance = after;
        }
    });
    account.insert(u"last_import_date"_s, backend.today().toString(Qt::ISODate));
    // When no row gave a balance, the account keeps the one it had.
    if (lastBalance)
        account.insert(u"last_balance"_s, cents(*lastBalance));
    backend.store().update(kBanks, accountId, account);
    return RouteReply::ok({{u"success"_s, true},
                           {u"imported_count"_s, imported},
                           {u"skipped_count"_s, skipped},
                           {u"truncated"_s, sheet.truncated},
                           // The rows past the limit, which were not read.
                           {u"left_out_count"_s, sheet.rowsLeftOut}});
}

// Refuses while any imported transaction still points to the account, since removing it would
// leave their `account_id` without a record. This check is why the bank accounts do not use the
// shared delete.
RouteReply deleteBankAccount(RouteRequest &request, Backend &backend)
{
    const QJsonObject account = daycareRecord(backend, request, kBanks, u"החשבון לא נמצא."_s);
    const qint64 id = account.value(u"id"_s).toInteger();
    for (const QJsonObject &transaction : backend.store().documents(kBankTx, request.who().daycareId))
        if (transaction.value(u"account_id"_s).toInteger() == id)
            throw ApiError(409, u"account_has_transactions"_s, u"לא ניתן למחוק חשבון עם תנועות מיובאות."_s);
    backend.store().remove(kBanks, id);
    return RouteReply::ok({{u"success"_s, true}, {u"deleted"_s, true}, {u"id"_s, id}});
}

// ---- Reconciliation ----

RouteReply reconciliation(RouteRequest &request, Backend &backend)
{
    const Month month = queryMonth(request);
    const qint64 daycare = request.who().daycareId;
    double incomeTx = 0;
    double expenseTx = 0;
    qint64 uncategorized = 0;
    for (const QJsonObject &entry : backend.store().documents(kEntries, daycare)) {
        if (!inMonth(entry.value(u"date"_s).toString(), month))
            continue;
        // Any type other than "income" is added to the expenses, and the documents below are split
        // the same way by their direction.
        const double amount = storedAmount(entry.value(u"amount"_s));
        (entry.value(u"type"_s).toString() == u"income"_s ? incomeTx : expenseTx) += amount;
        // An entry counts as uncategorized only when it has neither a slug nor a positive id, so
        // having either one is enough.
        if (entry.value(u"category"_s).toString().isEmpty() && entry.value(u"category_id"_s).toInteger() <= 0)
            ++uncategorized;
    }
    double incomeDoc = 0;
    double expenseDoc = 0;
    for (const QJsonObject &document : backend.store().documents(kDocuments, daycare)) {
        if (!inMonth(document.value(u"document_date"_s).toString(), month))
            continue;
        // Documents may carry a sign, while their direction already says which side they belong
        // to, so only the size is added.
        const double amount = std::abs(storedAmount(document.value(u"amount"_s)));
        (document.value(u"direction"_s).toString() == u"income"_s ? incomeDoc : expenseDoc) += amount;
    }
    return RouteReply::ok({{u"success"_s, true},
                           {u"year"_s, month.year},
                           {u"month"_s, month.month},
                           {u"income_transactions"_s, cents(incomeTx)},
                           {u"income_documents"_s, cents(incomeDoc)},
                           {u"income_gap"_s, cents(incomeTx - incomeDoc)},
                           {u"expense_transactions"_s, cents(expenseTx)},
                           {u"expense_documents"_s, cents(expenseDoc)},
                           {u"expense_gap"_s, cents(expenseTx - expenseDoc)},
                           {u"uncategorized_count"_s, uncategorized}});
}

RouteReply autoReconcile(RouteRequest &request, Backend &backend)
{
    const qint64 daycare = request.who().daycareId;
    // The open documents are collected once and the list shrinks as they are paired, so a document
    // is not offered to a second transaction in the same run.
    QList<QJsonObject> open;
    for (const QJsonObject &document : backend.store().documents(kDocuments, daycare))
        if (!isMatched(document, u"matched"_s))
            open.append(document);
    qint64 matched = 0;
    // Bank transactions go first, so when a bank and a card transaction both fit one document, the
    // bank one gets it.
    for (const Transactions &kind : {transactionsOf(u"bank"_s), transactionsOf(u"credit"_s)}) {
        for (const QJsonObject &transaction : backend.store().documents(kind.collection, daycare)) {
            if (isMatched(transaction, u"document_id"_s))
                continue;
            const double amount = std::abs(storedAmount(transaction.value(u"amount"_s)));
            const QDate day = QDate::fromString(transaction.value(u"transaction_date"_s).toString(), Qt::ISODate);
            for (qsizetype i = 0; i < open.size(); ++i) {
                const QJsonObject &document = open.at(i);
                const QDate issued = QDate::fromString(document.value(u"document_date"_s).toString(), Qt::ISODate);
                // The sizes must agree to within half a cent and the dates lie at most 7 days
                // apart, in either direction. A transaction of -250 on 10 March fits a document of
                // 250 dated 17 March, but not one dated 18 March. The first document that fits is
                // taken, even if a later one is closer in time.
                if (std::abs(std::abs(storedAmount(document.value(u"amount"_s))) - amount) >= 0.005 || !day.isValid()
                    || !issued.isValid() || std::abs(day.daysTo(issued)) > 7)
                    continue;
                // `document` refers to an element of `open`, so it must be saved before that
                // element is removed, and the loop has to end right after the removal.
                link(backend, kind, transaction, document);
                open.removeAt(i);
                ++matched;
                break;
            }
        }
    }
    return RouteReply::ok({{u"success"_s, true}, {u"matched_count"_s, matched}});
}

RouteReply unreconciled(RouteRequest &request, Backend &backend)
{
    const Transactions kind = transactionsOf(request.query.queryItemValue(u"type"_s));
    const qint64 daycare = request.who().daycareId;
    QList<QJsonObject> open;
    // Transactions are reduced to the fields that shownTransaction picks, while documents are sent
    // whole. The documents are the same for both types, because an open document may still be
    // paired with either kind.
    for (const QJsonObject &transaction : backend.store().documents(kind.collection, daycare))
        if (!isMatched(transaction, u"document_id"_s))
            open.append(shownTransaction(transaction));
    QList<QJsonObject> documents;
    for (const QJsonObject &document : backend.store().documents(kDocuments, daycare))
        if (!isMatched(document, u"matched"_s))
            documents.append(document);
    return RouteReply::ok({{u"success"_s, true},
                           {u"type"_s, kind.type},
                           {u"transactions"_s, ascendingBy(open, u"transaction_date"_s)},
                           {u"documents"_s, ascendingBy(documents, u"document_date"_s)}});
}

// Pairs the two records the owner picked. Amounts and dates are not compared here, unlike in
// autoReconcile, so she can join a pair that the automatic rule would pass over.
RouteReply match(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    const Transactions kind = transactionsOf(body.value(u"transaction_type"_s).toString());
    const qint64 daycare = request.who().daycareId;
    const std::optional<QJsonObject> transaction =
        backend.store().document(kind.collection, requiredId(body, u"transaction_id"_s), daycare);
    if (!transaction)
        throw ApiError(404, u"not_found"_s, u"התנועה לא נמצאה."_s);
    const std::optional<QJsonObject> document =
        backend.store().document(kDocuments, requiredId(body, u"document_id"_s), daycare);
    if (!document)
        throw ApiError(404, u"not_found"_s, u"המסמך לא נמצא."_s);
    // Either side being taken is enough to refuse. Otherwise link would overwrite one record and
    // leave its former partner pointing to a pairing that no longer holds.
    if (isMatched(*transaction, u"document_id"_s) || isMatched(*document, u"matched"_s))
        throw ApiError(409, u"already_matched"_s, u"התנועה או המסמך כבר הותאמו."_s);
    link(backend, kind, *transaction, *document);
    return RouteReply::ok({{u"success"_s, true}});
}

void registerRoutes(RouteTable &t)
{
    const QString GET = u"GET"_s;
    const QString POST = u"POST"_s;
    const QString DELETE = u"DELETE"_s;
    const UserTypes books = UserType::Owner | kManagers;
    // Registers the list, create and update routes of one record type, and the shared delete
    // unless the type brings its own. A caller that passes true for `customDelete` has to add its
    // DELETE route itself, as the bank accounts do.
    const auto collection = [&](const QString &path, const CollectionSpec &spec, bool customDelete) {
        CollectionVerbs verbs = CollectionVerb::List | CollectionVerb::Create;
        if (!customDelete)
            verbs |= CollectionVerb::Delete;
        addCollectionRoutes(t, path, books, spec, verbs);
        // Updates come as POST on the record's path.
        t.add(POST, path + u"/{id}"_s, books, updateDocument(spec));
    };
    // The vendor routes are added one by one because their list is listVendors, which also returns
    // the summary counts; the rest use the shared handlers.
    t.add(GET, u"/owner/vendors"_s, books, listVendors);
    t.add(POST, u"/owner/vendors"_s, books, createDocument(kVendorSpec));
    t.add(POST, u"/owner/vendors/{id}"_s, books, updateDocument(kVendorSpec));
    t.add(DELETE, u"/owner/vendors/{id}"_s, books, deleteDocument(kVendorSpec));
    t.add(POST, u"/owner/quick-expenses/{id}"_s, books, updateQuickEntry);
    t.add(DELETE, u"/owner/quick-expenses/{id}"_s, books, deleteQuickEntry);
    collection(u"/owner/bank-accounts"_s, kBankSpec, true);
    t.add(DELETE, u"/owner/bank-accounts/{id}"_s, books, deleteBankAccount);
    t.add(POST, u"/owner/bank-accounts/{id}/import"_s, books, importStatement);
    collection(u"/owner/credit-cards"_s, kCardSpec, false);
    collection(u"/owner/mobile-wallets"_s, kWalletSpec, false);
    t.add(GET, u"/owner/reconciliation"_s, books, reconciliation);
    t.add(POST, u"/owner/reconciliation/auto"_s, books, autoReconcile);
    t.add(GET, u"/owner/reconciliation/unreconciled"_s, books, unreconciled);
    t.add(POST, u"/owner/reconciliation/match"_s, books, match);
}

} // namespace nuvela::backend::ledgers
