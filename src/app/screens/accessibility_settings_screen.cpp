/*
 * Lets the user add up to 35% to the app's text size and offers a way to the device's own
 * accessibility settings. The constructor builds the scrolling page and connects the slider, whose
 * step becomes a scale that is written to the provider. The provider holds the real value: after a
 * write, or when it signals a change, syncFromSettings reads the scale back and sets handle and
 * label from it, without starting another write. While the handle is dragged only the label moves,
 * through showValue.
 */
#include "screens/accessibility_settings_screen.h"

#include "providers/accessibility_settings_provider.h"
#include "providers/app_scope.h"
#include "services/platform/url_launcher.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/card_frame.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The highest slider step, not the number of positions: steps 0 to 7 give eight sizes. The scale
// is 1.0 + 0.05 * step, so step 7 gives 1.35, which the "135%" label and the 35% in the text must
// match.
constexpr int kSteps = 7; // 1.00, 1.05 … 1.35

// Left clicks on the slider's track set the value under the pointer, and
// go on as a drag of the handle, instead of stepping towards the click.
class TrackClickSetsValue final : public QProxyStyle {
public:
    // Naming a base style gives this object its own Fusion instance, so it does not wrap the
    // application's style.
    TrackClickSetsValue() : QProxyStyle(u"Fusion"_s) { }
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // The answer to this hint is a set of mouse buttons, not a yes or no.
        if (hint == SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QLabel *textLabel(const QString &text, const char *style)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    // A dynamic property that a style sheet can select on; the wrapper stores it as a string.
    label->setProperty("textStyle", QLatin1String(style));
    return label;
}

} // namespace

// Accepts a null provider: the page then stays at 100%. The two slider signals and the provider's
// signal all end in the same two helpers, so label and spoken value are made in one place.
AccessibilitySettingsScreen::AccessibilitySettingsScreen(AccessibilitySettingsProvider *settings, QWidget *parent)
    : QWidget(parent),
      m_settings(settings)
{
    setObjectName(u"AccessibilitySettingsScreen"_s);
    setDirection(this, Direction::rightToLeft);
    ScreenA11y::body(this, u"הגדרות נגישות"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new NuvelaAppBar(u"נגישות"_s));

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(12);

    auto *card = new CardFrame;
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 16, 16);
    cardLayout->addWidget(textLabel(u"מידע"_s, "titleLarge"));
    cardLayout->addWidget(textLabel(
        u"האפליקציה מכבדת את הגדרות המערכת (גודל גופן, בולט, ניגודיות כאשר הן זמינות). ניתן להגדיר כאן תוספת מעל הגדרת המערכת. לקוראי מסך: הפעילו «דיבור» או «VoiceOver» בהגדרות המכשיר."_s,
        "bodyMedium"));
    list->addWidget(card);

    list->addWidget(textLabel(u"תוספת גודל טקסט באפליקציה"_s, "titleLarge"));
    list->addWidget(textLabel(u"מעל לגודל שבחרתם בהגדרות המערכת (עד 35% נוספים)."_s, "bodySmall"));

    auto *row = new QHBoxLayout;
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(u"TextScaleSlider"_s);
    m_slider->setRange(0, kSteps);
    m_slider->setPageStep(1);
    // The whole window takes a new text size at each value, so it is not
    // restyled under the pointer that holds the handle (below). A click on
    // the track sets the value under it.
    m_slider->setTracking(false);
    // QWidget::setStyle does not take ownership, so the style is made a child of the slider and
    // goes away with it.
    auto *clickSets = new TrackClickSetsValue;
    clickSets->setParent(m_slider);
    m_slider->setStyle(clickSets);
    // Empty until the syncFromSettings call at the end of the constructor fills it.
    m_value = textLabel(QString(), "titleMedium");
    // In a right-to-left row the first widget stands at the right, where a slider in that
    // direction has its minimum.
    row->addWidget(new QLabel(u"100%"_s));
    row->addWidget(m_slider, 1);
    row->addWidget(new QLabel(u"135%"_s));
    list->addLayout(row);
    list->addWidget(m_value, 0, Qt::AlignCenter);

    // The icon and the label centred together: a style-sheet button would
    // put its label at the far end in a right-to-left layout.
    auto *systemButton = new QPushButton;
    systemButton->setObjectName(u"DeviceAccessibilitySettings"_s);
    systemButton->setProperty("buttonStyle", u"outlined"_s);
    systemButton->setMinimumHeight(48);
    {
        // This layout hides the outer `content` only within the braces; the page handed to the
        // scroll area further down is still the outer one.
        auto *content = new QHBoxLayout(systemButton);
        content->setContentsMargins(12, 0, 12, 0);
        content->setSpacing(8);
        auto *icon = new QLabel;
        icon->setPixmap(appIcon(u"open_in_new"_s, QColor(AppTheme::kMain)).pixmap(18, 18));
        auto *label = new QLabel(u"הגדרות נגישות של המכשיר"_s);
        label->setObjectName(u"DeviceAccessibilitySettingsLabel"_s);
        AppTheme::setStyle(label, u"color: @main; font-weight: 500; background: transparent;"_s);
        content->addStretch();
        for (QLabel *part : {icon, label}) {
            // Clicks on the icon or the text must reach the button beneath, which is the one that
            // is connected.
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
            content->addWidget(part, 0, Qt::AlignVCenter);
        }
        content->addStretch();
    }
    // The button has no text of its own, since the words are in a child label, so a screen reader
    // needs this name.
    systemButton->setAccessibleName(u"הגדרות נגישות של המכשיר — נפתחות מחוץ לאפליקציה (מסך הגדרות המערכת)"_s);
    connect(systemButton, &QPushButton::clicked, this, &AccessibilitySettingsScreen::openSystemSettings);
    list->addWidget(systemButton);

    list->addWidget(textLabel(u"חוק ותקנים (מידע כללי)"_s, "titleLarge"));
    list->addWidget(textLabel(
        u"בישראל חלים חוק שוויון זכויות לאנשים עם מוגבלות והתקנות; לשירותים דיגיטליים מקובל ליישר קו לת״י 5568 (מבוסס WCAG 2.1). הארגון אחראי להצהרת נגישות וביקורת חיצונית לפי נהליו."_s,
        "bodyMedium"));
    list->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // While the handle is held the label follows it; the new size goes to
    // the whole window when it is let go (or at once from the keyboard).
    const auto apply = [this](int step) {
        // With no provider nothing is stored, and the sync that follows takes the handle back to
        // step 0. With one, the sync shows the scale the provider really holds, even if it differs
        // from the step asked for.
        if (m_settings)
            m_settings->setExtraTextScale(1.0 + 0.05 * step);
        syncFromSettings();
    };
    connect(m_slider, &QSlider::valueChanged, this, [this, apply](int step) {
        // A value that changes while the handle is down only updates the label; keyboard steps
        // arrive with the handle up and are applied at once.
        if (m_slider->isSliderDown())
            showValue(1.0 + 0.05 * step);
        else
            apply(step);
    });
    connect(m_slider, &QSlider::sliderMoved, this, [this](int step) { showValue(1.0 + 0.05 * step); });
    connect(m_slider, &QSlider::sliderReleased, this, [this, apply] { apply(m_slider->value()); });
    if (m_settings)
        connect(m_settings, &AccessibilitySettingsProvider::changed, this,
                &AccessibilitySettingsScreen::syncFromSettings);
    // Needs both m_slider and m_value, so it comes after they are built.
    syncFromSettings();
}

