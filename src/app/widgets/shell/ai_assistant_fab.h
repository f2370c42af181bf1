#pragma once

#include <QToolButton>

namespace nuvela {

// The AI assistant button laid over every page for signed-in users other
// than parents and tablets.
class AiAssistantFab : public QToolButton {
    Q_OBJECT
public:
    explicit AiAssistantFab(QWidget *parent = nullptr);
};

} // namespace nuvela
