/*
 * Runs the owner's gallery page: it loads photos page by page through OwnerProvider, filters them
 * by child or month and draws them as a three-column grid with counters, filters and app-bar
 * actions. The state lives in members such as m_photos, m_loading and m_error, and rebuild() draws
 * the page anew from them, so a change of state has to be followed by a rebuild. Loads and actions
 * are coroutines; the screen may be destroyed while one waits, so code that touches it afterwards
 * holds a QPointer and tests it first.
 */
#include "screens/owner/gallery/gallery_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/gallery/gallery_corrections_screen.h"
#include "screens/owner/gallery/gallery_dialogs.h"
#include "screens/owner/gallery/gallery_page_parts.h"
#include "screens/owner/gallery/gallery_settings_screen.h"
#include "screens/owner/gallery/gallery_viewer.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/media/gallery_image_view.h"
#include "widgets/pickers/date_picker_dialog.h"
#include "widgets/shell/floating_button_area.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Characters of a child's name shown on a tile before the rest is cut.
constexpr int kTagLength = 8;
constexpr int kShownTags = 3;
// Distance in pixels from the end of the scroll range at which the next page is fetched.
constexpr int kLoadMoreMargin = 200;
constexpr int kLongPressMs = 500;

// Writes the colour as #AARRGGBB, the form Qt style sheets read with alpha first, so a translucent
// colour keeps its alpha. The value 0xFFFF8800 becomes "#ffff8800".
QString galleryHex(QRgb rgb)
{
    return QColor::fromRgba(rgb).name(QColor::HexArgb);
}

// A busy bar sized from `side`: three times as wide, a fifth as high but at least 4 pixels. A side
// of 14 gives 42 by 4, since 14 / 5 is 2 and the minimum wins.
QProgressBar *spinner(int side)
{
    auto *bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(side * 3, std::max(4, side / 5));
    AppTheme::setStyle(bar,
                       u"QProgressBar { border: none; background: @divider; border-radius: 2px; }"
                       u" QProgressBar::chunk { background: @main; border-radius: 2px; }"_s);
    return bar;
}

// A tap opens, a long press (or the context menu) offers the photo menu.
class TileInput : public QObject {
public:
    // The tile is this object's parent, so the filter is deleted along with the tile and the
    // caller needs no pointer to it.
    TileInput(QWidget *tile, std::function<void()> onTap, std::function<void()> onLongPress)
        : QObject(tile),
          m_onTap(std::move(onTap)),
          m_onLongPress(std::move(onLongPress))
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(kLongPressMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Clearing the flag makes the release that ends a long press fall through, so the same
            // press can't open the photo as well.
            m_pressed = false;
            // The callback is copied to the stack first, because the menu may lead to a rebuild
            // that deletes the tile and this object with its members.
            const auto menu = m_onLongPress;
            menu();
        });
        tile->installEventFilter(this);
        tile->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                m_pressed = true;
                m_timer.start();
                // The press is consumed here, so the tile's own handling doesn't see it; a release
                // before the timer fires then decides whether it was a tap.
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_pressed && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                m_pressed = false;
                m_timer.stop();
                // Letting go outside the tile cancels the tap: the timer is already stopped and
                // the release is still consumed, but nothing opens.
                if (static_cast<QWidget *>(watched)->rect().contains(
                        static_cast<QMouseEvent *>(event)->position().toPoint())) {
                    const auto tap = m_onTap; // the tap may rebuild the grid
                    tap();
                }
                return true;
            }
            break;
        case QEvent::ContextMenu: {
            // Ends a press still in progress, so the timer can't offer the menu a second time and
            // a later release isn't taken as a tap.
            m_pressed = false;
            m_timer.stop();
            const auto menu = m_onLongPress;
            menu();
            return true;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onTap;
    std::function<void()> m_onLongPress;
    QTimer m_timer;
    bool m_pressed = false;
};

// A counter of the stats bar: icon, value and label in one colour.
QWidget *statCard(const QString &name, const QString &icon, const QString &label, int value, QRgb colour)
{
    auto *card = new QWidget;
    card->setObjectName(name);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *glyph = new QLabel;
    glyph->setPixmap(appIcon(icon, QColor::fromRgba(colour)).pixmap(20, 20));
    glyph->setAlignment(Qt::AlignCenter);
    column->addWidget(glyph);
    auto *number = new QLabel(QString::number(value));
    // The number is named after its card, so the card GalleryStatTotal holds a label
    // GalleryStatTotalValue.
    number->setObjectName(name + u"Value"_s);
    number->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(number,
                       u"QLabel { color: %1; font-size: @fs(16); font-weight: bold; }"_s.arg(galleryHex(colour)));
    column->addWidget(number);
    auto *caption = new QLabel(label);
    caption->setAlignment(Qt::AlignCenter);
    QColor faded = QColor::fromRgba(colour);
    faded.setAlphaF(0.7);
    AppTheme::setStyle(caption, u"QLabel { color: %1; font-size: @fs(11); }"_s.arg(faded.name(QColor::HexArgb)));
    column->addWidget(caption);
    return card;
}

// An app-bar button, with a count over its corner when `badge` is set.
QToolButton *barButton(const QString &name, const QString &icon, const QString &tip, std::optional<int> badge,
                       QRgb badgeColour)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setToolTip(tip);
    // The count is part of the accessible name, as in "tip (3)", because the badge is a separate
    // label drawn over the button.
    button->setAccessibleName(badge ? tip + u" (%1)"_s.arg(*badge) : tip);
    button->setAutoRaise(true);
    button->setIcon(appIcon(icon, Qt::white));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    if (badge) {
        // The badge is a plain child outside any layout, so it is sized and moved by hand below.
        // Its size has to be settled by adjustSize() first: at the minimum width of 16 it lands at
        // x = 40 - 16 - 1 = 23.
        auto *count = new QLabel(QString::number(*badge), button);
        count->setObjectName(name + u"Badge"_s);
        count->setAlignment(Qt::AlignCenter);
        count->setMinimumSize(16, 16);
        AppTheme::setStyle(count,
                           u"QLabel { background: %1; color: white; border-radius: 8px; font-size: @fs(10);"
                           u" font-weight: bold; padding: 0 3px; }"_s.arg(galleryHex(badgeColour)));
        count->adjustSize();
        count->move(button->width() - count->width() - 1, 1);
    }
    return button;
}

