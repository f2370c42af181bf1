#pragma once

// The crop page: the image on black under a square frame; the user pans and
// zooms it into place and confirms, and the part under the frame is saved
// as a square PNG in the temporary folder ("nuvela_cropped_<ms>.png"). The
// file then belongs to the caller; nothing here deletes it.

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace nuvela {

class ProgressRing;

class PlatformImageCropper {
public:
    // Opens the crop page for `imagePath` over the navigator of `context`;
    // the cropped file's path, or nothing when the page was closed.
    static QCoro::Task<std::optional<QString>> crop(QWidget *context, QString imagePath, QString title);
};

// The pan-and-zoom viewer with the dimmed surround of the frame. The image
// stands centred at its natural size, scaled down to fit when larger.
class CropViewport : public QWidget {
    Q_OBJECT
public:
    explicit CropViewport(QWidget *parent = nullptr);

    void setImage(QImage image);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // The user's pan and zoom over the fitted image (the identity at first).
    QTransform viewTransform() const { return m_view; }
    void setViewTransform(const QTransform &transform);
    void resetView();
    // Pans by `delta` and zooms by `factor` around `anchor` (viewport pixels),
    // the scale held between 0.2 and 8.
    void panBy(QPointF delta);
    void zoomBy(double factor, QPointF anchor);
    // What lies under the frame at `ratio` pixels per logical pixel: the
    // image layer only (black where the image does not reach).
    QImage cropAt(double ratio) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void paintImageLayer(QPainter &painter) const;
    QTransform fitTransform() const;

    QImage m_image;
    QTransform m_view;
    QPointF m_lastDrag;
    bool m_busy = false;
    ProgressRing *m_spinner = nullptr;
};

class InteractiveCropScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBottomBarHeight = 64;

    InteractiveCropScreen(QString imagePath, QString title, QWidget *parent = nullptr);

    CropViewport *viewport() const { return m_viewport; }
    QString errorText() const;
    bool isLoaded() const { return !m_image.isNull(); }
    // Cuts the frame's part out and closes the page with the file's path;
    // a failure keeps the page open and says "שגיאת שמירה: " with the reason.
    void confirm();

private:
    void load();
    void close();
    void setBusy(bool busy);

    QString m_path;
    QImage m_image;
    CropViewport *m_viewport = nullptr;
    QLabel *m_error = nullptr;
    ProgressRing *m_loading = nullptr;
    QWidget *m_bottomBar = nullptr;
    QPushButton *m_reset = nullptr;
    QPushButton *m_confirm = nullptr;
    QToolButton *m_close = nullptr;
};

} // namespace nuvela
