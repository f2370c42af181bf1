#pragma once

// A QR symbol of a text: black square modules on white, error-correction
// level L and the smallest version that holds the text (libqrencode, in the
// QR library), drawn into a square of `side` pixels with a white margin. A
// text that cannot be encoded shows "שגיאה ביצירת QR" in red in the symbol's place.

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

namespace nuvela {

class QrCodeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 240;
    static constexpr int kMargin = 10;

    explicit QrCodeView(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    // Whether the text became a symbol.
    bool isEncoded() const { return !m_image.isNull(); }
    const QImage &image() const { return m_image; }

    // The symbol of `text` as a `side` by `side` picture, or none when the
    // text cannot be encoded (empty, or too long for any version).
    static std::optional<QImage> render(const QString &text, int side = kSide, int margin = kMargin);

    QSize sizeHint() const override { return QSize(kSide, kSide); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QImage m_image;
};

} // namespace nuvela
