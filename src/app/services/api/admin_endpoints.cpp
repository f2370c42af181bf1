/*
 * Turns each support action and the assistant's chat into one HTTP request. A method builds an
 * ApiRequest from its arguments and hands it to call, with the token, a shape function that checks
 * and extracts the reply body, and a failure handler. The methods are not coroutines themselves:
 * they return the task that call gives, so the request is already built when they return.
 */
#include "services/api/admin_endpoints.h"

namespace nuvela {

using namespace Qt::Literals::StringLiterals;

QCoro::Task<QJsonObject> AdminEndpoints::adminSupportAssumeState(QString token)
{
    return call(token, ApiRequest::get(u"/admin/support/assume-state"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> AdminEndpoints::adminSupportAssumeDaycare(QString token, qint64 daycareId)
{
    return call(token,
                ApiRequest::post(u"/admin/support/assume-daycare"_s)
                    .withBody(QJsonObject{{u"daycare_id"_s, daycareId}, {u"gdpr_ack"_s, true}}),
                shape::object, parse());
}

QCoro::Task<QJsonObject> AdminEndpoints::adminSupportReleaseAssume(QString token)
{
    return call(token, ApiRequest::post(u"/admin/support/release-assume"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> AdminEndpoints::adminListSupportDaycares(QString token, std::optional<QString> search)
{
    // q stays unset for a missing or blank search, so "  Gan " is sent as q=Gan and "   " adds no
    // q at all.
    std::optional<QString> q;
    if (search && !search->trimmed().isEmpty())
        q = search->trimmed();
    return call(token,
                ApiRequest::get(u"/admin/support/daycares"_s).withOptionalQuery(u"q"_s, q).withQuery(u"limit"_s, 50),
                shape::object, parse());
}

QCoro::Task<QJsonObject> AdminEndpoints::adminListSupportHelpRequests(QString token)
{
    return call(token, ApiRequest::get(u"/admin/support/help-requests"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> AdminEndpoints::adminUpdateSupportHelpRequestStatus(QString token, qint64 requestId,
                                                                             QString status)
{
    // The id becomes a path segment of its own: request 7 goes to
    // /admin/support/help-requests/7/status. The status text is sent as given, with no check here.
    return call(token,
                ApiRequest::patch(ApiPath(u"/admin/support/help-requests") / requestId / u"status")
                    .withBody(QJsonObject{{u"status"_s, status}}),
                shape::object, parse());
}

QCoro::Task<QJsonObject> AdminEndpoints::adminListSupportAuditLog(QString token)
{
    return call(token, ApiRequest::get(u"/admin/support/audit-log"_s).withQuery(u"limit"_s, 100), shape::object,
                parse());
}

QCoro::Task<QJsonObject> AdminEndpoints::adminGetSystemStats(QString token)
{
    return call(token, ApiRequest::get(u"/admin/support/system-stats"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> AdminEndpoints::adminSearchUser(QString token, QString search)
{
    // requestUrl percent-encodes the value, so "A & B" travels as q=A%20%26%20B and cannot start
    // another parameter.
    return call(token, ApiRequest::get(u"/admin/support/search-user"_s).withQuery(u"q"_s, search.trimmed()),
                shape::object, parse());
}

QCoro::Task<QJsonObject> AdminEndpoints::adminOrgBroadcast(QString token, QString audience, QString message,
                                                           QString title)
{
    // Two checks share the work: typed() makes sendRequest throw a TransportFailure for a body
    // such as [1], but lets a missing or null one through, which shape::object then refuses with
    // ReplyShapeError.
    return call(token,
                ApiRequest::post(u"/admin/support/org-broadcast"_s)
                    .withBody(QJsonObject{{u"title"_s, title}, {u"message"_s, message}, {u"audience"_s, audience}})
                    .typed(),
                shape::object, parse());
}

QCoro::Task<QJsonObject> AdminEndpoints::aiChat(QString token, QJsonObject context, QString prompt, QString tool)
{
    // A missing or null body passes the typed() check and objectOrEmpty makes it {}, where
    // shape::object would throw. This is also the one method here that passes rethrow() instead of
    // parse().
    return call(token,
                ApiRequest::post(u"/ai/chat"_s)
                    .withBody(QJsonObject{{u"tool"_s, tool}, {u"prompt"_s, prompt}, {u"context"_s, context}})
                    .typed(),
                shape::objectOrEmpty, rethrow());
}

} // namespace nuvela
