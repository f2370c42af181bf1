#pragma once

// One running program per user. The first start listens on a local socket
// in the user's private runtime folder; a later start that was given a link
// hands the link over through that socket and ends, and the first opens it.
//
// Only the same user meets the socket: it lies in the user's own runtime
// folder (only its owner may enter), the socket file itself is owner-only,
// and each side checks that the process at the other end runs as the same
// user before it sends or takes anything.
//
// The message is the link as UTF-8 and a line break; the receiver answers
// "ok" and a line break once it has taken it.

#include <QHash>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace nuvela {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The longest message taken, line break included.
    static constexpr qsizetype kMaxMessageBytes = 8192;
    static constexpr int kHandOverLimitMs = 2000;

    explicit SingleInstance(QString serverName = defaultServerName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket in the user's runtime folder; a name with the user's id
    // when the platform gives no such folder.
    static QString defaultServerName();

    QString serverName() const { return m_name; }

    // Hands `link` to the running program and waits, at most `limitMs`,
    // until it has taken it; true once it has. Blocks the calling thread:
    // meant for the start, before the event loop runs.
    bool handOver(const QString &link, int limitMs = kHandOverLimitMs);

    // Starts taking links from later starts; a socket left behind by a run
    // that ended is replaced. False when another program already listens or
    // the socket cannot be made.
    bool listen();
    bool isListening() const;

Q_SIGNALS:
    void linkReceived(const QString &link);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);

    QString m_name;
    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, QByteArray> m_buffers;
};

} // namespace nuvela
