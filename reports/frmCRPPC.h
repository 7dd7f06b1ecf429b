#pragma once

#include "ReportWindow.h"

// The PC configuration report of every computer for one configuration (ConfID: 0 original, 1 current).
class frmCRPPC : public ReportWindow
{
    Q_OBJECT
public:
    frmCRPPC(DatabaseConnection& connection, ReportPrinting& printing, QWidget* owner = nullptr);

protected:
    std::unique_ptr<ReportObject> prepare(DatabaseConnection& connection) override;
};
