#pragma once

// The quick-search bar laid across the top of every page while signed in:
// a white field with rounded ends on the primary colour, 52 pixels high.
// It shows only while SearchBarVisibility is on, fading in and out over
// 150 ms, and lets every pointer event through while it is off. A tap asks
// the root to open the search page (searchRequested).

#include <QFrame>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QPushButton;

namespace nuvela {

class GlobalSearchFab : public QFrame {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 150;

    explicit GlobalSearchFab(QWidget *parent = nullptr);

    // Whether the root lays the bar over the pages (while signed in).
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // The field that is the bar's one button.
    QPushButton *field() const { return m_field; }

Q_SIGNALS:
    void searchRequested();

private:
    void refresh();

    bool m_active = false;
    bool m_shown = false;
    QPushButton *m_field = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QPropertyAnimation *m_fade = nullptr;
};

} // namespace nuvela
