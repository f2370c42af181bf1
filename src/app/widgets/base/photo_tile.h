#pragma once

// A picture in a rounded box, cropped to fill it: a child's photo on a
// card or a sheet. Without a photo address, or while the picture cannot
// be loaded, it shows a short text (initials) or an icon on its background.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QNetworkReply;

namespace nuvela {

class PhotoTile : public QWidget {
    Q_OBJECT
public:
    // `photoUrl` is loaded as given (web addresses only); empty for none.
    PhotoTile(const QString &photoUrl, QString fallbackText, QWidget *parent = nullptr);
    ~PhotoTile() override;

    void setColors(const QColor &background, const QColor &foreground);
    void setRadius(int radius);
    // Shown instead of the text when set.
    void setFallbackIcon(const QIcon &icon);
    void setFallbackPixelSize(int px);

    QString fallbackText() const { return m_text; }
    bool hasPhoto() const { return !m_photo.isNull(); }
    QSize sizeHint() const override { return {64, 64}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QIcon m_icon;
    QColor m_background{0xE2, 0xE8, 0xF0};
    QColor m_foreground{0x4A, 0x55, 0x68};
    int m_radius = 12;
    int m_textPx = 20;
    QPixmap m_photo;
    QPointer<QNetworkReply> m_reply;
};

} // namespace nuvela