// A free coroutine taking its arguments by value, so the pointer and the photo are kept in its own
// frame while it waits. Had the viewer's callback been a coroutine lambda itself, its captures
// would last only as long as the lambda object. A screen already gone makes it do nothing.
QCoro::Task<> deleteFromViewer(QPointer<GalleryScreen> screen, GalleryPhoto photo)
{
    if (screen)
        co_await screen->deletePhoto(std::move(photo));
}

} // namespace

// ---- pure rules ----

QString GalleryScreen::tagLabel(const QString &name)
{
    // Eight characters or fewer stay whole; a name of nine or more keeps its first eight and gains
    // three dots, so a nine-character name comes out eleven long.
    return name.size() > kTagLength ? name.left(kTagLength) + u"..."_s : name;
}

// A linear search by id. An id that isn't in the list still gets a readable text, the word for
// child followed by the id, so callers needn't handle a miss.
QString GalleryScreen::childName(const QList<Child> &children, qint64 childId)
{
    for (const Child &child : children) {
        if (child.id == childId)
            return child.firstName + u' ' + child.lastName;
    }
    return u"ילד "_s + QString::number(childId);
}

// Picks the address for the grid in the order cloud, thumbnail, full image. An address that is
// present but empty still wins over the later ones, and a photo with none of the three gives an
// empty string.
QString GalleryScreen::tileUrl(const GalleryPhoto &photo)
{
    if (photo.cloudUrl)
        return *photo.cloudUrl;
    if (photo.thumbnailUrl)
        return *photo.thumbnailUrl;
    return photo.imageUrl.value_or(QString());
}

// Same order as tileUrl() but without the thumbnail, so a photo that has only a thumbnail gives an
// empty string here.
QString GalleryScreen::viewerUrl(const GalleryPhoto &photo)
{
    if (photo.cloudUrl)
        return *photo.cloudUrl;
    return photo.imageUrl.value_or(QString());
}

QString GalleryScreen::monthLabel(const QString &month)
{
    // The month is stored as "yyyy-MM" and needs a day to parse as a date: "2024-03" becomes
    // 2024-03-01 and is shown as "03/2024". Text that doesn't parse is shown as it is.
    const QDate first = QDate::fromString(month + u"-01"_s, u"yyyy-MM-dd"_s);
    return first.isValid() ? first.toString(u"MM/yyyy"_s) : month;
}

int GalleryScreen::pendingProcessing() const
{
    // Counts among the photos loaded so far, as do the two counters below, so the numbers can grow
    // as further pages arrive.
    return int(std::count_if(m_photos.cbegin(), m_photos.cend(), [](const GalleryPhoto &p) { return !p.isProcessed; }));
}

int GalleryScreen::unmatchedPhotos() const
{
    // Counts photos, not faces: one with five faces and two matches adds one, and one without
    // faces adds none because 0 < 0 is false.
    return int(std::count_if(m_photos.cbegin(), m_photos.cend(),
                             [](const GalleryPhoto &p) { return p.matchedCount < p.faceCount; }));
}

int GalleryScreen::localPhotos() const
{
    return int(std::count_if(m_photos.cbegin(), m_photos.cend(), [](const GalleryPhoto &p) { return !p.hasImage; }));
}

// ---- the screen ----

GalleryScreen::GalleryScreen(AuthProvider *auth, OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_owner(owner),
      m_month(Clock::instance().now().date().toString(u"yyyy-MM"_s))
{
    // The order matters here. The style's selector uses the object name, and rebuild() needs the
    // actions row, the body column and the floating button to exist, so the first rebuild and the
    // loads come last.
    setObjectName(u"GalleryScreen"_s);
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this, u"QWidget#GalleryScreen { background: @page; }"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new NuvelaAppBar(u"גלריית המעון"_s);
    bar->setColors(QColor::fromRgba(AppTheme::kMain), Qt::white);
    auto *actions = new QWidget;
    m_actions = new QHBoxLayout(actions);
    m_actions->setContentsMargins(0, 0, 0, 0);
    m_actions->setSpacing(0);
    bar->addAction(actions);
    outer->addWidget(bar);

    m_bodyHost = new QWidget;
    m_bodyHost->setObjectName(u"GalleryBodyHost"_s);
    m_column = new QVBoxLayout(m_bodyHost);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    outer->addWidget(ScreenA11y::body(m_bodyHost, u"גלריית המעון"_s), 1);

    // Parented to the body host but left out of its layout, so it floats over the content;
    // placeFab() sets its position instead.
    m_fab = new QToolButton(m_bodyHost);
    m_fab->setObjectName(u"GalleryUploadFab"_s);
    m_fab->setToolTip(u"העלאת תמונות"_s);
    m_fab->setAccessibleName(u"העלאת תמונות"_s);
    m_fab->setIcon(appIcon(u"cloud_upload"_s, Qt::white));
    m_fab->setIconSize(QSize(24, 24));
    m_fab->setFixedSize(56, 56);
    m_fab->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_fab, u"QToolButton { background: @main; border: none; border-radius: 28px; }"_s);
    connect(m_fab, &QToolButton::clicked, this, [this] { showUploadDialog(); });
    // Installed once the button exists, so a resize of the host can move it back to its corner.
    m_bodyHost->installEventFilter(this);

    // Start: the holder's children, the first page and the open reports.
    if (m_owner && !m_owner->children().isEmpty())
        m_children = m_owner->children();
    // Draws the page before data arrives. The two loads that follow are started without being
    // awaited: each runs up to its first wait and finishes later, in either order, and
    // loadGallery() draws the loading state itself.
    rebuild();
    loadGallery();
    loadCorrectionsCount();
}

