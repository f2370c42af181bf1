/*
 * Holds the user's cloud connections and runs the requests that list, add, remove and prefer them.
 * Each operation needs a token, remembers m_generation, calls begin, awaits the service and
 * finishes with end; a failure becomes m_error instead of reaching the caller. After each await
 * the operation checks that the holder still exists and was not reset, and otherwise leaves
 * without touching state. Completing a connection and choosing the primary one reload the list,
 * while disconnecting edits it in place.
 */
#include "providers/cloud_provider.h"
#include "utils/log_categories.h"

#include "providers/holder_error.h"
#include "services/api/secure_reply_address.h"
#include "services/api_service.h"
#include "utils/errors.h"
#include "utils/reply_members.h"

#include <QLoggingCategory>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {
// The failure text of a declined reply without a message.
const QString kDeclined = u"הפעולה נכשלה"_s;
} // namespace

CloudProvider::CloudProvider(QObject *parent) : QObject(parent), m_api(std::make_unique<ApiService>()) { }

CloudProvider::~CloudProvider() = default;

// Does not raise m_generation, so operations already running go on and still store their results.
void CloudProvider::setToken(std::optional<QString> token)
{
    m_token = std::move(token);
}

bool CloudProvider::isProviderConnected(const QString &provider) const
{
    return std::any_of(m_connections.cbegin(), m_connections.cend(),
                       [&](const CloudConnection &c) { return c.provider == provider; });
}

void CloudProvider::begin()
{
    m_isLoading = true;
    m_error.reset();
    Q_EMIT changed();
}

// The holder keeps one text for display and logs another. No signal is sent here; the caller's
// end() announces the error together with the cleared loading flag.
void CloudProvider::fail(const char *operation, const std::exception_ptr &failure)
{
    m_error = holderErrorText(failure);
    qCWarning(lcCloud).noquote() << u"CloudProvider."_s + QLatin1StringView(operation) + u" error: "_s
            + errorText(failure);
}

void CloudProvider::end()
{
    m_isLoading = false;
    Q_EMIT changed();
}

QCoro::Task<> CloudProvider::loadConnections()
{
    if (!m_token)
        co_return;
    const QPointer<CloudProvider> self(this);
    const quint64 generation = m_generation;
    begin();
    m_loadRefused = false;
    try {
        const QJsonObject reply = co_await m_api->getCloudConnections(*m_token);
        // Returns without end(): the reset has already lowered the loading flag, and a newer
        // operation may have raised it again.
        if (!self || generation != m_generation)
            co_return;
        refuseDeclinedReply(reply, kDeclined);
        QList<CloudConnection> connections;
        for (const QJsonObject &item : replyObjectList(reply, u"connections"_s))
            connections.append(CloudConnection::fromJson(item));
        // Assigned only after the whole reply has been read, so an exception on the way keeps the
        // previous list.
        m_connections = std::move(connections);
    } catch (const NuvelaApiException &e) {
        if (!self || generation != m_generation)
            co_return;
        // Tells a refusal from other failures: a 403 sets the flag, a 500 leaves it false. Both
        // set m_error.
        m_loadRefused = e.statusCode == 403;
        fail("loadConnections", std::current_exception());
    } catch (...) {
        if (!self || generation != m_generation)
            co_return;
        fail("loadConnections", std::current_exception());
    }
    end();
}

QCoro::Task<std::optional<QString>> CloudProvider::initiateConnect(QString provider)
{
    if (!m_token)
        co_return std::nullopt;
    const QPointer<CloudProvider> self(this);
    const quint64 generation = m_generation;
    begin();
    std::optional<QString> address;
    try {
        const QJsonObject reply = co_await m_api->initiateCloudConnect(*m_token, std::move(provider));
        if (!self || generation != m_generation)
            co_return std::nullopt;
        refuseDeclinedReply(reply, kDeclined);
        // The page is opened in a browser: only over https. An empty text
        // names no page at all.
        QJsonObject named = reply;
        // A blank auth_url is removed before the https check, so it counts as absent rather than
        // as a bad address. The edit needs a copy because reply is const.
        const QJsonValue page = named.value(u"auth_url"_s);
        if (page.isString() && page.toString().trimmed().isEmpty())
            named.remove(u"auth_url"_s);
        address = replyText(requireSecureAddress(named, u"auth_url"_s), u"auth_url"_s);
    } catch (...) {
        if (!self || generation != m_generation)
            co_return std::nullopt;
        address.reset();
        fail("initiateConnect", std::current_exception());
    }
    end();
    co_return address;
}

QCoro::Task<bool> CloudProvider::completeCallback(QString provider, QString code, QString state)
{
    if (!m_token)
        co_return false;
    // The call is created before acceptThenReload is entered, so the request may start ahead of
    // begin(). An exception it holds surfaces at the co_await there, inside the try.
    co_return co_await acceptThenReload(
        "completeCallback",
        m_api->completeCloudCallback(*m_token, std::move(provider), std::move(code), std::move(state)));
}

QCoro::Task<bool> CloudProvider::disconnect(qint64 connectionId)
{
    if (!m_token)
        co_return false;
    const QPointer<CloudProvider> self(this);
    const quint64 generation = m_generation;
    begin();
    bool removed = false;
    try {
        const QJsonObject reply = co_await m_api->disconnectCloud(*m_token, connectionId);
        if (!self || generation != m_generation)
            co_return false;
        refuseDeclinedReply(reply, kDeclined);
        // A reply that neither throws nor reports success leaves the list alone and returns false
        // with no error set.
        if (replySucceeded(reply)) {
            m_connections.removeIf([&](const CloudConnection &c) { return c.id == connectionId; });
            Q_EMIT changed();
            removed = true;
        }
    } catch (...) {
        if (!self || generation != m_generation)
            co_return false;
        fail("disconnect", std::current_exception());
    }
    end();
    co_return removed;
}

QCoro::Task<bool> CloudProvider::setPrimary(qint64 connectionId)
{
    if (!m_token)
        co_return false;
    co_return co_await acceptThenReload("setPrimary", m_api->setCloudPrimary(*m_token, connectionId));
}

// Shared course of the actions whose effect on the list is known only to the server. The operation
// name is used just for the log.
QCoro::Task<bool> CloudProvider::acceptThenReload(const char *operation, QCoro::Task<QJsonObject> call)
{
    const QPointer<CloudProvider> self(this);
    const quint64 generation = m_generation;
    begin();
    bool accepted = false;
    try {
        const QJsonObject reply = co_await std::move(call);
        if (!self || generation != m_generation)
            co_return false;
        refuseDeclinedReply(reply, kDeclined);
        accepted = replySucceeded(reply);
    } catch (...) {
        if (!self || generation != m_generation)
            co_return false;
        fail(operation, std::current_exception());
    }
    if (accepted) {
        // The result speaks for the action, not for the reload: if the action succeeds and the
        // reload fails, this returns true with m_error set. The reload runs its own begin and end,
        // so listeners see the loading flag fall before the final end() here.
        co_await loadConnections();
        if (!self || generation != m_generation)
            co_return false;
    }
    end();
    co_return accepted;
}

void CloudProvider::resetForRoleSwap()
{
    // Raised so that operations still waiting for a reply discard it; without this, a late reply
    // could put the former identity's connections back.
    ++m_generation;
    m_token.reset();
    m_connections.clear();
    m_isLoading = false;
    m_loadRefused = false;
    m_error.reset();
    Q_EMIT changed();
}

} // namespace nuvela

#include "moc_cloud_provider.cpp"
