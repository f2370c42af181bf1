/*
 * Fetches a snapshot of the day and turns it into JSON texts, which go to the tile store first
 * and, once the tiles have refreshed, to files on disk. sync and syncParent both pass through
 * runJob, which lets one run of each job go at a time, wakes joined callers by signal and keeps a
 * quiet window after a completed run. The work is suspended at its awaits, so before it publishes
 * it checks again that the service still exists and that clear() has not raised the shared
 * generation count.
 */
#include "services/shell/widget_sync_service.h"
#include "utils/log_categories.h"

#include "services/api/api_core.h"
#include "services/api_service.h"
#include "services/platform/home_tile_storage.h"
#include "services/schedule/daily_schedule_share.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/signal_wait.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <stdexcept>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

WidgetSyncService *g_widgetSyncReplacement = nullptr;

// The tiles want their fields in a fixed order, which QJsonObject (sorted
// by key) does not keep: the objects are written by hand.
QString tileCompact(const QJsonValue &value)
{
    // QJsonDocument takes only an object or an array at the top, so the value travels in an array
    // of one and the outer brackets are cut off: 5 becomes [5] and then 5.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

// Writes the fields in the order of the list, keys and values both through tileCompact so that
// quotes in either are escaped; one field count of 3 gives {"count":3}.
QString tileOrdered(const QList<QPair<QString, QJsonValue>> &fields)
{
    QStringList parts;
    for (const auto &[key, value] : fields)
        parts.append(tileCompact(key) + u':' + tileCompact(value));
    return u'{' + parts.join(u',') + u'}';
}

// A snapshot field of the wrong type fails the whole sync.
class TileSnapshotShapeError : public std::runtime_error {
public:
    explicit TileSnapshotShapeError(const QString &key) : std::runtime_error("unexpected type of " + key.toStdString())
    {
    }
};

// A missing or null field counts as 0, while a text such as "3" throws. Fractions are cut toward
// zero: 3.9 gives 3 and -3.9 gives -3.
qint64 tileCount(const QJsonObject &from, const QString &key)
{
    const QJsonValue value = from.value(key);
    if (value.isUndefined() || value.isNull())
        return 0;
    if (!value.isDouble())
        throw TileSnapshotShapeError(key);
    return static_cast<qint64>(std::trunc(value.toDouble()));
}

double tileReal(const QJsonObject &from, const QString &key)
{
    const QJsonValue value = from.value(key);
    if (value.isUndefined() || value.isNull())
        return 0;
    if (!value.isDouble())
        throw TileSnapshotShapeError(key);
    return value.toDouble();
}

QJsonArray tileTexts(const QJsonObject &from, const QString &key)
{
    const QJsonValue value = from.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw TileSnapshotShapeError(key);
    // Only the container's type is strict: elements that are not texts are dropped, so ["a", 1,
    // "b"] gives ["a", "b"].
    QJsonArray out;
    for (const QJsonValue &element : value.toArray())
        if (element.isString())
            out.append(element);
    return out;
}

// Any value as text ("" for none).
QString tileText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isUndefined() || value.isNull())
        return {};
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    return tileCompact(value);
}

// Prefers the snapshot's own stamp, of whatever type, and takes the clock only when that is
// missing or null.
QString tileUpdatedAt(const QJsonObject &snapshot)
{
    const QJsonValue value = snapshot.value(u"updated_at"_s);
    if (!value.isUndefined() && !value.isNull())
        return tileText(value);
    return Clock::instance().now().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
}

} // namespace

struct WidgetSyncService::OwnerValues {
    QString attendance, gate, reminders, quickActions, unread, birthdays, gallery, monthly, updatedAt;
};

