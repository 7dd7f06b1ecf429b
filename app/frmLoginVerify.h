#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Verify Password": the first logon asks for the new password twice. The buttons hide the window;
// the logon dialog reads LoginSucceeded and the retyped password.
class frmLoginVerify : public QDialog
{
    Q_OBJECT

public:
    explicit frmLoginVerify(QWidget* parent = nullptr);

    bool LoginSucceeded = false;

    QLineEdit* txtOldPassword = nullptr; // "New Password:"
    QLineEdit* txtPassword = nullptr;    // "Retype Password:"
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();

    // Esc and the window's close button cancel.
    void reject() override;
};
