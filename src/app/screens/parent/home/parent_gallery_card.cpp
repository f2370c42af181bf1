/*
 * Shows up to three gallery photos in a home card that leads to the whole gallery. fetch() brings
 * the photos and records the outcome in m_photos and m_error; render() then rebuilds the whole
 * body from these two and the loading flag. Depending on them the body is a row of placeholders, a
 * row of thumbnails or an error row, and the card hides when there is nothing to show.
 */
#include "screens/parent/home/parent_gallery_card.h"

#include "providers/app_scope.h"
#include "screens/common/gallery/gallery_photo_fields.h"
#include "services/api_service.h"
#include "theme/theme.h"
#include "widgets/media/gallery_image_view.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Used as the request's limit, the number of placeholders and the cap on thumbnails.
constexpr int kShown = 3;

} // namespace

ParentGalleryWidget::ParentGalleryWidget(AuthProvider *auth, OpenAction open, QWidget *parent)
    : ParentHomeCard(u"ParentGalleryWidget"_s, u"gallery"_s, u"תמונות אחרונות"_s, auth, nullptr, std::move(open),
                     parent)
{
    // Called from this constructor because virtual calls made in the base's constructor would not
    // reach this class's overrides.
    load();
}

// Reads the addresses from the widgets themselves, not from m_photos. Thumbnails that render() has
// marked as leaving are skipped, since they may still be children after the body was cleared.
QStringList ParentGalleryWidget::shownAddresses() const
{
    QStringList out;
    for (const GalleryImageView *view : findChildren<GalleryImageView *>(u"ParentGalleryThumb"_s)) {
        if (!view->property("leaving").toBool())
            out.append(view->url());
    }
    return out;
}

QCoro::Task<> ParentGalleryWidget::fetch(bool silent)
{
    QPointer<ParentGalleryWidget> self(this);
    const std::optional<QString> tok = token();
    if (!tok) {
        setLoading(false);
        m_error = true;
        render();
        co_return;
    }
    // A load that is not silent clears the old error and redraws at once. Photos from an earlier
    // load stay up meanwhile; placeholders appear only if there are none.
    if (!silent) {
        setLoading(true);
        m_error = false;
        render();
    }
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    // No value means that the request failed, while an empty list is a success without photos: the
    // first leads to the error row, the second to a hidden card.
    std::optional<QList<QJsonObject>> photos;
    try {
        photos = co_await api->getGallery(*tok, std::nullopt, kShown);
    } catch (...) {
        photos.reset();
    }
    if (!self)
        co_return;
    setLoading(false);
    // A silent success after a failure keeps the error until a retry.
    if (photos)
        m_photos = std::move(*photos);
    else
        m_error = true;
    render();
}

void ParentGalleryWidget::render()
{
    // Has to come before clearBody() and the new thumbnails, or the new ones would be marked too.
    for (GalleryImageView *view : findChildren<GalleryImageView *>(u"ParentGalleryThumb"_s))
        view->setProperty("leaving", true);
    clearBody();
    setCardShown(isLoading() || m_error || !m_photos.isEmpty());
    QWidget *host = body()->parentWidget();
    if (isLoading() && m_photos.isEmpty()) {
        auto *row = new QWidget(host);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        for (int i = 0; i < kShown; ++i) {
            auto *box = new GalleryImageView(QString(), GalleryImageView::Fit::cover, row);
            // The name differs from the thumbnails', so shownAddresses() never counts a
            // placeholder.
            box->setObjectName(u"ParentGalleryPlaceholder"_s);
            box->setSquare(true);
            box->setRadius(10);
            box->setEmptyIcon(QString(), 0);
            layout->addWidget(box, 1);
        }
        body()->addWidget(row);
    } else if (!m_error) {
        auto *row = new QWidget(host);
        row->setObjectName(u"ParentGalleryThumbs"_s);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        // Two photos give two thumbnails, and five would still give three. The explicit type is
        // needed because kShown is an int and size() a qsizetype.
        for (int i = 0; i < std::min<qsizetype>(kShown, m_photos.size()); ++i) {
            auto *thumb =
                new GalleryImageView(gallery_photo::thumbnailUrl(m_photos.at(i)), GalleryImageView::Fit::cover, row);
            thumb->setObjectName(u"ParentGalleryThumb"_s);
            thumb->setSquare(true);
            thumb->setRadius(10);
            thumb->setFailedIcon(u"gallery"_s, 28);
            thumb->setEmptyIcon(QString(), 0);
            thumb->setCursor(Qt::PointingHandCursor);
            // A tap goes through to the card, whose tap is the open action.
            thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout->addWidget(thumb, 1);
        }
        body()->addWidget(row);
    } else {
        addErrorRow(u"לא הצלחנו לטעון תמונות"_s);
    }
    // Left out during a load, but present below the error row.
    if (!isLoading())
        addEndButton(u"ראה הכל"_s, QString(), [this] { runOpenAction(); });
}

} // namespace nuvela