const QStringList &WidgetSyncService::tileKeys()
{
    // Other methods take keys by position: 0 to 8 and 10 for the owner, 9, 4 and 10 for the
    // parent. A key put in between shifts them, and the at() calls must move with it.
    static const QStringList keys{
        u"nuvela_widget_attendance_now"_s, u"nuvela_widget_child_at_gate"_s,  u"nuvela_widget_reminders"_s,
        u"nuvela_widget_quick_actions"_s,  u"nuvela_widget_daily_schedule"_s, u"nuvela_widget_unread_messages"_s,
        u"nuvela_widget_birthday_today"_s, u"nuvela_widget_gallery_new"_s,    u"nuvela_widget_monthly_summary"_s,
        u"nuvela_widget_parent_status"_s,  u"nuvela_widget_updated_at"_s,     HomeTileStorage::kAuthTokenKey,
        u"nuvela_widget_daycare_id"_s,     u"nuvela_widget_api_base"_s,
    };
    return keys;
}

const QStringList &WidgetSyncService::tileKinds()
{
    // Position matters here too: the first five are refreshed after an owner sync, 5 and 4 after a
    // parent one.
    static const QStringList kinds{u"AttendanceNowWidget"_s, u"ChildAtGateWidget"_s,   u"RemindersWidget"_s,
                                   u"QuickActionsWidget"_s,  u"DailyScheduleWidget"_s, u"ParentStatusWidget"_s};
    return kinds;
}

WidgetSyncService::WidgetSyncService(QObject *parent) : QObject(parent) { }

WidgetSyncService::~WidgetSyncService() = default;

WidgetSyncService &WidgetSyncService::instance()
{
    if (g_widgetSyncReplacement)
        return *g_widgetSyncReplacement;
    static WidgetSyncService shared;
    return shared;
}

void WidgetSyncService::setInstance(WidgetSyncService *service)
{
    g_widgetSyncReplacement = service;
}

QString WidgetSyncService::filesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/widgets"_s;
}

int WidgetSyncService::minutesOf(const QString &text)
{
    // Anchored at the start only, so seconds after the minutes are ignored: "08:30:00" gives 8 *
    // 60 + 30 = 510.
    static const QRegularExpression kTime(u"^(\\d{1,2}):(\\d{2})"_s);
    const QRegularExpressionMatch match = kTime.match(text);
    if (!match.hasMatch())
        return 0;
    return match.captured(1).toInt() * 60 + match.captured(2).toInt();
}

QString WidgetSyncService::buildDailyScheduleJson(const QJsonArray &entries, int minutesNow)
{
    if (entries.isEmpty())
        return kEmptySchedule;
    QJsonValue current = QJsonValue::Null;
    QJsonValue next = QJsonValue::Null;
    QJsonArray upcoming;
    // The order of the entries is taken as given: with several under way the last one wins as
    // current, while next is the first one found that has yet to start, not the earliest.
    for (const QJsonValue &element : entries) {
        if (!element.isObject())
            continue;
        const QJsonObject entry = element.toObject();
        const int start = minutesOf(entry.value(u"start_time"_s).toString(u"00:00"_s));
        const int end = minutesOf(entry.value(u"end_time"_s).toString(u"00:00"_s));
        // The start counts and the end does not. At 10:30 (630), an entry from 09:30 to 10:30 (570
        // to 630) is over and one from 10:30 to 11:00 (630 to 660) is current.
        if (start <= minutesNow && end > minutesNow) {
            current = entry;
        } else if (start > minutesNow) {
            if (next.isNull())
                next = entry;
            // The next entry is also the first of the upcoming ones; those past the fifth are left
            // out.
            if (upcoming.size() < 5)
                upcoming.append(entry);
        }
    }
    return tileOrdered({{u"current"_s, current}, {u"next"_s, next}, {u"upcoming"_s, upcoming}});
}

// Sets the store's group once. A failure leaves the flag false, so the next operation tries again,
// and the caller goes on either way.
QCoro::Task<> WidgetSyncService::ensureInitialized()
{
    if (m_initialized)
        co_return;
    try {
        m_initialized = co_await HomeTileStorage::instance().setGroup(HomeTileStorage::groupId());
    } catch (...) {
        m_initialized = false;
    }
}

