#pragma once

#include <QWidget>

namespace nuvela {

// The push-health banner pinned along the top edge above every page. The
// desktop has no cloud push, so it draws nothing here.
class PushHealthBanner : public QWidget {
    Q_OBJECT
public:
    explicit PushHealthBanner(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {0, 0}; }
};

} // namespace nuvela