GalleryScreen::~GalleryScreen() = default;

OwnerProvider *GalleryScreen::owner() const
{
    return m_owner;
}

AuthProvider *GalleryScreen::auth() const
{
    return m_auth;
}

bool GalleryScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The button sits outside the layout, so a resize of the host has to move it. The event isn't
    // consumed, and the host still handles its own resize.
    if (watched == m_bodyHost && event->type() == QEvent::Resize)
        placeFab();
    return QWidget::eventFilter(watched, event);
}

void GalleryScreen::placeFab()
{
    if (!m_fab)
        return;
    const int margin = AppTheme::Space::l;
    // The end corner: the left in right to left.
    const int x = isRightToLeft() ? margin : m_bodyHost->width() - m_fab->width() - margin;
    // Both coordinates are measured in the body host, the button's parent. Right to left, x is
    // just the margin; otherwise the button's width and the margin are taken off the host's width.
    m_fab->move(x, m_bodyHost->height() - m_fab->height() - margin);
    // Content created by a later rebuild is stacked above older siblings, so the button has to be
    // raised again or the grid would cover it.
    m_fab->raise();
    FloatingButtonArea::instance().keepAbove(this, m_fab);
}

void GalleryScreen::rebuildBar()
{
    // Empties the row before filling it again. takeAt() hands over the layout item, which is
    // deleted here, while its button goes through deleteLater() because the rebuild may have
    // started from that button's own click.
    while (QLayoutItem *item = m_actions->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const int unmatched = unmatchedPhotos();
    // The manual matching button exists only while a loaded photo has fewer matches than faces,
    // and its badge is the number of such photos.
    if (unmatched > 0) {
        QToolButton *match =
            barButton(u"GalleryManualMatchButton"_s, u"people"_s, u"שיוך ידני"_s, unmatched, AppTheme::kDashOrange);
        connect(match, &QToolButton::clicked, this, [this] { showManualMatchDialog(); });
        m_actions->addWidget(match);
    }
    // The reports button stays in the bar whatever the count, but zero gives no badge rather than
    // a "0".
    QToolButton *reports = barButton(
        u"GalleryCorrectionsButton"_s, u"notification_important"_s, u"דיווחי הורים"_s,
        m_pendingCorrections >= 1 ? std::optional<int>(m_pendingCorrections) : std::nullopt, AppTheme::kDestructive);
    connect(reports, &QToolButton::clicked, this, [this] { openCorrections(); });
    m_actions->addWidget(reports);
    QToolButton *share = barButton(u"GalleryShareButton"_s, u"mail"_s, u"שלח להורים"_s, std::nullopt, 0);
    connect(share, &QToolButton::clicked, this, [this] { showShareDialog(); });
    m_actions->addWidget(share);
    QToolButton *upload = barButton(u"GalleryUploadButton"_s, u"cloud_upload"_s, u"העלאת תמונות"_s, std::nullopt, 0);
    connect(upload, &QToolButton::clicked, this, [this] { showUploadDialog(); });
    m_actions->addWidget(upload);
    QToolButton *settings = barButton(u"GallerySettingsButton"_s, u"setting_2"_s, u"הגדרות גלריה"_s, std::nullopt, 0);
    connect(settings, &QToolButton::clicked, this, [this] { openSettings(); });
    m_actions->addWidget(settings);
}

void GalleryScreen::rebuild()
{
    // The scroll position survives a rebuild that only appends.
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    rebuildBar();
    // The old content leaves the layout at once but is deleted later, since a rebuild can be
    // triggered by a click inside it.
    if (m_content) {
        m_column->removeWidget(m_content);
        m_content->deleteLater();
    }
    // The pointer belonged to the old content. buildBody() sets it again only when it draws the
    // grid, so null also means there is no grid at present.
    m_scroll = nullptr;
    m_content = new QWidget;
    m_content->setObjectName(u"GalleryContent"_s);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (localPhotos() > 0)
        column->addWidget(buildMigrationBanner());
    // A null result means there is nothing to count yet, and the strip is left out.
    if (QWidget *stats = buildStatsBar())
        column->addWidget(stats);
    column->addWidget(buildFilterBar());
    column->addWidget(buildBody(), 1);
    m_column->addWidget(m_content);
    if (m_scroll) {
        QScrollBar *bar = m_scroll->verticalScrollBar();
        // The new area has no scroll range until its layout has run, and setting the value now
        // would be clamped to that empty range. The zero timer waits for the event loop; with the
        // area as its context it is dropped if another rebuild deletes the area first.
        QTimer::singleShot(0, m_scroll, [bar = QPointer<QScrollBar>(bar), scrolled] {
            if (bar)
                bar->setValue(scrolled);
        });
    }
    // Shown only over a grid with photos. The empty state has an upload button of its own, and
    // loading and error leave it out.
    m_fab->setVisible(!m_loading && !m_error && !m_photos.isEmpty());
    placeFab();
}

QWidget *GalleryScreen::buildMigrationBanner()
{
    // Added by rebuild() only while at least one loaded photo has no `hasImage`. It reads
    // m_migrating, so triggerMigration() has to rebuild whenever it changes that flag.
    auto *banner = new QFrame;
    banner->setObjectName(u"GalleryMigrationBanner"_s);
    AppTheme::setStyle(
        banner, u"QFrame#GalleryMigrationBanner { background: %1; }"_s.arg(galleryHex(AppTheme::kDashOrangeSurface)));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    row->setSpacing(AppTheme::Space::s);
    auto *icon = new QLabel;
    icon->setPixmap(appIcon(u"cloud_upload"_s, QColor::fromRgba(AppTheme::kDeclinedOrange)).pixmap(20, 20));
    row->addWidget(icon);
    auto *text =
        new QLabel(QString::number(localPhotos()) + u" תמונות מאוחסנות מקומית. העבר לענן לגיבוי ושיתוף אוטומטי."_s);
    text->setObjectName(u"GalleryMigrationText"_s);
    text->setWordWrap(true);
    AppTheme::setStyle(text, u"QLabel { color: @warningInk; font-size: @fs(12); }"_s);
    row->addWidget(text, 1);
    // During a migration the text gives way to a spinner, so the accessible name is set separately
    // and stays the same in both states.
    auto *button = new QPushButton(m_migrating ? QString() : u"העבר לענן"_s);
    button->setObjectName(u"GalleryMigrateButton"_s);
    button->setAccessibleName(u"העבר לענן"_s);
    button->setFixedHeight(30);
    button->setEnabled(!m_migrating);
    button->setCursor(Qt::PointingHandCursor);
    // Both rules use the same %1, and a single arg() fills both places, so the disabled button
    // keeps its colour while the spinner runs.
    AppTheme::setStyle(button,
                       u"QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                       u" font-size: @fs(11); padding: 0 10px; }"
                       u" QPushButton:disabled { background: %1; }"_s.arg(galleryHex(AppTheme::kDashOrange)));
    if (m_migrating) {
        auto *inner = new QHBoxLayout(button);
        inner->setContentsMargins(10, 0, 10, 0);
        QProgressBar *busy = spinner(5);
        busy->setObjectName(u"GalleryMigrateSpinner"_s);
        inner->addWidget(busy, 0, Qt::AlignCenter);
        // Without text the button's own size hint is small, so this keeps room for the 15 pixel
        // spinner and the 10 pixel margins on either side.
        button->setMinimumWidth(60);
    }
    connect(button, &QPushButton::clicked, this, [this] { triggerMigration(); });
    row->addWidget(button);
    return banner;
}

