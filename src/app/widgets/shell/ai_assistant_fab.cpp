#include "widgets/shell/ai_assistant_fab.h"

#include "theme/theme.h"
#include "widgets/base/layout_icons.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

AiAssistantFab::AiAssistantFab(QWidget *parent) : QToolButton(parent)
{
    setObjectName(u"AiAssistantFab"_s);
    setFixedSize(56, 56);
    setIcon(appIcon(u"ai"_s, Qt::white));
    setIconSize(QSize(26, 26));
    setToolTip(u"עוזר AI"_s);
    setAccessibleName(u"עוזר AI"_s);
    AppTheme::setStyle(this,
                       u"QToolButton { background: %1; border-radius: 16px; }"_s.arg(QColor(AppTheme::kMain).name()));
}

} // namespace nuvela

#include "moc_ai_assistant_fab.cpp"
