#pragma once

#include "ImageList.h"
#include "PropertySheetData.h"

#include <QDialog>
#include <QList>
#include <array>

class DbSession;
class ListView;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TreeView;

// The property sheet of one computer: everything the inventory holds about it for one configuration,
// read-only, on ten tabs. Each tab is filled the first time it is shown during one opening.
class frmProperties : public QDialog
{
    Q_OBJECT
public:
    explicit frmProperties(DbSession& session, QWidget* parent = nullptr);
    ~frmProperties() override;

    // Set by the caller before the window is shown.
    QString sCompName;
    int ConfID = 0;

    void Form_Load();
    void Form_Activate();
    void tabInfo_Click(int previousTab);
    void tvDevices_NodeClick(const QString& key);
    void cmdOK_Click();

    QTabWidget* tabInfo = nullptr;
    TreeView* tvDevices = nullptr;
    ListView* lvDrives = nullptr;
    ListView* lvODBC = nullptr;
    ListView* lvPrinter = nullptr;
    ListView* lvUn = nullptr;
    QPushButton* cmdOK = nullptr;
    QList<QLabel*> txtPers, txtCpu, txtIO, txtOS, txtOffice;
    QList<QWidget*> txtDevice; // read-only boxes; 2, 5 and 6 have several lines

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillNetPersonal(const QString& name);
    void FillCPU(const QString& name);
    void FillDevices(const QString& name);
    void FillDrives(const QString& name);
    void FillInput(const QString& name);
    void FillOffice(const QString& name);
    void FillODBC(const QString& name);
    void FillOS(const QString& name);
    void FillPrinters(const QString& name);
    void FillUninstall(const QString& name);
    void fillList(ListView* list, const PropertySheetData::ListTab& tab, const QString& name);
    void setDeviceText(int index, const QString& text);
    // The shared recordset gives way to each query of the sheet.
    void releaseRecordset();

    DbSession& m_session;
    ImageList ImgDevice;
    std::array<bool, 10> TabLoaded{};
    bool m_loaded = false;
};
