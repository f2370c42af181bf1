/*
 * Sells SMS and WhatsApp message packages to a daycare and adds up the credit left. Each purchase
 * is one document in `message_packages`, and its `status` drives the rest: a card purchase starts
 * as pending_payment and turns active when its page is submitted, a bank purchase starts as
 * pending_transfer and moves to proof_uploaded once a confirmation arrives. Both are stored with
 * `remaining` at 0, and the balance counts just the active ones. The app's calls find packages
 * through the caller's daycare, while the two page handlers have no caller and rely on the id and
 * key in the address.
 */
#include "areas/membership/package_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/files/address_keys.h"
#include "core/handler_support.h"
#include "core/store/store.h"

#include <QDate>
#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::packages {

namespace {

const QString kPackages = u"message_packages"_s;
const QString kPackageBankAccounts = u"package_bank_accounts"_s;
constexpr qint64 kPackagePageSeconds = 3600;
// Applies to the file's own bytes, and a file of exactly 5,242,880 still passes. The Base64 text
// stored from it is about a third longer.
constexpr qsizetype kMaxProofBytes = 5 * 1024 * 1024;

// The price in agorot of a package, none when it is not sold.
std::optional<qint64> packagePrice(const QString &channel, qint64 quantity)
{
    // Turns away every other size, including the 0 that orderOf passes for an unusable quantity.
    if (quantity != 2500 && quantity != 5000 && quantity != 7500 && quantity != 10000)
        return std::nullopt;
    // Whole agorot per message, so no rounding arises: 2500 SMS cost 10000 agorot (100 shekels)
    // and 2500 WhatsApp messages 30000 (300 shekels).
    if (channel == u"sms"_s)
        return quantity * 4;
    if (channel == u"whatsapp"_s)
        return quantity * 12;
    return std::nullopt;
}

// An order as orderOf returns it: the channel and quantity are on the price list, and `agorot` was
// worked out here, not read from the body.
struct PackageOrder {
    QString channel;
    qint64 quantity = 0;
    qint64 agorot = 0;
};

// Both buying handlers call this before they store anything, so a refused order leaves no package
// behind.
PackageOrder orderOf(RouteRequest &request)
{
    const QJsonObject body = request.bodyObject();
    PackageOrder order;
    order.channel = body.value(u"channel"_s).toString();
    const QJsonValue quantity = body.value(u"quantity"_s);
    // toInteger gives 0 for a number with a fraction, so 2500.5 differs from it and the quantity
    // becomes 0, as it does for the text "2500". The price list then refuses the order.
    order.quantity =
        quantity.isDouble() && quantity.toDouble() == double(quantity.toInteger()) ? quantity.toInteger() : 0;
    const std::optional<qint64> price = packagePrice(order.channel, order.quantity);
    if (!price)
        throw ApiError(400, u"rest_invalid_param"_s, u"חבילה לא קיימת."_s,
                       {{u"params"_s, QJsonArray{u"channel"_s, u"quantity"_s}}});
    order.agorot = *price;
    return order;
}

// The gate of both page handlers. An unknown id, a wrong key and an expired page all get the same
// 404, so the answer does not tell which it was. A bank package has no `pay_expires_at`, which
// reads as 0 and therefore as expired.
QJsonObject livePackagePage(Backend &backend, const RouteRequest &request)
{
    const std::optional<QJsonObject> package = backend.store().document(kPackages, request.idParam());
    if (!package || !address_keys::matches(*package, request.params.value(u"key"_s))
        || package->value(u"pay_expires_at"_s).toInteger() < backend.now())
        throw ApiError(404, u"not_found"_s, u"דף התשלום לא נמצא או שפג תוקפו."_s);
    return *package;
}

RouteReply packageHtml(int status, const QString &body)
{
    // %1 is the one place marker here: the percent sign in `width:100%;` has no digit after it, so
    // arg leaves it alone.
    const QString html = u"<!DOCTYPE html><html lang=\"he\" dir=\"rtl\"><head><meta charset=\"utf-8\">"
                         u"<title>חבילת הודעות</title><style>body{font-family:sans-serif;background:#f4f6f8;"
                         u"padding:32px}.card{max-width:420px;margin:auto;background:#fff;border-radius:14px;"
                         u"padding:24px}button{width:100%;padding:14px;font-size:18px;border:0;border-radius:10px;"
                         u"background:#2d5b3f;color:#fff}</style></head><body><div class=\"card\">%1</div></body>"
                         u"</html>"_s.arg(body);
    RouteReply reply = RouteReply::file(html.toUtf8(), "text/html; charset=UTF-8");
    reply.status = status;
    return reply;
}

QString channelName(const QString &channel)
{
    return channel == u"whatsapp"_s ? u"WhatsApp"_s : u"SMS"_s;
}

// The kind of a proof by its content: "pdf", "jpg", "png" or empty.
QString proofKind(const QByteArray &data)
{
    // Other kinds become empty too, which leaves uploadProof a single test for refusing a file.
    const QString kind = imageOrPdfKind(data);
    return kind == u"pdf"_s || kind == u"jpg"_s || kind == u"png"_s ? kind : QString();
}

} // namespace