QWidget *GalleryScreen::buildStatsBar()
{
    // Null tells rebuild() to leave the strip out. Photos from an earlier load may still be in the
    // list during a reload, so m_loading is tested as well.
    if (m_loading || m_photos.isEmpty())
        return nullptr;
    auto *strip = new QFrame;
    strip->setObjectName(u"GalleryStatsBar"_s);
    QColor tint = QColor::fromRgba(AppTheme::kMain);
    tint.setAlphaF(0.05);
    AppTheme::setStyle(strip, u"QFrame#GalleryStatsBar { background: %1; }"_s.arg(tint.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, AppTheme::Space::s);
    row->addWidget(statCard(u"GalleryStatTotal"_s, u"gallery"_s, u"סה\"כ"_s, int(m_photos.size()), AppTheme::kMain), 1);
    // A counter at zero is left out and the remaining cards share the width equally, as they have
    // the same stretch.
    if (const int pending = pendingProcessing(); pending > 0)
        row->addWidget(statCard(u"GalleryStatPending"_s, u"timer_1"_s, u"ממתינות"_s, pending, AppTheme::kDashOrange),
                       1);
    if (const int unmatched = unmatchedPhotos(); unmatched > 0)
        row->addWidget(
            statCard(u"GalleryStatUnmatched"_s, u"person_off"_s, u"לשיוך"_s, unmatched, AppTheme::kDestructive), 1);
    return strip;
}

QWidget *GalleryScreen::buildFilterBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(u"GalleryFilterBar"_s);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    row->setSpacing(AppTheme::Space::s);
    const QString fieldStyle =
        u"QComboBox, QPushButton { background: white; border: 1px solid @border; border-radius: 6px;"
        u" padding: 4px 8px; font-size: @fs(14); color: @text; text-align: @leading; }"_s;

    auto *children = new QComboBox;
    children->setObjectName(u"GalleryChildFilter"_s);
    children->setAccessibleName(u"סנן לפי ילד"_s);
    AppTheme::setStyle(children, fieldStyle);
    // The first entry carries an invalid QVariant, which stands for no child filter; the others
    // carry the child's id.
    children->addItem(u"כל הילדים"_s, QVariant());
    for (const Child &child : std::as_const(m_children))
        children->addItem(child.firstName + u' ' + child.lastName, child.id);
    // The bar is built anew on each rebuild, so the current choice has to be restored. findData()
    // gives -1 for an id that isn't listed, and max() turns that into the first entry instead of a
    // blank box.
    if (m_selectedChild)
        children->setCurrentIndex(std::max(0, children->findData(*m_selectedChild)));
    // activated comes from the user's choice and not from setCurrentIndex(), so restoring the
    // index doesn't start another load.
    connect(children, &QComboBox::activated, this, [this, children](int index) {
        // The id is read now and captured by value, so the delayed call no longer needs the box.
        const QVariant id = children->itemData(index);
        // After the signal: the choice rebuilds the bar that holds the box.
        QTimer::singleShot(
            0, this, [this, id] { selectChild(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt); });
    });
    row->addWidget(gallery_parts::captioned(u"סנן לפי ילד"_s, children), 1);

    auto *monthBox = new QWidget;
    monthBox->setFixedWidth(150);
    auto *monthRow = new QHBoxLayout(monthBox);
    monthRow->setContentsMargins(0, 0, 0, 0);
    monthRow->setSpacing(0);
    auto *month = new QPushButton(m_month ? monthLabel(*m_month) : u"כל החודשים"_s);
    month->setObjectName(u"GalleryMonthBox"_s);
    month->setAccessibleName(u"חודש"_s);
    month->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(month, fieldStyle);
    if (!m_month) {
        month->setIcon(appIcon(u"calendar"_s, QColor::fromRgba(AppTheme::kSecondaryText)));
        month->setIconSize(QSize(18, 18));
        month->setLayoutDirection(Qt::LeftToRight); // the icon at the trailing end
    }
    connect(month, &QPushButton::clicked, this, [this] { pickMonth(); });
    monthRow->addWidget(month, 1);
    if (m_month) {
        auto *clear = new QToolButton;
        clear->setObjectName(u"GalleryMonthClear"_s);
        clear->setToolTip(u"הצג את כל החודשים"_s);
        clear->setAccessibleName(u"הצג את כל החודשים"_s);
        clear->setAutoRaise(true);
        clear->setIcon(appIcon(u"close"_s, QColor::fromRgba(AppTheme::kSecondaryText)));
        clear->setIconSize(QSize(18, 18));
        // The zero timer lets the click finish before setMonth() rebuilds the bar this button
        // belongs to.
        connect(clear, &QToolButton::clicked, this,
                [this] { QTimer::singleShot(0, this, [this] { setMonth(std::nullopt); }); });
        monthRow->addWidget(clear);
    }
    row->addWidget(gallery_parts::captioned(u"חודש"_s, monthBox));
    return bar;
}

