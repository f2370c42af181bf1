#pragma once

#include <QFrame>

namespace nuvela {

// The quick-search bar laid across the top of every page while signed in;
// it shows only while SearchBarVisibility is on.
class GlobalSearchFab : public QFrame {
    Q_OBJECT
public:
    explicit GlobalSearchFab(QWidget *parent = nullptr);

    // Whether the root lays the bar over the pages (while signed in).
    void setActive(bool active);
    bool isActive() const { return m_active; }

private:
    void refresh();
    bool m_active = false;
};

} // namespace nuvela