RouteReply balance(RouteRequest &request, Backend &backend)
{
    QJsonObject out{{u"success"_s, true}};
    // Year-first dates of fixed width sort as text in calendar order, so the comparisons below
    // need no parsing.
    const QString today = backend.today().toString(u"yyyy-MM-dd"_s);
    for (const QString &channel : {u"sms"_s, u"whatsapp"_s}) {
        qint64 remaining = 0;
        qint64 total = 0;
        QString earliest;
        for (const QJsonObject &package : backend.store().documents(kPackages, request.who().daycareId)) {
            if (package.value(u"channel"_s).toString() != channel || package.value(u"status"_s) != u"active"_s)
                continue;
            const QString expires = package.value(u"expires_on"_s).toString();
            // The expiry date itself still counts, and a package without one does not lapse.
            if (!expires.isEmpty() && expires < today)
                continue;
            // Both sums cover the same live packages, so the total drops when a package expires.
            // With 400 left of 2500 and 5000 left of 5000, the entry reads 5400 of 7500.
            remaining += package.value(u"remaining"_s).toInteger();
            total += package.value(u"quantity"_s).toInteger();
            if (!expires.isEmpty() && (earliest.isEmpty() || expires < earliest))
                earliest = expires;
        }
        // A channel with no live package still gets its entry, with zeros and no
        // `earliest_expiry`.
        QJsonObject entry{{u"remaining"_s, remaining}, {u"total_purchased"_s, total}};
        if (!earliest.isEmpty())
            entry.insert(u"earliest_expiry"_s, earliest);
        out.insert(channel, entry);
    }
    return RouteReply::ok(out);
}

RouteReply buyByCard(RouteRequest &request, Backend &backend)
{
    const PackageOrder order = orderOf(request);
    // The key itself goes out only in the page's address below; the package keeps what hashOf
    // makes of it, which livePackagePage checks later.
    const QString key = address_keys::newKey();
    const qint64 id = backend.store().insert(kPackages, request.who().daycareId,
                                             {{u"channel"_s, order.channel},
                                              {u"quantity"_s, order.quantity},
                                              {u"remaining"_s, 0},
                                              {u"amount_agorot"_s, order.agorot},
                                              {u"method"_s, u"card"_s},
                                              {u"status"_s, u"pending_payment"_s},
                                              {u"key_hash"_s, address_keys::hashOf(key)},
                                              {u"pay_expires_at"_s, backend.now() + kPackagePageSeconds},
                                              {u"created_at"_s, Backend::formatTime(backend.now())}});
    return RouteReply::ok(
        {{u"success"_s, true},
         {u"package_id"_s, id},
         {u"payment_page_url"_s, QString(backend.apiBase() + u"/package-pay/%1/%2"_s.arg(id).arg(key))}});
}

RouteReply buyByBank(RouteRequest &request, Backend &backend)
{
    const PackageOrder order = orderOf(request);
    // Without `key_hash` and `pay_expires_at` this package cannot be paid on the card page;
    // uploadProof accepts it by its `method`.
    const qint64 id = backend.store().insert(kPackages, request.who().daycareId,
                                             {{u"channel"_s, order.channel},
                                              {u"quantity"_s, order.quantity},
                                              {u"remaining"_s, 0},
                                              {u"amount_agorot"_s, order.agorot},
                                              {u"method"_s, u"bank"_s},
                                              {u"status"_s, u"pending_transfer"_s},
                                              {u"created_at"_s, Backend::formatTime(backend.now())}});
    QJsonObject bank;
    // The first account is the one shown, with just the fields it has. With no account stored,
    // `bank_info` is an empty object and the purchase still stands.
    const QList<QJsonObject> accounts = backend.store().documents(kPackageBankAccounts);
    if (!accounts.isEmpty())
        for (const QString &key : {u"bank_name"_s, u"bank_number"_s, u"branch"_s, u"account"_s, u"account_name"_s})
            if (accounts.first().contains(key))
                bank.insert(key, accounts.first().value(key));
    // The division loses nothing, because every listed price is a whole number of shekels. The
    // amount is sent as text.
    return RouteReply::ok({{u"success"_s, true},
                           {u"package_id"_s, id},
                           {u"bank_info"_s, bank},
                           {u"amount_ils"_s, QString::number(order.agorot / 100)}});
}

