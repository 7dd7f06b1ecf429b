/*
 * Ensures that one console runs per data folder. claim first finds a private runtime folder, then
 * takes a lock file in the data folder, and only then clears any stale socket and listens on it. A
 * failure at any step returns Failed with m_error set, and a failed listen releases the lock
 * again. A later start gets Taken and calls notifyRunning, which connects to the socket named from
 * m_folder (set by claim) and m_name. Each connection the first instance accepts raises
 * activationRequested.
 */
#include "SingleInstance.h"

#include "AppPaths.h"
#include "FileLock.h"
#include "FileNames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether `path` is a real folder (not a link) of this user that nobody else may enter.
bool isPrivateFolder(const QString& path)
{
    struct stat info
    {
    };
    // lstat does not follow links, so a link to a folder fails S_ISDIR. The folder must belong to
    // the effective user and give group and others no rights at all.
    return ::lstat(files::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

QString canonical(const QString& path)
{
    const QString existing = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist yet, so the cleaned absolute path
    // stands in and a folder gives one name before and after it is made.
    return existing.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : existing;
}

} // namespace

const QString SingleInstance::LockFileName = QStringLiteral("vandadmin.lock");

SingleInstance::SingleInstance(const QString& name, const QString& dataFolder, QObject* parent)
    : QObject(parent), m_name(name), m_dataFolder(dataFolder)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName()
{
    const QByteArray key =
        (canonical(paths::configFolder()) + QLatin1Char('\n') + canonical(paths::dataFolder())).toUtf8();
    // The first 16 hex digits, 64 bits of the SHA-256 of both paths joined by a newline, so
    // different folder pairs get different socket names.
    return QStringLiteral("vandadmin-") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
}

QString SingleInstance::runtimeFolder(QString* error)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return runtime;
    const QString own = QDir::temp().filePath(QStringLiteral("vandadmin-%1").arg(::geteuid()));
    // Nothing is made where anything stands, even a dangling link. The mkdir result is ignored
    // because isPrivateFolder then judges whatever folder is there, whoever made it.
    if (!QFileInfo::exists(own) && !QFileInfo(own).isSymLink())
        ::mkdir(files::encodeName(own).constData(), 0700);
    if (isPrivateFolder(own))
        return own;
    if (error)
        *error = QStringLiteral("The folder '%1' is not a private folder of this user, so the console cannot make "
                                "sure that it runs only once.")
                     .arg(own);
    return QString();
}

SingleInstance::Claim SingleInstance::claim()
{
    // The runtime folder comes first, so a start that cannot have one takes no lock. m_folder
    // stays set after Taken, which is what notifyRunning needs.
    m_folder = runtimeFolder(&m_error);
    if (m_folder.isEmpty())
        return Claim::Failed;
    m_lock = std::make_unique<FileLock>(files::joinPath(m_dataFolder, LockFileName));
    switch (m_lock->tryLock(0)) {
    case FileLock::Result::Locked:
        break;
    case FileLock::Result::Taken:
        return Claim::Taken;
    case FileLock::Result::Failed:
        m_error = QStringLiteral("The lock file '%1' cannot be made: %2.")
                      .arg(files::shownName(m_lock->path()), m_lock->error());
        return Claim::Failed;
    }
    const QString socket = QDir(m_folder).filePath(m_name + QStringLiteral(".socket"));
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a crashed instance: its name is of this data folder, whose lock is ours now.
    QLocalServer::removeServer(socket);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // What the peer writes is never read: any connection counts as a request. The loop drains
        // every pending connection for a single signal.
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            emit activationRequested();
        }
    });
    if (!m_server->listen(socket)) {
        m_error = QStringLiteral("The console cannot listen on '%1' (%2).").arg(socket, m_server->errorString());
        // Released so that a failed claim does not block the next start.
        m_lock->unlock();
        return Claim::Failed;
    }
    return Claim::Claimed;
}

bool SingleInstance::notifyRunning(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(QDir(m_folder).filePath(m_name + QStringLiteral(".socket")));
    // False when nothing accepts the connection in time.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write("activate\n");
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return written;
}

qint64 SingleInstance::holderProcess() const
{
    // 0 also when claim never got as far as creating the lock.
    return m_lock ? m_lock->holderProcess() : 0;
}
