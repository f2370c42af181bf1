/*
 * Shows one month of photos as a feed, with a highlights ribbon and child chips above it. The
 * state sits in the screen's members: loadPhotos, loadHighlights, chooseChild and applyChanges
 * alter it and then call rebuild, which discards the scrolled content and builds it again from
 * that state. Month changes come from the arrows or the picker and go through loadPhotos, where a
 * request number lets the latest request win. A tap on a card or highlight opens the lightbox,
 * whose changes return through applyChanges. Waiting code holds a QPointer, because the screen can
 * be destroyed before an answer arrives.
 */
#include "screens/common/gallery/parent_gallery_screen.h"

#include "models/child.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "screens/common/gallery/gallery_lightbox.h"
#include "screens/common/gallery/gallery_photo_fields.h"
#include "services/api_service.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/media/gallery_image_view.h"
#include "widgets/pickers/date_picker_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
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

Q_LOGGING_CATEGORY(lcParentGallery, "nuvela.gallery.parent")

namespace {

// Widest the feed column gets, in pixels; rebuild centres it when the window is wider.
constexpr int kFeedMaxWidth = 620;
// Upper limit of ribbon tiles. buildRibbon places three to a row, so six fill two rows.
constexpr int kRibbonTiles = 6;
constexpr qint64 kPickerBackSeconds = 63072000; // 730 days
constexpr qint64 kPickerAheadSeconds = 2592000; // 30 days

// A card or tile that reacts to a tap as a whole.
class GalleryTapFrame : public QFrame {
public:
    // An empty onTap is allowed: the frame then keeps the normal cursor and leaves clicks to
    // QFrame. buildCard uses this for photos without an address.
    explicit GalleryTapFrame(std::function<void()> onTap, QWidget *parent = nullptr)
        : QFrame(parent),
          m_onTap(std::move(onTap))
    {
        if (m_onTap)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The tap counts on release and only inside the frame, so pressing and then dragging off
        // the card before letting go cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
            // Calling m_onTap directly would run a function stored in this frame while the frame
            // may be going away. The local copy stays valid until the call returns, and no member
            // is touched afterwards.
            const auto tap = m_onTap; // the tap may rebuild what holds this frame
            tap();
            return;
        }
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

// The style may hold theme tokens such as @main or @fs(12), which plain Qt style sheets do not
// know, so it goes through AppTheme::setStyle.
QLabel *badge(const QString &text, const QString &name, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    AppTheme::setStyle(label, style);
    return label;
}

} // namespace

// Builds the fixed frame (app bar, month bar, scroll area) once; everything inside the scroll area
// belongs to rebuild. m_month starts as today's date rather than the first of the month, which is
// enough because the title and the request use only its year and month.
ParentGalleryScreen::ParentGalleryScreen(AuthProvider *auth, ChildrenProvider *children, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_children(children),
      m_month(Clock::instance().now().date())
{
    setObjectName(u"ParentGalleryScreen"_s);
    setDirection(this, Direction::rightToLeft);
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this, u"QWidget#ParentGalleryScreen { background: @cardTint; }"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new NuvelaAppBar(u"גלריית תמונות"_s);
    bar->setColors(Qt::white, QColor::fromRgb(AppTheme::kText));
    // The desktop's pull to refresh: the month again.
    bar->addRefreshAction(u"ParentGalleryRefresh"_s, u"רענון"_s, [this] { loadPhotos(); });
    outer->addWidget(bar);

    auto *monthBar = new QWidget;
    monthBar->setObjectName(u"ParentGalleryMonthBar"_s);
    monthBar->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(monthBar, u"QWidget#ParentGalleryMonthBar { background: white; }"_s);
    auto *monthRow = new QHBoxLayout(monthBar);
    monthRow->setContentsMargins(AppTheme::Space::m, AppTheme::Space::xs, AppTheme::Space::m, AppTheme::Space::xs);
    // The buttons show only an icon, so the tooltip text doubles as the accessible name for screen
    // readers.
    const auto arrow = [monthBar](const QString &name, const QString &icon, const QString &tip) {
        auto *button = new QToolButton(monthBar);
        button->setObjectName(name);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setAutoRaise(true);
        button->setIcon(appIcon(icon, QColor::fromRgb(AppTheme::kText)));
        button->setIconSize(QSize(24, 24));
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };
    // Right to left: the earlier month at the right, the later at the left.
    QToolButton *previous = arrow(u"ParentGalleryPreviousMonth"_s, u"arrow_forward"_s, u"חודש קודם"_s);
    connect(previous, &QToolButton::clicked, this, [this] { shiftMonth(-1); });
    monthRow->addWidget(previous);
    auto *title = new QPushButton(monthBar);
    title->setObjectName(u"ParentGalleryMonthTitle"_s);
    title->setFlat(true);
    title->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(title,
                       u"QPushButton { color: @text; font-size: @fs(16); font-weight: bold; border: none;"
                       u" background: transparent; }"_s);
    connect(title, &QPushButton::clicked, this, [this] { pickMonth(); });
    monthRow->addWidget(title, 1);
    QToolButton *next = arrow(u"ParentGalleryNextMonth"_s, u"arrow_back"_s, u"חודש הבא"_s);
    connect(next, &QToolButton::clicked, this, [this] { shiftMonth(1); });
    monthRow->addWidget(next);
    // Adding the bar to the outer layout makes it a descendant of the screen. rebuild finds the
    // month title with findChild, so this has to happen before the first rebuild.
    outer->addWidget(monthBar);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"ParentGalleryScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    AppTheme::setStyle(m_scroll, u"QScrollArea { background: transparent; }"_s);
    outer->addWidget(ScreenA11y::body(m_scroll, u"גלריית תמונות"_s), 1);

    // The chips and the "mine" badges are made from the children's names and ids, so a change in
    // the provider needs a redraw but no new photo request.
    if (m_children)
        connect(m_children, &ChildrenProvider::changed, this, [this] { rebuild(); });
    // Needs m_scroll and the month title in place. m_loading starts as true, so this first pass
    // shows the spinner and not the empty text.
    rebuild();
    // The first loads start after the first frame, side by side.
    QTimer::singleShot(0, this, [this] {
        loadPhotos();
        loadHighlights();
    });
}

ParentGalleryScreen::~ParentGalleryScreen() = default;

QString ParentGalleryScreen::monthTitle() const
{
    return gallery_photo::monthTitle(m_month);
}

// Folds a missing provider, a missing token and an empty token into one "none", so the loaders
// need a single check before they call the backend.
std::optional<QString> ParentGalleryScreen::token() const
{
    const std::optional<QString> tok = m_auth ? m_auth->token() : std::nullopt;
    return tok && !tok->isEmpty() ? tok : std::nullopt;
}

// Returns a list by value, empty once the provider is gone; callers can loop over it without
// checking m_children themselves.
QList<Child> ParentGalleryScreen::holderChildren() const
{
    return m_children ? m_children->children() : QList<Child>();
}

// With no child chosen this is the whole month. Otherwise a photo stays when its child ids contain
// the chosen one: with 7 chosen, a photo tagged 4 and 7 is kept and one tagged only 4, or not
// tagged, is dropped. The backend's order is preserved.
QList<QJsonObject> ParentGalleryScreen::filteredPhotos() const
{
    if (!m_chosenChild)
        return m_photos;
    QList<QJsonObject> out;
    for (const QJsonObject &photo : m_photos) {
        if (gallery_photo::childIds(photo).contains(*m_chosenChild))
            out.append(photo);
    }
    return out;
}

// Mirrors what buildChips draws, including the fallback for a blank first name and the rule that
// one child or none gives no chips. Change the two together, along with the size check in rebuild.
QStringList ParentGalleryScreen::chipLabels() const
{
    const QList<Child> children = holderChildren();
    if (children.size() <= 1)
        return {};
    QStringList labels{u"הכל"_s};
    for (const Child &child : children) {
        const QString first = child.firstName.trimmed();
        labels.append(first.isEmpty() ? u"ילד/ה"_s : first);
    }
    return labels;
}

// Tells an empty month from a month that merely has no photo of the chosen child. While loading it
// returns nothing, since an empty feed means nothing before the answer is in.
QString ParentGalleryScreen::emptyText() const
{
    if (m_loading || !filteredPhotos().isEmpty())
        return {};
    return m_chosenChild ? u"אין תמונות מתויגות לילד זה החודש"_s : u"אין תמונות"_s;
}

// With 9 highlights this gives 6, while highlightCountText still says 9: the heading counts all of
// them, not just the tiles drawn.
int ParentGalleryScreen::highlightTileCount() const
{
    return int(std::min<qsizetype>(m_highlights.size(), kRibbonTiles));
}

QString ParentGalleryScreen::highlightCountText() const
{
    return QString::number(m_highlights.size()) + u" תמונות"_s;
}

QList<QWidget *> ParentGalleryScreen::photoCards() const
{
    QList<QWidget *> out;
    // The cards are owned by the scrolled content, not by this list, so a destroyed card shows up
    // here as a null pointer and is skipped.
    for (const QPointer<QWidget> &card : m_cards) {
        if (card)
            out.append(card);
    }
    return out;
}

// Fetches the shown month and ends with photosLoaded once the state is redrawn. Without a token it
// stops the spinner and signals at once. A request overtaken by a later one, or whose screen is
// gone, ends silently, so listeners hear from the request that still counts.
QCoro::Task<> ParentGalleryScreen::loadPhotos()
{
    QPointer<ParentGalleryScreen> self(this);
    const std::optional<QString> tok = token();
    if (!tok) {
        m_loading = false;
        rebuild();
        Q_EMIT photosLoaded();
        co_return;
    }
    m_loading = true;
    rebuild();
    // Each request remembers its own number. Two quick taps on an arrow may start requests 4 and
    // 5; when the answer to 4 arrives it finds m_monthRequest at 5 and leaves, without clearing
    // m_loading, which request 5 still needs.
    const quint64 request = ++m_monthRequest;
    // Taken before the wait, because m_month can move on while the request is under way.
    const QString month = gallery_photo::monthText(m_month);
    try {
        // The shared pointer lives in the coroutine's frame and keeps the service alive until the
        // answer is handled. Fetching it inside the try also sends a failure here to the same
        // handler.
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        QList<QJsonObject> photos = co_await api->getGallery(*tok, month);
        // Must come before any member is read: after the wait the screen may no longer exist.
        if (!self)
            co_return;
        // A month asked for later has the last word.
        if (request != m_monthRequest)
            co_return;
        m_photos = std::move(photos);
    } catch (...) {
        // Logged before the check below, as it uses no member of the screen; failures of overtaken
        // requests therefore reach the log as well.
        qCWarning(lcParentGallery).noquote()
            << u"ParentGalleryScreen load error: "_s + errorText(std::current_exception());
        if (!self || request != m_monthRequest)
            co_return;
    }
    // Reached after success and after a failure of the current request, so the spinner ends in
    // both cases.
    m_loading = false;
    rebuild();
    Q_EMIT photosLoaded();
}

// Runs independently of the month: highlights have no month parameter and need no request number.
// Errors are swallowed so that they never disturb the feed, and highlightsLoaded is emitted after
// success and failure alike while the screen lives.
QCoro::Task<> ParentGalleryScreen::loadHighlights()
{
    QPointer<ParentGalleryScreen> self(this);
    const std::optional<QString> tok = token();
    if (!tok)
        co_return;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        QList<QJsonObject> highlights = co_await api->getGalleryHighlights(*tok);
        if (!self)
            co_return;
        m_highlights = std::move(highlights);
        rebuild();
    } catch (...) {
        // The ribbon is simply absent.
    }
    if (self)
        Q_EMIT highlightsLoaded();
}

// Counts from the first of the month, so the day never plays a part: from 31 January, a delta of 1
// gives 1 February, and -1 gives 1 December of the year before.
void ParentGalleryScreen::shiftMonth(int delta)
{
    const QDate first(m_month.year(), m_month.month(), 1);
    m_month = first.addMonths(delta);
    loadPhotos();
}

void ParentGalleryScreen::setShownMonth(const QDate &day)
{
    // The picker returns a full day; only its month matters, so the day is reset to 1.
    m_month = QDate(day.year(), day.month(), 1);
    loadPhotos();
}

void ParentGalleryScreen::pickMonth()
{
    QPointer<ParentGalleryScreen> self(this);
    const QDateTime now = Clock::instance().now();
    const QDate first = now.addSecs(-kPickerBackSeconds).date();
    const QDate last = now.addSecs(kPickerAheadSeconds).date();
    // A shown month outside what the picker offers opens it at the nearer end.
    const QDate initial = std::clamp(m_month, first, last);
    // The values are passed as parameters and not captured. Parameters are copied into the
    // coroutine's frame, while captures would live in the temporary lambda object, which is gone
    // once this statement ends and before the picker answers.
    [](QPointer<ParentGalleryScreen> self, QDate initial, QDate first, QDate last) -> QCoro::Task<> {
        const std::optional<QDate> picked = co_await pickDate(self, initial, first, last);
        // A dismissed picker gives no date and leaves the month as it is, with no new request.
        if (self && picked)
            self->setShownMonth(*picked);
    }(self, initial, first, last);
}

// No value means all children. The filter works on the photos already loaded, so a redraw is
// enough and the backend is not asked again.
void ParentGalleryScreen::chooseChild(std::optional<qint64> childId)
{
    m_chosenChild = childId;
    rebuild();
}

void ParentGalleryScreen::applyChanges(const QJsonObject &openedWith, const QJsonObject &changes)
{
    const std::optional<qint64> id = gallery_photo::photoId(openedWith);
    for (QJsonObject &photo : m_photos) {
        // Photos are matched by id, since other fields may have changed since the lightbox opened.
        // Only when the opened photo has no readable id are the whole objects compared. An entry
        // without an id never equals a real id, because an empty optional differs from a filled
        // one.
        const bool same = id ? gallery_photo::photoId(photo) == id : photo == openedWith;
        if (!same)
            continue;
        // Keys named in the changes are overwritten or added; the entry's other keys keep their
        // values.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            photo.insert(it.key(), it.value());
        rebuild();
        return;
    }
}

GalleryLightbox *ParentGalleryScreen::openPhotoLightbox(const QJsonObject &photo)
{
    const QString address = gallery_photo::displayUrl(photo);
    // The callback can fire after this screen is gone, hence the guarded pointer. It also carries
    // its own copy of the photo, which applyChanges uses to find the feed entry again.
    QPointer<ParentGalleryScreen> self(this);
    auto *lightbox = new GalleryLightbox(
        photo, holderChildren(), address,
        [self, photo](const QJsonObject &changes) {
            if (self)
                self->applyChanges(photo, changes);
        },
        m_auth);
    GalleryLightbox::open(this, lightbox);
    return lightbox;
}

// Redraws everything below the month bar from the current members. It is called after each state
// change instead of patching single widgets, so pointers to widgets of the old content must not be
// kept across a call.
void ParentGalleryScreen::rebuild()
{
    // The title is found by its object name, so the text here has to match the one set in the
    // constructor.
    if (auto *title = findChild<QPushButton *>(u"ParentGalleryMonthTitle"_s))
        title->setText(monthTitle());
    m_cards.clear();
    // Read before the content is taken out, because the scroll range changes with the content.
    const int scrollValue = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    // takeWidget hands the old content back to the caller, so it must be deleted here. deleteLater
    // delays that to the event loop, because rebuild may be running from an event of a widget
    // inside that content.
    QWidget *old = m_scroll->takeWidget();
    if (old)
        old->deleteLater();
    m_content = new QWidget;
    m_content->setObjectName(u"ParentGalleryContent"_s);
    m_content->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(m_content, u"QWidget#ParentGalleryContent { background: @cardTint; }"_s);
    auto *centre = new QHBoxLayout(m_content);
    centre->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::l);
    auto *columnHost = new QWidget(m_content);
    columnHost->setMaximumWidth(kFeedMaxWidth);
    m_column = new QVBoxLayout(columnHost);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(AppTheme::Space::m);
    centre->addStretch(1);
    // The weights 1, 100 and 1 give the column nearly all the width until it reaches its maximum.
    // With 1000 pixels to share, the column stops at 620 and about 190 remain on each side.
    centre->addWidget(columnHost, 100);
    centre->addStretch(1);

