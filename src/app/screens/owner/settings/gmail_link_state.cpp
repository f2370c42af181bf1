/*
 * Keeps two busy flags and the last known link status, and emits changed() on both sides of each
 * wait so that a listener can redraw. Both coroutines wait on the owner's holder and may outlast
 * this object, so they test a QPointer to it before touching members again.
 */
#include "screens/owner/settings/gmail_link_state.h"

#include "providers/owner_provider.h"
#include "services/platform/url_launcher.h"
#include "services/shell/ui_bridge.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

GmailLinkState::GmailLinkState(OwnerProvider *owner, QObject *parent) : QObject(parent), m_owner(owner) { }

QCoro::Task<> GmailLinkState::refresh()
{
    const QPointer<GmailLinkState> self(this);
    if (m_checking)
        co_return;
    m_checking = true;
    Q_EMIT changed();
    std::optional<QJsonObject> reply;
    if (m_owner) {
        const QPointer<OwnerProvider> owner(m_owner);
        reply = co_await owner->fetchGmailStatus();
    }
    if (!self)
        co_return;
    m_checking = false;
    // Without an owner the reply is still nullopt here, so the status is set from that and the
    // check ends as usual.
    m_status = GmailStatus::fromReply(reply);
    Q_EMIT changed();
}

QCoro::Task<> GmailLinkState::connectInBrowser()
{
    const QPointer<GmailLinkState> self(this);
    if (m_opening || !m_owner)
        co_return;
    const QPointer<OwnerProvider> owner(m_owner);
    m_opening = true;
    Q_EMIT changed();
    const std::optional<QString> address = co_await owner->getGmailAuthUrl();
    if (!self)
        co_return;
    m_opening = false;
    Q_EMIT changed();
    if (!address) {
        const std::optional<QString> error = owner ? owner->error() : std::nullopt;
        UiBridge::snack(error ? *error : u"לא ניתן לקבל קישור חיבור ל-Gmail"_s, SnackKind::failure);
        co_return;
    }
    const QUrl url(*address, QUrl::StrictMode);
    // StrictMode makes malformed text invalid; the host test also turns away text such as "abc",
    // which parses as a relative path.
    if (!url.isValid() || url.host().isEmpty()) {
        UiBridge::snack(u"קישור חיבור לא תקין"_s, SnackKind::failure);
        co_return;
    }
    UrlLauncher::instance().open(url);
    UiBridge::snack(u"לאחר ההתחברות בדפדפן — משוך מחדש את ההגדרות (או סגור ופתח את המסך)"_s);
}

} // namespace nuvela

#include "moc_gmail_link_state.cpp"
