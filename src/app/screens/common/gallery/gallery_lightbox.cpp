/*
 * Shows one gallery photo over the full window, with a bar for liking, marking as favourite,
 * commenting, sharing and reporting a wrongly tagged child. The lightbox holds all the state,
 * including the comments and the unsent draft; the comments panel only draws it and writes typed
 * text back. Each server action is a coroutine, and after a wait it goes on only if the lightbox
 * still exists and m_open is still set. Liking, marking and sending also raise a flag that
 * disables their button and turns away a second call until the reply is in. Changes to the like
 * and favourite state are passed to the opener through m_onChange as small JSON patches.
 */
#include "screens/common/gallery/gallery_lightbox.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/common/gallery/gallery_photo_fields.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/media/gallery_image_view.h"
#include "widgets/pickers/share_dialog.h"

#include <QCoro/QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

Q_LOGGING_CATEGORY(lcLightbox, "nuvela.gallery.lightbox")

namespace {

// Thirty seconds, used as a transfer timeout: the download is aborted when no bytes arrive for
// that long, so a slow but steady one may take longer in total.
constexpr int kDownloadTimeoutMs = 30000;

// Makes a flat button for the dark background. The buttons show a symbol and no words, so the
// tooltip text is also given as the accessible name for screen readers.
QToolButton *lightboxBarButton(const QString &name, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(26, 26));
    button->setMinimumSize(44, 44);
    AppTheme::setStyle(button,
                       u"QToolButton { color: white; font-size: @fs(24); border: none; background: transparent; }"
                       u"QToolButton:disabled { color: rgba(255,255,255,120); }"_s);
    return button;
}

// Takes an exception_ptr so that a catch (...) block can hand over whatever was thrown, whatever
// its type.
QString friendlyOf(const std::exception_ptr &error)
{
    return u"שגיאה: "_s + friendlyErrorMessage(error);
}

} // namespace

