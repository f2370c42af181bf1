// A backend reply as the request machinery reads it: the first input byte
// picks the HTTP status, the rest is the body, decoded as JSON when it is
// JSON and kept as text otherwise. A reply of 2xx goes through the reply
// shapes, which give their result or a shape error and nothing else; any
// other status goes through the error mapping, which gives the error the
// caller sees (a server code keeps its status and data) and writes an
// entry to the local error log.

#include "services/api/api_core.h"
#include "services/platform/preferences.h"
#include "services/shell/local_error_log.h"
#include "support/fuzz_support.h"
#include "support/memory_preferences.h"
#include "utils/errors.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::fuzz::require;

namespace {

constexpr int kStatuses[] = {200, 201, 204, 400, 401, 403, 404, 409, 413, 422, 429, 500, 502, 503};

void checkShapes(const ApiReply &reply)
{
    try {
        const QJsonObject object = shape::object(reply);
        require(reply.body.isObject(), "an object read from a reply that is none");
    } catch (const ReplyShapeError &) {
        require(!reply.body.isObject(), "an object reply refused");
    }
    try {
        (void)shape::objectOrEmpty(reply);
    } catch (const ReplyShapeError &) {
        require(!reply.body.isObject() && !reply.body.isNull() && !reply.body.isUndefined(),
                "an empty or object reply refused");
    }
    require(shape::bytes(reply) == reply.raw, "the raw body is not passed on unchanged");
    for (const QString &key : {u"items"_s, u"children"_s, u"documents"_s}) {
        try {
            const QList<QJsonObject> items = shape::listUnder(reply, key);
            require(items.size() <= reply.body.toObject().value(key).toArray().size(),
                    "more rows than the list under the key has");
        } catch (const ReplyShapeError &) {
        }
    }
}

void checkError(const ApiReply &reply)
{
    const TransportFailure failure(TransportFailureKind::badResponse, ApiRequest::get(u"/fuzz/reply"_s),
                                   u"bad response"_s, reply.status, reply.raw, reply.body);
    const std::exception_ptr error = ApiCore::handleError(failure);
    require(bool(error), "no error for a failed reply");
    try {
        std::rethrow_exception(error);
    } catch (const NuvelaApiException &e) {
        require(e.statusCode == reply.status, "a server error with another status than the reply's");
        require(!e.code.isEmpty(), "a server error without its code");
        require(reply.body.isObject(), "a server error from a body that is no object");
    } catch (const AppException &) {
    } catch (...) {
        fuzz::finding("the error mapping gave an error of another kind");
    }
    // The log entry is written by a queued task: the posted task is run
    // here, without an event loop's pass over the sockets and timers.
    QCoreApplication::sendPostedEvents();
    const QVariant stored = fuzz::memoryPreferences().value(QString::fromUtf16(LocalErrorLog::kKey));
    if (stored.isValid()) {
        const QJsonDocument doc = QJsonDocument::fromJson(stored.toString().toUtf8());
        require(doc.isArray() && doc.array().size() <= LocalErrorLog::kCap, "the local error log is broken",
                stored.toString());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQuietQt();
    Preferences::setInstance(&fuzz::memoryPreferences());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    fuzz::memoryPreferences().m_values.clear();
    ApiReply reply;
    reply.status = kStatuses[data[0] % std::size(kStatuses)];
    reply.raw = fuzz::bytesOf(data + 1, size - 1);
    if (reply.raw.isEmpty())
        reply.body = QJsonValue(QJsonValue::Undefined);
    else if (const std::optional<QJsonValue> json = fuzz::jsonValueOf(reply.raw))
        reply.body = *json;
    else
        reply.body = QString::fromUtf8(reply.raw);

    if (reply.status < 300)
        checkShapes(reply);
    else
        checkError(reply);
    return 0;
}
