#pragma once

#include "ReportRows.h"

// The memory budget of a report's rows set for the life of the object, so that a test's few rows live on disk as
// a large inventory's do.
class RowsBudget
{
public:
    explicit RowsBudget(qsizetype bytes) : m_old(ReportRows::memoryBudget()) { ReportRows::setMemoryBudget(bytes); }
    ~RowsBudget() { ReportRows::setMemoryBudget(m_old); }
    RowsBudget(const RowsBudget&) = delete;
    RowsBudget& operator=(const RowsBudget&) = delete;

private:
    qsizetype m_old;
};
