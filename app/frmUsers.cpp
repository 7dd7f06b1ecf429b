/*
 * Edits up to ten administrators in LoginTable, a fixed array kept parallel to LSTUsers row by
 * row, with the filled rows first and empty names after them. Form_Load copies the stored list in.
 * Add, Delete and Change edit both the list and the table and enable btnUpply, whose enabled state
 * marks unsaved work. btnUpply_Click rebuilds an AdminList from the table and saves it. Every way
 * out goes through unload, which sets m_unloading so that reject and closeEvent let the dialog
 * finish instead of sending Esc to the save and the close box to the discard question.
 */
#include "frmUsers.h"

#include "AdminList.h"
#include "Helpers.h"
#include "Ui.h"
#include "WidgetHelpers.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* result = new QPushButton(caption, parent);
    result->setObjectName(name);
    // No button is auto-default, so Enter does not press a button just because it last had focus.
    result->setAutoDefault(false);
    return result;
}
} // namespace

frmUsers::frmUsers(ConsoleSettings& settings, QWidget* parent) : QDialog(parent, FixedDialogFlags), m_settings(settings)
{
    setObjectName(QStringLiteral("frmUsers"));
    setWindowTitle(QStringLiteral("Add Edit Logon Users"));

    auto* usersFrame = new QGroupBox(QStringLiteral("Users"), this);
    LSTUsers = new QListWidget(usersFrame);
    LSTUsers->setObjectName(QStringLiteral("LSTUsers"));
    (new QVBoxLayout(usersFrame))->addWidget(LSTUsers);

    FRMEdit = new QGroupBox(QStringLiteral("Edit Values"), this);
    FRMEdit->setObjectName(QStringLiteral("FRMEdit"));
    txtName = new QLineEdit(FRMEdit);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtPassword = new QLineEdit(FRMEdit);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    selectAllOnFocus(txtName);
    selectAllOnFocus(txtPassword);
    btnUpdate = button(FRMEdit, QStringLiteral("btnUpdate"), QStringLiteral("Change"));
    auto* editLayout = new QFormLayout(FRMEdit);
    editLayout->addRow(QStringLiteral("Logon Name"), txtName);
    editLayout->addRow(QStringLiteral("Logon Password"), txtPassword);
    editLayout->addRow(QString(), btnUpdate);

    btnUpply = button(this, QStringLiteral("btnUpply"), QStringLiteral("&Save && Close"));
    btnClose = button(this, QStringLiteral("btnClose"), QStringLiteral("&Close"));
    btnAdd = button(this, QStringLiteral("btnAdd"), QStringLiteral("&Add"));
    BTNDelete = button(this, QStringLiteral("BTNDelete"), QStringLiteral("&Delete"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(BTNDelete);
    buttons->addStretch();
    buttons->addWidget(btnUpply);
    buttons->addWidget(btnClose);

    auto* top = new QHBoxLayout;
    top->addWidget(usersFrame);
    top->addWidget(FRMEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(LSTUsers, &QListWidget::itemSelectionChanged, this, &frmUsers::LSTUsers_Click);
    // Any edit of the name or the password makes Change available.
    connect(txtName, &QLineEdit::textChanged, this, [this] { btnUpdate->setEnabled(true); });
    connect(txtPassword, &QLineEdit::textChanged, this, [this] { btnUpdate->setEnabled(true); });
    connect(btnAdd, &QPushButton::clicked, this, &frmUsers::btnAdd_Click);
    connect(BTNDelete, &QPushButton::clicked, this, &frmUsers::BTNDelete_Click);
    connect(btnUpdate, &QPushButton::clicked, this, &frmUsers::btnUpdate_Click);
    connect(btnUpply, &QPushButton::clicked, this, &frmUsers::btnUpply_Click);
    connect(btnClose, &QPushButton::clicked, this, &frmUsers::btnClose_Click);

    Form_Load();
}

frmUsers::~frmUsers()
{
    // Typed passwords live no longer than the window.
    LoginTable.fill(LoginRow());
}

void frmUsers::Form_Load()
{
    const AdminList list = AdminList::load(m_settings);
    size_t row = 0;
    for (const AdminList::Entry& entry : list.entries()) {
        // Only ten rows fit; stored entries past the tenth are neither shown nor saved again,
        // because the save rebuilds the list from this table alone.
        if (row == LoginTable.size())
            break;
        // Marked as stored, so the save hands its password over with addStored rather than as
        // typed text.
        LoginTable[row++] = {entry.name, entry.stored, true};
        LSTUsers->addItem(entry.name);
    }
    FRMEdit->setEnabled(false);
    btnUpdate->setEnabled(false);
    // A freshly loaded window has nothing to save.
    btnUpply->setEnabled(false);
}

int frmUsers::selectedRow() const
{
    const QList<QListWidgetItem*> selected = LSTUsers->selectedItems();
    // Gives -1 when nothing is selected.
    return selected.isEmpty() ? -1 : LSTUsers->row(selected.first());
}

void frmUsers::LSTUsers_Click()
{
    const int row = selectedRow();
    // With the selection gone, for example after a delete, the edit boxes are emptied and locked.
    if (row < 0) {
        FRMEdit->setEnabled(false);
        txtName->clear();
        txtPassword->clear();
        btnUpdate->setEnabled(false);
        return;
    }
    FRMEdit->setEnabled(true);
    txtName->setText(LoginTable[static_cast<size_t>(row)].name);
    // A stored password cannot be shown.
    txtPassword->clear();
    // setText and clear above fire textChanged, which enables Change; turning it off afterwards
    // keeps the loading of a row from counting as an edit.
    btnUpdate->setEnabled(false);
    txtName->setFocus();
}

void frmUsers::btnAdd_Click()
{
    Ui& ui = Ui::current();
    // Ten rows fill LoginTable, so this check also keeps the new row's index inside the array.
    if (LSTUsers->count() > 9) {
        ui.msgBox(QStringLiteral("Sorry! You can only add 10 users."), Ui::Question,
                  QStringLiteral("Exceeding 10 Users"));
        return;
    }
    const QString name = ui.inputBox(QStringLiteral("Please enter a valid logon name. Please note that the password "
                                                    "and the name will be the same."),
                                     QStringLiteral("Add User"), QString());
    // An empty answer adds nothing.
    if (name.isEmpty())
        return;
    if (!AdminList::isValidName(name)) {
        ui.msgBox(AdminList::invalidNameText(), Ui::Exclamation, AdminList::invalidNameTitle());
        return;
    }
    // The new list row is the last one, and since filled table rows come first, it lands on the
    // first empty slot.
    LSTUsers->addItem(name);
    const int row = LSTUsers->count() - 1;
    // The password is the name, held as typed (not stored), so the save turns it into its stored
    // form.
    LoginTable[static_cast<size_t>(row)] = {name, name, false};
    // Selecting the new row fires itemSelectionChanged, and LSTUsers_Click loads the name into the
    // edit box.
    LSTUsers->setCurrentRow(row);
    btnUpply->setEnabled(true);
}

void frmUsers::BTNDelete_Click()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    delete LSTUsers->takeItem(row);
    LSTUsers->clearSelection();
    // Later rows move up one place to keep the table parallel to the list; deleting row 2 of 5
    // moves rows 3 to 9 into 2 to 8.
    for (size_t i = static_cast<size_t>(row); i + 1 < LoginTable.size(); ++i)
        LoginTable[i] = LoginTable[i + 1];
    // The freed last slot has an empty name, which is where the save loop stops.
    LoginTable.back() = LoginRow();
    // Refreshes the edit boxes for the now-empty selection.
    LSTUsers_Click();
    btnUpply->setEnabled(true);
}

void frmUsers::btnUpdate_Click()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    Ui& ui = Ui::current();
    // A change always needs a newly typed password, since a stored one cannot be shown; the row is
    // therefore stored as typed.
    if (txtPassword->text().isEmpty()) {
        ui.msgBox(QStringLiteral("Please enter a password of at least one character."), Ui::Exclamation,
                  QStringLiteral("No Password"));
        return;
    }
    if (!AdminList::isValidName(txtName->text())) {
        ui.msgBox(AdminList::invalidNameText(), Ui::Exclamation, AdminList::invalidNameTitle());
        return;
    }
    LSTUsers->item(row)->setText(txtName->text());
    LoginTable[static_cast<size_t>(row)] = {txtName->text(), txtPassword->text(), false};
    btnUpdate->setEnabled(false);
    btnUpply->setEnabled(true);
}

void frmUsers::btnUpply_Click()
{
    Ui& ui = Ui::current();
    AdminList list;
    ui.setBusy(true);
    // Rows are packed, so the first empty name ends the list.
    for (const LoginRow& row : LoginTable) {
        if (row.name.isEmpty())
            break;
        if (row.stored)
            list.addStored(row.name, row.password);
        else
            list.add(row.name, row.password);
    }
    ui.setBusy(false);
    // An empty list is refused and the window stays open for more edits.
    if (list.isEmpty()) {
        ui.msgBox(QStringLiteral("You have to have at least one login name and password!"), Ui::Critical,
                  QStringLiteral("Can't accept changes!"));
        return;
    }
    // If the save fails, the window stays open with LoginTable unchanged, so the edits can be
    // saved again.
    if (!list.save(m_settings)) {
        ui.msgBox(QStringLiteral("The administrator list could not be saved. Your changes are still in this "
                                 "window."),
                  Ui::Critical, QStringLiteral("Can't accept changes!"));
        return;
    }
    unload();
}

void frmUsers::btnClose_Click()
{
    // Unsaved changes ask first, with No as the default; any answer but Yes keeps the window open.
    if (btnUpply->isEnabled() &&
        Ui::current().msgBox(QStringLiteral("Do you want to discard the changes you have made?"),
                             Ui::YesNo + Ui::Critical + Ui::DefaultButton2,
                             QStringLiteral("Discard changes?")) != Ui::Yes)
        return;
    unload();
}

void frmUsers::unload()
{
    // Set before done so that reject and closeEvent, if reached while closing, let the dialog go.
    m_unloading = true;
    QDialog::done(Accepted);
}

void frmUsers::reject()
{
    if (m_unloading) {
        QDialog::reject();
        return;
    }
    // Esc is the "&Save && Close" button: it does something only when there is something to save.
    if (btnUpply->isEnabled())
        btnUpply_Click();
}

void frmUsers::closeEvent(QCloseEvent* event)
{
    if (m_unloading) {
        event->accept();
        return;
    }
    // The window's close button is "&Close".
    event->ignore();
    btnClose_Click();
}
