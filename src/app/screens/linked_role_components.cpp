/*
 * Offers a person with linked roles the way into another of them, as tool buttons in an app bar
 * and as tiles on a dashboard card. Both widgets take the session from AppScope, rebuild on
 * AuthProvider::changed and hide while they have nothing to offer. A click ends in
 * LinkedRoleLook::open, which starts a coroutine that swaps the session and shows the role's home;
 * the caller does not wait for it. A click can therefore cause the rebuild of the very widgets it
 * came from, so callbacks hold on to the bar or card, not to a button or tile.
 */
#include "screens/linked_role_components.h"
#include "theme/theme.h"
#include "utils/log_categories.h"
#include "widgets/page/page_parts.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/linked_role_modes.h"
#include "utils/errors.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/wrapped_label.h"
#include "widgets/base/network_image_cache.h"
#include "widgets/base/person_avatar.h"
#include "widgets/frame/drawer_branded_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Runs detached: LinkedRoleLook::open drops the returned task, so an exception leaving this
// coroutine would reach nobody and is logged here instead. The arguments are held by value because
// the coroutine can outlive the call that started it.
QCoro::Task<> openQuietly(QPointer<QWidget> context, UserType role)
{
    try {
        switch (role) {
        case UserType::parent:
            co_await openLinkedParentMode(context);
            break;
        case UserType::employee:
            co_await openLinkedEmployeeMode(context);
            break;
        case UserType::owner:
            co_await openLinkedOwnerMode(context);
            break;
        // A role without a linked mode opens nothing.
        default:
            break;
        }
    } catch (...) {
        qCWarning(lcLinkedUi).noquote() << QString(u"Opening a linked role failed: "_s
                                                   + errorText(std::current_exception()));
    }
}

QColor roleTileAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The tile's round picture: the photo on the role colour with the role's
// badge, or the role icon on a tinted circle.
class RoleTileAvatar final : public QWidget {
public:
    static constexpr int kRadius = 20;

    RoleTileAvatar(const LinkedRoleLook &look, const std::optional<QString> &photoUrl, QWidget *parent)
        : QWidget(parent),
          m_look(look)
    {
        // 44 px square for a 40 px circle drawn from the top left; the 4 spare pixels let the
        // badge hang below the circle.
        setFixedSize(2 * kRadius + 4, 2 * kRadius + 4);
        const QString url = PersonAvatar::resolvePhotoUrl(photoUrl.value_or(QString()));
        // Kept apart from m_photo so that paintEvent can tell a person without a photo from one
        // whose photo has not arrived.
        m_hasAddress = !url.isEmpty();
        if (!m_hasAddress)
            return;
        // A cached picture is ready for the first paint. Otherwise the tinted circle shows until
        // the callback stores the picture and asks for a repaint.
        m_photo = NetworkImageCache::cached(url);
        if (m_photo.isNull())
            m_reply = NetworkImageCache::fetch(url, this, [this](const QPixmap &picture) {
                m_photo = picture; // a failure leaves the tinted circle
                update();
            });
    }
    ~RoleTileAvatar() override
    {
        // Null when no download was started or the reply object is already gone. A download still
        // running has no tile left to fill, so it is stopped.
        if (m_reply)
            m_reply->abort();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF circle(0, 0, 2 * kRadius, 2 * kRadius);
        p.setPen(Qt::NoPen);
        p.setBrush(roleTileAlpha(m_look.color, 0.15));
        p.drawEllipse(circle);
        // Without a photo the icon itself names the role, so the badge is left out. The 20 px icon
        // starts at 10, which centres it in the 40 px circle.
        if (!m_hasAddress) {
            appIcon(m_look.icon, m_look.color).paint(&p, QRect(10, 10, 20, 20));
            return;
        }
        if (!m_photo.isNull())
            NetworkImageCache::paintRound(p, circle, m_photo);
        // The badge at the lower corner on the reading end side.
        const int badge = 18;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Left to right, the 18 px badge spans 26 to 44 both ways (44 - 18 = 26); right to left it
        // spans 0 to 18 across. It is painted after the photo so that it lies on top, and the 3 px
        // inset below leaves a 12 px glyph.
        const QRect badgeBox(rtl ? 0 : width() - badge, height() - badge, badge, badge);
        p.setBrush(m_look.color);
        p.setPen(QPen(Qt::white, 1.5));
        p.drawEllipse(badgeBox);
        appIcon(m_look.icon, Qt::white).paint(&p, badgeBox.adjusted(3, 3, -3, -3));
    }

private:
    LinkedRoleLook m_look;
    bool m_hasAddress = false;
    QPixmap m_photo;
    QPointer<QNetworkReply> m_reply;
};

} // namespace

