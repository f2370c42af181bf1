#pragma once

#include "core/route_table.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace nuvela::backend {

// A switch that makes the next matching requests misbehave.
struct Fault {
    QString method; // empty: any verb
    QString pathPrefix; // full path prefix ("/wp-json/nuvela/v1/auth/…")
    int status = 0; // 0: answer as usual (after the delay)
    QByteArray body;
    QByteArray contentType;
    bool hasBody = false;
    int delayMs = 0;
    bool emptyBody = false;
    bool nonJson = false;
    bool closeConnection = false; // drop the connection without an answer
    // The answer's head with its full length, half its body, then the
    // connection closed.
    bool truncated = false;
    int remaining = 1; // 0 or less: until reset
};

// Holds the server's background work (an uploaded workbook being read)
// while a test asks, so that it can see what the server answers meanwhile.
// Work waits on any thread; a hold ends by itself after kMaxHoldMs, so no
// work waits for ever.
class BackgroundGate {
public:
    static constexpr int kMaxHoldMs = 30'000;

    void hold(bool on);
    // Returns once the gate is open (at once when it is).
    void pass();

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_held = false;
};

// The controls a test drives from outside, under /__test/ (only with
// --test-controls): faults, the record of requests, the clock, a hold on
// background work and a reset.
class TestControls {
public:
    explicit TestControls(Backend &backend) : m_backend(backend) { }

    static bool isControlPath(const QString &path) { return path.startsWith(QStringLiteral("/__test/")); }
    // GET /__test/requests takes "method" and "path" (the full path) to pick
    // out the requests of one verb to one path.
    RouteReply handle(const QString &method, const QString &path, const QUrlQuery &query, const QByteArray &body);

    // The fault for this request, counted as used; none when no switch matches.
    std::optional<Fault> takeFault(const QString &method, const QString &fullPath);

    // The gate background work passes before it runs.
    const std::shared_ptr<BackgroundGate> &backgroundGate() const { return m_gate; }

    // Keeps a request (already stripped of secrets); returns its index.
    qsizetype record(QJsonObject request);
    void recordStatus(qsizetype index, int status);

private:
    RouteReply addFault(const QJsonObject &body);
    RouteReply reset(const QJsonObject &body);
    // {method, pattern, roles, for_acting_support} of every route the backend serves.
    QJsonArray routeList() const;
    // The recorded requests the query's "method" and "path" pick out; all without them.
    QJsonArray recorded(const QUrlQuery &query) const;

    Backend &m_backend;
    QList<Fault> m_faults;
    std::shared_ptr<BackgroundGate> m_gate = std::make_shared<BackgroundGate>();
    QJsonArray m_requests;
    qsizetype m_nextIndex = 0;
};

} // namespace nuvela::backend