QWidget *GalleryScreen::buildBody()
{
    // The states are tested in a fixed order: loading, then error, then empty, then the grid.
    // Loading therefore hides an older error, and an error takes the place of photos still held in
    // m_photos.
    if (m_loading) {
        auto *box = new QWidget;
        box->setObjectName(u"GalleryLoading"_s);
        auto *column = new QVBoxLayout(box);
        column->addStretch();
        column->addWidget(ScreenA11y::loading(spinner(14), u"טוען גלריה"_s), 0, Qt::AlignCenter);
        column->addStretch();
        return box;
    }
    if (m_error) {
        auto *box = new QWidget;
        box->setObjectName(u"GalleryError"_s);
        auto *column = new QVBoxLayout(box);
        column->addStretch();
        auto *text = new QLabel(*m_error);
        text->setObjectName(u"GalleryErrorText"_s);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(text, u"QLabel { color: @destructive; font-size: @fs(14); }"_s);
        column->addWidget(text);
        column->addSpacing(AppTheme::Space::m);
        auto *retry = new QPushButton(appIcon(u"refresh"_s, Qt::white), u"נסה שוב"_s);
        retry->setObjectName(u"GalleryRetry"_s);
        retry->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(retry,
                           u"QPushButton { background: @main; color: white; border: none; border-radius: 8px;"
                           u" padding: 8px 16px; font-size: @fs(14); }"_s);
        // A retry is a fresh load: it clears the error and starts from the first page with the
        // filters as they are.
        connect(retry, &QPushButton::clicked, this, [this] { loadGallery(); });
        column->addWidget(retry, 0, Qt::AlignCenter);
        column->addStretch();
        return box;
    }
    if (m_photos.isEmpty()) {
        auto *box = new QWidget;
        box->setObjectName(u"GalleryEmpty"_s);
        auto *column = new QVBoxLayout(box);
        column->setSpacing(AppTheme::Space::l);
        column->addStretch();
        auto *icon = new QLabel;
        icon->setPixmap(appIcon(u"gallery"_s, QColor(0xBD, 0xBD, 0xBD)).pixmap(64, 64));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        auto *text = new QLabel(u"אין תמונות בגלריה"_s);
        text->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(text, u"QLabel { color: @secondaryText; font-size: @fs(16); }"_s);
        column->addWidget(text);
        auto *first = new QPushButton(appIcon(u"cloud_upload"_s, Qt::white), u"העלה תמונה ראשונה"_s);
        first->setObjectName(u"GalleryUploadFirst"_s);
        first->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(first,
                           u"QPushButton { background: @main; color: white; border: none; border-radius: 8px;"
                           u" padding: 8px 16px; font-size: @fs(14); }"_s);
        connect(first, &QPushButton::clicked, this, [this] { showUploadDialog(); });
        column->addWidget(first, 0, Qt::AlignCenter);
        column->addStretch();
        return box;
    }
    // The only branch that sets m_scroll; rebuild() and onScrolled() rely on it being null in the
    // others.
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"GalleryScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *grid = new QWidget;
    grid->setObjectName(u"GalleryGrid"_s);
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(6, 6, 6, FloatingButtonArea::kListRoom);
    cells->setSpacing(4);
    for (int i = 0; i < 3; ++i)
        cells->setColumnStretch(i, 1);
    // Fills the grid row by row: the photo at index 7 goes to row 7 / 3 = 2, column 7 % 3 = 1.
    for (int i = 0; i < m_photos.size(); ++i)
        cells->addWidget(buildPhotoTile(i), i / 3, i % 3);
    if (m_loadingMore) {
        auto *more = new QWidget;
        more->setObjectName(u"GalleryLoadingMore"_s);
        auto *centre = new QVBoxLayout(more);
        centre->addWidget(spinner(8), 0, Qt::AlignCenter);
        // The spinner takes the cell the next photo would get: with 6 photos that is row 2, column
        // 0.
        const int at = int(m_photos.size());
        cells->addWidget(more, at / 3, at % 3);
    }
    // Gives the spare height to the first row past the photos and the spinner, so a short grid
    // stays at the top. With 3 photos the spinner may use row 1 and (3 + 3) / 3 = 2 is stretched;
    // with 4 photos it is 7 / 3 = 2 as well.
    cells->setRowStretch(int(m_photos.size() + 3) / 3, 1);
    m_scroll->setWidget(grid);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &GalleryScreen::onScrolled);
    return m_scroll;
}