QCoro::Task<bool> WidgetSyncService::refreshAll(QStringList kinds)
{
    // QCoro tasks start when called, so the refreshes are all under way before the first is
    // awaited.
    std::vector<QCoro::Task<bool>> refreshes;
    for (const QString &kind : kinds)
        refreshes.push_back(HomeTileStorage::instance().refresh(kind));
    bool all = true;
    // The await stands left of && so that it runs even after one has failed; turned round, the
    // remaining refreshes would not be waited for.
    for (QCoro::Task<bool> &refresh : refreshes)
        all = (co_await std::move(refresh)) && all;
    co_return all;
}

void WidgetSyncService::writeDesktopFiles(const QList<QPair<QString, QString>> &files)
{
    const QString folder = filesFolder();
    if (!QDir().mkpath(folder))
        return;
    for (const auto &[name, text] : files) {
        const QString path = folder + u'/' + name;
        const QByteArray bytes = text.toUtf8();
        // A file that says the same already is left as it is.
        if (QFile kept(path); kept.open(QIODevice::ReadOnly) && kept.size() == bytes.size() && kept.readAll() == bytes)
            continue;
        // QSaveFile writes to a temporary file and puts it in place at commit(), so a reader finds
        // the old text or the new one, not half of it.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(bytes);
            file.commit();
        }
    }
}

QCoro::Task<QString> WidgetSyncService::scheduleDocument(QString token, quint64 asked)
{
    try {
        const QString today = Clock::instance().now().date().toString(u"yyyy-MM-dd"_s);
        const QJsonObject reply = co_await DailyScheduleShare::instance().fetch(std::make_shared<ApiService>(), token,
                                                                                today, std::nullopt, asked);
        // A reply without a true ok, like an exception, ends in the empty schedule below, so a
        // sync can still publish its other tiles.
        if (reply.value(u"ok"_s).toBool()) {
            const QTime now = Clock::instance().now().time();
            co_return buildDailyScheduleJson(reply.value(u"entries"_s).toArray(), now.hour() * 60 + now.minute());
        }
    } catch (...) {
    }
    co_return kEmptySchedule;
}

