/*
 * Checks and converts the values of an expense form: amounts, the VAT part, payment sources, times
 * and recognised receipt data. The functions keep no form state between calls, and the checks can
 * be used on their own. walletMatches builds on usesWallet, while applyRecognised sends each key
 * through the helper for its kind of value and writes only to the fields it is given.
 */
#include "services/expenses/expense_form_rules.h"

#include <QJsonValue>
#include <QLocale>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::expense_form {

QString cutAmountInput(const QString &typed)
{
    // Anchored at the start only, so the rest is cut off: "1.2.3" gives "1.2". A digit must come
    // first, so ".5" gives an empty text.
    static const QRegularExpression leading(u"^\\d+\\.?\\d{0,2}"_s);
    const QRegularExpressionMatch match = leading.match(typed);
    return match.hasMatch() ? match.captured(0) : QString();
}

std::optional<QString> amountError(const QString &text)
{
    if (text.isEmpty())
        return u"נא להזין סכום"_s;
    bool ok = false;
    const double amount = text.toDouble(&ok);
    // The negated comparison also refuses NaN, which `amount <= 0.0` would let through.
    if (!ok || !(amount > 0.0))
        return u"סכום לא תקין"_s;
    return std::nullopt;
}

QString amountText(double amount)
{
    QString text = QString::number(amount, 'g', QLocale::FloatingPointShortest);
    // A text in exponent form stays as it is, since ".0" after an exponent would not read as a
    // number.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_s;
    return text;
}

VatSplit vatSplit(double amount, bool hasVat)
{
    if (!hasVat)
        return {};
    // An amount of 117 holds 17 of VAT and leaves 100. Taking the rest by subtraction keeps the
    // two parts adding up to the amount.
    const double vat = 0.17 * amount / 1.17;
    return {vat, amount - vat};
}

bool isCreditDocument(DocumentType type)
{
    return type == DocumentType::creditNote || type == DocumentType::cancellation || type == DocumentType::refund;
}

bool usesWallet(PaymentSource source)
{
    switch (source) {
    case PaymentSource::bit:
    case PaymentSource::paybox:
    case PaymentSource::googlePay:
    case PaymentSource::applePay:
    case PaymentSource::pepper:
        return true;
    case PaymentSource::cash:
    case PaymentSource::creditCard:
    case PaymentSource::bankTransfer:
        break;
    }
    return false;
}

bool walletMatches(const Wallet &wallet, PaymentSource source)
{
    // The wallet type and the source are different enums, so they are compared by wire name.
    // Sources without a wallet are ruled out first.
    return usesWallet(source) && wireName(wallet.walletType) == wireName(source);
}

QString timeText(QTime time)
{
    return time.toString(u"HH:mm"_s);
}

std::optional<QTime> timeFromText(const QString &text)
{
    // The first format that fits the whole text wins; the last one is there for hours of one
    // digit, such as "8:40".
    for (const QString &format : {u"HH:mm"_s, u"HH:mm:ss"_s, u"H:mm"_s}) {
        const QTime time = QTime::fromString(text.trimmed(), format);
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

namespace {

bool hasValue(const QJsonObject &ocr, const QString &key)
{
    const QJsonValue value = ocr.value(key);
    // A null counts like a missing key, so the field keeps what it had.
    return !value.isUndefined() && !value.isNull();
}

// A recognised value as text: texts as they are, numbers in their shortest form.
QString recognisedText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    // A list or an object ends here, and its field is then overwritten with an empty text.
    return QString();
}

QDateTime recognisedDate(const QJsonValue &value, const QDateTime &now)
{
    const QString text = value.isString() ? value.toString().trimmed() : QString();
    if (text.isEmpty())
        return now;
    QDateTime read = QDateTime::fromString(text, Qt::ISODate);
    if (!read.isValid())
        read = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
    if (read.isValid())
        return read;
    // A day without a time becomes midnight, local time.
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (day.isValid())
        return QDateTime(day, QTime(0, 0));
    return now;
}

} // namespace

void applyRecognised(ReceiptFields &fields, const QJsonObject &ocr, const QDateTime &now)
{
    if (hasValue(ocr, u"amount"_s))
        fields.amount = recognisedText(ocr.value(u"amount"_s));
    if (hasValue(ocr, u"vendor_name"_s))
        fields.vendorName = recognisedText(ocr.value(u"vendor_name"_s));
    if (hasValue(ocr, u"vendor_id"_s))
        fields.vendorId = recognisedText(ocr.value(u"vendor_id"_s));
    if (hasValue(ocr, u"document_number"_s))
        fields.documentNumber = recognisedText(ocr.value(u"document_number"_s));
    // A missing or null date leaves the field alone, but a present one that is empty or unreadable
    // sets it to `now`.
    if (hasValue(ocr, u"date"_s))
        fields.date = recognisedDate(ocr.value(u"date"_s), now);
    if (hasValue(ocr, u"has_vat"_s)) {
        const QJsonValue vat = ocr.value(u"has_vat"_s);
        // The text "true" or the number 1 switches VAT off, although the field starts as on.
        fields.hasVat = vat.isBool() && vat.toBool();
    }
    if (hasValue(ocr, u"document_type"_s))
        fields.documentType = documentTypeFromJson(ocr.value(u"document_type"_s));
}

} // namespace nuvela::expense_form
