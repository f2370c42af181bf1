#pragma once

// The daycare's photos month by month as a feed of cards, the week's
// highlights above it and, for a user with several children, chips that
// narrow the feed to one child's photos. A photo opens in the lightbox;
// likes and favourites made there come back into the feed. The children
// are those of the shared children holder; the photos whatever the backend
// gives the session (the parent's home and the staff member's home open the
// same screen).

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class ChildrenProvider;
class GalleryLightbox;
struct Child;

class ParentGalleryScreen : public QWidget {
    Q_OBJECT
public:
    ParentGalleryScreen(AuthProvider *auth, ChildrenProvider *children, QWidget *parent = nullptr);
    ~ParentGalleryScreen() override;

    QDate shownMonth() const { return m_month; }
    QString monthTitle() const;
    const QList<QJsonObject> &photos() const { return m_photos; }
    const QList<QJsonObject> &highlights() const { return m_highlights; }
    QList<QJsonObject> filteredPhotos() const;
    bool isLoading() const { return m_loading; }
    std::optional<qint64> chosenChild() const { return m_chosenChild; }
    // The chips' labels ("הכל" first); empty while there is one child or none.
    QStringList chipLabels() const;
    // The text of the empty feed, or empty while the feed shows photos.
    QString emptyText() const;
    // The highlight tiles shown and the count in the ribbon's heading.
    int highlightTileCount() const;
    QString highlightCountText() const;
    // The cards of the feed, in order (tests read their texts).
    QList<QWidget *> photoCards() const;

    QCoro::Task<> loadPhotos();
    QCoro::Task<> loadHighlights();
    void shiftMonth(int delta);
    void setShownMonth(const QDate &day);
    void chooseChild(std::optional<qint64> childId);
    // Writes the lightbox's changes over the feed entry of the photo it was
    // opened with; a photo not in the month's list changes nothing.
    void applyChanges(const QJsonObject &openedWith, const QJsonObject &changes);
    // Opens the lightbox for the photo; null when the photo shows no address.
    GalleryLightbox *openPhotoLightbox(const QJsonObject &photo);

Q_SIGNALS:
    void photosLoaded();
    void highlightsLoaded();

private:
    QList<Child> holderChildren() const;
    std::optional<QString> token() const;
    void pickMonth();
    void rebuild();
    QWidget *buildRibbon(QWidget *parent);
    QWidget *buildChips(QWidget *parent);
    QWidget *buildCard(const QJsonObject &photo, QWidget *parent);

    QPointer<AuthProvider> m_auth;
    QPointer<ChildrenProvider> m_children;
    QDate m_month;
    QList<QJsonObject> m_photos;
    QList<QJsonObject> m_highlights;
    bool m_loading = true;
    std::optional<qint64> m_chosenChild;
    quint64 m_monthRequest = 0;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    QList<QPointer<QWidget>> m_cards;
};

} // namespace nuvela
