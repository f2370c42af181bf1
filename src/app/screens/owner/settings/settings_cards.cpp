/*
 * Builds the settings screen's section and group cards, its tiles and its search field, and leaves
 * their content and most reactions to the caller. A section card starts without a body: opening it
 * emits bodyWanted, and the listener answers with setBodyContent, which accepts one widget. A
 * group card switches between a framed card with a header and a bare column through setFlat, with
 * restyle drawing whichever form m_flat names. Both cards add their icons to the header row that
 * ExpansionCard has already laid out, so that base must be built first.
 */
#include "screens/owner/settings/settings_cards.h"

#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/settings/setting_section_status_badge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The header must be laid out by a QHBoxLayout; with any other layout the cast gives null, and the
// callers use the result unchecked.
QHBoxLayout *headerRow(ExpansionCard *card)
{
    return qobject_cast<QHBoxLayout *>(card->header()->layout());
}

// A white glyph on a circle of the group's colour.
QPixmap groupBadge(const QString &icon, QRgb color, int side)
{
    // The badge is drawn at twice its size for sharp edges on dense screens. A side of 34 gives a
    // pixmap of 68 by 68 pixels, while the painter still works in units from 0 to 34.
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, so without this the corners outside the circle could
    // show noise.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(color));
    painter.drawEllipse(QRectF(0, 0, side, side));
    // Whole-number division: for a side of 34 the glyph is 102 / 5 = 20 and the inset (34 - 20) /
    // 2 = 7, which centres it with 7 on each side.
    const int glyph = side * 3 / 5;
    const int inset = (side - glyph) / 2;
    // Drawn after the circle so that it lies on top. The icon is asked for at 40 by 40 pixels and
    // fills 20 units, which at the ratio of 2 is one to one.
    painter.drawPixmap(QRect(inset, inset, glyph, glyph), appIcon(icon, Qt::white).pixmap(QSize(glyph, glyph) * ratio));
    return pixmap;
}

QPixmap endChevron(const QWidget *within)
{
    QPixmap chevron = appIcon(u"chevron"_s, QColor::fromRgb(AppTheme::kMuted)).pixmap(18, 18);
    // In a right-to-left layout the chevron is mirrored left to right, so it points towards the
    // end of the row. The direction is read once, and a later change does not turn a picture
    // already made.
    if (within->layoutDirection() == Qt::RightToLeft)
        chevron = chevron.transformed(QTransform().scale(-1, 1));
    return chevron;
}

} // namespace

// ---- Section card ----

