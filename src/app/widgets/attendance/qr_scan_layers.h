#pragma once

// Layers that the QR attendance screens lay over their camera: the
// processing veil and the red banner of a failed scan.

#include <QWidget>

class QLabel;

namespace nuvela {

// A black veil at 70 % over everything, with a white spinner and `text`
// in the middle.
QWidget *createQrProcessingLayer(const QString &text, QWidget *parent);

// The red banner of a failed scan, 16 pixels from both sides and
// `bottomGap` pixels above the bottom of the area it lies in.
class QrScanErrorBanner : public QWidget {
    Q_OBJECT
public:
    QrScanErrorBanner(bool withIcon, int bottomGap, QWidget *parent = nullptr);

    QLabel *label() const { return m_text; }
    // Shows `text`; an empty text hides the banner.
    void setText(const QString &text);

private:
    QLabel *m_text = nullptr;
};

} // namespace nuvela
