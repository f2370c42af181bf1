#pragma once

#include <QToolButton>

namespace nuvela {

// The emergency button laid over every page for managers.
class OwnerGlobalDistressFab : public QToolButton {
    Q_OBJECT
public:
    explicit OwnerGlobalDistressFab(QWidget *parent = nullptr);
};

} // namespace nuvela
