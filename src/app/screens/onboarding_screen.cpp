/*
 * Shows a four-page introduction with a back button, a skip button, accessibility settings, page
 * dots and one main action button. `m_currentPage` is the only paging state: buttons and arrow
 * keys change it through `goToPage`, which clamps it and calls `refresh` to bring the pager, dots
 * and button into line. Skipping and pressing the button on the last page end the same way, by
 * storing a completion flag and then calling the owner's callback.
 */
#include "screens/onboarding_screen.h"

#include "screens/accessibility_settings_screen.h"
#include "services/platform/preferences.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Must equal the length of `pages()`: the pager is filled from that list, but the dots, the clamp
// and the last-page test use this number. With a fifth entry alone, the clamp would still stop at
// index 3 and the new page could not be reached.
constexpr int kPageCount = 4;

// Returns a page without a parent; the pager takes ownership when it is added. The stretches above
// and below keep the content vertically centred.
QWidget *buildPage(const OnboardingPage &page)
{
    auto *w = new QWidget;
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(32, 12, 32, 12);
    layout->setSpacing(20);
    layout->addStretch();
    auto *tile = new QLabel;
    tile->setFixedSize(160, 160);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(appIcon(page.icon, Qt::white).pixmap(80, 80));
    AppTheme::setStyle(tile,
                       u"background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
                       u" border-radius: 40px;"_s.arg(page.from.name(), page.to.name()));
    layout->addWidget(tile, 0, Qt::AlignHCenter);
    auto *title = new QLabel(page.title);
    title->setProperty("textStyle", u"displayMedium"_s);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setAccessibleDescription(u"כותרת"_s);
    layout->addWidget(title);
    // Each blank line of the source text becomes one line break: "a.\n\nb." turns into "a.<br>b.".
    // The label is therefore set to rich text, and page texts must not hold characters that HTML
    // would interpret.
    auto *text = new QLabel(page.text.split(u"\n\n"_s).join(u"<br>"_s));
    text->setTextFormat(Qt::RichText);
    text->setProperty("textStyle", u"bodyLarge"_s);
    AppTheme::setStyle(text, u"color: @secondaryText;"_s);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addStretch();
    ScreenA11y::body(w, OnboardingScreen::pageLabel(page));
    return w;
}

} // namespace

const QList<OnboardingPage> &OnboardingScreen::pages()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The order here is the order shown.
    static const QList<OnboardingPage> list{
        {u"ברוכים הבאים ל-Nuvela"_s,
         u"מערכת נוכחות חכמה למעונות יום וגני ילדים.\n\nדיווח נוכחות קל ומהיר לילדים ולצוות."_s, u"home"_s,
         QColor(AppTheme::kOnboardingVioletFrom), QColor(AppTheme::kOnboardingVioletTo)},
        {u"דיווח בקלות"_s, u"סמנו נוכחות בלחיצה אחת.\n\nקבלו התראות על ילדים שטרם הגיעו.\n\nצפו בסטטוס בזמן אמת."_s,
         u"calendar_tick"_s, QColor(AppTheme::kOnboardingGreenFrom), QColor(AppTheme::kOnboardingGreenTo)},
        {u"תקשורת עם ההורים"_s, u"שלחו הודעות והתראות.\n\nשתפו תמונות ועדכונים.\n\nקבלו הצהרות בריאות דיגיטליות."_s,
         u"message"_s, QColor(AppTheme::kOnboardingBlueFrom), QColor(AppTheme::kOnboardingBlueTo)},
        {u"מעקב ודוחות"_s, u"דוחות נוכחות מפורטים.\n\nמעקב התפתחות ילדים.\n\nייצוא נתונים לרואה חשבון."_s, u"chart"_s,
         QColor(AppTheme::kOnboardingOrangeFrom), QColor(AppTheme::kOnboardingOrangeTo)},
    };
    return list;
}

QString OnboardingScreen::pageLabel(const OnboardingPage &page)
{
    QString text = page.text;
    // Collapses a newline and all whitespace around it into one space, so a title "T" with text
    // "a.\n\nb." is read out as "T. a. b.". This works on a copy; the page keeps its breaks for
    // `buildPage`.
    text.replace(QRegularExpression(u"\\s*\\n\\s*"_s), u" "_s);
    return page.title + u". "_s + text.trimmed();
}

