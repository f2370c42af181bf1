#include "widgets/base/scroll_place_keeper.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <QList>
#include <QVariant>

#include <algorithm>
#include <utility>

namespace nuvela {

namespace {

// The scroll bars held while the focus moves on, each kept at its value.
QList<QMetaObject::Connection> &holds()
{
    static QList<QMetaObject::Connection> list;
    return list;
}

void holdBar(QScrollBar *bar)
{
    const int kept = bar->value();
    holds().append(QObject::connect(bar, &QScrollBar::valueChanged, bar, [bar, kept] {
        if (bar->value() != kept)
            bar->setValue(kept);
    }));
}

void releaseAll()
{
    for (const QMetaObject::Connection &held : std::exchange(holds(), {}))
        QObject::disconnect(held);
}

void installKeeper()
{
    ScrollPlaceKeeper::install(QCoreApplication::instance());
}
Q_COREAPP_STARTUP_FUNCTION(installKeeper)

} // namespace

void ScrollPlaceKeeper::install(QCoreApplication *app)
{
    static const QString name = QStringLiteral("NuvelaScrollPlaceKeeper");
    if (!app || app->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *keeper = new ScrollPlaceKeeper(app);
    keeper->setObjectName(name);
    app->installEventFilter(keeper);
}

bool ScrollPlaceKeeper::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusAboutToChange:
        // Sent to the widget that loses the focus, before the focus moves.
        if (watched->isWidgetType()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            const auto *leaving = static_cast<const QWidget *>(watched);
            // Tab and Shift+Tab from a widget still shown and on are the
            // person's own move; from a hidden or turned-off one it is Qt's.
            if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                && (!leaving->isVisible() || !leaving->isEnabled()))
                holdAround(leaving);
        }
        break;
    case QEvent::HideToParent:
    case QEvent::EnabledChange:
        // Sent once the hide or the turning off is done, and with it the move
        // of the focus: what scrolls after that (the page's own choice)
        // scrolls.
        releaseAll();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ScrollPlaceKeeper::keepHeightWhileRebuilt(QWidget *column)
{
    static const char kHeld[] = "nuvelaHeightBeforeRebuild";
    if (!column || !column->isVisible() || column->property(kHeld).isValid())
        return;
    bool scrolled = false;
    for (QWidget *up = column->parentWidget(); up && !scrolled; up = up->parentWidget())
        scrolled = qobject_cast<QScrollArea *>(up) != nullptr;
    if (!scrolled)
        return;
    const int before = column->minimumHeight();
    column->setProperty(kHeld, before);
    column->setMinimumHeight(std::max(before, column->height()));
    // Two passes of the posted events: the new rows' showing is posted
    // after this call, by the rebuild that follows it.
    const QPointer<QWidget> held(column);
    QMetaObject::invokeMethod(
        column,
        [held] {
            QMetaObject::invokeMethod(
                held,
                [held] {
                    held->setMinimumHeight(held->property(kHeld).toInt());
                    held->setProperty(kHeld, QVariant());
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void ScrollPlaceKeeper::holdAround(const QWidget *leaving)
{
    for (QWidget *up = leaving->parentWidget(); up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(up)) {
            holdBar(area->verticalScrollBar());
            holdBar(area->horizontalScrollBar());
        }
        if (up->isWindow())
            break;
    }
    // At the latest when the events of this turn have been handled.
    QTimer::singleShot(0, QCoreApplication::instance(), &releaseAll);
}

} // namespace nuvela
