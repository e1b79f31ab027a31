// One client per data folder: lock file, local socket, the "raise" request and its answer.
#include "SingleInstance.h"

#include "Vorlek/Log.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace EventDashClient {

namespace {

const char kRaiseRequest[] = "raise\n";
const char kRaiseAnswer[] = "raised\n";
// The longest path a local socket may have (sun_path), less its terminating zero.
constexpr int kMaxSocketPath = 107;

} // namespace

SingleInstance::SingleInstance(const QString& folder)
    : m_folder(QDir(folder).absolutePath()),
      m_lock(QDir(folder).filePath(QStringLiteral("client.lock")))
{
    // Stale only when its process is gone: a client may run for weeks.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::lockFilePath() const
{
    return QDir(m_folder).filePath(QStringLiteral("client.lock"));
}

QString SingleInstance::socketName() const
{
    // In the data folder itself, which only its user can enter; a folder with a path too long
    // for a socket gets one in the user's runtime folder, named after the folder.
    const QString inFolder = QDir(m_folder).filePath(QStringLiteral("client.socket"));
    if (inFolder.toLocal8Bit().size() <= kMaxSocketPath)
        return inFolder;
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QFileInfo(runtime).isDir())
        runtime = QDir::tempPath();
    const QByteArray hash =
        QCryptographicHash::hash(QFileInfo(m_folder).canonicalFilePath().toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    return QDir(runtime).filePath(QStringLiteral("eventdash-%1.socket").arg(QLatin1String(hash)));
}

SingleInstance::Claim SingleInstance::claim()
{
    if (m_lock.tryLock(0))
        return Claim::Owner;
    if (m_lock.error() != QLockFile::LockFailedError)
        return Claim::Failed;
    QString host;
    QString app;
    if (!m_lock.getLockInfo(&m_ownerPid, &host, &app))
        m_ownerPid = 0;
    return Claim::OtherRunning;
}

bool SingleInstance::askOwnerToRaise(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socketName());
        if (socket.waitForConnected(std::max<qint64>(1, deadline.remainingTime()))) {
            socket.write(kRaiseRequest);
            socket.waitForBytesWritten(std::max<qint64>(1, deadline.remainingTime()));
            QByteArray answer;
            while (!answer.endsWith('\n') &&
                   socket.waitForReadyRead(std::max<qint64>(1, deadline.remainingTime())))
                answer += socket.readAll();
            if (answer == kRaiseAnswer)
                return true;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
}

bool SingleInstance::listen(std::function<void()> onRaise, QString* error)
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // This process holds the lock: a socket left by a client that died is stale.
    QLocalServer::removeServer(socketName());
    if (!m_server->listen(socketName())) {
        if (error)
            *error = m_server->errorString();
        VLOG_WARN("no single-instance socket: %s",
                  m_server->errorString().toLocal8Bit().constData());
        m_server.reset();
        return false;
    }
    QLocalServer* server = m_server.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [server, onRaise] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket,
                             &QLocalSocket::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, onRaise] {
                // Anything but the one request is dropped: the socket is only ours to use.
                const QByteArray request = socket->readAll();
                if (request != kRaiseRequest) {
                    socket->disconnectFromServer();
                    return;
                }
                onRaise();
                socket->write(kRaiseAnswer);
                socket->flush();
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

} // namespace EventDashClient
