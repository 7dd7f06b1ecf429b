#pragma once

#include <QString>

// The first status-bar panel and the progress bar of the main window, as long work reports through
// them. Setting a value repaints at once but lets no input in.
class ProgressDisplay
{
public:
    virtual ~ProgressDisplay() = default;

    virtual void setStatusText(const QString& text) = 0;
    virtual QString statusText() const = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressValue(int value) = 0;
};