    if (!m_highlights.isEmpty())
        m_column->addWidget(buildRibbon(columnHost));
    if (holderChildren().size() > 1)
        m_column->addWidget(buildChips(columnHost));

    const QList<QJsonObject> feed = filteredPhotos();
    // Checked before the feed, since m_photos can still hold the previous answer while a new
    // request is running.
    if (m_loading) {
        auto *spinner = new QProgressBar(columnHost);
        spinner->setObjectName(u"ParentGallerySpinner"_s);
        // A range from 0 to 0 turns the bar into a busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(80, 6);
        m_column->addSpacing(48);
        m_column->addWidget(ScreenA11y::loading(spinner, u"טוען גלריה"_s), 0, Qt::AlignHCenter);
    } else if (feed.isEmpty()) {
        auto *empty = new QWidget(columnHost);
        empty->setObjectName(u"ParentGalleryEmpty"_s);
        auto *lines = new QVBoxLayout(empty);
        lines->setContentsMargins(0, 48, 0, 0);
        auto *icon = new QLabel(empty);
        icon->setPixmap(appIcon(u"gallery"_s, QColor(AppTheme::kInactive)).pixmap(56, 56));
        icon->setAlignment(Qt::AlignCenter);
        lines->addWidget(icon);
        auto *text = new QLabel(emptyText(), empty);
        text->setObjectName(u"ParentGalleryEmptyText"_s);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        AppTheme::setStyle(text, u"color: @secondaryText; font-size: @fs(15);"_s);
        lines->addWidget(text);
        m_column->addWidget(empty);
    } else {
        for (const QJsonObject &photo : feed) {
            QWidget *card = buildCard(photo, columnHost);
            m_cards.append(card);
            m_column->addWidget(card);
        }
    }
    m_column->addStretch(1);
    // Set last, when the layout is complete: QScrollArea expects the widget to have its layout by
    // then. The scroll area becomes its owner.
    m_scroll->setWidget(m_content);
    // The new content gets its size only when the event loop lays it out, so the old position is
    // restored afterwards. setValue limits it to the new range, so shorter content ends up at its
    // own bottom.
    if (scrollValue > 0)
        QTimer::singleShot(0, m_scroll, [scroll = QPointer<QScrollArea>(m_scroll), scrollValue] {
            if (scroll)
                scroll->verticalScrollBar()->setValue(scrollValue);
        });
}

