/*
 * Builds a fixed notice page that sends the owner to a mobile phone for scanning. The constructor
 * lays out an app bar above a column of icon, title and text; nothing is connected and no state
 * changes afterwards.
 */
#include "screens/owner/security/qr_scanner_screen.h"

#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QrScannerScreen::QrScannerScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"QrScannerScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new NuvelaAppBar(u"סריקת QR — נוכחות"_s, this);
    m_bar->setColors(QColor(AppTheme::kMain), QColor(AppTheme::kSurface));
    layout->addWidget(m_bar);

    m_body = new QWidget(this);
    // Gives the body an accessible text that sums up the notice. The result of the call is not
    // needed here, because m_body itself goes into the layout at the end.
    ScreenA11y::body(m_body, u"סריקת QR לנוכחות — לא זמין במחשב"_s);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(AppTheme::Space::xxl, 0, AppTheme::Space::xxl, 0);
    column->setSpacing(AppTheme::Space::m);
    // This stretch and the one after the text share the spare height, which keeps the notice in
    // the middle.
    column->addStretch();
    auto *icon = new QLabel(m_body);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(appIcon(u"desktop"_s, QColor(AppTheme::kMuted)).pixmap(64, 64));
    column->addWidget(icon);
    auto *title = new QLabel(u"סריקת QR לא זמינה במחשב"_s, m_body);
    title->setObjectName(u"QrScannerNoticeTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(18); font-weight: bold;"_s);
    column->addWidget(title);
    auto *text = new QLabel(u"השתמש בטלפון נייד לסריקת קודי QR"_s, m_body);
    text->setObjectName(u"QrScannerNoticeText"_s);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    AppTheme::setStyle(text, u"color: @secondaryText; font-size: @fs(14);"_s);
    column->addWidget(text);
    column->addStretch();
    layout->addWidget(m_body, 1);
}

} // namespace nuvela

#include "moc_qr_scanner_screen.cpp"
