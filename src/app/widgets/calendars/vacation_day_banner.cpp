/*
 * Builds a box of labels once, then fills or hides it from what the shared vacation cache holds
 * for one day. The constructor leaves the banner hidden and posts a first ensureLoaded(), which
 * waits for the cache and then calls redraw(). The setters store their value and call redraw()
 * too, so the choice of visibility, colour and texts is made in one place, from m_loading, m_date,
 * m_hintText and the cache.
 */
#include "widgets/calendars/vacation_day_banner.h"

#include "providers/auth_provider.h"
#include "services/calendars/vacation_calendar_cache.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/calendar_types.h"
#include "widgets/base/icons/layout_icons.h"

#include <QAccessible>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QString bannerRgba(QColor color, double alpha)
{
    return u"rgba(%1, %2, %3, %4)"_s.arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

QLabel *bannerLine(const QString &name, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    // Right-aligned on the screen: a plain AlignRight would be mirrored to
    // the left for these right-to-left texts.
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    // Titles and notes come from calendar data; as plain text, a tag or angle bracket in them is
    // shown as typed and not read as markup.
    label->setTextFormat(Qt::PlainText);
    AppTheme::setStyle(label, style);
    return label;
}

} // namespace

VacationDayBanner::VacationDayBanner(AuthProvider *auth, CalendarRole role, QDate date, std::optional<QString> hint,
                                     QMargins margin, QWidget *parent)
    : QFrame(parent),
      m_auth(auth),
      m_role(role),
      m_date(date),
      m_hintText(std::move(hint))
{
    setObjectName(u"VacationDayBanner"_s);
    setDirection(this, Direction::rightToLeft);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(margin);
    outer->setSpacing(0);
    m_box = new QFrame(this);
    m_box->setObjectName(u"VacationDayBox"_s);
    outer->addWidget(m_box);

    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(0);
    m_icon = new QLabel(m_box);
    m_icon->setObjectName(u"VacationDayIcon"_s);
    m_icon->setFixedSize(22, 22);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addSpacing(10);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_headline = bannerLine(u"VacationDayHeadline"_s, QString(), m_box);
    column->addWidget(m_headline);
    column->addSpacing(2);
    m_title = bannerLine(u"VacationDayTitle"_s, u"color: #212121; font-size: @fs(13);"_s, m_box);
    column->addWidget(m_title);
    m_kind = bannerLine(u"VacationDayKind"_s, u"color: #757575; font-size: @fs(11);"_s, m_box);
    column->addWidget(m_kind);
    m_note = bannerLine(u"VacationDayNote"_s, u"color: #757575; font-size: @fs(11); margin-top: 2px;"_s, m_box);
    column->addWidget(m_note);
    m_hint = bannerLine(u"VacationDayHint"_s,
                        u"color: #616161; font-size: @fs(11); font-style: italic; margin-top: 4px;"_s, m_box);
    column->addWidget(m_hint);
    row->addLayout(column, 1);
    row->addSpacing(6);
    m_trailing = new QLabel(m_box);
    m_trailing->setObjectName(u"VacationDayMark"_s);
    m_trailing->setFixedSize(18, 18);
    row->addWidget(m_trailing, 0, Qt::AlignTop);

    // m_loading is still true here, so this hides the empty box until a load ends.
    redraw();
    // Without a token ensureLoaded() emits loadEnded() before it returns. Waiting for the event
    // loop lets the creator connect to the signal first, and the context object drops the call if
    // the banner is destroyed before then.
    QTimer::singleShot(0, this, [this] { ensureLoaded(); });
}

void VacationDayBanner::setDate(const QDate &date)
{
    // Both parts are compared: 30 April to 1 May loads, 1 April to 30 April does not, and April
    // 2026 to April 2027 does.
    const bool otherMonth = date.year() != m_date.year() || date.month() != m_date.month();
    m_date = date;
    // Drawn before the load, so the texts of the old day do not stay up while the new month is
    // fetched.
    redraw();
    if (otherMonth)
        ensureLoaded();
}

