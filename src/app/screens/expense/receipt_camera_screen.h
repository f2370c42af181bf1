#pragma once

// "צילום קבלה": a receipt photo taken or picked (the source sheet opens at
// once), looked over in a zoomable view and cropped, then handed back. The
// page closes with the image's path when the user confirms it, and without
// a value when the user leaves.

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace nuvela {

class BottomSheet;

// An image fitted whole into the widget; the wheel zooms (1 to 5 times)
// and a drag pans it.
class ReceiptImageViewer : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptImageViewer(QWidget *parent = nullptr);
    void setImage(QImage image);
    bool hasImage() const { return !m_image.isNull(); }
    double zoom() const { return m_zoom; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QImage m_image;
    double m_zoom = 1.0;
    QPointF m_pan;
    QPointF m_lastDrag;
};

class ReceiptCameraScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxSide = 1920;
    static constexpr int kQuality = 85;

    explicit ReceiptCameraScreen(QWidget *parent = nullptr);

    QCoro::Task<> showImageSourceDialog();
    QCoro::Task<> takePhoto();
    QCoro::Task<> pickFromGallery();
    QCoro::Task<> cropImage();
    // Closes the page with the chosen image.
    void confirmImage();

    const std::optional<QString> &imagePath() const { return m_image; }
    bool isProcessing() const { return m_processing; }
    BottomSheet *openSheet() const { return m_sheet; }
    // "empty", "image" or "processing".
    QString shownState() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> pick(bool camera);
    void render();

    std::optional<QString> m_image;
    bool m_processing = false;
    bool m_started = false;
    QPointer<BottomSheet> m_sheet;

    QToolButton *m_crop = nullptr;
    QToolButton *m_retake = nullptr;
    QStackedWidget *m_states = nullptr;
    ReceiptImageViewer *m_viewer = nullptr;
    QWidget *m_bottomBar = nullptr;
};

} // namespace nuvela
