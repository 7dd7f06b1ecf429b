/*
 * Asks for a new password twice. cmdOK_Click accepts only when both boxes are filled and hold the
 * same text; it then sets LoginSucceeded. Otherwise it shows a message, moves the focus back and
 * leaves the dialog open. Cancel and Esc clear LoginSucceeded. The caller reads LoginSucceeded and
 * the retyped box once the dialog has closed.
 */
#include "frmLoginVerify.h"

#include "Helpers.h"
#include "Ui.h"
#include "WidgetHelpers.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Removing the close-button hint leaves the buttons and Esc as the only ways out.
frmLoginVerify::frmLoginVerify(QWidget* parent) : QDialog(parent, FixedDialogFlags & ~Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmLoginVerify"));
    setWindowTitle(QStringLiteral("Verify Password"));

    txtOldPassword = new QLineEdit(this);
    txtOldPassword->setObjectName(QStringLiteral("txtOldPassword"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    // Both boxes hide what is typed.
    for (QLineEdit* box : {txtOldPassword, txtPassword}) {
        box->setEchoMode(QLineEdit::Password);
        selectAllOnFocus(box);
    }

    auto* form = new QFormLayout;
    // The box named txtOldPassword is the one labelled "New Password:", and txtPassword is the
    // retyped one.
    form->addRow(QStringLiteral("New Password:"), txtOldPassword);
    form->addRow(QStringLiteral("Retype Password:"), txtPassword);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(cmdOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(cmdCancel, QDialogButtonBox::RejectRole);
    connect(cmdOK, &QPushButton::clicked, this, &frmLoginVerify::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLoginVerify::cmdCancel_Click);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmLoginVerify::cmdOK_Click()
{
    // When either box is empty, the focus goes back to the first box with its text selected.
    if (txtOldPassword->text().isEmpty() || txtPassword->text().isEmpty()) {
        Ui::current().msgBox(QStringLiteral("Please enter a password in both fields!"), Ui::Critical,
                             QStringLiteral("No password"));
        txtOldPassword->setFocus();
        SelectAllText(txtOldPassword);
        return;
    }
    // The comparison is exact and case-sensitive.
    if (txtOldPassword->text() == txtPassword->text()) {
        LoginSucceeded = true;
        done(Accepted);
        return;
    }
    Ui::current().msgBox(QStringLiteral("Passwords don't match!"), Ui::OkOnly, QStringLiteral("Verify"));
    txtPassword->setFocus();
    SelectAllText(txtPassword);
}

void frmLoginVerify::cmdCancel_Click()
{
    LoginSucceeded = false;
    // QDialog::reject is called directly, since the reject() override calls cmdCancel_Click and
    // would otherwise loop.
    QDialog::reject();
}

void frmLoginVerify::reject()
{
    cmdCancel_Click();
}
