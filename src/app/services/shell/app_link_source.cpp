/*
 * Picks the first usable link from the command-line arguments and passes later links and errors on
 * as signals. deliver() does not run isAppLink(), so a receiver gets the text as it was handed in.
 */
#include "services/shell/app_link_source.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

AppLinkSource::AppLinkSource(std::optional<QString> initialLink, QObject *parent)
    : QObject(parent),
      m_initialLink(std::move(initialLink))
{
}

bool AppLinkSource::isAppLink(const QString &text)
{
    if (text.isEmpty() || text.startsWith(u'-'))
        return false;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    return scheme == u"nuvela"_s || scheme == u"http"_s || scheme == u"https"_s;
}

std::optional<QString> AppLinkSource::linkFromArguments(const QList<QByteArray> &argumentsUtf8)
{
    for (const QByteArray &argument : argumentsUtf8) {
        // The trimmed text is what gets tested and returned.
        const QString text = QString::fromUtf8(argument).trimmed();
        if (isAppLink(text))
            return text;
    }
    return std::nullopt;
}

void AppLinkSource::deliver(const QString &link)
{
    Q_EMIT linkReceived(link);
}

void AppLinkSource::reportError(const QString &error)
{
    Q_EMIT errorOccurred(error);
}

} // namespace nuvela

#include "moc_app_link_source.cpp"
