// The body of the card "סנכרון מסמכים (Gmail)": the document sync switch
// (saved with the rest of the settings), the state of the daycare's Gmail
// link with a way to link it in the browser and to check it again, and the
// site's page of further links.

#include "screens/owner/settings/gmail_link_state.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/integrations/gmail_status.h"
#include "services/settings/settings_document.h"
#include "services/shell/web_dashboard_link.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

namespace {

// Shows the Gmail link from a GmailLinkState that belongs to the settings screen and not to this
// card. The buttons only ask that object to connect or refresh; its changed signal then runs one
// show lambda that sets texts, icons and enabled states together. No handler here edits the status
// directly, so the card follows the link's state even when something else started the check. The
// sync switch is bound to the settings values and has no influence on the link's buttons.
QPushButton *documentSyncOutlined(const QString &text, const QString &icon, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setIcon(appIcon(icon, QColor::fromRgb(AppTheme::kMainDeep)));
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(button,
                       u"QPushButton { background: transparent; color: @mainDeep; border: 1px solid @main;"
                       u" border-radius: 10px; padding: 8px 12px; font-weight: 600; text-align: center; }"
                       u" QPushButton:disabled { color: @muted; border-color: @border; }"_s);
    return button;
}

} // namespace

// The site button's handler refers to the context's controls, which must outlive the body.
QWidget *documentSync(SettingsSectionContext &context)
{
    SettingsControls &controls = context.controls;
    // Without a screen there is no link state: the card is still built, but both Gmail buttons
    // stay disabled and unconnected.
    GmailLinkState *gmail = context.screen ? context.screen->gmailLink() : nullptr;
    auto *body = new QWidget;
    body->setObjectName(u"DocumentSyncSection"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(controls.helperText(u"הפעלה/כיבוי סנכרון מסמכים (כמו בשדה באתר). חיבור חשבון Gmail מתבצע "
                                          u"בדפדפן חיצוני (נדרש לרוב להתחברות Google)."_s));
    QCheckBox *toggle = controls.checkRow(u"סנכרון מסמכים (Gmail) פעיל"_s, &context.values.documentSyncEnabled);
    toggle->setObjectName(u"DocumentSyncToggle"_s);
    column->addWidget(toggle);

    auto *status = new QLabel(body);
    status->setObjectName(u"GmailStatusLine"_s);
    status->setWordWrap(true);
    AppTheme::setStyle(status, u"color: @text; font-size: @fs(14); font-weight: 600;"_s);
    column->addWidget(status);

    QPushButton *connect = documentSyncOutlined(u"חיבור Gmail בדפדפן"_s, u"mail"_s, u"GmailConnectBrowser"_s, body);
    // A child of the button itself, so it appears inside it and takes the place of the mail icon
    // while the browser is being opened.
    auto *spinner = new ProgressRing(16, 2, connect);
    spinner->setColor(QColor::fromRgb(AppTheme::kMainDeep));
    spinner->setAccessibleName(u"פותח…"_s);
    spinner->hide();
    auto *connectRow = new QHBoxLayout(connect);
    connectRow->setContentsMargins(12, 0, 12, 0);
    connectRow->addWidget(spinner, 0, Qt::AlignLeading | Qt::AlignVCenter);
    // The stretch keeps the ring at the leading edge, while the button paints its own centred text
    // independently of this layout.
    connectRow->addStretch(1);
    column->addWidget(connect);

    QPushButton *site = documentSyncOutlined(u"חיבורים באתר (וואטסאפ / Outlook / בנקים)"_s, u"open_in_new"_s,
                                             u"DocumentSyncSiteLinks"_s, body);
    column->addWidget(site);
    column->addWidget(controls.helperText(u"באתר: תזרים מזומנים ← טאב «חיבורים». שם מוגדרים חיבורים שלא זמינים כאן "
                                          u"באפליקציה."_s));
    auto *refresh = new QPushButton(u"רענון סטטוס Gmail"_s, body);
    refresh->setObjectName(u"GmailStatusRefresh"_s);
    refresh->setIcon(appIcon(u"refresh"_s, QColor::fromRgb(AppTheme::kMainDeep)));
    refresh->setProperty("buttonStyle", u"text"_s);
    refresh->setCursor(Qt::PointingHandCursor);
    column->addWidget(refresh, 0, Qt::AlignLeading);

    // Guarded because the link state is not owned by the body; if it is gone, show treats the link
    // as absent.
    const QPointer<GmailLinkState> link(gmail);
    // Works from the current state alone and remembers nothing between calls, so it can run any
    // number of times in any order.
    const auto show = [link, status, connect, spinner, refresh] {
        const bool checking = link && link->checking();
        const bool opening = link && link->opening();
        // With no link the line is made from not checking and no status, the same input as a link
        // whose status is not known yet.
        status->setText(gmail_status::statusLine(checking, link ? link->status() : std::nullopt));
        connect->setText(opening ? u"פותח…"_s : u"חיבור Gmail בדפדפן"_s);
        // An empty icon clears the mail icon for as long as the ring is visible.
        connect->setIcon(opening ? QIcon() : appIcon(u"mail"_s, QColor::fromRgb(AppTheme::kMainDeep)));
        spinner->setVisible(opening);
        // Blocked during a check as well as during opening, so a second press cannot start another
        // attempt while either runs.
        connect->setEnabled(link && !opening && !checking);
        // Stays usable while the browser is opening; only a check already under way disables it.
        refresh->setEnabled(link && !checking);
    };
    // Called once by hand, since changed is emitted only on later changes and the buttons would
    // otherwise start out enabled.
    show();
    if (gmail) {
        // The body is the context object, so the connection ends with it and show does not touch
        // deleted child widgets.
        QObject::connect(gmail, &GmailLinkState::changed, body, show);
        // Here the link state is the context object, which drops the handler if that object is
        // destroyed first and keeps the captured pointer valid.
        QObject::connect(connect, &QPushButton::clicked, gmail, [gmail] { gmail->connectInBrowser(); });
        QObject::connect(refresh, &QPushButton::clicked, gmail, [gmail] { gmail->refresh(); });
    }
    // Connected outside the condition, because the site's page can be opened without any Gmail
    // link state.
    QObject::connect(site, &QPushButton::clicked, body,
                     [&controls] { controls.openExternalWeb(webDaycareDashboardTab(u"cashflow"_s).toString()); });
    return body;
}

} // namespace nuvela::settings_section