// Called only when there are highlights. The heading carries the full count, and below it a grid
// shows the first few as square tiles.
QWidget *ParentGalleryScreen::buildRibbon(QWidget *parent)
{
    auto *ribbon = new QFrame(parent);
    ribbon->setObjectName(u"ParentGalleryRibbon"_s);
    AppTheme::setStyle(ribbon, u"QFrame#ParentGalleryRibbon { background: white; border-radius: 16px; }"_s);
    auto *column = new QVBoxLayout(ribbon);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::s);
    auto *heading = new QHBoxLayout;
    auto *icon = new QLabel(ribbon);
    icon->setPixmap(appIcon(u"star"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(20, 20));
    heading->addWidget(icon);
    heading->addWidget(badge(u"השבוע שלך 🎯"_s, u"ParentGalleryRibbonTitle"_s,
                             u"color: @text; font-size: @fs(15); font-weight: bold;"_s, ribbon),
                       1);
    heading->addWidget(badge(highlightCountText(), u"ParentGalleryRibbonCount"_s,
                             u"color: @secondaryText; font-size: @fs(13);"_s, ribbon));
    column->addLayout(heading);
    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    for (int i = 0; i < highlightTileCount(); ++i) {
        // A copy, which the tap handler below keeps, so the tile opens its own photo even if
        // m_highlights is replaced meanwhile.
        const QJsonObject highlight = m_highlights.at(i);
        auto *tile = new GalleryImageView(gallery_photo::highlightUrl(highlight), GalleryImageView::Fit::cover, ribbon);
        tile->setObjectName(u"ParentGalleryHighlight"_s);
        tile->setSquare(true);
        tile->setRadius(10);
        tile->setFailedIcon(QString(), 0);
        tile->setEmptyIcon(QString(), 0);
        tile->setCursor(Qt::PointingHandCursor);
        // The tile shows highlightUrl, often a smaller picture, whereas openPhotoLightbox works
        // out displayUrl for the same photo.
        auto *tap = new GalleryTapFrame([this, highlight] { openPhotoLightbox(highlight); }, ribbon);
        auto *tapLayout = new QVBoxLayout(tap);
        tapLayout->setContentsMargins(0, 0, 0, 0);
        tapLayout->addWidget(tile);
        // Tile 4 lands in row 1, column 1, counting from 0.
        grid->addWidget(tap, i / 3, i % 3);
    }
    // Equal weights keep all three columns the same width, so one or two tiles do not spread over
    // the whole row.
    for (int col = 0; col < 3; ++col)
        grid->setColumnStretch(col, 1);
    column->addLayout(grid);
    return ribbon;
}

