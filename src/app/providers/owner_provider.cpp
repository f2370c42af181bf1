/*
 * Holds what the owner's screens show and fills it from the backend, one load per kind of data.
 * The usual load passes through runLoad: beginLoad hands out a Ticket with the token and
 * generation, the reply is checked and stored, changed() is emitted, and endLoad reports a failure
 * and lowers the busy flag. setToken must come first, since without a token a load does nothing;
 * replacing the token or calling clearData raises m_generation, which shuts out replies for the
 * earlier session. loadAllData and preloadAllData share runAllLoads, and m_preloadGeneration and
 * m_preloadedMs tell them whether a preload is running or still fresh.
 */
#include "providers/owner_provider.h"
#include "utils/log_categories.h"

#include "models/reading/record_list.h"
#include "providers/holder_error.h"
#include "services/api_service.h"
#include "services/shell/widget_sync_service.h"
#include "utils/api_error_localizer.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/reply_members.h"
#include "utils/signal_wait.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QString kActiveEmployment = u"active"_s;
// Settings, and the first loads, read this long ago or less are not fetched
// again by loadAllData.
constexpr qint64 kFreshMs = 10'000;

} // namespace

const QString &OwnerProvider::declinedText()
{
    static const QString text = u"שגיאה"_s;
    return text;
}

// A missing member or one that is no array gives an empty list, but an element that is no object
// throws, so the load fails instead of storing a shortened list.
QList<QJsonObject> OwnerProvider::listMember(const QJsonObject &reply, const QString &key)
{
    const QJsonValue member = reply.value(key);
    if (!member.isArray())
        return {};
    const QJsonArray array = member.toArray();
    QList<QJsonObject> out;
    out.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            throw AppException(u"an element of '"_s + key + u"' is not an object"_s);
        out.append(element.toObject());
    }
    return out;
}

namespace {

template <typename Record>
QList<Record> recordsOfMember(const QJsonObject &reply, const QString &key)
{
    return recordsFromObjects<Record>(OwnerProvider::listMember(reply, key));
}

} // namespace

OwnerProvider::OwnerProvider(QObject *parent)
    : QObject(parent),
      m_api(std::make_unique<ApiService>()),
      m_employmentFilter(kActiveEmployment)
{
}

OwnerProvider::~OwnerProvider() = default;

