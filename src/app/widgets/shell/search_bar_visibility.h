#pragma once

#include <QObject>

namespace nuvela {

// Whether the quick-search bar shows: the role homes turn it on, the
// splash turns it off. One flag for the process.
class SearchBarVisibility : public QObject {
    Q_OBJECT
public:
    static SearchBarVisibility &instance();

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

Q_SIGNALS:
    void changed(bool visible);

private:
    bool m_visible = false;
};

} // namespace nuvela
