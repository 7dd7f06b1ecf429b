#pragma once

#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QThread>
#include <csignal>
#include <sys/types.h>

// A print system of a test's own: a CUPS daemon on a configuration, spool and socket in a temporary
// folder, with one queue, "VandPDF", the default, which writes each job's file as it comes to out.pdf there.
// It never touches the machine's own CUPS: this process reaches it through its socket only, and keeps
// its printer choices in that folder too. Stopped when the test ends.
class PrintSystem
{
public:
    static constexpr const char* kQueue = "VandPDF";

    PrintSystem()
    {
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/sbin"});
        if (cupsd.isEmpty()) {
            m_failure = QStringLiteral("cupsd is not installed (Debian package cups-daemon)");
            return;
        }
        for (const char* folder : {"conf", "spool", "cache", "state", "log", "temp", "client", "bin/backend"})
            QDir().mkpath(m_folder.path(QString::fromLatin1(folder)));
        const QString root = m_folder.path();
        // The daemon's own user reaches its files: the spool, and the queue's output.
        for (const QString& open : {root, m_folder.path("spool"), m_folder.path("temp")})
            QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        m_socket = m_folder.path("cups.sock");
        m_folder.write("conf/cupsd.conf", QStringLiteral("Listen %1\n"
                                                         "Browsing No\nWebInterface No\nLogLevel warn\n"
                                                         "MaxJobs 0\nPreserveJobHistory Yes\n"
                                                         "<Location />\n  Order allow,deny\n  Allow all\n"
                                                         "</Location>\n")
                                              .arg(m_socket)
                                              .toUtf8());
        m_folder.write("conf/cups-files.conf",
                       QStringLiteral("ServerRoot %1/conf\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                                      "StateDir %1/state\nTempDir %1/temp\nErrorLog %1/log/error_log\n"
                                      "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                                      "ServerBin %1/bin\nPrintcap %1/state/printcap\n")
                           .arg(root)
                           .toUtf8());
        // Its programs are the system's, but for the queue's device: a backend that writes each job's file,
        // as it comes, to the file its address names.
        QFile::link(QStringLiteral("/usr/lib/cups/daemon"), m_folder.path("bin/daemon"));
        QFile::link(QStringLiteral("/usr/lib/cups/filter"), m_folder.path("bin/filter"));
        const QString backend = m_folder.write("bin/backend/vandfile", "#!/bin/sh\n"
                                                                       "[ $# -eq 0 ] && exit 0\n"
                                                                       "cat ${6:--} > \"${DEVICE_URI#vandfile:}\"\n");
        QFile::setPermissions(backend, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_folder.write("conf/printers.conf", QStringLiteral("<DefaultPrinter %1>\nInfo Virtual PDF printer\n"
                                                            "DeviceURI vandfile:%2\nState Idle\nAccepting Yes\n"
                                                            "Shared No\n</DefaultPrinter>\n")
                                                 .arg(QString::fromLatin1(kQueue), output())
                                                 .toUtf8());
        m_daemon.setProgram(cupsd);
        m_daemon.setArguments(
            {"-f", "-c", m_folder.path("conf/cupsd.conf"), "-s", m_folder.path("conf/cups-files.conf")});
        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
        m_daemon.start();
        m_daemon.waitForStarted();
        // Up once its socket answers.
        for (int i = 0; i < 200 && m_daemon.state() == QProcess::Running; ++i) {
            if (QFile::exists(m_socket) && lpstat({"-r"}).contains("is running"))
                break;
            QThread::msleep(25);
        }
        if (m_daemon.state() != QProcess::Running || !QFile::exists(m_socket)) {
            m_failure =
                QStringLiteral("cupsd did not start: %1 %2").arg(QString::fromUtf8(m_daemon.readAll()), errorLog());
            return;
        }
        // This process prints through that daemon alone.
        qputenv("CUPS_SERVER", m_socket.toUtf8());
        qputenv("CUPS_SERVERROOT", m_folder.path("client").toUtf8());
        qputenv("HOME", m_folder.path("client").toUtf8());
    }
    ~PrintSystem()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_daemon.processId()), SIGTERM);
            if (!m_daemon.waitForFinished(5000))
                m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
    PrintSystem(const PrintSystem&) = delete;
    PrintSystem& operator=(const PrintSystem&) = delete;

    // Why the daemon could not start; empty when it runs.
    const QString& failure() const { return m_failure; }
    // The file the queue writes.
    QString output() const { return m_folder.path("out.pdf"); }
    // lpstat's answer on this daemon.
    QString lpstat(const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment([this] {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("CUPS_SERVER", m_socket);
            return environment;
        }());
        process.start(QStringLiteral("lpstat"), arguments);
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }
    // The jobs the queue was given, done or not.
    QString jobs() const { return lpstat({"-W", "all", "-o", QString::fromLatin1(kQueue)}).trimmed(); }
    // Waits until the queue has no job left to do; false after ten seconds.
    bool idle() const
    {
        for (int i = 0; i < 400; ++i) {
            if (lpstat({"-W", "not-completed", "-o", QString::fromLatin1(kQueue)}).trimmed().isEmpty())
                return true;
            QThread::msleep(25);
        }
        return false;
    }
    QString errorLog() const
    {
        QFile log(m_folder.path("log/error_log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

private:
    TestFolder m_folder;
    QString m_socket;
    QProcess m_daemon;
    QString m_failure;
};
