/*
 * Fetches the system-wide counters with the session's token and draws them as cards in one
 * scrolling column. load() and rebuild() work as a pair: load() changes m_loading, m_error and
 * m_reply, and rebuild() throws the column's content away and draws it again from those three. The
 * first load is queued by the constructor, later ones come from the retry and refresh buttons.
 * Overlapping loads are told apart by m_serial, so an answer overtaken by a newer load is dropped.
 */
#include "screens/admin/system_stats_tab.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/progress_ring.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The card's style is bound to its object name, so its border and background do not spread to the
// labels inside it. Rows appear in the order given, and an empty list leaves just the heading.
QWidget *statsCard(const QString &title, const QList<QPair<QString, QString>> &rows, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(u"SystemStatsCard"_s);
    AppTheme::setStyle(card,
                       u"#SystemStatsCard { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    auto *heading = new QLabel(title, card);
    AppTheme::setStyle(heading, u"color: @heading; font-size: @fs(16); font-weight: bold; border: none;"_s);
    column->addWidget(heading);
    for (const auto &[label, value] : rows) {
        auto *line = new QHBoxLayout;
        auto *name = new QLabel(label, card);
        name->setObjectName(u"SystemStatsLabel"_s);
        AppTheme::setStyle(name, u"color: @text; font-size: @fs(14); border: none;"_s);
        auto *number = new QLabel(value, card);
        number->setObjectName(u"SystemStatsValue"_s);
        AppTheme::setStyle(number, u"color: @mainDeep; font-size: @fs(14); font-weight: bold; border: none;"_s);
        // The stretch goes to the label, which pushes the value to the far edge, so the numbers of
        // a card line up.
        line->addWidget(name, 1);
        line->addWidget(number);
        column->addLayout(line);
    }
    return card;
}

} // namespace

namespace system_stats {

// A missing group arrives as an undefined value, which is not an object, so callers can ask for a
// counter without checking the reply first. For example 12.9 gives 12 and " 42 " gives 42, while
// the text "3.5" is not a whole number and gives 0.
qint64 intOf(const QJsonValue &group, const QString &key)
{
    if (!group.isObject())
        return 0;
    const QJsonValue value = group.toObject().value(key);
    if (value.isDouble())
        return qint64(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        return ok ? number : 0;
    }
    return 0;
}

// Returns an empty list when there is no usable `by_role`, so the caller can append the result
// unconditionally. For example {"owner": 2, "employee": 5} gives "  · employee" with "5", then "
// · owner" with "2". The values bypass intOf and keep their own text form.
QList<QPair<QString, QString>> roleRows(const QJsonValue &group)
{
    QList<QPair<QString, QString>> rows;
    if (!group.isObject() || !group.toObject().value(u"by_role"_s).isObject())
        return rows;
    const QJsonObject byRole = group.toObject().value(u"by_role"_s).toObject();
    QStringList roles = byRole.keys();
    std::sort(roles.begin(), roles.end());
    for (const QString &role : roles)
        rows.append({u"  · "_s + role, byRole.value(role).toVariant().toString()});
    return rows;
}

} // namespace system_stats

SystemStatsTab::SystemStatsTab(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(u"SystemStatsTab"_s);
    setDirection(this, Direction::rightToLeft);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    m_column->setSpacing(AppTheme::Space::m);
    scroll->setWidget(page);
    outer->addWidget(scroll);
    // m_column has to exist by now. With no load begun and no reply, this first pass adds nothing
    // but a stretch.
    rebuild();
    const QPointer<SystemStatsTab> self(this);
    // The zero timer starts the first load from the event loop, after the constructor has
    // returned, so the creator can place the tab in its window and connect to loadEnded first.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->load();
    });
}

// Prefers the provider given to the constructor while it is alive, then the scope found from this
// widget, then the current scope. The result may be null, which load() turns into an error.
AuthProvider *SystemStatsTab::auth() const
{
    if (m_auth)
        return m_auth;
    AppScope *scope = AppScope::of(this);
    if (!scope)
        scope = AppScope::current();
    return scope ? scope->auth() : nullptr;
}

QCoro::Task<> SystemStatsTab::load()
{
    const QPointer<SystemStatsTab> self(this);
    // If a second load starts while the first waits, the serials are 1 and 2. The first then finds
    // m_serial at 2 and leaves without changing state or emitting loadEnded.
    const quint64 serial = ++m_serial;
    m_loading = true;
    m_error.reset();
    rebuild();
    std::optional<QJsonObject> reply;
    std::optional<QString> failure;
    try {
        // Thrown inside the try, a missing sign-in takes the same path as a failed request and
        // ends up in m_error, with no request sent.
        AuthProvider *a = auth();
        if (!a || !a->token() || a->token()->isEmpty())
            throw AppException(u"אין הקשר התחברות"_s);
        // Held in the coroutine's frame, this shared pointer keeps the service alive while the
        // reply is awaited.
        const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
        ApiService &api = *client;
        reply = co_await api.adminGetSystemStats(*a->token());
    } catch (const std::exception &error) {
        // Written to a local, because the tab may have been destroyed during the wait and its
        // members must not be touched before the check below.
        failure = nuvela::friendlyErrorMessage(error);
    }
    // Only the latest load's answer is applied.
    if (!self || serial != m_serial)
        co_return;
    m_loading = false;
    // A failure leaves m_reply alone, so after a failed refresh the earlier figures stay on screen
    // and errorText() carries the message.
    if (failure)
        m_error = failure;
    else
        m_reply = reply;
    rebuild();
    Q_EMIT loadEnded();
}

