#pragma once

// The owner's view of the daycare's photo gallery: the photos of one month,
// of all months or of one child, 30 at a time in a grid of three columns,
// with counters, a filter bar, a banner offering to move locally stored
// photos to the cloud, and per-photo actions (the full-screen viewer, the
// tagged children, deletion). The app bar leads to manual matching, sharing
// with the parents, uploads, the parents' wrong-tag reports and the gallery
// settings.

#include "models/child.h"
#include "models/gallery_photo.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class OwnerProvider;

class GalleryScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 30;

    GalleryScreen(AuthProvider *auth, OwnerProvider *owner, QWidget *parent = nullptr);
    ~GalleryScreen() override;

    // State, for the dialogs and tests.
    const QList<GalleryPhoto> &photos() const { return m_photos; }
    const QList<Child> &children() const { return m_children; }
    const std::optional<QString> &month() const { return m_month; }
    std::optional<qint64> selectedChild() const { return m_selectedChild; }
    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool moreAvailable() const { return m_moreAvailable; }
    qint64 offset() const { return m_offset; }
    const std::optional<QString> &errorText() const { return m_error; }
    int pendingCorrections() const { return m_pendingCorrections; }
    bool isMigrating() const { return m_migrating; }
    OwnerProvider *owner() const;
    AuthProvider *auth() const;

    // Counts of the photo list.
    int pendingProcessing() const;
    int unmatchedPhotos() const;
    int localPhotos() const;

    QCoro::Task<> loadGallery(bool append = false);
    QCoro::Task<> loadMore();
    QCoro::Task<> deletePhoto(GalleryPhoto photo);
    QCoro::Task<> triggerMigration();
    QCoro::Task<> loadCorrectionsCount();
    // The filters; each loads the first page again.
    void selectChild(std::optional<qint64> childId);
    void setMonth(std::optional<QString> month);
    void pickMonth();

    QCoro::Task<> showFullScreenViewer(int index);
    QCoro::Task<> showPhotoMenu(int index);
    QCoro::Task<> showUploadDialog();
    QCoro::Task<> showShareDialog();
    QCoro::Task<> showManualMatchDialog();
    QCoro::Task<> openCorrections();
    QCoro::Task<> openSettings();

    // A tag label: up to 8 characters whole, a longer name cut to 8 and "...".
    static QString tagLabel(const QString &name);
    // "first last" from the list, else "ילד " and the id.
    static QString childName(const QList<Child> &children, qint64 childId);
    // The tile's address: the first of the cloud, thumbnail and image
    // addresses that the photo has; the viewer's: of the cloud and image ones.
    static QString tileUrl(const GalleryPhoto &photo);
    static QString viewerUrl(const GalleryPhoto &photo);
    // "MM/yyyy" of a "yyyy-MM" month.
    static QString monthLabel(const QString &month);

Q_SIGNALS:
    void galleryLoaded();

private:
    void rebuild();
    void rebuildBar();
    QWidget *buildMigrationBanner();
    QWidget *buildStatsBar();
    QWidget *buildFilterBar();
    QWidget *buildBody();
    QWidget *buildPhotoTile(int index);
    void placeFab();
    void onScrolled(int value);
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<AuthProvider> m_auth;
    QPointer<OwnerProvider> m_owner;
    QList<GalleryPhoto> m_photos;
    QList<Child> m_children;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<qint64> m_selectedChild;
    std::optional<QString> m_month;
    qint64 m_offset = 0;
    bool m_moreAvailable = true;
    bool m_loadingMore = false;
    int m_pendingCorrections = 0;
    bool m_migrating = false;

    QHBoxLayout *m_actions = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
    QScrollArea *m_scroll = nullptr;
    QToolButton *m_fab = nullptr;
    QWidget *m_bodyHost = nullptr;
};

} // namespace nuvela
