#pragma once

#include <QDialog>
#include <array>

class ConsoleSettings;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Add Edit Logon Users": edits a copy of the administrator list and stores it on "&Save && Close".
// That button is also the Esc button, and its enabled state marks unsaved changes.
class frmUsers : public QDialog
{
    Q_OBJECT

public:
    explicit frmUsers(ConsoleSettings& settings, QWidget* parent = nullptr);
    ~frmUsers() override;

    // One administrator being edited: a password typed here is kept until the save turns it into
    // its stored form; a row read from the list keeps its stored form.
    struct LoginRow
    {
        QString name;
        QString password;
        bool stored = false;
    };
    std::array<LoginRow, 10> LoginTable;

    QListWidget* LSTUsers = nullptr;
    QGroupBox* FRMEdit = nullptr;
    QLineEdit* txtName = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* btnUpdate = nullptr;
    QPushButton* btnUpply = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* BTNDelete = nullptr;

    void Form_Load();
    void LSTUsers_Click();
    void btnAdd_Click();
    void BTNDelete_Click();
    void btnUpdate_Click();
    void btnUpply_Click();
    void btnClose_Click();

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    int selectedRow() const;
    void unload();

    ConsoleSettings& m_settings;
    bool m_unloading = false;
};
