#pragma once

#include <QDate>
#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;

// The database properties window: when the data was last imported and how old it is, how many
// computers are tracked, and the database, import and backup folders.
class frmSystemProp : public QDialog
{
    Q_OBJECT
public:
    // What the window shows, read once when it loads.
    struct Values
    {
        QString lastImportText;
        long computerCount = 0;
        QString databasePath;
        QString importDir;
        QString backupDir;
        QDate today;
    };

    explicit frmSystemProp(const Values& values, QWidget* parent = nullptr);

    void btnClose_Click();

    QList<QLabel*> lblInfo;
    QPushButton* btnClose = nullptr;

private:
    void Form_Load(const Values& values);
};
