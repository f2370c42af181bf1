/*
 * Builds the daycare settings page: an app bar over a centred heading that repeats the title. In
 * wizard mode it also gets a "later" button in the bar and a finish button at the bottom. Both
 * lead to endWizard(), which hands control back through the callback given to the constructor.
 */
#include "screens/owner/owner_settings_screen.h"

#include "theme/direction.h"
#include "widgets/custom_button.h"
#include "widgets/nuvela_app_bar.h"
#include "widgets/screen_a11y.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

OwnerSettingsScreen::OwnerSettingsScreen(bool wizardMode, std::function<void()> onWizardDone, QWidget *parent)
    : QWidget(parent), m_wizardMode(wizardMode), m_onWizardDone(std::move(onWizardDone))
{
    setObjectName(u"OwnerSettingsScreen"_s);
    setDirection(this, Direction::rightToLeft);
    const QString title = wizardMode ? u"התאמה אישית של המעון"_s : u"הגדרות מעון"_s;
    ScreenA11y::body(this, title);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_bar = new NuvelaAppBar(title, this);
    // The wizard is left through its own two buttons, so the bar is told not to supply a leading
    // button.
    m_bar->setAutomaticallyImplyLeading(!wizardMode);
    page->addWidget(m_bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(24, 24, 24, 24);
    // This stretch and the one after the heading share the free height and centre it; the finish
    // button, added after both, ends up at the bottom.
    body->addStretch();
    auto *heading = new QLabel(title, this);
    heading->setObjectName(u"placeholderTitle"_s);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    heading->setProperty("textStyle", u"headlineSmall"_s);
    body->addWidget(heading);
    body->addStretch();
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

// The exchange empties the member before the call, so a second click finds nothing to run, even
// while the first is still in progress. The callback lives in a local by then and survives the
// deletion of this screen. Without a callback nothing happens.
void OwnerSettingsScreen::endWizard()
{
    // The router replaces this screen; the action may run only once.
    if (auto done = std::exchange(m_onWizardDone, nullptr))
        done();
}

} // namespace nuvela

#include "moc_owner_settings_screen.cpp"
