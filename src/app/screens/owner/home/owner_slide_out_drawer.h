#pragma once

// The drawer of a narrow window: laid over the whole home, a dimmed barrier
// and the drawer panel at the start side. A tap on the barrier closes it.

#include <QPointer>
#include <QWidget>

namespace nuvela {

class OwnerSlideOutDrawer : public QWidget {
    Q_OBJECT
public:
    explicit OwnerSlideOutDrawer(int panelWidth, QWidget *host);

    // Puts `panel` in the drawer (null takes the current one out).
    void setPanel(QWidget *panel);
    QWidget *panel() const { return m_panel; }
    bool isOpen() const { return isVisible(); }
    void open();
    void close();

Q_SIGNALS:
    void openChanged(bool open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    void placePanel();

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_panel;
    QWidget *m_frame = nullptr;
    int m_panelWidth;
};

} // namespace nuvela
