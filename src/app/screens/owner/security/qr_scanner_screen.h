#pragma once

// The owner's QR scanning entry of the drawer. Scanning belongs on a
// mobile phone; on the desktop this page says so.

#include <QWidget>

namespace nuvela {

class NuvelaAppBar;

class QrScannerScreen : public QWidget {
    Q_OBJECT
public:
    explicit QrScannerScreen(QWidget *parent = nullptr);

    NuvelaAppBar *appBar() const { return m_bar; }
    QWidget *body() const { return m_body; }

private:
    NuvelaAppBar *m_bar = nullptr;
    QWidget *m_body = nullptr;
};

} // namespace nuvela
