/*
 * Fills the gate with the page widget it is given, edge to edge in a zero-margin layout.
 */
#include "widgets/app_lock_gate.h"

#include <QVBoxLayout>

namespace nuvela {

AppLockGate::AppLockGate(QWidget *content, QWidget *parent) : QWidget(parent), m_content(content)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

} // namespace nuvela
