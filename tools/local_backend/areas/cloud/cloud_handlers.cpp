/*
 * Connects cloud storage and Gmail for a daycare and keeps the pending links and finished
 * connections in four store collections. Starting a connection stores a short-lived link and
 * returns the address of its consent page; approving there creates the connection from what the
 * link holds. For cloud storage, the code shown after approval can then be brought to callback,
 * which returns the connection already made. A cloud connection belongs to a scope, either the
 * daycare or one user in it; a scope links a provider once and marks one connection as primary.
 * Gmail is linked per daycare.
 */
#include "areas/cloud/cloud_handlers.h"

#include "core/api_error.h"
#include "core/auth/session_tokens.h"
#include "core/backend.h"
#include "core/files/address_keys.h"
#include "core/handler_support.h"
#include "core/store/store.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::cloud {

namespace {

const QString kConnections = u"cloud_connections"_s;
// Connections that were started but not finished: newLinkAddress adds them, and callback, or the
// clean-up of expired links, removes them.
const QString kLinks = u"cloud_links"_s;
// At most one document per daycare is written here, since linkGmail updates the one it finds.
const QString kGmail = u"gmail_accounts"_s;
const QString kGmailLinks = u"gmail_links"_s;

// A consent page lasts a quarter of an hour; five wrong codes void it.
constexpr qint64 kLinkSeconds = 15 * 60;
// The fifth wrong code removes the link; the first four are only counted.
constexpr int kMaxCodeTries = 5;
// The longest code or state accepted, in UTF-16 units as QString counts them.
constexpr qsizetype kMaxCodeLength = 512;

// A provider that can be linked: key is what requests and documents carry, name is for the consent
// page, and freeBytes becomes the storage_limit of a new connection.
struct ProviderInfo {
    QString key;
    QString name;
    qint64 freeBytes;
};

const QList<ProviderInfo> &providers()
{
    // The LL suffix makes the products 64-bit. Even the smallest, 2 * 1024 * 1024 * 1024 =
    // 2147483648, is one more than a 32-bit int can hold.
    static const QList<ProviderInfo> list{
        {u"google_drive"_s, u"Google Drive"_s, 15LL * 1024 * 1024 * 1024},
        {u"dropbox"_s, u"Dropbox"_s, 2LL * 1024 * 1024 * 1024},
        {u"onedrive"_s, u"OneDrive"_s, 5LL * 1024 * 1024 * 1024},
    };
    return list;
}

// Null for an unknown key, so callers test the result. The pointer leads into the static list and
// stays valid after the call.
const ProviderInfo *providerOf(const QString &key)
{
    for (const ProviderInfo &info : providers())
        if (info.key == key)
            return &info;
    return nullptr;
}

// Compares two secrets without stopping at the first difference, so the time taken does not tell
// how many leading characters were right. Empty text matches nothing, not even other empty text,
// so a document without a code or state cannot be matched by a blank one.
bool sameKey(const QString &a, const QString &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return false;
    char16_t diff = 0;
    // A differing bit stays set in diff, whatever the later characters are.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= a.at(i).unicode() ^ b.at(i).unicode();
    return diff == 0;
}

// Whose connections a caller sees: the daycare's for the owner and an acting
// administrator, else the caller's own.
struct Scope {
    QString kind; // "daycare", "employee", "parent"
    qint64 userId = 0;
    qint64 daycareId = 0;
};

// An owner of daycare 7 gets {daycare, 0, 7}, and an employee with user id 12 there gets their own
// kind with 12 and 7. The zero user id lets the owner and an acting administrator share the same
// connections.
Scope scopeOf(const Caller &who)
{
    if (who.type == UserType::Owner || who.type == UserType::SupportAdmin)
        return {u"daycare"_s, 0, who.daycareId};
    return {userTypeText(who.type), who.userId, who.daycareId};
}

// The scope written in a connection or a link. A document with no scope counts as the daycare's,
// and its scope_user_id is then ignored, so the result equals what scopeOf gives the owner.
Scope scopeOfDoc(const QJsonObject &doc)
{
    const QString kind = doc.value(u"scope"_s).toString();
    if (kind.isEmpty() || kind == u"daycare"_s)
        return {u"daycare"_s, 0, doc.value(u"daycare_id"_s).toInteger()};
    return {kind, doc.value(u"scope_user_id"_s).toInteger(), doc.value(u"daycare_id"_s).toInteger()};
}

// All three parts must agree: the daycare alone would let staff and parents reach each other's
// connections.
bool inScope(const QJsonObject &doc, const Scope &scope)
{
    const Scope of = scopeOfDoc(doc);
    return of.kind == scope.kind && of.userId == scope.userId && of.daycareId == scope.daycareId;
}

// The connections of one scope, lowest id first. disconnect relies on this order when it picks the
// next primary.
QList<QJsonObject> scopeConnections(Backend &backend, const Scope &scope)
{
    QList<QJsonObject> out;
    for (const QJsonObject &doc : backend.store().documents(kConnections, scope.daycareId))
        if (inScope(doc, scope))
            out.append(doc);
    std::sort(out.begin(), out.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"id"_s).toInteger() < b.value(u"id"_s).toInteger();
    });
    return out;
}

