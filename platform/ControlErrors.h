#pragma once

#include "AppError.h"

// The errors of the tree and list controls, as their callers expect them.
namespace controls {
inline AppError duplicateKey()
{
    return AppError(35602, QStringLiteral("Key is not unique in collection"));
}
inline AppError elementNotFound()
{
    return AppError(35601, QStringLiteral("Element not found"));
}
} // namespace controls
