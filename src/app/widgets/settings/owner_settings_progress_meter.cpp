/*
 * Draws the settings card and keeps it in step with one completion result. The constructor builds
 * the labels and bars once, and refresh() then gives them their colours, texts and values from
 * m_result; setResult() goes through the same refresh(). The percentage, the counts and the
 * palette come from the completion helpers, so the code here only shows them. Mouse events pass
 * through the children to the card, where a left click or the Enter or Space key runs the
 * callback.
 */
#include "widgets/settings/owner_settings_progress_meter.h"

#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTransform>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using Completion = OwnerSettingsCompletion;

QProgressBar *meterBar(int height, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    // A thousand steps rather than a hundred, so that a ratio of 0.375 can stand at 375 and not at
    // a whole percent.
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    bar->setFixedHeight(height);
    return bar;
}

void styleBar(QProgressBar *bar, const QColor &track, const QColor &fill)
{
    // Half the fixed height rounds the ends fully: 5 for the bar of 10 pixels, 3 for the one of 6.
    // The colours are written with HexArgb because the track is translucent, and a plain name()
    // would drop its alpha.
    const int radius = bar->height() / 2;
    AppTheme::setStyle(bar,
                       u"QProgressBar { background: %1; border: none; border-radius: %3px; }"
                       u" QProgressBar::chunk { background: %2; border-radius: %3px; }"_s
                           .arg(track.name(QColor::HexArgb), fill.name(QColor::HexArgb))
                           .arg(radius));
}

} // namespace

OwnerSettingsProgressMeter::OwnerSettingsProgressMeter(const OwnerSettingsCompletionResult &result,
                                                       std::function<void()> onTap, bool showOptional, QWidget *parent)
    : QFrame(parent),
      m_result(result),
      m_onTap(std::move(onTap)),
      m_showOptional(showOptional)
{
    setObjectName(u"OwnerSettingsProgressMeter"_s);
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    // Lets the card take the focus by Tab or by click, which keyPressEvent() needs to receive its
    // keys.
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    m_icon = new QLabel(this);
    head->addWidget(m_icon);
    m_title = new QLabel(u"הגדרות המעון"_s, this);
    m_title->setObjectName(u"OwnerSettingsMeterTitle"_s);
    head->addWidget(m_title, 1);
    m_percent = new QLabel(this);
    m_percent->setObjectName(u"OwnerSettingsMeterPercent"_s);
    head->addWidget(m_percent);
    column->addLayout(head);

    m_bar = meterBar(10, this);
    column->addWidget(m_bar);

    auto *counts = new QHBoxLayout;
    counts->setSpacing(8);
    m_filled = new QLabel(this);
    m_filled->setObjectName(u"OwnerSettingsMeterFilled"_s);
    counts->addWidget(m_filled);
    m_chip = new QLabel(this);
    m_chip->setObjectName(u"OwnerSettingsMeterChip"_s);
    AppTheme::setStyle(m_chip,
                       u"QLabel#OwnerSettingsMeterChip { background: #B71C1C; color: white;"
                       u" border-radius: 9px; padding: 1px 8px; font-size: @fs(11); font-weight: 600; }"_s);
    counts->addWidget(m_chip);
    counts->addStretch(1);
    m_chevron = new QLabel(this);
    counts->addWidget(m_chevron);
    column->addLayout(counts);

    // The optional widgets are made together or not at all. refresh() tests m_optionalBox alone
    // before it uses any of them, so a widget added to the box must be created in this block too.
    if (m_showOptional) {
        m_optionalBox = new QFrame(this);
        m_optionalBox->setObjectName(u"OwnerSettingsMeterOptional"_s);
        m_optionalBox->setAttribute(Qt::WA_StyledBackground);
        AppTheme::setStyle(m_optionalBox,
                           u"#OwnerSettingsMeterOptional { background: rgba(255, 255, 255, 150);"
                           u" border-radius: 10px; }"_s);
        auto *box = new QVBoxLayout(m_optionalBox);
        box->setContentsMargins(10, 8, 10, 10);
        box->setSpacing(6);
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        m_optionalIcon = new QLabel(m_optionalBox);
        line->addWidget(m_optionalIcon);
        m_optionalTitle = new QLabel(u"פעולות מומלצות נוספות"_s, m_optionalBox);
        line->addWidget(m_optionalTitle, 1);
        m_optionalText = new QLabel(m_optionalBox);
        m_optionalText->setObjectName(u"OwnerSettingsMeterOptionalCounts"_s);
        line->addWidget(m_optionalText);
        box->addLayout(line);
        m_optionalBar = meterBar(6, m_optionalBox);
        box->addWidget(m_optionalBar);
        column->addWidget(m_optionalBox);
    }
    // The whole card is the one tap target.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Called directly, after the widgets exist: setResult() with the result already stored would
    // return early and leave the card without its texts.
    refresh();
}

