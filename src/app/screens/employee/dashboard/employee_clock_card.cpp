/*
 * Draws the attendance card: a status line, the finished day's times and one button that clocks in
 * or out. The card reads everything from the clock state it is given and changes nothing there; a
 * press only emits a signal. The constructor makes no connection to that state, so refresh() has
 * to be called after each change for texts, button and background to follow. The state pointer is
 * used without a null check and must outlive the card.
 */
#include "screens/employee/dashboard/employee_clock_card.h"

#include "services/attendance/employee_clock_state.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/line_label.h"
#include "widgets/base/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

EmployeeClockCard::EmployeeClockCard(const EmployeeClockState *state, QWidget *parent) : QFrame(parent), m_state(state)
{
    setObjectName(u"EmployeeClockCard"_s);
    // Lets the card take focus by click but keeps it out of the Tab order; refresh() parks the
    // button's focus here.
    setFocusPolicy(Qt::ClickFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    auto *top = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *caption = new LineLabel(u"סטטוס נוכחות"_s, this);
    AppTheme::setStyle(caption, u"color: rgba(255,255,255,0.85);"_s);
    m_status = new LineLabel(this);
    m_status->setObjectName(u"ClockStatusLine"_s);
    m_status->setProperty("textStyle", u"titleLarge"_s);
    AppTheme::setStyle(m_status, u"color: white; font-weight: bold;"_s);
    m_dayRecord = new LineLabel(this);
    m_dayRecord->setObjectName(u"ClockDayRecord"_s);
    AppTheme::setStyle(m_dayRecord, u"color: rgba(255,255,255,0.92);"_s);
    m_dayRecord->hide();
    texts->addWidget(caption);
    texts->addWidget(m_status);
    texts->addWidget(m_dayRecord);
    top->addLayout(texts, 1);
    m_icon = new QLabel(this);
    top->addWidget(m_icon);
    column->addLayout(top);

    m_button = new QPushButton(this);
    m_button->setObjectName(u"ClockButton"_s);
    m_button->setMinimumHeight(48);
    m_button->setCursor(Qt::PointingHandCursor);
    // Styled before its parts are made: a sheet set on a button whose parts
    // are already polished polishes them all again.
    styleButton(m_state->atWork());
    // The button's own text and icon placement varies with the style; its
    // content is laid out here instead: icon and label centred together, or
    // the spinner alone.
    auto *buttonRow = new QHBoxLayout(m_button);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    buttonRow->addStretch();
    m_buttonIcon = new QLabel(m_button);
    m_buttonLabel = new LineLabel(m_button);
    m_buttonLabel->setObjectName(u"ClockButtonLabel"_s);
    AppTheme::setStyle(m_buttonLabel, u"color: white; font-weight: bold; background: transparent;"_s);
    m_spinner = new ProgressRing(20, 2, m_button);
    m_spinner->setColor(Qt::white);
    m_spinner->hide();
    for (QWidget *part : {static_cast<QWidget *>(m_buttonIcon), static_cast<QWidget *>(m_buttonLabel),
                          static_cast<QWidget *>(m_spinner)}) {
        // The parts lie on top of the button and would otherwise take the mouse themselves; this
        // way a press on the label or icon reaches the button.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        buttonRow->addWidget(part, 0, Qt::AlignVCenter);
    }
    buttonRow->addStretch();
    column->addWidget(m_button);
    // One button serves both directions. The state is read at the moment of the press, not when
    // the label was last set.
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_state->atWork())
            Q_EMIT clockOutPressed();
        else
            Q_EMIT clockInPressed();
    });
    // Fills the texts and icons, which are still empty here. It needs every widget above, so it
    // comes last.
    refresh();
}

// Carries the clock state over to the widgets; calling it again without a change is harmless.
// Being at work takes precedence: the finished day's record is shown only when the staff member is
// not at work.
void EmployeeClockCard::refresh()
{
    const bool atWork = m_state->atWork();
    // Not at work: either nothing recorded today, or the day's finished record.
    const std::optional<EmployeeClockState::FinishedDay> &finished = m_state->finishedToday();
    if (atWork)
        m_status->setText(u"בעבודה מאז "_s + m_state->clockInTime().value_or(QString()));
    else
        m_status->setText(finished ? u"יום העבודה הסתיים"_s : u"לא נרשמת היום"_s);
    if (!atWork && finished) {
        QStringList times;
        // An empty arrival is left out: 08:00 and 16:00 give both parts joined by a dot, while a
        // record without an arrival shows the departure alone. The text is not cleared later, only
        // hidden by the setVisible() below.
        if (!finished->checkIn.isEmpty())
            times.append(u"כניסה "_s + finished->checkIn);
        times.append(u"יציאה "_s + finished->checkOut);
        m_dayRecord->setText(times.join(u"  ·  "_s));
    }
    m_dayRecord->setVisible(!atWork && finished.has_value());
    m_icon->setPixmap(appIcon(atWork ? u"briefcase"_s : u"clock"_s, Qt::white).pixmap(44, 44));
    // The spinner follows the two clocking flags, while the button's enabled state follows
    // clockActionRunning(), so the two are set separately.
    const bool busy = m_state->clockingIn() || m_state->clockingOut();
    // A disabled button hands its focus on, and the dashboard's scroll area
    // would jump to the next focusable widget: the card keeps it instead.
    if (m_state->clockActionRunning() && m_button->hasFocus())
        setFocus(Qt::OtherFocusReason);
    m_button->setEnabled(!m_state->clockActionRunning());
    m_spinner->setVisible(busy);
    m_buttonIcon->setVisible(!busy);
    m_buttonLabel->setVisible(!busy);
    const QString label = atWork ? u"יציאה מהעבודה"_s : u"כניסה לעבודה"_s;
    m_buttonLabel->setText(label);
    m_buttonIcon->setPixmap(appIcon(atWork ? u"logout"_s : u"login"_s, Qt::white).pixmap(20, 20));
    // The visible text sits in a child label and the button's own text is empty, so a screen
    // reader needs the name set here.
    m_button->setAccessibleName(label);
    styleButton(atWork);
    // paintEvent() picks the background from the state, so a change between at work and not at
    // work shows only after a repaint.
    update();
}

// Colours the button for the action it offers: the error colour for leaving work, the success
// colour for starting.
void EmployeeClockCard::styleButton(bool atWork)
{
    // A style sheet set again restyles the button even when it says the same.
    if (m_styledAtWork == atWork)
        return;
    m_styledAtWork = atWork;
    AppTheme::setStyle(m_button,
                       u"QPushButton#ClockButton { background: "_s + QString(atWork ? u"@error"_s : u"@success"_s)
                           + u"; border: none; border-radius: 12px; }"_s);
}

// Reads the child label, since the text of the QPushButton itself is never set.
QString EmployeeClockCard::buttonText() const
{
    return m_buttonLabel->text();
}

// Paints a diagonal gradient with corners of radius 20, in the success colours at work and the
// main colours otherwise. QFrame's own painting is not called, so a frame shape set on the card
// would not show.
void EmployeeClockCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    if (m_state->atWork()) {
        gradient.setColorAt(0, QColor(AppTheme::kSuccess));
        gradient.setColorAt(1, QColor(AppTheme::kSuccessDeep));
    } else {
        gradient.setColorAt(0, QColor(AppTheme::kMain));
        gradient.setColorAt(1, QColor(AppTheme::kMainDeep));
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 20, 20);
    painter.fillPath(path, gradient);
}

} // namespace nuvela

#include "moc_employee_clock_card.cpp"