// The comments sheet's body: the list as the lightbox holds it, and the
// input row, which writes into the lightbox's own input.
class GalleryLightbox::CommentsPanel : public QWidget {
public:
    // The owner and the parent differ: the parent is the sheet's panel, while the owner is the
    // lightbox whose comments, flags and draft are shown.
    CommentsPanel(GalleryLightbox *owner, QWidget *parent) : QWidget(parent), m_owner(owner)
    {
        setObjectName(u"GalleryCommentsPanel"_s);
        setDirection(this, Direction::rightToLeft);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(AppTheme::Space::s);
        auto *title = new QLabel(u"תגובות"_s, this);
        title->setObjectName(u"GalleryCommentsTitle"_s);
        AppTheme::setStyle(title, u"color: @text; font-size: @fs(17); font-weight: bold;"_s);
        column->addWidget(title);

        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(u"GalleryCommentsScroll"_s);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *listHost = new QWidget;
        m_list = new QVBoxLayout(listHost);
        m_list->setContentsMargins(0, 0, 0, 0);
        m_list->setSpacing(AppTheme::Space::s);
        scroll->setWidget(listHost);
        // The list takes all the spare height and scrolls within it, which keeps the input row at
        // the bottom of the sheet.
        column->addWidget(scroll, 1);

        auto *row = new QHBoxLayout;
        row->setSpacing(AppTheme::Space::s);
        m_editor = new QPlainTextEdit(this);
        m_editor->setObjectName(u"GalleryCommentInput"_s);
        m_editor->setPlaceholderText(u"כתוב/י תגובה..."_s);
        // The draft lives in the lightbox, so text left unsent is back when the sheet is opened
        // again. It is filled in before textChanged is connected and therefore causes no write
        // back.
        m_editor->setPlainText(owner->commentInput());
        const int line = m_editor->fontMetrics().lineSpacing();
        // Room for three lines plus 16 pixels for padding and border: a line spacing of 18 gives 3
        // * 18 + 16 = 70.
        m_editor->setFixedHeight(line * 3 + 16);
        AppTheme::setStyle(m_editor,
                           u"QPlainTextEdit { background: @background; border: 1px solid @border;"
                           u" border-radius: 18px; padding: 4px 10px; color: @text; font-size: @fs(14); }"_s);
        // Each edit by the user goes straight into m_input, which sendComment() reads. While
        // m_syncing is set the change came from refresh() itself and is not written back.
        connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
            if (m_owner && !m_syncing)
                m_owner->m_input = m_editor->toPlainText();
        });
        row->addWidget(m_editor, 1);
        m_send = new QToolButton(this);
        m_send->setObjectName(u"GalleryCommentSend"_s);
        m_send->setToolTip(u"שליחה"_s);
        m_send->setIcon(appIcon(u"arrow_back"_s, Qt::white));
        m_send->setIconSize(QSize(22, 22));
        m_send->setFixedSize(44, 44);
        AppTheme::setStyle(m_send,
                           u"QToolButton { background: @main; border-radius: 22px; border: none; }"
                           u"QToolButton:disabled { background: @border; }"_s);
        connect(m_send, &QToolButton::clicked, this, [this] {
            if (m_owner)
                m_owner->sendComment();
        });
        m_sendSpinner = new QProgressBar(m_send);
        // A range of 0 to 0 turns the bar into a busy indicator with no percentage.
        m_sendSpinner->setRange(0, 0);
        m_sendSpinner->setTextVisible(false);
        m_sendSpinner->setFixedSize(24, 4);
        // Centres the 24 by 4 bar on the 44 by 44 button: (44 - 24) / 2 = 10 and (44 - 4) / 2 =
        // 20.
        m_sendSpinner->move(10, 20);
        m_sendSpinner->hide();
        row->addWidget(m_send);
        column->addLayout(row);
        refresh();
    }

    // Rebuilds the list from the lightbox's state and brings the send button and the editor in
    // line with it. The rows hold no state, so nothing is lost by replacing them all.
    void refresh()
    {
        if (!m_owner)
            return;
        // takeAt() hands over the layout item but not its widget, so each is released separately.
        // The stretch added at the end of the previous run comes back as an item without a widget.
        while (QLayoutItem *item = m_list->takeAt(0)) {
            if (QWidget *w = item->widget())
                w->deleteLater();
            delete item;
        }
        QWidget *host = m_list->parentWidget();
        // Loading is tested first, so a comment sent while the list is still on its way stays
        // behind the spinner until the load has ended.
        if (m_owner->m_commentsLoading) {
            auto *spinner = new QProgressBar(host);
            spinner->setObjectName(u"GalleryCommentsSpinner"_s);
            spinner->setRange(0, 0);
            spinner->setTextVisible(false);
            spinner->setFixedSize(60, 4);
            m_list->addWidget(spinner, 0, Qt::AlignHCenter);
        } else if (!m_owner->m_comments || m_owner->m_comments->isEmpty()) {
            // Reached for an empty list and also when there is none, as after a failed load.
            auto *empty = new QLabel(u"אין תגובות עדיין. תהיה/י הראשונ/ה!"_s, host);
            empty->setObjectName(u"GalleryCommentsEmpty"_s);
            empty->setAlignment(Qt::AlignCenter);
            AppTheme::setStyle(empty, u"color: @secondaryText; font-size: @fs(14); padding: 24px;"_s);
            m_list->addWidget(empty);
        } else {
            // Read once for the whole list, so that all rows measure their age from the same
            // moment.
            const QDateTime now = Clock::instance().now();
            bool first = true;
            for (const QJsonObject &comment : std::as_const(*m_owner->m_comments)) {
                // The divider goes before each row but the first: three comments get two dividers
                // and none at the ends.
                if (!first) {
                    auto *divider = new QFrame(host);
                    divider->setFrameShape(QFrame::HLine);
                    AppTheme::setStyle(divider, u"color: @border;"_s);
                    m_list->addWidget(divider);
                }
                first = false;
                auto *item = new QWidget(host);
                item->setObjectName(u"GalleryComment"_s);
                auto *lines = new QVBoxLayout(item);
                lines->setContentsMargins(0, 2, 0, 2);
                lines->setSpacing(2);
                auto *author = new QLabel(gallery_photo::commentAuthor(comment), item);
                author->setObjectName(u"GalleryCommentAuthor"_s);
                AppTheme::setStyle(author, u"color: @text; font-size: @fs(14); font-weight: bold;"_s);
                lines->addWidget(author);
                auto *text = new QLabel(gallery_photo::commentText(comment), item);
                text->setObjectName(u"GalleryCommentText"_s);
                text->setWordWrap(true);
                AppTheme::setStyle(text, u"color: @text; font-size: @fs(14);"_s);
                lines->addWidget(text);
                const QString time = gallery_photo::commentTime(comment);
                if (!time.isEmpty()) {
                    auto *when = new QLabel(QChar(0x200F) + gallery_photo::friendlyTime(time, now), item);
                    when->setObjectName(u"GalleryCommentTime"_s);
                    AppTheme::setStyle(when, u"color: @secondaryText; font-size: @fs(11);"_s);
                    lines->addWidget(when);
                }
                m_list->addWidget(item);
            }
        }
        // Takes up the height left over, so that a short list stays at the top instead of being
        // spread out.
        m_list->addStretch(1);
        m_send->setEnabled(!m_owner->m_sending);
        m_send->setIcon(m_owner->m_sending ? QIcon() : appIcon(u"arrow_back"_s, Qt::white));
        m_sendSpinner->setVisible(m_owner->m_sending);
        // The editor is touched only when it differs from the draft, since setPlainText() resets
        // the cursor and the undo history. While the user types the two are equal; after a
        // successful send the draft is empty and the editor is cleared here.
        if (m_editor->toPlainText() != m_owner->m_input) {
            m_syncing = true;
            m_editor->setPlainText(m_owner->m_input);
            m_syncing = false;
        }
    }

    // Reads the texts back from the row labels, found by their object name, and not from the list
    // held by the lightbox.
    QStringList commentTexts() const
    {
        QStringList texts;
        for (QLabel *label : findChildren<QLabel *>(u"GalleryCommentText"_s))
            texts.append(label->text());
        return texts;
    }

