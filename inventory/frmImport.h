#pragma once

#include "WindowRepainter.h"
#include "cQelImport.h"

#include <QDialog>
#include <memory>

class ConsoleSettings;
class DatabaseConnection;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// "Import INF files ...": imports every computer of a chosen folder that changed outside the time
// frame, with one bar following the files and one the sections of the file being read. Closing it
// saves the folder as the import folder, unless it was cancelled (the Cancel button or Esc).
class frmImport : public QDialog
{
    Q_OBJECT

public:
    frmImport(DatabaseConnection& db, ConsoleSettings& settings, const ImportTimeFrame& frame,
              const QString& programDir, QWidget* parent = nullptr);
    ~frmImport() override;

    QLabel* Label1 = nullptr;
    QLineEdit* TXTImportDir = nullptr;
    QPushButton* BTNImport = nullptr;
    QPushButton* BTNBrowse = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* LBLName = nullptr;
    QProgressBar* PBImport = nullptr;
    QLabel* LBLNameUser = nullptr;
    QProgressBar* PBImportUser = nullptr;

    bool Cancelled = false;

    void Form_Load();
    void Form_Unload();
    void BTNImport_Click();
    void BTNBrowse_Click();
    void btnCancel_Click();
    void cImport_DoneSoFarUsers(const QString& sUserName, double iPercent);
    void cImport_DoneSoFarUser(const QString& sPosition, double iPercent);

    // "Import INF files with 30 min change" for unit 1 and amount 30.
    static QString caption(int unit, int amount);

    void done(int result) override;
    // Esc is the Cancel button.
    void reject() override;

protected:
    // The window frame's close button closes without cancelling.
    void closeEvent(QCloseEvent* event) override;

private:
    // What a bar and the label above it are to show; they take it when the windows next repaint.
    struct Progress
    {
        QProgressBar* bar = nullptr;
        QLabel* label = nullptr;
        int percent = 0;
        QString text;
        void show() const;
    };
    // Shows the latest progress and lets every window repaint, at most every few tens of milliseconds.
    void keepShowingProgress();
    // Shows the latest progress at once: the run has ended, or a message box follows.
    void showProgressNow();
    // Whether the run just ended passed over every file it started (it has named them, and imported
    // nothing nor found anything unchanged).
    bool passedOverEveryFile() const;

    DatabaseConnection& m_db;
    ConsoleSettings& m_settings;
    ImportTimeFrame m_frame;
    QString m_programDir;
    std::unique_ptr<cQelImport> cImport;
    bool m_unloaded = false;
    Progress m_files;
    Progress m_sections;
    WindowRepainter m_repainter;
    // The files the run started, by their kind.
    struct Started
    {
        qint64 originals = 0; // .org, in both passes
        qint64 currents = 0;  // .inf
        qint64 personals = 0; // .pnf, started only when imported
    } m_started;
};