RouteReply uploadProof(RouteRequest &request, Backend &backend)
{
    // Naming the daycare in the lookup makes another daycare's package read as not found.
    std::optional<QJsonObject> package =
        backend.store().document(kPackages, request.idParam(), request.who().daycareId);
    if (!package || package->value(u"method"_s) != u"bank"_s)
        throw ApiError(404, u"not_found"_s, u"החבילה לא נמצאה."_s);
    // Any other status passes, so a second upload before activation replaces the first
    // confirmation.
    if (package->value(u"status"_s) == u"active"_s)
        throw ApiError(409, u"already_active"_s, u"החבילה כבר פעילה."_s);
    const std::optional<FormFile> file = formFile(request, "file");
    if (!file || file->data.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"לא צורף קובץ."_s,
                       {{u"params"_s, QJsonArray{u"file"_s}}});
    if (file->data.size() > kMaxProofBytes)
        throw ApiError(413, u"file_too_large"_s, u"הקובץ גדול מ-5MB"_s);
    // The content decides the kind, whatever the file was called, and gives the stored name its
    // ending: a PDF for package 12 becomes proof-12.pdf.
    const QString kind = proofKind(file->data);
    if (kind.isEmpty())
        throw ApiError(400, u"invalid_file_type"_s, u"ניתן להעלות PDF, JPG או PNG בלבד."_s);
    package->insert(u"proof_name"_s, u"proof-%1.%2"_s.arg(package->value(u"id"_s).toInteger()).arg(kind));
    package->insert(u"proof_data"_s, QString::fromLatin1(file->data.toBase64()));
    package->insert(u"status"_s, u"proof_uploaded"_s);
    package->insert(u"proof_uploaded_at"_s, Backend::formatTime(backend.now()));
    // The inserts above changed a local copy; this one write stores the proof and its status
    // together.
    backend.store().update(kPackages, package->value(u"id"_s).toInteger(), *package);
    return RouteReply::ok({{u"success"_s, true}, {u"status"_s, u"proof_uploaded"_s}});
}

RouteReply payPage(RouteRequest &request, Backend &backend)
{
    const QJsonObject package = livePackagePage(backend, request);
    // Reached only within the page's hour: after that livePackagePage answers 404 for a paid
    // package as well.
    if (package.value(u"status"_s) == u"active"_s)
        return packageHtml(409, u"<h1>החבילה כבר שולמה</h1><p>הקרדיט כבר נוסף.</p>"_s);
    // Each arg fills the lowest marker left, so the order must stay channel, quantity, price in
    // shekels.
    return packageHtml(200,
                       u"<h1>חבילת %1 · %2 הודעות</h1><p style=\"font-size:28px;font-weight:700\">₪%3</p>"
                       u"<form method=\"post\"><button id=\"pay\" type=\"submit\">שלם עכשיו</button></form>"
                       u"<p style=\"color:#667\">דף תשלום מקומי להדגמה: לא נגבה כסף.</p>"_s
                           .arg(channelName(package.value(u"channel"_s).toString()))
                           .arg(package.value(u"quantity"_s).toInteger())
                           .arg(package.value(u"amount_agorot"_s).toInteger() / 100));
}

RouteReply payPageSubmit(RouteRequest &request, Backend &backend)
{
    QJsonObject package = livePackagePage(backend, request);
    // Checked again on submission, since the page may be open twice: a second payment would reset
    // `remaining` to the full quantity and restart the year.
    if (package.value(u"status"_s) == u"active"_s)
        return packageHtml(409, u"<h1>החבילה כבר שולמה</h1><p>הקרדיט כבר נוסף.</p>"_s);
    package.insert(u"status"_s, u"active"_s);
    package.insert(u"remaining"_s, package.value(u"quantity"_s).toInteger());
    package.insert(u"expires_on"_s, backend.today().addYears(1).toString(u"yyyy-MM-dd"_s));
    package.insert(u"paid_at"_s, Backend::formatTime(backend.now()));
    // Status, credit and expiry are stored in one write, so balance does not meet an active
    // package without its credit. The year runs from payment, not from the order.
    backend.store().update(kPackages, package.value(u"id"_s).toInteger(), package);
    return packageHtml(200, u"<h1>התשלום התקבל</h1><p>החבילה הופעלה. אפשר לחזור לאפליקציה ולרענן.</p>"_s);
}

} // namespace nuvela::backend::packages