OwnerSettingsProgressMeter *OwnerSettingsProgressMeter::fromCompletion(const OwnerSettingsCompletionResult &result,
                                                                       std::function<void()> onTap, bool showOptional,
                                                                       QWidget *parent)
{
    // With a null parent the new card belongs to the caller.
    return new OwnerSettingsProgressMeter(result, std::move(onTap), showOptional, parent);
}

void OwnerSettingsProgressMeter::setResult(const OwnerSettingsCompletionResult &result)
{
    // An equal result stops here, so repeated updates do not set the styles again.
    if (result == m_result)
        return;
    m_result = result;
    refresh();
}

// Can run any number of times: styles, texts and values are written anew, while the shadow is
// created once and later only recoloured.
void OwnerSettingsProgressMeter::refresh()
{
    const SettingsMeterPalette palette = Completion::palette(m_result);
    const QColor light = QColor::fromRgba(palette.light);
    const QColor middle = QColor::fromRgba(palette.middle);
    const QColor dark = QColor::fromRgba(palette.dark);
    const QString ink = dark.name();
    // The id selector keeps the gradient on the card itself; a bare rule would reach the child
    // widgets as well.
    AppTheme::setStyle(
        this,
        u"#OwnerSettingsProgressMeter { border-radius: 16px; background:"
        u" qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }"_s.arg(light.name(), middle.name()));
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(graphicsEffect());
    // The card owns the effect once it is set, so later runs find it through graphicsEffect().
    if (!shadow) {
        shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(14);
        shadow->setOffset(0, 3);
        setGraphicsEffect(shadow);
    }
    QColor glow = middle;
    glow.setAlpha(140);
    shadow->setColor(glow);

    m_icon->setPixmap(appIcon(u"setting_2"_s, dark).pixmap(22, 22));
    AppTheme::setStyle(m_title,
                       u"color: %1; font-size: @fs(16); font-weight: bold; background: transparent;"_s.arg(ink));
    m_percent->setText(QString::number(Completion::requiredPercent(m_result)) + u'%');
    AppTheme::setStyle(m_percent,
                       u"color: %1; font-size: @fs(22); font-weight: bold; background: transparent;"_s.arg(ink));
    // The unfilled part of both bars is the dark colour at alpha 40 of 255, about 16 percent, so
    // the card's gradient shows through it.
    QColor track = dark;
    track.setAlpha(40);
    styleBar(m_bar, track, dark);
    // The cast cuts the fraction off: a ratio of 0.6667 gives 666, and the bar is full only once
    // the ratio reaches 1.
    m_bar->setValue(int(Completion::requiredRatio(m_result) * 1000));
    m_filled->setText(Completion::filledLine(m_result));
    AppTheme::setStyle(m_filled, u"color: %1; font-size: @fs(13); background: transparent;"_s.arg(ink));
    // No value means there is nothing to show: the text is cleared and the label hidden, which
    // also frees its place in the row.
    const std::optional<QString> chip = Completion::missingChip(m_result);
    m_chip->setText(chip.value_or(QString()));
    m_chip->setVisible(chip.has_value());
    QPixmap chevron = appIcon(u"chevron"_s, dark).pixmap(18, 18);
    // Mirrors the arrow left to right, so that it points along the reading direction in a
    // right-to-left layout.
    if (layoutDirection() == Qt::RightToLeft)
        chevron = chevron.transformed(QTransform().scale(-1, 1));
    m_chevron->setPixmap(chevron);
    // Joins texts already set on the labels, so it must stay below both setText() calls. A screen
    // reader gets the title, the percentage and the filled line as one name.
    setAccessibleName(u"הגדרות המעון "_s + m_percent->text() + u", "_s + m_filled->text());

    if (m_optionalBox) {
        // Even when it was asked for, the box hides while the result has no optional items, and
        // returns when a later result has some.
        m_optionalBox->setVisible(m_result.optionalTotal > 0);
        m_optionalIcon->setPixmap(appIcon(u"star"_s, dark).pixmap(16, 16));
        AppTheme::setStyle(m_optionalTitle, u"color: %1; font-size: @fs(13); background: transparent;"_s.arg(ink));
        m_optionalText->setText(Completion::optionalLine(m_result));
        AppTheme::setStyle(m_optionalText,
                           u"color: %1; font-size: @fs(13); font-weight: 600; background: transparent;"_s.arg(ink));
        styleBar(m_optionalBar, track, dark);
        m_optionalBar->setValue(int(Completion::optionalRatio(m_result) * 1000));
    }
}

void OwnerSettingsProgressMeter::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // The release must fall inside the card, so moving off it before letting go cancels the tap.
    // An empty callback is skipped.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void OwnerSettingsProgressMeter::keyPressEvent(QKeyEvent *event)
{
    // A key handled here stops at the card. Other keys, and these too when there is no callback,
    // go to the base class, which lets the parent have them.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && m_onTap) {
        m_onTap();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace nuvela

#include "moc_owner_settings_progress_meter.cpp"
