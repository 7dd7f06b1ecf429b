/*
 * Implements the Options dialog, whose four tabs edit the default paths, the VAND Collector
 * settings, the import time frame and the admin password. Form_Load fills the tabs from
 * ConsoleSettings and the DbSession. The General tab shows the VANDPRO.INI read from the folder
 * above the import folder, and m_collectorFolder records which folder that was, so OK writes that
 * file only when the same folder is still chosen and its file was not passed over. OK checks the
 * time frame before it stores anything, then saves all the console settings together and, if the
 * database path was edited, relinks the session.
 */
#include "frmOptions.h"

#include "AdminList.h"
#include "AppError.h"
#include "AppPaths.h"
#include "ConsoleSettings.h"
#include "DbSession.h"
#include "FileNames.h"
#include "FolderIndex.h"
#include "Helpers.h"
#include "Profile.h"
#include "Text.h"
#include "Ui.h"
#include "WidgetHelpers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

namespace {
const QString section = QStringLiteral("STARTUP");
const QString fileName = QStringLiteral("VANDPRO.INI");
// These must match the order of the page() calls in the constructor, which is Default Paths 0,
// General 1, Import Times 2, Password 3.
constexpr int GeneralTab = 1;
constexpr int ImportTimesTab = 2;
// The number of the box shown when no program could open the agreement document.
constexpr int OpenDocumentError = 75;

// Builds an object name such as "txtPath(2)" from a base name and an index.
QString indexed(const char* name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// Each item keeps its number as item data. The box starts with nothing chosen, so a loaded value
// that matches no item stays visibly unchosen.
QComboBox* list(QWidget* parent, const char* name, const std::vector<std::pair<QString, int>>& items)
{
    auto* result = new QComboBox(parent);
    result->setObjectName(QLatin1String(name));
    for (const auto& [caption, data] : items)
        result->addItem(caption, data);
    result->setCurrentIndex(-1);
    return result;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* result = new QPushButton(caption, parent);
    result->setObjectName(name);
    // With autoDefault off, giving the button focus does not make it the one the Enter key
    // presses.
    result->setAutoDefault(false);
    return result;
}

// Adds a tab holding a captioned frame with a stretch below it, and hands the frame's grid back
// through the reference so the caller can fill it.
QWidget* page(QTabWidget* tabs, const QString& tab, const QString& frameCaption, QGridLayout*& grid)
{
    auto* result = new QWidget(tabs);
    auto* frame = new QGroupBox(frameCaption, result);
    grid = new QGridLayout(frame);
    auto* layout = new QVBoxLayout(result);
    layout->addWidget(frame);
    layout->addStretch();
    tabs->addTab(result, tab);
    return result;
}

void settingsNotSaved()
{
    Ui::current().msgBox(QStringLiteral("The settings could not be saved. Please check that the configuration "
                                        "folder can be written, then try again."),
                         Ui::Critical, QStringLiteral("Settings not saved"));
}
} // namespace

// One entry for each collector key, giving the key, the text used when the file lacks it, and the
// combo box that shows it. The null member stands for the agreement path, which lives in
// txtAGREEPATH instead of a list.
const std::array<frmOptions::CollectorKey, 4> frmOptions::CollectorKeys{{
    {"DELAYTIMER", "30", &frmOptions::CMBSeconds},
    {"ASKNEWUSERINFO", "0", &frmOptions::CMBInfo},
    {"PINGSOUND", "0", &frmOptions::CMBSound},
    {"AGREEPATH", "", nullptr},
}};

frmOptions::frmOptions(DbSession& session, ConsoleSettings& settings, QWidget* parent)
    : QDialog(parent, FixedDialogFlags), m_session(session), m_settings(settings)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    QGridLayout* grid = nullptr;
    QWidget* paths = page(SSTab1, QStringLiteral("Default Paths"), QStringLiteral("Paths / Locations "), grid);
    const QString pathCaptions[] = {QStringLiteral("Default Location For VAND Collector Files:"),
                                    QStringLiteral("Default Location For VAND Admin Data File"),
                                    QStringLiteral("Default Location For Backup Data File")};
    for (int i = 0; i < 3; ++i) {
        txtPath[i] = new QLineEdit(paths);
        txtPath[i]->setObjectName(indexed("txtPath", i));
        txtPath[i]->setMinimumWidth(320);
        BTNInfo[i] = button(paths, indexed("BTNInfo", i), QStringLiteral("..."));
        // Each path takes two grid rows, a label across both columns and then the box with its
        // browse button. For example, i = 2 uses rows 4 and 5.
        grid->addWidget(new QLabel(pathCaptions[i], paths), i * 2, 0, 1, 2);
        grid->addWidget(txtPath[i], i * 2 + 1, 0);
        grid->addWidget(BTNInfo[i], i * 2 + 1, 1);
    }

