#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class AppError;

// The computers a machine command acts on, as the tree node and the list's selected rows name them.
struct ComputerTarget
{
    enum class Scope {
        One,  // the computer of the selected node
        All,  // every computer of Net
        Rows, // the computers of the selected list rows
    };

    Scope scope = Scope::All;
    QString name;      // One
    QStringList names; // Rows, in item order

    static ComputerTarget one(const QString& computerName);
    static ComputerTarget all();
    // The selected rows' texts in item order: a text equal to the one handled just before is passed
    // over (the first compared with the empty text), so consecutive rows of one computer count once.
    static ComputerTarget rows(const QStringList& selectedTexts);
};

// Gives the target of the node shown; throws AppError 91 when no node is selected.
using ComputerChooser = std::function<ComputerTarget()>;

// The box of a machine command's failure: its description under "Error #" and the number.
void showCommandError(const AppError& error);