// `index` must be within m_photos. The tile's callbacks keep that index, not the photo, so the
// tiles have to be rebuilt after the list changes; the two methods they call check the bounds
// again.
QWidget *GalleryScreen::buildPhotoTile(int index)
{
    const GalleryPhoto &photo = m_photos.at(index);
    auto *tile = new GalleryImageView(tileUrl(photo), GalleryImageView::Fit::cover);
    tile->setObjectName(u"GalleryPhotoTile"_s);
    tile->setProperty("photoId", photo.id);
    // A missing title and an empty one are treated alike, and both give the generic word for a
    // photo.
    tile->setAccessibleName(photo.title.value_or(QString()).isEmpty() ? u"תמונה"_s : *photo.title);
    tile->setSquare(true);
    tile->setRadius(6);
    tile->setColors(QColor(0xE0, 0xE0, 0xE0), QColor(0x9E, 0x9E, 0x9E));
    tile->setFailedIcon(u"image"_s, 32);
    tile->setEmptyIcon(u"image"_s, 32);
    tile->setMinimumSize(60, 60);
    tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // The overlay is a grid of three by three with the stretch in the middle row and column, which
    // pushes the marks to the edges of the tile.
    auto *layer = new QGridLayout(tile->overlay());
    layer->setContentsMargins(4, 4, 4, 4);
    layer->setSpacing(0);
    // Right to left: column 0 is the right side.
    if (photo.hasImage) {
        auto *stored = new QLabel;
        stored->setObjectName(u"GalleryStoredMark"_s);
        stored->setPixmap(appIcon(u"cloud"_s, Qt::white).pixmap(10, 10));
        stored->setFixedSize(14, 14);
        stored->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(stored, u"QLabel { background: rgba(97, 97, 97, 178); border-radius: 7px; }"_s);
        layer->addWidget(stored, 0, 0, Qt::AlignTop | Qt::AlignRight);
    }
    // The same test as in unmatchedPhotos(), so the badges in the grid agree with the count in the
    // bar.
    if (photo.matchedCount < photo.faceCount) {
        auto *badge = new QLabel(u"⚠ לא מזוהה"_s);
        badge->setObjectName(u"GalleryUnrecognisedBadge"_s);
        AppTheme::setStyle(badge,
                           u"QLabel { background: %1; color: white; border-radius: 4px; padding: 2px 4px;"
                           u" font-size: @fs(9); font-weight: bold; }"_s.arg(galleryHex(AppTheme::kDashOrange)));
        layer->addWidget(badge, 0, 2, Qt::AlignTop | Qt::AlignLeft);
    }
    layer->setRowStretch(1, 1);
    layer->setColumnStretch(1, 1);
    // Names take precedence. The plain count appears only when there are child ids but no names,
    // and a photo with neither gets no label.
    if (!photo.faceTagNames.isEmpty()) {
        auto *tags = new QWidget;
        tags->setObjectName(u"GalleryTagLabels"_s);
        auto *flow = new QHBoxLayout(tags);
        flow->setContentsMargins(0, 0, 0, 0);
        flow->setSpacing(2);
        QColor tint = QColor::fromRgba(AppTheme::kMain);
        tint.setAlphaF(0.85);
        // At most the first three names are shown, each shortened by tagLabel(); mid() simply
        // returns fewer when there are fewer.
        for (const QString &name : photo.faceTagNames.mid(0, kShownTags)) {
            auto *label = new QLabel(tagLabel(name));
            label->setObjectName(u"GalleryTagLabel"_s);
            AppTheme::setStyle(label,
                               u"QLabel { background: %1; color: white; border-radius: 4px; padding: 1px 3px;"
                               u" font-size: @fs(8); font-weight: bold; }"_s.arg(tint.name(QColor::HexArgb)));
            flow->addWidget(label);
        }
        layer->addWidget(tags, 2, 0, 1, 3, Qt::AlignBottom | Qt::AlignRight);
    } else if (!photo.childIds.isEmpty()) {
        auto *count = new QLabel(u"👤 "_s + QString::number(photo.childIds.size()));
        count->setObjectName(u"GalleryTagCount"_s);
        AppTheme::setStyle(count,
                           u"QLabel { background: rgba(0, 0, 0, 138); color: white; border-radius: 4px;"
                           u" padding: 1px 4px; font-size: @fs(10); }"_s);
        layer->addWidget(count, 2, 0, Qt::AlignBottom | Qt::AlignRight);
    }
    // Not kept in a variable, because the tile owns it as its parent.
    new TileInput(
        tile, [this, index] { showFullScreenViewer(index); }, [this, index] { showPhotoMenu(index); });
    return tile;
}

void GalleryScreen::onScrolled(int value)
{
    QScrollBar *bar = m_scroll ? m_scroll->verticalScrollBar() : nullptr;
    // With a maximum of 1000 the next page is asked for from 800 on. This runs for each change of
    // the value, including the restored position after a rebuild, and loadMore() turns away the
    // repeats.
    if (bar && value >= bar->maximum() - kLoadMoreMargin)
        loadMore();
}

// ---- loads ----

