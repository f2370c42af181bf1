#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;
class QTemporaryDir;

namespace nuvela::test {

// One answer of the local backend, read by LocalBackend::send.
struct BackendReply {
    int status = 0; // 0: no answer (no connection, or it was dropped)
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString error;

    QByteArray header(const QByteArray &name) const;
    // The body as a JSON object; empty when it is not one.
    QJsonObject json() const;
    bool isJson() const;
};

// A switch that makes the next matching requests misbehave.
struct BackendFault {
    QString pathPrefix{}; // below /wp-json/nuvela/v1, e.g. "/auth/refresh"; empty: every request
    QString method{}; // empty: any verb
    int status = 0; // 0: the usual answer, after the delay
    QJsonValue body{}; // a text is sent as it is, an object or array as JSON
    int delayMs = 0;
    bool emptyBody = false; // the status with no body at all
    bool nonJson = false; // the status with an HTML body
    bool closeConnection = false; // drop the connection without an answer
    bool truncated = false; // the head with the full length, half the body, then the connection closed
    int times = 1; // 0 or less: until reset()
};

// Starts the built local backend (NUVELA_LOCAL_BACKEND) on a free port with
// a fresh data file and its test controls, and stops it when destroyed.
// Every call here is synchronous (blocking socket and process waits, no
// event loop), so it can be used from plain Qt Test functions and between
// the awaits of a coroutine test alike.
class LocalBackend {
public:
    struct Options {
        QString demoOtp{}; // the code every request gets; empty: random codes (read them with otpFor)
        QString seedDir{}; // empty: the backend's own seed
        QString dataFile{}; // empty: a new file in a temporary folder
        QStringList extraArguments{};
        bool testControls = true;
    };

    LocalBackend();
    explicit LocalBackend(Options options);
    ~LocalBackend();
    LocalBackend(const LocalBackend &) = delete;
    LocalBackend &operator=(const LocalBackend &) = delete;

    bool isRunning() const;
    QString errorString() const { return m_error; }
    quint16 port() const { return m_port; }
    QString siteUrl() const; // "http://127.0.0.1:<port>"
    QString apiUrl() const; // siteUrl() + "/wp-json/nuvela/v1"
    QString dataFile() const { return m_dataFile; }

    // Test controls.
    bool setFault(const BackendFault &fault);
    QJsonArray requests() const; // every request so far, oldest first
    // The requests of one verb to one path below /wp-json/nuvela/v1, oldest first.
    QList<QJsonObject> requestsTo(const QString &method, const QString &path) const;
    bool reset(bool keepData = false); // no faults, no requests; the seed again unless keepData
    bool advanceClock(qint64 seconds); // moves the backend's clock on (token and code expiry)

    // The code of the newest sign-in request for the phone that has not been
    // returned before, read from the backend's console; waits for it up to
    // the time given. Empty when none came.
    QString otpFor(const QString &phone, int timeoutMs = 5000);
    // Signs in by code (request, console, verify); the session reply, or
    // empty when any step failed.
    QJsonObject signIn(const QString &phone, const QString &userType);
    // Everything the backend printed on standard output so far.
    QString consoleOutput();

    // One request. A path that starts with "/wp-json/" or "/__test/" is sent
    // as it is, any other below /wp-json/nuvela/v1. A body that is not
    // undefined goes as JSON; a token goes as "Bearer <token>".
    BackendReply send(const QByteArray &method, const QString &path, const QJsonValue &body = {},
                      const QString &token = {}, int timeoutMs = 10000) const;
    BackendReply sendRaw(const QByteArray &method, const QString &path, const QByteArray &body,
                         const QList<QPair<QByteArray, QByteArray>> &headers = {}, int timeoutMs = 10000) const;

private:
    void start(const Options &options);
    void readConsole(int waitMs);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QString m_dataFile;
    quint16 m_port = 0;
    QString m_error;
    QByteArray m_pending; // a console line not yet complete
    QStringList m_lines; // console lines read so far
    qsizetype m_otpCursor = 0;
};

} // namespace nuvela::test