    QWidget* general =
        page(SSTab1, QStringLiteral("General"), QStringLiteral("These settings are applicable to all machines"), grid);
    CMBSeconds = list(general, "CMBSeconds",
                      {{QStringLiteral("None"), 0},
                       {QStringLiteral("5 Sec"), 5},
                       {QStringLiteral("10 Sec"), 10},
                       {QStringLiteral("15 Sec"), 15},
                       {QStringLiteral("20 Sec"), 20},
                       {QStringLiteral("25 Sec"), 25},
                       {QStringLiteral("30 Sec"), 30},
                       {QStringLiteral("60 Sec"), 60}});
    CMBInfo = list(general, "CMBInfo", {{QStringLiteral("No"), 0}, {QStringLiteral("Yes"), 1}});
    CMBSound = list(general, "CMBSound", {{QStringLiteral("No"), 0}, {QStringLiteral("Yes"), 1}});
    const std::pair<QString, QComboBox*> questions[] = {
        {QStringLiteral("How long should the VAND Collector wait after logon to collect and report information:"),
         CMBSeconds},
        {QStringLiteral("Should the VAND Collector ask new users their personal information:"), CMBInfo},
        {QStringLiteral("Should the VAND Collector make a audible sound when collecting data ?"), CMBSound}};
    int row = 0;
    for (const auto& [question, box] : questions) {
        auto* label = new QLabel(question, general);
        label->setWordWrap(true);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row++, 1);
    }
    txtAGREEPATH = new QLineEdit(general);
    txtAGREEPATH->setObjectName(QStringLiteral("txtAGREEPATH"));
    // Lets eventFilter catch double-clicks on this line, which open the agreement document.
    txtAGREEPATH->installEventFilter(this);
    BTNInfo[3] = button(general, indexed("BTNInfo", 3), QStringLiteral("..."));
    grid->addWidget(new QLabel(QStringLiteral("File to display for the agreement"), general), row++, 0, 1, 2);
    grid->addWidget(txtAGREEPATH, row, 0);
    grid->addWidget(BTNInfo[3], row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Double-Click the above line to view the document"), general), row, 0, 1,
                    2);

    QWidget* times = page(SSTab1, QStringLiteral("Import Times"), QStringLiteral(" Time Frame Import "), grid);
    txtOld = new QLineEdit(times);
    txtOld->setObjectName(QStringLiteral("txtOld"));
    cmbOld = list(times, "cmbOld",
                  {{QStringLiteral("Second"), 0},
                   {QStringLiteral("Minute"), 1},
                   {QStringLiteral("Hour"), 2},
                   {QStringLiteral("Day"), 3}});
    grid->addWidget(new QLabel(QStringLiteral("Import only data files that have been changed more than"), times), 0, 0,
                    1, 2);
    grid->addWidget(txtOld, 1, 0);
    grid->addWidget(cmbOld, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("from last import time stamp."), times), 2, 0, 1, 2);

    QWidget* password =
        page(SSTab1, QStringLiteral("Password"), QStringLiteral("Change Password for this Admin Module"), grid);
    const QString passwordCaptions[] = {QStringLiteral("Current Password :"), QStringLiteral("New Password :"),
                                        QStringLiteral("Verify Password :")};
    for (int i = 0; i < 3; ++i) {
        txtPassword[i] = new QLineEdit(password);
        txtPassword[i]->setObjectName(indexed("txtPassword", i));
        txtPassword[i]->setEchoMode(QLineEdit::Password);
        grid->addWidget(new QLabel(passwordCaptions[i], password), i, 0);
        grid->addWidget(txtPassword[i], i, 1, 1, 2);
    }
    btnCancelChange = button(password, QStringLiteral("btnCancelChange"), QStringLiteral("Cancel"));
    btnChange = button(password, QStringLiteral("btnChange"), QStringLiteral("Change"));
    grid->addWidget(btnCancelChange, 3, 1);
    grid->addWidget(btnChange, 3, 2);
    // Both stay disabled until something is typed into the Current Password box.
    btnCancelChange->setEnabled(false);
    btnChange->setEnabled(false);

    cmdOK = button(this, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    cmdCancel = button(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (QLineEdit* box :
         {txtPath[0], txtPath[1], txtPath[2], txtPassword[0], txtPassword[1], txtPassword[2], txtOld, txtAGREEPATH})
        selectAllOnFocus(box);
    for (int i = 0; i < 3; ++i) {
        // Only the database box (index 1) reacts. These connections are made before Form_Load, so
        // filling the boxes fires them too.
        connect(txtPath[i], &QLineEdit::textChanged, this, [this, i] { txtPath_Change(i); });
        connect(txtPassword[i], &QLineEdit::textChanged, this, [this, i] { txtPassword_Change(i); });
    }
    for (int i = 0; i < 4; ++i)
        connect(BTNInfo[i], &QPushButton::clicked, this, [this, i] { BTNInfo_Click(i); });
    // Rereads the General tab when the user leaves the import folder box after editing it.
    connect(txtPath[0], &QLineEdit::editingFinished, this, &frmOptions::importFolderEdited);
    connect(btnChange, &QPushButton::clicked, this, &frmOptions::btnChange_Click);
    connect(btnCancelChange, &QPushButton::clicked, this, &frmOptions::btnCancelChange_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);

    Form_Load();
}

// Returns the text before the last "/", reading LastInStr's result as a position counted from 1,
// with no value when there is no slash. For example, "D:/VAND/INF" gives 8 and so "D:/VAND".
// "/INF" gives an empty folder, which collectorFile and WriteCollectorSettings treat as "/".
std::optional<QString> frmOptions::collectorFolder(const QString& importDir)
{
    const int p = LastInStr(importDir, QStringLiteral("/"));
    if (p < 1)
        return std::nullopt;
    return importDir.left(p - 1);
}

QString frmOptions::collectorFile(const QString& folder)
{
    // Uses the file that findInFolder reports under this name. If it reports none, the result is
    // the path where the file would be created, such as "/VANDPRO.INI" for an empty folder.
    const QString existing = files::findInFolder(folder.isEmpty() ? QStringLiteral("/") : folder, fileName);
    return existing.isEmpty() ? folder + QLatin1Char('/') + fileName : existing;
}

void frmOptions::setGeneralAvailable(bool available)
{
    SSTab1->setTabEnabled(GeneralTab, available);
}

void frmOptions::Form_Load()
{
    const QString importDir = m_settings.text(Setting::ImportDir);
    txtPath[0]->setText(importDir);
    const std::optional<QString> folder = collectorFolder(importDir);
    // The General tab is usable only when the import folder has a parent folder to hold the
    // collector file.
    setGeneralAvailable(folder.has_value());
    if (folder)
        ReadCollectorSettings(*folder);
    txtPath[1]->setText(m_session.databasePath());
    txtPath[2]->setText(m_settings.text(Setting::BackupDir));
    txtOld->setText(QString::number(m_settings.int16(Setting::ImportTimeNum)));
    // A stored unit outside the list leaves no unit chosen.
    const int unit = m_settings.int16(Setting::ImportTime);
    cmbOld->setCurrentIndex(unit >= 0 && unit < cmbOld->count() ? unit : -1);
    // Filling txtPath[1] above fired txtPath_Change and set this flag. Clearing it here means only
    // the user's own edits cause a relink on OK.
    m_databaseChanged = false;
}

void frmOptions::SelectByItemData(QComboBox* list, int value)
{
    const int index = list->findData(value);
    // A value with no matching item leaves the current choice as it is.
    if (index >= 0)
        list->setCurrentIndex(index);
}

void frmOptions::ReadCollectorSettings(const QString& folder)
{
    const Profile profile(collectorFile(folder));
    // Others write into that folder: what stands there in the file's place is passed over at once.
    m_collectorFilePassedOver = !profile.readError().isEmpty();
    if (m_collectorFilePassedOver)
        Ui::current().msgBox(QStringLiteral("The settings file of the VAND Collectors '%1' was passed over: %2.\r\n\r\n"
                                            "The General tab shows the default settings, and OK leaves the file as it "
                                            "is.")
                                 .arg(files::shownName(profile.path()), profile.readError()),
                             Ui::Exclamation, QStringLiteral("Options"));
    for (const CollectorKey& key : CollectorKeys) {
        // A key that is missing from the file yields its default, for example "30" for DELAYTIMER,
        // which selects "30 Sec".
        const QString value = profile.value(section, QLatin1String(key.key), QLatin1String(key.missing));
        if (!key.list) {
            txtAGREEPATH->setText(value);
            continue;
        }
        QComboBox* list = this->*key.list;
        // A value that is not in the list leaves it unchosen, so OK keeps that value in the file
        // instead of writing what another folder's file held.
        list->setCurrentIndex(-1);
        SelectByItemData(list, text::leadingInt16Capped(value));
    }
    // This is recorded even when the file was passed over. That flag, not this folder, is what
    // keeps OK from writing the file.
    m_collectorFolder = folder;
}

// Returns an empty string when the file was written or the folder does not exist, and the error
// text otherwise.
QString frmOptions::WriteCollectorSettings(const QString& folder)
{
    // A folder that is not there gets no file.
    if (!QFileInfo(folder.isEmpty() ? QStringLiteral("/") : folder).isDir())
        return QString();
    Profile profile(collectorFile(folder));
    for (const CollectorKey& key : CollectorKeys) {
        const QComboBox* list = key.list ? this->*key.list : nullptr;
        // The agreement path is always written, trimmed. A list with nothing chosen sets nothing,
        // so its key keeps what the file already held.
        if (!list)
            profile.setValue(section, QLatin1String(key.key), txtAGREEPATH->text().trimmed());
        else if (list->currentIndex() >= 0)
            profile.setValue(section, QLatin1String(key.key), QString::number(list->currentData().toInt()));
    }
    QString error;
    if (profile.save(&error))
        return QString();
    // Falls back to a general message when the save reports no reason.
    return error.isEmpty() ? QStringLiteral("The file could not be written.") : error;
}

void frmOptions::importFolderEdited()
{
    const std::optional<QString> folder = collectorFolder(txtPath[0]->text());
    // An unchanged parent folder, or a path still without one, keeps the choices already made on
    // the General tab.
    if (folder == m_collectorFolder)
        return;
    setGeneralAvailable(folder.has_value());
    if (folder)
        ReadCollectorSettings(*folder);
    else
        m_collectorFolder.reset();
}

// Caps the typed amount for the chosen unit: 59 for seconds or minutes (0, 1) and 23 for hours
// (2), with no cap for days. For example, unit 2 with "30" gives the box "23" and the amount 23.
// The amount is left empty when the box's leading number does not fit an int16 or is negative.
frmOptions::TimeFrameEntry frmOptions::checkTimeFrame(int unit, const QString& typed)
{
    TimeFrameEntry entry{typed, std::nullopt};
    const double number = text::leadingNumber(typed);
    if ((unit == 0 || unit == 1) && number > 59)
        entry.box = QStringLiteral("59");
    else if (unit == 2 && number > 23)
        entry.box = QStringLiteral("23");
    int16_t amount = 0;
    if (text::toInt16(text::leadingNumber(entry.box), amount) && amount >= 0)
        entry.amount = amount;
    return entry;
}

void frmOptions::cmdOK_Click()
{
    Ui& ui = Ui::current();
    // Check the time frame before anything is stored.
    const int unit =
        cmbOld->currentIndex() >= 0 ? cmbOld->currentData().toInt() : m_settings.int16(Setting::ImportTime);
    const TimeFrameEntry frame = checkTimeFrame(unit, txtOld->text());
    // The box shows the capped text whether or not the check passes.
    txtOld->setText(frame.box);
    if (!frame.amount) {
        ui.msgBox(QStringLiteral("Please enter a whole number from 0 to 32767 for the import time frame."),
                  Ui::Exclamation, QStringLiteral("Import Times"));
        SSTab1->setCurrentIndex(ImportTimesTab);
        txtOld->setFocus();
        SelectAllText(txtOld);
        return;
    }

    const QString importDir = txtPath[0]->text();
    // Only the file the General tab was read from: another folder's agreement must not be wiped.
    if (!importDir.isEmpty()) {
        // Reads the typed folder's file now if it differs from the one the General tab was read
        // from. After this the folder comparison below fails only when there is no parent folder.
        importFolderEdited();
        // An empty import folder writes no collector file, yet it is still saved as the ImportDir
        // setting below.
        const std::optional<QString> folder = collectorFolder(importDir);
        if (folder && folder == m_collectorFolder && !m_collectorFilePassedOver) {
            const QString error = WriteCollectorSettings(*folder);
            if (!error.isEmpty())
                ui.msgBox(QStringLiteral("The settings of the VAND Collectors could not be written to ") +
                              files::shownName(collectorFile(*folder)) + QStringLiteral(".\r\n\r\n") + error,
                          Ui::Exclamation, QStringLiteral("Options"));
        }
    }

    const QString databasePath = txtPath[1]->text();
    // All of them or none.
    if (!m_settings.save({{Setting::Database, databasePath},
                          {Setting::ImportDir, importDir},
                          {Setting::BackupDir, txtPath[2]->text()},
                          {Setting::ImportTime, unit},
                          {Setting::ImportTimeNum, *frame.amount}})) {
        settingsNotSaved();
        return;
    }
    // The typed database is selected every time. Relinking happens only when its box was edited
    // after loading.
    m_session.selectDatabase(databasePath);
    if (m_databaseChanged) {
        m_session.Relink();
        // An emptied path leaves no database: do not keep the old one open under no name.
        if (databasePath.isEmpty()) {
            m_session.CloseQelDatabase(true);
            m_session.DisableMenus();
        }
    }
    accept();
}

void frmOptions::cmdCancel_Click()
{
    reject();
}

void frmOptions::BTNInfo_Click(int Index)
{
    switch (Index) {
    case 0: {
        // For the import folder, the chosen folder must have a parent to hold the collector file.
        // Otherwise the General tab is disabled and the path box keeps its old text.
        const QString folder =
            BrowseForFolder(QStringLiteral("Please select INF Directory"), this, paths::programFolder());
        if (folder.isEmpty())
            return;
        const std::optional<QString> parent = collectorFolder(folder);
        if (!parent) {
            setGeneralAvailable(false);
            Ui::current().msgBox(QStringLiteral("This is an invalid path!"));
            return;
        }
        setGeneralAvailable(true);
        // Setting the text from code does not emit editingFinished, so the collector file is read
        // directly here, even if the folder is the same as before.
        txtPath[0]->setText(folder);
        ReadCollectorSettings(*parent);
        return;
    }
    case 1: {
        const QString path =
            ShowOpen(QStringLiteral("VAND Database (*.mdb)|*.MDB"), QStringLiteral("Please select a database..."),
                     QStringLiteral("mdb"), this, QString());
        if (!path.isEmpty())
            txtPath[1]->setText(path.section(QChar(0), 0, 0));
        return;
    }
    case 2: {
        const QString folder =
            BrowseForFolder(QStringLiteral("Please select Default Backup Directory"), this, paths::programFolder());
        if (!folder.isEmpty())
            txtPath[2]->setText(folder);
        return;
    }
    case 3: {
        const QString path =
            ShowOpen(QStringLiteral("Agreement File (*.*)|*.*"), QStringLiteral("Please select the Agreement file "),
                     QStringLiteral("txt"), this, QString());
        if (!path.isEmpty())
            txtAGREEPATH->setText(path.section(QChar(0), 0, 0));
        return;
    }
    default:
        return;
    }
}

void frmOptions::txtAGREEPATH_DblClick()
{
    const QString path = txtAGREEPATH->text();
    // With no path given, the double-click opens the file picker instead.
    if (path.isEmpty()) {
        BTNInfo_Click(3);
        return;
    }
    const QFileInfo document(path);
    // A path that is missing or names a folder falls through to the "not found" message and then
    // the picker.
    if (document.isFile()) {
        // The desktop opens the document with its program; no shell sees the name.
        if (!Ui::current().openUrl(QUrl::fromLocalFile(document.absoluteFilePath()))) {
            const AppError failed(OpenDocumentError, QStringLiteral("VAND Error loading file.\r\n\r\nNo program "
                                                                    "could be started to open the document."));
            // The error box carries the number OpenDocumentError.
            Ui::current().errorBox(failed, QStringLiteral("Error#"));
        }
        return;
    }
    Ui::current().msgBox(QStringLiteral("That file was not found! Please select a file!"), Ui::Critical,
                         QStringLiteral("File not Found!"));
    BTNInfo_Click(3);
}

void frmOptions::txtPath_Change(int Index)
{
    // Any edit counts, even one that puts back the original path, and it makes OK relink the
    // database.
    if (Index == 1)
        m_databaseChanged = true;
}

void frmOptions::txtPassword_Change(int Index)
{
    // Only typing in the Current Password box enables Change and Cancel.
    if (Index != 0)
        return;
    btnChange->setEnabled(true);
    btnCancelChange->setEnabled(true);
}

void frmOptions::btnCancelChange_Click()
{
    for (QLineEdit* box : txtPassword)
        box->clear();
    // These buttons must be disabled after the boxes are cleared, because clearing box 0 emits
    // textChanged, which enables them again.
    btnChange->setEnabled(false);
    btnCancelChange->setEnabled(false);
}

void frmOptions::btnChange_Click()
{
    Ui& ui = Ui::current();
    const QString current = txtPassword[0]->text();
    const QString fresh = txtPassword[1]->text();
    // The checks run in order: both new boxes filled, then matching, and only then the old
    // password is looked up.
    if (fresh.isEmpty() || txtPassword[2]->text().isEmpty()) {
        ui.msgBox(QStringLiteral("The new password can not be blank. Please enter a new password!"));
        txtPassword[1]->setFocus();
        return;
    }
    if (fresh != txtPassword[2]->text()) {
        ui.msgBox(QStringLiteral("The Verify Password doesn't match the New Password. Please re-enter the New "
                                 "password."),
                  Ui::Critical, QStringLiteral("Mismatch!"));
        // A mismatch clears both new boxes but keeps the current password.
        txtPassword[1]->clear();
        txtPassword[2]->clear();
        txtPassword[1]->setFocus();
        return;
    }
    AdminList list = AdminList::load(m_settings);
    // When CurrentUser is empty, the old password alone finds the entry. Otherwise the user name
    // and the old password must match together.
    const int entry = CurrentUser.isEmpty() ? list.findByPassword(current) : list.find(CurrentUser, current);
    if (entry < 0) {
        ui.msgBox(QStringLiteral("Your old password is incorrect. Please retype old password."), Ui::Critical,
                  QStringLiteral("Incorrect Password"));
        txtPassword[0]->setFocus();
        return;
    }
    list.setPassword(entry, fresh);
    // The new password is set only in this loaded copy, so a failed save leaves the stored
    // password as it was.
    if (!list.save(m_settings)) {
        ui.msgBox(QStringLiteral("The password could not be saved. It has not been changed."), Ui::Critical,
                  QStringLiteral("Password not changed"));
        return;
    }
    ui.msgBox(QStringLiteral("Password changed!"), Ui::Question, QStringLiteral("Changed Password"));
    // On success the password boxes are cleared and the buttons disabled again.
    btnCancelChange_Click();
}

bool frmOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtAGREEPATH && event->type() == QEvent::MouseButtonDblClick) {
        txtAGREEPATH_DblClick();
        // The double-click is consumed here, so the line edit never gets it. Every other event
        // goes to the base filter.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
