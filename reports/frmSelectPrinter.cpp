/*
 * A dialog for choosing a printer. The list shows each printer as "name on port", and selecting a
 * row makes that printer the system default at once through the backend. OK copies the selected
 * row's name, port and driver into the public fields and accepts. Cancel rejects without undoing a
 * default already set. Setup opens a print dialog on the given QPrinter, and Esc presses Setup
 * instead of cancelling. The three vectors run parallel to the list rows, so one row number
 * indexes all of them.
 */
#include "frmSelectPrinter.h"

#include "Helpers.h"
#include "Printers.h"
#include "Ui.h"
#include "WidgetHelpers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmSelectPrinter::frmSelectPrinter(PrinterBackend& backend, QPrinter& printer, QWidget* parent)
    : QDialog(parent, FixedDialogFlags), m_backend(backend), m_printer(printer)
{
    setObjectName(QStringLiteral("frmSelectPrinter"));
    setWindowTitle(QStringLiteral("Please Select a Printer"));

    auto* label = new QLabel(QStringLiteral("Select Printer:"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("LSTPrinters"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command1"));
    cancel->setAutoDefault(false);
    m_setup = new QPushButton(QStringLiteral("Setup"), this);
    m_setup->setObjectName(QStringLiteral("BTNSetup"));
    m_setup->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(m_setup);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(360, 240);
    // Fixed at the layout's size hint, but never smaller than 360 by 240.
    setFixedSize(sizeHint().expandedTo(QSize(360, 240)));

    connect(ok, &QPushButton::clicked, this, &frmSelectPrinter::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &frmSelectPrinter::Command1_Click);
    connect(m_setup, &QPushButton::clicked, this, &frmSelectPrinter::BTNSetup_Click);
    // The row the load selects fires no handler yet, since the signal is connected only
    // afterwards; the call below handles it once.
    Form_Load();
    // The default printer is selected during the load; that selection counts as a click too.
    connect(m_list, &QListWidget::currentRowChanged, this, &frmSelectPrinter::LSTPrinters_Click);
    if (m_list->currentRow() >= 0)
        LSTPrinters_Click(m_list->currentRow());
}

void frmSelectPrinter::Form_Load()
{
    // A failing step is passed over and the load goes on.
    QString key;
    bool haveDefault = false;
    try {
        if (const auto current = m_backend.defaultPrinter()) {
            // The key joins name, port and driver, so a printer matches only on all three: name P,
            // port L and driver D give PLD.
            key = current->deviceName + current->port + current->driverName;
            haveDefault = true;
        }
    } catch (...) {
    }
    // With no default printer, or a lookup that threw, Setup is disabled and the list stays empty.
    if (!haveDefault) {
        m_setup->setEnabled(false);
        return;
    }
    int remembered = -1;
    try {
        // A throw part way through keeps the rows added so far.
        for (const PrinterEntry& printer : m_backend.printers()) {
            m_names.push_back(printer.deviceName);
            m_ports.push_back(printer.port);
            m_drivers.push_back(printer.driverName);
            m_list->addItem(printer.deviceName + QStringLiteral(" on ") + printer.port);
            // If several printers match the key, the last one is selected.
            if (printer.deviceName + printer.port + printer.driverName == key)
                remembered = int(m_names.size()) - 1;
        }
    } catch (...) {
    }
    if (remembered >= 0)
        m_list->setCurrentRow(remembered);
}

void frmSelectPrinter::LSTPrinters_Click(int row)
{
    // Row -1 means the list has no current row; it and any row past the names are ignored.
    if (row >= 0 && row < int(m_names.size()))
        Change_Printer_To(m_names[size_t(row)]);
}

void frmSelectPrinter::Change_Printer_To(const QString& Value1)
{
    const PrinterBackend::Result result = m_backend.setDefault(Value1);
    Ui& ui = Ui::current();
    // Done shows nothing; AccessFailed shows two boxes, the second with the backend's error code.
    switch (result.status) {
    case PrinterBackend::Status::Done:
        break;
    case PrinterBackend::Status::AccessFailed:
        ui.msgBox(QStringLiteral("Could not access printer to change default printer."), Ui::OkOnly);
        ui.msgBox(QStringLiteral("errval= ") + QString::number(result.errorCode), Ui::OkOnly);
        break;
    case PrinterBackend::Status::SetFailed:
        ui.msgBox(QStringLiteral("Could not change default printer."), Ui::OkOnly);
        break;
    }
}

void frmSelectPrinter::cmdOK_Click()
{
    const int row = m_list->currentRow();
    // OK with no selected row still accepts, leaving the fields as they were.
    if (row >= 0 && row < int(m_names.size()) && m_list->currentItem() && m_list->currentItem()->isSelected()) {
        PrinterName = m_names[size_t(row)];
        PrinterPort = m_ports[size_t(row)];
        DriverName = m_drivers[size_t(row)];
    }
    accept();
}

void frmSelectPrinter::Command1_Click()
{
    reject();
}

void frmSelectPrinter::BTNSetup_Click()
{
    Ui::PrintChoice choice;
    // Setup works on the QPrinter given to the constructor; the row picked in the list does not
    // change it here.
    choice.printRange = 0;
    choice.disablePageNumbers = true;
    choice.disableSelection = true;
    ShowPrinter(m_printer, choice, this);
}

void frmSelectPrinter::keyPressEvent(QKeyEvent* event)
{
    // Esc answers "Setup", not Cancel.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // With Setup disabled (no default printer found), Esc is still accepted and does nothing,
        // so it never closes the dialog.
        if (m_setup->isEnabled())
            m_setup->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
