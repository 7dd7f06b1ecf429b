#pragma once

#include <QObject>
#include <QString>
#include <memory>

class FileLock;
class QLocalServer;

// Lets one console run per data folder: the first holds a lock on a file in the data folder itself
// for its whole life and listens on a local socket in the user's private runtime folder; a later
// start on the same data folder finds the lock taken, whatever its runtime folder, and asks the
// running one to come to the front. The lock ends with its process, so none is ever left stale.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // `name` names the socket; `dataFolder` is the folder the lock guards, which must exist.
    SingleInstance(const QString& name, const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        Claimed, // this is the only instance; it now listens for later starts
        Taken,   // another instance holds the lock of the data folder
        Failed,  // the lock or the socket could not be set up: errorString() says why
    };
    Claim claim();
    // Asks the running instance to activate itself; false when none answered.
    bool notifyRunning(int timeoutMs = 2000);
    // The process that holds the lock, or 0 when unknown.
    qint64 holderProcess() const;
    const QString& errorString() const { return m_error; }

    // The name of the lock file in the data folder.
    static const QString LockFileName;
    // A socket name per configuration folder and data folder (canonical paths).
    static QString defaultName();
    // $XDG_RUNTIME_DIR when it is a folder of the user's own and private, else a private folder of
    // the user's own in the temporary folder (made when missing); empty when neither can be had.
    static QString runtimeFolder(QString* error = nullptr);

signals:
    void activationRequested();

private:
    QString m_name;
    QString m_dataFolder;
    QString m_folder;
    QString m_error;
    std::unique_ptr<FileLock> m_lock;
    QLocalServer* m_server = nullptr;
};
