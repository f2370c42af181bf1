/*
 * Runs a browser sign-in as a coroutine: it listens on a free loopback port, opens the
 * authorization address with that port and a random state, then serves requests until one answers
 * or the time is up. readLoopbackRequest() decides whether a request belongs to this sign-in, and
 * signIn() turns its result into an account, a cancel (no value) or an AppException. The code is
 * passed on as it came; it is not exchanged here.
 */
#include "services/platform/google_sign_in.h"

#include "services/platform/url_launcher.h"
#include "utils/errors.h"
#include "utils/log_categories.h"

#include <QCoro/QCoroAbstractSocket>
#include <QCoro/QCoroTcpServer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Four 32-bit numbers from the system's generator, each padded to 8 hex digits (0x1f becomes
// 0000001f), so the state is always 32 characters long.
QString randomState()
{
    QString state;
    for (int i = 0; i < 4; ++i)
        state += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0');
    return state;
}

// Gathers the differences of all characters instead of stopping at the first, so the time taken
// does not tell how much matched. Empty text matches nothing, so a request without a state is
// refused.
bool sameText(const QString &a, const QString &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return false;
    char16_t diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= a.at(i).unicode() ^ b.at(i).unicode();
    return diff == 0;
}

QByteArray answerPage(const QString &text)
{
    const QByteArray body = (u"<!DOCTYPE html><html lang=\"he\" dir=\"rtl\"><head><meta charset=\"utf-8\">"
                             u"<title>Nuvela</title></head><body style=\"font-family:sans-serif;padding:32px\">"
                             u"<h1>%1</h1><p>אפשר לסגור את הדף ולחזור לאפליקציה.</p></body></html>"_s.arg(text))
                                .toUtf8();
    // The length is counted after the conversion to UTF-8, since a Hebrew letter takes two bytes
    // there; a count of characters would cut the page short.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Google's code flow in the system browser, answered on 127.0.0.1.
class LoopbackGoogleSignIn final : public GoogleSignIn {
public:
    QCoro::Task<std::optional<GoogleSignInAccount>> signIn() override
    {
        const GoogleSignInSettings settings = GoogleSignInSettings::fromBuild();
        if (settings.clientId.isEmpty())
            throw AppException(u"הכניסה עם Google לא הוגדרה בגרסה זו של האפליקציה"_s);
        auto server = std::make_unique<QTcpServer>();
        // Port 0 lets the system pick a free one. Listening comes before the browser is opened,
        // because the address needs the port and the answer must find it open.
        if (!server->listen(QHostAddress::LocalHost, 0))
            throw AppException(u"לא ניתן להמתין לתשובת Google במחשב זה"_s);
        const QString state = randomState();
        const QUrl address(google_sign_in::authorizationAddress(settings, server->serverPort(), state));
        if (!UrlLauncher::instance().open(address))
            throw AppException(u"לא ניתן לפתוח דפדפן לכניסה עם Google"_s);

        QElapsedTimer elapsed;
        elapsed.start();
        for (;;) {
            // The limit covers the whole sign-in, not each connection: with 120 s allowed and 50 s
            // gone, the next wait gets 70 s. Stray requests therefore cannot extend it.
            const auto left = settings.answerTimeout - std::chrono::milliseconds(elapsed.elapsed());
            if (left <= std::chrono::milliseconds::zero())
                co_return std::nullopt; // the browser never answered: as a cancel
            QTcpSocket *socket = co_await qCoro(server.get()).waitForNewConnection(left);
            // No connection within the wait; the check at the top of the loop then ends the
            // sign-in.
            if (!socket)
                continue;
            // The socket can be deleted while the coroutine is suspended, so the guard is checked
            // after waiting.
            const QPointer<QTcpSocket> guard(socket);
            QByteArray head;
            // Only the request line is needed, so reading stops at the first line end. The size is
            // checked before each read: 8191 bytes without a line end still allow one more chunk,
            // so head can reach 16383. The 5 seconds apply to each chunk.
            while (guard && !head.contains("\r\n") && head.size() < 8192) {
                const QByteArray chunk = co_await qCoro(socket).read(8192, std::chrono::seconds(5));
                if (chunk.isEmpty())
                    break;
                head += chunk;
            }
            if (!guard)
                continue;
            const google_sign_in::LoopbackAnswer answer = google_sign_in::readLoopbackRequest(head, state);
            socket->write(answerPage(answer.code             ? u"הכניסה עם Google הושלמה"_s
                                         : answer.answered() ? u"הכניסה עם Google לא הושלמה"_s
                                                             : u"Nuvela"_s));
            socket->disconnectFromHost();
            // The server owns its sockets and goes when the coroutine returns or throws; this
            // short wait lets the page reach the browser first. Requests that answer nothing skip
            // it, as the loop keeps the server alive.
            if (answer.answered() && guard)
                co_await qCoro(socket).waitForDisconnected(std::chrono::seconds(2));
            if (answer.cancelled)
                co_return std::nullopt;
            if (answer.error)
                throw AppException(u"Google דחתה את הכניסה: "_s + *answer.error);
            // Without a code the loop goes on waiting, so a browser's side request, such as one
            // for an icon, does not end the sign-in.
            if (answer.code)
                co_return GoogleSignInAccount{QString(), answer.code};
        }
    }

    QCoro::Task<> signOut() override
    {
        // The flow keeps no session of its own on this machine.
        co_return;
    }
};

// Not owned: it is never deleted here, so whoever installs it must clear it before destroying it.
GoogleSignIn *g_googleSignInReplacement = nullptr;

} // namespace

