#pragma once

// The round picture of a child, staff member or parent; the person's
// initial on a grey circle while there is no photo or it cannot be loaded.

#include "theme/theme.h"
#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QNetworkReply;

namespace nuvela {

class PersonAvatar : public QWidget {
    Q_OBJECT
public:
    PersonAvatar(const QString &name, const QString &photoUrl, qreal radius, QWidget *parent = nullptr,
                 QColor background = QColor(AppTheme::kAvatarBackground),
                 QColor foreground = QColor(AppTheme::kAvatarInk));
    ~PersonAvatar() override;

    // The first user-perceived character of the trimmed name, upper-cased;
    // "?" for an empty name.
    static QString initialFor(const QString &name);
    // The address to load: trimmed; "//…" gets "https:", "/…" the web
    // site's base address; empty when there is no photo.
    static QString resolvePhotoUrl(const QString &photoUrl);

    QString initial() const { return m_initial; }
    bool isLoading() const { return m_loading; }
    bool hasPhoto() const { return !m_photo.isNull(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void load(const QString &url);

    QString m_initial;
    qreal m_radius;
    QColor m_background;
    QColor m_foreground;
    QPixmap m_photo;
    bool m_loading = false;
    QPointer<QNetworkReply> m_reply;
};

} // namespace nuvela
