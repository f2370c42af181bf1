#include "utils/friendly_error.h"

#include "services/api/api_errors.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QString friendlyErrorMessage(const QString &errorTextForm)
{
    static const QString kPlainPrefix = u"Exception: "_s;
    static const QString kApiPrefix = u"NuvelaApiException: "_s;

    QString text = errorTextForm;
    if (text.startsWith(kPlainPrefix))
        text = text.mid(kPlainPrefix.size());
    if (text.startsWith(kApiPrefix))
        text = text.mid(kApiPrefix.size());
    text = text.trimmed();
    if (text.isEmpty())
        return u"אירעה שגיאה. נסה/י שוב."_s;

    const QString lower = text.toLower();
    const auto has = [&lower](QStringView part) { return lower.contains(part); };

    if ((has(u"invalid") && has(u"token")) || has(u"no_token")
        || has(u"authorization token required"))
        return u"תוקף ההתחברות פג. אנא התחבר/י מחדש."_s;
    if (has(u"rest_forbidden") || has(u"rest_cookie_invalid_nonce")
        || (has(u"forbidden") && !has(u"not")))
        return u"אין הרשאה. נסה/י להתחבר מחדש."_s;
    if (has(u"socketexception") || has(u"handshakeexception"))
        return u"אין חיבור לאינטרנט. בדוק/בדקי את החיבור ונסה/י שוב."_s;
    if (has(u"timeoutexception") || has(u"timed out"))
        return u"הזמן הקצוב לקריאה הסתיים. נסה/י שוב."_s;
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