private:
    // A guarded pointer, because the panel sits in the sheet and is not a child of the lightbox;
    // either may go first.
    QPointer<GalleryLightbox> m_owner;
    QVBoxLayout *m_list = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    QToolButton *m_send = nullptr;
    QProgressBar *m_sendSpinner = nullptr;
    bool m_syncing = false;
};

GalleryLightbox::GalleryLightbox(QJsonObject photo, QList<Child> children, QString address, ChangeCallback onChange,
                                 AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_photo(std::move(photo)),
      m_children(std::move(children)),
      m_address(std::move(address)),
      m_onChange(std::move(onChange)),
      m_auth(auth)
{
    setObjectName(u"GalleryLightbox"_s);
    setDirection(this, Direction::rightToLeft);
    setAttribute(Qt::WA_StyledBackground, false);
    // The like and favourite state is copied out of the photo once. From here on these members are
    // the current values, and m_photo itself stays as it was given.
    m_id = gallery_photo::galleryId(m_photo);
    m_likeCount = gallery_photo::likeCount(m_photo.value(u"like_count"_s));
    m_liked = gallery_photo::likedByMe(m_photo);
    m_favorited = gallery_photo::isFavorite(m_photo);

    m_image = new GalleryImageView(m_address, GalleryImageView::Fit::contain, this);
    m_image->setObjectName(u"GalleryLightboxImage"_s);
    m_image->setColors(Qt::transparent, QColor(255, 255, 255, 70));
    m_image->setFailedIcon(u"image"_s, 96);
    m_image->setEmptyIcon(u"image"_s, 96);
    m_image->setZoomRange(0.5, 4.0);

    m_close = lightboxBarButton(u"GalleryLightboxClose"_s, u"סגירה"_s, this);
    m_close->setIcon(appIcon(u"close"_s, Qt::white));
    connect(m_close, &QToolButton::clicked, this, &GalleryLightbox::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        // The back action closes what lies on top: the comments sheet (the
        // shortcut takes Escape before the sheet would see it), else the
        // lightbox; nothing while a download runs.
        if (m_sheet)
            m_sheet->finish();
        else if (!m_progress)
            close();
    });

    m_bar = new QWidget(this);
    m_bar->setObjectName(u"GalleryLightboxBar"_s);
    auto *row = new QHBoxLayout(m_bar);
    row->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::l);
    row->setSpacing(AppTheme::Space::xs);
    m_like = lightboxBarButton(u"GalleryLightboxLike"_s, u"אהבתי"_s, m_bar);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs to its end
    // without anyone holding it. The same goes for the other buttons that start a coroutine.
    connect(m_like, &QToolButton::clicked, this, [this] { toggleLike(); });
    row->addWidget(m_like);
    m_count = new QLabel(m_bar);
    m_count->setObjectName(u"GalleryLightboxLikeCount"_s);
    AppTheme::setStyle(m_count, u"color: white; font-size: @fs(15); font-weight: bold;"_s);
    row->addWidget(m_count);
    m_favorite = lightboxBarButton(u"GalleryLightboxFavorite"_s, u"הוסף למועדפים"_s, m_bar);
    connect(m_favorite, &QToolButton::clicked, this, [this] { toggleFavorite(); });
    row->addWidget(m_favorite);
    row->addStretch(1);
    QToolButton *comments = lightboxBarButton(u"GalleryLightboxComments"_s, u"תגובות"_s, m_bar);
    comments->setIcon(appIcon(u"message"_s, Qt::white));
    connect(comments, &QToolButton::clicked, this, &GalleryLightbox::openComments);
    row->addWidget(comments);
    // Sharing with the family and reporting a mismatch are offered only when the opener passed
    // children.
    if (!m_children.isEmpty()) {
        QToolButton *share = lightboxBarButton(u"GalleryLightboxShare"_s, u"שתף עם המשפחה"_s, m_bar);
        share->setIcon(appIcon(u"family"_s, QColor(0xA5, 0xD6, 0xA7)));
        connect(share, &QToolButton::clicked, this, [this] { shareWithFamily(); });
        row->addWidget(share);
        QToolButton *report = lightboxBarButton(u"GalleryLightboxReport"_s, u"זה לא הילד שלי"_s, m_bar);
        report->setIcon(appIcon(u"warning_2"_s, QColor(0xFF, 0xC1, 0x07)));
        connect(report, &QToolButton::clicked, this, [this] { reportMismatch(); });
        row->addWidget(report);
    }
    refreshBar();
}

