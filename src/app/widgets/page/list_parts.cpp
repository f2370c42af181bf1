/*
 * Builds the pieces of a list screen and decides which of its pages is on view. The builders
 * return widgets with their names and styles set and pass inner columns, labels or chips back
 * through pointers, so the caller fills and connects them. The load helpers work on a stacked
 * widget whose page order is fixed by index. The two queueing helpers keep their state in a flag
 * owned by the caller and defer the work with a zero timer.
 */
#include "widgets/page/list_parts.h"

#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/shell/floating_button_area.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMargins>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::list_parts {

QWidget *spinnerPage(QWidget *parent, const QString &label)
{
    auto *page = new QWidget(parent);
    auto *box = new QVBoxLayout(page);
    auto *ring = new ProgressRing(36, 3, page);
    ring->setColor(QColor::fromRgba(AppTheme::kMain));
    box->addWidget(ScreenA11y::loading(ring, label), 0, Qt::AlignCenter);
    return page;
}

QWidget *emptyPage(QWidget *parent, const QString &objectName, const QString &icon,
                   const QList<std::pair<QString, QString>> &lines, const QString &lineName)
{
    auto *page = new QWidget(parent);
    page->setObjectName(objectName);
    auto *box = new QVBoxLayout(page);
    box->addStretch();
    auto *picture = new QLabel(page);
    picture->setPixmap(appIcon(icon, QColor(AppTheme::kPlaceholderText)).pixmap(72, 72));
    picture->setAlignment(Qt::AlignCenter);
    box->addWidget(picture);
    for (const auto &[text, style] : lines) {
        auto *label = new QLabel(text, page);
        // The lines share one name, so a lookup by it finds them all, in no way told apart.
        if (!lineName.isEmpty())
            label->setObjectName(lineName);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        AppTheme::setStyle(label, style);
        box->addWidget(label);
    }
    box->addStretch();
    return page;
}

QWidget *emptyNote(QWidget *parent, const QString &icon, int iconSize, int top, const QString &text,
                   const QString &style, QLabel **line)
{
    auto *note = new QWidget(parent);
    auto *box = new QVBoxLayout(note);
    box->setContentsMargins(0, top, 0, 0);
    auto *picture = new QLabel(note);
    picture->setPixmap(appIcon(icon, QColor::fromRgba(AppTheme::kMuted)).pixmap(iconSize, iconSize));
    box->addWidget(picture, 0, Qt::AlignHCenter);
    QLabel *label = layouts::wrappedLabel(text, style, note);
    label->setAlignment(Qt::AlignCenter);
    box->addWidget(label);
    if (line)
        *line = label;
    return note;
}

// `rows` must not be null. No stretch is added, so the caller decides what becomes of spare height
// when there are few rows.
QScrollArea *rowsScroll(QWidget *parent, const QString &objectName, const QMargins &margins, int spacing,
                        QVBoxLayout **rows)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    *rows = new QVBoxLayout(page);
    (*rows)->setContentsMargins(margins);
    (*rows)->setSpacing(spacing);
    // The scroll area takes ownership of the page here. The layout has to be on the page before
    // this call, or Qt would not show the contents.
    scroll->setWidget(page);
    return scroll;
}

QScrollArea *centredRowsScroll(QWidget *parent, const QString &objectName, int spacing, QVBoxLayout **rows)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    auto *outer = new QHBoxLayout(page);
    // The end of the rows scrolls clear of the window's floating buttons.
    outer->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l,
                              FloatingButtonArea::kListRoom);
    auto *inner = new QWidget(page);
    // The layout centres a widget that has reached its maximum width: with 1000 pixels to share,
    // the column gets 760 and 120 stay free on each side.
    inner->setMaximumWidth(760);
    *rows = new QVBoxLayout(inner);
    (*rows)->setContentsMargins(0, 0, 0, 0);
    (*rows)->setSpacing(spacing);
    outer->addWidget(inner);
    scroll->setWidget(page);
    return scroll;
}

// Chips are appended to `made`, which must not be null and is not cleared first. No button group
// ties them together: a click toggles only the chip itself before `chosen` runs, so unchecking the
// others is up to the caller.
QScrollArea *filterChipRow(QWidget *parent, const QList<QPair<QString, QString>> &chips, const QString &chipName,
                           const QString &style, const std::function<void(const QString &)> &chosen,
                           QList<QPushButton *> *made)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(52);
    auto *strip = new QWidget(scroll);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(AppTheme::Space::l, 6, AppTheme::Space::l, 6);
    row->setSpacing(AppTheme::Space::s);
    for (const auto &[value, label] : chips) {
        auto *chip = new QPushButton(label, strip);
        chip->setObjectName(chipName);
        chip->setProperty("filterValue", value);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(chip, style);
        // A copy held by value, since `value` refers into `chips`, which may be gone when the
        // click comes.
        const QString chipValue = value;
        // With `parent` as the context, the connection ends when it is destroyed, so `chosen` may
        // use it.
        QObject::connect(chip, &QPushButton::clicked, parent, [chosen, chipValue] { chosen(chipValue); });
        row->addWidget(chip);
        made->append(chip);
    }
    row->addStretch();
    scroll->setWidget(strip);
    return scroll;
}