// A connection as callers see it: nothing of who holds it or its tokens.
QJsonObject shown(const QJsonObject &doc)
{
    // A list of what may leave the backend: a field added to the documents stays hidden until it
    // is named here. Fields the document lacks are left out, not sent as null.
    static const QStringList kShown{u"id"_s,
                                    u"provider"_s,
                                    u"account_email"_s,
                                    u"account_name"_s,
                                    u"storage_used"_s,
                                    u"storage_limit"_s,
                                    u"is_primary"_s,
                                    u"is_token_valid"_s,
                                    u"root_folder_id"_s,
                                    u"gdpr_consent_at"_s,
                                    u"created_at"_s};
    QJsonObject out;
    for (const QString &key : kShown)
        if (doc.contains(key))
            out.insert(key, doc.value(key));
    return out;
}

// The connection named by the path's id, if it is in the caller's scope. One that exists in
// another scope gets the same 404 as one that does not exist, so the answer does not reveal it.
QJsonObject scopeConnection(Backend &backend, const RouteRequest &request)
{
    const Scope scope = scopeOf(request.who());
    const std::optional<QJsonObject> doc = backend.store().document(kConnections, request.idParam(), scope.daycareId);
    if (!doc || !inScope(*doc, scope))
        throw ApiError(404, u"not_found"_s, u"החיבור לא נמצא."_s);
    return *doc;
}