GoogleSignIn &GoogleSignIn::instance()
{
    if (g_googleSignInReplacement)
        return *g_googleSignInReplacement;
    static LoopbackGoogleSignIn real;
    return real;
}

void GoogleSignIn::setInstance(GoogleSignIn *signIn)
{
    g_googleSignInReplacement = signIn;
}

GoogleSignInSettings GoogleSignInSettings::fromBuild()
{
    GoogleSignInSettings settings;
    settings.clientId = QString::fromUtf8(NUVELA_GOOGLE_SERVER_CLIENT_ID).trimmed();
    // Skipping empty parts keeps doubled spaces from becoming empty scopes.
    settings.scopes = QString::fromUtf8(NUVELA_GOOGLE_API_SCOPES).split(u' ', Qt::SkipEmptyParts);
    settings.authorizationEndpoint = QString::fromUtf8(NUVELA_GOOGLE_AUTHORIZATION_ENDPOINT);
    return settings;
}

namespace google_sign_in {

QString authorizationAddress(const GoogleSignInSettings &settings, quint16 port, const QString &state)
{
    QUrl url(settings.authorizationEndpoint);
    QUrlQuery query;
    query.addQueryItem(u"client_id"_s, settings.clientId);
    // The root path here must agree with the path readLoopbackRequest() accepts.
    query.addQueryItem(u"redirect_uri"_s, u"http://127.0.0.1:%1/"_s.arg(port));
    query.addQueryItem(u"response_type"_s, u"code"_s);
    query.addQueryItem(u"scope"_s, (QStringList{u"openid"_s, u"email"_s, u"profile"_s} + settings.scopes).join(u' '));
    query.addQueryItem(u"state"_s, state);
    // The account is chosen again every time, so a new code is issued.
    query.addQueryItem(u"prompt"_s, u"select_account"_s);
    // Replaces any query the endpoint already carries.
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

// Returns an empty answer for whatever is not a GET of the root path with the expected state; the
// caller then keeps waiting.
LoopbackAnswer readLoopbackRequest(const QByteArray &requestHead, const QString &expectedState)
{
    LoopbackAnswer answer;
    const QByteArray line = requestHead.left(requestHead.indexOf("\r\n"));
    // "GET /?code=abc&state=s HTTP/1.1" gives three parts, of which the second is the target.
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() < 2 || parts.at(0) != "GET")
        return answer;
    const QUrl target(QString::fromLatin1(parts.at(1)));
    if (target.path() != u"/"_s)
        return answer;
    const QUrlQuery query(target.query(QUrl::FullyEncoded));
    const QString state = query.queryItemValue(u"state"_s, QUrl::FullyDecoded);
    // An answer of another request (or none) is not this sign-in's.
    if (!sameText(state, expectedState))
        return answer;
    // An error is looked at before a code, so a request carrying both counts as failed.
    if (query.hasQueryItem(u"error"_s)) {
        const QString error = query.queryItemValue(u"error"_s, QUrl::FullyDecoded);
        // This is OAuth's word for a refused consent, so it becomes a cancel and not a failure;
        // other errors are cut to 80 characters for the message.
        if (error == u"access_denied"_s)
            answer.cancelled = true;
        else
            answer.error = error.left(80);
        return answer;
    }
    const QString code = query.queryItemValue(u"code"_s, QUrl::FullyDecoded);
    if (!code.isEmpty())
        answer.code = code;
    return answer;
}

} // namespace google_sign_in

} // namespace nuvela
