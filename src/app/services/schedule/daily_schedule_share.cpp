#include "services/schedule/daily_schedule_share.h"

#include "services/api_service.h"
#include "utils/signal_wait.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QString fetchKey(const QString &token, const QString &date, std::optional<qint64> classId)
{
    const qint64 cls = classId && *classId > 0 ? *classId : 0;
    return token + u'\n' + date + u'\n' + QString::number(cls);
}

} // namespace

DailyScheduleShare &DailyScheduleShare::instance()
{
    static DailyScheduleShare shared;
    return shared;
}

QCoro::Task<QJsonObject> DailyScheduleShare::fetch(std::shared_ptr<ApiService> api, QString token, QString date,
                                                   std::optional<qint64> classId, std::optional<quint64> after)
{
    const QString key = fetchKey(token, date, classId);
    if (after) {
        // One under way is waited for; a newer one may start meanwhile.
        bool joined = false;
        while (true) {
            const auto found = m_fetches.constFind(key);
            if (found == m_fetches.cend() || found->number <= *after)
                break;
            if (found->running) {
                joined = true;
                co_await nextSignal(this, &DailyScheduleShare::settled);
                continue;
            }
            if (!found->failure)
                co_return found->reply;
            // The fetch waited for failed as this one would have; an older
            // failure is not taken for a new answer.
            if (joined)
                std::rethrow_exception(found->failure);
            break;
        }
    }
    const quint64 number = ++m_asked;
    // Only the last fetch of a session, day and class is kept, and the
    // ended fetches of others go: what a later fetch may take is recent.
    for (auto it = m_fetches.begin(); it != m_fetches.end();)
        it = it->running || it.key() == key ? std::next(it) : m_fetches.erase(it);
    m_fetches.insert(key, Fetch{number, true, {}, nullptr});
    Fetch ended{number, false, {}, nullptr};
    try {
        ended.reply = co_await api->getScheduleDaily(token, date, classId);
    } catch (...) {
        ended.failure = std::current_exception();
    }
    // A newer fetch of the same key, started meanwhile, stays the one kept.
    if (const auto kept = m_fetches.constFind(key); kept != m_fetches.cend() && kept->number == number)
        m_fetches.insert(key, ended);
    Q_EMIT settled();
    if (ended.failure)
        std::rethrow_exception(ended.failure);
    co_return ended.reply;
}

} // namespace nuvela

#include "moc_daily_schedule_share.cpp"
