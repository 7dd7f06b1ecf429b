#pragma once

#include <QString>
#include <QtCore/qnamespace.h>

class QLineEdit;
class QWidget;

// Small helpers of the windows.

// The frame of a fixed dialog: a title bar with a close button, no minimise or maximise button. The
// dialog fixes its size itself (setFixedSize, or a layout that keeps it at its size).
inline constexpr Qt::WindowFlags FixedDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Whether a window with exactly this object name exists (shown or hidden).
bool IsFormLoaded(const QString& name);

// Moves the window `window` to stand centred over the window of `owner` when that is shown, else on
// its screen, and whole on the screen; a window placed by the window manager may land in a corner.
void centreOver(QWidget& window, const QWidget* owner);

// Selects the whole text of `box` once the event that focused it is done, so the mouse click that
// gave the focus does not undo the selection.
void SelectAllText(QLineEdit* box);
// Makes every focus of `box` select its whole text.
void selectAllOnFocus(QLineEdit* box);
