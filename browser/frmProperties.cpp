/*
 * Builds a fixed-size ten-tab properties dialog for one computer and fills each tab from the
 * database only the first time it is shown. The constructor lays out caption/value frames, a
 * device tree with a detail form, and four report lists. It collects the value controls into lists
 * (txtPers, txtCpu, txtDevice, txtIO, txtOffice, txtOS) whose order matches the label indexes that
 * the PropertySheetData readers pass back. showEvent runs Form_Load once, which clears TabLoaded
 * and sets the title from sCompName and ConfID, so both must be set before the dialog is first
 * shown. After that, every tab change goes through tabInfo_Click, and each filler closes the
 * session's shared recordset before it reads through the connection.
 */
#include "frmProperties.h"

#include "AppError.h"
#include "DbSession.h"
#include "ListView.h"
#include "TreeView.h"
#include "Ui.h"
#include "WidgetHelpers.h"

#include <QFile>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace PropertySheetData;

namespace {

// Placeholder text that each value label and device box holds until its tab is filled.
const QString notAvailable = QStringLiteral("n/a");

// Gives controls of one group names such as "txtPers(11)": the array name, then the index in
// parentheses, so each control can be found by its name.
QString itemName(const char* name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// A value the user can select and copy, in the sheet's blue.
QLabel* valueLabel(const char* arrayName, int index, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(itemName(arrayName, index));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 192));
    label->setPalette(palette);
    return label;
}

// A frame of caption and value rows; the value labels are appended to `values`.
QGroupBox* labelFrame(const QString& title, const char* arrayName, const std::vector<Label>& labels, int first,
                      int count, int indexBase, QList<QLabel*>& values, QWidget* parent)
{
    auto* frame = new QGroupBox(title, parent);
    auto* form = new QFormLayout(frame);
    form->setLabelAlignment(Qt::AlignRight);
    // Labels first..first+count-1 must exist in `labels`. indexBase only shifts object names,
    // while each value is appended to `values`, so frames that share a list must be built in label
    // order. For example, Personal Info (first 0, count 11, base 11) adds names
    // "txtPers(11)".."txtPers(21)" at positions 11..21, right after the 11 PC-related labels.
    for (int i = first; i < first + count; ++i) {
        QLabel* value = valueLabel(arrayName, indexBase + i, notAvailable, frame);
        form->addRow(QString::fromLatin1(labels[size_t(i)].caption), value);
        values << value;
    }
    return frame;
}

// Tabs are numbered in the order they are added here, and tabInfo_Click's switch depends on that
// order (0 Personal ... 9 Installed Software).
QWidget* page(QTabWidget* tabs, const QString& caption)
{
    auto* widget = new QWidget(tabs);
    tabs->addTab(widget, caption);
    return widget;
}

// A list tab: its caption line above the list.
ListView* listPage(QTabWidget* tabs, const QString& caption, const QString& text, const char* name,
                   const ImageList* images)
{
    QWidget* widget = page(tabs, caption);
    auto* layout = new QVBoxLayout(widget);
    layout->addWidget(new QLabel(text, widget));
    auto* list = new ListView(widget);
    list->setObjectName(QLatin1String(name));
    list->setImageList(images);
    list->setViewMode(ListView::Report);
    layout->addWidget(list);
    return list;
}

// Looks the icon up in the resources by file name. A missing file yields an empty icon instead of
// a failure, so the image list still gets its key.
QIcon picture(const char* file)
{
    const QString path = QStringLiteral(":/icons/%1.svg").arg(QLatin1String(file));
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

} // namespace