QWidget *ParentGalleryScreen::buildChips(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(u"ParentGalleryChips"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::Space::s);
    const auto chip = [this, row, layout](const QString &text, std::optional<qint64> childId) {
        auto *button = new QPushButton(text, row);
        button->setObjectName(childId ? u"ParentGalleryChip_%1"_s.arg(*childId) : u"ParentGalleryChipAll"_s);
        button->setCheckable(true);
        // Two empty optionals compare equal, so the "all" chip is the checked one while no child
        // is chosen. Clicking a checked chip unticks it for a moment; the rebuild that follows
        // sets the right state again.
        button->setChecked(m_chosenChild == childId);
        button->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(button,
                           u"QPushButton { background: white; color: @text; border: 1px solid @border;"
                           u" border-radius: 16px; padding: 6px 14px; font-size: @fs(13); }"
                           u"QPushButton:checked { background: @main; color: white; border-color: @main; }"_s);
        connect(button, &QPushButton::clicked, this, [this, childId] {
            // The chips are rebuilt: leave this click before that.
            QTimer::singleShot(0, this, [this, childId] { chooseChild(childId); });
        });
        layout->addWidget(button);
    };
    chip(u"הכל"_s, std::nullopt);
    for (const Child &child : holderChildren()) {
        const QString first = child.firstName.trimmed();
        chip(first.isEmpty() ? u"ילד/ה"_s : first, child.id);
    }
    layout->addStretch(1);
    return row;
}

