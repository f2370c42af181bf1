#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;

namespace nuvela {

class ConnectivityService;

// The amber strip at the top of the role homes while the device is
// offline; nothing at all while online.
class OfflineBanner : public QFrame {
    Q_OBJECT
public:
    // Reads the connectivity of the root that shows the banner when none is given.
    explicit OfflineBanner(QWidget *parent = nullptr, ConnectivityService *connectivity = nullptr);

    // The strip's text for a number of actions kept on the device.
    static QString textFor(int pendingCount);
    QString text() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void attach(ConnectivityService *connectivity);
    void refresh();

    QPointer<ConnectivityService> m_connectivity;
    QLabel *m_text = nullptr;
    int m_pending = 0;
};

} // namespace nuvela
