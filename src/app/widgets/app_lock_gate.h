#pragma once

#include <QWidget>

namespace nuvela {

// Holds the pages of the window; the lock screen lies over them while the
// program is locked. Until the lock settings exist the pages simply show.
class AppLockGate : public QWidget {
    Q_OBJECT
public:
    explicit AppLockGate(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }

private:
    QWidget *m_content;
};

} // namespace nuvela