// One feed entry: a square picture with badges laid over it and the caption, if there is one,
// below.
QWidget *ParentGalleryScreen::buildCard(const QJsonObject &photo, QWidget *parent)
{
    const QString address = gallery_photo::displayUrl(photo);
    // Without an address there is nothing to enlarge, so the card gets an empty function and does
    // not react to taps.
    auto *card = new GalleryTapFrame(
        address.isEmpty() ? std::function<void()>() : [this, photo] { openPhotoLightbox(photo); }, parent);
    card->setObjectName(u"ParentGalleryPhotoCard"_s);
    // An unreadable id leaves the property unset, which keeps such a card distinct from one whose
    // id is 0.
    card->setProperty("photoId", gallery_photo::photoId(photo) ? QVariant(*gallery_photo::photoId(photo)) : QVariant());
    AppTheme::setStyle(card, u"QFrame#ParentGalleryPhotoCard { background: white; border-radius: 16px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, AppTheme::Space::s);
    column->setSpacing(AppTheme::Space::s);

    auto *image = new GalleryImageView(address, GalleryImageView::Fit::cover, card);
    image->setSquare(true);
    image->setRadius(16);
    image->setBottomShade(true);
    image->setEmptyIcon(u"image"_s, 48);
    QWidget *layer = image->overlay();
    // Without this the overlay would take the clicks meant for the card beneath it.
    layer->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *over = new QVBoxLayout(layer);
    over->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    auto *top = new QHBoxLayout;
    const QList<qint64> tagged = gallery_photo::childIds(photo);
    QList<Child> mine;
    // Only the user's own children are counted. If the photo is tagged 4, 7 and 9 and the user's
    // children are 7 and 9, the badge reads "2 ילדים"; with a single match it shows that child's
    // first name.
    for (const Child &child : holderChildren()) {
        if (tagged.contains(child.id))
            mine.append(child);
    }
    if (!mine.isEmpty()) {
        const QString first = mine.first().firstName.trimmed();
        const QString text =
            mine.size() == 1 ? (first.isEmpty() ? u"הילד שלך"_s : first) : QString::number(mine.size()) + u" ילדים"_s;
        top->addWidget(badge(text, u"ParentGalleryMineBadge"_s,
                             u"background: @main; color: white; border-radius: 12px; padding: 4px 10px;"
                             u" font-size: @fs(12); font-weight: bold;"_s,
                             layer));
    }
    // Added even when there is no badge before it, so the hidden-faces badge stays at the far end
    // of the row.
    top->addStretch(1);
    if (gallery_photo::isMultiFace(photo))
        top->addWidget(badge(u"פנים אחרות מוסתרות"_s, u"ParentGalleryHiddenFaces"_s,
                             u"background: rgba(0,0,0,170); color: white; border-radius: 12px; padding: 4px 10px;"
                             u" font-size: @fs(12);"_s,
                             layer));
    over->addLayout(top);
    over->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(AppTheme::Space::xs);
    const bool liked = gallery_photo::likedByMe(photo);
    bottom->addWidget(
        badge(liked ? u"♥"_s : u"♡"_s, u"ParentGalleryHeart"_s,
              liked ? u"color: @counterSick; font-size: @fs(22);"_s : u"color: white; font-size: @fs(22);"_s, layer));
    const qint64 likes = gallery_photo::likeCount(photo.value(u"like_count"_s));
    // Zero likes show the word instead of a number; three likes show "3".
    bottom->addWidget(badge(likes <= 0 ? u"אהבתי"_s : QString::number(likes), u"ParentGalleryLikes"_s,
                            u"color: white; font-size: @fs(14); font-weight: bold;"_s, layer));
    bottom->addStretch(1);
    const QString date = gallery_photo::dateLabel(photo);
    if (!date.isEmpty())
        bottom->addWidget(badge(date, u"ParentGalleryDate"_s,
                                u"background: rgba(255,255,255,60); color: white; border-radius: 10px;"
                                u" padding: 2px 8px; font-size: @fs(12);"_s,
                                layer));
    over->addLayout(bottom);
    column->addWidget(image);

    const QString caption = gallery_photo::caption(photo);
    if (!caption.isEmpty()) {
        auto *text =
            badge(caption, u"ParentGalleryCaption"_s, u"color: @text; font-size: @fs(14); padding: 0 12px;"_s, card);
        text->setWordWrap(true);
        column->addWidget(text);
    }
    return card;
}

} // namespace nuvela
