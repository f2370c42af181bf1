/*
 * Turns an API request into a reply over a document store filled from seed files. handle() matches
 * the route, checks the bearer token, decodes the body and runs the route's handler, while
 * guarded() turns exceptions into error replies. Background work goes through runBackground() and
 * then finish(), which admits the request a second time before its step runs. start() has to
 * succeed first, because it opens the store, loads seed and fixtures and registers the routes.
 * Token checks and seed dating share now(), so the clock offset moves them together.
 */
#include "core/backend.h"

#include "core/api_error.h"
#include "core/auth/stored_secrets.h"
#include "core/auth/support_acting.h"
#include "core/console.h"
#include "core/routes.h"
#include "core/store/record_fields.h"
#include "core/store/seed_dates.h"
#include "core/store/seed_scale.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

namespace {
// Metadata key of the seed's hash; an empty value under it tells start() that the data file still
// has to be seeded.
const QString kFingerprintKey = u"seed_fingerprint"_s;
// The day the seed's relative days were written out for.
const QString kSeedDayKey = u"seed_day"_s;

bool readJsonFile(const QString &path, QJsonDocument *doc, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"cannot read "_s + path;
        return false;
    }
    QJsonParseError parseError;
    *doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = path + u": "_s + parseError.errorString();
        return false;
    }
    return true;
}
} // namespace

// The tokens and codes are built on m_store and m_settings, so those two must stay declared before
// them in the class. The settings are moved from by then, hence m_settings and not the parameter
// in the later initializers.
Backend::Backend(BackendSettings settings)
    : m_settings(std::move(settings)),
      m_tokens(m_store, m_settings),
      m_otpCodes(m_store, m_settings)
{
    resetClock();
}

qint64 Backend::now() const
{
    return QDateTime::currentSecsSinceEpoch() + m_clockOffset;
}

QString Backend::formatTime(qint64 secondsSinceEpoch)
{
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

bool Backend::readSeed(QHash<QString, QList<QJsonObject>> *collections, QString *fingerprint, QString *error) const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QDir dir(m_settings.seedDir);
    // Sorting by name keeps the fingerprint independent of the order in which the file system
    // lists the folder.
    const QStringList files = dir.entryList({u"*.json"_s}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        // The settings live in this file as an object, so it would fail the array check below.
        if (name == u"config.json"_s)
            continue;
        QJsonDocument doc;
        if (!readJsonFile(dir.filePath(name), &doc, error))
            return false;
        if (!doc.isArray()) {
            *error = name + u": a seed file holds an array of documents"_s;
            return false;
        }
        QList<QJsonObject> docs;
        for (const QJsonValue &value : doc.array()) {
            // A missing, textual or fractional id reads as 0 here, so the one comparison refuses
            // those along with zero and negative ids.
            if (!value.isObject() || value.toObject().value(u"id"_s).toInteger() <= 0) {
                *error = name + u": every document needs a positive integer id"_s;
                return false;
            }
            docs.append(value.toObject());
        }
        // Dropping the five characters of ".json" gives the collection's name: "children.json"
        // fills "children".
        collections->insert(name.chopped(5), docs);
        hash.addData(name.toUtf8());
        // The parsed document is hashed in compact form, so reformatting a seed file does not
        // count as a change. This happens before the secrets are sealed and before relative days
        // are written out, so neither step affects the fingerprint.
        hash.addData(doc.toJson(QJsonDocument::Compact));
    }
    // The data file keeps no secret of the seed in the clear.
    sealSeedSecrets(*collections);
    if (m_settings.seedScale > 0) {
        scaleSeed(*collections, m_settings.seedScale);
        // The scale is part of the fingerprint, so a data file made with scale 50 does not pass
        // for one made with 80. Scale 0 adds nothing to the hash.
        hash.addData(QByteArray("seed-scale:" + QByteArray::number(m_settings.seedScale)));
    }
    *fingerprint = QString::fromLatin1(hash.result().toHex());
    return true;
}

