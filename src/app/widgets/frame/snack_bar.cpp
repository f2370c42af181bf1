/*
 * Shows short messages over the bottom of a host widget, one at a time. SnackBar draws one
 * message, either as plain wrapped text or as a title and body that are cut again at each resize.
 * SnackBarMessenger queues every request; showNext() takes the oldest, places it and starts the
 * timer, whose timeout closes the bar and brings on the next. A null m_current means that no bar
 * is up, and only then does a new request start showNext() itself.
 */
#include "widgets/frame/snack_bar.h"

#include "theme/theme.h"
#include "utils/clock.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextLayout>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {
constexpr int kSnackMargin = 16;
constexpr int kSnackMaxWidth = 640;
} // namespace

QColor SnackBar::colorFor(SnackKind kind)
{
    switch (kind) {
    case SnackKind::success:
        return QColor(AppTheme::kSuccessDark);
    case SnackKind::failure:
        return QColor(AppTheme::kEmergencyTab);
    case SnackKind::warning:
        return QColor::fromRgba(AppTheme::kStatusAmber);
    case SnackKind::declined:
        return QColor::fromRgba(AppTheme::kDeclinedOrange);
    case SnackKind::destructive:
        return QColor::fromRgba(AppTheme::kDestructive);
    case SnackKind::paleSuccess:
        return QColor(AppTheme::kSuccess);
    case SnackKind::paleFailure:
        return QColor(AppTheme::kError);
    case SnackKind::accent:
        return QColor::fromRgba(AppTheme::kMain);
    // Leaves the switch for the default colour below. Having no default label lets the compiler
    // warn when a new kind is not handled.
    case SnackKind::info:
        break;
    }
    return QColor(AppTheme::kSnackBar);
}

// m_title stays null in this form, which is how text() and elideNotification() tell the two forms
// apart.
SnackBar::SnackBar(const QString &text, SnackKind kind, QWidget *parent)
    : QFrame(parent),
      m_label(new QLabel(text, this)),
      m_kind(kind)
{
    setObjectName(u"snackBar"_s);
    setAttribute(Qt::WA_StyledBackground, true);
    // The pale backgrounds take the theme's text colour; the others carry white text.
    const bool pale = kind == SnackKind::paleSuccess || kind == SnackKind::paleFailure;
    AppTheme::setStyle(
        this,
        u"QFrame#snackBar { background: %1; border-radius: 6px; }"
        " QLabel { color: %2; font-size: @fs(14); }"_s.arg(colorFor(kind).name(), pale ? u"@text"_s : u"white"_s));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // Markup in a message is shown literally; QLabel would otherwise detect and render rich text.
    m_label->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(m_label);
    setAccessibleName(text);
}

SnackBar::SnackBar(const QString &title, const QString &body, QWidget *parent)
    : QFrame(parent),
      m_label(new QLabel(this)),
      m_title(new QLabel(this)),
      m_fullTitle(title),
      m_fullBody(body)
{
    setObjectName(u"snackBar"_s);
    setAttribute(Qt::WA_StyledBackground, true);
    AppTheme::setStyle(this,
                       u"QFrame#snackBar { background: %1; border-radius: 6px; }"
                       " QLabel { color: white; font-size: @fs(14); }"
                       " QLabel#snackTitle { font-weight: bold; }"_s.arg(colorFor(SnackKind::info).name()));
    m_title->setObjectName(u"snackTitle"_s);
    for (QLabel *label : {m_title, m_label}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(2);
    column->addWidget(m_title);
    column->addWidget(m_label);
    // A hidden label takes no room in the column, so a bar without a body is one line high.
    m_label->setVisible(!body.isEmpty());
    // Uses the full strings, so a screen reader gets the text that the labels cut short.
    setAccessibleName(text());
    elideNotification();
}

QString SnackBar::text() const
{
    if (!m_title)
        return m_label->text();
    // The labels may hold shortened text, so the answer comes from the stored originals.
    return m_fullBody.isEmpty() ? m_fullTitle : m_fullTitle + u'\n' + m_fullBody;
}

void SnackBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    elideNotification();
}

