#include "widgets/frame/snack_bar.h"

#include "theme/theme.h"
#include "utils/clock.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {
constexpr int kMargin = 16;
constexpr int kMaxWidth = 640;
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
    case SnackKind::info:
        break;
    }
    return QColor(AppTheme::kSnackBar);
}

SnackBar::SnackBar(const QString &text, SnackKind kind, QWidget *parent)
    : QFrame(parent),
      m_label(new QLabel(text, this)),
      m_kind(kind)
{
    setObjectName(u"snackBar"_s);
    setAttribute(Qt::WA_StyledBackground, true);
    const bool pale = kind == SnackKind::paleSuccess || kind == SnackKind::paleFailure;
    AppTheme::setStyle(
        this,
        u"QFrame#snackBar { background: %1; border-radius: 6px; }"
        " QLabel { color: %2; font-size: @fs(14); }"_s.arg(colorFor(kind).name(), pale ? u"@text"_s : u"white"_s));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_label->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(m_label);
    setAccessibleName(text);
}

QString SnackBar::text() const
{
    return m_label->text();
}

SnackBarMessenger::SnackBarMessenger(QWidget *host)
    : QObject(host),
      m_host(host),
      m_timer(Clock::instance().createTimer(this))
{
    connect(m_timer, &ClockTimer::timeout, this, &SnackBarMessenger::removeCurrentSnackBar);
    host->installEventFilter(this);
}

void SnackBarMessenger::showSnackBar(const QString &text, SnackKind kind, std::chrono::milliseconds duration)
{
    m_queue.append({text, kind, duration});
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
    m_queue.clear();
    if (m_current)
        closeCurrent();
}

void SnackBarMessenger::closeCurrent()
{
    m_timer->stop();
    SnackBar *bar = m_current;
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
    m_current = new SnackBar(next.text, next.kind, m_host);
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
    const int width = qMin(m_host->width() - 2 * kMargin, kMaxWidth);
    const int height =
        m_current->heightForWidth(width) > 0 ? m_current->heightForWidth(width) : m_current->sizeHint().height();
    m_current->setGeometry((m_host->width() - width) / 2, m_host->height() - height - kMargin, width, height);
}

bool SnackBarMessenger::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

} // namespace nuvela

#include "moc_snack_bar.cpp"
