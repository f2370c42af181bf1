/*
 * Shows one photo out of a list that belongs to the caller, which must keep that list alive as
 * long as the viewer. Arrow buttons and arrow keys both end in showPage(), which checks the index,
 * stores it and has rebuild() replace the picture, the arrows and the panel. The app bar with the
 * delete button is built once and stays. Deletion is handed to the caller's action, after which
 * the viewer asks its navigator to remove it.
 */
#include "screens/owner/gallery/gallery_viewer.h"

#include "screens/owner/gallery/gallery_screen.h"
#include "theme/theme.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/media/gallery_image_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

GalleryViewer::GalleryViewer(const QList<GalleryPhoto> *photos, int startIndex, QList<Child> children,
                             DeleteAction onDelete, QWidget *parent)
    : QWidget(parent),
      m_photos(photos),
      m_currentIndex(startIndex),
      m_children(std::move(children)),
      m_onDelete(std::move(onDelete))
{
    setObjectName(u"GalleryViewer"_s);
    // A QWidget subclass does not paint a style sheet background without this attribute, so the
    // page would not turn black.
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
    AppTheme::setStyle(this, u"QWidget#GalleryViewer { background: black; }"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_bar = new NuvelaAppBar(QString());
    m_bar->setColors(QColor(0, 0, 0, 222), Qt::white);
    auto *remove = new QToolButton;
    remove->setObjectName(u"GalleryViewerDelete"_s);
    remove->setToolTip(u"מחק"_s);
    remove->setAccessibleName(u"מחק"_s);
    remove->setAutoRaise(true);
    remove->setIcon(appIcon(u"delete"_s, QColor::fromRgba(AppTheme::kStatusRed)));
    remove->setIconSize(QSize(22, 22));
    // The button sits in the bar and not in the rebuilt page, so it is connected once and acts on
    // whichever photo is current at the click.
    connect(remove, &QToolButton::clicked, this, [this] { deleteCurrent(); });
    m_bar->addAction(remove);
    outer->addWidget(m_bar);
    auto *host = new QWidget;
    m_pageHost = new QVBoxLayout(host);
    m_pageHost->setContentsMargins(0, 0, 0, 0);
    m_pageHost->setSpacing(0);
    outer->addWidget(ScreenA11y::body(host, u"תצוגת תמונה בגלריה"_s), 1);
    // Comes last because it fills m_bar and m_pageHost, which must exist by then. A startIndex
    // outside the list is not rejected: it leaves the page area empty.
    rebuild();
}

QString GalleryViewer::titleText() const
{
    return QString::number(m_currentIndex + 1) + u" / "_s + QString::number(m_photos->size());
}

// Ignores an index outside the list or equal to the current one, so the key handler can pass the
// current index plus or minus one unchecked; on the last photo a step forward does nothing.
void GalleryViewer::showPage(int index)
{
    if (index < 0 || index >= m_photos->size() || index == m_currentIndex)
        return;
    m_currentIndex = index;
    rebuild();
}

void GalleryViewer::keyPressEvent(QKeyEvent *event)
{
    // Right to left: the right arrow goes back, the left one on.
    if (event->key() == Qt::Key_Left) {
        showPage(m_currentIndex + 1);
        return;
    }
    if (event->key() == Qt::Key_Right) {
        showPage(m_currentIndex - 1);
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<> GalleryViewer::deleteCurrent()
{
    QPointer<GalleryViewer> self(this);
    if (m_currentIndex < 0 || m_currentIndex >= m_photos->size())
        co_return;
    // Copied and not referenced, because the action may change the list while this coroutine
    // waits.
    const GalleryPhoto photo = m_photos->at(m_currentIndex);
    // Calling an empty std::function would throw, so a viewer without an action goes straight on
    // to closing.
    if (m_onDelete)
        co_await m_onDelete(photo);
    // Deleted, cancelled or failed alike: the viewer closes.
    if (!self)
        co_return;
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this);
}

void GalleryViewer::rebuild()
{
    m_bar->titleLabel()->setText(titleText());
    m_bar->titleLabel()->setStyleSheet(u"color: white;"_s);
    if (m_page) {
        m_pageHost->removeWidget(m_page);
        // The click that led here may come from an arrow button inside this page, so the page must
        // outlive the handler and is deleted from the event loop.
        m_page->deleteLater();
        m_page = nullptr;
    }
    if (m_currentIndex < 0 || m_currentIndex >= m_photos->size())
        return;
    const GalleryPhoto &photo = m_photos->at(m_currentIndex);
    m_page = new QWidget;
    auto *column = new QVBoxLayout(m_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *stage = new QHBoxLayout;
    // Makes a button whose target is fixed when the page is built, which holds because a page
    // change builds new buttons. At index 0 of 3 photos the previous button has target -1 and is
    // disabled, while the next one has target 1 and is enabled.
    const auto arrow = [this](const QString &name, const QString &icon, const QString &tip, int step) {
        auto *button = new QToolButton;
        button->setObjectName(name);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setAutoRaise(true);
        button->setIcon(appIcon(icon, QColor(255, 255, 255, 180)));
        button->setIconSize(QSize(32, 32));
        const int target = m_currentIndex + step;
        button->setEnabled(target >= 0 && target < m_photos->size());
        connect(button, &QToolButton::clicked, this, [this, target] { showPage(target); });
        return button;
    };
    // Right to left: the previous photo at the right.
    stage->addWidget(arrow(u"GalleryViewerPrevious"_s, u"arrow_forward"_s, u"התמונה הקודמת"_s, -1));
    auto *picture = new GalleryImageView(GalleryScreen::viewerUrl(photo), GalleryImageView::Fit::contain);
    picture->setObjectName(u"GalleryViewerPicture"_s);
    picture->setAccessibleName(u"טוען תמונה"_s);
    picture->setColors(Qt::black, QColor(255, 255, 255, 138));
    picture->setFailedIcon(u"image"_s, 64);
    picture->setEmptyIcon(u"image"_s, 64);
    picture->setZoomRange(1.0, 4.0);
    picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The accessible name starts as a loading text and changes once the picture leaves the loading
    // state, whether or not the image arrived.
    connect(picture, &GalleryImageView::stateChanged, picture, [picture] {
        if (picture->state() != GalleryImageView::State::loading)
            picture->setAccessibleName(u"תמונה"_s);
    });
    stage->addWidget(picture, 1);
    stage->addWidget(arrow(u"GalleryViewerNext"_s, u"arrow_back"_s, u"התמונה הבאה"_s, 1));
    column->addLayout(stage, 1);

    auto *panel = new QFrame;
    panel->setObjectName(u"GalleryViewerPanel"_s);
    // Maximum keeps the panel from growing past its size hint, which leaves the spare height to
    // the picture row with its stretch of 1.
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    AppTheme::setStyle(panel, u"QFrame#GalleryViewerPanel { background: rgba(0, 0, 0, 222); }"_s);
    auto *info = new QVBoxLayout(panel);
    info->setContentsMargins(12, 12, 12, 12);
    info->setSpacing(2);
    if (!photo.title.value_or(QString()).isEmpty()) {
        auto *title = new QLabel(*photo.title);
        title->setObjectName(u"GalleryViewerTitle"_s);
        title->setWordWrap(true);
        AppTheme::setStyle(title, u"QLabel { color: white; font-weight: bold; font-size: @fs(16); }"_s);
        info->addWidget(title);
    }
    if (photo.photoDate) {
        auto *date = new QLabel(*photo.photoDate);
        date->setObjectName(u"GalleryViewerDate"_s);
        AppTheme::setStyle(date, u"QLabel { color: rgba(255, 255, 255, 178); font-size: @fs(13); }"_s);
        info->addWidget(date);
    }
    if (!photo.childIds.isEmpty()) {
        info->addSpacing(6);
        auto *chips = new QWidget;
        auto *flow = new FlowLayout(chips, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const qint64 id : photo.childIds) {
            auto *chip = new QLabel(u"👤 "_s + GalleryScreen::childName(m_children, id));
            chip->setObjectName(u"GalleryViewerChip"_s);
            AppTheme::setStyle(chip,
                               u"QLabel { background: rgba(255, 255, 255, 61); color: white; border-radius: 12px;"
                               u" padding: 3px 10px; font-size: @fs(12); }"_s);
            flow->addWidget(chip);
        }
        info->addWidget(chips);
    }
    // With 5 faces and 3 matched the line reports 2; it is left out when the counts are equal.
    if (photo.matchedCount < photo.faceCount) {
        info->addSpacing(6);
        auto *faces =
            new QLabel(u"⚠️ "_s + QString::number(photo.faceCount - photo.matchedCount) + u" פנים לא מזוהות"_s);
        faces->setObjectName(u"GalleryViewerUnrecognised"_s);
        AppTheme::setStyle(
            faces, u"QLabel { color: %1; font-size: @fs(13); }"_s.arg(QColor::fromRgba(AppTheme::kDashOrange).name()));
        info->addWidget(faces);
    }
    column->addWidget(panel);
    m_pageHost->addWidget(m_page);
    // An arrow button that had the focus goes away with the old page, so the viewer takes the
    // focus back and the arrow keys keep working.
    setFocus();
}

} // namespace nuvela

#include "moc_gallery_viewer.cpp"
