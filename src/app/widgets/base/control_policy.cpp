#include "widgets/base/control_policy.h"

#include "theme/theme.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>
#include <QWheelEvent>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr char kWheelScrollsPage[] = "nuvelaWheelScrollsPage";
// A label's alignment as its code asked for it, and a label's or text
// field's as the policy set it.
constexpr char kAskedAlignment[] = "nuvelaAskedAlignment";
constexpr char kShownAlignment[] = "nuvelaShownAlignment";
constexpr char kFollowsFill[] = "nuvelaShowsStartWhenFilled";
constexpr char kGreysRefusedDays[] = "nuvelaGreysRefusedDays";
constexpr char kGreyedDays[] = "nuvelaGreyedDays";

QPointer<ControlPolicy> g_policy;

// A control whose value the wheel would change.
bool isValueControl(const QWidget *widget)
{
    if (widget->property(kWheelScrollsPage).toBool())
        return true;
    if (qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
        || qobject_cast<const QCalendarWidget *>(widget))
        return true;
    return qobject_cast<const QAbstractSlider *>(widget) && !qobject_cast<const QScrollBar *>(widget);
}

// The outermost value control that holds `widget` within its window (a
// calendar rather than the year field inside it), or null.
QWidget *valueControlAround(QWidget *widget)
{
    QWidget *found = nullptr;
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (isValueControl(w))
            found = w;
        if (w->isWindow())
            break;
    }
    return found;
}

bool holdsFocus(const QWidget *control)
{
    const QWidget *focused = QApplication::focusWidget();
    return focused && (focused == control || control->isAncestorOf(focused));
}

// Hands the wheel to the scroll areas around `control`, nearest first,
// until one of them moves.
void scrollPageAround(QWidget *control, const QWheelEvent *wheel)
{
    for (QWidget *w = control->parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            QWidget *viewport = area->viewport();
            QWheelEvent copy(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                             wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                             wheel->phase(), wheel->inverted(), wheel->source());
            copy.setTimestamp(wheel->timestamp());
            copy.setAccepted(false);
            QCoreApplication::sendEvent(viewport, &copy);
            if (copy.isAccepted())
                return;
        }
        if (w->isWindow())
            return;
    }
}

bool redirectWheel(QWidget *receiver, QWheelEvent *wheel)
{
    QWidget *control = valueControlAround(receiver);
    if (!control)
        return false;
    if (!control->property(kWheelScrollsPage).toBool() && holdsFocus(control))
        return false;
    scrollPageAround(control, wheel);
    wheel->accept();
    return true;
}

// Qt lets the wheel give the focus to drop-downs and number fields, which
// would make the next notch change them; only a click or the keyboard does.
void keepWheelFromFocusing(QWidget *control)
{
    if (control->focusPolicy() == Qt::WheelFocus)
        control->setFocusPolicy(Qt::StrongFocus);
}

// Paragraphs take the field's direction instead of their first letter's,
// and start at the field's leading edge (a plain text field aligns every
// paragraph to the left unless told otherwise), so an empty field, and one
// that begins with a Latin word or a number, starts at the right in a
// right-to-left window. A field aligned on purpose (centred, or to a fixed
// edge) keeps its alignment, and a read-only one (a log, a code) keeps Qt's
// reading.
void writeInOwnDirection(QWidget *field, QTextDocument *document, bool readOnly)
{
    if (readOnly)
        return;
    QTextOption option = document->defaultTextOption();
    const Qt::Alignment current = option.alignment();
    const QVariant shown = field->property(kShownAlignment);
    const bool ours = shown.isValid() && shown.toInt() == int(current);
    if (!ours && (current & (Qt::AlignAbsolute | Qt::AlignHCenter | Qt::AlignJustify | Qt::AlignRight)))
        return;
    const bool rightToLeft = field->layoutDirection() == Qt::RightToLeft;
    const Qt::Alignment wanted =
        (current & ~Qt::AlignHorizontal_Mask) | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    if (ours && wanted == current && option.textDirection() == field->layoutDirection())
        return;
    option.setTextDirection(field->layoutDirection());
    option.setAlignment(wanted);
    document->setDefaultTextOption(option);
    field->setProperty(kShownAlignment, int(wanted));
}