// The backend's clock as text, in the machine's local time zone.
QString nowText(Backend &backend)
{
    return QDateTime::fromSecsSinceEpoch(backend.now()).toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// The address the page names as the linked account.
QString accountEmailOf(Backend &backend, const QJsonObject &link)
{
    // connect stores the caller's own address in the link; when that is empty, the daycare's
    // address is shown instead.
    QString email = link.value(u"account_email"_s).toString();
    if (email.isEmpty())
        email = daycareOf(backend, link.value(u"daycare_id"_s).toInteger()).value(u"email"_s).toString();
    return email;
}

// Links the provider of a consented link in its scope (once).
QJsonObject linkProvider(Backend &backend, const QJsonObject &link)
{
    const Scope scope = scopeOfDoc(link);
    const QString provider = link.value(u"provider"_s).toString();
    // Approval and callback both come through here for the same link, so a provider already linked
    // is returned unchanged and no second connection is made.
    const QList<QJsonObject> existing = scopeConnections(backend, scope);
    for (const QJsonObject &doc : existing)
        if (doc.value(u"provider"_s).toString() == provider)
            return doc;
    const ProviderInfo *info = providerOf(provider);
    // The first connection of a scope becomes primary, and later ones start at 0, so linking a
    // second provider leaves the primary where it was.
    QJsonObject doc{{u"provider"_s, provider},
                    {u"account_email"_s, accountEmailOf(backend, link)},
                    {u"account_name"_s, link.value(u"account_name"_s).toString()},
                    {u"storage_used"_s, qint64(0)},
                    {u"storage_limit"_s, info ? info->freeBytes : 0},
                    {u"is_primary"_s, existing.isEmpty() ? 1 : 0},
                    {u"is_token_valid"_s, 1},
                    {u"root_folder_id"_s, QString(u"nuvela-"_s + randomToken(4))},
                    {u"gdpr_consent_at"_s, nowText(backend)},
                    {u"created_at"_s, nowText(backend)},
                    {u"scope"_s, scope.kind},
                    {u"scope_user_id"_s, scope.userId}};
    // The id exists only after the insert, so it is added to the returned copy, where shown()
    // looks for it.
    const qint64 id = backend.store().insert(kConnections, scope.daycareId, doc);
    doc.insert(u"id"_s, id);
    return doc;
}

// Wraps a body in the shared page layout. The title is escaped here but the body goes in as it is,
// since it holds markup, so callers must escape the values they put into it.
RouteReply htmlPage(int status, const QString &title, const QString &body)
{
    // Both values go through one arg call, which fills the places in a single pass: a "%1" inside
    // the body text is not filled again.
    const QString html =
        u"<!DOCTYPE html><html lang=\"he\" dir=\"rtl\"><head><meta charset=\"utf-8\">"
        u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>%1</title>"
        u"<style>body{font-family:sans-serif;background:#f4f6f8;margin:0;padding:32px}"
        u".card{max-width:460px;margin:auto;background:#fff;border-radius:14px;padding:24px;"
        u"box-shadow:0 2px 8px rgba(0,0,0,.1)}h1{font-size:22px}"
        u".code{direction:ltr;font-family:monospace;font-size:20px;background:#eef2f5;padding:10px;"
        u"border-radius:8px;user-select:all;word-break:break-all}"
        u"button{width:100%;padding:14px;font-size:18px;border:0;border-radius:10px;background:#2d5b3f;"
        u"color:#fff;cursor:pointer}</style></head><body><div class=\"card\">%2</div></body></html>"_s.arg(
            title.toHtmlEscaped(), body);
    RouteReply reply = RouteReply::file(html.toUtf8(), "text/html; charset=UTF-8");
    reply.status = status;
    return reply;
}

// The live link at the path's id and key; a page of 404 otherwise.
std::optional<QJsonObject> pageLink(Backend &backend, const RouteRequest &request, const QString &collection)
{
    // Looked up by id alone, with no caller or daycare: the key in the path is what gives access.
    // A link made at second 1000 expires at 1900; it still works at 1900 and is refused from 1901.
    const std::optional<QJsonObject> link = backend.store().document(collection, request.idParam());
    if (!link || !address_keys::matches(*link, request.params.value(u"key"_s))
        || link->value(u"expires_at"_s).toInteger() < backend.now())
        return std::nullopt;
    return link;
}

// A refusal, like every refusal of the backend, is its JSON error.
ApiError goneLink()
{
    // An unknown id, a wrong key and an expired link all get this one answer, so it does not tell
    // which check failed.
    return ApiError(404, u"link_not_found"_s, u"הקישור אינו בתוקף. יש להתחיל את החיבור מחדש מהאפליקציה."_s);
}

// Stores the link and returns the address of its consent page. The daycare is passed to the insert
// rather than put in the link; the pages later read it as daycare_id. The clean-up covers the
// links of all daycares in the collection, not only the caller's.
QString newLinkAddress(Backend &backend, const QString &collection, const QString &pagePath, qint64 daycareId,
                       QJsonObject link)
{
    // Links past their time go first.
    for (const QJsonObject &old : backend.store().documents(collection))
        if (old.value(u"expires_at"_s).toInteger() < backend.now())
            backend.store().remove(collection, old.value(u"id"_s).toInteger());
    const QString key = address_keys::newKey();
    // Only the hash is stored. The key itself is in the returned address and cannot be read back
    // from the store, so a lost address means starting again.
    link.insert(u"key_hash"_s, address_keys::hashOf(key));
    link.insert(u"expires_at"_s, backend.now() + kLinkSeconds);
    const qint64 id = backend.store().insert(collection, daycareId, link);
    return backend.apiBase() + pagePath + u"/%1/%2"_s.arg(id).arg(key);
}

} // namespace

// ---- Cloud connections ----

RouteReply connections(RouteRequest &request, Backend &backend)
{
    // A scope with no connections answers an empty list, not an error.
    QJsonArray list;
    for (const QJsonObject &doc : scopeConnections(backend, scopeOf(request.who())))
        list.append(shown(doc));
    return RouteReply::ok({{u"success"_s, true}, {u"connections"_s, list}});
}

