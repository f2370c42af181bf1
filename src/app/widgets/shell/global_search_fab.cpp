/*
 * Shows or hides the search bar from two inputs: the active flag set through setActive() and the
 * shared SearchBarVisibility flag. Both lead to refresh(), which compares the wanted state with
 * m_shown and either hides the bar at once or starts a fade. The widget stays present through a
 * fade-out, and the end of the animation hides it.
 */
#include "widgets/shell/global_search_fab.h"

#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/elided_label.h"
#include "widgets/shell/search_bar_visibility.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The field shows no text of its own, only the row laid in it (the
// magnifier, the hint, the tune glyph): it asks for the room of that row,
// not for that of a button's placeholder text in the buttons' font, which
// nothing in the field is drawn in.
class SearchField final : public QPushButton {
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override { return layout() ? layout()->totalSizeHint() : QPushButton::sizeHint(); }
    QSize minimumSizeHint() const override
    {
        return layout() ? layout()->totalMinimumSize() : QPushButton::minimumSizeHint();
    }
};

} // namespace

GlobalSearchFab::GlobalSearchFab(QWidget *parent) : QFrame(parent)
{
    setObjectName(u"GlobalSearchFab"_s);
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this, u"QFrame#GlobalSearchFab { background: @main; }"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(AppTheme::Space::m, 7, AppTheme::Space::m, 7);

    m_field = new SearchField(this);
    m_field->setObjectName(u"GlobalSearchField"_s);
    m_field->setAccessibleName(u"חיפוש מהיר"_s);
    m_field->setCursor(Qt::PointingHandCursor);
    m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // At a bar height of 52, the 7-pixel margins leave a field of 38; the radius of 19 is half of
    // that, which makes the ends full half-circles.
    AppTheme::setStyle(m_field,
                       u"QPushButton#GlobalSearchField { background: white; border: none;"
                       u" border-radius: 19px; }"_s);
    auto *inner = new QHBoxLayout(m_field);
    inner->setContentsMargins(14, 0, 14, 0);
    inner->setSpacing(AppTheme::Space::s);
    auto *icon = new QLabel(m_field);
    icon->setPixmap(appIcon(u"search"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(20, 20));
    auto *hint = new ElidedLabel(u"חיפוש מהיר — ילדים, עובדים, מודולים, הגדרות"_s, 1, m_field);
    hint->setObjectName(u"GlobalSearchHint"_s);
    hint->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    AppTheme::setStyle(hint, u"color: @muted; font-size: @fs(14);"_s);
    auto *tune = new QLabel(m_field);
    tune->setPixmap(appIcon(u"tune"_s, QColor::fromRgb(AppTheme::kMuted)).pixmap(18, 18));
    // The labels lie on top of the button, so they must let the pointer through for hover and
    // clicks to reach the field wherever it is hit.
    for (QWidget *part : {static_cast<QWidget *>(icon), static_cast<QWidget *>(hint), static_cast<QWidget *>(tune)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(icon);
    inner->addWidget(hint, 1, Qt::AlignVCenter);
    inner->addWidget(tune);
    row->addWidget(m_field);
    connect(m_field, &QPushButton::clicked, this, &GlobalSearchFab::searchRequested);

    // One effect fades the bar together with its children. It starts at 0 so that the first
    // fade-in rises from nothing.
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(0.0);
    setGraphicsEffect(m_opacity);
    m_fade = new QPropertyAnimation(m_opacity, "opacity", this);
    m_fade->setDuration(kFadeMs);
    // This runs after fades in both directions, so m_shown tells which one ended. Stopping the
    // animation early does not emit finished.
    connect(m_fade, &QPropertyAnimation::finished, this, [this] {
        if (!m_shown)
            hide();
    });
    hide();
    connect(&SearchBarVisibility::instance(), &SearchBarVisibility::changed, this, &GlobalSearchFab::refresh);
    refresh();
}

void GlobalSearchFab::setActive(bool active)
{
    m_active = active;
    refresh();
}

void GlobalSearchFab::refresh()
{
    const bool shown = m_active && SearchBarVisibility::instance().isVisible();
    // Signed out: gone at once; the homes' flag fades it.
    if (!m_active) {
        // The opacity goes back to 0 as well, so the next activation fades in from the start.
        m_shown = false;
        m_fade->stop();
        m_opacity->setOpacity(0.0);
        hide();
        return;
    }
    // m_shown alone is not enough: during a fade-out it is already false while the bar is not yet
    // hidden. A repeated call then goes on and fades from the present opacity.
    if (shown == m_shown && (shown ? isVisible() : isHidden()))
        return;
    m_shown = shown;
    // While fading out the bar lets the pointer through to the page.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    if (shown)
        show();
    m_fade->stop();
    // Starting from the present opacity avoids a jump when the direction turns: a fade-out caught
    // at 0.6 goes from 0.6 back to 1.
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(shown ? 1.0 : 0.0);
    m_fade->start();
}

} // namespace nuvela

#include "moc_global_search_fab.cpp"