// ---- Role presentation ----

LinkedRoleLook LinkedRoleLook::of(UserType role)
{
    switch (role) {
    case UserType::parent:
        return {QColor(AppTheme::kParentRole), u"family"_s, u"פתח מסך הורה"_s};
    case UserType::employee:
        return {QColor(AppTheme::kEmployeeRole), u"work"_s, u"פתח מסך עובד/ת"_s};
    // Serves the owner, and also catches a role that has no look of its own.
    default:
        return {QColor(AppTheme::kManagerRole), u"manager"_s, u"פתח מסך מנהל"_s};
    }
}

QString LinkedRoleLook::parentTooltip(int childCount)
{
    // Zero takes the counting form too: "0 ילדים".
    if (childCount == 1)
        return u"מצב הורה — הילד שלי"_s;
    return u"מצב הורה — "_s + QString::number(childCount) + u" ילדים"_s;
}

QString LinkedRoleLook::parentSubtitle(const QStringList &childNames)
{
    QStringList named;
    for (const QString &name : childNames)
        if (!name.isEmpty())
            named.append(name);
    // The fallback counts the nameless children as well: two empty names give "2 ילד/ים רשומים".
    // With one name and one empty entry the single name is shown and the other child is not
    // mentioned.
    if (named.isEmpty())
        return QString::number(childNames.size()) + u" ילד/ים רשומים"_s;
    return named.join(u", "_s);
}

void LinkedRoleLook::open(QWidget *context, UserType role)
{
    // The task starts at once and carries on after the returned object is dropped. Failures end in
    // openQuietly's log, so a caller gets no result to check.
    openQuietly(QPointer<QWidget>(context), role);
}

// ---- App-bar buttons ----

LinkedRoleAppBarActions::LinkedRoleAppBarActions(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"LinkedRoleAppBarActions"_s);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(2);
    // Without a scope m_auth stays null, and rebuild() then leaves the bar empty and hidden.
    if (AppScope *scope = AppScope::of(parent ? parent : this))
        m_auth = scope->auth();
    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, &LinkedRoleAppBarActions::rebuild);
    rebuild();
}

// Makes the buttons anew from the session, at construction and after each change of it. The roles
// are collected first and the buttons made from that list, so roles() matches what is shown.
void LinkedRoleAppBarActions::rebuild()
{
    // A button may be the one whose click changed the session: it goes later.
    page_parts::clearLayout(m_row);
    m_roles.clear();
    // Nothing is offered while a role is borrowed; the bar fills again once the session reports a
    // change back. The order of the three tests is the order of the buttons.
    if (m_auth && !m_auth->isInImpersonation()) {
        if (m_auth->hasAlsoParent())
            m_roles.append(UserType::parent);
        if (m_auth->hasAlsoEmployee())
            m_roles.append(UserType::employee);
        if (m_auth->hasAlsoOwner())
            m_roles.append(UserType::owner);
    }
    for (const UserType role : std::as_const(m_roles)) {
        const LinkedRoleLook look = LinkedRoleLook::of(role);
        QString tooltip;
        switch (role) {
        case UserType::parent:
            // The parent role is in the list because hasAlsoParent() held just above, and that is
            // what these dereferences of linkedRoles() and alsoParent rely on.
            tooltip = LinkedRoleLook::parentTooltip(int(m_auth->linkedRoles()->alsoParent->children.size()));
            break;
        case UserType::employee:
            tooltip = u"מצב עובד/ת — הפרופיל שלי כעובד/ת"_s;
            break;
        default:
            tooltip = u"מצב מנהל מעון מלא"_s;
            break;
        }
        auto *button = new QToolButton(this);
        button->setIcon(appIcon(look.icon, look.color));
        button->setIconSize(QSize(22, 22));
        button->setAutoRaise(true);
        button->setToolTip(tooltip);
        button->setAccessibleName(tooltip);
        button->setCursor(Qt::PointingHandCursor);
        // The bar is handed over as the context, not the button: the swap can rebuild the bar and
        // remove the button while the role is still opening.
        connect(button, &QToolButton::clicked, this, [this, role] { LinkedRoleLook::open(this, role); });
        m_row->addWidget(button);
    }
    // A hidden widget takes no room in the surrounding layout, so an empty bar leaves no gap.
    setVisible(!m_roles.isEmpty());
}

