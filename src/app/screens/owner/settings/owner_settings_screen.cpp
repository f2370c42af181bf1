#include "screens/owner/settings/owner_settings_screen.h"

#include "screens/owner/security/owner_lockouts_screen.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// "משתמשים נעולים": a plain list tile (no section) that opens the lockouts.
QPushButton *lockedUsersTile(QWidget *screen)
{
    auto *tile = new QPushButton(screen);
    tile->setObjectName(u"OwnerSettingsLockedUsers"_s);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setAccessibleName(u"משתמשים נעולים"_s);
    tile->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(tile,
                       u"#OwnerSettingsLockedUsers { background: @surface; border: 1px solid @border;"
                       u" border-radius: 12px; }"_s);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    row->setSpacing(AppTheme::Space::m);
    auto *icon = new QLabel(tile);
    icon->setPixmap(appIcon(u"lock"_s, QColor::fromRgb(AppTheme::kErrorStrong)).pixmap(24, 24));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::Space::xxs);
    auto *title = new QLabel(u"משתמשים נעולים"_s, tile);
    AppTheme::setStyle(title, u"color: @text; font-weight: 600; font-size: @fs(15); background: transparent;"_s);
    auto *subtitle = new QLabel(u"צפייה ושחרור — נעילה אוטומטית אחרי ניסיונות התחברות מרובים"_s, tile);
    subtitle->setWordWrap(true);
    AppTheme::setStyle(subtitle, u"color: @secondaryText; font-size: @fs(13); background: transparent;"_s);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    for (QLabel *label : tile->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    tile->setMinimumHeight(64);
    QObject::connect(tile, &QPushButton::clicked, screen, [screen] {
        if (Navigator *navigator = Navigator::of(screen))
            navigator->push(new OwnerLockoutsScreen, RouteSettings(u"OwnerLockoutsScreen"_s));
    });
    return tile;
}

} // namespace

OwnerSettingsScreen::OwnerSettingsScreen(bool wizardMode, std::function<void()> onWizardDone, QWidget *parent)
    : QWidget(parent),
      m_wizardMode(wizardMode),
      m_onWizardDone(std::move(onWizardDone))
{
    setObjectName(u"OwnerSettingsScreen"_s);
    setDirection(this, Direction::rightToLeft);
    const QString title = wizardMode ? u"התאמה אישית של המעון"_s : u"הגדרות מעון"_s;
    ScreenA11y::body(this, title);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_bar = new NuvelaAppBar(title, this);
    m_bar->setAutomaticallyImplyLeading(!wizardMode);
    page->addWidget(m_bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(24, 24, 24, 24);
    body->addStretch();
    auto *heading = new QLabel(title, this);
    heading->setObjectName(u"placeholderTitle"_s);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    heading->setProperty("textStyle", u"headlineSmall"_s);
    body->addWidget(heading);
    body->addStretch();
    body->addWidget(lockedUsersTile(this));
    if (wizardMode) {
        m_later = new QToolButton(m_bar);
        m_later->setObjectName(u"WizardLater"_s);
        m_later->setText(u"השלם מאוחר יותר"_s);
        m_later->setProperty("buttonStyle", u"text"_s);
        m_bar->addAction(m_later);
        connect(m_later, &QToolButton::clicked, this, &OwnerSettingsScreen::endWizard);

        m_finish = new CustomButton(u"סיום התאמה — נשמר אוטומטית"_s, this);
        m_finish->setObjectName(u"WizardFinish"_s);
        body->addWidget(m_finish);
        connect(m_finish, &QPushButton::clicked, this, &OwnerSettingsScreen::endWizard);
    }
    page->addLayout(body, 1);
}

void OwnerSettingsScreen::endWizard()
{
    // The router replaces this screen; the action may run only once.
    if (auto done = std::exchange(m_onWizardDone, nullptr))
        done();
}

} // namespace nuvela

#include "moc_owner_settings_screen.cpp"
