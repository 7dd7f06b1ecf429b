#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <optional>

class ConsoleSettings;
class DbSession;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// "Options": the import, database and backup paths, the collectors' settings file "VANDPRO.INI"
// beside the import folder, the import time frame and the password of an administrator. OK stores
// all but the password, which is stored the moment it is changed.
class frmOptions : public QDialog
{
    Q_OBJECT

public:
    frmOptions(DbSession& session, ConsoleSettings& settings, QWidget* parent = nullptr);

    // The folder whose "VANDPRO.INI" belongs to `importDir`: the part before its last "/" (the root
    // "/" gives ""); none when there is no "/".
    static std::optional<QString> collectorFolder(const QString& importDir);
    // The settings file in `folder`, under the spelling it already has there.
    static QString collectorFile(const QString& folder);

    // The keys of section "STARTUP" of the collectors' settings file, in the order they are read and
    // written, each with the text a missing key reads as and the list that shows it; the agreement
    // document has no list and shows in txtAGREEPATH.
    struct CollectorKey
    {
        const char* key;
        const char* missing;
        QComboBox* frmOptions::*list;
    };
    static const std::array<CollectorKey, 4> CollectorKeys;

    // The import time frame as OK takes it from the number box: the box's text after the clamp of
    // `unit` (above 59 seconds or minutes gives "59", above 23 hours "23"; days have no limit), and
    // the amount, its leading number rounded to a whole number; no amount when that does not lie
    // between 0 and 32767.
    struct TimeFrameEntry
    {
        QString box;
        std::optional<int16_t> amount;
    };
    static TimeFrameEntry checkTimeFrame(int unit, const QString& typed);

    QTabWidget* SSTab1 = nullptr;
    std::array<QLineEdit*, 3> txtPath{};
    std::array<QPushButton*, 4> BTNInfo{};
    QComboBox* CMBSeconds = nullptr;
    QComboBox* CMBInfo = nullptr;
    QComboBox* CMBSound = nullptr;
    QLineEdit* txtAGREEPATH = nullptr;
    QLineEdit* txtOld = nullptr;
    QComboBox* cmbOld = nullptr;
    std::array<QLineEdit*, 3> txtPassword{};
    QPushButton* btnCancelChange = nullptr;
    QPushButton* btnChange = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    void BTNInfo_Click(int Index);
    void txtAGREEPATH_DblClick();
    void btnChange_Click();
    void btnCancelChange_Click();
    void txtPassword_Change(int Index);
    void txtPath_Change(int Index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadCollectorSettings(const QString& folder);
    // Empty when written (or the folder does not exist), else why not.
    QString WriteCollectorSettings(const QString& folder);
    static void SelectByItemData(QComboBox* list, int value);
    // Follows a typed import folder: the General tab then shows that folder's settings file.
    void importFolderEdited();
    void setGeneralAvailable(bool available);

    DbSession& m_session;
    ConsoleSettings& m_settings;
    bool m_databaseChanged = false;
    // The folder whose settings file the General tab shows; only that file is written, and not when
    // it was passed over: what stands there now may be another file.
    std::optional<QString> m_collectorFolder;
    bool m_collectorFilePassedOver = false;
};
