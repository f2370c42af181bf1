// The local backend's reading of a request: route matching, the token and
// role checks, the JSON body and the multipart form, through Backend::handle
// over its seed in memory (what a request writes is rolled back after it). The input is a request in a small text form:
//
//   POST /employee/profile/photo?x=1     (verb, path below the namespace, query)
//   as: employee                         (whose token goes with it: owner,
//                                         manager, employee, parent, tablet,
//                                         support_admin, or parent_of_both,
//                                         a parent at both daycares)
//   authorization: Bearer …              (sent as it is instead)
//   content-type: multipart/form-data; boundary=b
//                                        (a blank line, then the body bytes)
//   --b\r\n…
//
// Every answer is a status the service uses with a JSON body; a refusal is
// {code, message, data.status} with its status; nothing fails inside (500);
// a caller of the first daycare is never shown a record of the second.

#include "core/api_error.h"
#include "core/backend.h"
#include "core/store/record_fields.h"
#include "support/backend_fuzz.h"
#include "support/fuzz_support.h"

#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdio>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::backend;
using namespace nuvela::fuzz::backend_fuzz;
using nuvela::fuzz::jsonText;
using nuvela::fuzz::require;

namespace {

// Texts found only in the second daycare's records (a child, its class, the
// daycare, its manager, a sent notification).
const QStringList &secondDaycareMarks()
{
    static const QStringList marks{u"עומרי"_s, u"כיתת הרקפות"_s, u"גן נובלה צפון"_s, u"אסנת גל"_s,
                                   u"לא אמורה להופיע אצל מעון 1"_s};
    return marks;
}

struct Sent {
    RouteRequest request;
    bool firstDaycareCaller = false; // the token is of a person of the first daycare only
};

Sent sentOf(const QByteArray &raw)
{
    qsizetype headEnd = raw.indexOf("\n\n");
    qsizetype bodyStart = headEnd < 0 ? raw.size() : headEnd + 2;
    const qsizetype crlf = raw.indexOf("\r\n\r\n");
    if (crlf >= 0 && (headEnd < 0 || crlf < headEnd)) {
        headEnd = crlf;
        bodyStart = crlf + 4;
    }
    const QByteArray head = headEnd < 0 ? raw : raw.left(headEnd);
    const QList<QByteArray> lines = head.split('\n');

    Sent sent;
    RouteRequest &request = sent.request;
    const QByteArray first = lines.value(0).trimmed();
    const qsizetype space = first.indexOf(' ');
    request.method = QString::fromLatin1(space < 0 ? first : first.left(space));
    const QString target = QString::fromUtf8(space < 0 ? QByteArray() : first.mid(space + 1));
    const qsizetype question = target.indexOf(u'?');
    request.path = question < 0 ? target : target.left(question);
    if (question >= 0)
        request.query = QUrlQuery(target.mid(question + 1));
    request.peer = u"127.0.0.1"_s;
    request.rawBody = raw.mid(bodyStart);

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "as") {
            const QString token = tokenOf(value);
            if (!token.isEmpty()) {
                request.authorization = "Bearer " + token.toLatin1();
                sent.firstDaycareCaller = people().value(value).ofTheFirstDaycareOnly;
            }
        } else if (name == "authorization") {
            request.authorization = value;
            sent.firstDaycareCaller = false;
        } else if (name == "content-type") {
            request.contentType = value;
        }
    }
    return sent;
}

// Sends the request and checks its answer.
void checkRequest(const QByteArray &raw)
{
    Sent sent = sentOf(raw);
    RouteRequest &request = sent.request;
    const QString shown = request.method + u' ' + request.path;
    const RouteReply reply = handled(request);

    require(reply.status != 500, "the backend failed inside (500)",
            [&]() -> QString { return shown + u" → "_s + jsonText(reply.body); });
    require(reply.status >= 200 && reply.status < 600, "a status the service does not use",
            [&]() -> QString { return shown + u" → "_s + QString::number(reply.status); });
    // A stored file (a photo, a document) is sent as its bytes.
    require(reply.body.isObject() || reply.body.isArray() || !reply.fileType.isEmpty(),
            "an answer that is no JSON object or list, nor a file",
            [&]() -> QString { return shown + u" → "_s + jsonText(reply.body); });
    // A photo is taken only from the form's part named "photo" (not from a
    // part whose file name is "photo").
    if (reply.status == 200 && request.method == u"POST"_s
        && pathSegments(request.path) == QStringList{u"employee"_s, u"profile"_s, u"photo"_s}) {
        static const QRegularExpression photoPart(u"(?:^|[;\\s])name=\"photo\""_s);
        require(photoPart.match(QString::fromLatin1(request.rawBody)).hasMatch(),
                "a photo taken from a part that is not named photo", shown);
    }
    if (sent.firstDaycareCaller && reply.status < 300) {
        const QString text = jsonText(reply.body);
        for (const QString &mark : secondDaycareMarks())
            require(!text.contains(mark) || QString::fromUtf8(raw).contains(mark),
                    "a caller of one daycare is shown a record of another",
                    [&]() -> QString { return shown + u" → "_s + text; });
    }
    if (reply.status >= 400) {
        const QJsonObject body = reply.body.toObject();
        require(body.value(u"code"_s).isString() && !body.value(u"code"_s).toString().isEmpty()
                    && body.value(u"message"_s).isString()
                    && body.value(u"data"_s).toObject().value(u"status"_s).toInt() == reply.status,
                "a refusal that is not {code, message, data.status}",
                [&]() -> QString { return shown + u" → "_s + jsonText(reply.body); });
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return startBackend();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    backendForRun(100'000);
    undone([&] { checkRequest(fuzz::bytesOf(data, size)); });
    return 0;
}