OnboardingScreen::OnboardingScreen(std::function<void()> onComplete, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent),
      m_onComplete(std::move(onComplete)),
      m_onBack(std::move(onBack))
{
    setObjectName(u"OnboardingScreen"_s);
    // Lets the screen itself hold the keyboard focus, so that arrow keys can reach
    // `keyPressEvent`.
    setFocusPolicy(Qt::StrongFocus);
    ScreenA11y::body(this, u"הדרכה ראשונית"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 20);
    outer->setSpacing(12);

    // Back points towards the start of reading, which is the right-hand side in a right-to-left
    // layout. The direction is read once for this button, whereas `refresh` reads it again each
    // time.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    auto *top = new QHBoxLayout;
    auto *back =
        new QPushButton(appIcon(rtl ? u"arrow_forward"_s : u"arrow_back"_s, QColor(AppTheme::kMain)), u"חזרה"_s);
    back->setProperty("buttonStyle", u"text"_s);
    back->setToolTip(u"חזרה לבחירת שפה"_s);
    connect(back, &QPushButton::clicked, this, [this] {
        // Calling an empty `std::function` throws, so a missing callback simply makes the button
        // do nothing.
        if (m_onBack)
            m_onBack();
    });
    auto *a11y = new QToolButton;
    a11y->setIcon(appIcon(u"accessibility"_s, QColor(AppTheme::kMain)));
    a11y->setIconSize(QSize(24, 24));
    a11y->setToolTip(u"הגדרות נגישות"_s);
    a11y->setAccessibleName(u"הגדרות נגישות"_s);
    connect(a11y, &QToolButton::clicked, this, [this] { pushAccessibilitySettingsFirstRun(this); });
    auto *skip = new QPushButton(u"דלג"_s);
    skip->setObjectName(u"OnboardingSkip"_s);
    skip->setProperty("buttonStyle", u"text"_s);
    skip->setToolTip(u"דלג על ההדרכה"_s);
    connect(skip, &QPushButton::clicked, this, &OnboardingScreen::skipOnboarding);
    top->addWidget(back);
    top->addStretch();
    top->addWidget(a11y);
    top->addStretch();
    top->addWidget(skip);
    outer->addLayout(top);

    m_pager = new QStackedWidget;
    // Insertion order makes the stack index equal to the page index, which `refresh` relies on.
    for (const OnboardingPage &page : pages())
        m_pager->addWidget(buildPage(page));
    outer->addWidget(m_pager, 1);

    auto *dots = new QHBoxLayout;
    dots->setSpacing(8);
    dots->addStretch();
    // The dots get only a height here; width, colour and accessible name depend on the current
    // page and come from `refresh`.
    for (int i = 0; i < kPageCount; ++i) {
        auto *dot = new QWidget;
        dot->setFixedHeight(8);
        m_indicators << dot;
        dots->addWidget(dot);
    }
    dots->addStretch();
    outer->addLayout(dots);

    m_action = new CustomButton(u"הבא"_s);
    connect(m_action, &QPushButton::clicked, this, &OnboardingScreen::nextPage);
    outer->addWidget(m_action);
    // Must come last, since it uses the pager, the dots and the action button created above.
    refresh();
}

void OnboardingScreen::goToPage(int index)
{
    // Callers may pass one step beyond either end: -1 becomes 0 and 4 becomes 3, so the page stays
    // put and is merely redrawn.
    m_currentPage = std::clamp(index, 0, kPageCount - 1);
    refresh();
}

void OnboardingScreen::nextPage()
{
    // From index 2 the button moves to 3; pressed again there, it completes the introduction.
    if (m_currentPage >= kPageCount - 1) {
        completeOnboarding();
        return;
    }
    goToPage(m_currentPage + 1);
}

void OnboardingScreen::skipOnboarding()
{
    // A skip stores the same flag as finishing, so the two cannot be told apart afterwards.
    completeOnboarding();
}

void OnboardingScreen::completeOnboarding()
{
    // The flag is written before the callback runs, so the owner is not told of completion when
    // the write throws.
    try {
        Preferences::instance().setValue(u"onboarding_complete"_s, true);
    } catch (const std::exception &) {
        return; // stays on screen; the user can press again
    }
    if (m_onComplete)
        m_onComplete();
}

void OnboardingScreen::keyPressEvent(QKeyEvent *event)
{
    // Paging by keys stands in for swiping: towards the reading direction's
    // end is forward.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Goes through `goToPage`, not `nextPage`, so a forward key on the last page does nothing and
    // cannot complete the introduction by accident.
    if (event->key() == (rtl ? Qt::Key_Left : Qt::Key_Right)) {
        goToPage(m_currentPage + 1);
        return;
    }
    if (event->key() == (rtl ? Qt::Key_Right : Qt::Key_Left)) {
        goToPage(m_currentPage - 1);
        return;
    }
    // Other keys keep the default handling, which lets a parent widget see them.
    QWidget::keyPressEvent(event);
}

// Derives everything visible from `m_currentPage`, so calling it repeatedly is harmless. Any new
// code that changes the page must end here.
void OnboardingScreen::refresh()
{
    m_pager->setCurrentIndex(m_currentPage);
    for (int i = 0; i < m_indicators.size(); ++i) {
        QWidget *dot = m_indicators.at(i);
        const bool current = i == m_currentPage;
        // The current dot becomes a 32 by 8 pill, the others 8 by 8 circles; the 4px radius is
        // half the fixed height.
        dot->setFixedWidth(current ? 32 : 8);
        AppTheme::setStyle(dot,
                           u"background: %1; border-radius: 4px;"_s.arg(current ? QColor(AppTheme::kMain).name()
                                                                                : QColor(AppTheme::kBorder).name()));
        // Width and colour alone tell a screen reader nothing, so position and selection are also
        // put into words, counted from 1: index 1 is page 2 of 4.
        QString label = u"עמוד "_s + QString::number(i + 1) + u" מתוך "_s + QString::number(kPageCount);
        if (current)
            label += u", נבחר"_s;
        dot->setAccessibleName(label);
    }
    const bool last = m_currentPage == kPageCount - 1;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_action->setLabel(last ? u"בואו נתחיל!"_s : u"הבא"_s);
    // Forward is the mirror of the back button, so right-to-left uses the arrow that left-to-right
    // uses for back.
    m_action->setIcon(last ? appIcon(u"rocket"_s, Qt::white)
                           : appIcon(rtl ? u"arrow_back"_s : u"arrow_forward"_s, Qt::white));
    m_action->setColor(last ? QColor(AppTheme::kAccentGreen) : QColor(AppTheme::kMain));
    m_action->setAccessibleName(last ? u"התחל להשתמש באפליקציה"_s : u"הבא לעמוד הבא בהדרכה"_s);
}

} // namespace nuvela

#include "moc_onboarding_screen.cpp"
