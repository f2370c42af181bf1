/*
 * Holds the stateless rules behind the supplier screens: fixed choice lists, the editor form's
 * round trip, display lines and outgoing links. A record becomes a form through
 * SupplierForm::from, is edited as text, and savePayload turns it into a JSON body or an error
 * text. realText and readReal are the two ends of that trip for amounts, while recurringAmountText
 * serves the card's shorter style. Optional fields are flattened to empty texts early, so the line
 * builders can drop empty parts in one place.
 */
#include "services/suppliers/supplier_rules.h"

#include "services/owner/emergency_actions.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::suppliers {

namespace {

QString supplierChatBase()
{
    return QStringLiteral(NUVELA_CHAT_BASE_URL);
}

QString supplierTrimmed(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

QString supplierJoin(const QStringList &parts, const QString &separator)
{
    // Empty parts are left out before joining, so a missing middle value leaves no doubled
    // separator and a missing end value no dangling one.
    QStringList kept;
    for (const QString &part : parts)
        if (!part.isEmpty())
            kept.append(part);
    return kept.join(separator);
}

} // namespace

const QList<QPair<QString, QString>> &paymentMethods()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid
    // for callers.
    static const QList<QPair<QString, QString>> methods{
        {u"cash"_s, u"מזומן"_s},
        {u"check"_s, u"צ׳ק"_s},
        {u"net30"_s, u"שוטף 30"_s},
        {u"net60"_s, u"שוטף 60"_s},
        {u"net90"_s, u"שוטף 90"_s},
        {u"monthly_subscription"_s, u"מנוי חודשי"_s},
        {u"monthly_payment"_s, u"תשלום חודשי"_s},
    };
    return methods;
}

bool isRecurring(const QString &method)
{
    return method == u"monthly_subscription"_s || method == u"monthly_payment"_s;
}

QString recurringLabel(const QString &method)
{
    // Any method other than the subscription gets the payment label, even a non-recurring one;
    // isRecurring is the test for whether a label applies.
    return method == u"monthly_subscription"_s ? u"סכום מנוי חודשי (₪)"_s : u"סכום תשלום חודשי (₪)"_s;
}

const QList<QPair<QString, QString>> &documentTypes()
{
    static const QList<QPair<QString, QString>> types{
        {u"book_keeping"_s, u"ניהול ספרים"_s},
        {u"vat_registration"_s, u"עוסק מורשה"_s},
        {u"tax_withholding"_s, u"אישור ניכוי מס במקור"_s},
        {u"business_license"_s, u"רישיון עסק"_s},
        {u"guarantee"_s, u"כתב ערבות"_s},
        {u"insurance"_s, u"אישור ביטוח"_s},
        {u"contract"_s, u"חוזה"_s},
        {u"quote"_s, u"הצעת מחיר"_s},
        {u"other"_s, u"אחר"_s},
    };
    return types;
}

const QStringList &dayLetters()
{
    static const QStringList letters{u"א"_s, u"ב"_s, u"ג"_s, u"ד"_s, u"ה"_s, u"ו"_s, u"ש"_s};
    return letters;
}