// Picks one of four views in order: the ring, the error card, the blank start, the counters. The
// first two also require that no reply is held, so once figures have arrived they are never
// replaced by a ring or an error.
void SystemStatsTab::rebuild()
{
    page_parts::clearLayout(m_column);
    QWidget *page = m_column->parentWidget();
    if (m_loading && !m_reply) {
        auto *ring = new ProgressRing(32, 3, page);
        ring->setColor(QColor::fromRgba(AppTheme::kMain));
        m_column->addStretch(1);
        m_column->addWidget(ring, 0, Qt::AlignCenter);
        m_column->addStretch(1);
        return;
    }
    if (m_error && !m_reply) {
        auto *card = new QFrame(page);
        card->setObjectName(u"SystemStatsError"_s);
        AppTheme::setStyle(card, u"#SystemStatsError { background: #FFEBEE; border-radius: 12px; }"_s);
        auto *column = new QVBoxLayout(card);
        auto *title = new QLabel(u"שגיאה בטעינה"_s, card);
        title->setStyleSheet(u"color: #B71C1C; font-weight: bold;"_s);
        column->addWidget(title);
        column->addWidget(layouts::wrappedLabel(*m_error, u"color: #B71C1C;"_s, card));
        auto *retry = new QPushButton(appIcon(u"refresh"_s, Qt::white), u"נסה שוב"_s, card);
        retry->setObjectName(u"SystemStatsRetry"_s);
        AppTheme::setStyle(
            retry,
            u"QPushButton { background: @main; color: white; border: none; border-radius: 8px; padding: 8px 14px; }"_s);
        connect(retry, &QPushButton::clicked, this, [this] { load(); });
        column->addWidget(retry, 0, Qt::AlignLeading);
        m_column->addWidget(card);
        m_column->addStretch(1);
        return;
    }
    if (!m_reply) {
        m_column->addStretch(1);
        return;
    }
    const QJsonObject &r = *m_reply;
    auto *header = new QHBoxLayout;
    auto *updated = new QLabel(u"עודכן: "_s + r.value(u"generated_at"_s).toVariant().toString(), page);
    updated->setObjectName(u"SystemStatsUpdated"_s);
    AppTheme::setStyle(updated, u"color: @secondaryText; font-size: @fs(12);"_s);
    header->addWidget(updated, 1);
    auto *refresh = new QPushButton(appIcon(u"refresh"_s), u"רענן"_s, page);
    refresh->setObjectName(u"SystemStatsRefresh"_s);
    refresh->setFlat(true);
    // load() rebuilds once at its start and once at its end, which is what disables this button
    // during a refresh and enables it again.
    refresh->setEnabled(!m_loading);
    connect(refresh, &QPushButton::clicked, this, [this] { load(); });
    header->addWidget(refresh);
    m_column->addLayout(header);
    // With {"daycares": {"total": 12}} the total reads "12" and the absent settings counter reads
    // "0". The lambda refers to the held reply and must not outlive this call.
    const auto number = [&r](const QString &group, const QString &key) {
        return QString::number(system_stats::intOf(r.value(group), key));
    };
    m_column->addWidget(statsCard(u"מעונות"_s,
                                  {{u"סה\"כ פורסמו"_s, number(u"daycares"_s, u"total"_s)},
                                   {u"עם הגדרות Nuvela"_s, number(u"daycares"_s, u"with_nuvela_settings"_s)}},
                                  page));
    // The list type is spelled out because a bare braced list cannot be an operand of +. Seven
    // tokens with two roles give three rows: the total, then the roles.
    m_column->addWidget(
        statsCard(u"סשנים פעילים"_s,
                  QList<QPair<QString, QString>>{{u"סך טוקנים תקפים"_s, number(u"sessions"_s, u"active_tokens"_s)}}
                      + system_stats::roleRows(r.value(u"sessions"_s)),
                  page));
    m_column->addWidget(statsCard(u"מכשירי Push פעילים"_s,
                                  QList<QPair<QString, QString>>{{u"סה\"כ"_s, number(u"push_devices"_s, u"active"_s)}}
                                      + system_stats::roleRows(r.value(u"push_devices"_s)),
                                  page));
    m_column->addWidget(statsCard(u"נוכחות היום"_s, {{u"שורות"_s, number(u"attendance"_s, u"today_rows"_s)}}, page));
    m_column->addWidget(statsCard(u"הודעות"_s, {{u"יצאו היום"_s, number(u"messages"_s, u"outbox_today"_s)}}, page));
    m_column->addWidget(statsCard(u"בקשות עזרה"_s, {{u"ממתינות"_s, number(u"help_requests"_s, u"pending"_s)}}, page));
    m_column->addStretch(1);
}

} // namespace nuvela

#include "moc_system_stats_tab.cpp"
