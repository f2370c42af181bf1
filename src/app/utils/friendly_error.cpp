/*
 * Turns an error's text form into one sentence for the user. The overloads taking an exception
 * first get that text from errorText, so the three share one path: prefixes are removed, the
 * program's own transport failures are matched by kind, then known English fragments are searched
 * for, and whatever is left is shown as it is. The first match wins, so the order of the checks
 * decides the result.
 */
#include "utils/friendly_error.h"

#include "utils/errors.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QString kOffline = u"אין חיבור לאינטרנט. בדוק/בדקי את החיבור ונסה/י שוב."_s;
const QString kTimeout = u"הזמן הקצוב לקריאה הסתיים. נסה/י שוב."_s;

QString transportSentence(TransportFailureKind kind)
{
    switch (kind) {
    case TransportFailureKind::connectionTimeout:
    case TransportFailureKind::sendTimeout:
    case TransportFailureKind::receiveTimeout:
        return kTimeout;
    case TransportFailureKind::connectionError: // refused, reset or unreachable
    case TransportFailureKind::badCertificate: // the secure handshake failed
        return kOffline;
    case TransportFailureKind::cancel:
        return u"הבקשה בוטלה."_s;
    // These kinds say nothing the user could act on, so they share the general sentence below.
    case TransportFailureKind::badResponse:
    case TransportFailureKind::unknown:
        break;
    }
    return u"שגיאה בתקשורת עם השרת"_s;
}

// The sentence for the program's own transport failures, whose text form
// begins "TransportFailure [kind]"; none for any other text.
std::optional<QString> transportFailureSentence(const QString &text)
{
    static const QString kPrefix = u"TransportFailure ["_s;
    if (!text.startsWith(kPrefix))
        return std::nullopt;
    // In "TransportFailure [sendTimeout]: ..." the prefix takes 18 characters and the bracket is
    // at 29, so the name is the 11 characters between.
    const qsizetype end = text.indexOf(u']', kPrefix.size());
    const QStringView name = QStringView(text).mid(kPrefix.size(), end - kPrefix.size());
    // Relies on the kinds being numbered without gaps and on unknown being the last; a kind added
    // after it would not be tried. Without a closing bracket the loop is skipped and the general
    // sentence is used.
    for (int i = 0; end > 0 && i <= int(TransportFailureKind::unknown); ++i) {
        const auto kind = TransportFailureKind(i);
        if (name == transportFailureKindName(kind))
            return transportSentence(kind);
    }
    return transportSentence(TransportFailureKind::unknown);
}

} // namespace

QString friendlyErrorMessage(const QString &errorTextForm)
{
    static const QString kPlainPrefix = u"Exception: "_s;
    static const QString kApiPrefix = u"NuvelaApiException: "_s;

    QString text = errorTextForm;
    // The plain prefix goes first, so an API error's text wrapped in a plain error loses both
    // prefixes.
    if (text.startsWith(kPlainPrefix))
        text = text.mid(kPlainPrefix.size());
    if (text.startsWith(kApiPrefix))
        text = text.mid(kApiPrefix.size());
    text = text.trimmed();
    // Tested after the prefixes are cut and the blanks trimmed, so a bare "Exception: " still
    // gives a sentence.
    if (text.isEmpty())
        return u"אירעה שגיאה. נסה/י שוב."_s;
    if (const std::optional<QString> sentence = transportFailureSentence(text))
        return *sentence;

    // The lowered copy serves only the searches; the text returned at the end keeps its own case.
    const QString lower = text.toLower();
    const auto has = [&lower](QStringView part) { return lower.contains(part); };

    // The two words need not be adjacent: "Invalid login token" matches as well.
    if ((has(u"invalid") && has(u"token")) || has(u"no_token") || has(u"authorization token required"))
        return u"תוקף ההתחברות פג. אנא התחבר/י מחדש."_s;
    if (has(u"rest_forbidden") || has(u"rest_cookie_invalid_nonce") || (has(u"forbidden") && !has(u"not")))
        return u"אין הרשאה. נסה/י להתחבר מחדש."_s;
    if (has(u"socketexception") || has(u"handshakeexception"))
        return kOffline;
    if (has(u"timeoutexception") || has(u"timed out"))
        return kTimeout;
    if (has(u"formatexception") || has(u"failed to parse"))
        return u"תשובה לא תקינה מהשרת."_s;
    return text;
}

QString friendlyErrorMessage(const std::exception &error)
{
    return friendlyErrorMessage(errorText(error));
}

QString friendlyErrorMessage(const std::exception_ptr &error)
{
    return friendlyErrorMessage(errorText(error));
}

} // namespace nuvela
