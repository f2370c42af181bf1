#include "services/shell/single_instance.h"
#include "utils/log_categories.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr int kProbeLimitMs = 500;

// Whether the process at the other end of `socket` runs as this user.
bool peerIsSameUser(const QLocalSocket &socket)
{
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return false;
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::geteuid();
}

// Whether only this user may enter the folder the socket `name` lies in.
bool inPrivateFolder(const QString &name)
{
    const QFileInfo socket(name);
    if (!socket.isAbsolute())
        return false;
    struct stat folder { };
    if (::stat(QFile::encodeName(socket.absolutePath()).constData(), &folder) != 0)
        return false;
    return S_ISDIR(folder.st_mode) && folder.st_uid == ::geteuid() && (folder.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject *parent) : QObject(parent), m_name(std::move(serverName)) { }

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName()
{
    // Qt hands out the runtime folder only when it belongs to this user and
    // no one else may enter it.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime + u"/nuvela_attendance.links"_s;
    return u"nuvela_attendance-"_s + QString::number(::geteuid());
}

bool SingleInstance::handOver(const QString &link, int limitMs)
{
    QByteArray message = link.toUtf8();
    message.append('\n');
    if (message.size() > kMaxMessageBytes || message.count('\n') != 1)
        return false;
    const QDeadlineTimer deadline(limitMs);
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    if (!peerIsSameUser(socket)) {
        qCWarning(lcSingleInstance)
            << "the program listening on the link socket runs as another user; not handing over";
        socket.abort();
        return false;
    }
    socket.write(message);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    QByteArray reply;
    while (!reply.contains('\n')) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        reply.append(socket.readAll());
        if (reply.size() > 16)
            return false;
    }
    socket.disconnectFromServer();
    return reply == "ok\n";
}

bool SingleInstance::listen()
{
    if (isListening())
        return true;
    if (!m_server) {
        m_server = new QLocalServer(this);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    }
    // Someone still answers: that program takes the links. (Asked first:
    // an owner-only socket is made aside and moved into place, which would
    // take the name from a program still listening.)
    {
        QLocalSocket probe;
        probe.connectToServer(m_name);
        if (probe.waitForConnected(kProbeLimitMs)) {
            probe.abort();
            return false;
        }
    }
    // Whatever is left at the name belongs to a run that ended.
    QLocalServer::removeServer(m_name);
    // In a folder no one else may enter, the socket is made in its place and
    // then kept to its owner. Elsewhere it is made owner-only in a folder of
    // its own beside the name and moved into place; making and removing that
    // folder waits for the disk, on a start before its first frame.
    if (inPrivateFolder(m_name)) {
        m_server->setSocketOptions(QLocalServer::NoOptions);
        if (m_server->listen(m_name)) {
            if (::chmod(QFile::encodeName(m_name).constData(), S_IRWXU) == 0)
                return true;
            m_server->close();
            QLocalServer::removeServer(m_name);
        }
    }
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server->listen(m_name))
        return true;
    qCWarning(lcSingleInstance).noquote() << u"cannot listen for links: "_s + m_server->errorString();
    return false;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(*socket)) {
            qCWarning(lcSingleInstance) << "refused a link socket peer of another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_buffers.insert(socket, {});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        onReadyRead(socket);
    }
}

void SingleInstance::onReadyRead(QLocalSocket *socket)
{
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end())
        return;
    it->append(socket->read(kMaxMessageBytes - it->size() + 1));
    const qsizetype end = it->indexOf('\n');
    if (end < 0) {
        if (it->size() >= kMaxMessageBytes) {
            m_buffers.erase(it);
            socket->abort();
        }
        return;
    }
    const QString link = QString::fromUtf8(it->left(end)).trimmed();
    m_buffers.erase(it);
    socket->write("ok\n");
    socket->flush();
    socket->disconnectFromServer();
    if (!link.isEmpty())
        Q_EMIT linkReceived(link);
}

} // namespace nuvela

#include "moc_single_instance.cpp"