RouteReply disconnect(RouteRequest &request, Backend &backend)
{
    const QJsonObject doc = scopeConnection(backend, request);
    const qint64 id = doc.value(u"id"_s).toInteger();
    // Removed before the rest is read, so the connection being deleted cannot be chosen as the
    // next primary.
    backend.store().remove(kConnections, id);
    // Only losing the primary calls for a new one, and the lowest remaining id takes over: with 3
    // (primary), 5 and 8, deleting 3 makes 5 primary. When nothing is left, the next provider
    // linked becomes primary through linkProvider.
    if (doc.value(u"is_primary"_s).toInt() == 1) {
        const QList<QJsonObject> rest = scopeConnections(backend, scopeOfDoc(doc));
        if (!rest.isEmpty()) {
            QJsonObject next = rest.first();
            next.insert(u"is_primary"_s, 1);
            backend.store().update(kConnections, next.value(u"id"_s).toInteger(), next);
        }
    }
    return RouteReply::ok({{u"success"_s, true}, {u"deleted"_s, true}, {u"id"_s, id}});
}

RouteReply setPrimary(RouteRequest &request, Backend &backend)
{
    const QJsonObject chosen = scopeConnection(backend, request);
    const qint64 id = chosen.value(u"id"_s).toInteger();
    // Goes over the whole scope, so the old primary is cleared in the same pass that sets the new
    // one. Connections that already have the right value are not written, and choosing the current
    // primary again succeeds without changes.
    for (QJsonObject doc : scopeConnections(backend, scopeOfDoc(chosen))) {
        const int primary = doc.value(u"id"_s).toInteger() == id ? 1 : 0;
        if (doc.value(u"is_primary"_s).toInt() == primary)
            continue;
        doc.insert(u"is_primary"_s, primary);
        backend.store().update(kConnections, doc.value(u"id"_s).toInteger(), doc);
    }
    return RouteReply::ok({{u"success"_s, true}});
}

// Starts a connection: nothing is linked yet, only a link is stored. The app receives the address
// and the state, while the code appears only on the page shown after approval, so bringing the
// right code shows that the page was approved.
RouteReply connect(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    QStringList keys;
    for (const ProviderInfo &info : providers())
        keys.append(info.key);
    const QString provider = requiredChoice(body, u"provider"_s, keys, u"ספק ענן לא נתמך."_s);
    const Scope scope = scopeOf(who);
    // An early refusal for the caller's sake. Two links for one provider can still be open
    // together, and linkProvider then keeps them to a single connection.
    for (const QJsonObject &doc : scopeConnections(backend, scope))
        if (doc.value(u"provider"_s).toString() == provider)
            throw ApiError(409, u"already_connected"_s, u"הענן הזה כבר מחובר."_s);
    const QString state = randomToken(8);
    // The link carries everything approval needs, because the consent pages work from the link and
    // not from a signed-in caller. The session id ties callback to the session that started here.
    QJsonObject link{{u"provider"_s, provider},
                     {u"scope"_s, scope.kind},
                     {u"scope_user_id"_s, scope.userId},
                     {u"session_id"_s, who.sessionId},
                     {u"state"_s, state},
                     {u"code"_s, randomToken(12)},
                     {u"tries"_s, qint64(0)},
                     {u"consented"_s, qint64(0)},
                     {u"account_email"_s, who.record.value(u"email"_s).toString()},
                     {u"account_name"_s, displayName(who.record)}};
    const QString address = newLinkAddress(backend, kLinks, u"/cloud/consent"_s, scope.daycareId, link);
    return RouteReply::ok({{u"success"_s, true}, {u"auth_url"_s, address}, {u"state"_s, state}});
}

