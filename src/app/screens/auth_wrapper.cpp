#include "screens/auth_wrapper.h"

#include "widgets/progress_ring.h"
#include "widgets/screen_a11y.h"

#include <QVBoxLayout>

namespace nuvela {

AuthWrapper::AuthWrapper(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AuthWrapper"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(ScreenA11y::loading(new ProgressRing(32, 2)), 0, Qt::AlignCenter);
    layout->addStretch();
}

} // namespace nuvela
