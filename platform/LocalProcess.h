#pragma once

#include <QString>

namespace LocalProcess {

// Starts `program` and waits until its process has ended, looking at its state every `pollMs`
// and letting windows repaint meanwhile (user input stays queued). False when it did not start.
bool runAndWait(const QString& program, int pollMs = 500);

} // namespace LocalProcess
