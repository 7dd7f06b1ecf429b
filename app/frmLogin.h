#pragma once

#include <QDialog>

class ConsoleSettings;
class QLabel;
class QLineEdit;
class QPushButton;

// "VAND Admin Login": checks a name and password against the administrator list. The first logon,
// with no list stored yet, creates the list with this administrator. The buttons hide the window;
// the caller reads OK and then CurrentUser.
class frmLogin : public QDialog
{
    Q_OBJECT

public:
    explicit frmLogin(ConsoleSettings& settings, QWidget* parent = nullptr);

    bool OK = false;

    QLabel* lblVersion = nullptr;
    QLineEdit* txtUserName = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();

    // Esc and the window's close button cancel.
    void reject() override;

private:
    // The first logon: asks for the password again and stores the list of this one administrator.
    // False when cancelled or the list could not be stored.
    bool createFirstAdministrator();

    ConsoleSettings& m_settings;
};
