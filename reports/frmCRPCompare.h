#pragma once

#include "ReportWindow.h"

class ConsoleSettings;

// The component comparison of original against current configuration. ConfID is the mismatch filter:
// 0 shows every row, any other value only rows whose two values differ.
class frmCRPCompare : public ReportWindow
{
    Q_OBJECT
public:
    // The fix works in the import folder of `settings`.
    frmCRPCompare(DatabaseConnection& connection, const ConsoleSettings& settings, ReportPrinting& printing,
                  QWidget* owner = nullptr);

    // Makes the current information file of every computer with a difference its new original.
    void mnuFixEm_Click();

protected:
    std::unique_ptr<ReportObject> prepare(DatabaseConnection& connection) override;

private:
    const ConsoleSettings& m_settings;
    QAction* m_fix;
};