QCoro::Task<> GalleryScreen::loadGallery(bool append)
{
    // Taken before the first wait. The coroutine keeps running if the screen is destroyed
    // meanwhile, and `this` may be used again only after this pointer has been tested.
    QPointer<GalleryScreen> self(this);
    // A fresh load resets the paging and shows the loading state at once. An append leaves these
    // alone, so the grid stays visible while the next page is on its way.
    if (!append) {
        m_loading = true;
        m_error.reset();
        m_offset = 0;
        m_moreAvailable = true;
        rebuild();
    }
    // Stays empty when there is no owner, which then ends in the same error as a failed request.
    std::optional<QList<QJsonObject>> page;
    if (m_owner) {
        const qint64 offset = m_offset;
        // A chosen child wins over the month: the child's request carries the offset but no month,
        // and the month is sent only when no child is selected.
        if (m_selectedChild) {
            const qint64 childId = *m_selectedChild;
            page = co_await m_owner->getChildPhotos(childId, int(offset));
        } else {
            const std::optional<QString> month = m_month;
            page = co_await m_owner->getGallery(month, offset);
        }
    }
    if (!self)
        co_return;
    // No page means the request failed, which differs from an empty page: that one is a valid
    // answer and leads to the empty state or to the end of the list.
    if (!page) {
        m_error = u"שגיאה בטעינת הגלריה"_s;
    } else {
        try {
            // Parsed into a separate list first, so if an entry throws, m_photos still holds what
            // it held before and only the error is set.
            QList<GalleryPhoto> received;
            for (const QJsonObject &map : std::as_const(*page))
                received.append(GalleryPhoto::fromJson(map));
            if (append)
                m_photos.append(received);
            else
                m_photos = received;
            // A full page suggests there is more. If the total is an exact multiple of kPageSize,
            // one further request returns an empty page, and that ends the paging.
            m_moreAvailable = page->size() >= kPageSize;
        } catch (const std::exception &error) {
            m_error = friendlyErrorMessage(error);
        }
    }
    // Both flags are cleared on success and on failure, and before the rebuild, which would
    // otherwise draw the spinners again.
    m_loading = false;
    m_loadingMore = false;
    rebuild();
    // Emitted after the rebuild, on failure too, so a listener finds the new state already drawn.
    Q_EMIT galleryLoaded();
}

QCoro::Task<> GalleryScreen::loadMore()
{
    // Scrolling near the end calls this many times over; one append runs at a time, and none once
    // a short page has arrived.
    if (m_loadingMore || !m_moreAvailable)
        co_return;
    // Set before the rebuild, which draws the spinner from this flag and restores the scroll
    // position. That position can call this method again, and the flag stops it there.
    m_loadingMore = true;
    rebuild();
    // Moved on by a whole page before the request reads it: 0 for the first load, then kPageSize,
    // then twice that.
    m_offset += kPageSize;
    // Nothing touches the screen after this wait, so no guard is needed here; loadGallery() has
    // its own.
    co_await loadGallery(true);
}

QCoro::Task<> GalleryScreen::loadCorrectionsCount()
{
    QPointer<GalleryScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    // Without a token the method leaves quietly and the last known count stays.
    if (!token)
        co_return;
    try {
        // Held in a local for the whole request, so this shared reference keeps the service alive
        // while the coroutine waits.
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject settings = co_await api->getGallerySettings(*token);
        if (!self)
            co_return;
        // A field that is missing or can't be read as a number counts as zero, which removes the
        // badge.
        m_pendingCorrections = int(safeInt(settings.value(u"pending_corrections"_s)).value_or(0));
        // Only the bar shows this number, so the grid and its scroll position are left alone.
        rebuildBar();
    } catch (...) {
        // The count keeps its value.
    }
}

void GalleryScreen::selectChild(std::optional<qint64> childId)
{
    // An empty value lifts the filter. The load begins again at the first page, since the old
    // offset belonged to another list.
    m_selectedChild = childId;
    loadGallery();
}

void GalleryScreen::setMonth(std::optional<QString> month)
{
    // Takes "yyyy-MM", or nothing for all months.
    m_month = std::move(month);
    loadGallery();
}

void GalleryScreen::pickMonth()
{
    // A coroutine lambda called on the spot. The pointer is passed as a parameter and not
    // captured, because parameters are kept in the coroutine's frame while captures would go with
    // the temporary lambda at the first wait.
    [](QPointer<GalleryScreen> self) -> QCoro::Task<> {
        const QDate today = Clock::instance().now().date();
        QDate initial = today;
        if (self->m_month) {
            const QDate first = QDate::fromString(*self->m_month + u"-01"_s, u"yyyy-MM-dd"_s);
            // The picker opens on the first day of the current choice, but not past today, its
            // upper limit. With no month, or one that doesn't parse, it opens on today.
            if (first.isValid())
                initial = std::min(first, today);
        }
        const std::optional<QDate> picked = co_await pickDate(self, initial, QDate(2020, 1, 1), today);
        // The day is dropped: picking 2024-05-17 selects "2024-05". A cancelled picker returns
        // nothing and changes nothing.
        if (self && picked)
            self->setMonth(picked->toString(u"yyyy-MM"_s));
    }(QPointer<GalleryScreen>(this));
}

// ---- actions ----

QCoro::Task<> GalleryScreen::deletePhoto(GalleryPhoto photo)
{
    // The photo is taken by value, as the list may change or be replaced during the two waits
    // below, and a reference into it would no longer hold.
    QPointer<GalleryScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto *dialog = new ConfirmDialog(u"מחיקת תמונה"_s, u"האם למחוק את התמונה? פעולה זו אינה ניתנת לביטול."_s,
                                     u"ביטול"_s, u"מחק"_s, true);
    dialog->setObjectName(u"GalleryDeleteDialog"_s);
    AppTheme::setStyle(dialog->confirmButton(),
                       u"QPushButton { background: @destructive; color: white; border: none;"
                       u" border-radius: 18px; padding: 8px 20px; }"_s);
    const QVariant answer = co_await navigator->push(dialog, RouteSettings::popup(u"/gallery/delete"_s));
    // Closing the dialog without an answer gives an invalid QVariant, which reads as false, so
    // only an explicit confirmation goes on.
    if (!self || answer.toBool() != true || !m_owner)
        co_return;
    // The photo is deleted through the holder first and leaves the list only on success; a failure
    // keeps the tile where it is.
    const bool deleted = co_await m_owner->deleteGalleryPhoto(photo.id);
    if (!self || !deleted)
        co_return;
    // Found by id, not by position, since the positions may have shifted during the waits. The
    // rebuild then gives the remaining tiles their new indexes.
    m_photos.removeIf([&](const GalleryPhoto &p) { return p.id == photo.id; });
    rebuild();
    UiBridge::snack(u"התמונה נמחקה"_s, SnackKind::paleSuccess);
}

