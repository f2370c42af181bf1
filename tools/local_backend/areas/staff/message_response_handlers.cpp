/*
 * Records a recipient's answer to a message from the outbox. The message is looked up within the
 * caller's daycare, the caller is matched to its recipient, and the code and free text are checked
 * before a response pointing to the message is stored.
 */
#include "areas/staff/message_response_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/store.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::message_responses {

namespace {
const QString kOutbox = u"message_outbox"_s;
const QString kResponses = u"message_responses"_s;
// Counted in UTF-16 units; exactly 500 still passes.
constexpr qsizetype kMaxFreeText = 500;
} // namespace

RouteReply respond(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    const qint64 outboxId = request.idParam();
    const std::optional<QJsonObject> item = backend.store().document(kOutbox, outboxId, caller.daycareId);
    if (!item)
        throw ApiError(404, u"message_not_found"_s, u"ההודעה לא נמצאה."_s);
    // Only the one the message was sent to answers it.
    if (item->value(u"recipient_type"_s).toString() != userTypeText(caller.type)
        || item->value(u"recipient_id"_s).toInteger() != caller.userId)
        throw ApiError(403, u"rest_forbidden"_s, u"אין הרשאה להשיב להודעה זו."_s);

    const QJsonObject body = request.bodyObject();
    const qint64 code = requiredId(body, u"action_code"_s);
    const QJsonArray offered = item->value(u"action_codes"_s).toArray();
    // A message that lists no codes takes any code. Otherwise the code must be among them: with 1
    // and 2 offered, 3 is refused.
    bool known = offered.isEmpty();
    for (const QJsonValue &value : offered)
        known = known || value.toInteger() == code;
    if (!known)
        throw ApiError(400, u"invalid_action_code"_s, u"קוד התגובה אינו מוכר להודעה זו."_s);
    const QString freeText = textField(body, u"free_text"_s);
    if (freeText.size() > kMaxFreeText)
        throw ApiError(400, u"rest_invalid_param"_s, u"התגובה ארוכה מדי."_s);

    // `free_text` is stored only when there is some, so readers must expect the key to be absent.
    QJsonObject response{{u"outbox_id"_s, outboxId}, {u"action_code"_s, code}};
    if (!freeText.isEmpty())
        response.insert(u"free_text"_s, freeText);
    const qint64 id = insertCallerDocument(backend, kResponses, caller, response);
    return RouteReply::ok(
        {{u"success"_s, true}, {u"response_id"_s, id}, {u"outbox_id"_s, outboxId}, {u"action_code"_s, code}});
}

} // namespace nuvela::backend::message_responses
