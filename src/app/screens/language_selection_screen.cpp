/*
 * Lets the user pick the language of the interface, stores it and moves on. A row per supported
 * language comes from LanguageHelper; a click passes the row's code to select(), which keeps it in
 * m_selectedCode and has refreshRows() set the rows from it. That member, not the rows' checked
 * states, is what gets saved. saveLanguageAndContinue() writes the preferences first, then
 * switches the locale and last calls the callback, so a failed write leaves the running locale as
 * it was.
 */
#include "screens/language_selection_screen.h"

#include "l10n/language_helper.h"
#include "navigator_keys.h"
#include "screens/accessibility_settings_screen.h"
#include "services/platform/preferences.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

// One language of the list: flag, native name, English name, and a check
// badge while selected.
class LanguageRow : public QAbstractButton {
public:
    LanguageRow(const SupportedLanguage &language, QWidget *parent = nullptr)
        : QAbstractButton(parent),
          m_language(language)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(64);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 16, 10);
        row->setSpacing(14);
        // Flags need a colour emoji font; without one the code stands in.
        const bool emoji = QFontDatabase::families().contains(u"Noto Color Emoji"_s);
        m_flag = new QLabel(emoji ? language.flag : language.code.toUpper());
        m_flag->setFixedWidth(40);
        m_flag->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(m_flag,
                           emoji ? u"font-size: @fs(26);"_s
                                 : u"font-size: @fs(13); font-weight: 700; color: @secondaryText; background: @divider;"
                                   u" border-radius: 8px; padding: 6px 0;"_s);
        auto *names = new QVBoxLayout;
        names->setSpacing(2);
        m_native = new QLabel(language.nativeName);
        m_english = new QLabel(language.englishName);
        m_english->setProperty("textStyle", u"bodySmall"_s);
        names->addWidget(m_native);
        names->addWidget(m_english);
        m_badge = new QLabel;
        m_badge->setFixedSize(26, 26);
        m_badge->setAlignment(Qt::AlignCenter);
        m_badge->setPixmap(appIcon(u"check"_s, Qt::white).pixmap(16, 16));
        AppTheme::setStyle(m_badge, u"background: %1; border-radius: 13px;"_s.arg(QColor(AppTheme::kMain).name()));
        // The labels let the mouse through, so a press anywhere on the row reaches the button
        // itself.
        for (QLabel *label : {m_flag, m_native, m_english, m_badge})
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_flag);
        row->addLayout(names, 1);
        row->addWidget(m_badge);
        m_shadow = new QGraphicsDropShadowEffect(this);
        m_shadow->setBlurRadius(16);
        m_shadow->setOffset(0, 3);
        m_shadow->setColor(QColor(124, 158, 178, 70));
        setGraphicsEffect(m_shadow);
        // Needs the badge, the shadow and the native name made above; the row looks unselected
        // until refreshRows() decides.
        setSelected(false);
    }

    QString code() const { return m_language.code; }

    // Keeps the checked state, badge, shadow, font and spoken name in step, so selection must
    // change through here and not by setChecked() alone. setChecked() emits no clicked, so this
    // does not lead back to select().
    void setSelected(bool selected)
    {
        setChecked(selected);
        m_badge->setVisible(selected);
        m_shadow->setEnabled(selected);
        // The pixel size is worked out at this call: at a text scale of 1.3, 16 times 1.3 is 20.8,
        // which rounds to 21 px. The number then stands in the style until the next setSelected().
        AppTheme::setStyle(
            m_native,
            selected ? u"font-size: %1px; font-weight: 700; color: %2;"_s.arg(qRound(16 * AppTheme::currentTextScale()))
                           .arg(QColor(AppTheme::kMain).name())
                     : u"font-size: %1px; font-weight: 500;"_s.arg(qRound(16 * AppTheme::currentTextScale())));
        QString label = m_language.nativeName + u", "_s + m_language.englishName;
        if (selected)
            label += u", נבחר"_s;
        // The selected state is put into words for screen readers, since the badge is only a
        // picture.
        setAccessibleName(label);
        update();
    }

protected:
    // QAbstractButton paints nothing itself, so the frame is drawn here and the labels lie over
    // it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        const qreal width = selected ? 2.0 : 1.0;
        // The pen straddles the outline, so the frame is inset by half its width plus one pixel: 2
        // px on each side for the selected pen of 2, 1.5 px for the pen of 1. Without the inset
        // the outer half of the line would be cut off at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(width / 2 + 1, width / 2 + 1, -width / 2 - 1, -width / 2 - 1);
        QColor fill = selected ? QColor(AppTheme::kMain) : QColor(Qt::white);
        if (selected)
            fill.setAlphaF(0.10f);
        p.setBrush(selected ? QBrush(QColor(AppTheme::kHoverTint)) : QBrush(fill));
        p.setPen(QPen(selected ? QColor(AppTheme::kMain) : QColor(AppTheme::kBorder), width));
        p.drawRoundedRect(r, 14, 14);
    }

private:
    SupportedLanguage m_language;
    QLabel *m_flag;
    QLabel *m_native;
    QLabel *m_english;
    QLabel *m_badge;
    QGraphicsDropShadowEffect *m_shadow;
};