QToolButton *addBarAction(NuvelaAppBar *bar, const QString &objectName, const QString &label)
{
    auto *action = new QToolButton(bar);
    action->setObjectName(objectName);
    action->setIcon(appIcon(u"add_circle"_s, QColor::fromRgba(AppTheme::kText)));
    action->setIconSize(QSize(22, 22));
    action->setToolTip(label);
    action->setAccessibleName(label);
    action->setAutoRaise(true);
    bar->addAction(action);
    return action;
}

// The button sits in no layout, so it stays at the screen's corner of origin until placeAtEnd
// moves it. Made on a screen already visible, it also needs show().
QToolButton *addFab(QWidget *screen, const QString &objectName, const QString &label, const QString &style)
{
    auto *fab = new QToolButton(screen);
    fab->setObjectName(objectName);
    fab->setText(u"+"_s);
    fab->setToolTip(label);
    fab->setAccessibleName(label);
    fab->setFixedSize(56, 56);
    fab->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(fab, style);
    return fab;
}

// Works from the current sizes, so it has to be called again whenever the screen is resized or the
// button changes size. Left to right, a 56-wide button on a 400-wide screen gets x = 344 minus the
// margin; right to left, x is the margin itself.
void placeAtEnd(QWidget *fab, QWidget *screen)
{
    const int margin = AppTheme::Space::l;
    const int x = screen->layoutDirection() == Qt::RightToLeft ? margin : screen->width() - margin - fab->width();
    fab->move(x, screen->height() - margin - fab->height());
    fab->raise();
    // The window's floating buttons stand above it.
    FloatingButtonArea::instance().keepAbove(screen, fab);
}

// Three calls in one turn give one run, that of the first call; the later functions are dropped.
// The flag is captured by reference, so it must still exist when the timer fires. If `context` is
// destroyed first, nothing runs and the flag stays true.
void queueOnce(QObject *context, bool &queued, std::function<void()> run)
{
    if (queued)
        return;
    queued = true;
    QTimer::singleShot(0, context, [&queued, run = std::move(run)] {
        // Cleared before the call, so that `run` can queue another round; cleared afterwards, a
        // request made inside `run` would be lost.
        queued = false;
        run();
    });
}

void runOnceSoon(QObject *context, bool &done, std::function<void()> run)
{
    if (done)
        return;
    // Set when the run is asked for, not when it has happened, and not reset here. The timer does
    // not touch the flag, unlike in queueOnce.
    done = true;
    QTimer::singleShot(0, context, std::move(run));
}

// The order of the checks is the priority: a reload that still carries an old error shows the
// spinner, and an error hides the empty page. An error holding an empty text still counts as one.
// On false the stack is left as it was, so the caller must switch to its list page.
bool showLoadState(QStackedWidget *views, bool loading, const std::optional<QString> &error, QLabel *errorText,
                   bool empty)
{
    if (loading) {
        views->setCurrentIndex(0);
        return true;
    }
    if (error) {
        errorText->setText(*error);
        views->setCurrentIndex(1);
        return true;
    }
    if (empty) {
        views->setCurrentIndex(2);
        return true;
    }
    return false;
}

bool showLoadOrError(QStackedWidget *views, bool loading, const std::optional<QString> &error, QLabel *errorText)
{
    // Passing false for `empty` keeps index 2 from being chosen as the empty page, since here it
    // is the content. The caller still switches to it on false.
    return showLoadState(views, loading, error, errorText, false);
}

QString shownState(const QStackedWidget *states, const QWidget *loading, const QWidget *empty)
{
    if (states->currentWidget() == loading)
        return u"loading"_s;
    if (states->currentWidget() == empty)
        return u"empty"_s;
    // Any other page reads as "list", an error page included.
    return u"list"_s;
}

QString pillStyle(const QColor &color)
{
    QColor tint = color;
    tint.setAlphaF(0.12f);
    return u"color: %1; background: %2; border: none; border-radius: 10px; padding: 3px 10px;"_s.arg(
        color.name(), tint.name(QColor::HexArgb));
}

QLabel *statusBadge(const QString &text, const QColor &color, const QString &objectName, QWidget *parent)
{
    auto *badge = new QLabel(text, parent);
    badge->setObjectName(objectName);
    badge->setProperty("badgeColor", color);
    AppTheme::setStyle(badge, pillStyle(color));
    return badge;
}

} // namespace nuvela::list_parts
