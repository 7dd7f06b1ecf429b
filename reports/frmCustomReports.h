#pragma once

#include <QDialog>
#include <cstdint>

class DatabaseConnection;
class QListWidget;
class QPushButton;
class ReportPrinting;

// Lists the report files of the program folder that have a settings file, and opens the chosen one
// in the report window, modally; the dialog stays open behind it.
class frmCustomReports : public QDialog
{
    Q_OBJECT
public:
    frmCustomReports(DatabaseConnection& connection, ReportPrinting& printing, const QString& programFolder,
                     QWidget* owner = nullptr);

    // OK (0) and Cancel (1).
    void btnCommand_Click(int Index);

private:
    void Form_Load();
    void RunCustomReport(const QString& reportFile, const QString& caption, const QString& sql, int16_t groupTree);

    DatabaseConnection& m_connection;
    ReportPrinting& m_printing;
    QString m_folder;
    QListWidget* m_list;
};