// The comments sheet was opened as a popup of its own, so it has to be taken out of its navigator
// explicitly; otherwise it could stay on screen without the lightbox it shows.
GalleryLightbox::~GalleryLightbox()
{
    m_open = false;
    if (m_sheet) {
        if (Navigator *navigator = Navigator::of(m_sheet))
            navigator->remove(m_sheet);
    }
}

// Shows the lightbox as a popup; the task ends when that popup has been closed.
QCoro::Task<> GalleryLightbox::open(QWidget *context, GalleryLightbox *lightbox)
{
    co_await openPopup(context, lightbox, u"/gallery/lightbox"_s);
}

// Closes the sheet first and the lightbox after it. Clearing m_open at the start makes a second
// call harmless and tells the coroutines still waiting to leave the interface alone.
void GalleryLightbox::close()
{
    if (!m_open)
        return;
    m_open = false;
    if (m_sheet) {
        if (Navigator *navigator = Navigator::of(m_sheet))
            navigator->remove(m_sheet);
    }
    if (Navigator *navigator = Navigator::of(this)) {
        // Removal is the second choice, for the case that popPage() reports it did not take this
        // page off.
        if (!navigator->popPage(this))
            navigator->remove(this);
    }
}

// Treats an empty token like a missing one. The server calls below pass an empty string when there
// is none, so a signed-out state is not stopped here.
std::optional<QString> GalleryLightbox::token() const
{
    const std::optional<QString> tok = m_auth ? m_auth->token() : std::nullopt;
    return tok && !tok->isEmpty() ? tok : std::nullopt;
}

// Sets the draft from code. An open sheet shows it at once through refreshSheet(); otherwise it
// waits in m_input until the panel is built.
void GalleryLightbox::setCommentInput(const QString &text)
{
    m_input = text;
    refreshSheet();
}

BottomSheet *GalleryLightbox::commentsSheet() const
{
    return m_sheet;
}

// Those of the given children whose ids the photo carries, in the order of m_children: children 3,
// 5, 8 and tags 8, 3 give 3, 8. Tagged ids of other children are left out.
QList<Child> GalleryLightbox::taggedChildren() const
{
    const QList<qint64> tagged = gallery_photo::childIds(m_photo);
    QList<Child> out;
    for (const Child &child : m_children) {
        if (tagged.contains(child.id))
            out.append(child);
    }
    return out;
}

// Brings the bar in line with the like and favourite members; to be called after each change to
// them or to the two busy flags.
void GalleryLightbox::refreshBar()
{
    m_like->setText(m_liked ? u"♥"_s : u"♡"_s);
    // The colour is part of the style text, so the whole style is set again each time and must
    // repeat the size and the disabled rule.
    AppTheme::setStyle(m_like,
                       (m_liked ? u"QToolButton { color: @counterSick;"_s : u"QToolButton { color: white;"_s)
                           + u" font-size: @fs(26); border: none; background: transparent; }"
                             u"QToolButton:disabled { color: rgba(255,255,255,120); }"_s);
    m_like->setToolTip(m_liked ? u"בטל לייק"_s : u"אהבתי"_s);
    m_like->setEnabled(!m_liking);
    m_count->setText(QString::number(m_likeCount));
    // A count of zero is hidden rather than shown as "0".
    m_count->setVisible(m_likeCount >= 1);
    m_favorite->setIcon(m_favorited ? appIcon(u"star"_s, QColor(0xFF, 0xC1, 0x07))
                                    : appIcon(u"star_outline"_s, Qt::white));
    m_favorite->setToolTip(m_favorited ? u"הסר ממועדפים"_s : u"הוסף למועדפים"_s);
    m_favorite->setEnabled(!m_favoring);
}

// The signal is emitted even when no panel is open, so a listener learns of changes to the
// comments either way.
void GalleryLightbox::refreshSheet()
{
    if (m_panel)
        m_panel->refresh();
    Q_EMIT commentsChanged();
}

