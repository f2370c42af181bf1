/*
 * Loads the day's attendance statuses and records marks, sending them to the backend or leaving
 * them with the offline queue. Both ways of marking first pass through ensureQueueReady(), so
 * older queued entries get their chance to go out before the new mark. They differ in failure:
 * markAttendance() queues only when offline and reports through the error text and a bool, while
 * the QR variant also queues after a failed call and reports through a reply or an exception. A
 * generation counter, raised at each identity change, keeps late results of an earlier identity
 * out of the state.
 */
#include "providers/attendance_provider.h"

#include "providers/holder_error.h"
#include "services/api_service.h"
#include "services/shell/offline_queue_service.h"
#include "utils/clock.h"
#include "utils/json_readers.h"
#include "utils/reply_members.h"

#include <QJsonArray>
#include <QNetworkInformation>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QString kNotSavedOffline = u"אין חיבור לרשת — הרישום לא נשמר. יש לנסות שוב כשהחיבור יחזור."_s;
const QString kMissingPerson = u"חסר מזהה — הרישום לא נשלח."_s;
const QString kNotMarked = u"שגיאה ברישום הכניסה"_s;
const QString kNotLoaded = u"שגיאה בטעינת הנוכחות"_s;

// Online unless the platform says the network is disconnected.
bool platformOnline()
{
    // A function-local static, so the backend is loaded at the first check and the outcome is kept
    // for the run. If loading fails, info stays null and the answer is online.
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation *info = loaded ? QNetworkInformation::instance() : nullptr;
    return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

// A refusal by the backend: a server code with a real HTTP status.
bool isBackendRefusal(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const NuvelaApiException &refused) {
        // A 403 counts as a refusal; a missing status or 0 does not, and neither does another
        // exception type.
        return refused.statusCode.value_or(0) > 0;
    } catch (...) {
        return false;
    }
}

} // namespace

AttendanceProvider::AttendanceProvider(QObject *parent) : QObject(parent), m_api(std::make_unique<ApiService>())
{
    // The pending count is not held here, but listeners of this holder are told when it changes.
    connect(&OfflineQueueService::instance(), &OfflineQueueService::pendingCountChanged, this,
            &AttendanceProvider::changed);
}

AttendanceProvider::~AttendanceProvider() = default;

void AttendanceProvider::setOnlineCheck(std::function<bool()> check)
{
    m_onlineCheck = std::move(check);
}

bool AttendanceProvider::isOnline() const
{
    // The check given to setOnlineCheck() wins over the platform; an empty function brings the
    // platform's answer back.
    return m_onlineCheck ? m_onlineCheck() : platformOnline();
}

QCoro::Task<> AttendanceProvider::ensureQueueReady(QString token)
{
    // Initialising and syncing are skipped while the token stays the same; a new token goes
    // through both again.
    if (m_queueReady && m_queueToken == token)
        co_return;
    const QPointer<AttendanceProvider> self(this);
    OfflineQueueService &queue = OfflineQueueService::instance();
    co_await queue.init();
    // Marked ready before the sync, so a call that arrives while the sync is running does not
    // start another. The queue is a shared instance, so the sync goes ahead even if this holder is
    // gone.
    if (self) {
        m_queueToken = token;
        m_queueReady = true;
    }
    co_await queue.syncPending();
}

QCoro::Task<> AttendanceProvider::loadTodayAttendance(QString token)
{
    const QPointer<AttendanceProvider> self(this);
    const quint64 generation = m_generation;
    m_error.reset();
    Q_EMIT changed();

    // The ISO text has the date before the T and the time after it; only the date part is sent.
    const QString today = Clock::instance().now().toString(Qt::ISODate).section(u'T', 0, 0);
    std::optional<QJsonObject> reply;
    std::exception_ptr failure;
    // The exception is carried out of the block, so the identity check below covers failures as
    // well as replies.
    try {
        reply = co_await m_api->getAttendance(std::move(token), today);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != m_generation)
        co_return; // another identity by now: this reply is not theirs

    if (reply && replyDeclined(*reply)) {
        m_error = replyMessageOr(*reply, kNotLoaded);
    } else if (reply) {
        QHash<qint64, QString> statuses;
        const QJsonArray rows = reply->value(u"attendance").toArray();
        for (const QJsonValue &row : rows) {
            const QJsonObject object = row.toObject();
            const std::optional<qint64> childId = safeInt(object.value(u"child_id"));
            const QJsonValue status = object.value(u"status");
            // A row without a usable child id or without a status is passed over and does not
            // spoil the rest.
            if (!childId || status.isNull() || status.isUndefined())
                continue;
            if (!status.isString()) {
                m_error = u"תשובה לא תקינה מהשרת: סטטוס נוכחות שאינו טקסט"_s;
                break;
            }
            statuses.insert(*childId, status.toString());
        }
        // The map is built aside and moved in whole, so a declined or failed load leaves the
        // earlier statuses in place.
        m_todayStatuses = std::move(statuses);
    } else {
        m_error = holderErrorText(failure);
    }
    Q_EMIT changed();
}