// Accepts whole numbers and text holding one: 12 and " 12 " give 12, while 4.5, "4.5", "12a" and
// true give none, as does text too large for 64 bits.
std::optional<qint64> OwnerProvider::integerFromText(const QJsonValue &value)
{
    QString text;
    if (value.isString()) {
        text = value.toString().trimmed();
    } else if (value.isDouble()) {
        // Only a whole number writes as an integer. (Qt's JSON reader keeps
        // 4.0 as the integer 4, so that one counts as whole too.)
        if (value.toVariant().typeId() != QMetaType::LongLong)
            return std::nullopt;
        return value.toInteger();
    } else {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// ---- frame ----

void OwnerProvider::setToken(const QString &token)
{
    m_api->setAuthToken(token);
    // The same session again changes nothing the screens show.
    if (m_token == token)
        return;
    // The first token after a start or clearData needs no raise: without a token no load could
    // begin, and clearData has raised the counter itself.
    if (m_token)
        ++m_generation; // replies for the earlier session are dropped
    m_token = token;
    Q_EMIT changed();
}

// Empties the session's data and notifies once, at the end. m_isLoading and m_loadAllRunning are
// left alone because loads still under way take them back themselves, even when their replies are
// dropped.
void OwnerProvider::clearData()
{
    ++m_generation;
    m_token.reset();
    m_dashboard.reset();
    m_settings.reset();
    m_settingsRaw.reset();
    m_settingsReadMs.reset();
    m_preloadedMs.reset();
    m_preloadGeneration.reset();
    m_tileSyncAfterLoads.reset();
    m_unassignedCount.reset();
    m_financeSummary.reset();
    m_layout.reset();
    m_moduleCatalog.reset();
    m_error.reset();
    m_employees = {};
    m_children = {};
    m_classes = {};
    m_pipeline = {};
    m_events = {};
    m_messages = {};
    m_leaveRequests = {};
    m_contracts = {};
    m_libraryTemplates = {};
    m_workLog = {};
    m_managerNotes = {};
    m_employmentFilter = kActiveEmployment;
    m_employmentCounts = {};
    m_api->clearAuthToken();
    Q_EMIT changed();
}

void OwnerProvider::_setError(const std::optional<QString> &text)
{
    if (text)
        m_error = ApiErrorLocalizer::localize(*text);
    else
        m_error.reset();
    Q_EMIT changed();
}

void OwnerProvider::_setLoading(bool loading)
{
    m_isLoading = loading;
    Q_EMIT changed();
}

void OwnerProvider::failWith(const std::exception_ptr &failure)
{
    _setError(holderErrorText(failure));
}

std::optional<OwnerProvider::Ticket> OwnerProvider::beginLoad(bool busy)
{
    if (!m_token)
        return std::nullopt;
    if (busy)
        _setLoading(true);
    _setError(std::nullopt);
    return Ticket{*m_token, m_generation, busy};
}

// A failure of an earlier session is kept from the screens, but the busy flag is lowered even
// then, since this load raised it. The error goes first, so the notification that loading ended
// already finds it.
void OwnerProvider::endLoad(const Ticket &ticket, const std::exception_ptr &failure)
{
    if (failure && isCurrent(ticket))
        failWith(failure);
    if (ticket.busy)
        _setLoading(false);
}

// The common course of a load. The callables are taken by value because the coroutine keeps them
// in its frame across the wait; references to the callers' lambdas would dangle. `store` runs only
// for the current session, and if it throws, neither changed() nor `afterStored` follows. The
// exception is kept and handed to endLoad, so success and failure share one ending.
template <typename Fetch, typename Store, typename After>
QCoro::Task<> OwnerProvider::runLoad(bool busy, Fetch fetch, Store store, After afterStored)
{
    const std::optional<Ticket> ticket = beginLoad(busy);
    if (!ticket)
        co_return;
    const QPointer<OwnerProvider> self(this);
    std::exception_ptr failure;
    try {
        const QJsonObject reply = co_await fetch(ticket->token);
        if (!self)
            co_return;
        refuseDeclinedReply(reply, declinedText());
        if (isCurrent(*ticket)) {
            store(reply);
            Q_EMIT changed();
            afterStored(ticket->token);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        endLoad(*ticket, failure);
}

// ---- loads ----

QCoro::Task<> OwnerProvider::loadAllData()
{
    if (!m_token)
        co_return;
    const QPointer<OwnerProvider> self(this);
    // A preload of this session is under way: wait for its end instead of sending the same
    // requests twice. The token is checked again because a sign-out may have come in between.
    // After a preload that failed, preloadFresh is false and a full load follows.
    if (m_preloadGeneration == m_generation) {
        co_await nextSignal(this, &OwnerProvider::allDataLoadEnded);
        if (!self || !m_token)
            co_return;
    }
    if (preloadFresh()) {
        // The preload's data are taken once; a later call loads again.
        m_preloadedMs.reset();
        if (!settingsFresh())
            co_await loadSettings();
        co_return;
    }
    // Settings the router read at this sign-in are not fetched again.
    co_await runAllLoads(!settingsFresh(), false);
}

// Starts the loads ahead of the loadAllData call that will want them, unless a preload is running
// or its result is still fresh. Settings are left out; loadAllData fetches them when they are not
// fresh.
void OwnerProvider::preloadAllData()
{
    if (!m_token || m_preloadGeneration == m_generation || preloadFresh())
        return;
    // Marked before the loads start, because runAllLoads takes the mark back at its end; set
    // afterwards, it could stay and keep loadAllData waiting for a signal already sent.
    m_preloadGeneration = m_generation;
    runAllLoads(false, true); // not waited for
}

// The limit is inclusive: a preload that ended at 50,000 ms is fresh at 60,000 and no longer at
// 60,001. Data of an earlier generation are never fresh.
bool OwnerProvider::preloadFresh() const
{
    return m_preloadedMs && m_preloadedGeneration == m_generation
        && Clock::instance().nowMs() - *m_preloadedMs <= kFreshMs;
}

QCoro::Task<> OwnerProvider::runAllLoads(bool withSettings, bool preload)
{
    const QPointer<OwnerProvider> self(this);
    const quint64 generation = m_generation;
    // Raised before the loads are created, since loadDashboard reads it to decide whether the tile
    // sync has to wait.
    ++m_loadAllRunning;
    _setLoading(true);
    _setError(std::nullopt);
    bool failed = false;
    try {
        // A QCoro task starts when it is created, so the requests run side by side; the loop below
        // only waits for their ends.
        std::vector<QCoro::Task<>> loads;
        loads.push_back(loadDashboard());
        loads.push_back(loadEmployees());
        loads.push_back(loadChildren());
        loads.push_back(loadClasses());
        if (withSettings)
            loads.push_back(loadSettings());
        loads.push_back(loadOwnerUiLayout());
        for (QCoro::Task<> &load : loads)
            co_await std::move(load);
    } catch (...) {
        if (self)
            failWith(std::current_exception());
        failed = true;
    }
    if (!self)
        co_return;
    --m_loadAllRunning;
    // The single loads catch their own failures and leave them in m_error, so both it and `failed`
    // are tested. loadOwnerUiLayout only logs its failure, so a missing layout does not spoil the
    // preload.
    if (preload && !failed && !m_error && generation == m_generation) {
        m_preloadedMs = Clock::instance().nowMs();
        m_preloadedGeneration = generation;
    }
    // Takes back only its own mark. If generation 4's preload ends after one for generation 5 has
    // begun, the mark 5 stays.
    if (preload && m_preloadGeneration == generation)
        m_preloadGeneration.reset();
    _setLoading(false);
    // Emitted after the marks are set: a loadAllData waiting for it tests preloadFresh next.
    Q_EMIT allDataLoadEnded();
    // Waits for the last of overlapping runs. The exchange empties the member, so the sync is done
    // once; the generation is tested again because the session may end before the timer fires.
    if (m_loadAllRunning == 0 && m_tileSyncAfterLoads) {
        // After the turn in which the views built from the loads are made.
        QTimer::singleShot(0, this, [self, generation, token = *std::exchange(m_tileSyncAfterLoads, std::nullopt)] {
            if (self && generation == self->m_generation)
                WidgetSyncService::instance().sync(token); // not waited for
        });
    }
}

QCoro::Task<> OwnerProvider::loadDashboard()
{
    return runLoad(
        true, [this](const QString &token) { return m_api->ownerGetDashboard(token); },
        [this](const QJsonObject &reply) { m_dashboard = DashboardData::fromJson(reply); },
        [this](const QString &token) {
            // During the first loads the tiles wait until the home has what
            // it shows first: their sync writes files on this thread.
            if (m_loadAllRunning > 0)
                m_tileSyncAfterLoads = token;
            else
                WidgetSyncService::instance().sync(token); // not waited for
        });
}

// The status asked for is remembered, so a later call without one, such as that of runAllLoads,
// repeats the last filter. Without a token it is not taken over.
QCoro::Task<> OwnerProvider::loadEmployees(std::optional<QString> employmentStatus, bool showGlobalLoading)
{
    if (m_token && employmentStatus)
        m_employmentFilter = *employmentStatus;
    return runLoad(
        showGlobalLoading,
        [this, filter = m_employmentFilter](const QString &token) { return m_api->ownerGetEmployees(token, filter); },
        [this](const QJsonObject &reply) {
            QList<Employee> employees = recordsOfMember<Employee>(reply, u"employees"_s);
            // A reply without the counts keeps the earlier ones; one that has them replaces the
            // whole map, with 0 for a count that is not a whole number. The employees are read
            // before anything is assigned, so a bad record leaves both members as they were.
            const QJsonValue counts = reply.value(u"employment_status_counts");
            m_employees = std::move(employees);
            if (counts.isObject()) {
                QMap<QString, qint64> next;
                const QJsonObject object = counts.toObject();
                for (auto it = object.begin(); it != object.end(); ++it)
                    next.insert(it.key(), integerFromText(it.value()).value_or(0));
                m_employmentCounts = std::move(next);
            }
        });
}

QCoro::Task<> OwnerProvider::loadChildren(std::optional<qint64> classId, bool showGlobalLoading,
                                          std::optional<QString> status)
{
    return runLoad(
        showGlobalLoading,
        [this, classId, status](const QString &token) { return m_api->ownerGetChildren(token, classId, status); },
        [this](const QJsonObject &reply) { m_children = recordsOfMember<Child>(reply, u"children"_s); });
}

// Has its own course instead of runLoad's because two requests are involved. changed() waits for
// the pipeline too, so that on success both appear together. If the pipeline request fails, the
// classes already stored stay, and endLoad's notification shows them with the error.
QCoro::Task<> OwnerProvider::loadClasses(bool includeRegisteredPipeline, bool showGlobalLoading)
{
    const std::optional<Ticket> ticket = beginLoad(showGlobalLoading);
    if (!ticket)
        co_return;
    const QPointer<OwnerProvider> self(this);
    std::exception_ptr failure;
    bool stored = false;
    try {
        QCoro::Task<QJsonObject> classesFetch = m_api->ownerGetClasses(ticket->token);
        // The pipeline is asked for beside the classes, not after their
        // answer; it is still kept only once the classes are.
        std::optional<QCoro::Task<QJsonObject>> pipelineFetch;
        if (includeRegisteredPipeline)
            pipelineFetch = m_api->ownerGetRegisteredChildren(ticket->token);
        const QJsonObject reply = co_await std::move(classesFetch);
        if (!self)
            co_return;
        refuseDeclinedReply(reply, declinedText());
        if (isCurrent(*ticket)) {
            QList<DaycareClass> classes = recordsOfMember<DaycareClass>(reply, u"classes"_s);
            DaycareClass::sortListLikeWp(classes);
            m_classes = std::move(classes);
            m_unassignedCount = integerFromText(reply.value(u"registered_unassigned_count"));
            stored = true;
            if (pipelineFetch) {
                const QJsonObject pipeline = co_await std::move(*pipelineFetch);
                if (!self)
                    co_return;
                refuseDeclinedReply(pipeline, declinedText());
                if (isCurrent(*ticket))
                    m_pipeline = recordsOfMember<RegisteredPipelineChild>(pipeline, u"children"_s);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (stored && !failure)
        Q_EMIT changed();
    endLoad(*ticket, failure);
}

QCoro::Task<> OwnerProvider::loadSettings(bool silent)
{
    return runLoad(
        !silent, [this](const QString &token) { return m_api->ownerGetSettings(token); },
        [this](const QJsonObject &reply) { storeSettings(reply); });
}

// Parses first, so that settings which throw leave the earlier ones and their time stamp. The
// stamp and the generation feed settingsFresh.
void OwnerProvider::storeSettings(const QJsonObject &reply)
{
    m_settings = DaycareSettings::fromJson(reply);
    m_settingsRaw = reply;
    m_settingsReadMs = Clock::instance().nowMs();
    m_settingsGeneration = m_generation;
    ++m_settingsReads;
}

// Takes over settings fetched elsewhere, so that loadAllData can skip them for the next ten
// seconds. The reply is stored as given, so it must be one the backend accepted; one for another
// token is ignored.
void OwnerProvider::adoptSettingsReply(const QString &token, const QJsonObject &reply)
{
    if (m_token != token)
        return;
    storeSettings(reply);
    Q_EMIT changed();
}

bool OwnerProvider::settingsFresh() const
{
    return m_settings && m_settingsReadMs && m_settingsGeneration == m_generation
        && Clock::instance().nowMs() - *m_settingsReadMs <= kFreshMs;
}

QCoro::Task<> OwnerProvider::loadMessages()
{
    return runLoad(
        true, [this](const QString &token) { return m_api->ownerGetMessages(token); },
        [this](const QJsonObject &reply) { m_messages = recordsOfMember<Message>(reply, u"messages"_s); });
}

QCoro::Task<> OwnerProvider::loadEvents()
{
    return runLoad(
        true, [this](const QString &token) { return m_api->ownerGetEvents(token); },
        [this](const QJsonObject &reply) { m_events = recordsOfMember<Event>(reply, u"events"_s); });
}

QCoro::Task<> OwnerProvider::loadLeaveRequests()
{
    return runLoad(
        true, [this](const QString &token) { return m_api->ownerGetLeaveRequests(token); },
        [this](const QJsonObject &reply) {
            m_leaveRequests = recordsOfMember<LeaveRequest>(reply, u"leave_requests"_s);
        });
}

QCoro::Task<> OwnerProvider::loadContracts(std::optional<QString> status)
{
    return runLoad(
        true, [this, status](const QString &token) { return m_api->ownerGetContracts(token, status); },
        [this](const QJsonObject &reply) {
            m_contracts = recordsOfMember<Contract>(reply, u"contracts"_s);
            QList<Contract> templates;
            const QJsonValue member = reply.value(u"templates");
            if (member.isArray()) {
                const QJsonArray array = member.toArray();
                for (const QJsonValue &element : array) {
                    // Unlike a contract, a template that is no object is skipped and does not fail
                    // the load.
                    if (!element.isObject())
                        continue;
                    QJsonObject copy = element.toObject();
                    copy.insert(u"is_library_template"_s, true);
                    templates.append(Contract::fromJson(copy));
                }
            }
            m_libraryTemplates = std::move(templates);
        });
}

QCoro::Task<> OwnerProvider::loadWorkLog(std::optional<qint64> employeeId, QString startDate, QString endDate)
{
    return runLoad(
        true,
        [this, employeeId, startDate, endDate](const QString &token) {
            return m_api->ownerGetWorkLog(token, startDate, endDate, employeeId);
        },
        [this](const QJsonObject &reply) { m_workLog = OwnerProvider::listMember(reply, u"entries"_s); });
}

// Stays outside runLoad because a failure must also empty the list: notes of an employee shown
// before must not remain under another one. It raises no busy flag.
QCoro::Task<> OwnerProvider::loadEmployeeManagerNotes(qint64 employeeId, std::optional<QString> search)
{
    const std::optional<Ticket> ticket = beginLoad(false);
    if (!ticket)
        co_return;
    const QPointer<OwnerProvider> self(this);
    std::exception_ptr failure;
    try {
        const QJsonObject reply = co_await m_api->ownerGetEmployeeManagerNotes(ticket->token, employeeId, search);
        if (!self)
            co_return;
        refuseDeclinedReply(reply, declinedText());
        if (isCurrent(*ticket)) {
            m_managerNotes = OwnerProvider::listMember(reply, u"notes"_s);
            Q_EMIT changed();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !failure || !isCurrent(*ticket))
        co_return;
    failWith(failure);
    // failWith has notified while the old notes were still held, so the signal is needed again
    // after emptying.
    m_managerNotes = {};
    Q_EMIT changed();
}

QCoro::Task<> OwnerProvider::loadFinanceSummary(std::optional<int> month, std::optional<int> year)
{
    return runLoad(
        true, [this, month, year](const QString &token) { return m_api->ownerGetFinanceSummary(token, month, year); },
        [this](const QJsonObject &reply) { m_financeSummary = reply; });
}

// ---- home layout ----

QCoro::Task<> OwnerProvider::loadOwnerUiLayout()
{
    // Works quietly: no busy flag, no error text, and a refusal or failure keeps the layout held.
    if (!m_token)
        co_return;
    const QPointer<OwnerProvider> self(this);
    const quint64 generation = m_generation;
    try {
        const QJsonObject reply = co_await m_api->ownerGetUiLayout(*m_token);
        if (!self || generation != m_generation)
            co_return;
        const QJsonValue success = reply.value(u"success");
        if (!success.isBool() || !success.toBool())
            co_return;
        // The layout and the module catalog are taken independently; a part that is missing or no
        // object leaves its earlier value.
        const QJsonValue effective = reply.value(u"effective");
        if (effective.isObject())
            m_layout = effective.toObject();
        const QJsonValue catalog = reply.value(u"catalog");
        if (catalog.isObject()) {
            const QJsonValue modules = catalog.toObject().value(u"modules");
            if (modules.isObject())
                m_moduleCatalog = modules.toObject();
        }
        Q_EMIT changed();
    } catch (...) {
        qCDebug(lcOwner).noquote() << u"loadOwnerUiLayout: "_s + errorText(std::current_exception());
    }
}

// The common end of saving and resetting: gives the failure text, or none, to the caller and
// leaves m_error alone. The text is returned even when the provider is gone or the session has
// changed; only the layout is then not stored.
QCoro::Task<std::optional<QString>> OwnerProvider::storeLayoutReply(QCoro::Task<QJsonObject> call)
{
    const QPointer<OwnerProvider> self(this);
    const quint64 generation = m_generation;
    QJsonObject reply;
    try {
        reply = co_await std::move(call);
    } catch (...) {
        co_return errorText(std::current_exception());
    }
    if (replySucceeded(reply) && self && generation == m_generation) {
        const QJsonValue effective = reply.value(u"effective");
        if (effective.isObject())
            m_layout = effective.toObject();
        Q_EMIT changed();
    }
    co_return replyFailureText(reply);
}

QCoro::Task<std::optional<QString>> OwnerProvider::saveOwnerUiLayout(QJsonObject layout)
{
    if (!m_token)
        co_return notSignedInText();
    co_return co_await storeLayoutReply(m_api->ownerPutUiLayout(*m_token, std::move(layout)));
}

QCoro::Task<std::optional<QString>> OwnerProvider::resetOwnerUiLayoutOwner()
{
    if (!m_token)
        co_return notSignedInText();
    QJsonObject request;
    request.insert(u"scope"_s, u"owner"_s);
    co_return co_await storeLayoutReply(m_api->ownerPostUiLayoutReset(*m_token, std::move(request)));
}

// True unless the layout plainly says otherwise: false, 0, or the text "0", "false" or "no" in any
// letter case. "No" gives false, while "off", a null or a missing level gives true.
bool OwnerProvider::ownerUiLayoutEditRequiresLongPress() const
{
    if (!m_layout)
        return true;
    const QJsonValue meta = m_layout->value(u"meta");
    if (!meta.isObject())
        return true;
    const QJsonValue interaction = meta.toObject().value(u"interaction");
    if (!interaction.isObject())
        return true;
    const QJsonValue value = interaction.toObject().value(u"edit_requires_long_press");
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString()) {
        const QString lower = value.toString().toLower();
        return !(lower == u"0" || lower == u"false" || lower == u"no");
    }
    return true;
}

// ---- preview patches ----

namespace {
// Replaces the first record with this id in a copy and then moves the copy in, so the list is
// never seen half changed. False, when the id is not held, tells the caller not to notify.
template <typename Record>
bool replaceById(QList<Record> &list, qint64 id, const Record &record)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).id == id) {
            QList<Record> next(list);
            next[i] = record;
            list = std::move(next);
            return true;
        }
    }
    return false;
}
} // namespace

// Changes only the held list, without a request; the next employee load that succeeds overwrites
// it.
void OwnerProvider::applyEmployeeAttendancePreview(qint64 employeeId, const Employee &record)
{
    if (replaceById(m_employees, employeeId, record))
        Q_EMIT changed();
}

void OwnerProvider::applyChildAttendancePreview(qint64 childId, const Child &record)
{
    if (replaceById(m_children, childId, record))
        Q_EMIT changed();
}

} // namespace nuvela

#include "moc_owner_provider.cpp"
