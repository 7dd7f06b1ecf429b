#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

// Lets one instance of the console run per user: the first claims a lock and listens on a local
// socket; a later start finds the lock taken and asks the running one to come to the front.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only instance; it then listens for later starts.
    bool claim();
    // Asks the running instance to activate itself; false when none answered.
    bool notifyRunning(int timeoutMs = 2000);

    // A name per user and configuration folder, so test runs with their own folders do not meet.
    static QString defaultName();

signals:
    void activationRequested();

private:
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
