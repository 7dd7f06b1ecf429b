#pragma once

#include <QString>

// A program folder of the user's own, for an installed one that the user may not write: made once
// from what ships, and the user's from then on.
namespace OwnProgramFolder {

// When nothing stands at `own` and `installed` holds "Template.kdb": copies the template, the custom
// reports ("*.RPT", "*.RNI") and the files of the "INF" folder into a new folder beside `own`, which
// then takes its name, so that `own` is whole or not there, also after a kill. What a killed fill
// left beside it goes first. The copies keep the modification times of what ships. False with `error`
// saying why when it could not be made; nothing then stands at `own`.
bool fill(const QString& installed, const QString& own, QString* error);

} // namespace OwnProgramFolder
