/*
 * A dialog listing the custom reports in the program folder; OK or a double click opens the
 * selected one. btnCommand_Click checks that the report file and its settings file exist, then
 * reads the caption, SQL and group tree flag from the settings. It stops with a message box at the
 * first check that fails. RunCustomReport deletes any open report windows, loads the report file,
 * and opens a new frmAllReports with the SQL marked as an outside query; that window runs the
 * query itself once shown.
 */
#include "frmCustomReports.h"

#include "AppError.h"
#include "CustomReport.h"
#include "FileNames.h"
#include "ReportObject.h"
#include "Ui.h"
#include "WidgetHelpers.h"
#include "frmAllReports.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmCustomReports::frmCustomReports(DatabaseConnection& connection, ReportPrinting& printing,
                                   const QString& programFolder, QWidget* owner)
    : QDialog(owner, FixedDialogFlags), m_connection(connection), m_printing(printing), m_folder(programFolder)
{
    setObjectName(QStringLiteral("frmCustomReports"));
    setWindowTitle(QStringLiteral("Custom Reports Available"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Available Custom Reports:"), this);
    label->setObjectName(QStringLiteral("lblReports"));
    layout->addWidget(label);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstReports"));
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const char* names[] = {"OK", "Cancel"};
    for (int i = 0; i < 2; ++i) {
        auto* button = new QPushButton(QString::fromLatin1(names[i]), this);
        button->setObjectName(QStringLiteral("btnCommand_%1").arg(i));
        // No button is auto-default; only OK is made default below, so Enter presses OK.
        button->setAutoDefault(false);
        // The index is captured by value: 0 is OK and 1 Cancel, matching names.
        connect(button, &QPushButton::clicked, this, [this, i] { btnCommand_Click(i); });
        buttons->addWidget(button);
        if (i == 0)
            button->setDefault(true);
    }
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // A double click counts as OK on the item it made current.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { btnCommand_Click(0); });
    Form_Load();
}

void frmCustomReports::Form_Load()
{
    m_list->clear();
    // Filled from the folder on each load; here only the constructor calls it.
    m_list->addItems(CustomReport::availableReports(m_folder));
}

void frmCustomReports::btnCommand_Click(int Index)
{
    if (Index == 1) {
        reject();
        return;
    }
    QListWidgetItem* item = m_list->currentItem();
    // With no current item, or one that is not selected, OK does nothing and shows no message.
    if (!item || !item->isSelected())
        return;
    Ui& ui = Ui::current();
    const QString name = item->text();
    const QString reportFile = files::joinPath(m_folder, name);
    if (!FileExists(reportFile)) {
        ui.msgBox(QStringLiteral("The report was not found! Please select another."), Ui::Question,
                  QStringLiteral("Report Not Found"));
        return;
    }
    const QString settings = CustomReport::settingsFileOf(m_folder, name);
    // An empty name means no settings file is known for the report; one message covers both cases.
    if (settings.isEmpty() || !FileExists(settings)) {
        ui.msgBox(QStringLiteral("The report's setting file was not found!"), Ui::Question,
                  QStringLiteral("No Settings!"));
        return;
    }
    QString caption, sql;
    // Nonzero after reading turns on the group tree in the report window.
    int16_t groupTree = 0;
    if (!GetReportSet(settings, caption, sql, groupTree)) {
        ui.msgBox(QStringLiteral("An error occured opening and reading the report setting file!"), Ui::Question,
                  QStringLiteral("Error in Setting file"));
        return;
    }
    RunCustomReport(reportFile, caption, sql, groupTree);
}

void frmCustomReports::RunCustomReport(const QString& reportFile, const QString& caption, const QString& sql,
                                       int16_t groupTree)
{
    try {
        // Every open frmAllReports is deleted before the new one is made.
        frmAllReports::UnloadAll();
        const CustomReport::Loaded loaded = CustomReport::load(reportFile, caption);
        // The dialog is the parent, so a report window still open is deleted along with the
        // dialog.
        auto* window = new frmAllReports(m_connection, m_printing, this);
        window->Report = std::make_shared<ReportObject>(loaded.definition);
        window->QueryString = sql;
        // Makes frmAllReports run the settings file's SQL as an outside query and add that query's
        // own error text to its message.
        window->OutsideQuery = true;
        window->Notice = loaded.notice;
        window->DisplayGroupTree = groupTree != 0;
        window->setWindowTitle(caption);
        // Modal over this dialog, which stays open behind it.
        window->setWindowModality(Qt::ApplicationModal);
        // The query does not run inside this call; frmAllReports starts it from the event loop
        // after the show.
        window->showMaximized();
    } catch (const AppError& error) {
        // If load throws, the older windows are already gone and no new one is made.
        Ui::current().errorBox(error, QStringLiteral("Error#"));
    }
}
