#pragma once

#include <QDialog>
#include <QString>
#include <vector>

class PrinterBackend;
class QListWidget;
class QPrinter;
class QPushButton;

// "Please Select a Printer": lists the installed printers, makes a chosen one the default at once,
// and keeps the confirmed choice in three strings for the report windows.
class frmSelectPrinter : public QDialog
{
    Q_OBJECT
public:
    // `printer` is the printer object that "Setup" adjusts.
    frmSelectPrinter(PrinterBackend& backend, QPrinter& printer, QWidget* parent = nullptr);

    // The last confirmed choice; empty until OK is first pressed with an entry selected.
    QString PrinterName;
    QString PrinterPort;
    QString DriverName;

    void Change_Printer_To(const QString& Value1);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();
    void LSTPrinters_Click(int row);
    void cmdOK_Click();
    void Command1_Click();
    void BTNSetup_Click();

    PrinterBackend& m_backend;
    QPrinter& m_printer;
    QListWidget* m_list;
    QPushButton* m_setup;
    std::vector<QString> m_names, m_ports, m_drivers;
};