// Finishes a connection with the code from the approval page. The checks run in order: the link,
// its session, its provider, then the code. Only a wrong code counts as a try.
RouteReply callback(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const QString provider = requiredText(body, u"provider"_s);
    const QString code = requiredText(body, u"code"_s);
    const QString state = textField(body, u"state"_s);
    if (code.size() > kMaxCodeLength || state.size() > kMaxCodeLength)
        throw ApiError(400, u"rest_invalid_param"_s, u"קוד האישור ארוך מדי."_s,
                       {{u"params"_s, QJsonArray{u"code"_s, u"state"_s}}});
    // The link of this state, or without one the caller's newest of this
    // provider; a state of another session is not the caller's to finish.
    std::optional<QJsonObject> link;
    // The loop does not stop at a match, so without a state the last matching link in store order
    // is used. A given state is matched across all sessions, which lets the check below answer 403
    // for another session's link instead of "not found".
    for (const QJsonObject &doc : backend.store().documents(kLinks)) {
        if (doc.value(u"expires_at"_s).toInteger() < backend.now())
            continue;
        if (!state.isEmpty()) {
            if (sameKey(doc.value(u"state"_s).toString(), state))
                link = doc;
        } else if (doc.value(u"session_id"_s).toString() == who.sessionId
                   && doc.value(u"provider"_s).toString() == provider) {
            link = doc;
        }
    }
    if (!link)
        throw ApiError(400, u"invalid_state"_s, u"החיבור לא נמצא או שפג תוקפו. יש להתחיל מחדש."_s);
    // Comes before the code check, so another session cannot use up the tries of this link.
    if (link->value(u"session_id"_s).toString() != who.sessionId)
        throw ApiError(403, u"invalid_state"_s, u"החיבור שייך להתחברות אחרת."_s);
    const qint64 linkId = link->value(u"id"_s).toInteger();
    if (link->value(u"provider"_s).toString() != provider)
        throw ApiError(400, u"rest_invalid_param"_s, u"הספק אינו תואם את החיבור."_s,
                       {{u"params"_s, QJsonArray{u"provider"_s}}});
    if (!sameKey(link->value(u"code"_s).toString(), code)) {
        // With 3 wrong codes counted, the next makes 4 and is stored; the one after makes 5, which
        // removes the link and answers 429. After that even the right code finds no link.
        const int tries = link->value(u"tries"_s).toInt() + 1;
        if (tries >= kMaxCodeTries) {
            backend.store().remove(kLinks, linkId);
            throw ApiError(429, u"too_many_attempts"_s, u"יותר מדי ניסיונות. יש להתחיל את החיבור מחדש."_s);
        }
        QJsonObject counted = *link;
        counted.insert(u"tries"_s, tries);
        backend.store().update(kLinks, linkId, counted);
        throw ApiError(400, u"invalid_code"_s, u"קוד האישור שגוי."_s);
    }
    // Approval has normally linked the provider already, and this returns that connection.
    const QJsonObject connection = linkProvider(backend, *link);
    // The link works once: repeating the call with the same state gets invalid_state.
    backend.store().remove(kLinks, linkId);
    return RouteReply::ok({{u"success"_s, true}, {u"connection"_s, shown(connection)}});
}

// Shows what is asked for and changes nothing. The form names no action, so the browser posts to
// the page's own address, which brings the same id and key to consentApprove.
RouteReply consentPage(RouteRequest &request, Backend &backend)
{
    const std::optional<QJsonObject> link = pageLink(backend, request, kLinks);
    if (!link)
        throw goneLink();
    const ProviderInfo *info = providerOf(link->value(u"provider"_s).toString());
    const QString name = info ? info->name : link->value(u"provider"_s).toString();
    const QString body =
        u"<h1>חיבור %1</h1><p>Nuvela מבקשת גישה לתיקייה משלה באחסון %1 של %2.</p>"
        u"<form method=\"post\"><button id=\"approve\" type=\"submit\">אישור גישה</button></form>"_s.arg(
            name.toHtmlEscaped(), accountEmailOf(backend, *link).toHtmlEscaped());
    // The name is passed unescaped here, because htmlPage escapes the title.
    return htmlPage(200, u"חיבור "_s + name, body);
}

// Links the provider at once, so the app sees the connection even if no code is ever typed in.
RouteReply consentApprove(RouteRequest &request, Backend &backend)
{
    std::optional<QJsonObject> link = pageLink(backend, request, kLinks);
    if (!link)
        throw goneLink();
    linkProvider(backend, *link);
    link->insert(u"consented"_s, 1);
    // The link is kept, unlike Gmail's, because callback still needs its code and state. Until it
    // expires or callback removes it, approving again shows the same codes.
    backend.store().update(kLinks, link->value(u"id"_s).toInteger(), *link);
    const QString body =
        u"<h1>הגישה אושרה</h1><p>הענן חובר. אם האפליקציה מבקשת קוד, העתיקו אותו:</p>"
        u"<p>Authorization Code</p><div class=\"code\" id=\"code\">%1</div>"
        u"<p>State</p><div class=\"code\" id=\"state\">%2</div>"
        u"<p>אפשר לחזור לאפליקציה.</p>"_s.arg(link->value(u"code"_s).toString(), link->value(u"state"_s).toString());
    return htmlPage(200, u"הגישה אושרה"_s, body);
}

// ---- Gmail ----