// ---- Tile ----

LinkedRoleTile::LinkedRoleTile(UserType role, const std::optional<QString> &photoUrl, const QString &title,
                               const QString &subtitle, std::function<void()> onTap, QWidget *parent)
    : QFrame(parent),
      m_role(role),
      m_title(title),
      m_subtitle(subtitle),
      m_onTap(std::move(onTap))
{
    const LinkedRoleLook look = LinkedRoleLook::of(role);
    setObjectName(u"linkedRoleTile"_s);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    // The selector names this object, so it must match the object name set above. The labels
    // inside are left without the border and background. HexArgb is needed because the default
    // form of name() drops the alpha.
    AppTheme::setStyle(this,
                       u"#linkedRoleTile { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
                           roleTileAlpha(look.color, 0.08).name(QColor::HexArgb),
                           roleTileAlpha(look.color, 0.25).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(new RoleTileAvatar(look, photoUrl, this), 0, Qt::AlignVCenter);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    // A narrow window wraps the title rather than growing wider.
    auto *titleLabel = new WrappedLabel(title, this);
    titleLabel->setObjectName(u"linkedRoleTileTitle"_s);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    lines->addWidget(titleLabel);
    auto *sub = new ShadowedText(subtitle, 2, false, QColor(AppTheme::kSecondaryText), 12, this);
    // A transparent shadow leaves the subtitle as plain flat text.
    sub->setShadowColor(Qt::transparent);
    sub->setObjectName(u"linkedRoleTileSubtitle"_s);
    lines->addWidget(sub);
    row->addLayout(lines, 1);

    auto *button = new QPushButton(appIcon(u"arrow_back"_s, look.color), look.actionLabel, this);
    button->setObjectName(u"linkedRoleTileButton"_s);
    button->setCursor(Qt::PointingHandCursor);
    // The label is a darker, opaque shade of the role colour, to stand out from the button's tint
    // of the same colour. Hovering deepens the tint from 0.16 to 0.24.
    AppTheme::setStyle(button,
                       u"QPushButton { background: %1; color: %2; border: none; border-radius: 16px;"
                       u" padding: 6px 12px; font-weight: 600; }"
                       u"QPushButton:hover { background: %3; }"_s.arg(
                           roleTileAlpha(look.color, 0.16).name(QColor::HexArgb), look.color.darker(115).name(),
                           roleTileAlpha(look.color, 0.24).name(QColor::HexArgb)));
    // The button accepts its own mouse events, so a click on it does not also reach the tile's
    // mouseReleaseEvent and open the role twice.
    connect(button, &QPushButton::clicked, this, &LinkedRoleTile::activate);
    row->addWidget(button, 0, Qt::AlignVCenter);
}

LinkedRoleTile::~LinkedRoleTile() = default;

// Shared end of a click on the button and a click elsewhere on the tile. An empty callback makes
// the tile inert.
void LinkedRoleTile::activate()
{
    if (m_onTap)
        m_onTap();
}

void LinkedRoleTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // dragging off the tile before letting go cancels the tap. The tile is still used after
    // activate() returns: the callback must not delete it directly.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
    QFrame::mouseReleaseEvent(event);
}

// ---- Dashboard card ----

LinkedRolesDashboardCard::LinkedRolesDashboardCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"LinkedRolesDashboardCard"_s);
    // A plain QWidget subclass does not paint its style sheet's background and border without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    // The card's heading and sheet are made the first time it has a tile
    // to show (most people have no linked role).
    if (AppScope *scope = AppScope::of(parent ? parent : this))
        m_auth = scope->auth();
    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, &LinkedRolesDashboardCard::rebuild);
    rebuild();
}

