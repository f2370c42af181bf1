#pragma once

// A day's schedule as the backend gives it (GET /schedule/daily), shared by
// those who want the same day's at about the same time: the homes' schedule
// card asks for it, and the home tiles' sync, started just before, takes
// the card's reply instead of asking again. Every fetch is counted; a fetch
// given the count of an earlier moment joins a fetch of the same session,
// day and class asked for after that moment (still under way, or its
// reply), and asks the backend itself when there is none or it failed. A
// fetch without a count always asks.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace nuvela {

class ApiService;

class DailyScheduleShare : public QObject {
    Q_OBJECT
public:
    static DailyScheduleShare &instance();

    // The number of fetches asked for so far.
    quint64 asked() const { return m_asked; }
    // The day's schedule (`date` as yyyy-MM-dd; a class id of 0 or less is
    // none); with `after`, one asked for after `after` fetches may serve.
    QCoro::Task<QJsonObject> fetch(std::shared_ptr<ApiService> api, QString token, QString date,
                                   std::optional<qint64> classId, std::optional<quint64> after = std::nullopt);

Q_SIGNALS:
    void settled();

private:
    struct Fetch {
        quint64 number = 0;
        bool running = false;
        QJsonObject reply;
        std::exception_ptr failure;
    };
    // The last fetch of each session, day and class.
    QHash<QString, Fetch> m_fetches;
    quint64 m_asked = 0;
};

} // namespace nuvela