// A missing fixtures folder lists no files and counts as success; one unreadable or malformed file
// fails the whole start.
bool Backend::readFixtures(QString *error)
{
    const QDir dir(QDir(m_settings.seedDir).filePath(u"fixtures"_s));
    const QStringList files = dir.entryList({u"*.json"_s}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QJsonDocument doc;
        if (!readJsonFile(dir.filePath(name), &doc, error))
            return false;
        m_fixtures.insert(name.chopped(5), doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
    }
    return true;
}

QDate Backend::today() const
{
    return QDateTime::fromSecsSinceEpoch(now()).date();
}

// Builds a cheap key from file metadata without opening the files. Unlike readSeed() it takes in
// config.json too, so touching that file also forces a full load.
QString Backend::seedStamp(const QDate &day) const
{
    QString stamp = day.toString(Qt::ISODate) + u'/' + QString::number(m_settings.seedScale);
    const QFileInfoList files = QDir(m_settings.seedDir).entryInfoList({u"*.json"_s}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        stamp += u'/' + file.fileName() + u':' + QString::number(file.size()) + u':'
            + QString::number(file.lastModified().toMSecsSinceEpoch());
    }
    return stamp;
}

bool Backend::reseed(QString *error)
{
    const QDate day = today();
    // The seed files unchanged and the same day: the documents this gave
    // last time, without reading and writing out the seed again.
    const QString stamp = seedStamp(day);
    // The kept stamp is empty until a load has been copied, and a fresh stamp is not, so the first
    // load takes the long way. When restoreDocuments() returns false, control also falls through
    // to the full load.
    if (stamp == m_keptSeedStamp) {
        try {
            if (m_store.restoreDocuments()) {
                m_store.setMetaValue(kFingerprintKey, m_keptSeedFingerprint);
                m_store.setMetaValue(kSeedDayKey, day.toString(Qt::ISODate));
                m_otpCodes.forgetRequests();
                return true;
            }
        } catch (const StoreError &e) {
            *error = QString::fromUtf8(e.what());
            return false;
        }
    }
    // Forgotten before the reload starts, so that a failure further down cannot leave a stamp that
    // lets a later call take the shortcut.
    m_keptSeedStamp.clear();
    QHash<QString, QList<QJsonObject>> collections;
    QString fingerprint;
    // Reading goes into local variables, so a bad seed file is reported before the store's
    // documents are touched.
    if (!readSeed(&collections, &fingerprint, error))
        return false;
    for (QList<QJsonObject> &docs : collections) {
        for (QJsonObject &doc : docs) {
            if (hasRelativeDays(doc))
                doc = datedFor(doc, day);
        }
    }
    try {
        m_store.replaceAll(collections);
        m_store.setMetaValue(kFingerprintKey, fingerprint);
        m_store.setMetaValue(kSeedDayKey, day.toString(Qt::ISODate));
    } catch (const StoreError &e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    m_otpCodes.forgetRequests();
    // Only the test controls load the seed a second time in one run.
    if (!m_settings.testControls)
        return true;
    try {
        m_store.keepDocuments();
        // Set after keepDocuments() has returned: if it throws, the stamp stays empty and the next
        // call reads the files. The load itself has succeeded by then, so the result is still
        // true.
        m_keptSeedStamp = stamp;
        m_keptSeedFingerprint = fingerprint;
    } catch (const StoreError &e) {
        // Without the copy the next load reads the seed again.
        console::printError(u"[backend] cannot keep a copy of the seed: "_s + QString::fromUtf8(e.what()));
    }
    return true;
}

bool Backend::start(QString *error)
{
    if (!m_store.open(m_settings.dataPath, error) || !readFixtures(error))
        return false;
    const QString stored = m_store.metaValue(kFingerprintKey);
    if (stored.isEmpty() || m_settings.reset) {
        if (!reseed(error))
            return false;
    } else {
        QHash<QString, QList<QJsonObject>> collections;
        QString fingerprint;
        if (readSeed(&collections, &fingerprint, error)) {
            // A changed seed leaves the stored data as it is. moveSeedDay() is skipped too,
            // because it recognises untouched documents by comparing them with the seed they were
            // loaded from.
            if (fingerprint != stored) {
                console::printError(u"[backend] the seed has changed since this data file was made; "
                                    "start with --reset to load it again"_s);
            } else {
                moveSeedDay(collections);
            }
        }
    }
    registerRoutes(m_routes);
    return true;
}

// For a document with relative days, the seed is dated for the earlier load day and compared with
// the stored copy. If the file was seeded on day 1 and today is day 3, a copy equal to the day 1
// version is replaced by the day 3 version, and one edited in between fails the comparison and is
// kept.
void Backend::moveSeedDay(const QHash<QString, QList<QJsonObject>> &seed)
{
    const QDate seededFor = QDate::fromString(m_store.metaValue(kSeedDayKey), Qt::ISODate);
    const QDate day = today();
    if (!seededFor.isValid() || seededFor == day)
        return;
    // Seed documents still as they were loaded move to today; changed ones keep their days.
    for (auto it = seed.begin(); it != seed.end(); ++it) {
        for (const QJsonObject &doc : it.value()) {
            if (!hasRelativeDays(doc))
                continue;
            const qint64 id = doc.value(u"id"_s).toInteger();
            QJsonObject loaded = datedFor(doc, seededFor);
            loaded.insert(u"id"_s, id);
            // Both ids are written as integers to match the form they are compared in; a document
            // without a daycare gets 0.
            loaded.insert(u"daycare_id"_s, doc.value(u"daycare_id"_s).toInteger());
            if (m_store.document(it.key(), id) == loaded)
                m_store.update(it.key(), id, datedFor(doc, day));
        }
    }
    m_store.setMetaValue(kSeedDayKey, day.toString(Qt::ISODate));
}

void Backend::decodeBody(RouteRequest &request)
{
    if (request.rawBody.trimmed().isEmpty())
        return;
    const QByteArray type = request.contentType.toLower();
    // Matched by prefix because a form's type can carry parameters, such as a multipart boundary.
    // Other types, including a missing one, are parsed as JSON.
    if (type.startsWith("multipart/") || type.startsWith("application/x-www-form-urlencoded"))
        return;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(request.rawBody, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw ApiError(400, u"rest_invalid_json"_s, u"גוף הבקשה אינו JSON תקין."_s);
    request.body = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// Either leaves request.caller filled or throws an ApiError. Token validity comes first, then the
// state of the person's record, then the role, so an expired token answers 401 even on a route its
// holder could not use.
void Backend::authenticate(RouteRequest &request, const Route &route)
{
    const UserTypes allowed = route.allowed;
    const QByteArray header = request.authorization.trimmed();
    if (header.isEmpty())
        throw ApiError(401, u"no_token"_s, u"לא נשלח אסימון התחברות."_s);
    const qsizetype space = header.indexOf(' ');
    const QByteArray scheme = space < 0 ? header : header.left(space);
    // "Bearer abc" splits at index 6 into the scheme "Bearer" and the token "abc". A header
    // without a space yields an empty token and is refused below.
    const QString token = space < 0 ? QString() : QString::fromLatin1(header.mid(space + 1).trimmed());
    if (scheme.compare("Bearer", Qt::CaseInsensitive) != 0 || token.isEmpty())
        throw ApiError(401, u"invalid_token"_s, u"אסימון ההתחברות אינו תקף."_s);

    const TokenHolder holder = m_tokenHolderReader ? m_tokenHolderReader(token, now()) : readTokenHolder(token, now());
    const SessionTokens::Resolved &resolved = holder.resolved;
    if (resolved.check == SessionTokens::Check::Unknown)
        throw ApiError(401, u"invalid_token"_s, u"אסימון ההתחברות אינו תקף."_s);
    if (resolved.check == SessionTokens::Check::Expired)
        throw ApiError(401, u"jwt_expired"_s, u"תוקף ההתחברות פג."_s);

    const auto type = userTypeFromText(resolved.record.userType);
    const std::optional<QJsonObject> &record = holder.record;
    if (!type || !record)
        throw ApiError(401, u"invalid_token"_s, u"אסימון ההתחברות אינו תקף."_s);
    // Must come before the general inactive check, which would otherwise answer a disconnected
    // tablet with the message meant for people.
    if (*type == UserType::Tablet && !isActiveRecord(*record))
        throw ApiError(401, u"invalid_token"_s, u"הטאבלט נותק מהמעון."_s);
    // A person whose record was made inactive (a staff member who left)
    // holds no session: the tokens ended at that change, and any still
    // presented are refused.
    if (!isActiveRecord(*record))
        throw ApiError(401, u"account_inactive"_s, u"החשבון אינו פעיל. פנו להנהלת המעון."_s);
    const TokenRecord &issued = resolved.record;
    // Filled before the role is decided because supportActing() looks the acting up by caller. The
    // refusal at the end clears it again.
    request.caller = Caller{*type, issued.userId, issued.daycareId, issued.sessionId, *record, issued.sessionPhone};
    // A support administrator acting for a daycare, in the session that
    // began it, acts inside it on every route about the daycare: the routes
    // that name the administrator as well as the owner's.
    if (*type == UserType::SupportAdmin && route.forActingSupport
        && (allowed.testFlag(UserType::SupportAdmin) || allowed.testFlag(UserType::Owner))) {
        // With no acting in this session, control falls to the plain role check, so an
        // administrator is refused on a route that names the owner alone.
        if (const auto acting = supportActing(*this, *request.caller)) {
            request.caller->daycareId = acting->value(u"daycare_id"_s).toInteger();
            request.caller->actingForDaycare = true;
            return;
        }
    }
    if (allowed.testFlag(*type))
        return;
    // Manager rights are read from the record fetched for this request, not from the token, so a
    // changed record counts on the next request without a new sign-in.
    if (*type == UserType::Employee && allowed.testFlag(kManagers) && isManagerRecord(*record))
        return;
    if (*type == UserType::Tablet && allowed.testFlag(kManagerTablets) && isManagerTablet(*record))
        return;
    request.caller.reset();
    throw roleRefusal(u"אין לך הרשאה לבצע פעולה זו."_s);
}

Backend::TokenHolder Backend::readTokenHolder(const QString &token, qint64 now)
{
    TokenHolder holder{m_tokens.resolveAccess(token, now), std::nullopt};
    if (holder.resolved.check != SessionTokens::Check::Valid)
        return holder;
    if (const auto type = userTypeFromText(holder.resolved.record.userType))
        holder.record = m_store.document(m_settings.collectionFor(*type), holder.resolved.record.userId);
    return holder;
}

// Wraps the token in a made-up request so that authenticate() applies the same checks as for a
// route. Refusals become an empty result; other exceptions still reach the caller.
std::optional<Caller> Backend::callerOfToken(const QString &token, UserTypes allowed)
{
    RouteRequest request;
    request.authorization = "Bearer " + token.toLatin1();
    const Route route{u"GET"_s, QString(), allowed, {}};
    try {
        authenticate(request, route);
    } catch (const ApiError &) {
        return std::nullopt;
    }
    return request.caller;
}

const Route &Backend::admit(RouteRequest &request)
{
    const auto match = m_routes.match(request.method, pathSegments(request.path));
    if (!match)
        throw ApiError(404, u"rest_no_route"_s, u"לא נמצא נתיב התואם לכתובת ולשיטת הבקשה."_s);
    request.params = match->params;
    // A public route does not look at the authorization header, so a stale token sent along causes
    // no refusal and no caller is set.
    if (match->route->allowed != kPublic)
        authenticate(request, *match->route);
    return *match->route;
}

RouteReply Backend::guarded(RouteRequest &request, const std::function<RouteReply()> &answer)
{
    try {
        return answer();
    } catch (const ApiError &e) {
        return {e.status(), e.body()};
    } catch (const std::exception &e) {
        // The exception's text goes to the console, while the client gets a fixed 500 message.
        console::printError(u"[backend] "_s + request.method + u" "_s + request.path + u" failed: "_s
                            + QString::fromUtf8(e.what()));
        return {500, ApiError(500, u"internal_error"_s, u"שגיאה פנימית בשרת."_s).body()};
    }
}

RouteReply Backend::handle(RouteRequest &request)
{
    return guarded(request, [&] {
        // Admission precedes decoding, so a request with both a bad token and broken JSON is
        // answered 401, not 400.
        const Route &route = admit(request);
        decodeBody(request);
        RouteReply reply = route.handler(request, *this);
        // Work still running is written down when it ends.
        if (!reply.background)
            auditActingWrite(*this, request, reply);
        return reply;
    });
}

RouteReply::Finish Backend::runBackground(const std::function<RouteReply::Finish()> &work)
{
    try {
        return work();
    } catch (const ApiError &e) {
        // The exception is copied into the step and thrown again inside finish(), where guarded()
        // turns it into the reply. A 400 raised in the background thus still reaches the client as
        // 400.
        return [e](RouteRequest &, Backend &) -> RouteReply { throw e; };
    } catch (const std::exception &e) {
        // The text is copied because the caught exception does not outlive this block, while the
        // step runs later.
        const std::string what = e.what();
        return [what](RouteRequest &, Backend &) -> RouteReply { throw std::runtime_error(what); };
    }
}

RouteReply Backend::finish(RouteRequest &request, const RouteReply::Finish &step)
{
    return guarded(request, [&] {
        // A session that ended during the work is refused here, before the step can run. The body
        // is not decoded again, so the step relies on what handle() left in the request.
        admit(request);
        RouteReply reply = step(request, *this);
        auditActingWrite(*this, request, reply);
        return reply;
    });
}

} // namespace nuvela::backend