void GalleryLightbox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The shade is twice as high as the bar. In a window 800 high with a bar of 60 it starts at
    // 680 fully transparent and reaches an alpha of 200 at the bottom edge.
    QLinearGradient shade(0, height() - m_bar->height() * 2, 0, height());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 200));
    painter.fillRect(QRect(0, height() - m_bar->height() * 2, width(), m_bar->height() * 2), shade);
}

// Image, bar and close button overlap, so they are placed by hand instead of by a layout.
void GalleryLightbox::resizeEvent(QResizeEvent *)
{
    m_image->setGeometry(rect());
    const int barHeight = m_bar->sizeHint().height();
    m_bar->setGeometry(0, height() - barHeight, width(), barHeight);
    // The size hint may be smaller than the 44 pixels wanted for a touch target, so the larger
    // value wins in each direction.
    const QSize closeSize = m_close->sizeHint().expandedTo(QSize(44, 44));
    // The reading side: the right in a right-to-left window.
    const int x =
        layoutDirection() == Qt::RightToLeft ? width() - closeSize.width() - AppTheme::Space::m : AppTheme::Space::m;
    m_close->setGeometry(x, AppTheme::Space::m, closeSize.width(), closeSize.height());
    // Both controls lie over the image, which fills the whole area, and have to be above it to be
    // seen and clicked.
    m_close->raise();
    m_bar->raise();
    if (m_progress)
        m_progress->setGeometry(rect());
}

// Asks the server to flip the like and takes the new state from its reply instead of guessing it,
// so nothing has to be undone when the call fails.
QCoro::Task<> GalleryLightbox::toggleLike()
{
    if (m_liking)
        co_return;
    QPointer<GalleryLightbox> self(this);
    m_liking = true;
    refreshBar();
    try {
        // The shared pointer is held in the coroutine, which keeps the service alive for as long
        // as the reply is awaited.
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->toggleGalleryLike(token().value_or(QString()), m_id);
        if (!self || !m_open)
            co_return;
        // A reply without a boolean "liked" counts as not liked.
        m_liked = reply.value(u"liked"_s).isBool() && reply.value(u"liked"_s).toBool();
        m_likeCount = gallery_photo::likeCount(reply.value(u"like_count"_s), m_likeCount);
        // The patch holds only the two changed fields, under the photo's own names: the reply says
        // "liked", the photo "user_liked". An exception thrown by the callback ends in the handler
        // below like a failed call.
        if (m_onChange)
            m_onChange(QJsonObject{{u"like_count"_s, m_likeCount}, {u"user_liked"_s, m_liked}});
    } catch (...) {
        if (self && m_open)
            UiBridge::snack(friendlyOf(std::current_exception()), SnackKind::failure);
    }
    if (!self || !m_open)
        co_return;
    // Reached after success and failure alike, so the button always becomes usable again while the
    // lightbox is open. The signal comes last, when the bar is already up to date.
    m_liking = false;
    refreshBar();
    Q_EMIT likeEnded();
}

// Follows the same course as toggleLike() but has a flag of its own, so a like and a favourite
// request may run side by side.
QCoro::Task<> GalleryLightbox::toggleFavorite()
{
    if (m_favoring)
        co_return;
    QPointer<GalleryLightbox> self(this);
    m_favoring = true;
    refreshBar();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->toggleGalleryFavorite(token().value_or(QString()), m_id);
        if (!self || !m_open)
            co_return;
        m_favorited = reply.value(u"favorited"_s).isBool() && reply.value(u"favorited"_s).toBool();
        if (m_onChange)
            m_onChange(QJsonObject{{u"is_favorite"_s, m_favorited}});
    } catch (...) {
        if (self && m_open)
            UiBridge::snack(friendlyOf(std::current_exception()), SnackKind::failure);
    }
    if (!self || !m_open)
        co_return;
    m_favoring = false;
    refreshBar();
    Q_EMIT favoriteEnded();
}

// Fetches the comments unless a list is already held or on its way, which makes it fine to call at
// each opening.
QCoro::Task<> GalleryLightbox::loadComments()
{
    if (m_comments || m_commentsLoading)
        co_return;
    QPointer<GalleryLightbox> self(this);
    m_commentsLoading = true;
    refreshSheet();
    // The optional tells a failed load from a photo without comments: the first leaves it empty,
    // the second gives an empty list, which counts as loaded.
    std::optional<QList<QJsonObject>> loaded;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        loaded = co_await api->getGalleryComments(token().value_or(QString()), m_id);
    } catch (...) {
        // A failure raises no message; the panel simply falls back to its text for no comments.
        loaded.reset();
    }
    if (!self || !m_open)
        co_return;
    // m_comments can have been created during the wait by sendComment(). The loaded comments then
    // go in front: loaded a, b and sent c become a, b, c.
    m_commentsLoading = false;
    // A failed load stays "not loaded": the next opening tries again.
    if (loaded && !m_comments)
        m_comments = std::move(loaded);
    else if (loaded && m_comments)
        m_comments = *loaded + *m_comments;
    refreshSheet();
}