void VacationDayBanner::setRole(CalendarRole role)
{
    // The role only matters to the next ensureLoaded(); the redraw looks the day up by date alone.
    m_role = role;
    redraw();
}

void VacationDayBanner::setHint(std::optional<QString> hint)
{
    m_hintText = std::move(hint);
    redraw();
}

QCoro::Task<> VacationDayBanner::ensureLoaded()
{
    // The banner can be destroyed while the coroutine is suspended, so no member may be touched
    // after the wait until this pointer is checked.
    const QPointer<VacationDayBanner> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token) {
        // Nothing to load with; whatever the cache holds is shown.
        m_loading = false;
        redraw();
        Q_EMIT loadEnded();
        co_return;
    }
    bool failed = false;
    try {
        co_await VacationCalendarCache::instance().ensureLoadedAround(m_date, m_role, *token);
    } catch (...) {
        // A list the cache could not read: the banner stays hidden.
        failed = true;
    }
    if (!self)
        co_return;
    // m_loading never returns to true. If the first load fails it stays true and redraw() hides
    // the banner; if a later one fails it is already false and the cached items are drawn.
    if (!failed)
        m_loading = false;
    // Uses the m_date of this moment, so a day set during the wait is the one drawn. The signal
    // follows, so its listeners see the finished state.
    redraw();
    Q_EMIT loadEnded();
}

void VacationDayBanner::redraw()
{
    const QList<CalendarEvent> items =
        m_loading ? QList<CalendarEvent>() : VacationCalendarCache::instance().eventsForDate(m_date);
    if (items.isEmpty()) {
        // Reset so that showsClosure() does not keep the answer of an earlier day while the banner
        // is hidden.
        m_closed = false;
        hide();
        return;
    }
    // One closing item among several is enough for red, while the title, kind and note still come
    // from the first item, which may be another one.
    m_closed = std::any_of(items.cbegin(), items.cend(), [](const CalendarEvent &item) { return item.isClosureDay(); });
    const QColor color = QColor::fromRgba(m_closed ? kClosedColor : kMarkedColor);
    const QString headline = m_closed ? u"המעון סגור ביום זה"_s : u"יום מסומן בלוח חופשות המעון"_s;
    const CalendarEvent &first = items.first();

    // The object name in the selector matters: QLabel is a QFrame too, so a bare QFrame rule would
    // also draw the border round each label.
    AppTheme::setStyle(m_box,
                       u"QFrame#VacationDayBox { background: %1; border: 1px solid %2; border-radius: 10px; }"_s.arg(
                           bannerRgba(color, 0.08), bannerRgba(color, 0.40)));
    m_icon->setPixmap(appIcon(first.typeIcon(), color).pixmap(22, 22));
    m_trailing->setPixmap(appIcon(QString::fromUtf16(calendar_icons::vacationCalendar), color).pixmap(18, 18));
    AppTheme::setStyle(m_headline, u"color: %1; font-size: @fs(13); font-weight: bold;"_s.arg(color.name()));
    m_headline->setText(headline);
    m_title->setText(first.title);
    const QString kind = first.typeLabel();
    m_kind->setText(kind);
    m_kind->setVisible(!kind.isEmpty());
    const QString note = first.description.value_or(QString()).trimmed();
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    const QString hint = m_hintText.value_or(QString());
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());

    QString spoken = headline + u". "_s + first.title;
    if (first.description && !first.description->isEmpty())
        spoken += u". "_s + *first.description;
    // Screen readers are told only when the text differs, so redrawing the same day is not
    // announced again. The new name is set before the event, because a reader may ask for it in
    // response.
    if (m_box->accessibleName() != spoken) {
        m_box->setAccessibleName(spoken);
        QAccessibleEvent event(m_box, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    show();
}

} // namespace nuvela

#include "moc_vacation_day_banner.cpp"
