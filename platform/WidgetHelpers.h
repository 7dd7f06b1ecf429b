#pragma once

#include <QString>

class QLineEdit;

// Small helpers of the windows.

// Whether a window with exactly this object name exists (shown or hidden).
bool IsFormLoaded(const QString& name);

// Selects the whole text of `box` once the event that focused it is done, so the mouse click that
// gave the focus does not undo the selection.
void SelectAllText(QLineEdit* box);
// Makes every focus of `box` select its whole text.
void selectAllOnFocus(QLineEdit* box);
