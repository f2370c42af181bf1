/*
 * Shows an update offer as a modal card and lets the user open its link or put it off. install()
 * registers a presenter with AppUpdateService; when called, it passes the offer to show(), which
 * pushes the dialog on the navigator of the given context and waits for that route to end.
 */
#include "widgets/shell/app_update_dialog.h"

#include "services/platform/url_launcher.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "widgets/frame/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

AppUpdateDialog::AppUpdateDialog(AppUpdateService::Offer offer, QWidget *parent)
    : DismissibleModalCard(u"עדכון זמין"_s, u"info"_s, parent),
      m_offer(std::move(offer))
{
    setObjectName(u"AppUpdateDialog"_s);
    setDirection(this, Direction::rightToLeft);
    // Reads m_offer, since the parameter has already been moved from.
    m_text = new QLabel(m_offer.text, box());
    m_text->setObjectName(u"AppUpdateText"_s);
    m_text->setWordWrap(true);
    // The leading edge follows the layout direction, so it is the right side here.
    m_text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_text->setProperty("textStyle", u"bodyMedium"_s);
    body()->addWidget(m_text);
    if (!m_offer.linkUrl.isEmpty()) {
        m_link = new QPushButton(m_offer.linkLabel, box());
        m_link->setObjectName(u"AppUpdateLink"_s);
        m_link->setProperty("buttonStyle", u"outlined"_s);
        m_link->setCursor(Qt::PointingHandCursor);
        body()->addWidget(m_link);
        connect(m_link, &QPushButton::clicked, this, &AppUpdateDialog::openLink);
    }
    m_later = new QPushButton(u"אחר כך"_s, box());
    m_later->setObjectName(u"AppUpdateLater"_s);
    m_later->setProperty("buttonStyle", u"text"_s);
    actions()->addWidget(m_later);
    // The build is set aside before finish(), so the choice is already recorded when the code
    // awaiting the dialog resumes.
    connect(m_later, &QPushButton::clicked, this, [this] {
        AppUpdateService::setAside(m_offer.latestBuild);
        finish();
    });
}

// Either a refused canOpen() or a failed open() leads to the message. The dialog isn't finished
// here in any case, so "אחר כך" remains available.
void AppUpdateDialog::openLink()
{
    const QUrl url(m_offer.linkUrl);
    UrlLauncher &launcher = UrlLauncher::instance();
    if (launcher.canOpen(url) && launcher.open(url))
        return;
    UiBridge::snack(u"לא ניתן לפתוח קישור: "_s + m_offer.linkUrl, SnackKind::failure);
}

// Without a context or a navigator it completes at once and the offer is dropped unseen.
QCoro::Task<> AppUpdateDialog::show(QWidget *context, AppUpdateService::Offer offer)
{
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        co_return;
    co_await navigator->push(new AppUpdateDialog(std::move(offer)), RouteSettings::popup(u"/app-update"_s));
}

void AppUpdateDialog::install()
{
    AppUpdateService::setDialogPresenter([](QObject *context, AppUpdateService::Offer offer) -> QCoro::Task<> {
        // The service passes a plain QObject; one that is null or no widget ends the presenter
        // without a dialog.
        QPointer<QWidget> widget(qobject_cast<QWidget *>(context));
        if (!widget)
            co_return;
        co_await AppUpdateDialog::show(widget, std::move(offer));
    });
}

} // namespace nuvela

#include "moc_app_update_dialog.cpp"
