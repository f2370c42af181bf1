/*
 * Reuses the start-up page with its own text for the connection check, and appends one small
 * caption to the end of the base class's column.
 */
#include "screens/cloud_check_waiting_screen.h"

#include "theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

CloudCheckWaitingScreen::CloudCheckWaitingScreen(QWidget *parent)
    : EntryToneScaffold(u"טוענים, בודקים חיבור לשירות"_s, parent)
{
    setObjectName(u"CloudCheckWaitingScreen"_s);
    auto *caption = new QLabel(u"טוען..."_s, this);
    caption->setObjectName(u"WaitingCaption"_s);
    caption->setAlignment(Qt::AlignCenter);
    // fromRgb ignores any alpha in the theme value, so name() gives plain #rrggbb, which a style
    // sheet reads as an opaque colour.
    AppTheme::setStyle(caption, u"color: %1;"_s.arg(QColor::fromRgb(AppTheme::kSecondaryText).name()));
    // The page's own label already says it; screen readers skip the caption.
    caption->setAccessibleName(QString());
    caption->setProperty("a11yHidden", true);
    column()->addSpacing(12);
    column()->addWidget(caption, 0, Qt::AlignCenter);
}

} // namespace nuvela

#include "moc_cloud_check_waiting_screen.cpp"
