#pragma once

// The daycare's suppliers without their screens: the payment methods and
// document types with their Hebrew labels, the editor's form as the body it
// saves, the lines of a supplier card, the order message, and the links a
// card and the order tab open (click-to-chat and map search, whose base
// addresses are settings of the build; tel: and mailto: built as URLs).

#include "models/supplier.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace nuvela::suppliers {

// (key, label) of the payment methods, in the order the drop-down offers them.
const QList<QPair<QString, QString>> &paymentMethods();
// Whether a method is paid monthly ("monthly_subscription", "monthly_payment").
bool isRecurring(const QString &method);
// "סכום מנוי חודשי (₪)" or "סכום תשלום חודשי (₪)".
QString recurringLabel(const QString &method);
// (key, label) of the document types, in the order the form offers them.
const QList<QPair<QString, QString>> &documentTypes();
// The day letters "א" … "ש" for Sunday (0) to Saturday (6).
const QStringList &dayLetters();

// What the details tab holds, as typed.
struct SupplierForm {
    std::optional<qint64> id; // present once a record is held
    std::optional<qint64> categoryId;
    QString businessName, firstName, lastName, mobile, officePhone, fax, email, website;
    QString street, house, city, notes;
    QString minOrder, recurringAmount, leadDays, etaWindow;
    QString paymentMethod = QStringLiteral("cash");
    std::optional<int> rating;
    bool isActive = true;
    bool isChainShared = false;
    QList<int> deliveryDays; // in the order they were chosen

    // The form filled from a record (250 reads "250.0").
    static SupplierForm from(const Supplier &supplier);
};

// The save body; none, with the reason, when the minimum order or the
// recurring amount is not a number.
struct Payload {
    std::optional<QJsonObject> body;
    QString error;
};
Payload savePayload(const SupplierForm &form);

// The tapped star's rating: the same star again clears it.
std::optional<int> ratingAfterTap(const std::optional<int> &rating, int star);
// The day set after a chip: added at the end, or removed.
QList<int> daysAfterToggle(QList<int> days, int day, bool on);

// A real number as the editor shows it: 250 → "250.0", 12.5 → "12.5".
QString realText(double value);
// A text read as a real number (trimmed); none when it is not one.
std::optional<double> readReal(const QString &text);

// ---- The list's cards ----

// "💳 מנוי חודשי: 450 ₪" for a recurring method with an amount; none otherwise.
std::optional<QString> recurringLine(const Supplier &supplier);
// 450 → "450", 450.5 → "450.50".
QString recurringAmountText(double amount);
// The phone as click-to-chat digits: blanks, "-", "(" and ")" gone, a "+"
// dropped, else a leading "0" read as 972.
QString chatPhone(const QString &phone);
// The click-to-chat address of a phone, with `text` when given.
QUrl chatUrl(const QString &phone, const std::optional<QString> &text = std::nullopt);
// The map search of an address: path /maps/search/, api=1, query=<address>.
QUrl mapSearchUrl(const QString &address);
QUrl telUrl(const QString &phone);
QUrl mailUrl(const QString &email);
// A web address from data, only when it is http or https with a host.
std::optional<QUrl> webUrl(const QString &text);

// ---- The editor's tabs ----

// The name, with " · ראשי" for a primary contact; "(ללא שם)" without one.
QString contactTitle(const SupplierContact &contact);
// Role, phone and e-mail, those there, joined by " · ".
QString contactSubtitle(const SupplierContact &contact);
// The type label, else the key.
QString documentTitle(const SupplierDocument &document);
// The file name and "פג: <date>" or "תפוגה: <date>", joined by " · ".
QString documentSubtitle(const SupplierDocument &document);
// Tinted: expiring within 30 days or expired.
bool documentTinted(const SupplierDocument &document);
// The class name, else "כיתה #<id>".
QString budgetTitle(const SupplierClassBudget &budget);
// "תקרה: 1500.0 ₪/חודש", or "תקרה: —" without an amount.
QString budgetSubtitle(const SupplierClassBudget &budget);
// A value of a reply as it was sent: a text, a number in its shortest form; else empty.
QString jsonText(const QJsonValue &value);
// yyyy-MM-dd.
QString dateText(const QDate &date);

// The order items of the field: one a line, trimmed, empty lines dropped.
QStringList orderItems(const QString &field);
// The template (or "שלום, נרצה להזמין:" when it is empty), two line
// breaks and a "• " line per item.
QString orderMessage(const QString &templateText, const QStringList &items);
// The year's total to the nearest whole number: `סה"כ מתחילת השנה: 100 ₪`.
QString yearTotalText(double total);

} // namespace nuvela::suppliers