QString AccessibilitySettingsScreen::valueLabel() const
{
    return m_value->text();
}

// Brings handle and label in line with the provider. It can run twice for one change, from apply
// and from the changed signal, since a repeat with the same scale alters nothing.
void AccessibilitySettingsScreen::syncFromSettings()
{
    const double scale = m_settings ? m_settings->extraTextScale() : 1.0;
    // Rounded, not cut off: 1.15 - 1.0 divided by 0.05 comes out just under 3 in floating point,
    // and a plain cast would give step 2.
    const int step = static_cast<int>(std::lround((scale - 1.0) / 0.05));
    // A drag under way keeps its handle where the pointer holds it.
    if (m_slider->value() != step && !m_slider->isSliderDown()) {
        // Without the blocker setValue would emit valueChanged, and apply would write to the
        // provider again. A scale beyond the range leaves the handle at its end, while the label
        // still shows the true percentage.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(step);
    }
    if (!m_slider->isSliderDown())
        showValue(scale);
}

void AccessibilitySettingsScreen::showValue(double scale)
{
    // Rounded for the same reason as the step: 1.15 * 100 falls slightly short of 115. The label
    // then reads "115%" and the description "1.15".
    const int percent = static_cast<int>(std::lround(scale * 100));
    m_value->setText(QString::number(percent) + u'%');
    m_slider->setAccessibleName(u"תוספת גודל טקסט, "_s + QString::number(percent) + u" אחוז מגודל מערכת"_s);
    m_slider->setAccessibleDescription(QString::number(scale, 'f', 2));
}

void AccessibilitySettingsScreen::openSystemSettings()
{
    // The desktop has no settings page of the program to open.
    const QUrl settingsLink(u"app-settings:"_s);
    // The link is opened only if the launcher says it can be; if either call fails, the user is
    // told the way to the settings by hand.
    if (UrlLauncher::instance().canOpen(settingsLink) && UrlLauncher::instance().open(settingsLink))
        return;
    UiBridge::snack(u"פתחו ידנית: הגדרות > נגישות (או תצוגה) במכשיר"_s);
}

void pushAccessibilitySettingsFirstRun(QWidget *context)
{
    Navigator *navigator = Navigator::of(context);
    AppScope *scope = AppScope::of(context);
    // Checked before the screen is created, because it is made without a parent and would belong
    // to no one if there were no navigator to take it.
    if (!navigator || !scope)
        return;
    navigator->push(new AccessibilitySettingsScreen(scope->accessibility()), RouteSettings(u"/accessibility"_s));
}

} // namespace nuvela

#include "moc_accessibility_settings_screen.cpp"