QString realText(double value)
{
    // The 1e15 bound keeps the cast to qint64 in range. Infinities, NaN and larger whole numbers
    // skip this branch and get the shortest form without the added ".0".
    if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value)) + u".0"_s;
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> readReal(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

SupplierForm SupplierForm::from(const Supplier &s)
{
    // Absent texts and numbers become empty fields, which savePayload later writes as empty texts
    // and nulls respectively. Amounts go through realText, whose output readReal can parse again.
    SupplierForm form;
    form.id = s.id;
    form.categoryId = s.categoryId;
    form.businessName = s.businessName.value_or(QString());
    form.firstName = s.firstName.value_or(QString());
    form.lastName = s.lastName.value_or(QString());
    form.mobile = s.mobile.value_or(QString());
    form.officePhone = s.officePhone.value_or(QString());
    form.fax = s.fax.value_or(QString());
    form.email = s.email.value_or(QString());
    form.website = s.website.value_or(QString());
    form.street = s.addressStreet.value_or(QString());
    form.house = s.addressHouse.value_or(QString());
    form.city = s.addressCity.value_or(QString());
    form.notes = s.notes.value_or(QString());
    form.minOrder = s.minOrderAmount ? realText(*s.minOrderAmount) : QString();
    form.recurringAmount = s.recurringAmount ? realText(*s.recurringAmount) : QString();
    form.leadDays = s.deliveryLeadDays ? QString::number(*s.deliveryLeadDays) : QString();
    form.etaWindow = s.deliveryEtaWindow.value_or(QString());
    form.paymentMethod = s.paymentMethod;
    form.rating = s.rating ? std::optional<int>(int(*s.rating)) : std::nullopt;
    form.isActive = s.isActive;
    form.isChainShared = s.isChainShared;
    form.deliveryDays = s.deliveryDays;
    return form;
}

Payload savePayload(const SupplierForm &form)
{
    const auto nullable = [](const std::optional<double> &value) {
        return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
    };
    // Returns whether the text is acceptable, not whether it holds a number: an empty field
    // succeeds and leaves `out` without a value, which is later sent as null. Only a non-empty
    // text that readReal refuses fails.
    const auto amount = [](const QString &text, std::optional<double> *out) {
        const QString plain = text.trimmed();
        if (plain.isEmpty())
            return true;
        *out = readReal(plain);
        return out->has_value();
    };
    std::optional<double> minOrder;
    if (!amount(form.minOrder, &minOrder))
        return {std::nullopt, u"הסכום \"%1\" אינו מספר"_s.arg(form.minOrder.trimmed())};
    std::optional<double> recurring;
    // The amount is parsed only for a recurring method. With "cash", a leftover text in this field
    // neither blocks the save nor reaches the body, and null is sent.
    if (isRecurring(form.paymentMethod) && !amount(form.recurringAmount, &recurring))
        return {std::nullopt, u"הסכום \"%1\" אינו מספר"_s.arg(form.recurringAmount.trimmed())};
    // Unlike the amounts, lead days never stop the save: "3" is sent as 3, while an empty text or
    // "3.5" fails to parse as a whole number and is sent as null.
    bool leadOk = false;
    const qint64 lead = form.leadDays.trimmed().toLongLong(&leadOk);

    QJsonObject body;
    // The key is left out entirely when no record is held, whereas the other optional values below
    // are sent as explicit nulls.
    if (form.id)
        body.insert(u"id"_s, *form.id);
    body.insert(u"category_id"_s, form.categoryId ? QJsonValue(*form.categoryId) : QJsonValue(QJsonValue::Null));
    // The pointers refer to fields of `form`, which outlives this list, so no text is copied
    // before trimming. An emptied field is sent as an empty text, not null.
    const QList<QPair<QString, const QString *>> texts{
        {u"business_name"_s, &form.businessName},
        {u"first_name"_s, &form.firstName},
        {u"last_name"_s, &form.lastName},
        {u"mobile"_s, &form.mobile},
        {u"office_phone"_s, &form.officePhone},
        {u"fax"_s, &form.fax},
        {u"email"_s, &form.email},
        {u"website"_s, &form.website},
        {u"address_street"_s, &form.street},
        {u"address_house"_s, &form.house},
        {u"address_city"_s, &form.city},
        {u"notes"_s, &form.notes},
    };
    for (const auto &[key, text] : texts)
        body.insert(key, text->trimmed());
    body.insert(u"min_order_amount"_s, nullable(minOrder));
    body.insert(u"recurring_amount"_s, nullable(recurring));
    body.insert(u"delivery_lead_days"_s, leadOk ? QJsonValue(lead) : QJsonValue(QJsonValue::Null));
    body.insert(u"delivery_eta_window"_s, form.etaWindow.trimmed());
    body.insert(u"payment_method"_s, form.paymentMethod);
    body.insert(u"rating"_s, form.rating ? QJsonValue(*form.rating) : QJsonValue(QJsonValue::Null));
    body.insert(u"is_active"_s, form.isActive);
    body.insert(u"is_chain_shared"_s, form.isChainShared);
    QJsonArray days;
    for (int day : form.deliveryDays)
        days.append(day);
    body.insert(u"delivery_days"_s, days);
    return {body, QString()};
}

std::optional<int> ratingAfterTap(const std::optional<int> &rating, int star)
{
    // With a rating of 4, tapping star 4 returns none, while tapping star 2 returns 2.
    if (rating && *rating == star)
        return std::nullopt;
    return star;
}

QList<int> daysAfterToggle(QList<int> days, int day, bool on)
{
    if (on) {
        // Switching on a day that is already chosen changes nothing, so no day is added twice and
        // the earlier order is kept.
        if (!days.contains(day))
            days.append(day);
    } else {
        days.removeAll(day);
    }
    return days;
}

QString recurringAmountText(double amount)
{
    // Whole amounts lose their decimals, and the bound keeps the qint64 cast in range; everything
    // else is written with exactly two decimals.
    if (amount == std::floor(amount) && std::abs(amount) < 1e15)
        return QString::number(qint64(amount));
    return QString::number(amount, 'f', 2);
}

std::optional<QString> recurringLine(const Supplier &supplier)
{
    if (!supplier.recurringAmount || !isRecurring(supplier.paymentMethod))
        return std::nullopt;
    const QString kind = supplier.paymentMethod == u"monthly_subscription"_s ? u"מנוי"_s : u"תשלום"_s;
    return u"💳 "_s + kind + u" חודשי: "_s + recurringAmountText(*supplier.recurringAmount) + u" ₪"_s;
}

QString chatPhone(const QString &phone)
{
    if (phone.isEmpty())
        return QString();
    // The noise goes first, so the prefix tests see the first real character: "(050) 123-4567"
    // becomes "0501234567" and then "972501234567". A leading "+" means the country code is
    // already there, so "+972 50-1234567" gives the same digits.
    static const QRegularExpression noise(u"[\\s\\-()]"_s);
    QString digits = phone;
    digits.remove(noise);
    if (digits.startsWith(u'+'))
        return digits.mid(1);
    if (digits.startsWith(u'0'))
        return u"972"_s + digits.mid(1);
    return digits;
}

QUrl chatUrl(const QString &phone, const std::optional<QString> &text)
{
    QUrl url(supplierChatBase());
    QString path = url.path();
    // Trailing slashes are cut from the base path so that the slash added below is the only one,
    // whether or not the build setting ends with one.
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + u'/' + chatPhone(phone));
    // Encoding the text first keeps characters such as "&", "#" and line breaks inside the one
    // `text` parameter; strict mode then takes the query as already encoded.
    if (text)
        url.setQuery(u"text="_s + QString::fromLatin1(QUrl::toPercentEncoding(*text)), QUrl::StrictMode);
    return url;
}

