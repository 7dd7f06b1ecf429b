/*
 * Builds a fixed-size dialog of six selectable, read-only value labels under captions and fills
 * them once from the Values passed to the constructor. The constructor lays out the form, keeps
 * each value label in lblInfo in caption order, adds a Cancel button that rejects the dialog, and
 * only then calls Form_Load, which indexes lblInfo from 0 to 5 and so needs all six labels to
 * exist.
 */
#include "frmSystemProp.h"

#include "PropertySheetData.h"
#include "WidgetHelpers.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmSystemProp::frmSystemProp(const Values& values, QWidget* parent) : QDialog(parent, FixedDialogFlags)
{
    setObjectName(QStringLiteral("frmSystemProp"));
    setWindowTitle(QStringLiteral("System Properties"));

    auto* frame = new QGroupBox(QStringLiteral("System"), this);
    auto* form = new QFormLayout(frame);
    form->setLabelAlignment(Qt::AlignRight);
    const char* captions[] = {"Last Date Imported :", "Copy of data is :", "Number of users tracked :",
                              "Database Location :",  "INF Location :",    "Backup Location :"};
    // The count must match captions; Form_Load writes lblInfo by these same positions, so a
    // reordered caption would show the wrong value.
    for (int i = 0; i < 6; ++i) {
        auto* value = new QLabel(QStringLiteral("Info"), frame);
        value->setObjectName(QStringLiteral("lblInfo(%1)").arg(i));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        QPalette palette = value->palette();
        palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
        value->setPalette(palette);
        form->addRow(QString::fromLatin1(captions[i]), value);
        lblInfo << value;
    }

    btnClose = new QPushButton(QStringLiteral("Cancel"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &frmSystemProp::btnClose_Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    // With a fixed size constraint the dialog takes its layout's size and cannot be resized by the
    // user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Form_Load(values);
}

void frmSystemProp::Form_Load(const Values& values)
{
    lblInfo[0]->setText(values.lastImportText);
    // The second row is not stored anywhere; it is derived from the same import text as the first
    // row, together with values.today.
    lblInfo[1]->setText(PropertySheetData::dataAgeText(values.lastImportText, values.today));
    lblInfo[2]->setText(QString::number(values.computerCount));
    lblInfo[3]->setText(values.databasePath);
    lblInfo[4]->setText(values.importDir);
    lblInfo[5]->setText(values.backupDir);
}

void frmSystemProp::btnClose_Click()
{
    // The only way out is rejection, so exec() never returns Accepted.
    reject();
}
