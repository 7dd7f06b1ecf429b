#include "frmImport.h"

#include "AppError.h"
#include "AppPaths.h"
#include "BusyCursor.h"
#include "ConsoleSettings.h"
#include "Helpers.h"
#include "Settings.h"
#include "Twips.h"
#include "Ui.h"
#include "WidgetHelpers.h"
#include "cQelImport.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace {
QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips::toPixels(left), twips::toPixels(top), twips::toPixels(width), twips::toPixels(height));
}

template <typename Control> Control* place(Control* control, const char* name, const QRect& geometry)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    return control;
}

QProgressBar* progressBar(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* bar = place(new QProgressBar(parent), name, geometry);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}
} // namespace

frmImport::frmImport(DatabaseConnection& db, ConsoleSettings& settings, const ImportTimeFrame& frame,
                     const QString& programDir, QWidget* parent)
    : QDialog(parent, FixedDialogFlags), m_db(db), m_settings(settings), m_frame(frame), m_programDir(programDir)
{
    setObjectName(QStringLiteral("frmImport"));
    setFixedSize(twips::toPixels(5505), twips::toPixels(2175));

    Label1 =
        place(new QLabel(QStringLiteral("Import from Directory:"), this), "Label1", twipsRect(270, 240, 2355, 255));
    TXTImportDir = place(new QLineEdit(this), "TXTImportDir", twipsRect(240, 510, 3525, 255));
    BTNImport = place(new QPushButton(QStringLiteral("Import"), this), "BTNImport", twipsRect(4020, 180, 1245, 405));
    BTNImport->setDefault(true);
    BTNBrowse = place(new QPushButton(QStringLiteral("Browse"), this), "BTNBrowse", twipsRect(4020, 600, 1245, 405));
    btnCancel = place(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel", twipsRect(4020, 1500, 1245, 405));
    LBLName = place(new QLabel(QStringLiteral("Import Status :"), this), "LBLName", twipsRect(240, 960, 3495, 255));
    PBImport = progressBar(this, "PBImport", twipsRect(240, 1200, 3495, 195));
    LBLNameUser =
        place(new QLabel(QStringLiteral("User Status :"), this), "LBLNameUser", twipsRect(240, 1440, 3495, 255));
    PBImportUser = progressBar(this, "PBImportUser", twipsRect(240, 1680, 3495, 195));
    m_files = {PBImport, LBLName, 0, LBLName->text()};
    m_sections = {PBImportUser, LBLNameUser, 0, LBLNameUser->text()};
    setTabOrder(TXTImportDir, BTNImport);
    setTabOrder(BTNImport, BTNBrowse);
    setTabOrder(BTNBrowse, btnCancel);
    selectAllOnFocus(TXTImportDir);

    connect(BTNImport, &QPushButton::clicked, this, &frmImport::BTNImport_Click);
    connect(BTNBrowse, &QPushButton::clicked, this, &frmImport::BTNBrowse_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmImport::btnCancel_Click);

    Form_Load();
}

frmImport::~frmImport() = default;

QString frmImport::caption(int unit, int amount)
{
    static const char* const units[] = {"sec", "min", "hour", "day"};
    const QString word = unit >= 0 && unit <= 3 ? QString::fromLatin1(units[unit]) : QString();
    return QStringLiteral("Import INF files with ") + QString::number(amount) + QLatin1Char(' ') + word +
           QStringLiteral(" change");
}

void frmImport::Form_Load()
{
    // Always the program's own information folder, whatever folder was saved.
    TXTImportDir->setText(paths::infFolder(m_programDir));
    setWindowTitle(caption(m_frame.unit, m_frame.amount));
    Cancelled = false;
}

void frmImport::Form_Unload()
{
    if (Cancelled)
        return;
    const QString folder = TXTImportDir->text();
    if (!m_settings.save(Setting::ImportDir, folder)) {
        // Still the folder in force: the main window's unload tries to store it again.
        m_settings.hold(Setting::ImportDir, folder);
        Ui::current().msgBox(settings::saveFailure(), Ui::Exclamation, QStringLiteral("Settings"));
    }
}

void frmImport::BTNImport_Click()
{
    cImport = std::make_unique<cQelImport>(m_db, m_frame);
    m_started = {};
    connect(cImport.get(), &cQelImport::DoneSoFarUsers, this, &frmImport::cImport_DoneSoFarUsers);
    connect(cImport.get(), &cQelImport::DoneSoFarUser, this, &frmImport::cImport_DoneSoFarUser);
    Ui& ui = Ui::current();
    if (TXTImportDir->text().isEmpty()) {
        ui.msgBox(QStringLiteral("Please select a directory to import from first !"), Ui::Question,
                  QStringLiteral("No Directory"));
        return;
    }
    // The run cannot be stopped, nor another started or the folder changed: the buttons say so while
    // it lasts. Whatever ends it, the bars show where it got to before anything is told.
    const auto enableButtons = [this](bool enabled) {
        for (QPushButton* button : {BTNImport, BTNBrowse, btnCancel})
            button->setEnabled(enabled);
    };
    enableButtons(false);
    const auto runEnded = [this, enableButtons] {
        enableButtons(true);
        showProgressNow();
    };
    try {
        BusyCursor busy;
        bool cancelMoreMsg = false;
        const bool imported = cImport->ImportInfData(TXTImportDir->text(), QString(), cancelMoreMsg);
        busy.release();
        runEnded();
        cQelImport::ReportSkippedFiles(cImport->skippedFiles());
        if (!imported) {
            ui.msgBox(QStringLiteral("Failed to Import INF Files"), Ui::Critical, QStringLiteral("Import"));
            return;
        }
        // A run that passed over every file has told which and why, and has nothing to call a success.
        if (!cancelMoreMsg && !passedOverEveryFile())
            ui.msgBox(QStringLiteral("Import Successful!"), Ui::OkOnly, QStringLiteral("Import Ok!"));
    } catch (const AppError& error) {
        // An error the engine did not report itself: told here, and the dialog stays open.
        runEnded();
        ui.errorBox(error, QStringLiteral("Error#"));
        return;
    }
    done(Accepted);
}

void frmImport::BTNBrowse_Click()
{
    const QString folder = BrowseForFolder(QStringLiteral("Please select Import Directory"), this, m_programDir);
    if (!folder.isEmpty())
        TXTImportDir->setText(folder);
}

void frmImport::btnCancel_Click()
{
    Cancelled = true;
    done(Rejected);
}

bool frmImport::passedOverEveryFile() const
{
    if (m_started.personals > 0)
        return false;
    // Each computer starts its .org in the first pass and its .inf, or the .org once more, in the
    // second: n computers with i .inf files start 2n files, of which n + i differ.
    const qint64 computers = (m_started.originals + m_started.currents) / 2;
    const qint64 configurationFiles = computers + m_started.currents;
    // The engine names each file it passed over once; a personal file it passed over was not started.
    const auto& skipped = cImport->skippedFiles();
    const qint64 passedOver = std::count_if(skipped.begin(), skipped.end(), [](const cQelImport::SkippedFile& file) {
        return !file.name.endsWith(QLatin1String(".pnf"), Qt::CaseInsensitive);
    });
    return configurationFiles > 0 && passedOver >= configurationFiles;
}

void frmImport::cImport_DoneSoFarUsers(const QString& sUserName, double iPercent)
{
    if (sUserName.endsWith(QLatin1String(".org"), Qt::CaseInsensitive))
        ++m_started.originals;
    else if (sUserName.endsWith(QLatin1String(".inf"), Qt::CaseInsensitive))
        ++m_started.currents;
    else
        ++m_started.personals;
    m_files.percent = qRound(100 * iPercent);
    m_files.text = QStringLiteral("Import Status : ") + sUserName;
    keepShowingProgress();
}

void frmImport::cImport_DoneSoFarUser(const QString& sPosition, double iPercent)
{
    m_sections.percent = qRound(100 * iPercent);
    m_sections.text = QStringLiteral("User Status : ") + sPosition;
    keepShowingProgress();
}

void frmImport::Progress::show() const
{
    // A bar repaints by itself only once its value has moved a whole chunk past the value it last
    // painted, and a repaint of the label, which reaches a pixel into it, counts as one: so the whole
    // bar is painted anew whenever its percent changes.
    if (bar->value() != percent) {
        bar->setValue(percent);
        bar->update();
    }
    label->setText(text);
}

void frmImport::keepShowingProgress()
{
    if (m_repainter.isDue())
        showProgressNow();
}

void frmImport::showProgressNow()
{
    m_files.show();
    m_sections.show();
    m_repainter.repaintNow();
}

void frmImport::done(int result)
{
    if (!m_unloaded) {
        m_unloaded = true;
        Form_Unload();
    }
    QDialog::done(result);
}

void frmImport::reject()
{
    btnCancel_Click();
}

void frmImport::closeEvent(QCloseEvent* event)
{
    event->accept();
    done(Rejected);
}