QCoro::Task<> GalleryScreen::triggerMigration()
{
    QPointer<GalleryScreen> self(this);
    // A second start is refused while one is running, in addition to the button being disabled.
    if (m_migrating || !m_owner)
        co_return;
    // From here on each path that still has a screen must reach the reset at the end, or the
    // button would stay disabled. Exceptions of the standard kind are therefore caught around the
    // request.
    m_migrating = true;
    rebuild();
    try {
        const OwnerProvider::Reply reply = co_await m_owner->triggerCloudMigration();
        if (self) {
            if (reply) {
                // The reply's own message is preferred, and a fixed text stands in when it is
                // missing or empty.
                const QString message = reply->value(u"message"_s).toString();
                UiBridge::snack(message.isEmpty() ? u"מיגרציה הופעלה"_s : message, SnackKind::paleSuccess);
            } else {
                // The holder keeps the failure's text: a start that failed is
                // no start.
                const QString why = m_owner ? m_owner->error().value_or(u"שגיאה"_s) : u"שגיאה"_s;
                UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(why), SnackKind::destructive);
            }
        }
    } catch (const std::exception &error) {
        if (self)
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(error), SnackKind::destructive);
    }
    if (!self)
        co_return;
    // Runs after success and failure alike. It brings the button back but doesn't reload the
    // photos, so the number in the banner is unchanged until the next load.
    m_migrating = false;
    rebuild();
}

QCoro::Task<> GalleryScreen::showPhotoMenu(int index)
{
    QPointer<GalleryScreen> self(this);
    if (index < 0 || index >= m_photos.size())
        co_return;
    // A copy, because the index may point to another photo, or to none, by the time the menu
    // closes.
    const GalleryPhoto photo = m_photos.at(index);
    auto *sheet = new BottomSheet(0.0);
    sheet->setObjectName(u"GalleryPhotoMenu"_s);
    // Adds a row whose click closes the sheet with `answer`. An empty answer makes a row that only
    // informs: it is disabled, keeps its text colour and has no click handler.
    const auto row = [sheet](const QString &name, const QString &icon, const QString &text, QRgb colour,
                             const QString &answer) {
        auto *button = new QPushButton(appIcon(icon, QColor::fromRgba(colour)), text);
        button->setObjectName(name);
        button->setFlat(true);
        button->setEnabled(!answer.isEmpty());
        button->setCursor(answer.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        AppTheme::setStyle(button,
                           u"QPushButton { text-align: @leading; padding: 12px 16px; border: none; color: %1;"
                           u" font-size: @fs(15); background: transparent; }"
                           u" QPushButton:disabled { color: %1; }"_s.arg(galleryHex(colour)));
        if (!answer.isEmpty())
            QObject::connect(button, &QPushButton::clicked, sheet, [sheet, answer] { sheet->finish(answer); });
        sheet->content()->addWidget(button);
    };
    row(u"GalleryMenuView"_s, u"visibility_off"_s, u"צפייה"_s, AppTheme::kText, u"view"_s);
    if (!photo.childIds.isEmpty()) {
        QStringList names;
        // Ids without a known child still appear, in the fallback text of childName().
        for (const qint64 id : photo.childIds)
            names.append(childName(m_children, id));
        row(u"GalleryMenuChildren"_s, u"people"_s, u"ילדים מזוהים: "_s + names.join(u", "_s), AppTheme::kText,
            QString());
    }
    row(u"GalleryMenuDelete"_s, u"delete"_s, u"מחק תמונה"_s, AppTheme::kDestructive, u"delete"_s);
    // Dismissing the sheet gives neither of the two answers below, so nothing happens.
    const QVariant answer = co_await BottomSheet::open(this, sheet, u"/gallery/photo-menu"_s);
    if (!self)
        co_return;
    if (answer.toString() == u"view"_s) {
        // Looks the photo up again by id: one tapped at index 5 is at 4 if an earlier photo has
        // gone meanwhile. If it is no longer in the list, the viewer doesn't open.
        const auto at =
            std::find_if(m_photos.cbegin(), m_photos.cend(), [&](const GalleryPhoto &p) { return p.id == photo.id; });
        if (at != m_photos.cend())
            co_await showFullScreenViewer(int(at - m_photos.cbegin()));
    } else if (answer.toString() == u"delete"_s) {
        co_await deletePhoto(photo);
    }
}

QCoro::Task<> GalleryScreen::showFullScreenViewer(int index)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator || index < 0 || index >= m_photos.size())
        co_return;
    QPointer<GalleryScreen> self(this);
    // The viewer receives the address of m_photos rather than a copy, so the screen has to outlive
    // it. Deleting from the viewer comes back through deleteFromViewer() and takes the same route
    // as the menu, with the same confirmation.
    auto *viewer = new GalleryViewer(&m_photos, index, m_children,
                                     [self](GalleryPhoto photo) { return deleteFromViewer(self, std::move(photo)); });
    co_await navigator->push(viewer, RouteSettings(u"/gallery/viewer"_s));
}

QCoro::Task<> GalleryScreen::openCorrections()
{
    QPointer<GalleryScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    co_await navigator->push(new GalleryCorrectionsScreen(m_auth), RouteSettings(u"GalleryCorrectionsScreen"_s));
    // Reports may have been handled on that page, so the badge is read again once it closes.
    if (self)
        co_await loadCorrectionsCount();
}

QCoro::Task<> GalleryScreen::openSettings()
{
    QPointer<GalleryScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    co_await navigator->push(new GallerySettingsScreen(m_auth), RouteSettings(u"GallerySettingsScreen"_s));
    // The same refresh as after the corrections page; it updates the badge and doesn't reload the
    // photos.
    if (self)
        co_await loadCorrectionsCount();
}

} // namespace nuvela

#include "moc_gallery_screen.cpp"