QUrl mapSearchUrl(const QString &address)
{
    QUrl url(emergency::mapBaseUrl());
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + u"/maps/search/"_s);
    // The address is encoded on its own before being appended, so an "&" or "=" in it cannot start
    // another parameter.
    url.setQuery(u"api=1&query="_s + QString::fromLatin1(QUrl::toPercentEncoding(address)), QUrl::StrictMode);
    return url;
}

QUrl telUrl(const QString &phone)
{
    QUrl url;
    // Scheme and path are set separately, without a host, so the phone text is never parsed as
    // part of a URL; mailUrl does the same.
    url.setScheme(u"tel"_s);
    url.setPath(phone);
    return url;
}

QUrl mailUrl(const QString &email)
{
    QUrl url;
    url.setScheme(u"mailto"_s);
    url.setPath(email);
    return url;
}

std::optional<QUrl> webUrl(const QString &text)
{
    // fromUserInput supplies http for a bare host name, so a site typed without a scheme still
    // passes. The checks below then refuse other schemes and anything without a host.
    const QUrl url = QUrl::fromUserInput(text.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http"_s && scheme != u"https"_s))
        return std::nullopt;
    return url;
}

QString contactTitle(const SupplierContact &contact)
{
    const QString name =
        supplierJoin({supplierTrimmed(contact.firstName), supplierTrimmed(contact.lastName)}, u" "_s).trimmed();
    // Tested before the primary mark is added, so a nameless primary contact shows only the
    // placeholder.
    if (name.isEmpty())
        return u"(ללא שם)"_s;
    return contact.isPrimary ? name + u" · ראשי"_s : name;
}

QString contactSubtitle(const SupplierContact &contact)
{
    return supplierJoin(
        {contact.role.value_or(QString()), contact.phone.value_or(QString()), contact.email.value_or(QString())},
        u" · "_s);
}

QString documentTitle(const SupplierDocument &document)
{
    return document.docTypeLabel.isEmpty() ? document.docType : document.docTypeLabel;
}

QString jsonText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Only texts and numbers are rendered: 5 reads "5" and 12.5 reads "12.5", while booleans,
    // nulls, arrays and objects give an empty text.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return QString();
}