QCoro::Task<> WidgetSyncService::runJob(Job &job, bool parent, QString token)
{
    const QPointer<WidgetSyncService> self(this);
    auto ended = parent ? &WidgetSyncService::parentSyncEnded : &WidgetSyncService::syncEnded;
    // A joining caller starts no run of its own: its token goes unused, and the failure of the run
    // it waited for is not passed on to it.
    if (job.running) {
        co_await nextSignal(this, ended);
        co_return;
    }
    // lastEndMs is set only at the end of a completed run, so failed or abandoned runs cause no
    // pause. After an end at 100000 ms a call at 159999 returns at once and one at 160000 runs.
    if (job.lastEndMs && Clock::instance().nowMs() - *job.lastEndMs < kQuietWindowMs)
        co_return;
    job.running = true;
    // The exception is held back until the flag is cleared and the signal sent; thrown on
    // directly, it would leave the job marked running and joined callers waiting for an end that
    // never comes.
    std::exception_ptr failure;
    try {
        co_await (parent ? doSyncParent(std::move(token)) : doSync(std::move(token)));
    } catch (...) {
        failure = std::current_exception();
    }
    // `job` is a member of this service, so it must not be touched once the service is gone.
    if (!self)
        co_return;
    // Cleared before the signal, so that a caller woken by it can start a new run.
    job.running = false;
    Q_EMIT(this->*ended)();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> WidgetSyncService::sync(QString token)
{
    return runJob(m_owner, false, std::move(token));
}

QCoro::Task<> WidgetSyncService::syncParent(QString token)
{
    return runJob(m_parent, true, std::move(token));
}

WidgetSyncService::OwnerValues WidgetSyncService::ownerValuesOf(const QJsonObject &snapshot)
{
    OwnerValues v;
    v.attendance = tileOrdered({{u"children_present"_s, tileCount(snapshot, u"children_present"_s)},
                                {u"children_total"_s, tileCount(snapshot, u"children_total"_s)},
                                {u"staff_present"_s, tileCount(snapshot, u"staff_present"_s)},
                                {u"staff_total"_s, tileCount(snapshot, u"staff_total"_s)}});
    v.gate = tileOrdered({{u"count"_s, tileCount(snapshot, u"waiting_at_gate_count"_s)}});
    v.reminders = tileOrdered({{u"lines"_s, tileTexts(snapshot, u"today_reminders"_s)}});
    v.quickActions = tileOrdered({{u"enabled"_s, true}});
    v.unread = tileOrdered({{u"count"_s, tileCount(snapshot, u"unread_messages_count"_s)}});
    v.birthdays = tileOrdered({{u"names"_s, tileTexts(snapshot, u"birthdays_today"_s)}});
    v.gallery = tileOrdered({{u"count"_s, tileCount(snapshot, u"gallery_new_count"_s)}});
    // Unlike the counts, a summary that is missing or not an object is no error: it reads as an
    // empty object and gives zeros.
    const QJsonObject monthly = snapshot.value(u"monthly_summary"_s).toObject();
    v.monthly = tileOrdered({{u"attendance_pct"_s, tileCount(monthly, u"attendance_pct"_s)},
                             {u"monthly_revenue"_s, tileReal(monthly, u"monthly_revenue"_s)},
                             {u"children_count"_s, tileCount(monthly, u"children_count"_s)}});
    v.updatedAt = tileUpdatedAt(snapshot);
    return v;
}

// Key 9, the parent's status, and the three credential keys are left out, so an owner sync does
// not write them.
QList<QPair<QString, QString>> WidgetSyncService::ownerTiles(const OwnerValues &v, const QString &schedule)
{
    return {{tileKeys().at(0), v.attendance},   {tileKeys().at(1), v.gate},    {tileKeys().at(2), v.reminders},
            {tileKeys().at(3), v.quickActions}, {tileKeys().at(4), schedule},  {tileKeys().at(5), v.unread},
            {tileKeys().at(6), v.birthdays},    {tileKeys().at(7), v.gallery}, {tileKeys().at(8), v.monthly},
            {tileKeys().at(10), v.updatedAt}};
}

// Unread messages, birthdays, gallery and monthly summary go to the store alone. The "{}" for the
// parent's status replaces what a parent sync may have left on disk.
QList<QPair<QString, QString>> WidgetSyncService::ownerDesktopFiles(const OwnerValues &v, const QString &schedule)
{
    return {{u"attendance_now.json"_s, v.attendance}, {u"child_at_gate.json"_s, v.gate},
            {u"reminders.json"_s, v.reminders},       {u"quick_actions.json"_s, v.quickActions},
            {u"daily_schedule.json"_s, schedule},     {u"parent_status.json"_s, u"{}"_s},
            {u"panic_button.json"_s, u"{}"_s},        {u"updated_at.txt"_s, v.updatedAt}};
}

QCoro::Task<> WidgetSyncService::doSync(QString token)
{
    const QPointer<WidgetSyncService> self(this);
    // Taken before the first await, so that a clear() during any later suspension makes the
    // comparisons below fail.
    const quint64 generation = m_clearGeneration;
    // Today's schedule asked for from now on (by the home's card) serves the tiles too.
    const quint64 scheduleAsked = DailyScheduleShare::instance().asked();
    co_await ensureInitialized();
    QJsonObject snapshot;
    try {
        auto api = std::make_unique<ApiService>();
        snapshot = co_await api->getWidgetSnapshot(token);
    } catch (...) {
        // A failed fetch is logged and ends the run normally: the caller sees no error and no
        // quiet window begins.
        qCDebug(lcWidgetSync).noquote() << u"widget snapshot failed: "_s + errorText(std::current_exception());
        co_return;
    }
    if (!self)
        co_return;
    // This stands outside the try block, so a shape error reaches the caller through runJob,
    // before anything is stored.
    const OwnerValues v = ownerValuesOf(snapshot);
    const QString schedule = co_await scheduleDocument(token, scheduleAsked);
    if (!self || generation != m_clearGeneration)
        co_return;

    // Each step needs the one before: a failed save or refresh leaves the desktop files as they
    // were and sets no end time, so the next sync may run at once.
    const bool saved = co_await HomeTileStorage::instance().saveAll(ownerTiles(v, schedule));
    if (!self || !saved || generation != m_clearGeneration)
        co_return;
    const bool refreshed = co_await refreshAll(tileKinds().mid(0, 5));
    if (!self || !refreshed || generation != m_clearGeneration)
        co_return;
    writeDesktopFiles(ownerDesktopFiles(v, schedule));
    m_owner.lastEndMs = Clock::instance().nowMs();
}

QString WidgetSyncService::parentStatusOf(const QJsonObject &snapshot)
{
    const QJsonValue childrenValue = snapshot.value(u"children"_s);
    if (!childrenValue.isUndefined() && !childrenValue.isNull() && !childrenValue.isArray())
        throw TileSnapshotShapeError(u"children"_s);
    QJsonArray children;
    for (const QJsonValue &element : childrenValue.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject child = element.toObject();
        children.append(QJsonObject{{u"name"_s, tileText(child.value(u"name"_s))},
                                    {u"status"_s, tileText(child.value(u"status"_s))},
                                    {u"status_he"_s, tileText(child.value(u"status_he"_s))}});
    }
    // Null and zero differ here: no payment or no amount gives null, while an amount of 0 stays 0.
    // A payment without a description gives "" and not null.
    QJsonValue amount = QJsonValue::Null;
    QJsonValue description = QJsonValue::Null;
    if (snapshot.value(u"next_payment"_s).isObject()) {
        const QJsonObject payment = snapshot.value(u"next_payment"_s).toObject();
        const QJsonValue given = payment.value(u"amount"_s);
        if (!given.isUndefined() && !given.isNull()) {
            if (!given.isDouble())
                throw TileSnapshotShapeError(u"next_payment.amount"_s);
            amount = given.toDouble();
        }
        description = tileText(payment.value(u"description"_s));
    }
    QStringList childTexts;
    for (const QJsonValue &child : std::as_const(children)) {
        const QJsonObject c = child.toObject();
        childTexts.append(tileOrdered({{u"name"_s, c.value(u"name"_s)},
                                       {u"status"_s, c.value(u"status"_s)},
                                       {u"status_he"_s, c.value(u"status_he"_s)}}));
    }
    // The children are finished text, which tileOrdered would quote as a string, so they are
    // joined in by hand. mid(1) drops the second part's opening brace: {"children":[], followed by
    // "missing_items_open":2 and the rest, makes one object.
    return u"{\"children\":["_s + childTexts.join(u',') + u"],"_s
        + tileOrdered({{u"missing_items_open"_s, tileCount(snapshot, u"missing_items_open"_s)},
                       {u"unread_messages"_s, tileCount(snapshot, u"unread_messages"_s)},
                       {u"open_payments_count"_s, tileCount(snapshot, u"open_payments_count"_s)},
                       {u"next_payment_amount"_s, amount},
                       {u"next_payment_desc"_s, description}})
              .mid(1);
}

// The schedule and time keys are the owner's too, so the sync that saved last decides what they
// hold.
QList<QPair<QString, QString>> WidgetSyncService::parentTiles(const QString &status, const QString &schedule,
                                                              const QString &updatedAt)
{
    return {{tileKeys().at(9), status}, {tileKeys().at(4), schedule}, {tileKeys().at(10), updatedAt}};
}

QStringList WidgetSyncService::parentTileKinds()
{
    return {tileKinds().at(5), tileKinds().at(4)};
}

// Blanks the owner's files with "{}" instead of leaving them out, so that values from an earlier
// owner sync do not stay on the desktop.
QList<QPair<QString, QString>> WidgetSyncService::parentDesktopFiles(const QString &status, const QString &schedule,
                                                                     const QString &updatedAt)
{
    return {{u"attendance_now.json"_s, u"{}"_s},  {u"child_at_gate.json"_s, u"{}"_s},
            {u"reminders.json"_s, u"{}"_s},       {u"quick_actions.json"_s, u"{}"_s},
            {u"daily_schedule.json"_s, schedule}, {u"parent_status.json"_s, status},
            {u"panic_button.json"_s, u"{}"_s},    {u"updated_at.txt"_s, updatedAt}};
}

// An absent token or daycare becomes empty text, not a missing entry, so each call gives all three
// keys; a daycare of 0 gives "0" and none gives "".
QList<QPair<QString, QString>> WidgetSyncService::credentialTiles(const std::optional<QString> &token,
                                                                  std::optional<qint64> daycareId)
{
    return {{HomeTileStorage::kAuthTokenKey, token.value_or(QString())},
            {u"nuvela_widget_daycare_id"_s, daycareId ? QString::number(*daycareId) : QString()},
            {u"nuvela_widget_api_base"_s, ApiCore::baseUrl()}};
}

// Takes the same steps as doSync with the parent's snapshot, tiles and end time; clear() stops
// both through the same generation count.
QCoro::Task<> WidgetSyncService::doSyncParent(QString token)
{
    const QPointer<WidgetSyncService> self(this);
    const quint64 generation = m_clearGeneration;
    // Today's schedule asked for from now on (by the home's card) serves the tiles too.
    const quint64 scheduleAsked = DailyScheduleShare::instance().asked();
    co_await ensureInitialized();
    QJsonObject snapshot;
    try {
        auto api = std::make_unique<ApiService>();
        snapshot = co_await api->parentWidgetSnapshot(token);
    } catch (...) {
        qCDebug(lcWidgetSync).noquote() << u"parent widget snapshot failed: "_s + errorText(std::current_exception());
        co_return;
    }
    if (!self)
        co_return;
    const QString status = parentStatusOf(snapshot);
    const QString updatedAt = tileUpdatedAt(snapshot);
    const QString schedule = co_await scheduleDocument(token, scheduleAsked);
    if (!self || generation != m_clearGeneration)
        co_return;
    const bool saved = co_await HomeTileStorage::instance().saveAll(parentTiles(status, schedule, updatedAt));
    if (!self || !saved || generation != m_clearGeneration)
        co_return;
    const bool refreshed = co_await refreshAll(parentTileKinds());
    if (!self || !refreshed || generation != m_clearGeneration)
        co_return;
    writeDesktopFiles(parentDesktopFiles(status, schedule, updatedAt));
    m_parent.lastEndMs = Clock::instance().nowMs();
}

QCoro::Task<> WidgetSyncService::publishCredentials(std::optional<QString> token, std::optional<qint64> daycareId)
{
    try {
        co_await ensureInitialized();
        co_await HomeTileStorage::instance().saveAll(credentialTiles(token, daycareId));
    } catch (...) {
    }
}

QCoro::Task<> WidgetSyncService::clear()
{
    const QPointer<WidgetSyncService> self(this);
    // Raised before the first await: if it came later, a sync could resume in between, find the
    // count unchanged and store its values again.
    ++m_clearGeneration;
    try {
        co_await ensureInitialized();
        // The list is static, so its keys outlive each suspension in the loop; the credential keys
        // are in it and are emptied too.
        for (const QString &key : tileKeys()) {
            if (!co_await HomeTileStorage::instance().save(key, QString()))
                co_return;
        }
        if (!co_await refreshAll(tileKinds()))
            co_return;
    } catch (...) {
        co_return;
    }
    if (!self)
        co_return;
    QDir(filesFolder()).removeRecursively();
    // With the old time kept, an owner sync begun within 60 s of the last would return without
    // refilling the emptied tiles.
    m_owner.lastEndMs.reset();
}

} // namespace nuvela

#include "moc_widget_sync_service.cpp"
