#pragma once

// One gallery photo over the whole window, with what a parent does with it:
// like, favourite, the comments sheet, sharing with the family through the
// share sheet, and reporting that one of the user's children is wrongly
// tagged. Likes and favourites go back to the gallery through the change
// callback. Every step after a backend call first checks that the lightbox
// is still open; a reply that comes later changes nothing.

#include "models/child.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace nuvela {

class AuthProvider;
class BottomSheet;
class GalleryImageView;

class GalleryLightbox : public QWidget {
    Q_OBJECT
public:
    using ChangeCallback = std::function<void(const QJsonObject &changes)>;

    GalleryLightbox(QJsonObject photo, QList<Child> children, QString address, ChangeCallback onChange,
                    AuthProvider *auth, QWidget *parent = nullptr);
    ~GalleryLightbox() override;

    // Opens it over the navigator of `context` (a barrier of 87 % black);
    // completes once it is closed.
    static QCoro::Task<> open(QWidget *context, GalleryLightbox *lightbox);
    void close();

    qint64 likeCount() const { return m_likeCount; }
    bool liked() const { return m_liked; }
    bool favorited() const { return m_favorited; }
    const std::optional<QList<QJsonObject>> &comments() const { return m_comments; }
    bool commentsLoading() const { return m_commentsLoading; }
    bool isSending() const { return m_sending; }
    QString commentInput() const { return m_input; }
    void setCommentInput(const QString &text);
    GalleryImageView *imageView() const { return m_image; }
    // The comments sheet while it is open.
    BottomSheet *commentsSheet() const;
    // The children of the user tagged in the photo, in the children's order.
    QList<Child> taggedChildren() const;

    QCoro::Task<> toggleLike();
    QCoro::Task<> toggleFavorite();
    QCoro::Task<> loadComments();
    // Starts loading the comments and opens the sheet at once.
    void openComments();
    QCoro::Task<> sendComment();
    QCoro::Task<> reportMismatch();
    QCoro::Task<> shareWithFamily();

Q_SIGNALS:
    void likeEnded();
    void favoriteEnded();
    void commentsChanged();
    void sendEnded();
    void reportEnded();
    void shareEnded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::optional<QString> token() const;
    void refreshBar();
    void refreshSheet();
    void showProgress(bool on);

    QJsonObject m_photo;
    QList<Child> m_children;
    QString m_address;
    ChangeCallback m_onChange;
    QPointer<AuthProvider> m_auth;
    qint64 m_id = 0;
    bool m_open = true;

    qint64 m_likeCount = 0;
    bool m_liked = false;
    bool m_favorited = false;
    bool m_liking = false;
    bool m_favoring = false;
    std::optional<QList<QJsonObject>> m_comments;
    bool m_commentsLoading = false;
    QString m_input;
    bool m_sending = false;

    GalleryImageView *m_image = nullptr;
    QWidget *m_bar = nullptr;
    QToolButton *m_close = nullptr;
    QToolButton *m_like = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_favorite = nullptr;
    QWidget *m_progress = nullptr;
    QPointer<BottomSheet> m_sheet;
    class CommentsPanel;
    QPointer<CommentsPanel> m_panel;
};

} // namespace nuvela