LanguageSelectionScreen::LanguageSelectionScreen(std::function<void()> onLanguageSelected, QWidget *parent)
    : QWidget(parent),
      m_onLanguageSelected(std::move(onLanguageSelected))
{
    setObjectName(u"LanguageSelectionScreen"_s);
    ScreenA11y::body(this, u"בחירת שפה לממשק האפליקציה"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 28, 24, 20);
    outer->setSpacing(12);

    auto *tile = new QLabel;
    tile->setFixedSize(72, 72);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(appIcon(u"global"_s, Qt::white).pixmap(38, 38));
    AppTheme::setStyle(tile, u"background: %1; border-radius: 20px;"_s.arg(QColor(AppTheme::kMain).name()));
    outer->addWidget(tile, 0, Qt::AlignHCenter);
    auto *title = new QLabel(u"בחר שפה"_s);
    title->setProperty("textStyle", u"displayMedium"_s);
    title->setAccessibleName(u"בחר שפה"_s);
    title->setAccessibleDescription(u"כותרת"_s);
    title->setAlignment(Qt::AlignCenter);
    outer->addWidget(title);
    auto *subtitle = new QLabel(u"Choose your language • اختر لغتك • Выберите язык • ቋንቋ ይምረጡ"_s);
    subtitle->setProperty("textStyle", u"bodyMedium"_s);
    AppTheme::setStyle(subtitle, u"color: @secondaryText;"_s);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    outer->addWidget(subtitle);
    outer->addSpacing(8);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *listHost = new QWidget;
    auto *list = new QVBoxLayout(listHost);
    list->setContentsMargins(4, 4, 4, 4);
    list->setSpacing(10);
    for (const SupportedLanguage &language : LanguageHelper::languages()) {
        auto *row = new LanguageRow(language);
        // The lambda takes a copy of the code, as `language` does not outlast the loop.
        connect(row, &QAbstractButton::clicked, this, [this, code = language.code] { select(code); });
        m_rows << row;
        list->addWidget(row);
    }
    list->addStretch();
    scroll->setWidget(listHost);
    outer->addWidget(scroll, 1);

    auto *a11y = new QPushButton(appIcon(u"accessibility"_s, QColor(AppTheme::kMain)), u"הגדרות נגישות"_s);
    a11y->setProperty("buttonStyle", u"text"_s);
    a11y->setAccessibleName(u"הגדרות נגישות: הגדלת טקסט והגדרות מערכת, זמין לפני המשך"_s);
    connect(a11y, &QPushButton::clicked, this, [this] { pushAccessibilitySettingsFirstRun(this); });
    outer->addWidget(a11y, 0, Qt::AlignHCenter);

    m_continue = new CustomButton(u"המשך"_s);
    m_continue->setIcon(
        appIcon(layoutDirection() == Qt::RightToLeft ? u"arrow_back"_s : u"arrow_forward"_s, Qt::white));
    m_continue->setAccessibleName(u"המשך אחרי בחירת שפה"_s);
    connect(m_continue, &QPushButton::clicked, this, &LanguageSelectionScreen::saveLanguageAndContinue);
    outer->addWidget(m_continue);

    // The stored language, when there is one, is preselected.
    const QString saved = Preferences::instance().string(u"app_language"_s);
    // With nothing stored, m_selectedCode keeps its initial value. A stored code that matches no
    // row leaves the rows unselected.
    if (!saved.isEmpty())
        m_selectedCode = saved;
    refreshRows();
}

void LanguageSelectionScreen::select(const QString &code)
{
    m_selectedCode = code;
    refreshRows();
}

// Sets each row, the clicked one too: a click on the selected row has just unchecked it, as the
// buttons are checkable and in no exclusive group, and this puts the check back.
void LanguageSelectionScreen::refreshRows()
{
    for (LanguageRow *row : std::as_const(m_rows))
        row->setSelected(row->code() == m_selectedCode);
}

void LanguageSelectionScreen::saveLanguageAndContinue()
{
    // A press during a save is ignored; the flag is reset on failure and after the callback, while
    // the screen still exists.
    if (m_isSaving)
        return;
    m_isSaving = true;
    m_continue->setLoading(true);
    // Taken before the callback, which may destroy the screen, and tested after it, so the button
    // is not reached through a dangling `this`.
    QPointer<LanguageSelectionScreen> self(this);
    try {
        Preferences &prefs = Preferences::instance();
        prefs.setValue(u"app_language"_s, m_selectedCode);
        // Written after the code, so the flag is not set when storing the language threw.
        prefs.setValue(u"language_selected"_s, true);
    } catch (const std::exception &error) {
        UiBridge::snack(u"Error saving language: "_s + friendlyErrorMessage(error), SnackKind::failure);
        m_isSaving = false;
        m_continue->setLoading(false);
        // Leaves before the locale switch and the callback: the user stays on this screen and can
        // press again.
        return;
    }
    // Comes before the callback, so that a screen opened there is built after the switch.
    changeAppLocale(LanguageHelper::getLocale(m_selectedCode));
    if (m_onLanguageSelected)
        m_onLanguageSelected();
    if (self) {
        m_isSaving = false;
        m_continue->setLoading(false);
    }
}

} // namespace nuvela

#include "moc_language_selection_screen.cpp"
