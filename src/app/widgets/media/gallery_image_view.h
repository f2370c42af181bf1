#pragma once

// A picture from a web address in a box: scaled to cover the box (cropped)
// or fitted inside it, with its own states: a background and a small
// spinner while it loads, an icon when it cannot be had, and a plain box (or
// another icon) when there is no address. Optionally square (its height
// follows its width) and zoomable with the wheel or pinch.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QNetworkReply;
class QProgressBar;

namespace nuvela {

class GalleryImageView : public QWidget {
    Q_OBJECT
public:
    enum class Fit { cover, contain };
    enum class State { empty, loading, loaded, failed };

    explicit GalleryImageView(const QString &url, Fit fit = Fit::cover, QWidget *parent = nullptr);
    ~GalleryImageView() override;

    QString url() const { return m_url; }
    State state() const { return m_state; }
    void setSquare(bool square);
    void setRadius(int radius) { m_radius = radius; }
    void setColors(const QColor &background, const QColor &icon);
    void setFailedIcon(const QString &iconName, int px);
    void setEmptyIcon(const QString &iconName, int px);
    // The wheel zooms between `min` and `max` times (1 at the start).
    void setZoomRange(double min, double max);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // A dark gradient along the bottom, under the widgets laid over it.
    void setBottomShade(bool on) { m_shade = on; }
    // A transparent layer that always covers the picture, for badges laid
    // over it (give it a layout). The view itself keeps no layout, so its
    // height can follow its width.
    QWidget *overlay();

    bool hasHeightForWidth() const override { return m_square; }
    int heightForWidth(int width) const override { return m_square ? width : -1; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void stateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    void setState(State state);

    QString m_url;
    Fit m_fit;
    State m_state = State::empty;
    bool m_square = false;
    bool m_shade = false;
    int m_radius = 0;
    QColor m_background{0xEE, 0xEE, 0xEE};
    QColor m_iconColour{0x9E, 0x9E, 0x9E};
    QString m_failedIcon = QStringLiteral("image");
    int m_failedPx = 40;
    QString m_emptyIcon = QStringLiteral("gallery");
    int m_emptyPx = 40;
    double m_minZoom = 1.0;
    double m_maxZoom = 1.0;
    double m_zoom = 1.0;
    QPixmap m_picture;
    QProgressBar *m_spinner = nullptr;
    QWidget *m_overlay = nullptr;
    QPointer<QNetworkReply> m_reply;
};

} // namespace nuvela