void GalleryLightbox::openComments()
{
    // Started before the test for an open sheet and before the panel is built. The coroutine runs
    // up to its first wait at once, so while the request is pending the new panel opens with the
    // spinner already showing.
    loadComments();
    if (m_sheet)
        return;
    auto *sheet = new BottomSheet(0.6);
    sheet->setObjectName(u"GalleryCommentsSheet"_s);
    sheet->setContentFills(true);
    auto *panel = new CommentsPanel(this, sheet->panel());
    sheet->content()->addWidget(panel, 1);
    m_sheet = sheet;
    m_panel = panel;
    // The task is not awaited, so the method returns as soon as the sheet is up. Closing it needs
    // no answer.
    openPopup(this, sheet, u"/gallery/comments"_s);
}

// Sends the draft and, on success, adds it to the list without loading the list again. A draft of
// nothing but spaces is ignored, and so is a call while another send is running.
QCoro::Task<> GalleryLightbox::sendComment()
{
    const QString text = m_input.trimmed();
    if (text.isEmpty() || m_sending)
        co_return;
    QPointer<GalleryLightbox> self(this);
    m_sending = true;
    refreshSheet();
    // Read before the wait, so the entry carries the name of the person who was signed in when it
    // was sent.
    const std::optional<QString> userName = m_auth ? m_auth->userName() : std::nullopt;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->addGalleryComment(token().value_or(QString()), m_id, text);
        if (!self || !m_open)
            co_return;
        // The draft is cleared only once the server has accepted it; after a failure the text is
        // still there for another try.
        m_input.clear();
        // The id is taken from "comment_id" when the reply has that field, and from "id"
        // otherwise.
        const QJsonValue id = reply.contains(u"comment_id"_s) ? reply.value(u"comment_id"_s) : reply.value(u"id"_s);
        // There is no list yet when loading has failed or is still running. In the second case
        // loadComments() later puts its result in front of this entry.
        if (!m_comments)
            m_comments = QList<QJsonObject>();
        // Built in the form of a server comment so that the panel can draw it like the rest. The
        // time is local, to the second, and "אני" stands in for a missing or empty name.
        m_comments->append(
            QJsonObject{{u"comment_text"_s, text},
                        {u"parent_name"_s, userName && !userName->isEmpty() ? *userName : u"אני"_s},
                        {u"created_at"_s, Clock::instance().now().toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss"_s)},
                        {u"id"_s, id}});
    } catch (...) {
        if (self && m_open)
            UiBridge::snack(friendlyOf(std::current_exception()), SnackKind::failure);
    }
    if (!self || !m_open)
        co_return;
    m_sending = false;
    refreshSheet();
    Q_EMIT sendEnded();
}

