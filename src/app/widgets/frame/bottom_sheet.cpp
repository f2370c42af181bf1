/*
 * Draws a sheet at the bottom of a dimmed widget and brings a tap outside the panel, Escape and a
 * caller's value together in finish(). open() pushes the sheet on the navigator, and its coroutine
 * resumes once the sheet is popped. With a saver set, a valid value first goes through save(),
 * which pops the sheet only after the saver answers true. The panel's geometry is worked out in
 * place(), on each resize and on refit().
 */
#include "widgets/frame/bottom_sheet.h"

#include "theme/theme.h"
#include "widgets/frame/navigator.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

BottomSheet::BottomSheet(double heightFraction, QWidget *parent) : QWidget(parent), m_heightFraction(heightFraction)
{
    // Mouse events the sheet leaves unhandled stop here instead of travelling up to its parent
    // widget.
    setAttribute(Qt::WA_NoMousePropagation);
    m_panel = new QFrame(this);
    m_panel->setObjectName(u"BottomSheetPanel"_s);
    AppTheme::setStyle(m_panel,
                       u"#BottomSheetPanel { background: white; border-top-left-radius: 20px;"
                       " border-top-right-radius: 20px; }"_s);
    auto *column = new QVBoxLayout(m_panel);
    m_column = column;
    column->setContentsMargins(20, 10, 20, 16);
    column->setSpacing(12);
    auto *handle = new QFrame(m_panel);
    handle->setObjectName(u"BottomSheetHandle"_s);
    handle->setFixedSize(40, 4);
    AppTheme::setStyle(handle, u"#BottomSheetHandle { background: @handle; border-radius: 2px; }"_s);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    m_content = new QVBoxLayout;
    m_content->setSpacing(10);
    column->addLayout(m_content);
    // This stretch has factor 0 and takes the spare height only while the content's factor is 0
    // too; setContentFills(true) gives the content 1, and so all of it.
    column->addStretch();
}

void BottomSheet::finish(QVariant result)
{
    // An invalid result means the sheet was dismissed, so it skips the saver even while a save is
    // running. A second value that arrives during a save is dropped.
    if (m_saver && result.isValid()) {
        if (!m_saving)
            save(std::move(result));
        return;
    }
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, std::move(result));
}

QCoro::Task<> BottomSheet::save(QVariant result)
{
    // The sheet can be destroyed during the co_await, so no member may be touched after it until
    // this pointer has been checked.
    const QPointer<BottomSheet> self(this);
    // Kept here: a tap outside may close the sheet while the save runs.
    const Saver saver = m_saver;
    // Disabling the panel takes the focus from the field inside it; it is remembered so that a
    // failed save returns the user to the same field.
    const QPointer<QWidget> focused =
        m_panel->isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr;
    m_saving = true;
    m_panel->setEnabled(false);
    const bool saved = co_await saver(result);
    if (!self)
        co_return;
    m_saving = false;
    m_panel->setEnabled(true);
    if (focused)
        focused->setFocus();
    if (!saved)
        co_return;
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, result);
}

QCoro::Task<QVariant> BottomSheet::open(QWidget *context, BottomSheet *sheet, QString routeName)
{
    return openPopup(context, sheet, std::move(routeName));
}

QCoro::Task<QVariant> openPopup(QWidget *context, QWidget *popup, QString routeName)
{
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator) {
        delete popup;
        co_return QVariant();
    }
    const QVariant answer = co_await navigator->push(popup, RouteSettings::popup(routeName));
    co_return answer;
}

void BottomSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
}

void BottomSheet::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_panel->geometry().contains(event->position().toPoint()))
        finish();
}

void BottomSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    finish();
}

void BottomSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void BottomSheet::setContentFills(bool fills)
{
    m_column->setStretchFactor(m_content, fills ? 1 : 0);
}

void BottomSheet::refit()
{
    // The layout is brought up to date at once, since place() reads the size hints that depend on
    // it.
    m_panel->layout()->activate();
    place();
}

void BottomSheet::place()
{
    // In a window 800 high the limit is 720. A fraction of 0.5 gives 400, but a panel whose
    // minimum is 450 gets 450, and one whose minimum is 900 raises the height only to 720.
    const int maxHeight = int(height() * 0.9);
    const int content = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(width()) : m_panel->sizeHint().height();
    int h = m_heightFraction > 0 ? int(height() * m_heightFraction) : std::min(maxHeight, content);
    h = std::max(h, std::min(maxHeight, m_panel->minimumSizeHint().height()));
    m_panel->setGeometry(0, height() - h, width(), h);
}

} // namespace nuvela

#include "moc_bottom_sheet.cpp"
