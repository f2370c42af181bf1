/*
 * Builds the widgets through which an emergency number is rung: a grid of coloured number buttons
 * under a wide video-call button, a bottom sheet that holds that grid above a heading, and a card
 * that shows the number in large type. A tap in the grid places no call by itself; it leaves as
 * dialRequested with the number, and the video button leaves as videoRequested. The launch happens
 * in dialEmergencyNumber, a coroutine that tries the dialler first and opens the card only when
 * that reports failure. The sheet is handed back in parts, so its caller can add rows under the
 * heading.
 */
#include "widgets/shell/emergency_quick_dial.h"

#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"

#include <QPointer>

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The style may hold theme tokens such as @text or @fs(13). Plain Qt style sheets do not know
// these, so it has to go through AppTheme::setStyle rather than setStyleSheet.
QLabel *centredText(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(label, style);
    return label;
}

} // namespace

// The button's own text stays empty and the two lines are labels laid out on top of it, so the
// accessible name must be set by hand. A push button's size hint does not count child labels
// either: with the fixed vertical policy, the minimum of 84 is what gives both lines their room.
EmergencyDialCell::EmergencyDialCell(const emergency::DialCell &cell, QWidget *parent)
    : QPushButton(parent),
      m_number(cell.number)
{
    setObjectName(u"EmergencyDial_"_s + cell.number);
    setAccessibleName(emergency::dialA11yLabel(cell));
    setToolTip(emergency::dialA11yLabel(cell));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(84);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The pressed shade is derived from the service colour: darker(115) divides its brightness by
    // 1.15, so a value of 230 drops to about 200.
    AppTheme::setStyle(this,
                       u"QPushButton { background: "_s + colorOf(cell.service).name()
                           + u"; border: none; border-radius: 14px; } QPushButton:pressed { background: "_s
                           + colorOf(cell.service).darker(115).name() + u"; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s);
    column->setSpacing(0);
    auto *label = centredText(cell.label, u"color: white; font-size: @fs(15); font-weight: 800;"_s, this);
    auto *number = centredText(cell.number, u"color: white; font-size: @fs(24); font-weight: 900;"_s, this);
    // The labels cover much of the button; letting the mouse through makes the whole face, text
    // included, one press target.
    for (QLabel *text : {label, number}) {
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(text);
    }
}

// The switch has no default, so a compiler can warn when a new service lacks a colour. A value
// outside the enum falls through to the alarm colour, the same as for an ambulance.
QColor EmergencyDialCell::colorOf(emergency::DialService service)
{
    switch (service) {
    case emergency::DialService::ambulance:
        return QColor::fromRgb(AppTheme::kAlarm);
    case emergency::DialService::police:
        return QColor::fromRgb(AppTheme::kDialPolice);
    case emergency::DialService::fire:
        return QColor::fromRgb(AppTheme::kDialFire);
    case emergency::DialService::rescue:
        return QColor::fromRgb(AppTheme::kDialRescue);
    }
    return QColor::fromRgb(AppTheme::kAlarm);
}

EmergencyQuickDial::EmergencyQuickDial(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"EmergencyQuickDial"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::s);
    auto *title = centredText(u"לחיוג מהיר לחץ על המוקד הרצוי"_s,
                              u"color: @emergencyTitle; font-size: @fs(18); font-weight: 800;"_s, this);
    title->setObjectName(u"EmergencyDialTitle"_s);
    column->addWidget(title);
    column->addWidget(centredText(u"נפתח חייגון הטלפון — שיחה רגילה, מחוץ לאפליקציה."_s,
                                  u"color: @text; font-size: @fs(13);"_s, this));

    // The video button and the grid share this one widget so that a single maximum width caps them
    // together and their edges stay aligned.
    auto *block = new QWidget(this);
    block->setObjectName(u"EmergencyDialBlock"_s);
    block->setMaximumWidth(kMaxBlockWidth);
    auto *blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, AppTheme::Space::xs, 0, 0);
    blockColumn->setSpacing(10);
    m_video = emergencyWideButton(u"videocam"_s, u"שיחת וידאו עם מד״א שלי"_s, u"@emergencyVideo"_s, 16, block);
    m_video->setObjectName(u"EmergencyVideoCall"_s);
    blockColumn->addWidget(m_video);
    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    const QList<emergency::DialCell> &cells = emergency::dialCells();
    for (qsizetype i = 0; i < cells.size(); ++i) {
        auto *cell = new EmergencyDialCell(cells.at(i), block);
        // Two cells to a row, in list order: index 0 goes to row 0 column 0, index 1 to row 0
        // column 1, index 2 to row 1 column 0. With an odd count the last cell has its row to
        // itself but keeps to one column.
        grid->addWidget(cell, int(i / 2), int(i % 2));
        m_cells.append(cell);
        const QString number = cells.at(i).number;
        // The lambda keeps its own copy of the number, so a later tap does not depend on the
        // loop's variables.
        connect(cell, &QPushButton::clicked, this, [this, number] { Q_EMIT dialRequested(number); });
    }
    blockColumn->addLayout(grid);
    // The block takes the width up to its cap, centred.
    block->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    // With stretches of 1, 100 and 1 the block gets nearly all the width: of 510 pixels, about
    // 500, if its cap allows. Past the cap, the surplus goes to the two sides equally.
    centre->addWidget(block, 100);
    centre->addStretch(1);
    column->addLayout(centre);
    connect(m_video, &QPushButton::clicked, this, &EmergencyQuickDial::videoRequested);
}