// Reports that a child is not in the photo, in up to three steps: choose the child, confirm with
// an optional note, send. Dismissing the chooser or the confirmation ends it without a call to the
// server.
QCoro::Task<> GalleryLightbox::reportMismatch()
{
    if (m_children.isEmpty())
        co_return;
    QPointer<GalleryLightbox> self(this);
    const QList<Child> candidates = taggedChildren();
    // The button depends on the children passed in, not on the tags, so it may be pressed for a
    // photo that carries none of them. There is then nothing to report.
    if (candidates.isEmpty())
        co_return;
    // With a single candidate the choice is clear and the chooser is skipped.
    Child chosen = candidates.first();
    if (candidates.size() > 1) {
        auto *sheet = new BottomSheet(0.0);
        sheet->setObjectName(u"GalleryMismatchChooser"_s);
        auto *title = new QLabel(u"איזה ילד שויך בטעות?"_s, sheet->panel());
        AppTheme::setStyle(title, u"color: @text; font-size: @fs(17); font-weight: bold;"_s);
        sheet->content()->addWidget(title);
        for (const Child &child : candidates) {
            SheetListRow::Options options;
            options.icon = appIcon(u"person"_s, QColor::fromRgba(AppTheme::kMain));
            options.title = child.fullName();
            auto *row = new SheetListRow(options, sheet->panel());
            row->setObjectName(u"GalleryMismatchChild_%1"_s.arg(child.id));
            // Only the id is captured: it is passed to finish() and comes back as the result of
            // the awaited sheet.
            const qint64 id = child.id;
            QPointer<BottomSheet> guard(sheet);
            connect(row, &QPushButton::clicked, sheet, [guard, id] {
                if (guard)
                    guard->finish(id);
            });
            sheet->content()->addWidget(row);
        }
        const QVariant picked = co_await BottomSheet::open(this, sheet, u"/gallery/mismatch-child"_s);
        // An invalid value means that the sheet was closed without a choice.
        if (!self || !m_open || !picked.isValid())
            co_return;
        // Turns the id back into a child, searching the same copied list from which the rows were
        // made.
        const auto it = std::find_if(candidates.cbegin(), candidates.cend(),
                                     [&](const Child &c) { return c.id == picked.toLongLong(); });
        if (it == candidates.cend())
            co_return;
        chosen = *it;
    }
    if (!self || !m_open)
        co_return;

    auto *card = new ModalCard(u"דיווח על שיוך לא נכון"_s, u"warning_2"_s);
    card->setObjectName(u"GalleryMismatchDialog"_s);
    auto *question = new QLabel(chosen.fullName() + u" לא בתמונה?"_s, card->box());
    question->setObjectName(u"GalleryMismatchQuestion"_s);
    question->setWordWrap(true);
    AppTheme::setStyle(question, u"color: @text; font-size: @fs(15);"_s);
    card->body()->addWidget(question);
    auto *noteLabel = new QLabel(u"הערה למנהל/ת (לא חובה)"_s, card->box());
    AppTheme::setStyle(noteLabel, u"color: @secondaryText; font-size: @fs(13);"_s);
    card->body()->addWidget(noteLabel);
    auto *note = new QPlainTextEdit(card->box());
    note->setObjectName(u"GalleryMismatchReason"_s);
    note->setPlaceholderText(u"הערה למנהל/ת (לא חובה)"_s);
    note->setAccessibleName(u"הערה למנהל/ת (לא חובה)"_s);
    note->setFixedHeight(note->fontMetrics().lineSpacing() * 2 + 16);
    card->body()->addWidget(note);
    QPointer<ModalCard> cardGuard(card);
    QString reason;
    // reason is captured by reference: it lives in the coroutine's frame, which stays in place
    // while the popup is awaited. It is filled before popPage(), since that call ends the wait,
    // and it stays empty when the answer is no.
    const auto answerWith = [cardGuard, note, &reason](bool yes) {
        if (!cardGuard)
            return;
        if (yes)
            reason = note->toPlainText().trimmed();
        if (Navigator *navigator = Navigator::of(cardGuard))
            navigator->popPage(cardGuard, yes);
    };
    auto *cancel = new QPushButton(u"ביטול"_s, card->box());
    cancel->setObjectName(u"GalleryMismatchCancel"_s);
    cancel->setProperty("buttonStyle", u"text"_s);
    connect(cancel, &QPushButton::clicked, card, [answerWith] { answerWith(false); });
    auto *send = new QPushButton(u"שלח דיווח"_s, card->box());
    send->setObjectName(u"GalleryMismatchSend"_s);
    connect(send, &QPushButton::clicked, card, [answerWith] { answerWith(true); });
    card->actions()->addWidget(cancel);
    card->actions()->addWidget(send);
    const QVariant answer = co_await openPopup(this, card, u"/gallery/mismatch-report"_s);
    // A dialog dismissed without an answer gives an invalid value and is treated like "ביטול".
    if (!self || !m_open || !(answer.isValid() && answer.toBool()))
        co_return;

    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        co_await api->reportGalleryMismatch(token().value_or(QString()), m_id, chosen.id, reason);
        if (!self || !m_open)
            co_return;
        UiBridge::snack(u"הדיווח נשלח. המנהל/ת יבדוק/ת ויחזיר/יחזיר תשובה."_s, SnackKind::success, 3000ms);
    } catch (...) {
        if (self && m_open)
            UiBridge::snack(friendlyOf(std::current_exception()), SnackKind::failure);
    }
    // Emitted after a failed report as well. The paths that end before anything is sent return
    // earlier and emit nothing.
    if (self)
        Q_EMIT reportEnded();
}

