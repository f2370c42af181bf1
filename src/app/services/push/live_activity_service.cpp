/*
 * Forwards a push token from a "token" call to the backend, using the session token last stored in
 * the shared instance. The API client is made on the first complete event and reused by later
 * ones. start() finishes at once without a value.
 */
#include "services/push/live_activity_service.h"

#include "services/api_service.h"

#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

LiveActivityService::LiveActivityService() = default;
LiveActivityService::~LiveActivityService() = default;

LiveActivityService &LiveActivityService::instance()
{
    static LiveActivityService *service = new LiveActivityService; // lives for the process
    return *service;
}

QCoro::Task<std::optional<QString>> LiveActivityService::start()
{
    co_return std::nullopt;
}

QCoro::Task<> LiveActivityService::onTokenEvent(host::MethodCall call)
{
    if (call.method != u"token"_s)
        co_return;
    // Arguments of another type become an empty map, so the check below drops the call like one
    // with missing fields.
    const QVariantMap arguments =
        call.arguments.typeId() == QMetaType::QVariantMap ? call.arguments.toMap() : QVariantMap();
    const QString activityId = arguments.value(u"activity_id"_s).toString();
    const QString eventType = arguments.value(u"event_type"_s).toString();
    const QString pushToken = arguments.value(u"push_token"_s).toString();
    if (activityId.isEmpty() || eventType.isEmpty() || pushToken.isEmpty() || m_token.isEmpty())
        co_return;
    if (!m_api)
        m_api = std::make_shared<ApiService>();
    // The local copy keeps the client alive across the suspension, whatever happens to m_api.
    const std::shared_ptr<ApiService> api = m_api;
    try {
        co_await api->registerLiveActivityToken(m_token, activityId, eventType, pushToken);
    } catch (...) {
        // Reported again with the platform's next token.
    }
}

} // namespace nuvela
