/*
 * Runs the logon: cmdOK_Click checks that both fields are filled, loads the administrator list
 * from the settings and, on a matching name and password, sets CurrentUser and OK and closes
 * accepted. When no list is stored at all, createFirstAdministrator has the password retyped in
 * frmLoginVerify, checks the name and saves a new list of that one administrator; the list is then
 * loaded again and checked as usual. Cancel, Esc and the close button all pass through
 * cmdCancel_Click, which clears OK. Every failure shows a message and leaves the dialog open.
 */
#include "frmLogin.h"

#include "AdminList.h"
#include "Helpers.h"
#include "ProgramVersion.h"
#include "Ui.h"
#include "WidgetHelpers.h"
#include "frmLoginVerify.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

frmLogin::frmLogin(ConsoleSettings& settings, QWidget* parent) : QDialog(parent, FixedDialogFlags), m_settings(settings)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("VAND Admin Login"));

    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(48, 48));
    lblVersion = new QLabel(QStringLiteral("Version\n") + ProgramVersion::fullText(), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    auto* side = new QVBoxLayout;
    side->addWidget(picture);
    side->addWidget(lblVersion);
    side->addStretch();

    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    selectAllOnFocus(txtUserName);
    selectAllOnFocus(txtPassword);
    auto* form = new QFormLayout;
    auto* nameLabel = new QLabel(QStringLiteral("&User Name:"), this);
    // The buddies make the & mnemonics in the labels move focus to their boxes.
    nameLabel->setBuddy(txtUserName);
    auto* passwordLabel = new QLabel(QStringLiteral("&Password:"), this);
    passwordLabel->setBuddy(txtPassword);
    form->addRow(nameLabel, txtUserName);
    form->addRow(passwordLabel, txtPassword);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QDialogButtonBox(this);
    // The button box only arranges the buttons; their clicks are wired straight to the handlers
    // below, not through the box's accepted and rejected signals.
    buttons->addButton(cmdOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(cmdCancel, QDialogButtonBox::RejectRole);
    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);

    auto* fields = new QVBoxLayout;
    fields->addLayout(form);
    fields->addWidget(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addLayout(fields);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmLogin::cmdOK_Click()
{
    Ui& ui = Ui::current();
    // The fields are checked in order, and the first empty one gets the focus.
    if (txtUserName->text().isEmpty()) {
        ui.msgBox(QStringLiteral("Please enter your user name"), Ui::Question, QStringLiteral("No User Name"));
        txtUserName->setFocus();
        return;
    }
    if (txtPassword->text().isEmpty()) {
        ui.msgBox(QStringLiteral("Please enter a password!"), Ui::Question, QStringLiteral("No Password"));
        txtPassword->setFocus();
        return;
    }
    AdminList list = AdminList::load(m_settings);
    if (list.isEmpty()) {
        // A list that is there but cannot be read is no first logon: that would let anyone in and
        // overwrite the administrators.
        if (list.hadText()) {
            ui.msgBox(QStringLiteral("The list of administrators cannot be read. Start the console with the "
                                     "switch \\PASSWORD to begin a new list."),
                      Ui::Critical, QStringLiteral("Login"));
            return;
        }
        if (!createFirstAdministrator())
            return;
        // The list is loaded again so that the check below runs on what was actually stored. The
        // check compares against the password typed in this dialog, so it passes only when the
        // retyped password equals it.
        list = AdminList::load(m_settings);
    }
    // find gives a negative result when no entry matches both the name and the password.
    if (list.find(txtUserName->text(), txtPassword->text()) >= 0) {
        CurrentUser = txtUserName->text();
        OK = true;
        done(Accepted);
        return;
    }
    // A wrong password keeps the dialog open with the password selected, ready to be typed over.
    ui.msgBox(QStringLiteral("Invalid Password, try again!"), Ui::OkOnly, QStringLiteral("Login"));
    txtPassword->setFocus();
    SelectAllText(txtPassword);
}

bool frmLogin::createFirstAdministrator()
{
    // The name is checked here only for the first administrator.
    if (!AdminList::isValidName(txtUserName->text())) {
        Ui::current().msgBox(AdminList::invalidNameText(), Ui::Exclamation, AdminList::invalidNameTitle());
        txtUserName->setFocus();
        return false;
    }
    frmLoginVerify verify(this);
    // The first box is filled with the password already typed, so the user only has to retype it.
    verify.txtOldPassword->setText(txtPassword->text());
    Ui::current().showModal(verify, this);
    if (!verify.LoginSucceeded)
        return false;
    AdminList list;
    list.add(txtUserName->text(), verify.txtPassword->text());
    // When the save fails, the dialog stays open and no administrator is logged on.
    if (list.save(m_settings))
        return true;
    Ui::current().msgBox(QStringLiteral("The administrator list could not be saved."), Ui::Critical,
                         QStringLiteral("Login"));
    return false;
}

void frmLogin::cmdCancel_Click()
{
    OK = false;
    // QDialog::reject is called directly because this class's reject() calls cmdCancel_Click, and
    // calling it here would loop forever.
    QDialog::reject();
}

void frmLogin::reject()
{
    cmdCancel_Click();
}