QString dateText(const QDate &date)
{
    // Padding each part keeps the width fixed: 5 March 2026 gives "2026-03-05".
    return QString::number(date.year()).rightJustified(4, u'0') + u'-'
        + QString::number(date.month()).rightJustified(2, u'0') + u'-'
        + QString::number(date.day()).rightJustified(2, u'0');
}

QString documentSubtitle(const SupplierDocument &document)
{
    QString expiry;
    // Without an expiry date this part stays empty and supplierJoin drops it, leaving the file
    // name alone or an empty line.
    if (document.expiresOn)
        expiry = (document.isExpired() ? u"פג: "_s : u"תפוגה: "_s) + dateText(document.expiresOn->date());
    return supplierJoin({document.fileName.value_or(QString()), expiry}, u" · "_s);
}

bool documentTinted(const SupplierDocument &document)
{
    return document.isExpiringSoon() || document.isExpired();
}

QString budgetTitle(const SupplierClassBudget &budget)
{
    // An empty class name is treated like an absent one, so the row falls back to the id.
    if (budget.className && !budget.className->isEmpty())
        return *budget.className;
    return u"כיתה #"_s + QString::number(budget.classId);
}

QString budgetSubtitle(const SupplierClassBudget &budget)
{
    return u"תקרה: "_s + (budget.monthlyBudget ? realText(*budget.monthlyBudget) + u" ₪/חודש"_s : u"—"_s);
}

QStringList orderItems(const QString &field)
{
    QStringList items;
    for (const QString &line : field.split(u'\n')) {
        // Trimming also removes the carriage return of a pasted "\r\n" line, and a line of blanks
        // ends up empty and is skipped.
        const QString item = line.trimmed();
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

QString orderMessage(const QString &templateText, const QStringList &items)
{
    QStringList bullets;
    for (const QString &item : items)
        bullets.append(u"• "_s + item);
    const QString greeting = templateText.isEmpty() ? u"שלום, נרצה להזמין:"_s : templateText;
    // The bullets are joined, not terminated, so there is no line break after the last one; with
    // no items the text ends after the two breaks.
    return greeting + u"\n\n"_s + bullets.join(u'\n');
}

QString yearTotalText(double total)
{
    // llround rounds halves away from zero, so 99.5 shows as 100.
    return u"סה\"כ מתחילת השנה: "_s + QString::number(qint64(std::llround(total))) + u" ₪"_s;
}

} // namespace nuvela::suppliers
