#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

// Lets one console run per user, settings store and data folder: the first claims a lock and
// listens on a local socket, both in the user's private runtime folder; a later start finds the
// lock taken and asks the running one to come to the front. A lock whose process is gone is taken
// over.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        Claimed, // this is the only instance; it now listens for later starts
        Taken,   // another instance holds the lock
        Failed,  // the lock or the socket could not be set up: errorString() says why
    };
    Claim claim();
    // Asks the running instance to activate itself; false when none answered.
    bool notifyRunning(int timeoutMs = 2000);
    // The process that holds the lock, or 0 when unknown.
    qint64 holderProcess() const;
    const QString& errorString() const { return m_error; }

    // A name per user, configuration folder and data folder (canonical paths), so one settings
    // store and one working database are only ever used by one console.
    static QString defaultName();
    // $XDG_RUNTIME_DIR when it is a folder of the user's own and private, else a private folder of
    // the user's own in the temporary folder (made when missing); empty when neither can be had.
    static QString runtimeFolder(QString* error = nullptr);

signals:
    void activationRequested();

private:
    QString m_name;
    QString m_folder;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