// The same for either kind of multi-line field; any other widget is left.
void writeInOwnDirection(QObject *watched)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(watched))
        writeInOwnDirection(plain, plain->document(), plain->isReadOnly());
    else if (auto *rich = qobject_cast<QTextEdit *>(watched))
        writeInOwnDirection(rich, rich->document(), rich->isReadOnly());
}

// Qt puts a label's "leading" edge where its text's first letter reads
// from; this puts it where its widget reads from.
void keepToWidgetDirection(QLabel *label, bool directionChanged)
{
    const Qt::Alignment current = label->alignment();
    Qt::Alignment asked = current;
    const QVariant shown = label->property(kShownAlignment);
    if (shown.isValid() && shown.toInt() == int(current)) {
        if (!directionChanged)
            return;
        asked = Qt::Alignment(label->property(kAskedAlignment).toInt());
    } else if (current & Qt::AlignAbsolute) {
        return;
    }
    const Qt::Alignment horizontal = asked & Qt::AlignHorizontal_Mask;
    if (horizontal != 0 && horizontal != Qt::AlignLeft && horizontal != Qt::AlignRight)
        return;
    const bool rightToLeft = label->layoutDirection() == Qt::RightToLeft;
    const bool leading = horizontal != Qt::AlignRight;
    const Qt::Alignment edge = (leading == rightToLeft) ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment wanted = (asked & ~Qt::AlignHorizontal_Mask) | edge | Qt::AlignAbsolute;
    label->setProperty(kAskedAlignment, int(asked));
    label->setProperty(kShownAlignment, int(wanted));
    if (wanted != current)
        label->setAlignment(wanted);
}

// QLineEdit::setText puts the cursor at the end and scrolls to it, so a
// long value that the program fills in shows only its tail. An edit (keys
// handed to a field that does not hold the focus, an insert at the cursor)
// keeps its cursor where the edit left it: setText clears the modified
// mark, an edit sets it.
void showStartWhenFilled(QLineEdit *field)
{
    if (field->property(kFollowsFill).toBool())
        return;
    const QWidget *parent = field->parentWidget();
    if (parent && (qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent)))
        return;
    field->setProperty(kFollowsFill, true);
    // Only a value the program put in: typing (setText clears the modified
    // flag, an edit sets it) keeps its cursor where the keys go.
    QObject::connect(field, &QLineEdit::textChanged, field, [field] {
        if (!field->hasFocus() && !field->isModified())
            field->setCursorPosition(0);
    });
    if (!field->hasFocus())
        field->setCursorPosition(0);
}

// The days about the shown page that lie outside the calendar's range, in
// light grey (Qt only tints their background, which hardly shows).
void greyRefusedDays(QCalendarWidget *calendar)
{
    QTextCharFormat refused;
    refused.setForeground(QColor::fromRgba(AppTheme::kHandle));
    for (const QVariant &day : calendar->property(kGreyedDays).toList())
        calendar->setDateTextFormat(day.toDate(), QTextCharFormat());
    // Six weeks from up to two weeks before the first of the month hold the grid.
    const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
    QVariantList greyed;
    for (QDate day = first.addDays(-14); day < first.addDays(50); day = day.addDays(1)) {
        if (day < calendar->minimumDate() || day > calendar->maximumDate()) {
            calendar->setDateTextFormat(day, refused);
            greyed.append(day);
        }
    }
    calendar->setProperty(kGreyedDays, greyed);
}

void watchRefusedDays(QCalendarWidget *calendar)
{
    // A month grid that paints its own cells needs none of it.
    if (calendar->property(kWheelScrollsPage).toBool())
        return;
    if (!calendar->property(kGreysRefusedDays).toBool()) {
        calendar->setProperty(kGreysRefusedDays, true);
        QObject::connect(calendar, &QCalendarWidget::currentPageChanged, calendar,
                         [calendar] { greyRefusedDays(calendar); });
    }
    greyRefusedDays(calendar);
}