// Puts a dimmed layer with a busy bar over the lightbox or takes it away. Repeated calls with the
// same value change nothing.
void GalleryLightbox::showProgress(bool on)
{
    if (!on) {
        if (m_progress) {
            m_progress->hide();
            m_progress->deleteLater();
            // Cleared at once although the widget is deleted later, because the Escape handler and
            // resizeEvent() go by this pointer.
            m_progress = nullptr;
        }
        return;
    }
    if (m_progress)
        return;
    m_progress = new QWidget(this);
    m_progress->setObjectName(u"GalleryShareProgress"_s);
    m_progress->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(m_progress, u"QWidget#GalleryShareProgress { background: rgba(0,0,0,140); }"_s);
    auto *column = new QVBoxLayout(m_progress);
    auto *spinner = new QProgressBar(m_progress);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(80, 6);
    AppTheme::setStyle(spinner,
                       u"QProgressBar { background: rgba(255,255,255,60); border: none; border-radius: 3px; }"
                       u"QProgressBar::chunk { background: white; border-radius: 3px; }"_s);
    column->addWidget(spinner, 0, Qt::AlignCenter);
    // Sets the first size only; resizeEvent() keeps it matching afterwards. A child added to a
    // window already on screen stays hidden until show() is called.
    m_progress->setGeometry(rect());
    m_progress->show();
    m_progress->raise();
}

// Gets a share link from the server, tries to download the picture into a temporary file and opens
// the share dialog with both. A failed link ends the action with a message, while a failed
// download only means that the text is shared alone.
QCoro::Task<> GalleryLightbox::shareWithFamily()
{
    QPointer<GalleryLightbox> self(this);
    showProgress(true);
    QString filePath;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->shareGalleryAsParent(token().value_or(QString()), m_id);
        if (!self || !m_open)
            co_return;
        // "share_url" is preferred; "rest_url" is used when the first one is missing or empty.
        QString link = gallery_photo::textOf(reply.value(u"share_url"_s));
        if (link.isEmpty())
            link = gallery_photo::textOf(reply.value(u"rest_url"_s));
        const QString title = gallery_photo::shareTitle(m_photo);

        // The picture goes along when it can be had; without it the text goes alone.
        QString fileName;
        // The prefix covers both http and https. For other addresses nothing is downloaded and
        // fileName stays empty.
        if (m_address.startsWith(u"http"_s)) {
            fileName = gallery_photo::shareFileName(m_photo, Clock::instance().now().toMSecsSinceEpoch(), m_address);
            const QString target = QDir(QDir::tempPath()).filePath(fileName);
            // The manager lives in the coroutine's frame, so it lasts through the wait below; the
            // reply belongs to it and could not outlive it.
            QNetworkAccessManager network;
            QNetworkRequest request{QUrl(m_address)};
            request.setTransferTimeout(kDownloadTimeoutMs);
            // Redirects are followed as long as they do not lead from https back to http.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
            QNetworkReply *download = network.get(request);
            co_await download;
            // A network error does not throw. It leaves bytes empty, and the share goes on without
            // a file.
            const bool ok = download->error() == QNetworkReply::NoError;
            const QByteArray bytes = ok ? download->readAll() : QByteArray();
            download->deleteLater();
            if (!bytes.isEmpty()) {
                QFile file(target);
                // write() returns the number of bytes taken, so a full disk shows up as a smaller
                // count. filePath is set only for a complete file; a partial one is deleted.
                if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()) {
                    file.close();
                    filePath = target;
                } else {
                    file.close();
                    QFile::remove(target);
                }
            }
            // Tested after the file has been handled, not straight after the wait, so that a
            // picture saved for a lightbox closed meanwhile is deleted before leaving.
            if (!self || !m_open) {
                if (!filePath.isEmpty())
                    QFile::remove(filePath);
                co_return;
            }
        }
        // The layer has to go before the share dialog opens, as the download it stood for is over.
        showProgress(false);
        SharePayload payload;
        payload.subject = u"תמונה מהמעון"_s;
        payload.text = gallery_photo::shareText(title, link);
        if (!filePath.isEmpty() && QFileInfo(filePath).size() > 0) {
            payload.filePath = filePath;
            payload.fileName = fileName;
            payload.mimeType = gallery_photo::mimeTypeFor(fileName);
        }
        // Awaited to its end because the dialog works on the temporary file; deleting it earlier
        // would take the picture away from under it.
        co_await shareFile(this, payload);
        // The copy was only for the share sheet.
        if (!filePath.isEmpty())
            QFile::remove(filePath);
    } catch (...) {
        // The file is removed before the test for a closed lightbox, so it is cleaned up whether
        // or not there is still a window to show the error in.
        if (!filePath.isEmpty())
            QFile::remove(filePath);
        if (!self || !m_open)
            co_return;
        showProgress(false);
        UiBridge::snack(u"שגיאה ביצירת קישור: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    if (self)
        Q_EMIT shareEnded();
}

} // namespace nuvela