SettingsSectionCard::SettingsSectionCard(const SettingsSection &section, SectionStatus status, QWidget *parent)
    : ExpansionCard(section.title, parent),
      m_section(section)
{
    // The style below selects by this object name, so the two must change together.
    setObjectName(u"SettingsSectionCard"_s);
    setProperty("sectionBody", section.body);
    AppTheme::setStyle(
        this, u"#SettingsSectionCard { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s);
    // An invalid QVariant removes the dynamic property, so the title no longer carries a shared
    // text style beside the one set here.
    titleLabel()->setProperty("textStyle", QVariant());
    AppTheme::setStyle(titleLabel(), u"color: @text; font-size: @fs(15); font-weight: bold;"_s);
    QHBoxLayout *row = headerRow(this);
    auto *icon = new QLabel(header());
    icon->setPixmap(appIcon(section.icon, QColor::fromRgb(AppTheme::kMain)).pixmap(22, 22));
    // Clicks on the icon pass through to the header beneath, so they open the card as clicks
    // elsewhere on it do. The badge is treated the same way.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->insertWidget(0, icon, 0, Qt::AlignVCenter);
    m_badge = new SettingSectionStatusBadge(status, header());
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Inserts before the row's last item, which keeps its place at the end: with three items in
    // the row the badge goes in at index 2.
    row->insertWidget(row->count() - 1, m_badge, 0, Qt::AlignVCenter);
    // Only setBodyContent sets m_hasBody. If the listener does not supply a body, the next opening
    // asks again.
    connect(this, &ExpansionCard::expandedChanged, this, [this](bool expanded) {
        if (expanded && !m_hasBody)
            Q_EMIT bodyWanted();
    });
}

void SettingsSectionCard::setStatus(SectionStatus status)
{
    m_badge->setStatus(status);
}

void SettingsSectionCard::setBodyContent(QWidget *content)
{
    // A second widget or a null one is ignored. The card does not take over a refused widget, so
    // it stays the caller's to delete.
    if (m_hasBody || !content)
        return;
    m_hasBody = true;
    body()->addWidget(content);
}

// ---- Group card ----

SettingsGroupCard::SettingsGroupCard(const SettingsGroup &group, bool initiallyExpanded, QWidget *parent)
    : ExpansionCard(group.title, parent),
      m_group(group),
      m_initiallyExpanded(initiallyExpanded)
{
    setObjectName(u"SettingsGroupCard"_s);
    setProperty("groupLetter", QString(group.letter));
    titleLabel()->setProperty("textStyle", QVariant());
    AppTheme::setStyle(titleLabel(), u"color: @text; font-size: @fs(17); font-weight: bold;"_s);
    auto *badge = new QLabel(header());
    badge->setObjectName(u"SettingsGroupBadge"_s);
    badge->setPixmap(groupBadge(group.icon, group.color, 34));
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    headerRow(this)->insertWidget(0, badge, 0, Qt::AlignVCenter);
    restyle();
    // Comes after restyle, so the margins and the frame are in place before the body is first
    // shown.
    setExpanded(initiallyExpanded);
}

void SettingsGroupCard::setFlat(bool flat)
{
    // A repeated call must do nothing: a second setFlat(false) would otherwise reset a card the
    // user has opened or closed since.
    if (flat == m_flat)
        return;
    m_flat = flat;
    restyle();
    // A flat group has no header to open it with, so it is always expanded. A group that started
    // closed and was opened by hand is closed again after a search, because the starting state is
    // what comes back.
    header()->setVisible(!flat);
    setExpanded(flat || m_initiallyExpanded);
}

void SettingsGroupCard::restyle()
{
    // Flat sections reach the full width. In the framed form the sides and the bottom get a
    // margin, while the top stays 0 because the header is above it.
    const int side = m_flat ? 0 : AppTheme::Space::m;
    body()->setContentsMargins(side, 0, side, side);
    body()->setSpacing(AppTheme::Space::s);
    if (m_flat) {
        AppTheme::setStyle(this, u"#SettingsGroupCard { background: transparent; border: none; }"_s);
    } else {
        AppTheme::setStyle(this,
                           u"#SettingsGroupCard { background: @surface; border: 1px solid @border;"
                           u" border-radius: 16px; }"_s);
    }
}

// ---- Tiles and the search card ----

namespace settings_cards {

QPushButton *listTile(const QString &name, const QString &title, const QString &subtitle, const QString &icon,
                      QRgb iconColor, std::function<void()> onTap, QWidget *parent)
{
    // An empty function makes the tile plain: arrow cursor, no keyboard focus, no chevron and no
    // connection. It is tested here, before onTap is moved away below.
    const bool tappable = static_cast<bool>(onTap);
    auto *tile = new QPushButton(parent);
    tile->setObjectName(name);
    tile->setAccessibleName(title);
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    tile->setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    // The name fills both places of %1 as a style selector, so it must be usable as an id there,
    // for example without spaces.
    AppTheme::setStyle(tile,
                       u"#%1 { background: @surface; border: 1px solid @border; border-radius: 12px; }"
                       u" #%1:pressed { background: @divider; }"_s.arg(name));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    row->setSpacing(AppTheme::Space::m);
    auto *glyph = new QLabel(tile);
    glyph->setPixmap(appIcon(icon, QColor::fromRgba(iconColor)).pixmap(24, 24));
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::Space::xxs);
    auto *heading = new QLabel(title, tile);
    heading->setObjectName(name + u"Title"_s);
    heading->setWordWrap(true);
    AppTheme::setStyle(heading, u"color: @text; font-weight: 600; font-size: @fs(15); background: transparent;"_s);
    texts->addWidget(heading);
    auto *line = new QLabel(subtitle, tile);
    line->setObjectName(name + u"Subtitle"_s);
    line->setWordWrap(true);
    AppTheme::setStyle(line, u"color: @secondaryText; font-size: @fs(13); background: transparent;"_s);
    // The subtitle label exists even when there is no text, so it can be found by name; hidden, it
    // takes no room in the tile.
    line->setVisible(!subtitle.isEmpty());
    texts->addWidget(line);
    row->addLayout(texts, 1);
    if (tappable) {
        auto *chevron = new QLabel(tile);
        chevron->setPixmap(endChevron(tile));
        row->addWidget(chevron, 0, Qt::AlignVCenter);
        // The tile is the context object, so the handler is dropped together with it.
        QObject::connect(tile, &QPushButton::clicked, tile, std::move(onTap));
    }
    // Runs after the last label is made, so the chevron is included. Presses on the icon or the
    // texts then reach the button itself.
    for (QLabel *label : tile->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button works out its size from its own text and icon, which are not set here, and not
    // from the layout inside it. The height is therefore taken from the row, with 60 as the least:
    // a row of 48 gives 60, one of 84 gives 84.
    tile->setMinimumHeight(std::max(60, row->sizeHint().height()));
    return tile;
}

// Returns plain pointers to widgets that belong to the card. The parent owns the card; without a
// parent the caller does.
SearchBar searchBar(QWidget *parent)
{
    SearchBar bar;
    bar.card = new QFrame(parent);
    bar.card->setObjectName(u"SettingsSearchCard"_s);
    bar.card->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(
        bar.card, u"#SettingsSearchCard { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s);
    auto *row = new QHBoxLayout(bar.card);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::xs, AppTheme::Space::s, AppTheme::Space::xs);
    row->setSpacing(AppTheme::Space::s);
    auto *glyph = new QLabel(bar.card);
    glyph->setPixmap(appIcon(u"search"_s, QColor::fromRgb(AppTheme::kSecondaryText)).pixmap(20, 20));
    row->addWidget(glyph);
    bar.field = new QLineEdit(bar.card);
    bar.field->setObjectName(u"SettingsSearchField"_s);
    bar.field->setPlaceholderText(u"חיפוש בהגדרות..."_s);
    bar.field->setAccessibleName(u"חיפוש בהגדרות"_s);
    AppTheme::setStyle(bar.field,
                       u"QLineEdit { border: none; background: transparent; padding: 10px 0;"
                       u" font-size: @fs(15); color: @text; }"_s);
    row->addWidget(bar.field, 1);
    bar.clear = new QToolButton(bar.card);
    bar.clear->setObjectName(u"SettingsSearchClear"_s);
    bar.clear->setAutoRaise(true);
    bar.clear->setIcon(appIcon(u"close"_s, QColor::fromRgb(AppTheme::kSecondaryText)));
    bar.clear->setToolTip(u"ניקוי החיפוש"_s);
    bar.clear->setAccessibleName(u"ניקוי החיפוש"_s);
    // Starts hidden because the field is empty. Nothing is connected here, so showing the button
    // and clearing the text are up to the caller.
    bar.clear->hide();
    row->addWidget(bar.clear);
    return bar;
}

} // namespace settings_cards

} // namespace nuvela

#include "moc_settings_cards.cpp"