QCoro::Task<bool> AttendanceProvider::markAttendance(QString token, qint64 personId, QString personType)
{
    const QPointer<AttendanceProvider> self(this);
    const quint64 generation = m_generation;
    // Answers false in every case, but writes the error and signals only if the holder is alive
    // and the identity is still the one that started the mark.
    auto fail = [&](QString text) {
        if (self && generation == m_generation) {
            m_error = std::move(text);
            Q_EMIT changed();
        }
        return false;
    };
    if (personId <= 0)
        co_return fail(kMissingPerson);

    // The token is copied here because the online call below still needs it.
    co_await ensureQueueReady(token);
    if (!self)
        co_return false;

    if (!isOnline()) {
        const QJsonObject body{{u"person_type"_s, personType},   {u"person_id"_s, personId},
                               {u"action"_s, u"check_in"_s},     {u"gps_lat"_s, QJsonValue::Null},
                               {u"gps_lng"_s, QJsonValue::Null}, {u"gps_accuracy"_s, QJsonValue::Null}};
        const int kept =
            co_await OfflineQueueService::instance().enqueue(u"mark_attendance"_s, u"/attendance/mark"_s, body);
        // A negative result means the queue did not keep the entry. A kept one returns true just
        // like a mark the backend accepted, so the caller cannot tell the two apart.
        if (kept >= 0)
            co_return true;
        co_return fail(kNotSavedOffline);
    }

    // Once the program counts as online, a failure here ends in the error text; nothing is queued.
    try {
        const QJsonObject reply =
            co_await m_api->markAttendance(std::move(token), u"check_in"_s, personId, std::move(personType));
        // A 200 reply that declines the mark saved nothing.
        refuseDeclinedReply(reply, kNotMarked);
        co_return true;
    } catch (...) {
        co_return fail(holderErrorText(std::current_exception()));
    }
}

QCoro::Task<QJsonObject> AttendanceProvider::qrMarkAttendanceWithOfflineFallback(QString token, qint64 daycareId,
                                                                                 QString direction, QString signature,
                                                                                 std::optional<qint64> personId,
                                                                                 std::optional<QString> personType)
{
    // A missing id is allowed and is simply not sent; one that is given must be positive. The
    // exception reaches the caller when it awaits the task.
    if (personId && *personId <= 0)
        throw AppException(kMissingPerson);

    const QPointer<AttendanceProvider> self(this);
    co_await ensureQueueReady(token);
    if (!self)
        throw AppException(kNotSavedOffline);

    std::exception_ptr failure;
    if (isOnline()) {
        try {
            // Direction, signature and the person fields are copied, not moved, because the queue
            // entry below is built from them if this call fails.
            co_return co_await m_api->qrMarkAttendance(std::move(token), daycareId, direction, signature, std::nullopt,
                                                       personId, personType);
        } catch (...) {
            failure = std::current_exception();
        }
        // The backend has answered, so the mark is not queued and the caller gets its error. A
        // failure without an HTTP status, such as a lost connection, falls through to the queue.
        if (isBackendRefusal(failure))
            std::rethrow_exception(failure);
    }

    QJsonObject body{{u"daycare_id"_s, daycareId}, {u"direction"_s, direction}, {u"signature"_s, signature}};
    if (personType)
        body.insert(u"person_type"_s, *personType);
    if (personId)
        body.insert(u"person_id"_s, *personId);
    const int kept =
        co_await OfflineQueueService::instance().enqueue(u"qr_mark_attendance"_s, u"/attendance/qr-mark"_s, body);
    if (kept >= 0) {
        // Shaped like a reply so the caller can show it directly; `queued` tells it apart from a
        // mark that was sent. Any direction other than "out" gets the entry text.
        co_return QJsonObject{
            {u"success"_s, true},
            {u"queued"_s, true},
            {u"direction"_s, direction},
            {u"message"_s,
             direction == u"out" ? u"יציאה נשמרה — תסונכרן כשתחזור הקליטה"_s
                                 : u"כניסה נשמרה — תסונכרן כשתחזור הקליטה"_s},
        };
    }
    // Nothing kept it: the mark is not saved, and the caller must say so.
    if (failure)
        std::rethrow_exception(failure);
    // Reached only when the program was offline from the start, since a failed call leaves an
    // exception that is rethrown above.
    co_return QJsonObject{
        {u"success"_s, false}, {u"queued"_s, false}, {u"direction"_s, direction}, {u"message"_s, kNotSavedOffline}};
}

void AttendanceProvider::resetForRoleSwap()
{
    // Raised so that a load or mark still waiting finds a different number when it resumes and
    // leaves the cleared state alone.
    ++m_generation;
    m_error.reset();
    m_todayStatuses.clear();
    Q_EMIT changed();
}

} // namespace nuvela

#include "moc_attendance_provider.cpp"
