#pragma once

// Refreshes the data of the owner's home-screen tiles after the dashboard has
// been loaded. A call while a sync runs joins it; a call within 60 seconds of
// the end of the last sync does nothing. This platform has no home-screen
// tiles, so the fetched snapshot is handed to a writer that keeps nothing.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace nuvela {

class ApiService;

class WidgetSyncService : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kQuietWindowMs = 60'000;

    explicit WidgetSyncService(QObject *parent = nullptr);
    ~WidgetSyncService() override;

    static WidgetSyncService &instance();
    // Installs a replacement (tests); nullptr returns to the shared one.
    static void setInstance(WidgetSyncService *service);

    // Never fails; the outcome is not reported.
    QCoro::Task<> sync(QString token);

    // Where the snapshot goes; by default nowhere (no tiles on this platform).
    void setTileWriter(std::function<void(const QJsonObject &)> writer);
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void syncEnded();

private:
    QCoro::Task<> run(QString token);

    std::unique_ptr<ApiService> m_api;
    std::function<void(const QJsonObject &)> m_writer;
    bool m_running = false;
    std::optional<qint64> m_lastEndMs;
};

} // namespace nuvela