frmProperties::frmProperties(DbSession& session, QWidget* parent)
    : QDialog(parent, FixedDialogFlags), m_session(session)
{
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(QStringLiteral("Properties"));

    // The device tree and the four lists name their images by these keys; the node and tab data
    // supply the key strings.
    ImgDevice.add(QStringLiteral("Pr_No"), picture("device"));
    ImgDevice.add(QStringLiteral("Pr_Yes"), style()->standardIcon(QStyle::SP_MessageBoxWarning));
    ImgDevice.add(QStringLiteral("OS"), picture("system"));
    ImgDevice.add(QStringLiteral("DRIVE"), picture("drive"));
    ImgDevice.add(QStringLiteral("ODBC"), picture("database"));
    ImgDevice.add(QStringLiteral("PRINTER"), picture("printer"));
    ImgDevice.add(QStringLiteral("UNINSTALL"), picture("software"));

    tabInfo = new QTabWidget(this);
    tabInfo->setObjectName(QStringLiteral("tabInfo"));
    // All ten captions stay in sight; the window is as wide as they need.
    tabInfo->setUsesScrollButtons(false);

    // 0 Personal
    {
        QWidget* widget = page(tabInfo, QStringLiteral("Personal"));
        auto* layout = new QHBoxLayout(widget);
        // netTab labels 0–10 become txtPers 0–10. personalTab labels 0–10 follow as txtPers 11–21,
        // which matches the offset of 11 that FillNetPersonal uses.
        layout->addWidget(
            labelFrame(QStringLiteral("PC Related Info"), "txtPers", netTab().labels, 0, 11, 0, txtPers, widget), 0,
            Qt::AlignTop);
        layout->addWidget(
            labelFrame(QStringLiteral("Personal Info"), "txtPers", personalTab().labels, 0, 11, 11, txtPers, widget), 0,
            Qt::AlignTop);
    }
    // 1 CPU/RAM Etc.
    {
        QWidget* widget = page(tabInfo, QStringLiteral("CPU/RAM Etc."));
        auto* layout = new QHBoxLayout(widget);
        // One label table is split over three frames: CPU 0–10, Memory 11–16 and Audio 17–23.
        // txtCpu therefore holds 24 labels in table order, and each label's name index equals its
        // position.
        const auto& labels = cpuTab().labels;
        layout->addWidget(labelFrame(QStringLiteral("CPU"), "txtCpu", labels, 0, 11, 0, txtCpu, widget), 0,
                          Qt::AlignTop);
        auto* right = new QVBoxLayout;
        right->addWidget(labelFrame(QStringLiteral("Memory"), "txtCpu", labels, 11, 6, 0, txtCpu, widget));
        right->addWidget(labelFrame(QStringLiteral("Audio"), "txtCpu", labels, 17, 7, 0, txtCpu, widget));
        right->addStretch();
        layout->addLayout(right);
    }
    // 2 Devices
    {
        QWidget* widget = page(tabInfo, QStringLiteral("Devices"));
        auto* layout = new QHBoxLayout(widget);
        auto* left = new QVBoxLayout;
        left->addWidget(new QLabel(QStringLiteral("Devices :"), widget));
        tvDevices = new TreeView(widget);
        tvDevices->setObjectName(QStringLiteral("tvDevices"));
        tvDevices->setImageList(&ImgDevice);
        left->addWidget(tvDevices);
        layout->addLayout(left, 1);

        auto* frame = new QGroupBox(QStringLiteral("Device Information"), widget);
        auto* form = new QFormLayout(frame);
        form->setLabelAlignment(Qt::AlignRight);
        const char* captions[] = {"Problems :",   "Device Driver Date :", "Device I/O :",       "Device IRQ :",
                                  "Device DMA :", "Device Memory :",      "Other Information :"};
        for (int i = 0; i < 7; ++i) {
            QWidget* box = nullptr;
            // Boxes 2, 5 and 6 (I/O, Memory, Other Information) are four-line read-only text
            // areas; the rest are single-line edits. setDeviceText chooses the matching setter by
            // type.
            if (i == 2 || i == 5 || i == 6) {
                auto* lines = new QPlainTextEdit(notAvailable, frame);
                lines->setReadOnly(true);
                lines->setFixedHeight(lines->fontMetrics().lineSpacing() * 4);
                box = lines;
            } else {
                auto* line = new QLineEdit(notAvailable, frame);
                line->setReadOnly(true);
                box = line;
            }
            box->setObjectName(itemName("txtDevice", i));
            QPalette palette = box->palette();
            palette.setColor(QPalette::Text, QColor(0, 0, 192));
            box->setPalette(palette);
            form->addRow(QString::fromLatin1(captions[i]), box);
            txtDevice << box;
        }
        layout->addWidget(frame, 1, Qt::AlignTop);
        // The tree reports a node index; the lambda turns it into the node's key, which
        // readDeviceDetails looks up.
        connect(tvDevices, &TreeView::nodeClicked, this,
                [this](int node) { tvDevices_NodeClick(tvDevices->key(node)); });
    }
    // 3 Drives
    lvDrives = listPage(tabInfo, QStringLiteral("Drives"),
                        QStringLiteral("Non Networked and Networked drives on System :"), "lvDrives", &ImgDevice);
    // 4 I/O Devices
    {
        QWidget* widget = page(tabInfo, QStringLiteral("I/O Devices"));
        auto* layout = new QVBoxLayout(widget);
        const auto& labels = ioTab().labels;
        // Keyboard takes ioTab labels 0–3 and Mouse takes 4–7, giving eight txtIO entries.
        layout->addWidget(labelFrame(QStringLiteral("Keyboard"), "txtIO", labels, 0, 4, 0, txtIO, widget));
        layout->addWidget(labelFrame(QStringLiteral("Mouse"), "txtIO", labels, 4, 4, 0, txtIO, widget));
        layout->addStretch();
    }
    // 5 MS Office
    {
        QWidget* widget = page(tabInfo, QStringLiteral("MS Office"));
        auto* layout = new QVBoxLayout(widget);
        auto* frame = new QGroupBox(QStringLiteral("Microsoft Office"), widget);
        auto* grid = new QGridLayout(frame);
        QFont bold = font();
        bold.setBold(true);
        auto* application = new QLabel(QStringLiteral("Office Application :"), frame);
        auto* installed = new QLabel(QStringLiteral("Installed? (Which version)"), frame);
        application->setFont(bold);
        installed->setFont(bold);
        grid->addWidget(application, 0, 0, Qt::AlignRight);
        grid->addWidget(installed, 0, 1);
        auto* line = new QFrame(frame);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        grid->addWidget(line, 1, 0, 1, 2);
        const auto& captions = officeCaptions();
        // Six application rows start at grid row 2, below the bold header row and the separator
        // line. Each value starts as notInstalled rather than "n/a".
        for (int k = 0; k < 6; ++k) {
            grid->addWidget(new QLabel(QString::fromLatin1(captions[size_t(k)]), frame), k + 2, 0, Qt::AlignRight);
            QLabel* value = valueLabel("txtOffice", k, notInstalled, frame);
            grid->addWidget(value, k + 2, 1);
            txtOffice << value;
        }
        grid->setColumnStretch(1, 1);
        layout->addWidget(frame);
        layout->addStretch();
    }
    // 6 ODBC Drivers
    lvODBC = listPage(tabInfo, QStringLiteral("ODBC Drivers"),
                      QStringLiteral("Open-Database-Connectivity (ODBC) Drivers installed :"), "lvODBC", &ImgDevice);
    // 7 OS
    {
        QWidget* widget = page(tabInfo, QStringLiteral("OS"));
        auto* grid = new QGridLayout(widget);
        const auto& labels = osTab().labels;
        // The four OS frames take labels 0–4, 5–8, 9–13 and 14–15, which puts 16 entries in txtOS
        // in table order.
        grid->addWidget(labelFrame(QStringLiteral("OS Bootup Info"), "txtOS", labels, 0, 5, 0, txtOS, widget), 0, 0);
        grid->addWidget(labelFrame(QStringLiteral("OS Setup Info"), "txtOS", labels, 5, 4, 0, txtOS, widget), 0, 1);
        grid->addWidget(labelFrame(QStringLiteral("OS Registration Info"), "txtOS", labels, 9, 5, 0, txtOS, widget), 1,
                        0);
        grid->addWidget(labelFrame(QStringLiteral("Additional OS Info"), "txtOS", labels, 14, 2, 0, txtOS, widget), 1,
                        1, Qt::AlignTop);
        grid->setRowStretch(2, 1);
    }
    // 8 Printers
    lvPrinter = listPage(tabInfo, QStringLiteral("Printers"),
                         QStringLiteral("Local and Remote Printer Drivers installed :"), "lvPrinter", &ImgDevice);
    // 9 Installed Software
    lvUn = listPage(tabInfo, QStringLiteral("Installed Software"),
                    QStringLiteral("Programs installed on system which can be uninstalled from the Control Panel :"),
                    "lvUn", &ImgDevice);

    // The dialog's only button is captioned "Cancel"; clicking it closes the dialog through
    // reject().
    cmdOK = new QPushButton(QStringLiteral("Cancel"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    connect(cmdOK, &QPushButton::clicked, this, &frmProperties::cmdOK_Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabInfo);
    layout->addLayout(buttons);
    // With SetFixedSize and no tab scroll buttons, the window sizes to fit every tab caption and
    // its contents, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    tabInfo->setCurrentIndex(0);
    // The new index is ignored because tabInfo_Click reads currentIndex itself. The connection is
    // made after setCurrentIndex(0), so building the dialog triggers no fill.
    connect(tabInfo, &QTabWidget::currentChanged, this, [this] { tabInfo_Click(0); });
}

frmProperties::~frmProperties()
{
    // The controls draw with ImgDevice, a member that dies before the base class deletes them.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

// Form_Load runs only before the first show. Form_Activate runs after every show, but since
// TabLoaded is never cleared again, showing the dialog again refills nothing.
void frmProperties::showEvent(QShowEvent* event)
{
    if (!m_loaded)
        Form_Load();
    QDialog::showEvent(event);
    Form_Activate();
}

void frmProperties::Form_Load()
{
    // The size of TabLoaded limits which tab indexes tabInfo_Click accepts, and fill(false) marks
    // every tab as unfilled.
    TabLoaded.fill(false);
    setWindowTitle(caption(sCompName, ConfID));
    m_loaded = true;
}

void frmProperties::Form_Activate()
{
    tabInfo_Click(0);
}

void frmProperties::tabInfo_Click(int /*previousTab*/)
{
    // This ignores tab changes that happen before the first show, when sCompName and ConfID may
    // not be set yet.
    if (!m_loaded)
        return;
    // A negative index (no current tab) or a tab already filled returns here without a query.
    const int tab = tabInfo->currentIndex();
    if (tab < 0 || tab >= int(TabLoaded.size()) || TabLoaded[size_t(tab)])
        return;
    // A tab counts as filled even when its filler stopped early; it is not tried again.
    TabLoaded[size_t(tab)] = true;
    try {
        switch (tab) {
        case 0:
            FillNetPersonal(sCompName);
            break;
        case 1:
            FillCPU(sCompName);
            break;
        case 2:
            FillDevices(sCompName);
            break;
        case 3:
            FillDrives(sCompName);
            break;
        case 4:
            FillInput(sCompName);
            break;
        case 5:
            FillOffice(sCompName);
            break;
        case 6:
            FillODBC(sCompName);
            break;
        case 7:
            FillOS(sCompName);
            break;
        case 8:
            FillPrinters(sCompName);
            break;
        case 9:
            FillUninstall(sCompName);
            break;
        }
    } catch (const AppError& error) {
        // The first three tabs stop quietly with what they have shown; the others say why.
        if (tab > 2)
            Ui::current().errorBox(error, QStringLiteral("Error#"));
    }
}

void frmProperties::releaseRecordset()
{
    m_session.closeRecordset();
}

void frmProperties::FillNetPersonal(const QString& name)
{
    // Each filler closes the shared recordset before it reads through the connection; all ten tab
    // fillers and the node click do the same.
    releaseRecordset();
    readLabels(m_session.connection(), netTab(), name, ConfID,
               [this](int i, const QString& text) { txtPers[i]->setText(text); });
    // Personal values go to txtPers from position 11, after the eleven PC-related values from the
    // first reader.
    readLabels(m_session.connection(), personalTab(), name, ConfID,
               [this](int i, const QString& text) { txtPers[i + 11]->setText(text); });
}

void frmProperties::FillCPU(const QString& name)
{
    releaseRecordset();
    readLabels(m_session.connection(), cpuTab(), name, ConfID,
               [this](int i, const QString& text) { txtCpu[i]->setText(text); });
}

void frmProperties::FillInput(const QString& name)
{
    releaseRecordset();
    readLabels(m_session.connection(), ioTab(), name, ConfID,
               [this](int i, const QString& text) { txtIO[i]->setText(text); });
}

void frmProperties::FillOS(const QString& name)
{
    releaseRecordset();
    readLabels(m_session.connection(), osTab(), name, ConfID,
               [this](int i, const QString& text) { txtOS[i]->setText(text); });
}

void frmProperties::FillOffice(const QString& name)
{
    releaseRecordset();
    readOffice(m_session.connection(), name, ConfID,
               [this](int i, const QString& text) { txtOffice[i]->setText(text); });
}

void frmProperties::FillDevices(const QString& name)
{
    releaseRecordset();
    // A node with an empty parentKey becomes a root (-1). Otherwise its parent is looked up by key
    // in the tree, so a parent must be added before its children.
    readDeviceTree(m_session.connection(), name, ConfID, [this](const DeviceNode& node) {
        tvDevices->addNode(node.parentKey.isEmpty() ? -1 : tvDevices->find(node.parentKey), node.text, node.image,
                           node.key);
    });
}

void frmProperties::tvDevices_NodeClick(const QString& key)
{
    try {
        releaseRecordset();
        // An empty result leaves the seven boxes showing what they had before. A filled result is
        // read as exactly seven texts in caption order (Problems first, Other Information last).
        if (const auto texts = readDeviceDetails(m_session.connection(), key, ConfID))
            for (int i = 0; i < 7; ++i)
                setDeviceText(i, (*texts)[size_t(i)]);
    } catch (const AppError& error) {
        Ui::current().errorBox(error, QStringLiteral("Error#"));
    }
}

void frmProperties::setDeviceText(int index, const QString& text)
{
    // txtDevice holds QLineEdit and QPlainTextEdit boxes; a box of neither type is left unchanged.
    QWidget* box = txtDevice[index];
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setText(text);
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(box))
        lines->setPlainText(text);
}

void frmProperties::fillList(ListView* list, const ListTab& tab, const QString& name)
{
    // Columns are added on every call, which is fine only because TabLoaded lets each list tab be
    // filled once per dialog.
    for (const ColumnSpec& column : tab.columns)
        list->addColumn(QString::fromLatin1(column.header), column.twips);
    releaseRecordset();
    const QString image = QString::fromLatin1(tab.image);
    list->beginFill();
    try {
        // The first text of a row becomes the item text, or an empty string if the row has no
        // texts; texts 1.. become sub-items 1.. in column order.
        readListRows(m_session.connection(), tab, name, ConfID, [&](const QStringList& texts) {
            const int row = list->addItem(QString(), texts.value(0), image);
            for (int i = 1; i < texts.size(); ++i)
                list->setSubItem(row, i, texts[i]);
        });
    } catch (...) {
        list->endFill();
        throw;
    }
    list->endFill();
}

void frmProperties::FillDrives(const QString& name)
{
    fillList(lvDrives, drivesTab(), name);
}

void frmProperties::FillODBC(const QString& name)
{
    fillList(lvODBC, odbcTab(), name);
}

void frmProperties::FillPrinters(const QString& name)
{
    fillList(lvPrinter, printerTab(), name);
}

void frmProperties::FillUninstall(const QString& name)
{
    fillList(lvUn, uninstallTab(), name);
}

// The dialog is closed with a rejected result; no values are saved.
void frmProperties::cmdOK_Click()
{
    reject();
}