// As in the dial cells, icon and text are child labels and the button itself has no text, hence
// the explicit accessible name. The background token is put into the style as given, and textPx
// becomes the argument of @fs, so 16 gives "@fs(16)".
QPushButton *emergencyWideButton(const QString &iconName, const QString &text, const QString &backgroundToken,
                                 int textPx, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(52);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    AppTheme::setStyle(button,
                       u"QPushButton { background: "_s + backgroundToken + u"; border: none; border-radius: 12px; }"_s);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    row->setSpacing(AppTheme::Space::s);
    auto *icon = new QLabel(button);
    icon->setPixmap(appIcon(iconName, Qt::white).pixmap(24, 24));
    auto *label = new QLabel(text, button);
    label->setObjectName(u"EmergencyButtonText"_s);
    AppTheme::setStyle(label,
                       u"color: white; font-weight: bold; font-size: @fs("_s + QString::number(textPx) + u");"_s);
    // A stretch at each end keeps icon and text together as a centred pair, whatever the button's
    // width.
    row->addStretch();
    row->addWidget(icon);
    row->addWidget(label);
    row->addStretch();
    for (QLabel *part : {icon, label})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    return button;
}

QLabel *emergencyDialWarning(QWidget *parent)
{
    auto *warning = centredText(u"שימו לב: לחיצה על חיוג מפעילה שיחה ישירה לשירות החירום."_s,
                                u"color: @emergencyNotice; font-size: @fs(12);"_s, parent);
    warning->setObjectName(u"EmergencyDialWarning"_s);
    return warning;
}

// The prefix keeps object names apart between users of the sheet: "Owner" gives OwnerDialSheet and
// OwnerDialBody. The sheet is created without a parent and is not opened here; both are left to
// the caller.
EmergencyDialSheet emergencyDialSheet(const QString &prefix, const QString &heading, const QString &headingToken)
{
    EmergencyDialSheet out;
    out.sheet = new BottomSheet(0.0);
    out.sheet->setObjectName(prefix + u"DialSheet"_s);
    setDirection(out.sheet, Direction::rightToLeft);
    out.body = ScreenA11y::body(new QWidget(out.sheet->panel()), u"מוקדי חירום — חיוג מהיר"_s);
    out.body->setObjectName(prefix + u"DialBody"_s);
    out.column = new QVBoxLayout(out.body);
    out.column->setContentsMargins(0, 0, 0, 0);
    out.column->setSpacing(AppTheme::Space::s);
    out.dial = new EmergencyQuickDial(out.body);
    out.column->addWidget(out.dial);
    auto *line = new QFrame(out.body);
    line->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(line, u"color: @border;"_s);
    out.column->addWidget(line);
    auto *title = new QLabel(heading, out.body);
    title->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(title, u"color: %1; font-size: @fs(15); font-weight: bold;"_s.arg(headingToken));
    // The heading goes in last, so whatever the caller appends to the column lands beneath it.
    out.column->addWidget(title);
    return out;
}

// The number is taken by value because the coroutine can suspend, and a reference could outlive
// the caller's string.
QCoro::Task<> dialEmergencyNumber(QWidget *context, QString number)
{
    QPointer<QWidget> caller(context);
    // The launch comes first in the condition, so it is tried even when the context is null. A
    // null or destroyed context only prevents the card, which needs a widget to open over.
    if (emergency::launchOwnerEmergencyTel(number) || !caller)
        co_return;
    auto *card = new DismissibleModalCard(u"לא נמצא חייגן במחשב זה"_s, u"phone"_s);
    card->setObjectName(u"EmergencyNumberDialog"_s);
    setDirection(card, Direction::rightToLeft);
    auto *note = centredText(u"יש לחייג מהטלפון למספר:"_s, u"color: @text; font-size: @fs(15);"_s, card->box());
    card->body()->addWidget(note);
    auto *shown = centredText(number, u"color: @emergencyTitle; font-size: @fs(40); font-weight: 900;"_s, card->box());
    shown->setObjectName(u"EmergencyNumberText"_s);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Set after the card's right-to-left direction, so the number has a direction of its own.
    setDirection(shown, Direction::digits);
    card->body()->addWidget(shown);
    auto *close = new QPushButton(u"סגור"_s, card->box());
    close->setObjectName(u"EmergencyNumberClose"_s);
    close->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(close,
                       u"QPushButton { background: @alarm; color: white; border: none; border-radius: 10px;"
                       u" padding: 8px 28px; font-weight: bold; }"_s);
    card->actions()->addStretch();
    card->actions()->addWidget(close);
    card->actions()->addStretch();
    // The card is also the connection's context, so the captured pointer is not used once the card
    // is gone.
    QObject::connect(close, &QPushButton::clicked, card, [card] { card->finish(); });
    co_await openPopup(caller, card, u"/emergency-number"_s);
}

} // namespace nuvela

#include "moc_emergency_quick_dial.cpp"