// One line of title and two of body, whatever the bar's width.
void SnackBar::elideNotification()
{
    if (!m_title)
        return;
    // 32 is the left and right margin of 16 each. A contents width of 640 leaves 608; one of 60
    // would leave 28, so the floor of 40 applies.
    const int width = qMax(40, contentsRect().width() - 32);
    m_title->setText(m_title->fontMetrics().elidedText(m_fullTitle, Qt::ElideRight, width));
    if (m_fullBody.isEmpty())
        return;
    // Line breaks in the body become spaces, so that width alone decides where it splits.
    const QString body = m_fullBody.simplified();
    // Lays out a single line to learn where word wrap would break. If "Hello big" fits out of
    // "Hello big world", "world" is left for the second line, the only one that can get an
    // ellipsis.
    QTextLayout layout(body, m_label->font());
    layout.beginLayout();
    QTextLine first = layout.createLine();
    // Without a valid line the whole body counts as the first line.
    qsizetype firstEnd = body.size();
    if (first.isValid()) {
        first.setLineWidth(width);
        firstEnd = first.textStart() + first.textLength();
    }
    layout.endLayout();
    const QString rest = body.mid(firstEnd).trimmed();
    const QString firstLine = body.left(firstEnd).trimmed();
    m_label->setText(rest.isEmpty()
                         ? firstLine
                         : firstLine + u'\n' + m_label->fontMetrics().elidedText(rest, Qt::ElideRight, width));
}

SnackBarMessenger::SnackBarMessenger(QWidget *host)
    : QObject(host),
      m_host(host),
      m_timer(Clock::instance().createTimer(this))
{
    connect(m_timer, &ClockTimer::timeout, this, &SnackBarMessenger::removeCurrentSnackBar);
    // Resizes of the host reach eventFilter(), which keeps the bar in place.
    host->installEventFilter(this);
}

void SnackBarMessenger::showSnackBar(const QString &text, SnackKind kind, std::chrono::milliseconds duration)
{
    Pending pending;
    pending.text = text;
    pending.kind = kind;
    pending.duration = duration;
    m_queue.append(pending);
    if (!m_current)
        showNext();
}

void SnackBarMessenger::showNotificationBar(const QString &title, const QString &body,
                                            std::chrono::milliseconds duration)
{
    Pending pending;
    // The same form as SnackBar::text() gives for this bar, so snackBarShown and the bar agree.
    pending.text = body.isEmpty() ? title : title + u'\n' + body;
    pending.kind = SnackKind::info;
    pending.duration = duration;
    pending.notification = true;
    pending.title = title;
    pending.body = body;
    m_queue.append(pending);
    if (!m_current)
        showNext();
}

void SnackBarMessenger::removeCurrentSnackBar()
{
    if (!m_current)
        return;
    closeCurrent();
    showNext();
}

void SnackBarMessenger::clearSnackBars()
{
    // Emptied first, and showNext() is not called, so no queued bar follows.
    m_queue.clear();
    if (m_current)
        closeCurrent();
}

void SnackBarMessenger::closeCurrent()
{
    m_timer->stop();
    SnackBar *bar = m_current;
    // Cleared before the signal, so a listener already finds no current bar. The widget is hidden
    // at once, but deleted only when control returns to the event loop.
    m_current = nullptr;
    bar->hide();
    bar->deleteLater();
    Q_EMIT snackBarClosed();
}

void SnackBarMessenger::showNext()
{
    if (m_queue.isEmpty() || !m_host)
        return;
    const Pending next = m_queue.takeFirst();
    m_current =
        next.notification ? new SnackBar(next.title, next.body, m_host) : new SnackBar(next.text, next.kind, m_host);
    // Placed before it is shown, so it does not appear at a default position; raise() then puts it
    // above the host's other children.
    place();
    m_current->show();
    m_current->raise();
    m_timer->start(next.duration, false);
    Q_EMIT snackBarShown(next.text);
}

void SnackBarMessenger::place()
{
    if (!m_current || !m_host)
        return;
    // A host 1000 wide gives min(968, 640) = 640 and x = 180; one 400 wide gives 368 and x = 16.
    const int width = qMin(m_host->width() - 2 * kSnackMargin, kSnackMaxWidth);
    // The wrapped text form has a height that depends on the width. The title and body form does
    // not wrap, gets -1 here and falls back to its size hint.
    const int height =
        m_current->heightForWidth(width) > 0 ? m_current->heightForWidth(width) : m_current->sizeHint().height();
    m_current->setGeometry((m_host->width() - width) / 2, m_host->height() - height - kSnackMargin, width, height);
}

bool SnackBarMessenger::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

} // namespace nuvela

#include "moc_snack_bar.cpp"
