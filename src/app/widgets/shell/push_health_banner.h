#pragma once

#include <QWidget>

namespace nuvela {

// The push-health banner pinned along the top edge above every page. It
// follows PushHealthService; the desktop has no cloud push, so it takes no
// space and lets every click through.
class PushHealthBanner : public QWidget {
    Q_OBJECT
public:
    explicit PushHealthBanner(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {0, 0}; }

    // How often it was rebuilt for a change of the service.
    int rebuilds() const { return m_rebuilds; }

private:
    int m_rebuilds = 0;
};

} // namespace nuvela