// Must run once per card, since a widget takes a single layout. A null m_tiles means it has not
// run yet; later rebuilds empty m_tiles and keep the heading.
void LinkedRolesDashboardCard::makeContents()
{
    AppTheme::setStyle(
        this, u"#LinkedRolesDashboardCard { background: white; border: 1px solid @border; border-radius: 16px; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto *icon = new QLabel(this);
    icon->setPixmap(appIcon(u"swap_roles"_s, QColor(AppTheme::kMain)).pixmap(22, 22));
    heading->addWidget(icon);
    auto *title = new QLabel(u"הכובעים שלך במעון"_s, this);
    title->setObjectName(u"linkedRolesCardTitle"_s);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(AppTheme::scaledPx(16));
    title->setFont(bold);
    heading->addWidget(title, 1);
    column->addLayout(heading);
    auto *line = new QLabel(u"מעבר חלק בין מנהל / עובד / הורה — בלי להתנתק"_s, this);
    line->setObjectName(u"linkedRolesCardLine"_s);
    QFont small = line->font();
    small.setPixelSize(AppTheme::scaledPx(12));
    line->setFont(small);
    AppTheme::setStyle(line, u"color: @secondaryText;"_s);
    column->addWidget(line);
    m_tiles = new QVBoxLayout;
    m_tiles->setSpacing(8);
    column->addSpacing(4);
    column->addLayout(m_tiles);
}

// Empty until makeContents() has run. The order is that of the tiles on the card.
QList<LinkedRoleTile *> LinkedRolesDashboardCard::tiles() const
{
    QList<LinkedRoleTile *> out;
    for (int i = 0; m_tiles && i < m_tiles->count(); ++i)
        if (auto *tile = qobject_cast<LinkedRoleTile *>(m_tiles->itemAt(i)->widget()))
            out.append(tile);
    return out;
}

void LinkedRolesDashboardCard::rebuild()
{
    if (m_tiles)
        page_parts::clearLayout(m_tiles);
    if (!m_auth || !m_auth->linkedRoles()) {
        hide();
        return;
    }
    const LinkedRoles &roles = *m_auth->linkedRoles();
    // Unlike the app-bar buttons, the card does not empty itself during a borrowed role; it leaves
    // out the role being acted in. An employee who is also a parent and an owner sees two tiles.
    // Without a known acting role, nothing is left out.
    const std::optional<UserType> acting = m_auth->userType();
    const auto add = [this](UserType role, const std::optional<QString> &photo, const QString &title,
                            const QString &subtitle) {
        if (!m_tiles)
            makeContents();
        // The card is the context for opening, since this tile may be replaced during the swap.
        m_tiles->addWidget(new LinkedRoleTile(
            role, photo, title, subtitle, [this, role] { LinkedRoleLook::open(this, role); }, this));
    };
    // Each has-check comes first because the block reads the matching optional entry of the linked
    // roles.
    if (m_auth->hasAlsoParent() && acting != UserType::parent) {
        QStringList names;
        for (const LinkedRoleChild &child : roles.alsoParent->children)
            names.append(child.displayName());
        add(UserType::parent, roles.alsoParent->photoUrl, u"מצב הורה — הילד שלי במעון"_s,
            LinkedRoleLook::parentSubtitle(names));
    }
    if (m_auth->hasAlsoEmployee() && acting != UserType::employee) {
        const QString name = roles.alsoEmployee->displayName();
        add(UserType::employee, roles.alsoEmployee->photoUrl, u"מצב עובד/ת — אני כעובד/ת במעון"_s,
            name.isEmpty() ? u"שעון נוכחות אישי + הצגת השכר שלי"_s : name);
    }
    if (m_auth->hasAlsoOwner() && acting != UserType::owner) {
        const QString store = roles.alsoOwner->storeName;
        add(UserType::owner, roles.alsoOwner->photoUrl, u"מצב מנהל מעון מלא"_s,
            store.isEmpty() ? u"גישה לכל מודולי הניהול"_s : store);
    }
    // Contents made earlier stay in place when the last tile goes; the card is just hidden until a
    // role is offered again.
    setVisible(m_tiles && m_tiles->count() > 0);
}

} // namespace nuvela

#include "moc_linked_role_components.cpp"