// The theme draws a switch's knob on the side that reads as "on" right to
// left; a left-to-right switch is marked so its knob sides swap.
void markSwitchDirection(QCheckBox *box, bool repolish)
{
    if (box->property("toggleStyle").toString() != u"switch"_s)
        return;
    const bool leftToRight = box->layoutDirection() == Qt::LeftToRight;
    if (box->property("leftToRight").toBool() == leftToRight)
        return;
    box->setProperty("leftToRight", leftToRight);
    if (repolish) {
        box->style()->unpolish(box);
        box->style()->polish(box);
        box->update();
    }
}

// Qt keeps pop-ups within the screen; this keeps them within the window
// that opened them, which on a desktop may be far narrower.
void keepPopupInWindow(QWidget *popup)
{
    QWidget *anchor = popup->parentWidget();
    if (!anchor)
        return;
    const QRect window = anchor->window()->frameGeometry();
    const QRect asShown = popup->frameGeometry();
    QRect shown = asShown;
    // A drop-down's list narrows to the window (its entries end in an
    // ellipsis); a wider menu keeps its width from the window's left edge.
    if (shown.width() > window.width() && qobject_cast<QComboBox *>(anchor))
        shown.setWidth(window.width());
    if (shown.width() >= window.width() || shown.left() < window.left())
        shown.moveLeft(window.left());
    else if (shown.right() > window.right())
        shown.moveRight(window.right());
    if (shown.size() != asShown.size())
        popup->resize(popup->size() - asShown.size() + shown.size());
    if (shown.topLeft() != asShown.topLeft())
        popup->move(shown.topLeft());
}

void polish(QWidget *widget)
{
    if (isValueControl(widget))
        keepWheelFromFocusing(widget);
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        keepToWidgetDirection(label, false);
    } else if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        showStartWhenFilled(line);
    } else if (auto *box = qobject_cast<QCheckBox *>(widget)) {
        markSwitchDirection(box, false);
    } else {
        writeInOwnDirection(widget);
    }
    if (auto *calendar = qobject_cast<QCalendarWidget *>(widget))
        watchRefusedDays(calendar);
}

} // namespace

void ControlPolicy::install(QApplication *app)
{
    if (!app || g_policy)
        return;
    g_policy = new ControlPolicy(app);
    app->installEventFilter(g_policy);
}

bool ControlPolicy::isInstalled()
{
    return !g_policy.isNull();
}

void ControlPolicy::setWheelScrollsPage(QWidget *control)
{
    if (control)
        control->setProperty(kWheelScrollsPage, true);
}

bool ControlPolicy::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        if (watched->isWidgetType())
            return redirectWheel(static_cast<QWidget *>(watched), static_cast<QWheelEvent *>(event));
        return false;
    case QEvent::Polish:
        if (watched->isWidgetType())
            polish(static_cast<QWidget *>(watched));
        return false;
    case QEvent::LayoutDirectionChange:
        if (auto *label = qobject_cast<QLabel *>(watched))
            keepToWidgetDirection(label, true);
        else if (auto *box = qobject_cast<QCheckBox *>(watched))
            markSwitchDirection(box, true);
        else
            writeInOwnDirection(watched);
        return false;
    case QEvent::FocusIn:
        // A field made read-only at first and opened for writing later.
        writeInOwnDirection(watched);
        return false;
    case QEvent::Paint:
        // An alignment set after the label was first shown.
        if (auto *label = qobject_cast<QLabel *>(watched))
            keepToWidgetDirection(label, false);
        return false;
    case QEvent::Show:
        if (watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && widget->windowType() == Qt::Popup)
                keepPopupInWindow(widget);
            else if (auto *calendar = qobject_cast<QCalendarWidget *>(widget))
                watchRefusedDays(calendar);
        }
        return false;
    default:
        return false;
    }
}

} // namespace nuvela

#include "moc_control_policy.cpp"