namespace {

// The daycare's Gmail document, or nothing if Gmail was never linked.
std::optional<QJsonObject> gmailOf(Backend &backend, qint64 daycareId)
{
    const QList<QJsonObject> docs = backend.store().documents(kGmail, daycareId);
    if (docs.isEmpty())
        return std::nullopt;
    return docs.first();
}

// Links Gmail to the daycare and returns the address used. An empty email means the daycare's own
// address. Linking again writes to the existing document with a new connected_at.
QString linkGmail(Backend &backend, qint64 daycareId, QString email)
{
    if (email.isEmpty())
        email = daycareOf(backend, daycareId).value(u"email"_s).toString();
    QJsonObject doc{{u"connected"_s, 1}, {u"email"_s, email}, {u"connected_at"_s, nowText(backend)}};
    if (const std::optional<QJsonObject> old = gmailOf(backend, daycareId))
        backend.store().update(kGmail, old->value(u"id"_s).toInteger(), doc);
    else
        backend.store().insert(kGmail, daycareId, doc);
    return email;
}

} // namespace

RouteReply gmailStatus(RouteRequest &request, Backend &backend)
{
    const std::optional<QJsonObject> doc = gmailOf(backend, request.who().daycareId);
    // Both a missing document and one whose connected is not 1 count as not connected, and the
    // email is then empty.
    const bool connected = doc && doc->value(u"connected"_s).toInt() == 1;
    return RouteReply::ok({{u"success"_s, true},
                           {u"connected"_s, connected},
                           {u"email"_s, connected ? doc->value(u"email"_s).toString() : QString()}});
}

// The link needs no code or state: approval on the page completes it, and the app learns the
// result from gmailStatus.
RouteReply gmailAuth(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QString address =
        newLinkAddress(backend, kGmailLinks, u"/gmail/consent"_s, who.daycareId, {{u"session_id"_s, who.sessionId}});
    return RouteReply::ok({{u"success"_s, true}, {u"auth_url"_s, address}});
}

// Links Gmail within the request itself, with no link or consent page. A missing or overlong code
// is refused before anything is stored.
RouteReply gmailExchangeAppCode(RouteRequest &request, Backend &backend)
{
    const QString code = requiredText(request.bodyObject(), u"server_auth_code"_s);
    if (code.size() > kMaxCodeLength)
        throw ApiError(400, u"rest_invalid_param"_s, u"קוד ההרשאה ארוך מדי."_s,
                       {{u"params"_s, QJsonArray{u"server_auth_code"_s}}});
    // Google would answer the account of the code; the stand-in links the
    // daycare's own address.
    const QString email = linkGmail(backend, request.who().daycareId, {});
    return RouteReply::ok({{u"success"_s, true}, {u"email"_s, email}});
}

RouteReply gmailConsentPage(RouteRequest &request, Backend &backend)
{
    const std::optional<QJsonObject> link = pageLink(backend, request, kGmailLinks);
    if (!link)
        throw goneLink();
    // There is no caller to ask here, so the daycare comes from the link.
    const QString email = daycareOf(backend, link->value(u"daycare_id"_s).toInteger()).value(u"email"_s).toString();
    const QString body = u"<h1>חיבור Gmail</h1><p>Nuvela מבקשת קריאה בלבד של הדואר של %1, לסנכרון מסמכים "
                         u"וחשבוניות.</p><form method=\"post\"><button id=\"approve\" type=\"submit\">אישור גישה"
                         u"</button></form>"_s.arg(email.toHtmlEscaped());
    return htmlPage(200, u"חיבור Gmail"_s, body);
}

RouteReply gmailConsentApprove(RouteRequest &request, Backend &backend)
{
    const std::optional<QJsonObject> link = pageLink(backend, request, kGmailLinks);
    if (!link)
        throw goneLink();
    const QString email = linkGmail(backend, link->value(u"daycare_id"_s).toInteger(), {});
    // Nothing follows the approval, so the link goes at once, and opening or approving its address
    // again answers link_not_found.
    backend.store().remove(kGmailLinks, link->value(u"id"_s).toInteger());
    return htmlPage(
        200, u"Gmail חובר"_s,
        u"<h1>Gmail חובר</h1><p>%1</p><p>אפשר לחזור לאפליקציה ולרענן את הסטטוס.</p>"_s.arg(email.toHtmlEscaped()));
}

} // namespace nuvela::backend::cloud
